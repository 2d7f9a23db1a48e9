/*
 * Turns the bytes of an XML DATAPACKET into a TTableData and back. Reading settles the encoding
 * first, hands the part before the rows to pugixml for columns and parameters, scans the rows
 * straight from the bytes into table slots, and last lets the change log choose which slots become
 * rows. The columns must stand before the first row is read, because row attributes are matched to
 * them. TPacketInfo carries what the table has no place for, such as flavour, version and
 * parameters, so that writing can give it back. Malformed input leaves through Invalid.
 */
#include "db/data_packet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <pugixml.hpp>

#include "db/db_errors.h"
#include "db/internal/db_text.h"
#include "rtl/text.h"
#include "db/db_values.h"
#include "db/packet_scanner.h"

namespace zdb {

namespace {

using packet::Invalid;


// ---- Reading ---------------------------------------------------------------------

// The value of a pseudo-attribute of the XML declaration ("encoding"), or empty.
std::string DeclarationValue(std::string_view bytes, std::string_view name) {
  size_t start = 0;
  while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' ||
                                  bytes[start] == '\n'))
    ++start;
  // A document without a declaration gives the empty text, which ReadsAsUtf8 takes as UTF-8.
  if (bytes.substr(start, 5) != "<?xml") return {};
  size_t end = bytes.find("?>", start);
  if (end == std::string_view::npos) return {};
  std::string_view decl = bytes.substr(start, end - start);
  size_t pos = decl.find(name);
  while (pos != std::string_view::npos) {
    size_t p = pos + name.size();
    while (p < decl.size() && decl[p] == ' ') ++p;
    if (p < decl.size() && decl[p] == '=') {
      ++p;
      while (p < decl.size() && decl[p] == ' ') ++p;
      if (p < decl.size() && (decl[p] == '"' || decl[p] == '\'')) {
        char quote = decl[p];
        size_t close = decl.find(quote, p + 1);
        if (close != std::string_view::npos) return std::string(decl.substr(p + 1, close - p - 1));
      }
    }
    // The name was found but no quoted value follows it, so it was part of something else; the
    // search goes on one character later.
    pos = decl.find(name, pos + 1);
  }
  return {};
}

// An old writer left "</PARAMS>" behind a self-closed "<PARAMS .../>": drop the stray tag
// so the document is well-formed again.
void DropStrayParamsEnd(std::string& bytes) {
  size_t rowData = bytes.find("<ROWDATA");
  size_t limit = rowData == std::string::npos ? bytes.size() : rowData;
  size_t stray = bytes.find("</PARAMS>");
  if (stray == std::string::npos || stray > limit) return;
  size_t open = bytes.rfind("<PARAMS", stray);
  // Only the packet's own PARAMS, the first: a self-closed one nested in it is no writer's slip.
  if (open == std::string::npos || open != bytes.find("<PARAMS")) return;
  size_t close = bytes.find('>', open);
  // A '/' right before the '>' shows that PARAMS closed itself, as in "<PARAMS A="1"/></PARAMS>".
  // With an open PARAMS the end tag is its own and must stay.
  if (close == std::string::npos || close > stray || close == 0 || bytes[close - 1] != '/') return;
  bytes.erase(stray, 9);
}

// Counts U+FFFD, the replacement character, by its three UTF-8 bytes. DefinitionText compares the
// counts before and after a repair, so a replacement character that already stood in the text is
// not taken for damage.
size_t ReplacementCount(std::string_view text) {
  size_t count = 0;
  for (size_t pos = text.find("\xEF\xBF\xBD"); pos != std::string_view::npos; pos = text.find("\xEF\xBF\xBD", pos + 3))
    ++count;
  return count;
}

// The parser turns a character reference that names no character (beyond U+10FFFF, or a
// lone surrogate) into bytes that are not UTF-8. A definition holding one could not be
// written back the same, so the packet is refused; a surrogate pair written as two
// references is mended into its character.
std::string DefinitionText(std::string_view text, std::string_view where) {
  if (IsValidUtf8(text)) return std::string(text);
  std::string mended = RepairUtf8(text);
  if (ReplacementCount(mended) > ReplacementCount(text))
    Invalid(std::string(where) + " holds a character reference that names no character");
  return mended;
}

// A Size of 0 tells ReadField that the field type has no size of its own, and that a WIDTH in the
// packet has to be kept apart in PacketWidth.
struct TTypeInfo {
  TFieldType Type;
  int Size;
};

// The type picks the family and the subtype refines it, both compared without regard to case. An
// unknown subtype of a string falls back to ftString, while an unknown type refuses the whole
// packet.
TTypeInfo FieldTypeFromPacket(const std::string& name, const std::string& type, const std::string& subType,
                              int width) {
  auto sub = [&](std::string_view s) { return SameText(subType, s); };
  auto is = [&](std::string_view s) { return SameText(type, s); };
  if (is("string")) {
    if (sub("FixedChar")) return {ftFixedChar, width};
    if (sub("Guid")) return {ftGuid, width};
    return {ftString, width};
  }
  // A width of 40 bytes is 20 characters; WriteDataPacket doubles it again. A width of 1 stays 1
  // instead of becoming 0.
  if (is("string.uni")) return {ftWideString, width > 1 ? width / 2 : width};  // the width counts bytes
  // The one-byte types widen to ftSmallint. The column keeps its PacketType, so IntegerRange still
  // holds i1 to -128..127 and ui1 to 0..255.
  if (is("i1") || is("i2") || is("ui1")) return {ftSmallint, 0};
  if (is("ui2")) return {ftWord, 0};
  if (is("i4")) return {sub("Autoinc") ? ftAutoInc : ftInteger, 0};
  if (is("i8") || is("ui4") || is("ui8")) return {ftLargeint, 0};
  if (is("boolean")) return {ftBoolean, 0};
  if (is("r4") || is("r8")) return {sub("Money") ? ftCurrency : ftFloat, 0};
  if (is("fixed")) return {ftBCD, width};
  if (is("fixedFMT")) return {ftFMTBcd, width};
  if (is("date")) return {ftDate, 0};
  if (is("time")) return {ftTime, 0};
  if (is("dateTime")) return {ftDateTime, 0};
  if (is("SQLdateTime")) return {ftTimeStamp, 0};
  if (is("bin.hex")) {
    if (sub("Text") || sub("WideText")) return {ftMemo, 0};
    if (sub("Formatted")) return {ftFmtMemo, 0};
    if (sub("Graphics")) return {ftGraphic, 0};
    if (sub("Ole")) return {ftParadoxOle, 0};
    if (sub("TypedBinary")) return {ftTypedBinary, 0};
    // Only an untyped bin.hex of a width is a fixed run of bytes; any kind named is a blob.
    if (sub("Binary") || width == 0 || !subType.empty()) return {ftBlob, 0};
    // Reached only with a width and no subtype: WIDTH 16 alone gives ftBytes of size 16, and
    // without the width the same field is a blob.
    return {ftBytes, width};
  }
  if (is("nested")) return {ftDataSet, 0};
  Invalid("field " + name + " has the unknown type '" + type + "'");
}

