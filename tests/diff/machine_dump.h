// What a run left in the in-memory machine, in the raw form the Wine
// suite writes from the disk (tests/diff/run_dump.h).
#pragma once

#include "tests/diff/run_dump.h"
#include "tests/diff/scenario.h"

namespace diff {

// The entries as the machine lists them; a registry import of one of the
// scenario's patches sets the value that patch sets, and a start of the
// client at the fixed path, when the client program is there, leaves
// the record the stand-in client writes.
RunDump DumpMachine(const Scenario& scenario, int exit_code);

}  // namespace diff
