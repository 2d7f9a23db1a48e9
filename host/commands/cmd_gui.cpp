// zorv gui [FILES]: the IDE's main window on real windows, for a developer at a desktop.
// The Qt module is loaded only here (zorv links no Qt), and a missing display, Qt
// library or file is told before any window is made.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/commands/cli.h"
#include "host/commands/qt_module_loader.h"

namespace zorv {

namespace {

int RunGui(const std::vector<std::string>& files, bool exitAfterFirstPaint) {
  for (const std::string& file : files) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
      std::cerr << "zorv: " << file << ": no such file\n";
      return 2;
    }
  }
  try {
    TQtSession qt(TZorvQtStart{nullptr, 0});
    std::vector<const char*> names;
    for (const std::string& file : files) names.push_back(file.c_str());
    return qt.Module().RunIdeWindow(qt.Handle(), static_cast<int>(names.size()), names.data(),
                                    exitAfterFirstPaint ? ZORV_QT_EXIT_AFTER_FIRST_PAINT : 0);
  } catch (const EQtUnavailable& e) {
    std::cerr << "zorv: " << e.what() << "\n";
    return 2;
  }
}

[[maybe_unused]] const bool registered = RegisterCommand(
    {"gui", "Show the IDE window with the packages' menus on a project (needs a desktop, or xvfb-run)",
     [](CLI::App& command) {
       auto files = std::make_shared<std::vector<std::string>>();
       auto exitAfterFirstPaint = std::make_shared<bool>(false);
       command.add_option("FILES", *files,
                          "Projects (.dpr, .lpi, .lpr), units (.pas, .pp) or forms (.dfm, .lfm) to open");
       // For the benchmark: the window closes once it has painted.
       command.add_flag("--exit-after-first-paint", *exitAfterFirstPaint)->group("");
       AddDetails(command,
                  "The IDE's main menu with the \"&ZORV\" menu the package adds a second after the start, the "
                  "project's modules (double-click one to see its form; a click on the form selects a "
                  "component), the selected component's properties, and the designer's messages. File > Save "
                  "All saves what the commands changed; closing the window asks about unsaved modules. Without "
                  "a desktop: xvfb-run zorv gui examples/Project1.dpr");
       return [files, exitAfterFirstPaint] { return RunGui(*files, *exitAfterFirstPaint); };
     },
     "zorv gui examples/Project1.dpr"});

}  // namespace

}  // namespace zorv
