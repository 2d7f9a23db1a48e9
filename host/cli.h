// The host's command line: each command lives in its own file and registers itself.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace zorv {

// Adds the command's options to its sub-command and returns what runs it (the exit code).
using CommandSetup = std::function<std::function<int()>(CLI::App& command)>;

struct HostCommand {
  std::string Name;
  std::string Help;
  CommandSetup Setup;
};

bool RegisterCommand(HostCommand command);
int RunCommandLine(int argc, char** argv);

}  // namespace zorv
