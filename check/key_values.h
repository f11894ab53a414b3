// A reader of the Steam client's text key-value format, as its manifests
// (*.acf) and libraryfolders.vdf are written: "key" "value" pairs and
// "key" { ... } blocks, keys and values quoted (with the escapes \n, \t,
// \\ and \") or bare words, and // comments to the end of a line. The
// text is UTF-8, a byte-order mark allowed. Bad input is refused with a
// reason, never half read.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Larger texts are refused unread: a manifest is a few KB, and the run
// copies none larger than this.
constexpr size_t kMaxKeyValuesBytes = 1024 * 1024;
// Deeper nesting is refused: the client's files nest four or five deep.
constexpr int kMaxKeyValuesDepth = 32;

struct KeyValue {
  std::u16string key;
  // A block has children and no value; a pair a value and no children.
  bool block = false;
  std::u16string value;
  std::vector<KeyValue> children;

  bool operator==(const KeyValue&) const = default;
};

enum class KeyValuesError {
  kNone,
  kTooLarge,
  // Not UTF-8, or a NUL in it: a binary file.
  kNotText,
  // A quoted text without its closing quote.
  kUnclosedQuote,
  // A block without its closing brace.
  kUnclosedBlock,
  // A closing brace with no block open.
  kStrayClose,
  // A key with no value or block after it, or a brace where a key belongs.
  kMissingValue,
  kTooDeep,
};

// Reads `bytes` into `out`, the top-level entries in order; on any error
// `out` is left empty.
KeyValuesError ReadKeyValues(std::string_view bytes,
                             std::vector<KeyValue>* out);

// The value at the end of `keys`: each key found among the entries of the
// block before it (the first one among `entries`), without regard to
// case, as the client finds them; nullptr when any is missing or the last
// is a block.
const std::u16string* FindValue(
    const std::vector<KeyValue>& entries,
    std::initializer_list<std::u16string_view> keys);

// What a refusal means, in the report's words.
std::u16string_view DescribeKeyValuesError(KeyValuesError error);
