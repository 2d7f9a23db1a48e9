#include "rtl/internal/registry_parser.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace regfile {

namespace {

[[noreturn]] void Damaged(const std::string& file, size_t line, const std::string& why) {
  throw ERegistryException("Damaged registry file \"" + file + "\", line " + std::to_string(line) + ": " + why);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number of 1 to 8 hexadecimal digits; false for anything else.
bool HexNumber(const std::string& digits, uint32_t& number) {
  if (digits.empty() || digits.size() > 8) return false;
  number = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return false;
    number = number << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

bool StartsWithNoCase(const std::string& s, size_t pos, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= pos + n && SameText(s.substr(pos, n), prefix);
}

bool OnlyBlanks(const std::string& s, size_t from) { return Trim(from < s.size() ? s.substr(from) : "").empty(); }

void SkipSpacesAndTabs(const std::string& s, size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

class Parser {
public:
  Parser(const std::string& bytes, const std::string& file) : fBytes(bytes), fFile(file) {}

  Document Run() {
    SplitLines(Decode());
    size_t i = 0;
    while (i < fLines.size() && Trim(fLines[i]).empty()) fDoc.preamble.push_back(fLines[i++]);
    if (i == fLines.size()) return std::move(fDoc);  // an empty file is an empty registry
    VersionLine(i);
    fDoc.preamble.push_back(fLines[i++]);
    for (; i < fLines.size(); ++i) Line(i);
    Flush(Owner());
    return std::move(fDoc);
  }

private:
  // ---- The file's text, by its encoding ----

  // The file's text in UTF-8, the encoding noted in the document.
  std::string Decode() {
    const std::string& b = fBytes;
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') return DecodeUtf16LE(b.substr(2));
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF')
      Damaged(fFile, 1, "big-endian UTF-16 files are not supported");
    if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) return DecodeUtf8WithMark(b.substr(3));
    if (IsValidUtf8(b)) {
      fDoc.encoding = Encoding::Utf8;
      return b;
    }
    fDoc.encoding = Encoding::Win1252;
    return Win1252ToUtf8(b);
  }

  // The bytes after a UTF-16LE byte-order mark; an unpaired surrogate or a last half
  // character is damage, reported on its line.
  std::string DecodeUtf16LE(const std::string& body) {
    fDoc.encoding = Encoding::Utf16LE;
    size_t line = 1, units = body.size() / 2;
    auto unit = [&](size_t k) {
      return static_cast<unsigned>(static_cast<unsigned char>(body[2 * k]) |
                                   (static_cast<unsigned char>(body[2 * k + 1]) << 8));
    };
    for (size_t k = 0; k < units; ++k) {
      unsigned u = unit(k);
      if (u == '\n') ++line;
      if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
        ++k;
      } else if (u >= 0xD800 && u <= 0xDFFF) {
        Damaged(fFile, line, "invalid UTF-16 text");
      }
    }
    if (body.size() % 2 != 0) Damaged(fFile, line, "the file ends in the middle of a UTF-16 character");
    return Utf16LEToUtf8(body);
  }

  // The bytes after a UTF-8 byte-order mark, which must all be UTF-8: the first line
  // that is not is reported.
  std::string DecodeUtf8WithMark(const std::string& text) {
    fDoc.encoding = Encoding::Utf8Bom;
    if (IsValidUtf8(text)) return text;
    size_t line = 1, start = 0;
    for (;;) {
      size_t end = text.find('\n', start);
      if (!IsValidUtf8(text.substr(start, end == std::string::npos ? std::string::npos : end - start))) break;
      ++line;
      start = end + 1;
    }
    Damaged(fFile, line, "invalid UTF-8 text");
  }

  // The text's lines without their line ends; the first line end tells whether the file
  // is written with CR LF.
  void SplitLines(const std::string& text) {
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      bool hasBreak = end != std::string::npos;
      if (!hasBreak) end = text.size();
      std::string line = text.substr(start, end - start);
      bool cr = !line.empty() && line.back() == '\r';
      if (cr) line.pop_back();
      if (first && hasBreak) fDoc.crlf = cr;
      if (hasBreak) first = false;
      fLines.push_back(std::move(line));
      start = end + 1;
    }
  }

  // ---- Lines ----

  void VersionLine(size_t i) {
    std::string version = Trim(fLines[i]);
    if (version == kVersion4) fDoc.version5 = false;
    else if (version == kVersion5) fDoc.version5 = true;
    else
      Damaged(fFile, i + 1,
              std::string("not a registry file: the first line must be ") + kVersion4 + " or " + kVersion5);
  }

  // Blank and comment lines wait in fPending until it is known what they belong to.
  std::vector<std::string>& Owner() { return fLastKey ? fLastKey->trailing : fDoc.preamble; }
  void Flush(std::vector<std::string>& into) {
    into.insert(into.end(), fPending.begin(), fPending.end());
    fPending.clear();
  }

  void Line(size_t& i) {
    const std::string& line = fLines[i];
    std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == ';') {
      fPending.push_back(line);
    } else if (trimmed[0] == '[') {
      KeyLine(i, trimmed);
    } else if (trimmed[0] == '"' || trimmed[0] == '@') {
      ValueLine(i);
    } else {
      Damaged(fFile, i + 1, "expected a [key] line, a \"name\"=value line or a comment");
    }
  }

