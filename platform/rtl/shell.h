// The shell's open operation, ShellExecuteA, as the system calls it. There is no shell
// here to run it: the request goes to a handler that a widgetset installs (the Qt one
// opens links in the desktop's browser or mail program). Until one is installed, and in
// headless runs, requests are recorded, not run, so tests and batch runs can see them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using HWND = void*;
using HINSTANCE = intptr_t;

// How the started program's window is shown.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Results: values above 32 mean success, as the platform's callers test.
constexpr HINSTANCE SE_ERR_FNF = 2;        // file not found
constexpr HINSTANCE SE_ERR_ACCESSDENIED = 5;
constexpr HINSTANCE SE_ERR_NOASSOC = 31;   // nothing opens this kind of file
constexpr HINSTANCE SHELL_RECORDED = 33;   // recorded, not run

struct TShellRequest {
  HWND parent = nullptr;
  std::string verb;
  std::string file;
  std::string parameters;
  std::string directory;
  int show = SW_SHOWNORMAL;
};

// One readable line: open "https://x" parameters "" folder "" show 1
std::string DescribeShellRequest(const TShellRequest& request);

using TShellHandler = std::function<HINSTANCE(const TShellRequest&)>;

// Null texts are empty. The handler's result is returned; a handler that raises gives
// SE_ERR_NOASSOC (the call itself never raises).
HINSTANCE ShellExecuteA(HWND parent, const char* verb, const char* file, const char* parameters,
                        const char* directory, int show);

// Installs a handler and returns the one before it; an empty handler brings back
// recording.
TShellHandler SetShellHandler(TShellHandler handler);

// Whether a target is a web or mail address: http://, https:// or mailto: (the scheme's
// letter case aside) followed by something. Such a target can only show a page or start
// a mail; anything else (a program, a local file, another scheme) could run code.
bool IsWebOrMailAddress(const std::string& target);

// The desktop's opener as a shell handler: a web or mail address opened with the "open"
// verb (or none) is handed to the desktop's opener program (xdg-open, or the program the
// environment variable ZORV_OPENER names) as its one argument, run directly with an
// argument vector, never through a shell command line. Anything else is refused
// (SE_ERR_NOASSOC) without running anything; an opener that cannot be started or fails
// gives SE_ERR_NOASSOC too. A widgetset with a desktop installs it with SetShellHandler.
HINSTANCE OpenWithDesktop(const TShellRequest& request);

// The requests recorded while no handler was installed, oldest first.
std::vector<TShellRequest> RecordedShellRequests();
// The same, one DescribeShellRequest line each.
std::vector<std::string> RecordedShellRequestLines();
void ClearRecordedShellRequests();
