#include "check/last_run.h"

#include <string>
#include <vector>

#include "app/run.h"
#include "check/check_text.h"
#include "context/log_messages.h"
#include "guard/held_folder.h"
#include "platform/machine_reads.h"
#include "steam/steam_layout.h"

namespace {

struct Message {
  const char16_t* format;
  std::u16string_view name;
  // What a line of it means; empty for the lines that tell of no failure.
  std::u16string_view failure;
};

constexpr char16_t kLinkFailedForAll[] =
    u"每个游戏都失败：运行账户没有“创建符号链接”这项用户权限；或者 Steam 根"
    u"目录的 steamapps、steamapps\\common 不存在，或本身是链接（手册 G1）。";
constexpr char16_t kLinkFailedForSome[] =
    u"个别游戏失败：链接位置已经有东西。可能是另一个游戏文件夹的游戏目录同名，"
    u"包括同一个游戏放在两个盘上；或者上次留下的东西删不掉（正在使用、只读）；"
    u"或者目标路径不被文件系统接受。这不是权限问题（手册 G2）。";

const Message kMessages[] = {
    {kLogNoSteamRoot, u"未找到steam平台目录",
     u"所有盘上都没有 mystream\\Steam平台：退出码 1，什么都没改。检查 Steam 根"
     u"目录所在的盘在启动时是否已接上（U 盘、网络驱动器、慢速硬盘）、名字是否"
     u"写对。"},
    {kLogNotSteamGame, u"非Steam平台游戏", u""},
    {kLogListedGame, u"游戏ID…添加到下载库目录", u""},
    {kLogLinkFailed, u"影射目录失败", kLinkFailedForSome},
    {kLogMapped, u"游戏目录…acf文件", u""},
    {kLogFixedPathFailed, u"影射Steam目录失败!",
     u"C:\\Fendragate\\8007 "
     u"不存在且建不成：运行账户没有创建符号链接的用户权限，"
     u"或者 C:\\Fendragate 是个文件、建不了、没有权限。这是最后一行：退出码 1，"
     u"reg.exe 和客户端都没有启动（手册 B3）。"},
    {kLogLibraryFileKept, u"库配置文件未能重写",
     u"这个库配置文件没能写成，多半是 Steam 根目录所在的盘满了，或者写入出错"
     u"（带只读、隐藏、系统属性的库配置文件不会写这一行）。旧文件原样保留，"
     u"退出码 1，客户端照样启动，"
     u"用的是旧的库配置文件：列表中的游戏可能不全（手册 B4）。"},
};

// The message text between the time's "%s\t" and the line end.
std::u16string_view Body(std::u16string_view format) {
  format.remove_prefix(3);
  while (!format.empty() && (format.back() == u'\n' || format.back() == u'\r'))
    format.remove_suffix(1);
  return format;
}

bool MatchFrom(std::u16string_view line, std::u16string_view pattern) {
  size_t hole = pattern.find(u"%s");
  if (hole == std::u16string_view::npos)
    return line == pattern;
  if (!line.starts_with(pattern.substr(0, hole)))
    return false;
  std::u16string_view rest = pattern.substr(hole + 2);
  for (size_t skip = hole; skip <= line.size(); ++skip) {
    if (MatchFrom(line.substr(skip), rest))
      return true;
  }
  return false;
}

bool IsClock(std::u16string_view text) {
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  return text.size() >= 9 && digit(text[0]) && digit(text[1]) &&
         text[2] == u':' && digit(text[3]) && digit(text[4]) &&
         text[5] == u':' && digit(text[6]) && digit(text[7]) &&
         text[8] == u'\t';
}

}  // namespace

bool MatchesLogMessage(std::u16string_view line, std::u16string_view format) {
  return MatchFrom(line, Body(format));
}

