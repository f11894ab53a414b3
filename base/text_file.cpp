/*
 * Ties an encoding to an open file, so that later writes need only the text. The mark is written
 * once, at open.
 */
#include "base/text_file.h"

#include <string>

bool OpenTextFile(const char16_t* path, TextEncoding encoding, TextFile* out) {
  out->file = platform::CreateFileForWriting(path);
  out->encoding = encoding;
  if (!out->file)
    return false;
  std::string mark = ByteOrderMark(encoding);
  platform::WriteToFile(out->file, mark.data(), mark.size());
  return true;
}

void WriteText(TextFile* file, std::u16string_view text) {
  if (!file->is_open())
    return;
  std::string bytes = EncodeText(file->encoding, text);
  platform::WriteToFile(file->file, bytes.data(), bytes.size());
}

void CloseTextFile(TextFile* file) {
  if (!file->is_open())
    return;
  platform::CloseFile(file->file);
  // Clearing the handle makes later writes do nothing and keeps a second close from reaching the
  // platform.
  file->file = nullptr;
}
