// Directory links that are proven on disk, not only reported.
#pragma once

namespace platform {

// Creates the directory link `link` -> `target` and checks the entry at
// `link` afterwards: one Windows implementation reports success and
// creates nothing, which must count as the failure it is.
bool MakeCheckedDirectoryLink(const char16_t* link, const char16_t* target);

}  // namespace platform
