// What the machine check reads that the run itself never needs: the bytes
// and the time of a file it holds, the local date, and who may change a
// folder. QuorvelCheck.exe links these; Quorvel.exe does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {

// Reads the held file from its start, at most `max_bytes` of it. False
// when it cannot be read (a folder, a device error).
[[nodiscard]] bool ReadHeldFile(Held* file, size_t max_bytes, std::string* bytes);

struct LocalDateTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

[[nodiscard]] LocalDateTime ReadLocalDateTime();

// When the held entry was last written, in local time.
[[nodiscard]] bool ReadWriteTime(Held* entry, LocalDateTime* time);

// The groups of ordinary users a folder's rights may name; every other
// account or group is kOther.
enum class UserGroup {
  kOther,
  kEveryone,            // S-1-1-0
  kUsers,               // S-1-5-32-545
  kAuthenticatedUsers,  // S-1-5-11
  kInteractive,         // S-1-5-4
  kGuests,              // S-1-5-32-546
};

// One entry of a discretionary access control list.
struct AccessRule {
  UserGroup group = UserGroup::kOther;
  // An access-allowed entry; otherwise access-denied (or another kind).
  bool allows = false;
  // Given only to what is made inside, not to the folder itself.
  bool inherit_only = false;
  uint32_t rights = 0;
};

// Access rights that let someone create in a folder or change it.
constexpr uint32_t kRightWriteData = 0x2;       // FILE_ADD_FILE
constexpr uint32_t kRightAppendData = 0x4;      // FILE_ADD_SUBDIRECTORY
constexpr uint32_t kRightDeleteChild = 0x40;    // FILE_DELETE_CHILD
constexpr uint32_t kRightDelete = 0x10000;      // DELETE
constexpr uint32_t kRightWriteDac = 0x40000;    // WRITE_DAC
constexpr uint32_t kRightWriteOwner = 0x80000;  // WRITE_OWNER
constexpr uint32_t kRightGenericAll = 0x10000000;
constexpr uint32_t kRightGenericWrite = 0x40000000;

// The access list of the entry at `path`, read with GetNamedSecurityInfoW
// (a link at the end is followed, as an open of the path follows it).
// `unrestricted` tells of a descriptor without an access list, which lets
// everyone do anything. False when the descriptor cannot be read.
[[nodiscard]] bool ReadAccessRules(const char16_t* path,
                                   std::vector<AccessRule>* rules,
                                   bool* unrestricted);

}  // namespace platform
