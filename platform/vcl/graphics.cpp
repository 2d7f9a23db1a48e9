#include "vcl/graphics.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

struct IdentEntry {
  int Value;
  const char* Ident;
};

// In the platform's order: the first entry of a value is the one written.
const IdentEntry kColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clForm, "clForm"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// No value occurs twice here, so unlike the colours the order of the entries does not decide which
// name is written.
const IdentEntry kCharsets[] = {
    {0, "ANSI_CHARSET"},        {1, "DEFAULT_CHARSET"},     {2, "SYMBOL_CHARSET"},
    {77, "MAC_CHARSET"},        {128, "SHIFTJIS_CHARSET"},  {129, "HANGEUL_CHARSET"},
    {130, "JOHAB_CHARSET"},     {134, "GB2312_CHARSET"},    {136, "CHINESEBIG5_CHARSET"},
    {161, "GREEK_CHARSET"},     {162, "TURKISH_CHARSET"},   {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},    {178, "ARABIC_CHARSET"},    {186, "BALTIC_CHARSET"},
    {204, "RUSSIAN_CHARSET"},   {222, "THAI_CHARSET"},      {238, "EASTEUROPE_CHARSET"},
    {255, "OEM_CHARSET"},
};

// A linear search that returns the first match. With no match ident is left as it was, and the
// caller falls back to a number, as ColorToString does.
template <size_t N>
bool ToIdent(const IdentEntry (&table)[N], int value, std::string& ident) {
  for (const IdentEntry& e : table)
    if (e.Value == value) {
      ident = e.Ident;
      return true;
    }
  return false;
}

// Names match without regard to case, so "CLRED" finds clRed. With no match value is left
// untouched.
template <size_t N>
bool FromIdent(const IdentEntry (&table)[N], const std::string& ident, int& value) {
  for (const IdentEntry& e : table)
    if (strcasecmp(e.Ident, ident.c_str()) == 0) {
      value = e.Value;
      return true;
    }
  return false;
}

// Rounds a * b / c to the nearest integer, halves away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c) {
  // The product is taken in 64 bits so that it cannot overflow before the division. Half of c is
  // added with the sign of the product, since integer division cuts towards zero: 5 * 1 / 2 gives
  // (5 + 1) / 2 = 3, and -5 * 1 / 2 gives (-5 - 1) / 2 = -3. This holds for a positive c.
  long long p = static_cast<long long>(a) * b;
  long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return static_cast<int>(q);
}

// Reads a little-endian number by starting at its last byte: the two bytes 10 02 (hex) give
// 0x0210. The index is not checked, so callers test the length of s first.
uint32_t ReadLE(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

}  // namespace

bool ColorToIdent(int color, std::string& ident) { return ToIdent(kColors, color, ident); }
bool IdentToColor(const std::string& ident, int& color) { return FromIdent(kColors, ident, color); }
const TIntIdentMap ColorIdents{&ColorToIdent, &IdentToColor};

bool CharsetToIdent(int charset, std::string& ident) { return ToIdent(kCharsets, charset, ident); }
bool IdentToCharset(const std::string& ident, int& charset) { return FromIdent(kCharsets, ident, charset); }
const TIntIdentMap CharsetIdents{&CharsetToIdent, &IdentToCharset};

// A colour without a name becomes a dollar sign and eight hex digits, for example $00123456, a
// form that StringToColor reads back.
std::string ColorToString(TColor color) {
  std::string ident;
  if (ColorToIdent(color, ident)) return ident;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "$%.8X", static_cast<unsigned>(color));
  return buffer;
}

