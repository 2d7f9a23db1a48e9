// The command line's overview and help: what `zorv`, `zorv --help`, `zorv COMMAND --help`
// and an unknown command print, that every command says what it is for with an example,
// and its exit codes for bad arguments and for files that cannot be read or written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/commands/cli.h"
#include "host_fixture.h"

using namespace zorv;
using namespace zorv_test;

namespace {

// What one run gave back: the exit code and everything it wrote to each of the two streams.
struct ZorvRun {
  int Code = 0;
  std::string Out, Err;
};

// Runs the command line inside the test process, with gtest capturing both streams around the
// call. The arguments are taken by value because the program name is put in front and argv needs
// writable characters. The pointers are gathered only after that insertion, which could move the
// strings, and args must outlive the call.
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
  // With no command registered the loop below would check nothing and still pass.
  ASSERT_FALSE(RegisteredCommands().empty());
  for (const THostCommand& command : RegisteredCommands()) {
    EXPECT_FALSE(command.Help.empty()) << command.Name << " says nothing of what it is for";
    // rfind with position 0 can match only at the start, so this is a prefix test: the example of
    // compile has to begin with "zorv compile".
    EXPECT_EQ(command.Example.rfind("zorv " + command.Name, 0), 0u)
        << command.Name << ": its example (the last field of RegisterCommand) must begin with \"zorv " << command.Name
        << "\"";
  }
}

TEST(CommandLine, NoArgumentsAndHelpPrintTheOverview) {
  const ZorvRun bare = RunZorv({});
  EXPECT_EQ(bare.Code, 0);
  EXPECT_EQ(bare.Out, Overview());
  EXPECT_EQ(RunZorv({"--help"}).Out, Overview());
  for (const THostCommand& command : RegisteredCommands()) {
    // The two spaces before the name and the one after it keep a command from being found merely
    // as a part of a longer word.
    EXPECT_NE(bare.Out.find("  " + command.Name + " "), std::string::npos) << command.Name;
    EXPECT_NE(bare.Out.find(command.Help), std::string::npos) << command.Name;
    // An example may run over several lines, and only its first is looked for in the overview.
    // Without a line break find gives npos and substr keeps the whole text.
    EXPECT_NE(bare.Out.find(command.Example.substr(0, command.Example.find('\n'))), std::string::npos) << command.Name;
  }
}