// Gives the children of the node, not the node itself, with no blanks added between them, so that
// WriteDataPacket can set the text between tags it writes itself.
std::string NodeXml(const pugi::xml_node& node) {
  std::string out;
  struct Writer : pugi::xml_writer {
    std::string* Out;
    void write(const void* data, size_t size) override { Out->append(static_cast<const char*>(data), size); }
  } writer;
  writer.Out = &out;
  for (pugi::xml_node child : node.children()) child.print(writer, "", pugi::format_raw | pugi::format_no_declaration);
  return out;
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// The values an integer field of a packet can hold, by its packet type.
std::pair<int64_t, int64_t> IntegerRange(const TColumn& column) {
  auto is = [&](std::string_view s) { return SameText(column.PacketType, s); };
  if (is("i1")) return {-128, 127};
  if (is("ui1")) return {0, 255};
  if (is("i2")) return {-32768, 32767};
  if (is("ui2")) return {0, 65535};
  if (is("ui4")) return {0, 4294967295LL};
  if (is("i8")) return {INT64_MIN, INT64_MAX};
  // Cells are signed 64-bit, so the upper half of the ui8 range has no place and is refused by
  // StoreValue.
  if (is("ui8")) return {0, INT64_MAX};
  // The type i4 matches none of the names above and ends in the 32-bit default.
  switch (column.DataType) {
    case ftSmallint: return {-32768, 32767};
    case ftWord: return {0, 65535};
    case ftLargeint: return {INT64_MIN, INT64_MAX};
    default: return {INT32_MIN, INT32_MAX};
  }
}

// Stores one decoded attribute value into a cell, converting it to the column's kind. A
// number, truth value or date that is empty or blank is NULL.
void StoreValue(TTableData& table, uint32_t slot, int col, std::string_view value) {
  const TColumn& column = table.Column(col);
  // Invalid does not return, so the code after a failed parse may use the parsed value without
  // another test. The message quotes at most 40 bytes of the value.
  auto bad = [&]() -> void {
    Invalid("the value '" + std::string(value.substr(0, 40)) + "' does not fit field " + column.Name);
  };
  // Blanks around a number or a date mean nothing, but in a text they are data, so text and blob
  // values stay untrimmed.
  const std::string_view trimmed = column.Kind == TCellKind::Text || column.Kind == TCellKind::Blob
                                       ? value : TrimBlanks(value);
  if (trimmed.empty() && column.Kind != TCellKind::Text && column.Kind != TCellKind::Blob) return;
  switch (column.Kind) {
    case TCellKind::Text:
      table.SetText(slot, col, TextForColumn(column, value));
      return;
    case TCellKind::Integer: {
      auto parsed = ParseInt64(trimmed);
      if (!parsed) bad();
      auto [low, high] = IntegerRange(column);
      // In a ui1 field 255 is stored and 300 refuses the packet; nothing is cut down to fit.
      if (*parsed < low || *parsed > high) bad();
      table.SetInteger(slot, col, *parsed);
      return;
    }
    case TCellKind::Float: {
      auto parsed = ParseFloat(trimmed);
      if (!parsed) bad();
      table.SetFloat(slot, col, *parsed);
      return;
    }
    case TCellKind::Boolean:
      // TRUE and FALSE count in any letter case, and 1 and 0 beside them; a word such as "yes"
      // refuses the packet.
      if (SameText(trimmed, "TRUE") || trimmed == "1") table.SetBoolean(slot, col, true);
      else if (SameText(trimmed, "FALSE") || trimmed == "0") table.SetBoolean(slot, col, false);
      else bad();
      return;
    case TCellKind::DateTime: {
      std::optional<double> parsed;
      if (column.DataType == ftDate) parsed = ParsePacketDate(trimmed);
      else if (column.DataType == ftTime) parsed = ParsePacketTime(trimmed);
      else parsed = ParsePacketDateTime(trimmed);
      // A date field given a date and time keeps the day alone, as the field holds it.
      if (!parsed && column.DataType == ftDate) {
        parsed = ParsePacketDateTime(trimmed);
        // The whole part of the number is the day and the fraction the time, so 45000.75 becomes
        // 45000.
        if (parsed) parsed = std::trunc(*parsed);
      }
      if (!parsed) bad();
      table.SetFloat(slot, col, *parsed);
      return;
    }
    case TCellKind::Blob: {
      // The type is called bin.hex, but the value is Base64, as FormatCell writes it.
      auto decoded = Base64Decode(value);
      if (!decoded) bad();
      table.SetText(slot, col, *decoded);
      return;
    }
  }
}

// Row states of a saved change log.
constexpr int kRowOriginal = 1, kRowDeleted = 2, kRowModified = 8;

// ---- Writing ---------------------------------------------------------------------

void AppendEscaped(std::string& out, std::string_view text, bool asciiOnly) {
  // Builds the inside of a double-quoted attribute value. Each turn of the loop handles one
  // special byte, one run of plain ASCII or one character beyond ASCII, and always moves pos
  // forward.
  size_t pos = 0;
  while (pos < text.size()) {
    auto c = static_cast<unsigned char>(text[pos]);
    switch (c) {
      case '&': out += "&amp;"; ++pos; continue;
      case '<': out += "&lt;"; ++pos; continue;
      case '>': out += "&gt;"; ++pos; continue;
      case '"': out += "&quot;"; ++pos; continue;
      // An XML reader may turn a raw line break or tab in an attribute into a blank; as a
      // reference it comes back as it was.
      case '\r': out += "&#013;"; ++pos; continue;
      case '\n': out += "&#010;"; ++pos; continue;
      case '\t': out += "&#009;"; ++pos; continue;
      default: break;
    }
    if (c < 0x20) {  // other controls as references too, so nothing is lost
      out += "&#";
      out += std::to_string(c);
      out += ';';
      ++pos;
      continue;
    }
    if (c < 0x80) {
      // Copy the run of plain characters in one go.
      size_t end = pos + 1;
      // The run must stop at every byte the branches above treat specially. A case added to the
      // switch has to be added here too, or its character would be copied unescaped from the
      // middle of a run.
      while (end < text.size()) {
        auto d = static_cast<unsigned char>(text[end]);
        if (d >= 0x80 || d < 0x20 || d == '&' || d == '<' || d == '>' || d == '"') break;
        ++end;
      }
      out.append(text.data() + pos, end - pos);
      pos = end;
      continue;
    }
    size_t start = pos;
    int32_t decoded = NextUtf8Char(text, pos);
    bool stray = decoded < 0;  // not well-formed UTF-8: the byte is a Windows-1252 character
    char32_t cp = static_cast<char32_t>(decoded);
    if (stray) {
      // Exactly one byte is consumed, wherever the failed decoding left pos, so the bytes after it
      // get their own chance to be read as UTF-8.
      pos = start + 1;
      cp = Win1252Char(static_cast<unsigned char>(text[start]));
    }
    // The bytes C3 A9 give "&#233;" in ASCII output and are copied in UTF-8 output. A lone byte 80
    // gives "&#8364;" in both, since copying it would make the output invalid UTF-8.
    if (asciiOnly || stray) {
      out += "&#";
      out += std::to_string(static_cast<uint32_t>(cp));
      out += ';';
    } else {
      out.append(text.data() + start, pos - start);
    }
  }
}

// Replaces characters beyond ASCII of kept XML fragments by character references. Names
// of elements and attributes cannot be written as references, so they stay UTF-8: the
// file is then read as UTF-8 again, and everything else in it is ASCII.
std::string AsciiXml(const std::string& fragment) {
  // A surrogate written by a character reference is mended first, so every reference
  // names a character.
  const std::string xml = IsValidUtf8(fragment) ? fragment : RepairUtf8(fragment);
  // Follows the markup just far enough to know whether a character stands in a name, a quoted
  // value or text: quote holds the quotation mark still open, so a '>' inside a value does not end
  // the tag. In "<é a="é">é" the element name stays and the other two become "&#233;".
  std::string out;
  out.reserve(xml.size());
  bool inTag = false;
  char quote = 0;
  for (size_t pos = 0; pos < xml.size();) {
    char c = xml[pos];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (quote) {
        if (c == quote) quote = 0;
      } else if (inTag) {
        if (c == '"' || c == '\'') quote = c;
        else if (c == '>') inTag = false;
      } else if (c == '<') {
        inTag = true;
      }
      out += c;
      ++pos;
      continue;
    }
    size_t start = pos;
    int32_t cp = NextUtf8Char(xml, pos);
    if (inTag && !quote) out.append(xml, start, pos - start);
    else out += "&#" + std::to_string(cp) + ";";
  }
  return out;
}

