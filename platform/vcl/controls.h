// Controls: the visual components. TControl (bounds, alignment, caption, font,
// visibility, mouse events), TWinControl (children, tab order, focus, keys, layout of
// aligned children), TGraphicControl and TCustomControl.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vcl/classes.h"
#include "vcl/graphics.h"
#include "vcl/widgetset.h"

class TWinControl;
class TCustomForm;

using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;

// The cursor identifiers a form file uses ("crHandPoint"), both ways.
bool CursorToIdent(int cursor, std::string& ident);
bool IdentToCursor(const std::string& ident, int& cursor);
extern const TIntIdentMap CursorIdents;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
const std::vector<std::string>& AlignNames();

enum TAnchorKind : unsigned { akLeft = 1u << 0, akTop = 1u << 1, akRight = 1u << 2, akBottom = 1u << 3 };
using TAnchors = unsigned;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag : unsigned {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
using TShiftState = unsigned;

// Virtual-key codes the library itself uses.
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_DELETE = 0x2E;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Control style flags.
enum TControlStyleFlag : unsigned {
  csAcceptsControls = 1u << 0,
  csSetCaption = 1u << 1,   // the caption follows the name while they are equal
  csClickEvents = 1u << 2,
  csDoubleClicks = 1u << 3,
};
using TControlStyle = unsigned;

// Limits of a control's size; 0 is no limit.
class TSizeConstraints : public TOwnedPersistent {
  RTL_DECLARE_CLASS(TSizeConstraints, TPersistent)
public:
  TSizeConstraints() = default;
  int MinWidth() const { return fMinWidth; }
  void SetMinWidth(int value) { fMinWidth = value; Changed(); }
  int MaxWidth() const { return fMaxWidth; }
  void SetMaxWidth(int value) { fMaxWidth = value; Changed(); }
  int MinHeight() const { return fMinHeight; }
  void SetMinHeight(int value) { fMinHeight = value; Changed(); }
  int MaxHeight() const { return fMaxHeight; }
  void SetMaxHeight(int value) { fMaxHeight = value; Changed(); }
  bool Empty() const { return fMinWidth == 0 && fMaxWidth == 0 && fMinHeight == 0 && fMaxHeight == 0; }
  // Fits a size within the limits.
  void Apply(int& width, int& height) const;
  void Assign(const TPersistent* source) override;

private:
  int fMinWidth = 0;
  int fMaxWidth = 0;
  int fMinHeight = 0;
  int fMaxHeight = 0;
};

class TControl : public TComponent {
  RTL_DECLARE_CLASS(TControl, TComponent)
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return fParent; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return fLeft; }
  int Top() const { return fTop; }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  void SetLeft(int value) { SetBounds(value, fTop, fWidth, fHeight); }
  void SetTop(int value) { SetBounds(fLeft, value, fWidth, fHeight); }
  void SetWidth(int value) { SetBounds(fLeft, fTop, value, fHeight); }
  void SetHeight(int value) { SetBounds(fLeft, fTop, fWidth, value); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {fLeft, fTop, fLeft + fWidth, fTop + fHeight}; }
  // The inside of the control, where its children are placed.
  virtual int ClientWidth() const { return fWidth; }
  virtual int ClientHeight() const { return fHeight; }
  virtual void SetClientWidth(int value) { SetWidth(value + fWidth - ClientWidth()); }
  virtual void SetClientHeight(int value) { SetHeight(value + fHeight - ClientHeight()); }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

  TAlign Align() const { return fAlign; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return fAnchors; }
  void SetAnchors(TAnchors anchors) { fAnchors = anchors; }
  bool AutoSize() const { return fAutoSize; }
  virtual void SetAutoSize(bool value);

  bool Visible() const { return fVisible; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents (a form counts when it is shown).
  bool IsShowing() const;
  bool Enabled() const { return fEnabled; }
  virtual void SetEnabled(bool value);

  // Caption and Text are one text (published under the name each class uses).
  std::string Caption() const { return GetText(); }
  void SetCaption(const std::string& value) { SetText(value); }
  virtual std::string GetText() const { return fText; }
  virtual void SetText(const std::string& value);
  std::string Text() const { return GetText(); }

  std::string Hint() const { return fHint; }
  void SetHint(const std::string& value);
  bool ShowHint() const { return fShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return fParentShowHint; }
  void SetParentShowHint(bool value);
  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor value);

  TSizeConstraints* Constraints() const { return fConstraints.get(); }
  void SetConstraints(TSizeConstraints* value) { fConstraints->Assign(value); }

  TFont* Font() const { return fFont.get(); }
  void SetFont(TFont* font) { fFont->Assign(font); }
  bool ParentFont() const { return fParentFont; }
  void SetParentFont(bool value);
  TColor Color() const { return fColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return fParentColor; }
  void SetParentColor(bool value);

  TControlStyle ControlStyle() const { return fControlStyle; }
  void SetControlStyle(TControlStyle style) { fControlStyle = style; }

  // The control's on-screen object, as its widgetset created it (null without one).
  TControlPeer* Peer() const { return fPeer.get(); }
  bool HandleAllocated() const { return fPeer != nullptr; }
  // The peer's native handle (a parent window for the shell), null without a peer.
  HWND Handle() const { return fPeer != nullptr ? fPeer->Handle() : nullptr; }
  // Asks the widgetset for a peer when the control has none (a windowed control's
  // children get theirs too); a widgetset that shows nothing gives none.
  virtual void HandleNeeded();
  // Destroys the peer (a windowed control's children's first): the control leaves the
  // screen, or the widgetset that made the peer goes away.
  virtual void DestroyPeer();
  void BeforeDestruction() override;
  // Tells the widgetset the control changed, when it has a peer. property: the
  // published property, for the kinds several properties share (see vcl/widgetset.h).
  void Changed(TPeerChange change);
  void Changed(TPeerChange change, const TPeerProperty& property);
  void Invalidate() { Changed(TPeerChange::Other); }
  // Stores a value a user sees and tells the peer; nothing when the value is the same.
  template <class V, class W>
  void SetShown(V& field, const W& value, TPeerChange change, const TPeerProperty& property) {
    if (field == value) return;
    field = value;
    Changed(change, property);
  }
  // Paints at once (the widgetset is asked even without a peer).
  void Repaint();

  // What the user's actions run, and what code may call to act as the user.
  virtual void Click();
  // A click of the user (a check box toggles first); Click by default.
  virtual void UserClick() { Click(); }
  // Visible and enabled, and so are all its parents: a user can reach it.
  bool IsUsable() const;
  virtual void DblClick();
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Enter, Esc and other dialog keys pressed on the form: true when this control acted
  // on the key (a default or cancel button clicks itself). focused: it has the focus.
  virtual bool DialogKey(uint16_t key, TShiftState shift, bool focused) {
    (void)key, (void)shift, (void)focused;
    return false;
  }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  void SetName(const std::string& name) override;
  void Loaded() override;
  // Streaming: a control nests in its parent.
  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }

  bool IsLoading() const { return HasState(csLoading) || HasState(csReading); }

  // Text as it changes; TextChanged runs after every change (edits fire OnChange).
