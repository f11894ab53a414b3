#include "check/manifest_look.h"

#include "check/check_text.h"
#include "platform/held_folder.h"
#include "platform/inspection.h"
#include "steam/steam_layout.h"

namespace {

// What keeps the run from copying the manifest, read from the handle that
// opened it as itself; empty when nothing does.
std::u16string RefusalOf(const platform::EntryFacts& facts,
                         const platform::EntryFacts& folder,
                         std::u16string_view name) {
  if (facts.attributes & platform::kAttributeReparsePoint)
    return u"清单文件是链接";
  if (facts.attributes & platform::kAttributeDirectory)
    return u"清单文件是文件夹";
  if (!platform::IsNamedInside(facts, folder, name))
    return u"清单文件的最终路径不是它自己的路径（是链接）";
  return u"";
}

}  // namespace

ManifestLook LookAtManifest(std::u16string_view game_folder,
                            std::u16string_view manifest_name) {
  ManifestLook look;
  PathBuffer steamapps;
  platform::ScopedHold folder;
  platform::ScopedHold file;
  if (!JoinPath(game_folder, {kSteamAppsName}, &steamapps) ||
      !folder.Hold(steamapps.c_str(), false, platform::HoldFor::kKeeping) ||
      !file.HoldChild(folder.get(), manifest_name, true,
                      platform::HoldFor::kKeeping)) {
    look.why =
        u"清单文件打不开（" + ErrorText(platform::LastFailureCode()) + u"）";
    return look;
  }
  look.why = RefusalOf(file.facts(), folder.facts(), manifest_name);
  std::string bytes;
  if (look.why.empty() &&
      !platform::ReadHeldFile(file.get(), kMaxManifestBytes + 1, &bytes)) {
    look.why =
        u"清单文件读不了（" + ErrorText(platform::LastFailureCode()) + u"）";
    return look;
  }
  if (look.why.empty() && bytes.size() > kMaxManifestBytes)
    look.why = u"清单文件超过 1 MiB";
  if (!look.why.empty()) {
    look.state = ManifestState::kRefused;
    return look;
  }
  KeyValuesError error = ReadKeyValues(bytes, &look.entries);
  look.state = error == KeyValuesError::kNone ? ManifestState::kRead
                                              : ManifestState::kUnreadable;
  if (error != KeyValuesError::kNone)
    look.why =
        u"清单文件读不懂：" + std::u16string(DescribeKeyValuesError(error));
  return look;
}

const std::u16string* InstallDirOf(const ManifestLook& manifest) {
  return FindValue(manifest.entries, {u"AppState", u"installdir"});
}
