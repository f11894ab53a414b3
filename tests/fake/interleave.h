// Runs several bodies on the in-memory machine as processes of their own,
// one platform operation at a time: after every operation a schedule
// picks which process goes on. The machine is touched by one thread at a
// time only, so its state needs no locking.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fake {

struct Process {
  std::u16string executable_path;
  std::function<void()> body;
};

// Picks the next process among `ready` (indices of those not finished
// and not waiting for a lock another holds); called after each operation.
using Schedule = std::function<size_t(const std::vector<size_t>& ready)>;

// One platform operation of an interleaved run: the process that made
// it (1, 2, ...), its name, and the process that held the run lock as it
// was made (0: none).
struct MadeOperation {
  int process = 0;
  std::string operation;
  int lock_owner = 0;
};

// Runs `processes` to their ends as processes 1, 2, ... and returns when
// all have ended, with every operation they made in the order made. The
// first to run is picked by the schedule too.
std::vector<MadeOperation> RunInterleaved(const std::vector<Process>& processes,
                                          Schedule schedule);

}  // namespace fake
