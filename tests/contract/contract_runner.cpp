#include "tests/contract/contract_runner.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/directory_link.h"
#include "platform/held_folder.h"
#include "platform/platform.h"
#include "tests/by_path.h"
#include "tests/contract/contract_machine.h"
#include "tests/fake/test_text.h"

namespace contract {
namespace {

// The entries other openers keep open while the steps run, and the right
// to create symbolic links while a step has it enabled.
struct Others {
  std::vector<platform::File*> files;
  std::vector<platform::Held*> holds;
  platform::SymlinkRight* right = nullptr;
};

// A number field; 0xFFFFFFFF when it is none, which no step takes.
uint32_t NumberOf(const std::string& field, int base) {
  char* end = nullptr;
  unsigned long value = std::strtoul(field.c_str(), &end, base);
  return field.empty() || *end != '\0' ? 0xFFFFFFFFu
                                        : static_cast<uint32_t>(value);
}

// Bits as the cases write them: "0x410".
std::string HexOf(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(value));
  return text;
}

// One line for what a handle tells: bits, names and final path.
std::string FactsText(const platform::EntryFacts& facts) {
  return HexOf(facts.attributes) + " " + std::to_string(facts.names) + " " +
         fake::Utf8(facts.final_path.view());
}

// Another opener's hold, kept until the case ends.
bool LayHold(const lines::Line& line, Others* others) {
  if (line.fields.size() != 2 && line.fields.size() != 3)
    return false;
  platform::EntryFacts facts;
  platform::Held* held = platform::HoldEntry(
      PathOf(line.fields[0]).c_str(), true,
      line.fields[1] == "removing" ? platform::HoldFor::kRemoving
                                   : platform::HoldFor::kKeeping,
      &facts);
  if (!held)
    return false;
  others->holds.push_back(held);
  // "going": the entry goes once the hold is released.
  return line.fields.size() == 2 ||
         (line.fields[2] == "going" && platform::RemoveHeld(held));
}

// Another writer, kept until the case ends.
bool LayOpen(const lines::Line& line, Others* others) {
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(
      PathOf(line.fields[0]).c_str(), false, &facts);
  if (file)
    others->files.push_back(file);
  return file != nullptr;
}

// The names the cases give the kinds of drive, in Windows' order.
constexpr const char* kDriveKindNames[] = {
    "unknown", "no-root", "removable", "fixed", "remote", "cdrom", "ramdisk"};

std::string DriveKindText(platform::DriveKind kind) {
  size_t index = static_cast<size_t>(kind);
  return index < std::size(kDriveKindNames) ? kDriveKindNames[index]
                                            : "(kind " + std::to_string(index) + ")";
}

// "kind X KIND": drive X: is no fixed disk but of KIND.
bool LayDriveKind(const std::vector<std::string>& f) {
  const char* const* named =
      std::find(std::begin(kDriveKindNames), std::end(kDriveKindNames), f[1]);
  return f[0].size() == 1 && named != std::end(kDriveKindNames) &&
         SetDriveKind(static_cast<char16_t>(f[0][0]),
                      static_cast<platform::DriveKind>(
                          named - std::begin(kDriveKindNames)));
}

// One of the shared layout lines on the machine.
bool LayShared(const lines::Laid& laid) {
  uint32_t attributes = laid.attributes.value_or(0);
  switch (laid.kind) {
    case lines::LaidKind::kDrive:
      return AddDrive(laid.drive, laid.media);
    case lines::LaidKind::kFolder:
      return LayDirectory(laid.path, attributes);
    case lines::LaidKind::kFile:
      return LayFile(laid.path, laid.bytes, attributes);
    case lines::LaidKind::kLink:
    case lines::LaidKind::kFileLink:
      return LayLink(laid.path, laid.target,
                     laid.kind == lines::LaidKind::kLink);
  }
  return false;
}

// One layout line on the machine; false when it could not be made.
bool Lay(const LayoutLine& layout, Others* others) {
  if (layout.laid)
    return LayShared(*layout.laid);
  const lines::Line& line = layout.line;
  const std::string& d = line.directive;
  if (d == "kind")
    return line.fields.size() == 2 && LayDriveKind(line.fields);
  if (d == "short-names")
    return line.fields[0] == "off" && TurnShortNamesOff();
  if (d == "other-name")
    return LayOtherName(PathOf(line.fields[0]));
  if (d == "open")
    return LayOpen(line, others);
  if (d == "hold")
    return LayHold(line, others);
  return false;
}

std::string OkOr(bool ok) { return ok ? "ok" : "refused"; }

std::string LinkResultText(platform::LinkResult result) {
  switch (result) {
    case platform::LinkResult::kMade:
      return "made";
    case platform::LinkResult::kTaken:
      return "taken";
    case platform::LinkResult::kRefused:
      return "refused";
    case platform::LinkResult::kUnsupported:
      return "unsupported";
  }
  return "?";
}

// The seam's link call alone, with the token as it is: the result, and
// the error that refused the link's data.
std::string LinkDataText(const char16_t* link, const char16_t* target) {
  uint32_t error = 0;
  std::string text = LinkResultText(by_path::MakeLinkData(link, target, &error));
  return error == 0 ? text : text + " " + std::to_string(error);
}

// The right to create symbolic links enabled until a later step, or the
// case's end, gives it back.
std::string EnableLinkRightText(Others* others) {
  if (others->right)
    return "(enabled already)";
  others->right = platform::EnableSymlinkRight();
  return others->right ? "enabled" : "not held";
}

std::string RestoreLinkRightText(Others* others) {
  if (!others->right)
    return "(not enabled)";
  platform::RestoreSymlinkRight(others->right);
  others->right = nullptr;
  return "ok";
}

struct ListWay {
  bool with_attributes = false;
  bool sorted = false;
  // Removed once the first entry is given.
  std::vector<std::u16string> removed;
};

// The entries a listing gives, "|" between them; sorted by their UTF-8
// when only which entries matter, not their order.
std::string ListText(const std::u16string& pattern, const ListWay& way) {
  platform::DirectoryEntry entry;
  platform::Listing* listing = platform::FindFirst(pattern.c_str(), &entry);
  if (!listing)
    return "none";
  for (const std::u16string& path : way.removed)
    by_path::RemoveFile(path.c_str());
  std::vector<std::string> names;
  do {
    names.push_back(fake::Utf8(entry.name));
    if (way.with_attributes)
      names.back() += "=" + HexOf(entry.attributes);
  } while (platform::FindNext(listing, &entry));
  if (!platform::ListedToTheEnd(listing))
    names.push_back("(failed)");
  platform::FindClose(listing);
  if (way.sorted)
    std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : "|") + name;
  return text;
}

