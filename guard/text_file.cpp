#include "guard/text_file.h"

#include "guard/own_file.h"

namespace guard {

namespace {

// Write errors are not checked: what cannot be written is lost, as with
// the C runtime's streams.
void WritePending(TextFile* file) {
  if (file->keep_written)
    file->written += file->pending;
  if (!file->pending.empty())
    (void)platform::WriteToFile(file->file.get(), file->pending.data(),
                                file->pending.size());
  file->pending.clear();
}

}  // namespace

bool OpenTextFile(const guard::HeldFolder& folder, const PathBuffer& path,
                  TextEncoding encoding, TextFile* out, bool create_only) {
  out->file = guard::OpenOwnFile(folder, path, create_only);
  out->encoding = encoding;
  out->pending.clear();
  out->written.clear();
  if (!out->file.valid())
    return false;
  out->pending.reserve(kTextFileBufferSize);
  out->pending.append(ByteOrderMark(encoding));
  return true;
}

// The buffer is filled to the last byte that fits and never grows: a
// text larger than it goes out in buffer-sized writes.
void WriteText(TextFile* file, std::u16string_view text) {
  if (!file->is_open())
    return;
  while (true) {
    size_t room = kTextFileBufferSize - file->pending.size();
    text.remove_prefix(
        AppendEncodedText(file->encoding, text, room, &file->pending));
    if (file->pending.size() == kTextFileBufferSize || !text.empty())
      WritePending(file);
    if (text.empty())
      return;
  }
}

void CloseTextFile(TextFile* file) {
  if (!file->is_open())
    return;
  WritePending(file);
  file->pending.shrink_to_fit();
  file->file.Reset();
}

}  // namespace guard
