// The time limit of zorv run, kept outside the interpreter: a thread that ends the whole
// process when the script is still running at its limit, however it is stuck (a C
// function that never returns, a finalizer that loops, a read from a pipe nobody writes
// to, the open of a FIFO). The interpreter's own check ends a script looping in Lua at
// its line first; the watchdog is the backstop, a moment later.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zorv {

class TScriptWatchdog {
public:
  // How long after the limit the watchdog ends the process: the interpreter's check and
  // the script's own ending have that long to finish.
  static constexpr double kGraceSeconds = 1.0;

  // Arms the watchdog: seconds + kGraceSeconds from now, unless disarmed, it writes
  // "SCRIPT: time limit of N s reached" to standard error and ends the process with exit
  // code 1, at once: the stuck thread may hold any lock, so nothing else is tidied.
  TScriptWatchdog(const std::string& script, double seconds);
  // Disarms it.
  ~TScriptWatchdog();
  TScriptWatchdog(const TScriptWatchdog&) = delete;
  TScriptWatchdog& operator=(const TScriptWatchdog&) = delete;

  void Disarm();

private:
  void Watch(double seconds);

  std::string fMessage;
  std::mutex fLock;
  std::condition_variable fWake;
  bool fDisarmed = false;
  std::thread fThread;
};

// "SCRIPT: time limit of N s reached", N as short as it is written (0.5, 2, 60).
std::string TimeLimitMessage(const std::string& script, double seconds);

}  // namespace zorv
