// Visiting every game folder on every drive and sorting it: not a Steam
// game, a listed game (its own library entry), or a game to map.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/path_buffer.h"
#include "context/run_context.h"

// What the scan does with one game folder.
enum class GameFolderAction {
  // Passed over without a log line: a path that does not fit, or the
  // Steam root and, on its drive, a folder named as it begins.
  kPathTooLong,
  kBesideSteamRoot,
  // Logged as not a Steam game: no manifest could be found.
  kNotSteamGame,
  kListed,
  kMapped,
};

struct GameFolderPlan {
  GameFolderAction action = GameFolderAction::kPathTooLong;
  PathBuffer game_folder;
  // The first manifest's name and the game ID it carries, possibly empty.
  std::u16string manifest;
  std::u16string id;
};

// What the scan will do with the entry `name` of the store folder on
// `drive_root`, decided as the scan decides it and with nothing done yet.
GameFolderPlan PlanGameFolder(const RunContext& ctx,
                              std::u16string_view drive_root,
                              std::u16string_view name);

// Calls `visit` with the name of every game folder in the store folder on
// `drive_root`, in listing order, while the listing goes on. True when
// there is no store folder there; false when it exists and cannot be
// listed.
bool ForEachGameFolder(std::u16string_view drive_root,
                       const std::function<void(std::u16string_view)>& visit);

// False when a store folder exists but cannot be listed; the run must
// then end.
bool ScanGameFolders(RunContext* ctx);