// Tries a colour name first, then hex after a dollar sign, then decimal. Text that fits none of
// them, or has characters left over, ends at the EConvertError below.
TColor StringToColor(const std::string& text) {
  int color = 0;
  if (IdentToColor(text, color)) return color;
  try {
    if (!text.empty() && text[0] == '$') {
      size_t used = 0;
      unsigned long v = std::stoul(text.substr(1), &used, 16);
      // The dollar sign was cut off before parsing, hence used + 1: "$FF" uses 2 of 3 characters
      // and passes, while "$FFG" also uses 2 but has 4 and is refused.
      if (used + 1 == text.size() && v <= 0xFFFFFFFFul) return static_cast<TColor>(static_cast<uint32_t>(v));
    } else {
      size_t used = 0;
      long long v = std::stoll(text, &used, 10);
      // Accepts both the signed and the unsigned reading of 32 bits, so -1 and 4294967295 give the
      // same colour.
      if (used == text.size() && v >= INT32_MIN && v <= UINT32_MAX) return static_cast<TColor>(static_cast<uint32_t>(v));
    }
  } catch (const std::exception&) {
  }
  throw EConvertError("'" + text + "' is not a valid integer value");
}

// ---- TFont --------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TFont) {
  // IntIdents links the property to the name tables above, so a charset or colour can stand as a
  // name instead of a number.
  b.Property("Charset", &TFont::Charset, &TFont::SetCharset).IntIdents = &CharsetIdents;
  b.Property("Color", &TFont::Color, &TFont::SetColor).IntIdents = &ColorIdents;
  b.Property("Height", &TFont::Height, &TFont::SetHeight);
  b.Property("Name", &TFont::GetName, &TFont::SetName);
  b.Enum("Pitch", &TFont::Pitch, &TFont::SetPitch, {"fpDefault", "fpVariable", "fpFixed"}, TFontPitch::fpDefault);
  // Size follows from Height, which is the one written.
  b.Property("Size", &TFont::Size, &TFont::SetSize).Stored = [](const TObject*) { return false; };
  b.Set("Style", &TFont::Style, &TFont::SetStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, 0)
      .Default = Variant();  // always written with the rest of the font
}

// Like the other setters here, returns early when the value is the same, so OnChange fires only
// for a real change and a handler that sets the same value again does not start a loop.
void TFont::SetName(const std::string& name) {
  if (name == fName) return;
  fName = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == fHeight) return;
  fHeight = height;
  Changed();
}

// Size in points and Height in pixels have opposite signs. At 96 pixels per inch, size 10 becomes
// height -13 (960 / 72, rounded), and height -13 reads back as size 10 (936 / 96, rounded).
int TFont::Size() const { return -MulDiv(fHeight, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch, 72)); }

void TFont::SetStyle(TFontStyles style) {
  if (style == fStyle) return;
  fStyle = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == fColor) return;
  fColor = color;
  Changed();
}

void TFont::SetCharset(int charset) {
  if (charset == fCharset) return;
  fCharset = charset;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == fPitch) return;
  fPitch = pitch;
  Changed();
}

// Compares the six stored attributes; the OnChange handler is not part of a font's value.
bool TFont::SameAs(const TFont& other) const {
  return fName == other.fName && fHeight == other.fHeight && fStyle == other.fStyle && fColor == other.fColor &&
         fCharset == other.fCharset && fPitch == other.fPitch;
}

// Copies the fields directly instead of calling the setters, so that listeners get one OnChange
// for the whole font and never see it half copied. The target keeps its own OnChange. A source
// that is no font goes to the base class.
void TFont::Assign(const TPersistent* source) {
  if (const TFont* font = dynamic_cast<const TFont*>(source)) {
    if (SameAs(*font)) return;
    fName = font->fName;
    fHeight = font->fHeight;
    fStyle = font->fStyle;
    fColor = font->fColor;
    fCharset = font->fCharset;
    fPitch = font->fPitch;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// ---- TBitmap ------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TBitmap) {
  b.Property<std::string>("Data", &TBitmap::GetData, &TBitmap::SetData, Variant(""));
}

// Keeps the overlapping top left part and fills new area with white. Growing a 2 x 1 bitmap to 3 x
// 1 keeps both pixels and adds a white third. Negative sizes count as zero.
void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == fWidth && height == fHeight) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFFFFFF);
  // Must run before fWidth and fHeight change, because the old width is needed to find a row in
  // the old pixels.
  for (int y = 0; y < std::min(height, fHeight); ++y)
    for (int x = 0; x < std::min(width, fWidth); ++x) pixels[y * width + x] = fPixels[y * fWidth + x];
  fWidth = width;
  fHeight = height;
  fPixels = std::move(pixels);
  fData.clear();
  Changed();
}

