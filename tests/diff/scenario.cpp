#include "tests/diff/scenario.h"

#include <map>

#include "base/path_buffer.h"
#include "tests/fake/test_text.h"

namespace diff {

const char kClientBytes[] = "MZ stand-in Steam client";

std::string PatchBytes(std::string_view name, int index) {
  return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QuorvelTest]\r\n\"" +
         std::string(name) + "\"=\"patch" + std::to_string(index) + "\"\r\n";
}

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

namespace {

// The byte a named escape stands for, or 0 when `c` names none.
char NamedEscape(char c) {
  switch (c) {
    case '\\':
      return '\\';
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case '"':
      return '"';
  }
  return 0;
}

// The bytes a text field stands for, its C escapes resolved.
bool Unescape(std::string_view field, std::string* out, std::string* error) {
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
    std::string byte;
    if (next != 'x' || !fake::FromHex(field.substr(i + 2, 2), &byte) ||
        byte.size() != 1) {
      *error = "bad escape";
      return false;
    }
    out->push_back(byte[0]);
    i += 3;
  }
  return true;
}

bool IsBadNameUnit(char16_t c) {
  return c < 0x20 ||
         std::u16string_view(u"<>:\"/|?*").find(c) != std::u16string_view::npos;
}

// Windows drops a trailing dot or blank from a name and Unix does not.
bool IsPortableName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u".." || name.back() == u'.' ||
      name.back() == u' ')
    return false;
  for (char16_t c : name) {
    if (IsBadNameUnit(c))
      return false;
  }
  return true;
}

class Reader {
 public:
  Reader(std::string_view name, Scenario* out) : out_(out) {
    out_->name = std::string(name);
    // C:\Cafe is there before any scenario.
    spellings_[fake::Fold(u"C:\\Cafe")] = u"C:\\Cafe";
  }

  bool ReadLine(std::string_view line, std::string* error);

 private:
  bool ReadDrive(std::string_view letter, std::string* error);
  bool ReadArgument(std::string_view field, std::string* error);
  bool ReadLink(std::string_view path,
                std::string_view target,
                std::string* error);
  bool ReadFile(bool utf16,
                std::string_view path,
                std::string_view field,
                std::string* error);
  bool ReadPath(std::string_view text,
                std::u16string* path,
                std::string* error);
  bool ReadAttributes(std::string_view path,
                      std::string_view letters,
                      std::string* error);
  bool ReadLinkBehaviour(std::string_view value, std::string* error);
  bool AddEntry(EntryKind kind,
                std::string_view path,
                std::string bytes,
                std::string* error);
  bool CheckRoot(const std::u16string& path,
                 size_t components,
                 std::string* error) const;
  bool CheckSpelling(const std::u16string& path, std::string* error);

  Scenario* out_;
  int patches_ = 0;
  bool link_behaviour_read_ = false;
  std::map<std::u16string, std::u16string> spellings_;
};

bool Reader::ReadLine(std::string_view line, std::string* error) {
  std::vector<std::string_view> fields = SplitFields(line);
  std::string_view kind = fields[0];
  struct Shape {
    std::string_view kind;
    size_t fields;
  };
  static const Shape kShapes[] = {
      {"drive", 2},  {"dir", 2},        {"file", 3},   {"utf16", 3},
      {"attrib", 3}, {"link", 3},       {"client", 2}, {"patch", 2},
      {"arg", 2},    {"wine-links", 2},
  };
  const Shape* shape = nullptr;
  for (const Shape& candidate : kShapes) {
    if (candidate.kind == kind)
      shape = &candidate;
  }
  if (!shape) {
    *error = "unknown directive '" + std::string(kind) + "'";
    return false;
  }
  if (fields.size() != shape->fields) {
    *error = std::string(kind) + " takes " + std::to_string(shape->fields - 1) +
             " field(s)";
    return false;
  }
  if (kind == "drive")
    return ReadDrive(fields[1], error);
  if (kind == "dir")
    return AddEntry(EntryKind::kFolder, fields[1], "", error);
  if (kind == "client")
    return AddEntry(EntryKind::kClient, fields[1], kClientBytes, error);
  if (kind == "patch")
    return AddEntry(EntryKind::kPatch, fields[1],
                    PatchBytes(out_->name, patches_++), error);
  if (kind == "attrib")
    return ReadAttributes(fields[1], fields[2], error);
  if (kind == "wine-links")
    return ReadLinkBehaviour(fields[1], error);
  if (kind == "arg")
    return ReadArgument(fields[1], error);
  if (kind == "link")
    return ReadLink(fields[1], fields[2], error);
  return ReadFile(kind == "utf16", fields[1], fields[2], error);
}

bool Reader::ReadArgument(std::string_view field, std::string* error) {
  std::string bytes;
  std::u16string argument;
  if (!Unescape(field, &bytes, error))
    return false;
  if (!fake::DecodeUtf8(bytes, &argument)) {
    *error = "argument is not UTF-8";
    return false;
  }
  out_->arguments.push_back(argument);
  return true;
}

bool Reader::ReadLink(std::string_view path,
                      std::string_view target,
                      std::string* error) {
  Entry link;
  link.kind = EntryKind::kLink;
  if (!ReadPath(path, &link.path, error) ||
      !ReadPath(target, &link.target, error))
    return false;
  out_->entries.push_back(link);
  return true;
}

bool Reader::ReadFile(bool utf16,
                      std::string_view path,
                      std::string_view field,
                      std::string* error) {
  std::string bytes;
  if (!Unescape(field, &bytes, error))
    return false;
  if (!utf16)
    return AddEntry(EntryKind::kFile, path, bytes, error);
  std::u16string text;
  if (!fake::DecodeUtf8(bytes, &text)) {
    *error = "utf16 text is not UTF-8";
    return false;
  }
  return AddEntry(EntryKind::kFile, path, "\xFF\xFE" + fake::Utf16Le(text),
                  error);
}

