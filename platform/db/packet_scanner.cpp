#include "db/packet_scanner.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/db_errors.h"
#include "rtl/text.h"

namespace zdb::packet {

void Invalid(const std::string& reason) { throw EDBClient("Invalid data packet: " + reason); }

namespace {

// ---- Text -----------------------------------------------------------------------------

bool IsC1(char32_t cp) { return cp >= 0x80 && cp <= 0x9F; }

// Appends the character of one or more bytes at text[pos] and moves pos past them.
void AppendByteChar(std::string& out, std::string_view text, size_t& pos, TByteReading reading, bool c1As1252,
                    bool* fellBack) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (reading == TByteReading::Utf8) {
    const size_t start = pos;
    const int32_t cp = NextUtf8Char(text, pos);
    if (cp >= 0) {
      if (c1As1252 && IsC1(static_cast<char32_t>(cp))) AppendUtf8Char(out, Win1252Char(static_cast<unsigned char>(cp)));
      else out.append(text, start, pos - start);
      return;
    }
    pos = start;  // only this byte is not UTF-8; the next one starts afresh
  }
  if (fellBack) *fellBack = true;
  AppendUtf8Char(out, Win1252Char(byte));
  ++pos;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The code point of "&#...;" or "&#x...;" (without '&' and ';'), or -1 when it is not one.
int64_t CharacterReference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return -1;
  const bool hex = body[1] == 'x';
  std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty()) return -1;
  int64_t value = 0;
  for (char c : digits) {
    if (hex ? !IsHexDigit(c) : !(c >= '0' && c <= '9')) return -1;
    const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;  // names no character either way
  }
  return value;
}

// The entity at raw[pos] ('&'): its text appended and pos moved past it; false when it is
// no entity (the '&' then stands for itself, as the XML parser of the header takes it).
bool AppendEntity(std::string& out, std::string_view raw, size_t& pos, bool c1As1252) {
  const size_t semicolon = raw.find(';', pos + 1);
  if (semicolon == std::string_view::npos || semicolon - pos > 12) return false;
  std::string_view body = raw.substr(pos + 1, semicolon - pos - 1);
  const char* named = body == "amp" ? "&" : body == "lt" ? "<" : body == "gt" ? ">" : body == "quot" ? "\"" :
                      body == "apos" ? "'" : nullptr;
  if (named) {
    out += named;
    pos = semicolon + 1;
    return true;
  }
  int64_t cp = CharacterReference(body);
  if (cp < 0) return false;
  pos = semicolon + 1;
  if (cp >= 0xD800 && cp <= 0xDBFF && pos < raw.size() && raw[pos] == '&') {
    // A character beyond the first plane written as its two surrogates.
    const size_t next = raw.find(';', pos + 1);
    if (next != std::string_view::npos && next - pos <= 12) {
      const int64_t low = CharacterReference(raw.substr(pos + 1, next - pos - 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8Char(out, static_cast<char32_t>(0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00)));
        pos = next + 1;
        return true;
      }
    }
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (c1As1252 && IsC1(static_cast<char32_t>(cp))) cp = Win1252Char(static_cast<unsigned char>(cp));
  AppendUtf8Char(out, static_cast<char32_t>(cp));
  return true;
}

bool HasC1Bytes(std::string_view text) {
  for (size_t pos = text.find('\xC2'); pos != std::string_view::npos && pos + 1 < text.size();
       pos = text.find('\xC2', pos + 1))
    if (IsC1(static_cast<unsigned char>(text[pos + 1]))) return true;
  return false;
}

// ---- Markup ---------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameEnd(char c) { return IsBlank(c) || c == '=' || c == '/' || c == '>' || c == '<' || c == '"' || c == '\''; }

// Thrown where a window of the document ends before what is being read does.
struct TNeedMore {};

// A place in the document (or a window of it) and the steps over its markup. Errors
// name the offset in the document.
struct TCursor {
  std::string_view Doc;
  size_t Pos = 0;
  bool Final = true;  // Doc holds the document's end
  size_t Base = 0;    // the document's offset of Doc[0]

  [[noreturn]] void Malformed(const std::string& what) const {
    if (!Final) throw TNeedMore{};
    Invalid(what + " at offset " + std::to_string(Base + Pos));
  }
  bool AtEnd() const { return Pos >= Doc.size(); }
  bool At(std::string_view text) const { return Doc.compare(Pos, text.size(), text) == 0; }
  void SkipBlanks() {
    while (Pos < Doc.size() && IsBlank(Doc[Pos])) ++Pos;
  }
  void SkipPast(std::string_view end, const char* what) {
    const size_t at = Doc.find(end, Pos);
    if (at == std::string_view::npos) Malformed(std::string(what) + " is not closed");
    Pos = at + end.size();
  }
  // Past a comment, processing instruction, CDATA section or document type at Pos.
  bool SkipMiscellany() {
    if (At("<!--")) SkipPast("-->", "a comment");
    else if (At("<?")) SkipPast("?>", "a processing instruction");
    else if (At("<![CDATA[")) SkipPast("]]>", "a CDATA section");
    else if (At("<!")) SkipPast(">", "a declaration");
    else return false;
    return true;
  }
  std::string_view ReadName() {
    const size_t start = Pos;
    while (Pos < Doc.size() && !IsNameEnd(Doc[Pos])) ++Pos;
    return Doc.substr(start, Pos - start);
  }
  // From just after a start tag's name to past its end; true when it closed itself.
  bool ReadAttributes(std::vector<TScannedAttribute>* into) {
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Malformed("a tag is not closed");
      if (Doc[Pos] == '>') {
        ++Pos;
        return false;
      }
      if (Doc[Pos] == '/') {
        if (!At("/>")) Malformed("'/' inside a tag");
        Pos += 2;
        return true;
      }
      std::string_view name = ReadName();
      if (name.empty()) Malformed("an attribute without a name");
      SkipBlanks();
      if (AtEnd() || Doc[Pos] != '=') Malformed("the attribute " + std::string(name.substr(0, 40)) + " has no value");
      ++Pos;
      SkipBlanks();
      if (AtEnd() || (Doc[Pos] != '"' && Doc[Pos] != '\'')) Malformed("an attribute value without quotes");
      const char quote = Doc[Pos++];
      const size_t close = Doc.find(quote, Pos);
      if (close == std::string_view::npos) Malformed("an attribute value is not closed");
      if (into) into->push_back({name, Doc.substr(Pos, close - Pos)});
      Pos = close + 1;
    }
  }
  // From just after the '>' of <name ...>: past the matching end tag. Returns the content.
  std::string_view SkipContent(std::string_view name) {
    const size_t start = Pos;
    int depth = 0;
    for (;;) {
      const size_t lt = Doc.find('<', Pos);
      if (lt == std::string_view::npos) {
        Pos = Doc.size();
        Malformed("<" + std::string(name) + "> is not closed");
      }
      Pos = lt;
      if (SkipMiscellany()) continue;
      if (At("</")) {
        Pos += 2;
        std::string_view endName = ReadName();
        SkipBlanks();
        if (AtEnd() || Doc[Pos] != '>') Malformed("an end tag is not closed");
        ++Pos;
        if (depth == 0) {
          if (endName != name) Malformed("</" + std::string(endName.substr(0, 40)) + "> ends <" + std::string(name) + ">");
          return Doc.substr(start, lt - start);
        }
        --depth;
        continue;
      }
      ++Pos;
      if (ReadName().empty()) Malformed("'<' that starts no tag");
      if (!ReadAttributes(nullptr)) ++depth;
    }
  }
};

}  // namespace

