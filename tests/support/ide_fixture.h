// A small IDE for the package's tests: the services a package reaches through
// BorlandIDEServices (notifiers, compile notifications), set for the fixture's lifetime.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "host/ide/package_loader.h"
#include "headless/headless.h"
#include "toolsapi/toolsapi.h"
#include "vcl/menus.h"

namespace zorv_test {

class TTestIDE : public TInterfacedObject, public IOTAServices, public INTAServices {
public:
  RTL_IMPLEMENT_IINTERFACE(TTestIDE, IOTAServices, INTAServices)

  // A main menu with these top-level items.
  explicit TTestIDE(const std::vector<std::string>& topItems) : fMainMenu(new TMainMenu(nullptr)) {
    for (const std::string& caption : topItems) {
      auto* item = new TMenuItem(fMainMenu);
      item->SetCaption(caption);
      fMainMenu->Items()->Add(item);
    }
  }
  ~TTestIDE() override { delete fMainMenu; }

  TMainMenu* GetMainMenu() override { return fMainMenu; }
  // The captions of the main menu's top-level items.
  std::vector<std::string> TopItems() const {
    std::vector<std::string> captions;
    for (int i = 0; i < fMainMenu->Items()->Count(); ++i) captions.push_back(fMainMenu->Items()->Items(i)->Caption());
    return captions;
  }

  int AddNotifier(const IPtr<IOTAIDENotifier>& notifier) override {
    ++Added;
    fNotifiers[fNext] = notifier;
    return fNext++;
  }
  void RemoveNotifier(int index) override {
    ++Removed;
    fNotifiers.erase(index);
  }
  std::string GetBaseRegistryKey() override { return "Software\\Borland\\Delphi\\6.0"; }

  int NotifierCount() const { return static_cast<int>(fNotifiers.size()); }

  // Tells every notifier of a compile, the later interface's form where it offers it.
  // Returns the cancel flag as the notifiers left it.
  bool Compile(bool codeInsight) {
    bool cancel = false;
    std::vector<IPtr<IOTAIDENotifier>> notifiers;
    for (auto& [index, notifier] : fNotifiers) notifiers.push_back(notifier);
    for (auto& notifier : notifiers) {
      if (IPtr<IOTAIDENotifier50> later = Supports<IOTAIDENotifier50>(notifier)) {
        later->BeforeCompile(nullptr, codeInsight, cancel);
        later->AfterCompile(true, codeInsight);
      } else if (!codeInsight) {
        notifier->BeforeCompile(nullptr, cancel);
        notifier->AfterCompile(true);
      }
    }
    return cancel;
  }

  // A compile told through the first notifier interface only, as an IDE without the
  // later interface tells it.
  bool CompileOlderForm() {
    bool cancel = false;
    std::vector<IPtr<IOTAIDENotifier>> notifiers;
    for (auto& [index, notifier] : fNotifiers) notifiers.push_back(notifier);
    for (auto& notifier : notifiers) {
      notifier->BeforeCompile(nullptr, cancel);
      notifier->AfterCompile(true);
    }
    return cancel;
  }

  int Added = 0;
  int Removed = 0;

private:
  std::map<int, IPtr<IOTAIDENotifier>> fNotifiers;
  int fNext = 1;
  TMainMenu* fMainMenu;
};

// The IDE's own top-level menus.
inline const std::vector<std::string>& IdeMenus() {
  static const std::vector<std::string> menus = {"&File",  "&Edit",      "&Search",   "&View",  "&Project", "&Run",
                                                 "&Component", "&Database", "&Tools", "&Window", "&Help"};
  return menus;
}

// The IDE's services for the scope of a test, with a headless widgetset whose clock
// drives the timers; the reference is emptied afterwards.
class IDEScope {
public:
  explicit IDEScope(const std::vector<std::string>& topItems = IdeMenus()) : Ide(new TTestIDE(topItems)) {
    BorlandIDEServices = IPtr<IInterface>(static_cast<IOTAServices*>(Ide));
  }
  ~IDEScope() { BorlandIDEServices.reset(); }
  IDEScope(const IDEScope&) = delete;
  IDEScope& operator=(const IDEScope&) = delete;
  THeadlessWidgetSet WidgetSet;
  TTestIDE* Ide;  // alive while BorlandIDEServices holds it
};

// Failures and progress the loader reported.
struct LoaderRecord {
  std::vector<std::string> Failures;
  std::vector<std::string> Progress;
  std::vector<std::string> UnitSteps;  // "+unit" for a start step, "-unit" for an end step
  zorv::TPackageLoaderEvents Events() {
    zorv::TPackageLoaderEvents events;
    events.Failure = [this](const std::string& m) { Failures.push_back(m); };
    events.Progress = [this](const std::string& m) { Progress.push_back(m); };
    events.UnitStep = [this](const std::string&, const std::string& unit, bool starting) {
      UnitSteps.push_back((starting ? "+" : "-") + unit);
    };
    return events;
  }
};

// A registry file of the test's own, written with the given bytes, in use for the
// fixture's lifetime (the registry's location is the environment's setting).
class RegistryScope {
public:
  RegistryScope(const std::string& name, const std::string& bytes)
      : Path(::testing::TempDir() + "zorv-registry-" + name + ".reg") {
    std::filesystem::remove(Path);
    if (!bytes.empty()) std::ofstream(Path, std::ios::binary) << bytes;
    const char* previous = std::getenv("ZORV_REGISTRY");
    if (previous) fPrevious = previous, fHadPrevious = true;
    setenv("ZORV_REGISTRY", Path.c_str(), 1);
  }
  // No file at all: the registry does not exist yet.
  explicit RegistryScope(const std::string& name) : RegistryScope(name, std::string()) {}
  ~RegistryScope() {
    std::error_code ignored;
    std::filesystem::remove(Path, ignored);
    if (fHadPrevious) setenv("ZORV_REGISTRY", fPrevious.c_str(), 1);
    else unsetenv("ZORV_REGISTRY");
  }
  RegistryScope(const RegistryScope&) = delete;
  RegistryScope& operator=(const RegistryScope&) = delete;
  const std::string Path;

private:
  std::string fPrevious;
  bool fHadPrevious = false;
};

// The package built with the project.
inline std::string BuiltPackage() { return std::string(ZORV_OUTPUT_DIR) + "/ZORVIDEx_1.bpl"; }

}  // namespace zorv_test
