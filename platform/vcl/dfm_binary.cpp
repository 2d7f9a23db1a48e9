/*
 * Turns the bytes of a binary form into a TDfmSyntax tree in one forward pass. ParseBinaryDfm runs
 * a short-lived TBinaryParser whose readers share one cursor, fPos: ParseObject reads an object's
 * header, then its properties through ParseProperty and ParseValue, then its children by calling
 * itself. Zero bytes close the nested lists. Input that breaks a rule ends in Fail, which raises
 * EReadError with the cursor's offset, so no partial tree is returned.
 */
#include "vcl/dfm_binary.h"

#include <cmath>
#include <cstring>

#include "vcl/dfm_format.h"
#include "rtl/exceptions.h"

namespace {

// Tags of typed values in a binary form.
enum TValueTag : uint8_t {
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
constexpr uint8_t ffChildPos = 2;
constexpr uint8_t ffInline = 4;

// Names in a binary form must be what the text form can carry: identifiers, dotted
// for property names.
bool IsName(const std::string& name, bool dotted) {
  // Bytes from 0x80 up count as letters: names reach this test already converted to UTF-8, where a
  // character beyond ASCII is several such bytes.
  auto start = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; };
  auto part = [&](unsigned char c) { return start(c) || (c >= '0' && c <= '9'); };
  if (name.empty()) return false;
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
  // Still being at a part's start means the name ended in a dot. With dotted set, "Font.Size"
  // passes, "Font." fails here, and "Font..Size" fails at the second dot, which cannot start a
  // part.
  return !atStart;
}

// Invariant: fPos never exceeds fBytes.size(), so the subtractions in the bounds checks cannot
// wrap. fBytes is a view, so the caller's bytes must outlive the parser; the strings put in the
// tree are copies.
class TBinaryParser {
public:
  TBinaryParser(std::string_view bytes, const std::string& fileName) : fBytes(bytes), fFile(fileName) {}

  TDfmSyntax Parse() {
    if (fBytes.substr(0, 3) == std::string_view("\xFF\x0A\x00", 3)) SkipResourceHeader();
    if (fBytes.substr(fPos, 4) != "TPF0") Fail("signature TPF0 expected");
    fPos += 4;
    TDfmSyntax syntax;
    syntax.FileName = fFile;
    syntax.Binary = true;
    syntax.Root = ParseObject(0);
    return syntax;
  }

private:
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
  // Reads n bytes, lowest first: 34 12 gives 0x1234. n must be at most 8. Nothing is sign-extended
  // here; callers cast to the signed type of the same width.
  uint64_t Little(size_t n) {
    Need(n);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(fBytes[fPos + i])) << (8 * i);
    fPos += n;
    return v;
  }
  std::string Bytes(uint64_t n) {
    // Compares n with what is left rather than adding it to fPos, so a huge length cannot
    // overflow, and does so before the string is allocated.
    if (n > fBytes.size() - fPos) Fail("unexpected end of file");
    std::string out(fBytes.substr(fPos, static_cast<size_t>(n)));
    fPos += static_cast<size_t>(n);
    return out;
  }
  // A length-prefixed name (class, object or property name), Windows-1252.
  std::string ShortString() { return AnsiToUtf8(Bytes(Byte())); }

  // 16-bit resource header: FF, type (0A 00 = RCDATA), FF-less name ending in 0, flags
  // (2 bytes), size (4 bytes).
  void SkipResourceHeader() {
    fPos = 3;
    while (Byte() != 0) {
    }
    Little(2);
    // The size is only checked against the bytes left; the signature is expected right after it.
    uint64_t size = Little(4);
    if (size > fBytes.size() - fPos) Fail("resource size beyond the end of the file");
  }

  std::unique_ptr<TDfmObject> ParseObject(int depth) {
    // Bounds the recursion, since each nested object takes more stack. Values count on from the
    // depth of their object.
    if (depth > kDfmMaxNesting) Fail("objects nested too deeply");
    auto obj = std::make_unique<TDfmObject>();
    uint8_t flags = 0;
    // A first byte from F0 to FF is a prefix, not the length of the class name. F3, for example,
    // carries flags 3: inherited, with a child position following as a typed integer. Without a
    // prefix the byte is left for ShortString.
    if ((PeekByte() & 0xF0) == 0xF0) {
      flags = Byte() & 0x0F;
      if (flags & ffChildPos) {
        TDfmValue order = ParseValue(depth);
        if (order.Kind != TDfmValueKind::Integer || order.Int < 0 || order.Int > 0x7FFFFFFF)
          Fail("child position expected");
        obj->Order = static_cast<int>(order.Int);
      }
    }
    // Inline wins when both bits are set.
    obj->Kind = (flags & ffInline) ? TDfmObjectKind::Inline
                : (flags & ffInherited) ? TDfmObjectKind::Inherited
                                        : TDfmObjectKind::Object;
    obj->ClassName = ShortString();
    if (!IsName(obj->ClassName, false)) Fail("class name expected");
    obj->Name = ShortString();
    if (!obj->Name.empty() && !IsName(obj->Name, false)) Fail("object name expected");
    while (PeekByte() != 0) obj->Properties.push_back(ParseProperty(depth));
    // Steps over the zero that ended the loop. The same zero would be the length of an empty name,
    // so a property cannot have one.
    ++fPos;
    while (PeekByte() != 0) obj->Children.push_back(ParseObject(depth + 1));
    ++fPos;
    return obj;
  }

  TDfmProperty ParseProperty(int depth) {
    TDfmProperty prop;
    prop.Name = ShortString();
    if (!IsName(prop.Name, true)) Fail("property name expected");
    prop.Value = ParseValue(depth + 1);
    return prop;
  }

