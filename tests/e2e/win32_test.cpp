// Checks under Wine what the Win32 layer promises and the in-memory
// machine can only copy. Prints one line per broken promise; exits 0
// when there is none.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/delete_matching.h"
#include "platform/held_folder.h"
#include "platform/own_file.h"
#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/e2e/unix_link.h"

namespace {

int failures = 0;

// The current folder, held as the run holds the executable's.
bool HoldCurrentFolder(platform::HeldFolder* folder) {
  wchar_t path[MAX_PATH];
  DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  if (length == 0 || length >= MAX_PATH) return false;
  return folder->HoldFound(std::u16string_view(
      reinterpret_cast<const char16_t*>(path), length));
}

PathBuffer InCurrentFolder(const platform::HeldFolder& folder,
                           std::u16string_view name) {
  PathBuffer path = folder.path();
  path.Join(name);
  return path;
}

void Fail(const char* what, DWORD error) {
  std::printf("FAIL: %s (error %lu)\n", what, error);
  ++failures;
}

// A file open for writing is shared with no one: a café tool that reads
// the log while the run writes it must not see half a line.
void OpenFileIsNotShared() {
  const char16_t kPath[] = u"open_for_writing.txt";
  const wchar_t* path = reinterpret_cast<const wchar_t*>(kPath);
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(kPath, false, &facts);
  if (file == nullptr) {
    Fail("OpenFileForWriting", GetLastError());
    return;
  }
  if (!platform::WriteToFile(file, "line\r\n", 6))
    Fail("WriteToFile", GetLastError());
  struct Opener {
    const char* what;
    DWORD access;
  } openers[] = {
      {"a reader opened the file", GENERIC_READ},
      {"a second writer opened the file", GENERIC_WRITE},
      {"a deleter opened the file", DELETE},
  };
  for (const Opener& opener : openers) {
    HANDLE other = CreateFileW(
        path, opener.access,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = GetLastError();
    if (other != INVALID_HANDLE_VALUE) {
      CloseHandle(other);
      Fail(opener.what, 0);
    } else if (error != ERROR_SHARING_VIOLATION) {
      Fail(opener.what, error);
    }
  }
  platform::CloseFile(file);

  // Once closed, the same reader gets in and finds what was written.
  HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reader == INVALID_HANDLE_VALUE) {
    Fail("the closed file could not be read", GetLastError());
    return;
  }
  char bytes[16] = {};
  DWORD read = 0;
  if (!ReadFile(reader, bytes, sizeof(bytes), &read, nullptr) || read != 6 ||
      std::memcmp(bytes, "line\r\n", 6) != 0) {
    Fail("the closed file does not hold what was written", GetLastError());
  }
  CloseHandle(reader);
  DeleteFileW(path);
}

// Bytes of the file at `path`, at most `size`; -1 when it cannot be read.
int ReadBytes(const wchar_t* path, char* bytes, DWORD size) {
  HANDLE reader = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (reader == INVALID_HANDLE_VALUE) return -1;
  DWORD read = 0;
  BOOL ok = ReadFile(reader, bytes, size, &read, nullptr);
  CloseHandle(reader);
  return ok ? static_cast<int>(read) : -1;
}

bool WriteNewFile(const wchar_t* path, const char* text) {
  HANDLE writer = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(writer, text, std::strlen(text), &written, nullptr);
  CloseHandle(writer);
  return ok && written == std::strlen(text);
}

// A second name of someone else's file (a hard link) at the place of a
// file the run rewrites: writing or copying there would rewrite theirs.
void FileWithAnotherNameIsNotRewritten() {
  const char16_t kTheirs[] = u"theirs.txt";
  const char16_t kOurs[] = u"ours.txt";
  const char16_t kSource[] = u"source.txt";
  const wchar_t* theirs = reinterpret_cast<const wchar_t*>(kTheirs);
  const wchar_t* ours = reinterpret_cast<const wchar_t*>(kOurs);
  const wchar_t* source = reinterpret_cast<const wchar_t*>(kSource);
  if (!WriteNewFile(theirs, "theirs") || !WriteNewFile(source, "source"))
    Fail("the files to start from could not be made", GetLastError());
  if (!CreateHardLinkW(ours, theirs, nullptr)) {
    Fail("CreateHardLinkW", GetLastError());
  } else {
    platform::EntryFacts facts;
    platform::File* opened = by_path::OpenFileForWriting(kOurs, false, &facts);
    if (opened == nullptr || facts.names != 2)
      Fail("the handle does not tell the second name", GetLastError());
    platform::CloseFile(opened);
    platform::HeldFolder here;
    if (!HoldCurrentFolder(&here)) Fail("the current folder was not held", 0);
    platform::File* file =
        platform::OpenOwnFile(here, InCurrentFolder(here, kOurs), false);
    if (file != nullptr) {
      platform::CloseFile(file);
      Fail("a file with another name was opened for writing", 0);
    }
    if (by_path::CopyToNewFile(kSource, kOurs))
      Fail("a copy replaced a file with another name", 0);
    char bytes[16] = {};
    if (ReadBytes(theirs, bytes, sizeof(bytes)) != 6 ||
        std::memcmp(bytes, "theirs", 6) != 0) {
      Fail("their file was rewritten through its other name", 0);
    }
  }
  DeleteFileW(ours);
  DeleteFileW(theirs);
  DeleteFileW(source);
}

// A listing read to its last entry says so: the reset takes a listing
// that did not for one that may have left a manifest.
void ListingReadToItsEndSaysSo() {
  const char16_t kFile[] = u"listed.txt";
  const wchar_t* file = reinterpret_cast<const wchar_t*>(kFile);
  if (!WriteNewFile(file, "x")) {
    Fail("the file to list could not be made", GetLastError());
    return;
  }
  platform::DirectoryEntry entry;
  platform::Listing* listing = platform::FindFirst(u"*.*", &entry);
  if (listing == nullptr) {
    Fail("FindFirst", GetLastError());
  } else {
    while (platform::FindNext(listing, &entry)) {
    }
    if (!platform::ListedToTheEnd(listing))
      Fail("a listing read to its end does not say so", GetLastError());
    platform::FindClose(listing);
  }
  DeleteFileW(file);
}

// A second name of someone else's read-only file in a folder the reset
// empties: clearing the bit there would clear it on theirs.
void FileWithAnotherNameKeepsItsAttributes() {
  const char16_t kTheirs[] = u"locked.txt";
  const char16_t kOurs[] = u"locked_here.txt";
  const wchar_t* theirs = reinterpret_cast<const wchar_t*>(kTheirs);
  const wchar_t* ours = reinterpret_cast<const wchar_t*>(kOurs);
  if (!WriteNewFile(theirs, "theirs") || !CreateHardLinkW(ours, theirs, nullptr) ||
      !SetFileAttributesW(theirs, FILE_ATTRIBUTE_READONLY)) {
    Fail("the read-only file with two names could not be made", GetLastError());
  } else {
    platform::HeldFolder here;
    if (!HoldCurrentFolder(&here)) Fail("the current folder was not held", 0);
    platform::DeleteEntry(here, kOurs, FILE_ATTRIBUTE_READONLY);
    DWORD attributes = GetFileAttributesW(theirs);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !(attributes & FILE_ATTRIBUTE_READONLY)) {
      Fail("the read-only bit of a file with another name was cleared", 0);
    }
  }
  SetFileAttributesW(theirs, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(ours);
  DeleteFileW(theirs);
}

// A held folder cannot be renamed or removed by anyone else, and one held
// for removing goes when it is released. Its facts name where it is.
void HeldFolderStaysWhereItIs() {
  const wchar_t kFolder[] = L"held_here";
  if (!CreateDirectoryW(kFolder, nullptr)) {
    Fail("the folder to hold could not be made", GetLastError());
    return;
  }
  platform::HeldFolder here;
  platform::HeldFolder held;
  if (!HoldCurrentFolder(&here) ||
      !held.HoldOwn(here, u"held_here", platform::HoldFor::kKeeping)) {
    Fail("a real folder was not held as one of the run's own", GetLastError());
  } else {
    if (MoveFileExW(kFolder, L"held_moved", 0)) {
      MoveFileExW(L"held_moved", kFolder, 0);
      Fail("a held folder was renamed", 0);
    } else if (GetLastError() != ERROR_SHARING_VIOLATION &&
               GetLastError() != ERROR_ACCESS_DENIED) {
      Fail("renaming a held folder failed otherwise", GetLastError());
    }
    if (RemoveDirectoryW(kFolder)) Fail("a held folder was removed", 0);
    held.Release();
  }
  platform::HeldFolder going;
  if (!going.HoldOwn(here, u"held_here", platform::HoldFor::kRemoving) ||
      !platform::RemoveHeld(going.handle()))
    Fail("a held folder could not be removed on its handle", GetLastError());
  going.Release();
  if (GetFileAttributesW(kFolder) != INVALID_FILE_ATTRIBUTES) {
    Fail("a folder removed on its handle is still there", 0);
    RemoveDirectoryW(kFolder);
  }
}

DWORD WINAPI TryTheLock(void* result) {
  platform::LockResult* said = static_cast<platform::LockResult*>(result);
  platform::RunLock* lock = platform::TakeRunLock(0, said);
  platform::ReleaseRunLock(lock);
  return 0;
}

// While one holder has the run lock, another waits and then goes
// without it; once it is given back, the other takes it.
void RunLockIsOneAtATime() {
  platform::LockResult result;
  platform::RunLock* lock = platform::TakeRunLock(1000, &result);
  if (lock == nullptr || result != platform::LockResult::kTaken) {
    Fail("the run lock could not be taken", GetLastError());
    return;
  }
  platform::LockResult other = platform::LockResult::kTaken;
  HANDLE thread = CreateThread(nullptr, 0, TryTheLock, &other, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (other != platform::LockResult::kTimedOut)
    Fail("a second taker got the run lock while it was held", 0);
  platform::ReleaseRunLock(lock);
  thread = CreateThread(nullptr, 0, TryTheLock, &other, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (other != platform::LockResult::kTaken)
    Fail("the run lock given back could not be taken", 0);
}

// Under Wine a file symlink lists as a plain file and opens as its
// target even when asked for the link; the handle's final path still
// names the target, and the run's check refuses it on that.
void FileSymlinkIsRefusedOnItsHandle() {
  const wchar_t kTarget[] = L"symlink_target.txt";
  const char16_t kLink[] = u"symlink_here.txt";
  const wchar_t* link = reinterpret_cast<const wchar_t*>(kLink);
  if (!WriteNewFile(kTarget, "theirs")) {
    Fail("the symlink's target could not be made", GetLastError());
    return;
  }
  wchar_t full[MAX_PATH];
  DWORD length = GetFullPathNameW(kTarget, MAX_PATH, full, nullptr);
  wchar_t here[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, here);
  unix_link::UnixName target(full);
  unix_link::UnixName folder(here);
  char link_path[4096];
  if (length == 0 || target.get() == nullptr || folder.get() == nullptr ||
      std::snprintf(link_path, sizeof(link_path), "%s/symlink_here.txt",
                    folder.get()) <= 0 ||
      unix_link::MakeSymlink(target.get(), link_path) != 0) {
    Fail("the file symlink could not be made", 0);
    DeleteFileW(kTarget);
    return;
  }
  platform::EntryFacts facts;
  platform::File* opened = by_path::OpenFileForWriting(kLink, false, &facts);
  if (opened != nullptr) {
    std::printf("a file symlink opened as itself shows attributes 0x%lx, "
                "%lu name(s), final path ",
                static_cast<unsigned long>(facts.attributes),
                static_cast<unsigned long>(facts.names));
    for (char16_t c : facts.final_path.view())
      std::printf("%c", c < 0x80 ? static_cast<char>(c) : '?');
    std::printf("\n");
    platform::CloseFile(opened);
  }
  platform::HeldFolder held;
  if (!HoldCurrentFolder(&held)) Fail("the current folder was not held", 0);
  platform::File* file =
      platform::OpenOwnFile(held, InCurrentFolder(held, kLink), false);
  if (file != nullptr) {
    platform::CloseFile(file);
    Fail("a file symlink was opened as one of the run's own files", 0);
  }
  char bytes[16] = {};
  if (ReadBytes(kTarget, bytes, sizeof(bytes)) != 6 ||
      std::memcmp(bytes, "theirs", 6) != 0)
    Fail("the symlink's target was rewritten", 0);
  unix_link::RemoveSymlink(link_path);
  (void)link;
  DeleteFileW(kTarget);
}

}  // namespace

// A folder made for a link that could not be set is not left in the
// link's place: Wine 8 refuses FSCTL_SET_REPARSE_POINT (ERROR_NOT_SUPPORTED),
// as Windows does without the right to create symbolic links.
void LinkNotSetLeavesNoFolder() {
  const char16_t kLink[] = u"link_not_set";
  if (by_path::MakeLinkIn(kLink, u"C:\\windows") !=
      platform::LinkResult::kUnsupported)
    Fail("Wine set a reparse point, or said it could not for another reason",
         0);
  if (GetFileAttributesW(reinterpret_cast<const wchar_t*>(kLink)) !=
      INVALID_FILE_ATTRIBUTES)
    Fail("the folder made for the link was left", 0);
}

int wmain() {
  LinkNotSetLeavesNoFolder();
  FileSymlinkIsRefusedOnItsHandle();
  HeldFolderStaysWhereItIs();
  RunLockIsOneAtATime();
  OpenFileIsNotShared();
  FileWithAnotherNameIsNotRewritten();
  FileWithAnotherNameKeepsItsAttributes();
  ListingReadToItsEndSaysSo();
  return failures == 0 ? 0 : 1;
}
