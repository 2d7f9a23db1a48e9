// Lua scripts that drive the IDE as a user would: its menus, the designed forms, and
// every dialog and message box through the headless widgetset's gestures. The binding is
// generic: components are reached by name and their published properties read by name,
// so a dialog needs no code of its own to be scriptable.
//
// A script runs with the rights of its user and nothing more: base (text chunks only),
// string, table, math, utf8 and io without processes; no os, no package loading. An
// endless loop is stopped by the time limit, checked every thousand instructions, and
// the interpreter's memory can be bounded. zorv run adds what the interpreter cannot
// give: the kernel's sandbox (script_sandbox.h) and a watchdog (script_watchdog.h).
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class TScriptedUser;

namespace zorv {

class TIde;
struct TScriptState;

// One Lua state bound to an IDE and the scripted user of the widgetset that plays its user.
class TScriptEngine {
public:
  // print() writes to out.
  TScriptEngine(TIde& ide, TScriptedUser& user, std::ostream& out);
  ~TScriptEngine();
  TScriptEngine(const TScriptEngine&) = delete;
  TScriptEngine& operator=(const TScriptEngine&) = delete;

  // The longest a run may take, in seconds of the clock on the wall (0: no limit).
  void SetTimeout(double seconds);
  // The most memory the interpreter may hold, in bytes (0: no bound).
  void SetMemoryLimit(size_t bytes);
  // Runs a script; false when it raised, timed out or left handlers unused, with the
  // reason in Error() ("SCRIPT:LINE: text"). Handlers it queued are let go either way.
  bool RunFile(const std::string& path);
  bool RunText(const std::string& text, const std::string& chunkName);
  const std::string& Error() const { return fError; }
  // Whether a save the script asked for (ide.save_all(), ide.compile()) failed.
  bool SaveFailed() const;

private:
  bool Finish(bool loaded, const std::string& scriptName);

  std::unique_ptr<TScriptState> fState;
  std::string fError;
};

struct TScriptOptions {
  std::string Script;
  // Projects, units or forms opened before the script runs.
  std::vector<std::string> Files;
  double TimeoutSeconds = 60;
  // The interpreter's memory bound, in MiB.
  double MemoryMegabytes = 1024;
  bool LoadPackages = true;
  // Links the script opens (a dialog's web or mail link) go to the desktop's opener.
  bool OpenLinks = false;
  // The widgetset the script plays the user on: "headless" (no windows at all) or "qt"
  // (real windows, drawn offscreen, from the Qt module).
  std::string WidgetSet = "headless";
  // The kernel's sandbox and the watchdog, as zorv run has them. Off only for tests that
  // run a script inside their own process, which the sandbox would confine for good.
  bool Sandboxed = true;
};

// zorv run: the IDE starts with the known packages, the start-up second passes, the files
// open, the script runs, and the IDE shuts down. 0 when the script ended, 1 when it
// raised (or a file could not be opened), 2 for a script file that cannot be read.
int RunScript(const TScriptOptions& options, std::ostream& out, std::ostream& err);

// The reference of the scripts' API, as `zorv run --help` prints it.
const char* ScriptApiHelp();

}  // namespace zorv
