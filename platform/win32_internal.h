// What the files of the Win32 layer share: a held entry as they keep it,
// and the record of the last failure.
#pragma once

#include <windows.h>

namespace platform {

struct Held {
  HANDLE handle;
};

// Keeps `code` as the last failure, for LastFailureCode.
void NoteFailure(DWORD code);

}  // namespace platform
