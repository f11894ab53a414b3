// Lays out a café in the in-memory machine from fuzzer input.

#include "fuzz/random_cafe.h"

#include <algorithm>
#include <iterator>

#include "fuzz/fuzz_check.h"
#include "fuzz/log_checks.h"
#include "fuzz/random_names.h"
#include "tests/by_path.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace fuzzing {

namespace {

constexpr char16_t kExtraDrives[] = u"DEFGH";

constexpr uint32_t kRandomAttributeBits = platform::kAttributeReadOnly |
                                          platform::kAttributeHidden |
                                          platform::kAttributeSystem;

char16_t PickDrive(FuzzedDataProvider* in, const Cafe& cafe) {
  return cafe
      .drives[in->ConsumeIntegralInRange<size_t>(0, cafe.drives.size() - 1)];
}

std::u16string Pick(FuzzedDataProvider* in,
                    const std::vector<std::u16string>& from,
                    std::u16string_view fallback) {
  if (from.empty())
    return std::u16string(fallback);
  return from[in->ConsumeIntegralInRange<size_t>(0, from.size() - 1)];
}

std::u16string ConsumeStoreSpelling(FuzzedDataProvider* in) {
  static constexpr const char16_t* kSpellings[] = {u"mystream", u"mystream",
                                                   u"mystream", u"MyStream",
                                                   u"MYSTREAM", u"myStream"};
  return in->PickValueInArray(kSpellings);
}

std::u16string ConsumeSteamAppsSpelling(FuzzedDataProvider* in) {
  static constexpr const char16_t* kSpellings[] = {u"steamapps", u"steamApps",
                                                   u"SteamApps", u"STEAMAPPS"};
  return in->PickValueInArray(kSpellings);
}

// Every name after the drive is one a plain Win32 path reaches: only
// such paths are kept to link to or to move the executable to, so that
// a path the builder names is the entry it made.
bool HasPlainNames(std::u16string_view path) {
  size_t start = 3;
  while (start < path.size()) {
    size_t end = std::min(path.find(u'\\', start), path.size());
    if (!IsPlainName(path.substr(start, end - start)))
      return false;
    start = end + 1;
  }
  return true;
}

void AddFolder(Cafe* cafe, const std::u16string& path,
               uint32_t attributes = 0) {
  if (fake::AddDirectory(path, attributes) && HasPlainNames(path))
    cafe->folders.push_back(path);
}

void AddFile(Cafe* cafe, const std::u16string& path, std::string_view bytes) {
  if (fake::AddFile(path, bytes) && HasPlainNames(path))
    cafe->files.push_back(path);
}

// An entry a plain Win32 path cannot name (a dot or blank at the end, a
// device name): made through "\\?\" where the machine takes such a path
// literally, else through the path as it is.
void AddLiteralFolder(const std::u16string& path) {
  if (!fake::AddDirectory(u"\\\\?\\" + path))
    fake::AddDirectory(path);
}

void AddLiteralFile(const std::u16string& path, std::string_view bytes) {
  if (!fake::AddFile(u"\\\\?\\" + path, bytes))
    fake::AddFile(path, bytes);
}

std::u16string ConsumeTrailing(FuzzedDataProvider* in) {
  static constexpr const char16_t* kEnds[] = {u".", u" ", u". ", u".."};
  return in->PickValueInArray(kEnds);
}

std::string ConsumeBytes(FuzzedDataProvider* in, size_t max) {
  return in->ConsumeRandomLengthString(max);
}

std::u16string ConsumeId(FuzzedDataProvider* in, Cafe* cafe) {
  if (in->ConsumeBool())
    return Pick(in, cafe->ids, u"570");
  std::u16string id;
  size_t digits = in->ConsumeIntegralInRange<size_t>(1, 14);
  for (size_t i = 0; i < digits; ++i)
    id.push_back(
        static_cast<char16_t>(u'0' + in->ConsumeIntegralInRange(0, 9)));
  cafe->ids.push_back(id);
  return id;
}

// Manifest names as Steam writes them, and the shapes the ID reader must
// survive: no "_", nothing before or after it, dots, case, long names.
std::u16string ConsumeManifestName(FuzzedDataProvider* in, Cafe* cafe) {
  std::u16string id = ConsumeId(in, cafe);
  switch (in->ConsumeIntegralInRange(0, 11)) {
    case 0:
      return u"appmanifest" + id + u".acf";
    case 1:
      return u"_" + id + u".acf";
    case 2:
      return u"appmanifest_.acf";
    case 3:
      return u"a_" + id + u".0.acf";
    case 4:
      return u"APPMANIFEST_" + id + u".ACF";
    case 5:
      return ConsumeChinese(in) + u"_" + id + u".acf";
    case 6:
      return Repeat(u"m", in->ConsumeIntegralInRange<size_t>(200, 250)) + u"_" +
             id + u".acf";
    case 7:
      return ConsumeName(in) + u".acf";
    case 8:
      return u"appmanifest_" + id + u".acf.bak";
    default:
      return u"appmanifest_" + id + u".acf";
  }
}

// Where a link in a Steam root may lead: a drive root with things of its
// own, another game's steamapps or its common, or any folder.
std::u16string ConsumeLinkTarget(FuzzedDataProvider* in, Cafe* cafe) {
  switch (in->ConsumeIntegralInRange(0, 3)) {
    case 0: {
      std::u16string root = DriveRoot(PickDrive(in, *cafe)) + u"\\";
      AddFile(cafe, root + u"kept_1.acf", "a drive root's own");
      AddFile(cafe, root + u"common\\Kept\\game.exe", "a drive root's own");
      return root;
    }
    case 1:
      return Pick(in, cafe->game_steamapps, u"E:\\mystream\\Other\\steamapps");
    case 2:
      return Pick(in, cafe->game_steamapps, u"E:\\mystream\\Other\\steamapps") +
             u"\\common";
    default:
      return Pick(in, cafe->folders, u"F:\\elsewhere");
  }
}

// What operators and other tools leave in a Steam root that the run must
// neither follow nor take for its own: steamapps, common or config linked
// elsewhere, look-alike names ending in dots or blanks beside links,
// links looping back to steamapps, names that look like manifests only
// by their short names, device names, a manifest that is a file link.
void TwistSteamRoot(FuzzedDataProvider* in, Cafe* cafe,
                    const std::u16string& root,
                    const std::u16string& steamapps) {
  static constexpr const char16_t* kDevices[] = {
      u"CON",      u"nul.acf", u"Aux.acf",
      u"COM1",     u"lpt9.txt", u"PRN.acf",
      u"COM\u00B2", u"lpt\u00B3.acf"};
  std::u16string common = steamapps + u"\\common";
  int twists = in->ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < twists; ++i) {
    switch (in->ConsumeIntegralInRange(0, 8)) {
      case 0:
        fake::AddDirectoryLink(steamapps, ConsumeLinkTarget(in, cafe));
        break;
      case 1:
        fake::AddDirectoryLink(common, ConsumeLinkTarget(in, cafe));
        break;
      case 2:
        fake::AddDirectoryLink(root + u"\\config", ConsumeLinkTarget(in, cafe));
        break;
      case 3: {
        std::u16string twin =
            (in->ConsumeBool() ? steamapps : common) + ConsumeTrailing(in);
        AddLiteralFile(twin + u"\\appmanifest_570.acf", "a look-alike's");
        AddLiteralFile(twin + u"\\common\\Twin\\game.exe", "a look-alike's");
        break;
      }
      case 4: {
        std::u16string link =
            (in->ConsumeBool() ? common : steamapps) + u"\\" + ConsumeAscii(in, 6);
        fake::AddDirectoryLink(link, ConsumeLinkTarget(in, cafe));
        AddLiteralFile(link + ConsumeTrailing(in) + u"\\a_1.acf", "beside a link");
        break;
      }
      case 5:
        fake::AddDirectoryLink(common + u"\\" + ConsumeName(in), steamapps);
        fake::AddDirectoryLink(
            steamapps + (in->ConsumeBool() ? u"\\back.acf" : u"\\back"),
            in->ConsumeBool() ? steamapps : root);
        break;
      case 6:
        AddFile(cafe,
                steamapps + u"\\appmanifest_" + ConsumeId(in, cafe) + u".acfbak",
                "a manifest by its short name only");
        AddFile(cafe, steamapps + u"\\sub\\x.acf_old", "nor this");
        break;
      case 7: {
        std::u16string at = (in->ConsumeBool() ? common : steamapps) + u"\\" +
                            in->PickValueInArray(kDevices);
        if (in->ConsumeBool())
          AddLiteralFile(at, "a device name");
        else
          AddLiteralFile(at + u"\\a_1.acf", "in a device name");
        break;
      }
      default:
        fake::AddFileLink(steamapps + u"\\link_1.acf",
                          Pick(in, cafe->files, u"E:\\gone.acf"));
        break;
    }
  }
}