std::string ToUtf8(std::string_view bytes, TByteReading reading, bool* fellBack) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t run = pos;
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
    out.append(bytes, run, pos - run);
    if (pos < bytes.size()) AppendByteChar(out, bytes, pos, reading, false, fellBack);
  }
  return out;
}

std::string_view DecodeValue(std::string_view raw, TByteReading reading, bool c1As1252, std::string& scratch,
                             bool* fellBack) {
  auto special = [](char c) { return c == '&' || static_cast<unsigned char>(c) >= 0x80; };
  size_t pos = 0;
  while (pos < raw.size() && !special(raw[pos])) ++pos;
  if (pos == raw.size()) return raw;
  if (reading == TByteReading::Utf8 && raw.find('&', pos) == std::string_view::npos && IsValidUtf8(raw.substr(pos)) &&
      !(c1As1252 && HasC1Bytes(raw)))
    return raw;
  scratch.assign(raw.data(), pos);
  while (pos < raw.size()) {
    const size_t run = pos;
    while (pos < raw.size() && !special(raw[pos])) ++pos;
    scratch.append(raw.data() + run, pos - run);
    if (pos == raw.size()) break;
    if (raw[pos] == '&') {
      if (!AppendEntity(scratch, raw, pos, c1As1252)) {
        scratch += '&';
        ++pos;
      }
      continue;
    }
    AppendByteChar(scratch, raw, pos, reading, c1As1252, fellBack);
  }
  return scratch;
}

size_t FindRowData(std::string_view doc, std::string_view& rootName) {
  rootName = {};
  TCursor cursor{doc, 0};
  std::vector<std::string_view> open;  // the elements the walk is inside
  try {
    for (;;) {
      const size_t lt = doc.find('<', cursor.Pos);
      if (lt == std::string_view::npos) return std::string_view::npos;
      cursor.Pos = lt;
      if (cursor.SkipMiscellany()) continue;
      if (cursor.At("</")) {
        cursor.Pos += 2;
        std::string_view name = cursor.ReadName();
        cursor.SkipPast(">", "an end tag");
        // An end tag that closes no open element (an old writer's stray "</PARAMS>") is
        // passed over, as the header's reader drops it.
        if (!open.empty() && open.back() == name) open.pop_back();
        if (open.empty()) return std::string_view::npos;  // the root ended without rows
        continue;
      }
      ++cursor.Pos;
      std::string_view name = cursor.ReadName();
      if (open.size() == 1 && name == "ROWDATA") return lt;
      if (open.empty()) rootName = name;
      if (!cursor.ReadAttributes(nullptr)) open.push_back(name);
      else if (open.empty()) return std::string_view::npos;
    }
  } catch (const EDBClient&) {
    return std::string_view::npos;  // the XML parser reports what is wrong
  }
}

