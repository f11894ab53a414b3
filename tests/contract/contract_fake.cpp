// The contract's layouts on the in-memory machine, made with its builders.
#include "tests/contract/contract_machine.h"

#include "tests/fake/fake_machine.h"

namespace contract {

bool BeginCase() {
  fake::Reset();
  fake::AddDrive(u'C');
  fake::AddDrive(u'D');
  return true;
}

void EndCase() { fake::Reset(); }

bool AddDrive(char16_t letter, bool media) {
  fake::AddDrive(letter);
  fake::SetMediaPresent(letter, media);
  return true;
}

bool SetDriveKind(char16_t letter, platform::DriveKind kind) {
  fake::SetDriveKind(letter, kind);
  return true;
}

bool TurnShortNamesOff() {
  fake::SetShortNames(u'D', false);
  return true;
}

bool LayDirectory(const std::u16string& path, uint32_t attributes) {
  return fake::AddDirectory(path, attributes);
}

bool LayFile(const std::u16string& path, const std::string& bytes,
             uint32_t attributes) {
  return fake::AddFile(path, bytes, attributes);
}

std::optional<uint32_t> AttributesByPath(const std::u16string& path) {
  uint32_t attributes = 0;
  if (!fake::AttributesByPath(path, &attributes))
    return std::nullopt;
  return attributes;
}

bool MakeDirectoryByPath(const std::u16string& path) {
  return fake::MakeDirectoryByPath(path);
}

bool LayLink(const std::u16string& path, const std::u16string& target,
             bool directory) {
  return directory ? fake::AddDirectoryLink(path, target)
                   : fake::AddFileLink(path, target);
}

bool LayOtherName(const std::u16string& path) {
  if (fake::KindOf(path) != fake::NodeKind::kFile)
    return false;
  fake::GiveOtherName(path);
  return true;
}

std::optional<std::string> ReadContent(const std::u16string& path) {
  return fake::ReadFile(path);
}

std::u16string ShortName(const std::u16string& path) {
  return fake::ShortNameOf(path);
}

bool MoveAsOther(const std::u16string& from, const std::u16string& to) {
  return fake::MoveEntry(from, to);
}

bool JunctionAsOther(const std::u16string& path, const std::u16string& target) {
  return fake::TurnIntoLink(path, target);
}

}  // namespace contract
