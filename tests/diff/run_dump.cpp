#include "tests/diff/run_dump.h"

#include "tests/fake/test_text.h"
#include "tests/lines/line_format.h"

namespace diff {
namespace {

bool ReadNumber(std::string_view text, int base, uint32_t* out) {
  if (text.empty() || text.size() > 8)
    return false;
  uint32_t value = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                      : -1;
    if (digit < 0)
      return false;
    value = value * base + digit;
  }
  *out = value;
  return true;
}

bool ReadText(std::string_view hex, std::u16string* out) {
  std::string bytes;
  return fake::FromHex(hex, &bytes) && fake::DecodeUtf8(bytes, out);
}

class DumpReader {
 public:
  explicit DumpReader(RunDump* out) : out_(out) {}

  bool ReadLine(std::string_view line, std::string* error);
  bool exit_read() const { return exit_read_; }

 private:
  bool ReadOnce(std::string_view kind,
                std::string_view hex,
                std::string* error);
  bool ReadEntry(const std::vector<std::string_view>& fields,
                 std::string* error);

  RunDump* out_;
  bool exit_read_ = false;
};

bool DumpReader::ReadLine(std::string_view line, std::string* error) {
  std::vector<std::string_view> fields = lines::SplitFields(line);
  std::string_view kind = fields[0];
  if (kind == "dir" || kind == "file" || kind == "link")
    return ReadEntry(fields, error);
  if (fields.size() != 2) {
    *error = "bad record '" + std::string(kind) + "'";
    return false;
  }
  if (kind == "exit") {
    uint32_t code = 0;
    if (exit_read_ || !ReadNumber(fields[1], 10, &code)) {
      *error = "one exit line with a decimal code";
      return false;
    }
    exit_read_ = true;
    out_->exit_code = static_cast<int>(code);
    return true;
  }
  return ReadOnce(kind, fields[1], error);
}

bool DumpReader::ReadOnce(std::string_view kind,
                          std::string_view hex,
                          std::string* error) {
  std::optional<std::string>* field =
      kind == "client-program"  ? &out_->client_program
      : kind == "registry"      ? &out_->registry_value
      : kind == "client-record" ? &out_->client_record
                                : nullptr;
  std::string bytes;
  if (kind != "started" && !field) {
    *error = "bad record '" + std::string(kind) + "'";
    return false;
  }
  if (field && field->has_value()) {
    *error = std::string(kind) + " given twice";
    return false;
  }
  if (!fake::FromHex(hex, &bytes)) {
    *error = "not hex";
    return false;
  }
  if (field)
    *field = bytes;
  else
    out_->other_processes.push_back(bytes);
  return true;
}

bool DumpReader::ReadEntry(const std::vector<std::string_view>& fields,
                           std::string* error) {
  DumpedEntry entry;
  std::string_view kind = fields[0];
  size_t wanted = kind == "file" ? 4 : 3;
  entry.kind = kind == "dir"    ? DumpedKind::kFolder
               : kind == "file" ? DumpedKind::kFile
                                : DumpedKind::kLink;
  bool ok = fields.size() == wanted && ReadText(fields[1], &entry.path);
  if (ok && entry.kind == DumpedKind::kLink)
    ok = ReadText(fields[2], &entry.target);
  else if (ok)
    ok = ReadNumber(fields[2], 16, &entry.attributes);
  if (ok && entry.kind == DumpedKind::kFile)
    ok = fake::FromHex(fields[3], &entry.bytes);
  if (!ok) {
    *error = "bad " + std::string(kind) + " record";
    return false;
  }
  out_->entries.push_back(entry);
  return true;
}

}  // namespace

bool ParseRunDump(std::string_view text, RunDump* out, std::string* error) {
  *out = RunDump();
  DumpReader reader(out);
  std::vector<std::string_view> records = lines::SplitLines(text);
  for (size_t i = 0; i < records.size(); ++i) {
    if (!records[i].empty() && !reader.ReadLine(records[i], error)) {
      *error = "line " + std::to_string(i + 1) + ": " + *error;
      return false;
    }
  }
  if (!reader.exit_read()) {
    *error = "no exit line";
    return false;
  }
  return true;
}

}  // namespace diff
