// What an entry is, told by the attribute bits its listing or its handle
// gave: the one place the run reads those bits.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace guard {

// Bits whoever keeps an entry sets on it: the run writes over, removes
// as a leftover, or takes as its own no entry that has one of them. The
// reset's delete walk clears them before it removes an entry of its own.
constexpr uint32_t kKeptAttributes = platform::kAttributeReadOnly |
                                     platform::kAttributeHidden |
                                     platform::kAttributeSystem;

inline bool HasKeptAttributes(uint32_t attributes) {
  return (attributes & kKeptAttributes) != 0;
}

// A link or a junction: any reparse point, which may lead elsewhere.
inline bool IsLink(uint32_t attributes) {
  return (attributes & platform::kAttributeReparsePoint) != 0;
}

// A folder, or a link that shows as one.
inline bool IsFolder(uint32_t attributes) {
  return (attributes & platform::kAttributeDirectory) != 0;
}

// A folder that is itself there: no link, no junction.
inline bool IsRealFolder(uint32_t attributes) {
  return IsFolder(attributes) && !IsLink(attributes);
}

// The device bit, which no file on a disk has: what shows it is not read
// as a file.
inline bool IsDevice(uint32_t attributes) {
  return (attributes & platform::kAttributeDevice) != 0;
}

// A file that is itself there: no folder, no link.
inline bool IsPlainFile(uint32_t attributes) {
  return !IsFolder(attributes) && !IsLink(attributes);
}

// "." and ".." name the folder itself and its parent, never an entry of
// its own.
inline bool IsDotEntry(std::u16string_view name) {
  return name == u"." || name == u"..";
}

// A folder inside the listed one: the directory bit and a real name.
inline bool IsSubfolderEntry(const platform::DirectoryEntry& entry) {
  return IsFolder(entry.attributes) && !IsDotEntry(entry.name);
}

}  // namespace guard
