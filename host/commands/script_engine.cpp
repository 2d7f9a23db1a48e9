// The script engine: the Lua state and its sandbox, the time limit, the handlers of
// modal forms and message boxes, and the IDE's side of the API (ide, on_modal,
// on_message, messages, screen, tables). Components are script_objects.cpp's.
#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "db/client_dataset.h"
#include "vcl/scripted_user.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "host/commands/script.h"
#include "host/commands/script_state.h"
#include "rtl/exceptions.h"
#include "rtl/paths.h"
#include "rtl/text.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

extern "C" {
#include <lualib.h>
}

namespace zorv {

// ---------------------------------------------------------------- components alive

TComponentWatch::TComponentWatch() : TComponent(nullptr) {}

// Nothing to release by hand: the map holds pointers this class does not own.
TComponentWatch::~TComponentWatch() = default;

// Gives each live component one id and returns the same id when asked again. FreeNotification
// makes the component call Notification when it dies, which drops the entry. Ids only count up, so
// a new component allocated at a dead one's address gets a different id.
uint64_t TComponentWatch::Track(TComponent* component) {
  auto it = fIds.find(component);
  if (it != fIds.end()) return it->second;
  component->FreeNotification(this);
  fIds[component] = ++fNext;
  return fNext;
}

// Compares the pointer as a key and never follows it, so it may be called with the address of a
// freed component. The id settles address reuse: if the address was tracked as 4 and is now
// tracked as 9, a holder of 4 gets false.
bool TComponentWatch::Alive(const TComponent* component, uint64_t id) const {
  auto it = fIds.find(component);
  return it != fIds.end() && it->second == id;
}

// Erasing a component that was never tracked does nothing, so no check is needed before it.
void TComponentWatch::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) fIds.erase(component);
  TComponent::Notification(component, operation);
}

// ---------------------------------------------------------------- state

TScriptState::TScriptState(TIde& ide, TScriptedUser& user, std::ostream& out)
    : Ide(ide), User(user), Out(out), Watch(new TComponentWatch) {}

// The order matters. Handlers go first, while their registry references still have a Lua state and
// User still exists to forget them. lua_close then runs remaining finalizers, so Watch and the
// counters used by Allocate must still be there; Watch is deleted after it.
TScriptState::~TScriptState() {
  ReleaseHandlers();
  if (L) lua_close(L);
  delete Watch;
}

// The constructor of TScriptEngine stores the pointer in Lua's extra space before any function
// that calls this is registered.
TScriptState& StateOf(lua_State* L) { return **static_cast<TScriptState**>(lua_getextraspace(L)); }

// Called by Finish just before the chunk runs, so each run has the whole limit and loading does
// not count against it. Clearing TimedOut matters as much as the deadline: left set, the hook
// would end the next run at its first call.
void TScriptState::StartClock() {
  TimedOut = false;
  // A limit further off than the clock can count is none: converted, it would overflow
  // into a deadline already past.
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::duration<double> limit(TimeoutSeconds);
  const std::chrono::duration<double> room = std::chrono::steady_clock::time_point::max() - now;
  // With a clock of 64-bit nanoseconds the room is at most some 9.2e9 seconds, so a limit of 1e12
  // takes the second branch and a limit of 5 gives now plus 5 s.
  Deadline = limit < room ? now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit)
                          : std::chrono::steady_clock::time_point::max();
}

std::string TScriptState::TimeoutMessage() const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%g", TimeoutSeconds);
  return std::string("time limit of ") + seconds + " s reached";
}

// Undoes what on_modal and on_message set up, on both sides: the callbacks in User, which hold a
// raw pointer to this state, and the functions pinned in the Lua registry. It can run twice, since
// the map is emptied and MessageHandler is reset. L is null when the interpreter could not be
// created.
void TScriptState::ReleaseHandlers() {
  for (auto& [key, queue] : Modal) {
    User.RemoveModalHandler(key);
    if (L)
      for (int ref : queue.Handlers) luaL_unref(L, LUA_REGISTRYINDEX, ref);
  }
  Modal.clear();
  User.OnMessageBox(nullptr);
  if (L && MessageHandler != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, MessageHandler);
  MessageHandler = LUA_NOREF;
}

// Lists forms that still have handlers waiting, for example "LoginForm (2 handlers), AboutForm";
// empty text means none were left over. Queues that ran dry stay in the map, hence the check for
// empty ones. It has to be called before ReleaseHandlers clears the map.
std::string TScriptState::UnusedHandlers() const {
  std::string names;
  for (const auto& [key, queue] : Modal)
    if (!queue.Handlers.empty()) {
      names += (names.empty() ? "" : ", ") + queue.Name;
      if (queue.Handlers.size() > 1) names += " (" + std::to_string(queue.Handlers.size()) + " handlers)";
    }
  return names;
}

// ---------------------------------------------------------------- calling each other

std::string ScriptWhere(lua_State* L) {
  lua_Debug ar;
  for (int level = 0; lua_getstack(L, level, &ar); ++level) {
    if (!lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0) continue;
    const char* source = ar.source;
    if (source[0] == '@' || source[0] == '=') ++source;
    return std::string(source) + ":" + std::to_string(ar.currentline) + ": ";
  }
  return "";
}

