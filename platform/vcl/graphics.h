// Colours, fonts and bitmaps of the component library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"

// A colour: 0x00BBGGRR, or a system colour (0x80000000 | index), or clNone/clDefault.
using TColor = int;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<unsigned>(index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);
// The LCL's colour of a form's background (Lazarus forms name it).
constexpr TColor clForm = SystemColor(31);

// The colour identifiers a form file uses ("clBtnFace"), both ways.
bool ColorToIdent(int color, std::string& ident);
bool IdentToColor(const std::string& ident, int& color);
// Identifier when there is one, otherwise "$00BBGGRR"; StringToColor also takes numbers
// and raises EConvertError for anything else.
std::string ColorToString(TColor color);
TColor StringToColor(const std::string& text);
// The mapping for published colour properties (TPropInfo::IntIdents).
extern const TIntIdentMap ColorIdents;

// Font character sets (Font.Charset = DEFAULT_CHARSET).
bool CharsetToIdent(int charset, std::string& ident);
bool IdentToCharset(const std::string& ident, int& charset);
extern const TIntIdentMap CharsetIdents;
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

enum TFontStyle : unsigned { fsBold = 1u << 0, fsItalic = 1u << 1, fsUnderline = 1u << 2, fsStrikeOut = 1u << 3 };
using TFontStyles = unsigned;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

// Pixels per inch of the screen the sizes are computed for.
constexpr int ScreenPixelsPerInch = 96;

class TFont : public TOwnedPersistent {
  RTL_DECLARE_CLASS(TFont, TPersistent)
public:
  TFont() = default;

  const std::string& Name() const { return fName; }
  void SetName(const std::string& name);
  std::string GetName() const { return fName; }
  // Height in pixels, negative for the character height (the platform's form);
  // Size in points follows from it.
  int Height() const { return fHeight; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return fStyle; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return fColor; }
  void SetColor(TColor color);
  int Charset() const { return fCharset; }
  void SetCharset(int charset);
  TFontPitch Pitch() const { return fPitch; }
  void SetPitch(TFontPitch pitch);

  void Assign(const TPersistent* source) override;
  bool SameAs(const TFont& other) const;

private:
  std::string fName = "MS Sans Serif";
  int fHeight = -11;
  TFontStyles fStyle = 0;
  TColor fColor = clWindowText;
  int fCharset = DEFAULT_CHARSET;
  TFontPitch fPitch = TFontPitch::fpDefault;
};

// A picture of Width x Height pixels (0x00RRGGBB each), empty when either is 0. Form
// files store a bitmap's content as binary data ("Data" / "Bitmap"): it is kept as
// read, and decoded when it is a Windows bitmap, so the pixels can be compared. Data
// that does not decode is kept too and written back unchanged.
class TBitmap : public TOwnedPersistent {
  RTL_DECLARE_CLASS(TBitmap, TPersistent)
public:
  TBitmap() = default;

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, fHeight); }
  void SetHeight(int height) { SetSize(fWidth, height); }
  bool Empty() const { return fWidth == 0 || fHeight == 0; }
  // Something to store: pixels, or data as read, even data that does not decode.
  bool HasContent() const { return !Empty() || !fData.empty(); }
  uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t rgb);
  const std::vector<uint32_t>& Pixels() const { return fPixels; }
  // The stored form of the picture (as a form file gives it).
  const std::string& Data() const { return fData; }
  std::string GetData() const { return fData; }
  void SetData(const std::string& data);
  // Reads a Windows bitmap (file header or bare info header; 1, 4 or 8 bits with a
  // colour table, 24 or 32 bits; uncompressed); false, and the bitmap unchanged, when
  // it is not one.
  bool LoadFromBmp(const std::string& bytes);
  void Clear();

  void Assign(const TPersistent* source) override;

private:
  int fWidth = 0;
  int fHeight = 0;
  std::vector<uint32_t> fPixels;
  std::string fData;
};

// A picture of an image control: a bitmap (form files store it as the graphic's class
// name followed by its data, kept as read).
class TPicture : public TOwnedPersistent {
  RTL_DECLARE_CLASS(TPicture, TPersistent)
public:
  TPicture();
  TBitmap* Bitmap() const { return fBitmap.get(); }
  void SetBitmap(TBitmap* bitmap) { fBitmap->Assign(bitmap); }
  bool Empty() const { return fBitmap->Empty() && fData.empty(); }
  // The stored form: "TBitmap" (length-prefixed class name) and the graphic's data.
  std::string GetData() const { return fData; }
  void SetData(const std::string& data);
  void Assign(const TPersistent* source) override;

private:
  std::unique_ptr<TBitmap> fBitmap;
  std::string fData;
};
