// What the Steam root holds after the reset and the scan, and the library
// entries of the listed games.

#include "fuzz/steam_root_checks.h"

#include <algorithm>

#include "base/path_buffer.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_areas.h"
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

// Below steamapps, real folders included, nothing named like a manifest
// is left but a folder the reset could not empty, and at the top the
// copies this run made.
void CheckNoOldManifests(const std::u16string& folder, bool top,
                         const std::vector<Mapping>& mappings) {
  for (const std::u16string& name : fake::ListNames(folder)) {
    std::u16string path = folder + u"\\" + name;
    if (path.size() > kMaxPathLength || !Reachable(name))
      continue;
    bool real_folder = fake::KindOf(path) == NodeKind::kDirectory;
    if (real_folder)
      CheckNoOldManifests(path, false, mappings);
    else if (EndsWithManifestSuffix(name))
      Check(top && fake::KindOf(path) == NodeKind::kFile &&
                NamedInMappings(mappings, name, &Mapping::manifest),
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
  std::u16string real = Resolve(path);
  for (const char16_t* name : {u"Quorvel.log", u"steam_config.ini"}) {
    if (fake::SameFolded(real, ResolveFile(cafe.executable_folder, name)))
      return true;
  }
  return false;
}

// A read-only link refuses removal, and its bit is never cleared: that
// would clear its target's.
bool IsReadOnlyLink(const std::u16string& path) {
  std::optional<NodeKind> kind = fake::KindOf(path);
  std::optional<uint32_t> attributes = fake::AttributesOf(path);
  return (kind == NodeKind::kDirectoryLink || kind == NodeKind::kFileLink) &&
         attributes && (*attributes & platform::kAttributeReadOnly);
}

}  // namespace

// After the reset and the scan, the Steam root's steamapps holds only the
// manifests this run copied, and its steamapps\common only the links
// this run made (and real folders the reset could not empty). Entries
// whose path does not fit, or whose name a path cannot reach, are out of
// the run's reach, and so is all of a steamapps or common that is a link.
void CheckSteamRootContent(const Cafe& cafe, std::u16string_view root,
                           const std::vector<Mapping>& mappings) {
  std::u16string steamapps = std::u16string(root) + u"\\steamapps";
  if (cafe.unlistable || fake::KindOf(steamapps) != NodeKind::kDirectory)
    return;
  CheckNoOldManifests(steamapps, true, mappings);
  std::u16string common = steamapps + u"\\common";
  if (fake::KindOf(common) != NodeKind::kDirectory)
    return;
  // C:\Fendragate may itself lead into steamapps\common.
  bool fixed_path_here =
      fake::SameFolded(Resolve(u"C:\\Fendragate"), Resolve(common));
  for (const std::u16string& name : fake::ListNames(common)) {
    std::u16string path = common + u"\\" + name;
    if (path.size() > kMaxPathLength || !Reachable(name) ||
        fake::KindOf(path) == NodeKind::kDirectory || IsRunFile(cafe, path) ||
        IsReadOnlyLink(path) ||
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
  if (cafe.unlistable)
    return;
  std::vector<std::u16string> seen;
  for (const Mapping& mapping : mappings) {
    std::u16string key = fake::Fold(mapping.manifest);
    if (std::find(seen.begin(), seen.end(), key) != seen.end() ||
        fake::KindOf(mapping.source) != NodeKind::kFile)
      continue;
    seen.push_back(key);
    if (Touched(mapping.source, areas))
      continue;
    std::optional<std::string> copy = fake::ReadFile(
        std::u16string(root) + u"\\steamapps\\" + mapping.manifest);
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
