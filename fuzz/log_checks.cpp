// The run log read back against the machine: every line must say what
// the machine shows.

#include "fuzz/log_checks.h"

#include <algorithm>

#include "app/run.h"
#include "fuzz/fuzz_check.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fuzzing {

bool IsSwappedAway(const Cafe& cafe, std::u16string_view path) {
  if (cafe.swapped.empty())
    return false;
  // Named as positions are: folded, lone surrogate halves replaced.
  auto name = [](std::u16string_view text) {
    return fake::Fold(fake::WithHalvesReplaced(text));
  };
  std::u16string folded = name(path);
  for (const std::u16string& place :
       {name(cafe.swapped), name(cafe.swapped + u".moved")}) {
    if (folded == place || folded.starts_with(place + u"\\"))
      return true;
  }
  return false;
}

using fake::NodeKind;

namespace {

// The game ID a manifest name gives: after the first "_" (not the first
// unit) up to the next ".", 1 to 11 units.
std::u16string GameIdOf(std::u16string_view name) {
  size_t underscore = name.find(u'_');
  if (underscore == 0 || underscore == std::u16string_view::npos)
    return u"";
  std::u16string_view id = name.substr(underscore + 1);
  id = id.substr(0, id.find(u'.'));
  return id.size() <= 11 ? std::u16string(id) : u"";
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Listed: found in the list as a whole number, no digit on either side.
bool ListedIn(std::u16string_view list, std::u16string_view id) {
  for (size_t at = 0; !id.empty() && at + id.size() <= list.size(); ++at) {
    size_t end = at + id.size();
    if (list.substr(at, id.size()) == id &&
        (at == 0 || !IsDigit(list[at - 1])) &&
        (end == list.size() || !IsDigit(list[end])))
      return true;
  }
  return false;
}

constexpr char kEventPromise[] = "the run log agrees with the machine";

// One log line taken apart: which message, and its paths.
struct LogEvent {
  enum Kind {
    kNoSteamRoot,
    kNotSteamGame,
    kListed,
    kLinkFailed,
    kMapped,
    kFixedPathFailed,
    kLibraryFileKept
  };
  Kind kind;
  std::u16string first, second, third;
};

bool TakePrefix(std::u16string_view* text, std::u16string_view prefix) {
  if (!text->starts_with(prefix))
    return false;
  text->remove_prefix(prefix.size());
  return true;
}

bool TakeSuffix(std::u16string_view* text, std::u16string_view suffix) {
  if (!text->ends_with(suffix))
    return false;
  text->remove_suffix(suffix.size());
  return true;
}

// Splits at the first `separator`: names cannot hold ">", so "=>" is
// never part of a path.
bool SplitAt(std::u16string_view text, std::u16string_view separator,
             std::u16string* before, std::u16string* after) {
  size_t at = text.find(separator);
  if (at == std::u16string_view::npos)
    return false;
  *before = text.substr(0, at);
  *after = text.substr(at + separator.size());
  return true;
}

// The game ID comes first and may hold a comma; the folder after it
// always begins with a drive and the store folder.
bool SplitListed(std::u16string_view text, LogEvent* event) {
  for (size_t at = text.find(u",目录:"); at != std::u16string_view::npos;
       at = text.find(u",目录:", at + 1)) {
    std::u16string_view folder = text.substr(at + 4);
    if (folder.size() > 12 && folder.substr(1, 11) == u":\\mystream\\") {
      event->first = text.substr(0, at);
      event->second = folder;
      return true;
    }
  }
  return false;
}

LogEvent ParseLogLine(std::u16string_view line) {
  LogEvent event{LogEvent::kNoSteamRoot, u"", u"", u""};
  Check(TakeSuffix(&line, u"\r\n"), kEventPromise);
  if (line == u"未找到steam平台目录,程序终止!\r")
    return event;
  if (TakePrefix(&line, u"非Steam平台游戏,不作处理! 游戏目录:")) {
    event = {LogEvent::kNotSteamGame, std::u16string(line), u"", u""};
  } else if (TakePrefix(&line, u"游戏ID:") &&
             TakeSuffix(&line, u" 添加到下载库目录, 不作影射")) {
    event.kind = LogEvent::kListed;
    Check(SplitListed(line, &event), kEventPromise);
  } else if (TakePrefix(&line, u"影射目录失败 ")) {
    event.kind = LogEvent::kLinkFailed;
    Check(SplitAt(line, u"=>", &event.first, &event.second), kEventPromise);
  } else if (TakePrefix(&line, u"游戏目录:")) {
    event.kind = LogEvent::kMapped;
    std::u16string rest;
    Check(SplitAt(line, u"=>", &event.first, &rest) &&
              SplitAt(rest, u" acf文件: ", &event.second, &event.third),
          kEventPromise);
  } else if (TakePrefix(&line, u"库配置文件未能重写,原文件保留不变: ")) {
    event = {LogEvent::kLibraryFileKept, std::u16string(line), u"", u""};
  } else {
    Check(TakePrefix(&line, u"影射Steam目录失败! "),
          "a log line is one of the run's messages");
    event = {LogEvent::kFixedPathFailed, std::u16string(line), u"", u""};
  }
  return event;
}

// X:\mystream\<name>, and not passed over as the Steam root or a folder
// beginning with its name.
void CheckGameFolder(std::u16string_view folder, std::u16string_view root) {
  Check(folder.size() > 12 && folder[0] >= u'A' && folder[0] <= u'Z' &&
            folder.substr(1, 11) == u":\\mystream\\" &&
            folder.find(u'\\', 12) == std::u16string_view::npos,
        kEventPromise);
  std::u16string_view name = folder.substr(12);
  Check(name != u"." && name != u"..", "the scan passes over . and ..");
  std::u16string candidate = std::u16string(folder) + u"\\steamApps\\";
  Check(!fake::Fold(candidate).starts_with(fake::Fold(root)),
        "the Steam root and folders named like it are passed over");
}

// The first manifest G's steamApps lists, when the run cannot have
// changed that folder; empty when there is none.
std::optional<std::u16string> FirstManifest(const Cafe& cafe,
                                            std::u16string_view game,
                                            const std::vector<Area>& areas) {
  std::u16string manifests = std::u16string(game) + u"\\steamApps";
  if (cafe.unlistable || ContentTouched(manifests, areas))
    return std::nullopt;
  for (const std::u16string& name : fake::ListNames(manifests)) {
    if (IsPlainName(name) && EndsWithManifestSuffix(name))
      return name;
  }
  return u"";
}

// A manifest the run copies is a file in a real folder steamApps of its
// game folder (the game folder itself may be reached through links), at
// most 1 MiB, whose place a path buffer can name.
bool IsManifestToCopy(std::u16string_view game, std::u16string_view name) {
  std::u16string steamapps = std::u16string(game) + u"\\steamApps";
  std::u16string manifest = steamapps + u"\\" + std::u16string(name);
  std::optional<std::string> bytes = fake::ReadFile(manifest);
  return fake::KindOf(steamapps) == NodeKind::kDirectory &&
         fake::KindOf(manifest) == NodeKind::kFile && bytes &&
         bytes->size() <= 1024 * 1024 &&
         PositionOf(manifest).size() <= kMaxPathLength;
}

// A folder logged as not a Steam game has no manifest to find, or none
// the run copies, unless its steamApps could not be listed or is one the
// run writes to.
void CheckNoManifest(const Cafe& cafe, std::u16string_view folder,
                     const std::vector<Area>& areas) {
  std::optional<std::u16string> first = FirstManifest(cafe, folder, areas);
  Check(!first || first->empty() || !IsManifestToCopy(folder, *first),
        "a folder with a manifest to copy is a Steam game");
}

bool IsFolderLike(const std::u16string& path) {
  std::optional<NodeKind> kind = fake::KindOf(path);
  return kind == NodeKind::kDirectory || kind == NodeKind::kDirectoryLink;
}

// The linked directory is the first one G's steamapps\common lists.
void CheckFirstDirectory(const Mapping& mapping,
                         const std::vector<Area>& areas) {
  std::u16string common = mapping.game + u"\\steamapps\\common";
  if (ContentTouched(common, areas))
    return;
  for (const std::u16string& name : fake::ListNames(common)) {
    if (IsPlainName(name) && IsFolderLike(common + u"\\" + name)) {
      Check(name == mapping.directory,
            "the first game directory is the one linked");
      return;
    }
  }
  Check(false, "the first game directory is the one linked");
}

// Link path root\steamapps\common\N, target G\steamapps\common\N, source
// G\steamapps\M; a link that was not reported as failed is there.
Mapping CheckMapping(const Cafe& cafe, const LogEvent& event,
                     std::u16string_view root, bool link_failed,
                     const std::vector<Area>& areas,
                     const std::optional<std::u16string>& list) {
  Mapping mapping;
  mapping.target = event.first;
  mapping.link = event.second;
  mapping.source = event.third;
  std::u16string link_folder = std::u16string(root) + u"\\steamapps\\common\\";
  Check(mapping.link.starts_with(link_folder) &&
            mapping.link.size() > link_folder.size(),
        kEventPromise);
  mapping.directory = mapping.link.substr(link_folder.size());
  std::u16string suffix = u"\\steamapps\\common\\" + mapping.directory;
  Check(mapping.directory.find(u'\\') == std::u16string::npos &&
            mapping.target.ends_with(suffix),
        kEventPromise);
  mapping.game =
      mapping.target.substr(0, mapping.target.size() - suffix.size());
  CheckGameFolder(mapping.game, root);
  std::u16string manifests = mapping.game + u"\\steamapps\\";
  Check(
      mapping.source.starts_with(manifests) &&
          mapping.source.size() > manifests.size() &&
          mapping.source.find(u'\\', manifests.size()) == std::u16string::npos,
      kEventPromise);
  mapping.manifest = mapping.source.substr(manifests.size());
  std::optional<std::u16string> first =
      FirstManifest(cafe, mapping.game, areas);
  Check(!first || *first == mapping.manifest,
        "the first manifest is the one read");
  Check(!first || IsManifestToCopy(mapping.game, mapping.manifest),
        "only a game whose manifest is one to copy is mapped");
  if (list)
    Check(!ListedIn(*list, GameIdOf(mapping.manifest)),
          "a listed game is not mapped");
  // A link counts as made when a directory link is there afterwards:
  // where creating one makes nothing, one the reset could not remove
  // stands for it.
  if (!link_failed && !IsSwappedAway(cafe, mapping.link))
    Check(fake::KindOf(mapping.link) == NodeKind::kDirectoryLink &&
              (cafe.links_create_nothing ||
               fake::LinkTarget(mapping.link) == mapping.target),
          "a mapping without a failure line leaves its link");
  CheckFirstDirectory(mapping, areas);
  return mapping;
}

// A listed game's ID is the one its first manifest gives, and the list
// holds it.
void CheckListedGame(const Cafe& cafe, const LogEvent& event,
                     const std::vector<Area>& areas,
                     const std::optional<std::u16string>& list) {
  std::optional<std::u16string> first =
      FirstManifest(cafe, event.second, areas);
  Check(!first || GameIdOf(*first) == event.first,
        "the first manifest is the one read");
  if (list)
    Check(ListedIn(*list, event.first), "only a game in the list is listed");
}

}  // namespace

bool EndsWithManifestSuffix(std::u16string_view name) {
  return name.size() >= 4 && fake::Fold(name.substr(name.size() - 4)) == u".ACF";
}

// A Win32 path that ends in the name reaches the entry so named.
bool IsPlainName(std::u16string_view name) {
  std::vector<std::u16string> names =
      fake::PathNames(u"C:\\" + std::u16string(name));
  return names.size() == 2 && names[1] == name;
}

// The game-ID list the run will read, when the café makes it plain: the
// default of a file the run creates, nothing when it cannot, or a file
// written in the plain form.
std::optional<std::u16string> KnownGameIdList(const Cafe& cafe) {
  std::u16string path = cafe.executable_folder + u"\\steam_config.ini";
  // A settings path that does not fit is no settings file at all.
  if (path.size() > kMaxPathLength ||
      std::find(cafe.without_media.begin(), cafe.without_media.end(),
                cafe.executable_folder[0]) != cafe.without_media.end())
    return u"";
  if (!fake::KindOf(path)) {
    bool uncreatable =
        std::find(cafe.uncreatable.begin(), cafe.uncreatable.end(),
                  fake::Fold(path)) != cafe.uncreatable.end();
    return uncreatable ? u"" : u"1418630";
  }
  auto plain = cafe.plain_settings.find(fake::Fold(path));
  if (plain == cafe.plain_settings.end() ||
      fake::KindOf(path) != NodeKind::kFile)
    return std::nullopt;
  return plain->second;
}

// Whether the scan will stop at a store folder that exists and cannot be
// listed (a file, a link that leads nowhere), when the café makes it
// plain: not when a store folder leads into what the run changes first.
std::optional<bool> ScanStops(const Cafe& cafe,
                              const std::vector<Area>& areas) {
  if (cafe.unlistable || cafe.attaches_drives)
    return std::nullopt;
  std::vector<char16_t> drives = cafe.drives;
  std::sort(drives.begin(), drives.end());
  for (char16_t letter : drives) {
    std::u16string store = DriveRoot(letter) + u"\\mystream";
    if (!fake::KindOf(store))
      continue;
    if (Touched(store, areas))
      return std::nullopt;
    if (fake::KindAtEnd(store) != NodeKind::kDirectory)
      return true;
  }
  return false;
}

// After a scan that went through, the run ends with 0 (or 2 when the
// client could not be started) when the fixed Steam path is there, and
// with its failure line last when it is not.
void CheckRunEnd(const ScanFindings& findings, std::optional<bool> scan_stops,
                 int exit_code) {
  if (!findings.steam_root_found || !scan_stops)
    return;
  if (*scan_stops) {
    Check(exit_code == kExitFailure && !findings.fixed_path_failed,
          "a store folder that cannot be listed ends the run at once");
    return;
  }
  bool fixed_path = fake::KindOf(u"C:\\Fendragate\\8007").has_value();
  Check(fixed_path != findings.fixed_path_failed,
        "a missing fixed Steam path is the log's last line");
  if (fixed_path)
    Check(findings.kept.empty()
              ? exit_code == kExitSuccess || exit_code == kExitClientNotStarted
              : exit_code == kExitFailure,
          "a run that got through ends with 0 or 2, or 1 when a library "
          "file was not rewritten");
}

// Checks every line against the machine after the run.
ScanFindings CheckLogEvents(const Cafe& cafe,
                            const std::vector<std::u16string>& lines,
                            std::u16string_view root,
                            const std::vector<Area>& areas,
                            const std::optional<std::u16string>& list) {
  std::vector<LogEvent> events;
  for (const std::u16string& line : lines)
    events.push_back(ParseLogLine(line));
  ScanFindings findings;
  for (size_t i = 0; i < events.size(); ++i) {
    const LogEvent& event = events[i];
    bool last = i + 1 == events.size();
    switch (event.kind) {
      case LogEvent::kNoSteamRoot:
        Check(events.size() == 1, kEventPromise);
        findings.steam_root_found = false;
        break;
      case LogEvent::kNotSteamGame:
        CheckGameFolder(event.first, root);
        CheckNoManifest(cafe, event.first, areas);
        break;
      case LogEvent::kListed:
        Check(!event.first.empty() && event.first.size() <= 11 &&
                  event.first.find(u'.') == std::u16string::npos,
              kEventPromise);
        CheckGameFolder(event.second, root);
        CheckListedGame(cafe, event, areas, list);
        findings.listed.push_back(event.second);
        break;
      case LogEvent::kLinkFailed:
        Check(!last && events[i + 1].kind == LogEvent::kMapped &&
                  events[i + 1].second == event.first &&
                  events[i + 1].first == event.second,
              "a failed link is followed by its mapping line");
        break;
      case LogEvent::kMapped: {
        bool failed = i > 0 && events[i - 1].kind == LogEvent::kLinkFailed;
        findings.mappings.push_back(
            CheckMapping(cafe, event, root, failed, areas, list));
        break;
      }
      case LogEvent::kFixedPathFailed:
        Check(last && event.first == root, kEventPromise);
        findings.fixed_path_failed = true;
        break;
      case LogEvent::kLibraryFileKept:
        Check(event.first == std::u16string(root) +
                                 u"\\config\\libraryfolders.vdf" ||
                  event.first == std::u16string(root) +
                                     u"\\steamapps\\libraryfolders.vdf",
              "a library file not rewritten is named by its path");
        findings.kept.push_back(event.first);
        break;
    }
  }
  return findings;
}

}  // namespace fuzzing
