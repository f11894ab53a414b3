#include "guard/own_file.h"

#include "guard/attributes.h"

namespace guard {

namespace {

std::u16string_view LastComponent(std::u16string_view path) {
  size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsOwnFileFacts(const platform::EntryFacts& facts,
                    const platform::EntryFacts& parent,
                    std::u16string_view name) {
  return IsPlainFile(facts.attributes) &&
         !HasKeptAttributes(facts.attributes) && facts.names == 1 &&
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

platform::ScopedFile OpenOwnFile(const HeldFolder& folder,
                                 const PathBuffer& path, bool create_only) {
  PathBuffer own_name;
  if (!NameInFolder(folder, path, &own_name))
    return {};
  std::u16string_view name = own_name.view();
  platform::EntryFacts facts;
  platform::ScopedFile file(platform::OpenFileForWriting(
      folder.inside(), own_name.c_str(), create_only, &facts));
  if (!file.valid())
    return {};
  // A file that was there keeps its content until it is known to be ours;
  // one this open made, and then found not to be ours, goes again.
  if (!IsOwnFileFacts(facts, folder.leads_to(), name)) {
    platform::DiscardFile(file.Release());
    return {};
  }
  if (!create_only && !platform::EmptyFile(file.get()))
    return {};
  return file;
}

}  // namespace guard
