/*
 * Turns gettext PO text into a TPoCatalogue and writes a catalogue back as PO text. ParsePo drops
 * a byte order mark and hands the text to a Reader, which takes it line by line as a state
 * machine: keyword lines choose the current field, bare quoted lines extend it, and the entry
 * being built is stored once a later comment or keyword, or the end of the text, shows it is
 * complete. Errors in the text end the parse with an EConvertError that carries the name and a
 * line number. WritePo goes the other way through WriteString and Escape, whose escapes ReadQuoted
 * reads back to the same bytes. PoHeaderField serves callers and the Reader's own charset check.
 */
#include "host/ide/po_file.h"

#include <set>
#include <utility>

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace zorv {
namespace {

// Never returns, so callers carry on as if the tested condition were ruled out. The message has
// the form name:line: reason, such as "de.po:12: unterminated string".
[[noreturn]] void Fail(const std::string& name, int line, const std::string& reason) {
  throw EConvertError(name + ":" + std::to_string(line) + ": " + reason);
}

// Gives -1 for anything but a hexadecimal digit; ReadQuoted tests for that before it uses the
// value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One quoted string of a line, from its opening quote; pos ends past the closing one.
std::string ReadQuoted(const std::string& line, size_t& pos, const std::string& name, int lineNo) {
  std::string out;
  ++pos;  // the opening quote
  // An escape is consumed together with its backslash, so an escaped quote never reaches this test
  // and does not end the string.
  while (pos < line.size() && line[pos] != '"') {
    char c = line[pos++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= line.size()) Fail(name, lineNo, "a backslash ends the line");
    char e = line[pos++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'x': {
        int value = 0, digits = 0;
        // At most two digits are taken: \x414 gives the byte 0x41 ("A") followed by an ordinary
        // "4".
        while (pos < line.size() && HexDigit(line[pos]) >= 0 && digits < 2)
          value = value * 16 + HexDigit(line[pos++]), ++digits;
        if (digits == 0) Fail(name, lineNo, "\\x without hexadecimal digits");
        out += static_cast<char>(value);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int value = e - '0', digits = 1;
          // One to three octal digits, the first already read: \101 goes 1, 8, 65 and gives "A".
          // Stopping at three lets a literal digit follow a full escape, which Escape relies on.
          while (pos < line.size() && digits < 3 && line[pos] >= '0' && line[pos] <= '7')
            value = value * 8 + (line[pos++] - '0'), ++digits;
          out += static_cast<char>(value);
        } else {
          Fail(name, lineNo, std::string("unknown escape \\") + e);
        }
    }
  }
  // The loop also ends when the line runs out; only a closing quote leaves pos inside the line.
  if (pos >= line.size()) Fail(name, lineNo, "unterminated string");
  ++pos;
  return out;
}

// The text of a keyword line's quoted string, nothing but blanks around it.
std::string QuotedRest(const std::string& line, size_t pos, const std::string& name, int lineNo) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size() || line[pos] != '"') Fail(name, lineNo, "a quoted string expected");
  std::string text = ReadQuoted(line, pos, name, lineNo);
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos < line.size()) Fail(name, lineNo, "text after the closing quote");
  return text;
}

std::string NotUtf8(const std::string& keyword) {
  return "the " + keyword + " text is not UTF-8 (an escape gives a byte of no UTF-8 character)";
}

// With 0 as the last position rfind tries only the start of s, so a long text is not searched.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Line i of the result is line i + 1 of the text, which the error messages depend on, so empty
// lines are kept. A text ending in a line break yields one more empty line, and an empty text
// yields a single empty line. The \r of a \r\n ending is dropped.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The charset named by the header's Content-Type, or "" when it names none.
std::string HeaderCharset(const std::string& header) {
  const std::string type = PoHeaderField(header, "Content-Type");
  // The position is found in the lower-case copy but used in the original, so the charset keeps
  // its case for the error message. All that follows "charset=" (8 characters) on that header line
  // is taken as the name.
  const size_t at = LowerCase(type).find("charset=");
  if (at == std::string::npos) return "";
  return Trim(type.substr(at + 8));
}

