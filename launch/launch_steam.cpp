#include "launch/launch_steam.h"

#include <string>

#include "base/format.h"
#include "steam/steam_layout.h"

// The registry tool is named by its full path in the system folder: left
// to the search order, a reg.exe next to this program or in the current
// folder would run instead.
bool FormRegistryToolPath(PathBuffer* out) {
  return platform::GetSystemProgramFolder(out) && out->Join(kRegistryToolName);
}

namespace {

void ImportRegistryPatch(RunContext* ctx,
                         const platform::StartupRecord& startup) {
  PathBuffer tool;
  if (!FormRegistryToolPath(&tool))
    return;
  const FormatArg args[] = {ctx->steam_root.view()};
  std::u16string command = FormatText(kRegistryImportCommand, args);
  platform::Process* process =
      platform::StartProcess(tool.c_str(), command.c_str(), startup);
  if (!process)
    return;
  platform::WaitForProcess(process);
  platform::CloseProcess(process);
}

bool StartClient(const platform::StartupRecord& startup) {
  const FormatArg args[] = {std::u16string_view(kFixedSteamPath)};
  std::u16string command = FormatText(kClientCommand, args);
  platform::Process* process =
      platform::StartProcess(nullptr, command.c_str(), startup);
  if (!process)
    return false;
  platform::CloseProcess(process);
  return true;
}

}  // namespace

bool LaunchSteam(RunContext* ctx) {
  if (platform::CountCommandLineArguments() >= 2)
    return true;
  platform::StartupRecord startup{platform::kShowHidden};
  ImportRegistryPatch(ctx, startup);
  startup.show_window = platform::kShowWindow;
  return StartClient(startup);
}
