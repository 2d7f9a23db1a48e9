// zorv compile PROJECT: starts the IDE with the known packages loaded (and its start-up
// second, in which their start-up timers tick: menus built and settings read, as when a
// user starts the IDE), opens the project, fires the compile notifications and saves the
// modules that changed.
#include <iostream>
#include <string>
#include <vector>

#include "host/commands/cli.h"
#include "host/commands/commands.h"
#include "host/ide/ide.h"
#include "host/ide/message_loop.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "rtl/file_locks.h"
#include "rtl/save_transaction.h"

namespace zorv {

namespace {

// How the run ended, as the line that reports it begins: the exit code says the same.
std::string Outcome(bool compiled, const std::vector<std::string>& failures) {
  if (!compiled) return "Compile cancelled: ";
  return failures.empty() ? "Compiled " : "Compile failed: ";
}

std::string Reasons(const std::vector<std::string>& failures) {
  if (failures.empty()) return {};
  std::string text = " (";
  for (size_t i = 0; i < failures.size(); ++i) text += (i ? "; " : "") + failures[i];
  return text + ")";
}

}  // namespace

int CompileProject(const std::string& project, bool loadPackages, const std::vector<std::string>& catalogues,
                   std::ostream& out, std::ostream& err) {
  TIdeOptions options;
  options.CatalogueFiles = catalogues;
  int messages = 0;
  options.OnMessage = [&err, &messages](const std::string& m) {
    err << "zorv: " << m << "\n";
    ++messages;
  };
  TIdeSession session(options);
  TIde& ide = session.Ide();
  {
    TPackageLoaderEvents events;
    // A package that could not be loaded (or a registry that could not be read) means
    // the compile did not run as the IDE would: the command fails.
    bool packagesFailed = false;
    events.Failure = [&err, &packagesFailed](const std::string& m) {
      err << "zorv: " << m << "\n";
      packagesFailed = true;
    };
    TPackageLoader loader(events);  // unloaded before the session ends
    if (loadPackages) {
      loader.StartUp();
      RunMessageLoopFor(kStartUpMilliseconds);
    }
    // The project's folders stay locked from its reading to its saving.
    TFileLockScope locks(TLockMode::Exclusive);
    TModule& module = ide.Open(project);
    // What the IDE reports while opening is a unit or form of the project it could not open.
    const bool openedWhole = messages == 0;
    if (!module.IsProject()) {
      err << "zorv: " << project << " is not a project (.dpr, .lpi, .lpr)\n";
      return 2;
    }
    bool compiled = ide.Compile(false);
    // Every changed module is saved, or none is.
    int saved = 0, unsaved = 0;
    TSaveTransaction transaction;
    for (TModule* m : ide.Modules()) {
      if (!m->Modified()) continue;
      if (m->Save(false, true))
        ++saved;
      else
        ++unsaved;
    }
    if (!transaction.Commit()) {
      for (const std::string& failure : transaction.Failures()) err << "zorv: " << failure << "\n";
      unsaved += saved;
      saved = 0;
    }
    std::vector<std::string> failures;
    if (!openedWhole) failures.push_back("a unit or form of the project could not be opened");
    if (packagesFailed) failures.push_back("a package could not be loaded");
    if (unsaved) failures.push_back(std::to_string(unsaved) + " changed module(s) could not be saved");
    out << Outcome(compiled, failures) << module.GetFileName() << Reasons(failures) << "; " << saved
        << " module(s) saved\n";
    // A file that could not be read or written is exit code 2, as in every command.
    if (!openedWhole || unsaved) return 2;
    return compiled && failures.empty() ? 0 : 1;
  }
}

namespace {

[[maybe_unused]] const bool registered = RegisterCommand(
    {"compile", "Fire the compile notifications on a project and save what changed", [](CLI::App& app) {
       auto project = std::make_shared<std::string>();
       auto noPackages = std::make_shared<bool>(false);
       auto catalogues = std::make_shared<std::vector<std::string>>();
       app.add_option("project", *project, "The project file (.dpr, .lpi or .lpr)")->required();
       app.add_flag("--no-packages", *noPackages, "Do not load the known packages");
       app.add_option("--catalogue", *catalogues, "A class catalogue file of your own (repeatable)");
       AddCodePageOption(app);
       return [=] { return CompileProject(*project, !*noPackages, *catalogues, std::cout, std::cerr); };
     },
     "zorv compile examples/Project1.dpr   # BeforeCompile and AfterCompile to the known packages, then saves"});

}  // namespace

}  // namespace zorv