// Good for one Read: the catalogue is moved out at the end. fEntry, fPlural, fHaveId, fHaveStr and
// fField describe the entry in progress, and Store resets them together.
class Reader {
public:
  Reader(const std::string& text, const std::string& name) : fText(text), fLines(SplitLines(text)), fName(name) {}

  TPoCatalogue Read() {
    // Covers the raw bytes only. Bytes made by escapes do not exist yet and are checked for each
    // field by CheckField.
    if (!IsValidUtf8(fText)) Fail(fName, 1, "the catalogue is not UTF-8 text");
    for (size_t i = 0; i < fLines.size(); ++i) ReadLine(fLines[i], static_cast<int>(i + 1));
    Finish();
    return std::move(fCatalogue);
  }

private:
  enum class Field { None, Context, Id, IdPlural, Str };

  void ReadLine(const std::string& raw, int lineNo) {
    const std::string line = Trim(raw);
    if (line.empty()) return;
    // Has to come before the general comment test, since ReadComment would close the entry before
    // it or open a new one.
    if (StartsWith(line, "#~")) return;  // obsolete
    if (line[0] == '#') return ReadComment(line, lineNo);
    if (line[0] == '"') {
      if (fField == Field::None) Fail(fName, lineNo, "a string outside an entry");
      *Target() += QuotedRest(line, 0, fName, lineNo);
      // The check waits until the field is whole because a character may be split between lines:
      // "\303" and then "\251" are each invalid alone but together make one UTF-8 character.
      fFieldUnchecked = true;
      return;
    }
    // The text of the field before is whole: its escapes must have made UTF-8.
    CheckField();
    fFieldLine = lineNo;
    // Kept for the error message only; a line msgstr[1] "x" gives "msgstr[1]".
    fFieldKeyword = line.substr(0, line.find_first_of(" \t\""));
    fFieldUnchecked = true;
    if (StartsWith(line, "msgctxt")) {
      StartEntryIfDone(lineNo);
      if (fEntry.HasContext) Fail(fName, lineNo, "two msgctxt lines in one entry");
      fEntry.HasContext = true;
      if (fEntry.Line == 0) fEntry.Line = lineNo;
      fEntry.Context = QuotedRest(line, 7, fName, lineNo);
      fField = Field::Context;
    } else if (StartsWith(line, "msgid_plural")) {
      if (!fHaveId) Fail(fName, lineNo, "msgid_plural before msgid");
      fEntry.Plural = true;
      fPlural = QuotedRest(line, 12, fName, lineNo);
      fField = Field::IdPlural;
    } else if (StartsWith(line, "msgid")) {
      StartEntryIfDone(lineNo);
      if (fHaveId) Fail(fName, lineNo, "two msgid lines in one entry");
      fHaveId = true;
      if (fEntry.Line == 0) fEntry.Line = lineNo;
      fEntry.Id = QuotedRest(line, 5, fName, lineNo);
      fField = Field::Id;
    } else if (StartsWith(line, "msgstr[")) {
      if (!fHaveId) Fail(fName, lineNo, "msgstr before msgid");
      const size_t close = line.find(']');
      if (close == std::string::npos) Fail(fName, lineNo, "msgstr[ without ]");
      // Plural forms: the first one stands for the entry.
      std::string text = QuotedRest(line, close + 1, fName, lineNo);
      // Continuation lines of the forms other than 0 are appended to fPlural, which is checked but
      // never stored, so they cannot run into the entry's text.
      fField = line.compare(0, 9, "msgstr[0]") == 0 ? Field::Str : Field::IdPlural;
      // With msgstr[0] first, later forms are still parsed for their syntax but their text is
      // dropped.
      if (!fHaveStr) {
        fEntry.Str = text;
        // Another form's lines go on elsewhere: the entry's text is this line's alone.
        if (fField != Field::Str && !IsValidUtf8(text)) Fail(fName, lineNo, NotUtf8(fFieldKeyword));
      }
      fHaveStr = true;
    } else if (StartsWith(line, "msgstr")) {
      if (!fHaveId) Fail(fName, lineNo, "msgstr before msgid");
      if (fHaveStr) Fail(fName, lineNo, "two msgstr lines in one entry");
      fHaveStr = true;
      fEntry.Str = QuotedRest(line, 6, fName, lineNo);
      fField = Field::Str;
    } else {
      Fail(fName, lineNo, "unknown keyword");
    }
  }

