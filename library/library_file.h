// The client's list of library folders, rewritten by every run: entry 0
// is the fixed Steam path, then one entry per listed game folder.
#pragma once

#include <cstdint>
#include <string_view>

#include "context/run_context.h"

constexpr char16_t kLibraryHeader[] =
    u"\"libraryfolders\"\n{\n\t\"contentstatsid\"\t\t\"%llu\"\n";
constexpr char16_t kLibraryEntry[] =
    u"\t\"%d\"\n\t{\n\t\t\"path\"\t\t\"%s\"\n\t\t\"label\"\t\t\"%s\"\n"
    u"\t\t\"contentid\"\t\t\"%llu\"\n\t\t\"totalsize\"\t\t\"0\"\n"
    u"\t\t\"update_clean_bytes_tally\"\t\t\"0\"\n"
    u"\t\t\"time_last_update_corruption\"\t\t\"0\"\n"
    u"\t\t\"apps\"\n\t\t{\n\t\t}\n\t}\n";
constexpr char16_t kLibraryClosing[] = u"}\n";
constexpr char16_t kSteamRootLabel[] = u"SteamRoot";

// Writes `path` into the cleared `out` with every backslash doubled;
// false when the result does not fit a path buffer.
bool EscapeBackslashes(std::u16string_view path, PathBuffer* out);

// Starts the text of config\libraryfolders.vdf, as UTF-8, with the header
// and entry 0, both with one draw. The file is rewritten only when the
// Steam root's config is held as its own; its text is kept in memory
// until it is written whole.
void BeginLibraryFile(RunContext* ctx);

// Adds the entry of a listed game folder with a fresh draw.
void AppendLibraryEntry(RunContext* ctx, int32_t number,
                        std::u16string_view game_folder,
                        std::u16string_view label);

// Adds the closing line and makes the text the whole of
// config\libraryfolders.vdf, so that the client never meets a
// half-written list: the old file stays byte for byte when what stands
// there is not the run's own, and also when it cannot be rewritten,
// which the log names and the exit code tells.
void SealLibraryFile(RunContext* ctx);

// Seals the file and makes the same bytes the whole of
// steamapps\libraryfolders.vdf.
void FinishLibraryFile(RunContext* ctx);
