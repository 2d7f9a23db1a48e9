// The command line's overview and help: what `zorv`, `zorv --help`, `zorv COMMAND --help`
// and an unknown command print, and that every command says what it is for with an example.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/commands/cli.h"

using namespace zorv;

namespace {

struct ZorvRun {
  int Code = 0;
  std::string Out, Err;
};

ZorvRun RunZorv(std::vector<std::string> args) {
  args.insert(args.begin(), "zorv");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ZorvRun run;
  run.Code = RunCommandLine(static_cast<int>(argv.size()), argv.data());
  run.Out = testing::internal::GetCapturedStdout();
  run.Err = testing::internal::GetCapturedStderr();
  return run;
}

}  // namespace

TEST(CommandLine, EveryCommandSaysWhatItIsForWithAnExampleOfItself) {
  ASSERT_FALSE(RegisteredCommands().empty());
  for (const HostCommand& command : RegisteredCommands()) {
    EXPECT_FALSE(command.Help.empty()) << command.Name << " says nothing of what it is for";
    EXPECT_EQ(command.Example.rfind("zorv " + command.Name, 0), 0u)
        << command.Name << ": its example (the last field of RegisterCommand) must begin with \"zorv "
        << command.Name << "\"";
  }
}

TEST(CommandLine, NoArgumentsAndHelpPrintTheOverview) {
  const ZorvRun bare = RunZorv({});
  EXPECT_EQ(bare.Code, 0);
  EXPECT_EQ(bare.Out, Overview());
  EXPECT_EQ(RunZorv({"--help"}).Out, Overview());
  for (const HostCommand& command : RegisteredCommands()) {
    EXPECT_NE(bare.Out.find("  " + command.Name + " "), std::string::npos) << command.Name;
    EXPECT_NE(bare.Out.find(command.Help), std::string::npos) << command.Name;
    EXPECT_NE(bare.Out.find(command.Example.substr(0, command.Example.find('\n'))), std::string::npos)
        << command.Name;
  }
}

TEST(CommandLine, ACommandsHelpGivesItsPurposeOptionsAndExample) {
  const ZorvRun help = RunZorv({"compile", "--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("Fire the compile notifications"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("--no-packages"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("Example:\n  zorv compile examples/Project1.dpr"), std::string::npos) << help.Out;
}

TEST(CommandLine, AnUnknownCommandListsTheCommands) {
  const ZorvRun run = RunZorv({"frobnicate"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Err.find("unknown command 'frobnicate'"), std::string::npos) << run.Err;
  for (const HostCommand& command : RegisteredCommands())
    EXPECT_NE(run.Err.find(command.Name), std::string::npos) << command.Name;
  EXPECT_TRUE(run.Out.empty());
}

TEST(CommandLine, BadArgumentsExitWithTwo) {
  EXPECT_EQ(RunZorv({"compile"}).Code, 2);                       // the project is missing
  EXPECT_EQ(RunZorv({"version", "--no-such-option"}).Code, 2);
  // A language that is no code would write header lines of its own into the catalogue.
  const ZorvRun language = RunZorv({"strings", "export", "--language", "fr\nX-Injected: 1", "out.po"});
  EXPECT_EQ(language.Code, 2);
  EXPECT_NE(language.Err.find("is not a language code"), std::string::npos) << language.Err;
  // A time limit that is no number of seconds above 0 is refused in those words (NaN
  // passed and meant no limit at all).
  for (const char* limit : {"0", "-1", "nan", "abc"}) {
    const ZorvRun run = RunZorv({"run", "--timeout", limit, "script.lua"});
    EXPECT_EQ(run.Code, 2) << limit;
    EXPECT_NE(run.Err.find("--timeout: '" + std::string(limit) + "' is not a number of seconds above 0"),
              std::string::npos)
        << run.Err;
  }
  for (const char* bound : {"0", "-5", "nan", "1e7", "lots"}) {
    const ZorvRun run = RunZorv({"run", "--memory", bound, "script.lua"});
    EXPECT_EQ(run.Code, 2) << bound;
    EXPECT_NE(run.Err.find("--memory: '" + std::string(bound) + "' is not a number of MiB above 0"), std::string::npos)
        << run.Err;
  }
}
