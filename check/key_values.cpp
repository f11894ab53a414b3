#include "check/key_values.h"

#include <cstdint>

#include "base/text_compare.h"

namespace {

// One code point of `bytes` at `*at`, shortest form and no surrogate;
// false for anything else.
bool DecodeUtf8(std::string_view bytes, size_t* at, uint32_t* out) {
  auto unit = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  uint8_t lead = unit(*at);
  size_t length = lead < 0x80   ? 1
                  : lead < 0xC2 ? 0
                  : lead < 0xE0 ? 2
                  : lead < 0xF0 ? 3
                  : lead < 0xF5 ? 4
                                : 0;
  if (length == 0 || *at + length > bytes.size())
    return false;
  uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((unit(*at + i) & 0xC0) != 0x80)
      return false;
    code = (code << 6) | (unit(*at + i) & 0x3Fu);
  }
  constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF))
    return false;
  *at += length;
  *out = code;
  return true;
}

bool ToUtf16(std::string_view bytes, std::u16string* out) {
  if (bytes.starts_with("\xEF\xBB\xBF"))
    bytes.remove_prefix(3);
  for (size_t at = 0; at < bytes.size();) {
    uint32_t code = 0;
    if (!DecodeUtf8(bytes, &at, &code) || code == 0)
      return false;
    if (code < 0x10000) {
      out->push_back(static_cast<char16_t>(code));
    } else {
      code -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
  }
  return true;
}

enum class TokenKind { kEnd, kText, kOpen, kClose };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::u16string text;
};

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' ||
         c == u'\f';
}

class Tokens {
 public:
  explicit Tokens(std::u16string_view text) : text_(text) {}
  // The next token; false for a quote left open.
  bool Next(Token* token);

 private:
  void SkipBlanksAndComments();
  bool ReadQuoted(Token* token);
  void ReadBare(Token* token);

  std::u16string_view text_;
  size_t at_ = 0;
};

void Tokens::SkipBlanksAndComments() {
  while (at_ < text_.size()) {
    if (IsBlank(text_[at_])) {
      ++at_;
    } else if (text_.substr(at_).starts_with(u"//")) {
      size_t end = text_.find(u'\n', at_);
      at_ = end == std::u16string_view::npos ? text_.size() : end + 1;
    } else {
      return;
    }
  }
}

char16_t Escaped(char16_t c) {
  switch (c) {
    case u'n':
      return u'\n';
    case u't':
      return u'\t';
    default:
      return c;
  }
}

// A backslash before n, t, \ or " stands for that character; before
// anything else it stands for itself.
bool Tokens::ReadQuoted(Token* token) {
  token->kind = TokenKind::kText;
  for (++at_; at_ < text_.size(); ++at_) {
    char16_t c = text_[at_];
    if (c == u'"') {
      ++at_;
      return true;
    }
    char16_t next = at_ + 1 < text_.size() ? text_[at_ + 1] : 0;
    if (c == u'\\' &&
        (next == u'n' || next == u't' || next == u'\\' || next == u'"')) {
      token->text.push_back(Escaped(next));
      ++at_;
    } else {
      token->text.push_back(c);
    }
  }
  return false;
}

void Tokens::ReadBare(Token* token) {
  token->kind = TokenKind::kText;
  while (at_ < text_.size() && !IsBlank(text_[at_]) && text_[at_] != u'"' &&
         text_[at_] != u'{' && text_[at_] != u'}')
    token->text.push_back(text_[at_++]);
}

bool Tokens::Next(Token* token) {
  *token = Token();
  SkipBlanksAndComments();
  if (at_ == text_.size())
    return true;
  char16_t c = text_[at_];
  if (c == u'{' || c == u'}') {
    token->kind = c == u'{' ? TokenKind::kOpen : TokenKind::kClose;
    ++at_;
    return true;
  }
  if (c == u'"')
    return ReadQuoted(token);
  ReadBare(token);
  return true;
}

// Reads entries up to the closing brace of the block at `depth` (depth 0:
// up to the end of the text).
KeyValuesError ReadEntries(Tokens* tokens, int depth,
                           std::vector<KeyValue>* out) {
  for (;;) {
    Token key;
    if (!tokens->Next(&key))
      return KeyValuesError::kUnclosedQuote;
    if (key.kind == TokenKind::kEnd)
      return depth == 0 ? KeyValuesError::kNone
                        : KeyValuesError::kUnclosedBlock;
    if (key.kind == TokenKind::kClose)
      return depth == 0 ? KeyValuesError::kStrayClose : KeyValuesError::kNone;
    if (key.kind == TokenKind::kOpen)
      return KeyValuesError::kMissingValue;
    Token value;
    if (!tokens->Next(&value))
      return KeyValuesError::kUnclosedQuote;
    KeyValue entry;
    entry.key = std::move(key.text);
    if (value.kind == TokenKind::kText) {
      entry.value = std::move(value.text);
    } else if (value.kind == TokenKind::kOpen) {
      if (depth + 1 > kMaxKeyValuesDepth)
        return KeyValuesError::kTooDeep;
      entry.block = true;
      KeyValuesError inner = ReadEntries(tokens, depth + 1, &entry.children);
      if (inner != KeyValuesError::kNone)
        return inner;
    } else {
      return KeyValuesError::kMissingValue;
    }
    out->push_back(std::move(entry));
  }
}

}  // namespace

KeyValuesError ReadKeyValues(std::string_view bytes,
                             std::vector<KeyValue>* out) {
  out->clear();
  if (bytes.size() > kMaxKeyValuesBytes)
    return KeyValuesError::kTooLarge;
  std::u16string text;
  if (!ToUtf16(bytes, &text))
    return KeyValuesError::kNotText;
  Tokens tokens(text);
  KeyValuesError error = ReadEntries(&tokens, 0, out);
  if (error != KeyValuesError::kNone)
    out->clear();
  return error;
}

const std::u16string* FindValue(
    const std::vector<KeyValue>& entries,
    std::initializer_list<std::u16string_view> keys) {
  const std::vector<KeyValue>* level = &entries;
  const KeyValue* found = nullptr;
  for (std::u16string_view key : keys) {
    if (level == nullptr)
      return nullptr;
    found = nullptr;
    for (const KeyValue& entry : *level) {
      if (EqualsIgnoreCase(entry.key, key)) {
        found = &entry;
        break;
      }
    }
    if (found == nullptr)
      return nullptr;
    level = found->block ? &found->children : nullptr;
  }
  return found && !found->block ? &found->value : nullptr;
}

std::u16string_view DescribeKeyValuesError(KeyValuesError error) {
  switch (error) {
    case KeyValuesError::kNone:
      return u"读懂了";
    case KeyValuesError::kTooLarge:
      return u"文件超过 1 MiB";
    case KeyValuesError::kNotText:
      return u"不是 UTF-8 文本（是二进制文件，或编码不对）";
    case KeyValuesError::kUnclosedQuote:
      return u"有一个引号没有配对";
    case KeyValuesError::kUnclosedBlock:
      return u"有一个 { 没有配对的 }（文件不完整）";
    case KeyValuesError::kStrayClose:
      return u"有一个多余的 }";
    case KeyValuesError::kMissingValue:
      return u"有一个键后面没有值";
    case KeyValuesError::kTooDeep:
      return u"嵌套太深";
  }
  return u"";
}
