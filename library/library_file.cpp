#include "library/library_file.h"

#include "base/format.h"
#include "context/run_log.h"
#include "library/random_id.h"
#include "library/whole_file.h"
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

namespace {

// The text is kept as the file will hold it: UTF-8, LF as CR LF.
void AddText(RunContext* ctx, std::u16string_view text) {
  AppendEncodedText(TextEncoding::kUtf8, text, SIZE_MAX, &ctx->library_text);
}

void AddEntry(RunContext* ctx, int32_t number, std::u16string_view path,
              std::u16string_view label, uint64_t content_id) {
  const FormatArg args[] = {number, path, label, content_id};
  AddText(ctx, FormatText(kLibraryEntry, args));
}

// Writes the text whole over the library file's name in `folder`; a file
// that was to be rewritten and was not gets its line, and the run its
// exit code.
WholeFile WriteLibraryText(RunContext* ctx, const platform::HeldFolder& folder,
                           const PathBuffer& path) {
  WholeFile result =
      WriteWholeFile(folder, kLibraryFileName, ctx->library_text);
  if (result == WholeFile::kFailed) {
    LogLine(ctx, kLogLibraryFileKept, {path.view()});
    ctx->library_file_kept = true;
  }
  return result;
}

WholeFile Seal(RunContext* ctx) {
  ctx->library_file_wanted = false;
  AddText(ctx, kLibraryClosing);
  return WriteLibraryText(ctx, ctx->config, ctx->library_file_path);
}

}  // namespace

// A config folder that is a link leads into someone else's folder: the
// library file is not written there. The reset holds the folder as the
// run's own, until the release phase.
void BeginLibraryFile(RunContext* ctx) {
  ctx->library_text.clear();
  ctx->library_file_path = ctx->steam_root;
  ctx->library_file_wanted =
      ctx->library_file_path.Join(kConfigName) &&
      ctx->library_file_path.Join(kLibraryFileName) && ctx->config.own();
  uint64_t first_id = NextRandomId(ctx);
  if (!ctx->library_file_wanted)
    return;
  ctx->library_text = ByteOrderMark(TextEncoding::kUtf8);
  const FormatArg header_args[] = {first_id};
  AddText(ctx, FormatText(kLibraryHeader, header_args));
  // Library 0 is the fixed path, as the file stores every path: escaped.
  PathBuffer fixed_path;
  EscapeBackslashes(kFixedSteamPath, &fixed_path);
  AddEntry(ctx, 0, fixed_path.view(), kSteamRootLabel, first_id);
}

void AppendLibraryEntry(RunContext* ctx, int32_t number,
                        std::u16string_view game_folder,
                        std::u16string_view label) {
  PathBuffer escaped;
  bool fits = EscapeBackslashes(game_folder, &escaped);
  uint64_t content_id = NextRandomId(ctx);
  if (fits && ctx->library_file_wanted)
    AddEntry(ctx, number, escaped.view(), label, content_id);
}

void SealLibraryFile(RunContext* ctx) {
  if (ctx->library_file_wanted)
    Seal(ctx);
}

// The copy is made from the same bytes, not from whatever the library
// file's path holds by now, and only into a steamapps the reset held as
// the run's own. A library file that is not the run's own gets no copy;
// one that could not be rewritten still does, each file whole.
void FinishLibraryFile(RunContext* ctx) {
  if (!ctx->library_file_wanted)
    return;
  PathBuffer copy = ctx->steam_root;
  if (Seal(ctx) != WholeFile::kRefused && ctx->steamapps.own() &&
      copy.Join(kSteamAppsName) && copy.Join(kLibraryFileName))
    WriteLibraryText(ctx, ctx->steamapps, copy);
  ctx->library_text.clear();
  ctx->library_text.shrink_to_fit();
}
