#include "app/settings.h"

#include <cstdint>
#include <string>

#include "base/encoding.h"
#include "library/whole_file.h"
#include "platform/delete_matching.h"
#include "platform/own_file.h"
#include "steam/steam_layout.h"

// An operator's edits must survive: only a name with nothing at it gets
// the default text, and the move that puts it there replaces nothing, so
// nothing can appear between a look and the write. The file appears
// whole or not at all: one cut short would be kept for good.
static void CreateDefaultSettings(RunContext* ctx) {
  PathBuffer name;
  if (!platform::NameInFolder(ctx->executable_folder, ctx->settings_path,
                              &name) ||
      platform::IsNameTaken(ctx->executable_folder, name.view()))
    return;
  // Only a run cut short while it made the file leaves a temporary one,
  // and the file is then still to be made.
  platform::DeleteMatchingFiles(ctx->executable_folder, IsRunTemporaryName);
  std::string bytes = ByteOrderMark(TextEncoding::kUtf16Le);
  AppendEncodedText(TextEncoding::kUtf16Le, kDefaultSettingsText, SIZE_MAX,
                    &bytes);
  WriteNewWholeFile(ctx->executable_folder, name.view(), bytes);
}

void LoadSettings(RunContext* ctx) {
  if (!ctx->settings_path.empty())
    CreateDefaultSettings(ctx);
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
