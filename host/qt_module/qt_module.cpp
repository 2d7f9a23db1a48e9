// The module's table of entries (qt_module.h): a session on Qt, checked before Qt is
// asked to start, since Qt ends the process when its platform cannot start.
#include "host/qt_module/qt_module.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/gui/ide_window.h"
#include "host/qt_module/qt_scripted_user.h"
#include "qt/qt_widgetset.h"
#include "qt_db/qt_db_peers.h"

struct TZorvQtSession {
  explicit TZorvQtSession(const std::string& platform) : WidgetSet(platform) { RegisterQtDataPeers(WidgetSet); }
  TQtWidgetSet WidgetSet;
  std::unique_ptr<TQtScriptedUser> User;
};

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

// The platform Qt will start on: the one asked for, else the first of QT_QPA_PLATFORM,
// else Qt's own default (xcb on Debian, or wayland in a Wayland session).
std::string PlatformToUse(const char* asked) {
  if (asked != nullptr && *asked != '\0') return asked;
  std::string named = Environment("QT_QPA_PLATFORM");
  named = named.substr(0, named.find(';'));
  if (!named.empty()) return named.substr(0, named.find(':'));
  return Environment("WAYLAND_DISPLAY").empty() ? "xcb" : "wayland";
}

// Why Qt could not start on that platform here, or "".
std::string PlatformShortfall(const std::string& platform) {
  // A plugin path of the user's own: Qt looks there, and so cannot be checked here.
  if (Environment("QT_PLUGIN_PATH").empty() && Environment("QT_QPA_PLATFORM_PLUGIN_PATH").empty()) {
    const std::string plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString();
    const std::filesystem::path plugin = std::filesystem::path(plugins) / "platforms" / ("libq" + platform + ".so");
    std::error_code error;
    if (!std::filesystem::exists(plugin, error))
      return "Qt's platform plugin '" + platform + "' is missing (" + plugin.string() +
             "; Debian: qt6-qpa-plugins" + (platform == "wayland" ? ", qt6-wayland" : "") + ")";
  }
  if (platform == "wayland" && Environment("WAYLAND_DISPLAY").empty())
    return "no display: WAYLAND_DISPLAY is not set (run it in a desktop session, or under xvfb-run)";
  if (platform != "xcb") return {};
  const std::string display = Environment("DISPLAY");
  if (display.empty())
    return "no display: DISPLAY is not set (run it in a desktop session, or under xvfb-run)";
  // A local display ":N" (or ":N.S") is served by the socket /tmp/.X11-unix/XN.
  if (display[0] == ':') {
    const std::string number = display.substr(1, display.find('.') - 1);
    std::error_code error;
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number, error))
      return "no display: the X server of DISPLAY=" + display + " is not running";
  }
  return {};
}

void Tell(char* error, size_t size, const std::string& text) {
  if (error == nullptr || size == 0) return;
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

TZorvQtSession* Start(const TZorvQtStart* start, char* error, size_t errorSize) {
  if (QApplication::instance() != nullptr) {
    Tell(error, errorSize, "a Qt session is running already");
    return nullptr;
  }
  const std::string platform = PlatformToUse(start->Platform);
  if (std::string shortfall = PlatformShortfall(platform); !shortfall.empty()) {
    Tell(error, errorSize, shortfall);
    return nullptr;
  }
  try {
    auto session = std::make_unique<TZorvQtSession>(start->Platform != nullptr ? platform : std::string());
    if (start->Scripted) session->User = std::make_unique<TQtScriptedUser>(session->WidgetSet);
    return session.release();
  } catch (const std::exception& e) {
    Tell(error, errorSize, std::string("Qt could not start: ") + e.what());
    return nullptr;
  }
}

TScriptedUser* ScriptedUser(TZorvQtSession* session) { return session->User.get(); }

int Run(TZorvQtSession* session) {
  (void)session;
  return QApplication::exec();
}

void Stop(TZorvQtSession* session) { delete session; }

int RunIdeWindow(TZorvQtSession* session, int fileCount, const char* const* files, int flags) {
  (void)session;
  zorv::TIdeWindowRun run;
  run.Files.assign(files, files + fileCount);
  run.ExitAfterFirstPaint = (flags & ZORV_QT_EXIT_AFTER_FIRST_PAINT) != 0;
  return zorv::RunIdeWindow(run);
}

const TZorvQtModule kModule = {ZORV_QT_MODULE_VERSION, Start, ScriptedUser, Run, Stop, RunIdeWindow};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TZorvQtModule* zorv_qt_module(void) { return &kModule; }