  // ---- Key lines ----

  void KeyLine(size_t i, const std::string& trimmed) {
    if (trimmed.back() != ']' || trimmed.size() < 3) Damaged(fFile, i + 1, "a key line must end with ']'");
    std::string inner = trimmed.substr(1, trimmed.size() - 2);
    bool remove = inner[0] == '-';
    if (remove) inner.erase(0, 1);
    std::vector<std::string> parts = SplitKeyPath(inner);
    const char* root = parts.empty() ? nullptr : RootNamed(parts[0]);
    if (root == nullptr) Damaged(fFile, i + 1, "unknown root key \"" + (parts.empty() ? "" : parts[0]) + "\"");
    parts[0] = root;
    std::string path = JoinKeyPath(parts);
    Flush(Owner());
    if (remove) RemoveKey(path);
    else EnterKey(path, fLines[i]);
  }

  // "[-key]": the key and everything below it go; values that follow belong to no key.
  void RemoveKey(const std::string& path) {
    std::string folded = FoldCase(path);
    bool lastGoes = fLastKey && (fLastKey->folded == folded || fLastKey->folded.starts_with(folded + "\\"));
    fDoc.Remove(folded);
    fCurrent = nullptr;
    if (lastGoes) fLastKey = fDoc.keys.empty() ? nullptr : fDoc.keys.back().get();
  }

  // "[key]": the values that follow go into the key, which a second section of the same
  // key continues.
  void EnterKey(const std::string& path, const std::string& header) {
    Key* key = fDoc.Find(FoldCase(path));
    if (key == nullptr) {
      key = fDoc.Add(path);
      key->header = header;
    }
    fCurrent = key;
    fLastKey = fDoc.keys.back().get();
  }

  // ---- Value lines ----

  // A quoted text at s[pos] ('"' there); pos moves past the closing quote.
  std::string Quoted(size_t line, const std::string& s, size_t& pos) {
    std::string out;
    ++pos;
    for (;;) {
      if (pos >= s.size()) Damaged(fFile, line, "a quoted text has no closing quote");
      char c = s[pos++];
      if (c == '"') return out;
      if (c == '\\') {
        if (pos >= s.size()) Damaged(fFile, line, "a quoted text has no closing quote");
        char e = s[pos++];
        if (e != '\\' && e != '"')
          Damaged(fFile, line, "a backslash in quoted text must be written \\\\ (or \\\" for a quote)");
        out += e;
      } else {
        out += c;
      }
    }
  }

  // name=data, where the data may go on in the lines that follow (i then moves to the
  // last of them).
  void ValueLine(size_t& i) {
    const size_t lineNo = i + 1;
    if (fCurrent == nullptr) Damaged(fFile, lineNo, "a value outside a key");
    std::vector<std::string> raw{fLines[i]};
    const std::string& s = fLines[i];
    size_t pos = 0;
    std::string name = ValueName(lineNo, s, pos);

    uint32_t type = REG_NONE;
    std::string data;
    if (pos < s.size() && s[pos] == '"') {
      type = REG_SZ;
      data = TextData(lineNo, s, pos);
    } else if (pos < s.size() && s[pos] == '-' && OnlyBlanks(s, pos + 1)) {
      RemoveValue(name);
      return;
    } else if (StartsWithNoCase(s, pos, "dword:")) {
      type = REG_DWORD;
      data = DwordData(lineNo, s, pos + 6);
    } else if (StartsWithNoCase(s, pos, "hex")) {
      pos += 3;
      type = HexType(lineNo, s, pos);
      data = HexData(i, type, s, pos, raw);
    } else {
      Damaged(fFile, lineNo, "unknown value data (expected \"text\", dword:, hex: or hex(type):)");
    }
    AddValue(name, type, std::move(data), std::move(raw));
  }

  // The value's name ("" for @, the default value) and the '=' after it; pos moves to the
  // data.
  std::string ValueName(size_t lineNo, const std::string& s, size_t& pos) {
    while (static_cast<unsigned char>(s[pos]) <= 32) ++pos;
    std::string name;
    if (s[pos] == '@') ++pos;
    else name = Quoted(lineNo, s, pos);
    SkipSpacesAndTabs(s, pos);
    if (pos >= s.size() || s[pos] != '=') Damaged(fFile, lineNo, "expected '=' after the value name");
    ++pos;
    SkipSpacesAndTabs(s, pos);
    return name;
  }

  // "text": a REG_SZ value's data.
  std::string TextData(size_t lineNo, const std::string& s, size_t pos) {
    std::string text = Quoted(lineNo, s, pos);
    if (!OnlyBlanks(s, pos)) Damaged(fFile, lineNo, "unexpected text after the closing quote");
    return Utf16Text(text);
  }

