#include "tests/diff/scenario.h"

#include <map>

#include "base/path_buffer.h"
#include "platform/platform.h"
#include "tests/fake/test_text.h"
#include "tests/lines/line_format.h"

namespace diff {

const char kClientBytes[] = "MZ stand-in Steam client";

std::string PatchBytes(std::string_view name, int index) {
  return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\QuorvelTest]\r\n\"" +
         std::string(name) + "\"=\"patch" + std::to_string(index) + "\"\r\n";
}

namespace {

bool IsBadNameUnit(char16_t c) {
  return c < 0x20 ||
         std::u16string_view(u"<>:\"/|?*").find(c) != std::u16string_view::npos;
}

// Win32 drops a trailing dot or blank from a name and Unix does not; a
// literal path keeps them.
bool IsPortableName(std::u16string_view name, bool literal) {
  if (name.empty() || name == u"." || name == u"..")
    return false;
  if (!literal && (name.back() == u'.' || name.back() == u' '))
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

  bool ReadLine(const lines::Line& line, std::string* error);

 private:
  bool ReadLaid(const lines::Line& line, std::string* error);
  bool ReadOwn(const lines::Line& line, std::string* error);
  bool ReadDrive(const lines::Laid& laid, std::string* error);
  bool ReadArgument(std::string_view field, std::string* error);
  bool ReadLink(const lines::Laid& laid, std::string* error);
  bool ReadPath(std::u16string text,
                std::u16string* path,
                bool* literal,
                std::string* error);
  bool ReadAttributes(const Entry& entry,
                      uint32_t attributes,
                      std::string* error);
  bool ReadLinkBehaviour(std::string_view value, std::string* error);
  bool AddEntry(EntryKind kind,
                std::u16string path,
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

bool Reader::ReadLine(const lines::Line& line, std::string* error) {
  if (lines::IsLayoutDirective(line.directive))
    return ReadLaid(line, error);
  return ReadOwn(line, error);
}

// A shared layout line, held to what both machines can lay out alike.
bool Reader::ReadLaid(const lines::Line& line, std::string* error) {
  lines::Laid laid;
  if (!lines::ReadLaid(line, &laid, error))
    return false;
  switch (laid.kind) {
    case lines::LaidKind::kDrive:
      return ReadDrive(laid, error);
    case lines::LaidKind::kLink:
      return ReadLink(laid, error);
    case lines::LaidKind::kFileLink:
      *error = "a scenario makes no file links";
      return false;
    case lines::LaidKind::kFolder:
    case lines::LaidKind::kFile:
      break;
  }
  EntryKind kind = laid.kind == lines::LaidKind::kFolder ? EntryKind::kFolder
                                                         : EntryKind::kFile;
  return AddEntry(kind, laid.path, laid.bytes, error) &&
         (!laid.attributes ||
          ReadAttributes(out_->entries.back(), *laid.attributes, error));
}

// The lines of a scenario's own, each with one field.
bool Reader::ReadOwn(const lines::Line& line, std::string* error) {
  const std::string& kind = line.directive;
  if (kind != "client" && kind != "patch" && kind != "arg" &&
      kind != "wine-links") {
    *error = lines::UnknownDirective(kind);
    return false;
  }
  if (line.fields.size() != 1) {
    *error = kind + " takes one field";
    return false;
  }
  const std::string& field = line.fields[0];
  if (kind == "arg")
    return ReadArgument(field, error);
  if (kind == "wine-links")
    return ReadLinkBehaviour(field, error);
  std::u16string path;
  if (!lines::ReadPath(field, &path)) {
    *error = "not an absolute path: " + field;
    return false;
  }
  if (kind == "client")
    return AddEntry(EntryKind::kClient, path, kClientBytes, error);
  return AddEntry(EntryKind::kPatch, path, PatchBytes(out_->name, patches_++),
                  error);
}

bool Reader::ReadArgument(std::string_view field, std::string* error) {
  std::string bytes;
  std::u16string argument;
  if (!lines::ReadText(field, &bytes, error))
    return false;
  if (!fake::DecodeUtf8(bytes, &argument)) {
    *error = "argument is not UTF-8";
    return false;
  }
  out_->arguments.push_back(argument);
  return true;
}

bool Reader::ReadLink(const lines::Laid& laid, std::string* error) {
  Entry link;
  link.kind = EntryKind::kLink;
  if (!ReadPath(laid.path, &link.path, &link.literal, error) ||
      !ReadPath(laid.target, &link.target, nullptr, error))
    return false;
  out_->entries.push_back(link);
  return true;
}

bool Reader::ReadDrive(const lines::Laid& laid, std::string* error) {
  if (laid.drive < u'D' || laid.drive > u'F' || !laid.media) {
    *error = "a drive is D, E or F";
    return false;
  }
  for (char16_t known : out_->drives) {
    if (known == laid.drive) {
      *error = "drive declared twice";
      return false;
    }
  }
  out_->drives.push_back(laid.drive);
  return true;
}

// `literal` null: the path may not be literal.
bool Reader::ReadPath(std::u16string text,
                      std::u16string* path,
                      bool* literal,
                      std::string* error) {
  bool is_literal = literal && text.starts_with(u"\\\\?\\");
  if (is_literal)
    text.erase(0, 4);
  if (literal)
    *literal = is_literal;
  *path = std::move(text);
  if (path->size() < 4 || path->size() > kMaxPathLength ||
      (*path)[1] != u':' || (*path)[2] != u'\\') {
    *error = "not an absolute path: " + fake::Utf8(*path);
    return false;
  }
  size_t components = 0;
  size_t start = 3;
  while (start <= path->size()) {
    size_t end = path->find(u'\\', start);
    if (end == std::u16string::npos)
      end = path->size();
    if (!IsPortableName(std::u16string_view(*path).substr(start, end - start),
                        is_literal)) {
      *error = "bad name in path: " + fake::Utf8(*path);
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
                      std::u16string path,
                      std::string bytes,
                      std::string* error) {
  Entry entry;
  entry.kind = kind;
  entry.bytes = std::move(bytes);
  if (!ReadPath(std::move(path), &entry.path, &entry.literal, error))
    return false;
  out_->entries.push_back(entry);
  return true;
}

// Both machines show read-only, hidden and system alike; the archive bit
// is not shown.
bool Reader::ReadAttributes(const Entry& entry,
                            uint32_t attributes,
                            std::string* error) {
  constexpr uint32_t kShown = platform::kAttributeReadOnly |
                              platform::kAttributeHidden |
                              platform::kAttributeSystem;
  if (attributes == 0 || (attributes & ~kShown) != 0) {
    *error = "a scenario sets some of R, H and S";
    return false;
  }
  out_->attributes.push_back({entry.path, attributes, entry.literal});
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
  for (const lines::Line& line : lines::ReadLines(text)) {
    if (!reader.ReadLine(line, error)) {
      *error = "line " + std::to_string(line.number) + ": " + *error;
      return false;
    }
  }
  return true;
}

}  // namespace diff
