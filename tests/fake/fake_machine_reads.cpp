// The machine check's reads on the in-memory machine: a held file's
// bytes, the clock with its date, and the access lists tests give.
#include "tests/fake/machine_state.h"

namespace fake {

void SetAccessRules(std::u16string_view path,
                    std::vector<platform::AccessRule> rules,
                    bool unrestricted) {
  Location where;
  if (!LocateText(path, true, &where) || !where.node)
    return;
  where.node->access_rules = std::move(rules);
  where.node->unrestricted_access = unrestricted;
}

}  // namespace fake

namespace platform {

// ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED.
constexpr uint32_t kFileNotFound = 2;
constexpr uint32_t kAccessDenied = 5;

bool ReadHeldFile(Held* file, size_t max_bytes, std::string* bytes) {
  fake::Count("ReadHeldFile");
  bytes->clear();
  if (!fake::Owns(fake::TheMachine().helds, file) ||
      file->node->kind != fake::NodeKind::kFile)
    return fake::Fail(kAccessDenied, false);
  *bytes = file->node->bytes.substr(0, max_bytes);
  return true;
}

LocalDateTime ReadLocalDateTime() {
  fake::Count("ReadLocalDateTime");
  fake::Machine& machine = fake::TheMachine();
  LocalDateTime now = machine.local_date;
  now.hour = machine.local_time.hour;
  now.minute = machine.local_time.minute;
  now.second = machine.local_time.second;
  return now;
}

// Every entry was last written now.
bool ReadWriteTime(Held* entry, LocalDateTime* time) {
  fake::Count("ReadWriteTime");
  if (!fake::Owns(fake::TheMachine().helds, entry))
    return fake::Fail(kAccessDenied, false);
  *time = ReadLocalDateTime();
  return true;
}

bool ReadAccessRules(const char16_t* path, std::vector<AccessRule>* rules,
                     bool* unrestricted) {
  fake::Count("ReadAccessRules");
  rules->clear();
  *unrestricted = false;
  fake::Location where;
  if (!fake::LocateText(fake::TextOf(path), true, &where) || !where.node)
    return fake::Fail(kFileNotFound, false);
  *rules = where.node->access_rules;
  *unrestricted = where.node->unrestricted_access;
  return true;
}

}  // namespace platform
