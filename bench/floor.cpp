// The floor of a rebuild-only run: the same job over the same café as
// Quorvel.exe started with one argument, making only the Windows calls the
// job cannot do without. bench/wine_bench.py times the two against each
// other, and checks that both leave the same files on its cafés. A
// reference for the benchmark, not part of the product: it shares no code
// with it and is not installed.
//
// What it does, in order: the executable's folder; the settings (created
// when missing, then read); the log opened; the Steam root on the first
// drive that has mystream\Steam平台; the reset of the Steam root's
// steamapps (everything in common, every *.acf in steamapps and its real
// subfolders, the files left under a temporary name in steamapps and
// config; links removed as links, folders checked afresh before they are
// entered, nothing done through a steamapps or common that is a link);
// the scan of every store folder (per game: one manifest search, and for
// a listed game its library entry, for any other one listing of its
// steamapps\common, one copy written under a temporary name, flushed and
// moved where nothing stands, one link creation and one look at the
// link); the library file in a config folder that is not a link, and its
// copy, each written once under a temporary name after a look at what is
// there, flushed and moved over the old one; the fixed path looked at;
// the log written once; nothing started.
//
// It is a second reading of the job, written apart from the product, so
// that the benchmark measures against the job and not against a copy of
// the product's code. The rules it keeps on purpose, read here in its own
// words, and which the product keeps too:
// - Names a Win32 path would lead elsewhere are passed over: "." and "..",
//   a name ending in a dot or a space, and a DOS device (CON, PRN, AUX,
//   NUL, COM and LPT with a port digit 1 to 9 or a superscript one to
//   three), also with an extension and with blanks before the dot.
// - A game's manifest is the first entry of its steamapps, in listing
//   order, whose own long name ends in ".acf".
// - The game ID runs from the manifest's first "_" to the next "."; there
//   is none when the name starts with "_" or has no "_", or when the ID is
//   empty or longer than 11 units. It is listed when the settings' list
//   holds it with no digit right before or after it.
// - On the Steam root's drive, a store folder whose path begins with the
//   Steam root's is not a game.
// - Any path past 259 units is skipped, as is a library entry whose
//   escaped path would be.
// The rules it leaves out, because the benchmark's cafés hold nothing they
// would act on and keeping them would make it a copy rather than a second
// reading:
// - Letters beyond ASCII compared without regard to case: it folds as the
//   C runtime does, the product by its own table; the cafés' names are
//   ASCII apart from Steam平台, which has no case.
// - What guards against other processes: the run lock, folders held open
//   while they are worked in, handles asked where they lead. The
//   benchmark runs each program alone.
// - Files with a second name elsewhere, which the product neither writes
//   nor clears.
// - Starting the registry import and the client: a rebuild-only run
//   starts nothing.
//
//   floor.exe [--calls]    with --calls, prints the calls it made
#include <windows.h>

#include <shellapi.h>

#include <cwctype>
#include <map>
#include <string>
#include <vector>

