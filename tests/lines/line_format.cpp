#include "tests/lines/line_format.h"

#include "platform/platform.h"
#include "tests/fake/test_text.h"

namespace lines {
namespace {

constexpr uint32_t kMostRepeated = 100000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1 for anything but a hex digit.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the "<N*c>" at the start of `rest`, 0 when none stands
// there; `count` and `unit` what it repeats.
size_t RepeatAt(std::string_view rest, uint32_t* count, char* unit) {
  size_t digits = 1;
  while (digits < rest.size() && digits < 8 && IsDigit(rest[digits]))
    ++digits;
  if (rest.empty() || rest[0] != '<' || digits == 1 ||
      rest.size() < digits + 3 || rest[digits] != '*' ||
      rest[digits + 2] != '>' || rest[digits + 1] < 0x20 ||
      rest[digits + 1] > 0x7E)
    return 0;
  *count = 0;
  for (size_t i = 1; i < digits; ++i)
    *count = *count * 10 + static_cast<uint32_t>(rest[i] - '0');
  *unit = rest[digits + 1];
  return digits + 3;
}

// The byte a named escape stands for, or 0 when `c` names none.
char NamedEscape(char c) {
  switch (c) {
    case '\\': return '\\';
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case '"': return '"';
  }
  return 0;
}

bool Unescape(std::string_view field, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out->push_back(field[i]);
      continue;
    }
    char next = i + 1 < field.size() ? field[i + 1] : '\0';
    if (NamedEscape(next) != 0) {
      out->push_back(NamedEscape(next));
      ++i;
      continue;
    }
    if (next != 'x' || i + 3 >= field.size() ||
        HexDigit(field[i + 2]) < 0 || HexDigit(field[i + 3]) < 0)
      return false;
    out->push_back(static_cast<char>(HexDigit(field[i + 2]) * 16 +
                                     HexDigit(field[i + 3])));
    i += 3;
  }
  return true;
}

// What a shared layout directive takes: its required fields, the words
// it may add, and whether it may add an ATTRS field.
struct Shape {
  std::string_view directive;
  LaidKind kind;
  size_t required;
  std::string_view word;
  bool attributes;
  std::string_view usage;
};

constexpr Shape kShapes[] = {
    {"drive", LaidKind::kDrive, 1, "no-media", false, "X [no-media]"},
    {"dir", LaidKind::kFolder, 1, "", true, "PATH [ATTRS]"},
    {"file", LaidKind::kFile, 2, "", true, "PATH TEXT [ATTRS]"},
    {"utf16", LaidKind::kFile, 2, "no-mark", true,
     "PATH TEXT [ATTRS] [no-mark]"},
    {"link", LaidKind::kLink, 2, "", false, "PATH TARGET"},
    {"file-link", LaidKind::kFileLink, 2, "", false, "PATH TARGET"},
};

const Shape* ShapeOf(std::string_view directive) {
  for (const Shape& shape : kShapes) {
    if (shape.directive == directive)
      return &shape;
  }
  return nullptr;
}

// The optional fields after the required ones; `word` tells whether the
// shape's word was given.
bool ReadOptions(const Shape& shape, const Line& line, Laid* laid,
                 bool* word, std::string* error) {
  *word = false;
  for (size_t i = shape.required; i < line.fields.size(); ++i) {
    const std::string& field = line.fields[i];
    uint32_t bits = 0;
    if (!shape.word.empty() && field == shape.word && !*word) {
      *word = true;
    } else if (shape.attributes && !laid->attributes &&
               ReadAttributes(field, &bits)) {
      laid->attributes = bits;
    } else {
      *error = line.directive + " takes " + std::string(shape.usage);
      return false;
    }
  }
  return true;
}

bool ReadDrive(const Line& line, Laid* laid, std::string* error) {
  const std::string& letter = line.fields[0];
  if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z') {
    *error = "a drive is one letter, A to Z";
    return false;
  }
  laid->drive = static_cast<char16_t>(letter[0]);
  return true;
}

