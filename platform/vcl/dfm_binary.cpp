/*
 * Reads a binary form file into a TDfmSyntax tree and writes such trees back as bytes.
 * TBinaryParser moves one cursor through the bytes, from object to properties to values, and keeps
 * offsets and the type tag each value had; once the tree is complete it chooses a code page and
 * decodes the 8-bit strings. TBinaryWriter goes the opposite way, appending to one buffer and
 * preferring the kept tags, so an unedited value keeps its width and string type. Both share the
 * name rules, the nesting limit and the code page choice. Bad input raises EReadError with a byte
 * offset; a tree the format cannot hold raises EWriteError.
 */
#include "vcl/dfm_binary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <strings.h>

#include "vcl/code_pages.h"
#include "vcl/dfm_format.h"
#include "rtl/exceptions.h"

namespace {

// Tags of typed values in a binary form.
enum TValueTag : uint8_t {
  // Also the end mark: lists, collections and the properties of a collection item stop at this
  // byte.
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};

// Object prefix flags (high nibble F).
constexpr uint8_t ffInherited = 1;
// When set, a typed integer with the child's position stands between the flags byte and the class
// name.
constexpr uint8_t ffChildPos = 2;
// Wins over ffInherited when both bits are set, in the parser and in the writer.
constexpr uint8_t ffInline = 4;

// Names in a binary form must be what the text form can carry: identifiers, dotted
// for property names.
bool IsName(const std::string& name, bool dotted) {
  // Bytes from 0x80 up count as letters, so the UTF-8 bytes of an accented letter pass without
  // being decoded.
  auto start = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
  };
  auto part = [&](unsigned char c) { return start(c) || (c >= '0' && c <= '9'); };
  if (name.empty()) return false;
  // True at the beginning and after a dot, where a digit or another dot is refused: "Font.Name"
  // passes, "Font..Name" and "Font.1" do not. Still true at the end means a trailing dot, which
  // the final return refuses.
  bool atStart = true;
  for (unsigned char c : name) {
    if (atStart) {
      if (!start(c)) return false;
      atStart = false;
    } else if (c == '.' && dotted) {
      atStart = true;
    } else if (!part(c)) {
      return false;
    }
  }
  return !atStart;
}

constexpr size_t kNone = std::string::npos;

// The length of the 16-bit resource header at the start of the bytes: FF, the type
// (0A 00 = RCDATA), the name ending in 0, flags (2 bytes), size (4 bytes). 0 when there
// is none, kNone when it is cut short.
size_t ResourceHeaderLength(std::string_view bytes) {
  // The explicit length 3 is needed because the pattern itself ends in a zero byte. Input shorter
  // than that simply compares unequal.
  if (bytes.substr(0, 3) != std::string_view("\xFF\x0A\x00", 3)) return 0;
  size_t nameEnd = bytes.find('\0', 3);
  if (nameEnd == std::string_view::npos || bytes.size() - nameEnd - 1 < 6) return kNone;
  // With the name TFORM1 at offsets 3 to 8 and its zero at 9, the header is 9 + 1 + 6 = 16 bytes
  // long and the size field is its last four, 12 to 15.
  return nameEnd + 1 + 6;
}

// Lowest byte first: 34 12 gives 0x1234. Nothing is checked here, so the caller makes sure that at
// + n lies within the bytes. The cast through uint8_t stops a byte of 0x80 or more from being
// sign-extended over the higher ones.
uint64_t ReadLittle(std::string_view bytes, size_t at, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

// 16383 is the exponent's bias and 63 the position of the mantissa's integer bit. For 1.0 the
// mantissa is 2^63 and top is 0x3FFF, so the result is 2^63 * 2^-63. A mantissa of more than 53
// significant bits is rounded, and a large exponent can give infinity, which the parser tests for.
double ExtendedValue(uint64_t mantissa, uint16_t top) {
  int exponent = top & 0x7FFF;
  double value = 0;
  if (exponent != 0 || mantissa != 0) value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return (top & 0x8000) ? -value : value;
}

// Looks at the part after the last dot, in any case: "Charset", "Font.Charset" and
// "TitleFont.charset" all match.
bool IsCharsetProperty(const std::string& name) {
  size_t dot = name.rfind('.');
  return strcasecmp(name.c_str() + (dot == std::string::npos ? 0 : dot + 1), "Charset") == 0;
}

// Visits the value, its list elements and the properties of its collection items.
template <class Value, class Visit>
void VisitValue(const std::string& name, Value& v, const Visit& f) {
  // The value itself comes before what it contains. List elements are reported under the list's
  // name, properties of collection items under their own.
  f(name, v);
  for (auto& e : v.Elements) VisitValue(name, e, f);
  for (auto& item : v.Items)
    for (auto& p : item.Properties) VisitValue(p.Name, p.Value, f);
}

// Visits every value of the object and its children.
template <class Object, class Visit>
void ForEachValue(Object& obj, const Visit& f) {
  // The callback's parameter decides whether the walk may change values: Parse passes one callback
  // that looks and one that decodes in place.
  for (auto& p : obj.Properties) VisitValue(p.Name, p.Value, f);
  for (auto& child : obj.Children) ForEachValue(*child, f);
}

// UTF-8 and UTF-16 strings are left out because they are already decoded while being parsed and
// must not go through a code page again.
bool IsEightBitString(const TDfmValue& v) {
  return v.Kind == TDfmValueKind::String && (v.BinaryType == vaString || v.BinaryType == vaLString);
}

bool HasHighByte(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; });
}

