// The machine check's reads over Win32: a held file's bytes and time, the
// local date, and a folder's access list.
#include <windows.h>

#include <aclapi.h>

#include <cstring>

#include "platform/machine_reads.h"
#include "platform/win32_support.h"

namespace platform {

bool ReadHeldFile(Held* file, size_t max_bytes, std::string* bytes) {
  bytes->clear();
  static char buffer[64 * 1024];
  while (bytes->size() < max_bytes) {
    size_t wanted = max_bytes - bytes->size();
    DWORD chunk = wanted < sizeof(buffer) ? static_cast<DWORD>(wanted)
                                          : static_cast<DWORD>(sizeof(buffer));
    DWORD read = 0;
    if (!ReadFile(file->handle.get(), buffer, chunk, &read, nullptr)) {
      NoteFailure(GetLastError());
      return false;
    }
    if (read == 0) break;
    bytes->append(buffer, read);
  }
  return true;
}

namespace {

LocalDateTime FromSystemTime(const SYSTEMTIME& time) {
  LocalDateTime out;
  out.year = time.wYear;
  out.month = time.wMonth;
  out.day = time.wDay;
  out.hour = time.wHour;
  out.minute = time.wMinute;
  out.second = time.wSecond;
  return out;
}

}  // namespace

LocalDateTime ReadLocalDateTime() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return FromSystemTime(now);
}

bool ReadWriteTime(Held* entry, LocalDateTime* time) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(entry->handle.get(), FileBasicInfo, &basic,
                                    sizeof(basic))) {
    NoteFailure(GetLastError());
    return false;
  }
  FILETIME written;
  written.dwLowDateTime = basic.LastWriteTime.LowPart;
  written.dwHighDateTime = static_cast<DWORD>(basic.LastWriteTime.HighPart);
  FILETIME local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&written, &local) ||
      !FileTimeToSystemTime(&local, &parts))
    return false;
  *time = FromSystemTime(parts);
  return true;
}

namespace {

struct KnownGroup {
  WELL_KNOWN_SID_TYPE type;
  UserGroup group;
};

constexpr KnownGroup kOrdinaryGroups[] = {
    {WinWorldSid, UserGroup::kEveryone},
    {WinBuiltinUsersSid, UserGroup::kUsers},
    {WinAuthenticatedUserSid, UserGroup::kAuthenticatedUsers},
    {WinInteractiveSid, UserGroup::kInteractive},
    {WinBuiltinGuestsSid, UserGroup::kGuests},
};

UserGroup GroupOf(PSID sid) {
  for (const KnownGroup& known : kOrdinaryGroups) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(buffer);
    if (CreateWellKnownSid(known.type, nullptr, buffer, &size) &&
        EqualSid(sid, buffer))
      return known.group;
  }
  return UserGroup::kOther;
}

// The allowed and denied entries carry their SID at the same place.
AccessRule RuleOf(const ACE_HEADER* header) {
  const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
  AccessRule rule;
  rule.allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
  rule.inherit_only = (header->AceFlags & INHERIT_ONLY_ACE) != 0;
  rule.rights = ace->Mask;
  if (header->AceType == ACCESS_ALLOWED_ACE_TYPE ||
      header->AceType == ACCESS_DENIED_ACE_TYPE)
    rule.group = GroupOf(const_cast<DWORD*>(&ace->SidStart));
  return rule;
}

}  // namespace

bool ReadAccessRules(const char16_t* path, std::vector<AccessRule>* rules,
                     bool* unrestricted) {
  rules->clear();
  *unrestricted = false;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = GetNamedSecurityInfoW(
      Wide(path), SE_FILE_OBJECT,
      DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
      &descriptor);
  if (error != ERROR_SUCCESS) {
    NoteFailure(error);
    return false;
  }
  *unrestricted = list == nullptr;
  for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
    void* ace = nullptr;
    if (GetAce(list, i, &ace))
      rules->push_back(RuleOf(static_cast<const ACE_HEADER*>(ace)));
  }
  LocalFree(descriptor);
  return true;
}

}  // namespace platform
