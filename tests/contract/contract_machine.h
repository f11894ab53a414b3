// What a machine must give the contract runner besides the platform seam:
// laying out a case, and reading back what the seam has no call for. The
// in-memory machine gives it through its builders (contract_fake.cpp),
// the Win32 layer through Win32 calls under Wine (contract_win32.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace contract {

// An empty machine with drives C: and D:.
bool BeginCase();

// Whatever the case left goes; the next case starts from nothing.
void EndCase();

bool AddDrive(char16_t letter, bool media);

// Drive X: is of `kind`; a drive is a fixed disk unless set so.
bool SetDriveKind(char16_t letter, platform::DriveKind kind);

// D: stops making 8.3 names.
bool TurnShortNamesOff();

bool LayDirectory(const std::u16string& path, uint32_t attributes);
bool LayFile(const std::u16string& path, const std::string& bytes,
             uint32_t attributes);
bool LayLink(const std::u16string& path, const std::u16string& target,
             bool directory);

// The file gets a second name outside the case's folders (a hard link).
bool LayOtherName(const std::u16string& path);

// GetFileAttributesW and CreateDirectoryW: how Win32 reads a path, which
// the run itself leaves to the folders it holds.
std::optional<uint32_t> AttributesByPath(const std::u16string& path);
bool MakeDirectoryByPath(const std::u16string& path);

// The content of the file at `path`, links followed; nothing when no
// file can be read there.
std::optional<std::string> ReadContent(const std::u16string& path);

// The 8.3 name of the entry at `path`; empty when it has none of its own.
std::u16string ShortName(const std::u16string& path);

// Another process renames the entry (MoveFileExW, no replacing).
bool MoveAsOther(const std::u16string& from, const std::u16string& to);

// Another process makes the folder at `path` a junction to `target` where
// it stands (FSCTL_SET_REPARSE_POINT), asking only for the right to change
// its attributes.
bool JunctionAsOther(const std::u16string& path, const std::u16string& target);

}  // namespace contract
