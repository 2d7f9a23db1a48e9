#include "vcl/dfm_encoding.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <map>
#include <string>

#include "vcl/code_pages.h"

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F (the rest of the upper half is Latin-1).
constexpr char32_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t AnsiChar(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kAnsiHigh[byte - 0x80];
  return byte;
}

// What a message quotes of a file (a name, a token) is cut after 60 bytes, at a character
// boundary: a 100 MB identifier must not make a 100 MB message.
std::string CutLongWords(const std::string& message) {
  // A word ends at a blank or a quote. One of 61 to 80 bytes stays whole; one of 100 bytes becomes
  // its first 60 or slightly fewer and an ellipsis.
  constexpr size_t kLongest = 80, kKept = 60;
  std::string out;
  size_t i = 0;
  while (i < message.size()) {
    size_t end = message.find_first_of(" '", i);
    if (end == std::string::npos) end = message.size();
    if (end - i > kLongest) {
      // Stepping back from a continuation byte to its lead byte drops the whole character that
      // straddles the cut.
      size_t cut = i + kKept;
      while (cut > i && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
      out.append(message, i, cut - i);
      out += "\u2026";
    } else {
      out.append(message, i, end - i);
    }
    if (end < message.size()) out += message[end];
    i = end + 1;
  }
  return out;
}

}  // namespace

std::string DfmErrorText(const std::string& fileName, int line, const std::string& message) {
  std::string where = fileName.empty() ? std::string("form file") : fileName;
  // Objects of binary forms have no line.
  if (line > 0) where += ", line " + std::to_string(line);
  return where + ": " + CutLongWords(message);
}

namespace {

// The environment is read once, on the first call; later changes to it have no effect. Text that
// is no number gives 0 in atoi and so counts as none set.
std::atomic<int>& DefaultCodePage() {
  static std::atomic<int> codePage = [] {
    const char* env = std::getenv("ZORV_CODEPAGE");
    int value = env != nullptr ? std::atoi(env) : 0;
    return IsWindowsCodePage(value) ? value : 0;
  }();
  return codePage;
}

bool IsNameByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

// The Charset values of a text form's fonts: the root's are those before its first child
// object (its own properties come first), outside collection items.
TDfmCharsets CharsetsOfText(std::string_view bytes) {
  TDfmCharsets charsets;
  bool inRoot = true;
  int items = 0;
  size_t line = 0;
  bool first = true;
  while (line < bytes.size()) {
    size_t end = bytes.find('\n', line);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view text = bytes.substr(line, end - line);
    line = end + 1;
    size_t p = 0;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    size_t wordEnd = p;
    while (wordEnd < text.size() && IsNameByte(text[wordEnd])) ++wordEnd;
    std::string_view word = text.substr(p, wordEnd - p);
    if (first) {
      first = !SameText(word, "object") && !SameText(word, "inherited") && !SameText(word, "inline");
      continue;
    }
    if (inRoot && (SameText(word, "object") || SameText(word, "inherited") || SameText(word, "inline"))) {
      inRoot = false;
    } else if (SameText(word, "item")) {
      ++items;
    } else if (SameText(word, "end") && items > 0) {
      --items;
    }
    size_t at = text.find("Charset");
    if (at == std::string_view::npos || (at > 0 && IsNameByte(text[at - 1]))) continue;
    size_t q = at + 7;
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
    if (q >= text.size() || text[q] != '=') continue;
    ++q;
    while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
    size_t valueEnd = q;
    while (valueEnd < text.size() && IsNameByte(text[valueEnd])) ++valueEnd;
    charsets.Add(text.substr(q, valueEnd - q), inRoot && items == 0);
  }
  return charsets;
}

int CharsetValue(std::string_view value) {
  if (value.empty() || value.size() > 64) return -1;
  if (value[0] >= '0' && value[0] <= '9') {
    int n = std::atoi(std::string(value).c_str());
    return n <= 255 ? n : -1;
  }
  return CharsetOfName(value);
}

// The 8-bit strings of a text form, each whole (its quoted parts, joined by + and by #nnn
// codes, which are no bytes of the file) and followed by a line break: the text that a
// guess of their code page looks at. A binary form gives the guess the same text (its
// 8-bit strings), so a form reads the same in either format; the rest of a line (names,
// numbers) would only blur the guess.
std::string EightBitStrings(std::string_view bytes) {
  std::string out, text;
  bool high = false;
  auto finish = [&] {
    if (high) out.append(text).append("\n");
    text.clear();
    high = false;
  };
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t i = bytes.find('\'');
  while (i < bytes.size()) {
    if (bytes[i] == '\'') {
      for (++i; i < bytes.size(); ++i) {
        if (bytes[i] == '\'' && (i + 1 >= bytes.size() || bytes[i + 1] != '\'')) break;
        if (bytes[i] == '\'') ++i;  // a doubled quote stands for one
        high |= static_cast<unsigned char>(bytes[i]) >= 0x80;
        text += bytes[i];
      }
      ++i;
    } else {  // #nnn or #$hex
      for (++i; i < bytes.size() && (IsNameByte(bytes[i]) || bytes[i] == '$');) ++i;
    }
    // The string goes on in a part right after, or after a +.
    size_t next = i;
    bool joined = false;
    while (next < bytes.size() && (blank(bytes[next]) || (bytes[next] == '+' && !joined)))
      joined |= bytes[next++] == '+';
    if (next < bytes.size() && (bytes[next] == '\'' || bytes[next] == '#') && (joined || next == i)) {
      i = next;
      continue;
    }
    finish();
    i = bytes.find('\'', i);
  }
  finish();
  return out;
}

}  // namespace