// A Steam root on some drive, with what earlier runs and the client
// left in it.
void AddSteamRoot(FuzzedDataProvider* in, Cafe* cafe) {
  std::u16string store =
      DriveRoot(PickDrive(in, *cafe)) + u"\\" + ConsumeStoreSpelling(in);
  std::u16string root = store + u"\\" + ConsumeSteamLikeName(in);
  if (in->ConsumeIntegralInRange(0, 9) == 0) {
    AddFile(cafe, root, "not a folder");
    return;
  }
  AddFolder(cafe, root);
  uint32_t parts = in->ConsumeIntegral<uint16_t>();
  std::u16string steamapps = root + u"\\" + ConsumeSteamAppsSpelling(in);
  if (!cafe->plain)
    TwistSteamRoot(in, cafe, root, steamapps);
  if (parts & 0x1)
    AddFolder(cafe, steamapps + u"\\common");
  if (parts & 0x2)
    AddFolder(cafe, root + u"\\config");
  if (parts & 0x4)
    AddFile(cafe, root + u"\\gamepatch\\reg.cfg", "REGEDIT4\r\n");
  if (parts & 0x8)
    AddFile(cafe, root + u"\\steam.exe", "MZ");
  if (parts & 0x10)
    AddFile(cafe, root + u"\\config\\libraryfolders.vdf", ConsumeBytes(in, 40));
  if (parts & 0x20)
    AddFile(cafe, steamapps + u"\\libraryfolders.vdf", ConsumeBytes(in, 40));
  if (parts & 0x40)
    AddFile(cafe, steamapps + u"\\" + ConsumeManifestName(in, cafe),
            "left over");
  if (parts & 0x80)
    AddFile(cafe, steamapps + u"\\common\\" + ConsumeName(in) + u"\\game.exe",
            "installed for real");
  if (parts & 0x100)
    AddFile(cafe, steamapps + u"\\sub\\old_1.acf", "nested manifest");
  if (parts & 0x200)
    AddFile(cafe, steamapps + u"\\old.acf\\inside.txt",
            "folder named like a manifest");
  if (parts & 0x2C00)
    cafe->plain = false;
  if (parts & 0x400)
    fake::AddDirectoryLink(steamapps + u"\\common\\" + ConsumeName(in),
                           Pick(in, cafe->folders, u"E:\\gone"));
  if (parts & 0x800)
    fake::AddFileLink(steamapps + u"\\common\\" + ConsumeName(in),
                      Pick(in, cafe->files, u"E:\\gone.txt"));
  if (parts & 0x1000)
    AddFile(cafe, steamapps + u"\\common\\loose.txt", "a file in common");
  if (parts & 0x2000)
    fake::AddDirectoryLink(steamapps + u"\\linked.acf",
                           Pick(in, cafe->folders, u"E:\\gone"));
}

