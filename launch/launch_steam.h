// The last phase: the registry patch, then the client.
#pragma once

#include "context/run_context.h"

// Command lines of the two started programs: the patch's folder is the
// Steam root, the client's the fixed path.
constexpr char16_t kRegistryToolName[] = u"reg.exe";
constexpr char16_t kRegistryImportCommand[] =
    u"reg.exe import %s\\gamepatch\\reg.cfg";
constexpr char16_t kClientCommand[] = u"%s\\steam.exe -noverifyfiles";

// The system's registry tool, by its full path in the system folder.
bool FormRegistryToolPath(PathBuffer* out);

// Does nothing when the process was started with any argument. Otherwise
// imports gamepatch\reg.cfg with the system's registry tool, hidden, and
// waits for it; then starts the client through the fixed path, shown,
// without waiting. False when the client was to be started and could not
// be; whether the import ran is not told.
bool LaunchSteam(RunContext* ctx);
