// Extra controls: panels, images, radio groups and the timer.
#pragma once

#include <vector>

#include "vcl/controls.h"
#include "vcl/stdctrls.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A container with bevels; aligned children stand inside its border and bevels.
class TCustomPanel : public TCustomControl {
  RTL_DECLARE_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment value) { SetShown(fAlignment, value, TPeerChange::Style, "Alignment"_prop); }
  TBevelCut BevelInner() const { return fBevelInner; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return fBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  int BevelWidth() const { return fBevelWidth; }
  void SetBevelWidth(int value);
  int BorderWidth() const { return fBorderWidth; }
  void SetBorderWidth(int value);
  TRect AlignRect() const override;

private:
  TAlignment fAlignment = taCenter;
  TBevelCut fBevelInner = bvNone;
  TBevelCut fBevelOuter = bvRaised;
  int fBevelWidth = 1;
  int fBorderWidth = 0;
};

class TPanel : public TCustomPanel {
  RTL_DECLARE_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

class TImage : public TGraphicControl {
  RTL_DECLARE_CLASS(TImage, TGraphicControl)
public:
  explicit TImage(TComponent* owner);
  TPicture* Picture() const { return fPicture.get(); }
  void SetPicture(TPicture* picture) { fPicture->Assign(picture); }
  bool Center() const { return fCenter; }
  void SetCenter(bool value) { SetShown(fCenter, value, TPeerChange::Style, "Center"_prop); }
  bool Stretch() const { return fStretch; }
  void SetStretch(bool value) { SetShown(fStretch, value, TPeerChange::Style, "Stretch"_prop); }
  bool Transparent() const { return fTransparent; }
  void SetTransparent(bool value) { SetShown(fTransparent, value, TPeerChange::Style, "Transparent"_prop); }

private:
  std::unique_ptr<TPicture> fPicture;
  bool fCenter = false;
  bool fStretch = false;
  bool fTransparent = false;
};

// One choice among Items. OnClick runs on the user's choice and whenever ItemIndex
// changes by code (not while loading); changing Items keeps ItemIndex within them.
class TCustomRadioGroup : public TCustomGroupBox {
  RTL_DECLARE_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
  explicit TCustomRadioGroup(TComponent* owner);
  ~TCustomRadioGroup() override;

  TStrings* Items() const { return fItems.get(); }
  void SetItems(TStrings* items) { fItems->Assign(items); }
  int ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int value);
  // The user clicks the radio button of an item: it becomes the choice (OnClick runs
  // when the choice changes).
  virtual void UserSelect(int index) { SetItemIndex(index); }
  int Columns() const { return fColumns; }
  void SetColumns(int value);
  void Loaded() override;

private:
  void ItemsChanged();

  std::unique_ptr<TStringList> fItems;
  int fItemIndex = -1;
  int fColumns = 1;
};

class TRadioGroup : public TCustomRadioGroup {
  RTL_DECLARE_CLASS(TRadioGroup, TCustomRadioGroup)
public:
  explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// Fires OnTimer every Interval milliseconds while Enabled, Interval is above 0 and
// OnTimer is set (and not in a designed form). The widgetset keeps the time.
class TTimer : public TComponent {
  RTL_DECLARE_CLASS(TTimer, TComponent)
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool value);
  int Interval() const { return fInterval; }
  void SetInterval(int value);
  // The handler of each tick; a timer without one does not run.
  const TNotifyEvent& OnTimer() const { return fOnTimer; }
  void SetOnTimer(TNotifyEvent handler);

  // Whether the timer counts now.
  bool Running() const;
  // One interval has passed: runs OnTimer (the handler may destroy the timer).
  void Tick();

  // Every timer that exists, oldest first.
  static const std::vector<TTimer*>& LiveTimers();

private:
  bool fEnabled = true;
  int fInterval = 1000;
  TNotifyEvent fOnTimer;
};
