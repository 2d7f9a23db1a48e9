/*
 * Collects the commands registered during static initialisation, gives each a CLI11 sub-command,
 * parses the arguments and runs the one chosen, turning an exception from it into exit code 1.
 */
#include "host/cli.h"

#include <iostream>
#include <memory>
#include <vector>

#include "rtl/exceptions.h"

namespace zorv {
namespace {

std::vector<HostCommand>& Commands() {
  // Built on first use, so a registration from another file's static initialiser finds it
  // constructed whatever the initialisation order.
  static std::vector<HostCommand> commands;
  return commands;
}

}  // namespace

bool RegisterCommand(HostCommand command) {
  Commands().push_back(std::move(command));
  return true;
}

int RunCommandLine(int argc, char** argv) {
  CLI::App app{"zorv: the IDE stand-in that hosts ZORVIDExperts 1.2 over Delphi projects"};
  app.require_subcommand(1);
  std::function<int()> chosen;
  std::vector<std::pair<CLI::App*, std::function<int()>>> runners;
  for (HostCommand& command : Commands()) {
    CLI::App* sub = app.add_subcommand(command.Name, command.Help);
    runners.emplace_back(sub, command.Setup(*sub));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help lands here too: exit prints the text and returns 0 for it, nonzero for
    // bad arguments.
    return app.exit(e);
  }
  for (auto& [sub, run] : runners) {
    if (!sub->parsed()) continue;
    try {
      return run();
    } catch (const Exception& e) {
      std::cerr << "zorv: " << e.Message() << "\n";
      return 1;
    } catch (const std::exception& e) {
      std::cerr << "zorv: " << e.what() << "\n";
      return 1;
    }
  }
  return 2;
}

}  // namespace zorv
