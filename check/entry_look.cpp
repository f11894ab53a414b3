#include "check/entry_look.h"

#include "base/text_compare.h"
#include "check/check_text.h"
#include "platform/held_folder.h"
#include "platform/platform.h"

namespace {

// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_NOT_READY,
// ERROR_INVALID_NAME, ERROR_BAD_NETPATH: nothing is there to see.
bool MeansNothingThere(uint32_t error) {
  return error == 2 || error == 3 || error == 21 || error == 123 || error == 53;
}

EntryKind KindOf(const platform::EntryFacts& facts, std::u16string_view path) {
  if (facts.attributes & platform::kAttributeReparsePoint)
    return EntryKind::kLink;
  if (facts.named && !EqualsIgnoreCase(facts.final_path.view(), path))
    return EntryKind::kLink;
  return facts.attributes & platform::kAttributeDirectory ? EntryKind::kFolder
                                                          : EntryKind::kFile;
}

}  // namespace

EntryLook LookAt(std::u16string_view path) {
  EntryLook look;
  PathBuffer text;
  if (!text.Assign(path))
    return look;
  platform::ScopedHold itself;
  if (!itself.Hold(text.c_str(), true, platform::HoldFor::kKeeping)) {
    uint32_t error = platform::LastFailureCode();
    look.kind =
        MeansNothingThere(error) ? EntryKind::kNothing : EntryKind::kUnreadable;
    look.error = error;
    return look;
  }
  look.kind = KindOf(itself.facts(), text.view());
  itself.Release();
  platform::ScopedHold followed;
  if (followed.Hold(text.c_str(), false, platform::HoldFor::kKeeping)) {
    look.leads_somewhere = true;
    look.leads_to_folder =
        (followed.facts().attributes & platform::kAttributeDirectory) != 0;
    look.leads_to = followed.facts().final_path;
  }
  return look;
}

std::u16string WhyNoPlainFile(const platform::EntryFacts& facts,
                              uint32_t also, uint64_t max_size) {
  struct Reason {
    bool applies;
    std::u16string_view text;
  };
  const Reason reasons[] = {
      {(facts.attributes & platform::kAttributeReparsePoint) != 0, u"是链接"},
      {(facts.attributes & platform::kAttributeDirectory) != 0, u"是文件夹"},
      {(facts.attributes & platform::kAttributeDevice) != 0, u"是设备"},
      {facts.names > 1, u"有第二个名字（硬链接）"},
      {(facts.attributes & also) != 0, u"带只读、隐藏或系统属性"},
      {facts.size > max_size, u"超过 1 MiB"},
  };
  for (const Reason& reason : reasons) {
    if (reason.applies)
      return std::u16string(reason.text);
  }
  return u"的最终路径不是它自己的路径（是链接）";
}

std::u16string DescribeEntry(const EntryLook& look) {
  switch (look.kind) {
    case EntryKind::kNothing:
      return u"不存在";
    case EntryKind::kFolder:
      return u"文件夹";
    case EntryKind::kFile:
      return u"文件";
    case EntryKind::kUnreadable:
      return u"看不了（" + ErrorText(look.error) + u"）";
    case EntryKind::kLink:
      break;
  }
  if (!look.leads_somewhere)
    return u"链接，通向的地方不存在";
  std::u16string what = look.leads_to_folder ? u"文件夹" : u"文件";
  if (look.leads_to.empty())
    return u"链接，通向一个" + what;
  return u"链接，通向" + what + u" " + std::u16string(look.leads_to.view());
}
