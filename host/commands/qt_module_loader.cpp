/*
 * Loads the Qt module from the host's folder, checks its version and wraps a started session in an
 * object. Whatever is missing on the way ends in EQtUnavailable with a message for the user.
 */
#include "host/commands/qt_module_loader.h"

#include <dlfcn.h>

#include <filesystem>

#include "host/ide/package_loader.h"

namespace zorv {

namespace {

const TZorvQtModule* Load() {
  const std::filesystem::path file = std::filesystem::path(HostDirectory()) / ZORV_QT_MODULE_FILE;
  // With an error code, a path that cannot be examined counts as absent instead of raising another
  // exception type.
  std::error_code error;
  if (!std::filesystem::exists(file, error))
    throw EQtUnavailable("real windows need the Qt module " + file.string() +
                         ", which is not there: this zorv was built without Qt 6 (Debian: qt6-base-dev, "
                         "libqt6test6, qt6-qpa-plugins), or the module was not installed beside it");
  // The module stays loaded for the process: Qt does not support being unloaded.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    // Read at once, since a later dl call may replace the text; it can be null.
    const char* reason = dlerror();
    throw EQtUnavailable("cannot load the Qt module " + file.string() + ": " + (reason ? reason : "unknown error") +
                         " (Debian: libqt6widgets6, libqt6test6, qt6-qpa-plugins)");
  }
  auto entry = reinterpret_cast<const TZorvQtModule* (*)()>(dlsym(handle, ZORV_QT_MODULE_SYMBOL));
  const TZorvQtModule* module = entry == nullptr ? nullptr : entry();
  // A missing entry point is treated like a wrong version, and null is tested before Version is
  // read.
  if (module == nullptr || module->Version != ZORV_QT_MODULE_VERSION)
    throw EQtUnavailable("the Qt module " + file.string() + " is of another build of zorv (install them together)");
  return module;
}

}  // namespace

const TZorvQtModule& LoadQtModule() {
  // If Load throws, the static stays unset and the next call tries again.
  static const TZorvQtModule* module = Load();
  return *module;
}

TQtSession::TQtSession(const TZorvQtStart& start) : fModule(LoadQtModule()) {
  char reason[512] = "";
  fSession = fModule.Start(&start, reason, sizeof reason);
  // A throwing constructor runs no destructor, so Stop only receives a session that did start.
  if (fSession == nullptr) throw EQtUnavailable(reason[0] != '\0' ? reason : "Qt could not start");
}

TQtSession::~TQtSession() { fModule.Stop(fSession); }

}  // namespace zorv
