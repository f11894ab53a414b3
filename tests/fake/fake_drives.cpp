// The drive list of the in-memory machine, with GetLogicalDriveStringsW's
// return values, a drive that is attached while the list is fetched, and
// each drive's kind.
#include "tests/fake/machine_state.h"

namespace fake {
namespace {

// Each drive root is "X:\" and its NUL.
constexpr uint32_t kUnitsPerDrive = 4;

// Attaches the next pending drive: its letter, or the next free letter
// after it when that one is taken (a fault repeated for one letter).
void AttachPendingDrive() {
  Machine& machine = TheMachine();
  if (machine.pending_attaches.empty())
    return;
  Machine::PendingAttach& next = machine.pending_attaches.front();
  for (char16_t letter = next.letter; letter <= u'Z'; ++letter) {
    if (!machine.drives.count(letter)) {
      AddDrive(letter);
      break;
    }
  }
  if (--next.times <= 0)
    machine.pending_attaches.erase(machine.pending_attaches.begin());
}

}  // namespace
}  // namespace fake

namespace platform {

uint32_t QueryDriveRoots(uint32_t length, char16_t* buffer) {
  if (!fake::Count("QueryDriveRoots"))
    return 0;
  fake::Machine& machine = fake::TheMachine();
  uint32_t needed =
      static_cast<uint32_t>(machine.drives.size()) * fake::kUnitsPerDrive + 1;
  if (length < needed || !buffer) {
    fake::AttachPendingDrive();
    return needed;
  }
  char16_t* out = buffer;
  for (const auto& [letter, drive] : machine.drives) {
    *out++ = letter;
    *out++ = u':';
    *out++ = u'\\';
    *out++ = 0;
  }
  *out = 0;
  return needed - 1;
}

// Only a drive root, "X:\" in either case, names a drive; its kind does
// not depend on the media in it.
DriveKind QueryDriveKind(const char16_t* root) {
  if (!fake::Count("QueryDriveKind"))
    return DriveKind::kNoRoot;
  std::u16string_view text = fake::TextOf(root);
  if (text.size() != 3 || text[1] != u':' || text[2] != u'\\')
    return DriveKind::kNoRoot;
  char16_t letter = fake::FoldUnit(text[0]);
  auto drive = fake::TheMachine().drives.find(letter);
  return drive == fake::TheMachine().drives.end() ? DriveKind::kNoRoot
                                                  : drive->second.kind;
}

}  // namespace platform