  void ReadComment(const std::string& line, int lineNo) {
    CheckField();
    StartEntryIfDone(lineNo);
    // Zero means the entry has not begun. The first comment or keyword sets the line, so errors
    // raised in Store point at the top of the entry, its comments included.
    if (fEntry.Line == 0) fEntry.Line = lineNo;
    if (StartsWith(line, "#,")) {
      // "#, fuzzy, c-format" splits into "fuzzy" and "c-format"; flags other than fuzzy are not
      // kept.
      for (const std::string& flag : SplitFlags(line.substr(2)))
        if (flag == "fuzzy") fEntry.Fuzzy = true;
    } else if (StartsWith(line, "#.")) {
      fEntry.ExtractedComments.push_back(TrimLeft(line.substr(2)));
    } else if (StartsWith(line, "# ") || line == "#") {
      fEntry.Comments.push_back(line.size() > 2 ? line.substr(2) : "");
    }
    // "#:" references and "#|" previous texts are not kept.
  }

  static std::vector<std::string> SplitFlags(const std::string& text) {
    std::vector<std::string> flags;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      flags.push_back(Trim(text.substr(start, end - start)));
      start = end + 1;
    }
    return flags;
  }

  // Where continuation lines go and what CheckField examines. Both callers rule out Field::None
  // first, so the final return only satisfies the compiler.
  std::string* Target() {
    switch (fField) {
      case Field::Context: return &fEntry.Context;
      case Field::Id: return &fEntry.Id;
      case Field::IdPlural: return &fPlural;
      case Field::Str: return &fEntry.Str;
      case Field::None: break;
    }
    return &fPlural;
  }

  // A comment or keyword after a complete entry begins the next one.
  void StartEntryIfDone(int lineNo) {
    if (!fHaveStr) {
      // A comment or new entry may not come between msgid and its msgstr. After msgctxt alone it
      // may, and the entry simply goes on.
      if (fField == Field::Id || fField == Field::IdPlural) Fail(fName, lineNo, "msgid without msgstr");
      return;
    }
    Store();
  }

  // Escapes (\377, \xff) give bytes of their own: a field whose bytes are no UTF-8 text
  // would be stored as text in another encoding, and written back as a catalogue that is
  // not UTF-8.
  void CheckField() {
    if (fField == Field::None || !fFieldUnchecked) return;
    fFieldUnchecked = false;
    if (!IsValidUtf8(*Target())) Fail(fName, fFieldLine, NotUtf8(fFieldKeyword));
  }

  // No line follows the last entry to trigger its check and storing, so both happen here.
  void Finish() {
    CheckField();
    if (fHaveId && !fHaveStr) Fail(fName, fEntry.Line, "msgid without msgstr");
    if (fHaveStr) Store();
  }

  void Store() {
    // An empty msgid is the header only without a context; with one it is an ordinary entry.
    if (!fEntry.HasContext && fEntry.Id.empty()) {
      if (fSawHeader) Fail(fName, fEntry.Line, "a second header entry");
      fSawHeader = true;
      fCatalogue.Header = fEntry.Str;
      const std::string charset = HeaderCharset(fEntry.Str);
      // ASCII is a subset of UTF-8, and CHARSET is the placeholder gettext puts in templates. A
      // header that names no charset is accepted too.
      if (!charset.empty() && !SameText(charset, "UTF-8") && !SameText(charset, "ASCII") &&
          !SameText(charset, "CHARSET"))
        Fail(fName, fEntry.Line, "the catalogue is in " + charset + "; convert it with msgconv --to-code=UTF-8");
    } else {
      // The \x01 prefix keeps an entry with an empty context apart from one with none: their keys
      // begin with "\x01" and "". The key is built before fEntry is moved away.
      auto key = std::make_pair(fEntry.HasContext ? "\x01" + fEntry.Context : std::string(), fEntry.Id);
      if (!fKeys.insert(key).second)
        Fail(fName, fEntry.Line, "duplicate entry for " + (fEntry.HasContext ? fEntry.Context : fEntry.Id));
      fCatalogue.Entries.push_back(std::move(fEntry));
    }
    // The moved-from entry has unspecified contents, so it is replaced before the next one is
    // read.
    fEntry = TPoEntry();
    fPlural.clear();
    fHaveId = fHaveStr = false;
    fField = Field::None;
  }

  // A reference to the caller's text, which must outlive the Reader; the lines are copies.
  const std::string& fText;
  std::vector<std::string> fLines;
  std::string fName;
  TPoCatalogue fCatalogue;
  TPoEntry fEntry;
  std::string fPlural;
  bool fHaveId = false, fHaveStr = false, fSawHeader = false;
  Field fField = Field::None;
  // Where the current field's keyword is, and which; whether text came since its check.
  int fFieldLine = 0;
  bool fFieldUnchecked = false;
  std::string fFieldKeyword;
  std::set<std::pair<std::string, std::string>> fKeys;
};

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Three digits are written every time, so a digit that follows is not read as part of the
        // escape: byte 1 and then "2" become \0012. 0x7f becomes \177.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          const char* digits = "01234567";
          unsigned char u = static_cast<unsigned char>(c);
          out += '\\';
          out += digits[(u >> 6) & 7];
          out += digits[(u >> 3) & 7];
          out += digits[u & 7];
        } else {
          out += c;
        }
    }
  }
  return out;
}