// One game directory in a game folder's steamapps\common: a folder with a
// file, a link to somewhere, or a plain file.
void AddGameDirectory(FuzzedDataProvider* in, Cafe* cafe,
                      const std::u16string& common) {
  std::u16string path = common + u"\\" + ConsumeName(in);
  switch (in->ConsumeIntegralInRange(0, 5)) {
    case 0:
      fake::AddDirectoryLink(path, Pick(in, cafe->folders, u"F:\\missing"));
      cafe->plain = false;
      break;
    case 1:
      AddFile(cafe, path, "not a directory");
      break;
    case 2:
      AddFolder(cafe, path);
      break;
    default:
      AddFolder(cafe, path);
      AddFile(cafe, path + u"\\game.exe", ConsumeBytes(in, 16));
      break;
  }
}

// Entries a run passes over, in a store folder or a game folder's
// steamapps or common: names a plain path cannot reach, and a name that
// looks like a manifest only through its short name.
void AddLookAlikes(FuzzedDataProvider* in, const std::u16string& folder) {
  static constexpr const char16_t* kNames[] = {
      u"NUL.acf", u"appmanifest_570.acf.", u"appmanifest_730.acf ", u"CON",
      u"Game.",   u"Game ",               u"com3.acf",             u"COM\u00B9"};
  std::u16string path = folder + u"\\" + in->PickValueInArray(kNames);
  if (in->ConsumeBool()) {
    AddLiteralFile(path, "passed over");
    return;
  }
  AddLiteralFolder(path);
  AddLiteralFile(path + u"\\steamapps\\appmanifest_1.acf", "passed over");
  AddLiteralFile(path + u"\\game.exe", "passed over");
  fake::AddFile(folder + u"\\appmanifest_1.acfbak", "a short-name look-alike");
}

