// Fuzzes the reader of the client's key-value text: whatever it is
// given, it either refuses with a reason and gives nothing, or gives a
// tree that, written back in its plainest form, reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/key_values.h"
#include "fuzz/fuzz_check.h"
#include "tests/fake/test_text.h"

namespace {

using fuzzing::Check;

constexpr char kRefusalGivesNothing[] =
    "a refused text gives no entries at all";
constexpr char kRoundTrip[] =
    "an accepted tree, written back quoted, reads back the same";
constexpr char kLimits[] =
    "an accepted tree keeps the depth and holds no NUL or half pair";
constexpr char kFind[] = "FindValue finds what a walk of the tree finds";

// Quoted with the escapes the reader takes: what it read comes back.
std::string Quote(std::u16string_view text) {
  std::u16string escaped;
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"')
      escaped += u'\\';
    escaped += c;
  }
  return "\"" + fake::Utf8(escaped) + "\"";
}

// Each entry on lines of its own, blocks indented by depth.
std::string Written(const std::vector<KeyValue>& entries, int depth) {
  std::string out;
  for (const KeyValue& entry : entries) {
    out += std::string(static_cast<size_t>(depth), '\t') + Quote(entry.key);
    if (entry.block)
      out += "\n" + std::string(static_cast<size_t>(depth), '\t') + "{\n" +
             Written(entry.children, depth + 1) +
             std::string(static_cast<size_t>(depth), '\t') + "}\n";
    else
      out += "\t\t" + Quote(entry.value) + "\n";
  }
  return out;
}

bool Sound(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    bool high = c >= 0xD800 && c <= 0xDBFF;
    bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (c == 0 || low)
      return false;
    if (high &&
        (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF))
      return false;
    if (high)
      ++i;
  }
  return true;
}

bool WithinLimits(const std::vector<KeyValue>& entries, int depth) {
  for (const KeyValue& entry : entries) {
    if (!Sound(entry.key) || !Sound(entry.value) ||
        (entry.block && (!entry.value.empty() || depth >= kMaxKeyValuesDepth ||
                         !WithinLimits(entry.children, depth + 1))) ||
        (!entry.block && !entry.children.empty()))
      return false;
  }
  return true;
}

const std::u16string* Find(const std::vector<KeyValue>& entries,
                           const std::vector<std::u16string>& keys) {
  switch (keys.size()) {
    case 1:
      return FindValue(entries, {keys[0]});
    case 2:
      return FindValue(entries, {keys[0], keys[1]});
    default:
      return FindValue(entries, {keys[0], keys[1], keys[2]});
  }
}

// Down the first entry of each level, at most three keys: the first
// entry is the first to match its own key, so FindValue gives the pair
// the walk ends at, and nothing when it ends at a block.
void CheckFind(const std::vector<KeyValue>& entries) {
  std::vector<std::u16string> keys;
  const std::vector<KeyValue>* level = &entries;
  const KeyValue* last = nullptr;
  while (!level->empty() && keys.size() < 3) {
    last = &level->front();
    keys.push_back(last->key);
    if (!last->block)
      break;
    level = &last->children;
  }
  if (last == nullptr)
    return;
  const std::u16string* found = Find(entries, keys);
  Check(last->block ? found == nullptr : found == &last->value, kFind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<KeyValue> entries;
  KeyValuesError error = ReadKeyValues(bytes, &entries);
  if (error != KeyValuesError::kNone) {
    Check(entries.empty(), kRefusalGivesNothing);
    return 0;
  }
  Check(WithinLimits(entries, 0), kLimits);
  std::vector<KeyValue> again;
  Check(ReadKeyValues(Written(entries, 0), &again) == KeyValuesError::kNone &&
            again == entries,
        kRoundTrip);
  CheckFind(entries);
  return 0;
}