int DfmDefaultCodePage() { return DefaultCodePage().load(); }
void SetDfmDefaultCodePage(int codePage) { DefaultCodePage().store(IsWindowsCodePage(codePage) ? codePage : 0); }

void TDfmCharsets::Add(std::string_view value, bool root) {
  if (root) {
    if (Root.empty()) Root = std::string(value);
  } else if (int codePage = CodePageOfCharset(CharsetValue(value))) {
    if (++Components[codePage] == 1) ComponentNames[codePage] = std::string(value);
  }
}

TDfmCodePageChoice ChooseDfmCodePage(const TDfmCharsets& charsets, std::string_view eightBit) {
  using enum TDfmCodePageSource;
  const int rootCodePage = CodePageOfCharset(CharsetValue(charsets.Root));
  if (rootCodePage != 0 && rootCodePage != 1252) return {rootCodePage, FormFont, charsets.Root};
  // The code page set for forms is the machine's: what the user said goes before the
  // components' fonts and any guess.
  if (int set = DfmDefaultCodePage()) return {set, Setting, ""};
  int most = 0, mostUses = 0;
  for (const auto& [codePage, uses] : charsets.Components)
    if (codePage != 1252 && uses > mostUses) most = codePage, mostUses = uses;
  if (most != 0) return {most, ComponentFonts, charsets.ComponentNames.at(most)};
  // ANSI_CHARSET says less than the other sets: machines of the Far East write their own
  // code page's text under fonts of that set. Windows-1252 is taken unless it plainly
  // does not read the text.
  TDfmCodePageChoice ansi;
  if (rootCodePage == 1252) ansi = {1252, FormFont, charsets.Root};
  else if (charsets.Components.count(1252)) ansi = {1252, ComponentFonts, charsets.ComponentNames.at(1252)};
  const bool ansiNamed = ansi.Source != Fallback;
  if (!eightBit.empty())
    if (int guessed = GuessWindowsCodePage(eightBit, ansiNamed ? 1252 : 0)) {
      if (ansiNamed && guessed == 1252) return ansi;
      return {guessed, Guess, ""};
    }
  return ansi;
}

TDfmCodePageChoice DfmCodePageOfText(std::string_view bytes) {
  return ChooseDfmCodePage(CharsetsOfText(bytes), EightBitStrings(bytes));
}

int DfmCodePageOf(std::string_view bytes) { return DfmCodePageOfText(bytes).CodePage; }

