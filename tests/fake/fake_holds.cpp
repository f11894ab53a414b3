// Entries held open and the run lock on the in-memory machine, with the
// sharing rules of Windows: a holder shares reading and writing, never
// deletion, so a held entry cannot be renamed, removed or opened for
// deletion by anyone else.
#include "tests/fake/machine_state.h"

namespace fake {

void ReadFacts(const Node& node, platform::EntryFacts* facts) {
  facts->attributes = ReportedAttributes(node);
  bool folder = node.kind == NodeKind::kDirectory ||
                node.kind == NodeKind::kDirectoryLink;
  facts->names = !folder && node.has_other_name ? 2 : 1;
  facts->size = node.kind == NodeKind::kFile ? node.bytes.size() : 0;
  facts->final_path.Clear();
  facts->named = !TheMachine().final_paths_unavailable;
  if (facts->named)
    facts->final_path.Assign(FinalPathOf(node));
}

Node* HeldFolderNode(const platform::Held* folder) {
  if (!Owns(TheMachine().helds, folder))
    return nullptr;
  Node* node = folder->node;
  return node->kind == NodeKind::kDirectory ? node : nullptr;
}

// A holder shares reading and writing: a writer shares nothing; a holder
// that may delete is not shared with by one that does not share
// deletion, and the other way round.
platform::Held* HoldNode(Node* node, platform::HoldFor purpose,
                         platform::EntryFacts* facts) {
  bool removing = purpose == platform::HoldFor::kRemoving;
  // ERROR_SHARING_VIOLATION.
  if (node->open || node->delete_pending || node->removing_holds > 0 ||
      (removing && node->holds > 0))
    return Fail<platform::Held*>(32, nullptr);
  ReadFacts(*node, facts);
  auto held = std::make_unique<platform::Held>();
  held->node = node;
  held->removing = removing;
  ++node->holds;
  if (removing)
    ++node->removing_holds;
  Machine& machine = TheMachine();
  machine.helds.push_back(std::move(held));
  return machine.helds.back().get();
}

void CloseHold(platform::Held* held) {
  Machine& machine = TheMachine();
  if (!Owns(machine.helds, held))
    return;
  Node* node = held->node;
  --node->holds;
  if (held->removing)
    --node->removing_holds;
  Release(&machine.helds, held);
  if (node->delete_pending && node->holds == 0 && !node->open)
    node->parent->Drop(node);
}

}  // namespace fake

namespace platform {

using fake::Location;
using fake::Node;

Held* HoldEntry(const char16_t* path, bool as_itself, HoldFor purpose,
                EntryFacts* facts) {
  if (!fake::Count("HoldEntry"))
    return nullptr;
  Location where;
  bool follow = !as_itself || fake::TheMachine().links_open_as_targets;
  if (!fake::LocateText(fake::TextOf(path), follow, &where) || !where.node)
    return fake::Fail<Held*>(2, nullptr);
  return fake::HoldNode(where.node, purpose, facts);
}

Held* HoldChild(Held* folder, const char16_t* name, bool as_itself,
                HoldFor purpose, EntryFacts* facts) {
  if (!fake::Count("HoldChild"))
    return nullptr;
  Location where;
  bool follow = !as_itself || fake::TheMachine().links_open_as_targets;
  if (!fake::LocateChild(fake::HeldFolderNode(folder), fake::TextOf(name),
                         follow, &where) ||
      !where.node)
    return fake::Fail<Held*>(2, nullptr);
  return fake::HoldNode(where.node, purpose, facts);
}

Held* MakeFolderIn(Held* folder, const char16_t* name, EntryFacts* facts) {
  if (!fake::Count("MakeFolderIn"))
    return nullptr;
  // ERROR_PATH_NOT_FOUND, ERROR_ALREADY_EXISTS, ERROR_DISK_FULL and
  // ERROR_ACCESS_DENIED, as CreateDirectoryW gives them.
  Location where;
  if (!fake::LocateChild(fake::HeldFolderNode(folder), fake::TextOf(name),
                         false, &where))
    return fake::Fail<Held*>(3, nullptr);
  if (where.node)
    return fake::Fail<Held*>(183, nullptr);
  if (fake::RoomOn(fake::FinalPathOf(*where.parent)[0]) == 0)
    return fake::Fail<Held*>(112, nullptr);
  if (where.parent->delete_pending ||
      fake::TheMachine().uncreatable_directories.count(fake::PathKeyOf(where)))
    return fake::Fail<Held*>(5, nullptr);
  Node* node =
      fake::CreateNode(where.parent, where.name, fake::NodeKind::kDirectory);
  return fake::HoldNode(node, HoldFor::kKeeping, facts);
}

bool SetHeldAttributes(Held* held, uint32_t attributes) {
  if (!fake::Count("SetHeldAttributes"))
    return false;
  if (!fake::Owns(fake::TheMachine().helds, held) || !held->removing)
    return false;
  held->node->attributes = attributes & fake::kSettableAttributes;
  return true;
}

bool RemoveHeld(Held* held) {
  if (!fake::Count("RemoveHeld"))
    return false;
  if (!fake::Owns(fake::TheMachine().helds, held) || !held->removing)
    return false;
  Node* node = held->node;
  if (!node->parent || fake::RefusesRemoval(*node))
    return false;
  node->delete_pending = true;
  return true;
}

void ReleaseHeld(Held* held) {
  if (!fake::Count("ReleaseHeld"))
    return;
  fake::CloseHold(held);
}

bool RemoveChild(Held* folder, const char16_t* name) {
  if (!fake::Count("RemoveChild"))
    return false;
  // Looked up in the held folder itself, never through a path.
  Location where;
  if (!fake::LocateChild(fake::HeldFolderNode(folder), fake::TextOf(name),
                         false, &where) ||
      !where.node)
    return false;
  Node* child = where.node;
  if (fake::RefusesDeleteAccess(*child) || fake::RefusesRemoval(*child))
    return fake::Fail(5, false);
  where.parent->Drop(child);
  return true;
}

RunLock* TakeRunLock(uint32_t wait_milliseconds, LockResult* result) {
  if (!fake::Count("TakeRunLock"))
    return nullptr;
  fake::Machine& machine = fake::TheMachine();
  machine.last_lock_wait = wait_milliseconds;
  *result = LockResult::kUnavailable;
  if (machine.lock_unavailable)
    return fake::Fail<RunLock*>(5, nullptr);
  int me = fake::CurrentProcess();
  while (!machine.lock_for_everyone &&
         (machine.lock_kept_elsewhere ||
          (machine.lock_owner != 0 && machine.lock_owner != me))) {
    // Another process may give it up meanwhile; with none to run, the
    // wait ends at its limit.
    if (machine.lock_kept_elsewhere || !machine.wait_for_lock ||
        !machine.wait_for_lock()) {
      *result = LockResult::kTimedOut;
      return fake::Fail<RunLock*>(258, nullptr);
    }
  }
  if (!machine.lock_for_everyone)
    machine.lock_owner = me;
  *result = LockResult::kTaken;
  static RunLock lock;
  lock.process = me;
  return &lock;
}

void ReleaseRunLock(RunLock* lock) {
  if (!fake::Count("ReleaseRunLock"))
    return;
  fake::Machine& machine = fake::TheMachine();
  if (lock && machine.lock_owner == fake::CurrentProcess())
    machine.lock_owner = 0;
}

}  // namespace platform
