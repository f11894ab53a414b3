#include "tests/diff/scenario_report.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/platform.h"
#include "tests/fake/cafe.h"
#include "tests/fake/test_text.h"
#include "tests/lines/line_format.h"

namespace diff {
namespace {

bool EndsWithFolded(std::u16string_view text, std::u16string_view end) {
  return text.size() >= end.size() &&
         fake::SameFolded(text.substr(text.size() - end.size()), end);
}

bool IsPlainText(std::string_view bytes) {
  std::u16string ignored;
  if (!fake::DecodeUtf8(bytes, &ignored))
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
      fake::DecodeUtf8(bytes.substr(3), &ignored)) {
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
  std::vector<std::string> lines;
  for (size_t i = 0; i < bytes.size(); i += 32)
    lines.push_back(fake::Hex(bytes.substr(i, 32)));
  return lines;
}

}  // namespace

RenderedFile RenderFile(std::u16string_view path,
                        const std::string& bytes,
                        const std::optional<std::string>& client_program) {
  RenderedFile file;
  file.size = std::to_string(bytes.size());
  if (bytes.empty())
    return file;
  if (bytes == client_program) {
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
  if (EndsWithFolded(path, u"\\libraryfolders.vdf") && MaskRandomIds(&text))
    file.size = "*";
  bool log = fake::SameFolded(path, fake::kLogPath);
  for (std::string& line : SplitAfterLineFeeds(text)) {
    if (log && fake::StartsWithClock(line))
      line.replace(0, 8, "HH:MM:SS");
    file.lines.push_back(Escape(line));
  }
  return file;
}

namespace {

std::string AttributeText(uint32_t attributes) {
  std::string text;
  if (attributes & platform::kAttributeReadOnly)
    text += " +R";
  if (attributes & platform::kAttributeHidden)
    text += " +H";
  if (attributes & platform::kAttributeSystem)
    text += " +S";
  return text;
}

// The dumped entries by path and by the path of their folder, each
// folder's in listing order.
class Tree {
 public:
  explicit Tree(const RunDump& dump);

  const DumpedEntry* At(const std::u16string& path) const;
  const std::vector<const DumpedEntry*>& Children(
      const std::u16string& folder) const;

 private:
  std::map<std::u16string, const DumpedEntry*> entries_;
  std::map<std::u16string, std::vector<const DumpedEntry*>> children_;
};

std::u16string_view NameOf(std::u16string_view path) {
  return path.substr(path.rfind(u'\\') + 1);
}

Tree::Tree(const RunDump& dump) {
  for (const DumpedEntry& entry : dump.entries) {
    entries_[entry.path] = &entry;
    size_t slash = entry.path.rfind(u'\\');
    if (slash != std::u16string::npos)
      children_[entry.path.substr(0, slash)].push_back(&entry);
  }
  for (auto& [folder, children] : children_) {
    std::stable_sort(children.begin(), children.end(),
                     [](const DumpedEntry* a, const DumpedEntry* b) {
                       std::u16string_view name_a = NameOf(a->path);
                       std::u16string_view name_b = NameOf(b->path);
                       std::u16string folded_a = fake::Fold(name_a);
                       std::u16string folded_b = fake::Fold(name_b);
                       if (folded_a != folded_b)
                         return folded_a < folded_b;
                       return name_a < name_b;
                     });
  }
}

const DumpedEntry* Tree::At(const std::u16string& path) const {
  auto it = entries_.find(path);
  return it == entries_.end() ? nullptr : it->second;
}

const std::vector<const DumpedEntry*>& Tree::Children(
    const std::u16string& folder) const {
  static const std::vector<const DumpedEntry*> kNone;
  auto it = children_.find(folder);
  return it == children_.end() ? kNone : it->second;
}

class Reporter {
 public:
  Reporter(const RunDump& dump, std::string* out) : dump_(dump), tree_(dump), out_(out) {}

  void Entry(const DumpedEntry& entry);
  void Root(const std::u16string& path);
  void Drive(char16_t letter, bool declared);

 private:
  void Children(const std::u16string& folder);

  const RunDump& dump_;
  Tree tree_;
  std::string* out_;
};

void Reporter::Entry(const DumpedEntry& entry) {
  std::string line = "  " + fake::Utf8(entry.path) + "  ";
  switch (entry.kind) {
    case DumpedKind::kFolder:
      *out_ += line + "dir" + AttributeText(entry.attributes) + "\n";
      Children(entry.path);
      return;
    case DumpedKind::kLink:
      *out_ += line + "link -> " + fake::Utf8(entry.target) + "\n";
      return;
    case DumpedKind::kFile: {
      RenderedFile file =
          RenderFile(entry.path, entry.bytes, dump_.client_program);
      *out_ += line + "file " + file.size + AttributeText(entry.attributes) +
               (file.encoding.empty() ? "" : " " + file.encoding) + "\n";
      for (const std::string& content : file.lines)
        *out_ += "    | " + content + "\n";
      return;
    }
  }
}

void Reporter::Children(const std::u16string& folder) {
  for (const DumpedEntry* child : tree_.Children(folder)) {
    if (!fake::SameFolded(child->path, fake::kExecutablePath))
      Entry(*child);
  }
}

void Reporter::Root(const std::u16string& path) {
  if (const DumpedEntry* entry = tree_.At(path))
    Entry(*entry);
}

// A drive the scenario does not use is empty on both machines; shown
// when it is not.
void Reporter::Drive(char16_t letter, bool declared) {
  std::u16string drive = {letter, u':'};
  if (!declared && tree_.Children(drive).empty())
    return;
  *out_ += "  " + fake::Utf8(drive) + "\\  drive\n";
  Children(drive);
}

// k for the value "patch<k>" that the k-th patch sets; npos for another.
size_t PatchIndex(std::string_view value) {
  static const std::string_view kPrefix = "patch";
  if (!value.starts_with(kPrefix) || value.size() == kPrefix.size() ||
      value.size() > kPrefix.size() + 9)
    return std::string_view::npos;
  size_t index = 0;
  for (char c : value.substr(kPrefix.size())) {
    if (!IsDigit(c))
      return std::string_view::npos;
    index = index * 10 + (c - '0');
  }
  return index;
}

// The value the patches set names the patch imported last.
void ReportRegistry(const Scenario& scenario,
                    const std::string& value,
                    std::string* out) {
  std::vector<const diff::Entry*> patches;
  for (const diff::Entry& entry : scenario.entries) {
    if (entry.kind == EntryKind::kPatch)
      patches.push_back(&entry);
  }
  size_t index = PatchIndex(value);
  if (index < patches.size())
    *out += "  registry import: " + fake::Utf8(patches[index]->path) + "\n";
  else
    *out += "  registry import: unknown value " + value + "\n";
}

// The client's command line, from the record the stand-in client writes.
void ReportClient(const std::string& record, std::string* out) {
  static const std::string_view kKey = "command_line=";
  for (std::string_view line : lines::SplitLines(record)) {
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (line.starts_with(kKey)) {
      *out += "  client: " + std::string(line.substr(kKey.size())) + "\n";
      return;
    }
  }
  *out += "  client: (record without a command line)\n";
}

}  // namespace

std::string ReportRun(const Scenario& scenario, const RunDump& dump) {
  std::string out = "exit " + std::to_string(dump.exit_code) + "\n";
  out += "processes\n";
  if (dump.registry_value)
    ReportRegistry(scenario, *dump.registry_value, &out);
  if (dump.client_record)
    ReportClient(*dump.client_record, &out);
  for (const std::string& command : dump.other_processes)
    out += "  started: " + command + "\n";
  out += "tree\n";
  Reporter reporter(dump, &out);
  reporter.Root(u"C:\\Cafe");
  reporter.Root(u"C:\\Fendragate");
  for (char16_t letter = u'D'; letter <= u'F'; ++letter) {
    bool declared = std::find(scenario.drives.begin(), scenario.drives.end(),
                              letter) != scenario.drives.end();
    reporter.Drive(letter, declared);
  }
  return out;
}

}  // namespace diff
