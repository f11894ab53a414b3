// Lays a scenario out in the in-memory machine: C: with the executable in
// C:\Cafe, the drives, the entries in order, then the attributes, the
// link behaviour of Wine where the scenario asks for it, and the
// command-line arguments.
#pragma once

#include <string>

#include "tests/diff/scenario.h"

namespace diff {

// False with a message when an entry cannot be made (a file in the way).
bool LayOutScenario(const Scenario& scenario, std::string* error);

}  // namespace diff
