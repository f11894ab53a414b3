// Fuzzes the pure helpers against small references of their own rules:
// game IDs, the path buffer, backslash escaping, formatting, case-blind
// comparison and the two text encoders. A broken rule traps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/format.h"
#include "base/path_buffer.h"
#include "base/text_compare.h"
#include "fuzz/fuzz_check.h"
#include "library/game_id.h"
#include "library/library_file.h"
#include "tests/fake/test_text.h"
#include "tests/fake/whole_text.h"

namespace {

using fuzzing::Check;

// What a trap names.
constexpr char kGameIdRules[] =
    "ReadGameId and IsListedGameId follow their rules";
constexpr char kPathBufferModel[] =
    "PathBuffer stays within 259 units, NUL-terminated, as modelled";
constexpr char kPathBufferRefusal[] =
    "PathBuffer refuses exactly what does not fit";
constexpr char kEscapeRule[] =
    "EscapeBackslashes doubles every backslash or refuses";
constexpr char kFormatPieces[] = "FormatText gives what its pieces say";
constexpr char kFormatRuntime[] =
    "FormatText, FormatDecimal and FormatClock as the C runtime";
constexpr char kCompareRule[] =
    "case-blind comparison is an equivalence that folds as the file system";
constexpr char kUtf8Form[] = "the UTF-8 encoder writes valid shortest-form UTF-8";
constexpr char kEncoderRule[] =
    "the encoders keep the text and write LF as CR LF";

// Units that make the helpers take their branches: separators, the
// characters the ID reader looks for, digits, line ends, format signs,
// surrogate halves, letters with case in several scripts.
constexpr char16_t kInterestingUnits[] = {
    u'\\',  u'_',   u'.',   u'0',   u'5',   u'7',   u'9',   u'a',   u'A',
    u'%',   u's',   u'd',   u'l',   u'u',   u'\n',  u'\r',  u'\t',  u':',
    u'C',   u' ',   u',',   0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFD, 0x00E9,
    0x00C9, 0x00FF, 0x0178, 0x03C3, 0x03C2, 0x03A3, 0x0430, 0x0410, 0x0451,
    0x0401, 0x6E38, 0x620F, 0x5E73, 0x53F0, 0x0130, 0x0131, 0x017F, 0x0149};

char16_t ConsumeUnit(FuzzedDataProvider* in) {
  if (in->ConsumeBool())
    return in->PickValueInArray(kInterestingUnits);
  return in->ConsumeIntegral<char16_t>();
}

// Text of up to `max` units; long runs come from one repeated unit so
// that small inputs reach the 259-unit limit.
std::u16string ConsumeText(FuzzedDataProvider* in, size_t max) {
  std::u16string text;
  size_t pieces = in->ConsumeIntegralInRange<size_t>(0, 12);
  for (size_t i = 0; i < pieces && text.size() < max; ++i) {
    char16_t unit = ConsumeUnit(in);
    size_t count = in->ConsumeBool() ? 1
                                     : in->ConsumeIntegralInRange<size_t>(
                                           0, max - text.size());
    text.append(count, unit);
  }
  return text;
}

std::u16string WithoutNul(std::u16string text) {
  std::erase(text, u'\0');
  return text;
}

// --- Game IDs ---------------------------------------------------------------

// swscanf "%*[^_]_%[^.]" into 12 units: at least one unit before the
// first "_", then at least one unit up to the next "." that fits.
std::u16string ReferenceGameId(std::u16string_view name) {
  size_t i = 0;
  while (i < name.size() && name[i] != u'_')
    ++i;
  if (i == 0 || i == name.size())
    return u"";
  std::u16string id;
  for (++i; i < name.size() && name[i] != u'.'; ++i)
    id.push_back(name[i]);
  return id.size() >= 1 && id.size() <= 11 ? id : u"";
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// Whole-number occurrence, tried at every position.
bool ReferenceListed(std::u16string_view list, std::u16string_view id) {
  if (id.empty() || id.size() > list.size())
    return false;
  for (size_t at = 0; at + id.size() <= list.size(); ++at) {
    if (list.substr(at, id.size()) != id)
      continue;
    bool before = at > 0 && IsDigit(list[at - 1]);
    bool after = at + id.size() < list.size() && IsDigit(list[at + id.size()]);
    if (!before && !after)
      return true;
  }
  return false;
}

void FuzzGameId(FuzzedDataProvider* in) {
  std::u16string name = WithoutNul(ConsumeText(in, 40));
  std::u16string id = ReadGameId(name);
  Check(id == ReferenceGameId(name), kGameIdRules);
  Check(id.size() <= kMaxGameIdLength, kGameIdRules);
  std::u16string list = ConsumeText(in, 60);
  if (in->ConsumeBool() && !id.empty())
    list.insert(in->ConsumeIntegralInRange<size_t>(0, list.size()), id);
  bool listed = IsListedGameId(list, id);
  Check(listed == ReferenceListed(list, id), kGameIdRules);
  Check(!listed || list.find(id) != std::u16string::npos, kGameIdRules);
}

// --- Path buffer ------------------------------------------------------------

void CheckBuffer(const PathBuffer& buffer, const std::u16string& model) {
  Check(buffer.size() <= kMaxPathLength, kPathBufferModel);
  Check(buffer.size() == model.size(), kPathBufferModel);
  Check(buffer.view() == model, kPathBufferModel);
  Check(buffer.c_str()[buffer.size()] == 0, kPathBufferModel);
  Check(buffer.empty() == model.empty(), kPathBufferModel);
}

// PathAppendW: leading backslashes of the component dropped, one
// backslash between unless either side already provides it.
std::u16string ReferenceJoin(const std::u16string& path,
                             std::u16string_view component) {
  size_t skip = component.find_first_not_of(u'\\');
  component = skip == std::u16string_view::npos ? u"" : component.substr(skip);
  std::u16string out = path;
  if (!out.empty() && out.back() != u'\\' && !component.empty())
    out.push_back(u'\\');
  out.append(component);
  return out;
}

// PathRemoveFileSpecW: "C:\a\b" -> "C:\a", "C:\a" -> "C:\", "\a" -> "\",
// "a" -> "".
std::u16string ReferenceRemoveLast(const std::u16string& path) {
  size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos)
    return u"";
  if (slash == 0)
    return u"\\";
  if (slash == 2 && path[1] == u':')
    return path.substr(0, 3);
  return path.substr(0, slash);
}

// Applies the operation when the reference says it fits; a refusal must
// leave the buffer as it was.
void ApplyChecked(bool ok, PathBuffer* buffer, std::u16string* model,
                  const std::u16string& expected) {
  Check(ok == (expected.size() <= kMaxPathLength), kPathBufferRefusal);
  if (ok)
    *model = expected;
  CheckBuffer(*buffer, *model);
}

void FuzzPathBuffer(FuzzedDataProvider* in) {
  PathBuffer buffer;
  std::u16string model;
  CheckBuffer(buffer, model);
  int steps = in->ConsumeIntegralInRange(1, 24);
  for (int i = 0; i < steps && in->remaining_bytes() > 0; ++i) {
    int operation = in->ConsumeIntegralInRange(0, 5);
    std::u16string text =
        operation == 3 ? u"" : ConsumeText(in, kPathCapacity + 8);
    switch (operation) {
      case 0:
        ApplyChecked(buffer.Assign(text), &buffer, &model, text);
        break;
      case 1:
        ApplyChecked(buffer.Append(text), &buffer, &model, model + text);
        break;
      case 2:
        ApplyChecked(buffer.Join(text), &buffer, &model,
                     ReferenceJoin(model, text));
        break;
      case 3:
        buffer.RemoveLastComponent();
        model = ReferenceRemoveLast(model);
        CheckBuffer(buffer, model);
        break;
      case 4:
        buffer.Clear();
        model.clear();
        CheckBuffer(buffer, model);
        break;
      case 5: {
        PathBuffer copy = buffer;
        CheckBuffer(copy, model);
        break;
      }
    }
  }
}

// --- Escaping ---------------------------------------------------------------

void FuzzEscape(FuzzedDataProvider* in) {
  std::u16string path = ConsumeText(in, kPathCapacity);
  std::u16string expected;
  for (char16_t c : path) {
    expected.push_back(c);
    if (c == u'\\')
      expected.push_back(c);
  }
  PathBuffer out;
  // Forty units always fit: what the buffer held before must not matter.
  if (in->ConsumeBool())
    (void)out.Assign(ConsumeText(in, 40));
  bool ok = EscapeBackslashes(path, &out);
  Check(ok == (expected.size() <= kMaxPathLength), kEscapeRule);
  Check(out.c_str()[out.size()] == 0, kEscapeRule);
  Check(out.size() <= kMaxPathLength, kEscapeRule);
  if (ok)
    Check(out.view() == expected, kEscapeRule);
}

// --- Formatting -------------------------------------------------------------

std::u16string Ascii(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// Builds a format from pieces together with the text it must give: a
// placeholder takes the next argument when its kind matches and stays as
// it stands otherwise.
void FuzzFormatPieces(FuzzedDataProvider* in) {
  std::vector<FormatArg> args;
  std::vector<std::u16string> texts;  // keeps the text arguments alive
  texts.reserve(16);
  int arg_count = in->ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < arg_count; ++i) {
    switch (in->ConsumeIntegralInRange(0, 2)) {
      case 0:
        texts.push_back(ConsumeText(in, 30));
        args.emplace_back(std::u16string_view(texts.back()));
        break;
      case 1:
        args.emplace_back(in->ConsumeIntegral<int32_t>());
        break;
      default:
        args.emplace_back(in->ConsumeIntegral<uint64_t>());
        break;
    }
  }
  std::u16string format;
  std::u16string expected;
  size_t next = 0;
  int pieces = in->ConsumeIntegralInRange(0, 10);
  for (int i = 0; i < pieces; ++i) {
    int piece = in->ConsumeIntegralInRange(0, 4);
    if (piece == 0) {
      std::u16string literal = ConsumeText(in, 20);
      std::erase(literal, u'%');
      format += literal;
      expected += literal;
      continue;
    }
    if (piece == 4) {
      format += u"%%";
      expected += u"%";
      continue;
    }
    const FormatArg::Kind kinds[] = {FormatArg::kText, FormatArg::kSigned,
                                     FormatArg::kUnsigned};
    const char16_t* names[] = {u"%s", u"%d", u"%llu"};
    FormatArg::Kind kind = kinds[piece - 1];
    format += names[piece - 1];
    if (next >= args.size() || args[next].kind != kind) {
      expected += names[piece - 1];
      continue;
    }
    const FormatArg& arg = args[next++];
    if (kind == FormatArg::kText)
      expected += arg.text;
    else if (kind == FormatArg::kSigned)
      expected += Ascii(std::to_string(arg.signed_value));
    else
      expected += Ascii(std::to_string(arg.unsigned_value));
  }
  Check(FormatText(format, args) == expected, kFormatPieces);
}

// Without arguments every placeholder stays and only "%%" shrinks.
void FuzzFormatRaw(FuzzedDataProvider* in) {
  std::u16string format = ConsumeText(in, 80);
  std::u16string expected;
  for (size_t i = 0; i < format.size(); ++i) {
    expected.push_back(format[i]);
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u'%')
      ++i;
  }
  Check(FormatText(format, {}) == expected, kFormatRuntime);
  uint64_t value = in->ConsumeIntegral<uint64_t>();
  Check(fake::FormatDecimal(value) == Ascii(std::to_string(value)), kFormatRuntime);
  int hour = in->ConsumeIntegralInRange(0, 23);
  int minute = in->ConsumeIntegralInRange(0, 59);
  int second = in->ConsumeIntegralInRange(0, 59);
  char clock[16];
  snprintf(clock, sizeof clock, "%02d:%02d:%02d", hour, minute, second);
  Check(fake::FormatClock(hour, minute, second) == Ascii(clock), kFormatRuntime);
}