// The blank comes first, so callers open a tag as "<ROW" and add any number of attributes,
// including none, without minding separators.
void AppendAttribute(std::string& out, std::string_view name, std::string_view value, bool asciiOnly) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendEscaped(out, value, asciiOnly);
  out += '"';
}

// The reverse of StoreValue for a single cell. The caller must have passed over NULL cells, and
// nested tables too, whose rows are not an attribute.
std::string FormatCell(const TTableData& table, uint32_t slot, int col) {
  const TColumn& column = table.Column(col);
  switch (column.Kind) {
    case TCellKind::Integer: return std::to_string(table.Integer(slot, col));
    case TCellKind::Float: return FormatFloat(table.Float(slot, col));
    case TCellKind::Boolean: return table.Boolean(slot, col) ? "TRUE" : "FALSE";
    case TCellKind::DateTime:
      if (column.DataType == ftDate) return FormatPacketDate(table.Float(slot, col));
      if (column.DataType == ftTime) return FormatPacketTime(table.Float(slot, col));
      return FormatPacketDateTime(table.Float(slot, col));
    case TCellKind::Blob: return Base64Encode(table.Text(slot, col));
    // WriteDataPacket takes text cells straight from the table without calling here, which spares
    // a copy of each text.
    case TCellKind::Text: break;
  }
  return std::string(table.Text(slot, col));
}

}  // namespace

// The reverse of FieldTypeFromPacket, needed for columns that came from no packet. It is not exact
// for every type: ftDBaseOle is read back as ftParadoxOle, and ftVarBytes as ftBytes or, without a
// width, as ftBlob.
void PacketTypeOf(TFieldType type, std::string& fieldType, std::string& subType) {
  subType.clear();
  switch (type) {
    case ftString: fieldType = "string"; return;
    case ftFixedChar: fieldType = "string"; subType = "FixedChar"; return;
    case ftGuid: fieldType = "string"; subType = "Guid"; return;
    case ftWideString: fieldType = "string.uni"; return;
    case ftSmallint: fieldType = "i2"; return;
    case ftWord: fieldType = "ui2"; return;
    case ftInteger: fieldType = "i4"; return;
    case ftAutoInc: fieldType = "i4"; subType = "Autoinc"; return;
    case ftLargeint: fieldType = "i8"; return;
    case ftBoolean: fieldType = "boolean"; return;
    case ftFloat: fieldType = "r8"; return;
    case ftCurrency: fieldType = "r8"; subType = "Money"; return;
    case ftBCD: fieldType = "fixed"; return;
    case ftFMTBcd: fieldType = "fixedFMT"; return;
    case ftDate: fieldType = "date"; return;
    case ftTime: fieldType = "time"; return;
    case ftDateTime: fieldType = "dateTime"; return;
    case ftTimeStamp: fieldType = "SQLdateTime"; return;
    case ftMemo: fieldType = "bin.hex"; subType = "Text"; return;
    case ftFmtMemo: fieldType = "bin.hex"; subType = "Formatted"; return;
    case ftGraphic: fieldType = "bin.hex"; subType = "Graphics"; return;
    case ftParadoxOle:
    case ftDBaseOle: fieldType = "bin.hex"; subType = "Ole"; return;
    case ftBytes:
    case ftVarBytes: fieldType = "bin.hex"; return;
    case ftDataSet: fieldType = "nested"; return;
    // Types without a line of their own, ftTypedBinary among them, are written as "Binary" and so
    // come back as ftBlob.
    default: fieldType = "bin.hex"; subType = "Binary"; return;
  }
}

