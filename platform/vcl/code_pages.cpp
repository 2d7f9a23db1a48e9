#include "vcl/code_pages.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <cstring>
#include <memory>
#include <vector>

#include "rtl/text.h"
#include "vcl/dfm_encoding.h"

namespace {

struct TCodePageName {
  int CodePage;
  const char* Converter;  // ICU's name
};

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
  return U_SUCCESS(status) ? std::move(c) : nullptr;
}

void AppendCodePoint(std::string& out, UChar32 cp) {
  char buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, cp, error);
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
    U16_NEXT(units.data(), i, n, cp);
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
  units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    UChar32 cp;
    int32_t at = static_cast<int32_t>(i);
    U8_NEXT(utf8.data(), at, static_cast<int32_t>(utf8.size()), cp);
    if (cp < 0) return false;
    i = static_cast<size_t>(at);
    if (cp <= 0xFFFF) {
      units.push_back(static_cast<UChar>(cp));
    } else {
      units.push_back(U16_LEAD(cp));
      units.push_back(U16_TRAIL(cp));
    }
  }
  std::vector<char> bytes(units.size() * 4 + 4);
  int32_t n = ucnv_fromUChars(c.get(), bytes.data(), static_cast<int32_t>(bytes.size()), units.data(),
                              static_cast<int32_t>(units.size()), &status);
  if (U_FAILURE(status)) return false;
  out.assign(bytes.data(), static_cast<size_t>(n));
  return true;
}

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
  return -1;
}

namespace {

// Whether the code page has a character for every byte sequence: the text reads and
// writes back as the same bytes.
bool DefinesAll(std::string_view bytes, int codePage) {
  std::string back;
  return Utf8ToCodePage(CodePageToUtf8(bytes, codePage), codePage, back) && back == bytes;
}

}  // namespace

int GuessWindowsCodePage(std::string_view bytes) {
  // ICU's names for what it detects, as the Windows code page each stands for.
  static const struct {
    const char* Detected;
    int CodePage;
  } kDetected[] = {
      {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252}, {"windows-1253", 1253},
      {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256}, {"ISO-8859-1", 1252},
      {"ISO-8859-2", 1250},   {"ISO-8859-7", 1253},   {"ISO-8859-8", 1255},   {"ISO-8859-9", 1254},
      {"GB18030", 936},       {"Shift_JIS", 932},     {"Big5", 950},          {"EUC-KR", 949},
  };
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  if (U_FAILURE(status)) return 0;
  int result = 0;
  ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  int32_t found = 0;
  const UCharsetMatch** matches = U_SUCCESS(status) ? ucsdet_detectAll(detector, &found, &status) : nullptr;
  for (int32_t i = 0; matches != nullptr && U_SUCCESS(status) && i < found && result == 0; ++i) {
    const char* name = ucsdet_getName(matches[i], &status);
    int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || name == nullptr || confidence < 10) break;
    for (const auto& d : kDetected)
      if (std::strcmp(name, d.Detected) == 0) {
        // A code page that does not define the bytes is no fit (one byte alone looks like
        // the lead byte of a two-byte code page).
        if (DefinesAll(bytes, d.CodePage)) result = d.CodePage;
        break;
      }
  }
  ucsdet_close(detector);
  return result;
}
