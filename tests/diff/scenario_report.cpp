#include "tests/diff/scenario_report.h"

#include <algorithm>
#include <optional>

#include "base/text_compare.h"
#include "platform/platform.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace diff {
namespace {

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() &&
         EqualsIgnoreCase(text.substr(text.size() - end.size()), end);
}

bool IsPlainText(std::string_view bytes) {
  std::u16string ignored;
  if (!DecodeUtf8(bytes, &ignored))
    return false;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F)
      return false;
  }
  return true;
}

// The text of a file and the name of its encoding; false for bytes that
// are no text.
bool DecodeText(std::string_view bytes,
                std::string* encoding,
                std::string* text) {
  if (bytes.size() % 2 == 0 && bytes.starts_with("\xFF\xFE")) {
    *encoding = "utf-16le";
    *text = fake::Utf8(fake::FromUtf16Le(bytes.substr(2)));
    return true;
  }
  std::u16string ignored;
  if (bytes.starts_with("\xEF\xBB\xBF") &&
      DecodeUtf8(bytes.substr(3), &ignored)) {
    *encoding = "utf-8-bom";
    *text = std::string(bytes.substr(3));
    return true;
  }
  if (!IsPlainText(bytes))
    return false;
  *encoding = "text";
  *text = std::string(bytes);
  return true;
}

std::vector<std::string> SplitAfterLineFeeds(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "HH:MM:SS\t" with a real time of day.
void MaskTime(std::string* line) {
  if (line->size() < 9 || (*line)[2] != ':' || (*line)[5] != ':' ||
      (*line)[8] != '\t')
    return;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!IsDigit((*line)[i]))
      return;
  }
  bool valid = ((*line)[0] < '2' || ((*line)[0] == '2' && (*line)[1] < '4')) &&
               (*line)[3] < '6' && (*line)[6] < '6';
  if (valid)
    line->replace(0, 8, "HH:MM:SS");
}

// Replaces the value after each identifier key by R<k>.
bool MaskRandomIds(std::string* text) {
  std::vector<std::string> seen;
  bool masked = false;
  size_t at = 0;
  while (true) {
    size_t stats = text->find("\"contentstatsid\"\t\t\"", at);
    size_t content = text->find("\"contentid\"\t\t\"", at);
    size_t key = std::min(stats, content);
    if (key == std::string::npos)
      return masked;
    size_t start = text->find("\t\t\"", key) + 3;
    size_t end = start;
    while (end < text->size() && IsDigit((*text)[end]))
      ++end;
    at = start;
    if (end == start || end == text->size() || (*text)[end] != '"')
      continue;
    std::string value = text->substr(start, end - start);
    size_t index = 0;
    while (index < seen.size() && seen[index] != value)
      ++index;
    if (index == seen.size())
      seen.push_back(value);
    std::string label = "R" + std::to_string(index);
    text->replace(start, end - start, label);
    at = start + label.size();
    masked = true;
  }
}

std::string Escape(std::string_view line) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char c : line) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (byte < 0x20 || byte == 0x7F)
      out += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
    else
      out += c;
  }
  return out;
}