  // The digits after dword: as the value's four bytes, low byte first.
  std::string DwordData(size_t lineNo, const std::string& s, size_t digitsAt) {
    uint32_t number;
    if (!HexNumber(Trim(s.substr(digitsAt)), number)) Damaged(fFile, lineNo, "dword: needs 1 to 8 hexadecimal digits");
    std::string data;
    for (int k = 0; k < 4; ++k) data += static_cast<char>(number >> (8 * k) & 0xFF);
    return data;
  }

  // The type of a hex list: REG_BINARY for "hex:", N for "hex(N):"; pos moves past the
  // ")" of the type.
  uint32_t HexType(size_t lineNo, const std::string& s, size_t& pos) {
    if (pos >= s.size() || s[pos] != '(') return REG_BINARY;
    size_t close = s.find(')', pos);
    std::string digits = close == std::string::npos ? "" : s.substr(pos + 1, close - pos - 1);
    uint32_t type;
    if (!HexNumber(digits, type)) Damaged(fFile, lineNo, "hex(type): needs 1 to 8 hexadecimal digits");
    pos = close + 1;
    return type;
  }

  // The bytes of the hex list after the ':' at s[pos], over the lines it goes on in.
  std::string HexData(size_t& i, uint32_t type, const std::string& s, size_t pos, std::vector<std::string>& raw) {
    const size_t lineNo = i + 1;
    if (pos >= s.size() || s[pos] != ':') Damaged(fFile, lineNo, "expected ':' after hex");
    std::string list = s.substr(pos + 1);
    ContinuedList(i, list, raw);
    std::string data = HexBytes(lineNo, list);
    // Text in the hex lists of a version 4 file is in the Windows-1252 code page,
    // however the file's own lines are encoded.
    if (IsTextType(type) && !fDoc.version5) data = Utf8ToUtf16LE(Win1252ToUtf8(data));
    return data;
  }

  // Lines ending in a backslash go on in the next line: each is appended to the list and
  // to the value's raw lines, and i moves to it. The list grows in place: a value of a
  // million lines costs a million appends, not a copy per line.
  void ContinuedList(size_t& i, std::string& list, std::vector<std::string>& raw) {
    const size_t lineNo = i + 1;
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    for (;;) {
      size_t end = list.size();
      while (end > 0 && blank(list[end - 1])) --end;
      if (end == 0 || list[end - 1] != '\\') break;
      if (i + 1 >= fLines.size()) Damaged(fFile, lineNo, "the value goes on past the end of the file");
      list.resize(end - 1);
      const std::string& next = fLines[++i];
      size_t first = 0;
      while (first < next.size() && blank(next[first])) ++first;
      list.append(next, first, std::string::npos);
      raw.push_back(next);
    }
  }

  // The comma-separated bytes of a hex list; a comma may end it.
  std::string HexBytes(size_t lineNo, const std::string& list) {
    std::string out;
    size_t start = 0;
    std::string all = Trim(list);
    if (all.empty()) return out;
    while (start <= all.size()) {
      size_t comma = all.find(',', start);
      bool last = comma == std::string::npos;
      std::string token = Trim(all.substr(start, last ? std::string::npos : comma - start));
      if (token.empty()) {
        if (last && start > 0) break;  // a comma may end the list
        Damaged(fFile, lineNo, "an empty byte in a hex list");
      }
      if (token.size() > 2 || HexDigit(token[0]) < 0 || (token.size() == 2 && HexDigit(token[1]) < 0))
        Damaged(fFile, lineNo, "\"" + token + "\" is not a hexadecimal byte");
      int value = HexDigit(token[0]);
      if (token.size() == 2) value = value * 16 + HexDigit(token[1]);
      out += static_cast<char>(value);
      if (last) break;
      start = comma + 1;
    }
    return out;
  }

  // name=-: the value goes.
  void RemoveValue(const std::string& name) {
    Flush(fCurrent->trailing);
    std::erase_if(fCurrent->values, [&](const Value& v) { return v.folded == FoldCase(name); });
  }

  // The value goes last in its key, with the blank and comment lines in front of it; one
  // of the same name read before gives way to it.
  void AddValue(const std::string& name, uint32_t type, std::string data, std::vector<std::string> raw) {
    Value value;
    value.name = name;
    value.folded = FoldCase(name);
    value.type = type;
    value.data = std::move(data);
    value.raw = std::move(raw);
    value.before = std::move(fPending);
    fPending.clear();
    if (Value* old = fCurrent->Find(value.folded)) {
      value.before.insert(value.before.begin(), old->before.begin(), old->before.end());
      std::erase_if(fCurrent->values, [&](const Value& v) { return v.folded == value.folded; });
    }
    fCurrent->values.push_back(std::move(value));
  }

  const std::string& fBytes;
  const std::string& fFile;
  Document fDoc;
  std::vector<std::string> fLines;
  std::vector<std::string> fPending;
  Key* fCurrent = nullptr;
  Key* fLastKey = nullptr;  // the key whose lines come last so far
};

}  // namespace

Document ParseRegistryFile(const std::string& bytes, const std::string& fileName) {
  return Parser(bytes, fileName).Run();
}

}  // namespace regfile
