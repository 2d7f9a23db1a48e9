// The IDE's message loop for a span of time, in a batch command: what the IDE's own loop
// would do meanwhile (the packages' start-up timers tick) without a user at the screen.
#pragma once

#include <cstdint>

namespace zorv {

// The start-up second: the time the IDE's loop runs after loading its packages, in which
// their one-second start-up timers tick (menus built, settings read).
inline constexpr int64_t kStartUpMilliseconds = 1000;

// Runs every timer tick that falls due within the span, in time order (the oldest timer
// first on a tie), through the current widgetset (TWidgetSet::RunFor): the headless
// widgetset moves its clock on; one without a clock runs a clock of this call's own. A
// failure of a tick is reported as the message loop reports it
// (Application->HandleException).
void RunMessageLoopFor(int64_t milliseconds);

}  // namespace zorv