namespace {

void PushLocated(lua_State* L, const std::string& message) {
  const std::string located = ScriptWhere(L) + message;
  lua_pushlstring(L, located.data(), located.size());
}

// Text and numbers are taken as they are; lua_tostring gives null for other values, such as a
// table or nil, and the type is named instead. The value stays on the stack for the caller to pop.
std::string ErrorText(lua_State* L, int index) {
  if (const char* text = lua_tostring(L, index)) return text;
  return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

}  // namespace

// The border from C++ to Lua: an exception must not pass through the interpreter's C frames, so
// each kind becomes an error message on the Lua stack. Control leaves the catch block before
// lua_error jumps, so the exception object is already destroyed by then.
int Guarded(lua_State* L, int (*body)(lua_State*)) {
  try {
    return body(L);
  } catch (const EScriptError& e) {
    lua_pushstring(L, e.what());  // already names its line
  } catch (const Exception& e) {
    PushLocated(L, e.Message());
  } catch (const std::exception& e) {
    PushLocated(L, e.what());
  } catch (...) {
    PushLocated(L, "unknown failure");
  }
  // Nothing of C++ is left on this frame: the jump may go.
  return lua_error(L);
}

// The border the other way: a Lua error becomes an EScriptError, which unwinds the host's frames
// normally instead of jumping over them. So an error in a modal handler travels as an exception
// through the code that showed the form. The message is copied before the pop, as Lua may collect
// the string afterwards.
void CallProtected(lua_State* L, int nargs, int nresults) {
  if (lua_pcall(L, nargs, nresults, 0) == LUA_OK) return;
  std::string message = ErrorText(L, -1);
  lua_pop(L, 1);
  throw EScriptError(message);
}

// Numbers are welcome and become their text, 12 giving "12". The length is carried along, so zero
// bytes inside the text survive.
std::string ArgString(lua_State* L, int index, const char* what) {
  if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
    throw EScriptUsage(std::string(what) + " must be text, not " + luaL_typename(L, index));
  size_t len = 0;
  const char* text = lua_tolstring(L, index, &len);
  return std::string(text, len);
}

// Follows Lua's own conversion: 3, 3.0 and "3" all give 3, while 2.5, true and nil throw.
int64_t ArgInteger(lua_State* L, int index, const char* what) {
  int isInteger = 0;
  lua_Integer value = lua_tointegerx(L, index, &isInteger);
  if (!isInteger) throw EScriptUsage(std::string(what) + " must be a whole number, not " + luaL_typename(L, index));
  return value;
}

// Stricter than Lua's truth rule, under which 0 and "" count as true: a value that is neither
// boolean nor nil throws. An absent argument or nil takes the fallback.
bool ArgBoolean(lua_State* L, int index, bool fallback) {
  if (lua_isnoneornil(L, index)) return fallback;
  if (!lua_isboolean(L, index))
    throw EScriptUsage(std::string("expected true or false, not ") + luaL_typename(L, index));
  return lua_toboolean(L, index) != 0;
}

// Integers stay Lua integers, while currency and date values become floats, a date arriving as its
// bare number. For the types listed exactly one value is pushed, which TablesRead relies on when
// it stores the value in a row.
void PushVariant(lua_State* L, const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varEmpty:
    case TVarType::varNull: lua_pushnil(L); break;
    case TVarType::varBoolean: lua_pushboolean(L, value.AsBoolean()); break;
    case TVarType::varInteger:
    case TVarType::varInt64: lua_pushinteger(L, value.AsInt64()); break;
    case TVarType::varDouble:
    case TVarType::varCurrency:
    case TVarType::varDate: lua_pushnumber(L, value.AsDouble()); break;
    case TVarType::varString: {
      const std::string text = value.AsString();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
  }
}

namespace {

struct TButtonName {
  int Result;
  const char* Name;
};
// Read in both directions: ModalResultOf turns a script's answer into a result, ButtonName turns a
// box's buttons into names for the script. The error text in AnswerMessage repeats these names, so
// a new entry belongs there too.
constexpr TButtonName kButtons[] = {{mrOk, "OK"},       {mrCancel, "Cancel"}, {mrAbort, "Abort"},
                                    {mrRetry, "Retry"}, {mrIgnore, "Ignore"}, {mrYes, "Yes"},
                                    {mrNo, "No"},       {mrAll, "All"},       {mrNoToAll, "NoToAll"},
                                    {mrYesToAll, "YesToAll"}};

}  // namespace

// Case is ignored, so "ok" and "OK" are the same. mrNone stands for an unknown name, so it cannot
// itself be in the table.
int ModalResultOf(const std::string& name) {
  for (const TButtonName& b : kButtons)
    if (SameText(name, b.Name)) return b.Result;
  return mrNone;
}

std::string ButtonName(int modalResult) {
  for (const TButtonName& b : kButtons)
    if (b.Result == modalResult) return b.Name;
  // A button without a name is shown as its number in text. The script can choose it by returning
  // that number as an integer, not as text, since ModalResultOf knows names only.
  return std::to_string(modalResult);
}

namespace {

// Leaves one new table on the stack. Lua lists start at 1, so texts[0] goes to index 1; no texts
// give an empty table, not nil.
void PushStrings(lua_State* L, const std::vector<std::string>& texts) {
  lua_createtable(L, static_cast<int>(texts.size()), 0);
  for (size_t i = 0; i < texts.size(); ++i) {
    lua_pushlstring(L, texts[i].data(), texts[i].size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
}

// ---------------------------------------------------------------- the sandbox

// Calls the function it wraps (upvalue 1) with the arguments on the stack. Nothing the
// wrapped function does can catch the time limit (pcall, xpcall, load's reader errors):
// once it is reached, it ends the script.
int TimedCall(lua_State* L) {
  // The wrapped function is slipped in under the arguments, so the count for lua_call is the stack
  // height less one. After the call the stack holds just its results.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  // pcall may have turned the time limit's error into an ordinary false result, but TimedOut is
  // still set. Raising again here, outside the inner pcall, carries the error on; nested pcalls
  // each repeat it until Finish receives it.
  if (StateOf(L).TimedOut) {
    lua_pushstring(L, (ScriptWhere(L) + StateOf(L).TimeoutMessage()).c_str());
    return lua_error(L);
  }
  return lua_gettop(L);
}

// The standard functions that would load binary chunks take text only: a binary chunk
// can break the interpreter.
int TextOnlyLoad(lua_State* L) {
  // The position of the mode argument: 3 for load(chunk, name, mode, env), 2 for loadfile(file,
  // mode, env). A call load(s) is padded to s, nil, nil and becomes s, nil, "t"; a mode given by
  // the script is overwritten.
  const int mode = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
  // Keep an environment argument only when given: an explicit nil means "no _ENV".
  if (lua_gettop(L) < mode) lua_settop(L, mode);
  lua_pushliteral(L, "t");
  lua_replace(L, mode);
  // load returns the error of a reader that raised: the time limit's must go on.
  return TimedCall(L);
}

// Written anew because dofile takes no mode argument that could be forced to text. Without a file
// name it reads standard input, as Lua's own does. It needs no check of the time limit: lua_call
// is unprotected, so an error passes straight through.
int TextOnlyDofile(lua_State* L) {
  const char* file = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (luaL_loadfilex(L, file, "t") != LUA_OK) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  // Slot 1 still holds the file name, so everything above it is the chunk's results.
  return lua_gettop(L) - 1;
}

// io.open of a file on /proc for writing (the process's own memory among them) gives
// nil, "NAME: Permission denied": the kernel's sandbox refuses it where the kernel has
// Landlock; this holds the line where it has not, for a script run by root too. The
// file system of the file opened is asked, so no path spelling gets past.
int OpenNotOnProc(lua_State* L) {
  // Lua may raise anywhere here: nothing of C++ lives on this frame.
  luaL_checkstring(L, 1);
  const int args = lua_gettop(L);
  // Any of w, a or + in the mode means writing; "r" and "rb" do not, nor does a missing mode,
  // which io.open takes as "r".
  const bool writes = args >= 2 && lua_type(L, 2) == LUA_TSTRING && std::strpbrk(lua_tostring(L, 2), "wa+");
  lua_pushvalue(L, lua_upvalueindex(1));
  for (int i = 1; i <= args; ++i) lua_pushvalue(L, i);
  // The arguments stay in slots 1 to args and only copies are passed, so results begin at args + 1
  // and the name is still there for the message below. Returning the height less args hands on
  // whatever io.open gave, its own failures included.
  lua_call(L, args, LUA_MULTRET);
  auto* stream = static_cast<luaL_Stream*>(luaL_testudata(L, args + 1, LUA_FILEHANDLE));
  if (!writes || stream == nullptr || stream->f == nullptr) return lua_gettop(L) - args;
  struct statfs where {};
  // The answer fails closed: when fstatfs cannot tell the file system, the file is treated as one
  // on /proc.
  if (fstatfs(fileno(stream->f), &where) == 0 && where.f_type != PROC_SUPER_MAGIC) return lua_gettop(L) - args;
  // Closes through the handle's own method, so Lua marks it closed and its finalizer will not
  // close the stream again.
  lua_getfield(L, args + 1, "close");
  lua_pushvalue(L, args + 1);
  lua_call(L, 1, 0);
  // The three values have the shape of io.open's own failure (nil, message, error number), so a
  // script handles both alike.
  luaL_pushfail(L);
  lua_pushfstring(L, "%s: Permission denied", lua_tostring(L, 1));
  lua_pushinteger(L, EACCES);
  return 3;
}

// io.output(NAME) opens its file through the io.open above.
int OutputNotOnProc(lua_State* L) {
  // A name is opened here first and replaced by the resulting handle, so the original io.output
  // receives a file already open and opens nothing itself. A failed open raises, as io.output
  // does. A handle, or no argument, goes straight through.
  if (lua_type(L, 1) == LUA_TSTRING) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_pushliteral(L, "w");
    lua_call(L, 2, 2);
    if (lua_isnil(L, -2)) return luaL_error(L, "%s", lua_tostring(L, -1));
    lua_pop(L, 1);
    lua_replace(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Writes to the engine's stream instead of standard output. luaL_tolstring honours __tostring and
// pushes its text, which is popped each round so that index i keeps pointing at the arguments. The
// flush keeps lines in order with other output and in place if the process dies.
int Print(lua_State* L) {
  std::ostream& out = StateOf(L).Out;
  const int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    size_t len = 0;
    const char* text = luaL_tolstring(L, i, &len);
    if (i > 1) out.put('\t');
    out.write(text, static_cast<std::streamsize>(len));
    lua_pop(L, 1);
  }
  out.put('\n');
  out.flush();
  return 0;
}

// Replaces a global by a closure that holds the original as upvalue 1, where TimedCall looks for
// it. modeArgument, when given, becomes upvalue 2, which only TextOnlyLoad reads. The global must
// exist already, so the libraries are opened first.
void WrapGlobal(lua_State* L, const char* name, lua_CFunction wrapper, int modeArgument = -1) {
  lua_getglobal(L, name);
  if (modeArgument >= 0) {
    lua_pushinteger(L, modeArgument);
    lua_pushcclosure(L, wrapper, 2);
  } else {
    lua_pushcclosure(L, wrapper, 1);
  }
  lua_setglobal(L, name);
}

// Runs on the instruction count set in the constructor. A limit of 0 means none. Once TimedOut is
// set it raises on every later call without asking the clock, so a script that catches the error
// gets no further than the next count.
void Hook(lua_State* L, lua_Debug*) {
  TScriptState& s = StateOf(L);
  if (!s.TimedOut && s.TimeoutSeconds > 0 && std::chrono::steady_clock::now() > s.Deadline) s.TimedOut = true;
  if (!s.TimedOut) return;
  lua_pushstring(L, (ScriptWhere(L) + s.TimeoutMessage()).c_str());
  lua_error(L);
}

void OpenSandbox(lua_State* L) {
  // What is left out matters as much as what is listed: os could start processes, package could
  // load native modules, and debug could remove the time limit's hook or reach the originals held
  // as upvalues.
  const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},       {LUA_STRLIBNAME, luaopen_string},
                                {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
                                {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_IOLIBNAME, luaopen_io}};
  for (const luaL_Reg& lib : libraries) {
    luaL_requiref(L, lib.name, lib.func, 1);
    lua_pop(L, 1);
  }
  // io reads and writes files; it starts no process.
  lua_getglobal(L, "io");
  lua_pushnil(L);
  lua_setfield(L, -2, "popen");
  lua_getfield(L, -1, "open");
  lua_pushcclosure(L, OpenNotOnProc, 1);
  lua_getfield(L, -2, "output");
  // The stack here is io, guarded open, original output; the copy of the guarded open goes on top,
  // so the closure gets the original output as upvalue 1 and the guarded open as upvalue 2, as
  // OutputNotOnProc expects. Both fields are then stored and io is popped.
  lua_pushvalue(L, -2);
  lua_pushcclosure(L, OutputNotOnProc, 2);
  lua_setfield(L, -3, "output");
  lua_setfield(L, -2, "open");
  lua_pop(L, 1);
  WrapGlobal(L, "load", TextOnlyLoad, 3);
  WrapGlobal(L, "loadfile", TextOnlyLoad, 2);
  lua_pushcfunction(L, TextOnlyDofile);
  lua_setglobal(L, "dofile");
  WrapGlobal(L, "pcall", TimedCall);
  WrapGlobal(L, "xpcall", TimedCall);
  lua_pushcfunction(L, Print);
  lua_setglobal(L, "print");
}

// ---------------------------------------------------------------- modal forms, message boxes

void RunModalHandler(TScriptState* s, const std::string& key, TCustomForm& form) {
  TScriptState::TQueue& queue = s->Modal[key];
  const int ref = queue.Handlers.front();
  // Taken off the queue before it runs, so a handler that shows the same form again meets the next
  // handler and not itself.
  queue.Handlers.pop_front();
  // A form shown once more than handlers were queued fails as one shown without any.
  if (queue.Handlers.empty()) s->User.RemoveModalHandler(key);
  lua_State* L = s->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  // The function is on the stack by now, which keeps it alive, so its registry slot can be freed
  // before the call. An error in the handler then leaks no reference.
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  PushComponent(L, &form);
  CallProtected(L, 1, 0);
}

int OnModal(lua_State* L) {
  TScriptState& s = StateOf(L);
  const std::string name = ArgString(L, 1, "on_modal: the form's name");
  // The upper-case key lets "LoginForm" and "loginform" share one queue; the queue's Name keeps
  // the latest spelling for messages.
  const std::string key = UpperCase(name);
  // on_modal(name, nil) lets go of the handlers queued for the form, and says how many.
  if (lua_isnoneornil(L, 2)) {
    auto it = s.Modal.find(key);
    const size_t dropped = it == s.Modal.end() ? 0 : it->second.Handlers.size();
    if (it != s.Modal.end()) {
      for (int ref : it->second.Handlers) luaL_unref(L, LUA_REGISTRYINDEX, ref);
      s.Modal.erase(it);
      s.User.RemoveModalHandler(key);
    }
    lua_pushinteger(L, static_cast<lua_Integer>(dropped));
    return 1;
  }
  if (!lua_isfunction(L, 2)) throw EScriptUsage("on_modal: the handler must be a function (or nil)");
  TScriptState::TQueue& queue = s.Modal[key];
  queue.Name = name;
  lua_pushvalue(L, 2);
  queue.Handlers.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  // One callback in User serves the whole queue, so it is registered only when the queue goes from
  // empty to one. Two calls for a form give two references and one registration; once both are
  // used RunModalHandler removes it, and a later on_modal registers again.
  if (queue.Handlers.size() == 1) {
    TScriptState* state = &s;
    s.User.OnModal(key, [state, key](TCustomForm& form) { RunModalHandler(state, key, form); });
  }
  return 0;
}

// Asks the script's handler which button to press, passing the text and a list of button names.
// Unlike a modal handler it keeps its reference and serves every box until it is replaced. An
// integer is taken as the result itself, text is looked up as a name, and nil gives mrNone.
int AnswerMessage(TScriptState* s, const TMessageBoxRequest& request) {
  lua_State* L = s->L;
  lua_rawgeti(L, LUA_REGISTRYINDEX, s->MessageHandler);
  lua_pushlstring(L, request.Text.data(), request.Text.size());
  std::vector<std::string> buttons;
  for (int b : request.Buttons) buttons.push_back(ButtonName(b));
  PushStrings(L, buttons);
  CallProtected(L, 2, 1);
  int answer = mrNone;
  if (lua_isinteger(L, -1)) {
    answer = static_cast<int>(lua_tointeger(L, -1));
  } else if (lua_type(L, -1) == LUA_TSTRING) {
    const std::string name = lua_tostring(L, -1);
    answer = ModalResultOf(name);
    if (answer == mrNone) {
      // The result is popped before the throw, as it is on the normal path, so the stack is level
      // either way; name was copied beforehand.
      lua_pop(L, 1);
      throw EScriptError("on_message: '" + name + "' is no button (OK, Cancel, Yes, No, Abort, Retry, Ignore, All, "
                         "NoToAll, YesToAll)");
    }
  }
  lua_pop(L, 1);
  return answer;
}

// There is one handler at a time: a new one replaces the old, and nil leaves none. The type check
// comes first, so a wrong argument throws with the old handler still in place.
int OnMessage(lua_State* L) {
  TScriptState& s = StateOf(L);
  if (!lua_isfunction(L, 1) && !lua_isnoneornil(L, 1))
    throw EScriptUsage("on_message: the handler must be a function (or nil)");
  if (s.MessageHandler != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, s.MessageHandler);
  s.MessageHandler = LUA_NOREF;
  s.User.OnMessageBox(nullptr);
  if (lua_isnoneornil(L, 1)) return 0;
  lua_pushvalue(L, 1);
  s.MessageHandler = luaL_ref(L, LUA_REGISTRYINDEX);
  TScriptState* state = &s;
  s.User.OnMessageBox([state](const TMessageBoxRequest& request) { return AnswerMessage(state, request); });
  return 0;
}

// What the shell was asked to open so far (a link's address ...): {verb=, file=} tables.
int ShellRequests(lua_State* L) {
  const auto& requests = StateOf(L).User.ShellRequests();
  lua_createtable(L, static_cast<int>(requests.size()), 0);
  for (size_t i = 0; i < requests.size(); ++i) {
    // Entries follow the order of the requests and also carry parameters.
    lua_createtable(L, 0, 3);
    lua_pushstring(L, requests[i].verb.c_str());
    lua_setfield(L, -2, "verb");
    lua_pushstring(L, requests[i].file.c_str());
    lua_setfield(L, -2, "file");
    lua_pushstring(L, requests[i].parameters.c_str());
    lua_setfield(L, -2, "parameters");
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

int Messages(lua_State* L) {
  PushStrings(L, StateOf(L).User.MessageTexts());
  return 1;
}

// ---------------------------------------------------------------- the IDE

std::string WithoutAccelerator(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (caption[i] != '&') {
      out += caption[i];
    }
  }
  return out;
}

// Matches the component's name or its caption, ignoring case. Both sides lose their accelerators,
// so "File" and "&File" find the same item; a literal ampersand has to be doubled in the script's
// text as it is in the caption.
bool MenuItemIs(const TMenuItem* item, const std::string& what) {
  return SameText(item->Name(), what) || SameText(WithoutAccelerator(item->Caption()), WithoutAccelerator(what));
}

// Direct children are tried before any submenu is entered, so an item of the menu itself wins over
// one of the same caption deeper down. Below that, the first match in menu order is taken.
TMenuItem* FindMenuChild(TMenuItem* parent, const std::string& what) {
  for (int i = 0; i < parent->Count(); ++i)
    if (MenuItemIs(parent->Items(i), what)) return parent->Items(i);
  for (int i = 0; i < parent->Count(); ++i)
    if (TMenuItem* found = FindMenuChild(parent->Items(i), what)) return found;
  return nullptr;
}

std::string Captions(const TMenuItem* parent) {
  std::string list;
  for (int i = 0; i < parent->Count(); ++i) list += (i ? ", " : "") + WithoutAccelerator(parent->Items(i)->Caption());
  return list.empty() ? "none" : list;
}

TMenuItem* MenuRoot(TScriptState& s) {
  TMainMenu* menu = s.Ide.GetMainMenu();
  if (menu == nullptr) throw EScriptUsage("the IDE has no main menu");
  return menu->Items();
}

// The first name is looked for among the top-level items only, the second anywhere below that
// item. With one argument the top item itself is returned. Failures list the captions that exist,
// so the script's author can see the right spelling.
int IdeMenu(lua_State* L) {
  TScriptState& s = StateOf(L);
  TMenuItem* root = MenuRoot(s);
  const std::string topName = ArgString(L, 1, "ide.menu: the top-level item");
  TMenuItem* top = nullptr;
  for (int i = 0; i < root->Count() && top == nullptr; ++i)
    if (MenuItemIs(root->Items(i), topName)) top = root->Items(i);
  if (top == nullptr)
    throw EScriptUsage("the main menu has no item '" + topName + "' (it has: " + Captions(root) + ")");
  if (lua_isnoneornil(L, 2)) {
    PushComponent(L, top);
    return 1;
  }
  const std::string itemName = ArgString(L, 2, "ide.menu: the item");
  TMenuItem* item = FindMenuChild(top, itemName);
  if (item == nullptr)
    throw EScriptUsage("the menu '" + WithoutAccelerator(top->Caption()) + "' has no item '" + itemName +
                       "' (it has: " + Captions(top) + ")");
  PushComponent(L, item);
  return 1;
}

int IdeMenus(lua_State* L) {
  TMenuItem* root = MenuRoot(StateOf(L));
  std::vector<std::string> captions;
  // Captions are given raw, accelerators included; ide.menu accepts them back in that form.
  for (int i = 0; i < root->Count(); ++i) captions.push_back(root->Items(i)->Caption());
  PushStrings(L, captions);
  return 1;
}

TModule* OpenModule(TScriptState& s, const std::string& path) {
  TModule* module = s.Ide.Find(path);
  if (module == nullptr) throw EScriptUsage("'" + path + "' is not open in the IDE");
  return module;
}

int IdeOpen(lua_State* L) {
  TModule& module = StateOf(L).Ide.Open(ArgString(L, 1, "ide.open: the file"));
  // Returns the name the module goes by in the IDE, which need not be spelled like the argument.
  lua_pushstring(L, module.GetFileName().c_str());
  return 1;
}

int IdeActivate(lua_State* L) {
  TScriptState& s = StateOf(L);
  OpenModule(s, ArgString(L, 1, "ide.activate: the file"))->Show();
  return 0;
}

int IdeModules(lua_State* L) {
  std::vector<std::string> files;
  for (TModule* m : StateOf(L).Ide.Modules()) files.push_back(m->GetFileName());
  PushStrings(L, files);
  return 1;
}

int IdeCompile(lua_State* L) {
  TScriptState& s = StateOf(L);
  bool ok = s.Ide.Compile(false);
  // Saving is tried even when the compile failed, and one failed save does not stop the rest. The
  // loop runs over a copy of the list, so a change to the IDE's own list during a save cannot
  // upset it. The script gets false for either failure, but only a failed save sets SaveFailed.
  for (TModule* m : std::vector<TModule*>(s.Ide.Modules()))
    if (m->Modified() && !m->Save(false, true)) {
      ok = false;
      s.SaveFailed = true;
    }
  lua_pushboolean(L, ok);
  return 1;
}

int IdeSaveAll(lua_State* L) {
  TScriptState& s = StateOf(L);
  const bool ok = s.Ide.SaveAll();
  // Kept apart from the returned value, so the host can learn of a failed save through
  // SaveFailed() even if the script ignores the result. A later successful save does not clear it.
  if (!ok) s.SaveFailed = true;
  lua_pushboolean(L, ok);
  return 1;
}

int IdeAdvance(lua_State* L) {
  const int64_t ms = ArgInteger(L, 1, "ide.advance: the milliseconds");
  // Zero is accepted; only negative values are refused.
  if (ms < 0) throw EScriptUsage("ide.advance: time runs forward only");
  StateOf(L).User.Advance(ms);
  return 0;
}

int IdeShortCut(lua_State* L) {
  const std::string text = ArgString(L, 1, "ide.shortcut: the keys");
  const TShortCut shortCut = TextToShortCut(text);
  // Zero is how TextToShortCut reports text it cannot read, so it never reaches PressShortCut.
  if (shortCut == 0) throw EScriptUsage("ide.shortcut: '" + text + "' is no key combination (e.g. \"Alt+A\")");
  lua_pushboolean(L, StateOf(L).Ide.PressShortCut(shortCut));
  return 1;
}

// A designed form as the script sees it: its module's file, looked up on each use so a
// form whose module was closed raises instead of reaching freed memory.
constexpr const char* kFormMeta = "zorv.form";

// Turns the script's form value back into an editor. The file name is copied out before the pop,
// since the stack may be all that keeps the string alive. The result is for the current call only
// and must not be stored.
TFormEditor* FormEditorOf(lua_State* L, int index) {
  if (!luaL_testudata(L, index, kFormMeta)) throw EScriptUsage("expected a form of ide.form()");
  lua_getiuservalue(L, index, 1);
  const std::string file = lua_tostring(L, -1);
  lua_pop(L, 1);
  TModule* module = StateOf(L).Ide.Find(file);
  if (module == nullptr || module->Form() == nullptr || module->Form()->GetRoot() == nullptr)
    throw EScriptUsage("the form of " + file + " is no longer open");
  return module->Form();
}

int FormComponent(lua_State* L) {
  TFormEditor* editor = FormEditorOf(L, 1);
  const std::string name = ArgString(L, 2, "form:component: the name");
  TComponent* component = editor->GetComponent(name);
  if (component == nullptr)
    throw EScriptUsage("the form " + editor->GetRoot()->Name() + " has no component '" + name + "'");
  PushComponent(L, component);
  return 1;
}

int FormIndex(lua_State* L) {
  // Looked up before the key is examined, so every field of a closed form raises, even component.
  TFormEditor* editor = FormEditorOf(L, 1);
  const std::string key = ArgString(L, 2, "a form's field");
  if (key == "root") {
    PushComponent(L, editor->GetRoot());
  } else if (key == "modified") {
    lua_pushboolean(L, editor->Module() && editor->Module()->Modified());
  } else if (key == "file") {
    lua_pushstring(L, editor->GetFileName().c_str());
  } else if (key == "name") {
    lua_pushstring(L, editor->GetRoot()->Name().c_str());
  } else if (key == "component") {
    // Returned as a plain function: form:component("Edit1") passes the form again as argument 1,
    // and FormComponent looks it up afresh.
    lua_pushcfunction(L, Bind<FormComponent>);
  } else {
    throw EScriptUsage("a form has root, modified, file, name and component(), not '" + key + "'");
  }
  return 1;
}

// Reads only the stored file name, so a form that has since been closed can still be printed.
int FormToString(lua_State* L) {
  lua_getiuservalue(L, 1, 1);
  lua_pushfstring(L, "form %s", lua_tostring(L, -1));
  return 1;
}

void PushForm(lua_State* L, TFormEditor* editor) {
  lua_newuserdatauv(L, 1, 1);
  lua_pushstring(L, editor->GetFileName().c_str());
  lua_setiuservalue(L, -2, 1);
  // OpenApi must have registered this metatable: FormEditorOf recognises a form by it alone.
  luaL_setmetatable(L, kFormMeta);
}

int IdeForm(lua_State* L) {
  TScriptState& s = StateOf(L);
  const std::string what = ArgString(L, 1, "ide.form: the file or form name");
  // The text is tried as a file first. If that finds nothing, the loop compares it with each
  // root's name and each file's bare name, so a form file "forms/Order.dfm" is found by "order".
  // The first match ends the loop; the names gathered on the way serve the error message.
  TModule* module = s.Ide.Find(what);
  std::string open;
  for (TModule* m : s.Ide.Modules()) {
    if (module) break;
    TFormEditor* editor = m->Form();
    if (editor == nullptr || editor->GetRoot() == nullptr) continue;
    const std::string root = editor->GetRoot()->Name();
    if (SameText(root, what) || SameText(ChangeFileExt(ExtractFileName(editor->GetFileName()), ""), what))
      module = m;
    open += (open.empty() ? "" : ", ") + root;
  }
  if (module == nullptr || module->Form() == nullptr || module->Form()->GetRoot() == nullptr)
    throw EScriptUsage("no open form '" + what + "' (open: " + (open.empty() ? "none" : open) + ")");
  PushForm(L, module->Form());
  return 1;
}

int IdeSelection(lua_State* L) {
  TScriptState& s = StateOf(L);
  std::vector<std::string> names;
  TModule* current = s.Ide.Current();
  // With no current module or no form the list is empty, not an error. Selected objects that are
  // not components are left out.
  if (TFormEditor* editor = current ? current->Form() : nullptr)
    for (int i = 0; i < editor->GetSelectionCount(); ++i)
      if (auto* c = dynamic_cast<TComponent*>(editor->GetSelection(i))) names.push_back(c->Name());
  PushStrings(L, names);
  return 1;
}

// Clicks components in the active designer, as a user picks them on the form: the first
// replaces the selection, the others join it.
int IdeSelect(lua_State* L) {
  TScriptState& s = StateOf(L);
  TModule* current = s.Ide.Current();
  TFormEditor* editor = current ? current->Form() : nullptr;
  if (editor == nullptr || editor->GetRoot() == nullptr)
    throw EScriptUsage("ide.select: no form is in the active designer (ide.activate(path) shows one)");
  const int count = lua_gettop(L);
  if (count == 0) throw EScriptUsage("ide.select: name at least one component");
  std::vector<TComponent*> picked;
  for (int i = 1; i <= count; ++i) {
    const std::string name = ArgString(L, i, "ide.select: a component's name");
    // The root is compared by its own name first, so the form itself can be selected too.
    TComponent* component = SameText(name, editor->GetRoot()->Name()) ? editor->GetRoot() : editor->GetComponent(name);
    if (component == nullptr)
      throw EScriptUsage("ide.select: the form " + editor->GetRoot()->Name() + " has no component '" + name + "'");
    picked.push_back(component);
  }
  // Selection starts only after every name was found, so a misspelt one leaves the old selection
  // alone. select("Edit1", "Button1") calls Select with false for Edit1, replacing the selection,
  // and with true for Button1, adding to it.
  for (size_t i = 0; i < picked.size(); ++i) editor->Select(picked[i], i > 0);
  return 0;
}

// ---------------------------------------------------------------- screen, tables

int ScreenIndex(lua_State* L) {
  const std::string key = ArgString(L, 2, "screen's field");
  if (key != "cursor") throw EScriptUsage("screen has cursor, not '" + key + "'");
  const int cursor = Screen ? Screen->Cursor() : 0;
  std::string ident;
  // A cursor with a known identifier is given as that text, any other as its number, so a script
  // should be ready for both.
  if (CursorToIdent(cursor, ident))
    lua_pushstring(L, ident.c_str());
  else
    lua_pushinteger(L, cursor);
  return 1;
}

int TablesRead(lua_State* L) {
  const std::string file = ArgString(L, 1, "tables.read: the file");
  // The owner frees the data set on return and also when opening or reading it throws.
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* table = new TClientDataSet(owner.get());
  table->SetFileName(file);
  // Set before Open, so the table is never opened for writing.
  table->SetReadOnly(true);
  table->Open();
  lua_newtable(L);
  lua_Integer row = 0;
  for (table->First(); !table->Eof(); table->Next()) {
    lua_createtable(L, 0, table->FieldCount());
    for (int i = 0; i < table->FieldCount(); ++i) {
      TField* field = table->Fields()[i];
      // A null field gets no entry, and reading it in Lua gives nil just the same. The row itself
      // is still added, even if it has no entries, so row numbers match the table's order.
      if (field->IsNull()) continue;
      PushVariant(L, field->Value());
      lua_setfield(L, -2, field->FieldName().c_str());
    }
    lua_rawseti(L, -2, ++row);
  }
  return 1;
}

// The folder of the package's tables, as the package finds it: the folder of the last
// known package of its file name; nil when it is not known.
int TablesFolder(lua_State* L) {
  std::string package;
  for (const TKnownPackage& known : ReadKnownPackages())
    if (SameText(ExtractFileName(known.Path), kDefaultPackageFile)) package = known.Path;
  const std::string folder = package.empty() ? std::string() : LocalPath(ExtractFileDir(package));
  if (folder.empty())
    lua_pushnil(L);
  else
    lua_pushlstring(L, folder.data(), folder.size());
  return 1;
}

void SetFunctions(lua_State* L, const luaL_Reg* functions) { luaL_setfuncs(L, functions, 0); }

void OpenApi(lua_State* L) {
  const luaL_Reg ide[] = {{"menu", Bind<IdeMenu>},         {"menus", Bind<IdeMenus>},
                          {"open", Bind<IdeOpen>},         {"activate", Bind<IdeActivate>},
                          {"modules", Bind<IdeModules>},   {"compile", Bind<IdeCompile>},
                          {"save_all", Bind<IdeSaveAll>},  {"advance", Bind<IdeAdvance>},
                          {"shortcut", Bind<IdeShortCut>}, {"form", Bind<IdeForm>},
                          {"selection", Bind<IdeSelection>}, {"select", Bind<IdeSelect>},
                          {nullptr, nullptr}};
  lua_newtable(L);
  SetFunctions(L, ide);
  lua_setglobal(L, "ide");

  lua_register(L, "on_modal", Bind<OnModal>);
  lua_register(L, "on_message", Bind<OnMessage>);
  lua_register(L, "messages", Bind<Messages>);
  lua_register(L, "shell", Bind<ShellRequests>);

  // The table stays empty on purpose: Lua asks __index only for keys that are absent, so
  // screen.cursor is read afresh each time.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushcfunction(L, Bind<ScreenIndex>);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "screen");

  const luaL_Reg tables[] = {{"read", Bind<TablesRead>}, {"folder", Bind<TablesFolder>}, {nullptr, nullptr}};
  lua_newtable(L);
  SetFunctions(L, tables);
  lua_setglobal(L, "tables");

  luaL_newmetatable(L, kFormMeta);
  lua_pushcfunction(L, Bind<FormIndex>);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, FormToString);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);

  OpenComponentProxies(L);
}

// Lua names a long path by its end ("...ts/check.lua:3: text"): the error names it whole.
std::string WithWholeName(const std::string& error, const std::string& scriptName) {
  if (error.compare(0, 3, "...") != 0) return error;
  const size_t colon = error.find(':');
  if (colon == std::string::npos) return error;
  const std::string tail = error.substr(3, colon - 3);
  if (tail.size() > scriptName.size() || scriptName.compare(scriptName.size() - tail.size(), tail.size(), tail) != 0)
    return error;
  return scriptName + error.substr(colon);
}

}  // namespace

namespace {

// The interpreter's allocator, counting what it holds against the state's bound. Lua
// takes a failed allocation as "not enough memory"; a block that shrinks or is freed
// never fails.
void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
  TScriptState& s = *static_cast<TScriptState*>(ud);
  // For a new block Lua passes a type code in oldSize, not a size, so it must not be counted.
  const size_t held = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    s.MemoryInUse -= held;
    return nullptr;
  }
  // Only growth is checked, and a limit of 0 means none. With a limit of 1000 and 900 in use,
  // growing a block from 50 to 200 asks for 150 where 100 are left and is refused. The min keeps
  // the unsigned subtraction from wrapping when the limit was lowered below what is in use:
  // nothing is left then.
  if (newSize > held && s.MemoryLimit > 0 && newSize - held > s.MemoryLimit - std::min(s.MemoryLimit, s.MemoryInUse))
    return nullptr;
  void* moved = std::realloc(block, newSize);
  // A failed realloc leaves the old block valid, so the count stays as it was.
  if (moved == nullptr) return nullptr;
  s.MemoryInUse = s.MemoryInUse - held + newSize;
  return moved;
}

int Panic(lua_State* L) {
  std::fprintf(stderr, "zorv: the script's interpreter failed outside a protected call: %s\n",
               lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(no message)");
  return 0;  // Lua then aborts
}

}  // namespace

// ---------------------------------------------------------------- the engine

TScriptEngine::TScriptEngine(TIde& ide, TScriptedUser& user, std::ostream& out)
    : fState(std::make_unique<TScriptState>(ide, user, out)) {
  // fState exists first because it is the allocator's context. L and the extra space are set
  // before the sandbox opens, so a throw from then on still closes the interpreter through fState,
  // and StateOf works for whatever gets called. The panic handler goes in early since the set-up
  // runs outside any protected call.
  lua_State* L = lua_newstate(Allocate, fState.get());
  if (L == nullptr) throw std::bad_alloc();
  lua_atpanic(L, Panic);
  fState->L = L;
  *static_cast<TScriptState**>(lua_getextraspace(L)) = fState.get();
  OpenSandbox(L);
  OpenApi(L);
  // The hook runs once per 1000 interpreter instructions, which keeps clock reads cheap. Time
  // spent inside a single C function is noticed only after it returns.
  lua_sethook(L, Hook, LUA_MASKCOUNT, 1000);
}

TScriptEngine::~TScriptEngine() = default;

// Negative values become 0, which the hook takes as no limit. The deadline is worked out when a
// run starts, so a new limit counts from the next run.
void TScriptEngine::SetTimeout(double seconds) { fState->TimeoutSeconds = std::max(0.0, seconds); }

// May be lowered at any time, even below what is in use: nothing is freed, but further growth is
// refused. 0 lifts the bound.
void TScriptEngine::SetMemoryLimit(size_t bytes) { fState->MemoryLimit = bytes; }

bool TScriptEngine::SaveFailed() const { return fState->SaveFailed; }

// A file that cannot be read or parsed still goes through Finish, which releases the handlers and
// puts the script's name on the error. The mode "t" refuses binary chunks here as it does inside
// the sandbox.
bool TScriptEngine::RunFile(const std::string& path) {
  lua_State* L = fState->L;
  if (luaL_loadfilex(L, path.c_str(), "t") != LUA_OK) {
    fError = ErrorText(L, -1);
    lua_pop(L, 1);
    return Finish(false, path);
  }
  return Finish(true, path);
}

bool TScriptEngine::RunText(const std::string& text, const std::string& chunkName) {
  lua_State* L = fState->L;
  // The "=" tells Lua to use the name as it stands, so errors in a chunk called "probe" begin with
  // "probe:1:" and not with a quotation of the source.
  const std::string name = "=" + chunkName;
  if (luaL_loadbufferx(L, text.data(), text.size(), name.c_str(), "t") != LUA_OK) {
    fError = ErrorText(L, -1);
    lua_pop(L, 1);
    return Finish(false, chunkName);
  }
  return Finish(true, chunkName);
}

// Runs the chunk on the stack (when loaded), then holds the script to its handlers.
bool TScriptEngine::Finish(bool loaded, const std::string& scriptName) {
  lua_State* L = fState->L;
  bool ok = loaded;
  if (loaded) {
    fError.clear();
    fState->StartClock();
    // No results are kept, so a value returned by the script is dropped and the stack is level for
    // the next run. Globals do stay in the state from one run to the next.
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      fError = ErrorText(L, -1);
      lua_pop(L, 1);
      ok = false;
    }
  }
  // Checked only after a clean run: a script that failed early naturally leaves handlers behind,
  // and reporting those would hide the real error.
  if (ok) {
    const std::string unused = fState->UnusedHandlers();
    if (!unused.empty()) {
      fError = scriptName + ": on_modal handlers were never used: " + unused + " (the form was not shown)";
      ok = false;
    }
  }
  // Done on every path, so no handler outlives its run. fError already holds its own text by now,
  // so clearing the queues cannot affect it.
  fState->ReleaseHandlers();
  fError = WithWholeName(fError, scriptName);
  // An error with no place of its own (error(x, 0), a table raised, a binary file) still
  // names the script.
  if (!ok && fError.compare(0, scriptName.size() + 1, scriptName + ":") != 0) fError = scriptName + ": " + fError;
  return ok;
}

}  // namespace zorv
