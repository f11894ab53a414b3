// What stands at a path, looked at without changing anything: the entry
// itself (a link not followed) and where an open of the path leads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/path_buffer.h"
#include "platform/platform.h"

enum class EntryKind { kNothing, kFolder, kFile, kLink, kUnreadable };

struct EntryLook {
  EntryKind kind = EntryKind::kNothing;
  // Why it could not be looked at, for kUnreadable.
  uint32_t error = 0;
  // Where an open of the path leads (its final path), when it leads to
  // something; `leads_to_folder` when that is a folder.
  bool leads_somewhere = false;
  bool leads_to_folder = false;
  PathBuffer leads_to;
};

// A link is an entry with a reparse point, or one whose handle names
// another place than the path (as Wine opens a Unix symlink's target).
EntryLook LookAt(std::u16string_view path);

// "文件夹", "文件", "链接，通向 D:\x", "链接，通向的地方不存在", "不存在".
std::u16string DescribeEntry(const EntryLook& look);

// Why the opened entry is no plain file of one name, in the report's
// words ("是链接", "是文件夹", "是设备", "有第二个名字（硬链接）"); the
// attributes in `also` and a size over `max_size` count too. The run's
// own rule decides; this only names what its handle shows.
std::u16string WhyNoPlainFile(const platform::EntryFacts& facts,
                              uint32_t also, uint64_t max_size);

// The entry leads to a folder or a file that is there.
inline bool IsUsableFolder(const EntryLook& look) {
  return look.kind != EntryKind::kNothing && look.leads_to_folder;
}
inline bool IsUsableFile(const EntryLook& look) {
  return look.kind != EntryKind::kNothing && look.leads_somewhere &&
         !look.leads_to_folder;
}
