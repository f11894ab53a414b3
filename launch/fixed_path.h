// The one path the client is always reached through, C:\Fendragate\8007,
// a directory link to the Steam root.
#pragma once

#include "app/run_context.h"

// The fixed path, and the folder it is made in.
constexpr char16_t kFixedSteamParent[] = u"C:\\Fendragate";
constexpr char16_t kFixedSteamPath[] = u"C:\\Fendragate\\8007";

// True when the fixed path exists afterwards, found as it was or newly
// linked to the Steam root; false, with the failure logged, when it was
// missing and no link could be made.
bool EnsureFixedSteamPath(RunContext* ctx);