protected:
  virtual void TextChanged() {}
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  virtual void ParentShowHintChanged();
  virtual void FontChanged();
  // Asks the parent to lay out its children again after this one changed.
  void RequestAlign();
  // Sets the bounds without asking the parent to lay out (the parent's own layout).
  void SetBoundsQuiet(int left, int top, int width, int height);
  virtual void BoundsChanged(int oldWidth, int oldHeight) { (void)oldWidth, (void)oldHeight; }

private:
  friend class TWinControl;

  void ApplyShowHint(bool value);

  TWinControl* fParent = nullptr;
  int fLeft = 0;
  int fTop = 0;
  int fWidth = 0;
  int fHeight = 0;
  TAlign fAlign = alNone;
  TAnchors fAnchors = akLeft | akTop;
  bool fAutoSize = false;
  bool fVisible = true;
  bool fEnabled = true;
  std::string fText;
  std::string fHint;
  bool fShowHint = false;
  bool fParentShowHint = true;
  TCursor fCursor = crDefault;
  std::unique_ptr<TFont> fFont;
  std::unique_ptr<TSizeConstraints> fConstraints;
  bool fParentFont = true;
  bool fSettingParentFont = false;
  TColor fColor = clBtnFace;
  bool fParentColor = false;
  TControlStyle fControlStyle = csSetCaption | csClickEvents | csDoubleClicks;
  std::unique_ptr<TControlPeer> fPeer;
};

