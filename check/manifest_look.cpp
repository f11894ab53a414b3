#include "check/manifest_look.h"

#include "check/check_text.h"
#include "check/entry_look.h"
#include "guard/held_folder.h"
#include "library/mapping.h"
#include "platform/machine_reads.h"
#include "steam/steam_layout.h"

ManifestLook LookAtManifest(std::u16string_view game_folder,
                            std::u16string_view manifest_name) {
  ManifestLook look;
  PathBuffer path;
  guard::ScopedHold file;
  if (!JoinPath(game_folder, {kSteamAppsName, manifest_name}, &path)) {
    look.why = u"清单文件的路径太长";
    return look;
  }
  if (!HoldManifest(game_folder, manifest_name, path, &file)) {
    look.state = ManifestState::kRefused;
    look.why = file.get()
                   ? u"清单文件" + WhyNoPlainFile(file.facts(), 0,
                                                   kMaxManifestSize)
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