// The code page of the form's 8-bit strings, chosen as for text forms: the root's own
// font (its properties, not its collections' items), the setting, the components' fonts,
// a guess from the 8-bit strings.
TDfmCodePageChoice CodePageOfForm(const TDfmObject& root) {
  TDfmCharsets charsets;
  std::string eightBit;
  // A charset is handed on as text, either a number from 0 to 255 or an identifier as spelled;
  // other values give an empty string.
  auto charsetText = [](const TDfmValue& v) {
    if (v.Kind == TDfmValueKind::Integer) return v.Int >= 0 && v.Int <= 255 ? std::to_string(v.Int) : std::string();
    return v.Kind == TDfmValueKind::Identifier ? v.Text : std::string();
  };
  // The newline between strings keeps the last byte of one and the first of the next from being
  // taken for a double-byte character when the page is guessed.
  auto collect = [&](const std::string& name, const TDfmValue& v) {
    if (IsCharsetProperty(name)) charsets.Add(charsetText(v), false);
    if (IsEightBitString(v) && HasHighByte(v.Text)) eightBit.append(v.Text).append("\n");
  };
  for (const TDfmProperty& p : root.Properties) {
    // Just the root's direct properties are added with true. Its collections go through VisitValue
    // and collect, so a Charset inside an item is added with false, like those of the child
    // components.
    if (IsCharsetProperty(p.Name)) charsets.Add(charsetText(p.Value), true);
    else VisitValue(p.Name, p.Value, collect);
  }
  for (const auto& child : root.Children) ForEachValue(*child, collect);
  return ChooseDfmCodePage(charsets, eightBit);
}

// The parser decodes with this and the writer checks its conversions against it, so a change here
// affects both directions.
std::string EightBitToUtf8(std::string_view bytes, int codePage) {
  return codePage == 1252 ? AnsiToUtf8(bytes) : CodePageToUtf8(bytes, codePage);
}

// Recursive descent over bytes it does not own: they must outlive the parser. Recorded ranges are
// offsets from the very first byte, resource header included.
class TBinaryParser {
public:
  TBinaryParser(std::string_view bytes, const std::string& fileName) : fBytes(bytes), fFile(fileName) {}

  TDfmSyntax Parse() {
    size_t header = ResourceHeaderLength(fBytes);
    if (header == kNone) {
      // Moves to the end so that the error names the place where the bytes ran out.
      fPos = fBytes.size();
      Fail("unexpected end of file");
    }
    if (header != 0) {
      // The size field is the header's last four bytes; reading it leaves the cursor just after
      // the header. A size smaller than the remaining bytes is accepted.
      fPos = header - 4;
      if (Little(4) > fBytes.size() - header) Fail("resource size beyond the end of the file");
    }
    if (fBytes.substr(fPos, 4) != "TPF0") Fail("signature TPF0 expected");
    fPos += 4;
    TDfmSyntax syntax;
    syntax.FileName = fFile;
    syntax.Binary = true;
    // A full copy, which the ranges index into and against whose length WriteBinaryDfm measures
    // how much the form grew or shrank.
    syntax.Source = std::string(fBytes);
    syntax.ResourceHeader = std::string(fBytes.substr(0, header));
    syntax.Root = ParseObject(0);
    // Whatever follows the root object is kept unread and written back after it.
    syntax.Trailer = std::string(fBytes.substr(fPos));
    // 8-bit strings were kept as their bytes until the form's code page is known.
    TDfmCodePageChoice choice = CodePageOfForm(*syntax.Root);
    syntax.CodePage = choice.CodePage;
    syntax.CodePageGuessed = choice.Guessed();
    bool eightBit = false;
    ForEachValue(*syntax.Root, [&](const std::string&, const TDfmValue& v) {
      eightBit |= IsEightBitString(v) && HasHighByte(v.Text);
    });
    // Recorded only when some 8-bit string goes beyond ASCII, that is, when there was such text
    // for the choice to act on.
    if (eightBit) syntax.CodePageChoice = choice;
    // Must come after the choice and the check above: it overwrites the raw bytes both of them
    // look at with UTF-8.
    ForEachValue(*syntax.Root, [&](const std::string&, TDfmValue& v) {
      if (IsEightBitString(v)) v.Text = EightBitToUtf8(v.Text, syntax.CodePage);
    });
    return syntax;
  }

private:
  // Reports the cursor as it stands, so code that wants another offset in the message moves fPos
  // first.
  [[noreturn]] void Fail(const std::string& message) const {
    throw EReadError((fFile.empty() ? std::string("form file") : fFile) + ", byte " + std::to_string(fPos) +
                     ": binary form: " + message);
  }

