#include "launch/fixed_path.h"

#include "app/log_messages.h"
#include "app/run_log.h"
#include "platform/directory_link.h"

bool EnsureFixedSteamPath(RunContext* ctx) {
  if (!platform::PathExists(kFixedSteamParent))
    platform::MakeDirectory(kFixedSteamParent);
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
