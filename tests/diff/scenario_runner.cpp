// Runs one scenario on the in-memory machine and prints what the run left
// (tests/diff/scenario_report.h), for the differential suite under Wine.
//
//   quorvel_scenario tests/scenarios/<name>.scn
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/run.h"
#include "tests/diff/scenario.h"
#include "tests/diff/scenario_layout.h"
#include "tests/diff/scenario_report.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quorvel_scenario <scenario.scn>\n";
    return 2;
  }
  std::string path = argv[1];
  std::string text;
  if (!ReadWholeFile(path, &text))
    return Fail(path, "cannot be read");
  diff::Scenario scenario;
  std::string error;
  if (!diff::ParseScenario(ScenarioName(path), text, &scenario, &error) ||
      !diff::LayOutScenario(scenario, &error))
    return Fail(path, error);
  int exit_code = RunQuorvel();
  std::cout << diff::ReportRun(scenario, exit_code);
  return 0;
}
