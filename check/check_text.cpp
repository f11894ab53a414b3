#include "check/check_text.h"

#include "base/format.h"

namespace {

struct ErrorMeaning {
  uint32_t code;
  std::u16string_view meaning;
};

// What Windows itself says of the codes the operations the run relies on
// give most (net helpmsg shows the same); others are named by their number
// alone.
constexpr ErrorMeaning kErrorMeanings[] = {
    {1, u"函数不正确。"},
    {2, u"系统找不到指定的文件。"},
    {3, u"系统找不到指定的路径。"},
    {5, u"拒绝访问。"},
    {6, u"句柄无效。"},
    {21, u"设备未就绪。"},
    {32, u"另一个程序正在使用此文件，进程无法访问。"},
    {50, u"不支持该请求。"},
    {80, u"文件存在。"},
    {87, u"参数错误。"},
    {112, u"磁盘空间不足。"},
    {123, u"文件名、目录名或卷标语法不正确。"},
    {145, u"目录不是空的。"},
    {183, u"当文件已存在时，无法创建该文件。"},
    {206, u"文件名或扩展名太长。"},
    {258, u"等待的操作过时。"},
    {1300, u"并非所有被引用的特权或组都分配给呼叫方。"},
    {1313, u"指定的特权不存在。"},
    {1314, u"客户端没有所需的特权。"},
    {4390, u"文件或目录不是一个重新分析点。"},
    {4393, u"重新分析点缓冲区中的标记无效。"},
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
      return text + u"（Windows 的说明：" + std::u16string(known.meaning) +
             u"）";
  }
  return text;
}

std::u16string Quoted(std::u16string_view text) {
  return u"“" + std::u16string(text) + u"”";
}