namespace {

// Recognised by a byte order mark in either order or, without one, by a '<' beside a zero byte, as
// in 3C 00. Fewer than two bytes are never UTF-16.
bool IsUtf16(std::string_view bytes) {
  return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF') ||
                               (bytes[0] == '<' && bytes[1] == '\0') || (bytes[0] == '\0' && bytes[1] == '<'));
}

// No encoding means UTF-8, the XML default. UTF-16 is in the list because real UTF-16 bytes were
// picked out before this is asked; a declaration that can be read byte by byte with that name is
// not in UTF-16.
bool ReadsAsUtf8(const std::string& encoding) {
  return encoding.empty() || SameText(encoding, "UTF-8") || SameText(encoding, "utf8") ||
         SameText(encoding, "US-ASCII") || SameText(encoding, "ASCII") || SameText(encoding, "UTF-16");
}

// ISO-8859-1 differs from Windows-1252 only in the bytes 80 to 9F, so one reading serves both.
bool ReadsAsWindows1252(const std::string& encoding) {
  return SameText(encoding, "windows-1252") || SameText(encoding, "ISO-8859-1") || SameText(encoding, "latin1") ||
         SameText(encoding, "cp1252");
}

// UTF-16 and other code pages are converted whole before reading; the rest is read as it
// comes.
bool NeedsConversion(std::string_view start) {
  // The bytes come before the declaration, because DeclarationValue cannot find "<?xml" in
  // two-byte units.
  if (IsUtf16(start)) return true;
  const std::string encoding = DeclarationValue(start, "encoding");
  return !ReadsAsUtf8(encoding) && !ReadsAsWindows1252(encoding);
}

// Turns UTF-16 and the code pages named in the declaration into bytes the scanner reads,
// and says how it reads their bytes beyond ASCII.
packet::TByteReading DecodeDocument(std::string& bytes, TPacketInfo& info) {
  // A byte order mark is not part of the document.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  const bool bomLE = bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0;
  const bool bomBE = bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0;
  const bool bareLE = !bomLE && bytes.size() >= 4 && bytes[0] == '<' && bytes[1] == '\0';
  const bool bareBE = !bomBE && bytes.size() >= 4 && bytes[0] == '\0' && bytes[1] == '<';
  if (bomLE || bomBE || bareLE || bareBE) {
    // The mark is two bytes long. Big-endian units are then swapped pair by pair, 00 3C becoming
    // 3C 00, so one conversion serves both byte orders.
    std::string units = bytes.substr(bomLE || bomBE ? 2 : 0);
    if (bomBE || bareBE)
      for (size_t i = 0; i + 1 < units.size(); i += 2) std::swap(units[i], units[i + 1]);
    bytes = Utf16LEToUtf8(units);
    info.Flavour = TPacketFlavour::Utf8;  // written back as UTF-8, which every reader of it takes
    return packet::TByteReading::Utf8;
  }
  const std::string encoding = DeclarationValue(bytes, "encoding");
  // Only a declaration that names UTF-8 makes the file be written back as UTF-8. No encoding at
  // all, or Windows-1252, gives Plain, which WriteDataPacket writes in ASCII with references.
  info.Flavour = SameText(encoding, "UTF-8") || SameText(encoding, "utf8") ? TPacketFlavour::Utf8
                                                                            : TPacketFlavour::Plain;
  if (ReadsAsUtf8(encoding)) return packet::TByteReading::Utf8;
  if (ReadsAsWindows1252(encoding)) return packet::TByteReading::Windows1252;
  std::string text;
  if (!TryCodePageToUtf8(bytes, encoding, text)) Invalid("the encoding '" + encoding + "' is not supported");
  bytes = std::move(text);
  info.RawBytes = true;
  return packet::TByteReading::Utf8;
}

// The document without its rows, which the XML parser reads: fields and parameters.
std::string HeaderOf(std::string_view doc, size_t rowDataAt, std::string_view rootName,
                     packet::TByteReading reading, TPacketInfo& info) {
  bool fellBack = false;
  // Cutting the document at its ROWDATA leaves the root element open, so its end tag is added to
  // make the rest well-formed. The name must be spelled as in the file, because XML tags are case
  // sensitive.
  std::string header = rowDataAt == std::string_view::npos
                           ? packet::ToUtf8(doc, reading, &fellBack)
                           : packet::ToUtf8(doc.substr(0, rowDataAt), reading, &fellBack) + "</" +
                                 std::string(rootName) + ">";
  // Joined by "or", so a mark set by DecodeDocument is not lost when the header itself needed no
  // fallback.
  info.RawBytes |= fellBack;
  DropStrayParamsEnd(header);
  return header;
}

// pugixml does not refuse a repeated attribute, so this does. The set holds views into the parsed
// document, which outlives the call.
void CheckNoDuplicateAttributes(const pugi::xml_node& node, const std::string& where) {
  std::unordered_set<std::string_view> seen;
  for (pugi::xml_attribute attr : node.attributes())
    if (!seen.insert(attr.name()).second)
      Invalid(where + " has the attribute " + std::string(attr.name()) + " twice");
}

