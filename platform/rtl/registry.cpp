/*
 * Keeps a Windows-style registry in a .reg text file. Parser turns the file's bytes into a
 * Document of keys and values, and Serialize turns it back into bytes, reusing the lines as read
 * for whatever has not changed. TRegistry reads through Load, which parses again only when the
 * file differs from what it last saw. A change takes a FolderLock, calls Load, edits the Document
 * and calls Commit, in that order, so that it builds on the newest file. When Commit fails the
 * Document is marked as not loaded, and the next Load goes back to the file.
 */
#include "rtl/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "rtl/paths.h"
#include "rtl/strings.h"
#include "rtl/text.h"

namespace {

// ---- The file's content ---------------------------------------------------------------

enum class Encoding { Utf16LE, Utf8Bom, Utf8, Win1252 };

// The version line also decides how text in hex lists is stored: Windows-1252 bytes under
// REGEDIT4, UTF-16LE under version 5.
const char* const kVersion4 = "REGEDIT4";
const char* const kVersion5 = "Windows Registry Editor Version 5.00";

// A value as the registry holds it: its type and its bytes (text types in UTF-16LE with
// their terminating zero), with the lines it was read from (empty when it changed).
struct Value {
  // Empty for the key's default value, which the file writes as @.
  std::string name;
  // FoldCase(name), the form Find compares; it has to be set together with name.
  std::string folded;
  uint32_t type = REG_NONE;
  std::string data;
  std::vector<std::string> before;  // blank and comment lines in front of it
  // FileText writes these lines back in place of the value, continuation lines included. Code that
  // changes type or data must clear them, or the old value is what gets saved.
  std::vector<std::string> raw;
};

struct Key {
  std::string path;    // "HKEY_CURRENT_USER\Software\X", root spelled in capitals
  std::string folded;  // path folded for comparisons
  std::string header;  // the "[...]" line as read; empty for a key created since
  std::vector<Value> values;
  std::vector<std::string> trailing;  // blank and comment lines after its values

  // Expects a name that is already folded. The pointer leads into the values vector, so adding or
  // erasing a value may invalidate it.
  Value* Find(const std::string& foldedName) {
    for (Value& v : values)
      if (v.folded == foldedName) return &v;
    return nullptr;
  }
};

// The keys vector holds the file's order and index finds a key by its folded path. Each Key sits
// behind a unique_ptr, so pointers to it stay good while the vector grows. Keys are to be added
// and removed through Add and Remove, which keep the two in step.
struct Document {
  bool version5 = true;
  Encoding encoding = Encoding::Utf16LE;
  bool crlf = true;
  std::vector<std::string> preamble;  // the version line and the lines before the first key
  std::vector<std::unique_ptr<Key>> keys;
  std::unordered_map<std::string, Key*> index;

