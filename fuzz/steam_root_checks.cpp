// What the Steam root holds after the reset and the scan, and the library
// entries of the listed games.

#include "fuzz/steam_root_checks.h"

#include <algorithm>

#include "base/path_buffer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_areas.h"
#include "platform/platform.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fuzzing {

using fake::NodeKind;

namespace {

bool NamedInMappings(const std::vector<Mapping>& mappings,
                     std::u16string_view name, std::u16string Mapping::*field) {
  for (const Mapping& mapping : mappings) {
    if (fake::SameFolded(mapping.*field, name))
      return true;
  }
  return false;
}

// A read-only link cannot be removed, and the reset never changes a
// link's attributes: it stays.
bool IsReadOnlyLink(const std::u16string& path) {
  std::optional<NodeKind> kind = fake::KindOf(path);
  std::optional<uint32_t> attributes = fake::AttributesOf(path);
  return (kind == NodeKind::kDirectoryLink || kind == NodeKind::kFileLink) &&
         attributes && (*attributes & platform::kAttributeReadOnly);
}

// Below steamapps, real folders included, nothing named like a manifest
// is left but a folder the reset could not empty, at the top the copies
// this run made, and in common the links it made.
void CheckNoOldManifests(const Cafe& cafe, const std::u16string& folder,
                         bool top, const std::vector<Mapping>& mappings) {
  // A folder is the run's own only where its handle names it, in a path
  // buffer: one that lies deeper than that is left as it is.
  if (PositionOf(folder).size() > kMaxPathLength)
    return;
  bool in_common = !top && fake::SameFolded(folder.substr(folder.rfind(u'\\')),
                                            u"\\common");
  for (const std::u16string& name : fake::ListNames(folder)) {
    std::u16string path = folder + u"\\" + name;
    if (path.size() > kMaxPathLength || !IsPlainName(name) ||
        IsSwappedAway(cafe, path))
      continue;
    std::optional<NodeKind> kind = fake::KindOf(path);
    if (kind == NodeKind::kDirectory) {
      CheckNoOldManifests(cafe, path, false, mappings);
      continue;
    }
    if (!EndsWithManifestSuffix(name))
      continue;
    bool copied = top && kind == NodeKind::kFile &&
                  NamedInMappings(mappings, name, &Mapping::manifest);
    bool linked = in_common && kind == NodeKind::kDirectoryLink &&
                  NamedInMappings(mappings, name, &Mapping::directory);
    Check(copied || linked || IsReadOnlyLink(path),
          "the reset removed every manifest the run did not copy");
  }
}

std::string Escaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    out.push_back(c);
    if (c == '\\')
      out.push_back(c);
  }
  return out;
}

// The log or settings file, when the executable lives in the Steam root.
bool IsRunFile(const Cafe& cafe, const std::u16string& path) {
  std::u16string position = PositionOf(path);
  for (const char16_t* name : {u"\\Quorvel.log", u"\\steam_config.ini"}) {
    if (position == PositionOf(cafe.executable_folder + name))
      return true;
  }
  return false;
}

// A link the path to the executable's folder, or to the Steam root, goes
// through: the run holds each as it found it, every link on the way as
// itself, so it removes none of them.
bool IsOnTheWay(std::u16string_view path, const std::u16string& folder,
                std::u16string_view name) {
  std::optional<Way> way = WayOf(path);
  if (!way)
    return false;
  std::u16string position = PositionIn(PositionOf(folder), name);
  return std::find(way->passed.begin(), way->passed.end(), position) !=
         way->passed.end();
}

bool IsRealFolder(const std::u16string& path) {
  return fake::KindOf(path) == NodeKind::kDirectory;
}

// `name` is a long name in `folder`, which is not the same as a path
// reaching it: a short name may reach another entry.
bool HoldsLongName(const std::u16string& folder, std::u16string_view name) {
  for (const std::u16string& held : fake::ListNames(folder)) {
    if (fake::SameFolded(held, name))
      return true;
  }
  return false;
}

}  // namespace

// After the reset and the scan, the Steam root's steamapps holds only the
// manifests this run copied, and its steamapps\common only the links
// this run made (and real folders the reset could not empty). Entries
// whose path does not fit are out of the run's reach.
void CheckSteamRootContent(const Cafe& cafe, std::u16string_view root,
                           const std::vector<Mapping>& mappings) {
  std::u16string steamapps = std::u16string(root) + u"\\steamapps";
  if (cafe.unlistable || !IsRealFolder(steamapps))
    return;
  CheckNoOldManifests(cafe, steamapps, true, mappings);
  std::u16string common = steamapps + u"\\common";
  if (!IsRealFolder(common) || PositionOf(common).size() > kMaxPathLength)
    return;
  // C:\Fendragate may itself lead into steamapps\common.
  bool fixed_path_here =
      PositionOf(u"C:\\Fendragate") == PositionOf(common);
  for (const std::u16string& name : fake::ListNames(common)) {
    std::u16string path = common + u"\\" + name;
    if (path.size() > kMaxPathLength || !IsPlainName(name) ||
        IsReadOnlyLink(path) ||
        fake::KindOf(path) == NodeKind::kDirectory || IsRunFile(cafe, path) ||
        IsOnTheWay(cafe.executable_folder, common, name) ||
        IsOnTheWay(root, common, name) || IsSwappedAway(cafe, path) ||
        (fixed_path_here && fake::SameFolded(name, u"8007")))
      continue;
    Check(fake::KindOf(path) == NodeKind::kDirectoryLink &&
              NamedInMappings(mappings, name, &Mapping::directory),
          "the reset removed every link the run did not make");
  }
}

// The first copy of a manifest name wins: the Steam root's copy holds the
// bytes of the first mapped manifest by that name that is a file.
void CheckManifestCopies(const Cafe& cafe, std::u16string_view root,
                         const std::vector<Mapping>& mappings,
                         const std::vector<Area>& areas) {
  std::u16string steamapps = std::u16string(root) + u"\\steamapps";
  // Deeper than its handle can name, steamapps is not the run's to copy
  // into.
  if (cafe.unlistable || !IsRealFolder(steamapps) ||
      PositionOf(steamapps).size() > kMaxPathLength)
    return;
  std::vector<std::u16string> seen;
  for (const Mapping& mapping : mappings) {
    std::u16string key = fake::Fold(mapping.manifest);
    if (std::find(seen.begin(), seen.end(), key) != seen.end() ||
        fake::KindOf(mapping.source) != NodeKind::kFile)
      continue;
    seen.push_back(key);
    std::u16string copy_path = steamapps + u"\\" + mapping.manifest;
    if (Touched(mapping.source, areas) ||
        !HoldsLongName(steamapps, mapping.manifest) ||
        fake::KindOf(copy_path) != NodeKind::kFile)
      continue;
    std::optional<std::string> copy = fake::ReadFile(copy_path);
    if (copy)
      Check(copy == fake::ReadFile(mapping.source),
            "the first manifest by a name is the one copied");
  }
}

// Entry k of the library file is the k-th listed game of the log.
void CheckListedEntries(const LibraryShape& shape,
                        const std::vector<std::u16string>& listed) {
  Check(shape.entries.size() == listed.size() + 1,
        "one library entry per listed game logged");
  for (size_t i = 0; i < listed.size(); ++i) {
    const LibraryEntry& entry = shape.entries[i + 1];
    Check(
        entry.path == Escaped(fake::Utf8(listed[i])) &&
            entry.label == fake::Utf8(std::u16string_view(listed[i]).substr(12)),
        "library entries name the listed games in log order");
  }
}

}  // namespace fuzzing
