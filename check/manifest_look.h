// A game folder's manifest read as the check may read it: as itself,
// never through a link, and only when it is a plain file of its own folder
// no larger than the run copies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/key_values.h"

// Larger manifests are not copied by the run.
constexpr size_t kMaxManifestBytes = 1024 * 1024;

enum class ManifestState {
  kRead,
  // A link, a folder, one whose final path is not its own, or too large:
  // the run copies none of these.
  kRefused,
  // It could not be opened or read, or its text is not the client's
  // format.
  kUnreadable,
};

struct ManifestLook {
  ManifestState state = ManifestState::kUnreadable;
  // Why it was refused or could not be read.
  std::u16string why;
  std::vector<KeyValue> entries;
};

ManifestLook LookAtManifest(std::u16string_view game_folder,
                            std::u16string_view manifest_name);

// The manifest's "installdir": the folder of steamapps\common the client
// looks for; nullptr when the manifest has none.
const std::u16string* InstallDirOf(const ManifestLook& manifest);
