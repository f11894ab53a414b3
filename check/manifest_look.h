// A game folder's manifest read as the check may read it: only when the
// run's own rule takes it to copy (a plain file of one name, in place, no
// larger than a manifest is), opened as itself, never through a link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/key_values.h"

enum class ManifestState {
  kRead,
  // Not one the run takes, or it could not be opened: the run then
  // takes the folder for no Steam game.
  kRefused,
  // It could not be read, or its text is not the client's format.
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