namespace {

// No line the run writes is longer: four paths of 259 units and the text.
constexpr size_t kLongestLogLine = 1200;

void Line(CheckState* state, std::u16string_view text) {
  state->report.AddLine(Part::kLastRun, text);
}

// The log as itself, directly in the executable's folder; false, with a
// line saying why, when there is none to read.
bool ReadLog(CheckState* state, std::string* bytes) {
  guard::ScopedHold log;
  if (!log.HoldChild(state->run.executable_folder.inside(), kLogFileName, true,
                     platform::HoldFor::kKeeping)) {
    Line(state, u"没有日志 " + std::u16string(state->run.log_path.view()) +
                    u"：Quorvel 还没有在这个文件夹里运行过（或日志写不了）。");
    return false;
  }
  if (log.facts().attributes &
      (platform::kAttributeDirectory | platform::kAttributeReparsePoint)) {
    Line(state,
         u"Quorvel.log 不是普通文件（是文件夹或链接）：Quorvel 不写它。");
    return false;
  }
  platform::LocalDateTime written;
  if (platform::ReadWriteTime(log.get(), &written))
    Line(state, u"日志写于 " + DateTimeText(written) +
                    u"（文件的修改时间；日志的行里只有时刻，没有日期）。");
  if (!platform::ReadHeldFile(log.get(), kMaxLogBytesRead, bytes)) {
    Line(state,
         u"日志读不了（" + ErrorText(platform::LastFailureCode()) + u"）。");
    return false;
  }
  if (bytes->size() == kMaxLogBytesRead)
    Line(state, u"日志很长，只看了前 4 MiB。");
  return true;
}

std::vector<std::u16string> LogLinesOf(std::string_view bytes) {
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(
        static_cast<uint8_t>(bytes[i]) |
        (static_cast<uint16_t>(static_cast<uint8_t>(bytes[i + 1])) << 8)));
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos)
      end = text.size();
    std::u16string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == u'\r')
      line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The message a line is, or nullptr.
const Message* MessageOf(std::u16string_view line) {
  if (!IsClock(line) || line.size() > kLongestLogLine)
    return nullptr;
  for (const Message& message : kMessages) {
    if (MatchesLogMessage(line.substr(9), message.format))
      return &message;
  }
  return nullptr;
}

struct LogCounts {
  size_t of[std::size(kMessages)] = {};
  size_t unknown = 0;
  std::vector<std::u16string> failures;
};

LogCounts CountLines(const std::vector<std::u16string>& lines) {
  LogCounts counts;
  for (const std::u16string& line : lines) {
    const Message* message = MessageOf(line);
    if (message == nullptr) {
      ++counts.unknown;
      continue;
    }
    ++counts.of[static_cast<size_t>(message - kMessages)];
    if (!message->failure.empty())
      counts.failures.push_back(line);
  }
  return counts;
}

void ReportCounts(CheckState* state, const LogCounts& counts) {
  std::u16string text = u"各种行的数目：";
  for (size_t i = 0; i < std::size(kMessages); ++i) {
    text += std::u16string(i == 0 ? u"" : u"，") +
            std::u16string(kMessages[i].name) + u" " + Decimal(counts.of[i]);
  }
  Line(state, text + u"；认不出的行 " + Decimal(counts.unknown) + u"。");
}

// Each failure line and what it means; a link failure of every mapping
// means something else than one of a few.
void ExplainFailures(CheckState* state, const LogCounts& counts) {
  constexpr size_t kLinkFailed = 3;
  constexpr size_t kMapped = 4;
  bool every_link = counts.of[kLinkFailed] == counts.of[kMapped];
  std::u16string_view last;
  for (const std::u16string& line : counts.failures) {
    const Message* message = MessageOf(line);
    bool link = message == &kMessages[kLinkFailed];
    std::u16string_view meaning =
        link && every_link ? kLinkFailedForAll : message->failure;
    Line(state, u"  " + line);
    Line(state,
         u"    " + std::u16string(meaning == last ? u"同上。" : meaning));
    last = meaning;
  }
  if (counts.failures.empty())
    return;
  state->report.AddProblem(
      Severity::kLastRunFailed,
      u"上次运行的日志里有 " + Decimal(counts.failures.size()) + u" 行失败。",
      u"看报告“上次运行”一节对每一行的解释");
}

}  // namespace

void CheckLastRun(CheckState* state) {
  std::string bytes;
  if (!ReadLog(state, &bytes))
    return;
  if (!bytes.starts_with("\xFF\xFE")) {
    Line(state,
         u"日志不以 UTF-16 LE 的 BOM 开头：不是 Quorvel 写的日志，不看。");
    return;
  }
  std::vector<std::u16string> lines = LogLinesOf(bytes);
  if (lines.empty()) {
    Line(state,
         u"日志只有 "
         u"BOM、没有任何行：上次运行没有写任何行（这并不说明客户端启动了）。");
    return;
  }
  LogCounts counts = CountLines(lines);
  ReportCounts(state, counts);
  ExplainFailures(state, counts);
}