  Key* Find(const std::string& folded) const {
    auto it = index.find(folded);
    return it == index.end() ? nullptr : it->second;
  }
  // Does not look for an existing key: callers check first with Find or Exists, since a second Add
  // of one path would take over the index entry and leave both keys in the list. The header stays
  // empty, which marks the key as new for FileText.
  Key* Add(const std::string& path) {
    auto key = std::make_unique<Key>();
    key->path = path;
    key->folded = FoldCase(path);
    Key* result = key.get();
    keys.push_back(std::move(key));
    index[result->folded] = result;
    return result;
  }
  // The key itself, or a key below it: a key exists while something below it does.
  bool Exists(const std::string& folded) const {
    if (Find(folded)) return true;
    // The backslash keeps neighbours apart: a search below "...\soft" must not match
    // "...\software".
    std::string prefix = folded + "\\";
    for (const auto& key : keys)
      if (key->folded.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  // Removes the key and everything below it; false when nothing was there.
  bool Remove(const std::string& folded) {
    std::string prefix = folded + "\\";
    size_t before = keys.size();
    std::erase_if(keys, [&](const std::unique_ptr<Key>& key) {
      return key->folded == folded || key->folded.compare(0, prefix.size(), prefix) == 0;
    });
    if (keys.size() == before) return false;
    // The index still points to the keys just destroyed, so it is rebuilt from those that remain.
    index.clear();
    for (const auto& key : keys) index[key->folded] = key.get();
    return true;
  }
};

struct Root {
  HKEY handle;
  const char* name;
};
// Only these full names are accepted in a file, in any letter case; the parser replaces what it
// read with the spelling given here. A short form such as HKCU is reported as an unknown root key.
const Root kRoots[] = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},         {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
                       {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},       {HKEY_USERS, "HKEY_USERS"},
                       {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"}, {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
                       {HKEY_DYN_DATA, "HKEY_DYN_DATA"}};

const char* RootName(HKEY root) {
  for (const Root& r : kRoots)
    if (r.handle == root) return r.name;
  return nullptr;
}

// Empty parts are dropped, so leading, doubled and final backslashes make no difference:
// "\Software\\X\" gives "Software" and "X".
std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string JoinKeyPath(const std::vector<std::string>& parts, size_t from = 0) {
  std::string path;
  for (size_t i = from; i < parts.size(); ++i) {
    if (!path.empty()) path += '\\';
    path += parts[i];
  }
  return path;
}

// The terminating zero is one UTF-16 unit, two bytes: "Hi" becomes 48 00 69 00 00 00, and
// GetDataSize reports 6 for it.
std::string Utf16Text(const std::string& text) {
  std::string data = Utf8ToUtf16LE(text);
  data.append(2, '\0');
  return data;
}

// The text of a text value: up to its first zero character.
std::string TextOf(const std::string& data) {
  // Whole units only: a stray last byte is ignored, so five bytes count as two units. Data without
  // a terminating zero is taken to its end.
  size_t units = data.size() / 2;
  for (size_t k = 0; k < units; ++k)
    if (data[2 * k] == '\0' && data[2 * k + 1] == '\0') return Utf16LEToUtf8(data.substr(0, 2 * k));
  return Utf16LEToUtf8(data.substr(0, 2 * units));
}

bool IsTextType(uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// ---- Reading ----------------------------------------------------------------------------

[[noreturn]] void Damaged(const std::string& file, size_t line, const std::string& why) {
  throw ERegistryException("Damaged registry file \"" + file + "\", line " + std::to_string(line) + ": " + why);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(const std::string& s, size_t pos, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= pos + n && SameText(s.substr(pos, n), prefix);
}

bool OnlyBlanks(const std::string& s, size_t from) { return Trim(from < s.size() ? s.substr(from) : "").empty(); }

// Good for one Run, which moves the document out. It keeps references to the bytes and the file
// name, so both must outlive it. Blank and comment lines wait in fPending until their place is
// known: the next value takes them as its before lines, while a key line or the end of the file
// hands them to the key that came last.
class Parser {
public:
  Parser(const std::string& bytes, const std::string& file) : fBytes(bytes), fFile(file) {}

  Document Run() {
    Decode();
    size_t i = 0;
    while (i < fLines.size() && Trim(fLines[i]).empty()) fDoc.preamble.push_back(fLines[i++]);
    if (i == fLines.size()) return std::move(fDoc);  // an empty file is an empty registry
    std::string version = Trim(fLines[i]);
    if (version == kVersion4)
      fDoc.version5 = false;
    else if (version == kVersion5)
      fDoc.version5 = true;
    else
      Damaged(fFile, i + 1, std::string("not a registry file: the first line must be ") + kVersion4 + " or " + kVersion5);
    fDoc.preamble.push_back(fLines[i++]);
    // Line takes i by reference: a hex value that runs over several lines moves it to its last
    // line, and the loop goes on from there.
    for (; i < fLines.size(); ++i) Line(i);
    Flush(Owner());
    return std::move(fDoc);
  }

private:
  // A byte order mark decides first. Without one, text that is valid UTF-8 is taken as such and
  // anything else as Windows-1252. Plain ASCII therefore counts as UTF-8, while a single byte E9
  // between ASCII letters makes the whole file Windows-1252.
  void Decode() {
    std::string text;
    const std::string& b = fBytes;
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') {
      fDoc.encoding = Encoding::Utf16LE;
      std::string body = b.substr(2);
      size_t line = 1, units = body.size() / 2;
      auto unit = [&](size_t k) {
        return static_cast<unsigned>(static_cast<unsigned char>(body[2 * k]) |
                                     (static_cast<unsigned char>(body[2 * k + 1]) << 8));
      };
      for (size_t k = 0; k < units; ++k) {
        unsigned u = unit(k);
        if (u == '\n') ++line;
        // A high surrogate directly followed by a low one is a single character, so both units are
        // passed over: D83D DE00 is accepted, D83D alone is not. The check runs before the
        // conversion so that damage can be reported with its line.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
          ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
          Damaged(fFile, line, "invalid UTF-16 text");
        }
      }
      if (body.size() % 2 != 0) Damaged(fFile, line, "the file ends in the middle of a UTF-16 character");
      text = Utf16LEToUtf8(body);
    } else if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') {
      Damaged(fFile, 1, "big-endian UTF-16 files are not supported");
    } else if (b.size() >= 3 && b.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      fDoc.encoding = Encoding::Utf8Bom;
      text = b.substr(3);
      if (!IsValidUtf8(text)) {
        size_t line = 1, start = 0;
        // The text as a whole is known to be invalid, and a newline byte is never part of a longer
        // UTF-8 character. Cutting at newlines thus leaves the damage inside some line, and the
        // loop ends there.
        for (;;) {
          size_t end = text.find('\n', start);
          if (!IsValidUtf8(text.substr(start, end == std::string::npos ? std::string::npos : end - start))) break;
          ++line;
          start = end + 1;
        }
        Damaged(fFile, line, "invalid UTF-8 text");
      }
    } else if (IsValidUtf8(b)) {
      fDoc.encoding = Encoding::Utf8;
      text = b;
    } else {
      fDoc.encoding = Encoding::Win1252;
      text = Win1252ToUtf8(b);
    }
    size_t start = 0;
    bool first = true;
    // A final line break closes the last line without starting an empty one. FileText ends each
    // line with a break, so the line count stays the same after reading and writing, and a file
    // that lacked the final break gains it.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      bool hasBreak = end != std::string::npos;
      if (!hasBreak) end = text.size();
      std::string line = text.substr(start, end - start);
      bool cr = !line.empty() && line.back() == '\r';
      if (cr) line.pop_back();
      // The first line break sets the style for the whole file; a file that mixes both styles is
      // written back with this one. Without a break the default, CRLF, remains.
      if (first && hasBreak) fDoc.crlf = cr;
      if (hasBreak) first = false;
      fLines.push_back(std::move(line));
      start = end + 1;
    }
  }

  // Where loose lines go when no value claims them: after the last key, or into the preamble while
  // there is no key.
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

