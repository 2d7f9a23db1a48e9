/*
 * Implements a bevelled panel, an image holder, a radio group and a timer on top of the base
 * control classes. Most setters bring the value into range, drop it if nothing changed, then store
 * and report it; the panel's border and bevel setters also realign the children. The timer keeps
 * no time itself: it tells the widgetset when its settings change, and Tick runs the handler if
 * the timer still counts as running. All live timers share one process-wide list. The
 * RTL_IMPLEMENT_CLASS blocks publish the properties and events of each class with their defaults.
 */
#include "vcl/extctrls.h"

#include <algorithm>

namespace {
// The list is never deleted, so a timer destroyed by a static destructor at exit can still take
// itself off it.
std::vector<TTimer*>& Timers() {
  static auto* timers = new std::vector<TTimer*>();  // alive to process end
  return *timers;
}
}  // namespace

// ---- TCustomPanel ------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomPanel) {}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetControlStyle(ControlStyle() | csAcceptsControls | csSetCaption);
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
  if (fBevelInner == value) return;
  fBevelInner = value;
  Changed(TPeerChange::Style, "BevelInner"_prop);
  Realign();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
  if (fBevelOuter == value) return;
  fBevelOuter = value;
  Changed(TPeerChange::Style, "BevelOuter"_prop);
  Realign();
}

void TCustomPanel::SetBevelWidth(int value) {
  // The clamped value is compared, not the raw one: at width 1, setting 0 or -5 becomes 1 and
  // returns without a notice.
  if (fBevelWidth == std::max(1, value)) return;
  fBevelWidth = std::max(1, value);
  Changed(TPeerChange::Style, "BevelWidth"_prop);
  Realign();
}

void TCustomPanel::SetBorderWidth(int value) {
  if (fBorderWidth == std::max(0, value)) return;
  fBorderWidth = std::max(0, value);
  Changed(TPeerChange::Style, "BorderWidth"_prop);
  Realign();
}

TRect TCustomPanel::AlignRect() const {
  TRect r = ClientRect();
  // A bevel counts unless it is bvNone, so bvSpace takes room too. With border 2, bevel width 3
  // and both bevels on, the inset is 2 + 3 + 3 = 8 on each side.
  int inset = fBorderWidth + (fBevelOuter != bvNone ? fBevelWidth : 0) + (fBevelInner != bvNone ? fBevelWidth : 0);
  r.Left += inset;
  r.Top += inset;
  r.Right -= inset;
  r.Bottom -= inset;
  return r;
}

