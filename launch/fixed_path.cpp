#include "launch/fixed_path.h"

#include "context/log_messages.h"
#include "context/run_log.h"
#include "platform/held_folder.h"

bool EnsureFixedSteamPath(RunContext* ctx) {
  PathBuffer parent;
  parent.Assign(kFixedSteamPath);
  parent.RemoveLastComponent();
  PathBuffer name;
  name.Assign(std::u16string_view(kFixedSteamPath).substr(parent.size() + 1));
  if (!platform::PathExists(parent.c_str()))
    platform::MakeDirectory(parent.c_str());
  // The link is made through the held folder, as found (an operator may
  // have linked it): a folder swapped in meanwhile cannot take it
  // elsewhere. Whatever is there already, even a link to a Steam root
  // that moved or vanished, is the operator's and stays.
  platform::HeldFolder folder;
  if (folder.HoldFound(parent.view()) &&
      platform::MakeLinkIn(folder.inside(), name.c_str(),
                           ctx->steam_root.c_str()) ==
          platform::LinkResult::kMade)
    return true;
  if (platform::PathExists(kFixedSteamPath))
    return true;
  LogLine(ctx, kLogFixedPathFailed, {ctx->steam_root.view()});
  return false;
}