void AddGameFolder(FuzzedDataProvider* in, Cafe* cafe) {
  std::u16string game = DriveRoot(PickDrive(in, *cafe)) + u"\\" +
                        ConsumeStoreSpelling(in) + u"\\" + ConsumeName(in);
  AddFolder(cafe, game);
  if (in->ConsumeIntegralInRange(0, 7) == 0)
    return;
  std::u16string steamapps = game + u"\\" + ConsumeSteamAppsSpelling(in);
  if (in->ConsumeIntegralInRange(0, 15) == 0) {
    AddFile(cafe, steamapps, "not a folder");
    return;
  }
  AddFolder(cafe, steamapps);
  cafe->game_steamapps.push_back(steamapps);
  if (in->ConsumeIntegralInRange(0, 5) == 0)
    AddLookAlikes(in, steamapps);
  int manifests = in->ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < manifests; ++i) {
    std::u16string manifest = steamapps + u"\\" + ConsumeManifestName(in, cafe);
    if (in->ConsumeIntegralInRange(0, 7) == 0)
      AddFolder(cafe, manifest);  // any entry matching *.acf counts
    else
      AddFile(cafe, manifest, ConsumeBytes(in, 24));
  }
  if (in->ConsumeIntegralInRange(0, 5) == 0)
    return;
  std::u16string common = steamapps + u"\\common";
  AddFolder(cafe, common);
  if (in->ConsumeIntegralInRange(0, 5) == 0)
    AddLookAlikes(in, common);
  int directories = in->ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < directories; ++i)
    AddGameDirectory(in, cafe, common);
}

void AddStoreFolder(FuzzedDataProvider* in, Cafe* cafe) {
  std::u16string store =
      DriveRoot(PickDrive(in, *cafe)) + u"\\" + ConsumeStoreSpelling(in);
  switch (in->ConsumeIntegralInRange(0, 3)) {
    case 0:
      AddFile(cafe, store, "a file named like the store folder");
      break;
    case 1:
      fake::AddDirectoryLink(store, Pick(in, cafe->folders, u"G:\\nowhere"));
      cafe->plain = false;
      break;
    default:
      AddFolder(cafe, store);
      AddFile(cafe, store + u"\\readme.txt", "files in a store folder");
      if (in->ConsumeBool())
        AddLookAlikes(in, store);
      break;
  }
}

// A directory link somewhere, to a folder that exists or not.
void AddLink(FuzzedDataProvider* in, Cafe* cafe) {
  cafe->plain = false;
  std::u16string at = Pick(in, cafe->folders, u"D:\\mystream");
  std::u16string link = at + u"\\" + ConsumeName(in);
  std::u16string target = Pick(in, cafe->folders, u"E:\\mystream");
  if (in->ConsumeBool())
    target += u"\\" + ConsumeName(in);  // most likely dangling
  if (fake::AddDirectoryLink(link, target) && in->ConsumeBool() &&
      HasPlainNames(link))
    cafe->folders.push_back(link);
}

