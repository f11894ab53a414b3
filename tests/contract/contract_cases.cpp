#include "tests/contract/contract_cases.h"

#include <cstdlib>

#include "tests/fake/test_text.h"

namespace contract {
namespace {

// Fields may be empty or end in blanks: only a tab separates them.
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.emplace_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos)
      return fields;
    start = tab + 1;
  }
}

// A misspelt directive must stop the reader, not be skipped.
bool IsLayoutDirective(const std::string& directive) {
  for (const char* known : {"drive", "short-names", "dir", "file", "utf16",
                            "link", "file-link", "other-name", "open", "hold"}) {
    if (directive == known)
      return true;
  }
  return false;
}

// -1 for anything but a hex digit, so that "\\xZ" stays as written.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Adds one directive to `open_case`; false with a message on a misplaced
// one.
bool AddLine(Line line, Case* open_case, std::string* error) {
  if (line.directive == "wine") {
    if (line.fields.size() != 1 || !open_case->layout.empty() ||
        !open_case->steps.empty()) {
      *error = "\"wine\" comes first in a case, with one field";
      return false;
    }
    open_case->wine_differs = line.fields[0];
    return true;
  }
  if (line.directive == "do") {
    if (line.fields.size() < 2) {
      *error = "a step needs an operation and a result";
      return false;
    }
    open_case->steps.push_back(std::move(line));
    return true;
  }
  if (!IsLayoutDirective(line.directive) || line.fields.empty()) {
    *error = "unknown directive \"" + line.directive + "\"";
    return false;
  }
  if (!open_case->steps.empty()) {
    *error = "the layout comes before the steps";
    return false;
  }
  open_case->layout.push_back(std::move(line));
  return true;
}

}  // namespace

std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    if (next == 't') out += '\t';
    else if (next == 'n') out += '\n';
    else if (next == 'r') out += '\r';
    else if (next == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
             HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += next;
    }
  }
  return out;
}

std::string Escape(std::string_view bytes) {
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

std::u16string Utf16Of(std::string_view text) {
  std::u16string out;
  if (!fake::DecodeUtf8(text, &out))
    return std::u16string();
  return out;
}

std::u16string PathOf(std::string_view field) {
  return Utf16Of(ExpandRepeats(field));
}

std::string ExpandRepeats(std::string_view field) {
  std::string expanded;
  for (size_t i = 0; i < field.size(); ++i) {
    size_t star = field.find('*', i);
    size_t close = star == std::string_view::npos ? star : field.find('>', star);
    if (field[i] != '<' || close != star + 2) {
      expanded += field[i];
      continue;
    }
    std::string count(field.substr(i + 1, star - i - 1));
    char* end = nullptr;
    long units = std::strtol(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0' || units <= 0 || units > 40000)
      return std::string();
    expanded.append(static_cast<size_t>(units), field[star + 1]);
    i = close;
  }
  return expanded;
}

bool ReadCases(std::string_view text, std::vector<Case>* cases,
               std::string* error) {
  cases->clear();
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r')
      raw.remove_suffix(1);
    if (raw.empty() || raw[0] == '#')
      continue;
    Line line;
    line.number = number;
    line.fields = SplitTabs(raw);
    line.directive = line.fields[0];
    line.fields.erase(line.fields.begin());
    std::string problem;
    if (line.directive == "case") {
      if (line.fields.size() != 1 || line.fields[0].empty()) {
        problem = "a case has one name";
      } else {
        cases->push_back(Case());
        cases->back().number = number;
        cases->back().name = line.fields[0];
      }
    } else if (cases->empty()) {
      problem = "a directive before the first case";
    } else {
      AddLine(std::move(line), &cases->back(), &problem);
    }
    if (!problem.empty()) {
      *error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  for (const Case& each : *cases) {
    if (each.steps.empty()) {
      *error = "line " + std::to_string(each.number) + ": case \"" +
               each.name + "\" has no step";
      return false;
    }
  }
  return true;
}

}  // namespace contract