  void Need(size_t n) const {
    if (fBytes.size() - fPos < n) Fail("unexpected end of file");
  }
  uint8_t Byte() {
    Need(1);
    return static_cast<uint8_t>(fBytes[fPos++]);
  }
  uint8_t PeekByte() const {
    Need(1);
    return static_cast<uint8_t>(fBytes[fPos]);
  }
  uint64_t Little(size_t n) {
    Need(n);
    uint64_t v = ReadLittle(fBytes, fPos, n);
    fPos += n;
    return v;
  }
  std::string Bytes(uint64_t n) {
    // Compared in 64 bits and before anything is copied, so a huge length in a short file fails
    // here instead of asking for that much memory.
    if (n > fBytes.size() - fPos) Fail("unexpected end of file");
    std::string out(fBytes.substr(fPos, static_cast<size_t>(n)));
    fPos += static_cast<size_t>(n);
    return out;
  }
  // A length-prefixed name (class, object or property name), Windows-1252.
  std::string ShortString() { return AnsiToUtf8(Bytes(Byte())); }

  std::unique_ptr<TDfmObject> ParseObject(int depth) {
    // The root is at depth 0. The limit bounds the recursion, which the input would otherwise
    // control.
    if (depth > kDfmMaxNesting) Fail("objects nested too deeply");
    auto obj = std::make_unique<TDfmObject>();
    obj->Range.Begin = fPos;
    uint8_t flags = 0;
    // A first byte of F0 or more is a flags byte, otherwise it is already the length of the class
    // name. F2 alone says that a position follows. The whole byte is kept, with bits this parser
    // does not use, so that the writer can repeat it.
    if ((PeekByte() & 0xF0) == 0xF0) {
      obj->BinaryFlags = Byte();
      flags = obj->BinaryFlags & 0x0F;
      if (flags & ffChildPos) {
        // The position is an ordinary typed value: 02 05 is position 5 in one byte. Its type is
        // kept to write it back in the same width.
        TDfmValue order = ParseValue(depth);
        if (order.Kind != TDfmValueKind::Integer || order.Int < 0 || order.Int > 0x7FFFFFFF)
          Fail("child position expected");
        obj->Order = static_cast<int>(order.Int);
        obj->BinaryOrderType = order.BinaryType;
      }
    }
    // Covers the flags byte and the position; empty when the object has neither.
    obj->KeywordRange = {obj->Range.Begin, fPos};
    obj->Kind = (flags & ffInline)      ? TDfmObjectKind::Inline
                : (flags & ffInherited) ? TDfmObjectKind::Inherited
                                        : TDfmObjectKind::Object;
    size_t at = fPos;
    obj->ClassName = ShortString();
    obj->ClassRange = {at, fPos};
    if (!IsName(obj->ClassName, false)) Fail("class name expected");
    at = fPos;
    obj->Name = ShortString();
    obj->NameRange = {at, fPos};
    if (!obj->Name.empty() && !IsName(obj->Name, false)) Fail("object name expected");
    obj->HeaderRange = {obj->Range.Begin, fPos};
    while (PeekByte() != 0) obj->Properties.push_back(ParseProperty(depth));
    // Steps over the zero that ends the properties. It cannot be mistaken for a property, whose
    // first byte is the length of a name that must not be empty. The same holds for the children
    // and their class names.
    ++fPos;
    while (PeekByte() != 0) obj->Children.push_back(ParseObject(depth + 1));
    obj->EndRange = {fPos, fPos + 1};
    ++fPos;
    obj->Range.End = fPos;
    return obj;
  }

  TDfmProperty ParseProperty(int depth) {
    TDfmProperty prop;
    size_t at = fPos;
    prop.Name = ShortString();
    prop.NameRange = {at, fPos};
    if (!IsName(prop.Name, true)) Fail("property name expected");
    // Values continue the depth count of their object, so nested objects, lists and collections
    // draw on one limit. A list adds one level, a collection two; the writer counts alike.
    prop.Value = ParseValue(depth + 1);
    return prop;
  }

  // The suffix records which type the number had ('s' single, 'c' currency, 'd' date, 0 for
  // extended and double), and the writer picks the type from it. Text gets the formatted number.
  static TDfmValue Float(double value, char suffix = 0) {
    TDfmValue v = TDfmValue::FloatValue(value, suffix);
    v.Text = FormatDfmFloat(value, suffix);
    return v;
  }

  // An 80-bit extended: sign and 15-bit exponent, 64-bit mantissa with explicit integer
  // bit. Its bits are kept so that it is written back exactly.
  TDfmValue Extended() {
    uint64_t mantissa = Little(8);
    uint16_t top = static_cast<uint16_t>(Little(2));
    // An exponent of all ones marks infinity or not-a-number.
    if ((top & 0x7FFF) == 0x7FFF) Fail("number out of range");
    double value = ExtendedValue(mantissa, top);
    // A finite extended may still exceed the range of a double and turn into infinity in the
    // conversion.
    if (!std::isfinite(value)) Fail("number out of range");
    TDfmValue v = Float(value);
    // Holds the raw mantissa bits here, not an integer value; together with BinaryTop they are the
    // ten bytes as read.
    v.Int = static_cast<int64_t>(mantissa);
    v.BinaryTop = top;
    return v;
  }

