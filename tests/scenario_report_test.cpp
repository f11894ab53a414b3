// The report renderer of the differential suite: both machines' runs are
// rendered here, so a mask that hides too much or an order that differs
// from the disk's would let them agree on the wrong thing.
#include "tests/diff/scenario_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/diff/run_dump.h"
#include "tests/diff/scenario.h"
#include "tests/fake/test_text.h"

namespace {

std::string HexOf(std::u16string_view text) {
  return fake::Hex(fake::Utf8(text));
}

TEST(ScenarioReportTest, FilesRenderAsTextWithOnlyTheVaryingPartsMasked) {
  const std::string library =
      "\xEF\xBB\xBF\"libraryfolders\"\r\n{"
      "\r\n\t\"contentstatsid\"\t\t\"98\"\r\n"
      "\t\t\"contentid\"\t\t\"98\"\r\n\t\t\"contentid\"\t\t\"7\"\r\n"
      "\t\t\"contentid\"\t\t\"\"\r\n\t\t\"totalsize\"\t\t\"0\"\r\n}";
  struct Case {
    std::u16string path;
    std::string bytes;
    diff::RenderedFile expected;
  } cases[] = {
      {u"D:\\empty", "", {"0", "", {}}},
      {u"D:\\steam.exe", diff::kClientBytes, {"*", "client", {}}},
      {u"C:\\Cafe\\Quorvel.log",
       "\xFF\xFE" + fake::Utf16Le(u"08:05:09\tx\r\r\n24:00:00\ty\n"),
       {"50", "utf-16le", {"HH:MM:SS\\tx\\r\\r\\n", "24:00:00\\ty\\n"}}},
      {u"D:\\other.log",
       "\xFF\xFE" + fake::Utf16Le(u"08:05:09\t\x01\x7F"),
       {"24", "utf-16le", {"08:05:09\\t\\x01\\x7f"}}},
      {u"D:\\x\\LibraryFolders.VDF",
       library,
       {"*",
        "utf-8-bom",
        {"\"libraryfolders\"\\r\\n", "{\\r\\n",
         "\\t\"contentstatsid\"\\t\\t\"R0\"\\r\\n",
         "\\t\\t\"contentid\"\\t\\t\"R0\"\\r\\n",
         "\\t\\t\"contentid\"\\t\\t\"R1\"\\r\\n",
         "\\t\\t\"contentid\"\\t\\t\"\"\\r\\n",
         "\\t\\t\"totalsize\"\\t\\t\"0\"\\r\\n", "}"}}},
      {u"D:\\x\\libraryfolders.vdf",
       "old copy\r\n",
       {"10", "text", {"old copy\\r\\n"}}},
      {u"D:\\a.acf",
       "\"AppState\" 古剑\\",
       {"18", "text", {"\"AppState\" 古剑\\\\"}}},
      {u"D:\\control.txt", "a\x01", {"2", "bytes", {"6101"}}},
      {u"D:\\bin", std::string("\x00\xC3\x28", 3), {"3", "bytes", {"00c328"}}},
      {u"D:\\bom-only", "\xEF\xBB\xBF\xC3", {"4", "bytes", {"efbbbfc3"}}},
  };
  for (const Case& c : cases) {
    diff::RenderedFile file = diff::RenderFile(c.path, c.bytes, std::string(diff::kClientBytes));
    EXPECT_EQ(file.size, c.expected.size) << c.bytes;
    EXPECT_EQ(file.encoding, c.expected.encoding) << c.bytes;
    EXPECT_EQ(file.lines, c.expected.lines) << c.bytes;
  }
}

// A raw dump as the Wine suite writes it, in no particular order.
TEST(ScenarioReportTest, DumpRendersInListingOrderWithWhatTheRunStarted) {
  diff::Scenario scenario;
  std::string error;
  ASSERT_TRUE(diff::ParseScenario("tiny",
                                  "drive\tD\ndrive\tF\n"
                                  "patch\tD:\\a.cfg\npatch\tD:\\b.cfg\n",
                                  &scenario, &error))
      << error;
  const std::string client = "MZ client";
  const std::string dump =
      "file\t" + HexOf(u"D:\\b") + "\t24\t" + fake::Hex("x\n") + "\n" +
      "exit\t1\n"
      "client-program\t" + fake::Hex(client) + "\n" +
      "registry\t" + fake::Hex("patch1") + "\n" +
      "client-record\t" + fake::Hex("startup_flags=0x1\r\n"
                                     "command_line=C:\\s.exe -x\r\n") + "\n" +
      "started\t" + fake::Hex("other.exe") + "\n" +
      "dir\t" + HexOf(u"D:\\é") + "\t10\n" +
      "link\t" + HexOf(u"D:\\é\\L") + "\t" + HexOf(u"E:\\t") + "\n" +
      "file\t" + HexOf(u"D:\\é\\steam.exe") + "\t7\t" + fake::Hex(client) +
      "\n" +
      "dir\t" + HexOf(u"D:\\A") + "\t1\n" +
      "dir\t" + HexOf(u"C:\\Cafe") + "\t0\n" +
      "file\t" + HexOf(u"C:\\Cafe\\Quorvel.exe") + "\t0\t00\n" +
      "file\t" + HexOf(u"C:\\Cafe\\z") + "\t0\t\n" +
      "dir\t" + HexOf(u"E:\\t") + "\t0\n";
  diff::RunDump run;
  ASSERT_TRUE(diff::ParseRunDump(dump, &run, &error)) << error;
  // The executable is left out, an undeclared drive shows only when it
  // is not empty, and é sorts after b: NTFS compares it as É.
  EXPECT_EQ(diff::ReportRun(scenario, run),
            "exit 1\n"
            "processes\n"
            "  registry import: D:\\b.cfg\n"
            "  client: C:\\s.exe -x\n"
            "  started: other.exe\n"
            "tree\n"
            "  C:\\Cafe  dir\n"
            "  C:\\Cafe\\z  file 0\n"
            "  D:\\  drive\n"
            "  D:\\A  dir +R\n"
            "  D:\\b  file 2 +S text\n"
            "    | x\\n\n"
            "  D:\\é  dir\n"
            "  D:\\é\\L  link -> E:\\t\n"
            "  D:\\é\\steam.exe  file * +R +H +S client\n"
            "  E:\\  drive\n"
            "  E:\\t  dir\n"
            "  F:\\  drive\n");

  run.registry_value = "patch2";
  run.client_record = "no line\n";
  std::string report = diff::ReportRun(scenario, run);
  EXPECT_NE(report.find("  registry import: unknown value patch2\n"),
            std::string::npos);
  EXPECT_NE(report.find("  client: (record without a command line)\n"),
            std::string::npos);
}

}  // namespace
