#include "library/whole_file.h"

#include "platform/own_file.h"
#include "steam/steam_layout.h"

namespace {


// Absent, or a plain file of the run's own: what the rename may replace.
// An entry that cannot be looked at is left to the rename, which
// replaces nothing that anyone has open.
bool MayReplace(const platform::HeldFolder& folder, std::u16string_view name) {
  platform::ScopedHold entry;
  if (!entry.HoldChild(folder.inside(), name, true,
                       platform::HoldFor::kKeeping))
    return true;
  return platform::IsOwnFileFacts(entry.facts(), folder.leads_to(), name);
}

}  // namespace

platform::File* CreateTemporaryFile(const platform::HeldFolder& folder,
                                    platform::Held* copy_of, uint64_t max_size,
                                    PathBuffer* name) {
  if (!folder.held())
    return nullptr;
  // What was made under a temporary name has left it by the time the
  // next is needed, so every file counts from the first name again: a
  // run never runs out of names, however many games it maps.
  for (int number = kFirstTemporaryNumber;
       FormTemporaryName(number, name); ++number) {
    platform::EntryFacts facts;
    platform::File* file =
        copy_of ? platform::CopyToNewFile(copy_of, folder.inside(),
                                          name->c_str(), max_size)
                : platform::OpenFileForWriting(folder.inside(), name->c_str(),
                                               true, &facts);
    if (file || !platform::IsNameTaken(folder, name->view()))
      return file;
  }
  return nullptr;
}

bool MoveIntoPlace(platform::File* file, const platform::HeldFolder& folder,
                   std::u16string_view name, bool replace) {
  PathBuffer own_name;
  if (own_name.Assign(name) && platform::FlushFile(file) &&
      platform::RenameFileInto(file, folder.inside(), own_name.c_str(),
                               replace)) {
    platform::CloseFile(file);
    return true;
  }
  platform::DiscardFile(file);
  return false;
}

namespace {

// `bytes` written to a new temporary file and moved to `name`.
bool WriteAndMove(const platform::HeldFolder& folder, std::u16string_view name,
                  std::string_view bytes, bool replace) {
  PathBuffer temporary;
  platform::File* file = CreateTemporaryFile(folder, nullptr, 0, &temporary);
  if (!file)
    return false;
  if (!platform::WriteToFile(file, bytes.data(), bytes.size())) {
    platform::DiscardFile(file);
    return false;
  }
  return MoveIntoPlace(file, folder, name, replace);
}

}  // namespace

WholeFile WriteWholeFile(const platform::HeldFolder& folder,
                         std::u16string_view name, std::string_view bytes) {
  if (!MayReplace(folder, name))
    return WholeFile::kRefused;
  return WriteAndMove(folder, name, bytes, true) ? WholeFile::kWritten
                                                 : WholeFile::kFailed;
}

bool WriteNewWholeFile(const platform::HeldFolder& folder,
                       std::u16string_view name, std::string_view bytes) {
  return WriteAndMove(folder, name, bytes, false);
}
