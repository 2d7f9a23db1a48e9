// zorv demo FOLDER: the IDE's life with its packages over the example project, each step
// printed as it happens: start-up and the known packages loaded, the start-up timer's
// tick, a code-insight and a normal compile, and the packages unloaded at exit. What it
// prints of the packages is what the IDE observes of them: its menu, the notifiers and
// timers it holds, the forms and messages shown, the errors reported.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "host/commands/cli.h"
#include "headless/headless.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "rtl/registry.h"
#include "rtl/typinfo.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"

namespace {

// A missing menu gives "(none)", while a menu without items gives an empty line.
std::string MenuLine(TMainMenu* menu) {
  std::string line;
  if (menu == nullptr) return "(none)";
  for (int i = 0; i < menu->Items()->Count(); ++i) line += (i ? " " : "") + menu->Items()->Items(i)->Caption();
  return line;
}

// The items of the top-level menus that were not there at start-up (those the packages
// added): caption, shortcut and whether the item has an image.
void PrintAddedMenus(TMainMenu* menu, const std::vector<TMenuItem*>& own) {
  if (menu == nullptr) return;
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem* top = menu->Items()->Items(i);
    // Items are matched by pointer, not by caption: a package's menu that shares a caption with
    // one of the IDE's is still printed, but items added inside the IDE's own menus are not.
    if (std::find(own.begin(), own.end(), top) != own.end()) continue;
    std::cout << "  menu " << top->Caption() << ":\n";
    // Goes one level down only; the items of a submenu are not printed.
    for (int j = 0; j < top->Count(); ++j) {
      TMenuItem* item = top->Items(j);
      std::cout << "    " << item->Caption();
      if (item->ShortCut() != 0) std::cout << "  [" << ShortCutToText(static_cast<TShortCut>(item->ShortCut())) << "]";
      if (!item->Bitmap()->Empty())
        std::cout << "  (image " << item->Bitmap()->Width() << "x" << item->Bitmap()->Height() << ")";
      std::cout << "\n";
    }
  }
}

// What the packages showed since the last look: modal forms and message boxes.
void ReportShown(THeadlessWidgetSet& widgetSet, size_t& modalSeen, size_t& messagesSeen) {
  // Both counters belong to the caller and move up to the end of their logs, so an entry is
  // printed once however often this is called. Forms come before messages, even if a message was
  // shown first.
  for (; modalSeen < widgetSet.ModalLog().size(); ++modalSeen)
    std::cout << "  form shown: " << widgetSet.ModalLog()[modalSeen] << "\n";
  // The count comes from one log and the text from another, so the two have to grow in step.
  for (; messagesSeen < widgetSet.MessageBoxes().size(); ++messagesSeen)
    std::cout << "  message shown: " << widgetSet.MessageTexts()[messagesSeen] << "\n";
}

// The datasets open and the connections connected on the open forms, as the designer
// holds them: "8 (DM 8)", or "none". A compile that closes them shows here.
std::string OpenData(zorv::TIde& ide) {
  int total = 0;
  std::string where;
  for (zorv::TModule* module : ide.Modules()) {
    zorv::TFormEditor* editor = module->Form();
    TComponent* root = editor ? editor->GetRoot() : nullptr;
    if (root == nullptr) continue;
    int open = 0;
    for (int i = 0; i < root->ComponentCount(); ++i)
      for (const char* state : {"Active", "Connected"}) {
        const TPropInfo* info = GetPropInfo(root->Components(i), state);
        // A component without the property, or with one of that name that is not Boolean, is
        // passed over. One with both Active and Connected set counts twice.
        if (info && info->Kind == TPropKind::Boolean && GetPropValue(root->Components(i), state, false).AsBoolean())
          ++open;
      }
    if (open == 0) continue;
    where += (where.empty() ? "" : ", ") + root->Name() + " " + std::to_string(open);
    // With 8 open on DM and 2 on Main, the total is 10 and the result reads "10 (DM 8, Main 2)".
    total += open;
  }
  return total == 0 ? "none" : std::to_string(total) + " (" + where + ")";
}

std::string Timers() { return std::to_string(TTimer::LiveTimers().size()); }

