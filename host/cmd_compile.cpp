// zorv compile PROJECT: starts the IDE with the known packages loaded (and its start-up
// second, in which their start-up timers tick: menus built and settings read, as when a
// user starts the IDE), opens the project, fires the compile notifications and saves the
// modules that changed.
#include <iostream>

#include "host/cli.h"
#include "host/commands.h"
#include "host/ide.h"
#include "host/message_loop.h"
#include "host/modules.h"
#include "host/package_loader.h"

namespace zorv {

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
    PackageLoaderEvents events;
    // A package that could not be loaded (or a registry that could not be read) means
    // the compile did not run as the IDE would: the command fails.
    bool packagesFailed = false;
    events.Failure = [&err, &packagesFailed](const std::string& m) {
      err << "zorv: " << m << "\n";
      packagesFailed = true;
    };
    PackageLoader loader(events);  // unloaded before the session ends
    if (loadPackages) {
      loader.StartUp();
      RunMessageLoopFor(kStartUpMilliseconds);
    }
    TModule& module = ide.Open(project);
    // What the IDE reports while opening is a unit or form of the project it could not open.
    const bool openedWhole = messages == 0;
    if (!module.IsProject()) {
      err << "zorv: " << project << " is not a project (.dpr)\n";
      return 2;
    }
    bool compiled = ide.Compile(false);
    int saved = 0;
    bool ok = true;
    for (TModule* m : ide.Modules()) {
      if (!m->Modified()) continue;
      if (m->Save(false, true))
        ++saved;
      else
        ok = false;
    }
    out << (compiled ? "Compiled " : "Compile cancelled: ") << module.GetFileName() << "; " << saved
        << " module(s) saved\n";
    if (!ok || !openedWhole || packagesFailed) return 1;
    return compiled ? 0 : 1;
  }
}

namespace {

[[maybe_unused]] const bool registered = RegisterCommand(
    {"compile", "Fire the compile notifications on a project and save what changed", [](CLI::App& app) {
       auto project = std::make_shared<std::string>();
       auto noPackages = std::make_shared<bool>(false);
       auto catalogues = std::make_shared<std::vector<std::string>>();
       app.add_option("project", *project, "The project file (.dpr)")->required();
       app.add_flag("--no-packages", *noPackages, "Do not load the known packages");
       app.add_option("--catalogue", *catalogues, "A class catalogue file of your own (repeatable)");
       AddCodePageOption(app);
       return [=] { return CompileProject(*project, !*noPackages, *catalogues, std::cout, std::cerr); };
     },
     "zorv compile examples/Project1.dpr   # BeforeCompile and AfterCompile to the known packages, then saves"});

}  // namespace

}  // namespace zorv