  double Double() {
    uint64_t bits = Little(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) Fail("number out of range");
    return value;
  }

  std::string WideString(uint64_t count) {
    // The count is in 16-bit units, hence half of the bytes left.
    if (count > (fBytes.size() - fPos) / 2) Fail("unexpected end of file");
    std::string out;
    for (uint64_t i = 0; i < count; ++i) {
      char32_t unit = static_cast<char32_t>(Little(2));
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
        size_t save = fPos;
        char32_t low = static_cast<char32_t>(Little(2));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          ++i;
          continue;
        }
        // The unit after a lone high surrogate is not its partner: go back so that the next round
        // reads it by itself.
        fPos = save;
      }
      // A surrogate without its partner has no UTF-8 form and becomes U+FFFD.
      AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return out;
  }

  // Adds to the parsed value its range, which starts at the tag, and the tag itself. The writer
  // relies on that tag to choose the same type again.
  TDfmValue ParseValue(int depth) {
    size_t begin = fPos;
    TDfmValue v = ParseTypedValue(depth);
    v.Range = {begin, fPos};
    v.BinaryType = static_cast<uint8_t>(fBytes[begin]);
    return v;
  }

  TDfmValue ParseTypedValue(int depth) {
    if (depth > kDfmMaxNesting) Fail("values nested too deeply");
    uint8_t tag = Byte();
    switch (tag) {
      // The cast to the signed type of the same width matters: FF is -1 here, not 255.
      case vaInt8: return TDfmValue::Integer(static_cast<int8_t>(Little(1)));
      case vaInt16: return TDfmValue::Integer(static_cast<int16_t>(Little(2)));
      case vaInt32: return TDfmValue::Integer(static_cast<int32_t>(Little(4)));
      case vaInt64: return TDfmValue::Integer(static_cast<int64_t>(Little(8)));
      case vaExtended: return Extended();
      case vaSingle: {
        uint32_t bits = static_cast<uint32_t>(Little(4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) Fail("number out of range");
        return Float(value, 's');
      }
      case vaDouble: return Float(Double());
      case vaDate: return Float(Double(), 'd');
      // A currency is a 64-bit count of ten-thousandths: 12500 is 1.25. The count is kept in Int
      // because a double cannot hold every 64-bit integer exactly.
      case vaCurrency: {
        int64_t count = static_cast<int64_t>(Little(8));
        TDfmValue v = Float(static_cast<double>(count) / 10000.0, 'c');
        v.Int = count;
        return v;
      }
      // 8-bit strings keep their bytes here; Parse decodes them in the form's code page.
      case vaString: return TDfmValue::Str(Bytes(Byte()));
      case vaLString: return TDfmValue::Str(Bytes(Little(4)));
      case vaUTF8String: {
        // Bytes that are not valid UTF-8 despite the tag are taken as Windows-1252, so the tree
        // still gets UTF-8.
        std::string text = Bytes(Little(4));
        return TDfmValue::Str(IsValidUtf8(text) ? text : AnsiToUtf8(text));
      }
      case vaWString: return TDfmValue::Str(WideString(Little(4)));
      case vaIdent: {
        std::string name = ShortString();
        if (!IsName(name, true)) Fail("identifier expected");
        return TDfmValue::Ident(name);
      }
      // The two booleans and nil become identifiers in the tree; the tag kept by ParseValue tells
      // them from a vaIdent of the same spelling.
      case vaFalse: return TDfmValue::Ident("False");
      case vaTrue: return TDfmValue::Ident("True");
      case vaNil: return TDfmValue::Ident("nil");
      case vaBinary: return TDfmValue::BinaryOf(Bytes(Little(4)));
      case vaSet: {
        TDfmValue v;
        v.Kind = TDfmValueKind::Set;
        // Elements are bare names without tags, ended by an empty name, so they do not pass
        // through ParseValue.
        for (;;) {
          std::string name = ShortString();
          if (name.empty()) break;
          if (!IsName(name, false)) Fail("set element expected");
          v.Elements.push_back(TDfmValue::Ident(name));
        }
        return v;
      }
      case vaList: {
        TDfmValue v;
        v.Kind = TDfmValueKind::List;
        while (PeekByte() != vaNull) v.Elements.push_back(ParseValue(depth + 1));
        ++fPos;
        return v;
      }
      case vaCollection: {
        TDfmValue v = TDfmValue::EmptyCollection();
        while (PeekByte() != vaNull) {
          TDfmItem item;
          item.Range.Begin = fPos;
          uint8_t next = PeekByte();
          // An item may begin with its position: 02 03 01 ... 00 is an item at position 3, its
          // properties between the 01 and the 00. A 64-bit integer is not taken as a position and
          // fails the vaList test below.
          if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
            TDfmValue order = ParseValue(depth + 1);
            if (order.Int < 0) Fail("item position expected");
            item.Order = static_cast<int>(order.Int);
            item.BinaryOrderType = next;
          }
          if (Byte() != vaList) Fail("collection item expected");
          while (PeekByte() != vaNull) item.Properties.push_back(ParseProperty(depth + 1));
          ++fPos;
          item.Range.End = fPos;
          v.Items.push_back(std::move(item));
        }
        ++fPos;
        return v;
      }
      default:
        --fPos;  // report the tag's own offset
        Fail("unknown value type " + std::to_string(tag));
    }
  }

  std::string_view fBytes;
  std::string fFile;
  // The next byte to read. It stays at or before the end, which keeps the size() - fPos
  // subtractions in Need, Bytes and WideString from wrapping around.
  size_t fPos = 0;
};