TColumn ReadField(const pugi::xml_node& field) {
  CheckNoDuplicateAttributes(field, "a FIELD");
  TColumn column;
  std::string fieldName, width;
  for (pugi::xml_attribute attr : field.attributes()) {
    const std::string name = DefinitionText(attr.name(), "a field definition");
    std::string value = DefinitionText(attr.value(), "a field definition");
    if (SameText(name, "attrname")) column.AttrName = std::move(value);
    else if (SameText(name, "fieldname")) fieldName = std::move(value);
    else if (SameText(name, "fieldtype")) column.PacketType = std::move(value);
    else if (SameText(name, "WIDTH")) width = std::move(value);
    else if (SameText(name, "SUBTYPE")) column.SubType = std::move(value);
    else if (SameText(name, "DECIMALS")) column.Precision = static_cast<int>(ParseInt64(value).value_or(0));
    else {
      // The required attribute is kept twice: its meaning in Required, and its place among the
      // other attributes, where WriteDataPacket writes the current value of Required.
      if (SameText(name, "required")) column.Required = SameText(value, "true");
      column.OtherAttributes.emplace_back(name, std::move(value));
    }
  }
  if (column.AttrName.empty()) Invalid("a FIELD without attrname");
  // AttrName is the name the rows use, and Name the one the program sees. They part only when a
  // fieldname is given, for instance when the field's name could not be an XML attribute name.
  column.Name = fieldName.empty() ? column.AttrName : fieldName;
  if (column.PacketType.empty()) Invalid("field " + column.Name + " has no fieldtype");
  int widthValue = 0;
  if (!width.empty()) {
    auto w = ParseInt64(width);
    // The upper limit keeps the cast to int below from overflowing. A missing width counts as 0,
    // but one that is no number refuses the packet.
    if (!w || *w < 0 || *w > 0x7FFFFFFF) Invalid("field " + column.Name + " has the width '" + width + "'");
    widthValue = static_cast<int>(*w);
  }
  TTypeInfo type = FieldTypeFromPacket(column.Name, column.PacketType, column.SubType, widthValue);
  column.DataType = type.Type;
  column.Size = type.Size;
  if (type.Size == 0) column.PacketWidth = widthValue;  // a memo's or blob's width, written back as read
  column.Kind = CellKindOf(type.Type);
  // What stands inside a FIELD, such as the field definitions of a nested table, is not
  // interpreted but kept as XML for writing back.
  if (field.first_child()) column.ChildXml = DefinitionText(NodeXml(field), "field " + column.Name);
  return column;
}

std::vector<TColumn> ReadFields(const pugi::xml_node& fields) {
  std::vector<TColumn> columns;
  std::unordered_set<std::string> attrNames;
  for (pugi::xml_node field : fields.children("FIELD")) {
    TColumn column = ReadField(field);
    // Names that differ only in letter case count as the same field, because TRowReader looks
    // attributes up in lower case and could not tell them apart.
    if (!attrNames.insert(LowerCase(column.AttrName)).second)
      Invalid("the field " + column.Name + " is defined twice");
    columns.push_back(std::move(column));
  }
  return columns;
}

// A saved change log: which rows replaced or deleted which.
struct TChangeLog {
  // Entries[i] and Kinds[i] come from the same three numbers of the log, so both lists must grow
  // together.
  std::vector<std::pair<int, int>> Entries;  // (changed row, original row), 1-based
  std::vector<int> Kinds;
  bool Delta = false;
};