void SetRandomAttributes(FuzzedDataProvider* in, Cafe* cafe) {
  const std::vector<std::u16string>& from =
      in->ConsumeBool() ? cafe->folders : cafe->files;
  if (from.empty())
    return;
  uint32_t bits = in->ConsumeIntegral<uint32_t>() & kRandomAttributeBits;
  cafe->plain = false;
  by_path::SetAttributes(Pick(in, from, u"").c_str(), bits);
}

std::u16string ConsumeIdList(FuzzedDataProvider* in, Cafe* cafe) {
  static constexpr const char16_t* kSeparators[] = {u",", u" ", u";", u", ",
                                                    u""};
  std::u16string list;
  int count = in->ConsumeIntegralInRange(0, 5);
  for (int i = 0; i < count; ++i) {
    if (i > 0)
      list += in->PickValueInArray(kSeparators);
    list += ConsumeId(in, cafe);
  }
  if (in->ConsumeIntegralInRange(0, 15) == 0)
    list += Repeat(u"9,", in->ConsumeIntegralInRange<size_t>(500, 700));
  if (in->ConsumeIntegralInRange(0, 7) == 0)
    list = u"\"" + list + u"\"";
  return list;
}

std::u16string ConsumeSettingsText(FuzzedDataProvider* in, Cafe* cafe) {
  static constexpr const char16_t* kSections[] = {
      u"[Steam启动器配置 by Ostrevan]", u"[steam启动器配置 BY ostrevan]",
      u"  [Steam启动器配置 by Ostrevan]  ", u"[Other]", u"[Steam启动器配置]"};
  static constexpr const char16_t* kKeys[] = {u"游戏ID=", u"游戏id = ",
                                              u"  游戏ID=  ", u"游戏", u"ID="};
  static constexpr const char16_t* kLineEnds[] = {u"\r\n", u"\n", u"\r"};
  std::u16string text;
  int lines = in->ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < lines; ++i) {
    switch (in->ConsumeIntegralInRange(0, 3)) {
      case 0:
        text += in->PickValueInArray(kSections);
        break;
      case 1:
      case 2:
        text += in->PickValueInArray(kKeys) + ConsumeIdList(in, cafe);
        break;
      default:
        text += ConsumeName(in);
        break;
    }
    text += in->PickValueInArray(kLineEnds);
  }
  return text;
}

// The list as the profile reader gives it: blanks and enclosing quotes
// dropped, cut to the 1023 units the buffer holds.
std::u16string ReadableList(std::u16string list) {
  if (list.size() >= 2 && list.front() == u'"' && list.back() == u'"')
    list = list.substr(1, list.size() - 2);
  return list.substr(0, kGameIdListUnits);
}

void AddPlainSettings(FuzzedDataProvider* in, Cafe* cafe,
                      const std::u16string& path) {
  std::u16string list = ConsumeIdList(in, cafe);
  std::u16string text =
      u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=" + list + u"\r\n";
  if (fake::AddFile(path, "\xFF\xFE" + fake::Utf16Le(text)))
    cafe->plain_settings[fake::Fold(path)] = ReadableList(list);
}

void AddSettings(FuzzedDataProvider* in, Cafe* cafe) {
  std::u16string path = cafe->executable_folder + u"\\steam_config.ini";
  cafe->plain_settings.erase(fake::Fold(path));
  switch (in->ConsumeIntegralInRange(0, 5)) {
    case 0:
      fake::AddFile(path, ConsumeBytes(in, 64));
      break;
    case 1:
      fake::AddFile(path, fake::Utf8(ConsumeSettingsText(in, cafe)));
      break;
    case 2:
      fake::AddDirectory(path);
      break;
    case 3:
      AddPlainSettings(in, cafe, path);
      break;
    default:
      fake::AddFile(path,
                    "\xFF\xFE" + fake::Utf16Le(ConsumeSettingsText(in, cafe)));
      break;
  }
}

