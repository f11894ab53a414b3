// The run log read back against the machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/random_cafe.h"
#include "fuzz/run_areas.h"

namespace fuzzing {

// What "*.acf" matches by long names: a name ending in ".acf".
bool EndsWithManifestSuffix(std::u16string_view name);

// False for a name a Win32 path cannot reach without "\\?\": one ending
// in a dot or a blank, which Win32 drops, and a DOS device name (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, COM¹ to COM³, LPT¹ to
// LPT³, with or without an extension), as the in-memory machine reads
// paths. A run passes over such entries.
bool IsPlainName(std::u16string_view name);

// The game-ID list the run will read, when the café makes it plain.
std::optional<std::u16string> KnownGameIdList(const Cafe& cafe);

// One mapping line taken apart.
struct Mapping {
  std::u16string game;       // G
  std::u16string directory;  // N
  std::u16string manifest;   // M
  std::u16string link;       // root\steamapps\common\N
  std::u16string target;     // G\steamapps\common\N
  std::u16string source;     // G\steamapps\M
};

// What the log says the scan did.
struct ScanFindings {
  bool steam_root_found = true;
  bool fixed_path_failed = false;
  std::vector<std::u16string> listed;  // game folders, in log order
  std::vector<Mapping> mappings;
  // Library files named as not rewritten.
  std::vector<std::u16string> kept;
};

// Whether the scan will stop at a store folder that cannot be listed,
// when the café makes it plain. Taken before the run.
std::optional<bool> ScanStops(const Cafe& cafe, const std::vector<Area>& areas);

// Checks every line against the machine after the run.
ScanFindings CheckLogEvents(const Cafe& cafe,
                            const std::vector<std::u16string>& lines,
                            std::u16string_view root,
                            const std::vector<Area>& areas,
                            const std::optional<std::u16string>& list);

// How the run ended against what the log says.
void CheckRunEnd(const ScanFindings& findings, std::optional<bool> scan_stops,
                 int exit_code);

}  // namespace fuzzing
