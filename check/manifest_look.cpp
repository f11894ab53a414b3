#include "check/manifest_look.h"

#include "check/check_text.h"
#include "library/mapping.h"
#include "platform/held_folder.h"
#include "platform/inspection.h"
#include "steam/steam_layout.h"

namespace {

// What kept the run's own rule (HoldManifest) from taking the manifest,
// as the handle that opened it tells.
std::u16string RefusalOf(const platform::EntryFacts& facts) {
  if (facts.attributes & platform::kAttributeReparsePoint)
    return u"清单文件是链接";
  if (facts.attributes & platform::kAttributeDirectory)
    return u"清单文件是文件夹";
  if (facts.attributes & platform::kAttributeDevice)
    return u"清单文件是设备";
  if (facts.names > 1)
    return u"清单文件有第二个名字（硬链接）";
  if (facts.size > kMaxManifestSize)
    return u"清单文件超过 1 MiB";
  return u"清单文件的最终路径不是它自己的路径（是链接）";
}

}  // namespace

ManifestLook LookAtManifest(std::u16string_view game_folder,
                            std::u16string_view manifest_name) {
  ManifestLook look;
  PathBuffer path;
  platform::ScopedHold file;
  if (!JoinPath(game_folder, {kSteamAppsName, manifest_name}, &path)) {
    look.why = u"清单文件的路径太长";
    return look;
  }
  if (!HoldManifest(game_folder, manifest_name, path, &file)) {
    look.state = ManifestState::kRefused;
    look.why = file.get() ? RefusalOf(file.facts())
                          : u"清单文件打不开（" +
                                ErrorText(platform::LastFailureCode()) + u"）";
    return look;
  }
  std::string bytes;
  if (!platform::ReadHeldFile(file.get(), kMaxManifestSize, &bytes)) {
    look.why =
        u"清单文件读不了（" + ErrorText(platform::LastFailureCode()) + u"）";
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
