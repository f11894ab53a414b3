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

// Opens config\libraryfolders.vdf of the Steam root as UTF-8 and writes
// the header and entry 0, both with one draw.
void BeginLibraryFile(RunContext* ctx);

// Writes the entry of a listed game folder with a fresh draw.
void AppendLibraryEntry(RunContext* ctx, int32_t number,
                        std::u16string_view game_folder,
                        std::u16string_view label);

// Writes the closing line and closes the file, so that the client never
// meets a half-written list.
void SealLibraryFile(RunContext* ctx);

// Seals the file and copies it over steamapps\libraryfolders.vdf.
void FinishLibraryFile(RunContext* ctx);
