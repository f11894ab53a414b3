#include "library/library_file.h"

#include "base/format.h"
#include "library/random_id.h"
#include "guard/own_file.h"
#include "steam/steam_layout.h"

bool EscapeBackslashes(std::u16string_view path, PathBuffer* out) {
  out->Clear();
  for (char16_t c : path) {
    std::u16string_view piece = c == u'\\' ? std::u16string_view(u"\\\\")
                                           : std::u16string_view(&c, 1);
    if (!out->Append(piece)) {
      out->Clear();
      return false;
    }
  }
  return true;
}

static void WriteEntry(RunContext* ctx, int32_t number,
                       std::u16string_view path, std::u16string_view label,
                       uint64_t content_id) {
  const FormatArg args[] = {number, path, label, content_id};
  guard::WriteText(&ctx->library_file, FormatText(kLibraryEntry, args));
}

// A config folder that is a link leads into someone else's folder: the
// library file is not written there. The folder is held as the run's own
// before the file is opened, and stays held until the release phase.
void BeginLibraryFile(RunContext* ctx) {
  ctx->library_file_path = ctx->steam_root;
  ctx->library_file.keep_written = true;
  if (ctx->library_file_path.Join(kConfigName) &&
      ctx->library_file_path.Join(kLibraryFileName) &&
      ctx->config.HoldOwn(ctx->steam_root_folder, kConfigName,
                          platform::HoldFor::kKeeping))
    // One that cannot be opened stays closed, as is_open() tells below.
    (void)guard::OpenTextFile(ctx->config, ctx->library_file_path,
                              TextEncoding::kUtf8, &ctx->library_file);
  uint64_t first_id = NextRandomId(ctx);
  if (!ctx->library_file.is_open())
    return;
  const FormatArg header_args[] = {first_id};
  guard::WriteText(&ctx->library_file, FormatText(kLibraryHeader, header_args));
  // Library 0 is the fixed path, as the file stores every path: escaped.
  PathBuffer fixed_path;
  EscapeBackslashes(kFixedSteamPath, &fixed_path);
  WriteEntry(ctx, 0, fixed_path.view(), kSteamRootLabel, first_id);
}

void AppendLibraryEntry(RunContext* ctx, int32_t number,
                        std::u16string_view game_folder,
                        std::u16string_view label) {
  PathBuffer escaped;
  bool fits = EscapeBackslashes(game_folder, &escaped);
  uint64_t content_id = NextRandomId(ctx);
  if (fits && ctx->library_file.is_open())
    WriteEntry(ctx, number, escaped.view(), label, content_id);
}

void SealLibraryFile(RunContext* ctx) {
  if (!ctx->library_file.is_open())
    return;
  guard::WriteText(&ctx->library_file, kLibraryClosing);
  guard::CloseTextFile(&ctx->library_file);
}

void FinishLibraryFile(RunContext* ctx) {
  if (!ctx->library_file.is_open())
    return;
  SealLibraryFile(ctx);
  // The copy is made from the bytes written, not from whatever the
  // library file's path holds by now.
  PathBuffer copy = ctx->steam_root;
  if (!copy.Join(kSteamAppsName) || !copy.Join(kLibraryFileName))
    return;
  platform::ScopedFile file = guard::OpenOwnFile(ctx->steamapps, copy, false);
  if (!file.valid())
    return;
  const std::string& bytes = ctx->library_file.written;
  (void)platform::WriteToFile(file.get(), bytes.data(), bytes.size());
}
