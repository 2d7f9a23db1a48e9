/*
 * Publishes the glyph button's properties and applies its Kind, which selects a row of kKinds for
 * caption and modal result. The Stored predicates are the counterpart of SetKind: what a standard
 * kind sets by itself is not stored, because setting the kind on loading produces it again. A
 * change to what SetKind derives therefore needs the matching predicate changed too.
 */
#include "vcl/buttons.h"

#include "vcl/forms.h"

namespace {

struct KindInfo {
  const char* Caption;
  int Result;
};

// Indexed by TBitBtnKind, so the rows must keep the enumeration's order: bkClose is 6 and finds
// "&Close" with mrNone.
const KindInfo kKinds[] = {
    {"", mrNone},          {"OK", mrOk},     {"Cancel", mrCancel}, {"&Help", mrNone},
    {"&Yes", mrYes},       {"&No", mrNo},    {"&Close", mrNone},   {"Abort", mrAbort},
    {"&Retry", mrRetry},   {"&Ignore", mrIgnore}, {"&All", mrAll},
};

// For bkOK the caption "OK" is left out of the form file, while "Save" is stored.
bool IsCustomCaption(const TBitBtn* button) {
  return button->Kind() == bkCustom || button->Caption() != kKinds[button->Kind()].Caption;
}

}  // namespace

RTL_IMPLEMENT_CLASS(TBitBtn) {
  publish::Anchors(b);
  b.Property<bool>("Cancel", &TButton::Cancel, &TButton::SetCancel, Variant(false)).Stored = [](const TObject* o) {
    return static_cast<const TBitBtn*>(o)->Kind() == bkCustom;
  };
  publish::Caption(b).Stored = [](const TObject* o) { return IsCustomCaption(static_cast<const TBitBtn*>(o)); };
  b.Property<bool>("Default", &TButton::Default, &TButton::SetDefault, Variant(false)).Stored = [](const TObject* o) {
    return static_cast<const TBitBtn*>(o)->Kind() == bkCustom;
  };
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  b.SubObject<TBitmap>("Glyph", &TBitBtn::Glyph).Stored = [](const TObject* o) {
    const auto* button = static_cast<const TBitBtn*>(o);
    return button->Kind() == bkCustom && button->Glyph()->HasContent();
  };
  b.Enum<TBitBtnKind>("Kind", &TBitBtn::Kind, &TBitBtn::SetKind,
                      {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort", "bkRetry",
                       "bkIgnore", "bkAll"},
                      bkCustom);
  b.Enum<TButtonLayout>("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout,
                        {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}, blGlyphLeft);
  b.Property<int>("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin, Variant(-1));
  b.Property<int>("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, Variant(0)).Stored =
      [](const TObject* o) { return static_cast<const TBitBtn*>(o)->Kind() == bkCustom; };
  b.Property<int>("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, Variant(1));
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  b.Property<int>("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing, Variant(4));
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  b.Event<TNotifyEvent>("OnClick", &TControl::OnClick);
  publish::FocusEvents(b);
  publish::KeyEvents(b);
  publish::MouseEvents(b);
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), fGlyph(std::make_unique<TBitmap>()) {
  fGlyph->SetOwner(this);
  // The bitmap can be changed in place through Glyph(), without a setter of the button, so the
  // button learns of it here.
  fGlyph->OnChange = [this](TObject*) { Changed(TPeerChange::Style, "Glyph"_prop); };
}

void TBitBtn::SetKind(TBitBtnKind value) {
  if (value == fKind) return;
  // Going back to bkCustom leaves the caption, Default, Cancel and ModalResult of the previous
  // kind in place.
  if (value != bkCustom) {
    SetDefault(value == bkOK || value == bkYes);
    SetCancel(value == bkCancel || value == bkNo);
    // While loading, only an empty caption is filled in: a stored "Save" read before bkOK
    // survives, and a caption that was not stored becomes "OK". Outside loading the kind's caption
    // replaces the present one.
    if (!IsLoading() || Caption().empty()) SetCaption(kKinds[value].Caption);
    SetModalResult(kKinds[value].Result);
  }
  fKind = value;
  Changed(TPeerChange::Style, "Kind"_prop);
}

void TBitBtn::Click() {
  // This kind carries mrNone, so its modal result closes nothing and the form is closed
  // explicitly. A button without a parent form only runs the inherited click.
  if (fKind == bkClose) {
    TButton::Click();
    if (TCustomForm* form = GetParentForm(this)) form->Close();
    return;
  }
  TButton::Click();
}