// A short name with the hex digits of its hash shown as "h": only their
// place is Windows', not their value.
std::string ShortNameForm(const std::u16string& path) {
  std::string name = fake::Utf8(ShortName(path));
  for (size_t i = 2; i < 6 && i < name.size(); ++i) {
    if (std::isxdigit(static_cast<unsigned char>(name[i])))
      name[i] = 'h';
  }
  return name.empty() ? "-" : name;
}

// A path field with each "<short:PATH>" replaced by that entry's 8.3 name
// on this machine.
std::u16string PathOnMachine(const std::string& field) {
  const std::string kShort = "<short:";
  size_t at = field.find(kShort);
  if (at == std::string::npos)
    return PathOf(field);
  size_t close = field.find('>', at);
  if (close == std::string::npos)
    return std::u16string();
  std::u16string name =
      ShortName(PathOf(field.substr(at + kShort.size(), close - at - kShort.size())));
  if (name.empty())
    return std::u16string();
  return PathOf(field.substr(0, at)) + name +
         PathOnMachine(field.substr(close + 1));
}

// Writes "new" as the run rewrites its files, so that a read shows it.
std::string WriteText(const std::u16string& path, bool create_only) {
  platform::EntryFacts facts;
  platform::File* file =
      by_path::OpenFileForWriting(path.c_str(), create_only, &facts);
  if (!file)
    return "refused";
  bool written = platform::EmptyFile(file) && platform::WriteToFile(file, "new", 3);
  platform::CloseFile(file);
  return written ? "ok" : "not written";
}

// The facts alone: nothing is written.
std::string FactsOfOpened(const std::u16string& path) {
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(path.c_str(), false, &facts);
  if (!file)
    return "refused";
  platform::CloseFile(file);
  return FactsText(facts);
}

// "removing" or "keeping", as a step names what a hold is for.
platform::HoldFor PurposeOf(const std::u16string& text) {
  return text == u"removing" ? platform::HoldFor::kRemoving
                             : platform::HoldFor::kKeeping;
}

// A hold of our own, released at once: whether it is let in, and on what.
std::string HoldText(const std::vector<std::u16string>& a) {
  if (a.size() != 3)
    return "(bad step)";
  platform::ScopedHold held;
  if (!held.Hold(a[0].c_str(), a[1] == u"itself", PurposeOf(a[2])))
    return "refused";
  return FactsText(held.facts());
}

