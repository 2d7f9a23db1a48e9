/*
 * Lets timers tick for a span of time without waiting. A headless widgetset advances its own
 * clock; otherwise a local clock jumps from one due tick to the next until none falls within the
 * span.
 */
#include "host/message_loop.h"

#include <algorithm>
#include <map>

#include "headless/headless.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

namespace zorv {

namespace {

// Compares addresses only and never reads the timer, so it can be asked about one already
// destroyed.
bool Alive(const TTimer* timer) {
  const auto& timers = TTimer::LiveTimers();
  return std::find(timers.begin(), timers.end(), timer) != timers.end();
}

}  // namespace

void RunMessageLoopFor(int64_t milliseconds) {
  if (THeadlessWidgetSet* headless = Headless()) {
    headless->Advance(milliseconds);
    return;
  }
  const int64_t end = std::max<int64_t>(0, milliseconds);
  int64_t now = 0;
  std::map<const TTimer*, int64_t> due;
  for (;;) {
    // Timers that appeared since start counting now; those that went are forgotten.
    for (auto it = due.begin(); it != due.end();) it = Alive(it->first) ? std::next(it) : due.erase(it);
    TTimer* next = nullptr;
    int64_t nextDue = 0;
    for (TTimer* timer : TTimer::LiveTimers()) {
      if (!timer->Running()) continue;
      auto [it, added] = due.emplace(timer, now + timer->Interval());
      // A tick due exactly at the end still runs: a 1000 ms timer ticks once in a 1000 ms span.
      // The strict comparison keeps the earlier timer in the list on a tie.
      if (it->second <= end && (next == nullptr || it->second < nextDue)) next = timer, nextDue = it->second;
    }
    if (next == nullptr) return;
    now = nextDue;
    // The next tick is set before this one runs, as the timer may be gone afterwards. An interval
    // of 300 gives ticks at 300, 600 and 900 in a span of 1000.
    due[next] = now + next->Interval();
    try {
      next->Tick();  // may destroy the timer
    } catch (...) {
      Application->HandleException(nullptr);
    }
  }
}

}  // namespace zorv
