/*
 * Turns a document back into the bytes of a file, in its own encoding where that can hold the
 * text. FileText gathers the lines: those kept from reading go out unchanged, while new or
 * regenerated ones are built by ValueLines, which picks quoted text, dword: or a hex list from the
 * type and data. Line ends are added last, and SerializeRegistryFile then encodes the whole text.
 */
#include "rtl/internal/registry_writer.h"

#include <cstdio>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/text.h"

namespace regfile {

namespace {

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
  // Data that does not survive the trip to UTF-8 and back, such as an unpaired surrogate, is left
  // to the hex form.
  if (Utf8ToUtf16LE(text) != body) return false;
  return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

void HexLines(std::vector<std::string>& out, std::string line, const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  for (size_t k = 0; k < bytes.size(); ++k) {
    // Two digits and a comma may fill a line to 77 characters, and the backslash makes 78; a
    // continuation line thus holds 2 spaces and up to 25 bytes. The first byte stays on the line
    // of the name, however long that is.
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

void ValueLines(const Document& doc, const Value& v, std::vector<std::string>& out) {
  std::string head = (v.name.empty() ? std::string("@") : Escaped(v.name)) + "=";
  std::string text;
  if (v.type == REG_SZ && PlainText(v.data, text)) {
    out.push_back(head + Escaped(text));
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    uint32_t number = 0;
    // The data is stored low byte first, so it is read from the end: 10 02 00 00 becomes
    // dword:00000210.
    for (int k = 3; k >= 0; --k) number = number << 8 | static_cast<unsigned char>(v.data[k]);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
    out.push_back(head + buffer);
  } else {
    std::string bytes = v.data;
    if (IsTextType(v.type) && !doc.version5) {
      std::string utf8 = Utf16LEToUtf8(bytes);
      bytes = Utf8ToWin1252(utf8);
      // The parser reads these bytes back as Windows-1252, so a character outside that code page
      // would be lost; converting back and comparing finds it before anything is returned.
      if (Win1252ToUtf8(bytes) != utf8)
        throw ERegistryException("The text of '" + v.name + "' cannot be written in a REGEDIT4 file's code page");
    }
    char tag[24];
    if (v.type == REG_BINARY) std::snprintf(tag, sizeof tag, "hex:");
    else std::snprintf(tag, sizeof tag, "hex(%x):", v.type);
    HexLines(out, head + tag, bytes);
  }
}

std::string FileText(const Document& doc, bool regenerate) {
  std::vector<std::string> lines;
  bool hasVersion = false;
  for (const std::string& l : doc.preamble)
    if (!Trim(l).empty()) hasVersion = true;
  if (regenerate || !hasVersion) lines = {doc.version5 ? kVersion5 : kVersion4, ""};
  else lines = doc.preamble;

  for (const auto& keyPtr : doc.keys) {
    const Key& key = *keyPtr;
    // A key without a header line was not read from a file, so its line is built from its path.
    bool fresh = regenerate || key.header.empty();
    if (fresh && !lines.empty() && !Trim(lines.back()).empty()) lines.push_back("");
    lines.push_back(fresh ? "[" + key.path + "]" : key.header);
    for (const Value& v : key.values) {
      if (!regenerate) lines.insert(lines.end(), v.before.begin(), v.before.end());
      // Raw lines win over the name, type and data: a changed value reaches the file only if its
      // raw lines were cleared or everything is regenerated.
      if (!regenerate && !v.raw.empty()) lines.insert(lines.end(), v.raw.begin(), v.raw.end());
      else ValueLines(doc, v, lines);
    }
    if (fresh || key.trailing.empty()) lines.push_back("");
    else lines.insert(lines.end(), key.trailing.begin(), key.trailing.end());
  }

  const char* eol = doc.crlf ? "\r\n" : "\n";
  std::string text;
  for (const std::string& l : lines) text += l + eol;
  return text;
}

}  // namespace

std::string SerializeRegistryFile(const Document& doc, bool regenerate) {
  std::string text = FileText(doc, regenerate);
  switch (doc.encoding) {
    case Encoding::Utf16LE: return "\xFF\xFE" + Utf8ToUtf16LE(text);
    case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + text;
    case Encoding::Utf8: return text;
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

}  // namespace regfile
