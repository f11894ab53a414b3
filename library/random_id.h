// Random identifiers of the library file, from the system's
// cryptographic generator.
#pragma once

#include <cstdint>

#include "context/run_context.h"

// Opens the generator; a generator that cannot be opened stays absent and
// every draw then keeps the previous value.
void OpenRandomSource(RunContext* ctx);

// Draws 8 bytes as one little-endian value into ctx->random_value and
// returns it; a failed draw leaves the previous value (0 at first).
uint64_t NextRandomId(RunContext* ctx);

void CloseRandomSource(RunContext* ctx);
