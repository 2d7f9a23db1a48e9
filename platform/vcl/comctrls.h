// Common controls: page controls and their pages, progress bars, hot-key controls and
// rich text editors.
#pragma once

#include <string>
#include <vector>

#include "vcl/menus.h"
#include "vcl/stdctrls.h"

class TPageControl;

class TTabSheet : public TWinControl {
  RTL_DECLARE_CLASS(TTabSheet, TWinControl)
public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;

  // The page control it is a page of (its parent).
  TPageControl* PageControl() const { return fPageControl; }
  void SetPageControl(TPageControl* control);
  int PageIndex() const;
  void SetPageIndex(int index);
  bool TabVisible() const { return fTabVisible; }
  void SetTabVisible(bool value) { SetShown(fTabVisible, value, TPeerChange::Style, "TabVisible"_prop); }
  int ImageIndex() const { return fImageIndex; }
  void SetImageIndex(int value) { SetShown(fImageIndex, value, TPeerChange::Style, "ImageIndex"_prop); }
  void SetParent(TWinControl* parent) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

private:
  friend class TPageControl;
  TPageControl* fPageControl = nullptr;
  bool fTabVisible = true;
  int fImageIndex = -1;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Pages in order; only the active page shows. OnChanging/OnChange run only when the
// user switches pages, not when code sets ActivePage.
class TPageControl : public TWinControl {
  RTL_DECLARE_CLASS(TPageControl, TWinControl)
public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(fPages.size()); }
  TTabSheet* Pages(int index) const;
  TTabSheet* ActivePage() const { return fActivePage; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  TRect AlignRect() const override;

  // The user clicks the tab of a page: OnChanging may refuse, then OnChange runs.
  bool UserSelectPage(TTabSheet* page);

  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;

  void GetChildren(const TGetChildProc& proc, TComponent* root) const override;
  void Loaded() override;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void ShowActive();

  std::vector<TTabSheet*> fPages;
  TTabSheet* fActivePage = nullptr;
};

class TProgressBar : public TWinControl {
  RTL_DECLARE_CLASS(TProgressBar, TWinControl)
public:
  explicit TProgressBar(TComponent* owner);

  int Min() const { return fMin; }
  void SetMin(int value);
  int Max() const { return fMax; }
  void SetMax(int value);
  // Kept within Min..Max; every change repaints the bar at once.
  int Position() const { return fPosition; }
  void SetPosition(int value);
  int Step() const { return fStep; }
  void SetStep(int value) { fStep = value; }
  void StepIt() { SetPosition(fPosition + fStep); }
  void StepBy(int delta) { SetPosition(fPosition + delta); }
  bool Smooth() const { return fSmooth; }
  void SetSmooth(bool value) { SetShown(fSmooth, value, TPeerChange::Style, "Smooth"_prop); }

private:
  int fMin = 0;
  int fMax = 100;
  int fPosition = 0;
  int fStep = 10;
  bool fSmooth = false;
};

enum THKModifierFlag : unsigned { hkShift = 1u << 0, hkCtrl = 1u << 1, hkAlt = 1u << 2, hkExt = 1u << 3 };
using THKModifiers = unsigned;
enum THKInvalidKeyFlag : unsigned {
  hcNone = 1u << 0,
  hcShift = 1u << 1,
  hcCtrl = 1u << 2,
  hcAlt = 1u << 3,
  hcShiftCtrl = 1u << 4,
  hcShiftAlt = 1u << 5,
  hcCtrlAlt = 1u << 6,
  hcShiftCtrlAlt = 1u << 7,
};
using THKInvalidKeys = unsigned;

// Holds a shortcut code. A combination the user presses that InvalidKeys refuses (by
// default a key alone or with Shift alone) is taken with Modifiers instead (Alt).
class THotKey : public TWinControl {
  RTL_DECLARE_CLASS(THotKey, TWinControl)
public:
  explicit THotKey(TComponent* owner);

  int HotKey() const { return fHotKey; }
  void SetHotKey(int value);
  THKModifiers Modifiers() const { return fModifiers; }
  void SetModifiers(THKModifiers value) { fModifiers = value; }
  THKInvalidKeys InvalidKeys() const { return fInvalidKeys; }
  void SetInvalidKeys(THKInvalidKeys value) { fInvalidKeys = value; }

  // The user presses a key with modifiers in the control.
  void UserPress(uint16_t key, TShiftState shift);

  TNotifyEvent OnChange;

private:
  int fHotKey = 0x8041;  // Alt+A
  THKModifiers fModifiers = hkAlt;
  THKInvalidKeys fInvalidKeys = hcNone | hcShift;
};

// Rich text kept as plain text (the system stores and shows plain text only).
class TCustomRichEdit : public TCustomMemo {
  RTL_DECLARE_CLASS(TCustomRichEdit, TCustomMemo)
public:
  explicit TCustomRichEdit(TComponent* owner) : TCustomMemo(owner) {}
  bool PlainText() const { return fPlainText; }
  void SetPlainText(bool value) { SetShown(fPlainText, value, TPeerChange::Style, "PlainText"_prop); }

private:
  bool fPlainText = false;
};

class TRichEdit : public TCustomRichEdit {
  RTL_DECLARE_CLASS(TRichEdit, TCustomRichEdit)
public:
  explicit TRichEdit(TComponent* owner) : TCustomRichEdit(owner) {}
};
