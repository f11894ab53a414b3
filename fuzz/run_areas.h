// Where a run may write, and snapshots of everything else to compare
// before and after a run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/random_cafe.h"

namespace fuzzing {

// A subtree (or one file) that a run is allowed to change, folded.
struct Area {
  std::u16string path;
  bool subtree;
};

// Where a path really is: every directory link on the way replaced by its
// target, as the file system walks it. `links`, when given, receives the
// real paths of the links passed.
std::u16string Resolve(std::u16string path,
                       std::vector<std::u16string>* links = nullptr);

// `folder` resolved, joined with `name`.
std::u16string ResolveFile(const std::u16string& folder,
                           std::u16string_view name);

// A name a Win32 path reaches as itself: none ending in a dot or a
// space, and no DOS device name; the run passes over the others.
bool Reachable(std::u16string_view name);

bool InAnyArea(std::u16string_view path, const std::vector<Area>& areas);

// True when the run may have changed where `path` leads: it lies in an
// area, or a link on its way does.
bool Touched(const std::u16string& path, const std::vector<Area>& areas);

// The Steam root as discovery finds it, spelled as discovery spells it.
std::optional<std::u16string> ExpectedSteamRoot(const Cafe& cafe);

std::vector<Area> AllowedAreas(const Cafe& cafe,
                               const std::optional<std::u16string>& steam_root);

// The path at the start of a tree dump line ("D:\x [dir] +R").
std::u16string DumpedPath(const std::string& line);

struct Snapshot {
  std::vector<std::string> tree;                // tree dump lines
  std::map<std::u16string, std::string> bytes;  // file bytes by path
};

Snapshot TakeSnapshot(const Cafe& cafe);

// What of `snapshot` lies outside the areas.
Snapshot Outside(const Snapshot& snapshot, const std::vector<Area>& areas);

}  // namespace fuzzing