// ---- Writing --------------------------------------------------------------------------

[[noreturn]] void Refuse(const std::string& what) {
  // The argument is the subject of the message's sentence, so callers begin it with a capital.
  throw EWriteError(what + " cannot be written in a binary form file");
}

// A name's Windows-1252 bytes, at most 255 of them.
std::string NameBytes(const std::string& name) {
  std::string ansi;
  if (!Utf8ToAnsi(name, ansi)) Refuse("The name '" + name + "' (a character outside Windows-1252)");
  // The limit comes from the one-byte length and applies to the converted bytes: an accented
  // letter that takes two bytes in UTF-8 counts as one here.
  if (ansi.size() > 255) Refuse("The name '" + name.substr(0, 40) + "...' (over 255 bytes)");
  return ansi;
}

bool FitsInteger(int64_t v, uint8_t type) {
  switch (type) {
    case vaInt8: return v >= INT8_MIN && v <= INT8_MAX;
    case vaInt16: return v >= INT16_MIN && v <= INT16_MAX;
    case vaInt32: return v >= INT32_MIN && v <= INT32_MAX;
    case vaInt64: return true;
    // False for 0 and for tags that are not integers, which lets Integer take "no type" as a
    // request for the smallest width.
    default: return false;
  }
}

// $80000005 and the like in a text form are 32-bit patterns (colours), as they are read:
// binary holds them so.
int64_t BinaryInteger(const TDfmValue& v) {
  // $80000005 is 2147483653 as read and becomes -2147483643, which fits vaInt32. The same number
  // written in decimal is left alone and needs vaInt64.
  if (v.Hex && v.Int > INT32_MAX && v.Int <= static_cast<int64_t>(UINT32_MAX)) return static_cast<int32_t>(v.Int);
  return v.Int;
}

size_t IntegerWidth(uint8_t type) { return type == vaInt8 ? 1 : type == vaInt16 ? 2 : type == vaInt32 ? 4 : 8; }

// The types are signed, so 127 takes vaInt8 but 200 already takes vaInt16.
uint8_t SmallestWidth(int64_t v) {
  return FitsInteger(v, vaInt8)    ? vaInt8
         : FitsInteger(v, vaInt16) ? vaInt16
         : FitsInteger(v, vaInt32) ? vaInt32
                                   : vaInt64;
}

// The type a new integer takes over the one it replaces: its width where the file chose
// one wider than that value needed; else none (the smallest that holds it, as the IDE
// writes every integer). A value grown past a byte and set back is a byte again.
uint8_t ReplacingWidth(const TDfmValue* like) {
  if (!like || like->Kind != TDfmValueKind::Integer || !FitsInteger(like->Int, like->BinaryType)) return 0;
  // A 5 stored as vaInt32 was wider than needed, so its replacement is vaInt32 too. A 300 in
  // vaInt16 was not, so a 5 put in its place gets vaInt8.
  return like->BinaryType != SmallestWidth(like->Int) ? like->BinaryType : 0;
}

// Appends to Out with each public call. A value's type comes from its own tag, else from the value
// it replaces (like), else from a default for its kind. An exception can leave Out half written,
// so its content counts only when no call has thrown.
class TBinaryWriter {
public:
  // New text beyond ASCII goes 8-bit only in a code page that the form names (a
  // Charset, the setting): a guessed one could be guessed otherwise from the new bytes.
  explicit TBinaryWriter(const TDfmSyntax& form) {
    // The strings of a binary form are UTF-8 by now, so the page found when it was read is used; a
    // guess could not be repeated from them. For a text form the page is chosen here, and a form
    // without a root gets a default choice.
    if (form.Binary) {
      fCodePage = form.CodePage;
      fNewEightBit = !form.CodePageGuessed;
    } else {
      TDfmCodePageChoice choice = form.Root ? CodePageOfForm(*form.Root) : TDfmCodePageChoice{};
      fCodePage = choice.CodePage;
      fNewEightBit = !choice.Guessed();
    }
  }

  std::string Out;

