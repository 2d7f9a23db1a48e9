#include "rtl/shell.h"

#include <exception>
#include <mutex>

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

std::vector<TShellRequest> RecordedShellRequests() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  return state.recorded;
}

std::vector<std::string> RecordedShellRequestLines() {
  std::vector<std::string> lines;
  for (const TShellRequest& r : RecordedShellRequests()) lines.push_back(DescribeShellRequest(r));
  return lines;
}

void ClearRecordedShellRequests() {
  ShellState& state = State();
  std::lock_guard guard(state.lock);
  state.recorded.clear();
}
