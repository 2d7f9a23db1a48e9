// Lua scripts that drive the IDE as a user would: its menus, the designed forms, and
// every dialog and message box through the headless widgetset's gestures. The binding is
// generic: components are reached by name and their published properties read by name,
// so a dialog needs no code of its own to be scriptable.
//
// A script runs with the rights of its user and nothing more: base (text chunks only),
// string, table, math, utf8 and io without processes; no os, no package loading. An
// endless loop is stopped by the time limit, checked every few thousand instructions.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class THeadlessWidgetSet;

namespace zorv {

class TIde;
struct TScriptState;

// One Lua state bound to an IDE and the headless widgetset that plays its user.
class TScriptEngine {
public:
  // print() writes to out.
  TScriptEngine(TIde& ide, THeadlessWidgetSet& widgetSet, std::ostream& out);
  ~TScriptEngine();
  TScriptEngine(const TScriptEngine&) = delete;
  TScriptEngine& operator=(const TScriptEngine&) = delete;

  // The longest a run may take, in seconds of the clock on the wall (0: no limit).
  void SetTimeout(double seconds);
  // Runs a script; false when it raised, timed out or left handlers unused, with the
  // reason in Error() ("SCRIPT:LINE: text"). Handlers it queued are let go either way.
  bool RunFile(const std::string& path);
  bool RunText(const std::string& text, const std::string& chunkName);
  const std::string& Error() const { return fError; }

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
  bool LoadPackages = true;
};

// zorv run: the IDE starts with the known packages, the start-up second passes, the files
// open, the script runs, and the IDE shuts down. 0 when the script ended, 1 when it
// raised (or a file could not be opened), 2 for a script file that cannot be read.
int RunScript(const TScriptOptions& options, std::ostream& out, std::ostream& err);

// The reference of the scripts' API, as `zorv run --help` prints it.
const char* ScriptApiHelp();

}  // namespace zorv
