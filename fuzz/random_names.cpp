// Names for the folders and files of a random café: the shapes that meet
// the rules of names and paths.

#include "fuzz/random_names.h"

#include <iterator>

namespace fuzzing {

namespace {

// Brackets would make the tree dump's lines ambiguous; nothing else in a
// name matters to the checks.
std::u16string WithoutBrackets(std::u16string name) {
  for (char16_t& c : name) {
    if (c == u'[' || c == u']')
      c = u'(';
  }
  return name;
}

std::u16string ConsumeSurrogateName(FuzzedDataProvider* in) {
  static constexpr char16_t kHalves[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF};
  std::u16string out = ConsumeAscii(in, 4);
  switch (in->ConsumeIntegralInRange(0, 2)) {
    case 0:
      out.push_back(in->PickValueInArray(kHalves));
      break;
    case 1:
      out += u"\xD83D\xDE00";  // a whole pair
      break;
    default:
      out.push_back(0xDC00);
      out.push_back(0xD800);  // halves in the wrong order
      break;
  }
  if (in->ConsumeBool())
    out += ConsumeAscii(in, 4);
  return out;
}

// Names that meet the 259-unit limit of a path somewhere in the run:
// around 231 units the manifest pattern of a game folder stops fitting,
// around 220 a link path or target, and NTFS stops at 255.
std::u16string ConsumeLongName(FuzzedDataProvider* in) {
  static constexpr size_t kLengths[] = {200, 215, 219, 220, 221, 229, 230,
                                        231, 232, 236, 240, 247, 255};
  static constexpr const char16_t* kUnits[] = {u"a", u"游", u"É", u"9"};
  size_t length = in->ConsumeBool()
                      ? in->PickValueInArray(kLengths)
                      : in->ConsumeIntegralInRange<size_t>(100, 260);
  return Repeat(in->PickValueInArray(kUnits), length);
}

// Letters whose case Windows folds, so that different spellings meet.
std::u16string ConsumeFoldingName(FuzzedDataProvider* in) {
  static constexpr const char16_t* kPieces[] = {
      u"é", u"É", u"ς", u"σ", u"Σ", u"ÿ", u"Ÿ", u"я", u"Я", u"ı", u"I", u"i"};
  std::u16string out;
  size_t length = in->ConsumeIntegralInRange<size_t>(1, 4);
  for (size_t i = 0; i < length; ++i)
    out += in->PickValueInArray(kPieces);
  return out;
}

std::u16string ConsumeRawName(FuzzedDataProvider* in) {
  std::u16string out;
  size_t length = in->ConsumeIntegralInRange<size_t>(1, 12);
  for (size_t i = 0; i < length; ++i)
    out.push_back(in->ConsumeIntegral<char16_t>());
  return out;
}

}  // namespace

std::u16string Repeat(std::u16string_view unit, size_t count) {
  std::u16string out;
  for (size_t i = 0; i < count; ++i)
    out += unit;
  return out;
}

std::u16string ConsumeAscii(FuzzedDataProvider* in, size_t max) {
  static constexpr char16_t kAlphabet[] = u"GameAbcXyz0189-_ .~()";
  std::u16string out;
  size_t length = in->ConsumeIntegralInRange<size_t>(1, max);
  for (size_t i = 0; i < length; ++i)
    out.push_back(kAlphabet[in->ConsumeIntegralInRange<size_t>(
        0, std::size(kAlphabet) - 2)]);
  return out;
}

std::u16string ConsumeChinese(FuzzedDataProvider* in) {
  static constexpr char16_t kHan[] = u"游戏平台中文网吧库目录影射下载";
  std::u16string out;
  size_t length = in->ConsumeIntegralInRange<size_t>(1, 8);
  for (size_t i = 0; i < length; ++i)
    out.push_back(
        kHan[in->ConsumeIntegralInRange<size_t>(0, std::size(kHan) - 2)]);
  if (in->ConsumeBool())
    out += ConsumeAscii(in, 4);
  return out;
}

std::u16string ConsumeSteamLikeName(FuzzedDataProvider* in) {
  static constexpr const char16_t* kSpellings[] = {u"Steam平台", u"STEAM平台",
                                                   u"steam平台", u"sTeAm平台"};
  std::u16string out = in->PickValueInArray(kSpellings);
  if (in->ConsumeBool())
    out += ConsumeAscii(in, 6);
  return out;
}

std::u16string ConsumeName(FuzzedDataProvider* in) {
  std::u16string name;
  switch (in->ConsumeIntegralInRange(0, 9)) {
    case 0:
    case 1:
    case 2:
      name = ConsumeAscii(in, 10);
      break;
    case 3:
      name = ConsumeChinese(in);
      break;
    case 4:
      name = ConsumeSteamLikeName(in);
      break;
    case 5:
      name = ConsumeSurrogateName(in);
      break;
    case 6:
      name = ConsumeLongName(in);
      break;
    case 7:
      name = ConsumeFoldingName(in);
      break;
    default:
      name = ConsumeRawName(in);
      break;
  }
  return WithoutBrackets(name);
}

}  // namespace fuzzing
