#include "launch/fixed_path.h"

#include "context/log_messages.h"
#include "context/run_log.h"
#include "platform/directory_link.h"
#include "platform/held_folder.h"

// The last name of `path`, ended for the platform's calls.
static PathBuffer LastName(const PathBuffer& path) {
  PathBuffer name;
  name.Assign(path.view().substr(path.view().rfind(u'\\') + 1));
  return name;
}

bool EnsureFixedSteamPath(RunContext* ctx) {
  PathBuffer fixed;
  fixed.Assign(kFixedSteamPath);
  PathBuffer parent = fixed;
  parent.RemoveLastComponent();
  PathBuffer drive = parent;
  drive.RemoveLastComponent();
  // Each step goes through the folder held before it, and a folder the
  // run makes is held from the moment it is made: nothing swapped in
  // meanwhile can take the link elsewhere. What stands there already, a
  // link an operator made included, is taken as found; whatever stands at
  // the fixed path itself, even a link to a Steam root that moved or
  // vanished, is the operator's and stays. A folder made for the link
  // that did not become it is no fixed path.
  platform::HeldFolder root;
  platform::HeldFolder folder;
  bool held = root.HoldFound(drive.view()) &&
              folder.MakeOrHoldFoundIn(root, LastName(parent).view());
  platform::LinkResult made =
      held ? platform::MakeDirectoryLink(folder.inside(),
                                         LastName(fixed).c_str(),
                                         ctx->steam_root.c_str())
           : platform::LinkResult::kRefused;
  if (made == platform::LinkResult::kMade ||
      made == platform::LinkResult::kTaken)
    return true;
  if (!held && platform::PathExists(kFixedSteamPath))
    return true;
  LogLine(ctx, kLogFixedPathFailed, {ctx->steam_root.view()});
  return false;
}