TEST(CommandLine, ACommandsHelpGivesItsPurposeOptionsAndExample) {
  const ZorvRun help = RunZorv({"compile", "--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_NE(help.Out.find("Fire the compile notifications"), std::string::npos) << help.Out;
  EXPECT_NE(help.Out.find("--no-packages"), std::string::npos) << help.Out;
  // The line break and indent belong to the expected text, so the example must follow its heading
  // directly.
  EXPECT_NE(help.Out.find("Example:\n  zorv compile examples/Project1.dpr"), std::string::npos) << help.Out;
}

TEST(CommandLine, AnUnknownCommandListsTheCommands) {
  const ZorvRun run = RunZorv({"frobnicate"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_NE(run.Err.find("unknown command 'frobnicate'"), std::string::npos) << run.Err;
  for (const THostCommand& command : RegisteredCommands())
    EXPECT_NE(run.Err.find(command.Name), std::string::npos) << command.Name;
  // The error and the list of commands go to stderr alone, so whoever reads the output of a
  // mistyped command gets nothing to mistake for a result.
  EXPECT_TRUE(run.Out.empty());
}

TEST(CommandLine, BadArgumentsExitWithTwo) {
  EXPECT_EQ(RunZorv({"compile"}).Code, 2);  // the project is missing
  EXPECT_EQ(RunZorv({"version", "--no-such-option"}).Code, 2);
  // A language that is no code would write header lines of its own into the catalogue.
  const ZorvRun language = RunZorv({"strings", "export", "--language", "fr\nX-Injected: 1", "out.po"});
  EXPECT_EQ(language.Code, 2);
  EXPECT_NE(language.Err.find("is not a language code"), std::string::npos) << language.Err;
  // A time limit that is no number of seconds above 0 is refused in those words (NaN
  // passed and meant no limit at all).
  for (const char* limit : {"0", "-1", "nan", "abc"}) {
    // This test writes no script.lua, so the expected refusal has to come from the option's value
    // and not from the script.
    const ZorvRun run = RunZorv({"run", "--timeout", limit, "script.lua"});
    EXPECT_EQ(run.Code, 2) << limit;
    EXPECT_NE(run.Err.find("--timeout: '" + std::string(limit) + "' is not a number of seconds above 0"),
              std::string::npos)
        << run.Err;
  }
  for (const char* bound : {"0", "-5", "nan", "1e7", "lots"}) {
    // Being above 0 is not enough here: 1e7 is refused as well, and in the same words as 0 or -5.
    const ZorvRun run = RunZorv({"run", "--memory", bound, "script.lua"});
    EXPECT_EQ(run.Code, 2) << bound;
    EXPECT_NE(run.Err.find("--memory: '" + std::string(bound) + "' is not a number of MiB above 0"), std::string::npos)
        << run.Err;
  }
}

namespace {

// One failure, one exit code: a file that cannot be read (missing, a folder, damaged) or
// written gives 2 in every command, with an error that names the file.
struct FileFailure {
  // Becomes the last part of the test's name, so it must be unique among the cases and hold only
  // characters gtest accepts there.
  const char* Name;
  std::vector<std::string> Args;  // "@NAME" is the file NAME of the test's folder
  // Relative to the test's folder and without the "@". It can differ from the file passed in:
  // compiling broken/Project1.dpr has to name broken/UMain.dfm, the form that failed.
  const char* Named;              // the file the error names
  // A piece of the error text, enough to show that the run failed for the intended cause and not
  // for another one that also exits with 2.
  const char* Reason;
};

class CommandFileFailure : public ::testing::TestWithParam<FileFailure> {};

// Every case gets a fresh copy of the project and the full set of good and damaged files, then
// runs its one command. The error must hold the full path of the file as well as the reason, since
// an exit code of 2 alone would also come from a mistyped argument.
TEST_P(CommandFileFailure, ExitsWithTwoAndNamesTheFile) {
  ProjectCopy project;
  const fs::path dir = project.Dir;
  const fs::path shipped = fs::path(ZORV_SOURCE_DIR) / "package/data/ZORVIDEx_msg.xml";
  fs::copy_file(shipped, dir / "msg.xml");
  fs::copy_file(shipped, dir / "readonly.xml");
  // Leaves the file readable, so an import can load the table and fails only when it comes to
  // writing it.
  fs::permissions(dir / "readonly.xml", fs::perms::owner_read);
  // The end tag of FIELDS has no start tag, so the text is not well-formed XML.
  Spit(dir / "damaged.xml", "<?xml version=\"1.0\"?><DATAPACKET><METADATA></FIELDS></METADATA></DATAPACKET>");
  Spit(dir / "damaged.po", "msgctxt \"x\"\nmsgid \"y\"\n");
  // A sound catalogue with one changed text, so that the imports using it can fail only because of
  // their table.
  Spit(dir / "change.po", "msgctxt \"F_ZORV_Config.Caption\"\nmsgid \"x\"\nmsgstr \"Changed\"\n");
  fs::create_directory(dir / "folder.txt");
  fs::create_directory(dir / "broken");
  // Copies the project's files one level down. The check for regular files skips folder.txt and
  // broken itself, which the iterator also meets.
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / "broken" / entry.path().filename());
  // Written after the loop, because copy_file without options raises an error when its target
  // already exists. Left is given no value, which makes the form unreadable.
  Spit(dir / "broken/UMain.dfm", "object FrmMain: TFrmMain\r\n  Left = \r\n");
  std::vector<std::string> args;
  // Turns "@broken/Project1.dpr" into that file's path inside the test's folder; options and
  // command names pass unchanged.
  for (const std::string& a : GetParam().Args) args.push_back(a[0] == '@' ? (dir / a.substr(1)).string() : a);
  const ZorvRun run = RunZorv(args);
  EXPECT_EQ(run.Code, 2) << run.Err;
  EXPECT_NE(run.Err.find((dir / GetParam().Named).string()), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find(GetParam().Reason), std::string::npos) << run.Err;
  // A refused import must leave the read-only table byte for byte as it was shipped.
  EXPECT_EQ(Slurp(dir / "readonly.xml"), Slurp(shipped));
}

// The cases pair each way of failing with commands that meet it: a catalogue that is missing or a
// folder, a damaged form, table or .po file, and a table that cannot be written. The function at
// the end names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandFileFailure,
    ::testing::Values(FileFailure{"CompileMissingCatalogue",
                                  {"compile", "--no-packages", "--catalogue", "@none.txt", "@Project1.dpr"},
                                  "none.txt",
                                  "Cannot open the class catalogue"},
                      FileFailure{"InspectCatalogueAFolder",
                                  {"inspect", "--catalogue", "@folder.txt", "@Project1.dpr"},
                                  "folder.txt",
                                  "Cannot open the class catalogue"},
                      FileFailure{"CompileDamagedForm",
                                  {"compile", "--no-packages", "@broken/Project1.dpr"},
                                  "broken/UMain.dfm",
                                  "Cannot open the form"},
                      FileFailure{"TableDamaged", {"table", "@damaged.xml"}, "damaged.xml", ": Invalid data packet: "},
                      FileFailure{"ExportFromADamagedTable",
                                  {"strings", "export", "--table", "@damaged.xml", "@out.po"},
                                  "damaged.xml",
                                  ": Invalid data packet: "},
                      FileFailure{"ImportIntoADamagedTable",
                                  {"strings", "import", "--table", "@damaged.xml", "@change.po"},
                                  "damaged.xml",
                                  ": Invalid data packet: "},
                      FileFailure{"ImportMissingCatalogue",
                                  {"strings", "import", "--table", "@msg.xml", "@none.po"},
                                  "none.po",
                                  "Cannot open file"},
                      FileFailure{"ImportDamagedCatalogue",
                                  {"strings", "import", "--table", "@msg.xml", "@damaged.po"},
                                  "damaged.po",
                                  "msgid without msgstr"},
                      FileFailure{"ImportIntoAReadOnlyTable",
                                  {"strings", "import", "--table", "@readonly.xml", "@change.po"},
                                  "readonly.xml",
                                  "read-only"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
