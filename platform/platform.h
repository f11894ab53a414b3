// The seam over the operating system, both halves: files.h (entries,
// holds, listings, files, links, renames) and system.h (the lock, random
// draws, processes, the profile reader, time, the command line, drives).
#pragma once

#include "platform/files.h"
#include "platform/system.h"
