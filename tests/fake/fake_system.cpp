// What the machine gives besides files: its executable path, clock,
// command line, system folder, random generator, started processes and
// the right to create symbolic links in each process's token.
#include "tests/fake/machine_state.h"

namespace fake {
namespace {

uint64_t NextRandomValue() {
  Machine& machine = TheMachine();
  size_t index = machine.draws++;
  const std::vector<uint64_t>& values = machine.random_values;
  if (index < values.size())
    return values[index];
  uint64_t last = values.empty() ? 0 : values.back();
  return last + (index - values.size()) + 1;
}

// The program CreateProcessW starts: `application` when given, else the
// command line's first word, quoted or up to the first blank (the run's
// programs have no blank in their paths).
std::u16string_view ProgramOf(const char16_t* application,
                              const char16_t* command_line) {
  if (application)
    return TextOf(application);
  std::u16string_view line = TextOf(command_line);
  if (line.starts_with(u'"')) {
    line.remove_prefix(1);
    return line.substr(0, line.find(u'"'));
  }
  return line.substr(0, line.find_first_of(u" \t"));
}

// Only a file is started, found through links as a path finds it. The
// machine has no search path: a program is named by its full path, as
// the run names both of its programs.
bool IsStartable(std::u16string_view program) {
  Location where;
  return LocateText(program, true, &where) && where.node &&
         where.node->kind == NodeKind::kFile;
}

}  // namespace
}  // namespace fake

namespace platform {

void SilenceDriveErrors() {
  if (!fake::Count("SilenceDriveErrors"))
    return;
  fake::TheMachine().drive_errors_silenced = true;
}

void RestoreStartupErrorMode() {
  if (!fake::Count("RestoreStartupErrorMode"))
    return;
  fake::TheMachine().drive_errors_silenced = false;
}

bool GetExecutablePath(PathBuffer* out) {
  if (!fake::Count("GetExecutablePath"))
    return false;
  return out->Assign(fake::ExecutablePathOfCurrent());
}

LocalTime ReadLocalTime() {
  fake::Count("ReadLocalTime");
  return fake::TheMachine().local_time;
}

int CountCommandLineArguments() {
  if (!fake::Count("CountCommandLineArguments"))
    return 0;
  return fake::TheMachine().argument_count;
}

uint32_t LastFailureCode() { return fake::TheMachine().last_failure; }

bool GetSystemProgramFolder(PathBuffer* out) {
  if (!fake::Count("GetSystemProgramFolder"))
    return false;
  return out->Assign(fake::TheMachine().system_folder);
}

RandomSource* OpenRandomSource() {
  if (!fake::Count("OpenRandomSource"))
    return nullptr;
  fake::Machine& machine = fake::TheMachine();
  if (machine.fail_random_open)
    return fake::Fail<RandomSource*>(2, nullptr);
  machine.random_sources.push_back(std::make_unique<RandomSource>());
  return machine.random_sources.back().get();
}

bool DrawRandomBytes(RandomSource* source, uint8_t bytes[8]) {
  if (!fake::Count("DrawRandomBytes"))
    return false;
  fake::Machine& machine = fake::TheMachine();
  if (machine.fail_random_draws || !fake::Owns(machine.random_sources, source))
    return fake::Fail(5, false);
  uint64_t value = fake::NextRandomValue();
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return true;
}

void CloseRandomSource(RandomSource* source) {
  if (!fake::Count("CloseRandomSource"))
    return;
  fake::Release(&fake::TheMachine().random_sources, source);
}

Process* StartProcess(const char16_t* application, const char16_t* command_line,
                      const StartupRecord& startup) {
  if (!fake::Count("StartProcess"))
    return nullptr;
  fake::Machine& machine = fake::TheMachine();
  if (machine.fail_process_starts ||
      !fake::IsStartable(fake::ProgramOf(application, command_line)))
    return nullptr;
  fake::StartedProcess record;
  record.application = std::u16string(fake::TextOf(application));
  record.command_line = std::u16string(fake::TextOf(command_line));
  record.show_window = startup.show_window;
  record.drive_errors_silenced = machine.drive_errors_silenced;
  record.files_open = machine.files.size();
  record.link_right = fake::TokenRightOfCurrent();
  machine.processes.push_back(record);
  auto handle = std::make_unique<Process>();
  handle->index = machine.processes.size() - 1;
  machine.process_handles.push_back(std::move(handle));
  return machine.process_handles.back().get();
}

void WaitForProcess(Process* process) {
  if (!fake::Count("WaitForProcess"))
    return;
  fake::Machine& machine = fake::TheMachine();
  if (fake::Owns(machine.process_handles, process))
    machine.processes[process->index].waited = true;
}

SymlinkRight* EnableSymlinkRight() {
  if (!fake::Count("EnableSymlinkRight"))
    return nullptr;
  fake::Machine& machine = fake::TheMachine();
  fake::LinkRight& token = fake::TokenRightOfCurrent();
  // ERROR_NOT_ALL_ASSIGNED: AdjustTokenPrivileges changes nothing.
  if (token == fake::LinkRight::kAbsent)
    return fake::Fail<SymlinkRight*>(1300, nullptr);
  auto right = std::make_unique<SymlinkRight>();
  right->process = fake::CurrentProcess();
  right->previous = token;
  token = fake::LinkRight::kEnabled;
  machine.symlink_rights.push_back(std::move(right));
  return machine.symlink_rights.back().get();
}

void RestoreSymlinkRight(SymlinkRight* right) {
  if (!fake::Count("RestoreSymlinkRight"))
    return;
  fake::Machine& machine = fake::TheMachine();
  if (!fake::Owns(machine.symlink_rights, right))
    return;
  machine.token_rights[right->process] = right->previous;
  fake::Release(&machine.symlink_rights, right);
}

void CloseProcess(Process* process) {
  if (!fake::Count("CloseProcess"))
    return;
  fake::Machine& machine = fake::TheMachine();
  if (!fake::Owns(machine.process_handles, process))
    return;
  machine.processes[process->index].closed = true;
  fake::Release(&machine.process_handles, process);
}

}  // namespace platform