namespace {

// Calls by the literal that names them; a pointer key keeps the count
// itself from costing more than a few comparisons.
std::map<const char*, unsigned> g_calls;

// Every call to the system goes through here, so that --calls can tell
// what a run asked for.
#define CALL(function, ...) (++g_calls[#function], function(__VA_ARGS__))

constexpr DWORD kRefusedForWriting = FILE_ATTRIBUTE_READONLY |
                                     FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_REPARSE_POINT |
                                     FILE_ATTRIBUTE_DIRECTORY;
constexpr size_t kMaxPath = MAX_PATH - 1;
constexpr wchar_t kFixedParent[] = L"C:\\Fendragate";
constexpr wchar_t kFixedPath[] = L"C:\\Fendragate\\8007";

struct ListedGame {
  std::wstring escaped_folder;
  std::wstring label;
};

struct Run {
  std::wstring folder;  // of the executable, with a final backslash
  std::wstring game_ids;
  std::wstring steam_root;
  std::wstring log;  // UTF-16 text, line ends as on disk
  std::vector<ListedGame> listed;
  // Real folders, not links: nothing is copied, linked or written into
  // one that is not.
  bool steamapps_own = false;
  bool common_own = false;
};

bool Exists(DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool IsRealFolder(DWORD attributes) {
  return Exists(attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsDirectoryLink(DWORD attributes) {
  DWORD both = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  return Exists(attributes) && (attributes & both) == both;
}

// Compared in the program, as Quorvel.exe compares names: a call to the
// system for each would put a cost into the floor that the job does not
// have. The C runtime's folding is enough for the names compared here.
bool SameIgnoringCase(const wchar_t* a, const wchar_t* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (towupper(a[i]) != towupper(b[i]))
      return false;
  }
  return true;
}

bool EndsWithAcf(const std::wstring& name) {
  return name.size() >= 4 &&
         SameIgnoringCase(name.c_str() + name.size() - 4, L".acf", 4);
}

// A port digit as Windows reads one: 1 to 9, and the superscripts one,
// two and three, which it counts as digits too.
bool IsPortDigit(wchar_t c) {
  return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' ||
         c == L'\u00B3';
}

// Names Win32 would resolve to another entry: a trailing dot or space, or
// a DOS device, with or without an extension. The device is what comes
// before the first dot, less the blanks before the dot; it is compared in
// place, as this runs for every name listed.
bool IsPassedOver(const std::wstring& name) {
  if (name == L"." || name == L".." || name.empty() ||
      name.back() == L'.' || name.back() == L' ')
    return true;
  size_t end = name.find(L'.');
  if (end == std::wstring::npos)
    end = name.size();
  while (end > 0 && name[end - 1] == L' ')
    --end;
  const wchar_t* base = name.c_str();
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"}) {
    if (end == 3 && SameIgnoringCase(base, device, 3))
      return true;
  }
  return end == 4 && IsPortDigit(base[3]) &&
         (SameIgnoringCase(base, L"COM", 3) || SameIgnoringCase(base, L"LPT", 3));
}

std::wstring TwoDigits(int value) {
  return {static_cast<wchar_t>(L'0' + value / 10),
          static_cast<wchar_t>(L'0' + value % 10)};
}

std::wstring Decimal(unsigned long long value) {
  std::wstring digits;
  do {
    digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

// `text` ends in "\r\n" as the log stores a line feed.
void Log(Run* run, const std::wstring& text) {
  SYSTEMTIME now;
  CALL(GetLocalTime, &now);
  run->log += TwoDigits(now.wHour) + L":" + TwoDigits(now.wMinute) + L":" +
              TwoDigits(now.wSecond) + L"\t" + text;
}

// The entries of a listing but "." and "..", taken in full.
std::vector<WIN32_FIND_DATAW> ListFolder(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> entries;
  WIN32_FIND_DATAW data;
  HANDLE listing = CALL(FindFirstFileW, (folder + L"\\*.*").c_str(), &data);
  if (listing == INVALID_HANDLE_VALUE)
    return entries;
  do {
    if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
      entries.push_back(data);
  } while (CALL(FindNextFileW, listing, &data));
  CALL(FindClose, listing);
  return entries;
}

// The folder of `path`, with its final backslash.
std::wstring FolderOf(const std::wstring& path) {
  return path.substr(0, path.rfind(L'\\') + 1);
}

// A new file under the next free name ~Quorvel-<n>.tmp in `folder`.
HANDLE CreateTemporary(const std::wstring& folder, std::wstring* name) {
  static int next = 1;
  while (next <= 9999) {
    *name = folder + L"~Quorvel-" + Decimal(next++) + L".tmp";
    HANDLE file = CALL(CreateFileW, name->c_str(), GENERIC_WRITE, 0, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE ||
        CALL(GetLastError) != ERROR_FILE_EXISTS)
      return file;
  }
  return INVALID_HANDLE_VALUE;
}

// What a file written under a temporary name needs to appear whole: it
// is flushed, closed and moved to `path`; a failure takes it back.
bool MoveIntoPlace(HANDLE file, bool written, const std::wstring& temporary,
                   const std::wstring& path, bool replace) {
  bool flushed = written && CALL(FlushFileBuffers, file);
  CALL(CloseHandle, file);
  if (flushed && CALL(MoveFileExW, temporary.c_str(), path.c_str(),
                      replace ? MOVEFILE_REPLACE_EXISTING : 0))
    return true;
  CALL(DeleteFileW, temporary.c_str());
  return false;
}

// Writes `bytes` in one write under a temporary name and moves it over
// `path`, unless what is there must not be replaced.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  DWORD there = CALL(GetFileAttributesW, path.c_str());
  if (Exists(there) && (there & kRefusedForWriting))
    return false;
  std::wstring temporary;
  HANDLE file = CreateTemporary(FolderOf(path), &temporary);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  bool all = CALL(WriteFile, file, bytes.data(),
                  static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size();
  return MoveIntoPlace(file, all, temporary, path, true);
}

// Copies `source` to a new file under a temporary name beside
// `destination`, and moves it there only when nothing stands there.
void CopyWholeFile(const std::wstring& source, const std::wstring& destination) {
  HANDLE from = CALL(CreateFileW, source.c_str(), GENERIC_READ,
                     FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (from == INVALID_HANDLE_VALUE)
    return;
  std::wstring temporary;
  HANDLE to = CreateTemporary(FolderOf(destination), &temporary);
  bool copied = to != INVALID_HANDLE_VALUE;
  static char buffer[64 * 1024];
  for (DWORD read = 0; copied; ) {
    DWORD written = 0;
    copied = CALL(ReadFile, from, buffer, sizeof(buffer), &read, nullptr);
    if (!copied || read == 0)
      break;
    copied = CALL(WriteFile, to, buffer, read, &written, nullptr) &&
             written == read;
  }
  CALL(CloseHandle, from);
  if (to != INVALID_HANDLE_VALUE)
    MoveIntoPlace(to, copied, temporary, destination, false);
}

std::string Utf16Bytes(const std::wstring& text) {
  std::string bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.data()),
               text.size() * sizeof(wchar_t));
  return bytes;
}

std::string Utf8Bytes(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                 static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string bytes(size, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      bytes.data(), size, nullptr, nullptr);
  return "\xEF\xBB\xBF" + bytes;
}

// --- Settings -------------------------------------------------------------

void ReadSettings(Run* run) {
  std::wstring path = run->folder + L"steam_config.ini";
  if (!Exists(CALL(GetFileAttributesW, path.c_str())))
    WriteWholeFile(path, Utf16Bytes(L"[Steam启动器配置 by Ostrevan]\r\n"
                                    L"游戏ID=1418630"));
  wchar_t ids[1024] = {};
  CALL(GetPrivateProfileStringW, L"Steam启动器配置 by Ostrevan", L"游戏ID", L"",
       ids, 1024, path.c_str());
  run->game_ids = ids;
}

// --- Steam root -----------------------------------------------------------

std::vector<std::wstring> DriveRoots() {
  wchar_t buffer[512] = {};
  DWORD length = CALL(GetLogicalDriveStringsW, 511, buffer);
  std::vector<std::wstring> roots;
  for (const wchar_t* root = buffer; length > 0 && *root;
       root += wcslen(root) + 1)
    roots.push_back(root);
  return roots;
}

bool FindSteamRoot(Run* run, const std::vector<std::wstring>& roots) {
  for (const std::wstring& root : roots) {
    std::wstring candidate = root + L"mystream\\Steam平台";
    if (Exists(CALL(GetFileAttributesW, candidate.c_str()))) {
      run->steam_root = candidate;
      return true;
    }
  }
  return false;
}

// --- Reset ----------------------------------------------------------------

// A link goes as itself; a folder is looked at afresh before it is
// entered and emptied.
void RemoveEntry(const std::wstring& path, DWORD attributes) {
  bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    if (folder)
      CALL(RemoveDirectoryW, path.c_str());
    else
      CALL(DeleteFileW, path.c_str());
    return;
  }
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                    FILE_ATTRIBUTE_SYSTEM))
    CALL(SetFileAttributesW, path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!folder) {
    CALL(DeleteFileW, path.c_str());
    return;
  }
  if (!IsRealFolder(CALL(GetFileAttributesW, path.c_str())))
    return;
  for (const WIN32_FIND_DATAW& entry : ListFolder(path)) {
    if (!IsPassedOver(entry.cFileName))
      RemoveEntry(path + L"\\" + entry.cFileName, entry.dwFileAttributes);
  }
  CALL(RemoveDirectoryW, path.c_str());
}

