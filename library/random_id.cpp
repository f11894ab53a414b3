#include "library/random_id.h"

void OpenRandomSource(RunContext* ctx) {
  ctx->random_source.Reset(platform::OpenRandomSource());
}

uint64_t NextRandomId(RunContext* ctx) {
  uint8_t bytes[8];
  if (ctx->random_source.valid() &&
      platform::DrawRandomBytes(ctx->random_source.get(), bytes)) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
      value = (value << 8) | bytes[i];
    ctx->random_value = value;
  }
  return ctx->random_value;
}

void CloseRandomSource(RunContext* ctx) { ctx->random_source.Reset(); }
