// Inside the script binding: the state one Lua state carries, and the rules every C
// function of the binding keeps.
//
// Lua reports errors by a long jump, which must never cross a C++ frame that has objects
// to destroy, and C++ exceptions must never cross Lua's frames. So every function Lua
// calls runs its body through Guarded(): the body throws, Guarded catches and raises the
// Lua error once nothing of C++ is left to unwind; and every call from C++ into Lua
// (handlers) is protected, its error turned into an EScriptError.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "vcl/classes.h"
#include "vcl/widgetset.h"

class TScriptedUser;
class TCustomForm;

namespace zorv {

class TIde;

// A script went wrong inside a handler or a gesture: the message already names the
// script's line. A session error, so the platform's own handlers pass it on.
class EScriptError : public ESessionError {
public:
  using ESessionError::ESessionError;
};

// A wrong use of the API by the script (an unknown component, a gesture the control does
// not take): raised as a Lua error at the script's line.
class EScriptUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Knows which components still exist: a script may keep a component of a dialog that
// was destroyed since, and must get an error, not a dangling pointer.
class TComponentWatch : public TComponent {
public:
  TComponentWatch();
  ~TComponentWatch() override;
  // An id for the component while it lives (the same id each time).
  uint64_t Track(TComponent* component);
  bool Alive(const TComponent* component, uint64_t id) const;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::map<const TComponent*, uint64_t> fIds;
  uint64_t fNext = 0;
};

struct TScriptState {
  TScriptState(TIde& ide, TScriptedUser& user, std::ostream& out);
  ~TScriptState();

  TIde& Ide;
  TScriptedUser& User;
  std::ostream& Out;
  lua_State* L = nullptr;
  TComponentWatch* Watch = nullptr;
  // Handlers queued by on_modal, by form name in upper case: references into Lua's registry.
  struct TQueue {
    std::string Name;  // as the script wrote it
    std::deque<int> Handlers;
  };
  std::map<std::string, TQueue> Modal;
  int MessageHandler = LUA_NOREF;
  // The time limit: after the deadline every hook and every pcall raises.
  double TimeoutSeconds = 0;
  std::chrono::steady_clock::time_point Deadline;
  bool TimedOut = false;
  // The interpreter's memory: what its allocations hold now, and the most they may (0: no
  // bound). An allocation past the bound fails, which Lua raises as "not enough memory".
  size_t MemoryInUse = 0;
  size_t MemoryLimit = 0;
  // A save the script asked for (ide.save_all, ide.compile) failed.
  bool SaveFailed = false;

  void StartClock();
  std::string TimeoutMessage() const;
  void ReleaseHandlers();
  // The names of the forms with handlers queued and not used, comma-separated.
  std::string UnusedHandlers() const;
};

TScriptState& StateOf(lua_State* L);

// Runs body; a C++ exception becomes a Lua error (at the calling line of the script
// unless it already names one).
int Guarded(lua_State* L, int (*body)(lua_State*));
template <int (*Body)(lua_State*)>
int Bind(lua_State* L) {
  return Guarded(L, Body);
}

// Calls the function under the arguments on the stack, protected; its error becomes an
// EScriptError. Leaves nresults values.
void CallProtected(lua_State* L, int nargs, int nresults);

// "SCRIPT:LINE: " of the script's innermost Lua function on the stack, or "".
std::string ScriptWhere(lua_State* L);

// Argument checks that throw EScriptUsage instead of jumping.
std::string ArgString(lua_State* L, int index, const char* what);
int64_t ArgInteger(lua_State* L, int index, const char* what);
bool ArgBoolean(lua_State* L, int index, bool fallback);

// Pushes a proxy for the component (nil for null); a proxy that outlives its component
// raises on use.
void PushComponent(lua_State* L, TComponent* component);
// The component of the proxy at index (EScriptUsage when it is not one or is gone).
TComponent* CheckComponent(lua_State* L, int index);
// Registers the component proxies' metatable and methods.
void OpenComponentProxies(lua_State* L);
// Values of the platform as Lua values.
void PushVariant(lua_State* L, const Variant& value);

// The modal result of a button name ("OK", "Cancel", "Yes" ...), or mrNone; and back.
int ModalResultOf(const std::string& name);
std::string ButtonName(int modalResult);

}  // namespace zorv