constexpr size_t kWindowBytes = 1 << 20;

template <class Step>
auto TRowScanner::OverWindow(Step step) {
  for (;;) {
    TCursor cursor{fBuffer, fPos, fFinal, fBase};
    try {
      auto result = step(cursor);
      fPos = cursor.Pos;
      return result;
    } catch (const TNeedMore&) {
      if (!Refill()) throw;  // cannot happen: a final window raises the error itself
    }
  }
}

TRowScanner::TRowScanner(std::string buffer, size_t rowDataAt, TMoreBytes more)
    : fBuffer(std::move(buffer)), fFinal(!more), fMore(std::move(more)) {
  fPos = rowDataAt + 8;  // past "<ROWDATA"
  fDone = OverWindow([&](TCursor& cursor) { return cursor.ReadAttributes(nullptr); });
}

bool TRowScanner::Refill() {
  if (fFinal) return false;
  fBuffer.erase(0, fPos);
  fBase += fPos;
  fPos = 0;
  if (!fMore(fBuffer, std::max(kWindowBytes, fBuffer.size()))) fFinal = true;
  return true;
}

bool TRowScanner::Next(TScannedRow& row) {
  if (fDone) {
    row.Attributes.clear();
    row.Content = {};
    return false;
  }
  return OverWindow([&](TCursor& cursor) {
    row.Attributes.clear();
    row.Content = {};
    const std::string_view doc = cursor.Doc;
    for (;;) {
      const size_t lt = doc.find('<', cursor.Pos);
      if (lt == std::string_view::npos) {
        cursor.Pos = doc.size();
        cursor.Malformed("the rows end without </ROWDATA> (is the file cut short?)");
      }
      cursor.Pos = lt;
      if (cursor.SkipMiscellany()) continue;
      if (cursor.At("</")) {
        cursor.Pos += 2;
        if (cursor.ReadName() != "ROWDATA") cursor.Malformed("an end tag inside ROWDATA");
        cursor.SkipBlanks();
        if (cursor.AtEnd() || doc[cursor.Pos] != '>') cursor.Malformed("an end tag is not closed");
        ++cursor.Pos;
        fDone = true;
        return false;
      }
      ++cursor.Pos;
      std::string_view name = cursor.ReadName();
      if (name.empty()) cursor.Malformed("'<' that starts no tag");
      const bool isRow = name == "ROW";
      const bool selfClosed = cursor.ReadAttributes(isRow ? &row.Attributes : nullptr);
      std::string_view content = selfClosed ? std::string_view() : cursor.SkipContent(name);
      if (!isRow) continue;  // not a row: passed over, as the rows' reader always did
      row.Content = content;
      return true;
    }
  });
}

void TRowScanner::CheckEnd(std::string_view rootName) {
  OverWindow([&](TCursor& cursor) {
    const std::string_view doc = cursor.Doc;
    bool rootClosed = false;
    for (;;) {
      cursor.SkipBlanks();
      if (cursor.AtEnd()) {
        if (!cursor.Final) throw TNeedMore{};
        break;
      }
      if (doc[cursor.Pos] != '<') {
        if (rootClosed) cursor.Malformed("text after the packet");
        cursor.Pos = std::min(doc.find('<', cursor.Pos), doc.size());
        continue;
      }
      if (cursor.SkipMiscellany()) continue;
      if (rootClosed) cursor.Malformed("a second root element after the packet");
      if (cursor.At("</")) {
        cursor.Pos += 2;
        if (cursor.ReadName() != rootName) cursor.Malformed("an end tag that closes no element");
        cursor.SkipPast(">", "an end tag");
        rootClosed = true;
        continue;
      }
      // Another element beside ROWDATA: passed over, as the rows' reader always did.
      ++cursor.Pos;
      std::string_view name = cursor.ReadName();
      if (!cursor.ReadAttributes(nullptr)) cursor.SkipContent(name);
    }
    if (!rootClosed) cursor.Malformed("the file ends before the packet is closed");
    return true;
  });
}

size_t TRowScanner::CountRowsInWindow() const {
  size_t count = 0;
  const std::string_view doc = fBuffer;
  for (size_t pos = doc.find("<ROW", fPos); pos != std::string_view::npos; pos = doc.find("<ROW", pos + 4)) {
    const char next = pos + 4 < doc.size() ? doc[pos + 4] : '\0';
    if (IsBlank(next) || next == '/' || next == '>') ++count;
  }
  return count;
}

}  // namespace zdb::packet
