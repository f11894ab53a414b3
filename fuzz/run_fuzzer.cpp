// Fuzzes whole runs: lays out a random café in the in-memory machine,
// runs it once or twice and traps when a run breaks one of its promises:
// an exit code other than 0 or 1, a change outside the places a run may
// write, a malformed library file or run log, a log that disagrees with
// the machine, or a file or the random source left open.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/run.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/log_checks.h"
#include "fuzz/random_cafe.h"
#include "fuzz/run_areas.h"
#include "fuzz/steam_root_checks.h"
#include "fuzz/written_files.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fuzzing {

namespace {

// The run's own files, read before and after a run.
struct Written {
  std::optional<std::string> log;
  std::optional<std::string> settings;
  std::optional<std::string> library;
  std::optional<std::string> library_copy;
};

Written ReadWritten(const Cafe& cafe,
                    const std::optional<std::u16string>& root) {
  Written out;
  out.log = fake::ReadFile(cafe.executable_folder + u"\\Quorvel.log");
  out.settings =
      fake::ReadFile(cafe.executable_folder + u"\\steam_config.ini");
  if (root) {
    out.library = fake::ReadFile(*root + u"\\config\\libraryfolders.vdf");
    out.library_copy =
        fake::ReadFile(*root + u"\\steamapps\\libraryfolders.vdf");
  }
  return out;
}

// A missing settings file is created with the default text, UTF-16LE
// with its mark, LF as CR LF.
void CheckCreatedSettings(const Written& before, const Written& after) {
  if (before.settings || !after.settings)
    return;
  std::string expected = "\xFF\xFE" + fake::Utf16Le(
                                           u"[Steam启动器配置 by Ostrevan]\r\n"
                                           u"游戏ID=1418630");
  Check(after.settings == expected, "a new settings file holds the default");
}

// One draw serves the header and entry 0, each further entry draws anew:
// the machine's draws 1, 2, 3, ... show as consecutive numbers, and
// failing draws leave 0 everywhere.
void CheckDraws(const Cafe& cafe, const LibraryShape& shape) {
  if (cafe.draws_fail) {
    for (const LibraryEntry& entry : shape.entries)
      Check(entry.content_id == "0", "failed draws leave the value 0");
    return;
  }
  if (cafe.draws_given)
    return;
  uint64_t first = std::stoull(shape.entries[0].content_id);
  for (size_t i = 0; i < shape.entries.size(); ++i)
    Check(shape.entries[i].content_id == std::to_string(first + i),
          "each entry after entry 0 draws anew");
}

// A run that got through without arguments imports the patch hidden and
// waits for it, then starts the client shown through the fixed path; it
// ends with 2 exactly when no client program stands there to be started.
void CheckStarts(const Cafe& cafe, const std::optional<std::u16string>& root,
                 int exit_code, std::optional<bool> library_kept,
                 size_t started_before) {
  const std::vector<fake::StartedProcess>& all = fake::StartedProcesses();
  std::vector<fake::StartedProcess> started(all.begin() + started_before,
                                            all.end());
  bool startable =
      !cafe.starts_fail &&
      fake::KindAtEnd(u"C:\\Fendragate\\8007\\steam.exe") == fake::NodeKind::kFile;
  if (exit_code != kExitFailure && cafe.argument_count < 2)
    Check(exit_code == (startable ? kExitSuccess : kExitClientNotStarted),
          "exit code 2 exactly when the client cannot be started");
  // A library file not rewritten fails the run, but the client is started
  // from the old one all the same; without a log that says so, a failed
  // run may have started it or not.
  bool fixed_path = fake::KindOf(u"C:\\Fendragate\\8007").has_value();
  if (exit_code == kExitFailure && fixed_path && !library_kept &&
      started.empty())
    return;
  bool launched = exit_code != kExitFailure ||
                  (fixed_path && library_kept.value_or(true));
  if (!launched || cafe.argument_count >= 2 || cafe.starts_fail) {
    Check(started.empty(),
          "nothing started by a failed run, a run with arguments or when "
          "starts fail");
    return;
  }
  Check(started.size() == (startable ? 2u : 1u) && root,
        "the patch and, when it is there, the client started");
  if (!startable)
    return;
  const fake::StartedProcess& patch = started[0];
  const fake::StartedProcess& client = started[1];
  Check(patch.command_line ==
                u"reg.exe import " + *root + u"\\gamepatch\\reg.cfg" &&
            patch.show_window == platform::kShowHidden && patch.waited &&
            patch.closed,
        "the registry patch is imported hidden and waited for");
  Check(client.command_line ==
                u"C:\\Fendragate\\8007\\steam.exe -noverifyfiles" &&
            client.application.empty() &&
            client.show_window == platform::kShowWindow && !client.waited,
        "the client is started shown through the fixed path");
}

// What one run left, for comparing a second run with the first.
struct RunRecord {
  int exit_code = 0;
  // Whether the log named a library file as not rewritten; unknown
  // without a log.
  std::optional<bool> library_kept;
  std::vector<std::string> tree;  // without the two library files
  std::optional<std::string> log;
  std::vector<LibraryEntry> entries;  // without their draws
};

// The log and the two library files, marked before a run so that what it
// wrote shows afterwards.
std::vector<std::u16string> RunFiles(const Cafe& cafe,
                                     const std::optional<std::u16string>& root) {
  std::vector<std::u16string> files = {cafe.executable_folder +
                                       u"\\Quorvel.log"};
  if (root) {
    files.push_back(*root + u"\\config\\libraryfolders.vdf");
    files.push_back(*root + u"\\steamapps\\libraryfolders.vdf");
  }
  return files;
}

void CheckWritten(const Cafe& cafe, const std::optional<std::u16string>& root,
                  const std::vector<Area>& areas,
                  const std::optional<std::u16string>& list,
                  std::optional<bool> scan_stops, const Written& before,
                  const Written& after, RunRecord* record) {
  std::vector<std::u16string> files = RunFiles(cafe, root);
  bool log_written = WrittenSinceMark(files[0]) && after.log;
  bool library_written = root && WrittenSinceMark(files[1]) && after.library;
  bool copy_written =
      root && WrittenSinceMark(files[2]) && after.library_copy;
  std::vector<std::u16string> lines;
  if (log_written)
    lines = CheckRunLog(*after.log, cafe.time);
  if (log_written && !root)
    Check(
        lines ==
            std::vector<std::u16string>{u"未找到steam平台目录,程序终止!\r\r\n"},
        "a run without a Steam root logs only that");
  ScanFindings findings;
  if (log_written && root) {
    findings = CheckLogEvents(cafe, lines, *root, areas, list);
    if (findings.steam_root_found) {
      CheckSteamRootContent(cafe, *root, findings.mappings);
      CheckManifestCopies(cafe, *root, findings.mappings, areas);
    }
    CheckRunEnd(findings, scan_stops, record->exit_code);
    // A library file named as not rewritten is the old one byte for byte.
    for (const std::u16string& kept : findings.kept) {
      bool library = kept == files[1];
      Check((library ? after.library : after.library_copy) ==
                (library ? before.library : before.library_copy),
            "a library file not rewritten stays as it was");
    }
    record->library_kept = !findings.kept.empty();
  }
  if (library_written) {
    LibraryShape shape = CheckLibraryFile(*after.library);
    CheckDraws(cafe, shape);
    for (LibraryEntry entry : shape.entries) {
      entry.content_id.clear();
      record->entries.push_back(entry);
    }
    if (log_written)
      CheckListedEntries(shape, findings.listed);
  }
  // The copy is made from the bytes of the library file, written or not.
  if (copy_written && library_written) {
    Check(after.library_copy == after.library,
          "the library file's copy equals the library file");
  } else if (copy_written) {
    CheckLibraryFile(*after.library_copy);
  }
  CheckCreatedSettings(before, after);
  record->log = after.log;
}

// The tree with the two library files left out: their draws differ from
// run to run.
std::vector<std::string> TreeWithoutLibraryFiles(
    const std::optional<std::u16string>& root) {
  std::vector<Area> skipped;
  if (root) {
    for (const char16_t* file : {u"\\config\\libraryfolders.vdf",
                                 u"\\steamapps\\libraryfolders.vdf"})
      skipped.push_back({PositionOf(*root + file), Area::kItself});
  }
  std::vector<std::string> tree;
  for (const std::string& line : fake::DumpTree()) {
    if (!InAnyArea(fake::Fold(DumpedPath(line)), skipped))
      tree.push_back(line);
  }
  return tree;
}

// With QUORVEL_FUZZ_SHOW set, prints the machine and the run log around
// each run, to see what an input lays out.
void Show(const Cafe& cafe, const char* when, int exit_code,
          const std::vector<Area>& areas) {
  static const bool show = getenv("QUORVEL_FUZZ_SHOW") != nullptr;
  if (!show)
    return;
  fprintf(stderr, "== %s (exit %d)\n", when, exit_code);
  for (const Area& area : areas)
    fprintf(stderr, "may change: %s%s\n", fake::Utf8(area.path).c_str(),
            area.reach == Area::kItself           ? ""
            : area.reach == Area::kManifestsBelow ? "\\...*.acf"
                                                  : "\\...");
  for (const std::string& line : fake::DumpTree())
    fprintf(stderr, "%s\n", line.c_str());
  std::optional<std::string> log =
      fake::ReadFile(cafe.executable_folder + u"\\Quorvel.log");
  if (log && log->size() >= 2)
    fprintf(stderr, "-- log\n%s",
            fake::Utf8(fake::FromUtf16Le(log->substr(2))).c_str());
}

// With QUORVEL_FUZZ_SHOW set, prints the lines only one side has.
void ShowDifference(const std::vector<std::string>& before,
                    const std::vector<std::string>& after) {
  if (!getenv("QUORVEL_FUZZ_SHOW"))
    return;
  for (const std::string& line : before) {
    if (std::find(after.begin(), after.end(), line) == after.end())
      fprintf(stderr, "gone: %s\n", line.c_str());
  }
  for (const std::string& line : after) {
    if (std::find(before.begin(), before.end(), line) == before.end())
      fprintf(stderr, "new: %s\n", line.c_str());
  }
}

// Nothing changed outside the places a run may change. The places are
// where their names lead before the run and after it: a link the run made
// may lie on the way to one; `areas` gets both.
void CheckNothingOutside(const Cafe& cafe,
                         const std::optional<std::u16string>& root,
                         std::vector<Area>* areas, const Snapshot& before) {
  std::vector<Area> after_areas = AllowedAreas(cafe, root);
  areas->insert(areas->end(), after_areas.begin(), after_areas.end());
  Snapshot after = TakeSnapshot(cafe);
  ShowDifference(before.tree, after.tree);
  std::string change = ChangeOutside(before, after, *areas);
  Check(change.empty(), change.c_str());
}

RunRecord CheckOneRun(const Cafe& cafe) {
  std::optional<std::u16string> root = ExpectedSteamRoot(cafe);
  std::vector<Area> areas = AllowedAreas(cafe, root);
  std::optional<std::u16string> list = KnownGameIdList(cafe);
  std::optional<bool> scan_stops = ScanStops(cafe, areas);
  Snapshot before = TakeSnapshot(cafe);
  Written written_before = ReadWritten(cafe, root);
  size_t started_before = fake::StartedProcesses().size();

  Show(cafe, "before", -1, areas);
  for (const std::u16string& file : RunFiles(cafe, root))
    MarkUnwritten(file);
  RunRecord record;
  record.exit_code = RunQuorvel();
  Show(cafe, "after", record.exit_code, areas);

  Check(record.exit_code == kExitSuccess || record.exit_code == kExitFailure ||
            record.exit_code == kExitClientNotStarted,
        "exit code 0, 1 or 2");
  Check(root || record.exit_code == kExitFailure,
        "exit code 1 without a Steam root");
  Check(!fake::AnyFileOpen(), "no file left open");
  Check(!fake::RandomSourceOpen(), "random source closed");
  CheckNothingOutside(cafe, root, &areas, before);
  CheckWritten(cafe, root, areas, list, scan_stops, written_before,
               ReadWritten(cafe, root), &record);
  if (record.exit_code != kExitFailure)
    Check(fake::KindOf(u"C:\\Fendragate\\8007").has_value(),
          "the fixed Steam path exists after a run that ends with 0 or 2");
  CheckStarts(cafe, root, record.exit_code, record.library_kept,
              started_before);
  record.tree = TreeWithoutLibraryFiles(root);
  return record;
}

// On a café without links, faults or attributes, a second run removes
// what the first placed and places the same again.
void CheckSameAgain(const RunRecord& first, const RunRecord& second) {
  Check(second.exit_code == first.exit_code, "a second run ends the same");
  Check(second.tree == first.tree, "a second run leaves the same tree");
  Check(second.log == first.log, "a second run logs the same");
  bool same_entries = second.entries.size() == first.entries.size();
  for (size_t i = 0; same_entries && i < first.entries.size(); ++i) {
    same_entries = first.entries[i].path == second.entries[i].path &&
                   first.entries[i].label == second.entries[i].label;
  }
  Check(same_entries, "a second run lists the same games");
}

// Someone who, after the run's k-th operation, swaps a real folder inside
// the Steam root's steamapps\common for a link to a folder outside it.
struct Mover {
  uint64_t after = 0;
  std::u16string moved;
  std::u16string outside;
  // The moved folder as a path through the Steam root, as the checks
  // name what they find there.
  std::u16string through_root;
};

std::optional<Mover> ConsumeMover(FuzzedDataProvider* in, const Cafe& cafe) {
  std::optional<std::u16string> root = ExpectedSteamRoot(cafe);
  if (!root || !in->ConsumeBool())
    return std::nullopt;
  // Where the folders are, not how a path spells them: a path into
  // steamapps\common may lead out of it through a link, and then there is
  // no common of the Steam root's own to move a folder in.
  std::u16string folded_root = PositionOf(*root) + u"\\";
  std::u16string common = PositionOf(*root + u"\\steamapps\\common") + u"\\";
  if (common != folded_root + fake::Fold(u"steamapps\\common\\"))
    return std::nullopt;
  std::vector<std::u16string> inside, outside;
  for (const std::u16string& folder : cafe.folders) {
    std::u16string folded = PositionOf(folder);
    if (folded.starts_with(common) &&
        fake::KindOf(folder) == fake::NodeKind::kDirectory)
      inside.push_back(folder);
    else if (!folded.starts_with(folded_root) &&
             !folded_root.starts_with(folded + u"\\"))
      outside.push_back(folder);
  }
  if (inside.empty() || outside.empty())
    return std::nullopt;
  Mover mover;
  mover.after = in->ConsumeIntegralInRange<uint64_t>(0, 400);
  mover.moved = inside[in->ConsumeIntegralInRange<size_t>(0, inside.size() - 1)];
  mover.through_root = *root + u"\\steamapps\\common\\" +
                       PositionOf(mover.moved).substr(common.size());
  mover.outside =
      outside[in->ConsumeIntegralInRange<size_t>(0, outside.size() - 1)];
  return mover;
}

// A run cut short after some operation (killed, crashed, the power
// gone), or a drive that fills after some bytes, or both.
struct Interruption {
  std::optional<uint64_t> cut_after;
  char16_t full_drive = 0;
  uint64_t room = 0;
};

std::optional<Interruption> ConsumeInterruption(FuzzedDataProvider* in,
                                                const Cafe& cafe) {
  if (!in->ConsumeBool())
    return std::nullopt;
  Interruption stop;
  if (in->ConsumeBool())
    stop.cut_after = in->ConsumeIntegralInRange<uint64_t>(0, 600);
  if (!stop.cut_after || in->ConsumeBool()) {
    stop.full_drive = cafe.drives[in->ConsumeIntegralInRange<size_t>(
        0, cafe.drives.size() - 1)];
    stop.room = in->ConsumeIntegralInRange<uint64_t>(0, 2048);
  }
  return stop;
}

// The entries named as the run names what it has not yet made whole.
std::vector<std::string> TemporaryEntries() {
  std::vector<std::string> found;
  for (const std::string& line : fake::DumpTree()) {
    std::u16string path = DumpedPath(line);
    if (IsTemporaryName(path.substr(path.rfind(u'\\') + 1)))
      found.push_back(line);
  }
  return found;
}

// A file the run makes whole is what it was before or a whole new one,
// unless it lies where the reset deletes (a config that is a link into
// common) and is gone.
void CheckOldOrWhole(const std::optional<std::string>& before,
                     const std::optional<std::string>& after,
                     const std::u16string& path, const std::vector<Area>& areas,
                     const char* promise) {
  if (after == before || (!after && DeletedByReset(path, areas)))
    return;
  Check(after.has_value(), promise);
  CheckLibraryFile(*after);
}

// The files directly in the Steam root's steamapps, read through it.
std::map<std::u16string, std::string> SteamAppsFiles(
    const std::optional<std::u16string>& root) {
  std::map<std::u16string, std::string> files;
  if (!root)
    return files;
  std::u16string steamapps = *root + u"\\steamapps";
  for (const std::u16string& name : fake::ListNames(steamapps)) {
    std::u16string path = steamapps + u"\\" + name;
    std::optional<std::string> bytes = fake::ReadFile(path);
    if (bytes && fake::KindOf(path) == fake::NodeKind::kFile)
      files[name] = *bytes;
  }
  return files;
}

// A manifest copy under its name that was not there before is the whole
// of a game's manifest of that name.
void CheckNoCutCopies(const Cafe& cafe,
                      const std::optional<std::u16string>& root,
                      const std::map<std::u16string, std::string>& before) {
  for (const auto& [name, bytes] : SteamAppsFiles(root)) {
    auto old = before.find(name);
    if (!EndsWithManifestSuffix(name) ||
        (old != before.end() && old->second == bytes))
      continue;
    // Any folder of a store folder may be a game the scan maps.
    bool whole = false;
    for (char16_t letter : cafe.drives) {
      std::u16string store = DriveRoot(letter) + u"\\mystream";
      for (const std::u16string& game : fake::ListNames(store))
        whole = whole || fake::ReadFile(store + u"\\" + game +
                                        u"\\steamApps\\" + name) == bytes;
    }
    Check(whole, "no manifest copy is cut under its name");
  }
}

// What stands at the fixed path, and where it leads when it is a link.
struct FixedPath {
  std::optional<fake::NodeKind> kind;
  std::u16string target;
  bool operator==(const FixedPath&) const = default;
};

FixedPath ReadFixedPath() {
  constexpr char16_t kPath[] = u"C:\\Fendragate\\8007";
  return {fake::KindOf(kPath), fake::LinkTarget(kPath)};
}

// The fixed path is what it was, absent (a C:\Fendragate that leads into
// common loses it to the reset), or the link to the Steam root.
void CheckFixedPath(const std::optional<std::u16string>& root,
                    const FixedPath& before) {
  FixedPath now = ReadFixedPath();
  if (now == before || !now.kind)
    return;
  Check(now.kind == fake::NodeKind::kDirectoryLink && root &&
            now.target == *root,
        "a run cut short leaves no fixed path but the link");
}

// A run that is cut short, or meets a full drive: nothing outside its
// places changes, and what the client reads is old or whole.
void CheckInterruptedRun(const Cafe& cafe, const Interruption& stop) {
  std::optional<std::u16string> root = ExpectedSteamRoot(cafe);
  std::vector<Area> areas = AllowedAreas(cafe, root);
  Snapshot before = TakeSnapshot(cafe);
  Written written_before = ReadWritten(cafe, root);
  std::vector<std::string> temporary_before = TemporaryEntries();
  std::map<std::u16string, std::string> steamapps_before = SteamAppsFiles(root);
  FixedPath fixed_before = ReadFixedPath();
  if (stop.full_drive)
    fake::FillDriveAfter(stop.full_drive, stop.room);
  if (stop.cut_after)
    fake::CutShortAfter(*stop.cut_after);
  Show(cafe, "before", -1, areas);
  int exit_code = RunQuorvel();
  Show(cafe, "after", exit_code, areas);
  Check(exit_code == kExitSuccess || exit_code == kExitFailure ||
            exit_code == kExitClientNotStarted,
        "exit code 0, 1 or 2");
  bool cut = fake::WasCutShort();
  fake::EndCutShortRun();
  if (stop.full_drive)
    fake::FillDriveAfter(stop.full_drive, UINT64_MAX);
  CheckNothingOutside(cafe, root, &areas, before);
  Written written = ReadWritten(cafe, root);
  std::vector<std::u16string> files = RunFiles(cafe, root);
  if (root) {
    CheckOldOrWhole(written_before.library, written.library, files[1], areas,
                    "the library file is the old one or a whole new one");
    CheckOldOrWhole(written_before.library_copy, written.library_copy,
                    files[2], areas,
                    "the library copy is the old one or a whole new one");
  }
  if (written.library != written_before.library &&
      written.library_copy != written_before.library_copy)
    Check(written.library == written.library_copy,
          "the library file's copy equals the library file");
  CheckCreatedSettings(written_before, written);
  CheckNoCutCopies(cafe, root, steamapps_before);
  CheckFixedPath(root, fixed_before);
  // A run that is not cut short takes back what it could not make whole.
  if (!cut)
    Check(TemporaryEntries() == temporary_before,
          "a run that ends leaves no temporary file");
}

}  // namespace

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  FuzzedDataProvider in(data, size);
  Cafe cafe;
  BuildCafe(&in, &cafe);
  // Settings the first run reads and its reset deletes are not there for
  // the second: that one may list other games.
  bool settings_kept = !DeletedByReset(
      cafe.executable_folder + u"\\steam_config.ini",
      AllowedAreas(cafe, ExpectedSteamRoot(cafe)));
  std::optional<Mover> mover = ConsumeMover(&in, cafe);
  std::optional<Interruption> stop;
  if (!mover)
    stop = ConsumeInterruption(&in, cafe);
  if (stop) {
    // The whole run after it ends as any run does, its temporary files
    // taken back.
    std::vector<std::string> temporary_before = TemporaryEntries();
    CheckInterruptedRun(cafe, *stop);
    CheckOneRun(cafe);
    for (const std::string& line : TemporaryEntries())
      Check(std::find(temporary_before.begin(), temporary_before.end(),
                      line) != temporary_before.end(),
            "a whole run after one cut short leaves no temporary file");
    return 0;
  }
  uint64_t seen = 0;
  if (mover) {
    fake::SetBetweenOperations([&] {
      if (seen++ == mover->after &&
          fake::MoveEntry(mover->moved, mover->moved + u".moved")) {
        fake::AddDirectoryLink(mover->moved, mover->outside);
        cafe.swapped = mover->through_root;
      }
    });
  }
  RunRecord first = CheckOneRun(cafe);
  fake::SetBetweenOperations(nullptr);
  if (mover)
    return 0;
  if (!cafe.run_twice)
    return 0;
  if (cafe.allow_links_on_second_run) {
    fake::DenyLinkCreation(false);
    fake::LinksCreateNothing(false);
    cafe.links_create_nothing = false;
  }
  RunRecord second = CheckOneRun(cafe);
  if (cafe.plain && settings_kept)
    CheckSameAgain(first, second);
  return 0;
}
