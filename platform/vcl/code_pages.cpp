#include "vcl/code_pages.h"

#include <unicode/ucnv.h>
#include <unicode/uchar.h>
#include <unicode/ucsdet.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "rtl/text.h"
#include "vcl/dfm_encoding.h"

namespace {

struct TCodePageName {
  int CodePage;
  const char* Converter;  // ICU's name
};

// Also the list of what IsWindowsCodePage accepts. Each code page that CodePageOfCharset or
// GuessWindowsCodePage can return needs a row here, or converting with it finds no converter.
constexpr TCodePageName kCodePages[] = {
    {874, "windows-874"},   {932, "windows-31j"},   {936, "windows-936"},   {949, "windows-949"},
    {950, "windows-950"},   {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"},
    {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"},
    {1257, "windows-1257"}, {1258, "windows-1258"},
};

const char* ConverterName(int codePage) {
  for (const TCodePageName& c : kCodePages)
    if (c.CodePage == codePage) return c.Converter;
  return nullptr;
}

struct TCloseConverter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using TConverter = std::unique_ptr<UConverter, TCloseConverter>;

TConverter Open(int codePage) {
  const char* name = ConverterName(codePage);
  if (name == nullptr) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  TConverter c(ucnv_open(name, &status));
  // ICU warnings count as success here; only real errors give null, the same answer as for a
  // number not in the table.
  return U_SUCCESS(status) ? std::move(c) : nullptr;
}

void AppendCodePoint(std::string& out, UChar32 cp) {
  char buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, cp, error);
  // U8_APPEND reports an error for a lone surrogate, which has no UTF-8 form, so it is dropped and
  // the text around it kept.
  if (!error) out.append(buf, static_cast<size_t>(n));
}

}  // namespace

bool IsWindowsCodePage(int codePage) { return ConverterName(codePage) != nullptr; }

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  TConverter c = codePage == 1252 ? nullptr : Open(codePage);
  if (!c) return AnsiToUtf8(bytes);
  UErrorCode status = U_ZERO_ERROR;
  // Undefined sequences become U+FFFD (ICU's default substitution for Unicode output).
  std::vector<UChar> units(bytes.size() * 2 + 1);
  // The spare unit in the buffer leaves room for the terminator and keeps the buffer from being
  // empty for empty input.
  int32_t n = ucnv_toUChars(c.get(), units.data(), static_cast<int32_t>(units.size()), bytes.data(),
                            static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return AnsiToUtf8(bytes);
  // A single-byte converter substitutes U+001A (SUB) for a byte its code page leaves
  // undefined: a control character no reader of a form takes back. U+FFFD says the same
  // and reads back as itself.
  const bool hadSub = bytes.find('\x1A') != std::string_view::npos;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (int32_t i = 0; i < n;) {
    UChar32 cp;
    // Joins a surrogate pair into one code point, so that it becomes a single four-byte UTF-8
    // sequence and not two broken ones.
    U16_NEXT(units.data(), i, n, cp);
    // Once the input holds a 0x1A byte of its own, real and substituted ones cannot be told apart,
    // so all of them stay as they are.
    AppendCodePoint(out, cp == 0x1A && !hadSub ? 0xFFFD : cp);
  }
  return out;
}

bool Utf8ToCodePage(std::string_view utf8, int codePage, std::string& out) {
  if (codePage == 1252) return Utf8ToAnsi(utf8, out);
  TConverter c = Open(codePage);
  if (!c) return false;
  UErrorCode status = U_ZERO_ERROR;
  // A character with no bytes in the code page is an error, not a '?'.
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  std::vector<UChar> units;
  // UTF-8 never needs fewer bytes than UTF-16 needs units (one byte gives one unit, four bytes
  // give two), so the vector does not grow in the loop.
  units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    UChar32 cp;
    int32_t at = static_cast<int32_t>(i);
    U8_NEXT(utf8.data(), at, static_cast<int32_t>(utf8.size()), cp);
    // U8_NEXT gives a negative value for malformed UTF-8; the whole conversion is refused instead
    // of losing a character.
    if (cp < 0) return false;
    i = static_cast<size_t>(at);
    if (cp <= 0xFFFF) {
      units.push_back(static_cast<UChar>(cp));
    } else {
      // U+1F600, for example, becomes the two units D83D and DE00.
      units.push_back(U16_LEAD(cp));
      units.push_back(U16_TRAIL(cp));
    }
  }
  std::vector<char> bytes(units.size() * 4 + 4);
  int32_t n = ucnv_fromUChars(c.get(), bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                              static_cast<int32_t>(units.size()), &status);
  // Also catches a failure to set the callback: ICU calls do nothing when handed a status that
  // already holds an error.
  if (U_FAILURE(status)) return false;
  // On this path out is written only after the whole text has converted, so a failed call leaves
  // the caller's string alone.
  out.assign(bytes.data(), static_cast<size_t>(n));
  return true;
}

