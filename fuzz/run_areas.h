// The places a run may change, named from the café's layout, and
// snapshots of everything else to compare before and after a run.
//
// A place is a position in the tree dump: the real folder an entry sits
// in, spelled with the names as made. Only the starting points of the
// run's paths (the Steam root, the executable's folder, C:\Fendragate)
// are taken wherever their names lead; below them every place is named,
// and the dump never enters a link, so an entry below a place in the dump
// is one reached from it through real folders alone.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/random_cafe.h"

namespace fuzzing {

// A place a run may change, folded as the dump is compared, and how much
// of it.
struct Area {
  enum Reach {
    kItself,         // the entry alone
    kBelow,          // everything below it, not the entry itself
    kManifestsBelow,  // below it, an entry named *.acf and what it holds
    // Directly in it, an entry named as the run names what it has not yet
    // made whole, ~Quorvel-<n>.tmp: a run cut short leaves one.
    kTemporaryIn
  };
  std::u16string path;
  Reach reach;
};

// Where the path's entries stand in the dump: every entry passed on the
// way, links named in a link's target included, and where the path leads
// in the end (the last entry followed when it is a link). The machine is
// asked only about the path's own pieces and link targets, never about a
// position, so a position past 259 units is as good as any. Positions
// are folded; nothing when the path is not absolute or links loop.
struct Way {
  std::vector<std::u16string> passed;
  std::u16string end;
};
std::optional<Way> WayOf(std::u16string_view path);

// The position of the entry `name` directly in the folder at `position`,
// as a way names the entries it passes: folded, lone surrogate halves
// replaced.
std::u16string PositionIn(const std::u16string& position,
                          std::u16string_view name);

// The folded position a path leads to, or its own text folded when the
// way cannot be walked.
std::u16string PositionOf(std::u16string_view path);

bool InAnyArea(std::u16string_view position, const std::vector<Area>& areas);

// True when the run may have changed what `path` leads to: an entry on
// its way lies in an area.
bool Touched(std::u16string_view path, const std::vector<Area>& areas);

// True when the reset may delete what `path` leads to: an entry on its
// way lies below steamapps\common or is a manifest below steamapps.
bool DeletedByReset(std::u16string_view path, const std::vector<Area>& areas);

// True when the run may have changed what the folder at `path` lists.
bool ContentTouched(std::u16string_view path, const std::vector<Area>& areas);

// The Steam root as discovery finds it, spelled as discovery spells it:
// the first drive in letter order with mystream\Steam平台.
std::optional<std::u16string> ExpectedSteamRoot(const Cafe& cafe);

// The places the run may change: below the Steam root's steamapps\common,
// the manifests below its steamapps, steamapps\libraryfolders.vdf and
// config\libraryfolders.vdf; the log and the settings file next to the
// executable; C:\Fendragate and the 8007 in it; the run's temporary files
// in steamapps, config and the executable's folder.
std::vector<Area> AllowedAreas(const Cafe& cafe,
                               const std::optional<std::u16string>& steam_root);

// A name of the form the run gives what it has not yet made whole,
// ~Quorvel-<n>.tmp with n of 1 to 4 digits, in any letter case.
bool IsTemporaryName(std::u16string_view name);

// The path at the start of a tree dump line ("D:\x [dir] +R").
std::u16string DumpedPath(const std::string& line);

struct Snapshot {
  std::vector<std::string> tree;                // tree dump lines
  std::map<std::u16string, std::string> bytes;  // file bytes by path
};

Snapshot TakeSnapshot(const Cafe& cafe);

// The first change outside the areas between two snapshots, as the
// promise it breaks and the entry; empty when there is none.
std::string ChangeOutside(const Snapshot& before, const Snapshot& after,
                          const std::vector<Area>& areas);

}  // namespace fuzzing
