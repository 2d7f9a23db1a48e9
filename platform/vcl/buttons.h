// Buttons with glyphs.
#pragma once

#include <memory>

#include "vcl/stdctrls.h"

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A button with a picture. Kind sets Default or Cancel, ModalResult and the caption
// the kind stands for (a caption read from a form file before the kind is kept).
class TBitBtn : public TButton {
  RTL_DECLARE_CLASS(TBitBtn, TButton)
public:
  explicit TBitBtn(TComponent* owner);

  TBitBtnKind Kind() const { return fKind; }
  void SetKind(TBitBtnKind value);
  TBitmap* Glyph() const { return fGlyph.get(); }
  void SetGlyph(TBitmap* glyph) { fGlyph->Assign(glyph); }
  int NumGlyphs() const { return fNumGlyphs; }
  void SetNumGlyphs(int value) { SetShown(fNumGlyphs, value, TPeerChange::Style, "NumGlyphs"_prop); }
  TButtonLayout Layout() const { return fLayout; }
  void SetLayout(TButtonLayout value) { SetShown(fLayout, value, TPeerChange::Style, "Layout"_prop); }
  int Margin() const { return fMargin; }
  void SetMargin(int value) { SetShown(fMargin, value, TPeerChange::Style, "Margin"_prop); }
  int Spacing() const { return fSpacing; }
  void SetSpacing(int value) { SetShown(fSpacing, value, TPeerChange::Style, "Spacing"_prop); }

  // Closes the form for the close kind, after OnClick.
  void Click() override;

private:
  TBitBtnKind fKind = bkCustom;
  std::unique_ptr<TBitmap> fGlyph;
  int fNumGlyphs = 1;
  TButtonLayout fLayout = blGlyphLeft;
  int fMargin = -1;
  int fSpacing = 4;
};
