// Who among ordinary users may create in a folder or change it, from the
// access list of its security descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine_reads.h"

// Creating files or folders in it, changing or removing it or what it
// holds, changing its rights or taking it over.
constexpr uint32_t kChangeRights =
    platform::kRightWriteData | platform::kRightAppendData |
    platform::kRightDeleteChild | platform::kRightDelete |
    platform::kRightWriteDac | platform::kRightWriteOwner |
    platform::kRightGenericAll | platform::kRightGenericWrite;

// Only making a folder in it, which is all that counts at a drive's root
// where a store folder is still missing.
constexpr uint32_t kCreateFolderRights =
    platform::kRightAppendData | platform::kRightWriteDac |
    platform::kRightWriteOwner | platform::kRightGenericAll |
    platform::kRightGenericWrite;

struct RightsFinding {
  bool readable = false;
  uint32_t error = 0;
  // One text per allowing entry of an ordinary users' group that gives
  // any of the rights asked about, such as "Users（用户）：新建文件夹".
  std::vector<std::u16string> grants;
};

// The allowing entries of ordinary users' groups (Everyone, Users,
// Authenticated Users, INTERACTIVE, Guests) at `path` that give any of
// `rights`; a descriptor without an access list gives everyone all. Deny
// entries are not weighed against them: a grant is reported as found.
[[nodiscard]] RightsFinding FindOrdinaryWriters(const char16_t* path,
                                                uint32_t rights);
