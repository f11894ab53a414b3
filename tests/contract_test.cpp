// The contract with Windows (tests/contract/cases.txt) on the in-memory
// machine: every case, those Wine answers otherwise included.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/contract/contract_cases.h"
#include "tests/contract/contract_runner.h"

namespace {

std::vector<contract::Case> ReadTheCases() {
  std::ifstream file(QUORVEL_CONTRACT_CASES, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<contract::Case> cases;
  std::string error;
  EXPECT_TRUE(contract::ReadCases(text.str(), &cases, &error)) << error;
  return cases;
}

TEST(ContractTest, InMemoryMachineGivesWhatWindowsGives) {
  std::vector<contract::Case> cases = ReadTheCases();
  ASSERT_FALSE(cases.empty());
  for (const contract::Case& one : cases) {
    std::vector<std::string> failures;
    contract::RunCase(one, &failures);
    for (const std::string& failure : failures)
      ADD_FAILURE() << failure;
  }
}

// A broken case is refused with its line, never run as something else.
TEST(ContractTest, ReaderRefusesMisplacedLines) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"dir\tD:\\x\n", "line 1: a directive before the first case"},
      {"case\tc\ndo\texists\tD:\\x\tno\ndir\tD:\\x\n",
       "line 3: the layout comes before the steps"},
      {"case\tc\ndir\tD:\\x\nwine\tdiffers\ndo\texists\tD:\\x\tyes\n",
       "line 3: \"wine\" comes first in a case, with one field"},
      {"case\tc\nfolder\tD:\\x\n", "line 2: unknown directive \"folder\""},
      {"case\tc\ndir\tD:\\x\n", "line 1: case \"c\" has no step"},
      {"case\tc\nfile\tD:\\x\t\\q\ndo\texists\tD:\\x\tyes\n",
       "line 2: bad escape"},
      {"case\tc\nhold\ndo\texists\tD:\\x\tyes\n",
       "line 2: hold takes a PATH"},
  };
  for (const Case& c : cases) {
    std::vector<contract::Case> read;
    std::string error;
    EXPECT_FALSE(contract::ReadCases(c.text, &read, &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
