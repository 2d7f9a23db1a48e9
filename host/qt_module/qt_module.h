// The Qt windows module, libzorv_qt.so: the Qt widgetset and what shows real windows,
// built where Qt 6 is found and installed beside the host. zorv links no Qt: the
// commands that show windows (zorv run --widgetset qt, zorv gui) load the module with
// dlopen when they are asked for them (host/commands/qt_module_loader.h), so every other
// command, and zorv run on the headless widgetset, makes no Qt application and needs no
// display.
//
// The module exports one C function, zorv_qt_module(), which returns its table of
// entries. Host and module are built together from one tree, so the entries pass the
// host's own C++ objects (a scripted user, the IDE); the version tells a table of
// another build apart. A new entry goes at the end of the table, with the version raised.
#pragma once

#include <cstddef>

class TScriptedUser;

namespace zorv {
class TIde;
}

extern "C" {

#define ZORV_QT_MODULE_FILE "libzorv_qt.so"
#define ZORV_QT_MODULE_SYMBOL "zorv_qt_module"
#define ZORV_QT_MODULE_VERSION 2

// What a session on Qt needs to start.
struct TZorvQtStart {
  // Qt's platform plugin: "offscreen" (windows drawn in memory, no display), or null
  // for Qt's own choice (QT_QPA_PLATFORM, else the desktop's: xcb or wayland).
  const char* Platform;
  // A script plays the user: modal forms and message boxes go to its handlers, model
  // timers tick only when the script lets time pass, and no native dialog is shown.
  int Scripted;
};

// A session on Qt: the Qt application and the Qt widgetset, current while it lives.
struct TZorvQtSession;

struct TZorvQtModule {
  int Version;
  // Makes the Qt application on the platform asked for and installs the Qt widgetset
  // (every peer, the data-aware ones too) as the current widgetset. Null when it cannot:
  // the reason ("no display: DISPLAY is not set ...", "Qt's platform plugin 'xcb' is
  // missing ...") is written into error (at most errorSize bytes, ended by a zero).
  TZorvQtSession* (*Start)(const TZorvQtStart* start, char* error, size_t errorSize);
  // The session's scripted user (modal handlers, message boxes, the clock of the model's
  // timers), whose Perform sends each gesture as a Qt input event to the control's
  // widget. Null unless the session was started Scripted.
  TScriptedUser* (*ScriptedUser)(TZorvQtSession* session);
  // Runs Qt's event loop until the application quits (the last window closed); what it
  // returns is the exit code.
  int (*Run)(TZorvQtSession* session);
  // Gives the widgetset back (every peer and widget goes) and ends the Qt application.
  void (*Stop)(TZorvQtSession* session);
  // zorv gui: the IDE with its packages in its main window on the session's widgetset,
  // the files opened (fileCount of them), until the window is closed; returns the exit
  // code. flags: ZORV_QT_EXIT_AFTER_FIRST_PAINT closes the window once it has painted
  // (after a line "first paint" on the standard output), for the benchmark.
  int (*RunIdeWindow)(TZorvQtSession* session, int fileCount, const char* const* files, int flags);
};

#define ZORV_QT_EXIT_AFTER_FIRST_PAINT 1

// The module's table (exported by libzorv_qt.so).
const TZorvQtModule* zorv_qt_module(void);
}