uint32_t TBitmap::Pixel(int x, int y) const {
  // Outside the bitmap the result is 0, which is also what a black pixel gives.
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return 0;
  return fPixels[static_cast<size_t>(y) * fWidth + x];
}

void TBitmap::SetPixel(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) return;
  // Pixels are held as 0xRRGGBB; the mask drops whatever stands in the top byte.
  fPixels[static_cast<size_t>(y) * fWidth + x] = rgb & 0xFFFFFF;
  fData.clear();
  // Fires for each pixel written, even if its colour stays the same.
  Changed();
}

void TBitmap::SetData(const std::string& data) {
  // The platform stores the picture's length (4 bytes) before a bitmap file.
  std::string bmp = data;
  // The prefix is removed only when "BM" follows it and its number equals the remaining length: 74
  // bytes starting with the number 70 lose their first 4. Other data is passed to the loader
  // unchanged.
  if (bmp.size() >= 6 && bmp.compare(4, 2, "BM") == 0 && ReadLE(bmp, 0, 4) == bmp.size() - 4) bmp = bmp.substr(4);
  if (!LoadFromBmp(bmp)) {
    fWidth = fHeight = 0;
    fPixels.clear();
  }
  // The bytes are kept as given, prefix included, even when they could not be decoded; the bitmap
  // is then empty but its data is not lost.
  fData = data;
  Changed();
}

// Reads a whole bitmap file or one that starts directly at the info header. Results are built in
// local variables and stored at the end, so a false return leaves the bitmap unchanged.
bool TBitmap::LoadFromBmp(const std::string& bytes) {
  size_t info = 0;
  size_t pixelsAt = 0;
  if (bytes.size() >= 14 && bytes.compare(0, 2, "BM") == 0) {
    info = 14;
    pixelsAt = ReadLE(bytes, 10, 4);
  }
  if (bytes.size() < info + 40) return false;
  uint32_t headerSize = ReadLE(bytes, info, 4);
  // The check above guarantees that the size is not below info, so this subtraction cannot wrap
  // around.
  if (headerSize < 40 || headerSize > bytes.size() - info) return false;
  int32_t width = static_cast<int32_t>(ReadLE(bytes, info + 4, 4));
  int32_t height = static_cast<int32_t>(ReadLE(bytes, info + 8, 4));
  uint32_t bits = ReadLE(bytes, info + 14, 2);
  uint32_t compression = ReadLE(bytes, info + 16, 4);
  bool paletted = bits == 1 || bits == 4 || bits == 8;
  if ((bits != 24 && bits != 32 && !paletted) || (compression != 0 && !(compression == 3 && bits == 32)))
    return false;
  // INT32_MIN has no positive counterpart in 32 bits, so it is refused before height is negated
  // below. A negative height means that the rows are stored from the top down.
  if (height == INT32_MIN || width <= 0 || height == 0) return false;
  bool bottomUp = height > 0;
  if (height < 0) height = -height;
  // Also bounds the memory used: at most 16384 * 16384 pixels, a count that still fits an int.
  if (width > 16384 || height > 16384) return false;
  // Paletted pictures: the colour table follows the header (blue, green, red, unused).
  std::vector<uint32_t> palette;
  if (paletted) {
    uint32_t colours = ReadLE(bytes, info + 32, 4);
    // Zero stands for the full table, for example 16 entries at 4 bits. Larger counts are cut to
    // what a pixel can address.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    size_t at = info + headerSize;
    if (at + colours * 4 > bytes.size()) return false;
    for (uint32_t i = 0; i < colours; ++i) {
      uint32_t b = static_cast<unsigned char>(bytes[at + i * 4]);
      uint32_t g = static_cast<unsigned char>(bytes[at + i * 4 + 1]);
      uint32_t r = static_cast<unsigned char>(bytes[at + i * 4 + 2]);
      palette.push_back((r << 16) | (g << 8) | b);
    }
    // Without an offset from a file header, the pixels are taken to start right after the colour
    // table.
    if (pixelsAt == 0) pixelsAt = at + colours * 4;
  }
  if (pixelsAt == 0) pixelsAt = info + headerSize;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits need 9 bytes and take (72 + 31)
  // / 32 * 4 = 12.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // Establishes that every row lies inside the data, which the unchecked indexing in the loops
  // below relies on.
  if (pixelsAt > bytes.size() || stride * height > bytes.size() - pixelsAt) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    // The result is stored top row first, so with a bottom-up picture of height 3, y = 0 reads
    // file row 2.
    size_t row = pixelsAt + stride * (bottomUp ? height - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      uint32_t rgb;
      if (paletted) {
        size_t bit = static_cast<size_t>(x) * bits;
        unsigned byte = static_cast<unsigned char>(bytes[row + bit / 8]);
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 0 shifts by 4 and
        // takes the high half, x = 1 shifts by 0 and takes the low half.
        unsigned index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index beyond a shortened colour table gives black.
        rgb = index < palette.size() ? palette[index] : 0;
      } else {
        // A pixel takes 3 or 4 bytes; the fourth byte of a 32-bit pixel is ignored.
        size_t p = row + static_cast<size_t>(x) * (bits / 8);
        uint32_t b = static_cast<unsigned char>(bytes[p]);
        uint32_t g = static_cast<unsigned char>(bytes[p + 1]);
        uint32_t r = static_cast<unsigned char>(bytes[p + 2]);
        rgb = (r << 16) | (g << 8) | b;
      }
      pixels[static_cast<size_t>(y) * width + x] = rgb;
    }
  }
  fWidth = width;
  fHeight = height;
  fPixels = std::move(pixels);
  return true;
}