std::string DescribeDfmCodePage(const TDfmCodePageChoice& choice) {
  std::string text = std::to_string(choice.CodePage) + ", ";
  switch (choice.Source) {
    case TDfmCodePageSource::FormFont: return text + "named by the form's font (" + choice.Charset + ")";
    case TDfmCodePageSource::Setting: return text + "the code page set for forms (--codepage, ZORV_CODEPAGE)";
    case TDfmCodePageSource::ComponentFonts:
      return text + "named by its components' fonts (" + choice.Charset + "); the form's font names none";
    case TDfmCodePageSource::Guess: return text + "guessed from its 8-bit text; no font names one and none is set";
    case TDfmCodePageSource::Fallback: break;
  }
  return text + "the default: no font names one, none is set and its 8-bit text fits no other";
}

TDfmEncoding DetectDfmEncoding(std::string_view bytes) {
  // Must come first: the mark is itself valid UTF-8 and would otherwise be reported as Utf8.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return TDfmEncoding::Utf8Bom;
  // Eight bytes at a time: most forms are all ASCII.
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    // The mask tests the top bit of all eight bytes, whatever the byte order. On a hit i stays at
    // the start of the word, and the byte loop below finds the exact place.
    if (word & 0x8080808080808080ull) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return TDfmEncoding::Ascii;
  return IsValidUtf8(bytes) ? TDfmEncoding::Utf8 : TDfmEncoding::Ansi;
}

// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Needs pos < text.size(). Bad input moves pos by one byte only, so a loop over the text always
// ends and picks up again at the next good character.
char32_t NextUtf8(std::string_view text, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) {
    ++pos;
    return c;
  }
  int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || pos + static_cast<size_t>(extra) >= text.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The shifted mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
  // three further bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(text[pos + k]);
    if ((cc & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  pos += extra + 1;
  return cp;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  for (char c : ansi) AppendUtf8(out, AnsiChar(static_cast<unsigned char>(c)));
  return out;
}

// U+0080 to U+009F are not their own bytes, so they go through the table: U+0081 is found at 0x81,
// while U+0080 is not there and gives -1.
int AnsiByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kAnsiHigh[i] == cp) return 0x80 + i;
  return -1;
}

bool Utf8ToAnsi(std::string_view utf8, std::string& ansi) {
  // Built aside so that ansi keeps its old content when a character has no byte. Invalid UTF-8
  // fails too, since U+FFFD is not in the code page.
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    int byte = AnsiByteOf(NextUtf8(utf8, pos));
    if (byte < 0) return false;
    out += static_cast<char>(byte);
  }
  ansi = std::move(out);
  return true;
}

// Code 128 gives U+20AC through the table, code 1078 stays U+0436.
char32_t DfmCharOfCode(uint32_t code) {
  if (code <= 0xFF) return AnsiChar(static_cast<unsigned char>(code));
  return code;
}

std::string DecodeDfmText(std::string_view raw, TDfmEncoding encoding, int codePage) {
  if (encoding == TDfmEncoding::Ansi) return codePage == 1252 ? AnsiToUtf8(raw) : CodePageToUtf8(raw, codePage);
  if (encoding != TDfmEncoding::Utf8Bom || IsValidUtf8(raw)) return std::string(raw);
  // A byte order mark before bytes that are not all UTF-8: the sequences that are stay,
  // each other byte is taken as Windows-1252, so the text handed out is always UTF-8.
  std::string out;
  size_t i = 0;
  while (i < raw.size()) {
    size_t length = 1;
    unsigned char c = static_cast<unsigned char>(raw[i]);
    // Bytes outside C2..F4 cannot start a valid sequence. An E9 followed by plain letters fails
    // the check of three bytes, keeps length 1 and is written as U+00E9.
    if (c >= 0xC2 && c <= 0xF4) {
      size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      if (i + want <= raw.size() && IsValidUtf8(raw.substr(i, want))) length = want;
    }
    if (length > 1 || c < 0x80) out.append(raw.substr(i, length));
    else AppendUtf8(out, AnsiChar(c));
    i += length;
  }
  return out;
}
