#include "check/check_text.h"

#include "base/format.h"

namespace {

struct ErrorMeaning {
  uint32_t code;
  std::u16string_view meaning;
};

// The codes the operations the run relies on give most; others are named
// by their number alone.
constexpr ErrorMeaning kErrorMeanings[] = {
    {1, u"函数不正确：文件系统不支持这项操作"},
    {2, u"找不到文件"},
    {3, u"找不到路径"},
    {5, u"拒绝访问"},
    {6, u"句柄无效"},
    {21, u"设备未就绪"},
    {32, u"另一个程序正在使用此文件"},
    {50, u"不支持该请求"},
    {80, u"文件已存在"},
    {87, u"参数错误"},
    {123, u"文件名、目录名或卷标语法不正确"},
    {145, u"目录不是空的"},
    {183, u"当文件已存在时，无法创建该文件"},
    {206, u"文件名或扩展名太长"},
    {258, u"等待超时"},
    {1300, u"并非所有被引用的特权都已分配给调用方：没有这项用户权限"},
    {1314, u"客户端没有所需的特权"},
    {4390, u"文件或目录不是一个重新分析点"},
    {4393, u"重新分析点中的标记无效"},
};

std::u16string TwoDigits(int value) {
  std::u16string text = Decimal(static_cast<uint64_t>(value < 0 ? 0 : value));
  return text.size() < 2 ? u"0" + text : text;
}

}  // namespace

std::u16string Decimal(uint64_t value) {
  const FormatArg args[] = {value};
  return FormatText(u"%llu", args);
}

std::u16string DateTimeText(const platform::LocalDateTime& time) {
  return Decimal(static_cast<uint64_t>(time.year)) + u"-" +
         TwoDigits(time.month) + u"-" + TwoDigits(time.day) + u" " +
         TwoDigits(time.hour) + u":" + TwoDigits(time.minute) + u":" +
         TwoDigits(time.second);
}

std::u16string ErrorText(uint32_t code) {
  std::u16string text = u"错误 " + Decimal(code);
  for (const ErrorMeaning& known : kErrorMeanings) {
    if (known.code == code)
      return text + u"（" + std::u16string(known.meaning) + u"）";
  }
  return text;
}

std::u16string Quoted(std::u16string_view text) {
  return u"“" + std::u16string(text) + u"”";
}