class TWinControl : public TControl {
  RTL_DECLARE_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(fControls.size()); }
  TControl* Controls(int index) const;
  bool ContainsControl(const TControl* control) const;

  // Tab order among the parent's windowed children: 0 first; -1 before it has a parent.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return fTabStop; }
  void SetTabStop(bool value) { fTabStop = value; }
  // The windowed children in tab order.
  std::vector<TWinControl*> TabList() const;

  // Focus: CanFocus when it and its parents up to the form are visible and enabled.
  virtual bool CanFocus() const;
  bool Focused() const;
  // Raises EInvalidOperation "Cannot focus a disabled or invisible window" otherwise.
  virtual void SetFocus();

  // Layout of aligned children within the client area.
  void Realign() { AlignControls(nullptr); }
  void DisableAlign() { ++fAlignDisabled; }
  void EnableAlign();
  // The area children are aligned in (inside borders, bevels, captions).
  virtual TRect AlignRect() const { return ClientRect(); }

  // Keys the control takes for itself when focused, before the form's dialog keys (a
  // memo takes Enter).
  virtual bool WantsKey(uint16_t key) const {
    (void)key;
    return false;
  }
  // Keys as the user types them; KeyDown runs OnKeyDown then the control's own handling.
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  virtual void KeyUp(uint16_t& key, TShiftState shift);

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  void Loaded() override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) const override;
  void SetBounds(int left, int top, int width, int height) override;
  void HandleNeeded() override;
  void DestroyPeer() override;
  void SetAutoSize(bool value) override;

  // Focus moving in or out (run by the form).
  virtual void DoEnter() { FireEvent(OnEnter, this); }
  virtual void DoExit() { FireEvent(OnExit, this); }

protected:
  virtual void InsertControl(TControl* control);
  virtual void RemoveControl(TControl* control);
  // A control somewhere below is being destroyed or leaving (forms drop references).
  virtual void ControlRemoving(TControl* control);
  virtual void AlignControls(TControl* priority);
  // Resizes to the children when AutoSize is on.
  virtual void AdjustSize();
  void FontChanged() override;
  void ColorChanged();
  void ShowHintChanged();
  void VisibleChanged() override;

private:
  friend class TControl;

  std::vector<TControl*> fControls;
  std::vector<TWinControl*> fTabList;
  bool fTabStop = false;
  int fAlignDisabled = 0;
  bool fAligning = false;
  bool fAlignPending = false;
  bool fAutoSizing = false;
};