bool Reader::ReadDrive(std::string_view letter, std::string* error) {
  if (letter.size() != 1 || letter[0] < 'D' || letter[0] > 'F') {
    *error = "a drive is D, E or F";
    return false;
  }
  for (char16_t known : out_->drives) {
    if (known == letter[0]) {
      *error = "drive declared twice";
      return false;
    }
  }
  out_->drives.push_back(static_cast<char16_t>(letter[0]));
  return true;
}

bool Reader::ReadPath(std::string_view text,
                      std::u16string* path,
                      std::string* error) {
  if (!fake::DecodeUtf8(text, path) || path->size() < 4 ||
      path->size() > kMaxPathLength || (*path)[1] != u':' ||
      (*path)[2] != u'\\') {
    *error = "not an absolute path: " + std::string(text);
    return false;
  }
  size_t components = 0;
  size_t start = 3;
  while (start <= path->size()) {
    size_t end = path->find(u'\\', start);
    if (end == std::u16string::npos)
      end = path->size();
    if (!IsPortableName(
            std::u16string_view(*path).substr(start, end - start))) {
      *error = "bad name in path: " + std::string(text);
      return false;
    }
    ++components;
    start = end + 1;
  }
  return CheckRoot(*path, components, error) && CheckSpelling(*path, error);
}

// C: only where the harness clears it for every case; D: to F: once
// declared.
bool Reader::CheckRoot(const std::u16string& path,
                       size_t components,
                       std::string* error) const {
  char16_t drive = path[0];
  if (drive == u'C') {
    std::u16string folded = fake::Fold(path);
    bool in_cafe =
        folded.starts_with(u"C:\\CAFE\\") && folded != u"C:\\CAFE\\QUORVEL.EXE";
    bool fixed =
        folded == u"C:\\FENDRAGATE" || folded.starts_with(u"C:\\FENDRAGATE\\");
    if (in_cafe || fixed)
      return true;
    *error = "on C: only C:\\Cafe\\... and C:\\Fendragate may be used";
    return false;
  }
  for (char16_t known : out_->drives) {
    if (known == drive && components > 0)
      return true;
  }
  *error = "drive not declared";
  return false;
}

bool Reader::CheckSpelling(const std::u16string& path, std::string* error) {
  size_t end = 3;
  while (end != std::u16string::npos) {
    end = path.find(u'\\', end + 1);
    std::u16string prefix = path.substr(0, end);
    auto [known, added] = spellings_.emplace(fake::Fold(prefix), prefix);
    if (!added && known->second != prefix) {
      *error = "a name is spelled in two ways";
      return false;
    }
  }
  return true;
}

bool Reader::AddEntry(EntryKind kind,
                      std::string_view path,
                      std::string bytes,
                      std::string* error) {
  Entry entry;
  entry.kind = kind;
  entry.bytes = std::move(bytes);
  if (!ReadPath(path, &entry.path, error))
    return false;
  out_->entries.push_back(entry);
  return true;
}

bool Reader::ReadAttributes(std::string_view path,
                            std::string_view letters,
                            std::string* error) {
  AttributeSetting setting;
  if (!ReadPath(path, &setting.path, error))
    return false;
  bool made = false;
  bool link = false;
  for (const Entry& entry : out_->entries) {
    made = made || entry.path == setting.path ||
           entry.path.starts_with(setting.path + u"\\");
    link =
        link || (entry.kind == EntryKind::kLink && entry.path == setting.path);
  }
  if (!made || link) {
    *error = "attrib names no folder or file made above";
    return false;
  }
  static const std::string_view kLetters = "RHS";
  for (char letter : letters) {
    size_t bit = kLetters.find(letter);
    uint32_t value = bit == std::string_view::npos ? 0 : 1u << bit;
    if (value == 0 || (setting.attributes & value)) {
      *error = "attributes are some of R, H, S";
      return false;
    }
    setting.attributes |= value;
  }
  if (setting.attributes == 0) {
    *error = "attributes are some of R, H, S";
    return false;
  }
  out_->attributes.push_back(setting);
  return true;
}

bool Reader::ReadLinkBehaviour(std::string_view value, std::string* error) {
  if (link_behaviour_read_) {
    *error = "wine-links is given once";
    return false;
  }
  link_behaviour_read_ = true;
  size_t start = 0;
  while (start <= value.size()) {
    size_t comma = value.find(',', start);
    std::string_view piece = value.substr(start, comma - start);
    bool* flag = piece == "create-nothing" ? &out_->links_create_nothing
                 : piece == "unremovable"  ? &out_->links_unremovable
                                           : nullptr;
    if (!flag || *flag) {
      *error = "wine-links takes create-nothing and unremovable";
      return false;
    }
    *flag = true;
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  return true;
}

bool IsScenarioName(std::string_view name) {
  if (name.empty())
    return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
      return false;
  }
  return true;
}

}  // namespace

bool ParseScenario(std::string_view name,
                   std::string_view text,
                   Scenario* out,
                   std::string* error) {
  *out = Scenario();
  if (!IsScenarioName(name)) {
    *error = "a scenario name is made of a-z, 0-9 and '-'";
    return false;
  }
  Reader reader(name, out);
  std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty() || line[0] == '#')
      continue;
    if (!reader.ReadLine(line, error)) {
      *error = "line " + std::to_string(i + 1) + ": " + *error;
      return false;
    }
  }
  return true;
}

}  // namespace diff