bool ReadFileText(const Line& line, bool mark, Laid* laid,
                  std::string* error) {
  if (!ReadText(line.fields[1], &laid->bytes, error))
    return false;
  if (line.directive != "utf16")
    return true;
  std::u16string text;
  if (!fake::DecodeUtf8(laid->bytes, &text)) {
    *error = "utf16 text is not UTF-8";
    return false;
  }
  laid->bytes = (mark ? "\xFF\xFE" : "") + fake::Utf16Le(text);
  return true;
}

}  // namespace

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos)
      return fields;
    start = tab + 1;
  }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::vector<Line> ReadLines(std::string_view text) {
  std::vector<Line> read;
  int number = 0;
  for (std::string_view raw : SplitLines(text)) {
    ++number;
    if (raw.ends_with('\r'))
      raw.remove_suffix(1);
    if (raw.empty() || raw[0] == '#')
      continue;
    std::vector<std::string_view> fields = SplitFields(raw);
    Line line;
    line.number = number;
    line.directive = std::string(fields[0]);
    line.fields.assign(fields.begin() + 1, fields.end());
    read.push_back(std::move(line));
  }
  return read;
}

bool ExpandRepeats(std::string_view field, std::string* out) {
  out->clear();
  for (size_t i = 0; i < field.size();) {
    uint32_t count = 0;
    char unit = 0;
    size_t length = RepeatAt(field.substr(i), &count, &unit);
    if (length == 0) {
      out->push_back(field[i++]);
      continue;
    }
    if (count == 0 || count > kMostRepeated)
      return false;
    out->append(count, unit);
    i += length;
  }
  return true;
}

bool ReadText(std::string_view field, std::string* bytes, std::string* error) {
  std::string expanded;
  if (!ExpandRepeats(field, &expanded)) {
    *error = "a repeat is of 1 to 100000 units";
    return false;
  }
  if (!Unescape(expanded, bytes)) {
    *error = "bad escape";
    return false;
  }
  return true;
}

bool ReadPath(std::string_view field, std::u16string* path) {
  std::string expanded;
  return ExpandRepeats(field, &expanded) &&
         fake::DecodeUtf8(expanded, path) && !path->empty();
}

std::string TextField(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    unsigned char unit = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (unit < 0x20 || unit >= 0x7F) {
      out += "\\x";
      out += kDigits[unit >> 4];
      out += kDigits[unit & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

bool ReadAttributes(std::string_view field, uint32_t* attributes) {
  *attributes = 0;
  if (field == "-")
    return true;
  static const std::string_view kLetters = "RHSA";
  static const uint32_t kBits[] = {
      platform::kAttributeReadOnly, platform::kAttributeHidden,
      platform::kAttributeSystem, platform::kAttributeArchive};
  for (char letter : field) {
    size_t at = kLetters.find(letter);
    if (at == std::string_view::npos || (*attributes & kBits[at]))
      return false;
    *attributes |= kBits[at];
  }
  return *attributes != 0;
}

std::string UnknownDirective(std::string_view directive) {
  return "unknown directive \"" + std::string(directive) + "\"";
}

bool IsLayoutDirective(std::string_view directive) {
  return ShapeOf(directive) != nullptr;
}

bool ReadLaid(const Line& line, Laid* laid, std::string* error) {
  const Shape* shape = ShapeOf(line.directive);
  *laid = Laid();
  if (!shape) {
    *error = UnknownDirective(line.directive);
    return false;
  }
  laid->kind = shape->kind;
  bool word = false;
  if (line.fields.size() < shape->required) {
    *error = line.directive + " takes " + std::string(shape->usage);
    return false;
  }
  if (!ReadOptions(*shape, line, laid, &word, error))
    return false;
  if (shape->kind == LaidKind::kDrive) {
    laid->media = !word;
    return ReadDrive(line, laid, error);
  }
  if (!ReadPath(line.fields[0], &laid->path)) {
    *error = "bad path: " + line.fields[0];
    return false;
  }
  if (shape->kind == LaidKind::kFile)
    return ReadFileText(line, !word, laid, error);
  if (shape->required == 2 && !ReadPath(line.fields[1], &laid->target)) {
    *error = "bad path: " + line.fields[1];
    return false;
  }
  return true;
}

}  // namespace lines