// A control without a window of its own (labels, images).
class TGraphicControl : public TControl {
  RTL_DECLARE_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

// A windowed control that paints itself (panels, grids).
class TCustomControl : public TWinControl {
  RTL_DECLARE_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
};

// The form a control stands on (its topmost parent, when that is a form), or null.
TCustomForm* GetParentForm(const TControl* control);

// ---- Publishing ---------------------------------------------------------------------
// Each control class publishes what its platform class publishes; these helpers add
// the common properties, whose accessors live in TControl and TWinControl, to the
// builder of a concrete class (in the order the class declares them).
namespace publish {

template <class T>
TPropInfo& Align(TClassBuilder<T>& b) {
  return b.template Enum<TAlign>("Align", &TControl::Align, &TControl::SetAlign, AlignNames(), alNone);
}
template <class T>
TPropInfo& Anchors(TClassBuilder<T>& b) {
  return b.Set("Anchors", &TControl::Anchors, &TControl::SetAnchors, {"akLeft", "akTop", "akRight", "akBottom"},
               akLeft | akTop);
}
template <class T>
TPropInfo& AutoSize(TClassBuilder<T>& b, bool defaultValue) {
  return b.template Property<bool>("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize, Variant(defaultValue));
}
template <class T>
TPropInfo& Caption(TClassBuilder<T>& b) {
  return b.template Property<std::string>("Caption", &TControl::Caption, &TControl::SetCaption, Variant(""));
}
template <class T>
TPropInfo& Text(TClassBuilder<T>& b) {
  return b.template Property<std::string>("Text", &TControl::Text, &TControl::SetText, Variant(""));
}
template <class T>
TPropInfo& Color(TClassBuilder<T>& b, TColor defaultValue) {
  TPropInfo& p = b.template Property<int>("Color", &TControl::Color, &TControl::SetColor, Variant(defaultValue));
  p.IntIdents = &ColorIdents;
  p.Stored = [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentColor(); };
  return p;
}
template <class T>
TPropInfo& Constraints(TClassBuilder<T>& b) {
  TPropInfo& p = b.template SubObject<TSizeConstraints>("Constraints", &TControl::Constraints);
  p.Stored = [](const TObject* o) { return !static_cast<const TControl*>(o)->Constraints()->Empty(); };
  return p;
}
template <class T>
TPropInfo& Enabled(TClassBuilder<T>& b) {
  return b.template Property<bool>("Enabled", &TControl::Enabled, &TControl::SetEnabled, Variant(true));
}
template <class T>
TPropInfo& Font(TClassBuilder<T>& b) {
  TPropInfo& p = b.template SubObject<TFont>("Font", &TControl::Font);
  p.Stored = [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentFont(); };
  return p;
}
template <class T>
TPropInfo& ParentColor(TClassBuilder<T>& b, bool defaultValue) {
  return b.template Property<bool>("ParentColor", &TControl::ParentColor, &TControl::SetParentColor,
                                   Variant(defaultValue));
}
template <class T>
TPropInfo& ParentFont(TClassBuilder<T>& b) {
  return b.template Property<bool>("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, Variant(true));
}
template <class T>
TPropInfo& ParentShowHint(TClassBuilder<T>& b) {
  return b.template Property<bool>("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint,
                                   Variant(true));
}
template <class T>
TPropInfo& ShowHint(TClassBuilder<T>& b) {
  TPropInfo& p = b.template Property<bool>("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, Variant(false));
  p.Stored = [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentShowHint(); };
  return p;
}
template <class T>
TPropInfo& TabOrder(TClassBuilder<T>& b) {
  return b.template Property<int>("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, Variant(-1));
}
template <class T>
TPropInfo& TabStop(TClassBuilder<T>& b, bool defaultValue) {
  return b.template Property<bool>("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, Variant(defaultValue));
}
template <class T>
TPropInfo& Visible(TClassBuilder<T>& b) {
  return b.template Property<bool>("Visible", &TControl::Visible, &TControl::SetVisible, Variant(true));
}

template <class T>
void ClickEvents(TClassBuilder<T>& b) {
  b.template Event<TNotifyEvent>("OnClick", &TControl::OnClick);
  b.template Event<TNotifyEvent>("OnDblClick", &TControl::OnDblClick);
}
template <class T>
void MouseEvents(TClassBuilder<T>& b) {
  b.template Event<TMouseEvent>("OnMouseDown", &TControl::OnMouseDown);
  b.template Event<TNotifyEvent>("OnMouseEnter", &TControl::OnMouseEnter);
  b.template Event<TNotifyEvent>("OnMouseLeave", &TControl::OnMouseLeave);
  b.template Event<TMouseMoveEvent>("OnMouseMove", &TControl::OnMouseMove);
  b.template Event<TMouseEvent>("OnMouseUp", &TControl::OnMouseUp);
}
template <class T>
void FocusEvents(TClassBuilder<T>& b) {
  b.template Event<TNotifyEvent>("OnEnter", &TWinControl::OnEnter);
  b.template Event<TNotifyEvent>("OnExit", &TWinControl::OnExit);
}
template <class T>
void KeyEvents(TClassBuilder<T>& b) {
  b.template Event<TKeyEvent>("OnKeyDown", &TWinControl::OnKeyDown);
  b.template Event<TKeyPressEvent>("OnKeyPress", &TWinControl::OnKeyPress);
  b.template Event<TKeyEvent>("OnKeyUp", &TWinControl::OnKeyUp);
}

// What a container of controls (TPanel, TGroupBox, TScrollBox) publishes from Color on,
// in name order; each puts its own properties (Align, Caption ...) before.
template <class T>
void ContainerPropertiesFromColor(TClassBuilder<T>& b, bool parentColor) {
  Color(b, clBtnFace);
  Constraints(b);
  Enabled(b);
  Font(b);
  ParentColor(b, parentColor);
  ParentFont(b);
  ParentShowHint(b);
  ShowHint(b);
  TabOrder(b);
  TabStop(b, false);
  Visible(b);
  ClickEvents(b);
  FocusEvents(b);
  MouseEvents(b);
}

}  // namespace publish