  void Object(const TDfmObject& obj, int depth) {
    if (depth > kDfmMaxNesting) Refuse("Objects nested this deeply");
    if (!IsName(obj.ClassName, false)) Refuse("The class name '" + obj.ClassName + "'");
    if (!obj.Name.empty() && !IsName(obj.Name, false)) Refuse("The component name '" + obj.Name + "'");
    // Converted before anything is written, because the flags byte below depends on the length in
    // converted bytes.
    std::string className = NameBytes(obj.ClassName);
    std::string name = NameBytes(obj.Name);
    // A negative Order means that no position is written.
    bool childPos = obj.Order >= 0;
    uint8_t flags = (obj.Kind == TDfmObjectKind::Inline      ? ffInline
                     : obj.Kind == TDfmObjectKind::Inherited ? ffInherited
                                                             : 0) |
                    (childPos ? ffChildPos : 0);
    // The flags byte as read when it still says the same (it may carry more bits).
    uint8_t prefix = 0;
    // The old byte is repeated only if its kind and its position bit still match the object. If F2
    // was read and the position has since been dropped, no flags byte is written at all.
    if (obj.BinaryFlags != 0) {
      uint8_t was = obj.BinaryFlags & 0x0F;
      TDfmObjectKind kind = (was & ffInline)      ? TDfmObjectKind::Inline
                            : (was & ffInherited) ? TDfmObjectKind::Inherited
                                                  : TDfmObjectKind::Object;
      if (kind == obj.Kind && ((was & ffChildPos) != 0) == childPos) prefix = obj.BinaryFlags;
    }
    // A class name's length byte of F0 or more would read as a flags byte: a flags byte
    // (of no flags) goes before it.
    if (prefix == 0 && (flags != 0 || className.size() >= 0xF0)) prefix = 0xF0 | flags;
    if (prefix != 0) Out += static_cast<char>(prefix);
    // The width that was read is kept where the number still fits; a 64-bit position goes out in
    // the smallest width instead.
    if (childPos) Integer(obj.Order, obj.BinaryOrderType == vaInt64 ? 0 : obj.BinaryOrderType);
    Short(className);
    Short(name);
    // Nothing is being replaced when a whole object is written, so values without a tag of their
    // own get the defaults.
    for (const TDfmProperty& p : obj.Properties) Property(p.Name, p.Value, nullptr, depth);
    // Written even when there are no properties; with the one after the children, an empty object
    // still ends in two zeros.
    Out += '\0';
    for (const auto& child : obj.Children) Object(*child, depth + 1);
    Out += '\0';
  }

  void Property(const std::string& name, const TDfmValue& value, const TDfmValue* like, int depth) {
    if (!IsName(name, true)) Refuse("The property name '" + name + "'");
    Short(NameBytes(name));
    Value(value, like, depth + 1);
  }

  void Value(const TDfmValue& v, const TDfmValue* like, int depth) {
    if (depth > kDfmMaxNesting) Refuse("Values nested this deeply");
    uint8_t type = v.BinaryType != 0 ? v.BinaryType : like ? like->BinaryType : 0;
    switch (v.Kind) {
      // A value's own width goes to Integer as it is, while the width of a replaced value counts
      // only if ReplacingWidth finds it was wider than necessary.
      case TDfmValueKind::Integer: Integer(BinaryInteger(v), v.BinaryType != 0 ? type : ReplacingWidth(like)); break;
      case TDfmValueKind::Float: Float(v, type); break;
      case TDfmValueKind::Identifier: Identifier(v.Text, type); break;
      case TDfmValueKind::String: String(v.Text, type, v.BinaryType != 0); break;
      case TDfmValueKind::Set:
        Out += static_cast<char>(vaSet);
        for (const TDfmValue& e : v.Elements) {
          // The format stores set elements as names, so there is no place for a number.
          if (e.Kind != TDfmValueKind::Identifier) Refuse("A set of numbers");
          if (!IsName(e.Text, false)) Refuse("The set element '" + e.Text + "'");
          Short(NameBytes(e.Text));
        }
        Out += '\0';
        break;
      case TDfmValueKind::List:
        Out += static_cast<char>(vaList);
        for (size_t i = 0; i < v.Elements.size(); ++i) {
          // The element it replaces, for its type (a list of UTF-16 strings stays one).
          const TDfmValue* was =
              like && like->Kind == TDfmValueKind::List && i < like->Elements.size() ? &like->Elements[i] : nullptr;
          Value(v.Elements[i], was, depth + 1);
        }
        Out += '\0';
        break;
      case TDfmValueKind::Collection:
        Out += static_cast<char>(vaCollection);
        for (const TDfmItem& item : v.Items) {
          if (item.Order >= 0) Integer(item.Order, item.BinaryOrderType == vaInt64 ? 0 : item.BinaryOrderType);
          Out += static_cast<char>(vaList);
          for (const TDfmProperty& p : item.Properties) Property(p.Name, p.Value, nullptr, depth + 1);
          Out += '\0';
        }
        Out += '\0';
        break;
      case TDfmValueKind::Binary: {
        std::string data = v.BinaryBytes();
        if (data.size() > UINT32_MAX) Refuse("Binary data over 4 GB");
        Out += static_cast<char>(vaBinary);
        Little(data.size(), 4);
        Out += data;
        break;
      }
    }
  }