void ReadChangeLogNumbers(std::string_view rest, TChangeLog& log) {
  std::vector<int64_t> numbers;
  while (!rest.empty()) {
    size_t start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    size_t end = rest.find_first_of(" \t\r\n", start);
    std::string_view word = rest.substr(start, end == std::string_view::npos ? rest.size() - start : end - start);
    auto number = ParseInt64(word);
    if (!number || *number < 0 || *number > 0x7FFFFFFF) Invalid("the change log holds '" + std::string(word) + "'");
    numbers.push_back(*number);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  // The numbers come in threes: changed row, original row, kind. "5 2 8" says that row 5 replaced
  // row 2 by a modification. One or two numbers left over at the end are ignored.
  for (size_t i = 0; i + 2 < numbers.size(); i += 3) {
    log.Entries.emplace_back(static_cast<int>(numbers[i]), static_cast<int>(numbers[i + 1]));
    log.Kinds.push_back(static_cast<int>(numbers[i + 2]));
  }
}

TChangeLog ReadParams(const pugi::xml_node& params, TPacketInfo& info) {
  TChangeLog log;
  if (!params) return log;
  CheckNoDuplicateAttributes(params, "PARAMS");
  for (pugi::xml_attribute attr : params.attributes()) {
    std::string_view name = attr.name();
    // The log and the delta mark are used up while reading and do not enter info.Params.
    // ApplyChangeLog merges the changes into the rows, so a log written back would point at rows
    // that no longer exist.
    if (SameText(name, "CHANGE_LOG")) {
      info.HadChangeLog = true;
      ReadChangeLogNumbers(attr.value(), log);
    } else if (SameText(name, "DATASET_DELTA")) {
      log.Delta = std::string_view(attr.value()) == "1";
    } else {
      info.Params.emplace_back(DefinitionText(attr.name(), "PARAMS"), DefinitionText(attr.value(), "PARAMS"));
    }
  }
  if (params.first_child()) info.ParamsChildXml = DefinitionText(NodeXml(params), "PARAMS");
  return log;
}

// Every ROW of the file, each in a slot, with the row state it declares.
struct TReadRows {
  // Slots[i] and States[i] belong to the same ROW in file order, which the change log counts from
  // 1: its row 5 is Slots[4].
  std::vector<uint32_t> Slots;
  std::vector<int> States;
  bool AnyState = false;
};

// Stores scanned rows into table slots, one Read per row. The column lookup is built once in the
// constructor, so the table's columns must not change while the reader is in use.
class TRowReader {
public:
  TRowReader(TTableData& table, packet::TByteReading reading, bool plain)
      : fTable(table), fReading(reading), fPlain(plain), fSeen(table.ColumnCount(), 0) {
    for (int col = 0; col < table.ColumnCount(); ++col) {
      fByAttr.emplace(LowerCase(table.Column(col).AttrName), col);
      // Only the first nested column receives the content of the rows.
      if (fNested < 0 && table.Column(col).DataType == ftDataSet) fNested = col;
    }
  }

  void Read(const packet::TScannedRow& row, TReadRows& rows) {
    // A slot is not yet a row of the table; ApplyChangeLog appends it or clears it.
    const uint32_t slot = fTable.NewSlot();
    // The row's number serves as its mark in fSeen, so the marks need no clearing between rows: a
    // 3 left by row 3 means "not yet seen" in row 4. Counting from 1 keeps the mark apart from the
    // initial 0.
    const uint32_t stamp = static_cast<uint32_t>(rows.Slots.size()) + 1;
    int state = 0;
    int guess = 0;
    bool stateSeen = false;
    for (const packet::TScannedAttribute& attr : row.Attributes) {
      const int col = FindColumn(attr.Name, guess);
      // Fields are looked up first, so in a table with a column named RowState the attribute is
      // that column's data and not a row state.
      if (col < 0) {
        if (SameText(attr.Name, "RowState")) {
          if (stateSeen) Duplicate(attr.Name, stamp);
          stateSeen = true;
          auto parsed = ParseInt64(attr.RawValue);
          // A state that is no number, or lies outside 0 to 65535, is passed over and the row
          // counts as having state 0.
          if (parsed && *parsed >= 0 && *parsed < 0x10000) state = static_cast<int>(*parsed);
          rows.AnyState = true;
        }
        continue;  // an attribute that names no field
      }
      if (fSeen[col] == stamp) Duplicate(attr.Name, stamp);
      fSeen[col] = stamp;
      guess = col + 1;
      if (col == fNested) continue;  // a nested table's rows are elements, not an attribute
      // The decoding reuses one scratch buffer for all values, so a value must be stored before
      // the next one is decoded.
      StoreValue(fTable, slot, col, packet::DecodeValue(attr.RawValue, fReading, fPlain, fScratch, &fFellBack));
    }
    // What a row holds inside it is its nested tables' rows: kept whole, written back as read.
    if (fNested >= 0 && !TrimBlanks(row.Content).empty())
      fTable.SetText(slot, fNested, packet::ToUtf8(row.Content, fReading, &fFellBack));
    rows.Slots.push_back(slot);
    rows.States.push_back(state);
  }

  // A byte of the rows was read as Windows-1252.
  bool FellBack() const { return fFellBack; }

private:
  // Rows usually list the fields in order, so the next column is tried first.
  int FindColumn(std::string_view rawName, int guess) {
    std::string_view name = rawName;
    std::string decoded;
    if (!IsAscii(rawName)) {
      decoded = packet::ToUtf8(rawName, fReading);
      name = decoded;
    }
    // With columns A, B and C and a row giving only A and C, A is hit at once; the guess is then
    // B, so C is found through the map. The quick test compares exact spelling, the map ignores
    // letter case.
    if (guess < fTable.ColumnCount() && fTable.Column(guess).AttrName == name) return guess;
    auto it = fByAttr.find(LowerCase(std::string(name)));
    return it == fByAttr.end() ? -1 : it->second;
  }
  static bool IsAscii(std::string_view text) {
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
  }
  [[noreturn]] static void Duplicate(std::string_view name, uint32_t row) {
    Invalid("row " + std::to_string(row) + " has the attribute " + std::string(name.substr(0, 40)) + " twice");
  }

  TTableData& fTable;
  packet::TByteReading fReading;
  bool fPlain;
  std::unordered_map<std::string, int> fByAttr;
  std::vector<uint32_t> fSeen;  // per column, the row that last gave it a value
  int fNested = -1;
  std::string fScratch;
  bool fFellBack = false;
};

// Reserves room, reads every ROW up to the end of the rows and checks what closes the document.
// The rows come back as slots with their states; none is part of the table's order yet.
TReadRows ReadRows(packet::TRowScanner& scanner, uint64_t rowBytes, std::string_view rootName, TTableData& table,
                   packet::TByteReading reading, TPacketInfo& info) {
  TReadRows rows;
  // Room for every row and its text, from the rows of the window: room never touched
  // costs no memory, while growing would copy everything read so far.
  size_t expected = scanner.CountRowsInWindow();
  // When the window holds only part of the rows, its count is scaled to all their bytes with a
  // tenth to spare: 2000 rows in a window of 1 MiB, out of 10 MiB, give 2000 * 1.1 * 10 + 16 =
  // 22016.
  if (!scanner.WindowIsFinal() && scanner.BytesInWindow() > 0)
    expected = static_cast<size_t>(static_cast<double>(expected) * 1.1 * static_cast<double>(rowBytes) /
                                   static_cast<double>(scanner.BytesInWindow())) + 16;
  table.ReserveSlots(expected);
  rows.Slots.reserve(expected);
  rows.States.reserve(expected);
  table.ReservePool(static_cast<size_t>(rowBytes));
  TRowReader reader(table, reading, info.Flavour == TPacketFlavour::Plain);
  packet::TScannedRow row;
  while (scanner.Next(row)) reader.Read(row, rows);
  scanner.CheckEnd(rootName);
  info.RawBytes |= reader.FellBack();
  return rows;
}

// The change log decides which rows make the table: replaced and deleted ones do not.
void ApplyChangeLog(TTableData& table, const TReadRows& rows, const TChangeLog& log) {
  // Works in three steps: mark the rows to drop, fill the after-images of a delta packet, then
  // append or clear each slot. Kept rows enter the table in file order.
  const std::vector<uint32_t>& slots = rows.Slots;
  std::vector<bool> dropped(slots.size(), false);
  for (size_t i = 0; i < slots.size(); ++i)
    if (rows.States[i] & (kRowOriginal | kRowDeleted)) dropped[i] = true;
  for (size_t i = 0; i < log.Entries.size(); ++i) {
    auto [changed, original] = log.Entries[i];
    int kind = log.Kinds[i];
    // Entries naming a row the file does not have are skipped. An original of 0 likewise names no
    // row, so nothing is replaced.
    if (changed < 1 || static_cast<size_t>(changed) > slots.size()) continue;
    if (kind & kRowDeleted) dropped[changed - 1] = true;
    if (original >= 1 && static_cast<size_t>(original) <= slots.size() && original != changed) {
      // Entries are taken in log order. With "5 2 8" followed by "7 5 8", row 5 is filled from row
      // 2 before row 7 copies from row 5, and only row 7 stays.
      dropped[original - 1] = true;
      // In a delta packet the after-image carries only the fields that changed.
      if (log.Delta && (kind & kRowModified))
        for (int col = 0; col < table.ColumnCount(); ++col)
          if (table.IsNull(slots[changed - 1], col) && !table.IsNull(slots[original - 1], col))
            table.CopyCell(slots[original - 1], slots[changed - 1], col);
    }
  }
  // Row states serve only when there is no log. Of two neighbours with states 1 and 8 the second
  // takes the cells it lacks from the first, which its own state has already marked as dropped.
  if (log.Delta && log.Entries.empty() && rows.AnyState) {
    // No log: an after-image follows its before-image.
    for (size_t i = 1; i < slots.size(); ++i)
      if ((rows.States[i] & kRowModified) && (rows.States[i - 1] & kRowOriginal))
        for (int col = 0; col < table.ColumnCount(); ++col)
          if (table.IsNull(slots[i], col) && !table.IsNull(slots[i - 1], col))
            table.CopyCell(slots[i - 1], slots[i], col);
  }
  // This must come last: clearing a slot earlier would empty a before-image that the filling above
  // still reads.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (dropped[i]) table.ClearSlot(slots[i]);
    else table.AppendRow(slots[i]);
  }
}

}  // namespace

