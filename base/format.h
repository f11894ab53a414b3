// printf-style formatting of UTF-16 text with the three placeholders the
// system's texts use: "%s" (text), "%d" (signed 32-bit), "%llu"
// (unsigned 64-bit), plus "%%". Our own, so that every C runtime gives the
// same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct FormatArg {
  enum Kind { kText, kSigned, kUnsigned };
  FormatArg() : kind(kText) {}
  FormatArg(std::u16string_view text) : kind(kText), text(text) {}
  FormatArg(const char16_t* text) : kind(kText), text(text) {}
  FormatArg(const std::u16string& text) : kind(kText), text(text) {}
  FormatArg(int32_t value) : kind(kSigned), signed_value(value) {}
  FormatArg(uint64_t value) : kind(kUnsigned), unsigned_value(value) {}

  Kind kind;
  std::u16string_view text;
  int32_t signed_value = 0;
  uint64_t unsigned_value = 0;
};

// Replaces each placeholder with the next argument, in order. A
// placeholder without an argument, or of the wrong kind, is written as
// it stands. The result is sized once, from the format and the
// arguments, before anything is written into it.
std::u16string FormatText(std::u16string_view format,
                          std::span<const FormatArg> args);

// "HH:MM:SS", two digits each, as _wstrtime_s writes it, into a fixed
// buffer without a terminator.
constexpr size_t kClockLength = 8;
void FormatClockInto(int hour, int minute, int second,
                     char16_t (&out)[kClockLength]);