// keyword "text", or for a text with inner line breaks keyword "" and one quoted line
// per line of the text, each ending in its \n.
void WriteString(std::string& out, const char* keyword, const std::string& text) {
  out += keyword;
  const size_t inner = text.find('\n');
  // A line break at the very end does not count as an inner one: "a\n" stays on the keyword's
  // line, while "a\nb" becomes an empty string followed by "a\n" and "b".
  if (inner == std::string::npos || inner + 1 == text.size()) {
    out += " \"" + Escape(text) + "\"\n";
    return;
  }
  out += " \"\"\n";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    out += "\"" + Escape(text.substr(start, end - start)) + "\"\n";
    start = end;
  }
}

}  // namespace

TPoCatalogue ParsePo(const std::string& text, const std::string& name) {
  std::string body = text;
  // The mark would otherwise stand in front of the first line's keyword or #.
  if (StartsWith(body, "\xEF\xBB\xBF")) body.erase(0, 3);
  return Reader(body, name).Read();
}

std::string WritePo(const TPoCatalogue& catalogue) {
  std::string out;
  // The header is written even when empty, as the entry with an empty msgid and no context that
  // Store recognises.
  WriteString(out, "msgid", "");
  WriteString(out, "msgstr", catalogue.Header);
  for (const TPoEntry& entry : catalogue.Entries) {
    out += "\n";
    // Comments and flags go before the keywords, since the Reader takes a comment as belonging to
    // the entry that follows and rejects one after msgid.
    for (const std::string& comment : entry.Comments) out += comment.empty() ? "#\n" : "# " + comment + "\n";
    for (const std::string& comment : entry.ExtractedComments) out += "#. " + comment + "\n";
    if (entry.Fuzzy) out += "#, fuzzy\n";
    if (entry.HasContext) WriteString(out, "msgctxt", entry.Context);
    WriteString(out, "msgid", entry.Id);
    WriteString(out, "msgstr", entry.Str);
  }
  return out;
}

// The first line whose name matches wins. Only its first colon separates name from value, so a
// time such as 10:30 in the value stays whole. A missing field and an empty one both give "".
std::string PoHeaderField(const std::string& header, const std::string& field) {
  size_t start = 0;
  while (start < header.size()) {
    size_t end = header.find('\n', start);
    if (end == std::string::npos) end = header.size();
    const std::string line = header.substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon != std::string::npos && SameText(Trim(line.substr(0, colon)), field)) return Trim(line.substr(colon + 1));
    start = end + 1;
  }
  return "";
}

}  // namespace zorv
