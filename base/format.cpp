/*
 * Expands printf-like placeholders in one pass from left to right, and writes clock times into
 * fixed buffers. FormatText matches each placeholder with the next unused argument, and the
 * helpers above it append text or decimal digits. Argument text is copied without being scanned,
 * so a percent sign inside a path stays as it is.
 */
#include "base/format.h"

namespace {

// Enough for the 20 digits of the largest 64-bit value and a sign.
constexpr size_t kMaxNumberLength = 21;

// Writes the decimal digits of `value` at the end of `digits`; returns
// where they begin.
size_t WriteDecimal(uint64_t value, char16_t (&digits)[kMaxNumberLength]) {
  size_t begin = kMaxNumberLength;
  // Filled from the back, since the lowest digit comes out first; 570 returns 18. The test comes
  // last so that zero still writes one digit.
  do {
    digits[--begin] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  return begin;
}

void AppendNumber(std::u16string* out, uint64_t magnitude, bool negative) {
  char16_t digits[kMaxNumberLength];
  size_t begin = WriteDecimal(magnitude, digits);
  if (negative)
    digits[--begin] = u'-';
  out->append(digits + begin, kMaxNumberLength - begin);
}

// Writes one argument for a placeholder of `kind`; false on a mismatch.
bool AppendArg(std::u16string* out, FormatArg::Kind kind,
               const FormatArg& arg) {
  if (arg.kind != kind)
    return false;
  switch (kind) {
    case FormatArg::kText:
      out->append(arg.text);
      break;
    case FormatArg::kSigned: {
      // Widened before the sign is dropped: the lowest 32-bit value has no positive counterpart in
      // 32 bits.
      int64_t value = arg.signed_value;
      AppendNumber(out, static_cast<uint64_t>(value < 0 ? -value : value),
                   value < 0);
      break;
    }
    case FormatArg::kUnsigned:
      AppendNumber(out, arg.unsigned_value, false);
      break;
  }
  return true;
}

// No placeholder grows the text by more than its argument.
size_t MaxFormattedLength(std::u16string_view format,
                          std::span<const FormatArg> args) {
  size_t length = format.size();
  for (const FormatArg& arg : args)
    length += arg.kind == FormatArg::kText ? arg.text.size() : kMaxNumberLength;
  return length;
}

}  // namespace

std::u16string FormatText(std::u16string_view format,
                          std::span<const FormatArg> args) {
  std::u16string out;
  out.reserve(MaxFormattedLength(format, args));
  size_t next_arg = 0;
  size_t i = 0;
  while (i < format.size()) {
    std::u16string_view rest = format.substr(i);
    std::u16string_view placeholder;
    FormatArg::Kind kind = FormatArg::kText;
    // Tested before the others, so "%%s" gives a literal "%s" and uses no argument.
    if (rest.starts_with(u"%%")) {
      out.push_back(u'%');
      i += 2;
      continue;
    }
    if (rest.starts_with(u"%s")) {
      placeholder = rest.substr(0, 2);
    } else if (rest.starts_with(u"%d")) {
      placeholder = rest.substr(0, 2);
      kind = FormatArg::kSigned;
    } else if (rest.starts_with(u"%llu")) {
      placeholder = rest.substr(0, 4);
      kind = FormatArg::kUnsigned;
    }
    // Anything unrecognised, such as a lone "%" or "%x", is copied unit by unit.
    if (placeholder.empty()) {
      out.push_back(format[i++]);
      continue;
    }
    // A mismatch writes nothing and keeps the argument for the next placeholder: "%d %s" with the
    // single text "a" gives "%d a".
    if (next_arg < args.size() && AppendArg(&out, kind, args[next_arg]))
      ++next_arg;
    else
      out.append(placeholder);
    i += placeholder.size();
  }
  return out;
}

static void PutTwoDigits(char16_t* out, int value) {
  // Out-of-range values become 00, which keeps the field two units wide.
  if (value < 0 || value > 99)
    value = 0;
  out[0] = static_cast<char16_t>(u'0' + value / 10);
  out[1] = static_cast<char16_t>(u'0' + value % 10);
}

void FormatClockInto(int hour, int minute, int second,
                     char16_t (&out)[kClockLength]) {
  PutTwoDigits(out, hour);
  out[2] = u':';
  PutTwoDigits(out + 3, minute);
  out[5] = u':';
  PutTwoDigits(out + 6, second);
}


