#include "library/library_file.h"

#include "base/format.h"
#include "library/random_id.h"
#include "platform/directory_listing.h"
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
  WriteText(&ctx->library_file, FormatText(kLibraryEntry, args));
}

// A config folder that is a link leads into someone else's folder: the
// library file is not written there.
static bool InOwnConfigFolder(const PathBuffer& library_file_path) {
  PathBuffer config = library_file_path;
  config.RemoveLastComponent();
  return platform::IsRealFolder(config.c_str());
}

void BeginLibraryFile(RunContext* ctx) {
  ctx->library_file_path = ctx->steam_root;
  if (ctx->library_file_path.Append(kLibraryFileSuffix) &&
      InOwnConfigFolder(ctx->library_file_path))
    OpenTextFile(ctx->library_file_path.c_str(), TextEncoding::kUtf8,
                 &ctx->library_file);
  uint64_t first_id = NextRandomId(ctx);
  if (!ctx->library_file.is_open())
    return;
  const FormatArg header_args[] = {first_id};
  WriteText(&ctx->library_file, FormatText(kLibraryHeader, header_args));
  WriteEntry(ctx, 0, kFixedSteamPathEscaped, kSteamRootLabel, first_id);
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
  WriteText(&ctx->library_file, kLibraryClosing);
  CloseTextFile(&ctx->library_file);
}

void FinishLibraryFile(RunContext* ctx) {
  if (!ctx->library_file.is_open())
    return;
  SealLibraryFile(ctx);
  PathBuffer copy = ctx->steam_root;
  if (ctx->steamapps_is_own && copy.Append(kLibraryFileCopySuffix))
    platform::CopyFileTo(ctx->library_file_path.c_str(), copy.c_str(), false);
}