// An entry held through a hold of its folder as found, as the run holds
// what is inside the folders it holds.
std::string HoldInText(const std::vector<std::u16string>& a) {
  if (a.size() != 4)
    return "(bad step)";
  platform::ScopedHold folder;
  platform::ScopedHold held;
  if (!folder.Hold(a[0].c_str(), false, platform::HoldFor::kKeeping))
    return "not held";
  if (!held.HoldChild(folder.get(), a[1], a[2] == u"itself", PurposeOf(a[3])))
    return "refused";
  return FactsText(held.facts());
}

// A folder made through a hold of its folder as found.
std::string MakeFolderInText(const std::vector<std::u16string>& a) {
  if (a.size() != 2)
    return "(bad step)";
  platform::ScopedHold folder;
  platform::ScopedHold made;
  if (!folder.Hold(a[0].c_str(), false, platform::HoldFor::kKeeping))
    return "not held";
  return OkOr(made.MakeFolder(folder.get(), a[1]));
}

// The names a folder lists through its own handle, in the order given.
std::string ListHeldText(const std::vector<std::u16string>& a) {
  if (a.size() != 2)
    return "(bad step)";
  platform::ScopedHold held;
  std::vector<platform::DirectoryEntry> entries;
  if (!held.Hold(a[0].c_str(), true, PurposeOf(a[1])) ||
      !platform::ListHeld(held.get(), &entries))
    return "refused";
  std::string names;
  for (const platform::DirectoryEntry& entry : entries)
    names += (names.empty() ? "" : "|") + fake::Utf8(entry.name);
  return names;
}

// "replace" or "keep", as a step says what a rename does to a name taken.
bool ReplaceOf(const std::u16string& text) { return text == u"replace"; }

// The file opened as the run opens its files, renamed by its handle into
// a hold of FOLDER as found.
std::string RenameFileText(const std::vector<std::u16string>& a) {
  if (a.size() != 4)
    return "(bad step)";
  platform::ScopedHold folder;
  if (!folder.Hold(a[1].c_str(), false, platform::HoldFor::kKeeping))
    return "not held";
  platform::EntryFacts facts;
  platform::File* file =
      by_path::OpenFileForWriting(a[0].c_str(), false, &facts);
  if (!file)
    return "not opened";
  bool renamed = platform::RenameFileInto(file, folder.get(), a[2].c_str(),
                                          ReplaceOf(a[3]));
  platform::CloseFile(file);
  return OkOr(renamed);
}

// The entry held as itself for `purpose`, renamed by its handle into a
// hold of FOLDER as found.
std::string RenameHeldText(const std::vector<std::u16string>& a) {
  if (a.size() != 5)
    return "(bad step)";
  platform::ScopedHold folder;
  platform::ScopedHold held;
  if (!folder.Hold(a[2].c_str(), false, platform::HoldFor::kKeeping) ||
      !held.Hold(a[0].c_str(), true, PurposeOf(a[1])))
    return "not held";
  return OkOr(platform::RenameHeldInto(held.get(), folder.get(), a[3].c_str(),
                                       ReplaceOf(a[4])));
}

// A link made as the fixed path's is: handed out as made, then moved by
// its handle to NAME in the same folder, or taken back by it.
std::string LinkMovedText(const std::vector<std::u16string>& a) {
  if (a.size() != 3)
    return "(bad step)";
  size_t slash = a[0].rfind(u'\\');
  platform::ScopedHold folder;
  if (slash == std::u16string::npos ||
      !folder.Hold(a[0].substr(0, slash).c_str(), false,
                   platform::HoldFor::kKeeping))
    return "not held";
  platform::Held* link = nullptr;
  platform::LinkResult made = platform::MakeDirectoryLink(
      folder.get(), a[0].substr(slash + 1).c_str(), a[1].c_str(), &link);
  if (made != platform::LinkResult::kMade)
    return LinkResultText(made);
  bool moved = platform::RenameHeldInto(link, folder.get(), a[2].c_str(), false);
  if (!moved)
    platform::RemoveHeld(link);
  platform::ReleaseHeld(link);
  return moved ? "moved" : "taken back";
}