// ~Quorvel-<n>.tmp, n 1 to 9999 without a leading zero: what a run cut
// short left.
bool IsTemporaryName(const std::wstring& name) {
  const std::wstring start = L"~Quorvel-";
  const std::wstring end = L".tmp";
  if (name.size() <= start.size() + end.size() ||
      name.compare(0, start.size(), start) != 0 ||
      name.compare(name.size() - end.size(), end.size(), end) != 0)
    return false;
  std::wstring digits =
      name.substr(start.size(), name.size() - start.size() - end.size());
  if (digits.size() > 4 || digits[0] == L'0')
    return false;
  for (wchar_t c : digits) {
    if (!IsDigit(c))
      return false;
  }
  return true;
}

bool IsPlainFile(DWORD attributes) {
  return !(attributes &
           (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Every *.acf of `folder` and of the real folders below it; one listing
// of each folder serves both, and at the top the temporary files too.
void RemoveManifests(const std::wstring& folder, bool top) {
  for (const WIN32_FIND_DATAW& entry : ListFolder(folder)) {
    std::wstring name = entry.cFileName;
    std::wstring path = folder + L"\\" + name;
    if (IsPassedOver(name) || path.size() > kMaxPath)
      continue;
    if (EndsWithAcf(name) ||
        (top && IsTemporaryName(name) && IsPlainFile(entry.dwFileAttributes)))
      RemoveEntry(path, entry.dwFileAttributes);
    else if (IsRealFolder(entry.dwFileAttributes) &&
             IsRealFolder(CALL(GetFileAttributesW, path.c_str())))
      RemoveManifests(path, false);
  }
}

// The temporary files a run cut short left in config.
void RemoveTemporaryFiles(const std::wstring& folder) {
  if (!IsRealFolder(CALL(GetFileAttributesW, folder.c_str())))
    return;
  for (const WIN32_FIND_DATAW& entry : ListFolder(folder)) {
    if (IsTemporaryName(entry.cFileName) && IsPlainFile(entry.dwFileAttributes))
      RemoveEntry(folder + L"\\" + entry.cFileName, entry.dwFileAttributes);
  }
}

void ResetSteamRoot(Run* run) {
  std::wstring steamapps = run->steam_root + L"\\steamapps";
  std::wstring common = steamapps + L"\\common";
  RemoveTemporaryFiles(run->steam_root + L"\\config");
  run->steamapps_own = IsRealFolder(CALL(GetFileAttributesW, steamapps.c_str()));
  if (!run->steamapps_own)
    return;
  run->common_own = IsRealFolder(CALL(GetFileAttributesW, common.c_str()));
  if (run->common_own) {
    for (const WIN32_FIND_DATAW& entry : ListFolder(common)) {
      std::wstring path = common + L"\\" + entry.cFileName;
      if (!IsPassedOver(entry.cFileName) && path.size() <= kMaxPath)
        RemoveEntry(path, entry.dwFileAttributes);
    }
  }
  RemoveManifests(steamapps, true);
}

// --- Scan and mapping -----------------------------------------------------

// The first *.acf by its long name, or empty.
std::wstring FindManifest(const std::wstring& pattern) {
  WIN32_FIND_DATAW data;
  HANDLE search = CALL(FindFirstFileW, pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE)
    return L"";
  std::wstring found;
  do {
    if (EndsWithAcf(data.cFileName) && !IsPassedOver(data.cFileName))
      found = data.cFileName;
  } while (found.empty() && CALL(FindNextFileW, search, &data));
  CALL(FindClose, search);
  return found;
}

// "appmanifest_570.acf" gives 570; a piece that does not fit gives none.
std::wstring GameIdOf(const std::wstring& manifest) {
  size_t underscore = manifest.find(L'_');
  if (underscore == 0 || underscore == std::wstring::npos)
    return L"";
  std::wstring id = manifest.substr(underscore + 1);
  id = id.substr(0, id.find(L'.'));
  return id.size() <= 11 ? id : L"";
}

// The ID as a whole number of the list.
bool IsListed(const std::wstring& list, const std::wstring& id) {
  if (id.empty())
    return false;
  for (size_t at = list.find(id); at != std::wstring::npos;
       at = list.find(id, at + 1)) {
    size_t end = at + id.size();
    if ((at == 0 || !IsDigit(list[at - 1])) &&
        (end == list.size() || !IsDigit(list[end])))
      return true;
  }
  return false;
}

std::wstring FirstGameDirectory(const std::wstring& game_folder) {
  WIN32_FIND_DATAW data;
  std::wstring pattern = game_folder + L"\\steamapps\\common\\*.*";
  HANDLE listing = CALL(FindFirstFileW, pattern.c_str(), &data);
  if (listing == INVALID_HANDLE_VALUE)
    return L"";
  std::wstring found;
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !IsPassedOver(data.cFileName))
      found = data.cFileName;
  } while (found.empty() && CALL(FindNextFileW, listing, &data));
  CALL(FindClose, listing);
  return found;
}

void MapGame(Run* run, const std::wstring& game_folder,
             const std::wstring& manifest) {
  std::wstring directory = FirstGameDirectory(game_folder);
  if (directory.empty())
    return;
  std::wstring source = game_folder + L"\\steamapps\\" + manifest;
  std::wstring destination = run->steam_root + L"\\steamapps\\" + manifest;
  std::wstring target = game_folder + L"\\steamapps\\common\\" + directory;
  std::wstring link = run->steam_root + L"\\steamapps\\common\\" + directory;
  for (const std::wstring* path : {&source, &destination, &target, &link}) {
    if (path->size() > kMaxPath)
      return;
  }
  if (run->steamapps_own)
    CopyWholeFile(source, destination);
  bool made = run->common_own &&
              CALL(CreateSymbolicLinkW, link.c_str(), target.c_str(),
                   SYMBOLIC_LINK_FLAG_DIRECTORY) != 0 &&
              IsDirectoryLink(CALL(GetFileAttributesW, link.c_str()));
  if (!made)
    Log(run, L"影射目录失败 " + link + L"=>" + target + L"\r\n");
  Log(run, L"游戏目录:" + target + L"=>" + link + L" acf文件: " + source +
               L"\r\n");
}

std::wstring Escaped(const std::wstring& path) {
  std::wstring out;
  for (wchar_t c : path) {
    out += c;
    if (c == L'\\')
      out += c;
  }
  return out;
}

void VisitGameFolder(Run* run, const std::wstring& store,
                     const std::wstring& name) {
  std::wstring game_folder = store + L"\\" + name;
  std::wstring candidate = game_folder + L"\\steamApps\\";
  std::wstring pattern = candidate + L"*.acf";
  if (pattern.size() > kMaxPath)
    return;
  if (candidate.size() >= run->steam_root.size() &&
      SameIgnoringCase(candidate.c_str(), run->steam_root.c_str(),
                       run->steam_root.size()))
    return;
  std::wstring manifest = FindManifest(pattern);
  if (manifest.empty()) {
    Log(run, L"非Steam平台游戏,不作处理! 游戏目录:" + game_folder + L"\r\n");
    return;
  }
  std::wstring id = GameIdOf(manifest);
  if (!IsListed(run->game_ids, id)) {
    MapGame(run, game_folder, manifest);
    return;
  }
  std::wstring escaped = Escaped(game_folder);
  if (escaped.size() <= kMaxPath)
    run->listed.push_back(ListedGame{escaped, name});
  Log(run, L"游戏ID:" + id + L",目录:" + game_folder +
               L" 添加到下载库目录, 不作影射\r\n");
}

// False when a store folder is there and cannot be listed.
bool ScanStoreFolders(Run* run, const std::vector<std::wstring>& roots) {
  for (const std::wstring& root : roots) {
    std::wstring store = root + L"mystream";
    WIN32_FIND_DATAW data;
    HANDLE listing = CALL(FindFirstFileW, (store + L"\\*.*").c_str(), &data);
    if (listing == INVALID_HANDLE_VALUE) {
      if (Exists(CALL(GetFileAttributesW, store.c_str())))
        return false;
      continue;
    }
    do {
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !IsPassedOver(data.cFileName))
        VisitGameFolder(run, store, data.cFileName);
    } while (CALL(FindNextFileW, listing, &data));
    CALL(FindClose, listing);
  }
  return true;
}