void AddOldLog(FuzzedDataProvider* in, Cafe* cafe) {
  std::u16string path = cafe->executable_folder + u"\\Quorvel.log";
  switch (in->ConsumeIntegralInRange(0, 2)) {
    case 0:
      fake::AddDirectory(path);
      break;
    case 1:
      fake::AddFile(path, ConsumeBytes(in, 32), platform::kAttributeReadOnly);
      cafe->plain = false;
      break;
    default:
      fake::AddFile(path, ConsumeBytes(in, 32));
      break;
  }
}

void AddFixedPath(FuzzedDataProvider* in, Cafe* cafe) {
  switch (in->ConsumeIntegralInRange(0, 5)) {
    case 0:
      fake::AddFile(u"C:\\Fendragate", "in the way");
      break;
    case 1:
      fake::AddDirectory(u"C:\\Fendragate\\8007");
      break;
    case 2:
      fake::AddFile(u"C:\\Fendragate\\8007", "in the way");
      break;
    case 3:
      cafe->plain = false;
      fake::AddDirectoryLink(u"C:\\Fendragate",
                             Pick(in, cafe->folders, u"D:\\elsewhere"));
      break;
    default:
      cafe->plain = false;
      fake::AddDirectoryLink(
          u"C:\\Fendragate\\8007",
          Pick(in, cafe->folders, u"D:\\mystream\\Steam平台"));
      break;
  }
}

// An executable folder so deep that one or both files next to it do not
// fit a path, or one of the café's own folders (a game folder, the Steam
// root's steamapps\common, ...).
void MoveExecutable(FuzzedDataProvider* in, Cafe* cafe) {
  std::u16string folder = Pick(in, cafe->folders, u"C:\\Cafe");
  if (in->ConsumeBool()) {
    size_t length = in->ConsumeIntegralInRange<size_t>(220, 250);
    folder = u"C:\\Cafe\\" + Repeat(u"x", length - 8);
  }
  std::u16string executable = folder + u"\\Q.exe";
  if (!fake::AddFile(executable, "MZ"))
    return;
  fake::SetExecutablePath(executable);
  cafe->executable_folder = folder;
}

std::u16string ConsumeFilePlace(FuzzedDataProvider* in, Cafe* cafe) {
  switch (in->ConsumeIntegralInRange(0, 3)) {
    case 0:
      return cafe->executable_folder + u"\\Quorvel.log";
    case 1:
      return cafe->executable_folder + u"\\steam_config.ini";
    default: {
      std::u16string root =
          DriveRoot(PickDrive(in, *cafe)) + u"\\mystream\\Steam平台";
      return root + (in->ConsumeBool() ? u"\\config\\libraryfolders.vdf"
                                       : u"\\steamapps\\libraryfolders.vdf");
    }
  }
}

void AddFault(FuzzedDataProvider* in, Cafe* cafe) {
  cafe->plain = false;
  switch (in->ConsumeIntegralInRange(0, 9)) {
    case 0:
      fake::DenyLinkCreation(true);
      break;
    case 1:
      fake::LinksCreateNothing(true);
      cafe->links_create_nothing = true;
      break;
    case 2:
      fake::MakeUnlistable(Pick(in, cafe->folders, u"D:\\mystream"));
      cafe->unlistable = true;
      break;
    case 3: {
      std::u16string path = ConsumeFilePlace(in, cafe);
      fake::MakeUncreatable(path);
      cafe->uncreatable.push_back(fake::Fold(path));
      break;
    }
    case 4:
      fake::MakeUncreatableDirectory(u"C:\\Fendragate");
      break;
    case 5:
      cafe->without_media.push_back(PickDrive(in, *cafe));
      break;
    case 6:
      fake::FailRandomSourceOpen(true);
      cafe->draws_fail = true;
      break;
    case 7:
      fake::FailRandomDraws(true);
      cafe->draws_fail = true;
      break;
    case 8:
      fake::FailProcessStarts(true);
      cafe->starts_fail = true;
      break;
    default:
      cafe->attaches_drives = true;
      fake::AttachDriveDuringFetch(
          static_cast<char16_t>(u'D' + in->ConsumeIntegralInRange(0, 22)),
          in->ConsumeIntegralInRange(1, 10));
      break;
  }
}

