// The places a run may change, by name, and snapshots of everything else.

#include "fuzz/run_areas.h"

#include <algorithm>
#include <set>

#include "fuzz/fuzz_check.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fuzzing {

using fake::NodeKind;

namespace {

// Windows follows at most this many links on one path.
constexpr int kMaxLinks = 63;

bool IsLink(std::optional<NodeKind> kind) {
  return kind == NodeKind::kDirectoryLink || kind == NodeKind::kFileLink;
}

// Walks `path` piece by piece, asking the machine what each named piece
// is; a link continues from where its target leads.
bool Walk(std::u16string_view path, int links, Way* way) {
  std::vector<std::u16string> parts = fake::PathNames(path);
  if (parts.empty() || links > kMaxLinks)
    return false;
  std::u16string named = parts[0];
  std::u16string position = fake::Fold(parts[0]) + u"\\";
  for (size_t i = 1; i < parts.size(); ++i) {
    named += u"\\" + parts[i];
    std::u16string entry = PositionIn(position, parts[i]);
    way->passed.push_back(entry);
    if (IsLink(fake::KindOf(named))) {
      if (!Walk(fake::LinkTarget(named), links + 1, way))
        return false;
      position = way->end;
    } else {
      position = entry;
    }
  }
  way->end = position;
  return true;
}

// Strictly below `folder`, and what follows it.
bool Below(std::u16string_view position, std::u16string_view folder,
           std::u16string_view* rest) {
  if (position.size() <= folder.size() || !position.starts_with(folder))
    return false;
  if (folder.back() == u'\\') {
    *rest = position.substr(folder.size());
    return true;
  }
  if (position[folder.size()] != u'\\')
    return false;
  *rest = position.substr(folder.size() + 1);
  return true;
}

// Some name of a folded relative path ends in ".ACF".
bool NamesAManifest(std::u16string_view rest) {
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = std::min(rest.find(u'\\', start), rest.size());
    if (rest.substr(start, end - start).ends_with(u".ACF"))
      return true;
    start = end + 1;
  }
  return false;
}

bool InArea(std::u16string_view position, const Area& area) {
  std::u16string_view rest;
  switch (area.reach) {
    case Area::kItself:
      return position == area.path;
    case Area::kBelow:
      return Below(position, area.path, &rest);
    case Area::kManifestsBelow:
      return Below(position, area.path, &rest) && NamesAManifest(rest);
    case Area::kTemporaryIn:
      return Below(position, area.path, &rest) &&
             rest.find(u'\\') == std::u16string_view::npos &&
             IsTemporaryName(rest);
  }
  return false;
}

// The folder holding the entry at a position.
std::u16string ParentOf(std::u16string_view position) {
  size_t slash = position.rfind(u'\\');
  if (slash == std::u16string_view::npos)
    return std::u16string(position);
  return std::u16string(position.substr(0, slash == 2 ? 3 : slash));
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

bool DumpLineOutside(const std::string& line, const std::vector<Area>& areas) {
  return !InAnyArea(fake::Fold(DumpedPath(line)), areas);
}

}  // namespace

std::optional<Way> WayOf(std::u16string_view path) {
  Way way;
  if (!Walk(path, 0, &way))
    return std::nullopt;
  return way;
}

// A drive root "X:\" already ends in its separator.
std::u16string PositionIn(const std::u16string& position,
                          std::u16string_view name) {
  std::u16string out = position;
  if (out.back() != u'\\')
    out += u'\\';
  out += fake::Fold(fake::WithHalvesReplaced(name));
  return out;
}

std::u16string PositionOf(std::u16string_view path) {
  std::optional<Way> way = WayOf(path);
  return way ? way->end : fake::Fold(fake::WithHalvesReplaced(path));
}

bool InAnyArea(std::u16string_view position, const std::vector<Area>& areas) {
  for (const Area& area : areas) {
    if (InArea(position, area))
      return true;
  }
  return false;
}

