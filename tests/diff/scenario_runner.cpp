// The C++ side of the differential suite (tests/e2e/test_differential.py):
// runs a scenario on the in-memory machine and prints its report, prints
// a scenario flat for laying it out under Wine, or renders the report of
// what a run under Wine left.
//
//   quorvel_scenario SCENARIO.scn                 the in-memory report
//   quorvel_scenario --layout SCENARIO.scn        tests/diff/wine_layout.h
//   quorvel_scenario --render SCENARIO.scn DUMP   the report of a run dump
//                                                 (tests/diff/run_dump.h)
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/run.h"
#include "tests/diff/machine_dump.h"
#include "tests/diff/run_dump.h"
#include "tests/diff/scenario.h"
#include "tests/diff/scenario_layout.h"
#include "tests/diff/scenario_report.h"
#include "tests/diff/wine_layout.h"

namespace {

// The scenario's name is its file's name without ".scn".
std::string ScenarioName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.ends_with(".scn"))
    name.resize(name.size() - 4);
  return name;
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

int Fail(const std::string& path, const std::string& message) {
  std::cerr << path << ": " << message << "\n";
  return 2;
}

int Usage() {
  std::cerr << "usage: quorvel_scenario [--layout] SCENARIO.scn\n"
               "       quorvel_scenario --render SCENARIO.scn DUMP\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
  int wanted = mode.empty() ? 2 : mode == "--layout" ? 3 : 4;
  if (argc != wanted || (!mode.empty() && mode != "--layout" &&
                         mode != "--render"))
    return Usage();
  std::string path = argv[mode.empty() ? 1 : 2];
  std::string text;
  if (!ReadWholeFile(path, &text))
    return Fail(path, "cannot be read");
  diff::Scenario scenario;
  std::string error;
  if (!diff::ParseScenario(ScenarioName(path), text, &scenario, &error))
    return Fail(path, error);
  if (mode == "--layout") {
    std::cout << diff::WineLayout(scenario);
    return 0;
  }
  diff::RunDump dump;
  if (mode == "--render") {
    std::string dump_path = argv[3];
    if (!ReadWholeFile(dump_path, &text))
      return Fail(dump_path, "cannot be read");
    if (!diff::ParseRunDump(text, &dump, &error))
      return Fail(dump_path, error);
  } else {
    if (!diff::LayOutScenario(scenario, &error))
      return Fail(path, error);
    dump = diff::DumpMachine(scenario, RunQuorvel());
  }
  std::cout << diff::ReportRun(scenario, dump);
  return 0;
}