// Written and flushed as the run makes its files whole.
std::string FlushText(const std::u16string& path) {
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(path.c_str(), false,
                                                      &facts);
  if (!file)
    return "refused";
  bool flushed = platform::WriteToFile(file, "new", 3) &&
                 platform::FlushFile(file);
  platform::CloseFile(file);
  return OkOr(flushed);
}

// An open for writing given up at once, as the run gives up a file that
// turns out not to be its own.
std::string DiscardText(const std::u16string& path) {
  platform::EntryFacts facts;
  platform::File* file = by_path::OpenFileForWriting(path.c_str(), false,
                                                      &facts);
  if (!file)
    return "refused";
  platform::DiscardFile(file);
  return "ok";
}

// Removing by name as the reset removes: through a hold of the folder.
std::string RemoveChildText(const std::vector<std::u16string>& a) {
  if (a.size() != 2)
    return "(bad step)";
  platform::ScopedHold held;
  if (!held.Hold(a[0].c_str(), true, platform::HoldFor::kKeeping))
    return "not held";
  return OkOr(platform::RemoveChild(held.get(), a[1].c_str()));
}

// Removing as the reset removes: on the handle of the entry itself.
std::string RemoveHeldText(const std::u16string& path) {
  platform::ScopedHold held;
  if (!held.Hold(path.c_str(), true, platform::HoldFor::kRemoving))
    return "refused";
  return OkOr(platform::RemoveHeld(held.get()));
}

// SetHeldAttributes on a hold of the entry itself, kept for `purpose`.
std::string SetHeldText(const std::vector<std::u16string>& a,
                        const std::vector<std::string>& f) {
  if (a.size() != 3)
    return "(bad step)";
  platform::ScopedHold held;
  if (!held.Hold(a[0].c_str(), true, PurposeOf(a[1])))
    return "not held";
  return OkOr(platform::SetHeldAttributes(held.get(), NumberOf(f[2], 16)));
}

// The value read, after checking that the count given is what was copied.
std::string ProfileText(const std::vector<std::string>& f) {
  if (f.size() != 5)
    return "(bad step)";
  std::u16string path = PathOf(f[0]);
  std::string texts[3];
  std::string error;
  for (size_t i = 0; i < 3; ++i) {
    if (!lines::ReadText(f[i + 1], &texts[i], &error))
      return "(bad step: " + error + ")";
  }
  std::u16string section = Utf16Of(texts[0]);
  std::u16string key = Utf16Of(texts[1]);
  std::u16string fallback = Utf16Of(texts[2]);
  uint32_t size = NumberOf(f[4], 10);
  char16_t out[256];
  if (size > 256)
    return "(bad step)";
  std::fill(std::begin(out), std::end(out), u'x');
  uint32_t copied = platform::ReadProfileString(
      section.c_str(), key.c_str(), fallback.c_str(), out, size, path.c_str());
  if (size == 0)
    return copied == 0 && out[0] == u'x' ? "" : "(written with no room)";
  if (copied >= size || out[copied] != 0)
    return "(" + std::to_string(copied) + " units said copied, not ended there)";
  return lines::TextField(fake::Utf8(std::u16string(out, copied)));
}

// The drive list, and the size query's answer checked against it.
std::string DriveRootsText() {
  uint32_t needed = platform::QueryDriveRoots(0, nullptr);
  std::vector<char16_t> buffer(needed + 1, u'x');
  uint32_t filled = platform::QueryDriveRoots(needed, buffer.data());
  if (needed == 0 || filled + 1 != needed || buffer[filled] != 0)
    return "(size " + std::to_string(needed) + ", filled " +
           std::to_string(filled) + ")";
  std::string text;
  for (size_t at = 0; at < filled && buffer[at] != 0;) {
    std::u16string root(buffer.data() + at);
    if (!text.empty())
      text += "|";
    text += fake::Utf8(root);
    at += root.size() + 1;
  }
  return text;
}

