// Runs the whole system over a generated café in the in-memory machine and
// reports the time of a run and the platform operations per game folder.
// Not a test: the figures are for reading.
//
//   build/host/quorvel_bench [game folders, default 1000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "tests/fake/cafe.h"
#include "tests/fake/fake_machine.h"

namespace {

// The Steam root on D:, the games spread over D:, E: and F:. Every other
// game carries the one listed ID; the rest have IDs of their own and are
// mapped.
constexpr char16_t kListedId[] = u"1418630";

void LayOutCafe(int games) {
  fake::ResetCafeWithDrives(u"DEF");
  fake::AddSteamRoot(u"D:");
  for (int i = 0; i < games; ++i) {
    std::u16string drive(1, static_cast<char16_t>(u'D' + i % 3));
    drive += u":";
    std::string number = std::to_string(100000 + i);
    std::u16string serial(number.begin(), number.end());
    std::u16string id = i % 2 == 0 ? std::u16string(kListedId) : serial;
    fake::AddGame(drive, u"Game" + serial, u"appmanifest_" + id + u".acf",
                  u"Dir" + serial);
  }
  fake::WriteSettings(std::u16string(u"[Steam启动器配置 by Ostrevan]\r\n游戏ID=") +
                      kListedId);
  fake::SetCommandLineArgumentCount(2);  // rebuild only, start nothing
}

}  // namespace

int main(int argc, char** argv) {
  int games = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (games <= 0)
    games = 1000;
  LayOutCafe(games);
  // The first run maps into an empty Steam root; the second also removes
  // what the first made, as every run on a café machine does.
  for (int run = 1; run <= 2; ++run) {
    uint64_t before = fake::TotalOperations();
    auto start = std::chrono::steady_clock::now();
    int exit_code = RunQuorvel();
    auto end = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(end - start).count();
    uint64_t operations = fake::TotalOperations() - before;
    std::printf("run %d: %d game folders, exit %d, %.1f ms, %llu platform "
                "operations, %.2f per game folder\n",
                run, games, exit_code, ms,
                static_cast<unsigned long long>(operations),
                static_cast<double>(operations) / games);
  }
  std::printf("operations by name over both runs:\n");
  for (const auto& [name, count] : fake::OperationCounts())
    std::printf("  %-26s %llu\n", name.c_str(), static_cast<unsigned long long>(count));
  return 0;
}