// Charsets without a row, such as 1 (DEFAULT_CHARSET) or 2 (SYMBOL_CHARSET), give 0, so a caller
// must test for that before converting.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;    // ANSI_CHARSET
    case 128: return 932;   // SHIFTJIS_CHARSET
    case 129: return 949;   // HANGEUL_CHARSET
    case 134: return 936;   // GB2312_CHARSET
    case 136: return 950;   // CHINESEBIG5_CHARSET
    case 161: return 1253;  // GREEK_CHARSET
    case 162: return 1254;  // TURKISH_CHARSET
    case 163: return 1258;  // VIETNAMESE_CHARSET
    case 177: return 1255;  // HEBREW_CHARSET
    case 178: return 1256;  // ARABIC_CHARSET
    case 186: return 1257;  // BALTIC_CHARSET
    case 204: return 1251;  // RUSSIAN_CHARSET
    case 222: return 874;   // THAI_CHARSET
    case 238: return 1250;  // EASTEUROPE_CHARSET
    default: return 0;
  }
}

int CharsetOfName(std::string_view name) {
  static const struct {
    const char* Name;
    int Value;
  } kNames[] = {
      {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
      {"MAC_CHARSET", 77},          {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
      {"JOHAB_CHARSET", 130},       {"GB2312_CHARSET", 134},   {"CHINESEBIG5_CHARSET", 136},
      {"GREEK_CHARSET", 161},       {"TURKISH_CHARSET", 162},  {"VIETNAMESE_CHARSET", 163},
      {"HEBREW_CHARSET", 177},      {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},
      {"RUSSIAN_CHARSET", 204},     {"THAI_CHARSET", 222},     {"EASTEUROPE_CHARSET", 238},
      {"OEM_CHARSET", 255},
  };
  for (const auto& n : kNames)
    if (SameText(name, n.Name)) return n.Value;
  // Not 0, because 0 is the value of ANSI_CHARSET.
  return -1;
}

namespace {

// Whether the code page has a character for every byte sequence: the text reads and
// writes back as the same bytes.
bool DefinesAll(std::string_view bytes, int codePage) {
  std::string back;
  return Utf8ToCodePage(CodePageToUtf8(bytes, codePage), codePage, back) && back == bytes;
}

bool IsDoubleByte(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

bool IsLeadByte(unsigned char b, int codePage) {
  if (codePage == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

// How a text's non-ASCII characters read in a code page, in bytes: a byte of a character
// that is plainly what such text holds counts 1, one of a character no form would hold
// (a user-defined or half-width character, a C1 control, an impossible word) counts -2,
// and the rest nothing. Forms are small: a handful of words must be enough, where a
// statistical detector needs far more text.
struct TScore {
  int Value = 0;
  void Good(int bytes) { Value += bytes; }
  void Bad(int bytes) { Value -= 2 * bytes; }
};

// A double-byte character by its bytes: the common characters of each code page (the
// first level of hanzi, kanji, the hangul syllables, kana) are plausible; the user-defined
// areas and half-width katakana (which a form of that machine hardly ever holds) are not.
void ScoreDoubleByte(unsigned char lead, unsigned char trail, int codePage, TScore& score) {
  const bool high = trail >= 0xA1;
  switch (codePage) {
    case 936:
      if (lead >= 0xB0 && lead <= 0xD7 && high) score.Good(2);
      else if (((lead >= 0xAA && lead <= 0xAF) || lead >= 0xF8) && high) score.Bad(2);
      break;
    case 950:
      if ((lead >= 0xA4 && lead < 0xC6) || (lead == 0xC6 && trail <= 0x7E)) score.Good(2);
      else if (lead < 0xA1 || lead >= 0xFA) score.Bad(2);
      break;
    case 932:
      if (lead == 0x82 || lead == 0x83 || (lead >= 0x88 && lead <= 0x97) || (lead == 0x98 && trail <= 0x72))
        score.Good(2);
      else if (lead >= 0xF0 && lead <= 0xF9) score.Bad(2);
      break;
    case 949:
      if (lead >= 0xB0 && lead <= 0xC8 && high) score.Good(2);
      else if ((lead == 0xC9 || lead == 0xFE) && high) score.Bad(2);
      break;
  }
}

void ScoreDoubleByteText(std::string_view bytes, int codePage, TScore& score) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) continue;
    if (IsLeadByte(b, codePage) && i + 1 < bytes.size()) {
      ScoreDoubleByte(b, static_cast<unsigned char>(bytes[i + 1]), codePage, score);
      ++i;
    } else if (codePage == 932 && b >= 0xA1 && b <= 0xDF) {
      score.Bad(1);  // half-width katakana
    }
  }
}

bool IsWordChar(UChar32 c) {
  return u_isalpha(c) || u_getCombiningClass(c) != 0 || u_charType(c) == U_NON_SPACING_MARK;
}

// A word of a single-byte code page (letters, with their marks) holding a non-ASCII letter
// is plausible when its letters are of one script, in one of the usual forms of letter
// case (lower, UPPER, Capitalized), starting with a letter and, in Latin script, not made
// of accented letters alone (every language written so has plain letters in its words: a
// run of accented ones is text of another code page). One letter alone, or repeated
// ("´´" read as Cyrillic), says nothing.
void ScoreWord(const std::vector<UChar32>& word, TScore& score) {
  int nonAscii = 0, ascii = 0, upper = 0, lower = 0;
  bool oneLetter = true;  // one letter, or one letter repeated
  bool upperAfterLower = false, badChar = false;
  UScriptCode script = USCRIPT_COMMON;
  bool mixed = false;
  for (size_t i = 0; i < word.size(); ++i) {
    UChar32 c = word[i];
    oneLetter &= c == word[0];
    if (c < 0x80) ++ascii;
    else ++nonAscii;
    if (u_charType(c) == U_NON_SPACING_MARK) {
      if (i == 0) badChar = true;  // a mark with no letter to go on
      continue;
    }
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(c, &status);
    if (s != USCRIPT_COMMON && s != USCRIPT_INHERITED) {
      if (script == USCRIPT_COMMON) script = s;
      else if (s != script) mixed = true;
    }
    if (u_isupper(c)) {
      if (lower > 0) upperAfterLower = true;
      ++upper;
    } else if (u_islower(c)) {
      ++lower;
    }
    // The Greek final sigma ends a word.
    if (c == 0x03C2 && i + 1 < word.size()) badChar = true;
  }
  if (nonAscii == 0) return;
  const bool upperInside = upperAfterLower || (upper > 1 && lower > 0);
  const bool accentedOnly = script == USCRIPT_LATIN && ascii == 0 && word.size() > 1;
  if (mixed || badChar || upperInside || accentedOnly) score.Bad(nonAscii);
  else if (!oneLetter) score.Good(nonAscii);
}

void ScoreSingleByteText(std::string_view bytes, int codePage, TScore& score) {
  std::string utf8 = CodePageToUtf8(bytes, codePage);
  std::vector<UChar32> word;
  auto endWord = [&] {
    if (!word.empty()) ScoreWord(word, score);
    word.clear();
  };
  for (int32_t i = 0, n = static_cast<int32_t>(utf8.size()); i < n;) {
    UChar32 c;
    U8_NEXT(utf8.data(), i, n, c);
    if (c >= 0 && IsWordChar(c)) {
      word.push_back(c);
      continue;
    }
    endWord();
    // C1 controls, private use and unassigned characters are no text of a form, nor are
    // the symbols of the upper half that are only ever seen in text of another code page
    // (¤ ¦ ¨ ¬ ¯ ¶ ¸: a Chinese word read as Windows-1252 is "È·¶¨").
    static constexpr std::u32string_view kStray = U"\u00A4\u00A6\u00A8\u00AC\u00AF\u00B6\u00B8";
    if (c < 0 || (c >= 0x80 && (u_charType(c) == U_CONTROL_CHAR || u_charType(c) == U_PRIVATE_USE_CHAR ||
                                u_charType(c) == U_UNASSIGNED || c == 0xFFFD ||
                                kStray.find(static_cast<char32_t>(c)) != std::u32string_view::npos)))
      score.Bad(1);
  }
  endWord();
}

// ICU's names for what it detects, as the Windows code page each stands for.
int CodePageOfDetected(const char* name) {
  static const struct {
    const char* Detected;
    int CodePage;
  } kDetected[] = {
      {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252}, {"windows-1253", 1253},
      {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256}, {"ISO-8859-1", 1252},
      {"ISO-8859-2", 1250},   {"ISO-8859-7", 1253},   {"ISO-8859-8", 1255},   {"ISO-8859-9", 1254},
      {"GB18030", 936},       {"Shift_JIS", 932},     {"Big5", 950},          {"EUC-KR", 949},
  };
  for (const auto& d : kDetected)
    if (std::strcmp(name, d.Detected) == 0) return d.CodePage;
  return 0;
}

// ICU's confidence (0 to 100) in each code page for the bytes. Its detector needs
// hundreds of characters to tell code pages apart; on less it says 10 for each.
std::map<int, int> DetectorConfidence(std::string_view bytes) {
  std::map<int, int> out;
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  if (U_FAILURE(status)) return out;
  ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  int32_t found = 0;
  const UCharsetMatch** matches = U_SUCCESS(status) ? ucsdet_detectAll(detector, &found, &status) : nullptr;
  for (int32_t i = 0; matches != nullptr && U_SUCCESS(status) && i < found; ++i) {
    const char* name = ucsdet_getName(matches[i], &status);
    int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || name == nullptr) break;
    if (int codePage = CodePageOfDetected(name)) out[codePage] = std::max(out[codePage], static_cast<int>(confidence));
  }
  ucsdet_close(detector);
  return out;
}

}  // namespace

int GuessWindowsCodePage(std::string_view bytes, int preferred) {
  // In the order a tie is settled: the code pages of the most forms first.
  static constexpr int kByLikelihood[] = {1252, 1251, 1250, 936, 950, 932, 949,
                                          1253, 1254, 1257, 1255, 1256, 874, 1258};
  // The first 32 KB of a form's 8-bit text (cut after a whole line) say as much as all of
  // it, and a megabyte of captions is read in each code page in no time; the code page
  // chosen must still define all of it.
  std::string_view sample = bytes;
  if (constexpr size_t kSample = 32 * 1024; bytes.size() > kSample)
    if (size_t cut = bytes.rfind('\n', kSample); cut != std::string_view::npos) sample = bytes.substr(0, cut + 1);
  const std::map<int, int> detected = DetectorConfidence(sample);
  const bool enoughForDetector =
      std::count_if(sample.begin(), sample.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) >= 64;
  struct TCandidate {
    int CodePage, Total, Characters;
  };
  std::vector<TCandidate> candidates;
  for (int codePage : kByLikelihood) {
    // A code page that does not define the bytes is no fit (one byte alone looks like
    // the lead byte of a two-byte code page).
    if (!DefinesAll(sample, codePage)) continue;
    TScore score;
    if (IsDoubleByte(codePage)) ScoreDoubleByteText(sample, codePage, score);
    else ScoreSingleByteText(sample, codePage, score);
    // On enough text the detector's confidence settles what the characters leave open
    // (the Latin code pages, Chinese against Korean); on less it is noise (92 for
    // Windows-1250 on "3½-Diskette"), and the order above settles it.
    auto it = detected.find(codePage);
    const int confidence = it == detected.end() || !enoughForDetector ? 0 : it->second;
    candidates.push_back({codePage, 1000 * score.Value + confidence, score.Value});
  }
  // Best first; a tie keeps the order above.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TCandidate& a, const TCandidate& b) { return a.Total > b.Total; });
  auto definesAll = [&](const TCandidate& c) { return sample.size() == bytes.size() || DefinesAll(bytes, c.CodePage); };
  auto best = std::find_if(candidates.begin(), candidates.end(), definesAll);
  if (best == candidates.end()) return 0;
  // The preferred code page stands unless its reading is plainly wrong and another's is not.
  auto preferredOne = std::find_if(candidates.begin(), candidates.end(),
                                   [&](const TCandidate& c) { return c.CodePage == preferred; });
  if (preferredOne != candidates.end() && (preferredOne->Characters >= 0 || best->Characters <= 0) &&
      definesAll(*preferredOne))
    return preferred;
  // Nothing plainly fits: no guess.
  return best->Characters > 0 ? best->CodePage : 0;
}
