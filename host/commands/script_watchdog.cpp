#include "host/commands/script_watchdog.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace zorv {

std::string TimeLimitMessage(const std::string& script, double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return script + ": time limit of " + text + " s reached";
}

TScriptWatchdog::TScriptWatchdog(const std::string& script, double seconds)
    : fMessage(TimeLimitMessage(script, seconds) + "\n") {
  fThread = std::thread([this, seconds] { Watch(seconds + kGraceSeconds); });
}

TScriptWatchdog::~TScriptWatchdog() {
  Disarm();
  fThread.join();
}

void TScriptWatchdog::Disarm() {
  std::lock_guard guard(fLock);
  fDisarmed = true;
  fWake.notify_all();
}

void TScriptWatchdog::Watch(double seconds) {
  using Clock = std::chrono::steady_clock;
  // A limit further off than the clock can count is none.
  const Clock::time_point now = Clock::now();
  const std::chrono::duration<double> limit(seconds);
  const bool endless = !(limit < Clock::time_point::max() - now);
  std::unique_lock guard(fLock);
  if (endless) {
    fWake.wait(guard, [this] { return fDisarmed; });
    return;
  }
  const Clock::time_point deadline = now + std::chrono::duration_cast<Clock::duration>(limit);
  if (fWake.wait_until(guard, deadline, [this] { return fDisarmed; })) return;
  // The main thread may be anywhere, holding any lock (the allocator's too): only calls
  // that take none.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, fMessage.data(), fMessage.size());
  ::_exit(1);
}

}  // namespace zorv