namespace {

// 1 MiB, the least asked for at a time while the header or a document to be converted is read;
// fetch may lower it.
constexpr size_t kPieceBytes = 1 << 20;

// Does the work of both ReadDataPacket forms. Either buffer holds the whole document and more is
// empty, or buffer starts empty and more supplies the bytes piece by piece.
void ReadPacketFrom(std::string buffer, const TPacketBytes& more, uint64_t sizeHint, TTableData& table,
                    TPacketInfo& info) {
  info = TPacketInfo();
  bool ended = !more;
  // Each piece asked for is no more than the rest of the file the size hint gives (and a
  // byte to see its end): a table of 600 bytes never allocates and clears a whole piece.
  uint64_t read = buffer.size();
  const packet::TMoreBytes fetch = [&more, &read, sizeHint](std::string& into, size_t count) {
    if (sizeHint > 0) {
      // A file that grew after its size was taken could make read pass the hint; the test keeps
      // the unsigned subtraction from wrapping round.
      const uint64_t rest = sizeHint > read ? sizeHint - read : 0;
      // With a hint of 600 and nothing read yet, a request for 1 MiB becomes max(601, 4096) = 4096
      // bytes.
      count = static_cast<size_t>(std::min<uint64_t>(count, std::max<uint64_t>(rest + 1, 4096)));
    }
    const size_t before = into.size();
    const bool got = more(into, count);
    read += into.size() - before;
    return got;
  };
  auto readMore = [&](size_t count) {
    // Once the source has reported its end it is not asked again.
    if (!ended && !fetch(buffer, count)) ended = true;
    return !ended;
  };
  // The encoding is judged from the start of the document, so enough of it must be there first. A
  // source may give less than asked for, hence the loop.
  while (buffer.size() < 4096 && readMore(kPieceBytes)) {
  }
  // A conversion needs the whole document in the buffer. Asking each time for at least as much as
  // is already held keeps the number of reads small for a large file.
  if (NeedsConversion(buffer))
    while (readMore(std::max(kPieceBytes, buffer.size()))) {
    }
  // Decoding comes before the search for the rows, because dropping a byte order mark or
  // converting the text moves every offset.
  const packet::TByteReading reading = DecodeDocument(buffer, info);

  // The header ends where the rows start; a header longer than what was read reads more.
  // The root's name is copied at once: reading more may move the buffer it points into.
  std::string_view rootView;
  size_t rowDataAt = packet::FindRowData(buffer, rootView);
  std::string rootName(rootView);
  // If the source ends without a ROWDATA, rowDataAt stays npos: the whole document is then parsed
  // as the header and the table has no rows.
  while (rowDataAt == std::string_view::npos && readMore(std::max(kPieceBytes, buffer.size()))) {
    rowDataAt = packet::FindRowData(buffer, rootView);
    rootName = rootView;
  }

  pugi::xml_document doc;
  {
    // load_buffer parses a copy of its own, so the header text can go at the end of this block
    // while doc is still in use.
    std::string header = HeaderOf(buffer, rowDataAt, rootName, reading, info);
    // Escapes only: raw line breaks in attributes are kept as they stand, and the
    // declaration, comments and processing instructions are skipped.
    pugi::xml_parse_result parsed =
        doc.load_buffer(header.data(), header.size(), pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed) Invalid(std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
  }
  pugi::xml_node root = doc.document_element();
  if (!SameText(root.name(), "DATAPACKET")) Invalid("the document is not a DATAPACKET");
  for (pugi::xml_node next = root.next_sibling(); next; next = next.next_sibling())
    if (next.type() == pugi::node_element) Invalid("a second root element after the packet");
  CheckNoDuplicateAttributes(root, "DATAPACKET");
  // A missing or empty Version leaves the default that TPacketInfo gave.
  if (const char* version = root.attribute("Version").value(); *version)
    info.Version = DefinitionText(version, "the packet's version");
  pugi::xml_node metadata = root.child("METADATA");
  if (!metadata) Invalid("no METADATA");
  pugi::xml_node fields = metadata.child("FIELDS");
  if (!fields) Invalid("no FIELDS");

  // Replaces whatever the caller's table held; from here on it has the packet's columns and no
  // rows.
  table = TTableData(ReadFields(fields));
  const TChangeLog log = ReadParams(metadata.child("PARAMS"), info);
  doc.reset();  // the rows are read straight from the bytes
  TReadRows rows;
  if (rowDataAt != std::string_view::npos) {
    // While the source has not ended, the hint stands for the full size. Taking at least what is
    // already in the buffer keeps the subtraction below from going under zero, even with a hint of
    // 0.
    const uint64_t known = ended ? buffer.size() : std::max<uint64_t>(sizeHint, buffer.size());
    const uint64_t rowBytes = known - rowDataAt;
    // The scanner takes over the buffer, and rowDataAt stays right because it is an offset and not
    // a pointer. A source that has ended is not passed on.
    packet::TRowScanner scanner(std::move(buffer), rowDataAt, ended ? packet::TMoreBytes() : fetch);
    rows = ReadRows(scanner, rowBytes, rootName, table, reading, info);
  }
  ApplyChangeLog(table, rows, log);
}

}  // namespace

void ReadDataPacket(std::string bytes, TTableData& table, TPacketInfo& info) {
  // The size is taken before the bytes are moved away.
  const uint64_t size = bytes.size();
  ReadPacketFrom(std::move(bytes), TPacketBytes(), size, table, info);
}

void ReadDataPacket(const TPacketBytes& more, uint64_t sizeHint, TTableData& table, TPacketInfo& info) {
  ReadPacketFrom(std::string(), more, sizeHint, table, info);
}

// Writes the table as one packet in a single pass: declaration, fields, parameters, then the rows
// in the table's order. Nothing is changed in the table, and the caller gets the whole text to
// store.
std::string WriteDataPacket(const TTableData& table, const TPacketInfo& info) {
  // Plain output has no encoding in its declaration. Its values are pure ASCII, so they read the
  // same as UTF-8 and as Windows-1252.
  bool ascii = info.Flavour == TPacketFlavour::Plain;
  std::string out;
  out.reserve(table.MemoryUsed() + 256);
  out += ascii ? "<?xml version=\"1.0\" standalone=\"yes\"?>"
               : "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  out += "  <DATAPACKET Version=\"";
  AppendEscaped(out, info.Version, true);
  out += "\"><METADATA><FIELDS>";
  std::vector<int> written;
  for (int col = 0; col < table.ColumnCount(); ++col) {
    const TColumn& column = table.Column(col);
    // A calculated column appears neither among the fields nor in the rows, which go through the
    // written list only.
    if (column.Calculated) continue;
    written.push_back(col);
    std::string fieldType = column.PacketType, subType = column.SubType;
    // A column read from a packet keeps its own type name, so an i1 field goes back as i1,
    // although its field type alone would give i2.
    if (fieldType.empty()) PacketTypeOf(column.DataType, fieldType, subType);
    out += "<FIELD";
    std::string attrName = column.AttrName.empty() ? column.Name : column.AttrName;
    if (attrName != column.Name) AppendAttribute(out, "fieldname", column.Name, ascii);
    AppendAttribute(out, "attrname", attrName, ascii);
    AppendAttribute(out, "fieldtype", fieldType, ascii);
    if (!subType.empty()) AppendAttribute(out, "SUBTYPE", subType, ascii);
    // A wide string of 20 characters is written with WIDTH 40. A column without a size, such as a
    // memo, falls back to the width it was read with, and none is written when that is 0 too.
    int width = column.Size;
    if (column.DataType == ftWideString) width *= 2;
    if (width <= 0) width = column.PacketWidth;
    if (width > 0) AppendAttribute(out, "WIDTH", std::to_string(width), ascii);
    if (column.Precision > 0) AppendAttribute(out, "DECIMALS", std::to_string(column.Precision), ascii);
    bool requiredWritten = false;
    for (const auto& [name, value] : column.OtherAttributes) {
      if (SameText(name, "required")) {
        requiredWritten = true;
        AppendAttribute(out, name, column.Required ? "true" : "false", ascii);
      } else {
        AppendAttribute(out, name, value, ascii);
      }
    }
    // A column made required without having had the attribute gets it here; requiredWritten
    // prevents a second one, which CheckNoDuplicateAttributes would refuse on the next reading.
    if (column.Required && !requiredWritten) AppendAttribute(out, "required", "true", ascii);
    if (column.ChildXml.empty()) {
      out += "/>";
    } else {
      out += '>';
      out += ascii ? AsciiXml(column.ChildXml) : column.ChildXml;
      out += "</FIELD>";
    }
  }
  out += "</FIELDS><PARAMS";
  for (const auto& [name, value] : info.Params) AppendAttribute(out, name, value, ascii);
  if (info.ParamsChildXml.empty()) {
    out += "/>";
  } else {
    out += '>';
    out += ascii ? AsciiXml(info.ParamsChildXml) : info.ParamsChildXml;
    out += "</PARAMS>";
  }
  out += "</METADATA><ROWDATA>";
  // Order names only the slots that are rows now, so dropped ones are never written.
  for (uint32_t slot : table.Order()) {
    out += "<ROW";
    std::string_view nestedRows;
    for (int col : written) {
      // A NULL cell is left out altogether; reading a row without the attribute leaves the cell
      // NULL again.
      if (table.IsNull(slot, col)) continue;
      const TColumn& column = table.Column(col);
      if (column.DataType == ftDataSet) {
        // Only remembered here, because the attributes of the remaining columns must be written
        // before the tag is closed and the content follows.
        nestedRows = table.Text(slot, col);  // elements inside the row, not an attribute
        continue;
      }
      const std::string& attrName = column.AttrName.empty() ? column.Name : column.AttrName;
      if (column.Kind == TCellKind::Text) AppendAttribute(out, attrName, table.Text(slot, col), ascii);
      else AppendAttribute(out, attrName, FormatCell(table, slot, col), ascii);
    }
    if (nestedRows.empty()) {
      out += "/>";
    } else {
      out += '>';
      out += ascii ? AsciiXml(std::string(nestedRows)) : std::string(nestedRows);
      out += "</ROW>";
    }
  }
  out += "</ROWDATA></DATAPACKET>";
  return out;
}

}  // namespace zdb
