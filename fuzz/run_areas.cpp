// Where a run may write, and snapshots of everything else.

#include "fuzz/run_areas.h"

#include <algorithm>

#include "base/text_compare.h"
#include "fuzz/fuzz_check.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fuzzing {

using fake::NodeKind;

namespace {

// "X:" and the names of an absolute path, normalised as Win32 does it:
// "/" separates too, empty names and "." go, ".." takes one back, a name
// before a separator loses one trailing dot and the last name every
// trailing dot and blank.
std::vector<std::u16string> SplitPath(std::u16string_view path) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos)
      end = path.size();
    std::u16string_view name = path.substr(start, end - start);
    if (name == u".." && parts.size() > 1) {
      parts.pop_back();
    } else if (name != u"." && name != u"..") {
      if (end == path.size()) {
        while (!name.empty() && (name.back() == u'.' || name.back() == u' '))
          name.remove_suffix(1);
      } else if (!name.empty() && name.back() == u'.') {
        name.remove_suffix(1);
      }
      if (!name.empty())
        parts.emplace_back(name);
    }
    start = end + 1;
  }
  return parts;
}

// A drive alone is its root, "X:\".
std::u16string JoinPath(const std::vector<std::u16string>& parts) {
  if (parts.size() == 1)
    return parts[0] + u"\\";
  std::u16string path;
  for (size_t i = 0; i < parts.size(); ++i)
    path += (i == 0 ? u"" : u"\\") + parts[i];
  return path;
}

bool InArea(std::u16string_view folded_path, const Area& area) {
  if (!folded_path.starts_with(area.path))
    return false;
  if (folded_path.size() == area.path.size())
    return true;
  // A drive root "X:\" already ends in its separator.
  return area.subtree && (area.path.back() == u'\\' ||
                          folded_path[area.path.size()] == u'\\');
}

std::vector<Area> AsDumped(const std::vector<Area>& areas) {
  std::vector<Area> out;
  for (const Area& area : areas)
    out.push_back({fake::Fold(fake::WithHalvesReplaced(area.path)), area.subtree});
  return out;
}

// The bytes of every file reachable by a path that fits, links not
// entered: the dump shows sizes only.
void CollectFiles(const std::u16string& folder, Snapshot* out) {
  for (const std::u16string& name : fake::ListNames(folder)) {
    std::u16string path = folder;
    if (path.back() != u'\\')
      path += u'\\';
    path += name;
    if (path.size() > kMaxPathLength)
      continue;
    std::optional<NodeKind> kind = fake::KindOf(path);
    if (kind == NodeKind::kFile)
      out->bytes[path] = fake::ReadFile(path).value_or("?");
    else if (kind == NodeKind::kDirectory)
      CollectFiles(path, out);
  }
}

}  // namespace

// Where a path really is: every directory link on the way replaced by its
// target, as the file system walks it.
std::u16string Resolve(std::u16string path,
                       std::vector<std::u16string>* links) {
  std::vector<std::u16string> parts = SplitPath(path);
  if (parts.empty())
    return path;
  for (int depth = 0; depth < 64; ++depth) {
    std::u16string prefix = parts[0];
    size_t link_at = 0;
    for (size_t i = 1; i < parts.size() && link_at == 0; ++i) {
      prefix += u"\\" + parts[i];
      if (fake::KindOf(prefix) == NodeKind::kDirectoryLink)
        link_at = i;
    }
    if (link_at == 0)
      break;
    if (links)
      links->push_back(prefix);
    // The target is a whole path of its own; the names after the link
    // are normalised already and must not be trimmed again.
    std::vector<std::u16string> resolved = SplitPath(fake::LinkTarget(prefix));
    if (resolved.empty())
      break;
    resolved.insert(resolved.end(), parts.begin() + link_at + 1, parts.end());
    parts = std::move(resolved);
  }
  return JoinPath(parts);
}

std::u16string ResolveFile(const std::u16string& folder,
                           std::u16string_view name) {
  // The folder is a name before a separator here, not the last one.
  std::u16string path = Resolve(folder + u"\\");
  if (path.back() != u'\\')
    path += u'\\';
  return path + std::u16string(name);
}

