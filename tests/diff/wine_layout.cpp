#include "tests/diff/wine_layout.h"

#include "platform/platform.h"
#include "tests/fake/test_text.h"

namespace diff {
namespace {

std::string HexText(std::u16string_view text) {
  return fake::Hex(fake::Utf8(text));
}

std::string EntryLine(const Entry& entry) {
  std::string path = HexText(entry.path);
  switch (entry.kind) {
    case EntryKind::kFolder:
      return "dir\t" + path;
    case EntryKind::kFile:
      return "file\t" + path + "\t" + fake::Hex(entry.bytes);
    case EntryKind::kPatch:
      return "patch\t" + path + "\t" + fake::Hex(entry.bytes);
    case EntryKind::kClient:
      return "client\t" + path;
    case EntryKind::kLink:
      return "link\t" + path + "\t" + HexText(entry.target);
  }
  return "";
}

std::string Letters(uint32_t attributes) {
  std::string letters;
  if (attributes & platform::kAttributeReadOnly)
    letters += 'R';
  if (attributes & platform::kAttributeHidden)
    letters += 'H';
  if (attributes & platform::kAttributeSystem)
    letters += 'S';
  return letters;
}

}  // namespace

std::string WineLayout(const Scenario& scenario) {
  std::string out;
  for (char16_t drive : scenario.drives)
    out += "drive\t" + std::string(1, static_cast<char>(drive)) + "\n";
  for (const Entry& entry : scenario.entries)
    out += EntryLine(entry) + "\n";
  for (const AttributeSetting& setting : scenario.attributes)
    out += "attrib\t" + HexText(setting.path) + "\t" +
           Letters(setting.attributes) + "\n";
  for (const std::u16string& argument : scenario.arguments)
    out += "arg\t" + HexText(argument) + "\n";
  return out;
}

}  // namespace diff
