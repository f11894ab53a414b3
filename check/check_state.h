// What the machine check builds up as it goes: the run's own state as far
// as the check rebuilds it without changing anything (paths, game-ID
// list, Steam root and the folders the run holds), the report, and what
// one part learned for the next.
#pragma once

#include <string>
#include <vector>

#include "check/report.h"
#include "context/run_context.h"

struct CheckState {
  RunContext run;
  Report report;
  bool steam_root_found = false;
  // The platform part saw that this process can make no links: every
  // mapped game's link fails, and a missing fixed path cannot be made.
  bool links_fail = false;
  // The game IDs of every game folder the games part saw.
  std::vector<std::u16string> game_ids;
};
