#include "launch/fixed_path.h"

#include "context/log_messages.h"
#include "context/run_log.h"
#include "platform/directory_link.h"

bool EnsureFixedSteamPath(RunContext* ctx) {
  PathBuffer parent;
  parent.Assign(kFixedSteamPath);
  parent.RemoveLastComponent();
  if (!platform::PathExists(parent.c_str()))
    platform::MakeDirectory(parent.c_str());
  // Whatever is there already, even a link to a Steam root that moved or
  // vanished, is the operator's and stays.
  if (platform::PathExists(kFixedSteamPath))
    return true;
  if (platform::MakeCheckedDirectoryLink(kFixedSteamPath,
                                         ctx->steam_root.c_str()))
    return true;
  LogLine(ctx, kLogFixedPathFailed, {ctx->steam_root.view()});
  return false;
}
