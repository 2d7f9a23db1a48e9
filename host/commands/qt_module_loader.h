// Reaching the Qt windows module (host/qt_module/qt_module.h) from the commands: it is
// loaded from the host's folder only when a command asks for real windows, and a
// session on it is started and stopped around the command's work.
#pragma once

#include <stdexcept>
#include <string>

#include "host/qt_module/qt_module.h"

class TScriptedUser;

namespace zorv {

// Real windows cannot be had: the module, a Qt library, Qt's platform plugin or the
// display is missing. The message names what (zorv reports it and exits with 2).
class EQtUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The module's table, loaded once from the host's folder (raises EQtUnavailable).
const TZorvQtModule& LoadQtModule();

// A session on Qt for the life of the object: the Qt widgetset is the current one.
class TQtSession {
public:
  // Raises EQtUnavailable when the module cannot be loaded or Qt cannot start there.
  explicit TQtSession(const TZorvQtStart& start);
  ~TQtSession();
  TQtSession(const TQtSession&) = delete;
  TQtSession& operator=(const TQtSession&) = delete;

  const TZorvQtModule& Module() const { return fModule; }
  TZorvQtSession* Handle() const { return fSession; }
  // Null unless started Scripted.
  TScriptedUser* ScriptedUser() const { return fModule.ScriptedUser(fSession); }
  int Run() { return fModule.Run(fSession); }

private:
  const TZorvQtModule& fModule;
  TZorvQtSession* fSession = nullptr;
};

}  // namespace zorv