// A name a Win32 path reaches as itself: none ending in a dot or a
// space, no DOS device name (CON, PRN, AUX, NUL, COMn, LPTn, n 1 to 9 or
// a superscript one to three), with or without an extension.
bool Reachable(std::u16string_view name) {
  if (name.empty() || name.back() == u'.' || name.back() == u' ')
    return false;
  std::u16string stem(name.substr(0, name.find(u'.')));
  while (!stem.empty() && stem.back() == u' ')
    stem.pop_back();
  for (char16_t& c : stem)
    c = FoldCase(c);
  if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL")
    return false;
  if (stem.size() != 4 || !(stem.starts_with(u"COM") || stem.starts_with(u"LPT")))
    return true;
  char16_t n = stem[3];
  return !((n >= u'1' && n <= u'9') || n == 0xB9 || n == 0xB2 || n == 0xB3);
}

bool InAnyArea(std::u16string_view path, const std::vector<Area>& areas) {
  std::u16string folded = fake::Fold(path);
  for (const Area& area : areas) {
    if (InArea(folded, area))
      return true;
  }
  return false;
}

// True when the run may have changed where `path` leads: it lies in an
// area, or a link on its way does.
bool Touched(const std::u16string& path, const std::vector<Area>& areas) {
  std::vector<std::u16string> links;
  if (InAnyArea(Resolve(path, &links), areas))
    return true;
  for (const std::u16string& link : links) {
    if (InAnyArea(link, areas))
      return true;
  }
  return false;
}

// The Steam root as discovery finds it: the first drive with media that
// has mystream and mystream\Steam平台, spelled as discovery spells it.
std::optional<std::u16string> ExpectedSteamRoot(const Cafe& cafe) {
  std::vector<char16_t> drives = cafe.drives;
  std::sort(drives.begin(), drives.end());
  for (char16_t letter : drives) {
    std::u16string store = DriveRoot(letter) + u"\\mystream";
    if (fake::KindOf(store) && fake::KindOf(store + u"\\Steam平台"))
      return store + u"\\Steam平台";
  }
  return std::nullopt;
}

std::vector<Area> AllowedAreas(
    const Cafe& cafe, const std::optional<std::u16string>& steam_root) {
  std::vector<Area> areas = {
      {fake::Fold(ResolveFile(cafe.executable_folder, u"Quorvel.log")), false},
      {fake::Fold(ResolveFile(cafe.executable_folder, u"steam_config.ini")),
       false}};
  if (!steam_root)
    return areas;
  // The Steam root is followed where it is a link; the folders the run
  // names inside it are its own only where they are real folders: a
  // steamapps, common or config that is a link leads into someone
  // else's. Links the run finds by listing are never entered.
  // Each is looked at by its short name, as the run names it: where it
  // really is may be too long a path to name.
  std::u16string steamapps = *steam_root + u"\\steamapps";
  std::u16string common = steamapps + u"\\common";
  std::u16string config = *steam_root + u"\\config";
  bool steamapps_own = fake::KindOf(steamapps) == NodeKind::kDirectory;
  if (steamapps_own)
    areas.push_back({fake::Fold(Resolve(steamapps)), true});
  if (steamapps_own && fake::KindOf(common) == NodeKind::kDirectory)
    areas.push_back({fake::Fold(Resolve(common)), true});
  if (fake::KindOf(config) == NodeKind::kDirectory)
    areas.push_back({fake::Fold(Resolve(config)), true});
  areas.push_back({fake::Fold(Resolve(u"C:\\Fendragate")), true});
  return areas;
}

// The path at the start of a tree dump line ("D:\x [dir] +R").
std::u16string DumpedPath(const std::string& line) {
  std::u16string path;
  Check(fake::DecodeUtf8(std::string_view(line).substr(0, line.find(" [")),
                         &path),
        "the tree dump is UTF-8");
  return path;
}

Snapshot TakeSnapshot(const Cafe& cafe) {
  Snapshot snapshot;
  snapshot.tree = fake::DumpTree();
  for (char16_t letter : cafe.drives)
    CollectFiles(DriveRoot(letter) + u"\\", &snapshot);
  return snapshot;
}

Snapshot Outside(const Snapshot& snapshot, const std::vector<Area>& areas) {
  Snapshot out;
  std::vector<Area> dumped = AsDumped(areas);
  for (const std::string& line : snapshot.tree) {
    if (!InAnyArea(DumpedPath(line), dumped))
      out.tree.push_back(line);
  }
  for (const auto& [path, bytes] : snapshot.bytes) {
    if (!InAnyArea(path, areas))
      out.bytes[path] = bytes;
  }
  return out;
}

}  // namespace fuzzing
