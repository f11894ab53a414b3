#include "tests/contract/contract_cases.h"

#include "tests/fake/test_text.h"

namespace contract {
namespace {

// The directives of a case's layout beyond the shared ones; a misspelt
// directive must stop the reader, not be skipped.
bool IsContractLayoutDirective(const std::string& directive) {
  for (const char* known :
       {"short-names", "kind", "other-name", "open", "hold"}) {
    if (directive == known)
      return true;
  }
  return false;
}

bool AddLayoutLine(lines::Line line, Case* open_case, std::string* error) {
  LayoutLine laid;
  if (lines::IsLayoutDirective(line.directive)) {
    laid.laid.emplace();
    if (!lines::ReadLaid(line, &*laid.laid, error))
      return false;
  } else if (!IsContractLayoutDirective(line.directive)) {
    *error = lines::UnknownDirective(line.directive);
    return false;
  } else if (line.fields.empty()) {
    *error = line.directive + " takes a PATH";
    return false;
  }
  if (!open_case->steps.empty()) {
    *error = "the layout comes before the steps";
    return false;
  }
  laid.line = std::move(line);
  open_case->layout.push_back(std::move(laid));
  return true;
}

// Adds one directive to `open_case`; false with a message on a misplaced
// one.
bool AddLine(lines::Line line, Case* open_case, std::string* error) {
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
  return AddLayoutLine(std::move(line), open_case, error);
}

// Starts a case, or adds a line to the one begun; false with a message.
bool ReadLine(lines::Line line, std::vector<Case>* cases, std::string* error) {
  if (line.directive == "case") {
    if (line.fields.size() != 1 || line.fields[0].empty()) {
      *error = "a case has one name";
      return false;
    }
    cases->push_back(Case());
    cases->back().number = line.number;
    cases->back().name = line.fields[0];
    return true;
  }
  if (cases->empty()) {
    *error = "a directive before the first case";
    return false;
  }
  return AddLine(std::move(line), &cases->back(), error);
}

}  // namespace

std::u16string Utf16Of(std::string_view text) {
  std::u16string out;
  if (!fake::DecodeUtf8(text, &out))
    return std::u16string();
  return out;
}

std::u16string PathOf(std::string_view field) {
  std::u16string path;
  if (!lines::ReadPath(field, &path))
    return std::u16string();
  return path;
}

bool ReadCases(std::string_view text, std::vector<Case>* cases,
               std::string* error) {
  cases->clear();
  for (lines::Line& line : lines::ReadLines(text)) {
    int number = line.number;
    std::string problem;
    if (!ReadLine(std::move(line), cases, &problem)) {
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