// --- Case-blind comparison --------------------------------------------------

void FuzzCompare(FuzzedDataProvider* in) {
  std::u16string a = ConsumeText(in, 30);
  std::u16string b = ConsumeText(in, 30);
  Check(EqualsIgnoreCase(a, a), kCompareRule);
  Check(EqualsIgnoreCase(a, b) == EqualsIgnoreCase(b, a), kCompareRule);
  Check(StartsWithIgnoreCase(a + b, a), kCompareRule);
  Check(EqualsIgnoreCase(a, fake::Fold(a)), kCompareRule);
  Check(EqualsIgnoreCase(a, b) == (fake::Fold(a) == fake::Fold(b)),
        kCompareRule);
  Check(!StartsWithIgnoreCase(a, a + u"x"), kCompareRule);
}

// --- Encoders ---------------------------------------------------------------

// The text the UTF-8 must hold: pairs kept, halves as U+FFFD, LF as
// CR LF.
std::u16string ExpectedText(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : fake::WithHalvesReplaced(text)) {
    if (c == u'\n')
      out.push_back(u'\r');
    out.push_back(c);
  }
  return out;
}

void FuzzEncoders(FuzzedDataProvider* in) {
  std::u16string text = ConsumeText(in, 200);
  size_t line_feeds = 0;
  for (char16_t c : text)
    line_feeds += c == u'\n';

  std::string utf16 = fake::EncodeText(TextEncoding::kUtf16Le, text);
  Check(utf16.size() == 2 * (text.size() + line_feeds), kEncoderRule);
  std::u16string units = fake::FromUtf16Le(utf16);
  std::u16string back;
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i] == u'\n') {
      Check(i > 0 && units[i - 1] == u'\r', kEncoderRule);
      back.pop_back();  // the CR the encoder put before it
    }
    back.push_back(units[i]);
  }
  Check(back == text, kEncoderRule);

  std::string utf8 = fake::EncodeText(TextEncoding::kUtf8, text);
  std::u16string decoded;
  Check(fake::DecodeUtf8(utf8, &decoded), kUtf8Form);
  Check(decoded == ExpectedText(text), kEncoderRule);
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\n')
      Check(i > 0 && utf8[i - 1] == '\r', kEncoderRule);
  }
  // Written into a buffer of any room of at least 4 bytes (the most one
  // unit or pair takes), piece by piece, the bytes are the same, and a
  // piece never passes its room.
  size_t room = in->ConsumeIntegralInRange<size_t>(4, 64);
  for (const auto& [encoding, whole] :
       {std::pair(TextEncoding::kUtf16Le, utf16),
        std::pair(TextEncoding::kUtf8, utf8)}) {
    std::string pieces;
    std::u16string_view rest = text;
    while (!rest.empty()) {
      std::string piece;
      size_t taken = AppendEncodedText(encoding, rest, room, &piece);
      Check(taken > 0 && piece.size() <= room, kEncoderRule);
      pieces += piece;
      rest.remove_prefix(taken);
    }
    Check(pieces == whole, kEncoderRule);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
      FuzzGameId(&in);
      break;
    case 1:
      FuzzPathBuffer(&in);
      break;
    case 2:
      FuzzEscape(&in);
      break;
    case 3:
      FuzzFormatPieces(&in);
      break;
    case 4:
      FuzzFormatRaw(&in);
      break;
    case 5:
      FuzzCompare(&in);
      break;
    default:
      FuzzEncoders(&in);
      break;
  }
  return 0;
}
