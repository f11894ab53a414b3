// What the Steam root holds after a run, and the library entries of the
// listed games.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fuzz/log_checks.h"
#include "fuzz/random_cafe.h"
#include "fuzz/run_areas.h"
#include "fuzz/written_files.h"

namespace fuzzing {

// Only the manifests and links this run made are left in the Steam root.
void CheckSteamRootContent(const Cafe& cafe, std::u16string_view root,
                           const std::vector<Mapping>& mappings);

// The first manifest by a name is the one copied.
void CheckManifestCopies(const Cafe& cafe, std::u16string_view root,
                         const std::vector<Mapping>& mappings,
                         const std::vector<Area>& areas);

// Entry k of the library file is the k-th listed game of the log.
void CheckListedEntries(const LibraryShape& shape,
                        const std::vector<std::u16string>& listed);

}  // namespace fuzzing
