#include "app/settings.h"

#include "guard/text_file.h"

// An operator's edits must survive: only a path with nothing at it gets
// the default text, and the create itself says whether something is
// there, so nothing can appear between a look and the write.
static void CreateDefaultSettings(const RunContext& ctx) {
  guard::TextFile file;
  if (!guard::OpenTextFile(ctx.executable_folder, ctx.settings_path,
                           TextEncoding::kUtf16Le, &file, true))
    return;
  guard::WriteText(&file, kDefaultSettingsText);
  guard::CloseTextFile(&file);
}

void LoadSettings(RunContext* ctx) {
  // No path (the name did not fit): no file to create or read, and the
  // profile reader must not go looking for one elsewhere.
  ctx->game_id_list[0] = 0;
  if (ctx->settings_path.empty())
    return;
  CreateDefaultSettings(*ctx);
  // The list is what the reader left in the buffer, empty when nothing.
  (void)platform::ReadProfileString(kSettingsSection, kSettingsKey, u"",
                                    ctx->game_id_list, kGameIdListCapacity,
                                    ctx->settings_path.c_str());
  ctx->game_id_list[kGameIdListCapacity - 1] = 0;
}
