#include "platform/own_file.h"

namespace platform {

namespace {

constexpr uint32_t kKeptAttributes = kAttributeReadOnly | kAttributeHidden |
                                     kAttributeSystem | kAttributeDirectory |
                                     kAttributeReparsePoint;

std::u16string_view LastComponent(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsOwnFileFacts(const EntryFacts& facts, const EntryFacts& parent,
                    std::u16string_view name) {
  return (facts.attributes & kKeptAttributes) == 0 && facts.names == 1 &&
         IsNamedInside(facts, parent, name);
}

File* OpenOwnFile(const HeldFolder& folder, const PathBuffer& path,
                  bool create_only) {
  std::u16string_view name = LastComponent(path.view());
  PathBuffer expected;
  if (!folder.held() || path.empty() || !expected.Assign(folder.path().view()) ||
      !expected.Join(name) || expected.view() != path.view())
    return nullptr;
  PathBuffer own_name;
  own_name.Assign(name);
  EntryFacts facts;
  File* file =
      OpenFileForWriting(folder.inside(), own_name.c_str(), create_only, &facts);
  if (!file)
    return nullptr;
  // A file that was there keeps its content until it is known to be ours;
  // one this open made, and then found not to be ours, goes again.
  if (!IsOwnFileFacts(facts, folder.leads_to(), name)) {
    DiscardFile(file);
    return nullptr;
  }
  if (!create_only && !EmptyFile(file)) {
    CloseFile(file);
    return nullptr;
  }
  return file;
}

}  // namespace platform
