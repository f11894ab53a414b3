// The state of one run, owned by the entry and passed to every phase.
#pragma once

#include <cstdint>
#include <vector>

#include "base/path_buffer.h"
#include "platform/text_file.h"
#include "platform/platform.h"

// Size of the game-ID list buffer, terminator included.
constexpr size_t kGameIdListCapacity = 1024;

struct RunContext {
  PathBuffer log_path;
  PathBuffer settings_path;

  // Value of the settings key, cut to what the buffer holds.
  char16_t game_id_list[kGameIdListCapacity] = {};

  TextFile run_log;

  platform::RandomSource* random_source = nullptr;
  uint64_t random_value = 0;

  PathBuffer steam_root;

  // Which of the Steam root's folders the run may change, as the reset
  // found them: each must be a real folder, not a link into someone
  // else's. A manifest the reset could not delete makes the mapping look
  // before it copies.
  bool steamapps_is_own = false;
  bool common_is_own = false;
  bool manifest_left = false;

  TextFile library_file;
  PathBuffer library_file_path;

  int32_t next_entry_number = 1;

  // Drive roots of the scan, as the system gives them: each root ended by
  // a NUL, an empty root at the end. Released in the release phase.
  std::vector<char16_t> drive_roots;
};
