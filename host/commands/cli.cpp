/*
 * Gathers the commands registered at static initialisation into one list and turns argv into a
 * single command's run and its exit code. RunCommandLine answers plain help and unknown names
 * itself; otherwise it builds a CLI11 sub-command per list entry and calls each entry's Setup,
 * which binds the options and returns a runner. After the parse, the chosen sub-command's runner
 * is called, and its result or exception becomes the exit code. Registration has to come first,
 * since a command added later would miss that pass over the list.
 */
#include "host/commands/cli.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "rtl/exceptions.h"
#include "rtl/files.h"
#include "vcl/code_pages.h"
#include "vcl/dfm_encoding.h"

namespace zorv {
namespace {

constexpr const char* kHostPurpose = "zorv: the IDE stand-in that hosts ZORVIDExperts 1.2 over Delphi projects";

// The list is a function-local static, so it is built on first use and registrations from other
// files work in whatever order those files are initialised.
std::vector<THostCommand>& Commands() {
  static std::vector<THostCommand> commands;
  return commands;
}

std::string Indented(const std::string& lines, const std::string& indent) {
  std::istringstream in(lines);
  std::string line, out;
  while (std::getline(in, line)) out += indent + line + "\n";
  return out;
}

std::string CommandFooter(const THostCommand& command) {
  std::string footer;
  if (!command.Example.empty()) footer += "Example:\n" + Indented(command.Example, "  ");
  return footer;
}

const THostCommand* FindCommand(const std::string& name) {
  for (const THostCommand& command : Commands())
    if (command.Name == name) return &command;
  return nullptr;
}

std::string CommandNames() {
  std::string names;
  for (const THostCommand& command : RegisteredCommands()) names += (names.empty() ? "" : ", ") + command.Name;
  return names;
}

}  // namespace

bool RegisterCommand(THostCommand command) {
  Commands().push_back(std::move(command));
  return true;
}

void AddDetails(CLI::App& command, const std::string& text) {
  // Puts the text above the footer already there, so a second call lands above the first. One
  // blank line separates them, whether or not the text ends in a newline.
  command.footer(text + (text.empty() || text.back() == '\n' ? "\n" : "\n\n") + command.get_footer());
}

std::vector<THostCommand> RegisteredCommands() {
  std::vector<THostCommand> sorted = Commands();
  // Registration order follows the initialisation order across files, which the language leaves
  // open; sorting the copy keeps the listings the same in every build.
  std::sort(sorted.begin(), sorted.end(), [](const THostCommand& a, const THostCommand& b) { return a.Name < b.Name; });
  return sorted;
}

std::string Overview() {
  const std::vector<THostCommand> commands = RegisteredCommands();
  size_t width = 0;
  for (const THostCommand& command : commands) width = std::max(width, command.Name.size());
  std::string text = std::string(kHostPurpose) + "\n\nUsage: zorv COMMAND [OPTIONS] [ARGUMENTS]\n"
                     "       zorv COMMAND --help    what one command does, its options and an example\n\nCommands:\n";
  for (const THostCommand& command : commands)
    text += "  " + command.Name + std::string(width - command.Name.size() + 3, ' ') + command.Help + "\n";
  text += "\nExamples (from the repository's folder):\n";
  for (const THostCommand& command : commands)
    if (!command.Example.empty()) text += Indented(command.Example, "  ");
  return text;
}

// A file that could not be opened, read or written (missing, unreadable, damaged, on a
// full disk): exit code 2 in every command, as a bad argument.
bool IsFileFailure(const Exception& e) {
  return dynamic_cast<const EFileStreamError*>(&e) || dynamic_cast<const EFilerError*>(&e) ||
         dynamic_cast<const EInOutError*>(&e);
}

int RunCommandLine(int argc, char** argv) {
  // No command, or only a request for help: the overview.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h" ||
      std::string(argv[1]) == "help") {
    std::cout << Overview();
    return 0;
  }
  const std::string first = argv[1];
  // A leading dash is left for CLI11 to judge; any other unknown word stops here, before a Setup
  // has run.
  if (first.empty() || (first[0] != '-' && FindCommand(first) == nullptr)) {
    std::cerr << "zorv: unknown command '" << first << "'\nCommands: " << CommandNames()
              << "\n(zorv --help shows what each does)\n";
    return 2;
  }

  CLI::App app{kHostPurpose, "zorv"};
  app.require_subcommand(1);
  std::vector<std::pair<CLI::App*, std::function<int()>>> runners;
  for (THostCommand& command : Commands()) {
    CLI::App* sub = app.add_subcommand(command.Name, command.Help);
    // The footer is set before Setup because AddDetails prepends to it; the other way round, this
    // call would overwrite the details.
    sub->footer(CommandFooter(command));
    // Setup runs for every command, not just the chosen one, so it should only declare options and
    // leave the work to the runner.
    runners.emplace_back(sub, command.Setup(*sub));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help asked for is no failure; every other parse error is a bad argument.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // A wait for another zorv's lock, a save of a stopped run completed: said as zorv says things.
  SetFileNoticeHandler([](const std::string& text) { std::cerr << "zorv: " << text << std::endl; });
  for (auto& [sub, run] : runners) {
    if (!sub->parsed()) continue;
    try {
      int result = run();
      // Output that could not be written (a full disk, a closed pipe) is a failed command.
      if (!std::cout.flush()) {
        std::cerr << "zorv: the output could not be written\n";
        // A runner's own failure code wins: 0 becomes 1, while 2 stays 2.
        return result == 0 ? 1 : result;
      }
      return result;
    } catch (const Exception& e) {
      std::cerr << "zorv: " << e.Message() << "\n";
      return IsFileFailure(e) ? 2 : 1;
    } catch (const std::exception& e) {
      std::cerr << "zorv: " << e.what() << "\n";
      return 1;
    }
  }
  // Only a fallback: require_subcommand(1) already makes the parse throw when no command is given.
  return 2;
}

void AddCodePageOption(CLI::App& command) {
  command
      .add_option_function<int>(
          "--codepage", [](const int& codePage) { SetDfmDefaultCodePage(codePage); },
          "The Windows code page (1251, 936, ...) of forms whose fonts name none (else ZORV_CODEPAGE, else a guess)")
      ->check([](const std::string& text) {
        // For CLI11 an empty string accepts the value, and other text is the error to show.
        return IsWindowsCodePage(std::atoi(text.c_str())) ? std::string()
                                                           : "not a Windows code page (874, 932, 936, 949, 950, 1250 to 1258)";
      });
}

}  // namespace zorv