int RunDemo(const std::string& folder) {
  std::filesystem::path project;
  // Looks at the folder itself, not its subfolders. Among several .dpr files the last one visited
  // is taken, and the directory order is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".dpr") project = entry.path();
  if (project.empty()) {
    std::cerr << "zorv: no project (.dpr) in " << folder << "\n";
    return 1;
  }

  // Made before the session and so destroyed after it; the steps below read its logs of forms,
  // messages and exceptions.
  THeadlessWidgetSet widgetSet;
  std::cout << "The IDE starts (registry " << RegistryFilePath() << ")\n";
  // The handlers below capture this by reference, so it is declared ahead of the session and the
  // loader and outlives both.
  int failures = 0;
  zorv::TIdeOptions options;
  options.OnMessage = [&](const std::string& message) {
    ++failures;
    std::cout << "  IDE message: " << message << "\n";
  };
  zorv::TIdeSession session(options);
  zorv::TIde& ide = session.Ide();
  std::cout << "  main menu: " << MenuLine(ide.GetMainMenu()) << "\n";
  // Taken before the packages load, so that PrintAddedMenus can later tell their menus from the
  // IDE's own.
  std::vector<TMenuItem*> ownMenus;
  if (TMainMenu* menu = ide.GetMainMenu())
    for (int i = 0; i < menu->Items()->Count(); ++i) ownMenus.push_back(menu->Items()->Items(i));

  zorv::TPackageLoaderEvents events;
  events.Progress = [](const std::string& line) { std::cout << "  " << line << "\n"; };
  events.Failure = [&](const std::string& message) {
    ++failures;
    std::cout << "  IDE reports: " << message << "\n";
  };
  events.UnitStep = [](const std::string&, const std::string& unit, bool starting) {
    std::cout << "    " << (starting ? "start step of " : "end step of ") << unit << "\n";
  };
  // Held by pointer so that the packages can be unloaded at a chosen moment, while the session is
  // still alive to be looked at.
  auto packages = std::make_unique<zorv::TPackageLoader>(events);
  std::cout << "Loading the known packages\n";
  packages->StartUp();
  const zorv::TPackageLoader::Package* zorvPackage = nullptr;
  // Only the file name is compared, so the folder the package was loaded from does not matter.
  for (const auto* package : packages->Packages())
    if (std::filesystem::path(package->Path).filename() == zorv::kDefaultPackageFile) zorvPackage = package;
  if (zorvPackage == nullptr) std::cout << "  ZORVIDEx_1.bpl is not among the loaded packages\n";
  std::cout << "  notifiers the IDE holds: " << ide.NotifierCount() << "\n";
  std::cout << "  timers waiting in the message loop: " << Timers() << "\n";
  size_t modalSeen = 0, messagesSeen = 0;
  ReportShown(widgetSet, modalSeen, messagesSeen);

  std::cout << "One second passes in the IDE's message loop\n";
  // Shared by both exception loops: if one exception is logged in this second and another during a
  // compile, the first loop stops at 1 and the second prints only index 1, leaving each counted
  // once.
  size_t exceptionsSeen = 0;
  // Timers due within these 1000 milliseconds fire here, which is why the timer count and the menu
  // are printed again afterwards.
  widgetSet.Advance(1000);
  for (; exceptionsSeen < widgetSet.Exceptions().size(); ++exceptionsSeen) {
    ++failures;
    std::cout << "  IDE reports: " << widgetSet.Exceptions()[exceptionsSeen].Message << "\n";
  }
  std::cout << "  timers waiting in the message loop: " << Timers() << "\n";
  std::cout << "  main menu: " << MenuLine(ide.GetMainMenu()) << "\n";
  PrintAddedMenus(ide.GetMainMenu(), ownMenus);
  ReportShown(widgetSet, modalSeen, messagesSeen);

  std::cout << "Opening " << project.filename().string() << "\n";
  // An exception from here is not caught in this function; it ends the demo, and RunCommandLine
  // prints it and picks the exit code.
  ide.Open(project.string());
  std::cout << "  open modules: " << ide.GetModuleCount() << "\n";
  std::cout << "  open datasets and connections: " << OpenData(ide) << "\n";

  std::cout << "A code-insight compile, told to " << ide.NotifierCount() << " notifier(s)\n";
  // The open data is printed after this compile and again after the normal one, so the two lines
  // show which of them closed something.
  ide.Compile(true);
  ReportShown(widgetSet, modalSeen, messagesSeen);
  std::cout << "  open datasets and connections: " << OpenData(ide) << "\n";
  std::cout << "Compiling the project, told to " << ide.NotifierCount() << " notifier(s)\n";
  // The result is printed but not counted: the exit code depends on the failures reported through
  // the handlers and the exception log.
  const bool compiled = ide.Compile(false);
  ReportShown(widgetSet, modalSeen, messagesSeen);
  std::cout << "  compile " << (compiled ? "succeeded" : "failed") << "\n";
  std::cout << "  open datasets and connections: " << OpenData(ide) << "\n";
  for (; exceptionsSeen < widgetSet.Exceptions().size(); ++exceptionsSeen) {
    ++failures;
    std::cout << "  IDE reports: " << widgetSet.Exceptions()[exceptionsSeen].Message << "\n";
  }

  std::cout << "The IDE exits\n";
  // Unloads the packages before the session ends, so the next two lines show which notifiers and
  // menus remain without them.
  packages.reset();
  std::cout << "  notifiers the IDE holds: " << ide.NotifierCount() << "\n";
  std::cout << "  main menu: " << MenuLine(ide.GetMainMenu()) << "\n";
  return failures == 0 ? 0 : 1;
}

[[maybe_unused]] const bool registered = zorv::RegisterCommand(
    {"demo", "Run the IDE with its packages over an example project, printing each step",
     [](CLI::App& command) {
       // The option writes into this string during the parse and the runner reads it later, after
       // Setup has returned; the shared pointer captured by the runner keeps it alive in between.
       auto folder = std::make_shared<std::string>();
       // A path that is no folder already fails the parse with exit code 2; a folder without a
       // project gets as far as RunDemo and gives 1.
       command.add_option("FOLDER", *folder, "A folder with a Delphi project")->required()->check(CLI::ExistingDirectory);
       return [folder] { return RunDemo(*folder); };
     },
     "zorv demo examples"});

}  // namespace
