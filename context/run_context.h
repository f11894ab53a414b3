// The state of one run, owned by the entry and passed to every phase.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/path_buffer.h"
#include "platform/held_folder.h"
#include "platform/text_file.h"
#include "platform/platform.h"

// Size of the game-ID list buffer, terminator included.
constexpr size_t kGameIdListCapacity = 1024;

struct RunContext {
  PathBuffer log_path;
  PathBuffer settings_path;
  // The executable's folder, where the log and the settings are.
  platform::HeldFolder executable_folder;

  // Value of the settings key, cut to what the buffer holds.
  char16_t game_id_list[kGameIdListCapacity] = {};

  TextFile run_log;

  platform::RandomSource* random_source = nullptr;
  uint64_t random_value = 0;

  PathBuffer steam_root;

  // What the run works in, held from the moment it is found until the
  // release phase. The Steam root is taken as it is found, a link worked
  // through, and held until steamapps and config are opened through it;
  // steamapps, common and config only as real folders of the Steam
  // root's own, and a phase may delete or write in one only while it is
  // held so.
  platform::HeldFolder steam_root_folder;
  platform::HeldFolder steamapps;
  platform::HeldFolder common;
  platform::HeldFolder config;
  // The system made no link in common: none is tried again this run.
  bool links_unsupported = false;

  // The library file is to be rewritten: its text, as the file will
  // hold it, is kept here until it is written whole.
  bool library_file_wanted = false;
  std::string library_text;
  PathBuffer library_file_path;
  // A library file that was to be rewritten was not: the old one stays,
  // and the run ends with exit code 1.
  bool library_file_kept = false;

  int32_t next_entry_number = 1;

  // Drive roots of the scan, as the system gives them: each root ended by
  // a NUL, an empty root at the end. Released in the release phase.
  std::vector<char16_t> drive_roots;
};
