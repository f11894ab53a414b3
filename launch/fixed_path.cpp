#include "launch/fixed_path.h"

#include <vector>

#include "context/log_messages.h"
#include "context/run_log.h"
#include "platform/directory_link.h"
#include "platform/held_folder.h"

namespace {

// The last name of `path`, ended for the platform's calls.
PathBuffer LastName(const PathBuffer& path) {
  PathBuffer name;
  name.Assign(path.view().substr(path.view().rfind(u'\\') + 1));
  return name;
}

// What a run cut short may have left under one of its temporary names:
// the folder made for the link, the link itself, or a file; never one
// that is read-only, hidden or system, has a second name, or is anything
// but itself directly inside the folder.
bool IsOwnLeftover(const platform::EntryFacts& facts,
                   const platform::EntryFacts& folder,
                   std::u16string_view name) {
  constexpr uint32_t kNotMade = platform::kAttributeReadOnly |
                                platform::kAttributeHidden |
                                platform::kAttributeSystem;
  bool directory = (facts.attributes & platform::kAttributeDirectory) != 0;
  bool link = (facts.attributes & platform::kAttributeReparsePoint) != 0;
  return platform::IsNamedInside(facts, folder, name) &&
         !(facts.attributes & kNotMade) &&
         (directory || (!link && facts.names == 1));
}

// The leftovers of earlier runs in the fixed path's folder go, through
// its handle; a folder that is not empty stays, as Windows keeps it.
void RemoveLeftovers(const platform::HeldFolder& folder) {
  std::vector<platform::DirectoryEntry> entries;
  platform::ListHeld(folder.inside(), &entries);
  for (const platform::DirectoryEntry& entry : entries) {
    if (!IsRunTemporaryName(entry.name))
      continue;
    platform::ScopedHold leftover;
    if (leftover.HoldChild(folder.inside(), entry.name, true,
                           platform::HoldFor::kRemoving) &&
        IsOwnLeftover(leftover.facts(), folder.leads_to(), entry.name))
      platform::RemoveHeld(leftover.get());
  }
}

// The link appears at `name` whole or not at all: made under a temporary
// name, given its link data, then moved to `name` without replacing. A
// name someone took meanwhile keeps what they put there, and the link
// made is taken back; what stands there counts as found.
bool LinkWhole(RunContext* ctx, const platform::HeldFolder& folder,
               const PathBuffer& name) {
  PathBuffer temporary;
  platform::Held* link = nullptr;
  platform::LinkResult made = platform::LinkResult::kTaken;
  // A name that stands, one on its way out among them, is passed over
  // before the try: nothing can be made there.
  for (int number = kFirstTemporaryNumber;
       made == platform::LinkResult::kTaken &&
       FormTemporaryName(number, &temporary);
       ++number) {
    if (!platform::IsNameTaken(folder, temporary.view()))
      made = platform::MakeDirectoryLink(folder.inside(), temporary.c_str(),
                                         ctx->steam_root.c_str(), &link);
  }
  if (made != platform::LinkResult::kMade)
    return false;
  bool moved =
      platform::RenameHeldInto(link, folder.inside(), name.c_str(), false);
  if (!moved)
    platform::RemoveHeld(link);
  platform::ReleaseHeld(link);
  return moved || platform::IsNameTaken(folder, name.view());
}

}  // namespace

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
  // vanished, is the operator's and stays. Where nothing can be held,
  // only what stands at the fixed path itself counts.
  platform::HeldFolder root;
  platform::HeldFolder folder;
  bool held = root.HoldFound(drive.view()) &&
              folder.MakeOrHoldFoundIn(root, LastName(parent).view());
  if (held)
    RemoveLeftovers(folder);
  PathBuffer name = LastName(fixed);
  if (held ? platform::IsNameTaken(folder, name.view()) ||
                 LinkWhole(ctx, folder, name)
           : platform::PathExists(kFixedSteamPath))
    return true;
  LogLine(ctx, kLogFixedPathFailed, {ctx->steam_root.view()});
  return false;
}
