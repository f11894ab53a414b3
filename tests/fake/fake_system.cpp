// What the machine gives besides files: its executable path, clock,
// command line, system folder, random generator and started processes.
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

}  // namespace
}  // namespace fake

namespace platform {

void SilenceDriveErrors() {
  fake::Count("SilenceDriveErrors");
  fake::TheMachine().drive_errors_silenced = true;
}

void RestoreStartupErrorMode() {
  fake::Count("RestoreStartupErrorMode");
  fake::TheMachine().drive_errors_silenced = false;
}

bool GetExecutablePath(PathBuffer* out) {
  fake::Count("GetExecutablePath");
  return out->Assign(fake::ExecutablePathOfCurrent());
}

LocalTime ReadLocalTime() {
  fake::Count("ReadLocalTime");
  return fake::TheMachine().local_time;
}

int CountCommandLineArguments() {
  fake::Count("CountCommandLineArguments");
  return fake::TheMachine().argument_count;
}

// Without the right, enabling it for a call reports ERROR_NOT_ALL_ASSIGNED.
bool MaySetLinks() {
  fake::Count("MaySetLinks");
  return !fake::TheMachine().deny_links || fake::Fail(1300, false);
}

uint32_t LastFailureCode() { return fake::TheMachine().last_failure; }

bool GetSystemProgramFolder(PathBuffer* out) {
  fake::Count("GetSystemProgramFolder");
  return out->Assign(fake::TheMachine().system_folder);
}

RandomSource* OpenRandomSource() {
  fake::Count("OpenRandomSource");
  fake::Machine& machine = fake::TheMachine();
  if (machine.fail_random_open)
    return fake::Fail<RandomSource*>(2, nullptr);
  machine.random_sources.push_back(std::make_unique<RandomSource>());
  return machine.random_sources.back().get();
}

bool DrawRandomBytes(RandomSource* source, uint8_t bytes[8]) {
  fake::Count("DrawRandomBytes");
  fake::Machine& machine = fake::TheMachine();
  if (machine.fail_random_draws || !fake::Owns(machine.random_sources, source))
    return fake::Fail(5, false);
  uint64_t value = fake::NextRandomValue();
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return true;
}

void CloseRandomSource(RandomSource* source) {
  fake::Count("CloseRandomSource");
  fake::Release(&fake::TheMachine().random_sources, source);
}

Process* StartProcess(const char16_t* application, const char16_t* command_line,
                      const StartupRecord& startup) {
  fake::Count("StartProcess");
  fake::Machine& machine = fake::TheMachine();
  if (machine.fail_process_starts)
    return nullptr;
  fake::StartedProcess record;
  record.application = std::u16string(fake::TextOf(application));
  record.command_line = std::u16string(fake::TextOf(command_line));
  record.show_window = startup.show_window;
  record.drive_errors_silenced = machine.drive_errors_silenced;
  record.files_open = machine.files.size();
  machine.processes.push_back(record);
  auto handle = std::make_unique<Process>();
  handle->index = machine.processes.size() - 1;
  machine.process_handles.push_back(std::move(handle));
  return machine.process_handles.back().get();
}

void WaitForProcess(Process* process) {
  fake::Count("WaitForProcess");
  fake::Machine& machine = fake::TheMachine();
  if (fake::Owns(machine.process_handles, process))
    machine.processes[process->index].waited = true;
}

void CloseProcess(Process* process) {
  fake::Count("CloseProcess");
  fake::Machine& machine = fake::TheMachine();
  if (!fake::Owns(machine.process_handles, process))
    return;
  machine.processes[process->index].closed = true;
  fake::Release(&machine.process_handles, process);
}

}  // namespace platform