std::vector<std::string> HexLines(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::vector<std::string> lines;
  for (size_t i = 0; i < bytes.size(); i += 32) {
    std::string line;
    for (char c : bytes.substr(i, 32)) {
      unsigned char byte = static_cast<unsigned char>(c);
      line += kHex[byte >> 4];
      line += kHex[byte & 0xF];
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

RenderedFile RenderFile(std::u16string_view path, const std::string& bytes) {
  RenderedFile file;
  file.size = std::to_string(bytes.size());
  if (bytes.empty())
    return file;
  if (bytes == kClientBytes) {
    file.size = "*";
    file.encoding = "client";
    return file;
  }
  std::string text;
  if (!DecodeText(bytes, &file.encoding, &text)) {
    file.encoding = "bytes";
    file.lines = HexLines(bytes);
    return file;
  }
  if (EndsWithIgnoreCase(path, u"\\libraryfolders.vdf") && MaskRandomIds(&text))
    file.size = "*";
  bool log = EqualsIgnoreCase(path, fake::kLogPath);
  for (std::string& line : SplitAfterLineFeeds(text)) {
    if (log)
      MaskTime(&line);
    file.lines.push_back(Escape(line));
  }
  return file;
}

namespace {

std::string AttributeText(std::u16string_view path) {
  uint32_t attributes = fake::AttributesOf(path).value_or(0);
  std::string text;
  if (attributes & platform::kAttributeReadOnly)
    text += " +R";
  if (attributes & platform::kAttributeHidden)
    text += " +H";
  if (attributes & platform::kAttributeSystem)
    text += " +S";
  return text;
}

void ReportEntry(const std::u16string& path, std::string* out) {
  std::optional<fake::NodeKind> kind = fake::KindOf(path);
  if (!kind)
    return;
  std::string line = "  " + fake::Utf8(path) + "  ";
  switch (*kind) {
    case fake::NodeKind::kDirectory:
      *out += line + "dir" + AttributeText(path) + "\n";
      break;
    case fake::NodeKind::kDirectoryLink:
    case fake::NodeKind::kFileLink:
      *out += line + "link -> " + fake::Utf8(fake::LinkTarget(path)) + "\n";
      return;
    case fake::NodeKind::kFile: {
      RenderedFile file = RenderFile(path, *fake::ReadFile(path));
      *out += line + "file " + file.size + AttributeText(path) +
              (file.encoding.empty() ? "" : " " + file.encoding) + "\n";
      for (const std::string& content : file.lines)
        *out += "    | " + content + "\n";
      return;
    }
  }
  for (const std::u16string& name : fake::ListNames(path)) {
    std::u16string child = path + u"\\" + name;
    if (!EqualsIgnoreCase(child, fake::kExecutablePath))
      ReportEntry(child, out);
  }
}

void ReportDrive(char16_t letter, std::string* out) {
  std::u16string root = {letter, u':', u'\\'};
  *out += "  " + fake::Utf8(root) + "  drive\n";
  for (const std::u16string& name : fake::ListNames(root))
    ReportEntry(root + name, out);
}

// Which patch line a file is, by its bytes.
const Entry* PatchAt(const Scenario& scenario, const std::u16string& path) {
  std::optional<std::string> bytes = fake::ReadFile(path);
  for (const Entry& entry : scenario.entries) {
    if (bytes && entry.kind == EntryKind::kPatch && entry.bytes == *bytes)
      return &entry;
  }
  return nullptr;
}

// A registry import shows on Wine as the value its patch sets, and a
// client start as the record the stand-in client writes.
void ReportProcesses(const Scenario& scenario, std::string* out) {
  static const std::u16string_view kImport = u"reg.exe import ";
  static const std::u16string_view kClient = u"C:\\Fendragate\\8007\\steam.exe";
  for (const fake::StartedProcess& process : fake::StartedProcesses()) {
    std::u16string_view command = process.command_line;
    if (command.starts_with(kImport)) {
      const Entry* patch =
          PatchAt(scenario, std::u16string(command.substr(kImport.size())));
      if (patch)
        *out += "  registry import: " + fake::Utf8(patch->path) + "\n";
    } else if (command.starts_with(kClient)) {
      if (fake::ReadFile(kClient) == std::string(kClientBytes))
        *out += "  client: " + fake::Utf8(command) + "\n";
    } else {
      *out += "  started: " + fake::Utf8(command) + "\n";
    }
  }
}

}  // namespace

std::string ReportRun(const Scenario& scenario, int exit_code) {
  std::string out = "exit " + std::to_string(exit_code) + "\n";
  out += "processes\n";
  ReportProcesses(scenario, &out);
  out += "tree\n";
  ReportEntry(u"C:\\Cafe", &out);
  ReportEntry(u"C:\\Fendragate", &out);
  for (char16_t letter = u'D'; letter <= u'F'; ++letter) {
    for (char16_t drive : scenario.drives) {
      if (drive == letter)
        ReportDrive(letter, &out);
    }
  }
  return out;
}

}  // namespace diff