void TBitmap::Clear() {
  // fData is tested too, because SetData can leave undecoded bytes in a bitmap without pixels.
  // Clearing an already empty bitmap fires no event.
  if (Empty() && fData.empty()) return;
  fWidth = fHeight = 0;
  fPixels.clear();
  fData.clear();
  Changed();
}

void TBitmap::Assign(const TPersistent* source) {
  if (source == nullptr) {
    Clear();
    return;
  }
  if (const TBitmap* bitmap = dynamic_cast<const TBitmap*>(source)) {
    // Assigning a bitmap to itself changes nothing, so no event is fired.
    if (bitmap == this) return;
    fWidth = bitmap->fWidth;
    fHeight = bitmap->fHeight;
    fPixels = bitmap->fPixels;
    fData = bitmap->fData;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

// ---- TPicture -----------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TPicture) {
  b.Property<std::string>("Data", &TPicture::GetData, &TPicture::SetData, Variant(""));
}

TPicture::TPicture() : fBitmap(std::make_unique<TBitmap>()) {
  fBitmap->SetOwner(this);
  fBitmap->OnChange = [this](TObject*) {
    fData.clear();
    Changed();
  };
}

void TPicture::SetData(const std::string& data) {
  // A length byte, the graphic's class name, then its own data.
  TNotifyEvent keep = fBitmap->OnChange;
  fBitmap->OnChange = nullptr;
  fBitmap->Clear();
  if (!data.empty()) {
    size_t nameLength = static_cast<unsigned char>(data[0]);
    if (1 + nameLength <= data.size() && data.compare(1, nameLength, "TBitmap") == 0)
      fBitmap->SetData(data.substr(1 + nameLength));
  }
  fBitmap->OnChange = keep;
  fData = data;
  Changed();
}

void TPicture::Assign(const TPersistent* source) {
  if (source == nullptr) {
    SetData("");
    return;
  }
  if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
    fBitmap->Assign(picture->fBitmap.get());
    // Must follow the bitmap's Assign, whose change event empties fData.
    fData = picture->fData;
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    // The handler set in the constructor does the rest: it empties fData and fires the picture's
    // OnChange.
    fBitmap->Assign(bitmap);
    return;
  }
  TPersistent::Assign(source);
}
