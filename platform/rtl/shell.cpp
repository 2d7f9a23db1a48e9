/*
 * Turns each shell call into a request record and either stores it or passes it to an installed
 * handler. The handler and the list of stored requests live in one shared state, and its mutex is
 * held only while they are read or changed, not while a handler runs. OpenWithDesktop has the
 * signature of a handler but touches none of that state: it filters the request, starts a child
 * process and waits for it.
 */
#include "rtl/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "rtl/text.h"

extern char** environ;

namespace {

struct ShellState {
  std::mutex lock;
  TShellHandler handler;
  std::vector<TShellRequest> recorded;
};

ShellState& State() {
  static ShellState* state = new ShellState;  // lives to process end, as callers may
  return *state;
}

// Escapes quotes and backslashes so the closing quote stays unambiguous: a"b becomes "a\"b".
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string DescribeShellRequest(const TShellRequest& request) {
  return (request.verb.empty() ? std::string("(default)") : request.verb) + " " + Quoted(request.file) +
         " parameters " + Quoted(request.parameters) + " folder " + Quoted(request.directory) + " show " +
         std::to_string(request.show);
}

HINSTANCE ShellExecuteA(HWND parent, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show) {
  TShellRequest request;
  request.parent = parent;
  request.verb = verb ? verb : "";
  request.file = file ? file : "";
  request.parameters = parameters ? parameters : "";
  request.directory = directory ? directory : "";
  request.show = show;

  ShellState& state = State();
  TShellHandler handler;
  {
    std::lock_guard guard(state.lock);
    if (!state.handler) {
      state.recorded.push_back(request);
      return SHELL_RECORDED;
    }
    // A copy is called after the lock is released, so a handler may itself call ShellExecuteA or
    // SetShellHandler without deadlocking on the mutex.
    handler = state.handler;
  }
  try {
    return handler(request);
  } catch (...) {
    return SE_ERR_NOASSOC;
  }
}

TShellHandler SetShellHandler(TShellHandler handler) {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  std::swap(state.handler, handler);
  return handler;
}

bool IsWebOrMailAddress(const std::string& target) {
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const std::string prefix(scheme);
    // The strict comparison demands text after the scheme: "mailto:" alone fails, "mailto:a"
    // passes.
    if (target.size() > prefix.size() && SameText(target.substr(0, prefix.size()), prefix)) return true;
  }
  return false;
}

HINSTANCE OpenWithDesktop(const TShellRequest& request) {
  if (!IsWebOrMailAddress(request.file)) return SE_ERR_NOASSOC;
  if (!request.verb.empty() && !SameText(request.verb, "open")) return SE_ERR_NOASSOC;
  const char* configured = std::getenv("ZORV_OPENER");
  // An empty variable counts as unset.
  std::string program = configured && *configured ? configured : "xdg-open";
  std::string target = request.file;
  char* argv[] = {program.data(), target.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return SE_ERR_NOASSOC;
  // The opener hands the address to the browser or mail program and ends.
  int status = 0;
  // The caller blocks until the opener ends; a wait interrupted by a signal is repeated, so the
  // child is still reaped.
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return SE_ERR_NOASSOC;
  // 42 is above 32 and so reads as success; an opener killed by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 42 : SE_ERR_NOASSOC;
}

std::vector<TShellRequest> RecordedShellRequests() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  return state.recorded;
}

std::vector<std::string> RecordedShellRequestLines() {
  std::vector<std::string> lines;
  // Loops over a copy, so the lock is not held while the lines are formatted.
  for (const TShellRequest& r : RecordedShellRequests()) lines.push_back(DescribeShellRequest(r));
  return lines;
}

void ClearRecordedShellRequests() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.recorded.clear();
}