  void KeyLine(size_t i, const std::string& trimmed) {
    // With at least one character between the brackets, inner[0] below exists. "[-]" passes here
    // and fails at the root lookup, as no path is left.
    if (trimmed.back() != ']' || trimmed.size() < 3) Damaged(fFile, i + 1, "a key line must end with ']'");
    std::string inner = trimmed.substr(1, trimmed.size() - 2);
    bool remove = inner[0] == '-';
    if (remove) inner.erase(0, 1);
    std::vector<std::string> parts = SplitKeyPath(inner);
    const char* root = nullptr;
    if (!parts.empty())
      for (const Root& r : kRoots)
        if (SameText(parts[0], r.name)) root = r.name;
    if (root == nullptr) Damaged(fFile, i + 1, "unknown root key \"" + (parts.empty() ? "" : parts[0]) + "\"");
    parts[0] = root;
    std::string path = JoinKeyPath(parts);
    // The waiting lines stood above this key line, so they go to the key before it, and this must
    // happen before fLastKey changes.
    Flush(Owner());
    if (remove) {
      std::string folded = FoldCase(path);
      // Worked out before Remove destroys the key that fLastKey may point to. Afterwards the last
      // remaining key takes its place, or null when none is left. With fCurrent null, a value line
      // after a removal is an error until the next key line.
      bool lastGoes = fLastKey && (fLastKey->folded == folded || fLastKey->folded.starts_with(folded + "\\"));
      fDoc.Remove(folded);
      fCurrent = nullptr;
      if (lastGoes) fLastKey = fDoc.keys.empty() ? nullptr : fDoc.keys.back().get();
      return;
    }
    // A key that appears twice is merged into its first entry, which keeps its place and its
    // header line.
    Key* key = fDoc.Find(FoldCase(path));
    if (key == nullptr) {
      key = fDoc.Add(path);
      key->header = fLines[i];
    }
    fCurrent = key;
    // This is the last key in file order, which need not be the current one. After key lines for
    // A, B and A again, new values join A while loose lines are placed behind B, where the file's
    // end will be written.
    fLastKey = fDoc.keys.back().get();
  }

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
        // Escaped writes just these two escapes. A path typed with single backslashes, such as
        // "C:\Temp", is refused instead of being read as some other text.
        if (e != '\\' && e != '"')
          Damaged(fFile, line, "a backslash in quoted text must be written \\\\ (or \\\" for a quote)");
        out += e;
      } else {
        out += c;
      }
    }
  }

  void ValueLine(size_t& i) {
    // While i moves through continuation lines, lineNo stays on the first, so an error anywhere in
    // a long hex value names the line where the value starts.
    const size_t lineNo = i + 1;
    if (fCurrent == nullptr) Damaged(fFile, lineNo, "a value outside a key");
    std::vector<std::string> raw{fLines[i]};
    std::string s = fLines[i];
    // Line found a quote or @ as the first character after trimming, so the loop below is sure to
    // meet a character above 32 and needs no length check.
    size_t pos = 0;
    while (static_cast<unsigned char>(s[pos]) <= 32) ++pos;
    std::string name;
    if (s[pos] == '@')
      ++pos;
    else
      name = Quoted(lineNo, s, pos);
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    if (pos >= s.size() || s[pos] != '=') Damaged(fFile, lineNo, "expected '=' after the value name");
    ++pos;
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;

    uint32_t type = REG_NONE;
    std::string data;
    if (pos < s.size() && s[pos] == '"') {
      std::string text = Quoted(lineNo, s, pos);
      if (!OnlyBlanks(s, pos)) Damaged(fFile, lineNo, "unexpected text after the closing quote");
      type = REG_SZ;
      data = Utf16Text(text);
    } else if (pos < s.size() && s[pos] == '-' && OnlyBlanks(s, pos + 1)) {
      // "name"=- deletes a value read earlier. No value is left to carry the comment lines in
      // front of it, so they stay with the key.
      Flush(fCurrent->trailing);
      std::erase_if(fCurrent->values, [&](const Value& v) { return v.folded == FoldCase(name); });
      return;
    } else if (StartsWithNoCase(s, pos, "dword:")) {
      std::string digits = Trim(s.substr(pos + 6));
      if (digits.empty() || digits.size() > 8) Damaged(fFile, lineNo, "dword: needs 1 to 8 hexadecimal digits");
      uint32_t number = 0;
      for (char c : digits) {
        int d = HexDigit(c);
        if (d < 0) Damaged(fFile, lineNo, "dword: needs 1 to 8 hexadecimal digits");
        number = number << 4 | static_cast<uint32_t>(d);
      }
      type = REG_DWORD;
      // Stored low byte first, as Windows does: dword:1f gives the bytes 1f 00 00 00.
      for (int k = 0; k < 4; ++k) data += static_cast<char>(number >> (8 * k) & 0xFF);
    } else if (StartsWithNoCase(s, pos, "hex")) {
      pos += 3;
      type = REG_BINARY;
      // Plain hex: is REG_BINARY; a number in parentheses names another type and is itself
      // hexadecimal, so hex(b): is type 11. A missing closing parenthesis leaves digits empty and
      // ends in the same error as a bad number.
      if (pos < s.size() && s[pos] == '(') {
        size_t close = s.find(')', pos);
        std::string digits = close == std::string::npos ? "" : s.substr(pos + 1, close - pos - 1);
        if (digits.empty() || digits.size() > 8) Damaged(fFile, lineNo, "hex(type): needs 1 to 8 hexadecimal digits");
        type = 0;
        for (char c : digits) {
          int d = HexDigit(c);
          if (d < 0) Damaged(fFile, lineNo, "hex(type): needs 1 to 8 hexadecimal digits");
          type = type << 4 | static_cast<uint32_t>(d);
        }
        pos = close + 1;
      }
      if (pos >= s.size() || s[pos] != ':') Damaged(fFile, lineNo, "expected ':' after hex");
      std::string list = s.substr(pos + 1);
      // Lines ending in a backslash go on in the next line. The list grows in place: a
      // value of a million lines costs a million appends, not a copy per line.
      auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
      for (;;) {
        size_t end = list.size();
        while (end > 0 && blank(list[end - 1])) --end;
        if (end == 0 || list[end - 1] != '\\') break;
        if (i + 1 >= fLines.size()) Damaged(fFile, lineNo, "the value goes on past the end of the file");
        // Dropping the backslash here and the next line's leading blanks below joins "01,02,\" and
        // "  03" into "01,02,03".
        list.resize(end - 1);
        const std::string& next = fLines[++i];
        size_t first = 0;
        while (first < next.size() && blank(next[first])) ++first;
        list.append(next, first, std::string::npos);
        raw.push_back(next);
      }
      data = HexBytes(lineNo, list);
      // Text in the hex lists of a version 4 file is in the Windows-1252 code page,
      // however the file's own lines are encoded.
      if (IsTextType(type) && !fDoc.version5) data = Utf8ToUtf16LE(Win1252ToUtf8(data));
    } else {
      Damaged(fFile, lineNo, "unknown value data (expected \"text\", dword:, hex: or hex(type):)");
    }

    Value value;
    value.name = name;
    value.folded = FoldCase(name);
    value.type = type;
    value.data = std::move(data);
    value.raw = std::move(raw);
    value.before = std::move(fPending);
    // A vector that was moved from has unspecified content; clearing it makes sure the next value
    // does not inherit these lines.
    fPending.clear();
    // The later of two entries for one name wins and takes its place at the end of the list. The
    // comment lines of the earlier one are kept, ahead of its own, and must be copied before the
    // erase makes old invalid.
    if (Value* old = fCurrent->Find(value.folded)) {
      value.before.insert(value.before.begin(), old->before.begin(), old->before.end());
      std::erase_if(fCurrent->values, [&](const Value& v) { return v.folded == value.folded; });
    }
    fCurrent->values.push_back(std::move(value));
  }

  // One or two digits make a byte, so "a" is 0a. An empty list is valid and gives empty data.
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
        // In "01,02," the search resumes at the very end of the text and finds an empty last
        // token, which is accepted. "01,,02" and a lone comma are errors.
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

  const std::string& fBytes;
  const std::string& fFile;
  Document fDoc;
  std::vector<std::string> fLines;
  std::vector<std::string> fPending;
  Key* fCurrent = nullptr;
  // Only valid while the key is still in fDoc, which is why KeyLine resets it after a removal.
  Key* fLastKey = nullptr;  // the key whose lines come last so far
};

