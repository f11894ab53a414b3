#include "guard/text_file.h"

#include "guard/own_file.h"

namespace guard {

bool OpenTextFile(const HeldFolder& folder, const PathBuffer& path,
                  TextEncoding encoding, TextFile* out, bool create_only) {
  out->file = guard::OpenOwnFile(folder, path, create_only);
  out->encoding = encoding;
  out->pending.clear();
  out->failed = false;
  if (!out->file.valid())
    return false;
  out->pending.reserve(kTextFileBufferSize);
  out->pending.append(ByteOrderMark(encoding));
  return true;
}

bool WriteOutText(TextFile* file) {
  if (!file->is_open())
    return false;
  if (!file->failed && !file->pending.empty())
    file->failed = !platform::WriteToFile(file->file.get(), file->pending.data(),
                                          file->pending.size());
  file->pending.clear();
  return !file->failed;
}

// The buffer never grows: a text that does not fit the room left waits
// for what is held back to go out, and one larger than the whole buffer
// goes out in buffer-sized writes.
void WriteText(TextFile* file, std::u16string_view text) {
  if (!file->is_open() || file->failed)
    return;
  size_t held_back = file->pending.size();
  size_t room = kTextFileBufferSize - held_back;
  size_t taken = AppendEncodedText(file->encoding, text, room, &file->pending);
  if (taken == text.size())
    return;
  if (held_back > 0) {
    file->pending.resize(held_back);
    taken = 0;
  }
  text.remove_prefix(taken);
  while (WriteOutText(file)) {
    text.remove_prefix(AppendEncodedText(file->encoding, text,
                                         kTextFileBufferSize, &file->pending));
    if (text.empty())
      return;
  }
}

bool CloseTextFile(TextFile* file) {
  if (!file->is_open())
    return false;
  bool written = WriteOutText(file);
  file->pending.shrink_to_fit();
  file->file.Reset();
  return written;
}

}  // namespace guard
