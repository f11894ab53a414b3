#include "check/report.h"

#include <algorithm>

#include "check/check_text.h"

namespace {

constexpr std::u16string_view kPartTitles[] = {
    u"一、平台：Quorvel 依靠的每项操作，在这台机器上实际做一遍",
    u"二、机器：Steam 根目录、各个盘、固定路径、文件夹权限、设置文件",
    u"三、游戏：下次运行对每个游戏文件夹做什么",
    u"四、上次运行：日志 Quorvel.log",
};

std::u16string_view SeverityLabel(Severity severity) {
  switch (severity) {
    case Severity::kClientWillNotStart:
      return u"客户端不会启动";
    case Severity::kGamesMissing:
      return u"游戏缺失或显示未安装";
    case Severity::kOthersMayChange:
      return u"别人能改动";
    case Severity::kLastRunFailed:
      return u"上次运行有失败";
    case Severity::kMinor:
      return u"小问题";
  }
  return u"";
}

}  // namespace

void Report::AddLine(Part part, std::u16string_view text) {
  parts_[static_cast<size_t>(part)].emplace_back(text);
}

void Report::AddProblem(Severity severity, std::u16string_view what,
                        std::u16string_view todo) {
  problems_.push_back(
      Problem{severity, std::u16string(what), std::u16string(todo)});
}

void Report::CouldNotCheck(std::u16string_view why) { could_not_check_ = why; }

const std::vector<std::u16string>& Report::lines(Part part) const {
  return parts_[static_cast<size_t>(part)];
}

// The worst first; problems of one kind keep the order they were found in.
std::u16string Report::Summary() const {
  std::u16string out;
  if (could_not_check())
    out += u"未能检查：" + could_not_check_ + u"\n";
  if (problems_.empty()) {
    if (!could_not_check())
      out += u"正常：没有发现问题。\n";
    return out;
  }
  std::vector<Problem> sorted = problems_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Problem& a, const Problem& b) {
                     return a.severity < b.severity;
                   });
  out += u"发现 " + Decimal(sorted.size()) + u" 个问题，最严重的在前：\n";
  for (size_t i = 0; i < sorted.size(); ++i) {
    out += Decimal(i + 1) + u". [" +
           std::u16string(SeverityLabel(sorted[i].severity)) + u"] " +
           sorted[i].what + u"\n   怎么办：" + sorted[i].todo + u"\n";
  }
  return out;
}

std::u16string Report::Render(std::u16string_view heading) const {
  std::u16string out(heading);
  out += u"\n== 结论 ==\n" + Summary();
  for (size_t part = 0; part < std::size(parts_); ++part) {
    if (parts_[part].empty())
      continue;
    out += u"\n== " + std::u16string(kPartTitles[part]) + u" ==\n";
    for (const std::u16string& line : parts_[part])
      out += line + u"\n";
  }
  return out;
}

int Report::ExitCode() const {
  if (could_not_check())
    return kCheckCouldNotCheck;
  return problems_.empty() ? kCheckFoundNothing : kCheckFoundProblems;
}
