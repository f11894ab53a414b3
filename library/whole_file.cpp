#include "library/whole_file.h"

#include <utility>

#include "guard/own_file.h"
#include "steam/steam_layout.h"

namespace {

// Absent, or a plain file of the run's own: what the rename may replace.
// An entry that cannot be looked at is left to the rename, which
// replaces nothing that anyone has open.
bool MayReplace(const guard::HeldFolder& folder, std::u16string_view name) {
  guard::ScopedHold entry;
  if (!entry.HoldChild(folder.inside(), name, true,
                       platform::HoldFor::kKeeping))
    return true;
  return guard::IsOwnFileFacts(entry.facts(), folder.leads_to(), name);
}

}  // namespace

platform::ScopedFile CreateTemporaryFile(const guard::HeldFolder& folder,
                                         platform::Held* copy_of,
                                         uint64_t max_size, PathBuffer* name) {
  if (!folder.held())
    return {};
  // What was made under a temporary name has left it by the time the
  // next is needed, so every file counts from the first name again: a
  // run never runs out of names, however many games it maps.
  for (int number = kFirstTemporaryNumber;
       FormTemporaryName(number, name); ++number) {
    platform::EntryFacts facts;
    platform::ScopedFile file(
        copy_of ? platform::CopyToNewFile(copy_of, folder.inside(),
                                          name->c_str(), max_size)
                : platform::OpenFileForWriting(folder.inside(), name->c_str(),
                                               true, &facts));
    if (file.valid() || !guard::IsNameTaken(folder, name->view()))
      return file;
  }
  return {};
}

bool MoveIntoPlace(platform::ScopedFile file, const guard::HeldFolder& folder,
                   std::u16string_view name, bool replace) {
  PathBuffer own_name;
  if (own_name.Assign(name) && platform::FlushFile(file.get()) &&
      platform::RenameFileInto(file.get(), folder.inside(), own_name.c_str(),
                               replace))
    return true;
  platform::DiscardFile(file.Release());
  return false;
}

namespace {

// `bytes` written to a new temporary file and moved to `name`.
bool WriteAndMove(const guard::HeldFolder& folder, std::u16string_view name,
                  std::string_view bytes, bool replace) {
  PathBuffer temporary;
  platform::ScopedFile file =
      CreateTemporaryFile(folder, nullptr, 0, &temporary);
  if (!file.valid())
    return false;
  if (!platform::WriteToFile(file.get(), bytes.data(), bytes.size())) {
    platform::DiscardFile(file.Release());
    return false;
  }
  return MoveIntoPlace(std::move(file), folder, name, replace);
}

}  // namespace

WholeFile WriteWholeFile(const guard::HeldFolder& folder,
                         std::u16string_view name, std::string_view bytes) {
  if (!MayReplace(folder, name))
    return WholeFile::kRefused;
  return WriteAndMove(folder, name, bytes, true) ? WholeFile::kWritten
                                                 : WholeFile::kFailed;
}

bool WriteNewWholeFile(const guard::HeldFolder& folder,
                       std::u16string_view name, std::string_view bytes) {
  return WriteAndMove(folder, name, bytes, false);
}