// What one step gives on the machine.
std::string Perform(const lines::Line& step, Others* others) {
  const std::string& op = step.fields[0];
  std::vector<std::string> f(step.fields.begin() + 1, step.fields.end() - 1);
  std::vector<std::u16string> a;
  for (const std::string& field : f)
    a.push_back(PathOnMachine(field));
  auto arg = [&](size_t i) { return i < a.size() ? a[i] : std::u16string(); };
  auto p = [&](size_t i) { return i < a.size() ? a[i].c_str() : u""; };
  if (op == "exists") return platform::PathExists(p(0)) ? "yes" : "no";
  if (op == "attributes") {
    std::optional<uint32_t> attributes = AttributesByPath(arg(0));
    return attributes ? HexOf(*attributes) : "none";
  }
  ListWay way;
  way.sorted = op != "list";
  way.with_attributes = op == "list-attributes";
  if (op == "list-removing")
    way.removed.assign(a.begin() + 1, a.end());
  if (op == "list" || op == "list-set" || op == "list-attributes" ||
      op == "list-removing")
    return ListText(p(0), way);
  if (op == "mkdir") return OkOr(MakeDirectoryByPath(arg(0)));
  if (op == "link-in") return LinkResultText(by_path::MakeLinkIn(p(0), p(1)));
  if (op == "link-data") return LinkDataText(p(0), p(1));
  if (op == "enable-link-right") return EnableLinkRightText(others);
  if (op == "restore-link-right") return RestoreLinkRightText(others);
  if (op == "write") return WriteText(p(0), false);
  if (op == "create") return WriteText(p(0), true);
  if (op == "facts") return FactsOfOpened(p(0));
  if (op == "hold") return HoldText(a);
  if (op == "hold-in") return HoldInText(a);
  if (op == "make-folder-in") return MakeFolderInText(a);
  if (op == "remove-held") return RemoveHeldText(p(0));
  if (op == "list-held") return ListHeldText(a);
  if (op == "discard") return DiscardText(arg(0));
  if (op == "rename-file") return RenameFileText(a);
  if (op == "rename-held") return RenameHeldText(a);
  if (op == "link-moved") return LinkMovedText(a);
  if (op == "flush") return FlushText(arg(0));
  if (op == "remove-child") return RemoveChildText(a);
  if (op == "set-held") return SetHeldText(a, f);
  if (op == "copy")
    return OkOr(by_path::CopyToNewFile(
        p(0), p(1), f.size() > 2 ? NumberOf(f[2], 10) : UINT64_MAX));
  if (op == "set-attributes" && f.size() == 2)
    return OkOr(by_path::SetAttributes(
        p(0), NumberOf(f[1], 16)));
  if (op == "rmdir") return OkOr(by_path::RemoveEmptyDirectory(p(0)));
  if (op == "rm") return OkOr(by_path::RemoveFile(p(0)));
  if (op == "move") return OkOr(MoveAsOther(arg(0), arg(1)));
  if (op == "junction") return OkOr(JunctionAsOther(arg(0), arg(1)));
  if (op == "read") {
    std::optional<std::string> content = ReadContent(arg(0));
    return content ? lines::TextField(*content) : "none";
  }
  if (op == "short-name") {
    std::u16string name = ShortName(arg(0));
    return name.empty() ? "-" : fake::Utf8(name);
  }
  if (op == "short-name-form") return ShortNameForm(arg(0));
  if (op == "profile") return ProfileText(f);
  if (op == "drive-roots") return DriveRootsText();
  if (op == "drive-kind")
    return DriveKindText(platform::QueryDriveKind(p(0)));
  return "(unknown operation)";
}

// A failure names the line of the file, so that it is found at once.
std::string Where(const Case& one, const lines::Line& line) {
  return "cases.txt:" + std::to_string(line.number) + ": " + one.name + ": ";
}

}  // namespace

void RunCase(const Case& one, std::vector<std::string>* failures) {
  if (!BeginCase()) {
    failures->push_back("case " + one.name + ": the machine could not be emptied");
    return;
  }
  Others others;
  bool laid = true;
  for (const LayoutLine& layout : one.layout) {
    const lines::Line& line = layout.line;
    if (!Lay(layout, &others)) {
      failures->push_back(Where(one, line) + "could not lay out " + line.directive +
                          " " + (line.fields.empty() ? "" : line.fields[0]));
      laid = false;
      break;
    }
  }
  for (size_t i = 0; laid && i < one.steps.size(); ++i) {
    const lines::Line& step = one.steps[i];
    std::string expected;
    if (!lines::ExpandRepeats(step.fields.back(), &expected))
      expected = "(a repeat out of range)";
    std::string found =
        step.fields.size() < 2 ? "(bad step)" : Perform(step, &others);
    if (found != expected)
      failures->push_back(Where(one, step) + step.fields[0] + " gave \"" +
                          found + "\", Windows gives \"" + expected + "\"");
  }
  for (platform::File* file : others.files)
    platform::CloseFile(file);
  for (platform::Held* held : others.holds)
    platform::ReleaseHeld(held);
  if (others.right)
    platform::RestoreSymlinkRight(others.right);
  EndCase();
}

}  // namespace contract