RTL_IMPLEMENT_CLASS(TPanel) {
  publish::Align(b);
  publish::Alignment(b, taCenter);
  publish::Anchors(b);
  publish::AutoSize(b, false);
  // The names stand in the order of the TBevelCut values. The defaults below equal the initial
  // values of the class's fields; keep the two in step.
  const std::vector<std::string> cuts{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  b.Enum<TBevelCut>("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, cuts, bvNone);
  b.Enum<TBevelCut>("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, cuts, bvRaised);
  b.Property<int>("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, Variant(1));
  b.Property<int>("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, Variant(0));
  publish::Caption(b);
  publish::ContainerPropertiesFromColor(b, false);
}

// ---- TImage -------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TImage) {
  publish::Align(b);
  publish::Anchors(b);
  publish::AutoSize(b, false);
  b.Property<bool>("Center", &TImage::Center, &TImage::SetCenter, Variant(false));
  publish::Constraints(b);
  publish::Enabled(b);
  publish::ParentShowHint(b);
  b.SubObject<TPicture>("Picture", &TImage::Picture).Stored = [](const TObject* o) {
    return !static_cast<const TImage*>(o)->Picture()->Empty();
  };
  publish::ShowHint(b);
  b.Property<bool>("Stretch", &TImage::Stretch, &TImage::SetStretch, Variant(false));
  b.Property<bool>("Transparent", &TImage::Transparent, &TImage::SetTransparent, Variant(false));
  publish::Visible(b);
  publish::ClickEvents(b);
  publish::MouseEvents(b);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner), fPicture(std::make_unique<TPicture>()) {
  SetBounds(0, 0, 105, 105);
  fPicture->SetOwner(this);
  // SetPicture assigns into this same object, so the handler stays attached for the whole life of
  // the image.
  fPicture->OnChange = [this](TObject*) { Changed(TPeerChange::Style, "Picture"_prop); };
}

// ---- TCustomRadioGroup --------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TCustomRadioGroup) {}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), fItems(std::make_unique<TStringList>()) {
  // Callers edit the list directly through Items; this handler is how the group learns of it.
  fItems->OnChange = [this](TObject*) { ItemsChanged(); };
  SetTabStop(true);
}

TCustomRadioGroup::~TCustomRadioGroup() {
  Destroying();
  // The list dies after this body, so a change notice from its teardown must not reach a
  // half-destroyed group.
  fItems->OnChange = nullptr;
}

void TCustomRadioGroup::ItemsChanged() {
  if (IsLoading()) return;
  // With index 4, cutting the list to 3 items gives 2, and emptying it gives -1. The field is set
  // directly, so Click does not run.
  if (fItemIndex >= fItems->Count()) fItemIndex = fItems->Count() - 1;
  Changed(TPeerChange::Items, "Items"_prop);
}

void TCustomRadioGroup::SetItemIndex(int value) {
  // The items may not be read yet, so the index is kept unclamped until Loaded checks it.
  if (IsLoading()) {
    fItemIndex = value;
    return;
  }
  if (value < -1) value = -1;
  // With 3 items, 7 becomes 2; with none, any value becomes -1. Clamping comes before the
  // comparison, so a repeated 7 does not click again.
  if (value >= fItems->Count()) value = fItems->Count() - 1;
  if (value == fItemIndex) return;
  fItemIndex = value;
  Changed(TPeerChange::Value, "ItemIndex"_prop);
  Click();
}

void TCustomRadioGroup::SetColumns(int value) {
  if (value < 1) value = 1;
  if (value > 16) value = 16;
  SetShown(fColumns, value, TPeerChange::Style, "Columns"_prop);
}

void TCustomRadioGroup::Loaded() {
  TCustomGroupBox::Loaded();
  if (fItemIndex >= fItems->Count()) fItemIndex = fItems->Count() - 1;
}

RTL_IMPLEMENT_CLASS(TRadioGroup) {
  publish::Align(b);
  publish::Anchors(b);
  publish::Caption(b);
  publish::Color(b, clBtnFace);
  b.Property<int>("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns, Variant(1));
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b);
  b.Property<int>("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex, Variant(-1));
  b.SubObject<TStrings>("Items", &TCustomRadioGroup::Items);
  publish::ParentColor(b, true);
  publish::ParentFont(b);
  publish::ParentShowHint(b);
  publish::ShowHint(b);
  publish::TabOrder(b);
  publish::TabStop(b, true);
  publish::Visible(b);
  b.Event<TNotifyEvent>("OnClick", &TControl::OnClick);
  publish::FocusEvents(b);
}

// ---- TTimer -------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TTimer) {
  b.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, Variant(true));
  b.Property("Interval", &TTimer::Interval, &TTimer::SetInterval, Variant(1000));
  // A form file's handler reaches the widgetset as one set in code does.
  TPropInfo& onTimer = b.Event<TNotifyEvent>("OnTimer", &TTimer::fOnTimer);
  // The lambda keeps a copy of the original setter, which the assignment replaces. Only gaining or
  // losing a handler is reported.
  onTimer.SetMethod = [set = onTimer.SetMethod](TObject* o, const TMethodRef& ref) {
    auto* timer = static_cast<TTimer*>(o);
    const bool had = static_cast<bool>(timer->fOnTimer);
    set(o, ref);
    if (had != static_cast<bool>(timer->fOnTimer)) WidgetSet().TimerChanged(timer);
  };
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Timers().push_back(this);
  WidgetSet().TimerChanged(this);
}

TTimer::~TTimer() {
  auto& timers = Timers();
  // Removal comes before the notice, so LiveTimers no longer holds this timer when the widgetset
  // hears of its end.
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  WidgetSet().TimerDestroyed(this);
}

// This is the list itself, not a copy: creating or destroying a timer while iterating over it
// invalidates the iterators.
const std::vector<TTimer*>& TTimer::LiveTimers() { return Timers(); }

void TTimer::SetEnabled(bool value) {
  if (value == fEnabled) return;
  fEnabled = value;
  WidgetSet().TimerChanged(this);
}

void TTimer::SetInterval(int value) {
  if (value == fInterval) return;
  fInterval = value;
  WidgetSet().TimerChanged(this);
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  const bool had = static_cast<bool>(fOnTimer);
  fOnTimer = std::move(handler);
  // A new handler of a running timer changes nothing a backend runs.
  if (had != static_cast<bool>(fOnTimer)) WidgetSet().TimerChanged(this);
}

bool TTimer::Running() const {
  // Worked out afresh on each call, so an interval of 0 or below is accepted by SetInterval and
  // simply stops the timer.
  return fEnabled && fInterval > 0 && static_cast<bool>(fOnTimer) && !HasState(csDesigning) &&
         !HasState(csDestroying);
}

void TTimer::Tick() {
  // The state is tested again because a tick may arrive after the timer was switched off. Nothing
  // here touches the timer after the event.
  if (Running()) FireEvent(fOnTimer, this);
}
