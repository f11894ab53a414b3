// What the Wine program tells the Win32 side of the contract's machine
// before the first case.
#pragma once

#include <string>

namespace contract {

// Drive `letter` is the Unix folder `unix_folder`, emptied for each case.
void ConfigureDrives(char16_t letter, const std::string& unix_folder);

// Emptied drive folders are moved into `unix_folder`; second names of
// files are made in the Windows folder `other_names`.
void ConfigureTrash(const std::string& unix_folder,
                    const std::u16string& other_names);

}  // namespace contract
