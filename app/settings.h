// The settings file next to the executable: the game-ID list, created
// with its default when missing and never rewritten.
#pragma once

#include "context/run_context.h"

constexpr char16_t kSettingsSection[] = u"Steam启动器配置 by Ostrevan";
constexpr char16_t kSettingsKey[] = u"游戏ID";
constexpr char16_t kDefaultSettingsText[] =
    u"[Steam启动器配置 by Ostrevan]\n游戏ID=1418630";

// Creates a missing settings file and reads the game-ID list into `ctx`.
// A file that cannot be created leaves the list empty.
void LoadSettings(RunContext* ctx);

// Reads the game-ID list into `ctx` as LoadSettings does, creating
// nothing: a missing file gives the empty list.
void ReadGameIdList(RunContext* ctx);