  void Integer(int64_t v, uint8_t type) {
    // A width that is missing or has become too small is replaced: 300 with vaInt8 goes out as
    // vaInt16, bytes 03 2C 01.
    if (!FitsInteger(v, type)) type = SmallestWidth(v);
    Out += static_cast<char>(type);
    Little(static_cast<uint64_t>(v), IntegerWidth(type));
  }

private:
  void Little(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) Out += static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void Short(const std::string& bytes) {
    // The length must fit one byte. NameBytes ensures it for names, and String tests it before
    // coming here.
    Out += static_cast<char>(bytes.size());
    Out += bytes;
  }
  void DoubleBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Little(bits, 8);
  }

  void Float(const TDfmValue& v, uint8_t type) {
    if (!std::isfinite(v.Float)) Refuse("A number out of range");
    switch (v.FloatSuffix) {
      case 's': {
        // Tested before the cast, since converting a double beyond the range of float is
        // undefined.
        if (std::fabs(v.Float) > FLT_MAX) Refuse("The single " + FormatDfmFloat(v.Float, 's') + " (out of range)");
        float single = static_cast<float>(v.Float);
        uint32_t bits;
        std::memcpy(&bits, &single, sizeof bits);
        Out += static_cast<char>(vaSingle);
        Little(bits, 4);
        return;
      }
      case 'c': {
        int64_t count;
        // The count as read is reused while it still stands for the same number; recomputing it
        // from the double could change the last digits of a large amount.
        if (v.BinaryType == vaCurrency && static_cast<double>(v.Int) / 10000.0 == v.Float) {
          count = v.Int;
        } else {
          double scaled = v.Float * 10000.0;
          // 9.2e18 is just below 2^63, so llround cannot overflow. In range, 1.25 gives 12500.
          if (!(std::fabs(scaled) < 9.2e18)) Refuse("The currency " + FormatDfmFloat(v.Float, 'c') + " (out of range)");
          count = std::llround(scaled);
        }
        Out += static_cast<char>(vaCurrency);
        Little(static_cast<uint64_t>(count), 8);
        return;
      }
      case 'd':
        Out += static_cast<char>(vaDate);
        DoubleBits(v.Float);
        return;
      default: break;
    }
    // The ten bytes as read are reused as long as they still convert to this number, which keeps
    // precision a double has lost. An edited number fails the comparison and is encoded afresh, as
    // a double if that is its type, else as an extended.
    if (v.BinaryType == vaExtended && ExtendedValue(static_cast<uint64_t>(v.Int), v.BinaryTop) == v.Float) {
      Out += static_cast<char>(vaExtended);
      Little(static_cast<uint64_t>(v.Int), 8);
      Little(v.BinaryTop, 2);
    } else if (type == vaDouble) {
      Out += static_cast<char>(vaDouble);
      DoubleBits(v.Float);
    } else {
      Extended(v.Float);
    }
  }

  // A double as an 80-bit extended, exactly: v = m * 2^e with m in [0.5, 1), and the
  // 53 bits of m at the top of the 64-bit mantissa.
  void Extended(double value) {
    uint16_t top = std::signbit(value) ? 0x8000 : 0;
    uint64_t mantissa = 0;
    // Zero keeps a mantissa and exponent of 0, with the sign bit alone telling -0 from 0.
    if (value != 0) {
      int e = 0;
      double m = std::frexp(std::fabs(value), &e);
      mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
      // 1.0 splits into m = 0.5 and e = 1: the mantissa is 2^63 and the exponent 1 + 16382 =
      // 16383, the pair that ExtendedValue turns back into 1.0.
      top |= static_cast<uint16_t>(e + 16382);
    }
    Out += static_cast<char>(vaExtended);
    Little(mantissa, 8);
    Little(top, 2);
  }

  void Identifier(const std::string& name, uint8_t type) {
    // An identifier that was read as vaIdent stays one even if it spells True. Otherwise the three
    // words, in any case, become their one-byte tags.
    if (type != vaIdent) {
      const std::pair<const char*, TValueTag> words[] = {{"True", vaTrue}, {"False", vaFalse}, {"nil", vaNil}};
      for (const auto& [word, tag] : words)
        if (strcasecmp(name.c_str(), word) == 0) {
          Out += static_cast<char>(tag);
          return;
        }
    }
    if (!IsName(name, true)) Refuse("The identifier '" + name + "'");
    Out += static_cast<char>(vaIdent);
    Short(NameBytes(name));
  }

  // The text in the form's code page when it has every character (and reads back the same).
  bool EightBit(const std::string& utf8, std::string& bytes) const {
    bool converted = fCodePage == 1252 ? Utf8ToAnsi(utf8, bytes) : Utf8ToCodePage(utf8, fCodePage, bytes);
    // Converting back catches a character that the page replaced by a similar one; such text
    // counts as not representable.
    return converted && EightBitToUtf8(bytes, fCodePage) == utf8;
  }

  // own: the value's type is its own (it was read so), not the one of the value it replaces.
  void String(const std::string& utf8, uint8_t type, bool own) {
    if (type == vaUTF8String && IsValidUtf8(utf8)) {
      if (utf8.size() > UINT32_MAX) Refuse("A string over 4 GB");
      Out += static_cast<char>(vaUTF8String);
      Little(utf8.size(), 4);
      Out += utf8;
      return;
    }
    std::string bytes;
    bool ascii = std::none_of(utf8.begin(), utf8.end(), [](char c) { return c & 0x80; });
    // UTF-16 strings stay UTF-16 even for plain ASCII. Others go 8-bit when they are ASCII, were
    // read with a type of their own, or the form names its page, provided that the page can hold
    // them.
    if (type != vaWString && (ascii || own || fNewEightBit) && EightBit(utf8, bytes)) {
      // A long string stays long even when it is short enough for vaString; a vaString grown past
      // 255 bytes becomes a vaLString.
      if (bytes.size() <= 255 && type != vaLString) {
        Out += static_cast<char>(vaString);
        Short(bytes);
      } else {
        if (bytes.size() > UINT32_MAX) Refuse("A string over 4 GB");
        Out += static_cast<char>(vaLString);
        Little(bytes.size(), 4);
        Out += bytes;
      }
      return;
    }
    // Read as 8-bit in a guessed code page, but with bytes it does not define: as UTF-16 it
    // would no longer be among the text the code page is guessed from, and the guess
    // could change for the rest.
    if (own && !ascii && !fNewEightBit && (type == vaString || type == vaLString))
      Refuse("A string with bytes the form's code page does not define");
    std::string units;
    for (size_t pos = 0; pos < utf8.size();) {
      char32_t cp = NextUtf8(utf8, pos);
      if (cp > 0xFFFF) {
        // U+1F600 less 0x10000 is 0xF600: the high unit is D800 + 0x3D = D83D, the low one DC00 +
        // 0x200 = DE00, stored as 3D D8 00 DE.
        cp -= 0x10000;
        units += static_cast<char>((0xD800 + (cp >> 10)) & 0xFF);
        units += static_cast<char>((0xD800 + (cp >> 10)) >> 8);
        cp = 0xDC00 + (cp & 0x3FF);
      }
      units += static_cast<char>(cp & 0xFF);
      units += static_cast<char>(cp >> 8);
    }
    if (units.size() / 2 > UINT32_MAX) Refuse("A string over 4 GB");
    Out += static_cast<char>(vaWString);
    // The length counts 16-bit units, not bytes, so a character above U+FFFF counts as two.
    Little(units.size() / 2, 4);
    Out += units;
  }

  int fCodePage = 1252;
  bool fNewEightBit = false;
};

}  // namespace

