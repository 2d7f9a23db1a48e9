// Extra controls: the timer.
#pragma once

#include <vector>

#include "controls.h"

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
  TNotifyEvent OnTimer;

  // Whether the timer counts now.
  bool Running() const;
  // One interval has passed: runs OnTimer (the handler may destroy the timer).
  void Tick();

  // Every timer that exists, oldest first.
  static const std::vector<TTimer*>& LiveTimers();

private:
  bool fEnabled = true;
  int fInterval = 1000;
};
