#include "base/format.h"

std::u16string FormatDecimal(uint64_t value) {
  char16_t digits[20];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::u16string out;
  while (count > 0)
    out.push_back(digits[--count]);
  return out;
}

static std::u16string FormatSigned(int32_t value) {
  if (value >= 0)
    return FormatDecimal(static_cast<uint64_t>(value));
  uint64_t magnitude = static_cast<uint64_t>(-static_cast<int64_t>(value));
  return u"-" + FormatDecimal(magnitude);
}

// Writes one argument for a placeholder of `kind`; false on a mismatch.
static bool AppendArg(std::u16string* out, FormatArg::Kind kind,
                      const FormatArg& arg) {
  if (arg.kind != kind)
    return false;
  switch (kind) {
    case FormatArg::kText:
      out->append(arg.text);
      break;
    case FormatArg::kSigned:
      out->append(FormatSigned(arg.signed_value));
      break;
    case FormatArg::kUnsigned:
      out->append(FormatDecimal(arg.unsigned_value));
      break;
  }
  return true;
}

std::u16string FormatText(std::u16string_view format,
                          std::span<const FormatArg> args) {
  std::u16string out;
  size_t next_arg = 0;
  size_t i = 0;
  while (i < format.size()) {
    std::u16string_view rest = format.substr(i);
    std::u16string_view placeholder;
    FormatArg::Kind kind = FormatArg::kText;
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
    if (placeholder.empty()) {
      out.push_back(format[i++]);
      continue;
    }
    if (next_arg < args.size() && AppendArg(&out, kind, args[next_arg]))
      ++next_arg;
    else
      out.append(placeholder);
    i += placeholder.size();
  }
  return out;
}

static void AppendTwoDigits(std::u16string* out, int value) {
  if (value < 0 || value > 99)
    value = 0;
  out->push_back(static_cast<char16_t>(u'0' + value / 10));
  out->push_back(static_cast<char16_t>(u'0' + value % 10));
}

std::u16string FormatClock(int hour, int minute, int second) {
  std::u16string out;
  AppendTwoDigits(&out, hour);
  out.push_back(u':');
  AppendTwoDigits(&out, minute);
  out.push_back(u':');
  AppendTwoDigits(&out, second);
  return out;
}