// Recognises the two beginnings that Parse accepts. After a resource header the signature is not
// looked at here, so parsing may still fail.
bool IsBinaryDfm(std::string_view bytes) {
  return bytes.substr(0, 4) == "TPF0" || bytes.substr(0, 3) == std::string_view("\xFF\x0A\x00", 3);
}

TDfmSyntax ParseBinaryDfm(std::string_view bytes, const std::string& fileName) {
  return TBinaryParser(bytes, fileName).Parse();
}

std::string WriteBinaryDfm(const TDfmSyntax& syntax) {
  if (!syntax.Root) throw EWriteError("The form holds no object");
  std::string out = syntax.ResourceHeader + "TPF0" + WriteBinaryDfmObject(*syntax.Root, syntax) + syntax.Trailer;
  if (!syntax.ResourceHeader.empty()) {
    long long written = static_cast<long long>(out.size());
    long long read = static_cast<long long>(syntax.Source.size());
    // The header was copied with the size it had, so the field is moved by the change in total
    // length: 500 bytes read and 512 written add 12. Without a source there is nothing to compare
    // with, and the size stays as it is.
    AdjustBinaryDfmResourceSize(out, syntax.Source.empty() ? 0 : written - read);
  }
  return out;
}

// The object counts as depth 0 wherever it stands in the form; the form itself supplies just the
// code page.
std::string WriteBinaryDfmObject(const TDfmObject& object, const TDfmSyntax& form) {
  TBinaryWriter writer(form);
  writer.Object(object, 0);
  return std::move(writer.Out);
}

std::string WriteBinaryDfmProperty(const std::string& name, const TDfmValue& value, const TDfmSyntax& form) {
  TBinaryWriter writer(form);
  writer.Property(name, value, nullptr, 0);
  return std::move(writer.Out);
}

// like is the value being replaced, or null. It steers the integer width and the string type where
// the new value has no tag of its own.
std::string WriteBinaryDfmValue(const TDfmValue& value, const TDfmSyntax& form, const TDfmValue* like) {
  TBinaryWriter writer(form);
  writer.Value(value, like, 0);
  return std::move(writer.Out);
}

std::string WriteBinaryDfmName(const std::string& name) {
  // An empty name is allowed, as objects may be unnamed, and gives a single zero byte.
  if (!name.empty() && !IsName(name, false)) Refuse("The component name '" + name + "'");
  std::string bytes = NameBytes(name);
  return static_cast<char>(bytes.size()) + bytes;
}

void AdjustBinaryDfmResourceSize(std::string& bytes, long long delta) {
  size_t header = ResourceHeaderLength(bytes);
  // Without a complete header there is no size field to change, so the bytes are left untouched.
  if (header == 0 || header == kNone || delta == 0) return;
  long long size = static_cast<long long>(ReadLittle(bytes, header - 4, 4)) + delta;
  // Keeps the result within the 32-bit field instead of letting it wrap: a size of 10 with a delta
  // of -20 becomes 0.
  size = std::clamp<long long>(size, 0, UINT32_MAX);
  for (size_t i = 0; i < 4; ++i) bytes[header - 4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}
