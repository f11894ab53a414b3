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

bool NameInFolder(const HeldFolder& folder, const PathBuffer& path,
                  PathBuffer* name) {
  std::u16string_view last = LastComponent(path.view());
  PathBuffer expected;
  return folder.held() && !path.empty() &&
         expected.Assign(folder.path().view()) && expected.Join(last) &&
         expected.view() == path.view() && name->Assign(last);
}

File* OpenOwnFile(const HeldFolder& folder, const PathBuffer& path,
                  bool create_only) {
  PathBuffer own_name;
  if (!NameInFolder(folder, path, &own_name))
    return nullptr;
  std::u16string_view name = own_name.view();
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