bool Touched(std::u16string_view path, const std::vector<Area>& areas) {
  std::optional<Way> way = WayOf(path);
  if (!way)
    return true;
  for (const std::u16string& position : way->passed) {
    if (InAnyArea(position, areas))
      return true;
  }
  return false;
}

bool DeletedByReset(std::u16string_view path, const std::vector<Area>& areas) {
  std::vector<Area> reset;
  for (const Area& area : areas) {
    if (area.reach != Area::kItself)
      reset.push_back(area);
  }
  return Touched(path, reset);
}

bool ContentTouched(std::u16string_view path, const std::vector<Area>& areas) {
  std::optional<Way> way = WayOf(path);
  if (!way || Touched(path, areas))
    return true;
  std::u16string_view rest;
  for (const Area& area : areas) {
    bool lists_it = area.reach == Area::kItself
                        ? ParentOf(area.path) == way->end
                        : way->end == area.path ||
                              Below(way->end, area.path, &rest);
    if (lists_it)
      return true;
  }
  return false;
}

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
  std::u16string executable_folder = PositionOf(cafe.executable_folder);
  std::vector<Area> areas = {
      {PositionIn(executable_folder, u"Quorvel.log"), Area::kItself},
      {PositionIn(executable_folder, u"steam_config.ini"), Area::kItself},
      {fake::Fold(u"C:\\Fendragate"), Area::kItself},
      {PositionIn(PositionOf(u"C:\\Fendragate"), u"8007"), Area::kItself},
      {executable_folder, Area::kTemporaryIn},
      {PositionOf(u"C:\\Fendragate"), Area::kTemporaryIn}};
  if (!steam_root)
    return areas;
  std::u16string root = PositionOf(*steam_root);
  std::u16string steamapps = PositionIn(root, u"steamapps");
  areas.push_back({PositionIn(steamapps, u"common"), Area::kBelow});
  areas.push_back({steamapps, Area::kManifestsBelow});
  areas.push_back(
      {PositionIn(steamapps, u"libraryfolders.vdf"), Area::kItself});
  areas.push_back(
      {PositionIn(PositionIn(root, u"config"), u"libraryfolders.vdf"),
       Area::kItself});
  areas.push_back({steamapps, Area::kTemporaryIn});
  areas.push_back({PositionIn(root, u"config"), Area::kTemporaryIn});
  return areas;
}

bool IsTemporaryName(std::u16string_view name) {
  std::u16string folded = fake::Fold(name);
  constexpr std::u16string_view kStart = u"~QUORVEL-";
  constexpr std::u16string_view kEnd = u".TMP";
  if (!std::u16string_view(folded).starts_with(kStart) ||
      !std::u16string_view(folded).ends_with(kEnd))
    return false;
  std::u16string_view digits = std::u16string_view(folded).substr(
      kStart.size(), folded.size() - kStart.size() - kEnd.size());
  return !digits.empty() && digits.size() <= 4 &&
         std::all_of(digits.begin(), digits.end(),
                     [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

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

std::string ChangeOutside(const Snapshot& before, const Snapshot& after,
                          const std::vector<Area>& areas) {
  std::set<std::string> after_lines(after.tree.begin(), after.tree.end());
  for (const std::string& line : before.tree) {
    if (!after_lines.count(line) && DumpLineOutside(line, areas))
      return "nothing outside the run's places is deleted or changed: " + line;
  }
  std::set<std::string> before_lines(before.tree.begin(), before.tree.end());
  for (const std::string& line : after.tree) {
    if (!before_lines.count(line) && DumpLineOutside(line, areas))
      return "nothing is written outside the run's places: " + line;
  }
  for (const auto& [path, bytes] : before.bytes) {
    auto now = after.bytes.find(path);
    if (now != after.bytes.end() && now->second != bytes &&
        !InAnyArea(fake::Fold(fake::WithHalvesReplaced(path)), areas))
      return "no file's bytes change outside the run's places: " +
             fake::Utf8(path);
  }
  return "";
}

}  // namespace fuzzing
