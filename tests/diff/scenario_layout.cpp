#include "tests/diff/scenario_layout.h"

#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace diff {
namespace {

// A literal path is made through "\\?\", so that its names stay as written.
std::u16string MadePath(const std::u16string& path, bool literal) {
  return literal ? u"\\\\?\\" + path : path;
}

bool MakeEntry(const Entry& entry) {
  std::u16string path = MadePath(entry.path, entry.literal);
  switch (entry.kind) {
    case EntryKind::kFolder:
      return fake::AddDirectory(path);
    case EntryKind::kLink:
      return fake::AddDirectoryLink(path, entry.target);
    case EntryKind::kFile:
    case EntryKind::kClient:
    case EntryKind::kPatch:
      return fake::AddFile(path, entry.bytes);
  }
  return false;
}

// Adds the bits to what the entry has, as attrib +R +H +S does.
bool AddAttributes(const AttributeSetting& setting) {
  std::u16string path = MadePath(setting.path, setting.literal);
  std::optional<uint32_t> now = fake::AttributesOf(path);
  if (!now)
    return false;
  constexpr uint32_t kKept =
      platform::kAttributeReadOnly | platform::kAttributeHidden |
      platform::kAttributeSystem | platform::kAttributeArchive;
  return by_path::SetAttributes(path.c_str(),
                                 (*now & kKept) | setting.attributes);
}

}  // namespace

bool LayOutScenario(const Scenario& scenario, std::string* error) {
  fake::ResetCafe();
  for (char16_t drive : scenario.drives)
    fake::AddDrive(drive);
  for (const Entry& entry : scenario.entries) {
    if (!MakeEntry(entry)) {
      *error = "cannot make " + fake::Utf8(entry.path);
      return false;
    }
  }
  for (const AttributeSetting& setting : scenario.attributes) {
    if (!AddAttributes(setting)) {
      *error = "cannot set attributes of " + fake::Utf8(setting.path);
      return false;
    }
  }
  fake::LinksCreateNothing(scenario.links_create_nothing);
  fake::LinksUnremovable(scenario.links_unremovable);
  fake::SetCommandLineArgumentCount(
      1 + static_cast<int>(scenario.arguments.size()));
  return true;
}

}  // namespace diff
