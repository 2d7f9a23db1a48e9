#include "extctrls.h"

#include <algorithm>

namespace {
std::vector<TTimer*>& Timers() {
  static auto* timers = new std::vector<TTimer*>();  // alive to process end
  return *timers;
}
}  // namespace

// ---- TTimer -------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TTimer) {
  b.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, Variant(true));
  b.Property("Interval", &TTimer::Interval, &TTimer::SetInterval, Variant(1000));
  b.Event<TNotifyEvent>("OnTimer", &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Timers().push_back(this);
  WidgetSet().TimerChanged(this);
}

TTimer::~TTimer() {
  auto& timers = Timers();
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  WidgetSet().TimerDestroyed(this);
}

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

bool TTimer::Running() const {
  return fEnabled && fInterval > 0 && static_cast<bool>(OnTimer) && !HasState(csDesigning) &&
         !HasState(csDestroying);
}

void TTimer::Tick() {
  if (Running()) FireEvent(OnTimer, this);
}
