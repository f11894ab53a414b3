// Small pieces of the report's Chinese text: numbers, times, Windows
// error codes and what each means.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine_reads.h"

// The decimal digits of `value`.
std::u16string Decimal(uint64_t value);

// "2026-01-02 08:05:09".
std::u16string DateTimeText(const platform::LocalDateTime& time);

// "错误 5（Windows 的说明：拒绝访问。）": the code and what Windows says of
// it.
std::u16string ErrorText(uint32_t code);

// "“text”": a name or value quoted as the report quotes them.
std::u16string Quoted(std::u16string_view text);
