// The host's command line: each command lives in its own file and registers itself with
// what it is for and an example, which `zorv`, `zorv --help` and `zorv COMMAND --help`
// show. Adding a command:
//
//   [[maybe_unused]] const bool registered = zorv::RegisterCommand(
//       {"compile", "Fire the compile notifications on a project and save what changed",
//        [](CLI::App& command) {
//          auto project = std::make_shared<std::string>();
//          command.add_option("PROJECT", *project, "The project file (.dpr)")->required();
//          return [project] { return CompileProject(*project); };
//        },
//        "zorv compile examples/Project1.dpr"});
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

class Exception;

namespace zorv {

// Adds the command's options to its sub-command and returns what runs it (the exit code).
using CommandSetup = std::function<std::function<int()>(CLI::App& command)>;

struct THostCommand {
  std::string Name;
  // What the command is for, in one line.
  std::string Help;
  CommandSetup Setup;
  // One or more command lines, one a line, each run as written from the repository's
  // folder; a line may end with "  # what it shows".
  std::string Example;
};

bool RegisterCommand(THostCommand command);
// Longer text for `zorv COMMAND --help`, shown after the options and before the example;
// a command's setup calls it when one line of purpose is not enough.
void AddDetails(CLI::App& command, const std::string& text);
// The --codepage option of a command that reads form files: the Windows code page (1251,
// 936, ...) of forms whose fonts name none; ZORV_CODEPAGE sets it too.
void AddCodePageOption(CLI::App& command);
// Every command registered, by name.
std::vector<THostCommand> RegisteredCommands();
// The overview: what the host is, every command with its purpose, and their examples.
std::string Overview();
int RunCommandLine(int argc, char** argv);
// Whether an error is a file's that could not be opened, read or written (missing,
// unreadable, damaged, on a full disk): such a failure is exit code 2 in every command.
bool IsFileFailure(const Exception& e);

}  // namespace zorv
