// The system's logical drive roots ("C:\", "D:\", ...) in drive-letter
// order.
#pragma once

#include <string_view>
#include <vector>

// Fetches the list as the system gives it: each root ended by a NUL, an
// empty root at the end. A list that grows between the size query and the
// fetch is fetched again; false, with `roots` empty, when no complete list
// could be had.
bool FetchDriveRoots(std::vector<char16_t>* roots);

// The roots of a fetched list, in order.
std::vector<std::u16string_view> DriveRootsOf(const std::vector<char16_t>& roots);

// The roots of a fetched list whose store folders count, in order: the
// one rule for the Steam root discovery and the game folder scan alike.
// Removable media and CD/DVD drives are passed over, silently: what a
// guest brings on a stick or a disc never becomes the Steam root or a
// game.
std::vector<std::u16string_view> StoreDriveRootsOf(
    const std::vector<char16_t>& roots);