// --- Library file ---------------------------------------------------------

// One draw for every content ID of the file.
std::vector<unsigned long long> DrawIds(size_t count) {
  std::vector<unsigned long long> ids(count, 0);
  wchar_t path[MAX_PATH + 16];
  UINT length = CALL(GetSystemDirectoryW, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return ids;
  wcscpy(path + length, L"\\bcrypt.dll");
  HMODULE module = CALL(LoadLibraryExW, path, nullptr,
                        LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr)
    return ids;
  using Open = LONG(WINAPI*)(void**, const wchar_t*, const wchar_t*, ULONG);
  using Generate = LONG(WINAPI*)(void*, UCHAR*, ULONG, ULONG);
  using Close = LONG(WINAPI*)(void*, ULONG);
  auto BCryptOpen = reinterpret_cast<Open>(reinterpret_cast<void (*)()>(
      CALL(GetProcAddress, module, "BCryptOpenAlgorithmProvider")));
  auto BCryptGenRandom = reinterpret_cast<Generate>(reinterpret_cast<void (*)()>(
      CALL(GetProcAddress, module, "BCryptGenRandom")));
  auto BCryptClose = reinterpret_cast<Close>(reinterpret_cast<void (*)()>(
      CALL(GetProcAddress, module, "BCryptCloseAlgorithmProvider")));
  void* algorithm = nullptr;
  if (BCryptOpen && BCryptGenRandom && BCryptClose &&
      CALL(BCryptOpen, &algorithm, L"RNG", nullptr, 0) >= 0) {
    CALL(BCryptGenRandom, algorithm, reinterpret_cast<UCHAR*>(ids.data()),
         static_cast<ULONG>(ids.size() * sizeof(ids[0])), 0);
    CALL(BCryptClose, algorithm, 0);
  }
  CALL(FreeLibrary, module);
  return ids;
}

std::wstring LibraryEntry(int number, const std::wstring& path,
                          const std::wstring& label,
                          unsigned long long content_id) {
  return L"\t\"" + Decimal(number) + L"\"\r\n\t{\r\n\t\t\"path\"\t\t\"" +
         path + L"\"\r\n\t\t\"label\"\t\t\"" + label +
         L"\"\r\n\t\t\"contentid\"\t\t\"" + Decimal(content_id) +
         L"\"\r\n\t\t\"totalsize\"\t\t\"0\"\r\n"
         L"\t\t\"update_clean_bytes_tally\"\t\t\"0\"\r\n"
         L"\t\t\"time_last_update_corruption\"\t\t\"0\"\r\n"
         L"\t\t\"apps\"\r\n\t\t{\r\n\t\t}\r\n\t}\r\n";
}

void WriteLibraryFile(const Run& run) {
  std::vector<unsigned long long> ids = DrawIds(run.listed.size() + 1);
  std::wstring text = L"\"libraryfolders\"\r\n{\r\n\t\"contentstatsid\"\t\t\"" +
                      Decimal(ids[0]) + L"\"\r\n" +
                      LibraryEntry(0, L"C:\\\\Fendragate\\\\8007",
                                   L"SteamRoot", ids[0]);
  for (size_t i = 0; i < run.listed.size(); ++i)
    text += LibraryEntry(static_cast<int>(i + 1),
                         run.listed[i].escaped_folder, run.listed[i].label,
                         ids[i + 1]);
  text += L"}\r\n";
  std::wstring config = run.steam_root + L"\\config";
  std::wstring path = config + L"\\libraryfolders.vdf";
  std::string bytes = Utf8Bytes(text);
  if (!IsRealFolder(CALL(GetFileAttributesW, config.c_str())) ||
      !WriteWholeFile(path, bytes) || !run.steamapps_own)
    return;
  WriteWholeFile(run.steam_root + L"\\steamapps\\libraryfolders.vdf", bytes);
}

// --- Fixed path -----------------------------------------------------------

bool EnsureFixedPath(Run* run) {
  if (!Exists(CALL(GetFileAttributesW, kFixedParent)))
    CALL(CreateDirectoryW, kFixedParent, nullptr);
  if (Exists(CALL(GetFileAttributesW, kFixedPath)))
    return true;
  if (CALL(CreateSymbolicLinkW, kFixedPath, run->steam_root.c_str(),
           SYMBOLIC_LINK_FLAG_DIRECTORY) != 0 &&
      IsDirectoryLink(CALL(GetFileAttributesW, kFixedPath)))
    return true;
  Log(run, L"影射Steam目录失败! " + run->steam_root + L"\r\n");
  return false;
}

// --- The run --------------------------------------------------------------

int RebuildLibrary(Run* run) {
  std::vector<std::wstring> roots = DriveRoots();
  if (!FindSteamRoot(run, roots)) {
    Log(run, L"未找到steam平台目录,程序终止!\r\r\n");
    return 1;
  }
  ResetSteamRoot(run);
  if (!ScanStoreFolders(run, roots))
    return 1;
  WriteLibraryFile(*run);
  EnsureFixedPath(run);
  return 0;
}

void PrintCalls() {
  std::map<std::string, unsigned> by_name;
  unsigned total = 0;
  for (const auto& [name, count] : g_calls) {
    by_name[name] += count;
    total += count;
  }
  std::string report;
  for (const auto& [name, count] : by_name)
    report += "  " + name + " " + std::to_string(count) + "\n";
  report = "calls " + std::to_string(total) + "\n" + report;
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report.data(),
            static_cast<DWORD>(report.size()), &written, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  UINT mode = CALL(SetErrorMode, SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  int arguments = 0;
  wchar_t** argv = CALL(CommandLineToArgvW, CALL(GetCommandLineW), &arguments);
  bool print_calls = argv && arguments > 1 && wcscmp(argv[1], L"--calls") == 0;
  CALL(LocalFree, argv);

  Run run;
  wchar_t self[MAX_PATH];
  DWORD length = CALL(GetModuleFileNameW, nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return 1;
  run.folder.assign(self, length);
  run.folder.erase(run.folder.rfind(L'\\') + 1);
  ReadSettings(&run);

  // Held, not shared, from here to the end; written once.
  std::wstring log_path = run.folder + L"Quorvel.log";
  DWORD there = CALL(GetFileAttributesW, log_path.c_str());
  HANDLE log = INVALID_HANDLE_VALUE;
  if (!Exists(there) || !(there & kRefusedForWriting))
    log = CALL(CreateFileW, log_path.c_str(), GENERIC_WRITE, 0, nullptr,
               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  int exit_code = RebuildLibrary(&run);
  if (log != INVALID_HANDLE_VALUE) {
    std::string bytes = Utf16Bytes(run.log);
    DWORD written = 0;
    CALL(WriteFile, log, bytes.data(), static_cast<DWORD>(bytes.size()),
         &written, nullptr);
    CALL(CloseHandle, log);
  }
  CALL(SetErrorMode, mode);
  if (print_calls)
    PrintCalls();
  return exit_code;
}
