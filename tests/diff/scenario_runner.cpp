// The C++ side of the differential suite (tests/e2e/test_differential.py):
// runs a scenario on the in-memory machine and prints its report, holds
// it to the expected report beside the scenario or writes that report,
// prints a scenario flat for laying it out under Wine, or renders the
// report of what a run under Wine left.
//
//   quorvel_scenario SCENARIO.scn                 the in-memory report
//   quorvel_scenario --check SCENARIO.scn...      each report is what
//                                                 SCENARIO.expected holds
//   quorvel_scenario --update SCENARIO.scn...     writes each report to
//                                                 SCENARIO.expected
//   quorvel_scenario --layout SCENARIO.scn        tests/diff/wine_layout.h
//   quorvel_scenario --render SCENARIO.scn DUMP   the report of a run dump
//                                                 (tests/diff/run_dump.h)
//
// Exit code 0 when done, 1 when a report is not the expected one, 2 when
// a file cannot be read or written or is malformed.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"
#include "tests/diff/machine_dump.h"
#include "tests/diff/run_dump.h"
#include "tests/diff/scenario.h"
#include "tests/diff/scenario_layout.h"
#include "tests/diff/scenario_report.h"
#include "tests/diff/wine_layout.h"
#include "tests/lines/line_format.h"

namespace {

constexpr int kDone = 0;
constexpr int kDiffers = 1;
constexpr int kFailed = 2;

// The scenario's name is its file's name without ".scn".
std::string ScenarioName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.ends_with(".scn"))
    name.resize(name.size() - 4);
  return name;
}

// The expected report stands beside the scenario: NAME.expected.
std::string ExpectedPath(const std::string& path) {
  std::string base = path.ends_with(".scn") ? path.substr(0, path.size() - 4)
                                            : path;
  return base + ".expected";
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *text = bytes.str();
  return true;
}

// Written under another name first, so that the report appears whole or
// not at all.
bool WriteWholeFile(const std::string& path, const std::string& text) {
  std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int Fail(const std::string& path, const std::string& message) {
  std::cerr << path << ": " << message << "\n";
  return kFailed;
}

int Usage() {
  std::cerr << "usage: quorvel_scenario SCENARIO.scn\n"
               "       quorvel_scenario --check|--update SCENARIO.scn...\n"
               "       quorvel_scenario --layout SCENARIO.scn\n"
               "       quorvel_scenario --render SCENARIO.scn DUMP\n";
  return kFailed;
}

bool ReadScenario(const std::string& path, diff::Scenario* scenario,
                  std::string* error) {
  std::string text;
  if (!ReadWholeFile(path, &text)) {
    *error = "cannot be read";
    return false;
  }
  return diff::ParseScenario(ScenarioName(path), text, scenario, error);
}

// The report of a run of `scenario` on the in-memory machine.
bool ReportInMemory(const diff::Scenario& scenario, std::string* report,
                    std::string* error) {
  if (!diff::LayOutScenario(scenario, error))
    return false;
  *report = diff::ReportRun(scenario, diff::DumpMachine(scenario, RunQuorvel()));
  return true;
}

// The first line at which `found` and `expected` part, shown both ways.
std::string FirstDifference(const std::string& expected,
                            const std::string& found) {
  std::vector<std::string_view> want = lines::SplitLines(expected);
  std::vector<std::string_view> got = lines::SplitLines(found);
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at])
    ++at;
  auto shown = [at](const std::vector<std::string_view>& text) {
    return at < text.size() ? "\"" + std::string(text[at]) + "\""
                            : std::string("the end of the report");
  };
  return "line " + std::to_string(at + 1) + ": expected " + shown(want) +
         ", the run gives " + shown(got);
}

// One scenario held to its expected report, or that report written.
int CheckOrUpdate(const std::string& path, bool update) {
  diff::Scenario scenario;
  std::string error;
  std::string report;
  if (!ReadScenario(path, &scenario, &error) ||
      !ReportInMemory(scenario, &report, &error))
    return Fail(path, error);
  std::string expected_path = ExpectedPath(path);
  std::string expected;
  bool known = ReadWholeFile(expected_path, &expected);
  if (update) {
    if (known && expected == report)
      return kDone;
    if (!WriteWholeFile(expected_path, report))
      return Fail(expected_path, "cannot be written");
    std::cout << expected_path << " written\n";
    return kDone;
  }
  if (!known)
    return Fail(expected_path, "cannot be read; quorvel_scenario --update " +
                                   path + " writes it");
  if (expected == report)
    return kDone;
  std::cerr << expected_path << ": " << FirstDifference(expected, report)
            << "\n  quorvel_scenario --update " << path
            << " writes the report the run now gives\n";
  return kDiffers;
}

int CheckOrUpdateAll(int argc, char** argv, bool update) {
  int worst = kDone;
  for (int i = 2; i < argc; ++i)
    worst = std::max(worst, CheckOrUpdate(argv[i], update));
  return worst;
}

// The in-memory report, the flat layout, or the report of a Wine dump.
int Print(const std::string& mode, const std::string& path,
          const char* dump_path) {
  diff::Scenario scenario;
  std::string error;
  std::string text;
  if (!ReadScenario(path, &scenario, &error))
    return Fail(path, error);
  if (mode == "--layout") {
    std::cout << diff::WineLayout(scenario);
    return kDone;
  }
  if (mode.empty()) {
    if (!ReportInMemory(scenario, &text, &error))
      return Fail(path, error);
    std::cout << text;
    return kDone;
  }
  diff::RunDump dump;
  if (!ReadWholeFile(dump_path, &text))
    return Fail(dump_path, "cannot be read");
  if (!diff::ParseRunDump(text, &dump, &error))
    return Fail(dump_path, error);
  std::cout << diff::ReportRun(scenario, dump);
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
  if ((mode == "--check" || mode == "--update") && argc > 2)
    return CheckOrUpdateAll(argc, argv, mode == "--update");
  if (mode.empty() && argc == 2)
    return Print(mode, argv[1], nullptr);
  if (mode == "--layout" && argc == 3)
    return Print(mode, argv[2], nullptr);
  if (mode == "--render" && argc == 4)
    return Print(mode, argv[2], argv[3]);
  return Usage();
}
