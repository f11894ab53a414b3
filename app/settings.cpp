#include "app/settings.h"

#include "platform/text_file.h"

// An operator's edits must survive: only a path with nothing at it gets
// the default text, and the create itself says whether something is
// there, so nothing can appear between a look and the write.
static void CreateDefaultSettings(const RunContext& ctx) {
  TextFile file;
  if (!OpenTextFile(ctx.executable_folder, ctx.settings_path,
                    TextEncoding::kUtf16Le, &file, true))
    return;
  WriteText(&file, kDefaultSettingsText);
  CloseTextFile(&file);
}

void LoadSettings(RunContext* ctx) {
  if (!ctx->settings_path.empty())
    CreateDefaultSettings(*ctx);
  ReadGameIdList(ctx);
}

void ReadGameIdList(RunContext* ctx) {
  // No path (the name did not fit): no file to read, and the profile
  // reader must not go looking for one elsewhere.
  ctx->game_id_list[0] = 0;
  if (ctx->settings_path.empty())
    return;
  platform::ReadProfileString(kSettingsSection, kSettingsKey, u"",
                              ctx->game_id_list, kGameIdListCapacity,
                              ctx->settings_path.c_str());
  ctx->game_id_list[kGameIdListCapacity - 1] = 0;
}