// ---- Writing ----------------------------------------------------------------------------

std::string Escaped(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The text of a text value when it can be written as "text": one terminating zero, no
// other, and no line break.
bool PlainText(const std::string& data, std::string& text) {
  if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != '\0' || data[data.size() - 2] != '\0')
    return false;
  std::string body = data.substr(0, data.size() - 2);
  text = Utf16LEToUtf8(body);
  // Converting there and back shows whether UTF-8 can carry the text unchanged; if not, the value
  // is written as hex, which keeps the bytes exactly.
  if (Utf8ToUtf16LE(text) != body) return false;
  // The length 3 is needed because the zero would otherwise end the literal. Text with a line
  // break cannot stand in one quoted line, and text with an inner zero is kept as hex too.
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

void HexLines(std::vector<std::string>& out, std::string line, const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  for (size_t k = 0; k < bytes.size(); ++k) {
    // Each byte takes up to three characters, and one more is needed for the backslash. A
    // continuation line holds two blanks and 25 bytes, 77 characters before its backslash. The
    // test on k keeps the first byte on the line of the name, however long the name is.
    if (k > 0 && line.size() + 3 > 77) {
      out.push_back(line + "\\");
      line = "  ";
    }
    unsigned char b = static_cast<unsigned char>(bytes[k]);
    line += digits[b >> 4];
    line += digits[b & 15];
    if (k + 1 < bytes.size()) line += ',';
  }
  out.push_back(line);
}

// Picks the most readable form that reads back the same. Data that does not fit its type's usual
// form still goes out as hex: a REG_SZ with a line break becomes hex(1):, a REG_DWORD that is not
// four bytes long hex(4):.
void ValueLines(const Document& doc, const Value& v, std::vector<std::string>& out) {
  std::string head = (v.name.empty() ? std::string("@") : Escaped(v.name)) + "=";
  std::string text;
  if (v.type == REG_SZ && PlainText(v.data, text)) {
    out.push_back(head + Escaped(text));
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t number = 0;
    for (int k = 3; k >= 0; --k) number = number << 8 | static_cast<unsigned char>(v.data[k]);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
    out.push_back(head + buffer);
  } else {
    std::string bytes = v.data;
    if (IsTextType(v.type) && !doc.version5) {
      // Version 4 hex text goes back to Windows-1252. A character missing from that code page
      // raises an error instead of being replaced, and when this happens inside Commit the file is
      // left as it was.
      std::string utf8 = Utf16LEToUtf8(bytes);
      bytes = Utf8ToWin1252(utf8);
      if (Win1252ToUtf8(bytes) != utf8)
        throw ERegistryException("The text of '" + v.name + "' cannot be written in a REGEDIT4 file's code page");
    }
    char tag[24];
    if (v.type == REG_BINARY)
      std::snprintf(tag, sizeof tag, "hex:");
    else
      std::snprintf(tag, sizeof tag, "hex(%x):", v.type);
    HexLines(out, head + tag, bytes);
  }
}

// Without regenerate, only new keys and changed values are formatted here and the rest goes out as
// read. With it, everything is written in one uniform layout and the comment lines are dropped.
std::string FileText(const Document& doc, bool regenerate) {
  std::vector<std::string> lines;
  bool hasVersion = false;
  // The parser accepts nothing but a version line as the first text in the preamble, so any line
  // that is not blank proves there is one. A registry that had no file yet gets its version line
  // below.
  for (const std::string& l : doc.preamble)
    if (!Trim(l).empty()) hasVersion = true;
  if (regenerate || !hasVersion)
    lines = {doc.version5 ? kVersion5 : kVersion4, ""};
  else
    lines = doc.preamble;

  for (const auto& keyPtr : doc.keys) {
    const Key& key = *keyPtr;
    bool fresh = regenerate || key.header.empty();
    // Sets a new key apart from a preceding line that is not blank, such as a comment at the end
    // of the key before it.
    if (fresh && !lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back(fresh ? "[" + key.path + "]" : key.header);
    for (const Value& v : key.values) {
      if (!regenerate) lines.insert(lines.end(), v.before.begin(), v.before.end());
      if (!regenerate && !v.raw.empty())
        lines.insert(lines.end(), v.raw.begin(), v.raw.end());
      else
        ValueLines(doc, v, lines);
    }
    // A key read with nothing after it gains one blank line. The next read finds that line as
    // trailing, so further saves do not add more.
    if (fresh || key.trailing.empty())
      lines.push_back("");
    else
      lines.insert(lines.end(), key.trailing.begin(), key.trailing.end());
  }

  const char* eol = doc.crlf ? "\r\n" : "\n";
  std::string text;
  for (const std::string& l : lines) text += l + eol;
  return text;
}

std::string Serialize(const Document& doc, bool regenerate) {
  std::string text = FileText(doc, regenerate);
  switch (doc.encoding) {
    case Encoding::Utf16LE:
      // The mark must be written, since Decode recognises UTF-16 by it alone. New registry files
      // take this form, the default of Document.
      return "\xFF\xFE" + Utf8ToUtf16LE(text);
    case Encoding::Utf8Bom:
      return "\xEF\xBB\xBF" + text;
    case Encoding::Utf8:
      return text;
    case Encoding::Win1252: {
      std::string bytes = Utf8ToWin1252(text);
      // Written in its code page unless a character does not fit, or the bytes would
      // read back as other text in UTF-8: then the file becomes UTF-8, which holds
      // every character and reads back the same.
      if (Win1252ToUtf8(bytes) == text && (bytes == text || !IsValidUtf8(bytes))) return bytes;
      return text;
    }
  }
  return text;
}

// What stat tells about the file, compared to decide whether it must be read again. Device and
// inode reveal a file that was replaced by another of the same size and time, as happens with an
// atomic write.
struct Signature {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified = 0;
  // Why the file could not be looked at, when that is not its absence (a loop of links,
  // a folder that may not be searched): such a registry is unreadable, not empty.
  int error = 0;
  bool operator==(const Signature&) const = default;
};

Signature SignatureOf(const std::string& localPath) {
  Signature s;
  struct stat info;
  if (localPath.empty()) return s;
  if (::stat(localPath.c_str(), &info) != 0) {
    // A missing file or folder leaves exists false without an error, and Load treats that as an
    // empty registry.
    if (errno != ENOENT && errno != ENOTDIR) s.error = errno;
    return s;
  }
  s.exists = true;
  s.device = info.st_dev;
  s.inode = info.st_ino;
  s.size = info.st_size;
  // Nanoseconds since 1970 fit in 64 bits until the year 2262.
  s.modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return s;
}

}  // namespace

// ---- TRegistry ------------------------------------------------------------------------

struct TRegistry::State {
  Document doc;
  // False means that doc, signature and bytes must not be relied on, and that Load has to read the
  // file.
  bool loaded = false;
  Signature signature;
  std::string bytes;  // the file as read or written, to tell a real change from a racy look
};

namespace {
// File times tick coarsely and inode numbers come back: a file changed within the last
// two seconds may look unchanged when it is not, so it is read again and compared.
bool RecentlyModified(const Signature& s) {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  // A modification time in the future gives a negative difference and so counts as recent too.
  return nowNs - s.modified < int64_t{2000000000};
}
// Holds an exclusive lock on the registry file's folder while a change is read, made
// and written, so two programs changing the file at once do not lose each other's
// change. The file itself cannot carry the lock: every write replaces it. Without a
// folder (nothing written yet) there is nothing to lock.
class FolderLock {
public:
  // The lock belongs to this one open of the folder, so a second FolderLock on the same folder,
  // even in the same thread, would wait for the first forever. Code that holds one must not call a
  // method that takes one; Load and Commit therefore take none and leave it to their callers.
  explicit FolderLock(const std::string& fileName) {
    std::string local = LocalPath(fileName);
    if (local.empty()) return;
    std::string folder = std::filesystem::path(local).parent_path().string();
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor, and with it the
    // lock.
    fFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fFd < 0) return;
    // A signal may interrupt the wait, in which case it is started again.
    while (::flock(fFd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    // Closing the descriptor also releases the lock.
    if (fFd >= 0) ::close(fFd);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

private:
  int fFd = -1;
};

}  // namespace

RTL_IMPLEMENT_CLASS(TRegistry) {}

std::string RegistryFilePath() {
  // May be a drive path: the name is stored as given and goes through LocalPath whenever the file
  // is used.
  std::string path = GetEnvironmentVariable("ZORV_REGISTRY");
  if (!path.empty()) return path;
  return UserConfigDir() + "/zorv/registry.reg";
}

// Works in memory only; fileName serves the error messages. Damaged input raises
// ERegistryException, as it does in Load.
std::string ReformatRegistryFile(const std::string& bytes, const std::string& fileName, bool regenerate) {
  Document doc = Parser(bytes, fileName).Run();
  return Serialize(doc, regenerate);
}

TRegistry::TRegistry() : TRegistry(RegistryFilePath()) {}

// Reads nothing yet: the first Load does, so a missing or damaged file shows only when the
// registry is used.
TRegistry::TRegistry(const std::string& fileName) : fState(std::make_unique<State>()), fFileName(fileName) {}

// Defined here because State is complete only in this file, and unique_ptr needs the full type to
// destroy it.
TRegistry::~TRegistry() = default;

// Called at the start of every operation that needs the document. A changed file replaces the
// whole document, so Key and Value pointers from before a Load must not be used after it.
TRegistry::State& TRegistry::Load() {
  State& state = *fState;
  std::string local = LocalPath(fFileName);
  if (local.empty()) throw ERegistryException("Cannot read registry file \"" + fFileName + "\". The drive is not mapped to a folder");
  // Taken before the read on purpose: if the file is replaced in between, the stored signature is
  // the older one, and the next Load notices the difference.
  Signature now = SignatureOf(local);
  if (now.error != 0) {
    state.loaded = false;
    throw ERegistryException("Cannot read registry file \"" + fFileName + "\". " + std::strerror(now.error));
  }
  if (state.loaded && now == state.signature && !(now.exists && RecentlyModified(now))) return state;
  std::string bytes;
  if (now.exists) {
    std::string error;
    if (!TryReadFileBytes(local, bytes, &error)) {
      state.loaded = false;
      throw ERegistryException("Cannot read registry file \"" + fFileName + "\". " + error);
    }
  }
  // Equal bytes mean the document still matches, and parsing is skipped. Existence is compared as
  // well, because a missing file and an empty one both give no bytes.
  bool same = state.loaded && now.exists == state.signature.exists && bytes == state.bytes;
  if (!same) {
    // The parser may throw. Clearing the flag first makes the next call start over instead of
    // using the old document with a newer file.
    state.loaded = false;
    state.doc = now.exists ? Parser(bytes, fFileName).Run() : Document();
    state.bytes = std::move(bytes);
  }
  state.signature = now;
  state.loaded = true;
  return state;
}

// Expects the caller to hold the FolderLock and to have changed the document that Load returned.
// Every failure is thrown on, and the callers turn it into false or into a message of their own.
void TRegistry::Commit() {
  State& state = *fState;
  try {
    // Comes before any file access, so text that cannot be encoded leaves the disk untouched.
    std::string bytes = Serialize(state.doc, false);
    std::string local = LocalPath(fFileName);
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::path(local).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    WriteFileAtomically(local, bytes);
    // Records this object's own write, so that Load does not take it for another program's change.
    // During the next two seconds Load still reads the file, finds the bytes stored below and
    // keeps the document.
    state.signature = SignatureOf(local);
    state.bytes = std::move(bytes);
    fLastError.clear();
  } catch (const Exception& e) {
    state.loaded = false;  // what is in memory was not stored: read the file again
    fLastError = e.Message();
    throw;
  } catch (...) {
    state.loaded = false;
    throw;
  }
}

void TRegistry::SetRootKey(HKEY root) {
  // The current path is relative to the old root and would mean another key under the new one.
  CloseKey();
  fRootKey = root;
}

// With "Software\X" open, "Y" gives "Software\X\Y" and "\Y" gives "Y" in belowRoot; full is the
// same with the root's name in front. An empty key means the open key, or the root when none is
// open. The result is false for an unknown root handle.
bool TRegistry::Resolve(const std::string& key, std::string& full, std::string& belowRoot) const {
  const char* root = RootName(fRootKey);
  if (root == nullptr) return false;
  std::vector<std::string> parts;
  bool absolute = !key.empty() && key[0] == '\\';
  if (!absolute && fKeyOpen) parts = SplitKeyPath(fCurrentPath);
  for (std::string& p : SplitKeyPath(key)) parts.push_back(std::move(p));
  // A key is stored as one "[...]" line, which a line break would split.
  for (const std::string& p : parts)
    if (p.find_first_of("\r\n") != std::string::npos) return false;
  belowRoot = JoinKeyPath(parts);
  full = belowRoot.empty() ? std::string(root) : std::string(root) + "\\" + belowRoot;
  return true;
}

// Without an open key this is the root itself, so values can be read and written there. An empty
// result means the root handle is unknown.
std::string TRegistry::OpenKeyPath() const {
  const char* root = RootName(fRootKey);
  if (root == nullptr) return "";
  return fKeyOpen && !fCurrentPath.empty() ? std::string(root) + "\\" + fCurrentPath : std::string(root);
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::string full, below;
  if (!Resolve(key, full, below)) return false;
  std::optional<FolderLock> lock;
  // Taken before Load, so that no other program holding the lock can add the key between the check
  // and the write. The optional keeps it until the method returns.
  if (canCreate) lock.emplace(fFileName);
  State& state = Load();
  std::string folded = FoldCase(full);
  if (!below.empty() && !state.doc.Exists(folded)) {  // the root itself always exists
    if (!canCreate) return false;
    state.doc.Add(full);
    try {
      Commit();
    } catch (const Exception&) {
      return false;
    }
  }
  // Reached only on success: after a failure the key that was open before stays open.
  CloseKey();
  fCurrentPath = below;
  fKeyOpen = true;
  fReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  if (!OpenKey(key, false)) return false;
  // Set last, because OpenKey clears it. WriteValue and DeleteValue refuse to work while it is
  // set.
  fReadOnly = true;
  return true;
}

// Leaves the open key as it is and raises an error where OpenKey returns false. A key that already
// exists counts as success and writes nothing.
bool TRegistry::CreateKey(const std::string& key) {
  std::string full, below;
  bool ok = Resolve(key, full, below);
  if (ok) {
    FolderLock lock(fFileName);
    State& state = Load();
    std::string folded = FoldCase(full);
    if (below.empty() || state.doc.Exists(folded)) return true;
    state.doc.Add(full);
    try {
      Commit();
    } catch (const Exception&) {
      ok = false;
    }
  }
  if (!ok) throw ERegistryException("Failed to create key " + key + (fLastError.empty() ? "" : ". " + fLastError));
  return true;
}

void TRegistry::CloseKey() {
  fCurrentPath.clear();
  fKeyOpen = false;
  fReadOnly = false;
}

bool TRegistry::KeyExists(const std::string& key) {
  std::string full, below;
  if (!Resolve(key, full, below)) return false;
  return below.empty() || Load().doc.Exists(FoldCase(full));
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::string full, below;
  // An empty path below the root means the root itself, which cannot be deleted.
  if (!Resolve(key, full, below) || below.empty()) return false;
  FolderLock lock(fFileName);
  State& state = Load();
  if (!state.doc.Remove(FoldCase(full))) return false;
  // The parent stays, even when it existed only through the key removed.
  std::vector<std::string> parts = SplitKeyPath(full);
  parts.pop_back();
  std::string parent = JoinKeyPath(parts);
  // Parts still includes the root, so a single part means the parent is the root and needs no
  // entry. If a file holds only HKEY_CURRENT_USER\A\B, deleting B adds HKEY_CURRENT_USER\A.
  if (parts.size() > 1 && !state.doc.Exists(FoldCase(parent))) state.doc.Add(parent);
  try {
    Commit();
  } catch (const Exception&) {
    return false;
  }
  return true;
}

bool TRegistry::HasSubKeys() {
  std::string path = OpenKeyPath();
  if (path.empty()) return false;
  std::string prefix = FoldCase(path) + "\\";
  for (const auto& key : Load().doc.keys)
    if (key->folded.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

void TRegistry::GetKeyNames(TStrings* strings) {
  strings->Clear();
  std::string path = OpenKeyPath();
  if (path.empty()) return;
  // This is also the index of the part just below the open key. For HKEY_CURRENT_USER\A it is 2,
  // and in HKEY_CURRENT_USER\A\B\C part 2 is B.
  size_t depth = SplitKeyPath(path).size();
  std::string prefix = FoldCase(path) + "\\";
  std::vector<std::string> seen;
  for (const auto& key : Load().doc.keys) {
    if (key->folded.compare(0, prefix.size(), prefix) != 0) continue;
    std::string name = SplitKeyPath(key->path)[depth];
    std::string folded = FoldCase(name);
    // B, B\C and B\D all lead to the name B, which is listed once, in the spelling met first.
    if (std::find(seen.begin(), seen.end(), folded) != seen.end()) continue;
    seen.push_back(folded);
    strings->Add(name);
  }
}

void TRegistry::GetValueNames(TStrings* strings) {
  strings->Clear();
  std::string path = OpenKeyPath();
  if (path.empty()) return;
  // A key that exists only through the keys below it has no entry of its own, and the list stays
  // empty. The default value is listed as an empty name.
  if (Key* key = Load().doc.Find(FoldCase(path)))
    for (const Value& v : key->values) strings->Add(v.name);
}

// Shared by all the readers. The data is copied out, so it stays valid when a later Load replaces
// the document. False covers an unknown root, a missing key and a missing value alike.
bool TRegistry::FindValue(const std::string& name, uint32_t& type, std::string& data) {
  std::string path = OpenKeyPath();
  if (path.empty()) return false;
  Key* key = Load().doc.Find(FoldCase(path));
  Value* value = key ? key->Find(FoldCase(name)) : nullptr;
  if (value == nullptr) return false;
  type = value->type;
  data = value->data;
  return true;
}

bool TRegistry::ValueExists(const std::string& name) {
  uint32_t type;
  std::string data;
  return FindValue(name, type, data);
}

bool TRegistry::DeleteValue(const std::string& name) {
  std::string path = OpenKeyPath();
  if (path.empty() || fReadOnly) return false;
  FolderLock lock(fFileName);
  Key* key = Load().doc.Find(FoldCase(path));
  if (key == nullptr || key->Find(FoldCase(name)) == nullptr) return false;
  // The comment lines in front of the value go with it.
  std::erase_if(key->values, [&](const Value& v) { return v.folded == FoldCase(name); });
  try {
    Commit();
  } catch (const Exception&) {
    return false;
  }
  return true;
}

namespace {
// Other types, REG_MULTI_SZ among them, are rdUnknown; ReadBinaryData relies on that to hand them
// out as plain bytes.
TRegDataType DataTypeOf(uint32_t type) {
  switch (type) {
    case REG_SZ:
      return rdString;
    case REG_EXPAND_SZ:
      return rdExpandString;
    case REG_DWORD:
      return rdInteger;
    case REG_BINARY:
      return rdBinary;
    default:
      return rdUnknown;
  }
}

[[noreturn]] void InvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}
[[noreturn]] void NoData(const std::string& name) { throw ERegistryException("Failed to get data for '" + name + "'"); }
}  // namespace

TRegDataType TRegistry::GetDataType(const std::string& name) {
  uint32_t type;
  std::string data;
  // rdUnknown stands both for a missing value and for a type without a name here; ValueExists
  // tells the two apart.
  return FindValue(name, type, data) ? DataTypeOf(type) : rdUnknown;
}

int TRegistry::GetDataSize(const std::string& name) {
  uint32_t type;
  std::string data;
  // Counts stored bytes, including the terminating zero of a text; -1 means there is no such
  // value.
  return FindValue(name, type, data) ? static_cast<int>(data.size()) : -1;
}

bool TRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) {
    info = TRegDataInfo();
    return false;
  }
  info.RegData = DataTypeOf(type);
  info.DataSize = static_cast<int>(data.size());
  return true;
}

std::string TRegistry::ReadString(const std::string& name) {
  uint32_t type;
  std::string data;
  // A missing text reads as empty, while the numeric and binary readers raise an error. Variables
  // such as %PATH% in a REG_EXPAND_SZ are returned unexpanded.
  if (!FindValue(name, type, data)) return "";
  if (type != REG_SZ && type != REG_EXPAND_SZ) InvalidType(name);
  return TextOf(data);
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  if (type != REG_DWORD || data.size() != 4) InvalidType(name);
  uint32_t number = 0;
  // Built from the highest byte down, which gives the same number on any machine. The bytes ff ff
  // ff ff come out as -1.
  for (int k = 3; k >= 0; --k) number = number << 8 | static_cast<unsigned char>(data[k]);
  return static_cast<int32_t>(number);
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

double TRegistry::ReadFloat(const std::string& name) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  double value;
  // The size must match exactly, or the copy below would read past the data or take only part of
  // it.
  if (type != REG_BINARY || data.size() != sizeof value) InvalidType(name);
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

double TRegistry::ReadDateTime(const std::string& name) { return ReadFloat(name); }
double TRegistry::ReadDate(const std::string& name) { return ReadFloat(name); }

double TRegistry::ReadCurrency(const std::string& name) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  int64_t scaled;
  if (type != REG_BINARY || data.size() != sizeof scaled) InvalidType(name);
  std::memcpy(&scaled, data.data(), sizeof scaled);
  // Currency is kept as whole ten-thousandths: 123400 stands for 12.34.
  return static_cast<double>(scaled) / 10000.0;
}

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufferSize) {
  uint32_t type;
  std::string data;
  if (!FindValue(name, type, data)) NoData(name);
  // Raw bytes are given for REG_BINARY and for types DataTypeOf does not name; texts and integers
  // have readers of their own and are refused.
  if (type != REG_BINARY && DataTypeOf(type) != rdUnknown) InvalidType(name);
  // A buffer that is too small is an error, not a partial read. The sign is tested first, since a
  // negative size would turn into a huge one in the cast.
  if (bufferSize < 0 || static_cast<size_t>(bufferSize) < data.size()) NoData(name);
  std::memcpy(buffer, data.data(), data.size());
  return static_cast<int>(data.size());
}

void TRegistry::WriteValue(const std::string& name, uint32_t type, const std::string& data) {
  // Throws every time, so the checks below need no return after it.
  auto fail = [&](const std::string& reason) -> void {
    throw ERegistryException("Failed to set data for '" + name + "'. " + reason);
  };
  if (fReadOnly) fail("The key was opened read-only");
  // The name stands in quotes on a single line of the file, and Escaped has no way to write a line
  // break. Data may contain one, as it then goes out as hex.
  if (name.find_first_of("\r\n") != std::string::npos) fail("A value name cannot hold a line break");
  std::string path = OpenKeyPath();
  if (path.empty()) fail("Unknown root key");
  FolderLock lock(fFileName);
  State& state = Load();
  std::string folded = FoldCase(path);
  // The open key may have been deleted since it was opened, by this object or by another program.
  // Writing then fails and does not bring the key back.
  if (fKeyOpen && !fCurrentPath.empty() && !state.doc.Exists(folded)) fail("The key does not exist");
  // A key can exist only through one below it; it gets an entry of its own before it can hold a
  // value.
  Key* key = state.doc.Find(folded);
  if (key == nullptr) key = state.doc.Add(path);
  std::string foldedName = FoldCase(name);
  Value* value = key->Find(foldedName);
  if (value && value->type == type && value->data == data) return;  // nothing changes
  if (value == nullptr) {
    key->values.emplace_back();
    // Fetched after the append, which may move the whole vector.
    value = &key->values.back();
    value->name = name;
    value->folded = foldedName;
  }
  value->type = type;
  value->data = data;
  // Makes FileText write the new data instead of the old lines. The comment lines in front of the
  // value are kept.
  value->raw.clear();
  try {
    Commit();
  } catch (const Exception& e) {
    fail(e.Message());
  }
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteValue(name, REG_SZ, Utf16Text(value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteValue(name, REG_EXPAND_SZ, Utf16Text(value));
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  std::string data;
  uint32_t number = static_cast<uint32_t>(value);
  // Low byte first, the order ReadInteger expects: 258 becomes 02 01 00 00. Shifting the unsigned
  // copy also gives -1 its proper ff ff ff ff.
  for (int k = 0; k < 4; ++k) data += static_cast<char>(number >> (8 * k) & 0xFF);
  WriteValue(name, REG_DWORD, data);
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteFloat(const std::string& name, double value) {
  std::string data(sizeof value, '\0');
  // The eight bytes go out in the machine's own order, and ReadFloat copies them back the same
  // way.
  std::memcpy(data.data(), &value, sizeof value);
  WriteValue(name, REG_BINARY, data);
}

void TRegistry::WriteDateTime(const std::string& name, double value) { WriteFloat(name, value); }
void TRegistry::WriteDate(const std::string& name, double value) { WriteFloat(name, value); }

void TRegistry::WriteCurrency(const std::string& name, double value) {
  // Rounded to four decimals: 1.23456 becomes 12346 and reads back as 1.2346.
  double rounded = std::round(value * 10000.0);
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // too. The upper bound is excluded because 2^63 does not fit in int64_t, and the cast below
  // would be undefined for it.
  if (!(rounded >= -0x1p63 && rounded < 0x1p63))
    throw ERegistryException("Failed to set data for '" + name + "'. The value is beyond the currency range");
  int64_t scaled = static_cast<int64_t>(rounded);
  std::string data(sizeof scaled, '\0');
  std::memcpy(data.data(), &scaled, sizeof scaled);
  WriteValue(name, REG_BINARY, data);
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int bufferSize) {
  // Checked before the cast, which would turn a negative size into an enormous length.
  if (bufferSize < 0) throw ERegistryException("Failed to set data for '" + name + "'");
  WriteValue(name, REG_BINARY, std::string(static_cast<const char*>(buffer), static_cast<size_t>(bufferSize)));
}
