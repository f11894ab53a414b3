#include "tests/diff/machine_dump.h"

#include <optional>
#include <string>

#include "tests/fake/fake_machine.h"
#include "tests/fake/test_text.h"

namespace diff {
namespace {

void DumpEntry(const std::u16string& path, RunDump* dump) {
  std::optional<fake::NodeKind> kind = fake::KindOf(path);
  if (!kind)
    return;
  DumpedEntry entry;
  entry.path = path;
  entry.attributes = fake::AttributesOf(path).value_or(0);
  switch (*kind) {
    case fake::NodeKind::kDirectory:
      entry.kind = DumpedKind::kFolder;
      dump->entries.push_back(entry);
      for (const std::u16string& name : fake::ListNames(path))
        DumpEntry(path + u"\\" + name, dump);
      return;
    case fake::NodeKind::kDirectoryLink:
    case fake::NodeKind::kFileLink:
      entry.kind = DumpedKind::kLink;
      entry.attributes = 0;
      entry.target = fake::LinkTarget(path);
      break;
    case fake::NodeKind::kFile:
      entry.kind = DumpedKind::kFile;
      entry.bytes = fake::ReadFile(path).value_or(std::string());
      break;
  }
  dump->entries.push_back(entry);
}

// What reg.exe leaves when it imports the file at `path`: the value of
// the patch whose bytes it holds.
void ImportPatch(const Scenario& scenario,
                 const std::u16string& path,
                 RunDump* dump) {
  std::optional<std::string> bytes = fake::ReadFile(path);
  int index = 0;
  for (const Entry& entry : scenario.entries) {
    if (entry.kind != EntryKind::kPatch)
      continue;
    if (bytes && entry.bytes == *bytes)
      dump->registry_value = "patch" + std::to_string(index);
    ++index;
  }
}

void DumpProcesses(const Scenario& scenario, RunDump* dump) {
  static const std::u16string_view kImport = u"reg.exe import ";
  static const std::u16string_view kClient = u"C:\\Fendragate\\8007\\steam.exe";
  for (const fake::StartedProcess& process : fake::StartedProcesses()) {
    std::u16string_view command = process.command_line;
    if (command.starts_with(kImport)) {
      ImportPatch(scenario, std::u16string(command.substr(kImport.size())),
                  dump);
    } else if (command.starts_with(kClient)) {
      if (fake::ReadFile(kClient) == std::string(kClientBytes))
        dump->client_record = "command_line=" + fake::Utf8(command) + "\n";
    } else {
      dump->other_processes.push_back(fake::Utf8(command));
    }
  }
}

}  // namespace

RunDump DumpMachine(const Scenario& scenario, int exit_code) {
  RunDump dump;
  dump.exit_code = exit_code;
  dump.client_program = kClientBytes;
  DumpEntry(u"C:\\Cafe", &dump);
  DumpEntry(u"C:\\Fendragate", &dump);
  for (char16_t letter : scenario.drives) {
    std::u16string root = {letter, u':', u'\\'};
    for (const std::u16string& name : fake::ListNames(root))
      DumpEntry(root + name, &dump);
  }
  DumpProcesses(scenario, &dump);
  return dump;
}

}  // namespace diff