  // Sets Text along with the number, because a binary value brings no spelling of its own.
  static TDfmValue Float(double value, char suffix = 0) {
    TDfmValue v = TDfmValue::FloatValue(value, suffix);
    v.Text = FormatDfmFloat(value, suffix);
    return v;
  }

  // An 80-bit extended: sign and 15-bit exponent, 64-bit mantissa with explicit integer bit.
  double Extended() {
    uint64_t mantissa = Little(8);
    uint16_t top = static_cast<uint16_t>(Little(2));
    int exponent = top & 0x7FFF;
    double value = 0;
    if (exponent != 0 || mantissa != 0) {
      if (exponent == 0x7FFF) Fail("number out of range");
      // The mantissa is taken as a whole number, hence the extra 63. For 1.0 it is 2^63 with
      // exponent 16383, so ldexp scales by -63 and returns 1. The cast rounds 64 bits to a
      // double's 53; a result too large becomes infinite and is refused below.
      value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
      if (!std::isfinite(value)) Fail("number out of range");
    }
    return (top & 0x8000) ? -value : value;
  }

  double Double() {
    uint64_t bits = Little(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) Fail("number out of range");
    return value;
  }

  std::string WideString(uint64_t count) {
    // count is in 16-bit units, so it is held against half of the bytes left.
    if (count > (fBytes.size() - fPos) / 2) Fail("unexpected end of file");
    std::string out;
    for (uint64_t i = 0; i < count; ++i) {
      char32_t unit = static_cast<char32_t>(Little(2));
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
        size_t save = fPos;
        char32_t low = static_cast<char32_t>(Little(2));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
          // U+1F600. The extra ++i accounts for the second unit.
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          ++i;
          continue;
        }
        // Not a low surrogate, so step back and let the next turn read that unit by itself. The
        // lone high one becomes U+FFFD.
        fPos = save;
      }
      AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
    return out;
  }

  // Starts at the tag and leaves the cursor just past the value, its closing zero included, so the
  // caller can read on at once.
  TDfmValue ParseValue(int depth) {
    if (depth > kDfmMaxNesting) Fail("values nested too deeply");
    uint8_t tag = Byte();
    switch (tag) {
      // The signed cast restores the sign: FF becomes -1, not 255.
      case vaInt8: return TDfmValue::Integer(static_cast<int8_t>(Little(1)));
      case vaInt16: return TDfmValue::Integer(static_cast<int16_t>(Little(2)));
      case vaInt32: return TDfmValue::Integer(static_cast<int32_t>(Little(4)));
      case vaInt64: return TDfmValue::Integer(static_cast<int64_t>(Little(8)));
      case vaExtended: return Float(Extended());
      case vaSingle: {
        uint32_t bits = static_cast<uint32_t>(Little(4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) Fail("number out of range");
        return Float(value, 's');
      }
      case vaDouble: return Float(Double());
      case vaDate: return Float(Double(), 'd');
      // Stored as a count of ten-thousandths: 12345 becomes 1.2345.
      case vaCurrency: return Float(static_cast<double>(static_cast<int64_t>(Little(8))) / 10000.0, 'c');
      case vaString: return TDfmValue::Str(AnsiToUtf8(Bytes(Byte())));
      case vaLString: return TDfmValue::Str(AnsiToUtf8(Bytes(Little(4))));
      case vaUTF8String: {
        std::string text = Bytes(Little(4));
        // Text that is not valid UTF-8 despite its tag is converted as ANSI instead of being
        // refused.
        return TDfmValue::Str(IsValidUtf8(text) ? text : AnsiToUtf8(text));
      }
      case vaWString: return TDfmValue::Str(WideString(Little(4)));
      case vaIdent: {
        std::string name = ShortString();
        if (!IsName(name, true)) Fail("identifier expected");
        return TDfmValue::Ident(name);
      }
      case vaFalse: return TDfmValue::Ident("False");
      case vaTrue: return TDfmValue::Ident("True");
      case vaNil: return TDfmValue::Ident("nil");
      case vaBinary: return TDfmValue::BinaryOf(Bytes(Little(4)));
      case vaSet: {
        TDfmValue v;
        v.Kind = TDfmValueKind::Set;
        // Set elements are bare names without tags; a zero length ends them.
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
          uint8_t next = PeekByte();
          // An optional position may precede the item. Only the tags of up to 32 bits are
          // accepted, so the value fits an int.
          if (next == vaInt8 || next == vaInt16 || next == vaInt32) {
            TDfmValue order = ParseValue(depth + 1);
            if (order.Int < 0) Fail("item position expected");
            item.Order = static_cast<int>(order.Int);
          }
          // Each item is a vaList tag, its properties and a zero. One more zero ends the
          // collection, so an empty collection is that zero alone.
          if (Byte() != vaList) Fail("collection item expected");
          while (PeekByte() != vaNull) item.Properties.push_back(ParseProperty(depth + 1));
          ++fPos;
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
  size_t fPos = 0;
};

}  // namespace

bool IsBinaryDfm(std::string_view bytes) {
  // substr shortens on short input, so an empty buffer compares unequal instead of failing. The
  // length 3 is spelled out because the literal would otherwise end before its zero byte.
  return bytes.substr(0, 4) == "TPF0" || bytes.substr(0, 3) == std::string_view("\xFF\x0A\x00", 3);
}

TDfmSyntax ParseBinaryDfm(std::string_view bytes, const std::string& fileName) {
  return TBinaryParser(bytes, fileName).Parse();
}

std::string BinaryDfmReadOnlyMessage(const std::string& fileName) {
  return (fileName.empty() ? std::string("The form file") : fileName) +
         " is a binary form file: it can be read but not saved here; save it as text in the IDE to edit it";
}