void ConsumeMachineSettings(FuzzedDataProvider* in, Cafe* cafe) {
  cafe->time = {in->ConsumeIntegralInRange(0, 23),
                in->ConsumeIntegralInRange(0, 59),
                in->ConsumeIntegralInRange(0, 59)};
  fake::SetLocalTime(cafe->time.hour, cafe->time.minute, cafe->time.second);
  std::vector<uint64_t> values;
  if (in->ConsumeBool())
    values = {in->ConsumeIntegral<uint64_t>(), in->ConsumeIntegral<uint64_t>(),
              UINT64_MAX};
  fake::SetRandomValues(values);
  cafe->draws_given = !values.empty();
  cafe->argument_count = in->ConsumeIntegralInRange(0, 3);
  fake::SetCommandLineArgumentCount(cafe->argument_count);
  uint8_t drives = in->ConsumeIntegral<uint8_t>();
  for (size_t i = 0; i + 1 < std::size(kExtraDrives); ++i) {
    if (drives & (1u << i)) {
      fake::AddDrive(kExtraDrives[i]);
      cafe->drives.push_back(kExtraDrives[i]);
    }
  }
}

// Steps of the builder; a plain café takes only the first six.
enum Step {
  kSteamRootStep,
  kGameFolderStep,
  kStoreFolderStep,
  kSettingsStep,
  kMoveExecutableStep,
  kRunTwiceStep,
  kLinkStep,
  kAttributesStep,
  kOldLogStep,
  kFixedPathStep,
  kFaultStep
};

Step ConsumeStep(FuzzedDataProvider* in, bool plain) {
  static constexpr Step kSteps[] = {
      kSteamRootStep,      kSteamRootStep,  kGameFolderStep,  kGameFolderStep,
      kGameFolderStep,     kGameFolderStep, kStoreFolderStep, kSettingsStep,
      kMoveExecutableStep, kRunTwiceStep,   kLinkStep,        kLinkStep,
      kAttributesStep,     kOldLogStep,     kFixedPathStep,   kFaultStep};
  size_t last = plain ? 9 : std::size(kSteps) - 1;
  return kSteps[in->ConsumeIntegralInRange<size_t>(0, last)];
}

}  // namespace

void BuildCafe(FuzzedDataProvider* in, Cafe* cafe) {
  fake::ResetCafe();
  cafe->plain = in->ConsumeIntegralInRange(0, 3) == 0;
  ConsumeMachineSettings(in, cafe);
  int steps = in->ConsumeIntegralInRange(0, 48);
  for (int i = 0; i < steps && in->remaining_bytes() > 0; ++i) {
    switch (ConsumeStep(in, cafe->plain)) {
      case kSteamRootStep:
        AddSteamRoot(in, cafe);
        break;
      case kGameFolderStep:
        AddGameFolder(in, cafe);
        break;
      case kStoreFolderStep:
        AddStoreFolder(in, cafe);
        break;
      case kSettingsStep:
        AddSettings(in, cafe);
        break;
      case kMoveExecutableStep:
        MoveExecutable(in, cafe);
        break;
      case kRunTwiceStep:
        cafe->run_twice = true;
        cafe->allow_links_on_second_run = in->ConsumeBool();
        break;
      case kLinkStep:
        AddLink(in, cafe);
        break;
      case kAttributesStep:
        SetRandomAttributes(in, cafe);
        break;
      case kOldLogStep:
        AddOldLog(in, cafe);
        break;
      case kFixedPathStep:
        AddFixedPath(in, cafe);
        break;
      case kFaultStep:
        AddFault(in, cafe);
        break;
    }
  }
  for (char16_t letter : cafe->without_media)
    fake::SetMediaPresent(letter, false);
}

}  // namespace fuzzing
