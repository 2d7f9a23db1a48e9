// zorv tables: which of the package's tables differ from the shipped ones, and restore
// putting the shipped ones back without losing the user's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/zorv_command.h"

namespace fs = std::filesystem;
using zorv_test::CommandRun;
using zorv_test::Zorv;

namespace {

// A missing file reads as an empty string, so a table that was not restored fails the comparison
// with the shipped one.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Reads the reference from the source tree, not from the test's copy.
std::string Shipped(const std::string& name) { return Read(fs::path(ZORV_SOURCE_DIR) / "package/data" / name); }

// Starts each test with the three states a table can be in: ZORVIDEx_msg.xml changed,
// ZORVIDEx_Config.xml missing, and the other tables identical to the shipped ones. The commands
// work on copies, so a restore does not write to the source tree.
class CmdTables : public ::testing::Test {
protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(fs::path(ZORV_SOURCE_DIR) / "package/data"))
      if (entry.path().extension() == ".xml") fs::copy_file(entry.path(), fDir / entry.path().filename());
    // The user translated the texts and lost the settings.
    Write(fDir / "ZORVIDEx_msg.xml", "<translated/>");
    fs::remove(fDir / "ZORVIDEx_Config.xml");
  }
  // With an empty list only the command and the folder are passed, which makes it list the tables.
  CommandRun Tables(std::vector<std::string> args) {
    args.insert(args.begin(), {"tables", "--tables", fDir.string()});
    return Zorv(args);
  }
  zorv_test::TempFolder fFolder{"zorv-tables"};
  // Needs fFolder to be initialised first, so it must stay declared after it.
  fs::path fDir = fFolder.Path();
};

TEST_F(CmdTables, ListSaysOfEachTableWhetherItIsAsShipped) {
  CommandRun run = Tables({});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_NE(run.Out.find("  ZORVIDEx_msg.xml\tchanged\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  ZORVIDEx_Config.xml\tmissing\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  ZORVIDEx_Nom.xml\tas shipped\n"), std::string::npos) << run.Out;
}

TEST_F(CmdTables, RestorePutsTheShippedTableBackAndKeepsTheUsersCopy) {
  // Three spellings of one table: without prefix and extension, with the prefix in another letter
  // case, and the full file name.
  for (const std::string name : {"msg", "zorvidex_MSG", "ZORVIDEx_msg.xml"}) {
    // The previous round put the shipped table back, so it has to be changed again for this round
    // to have something to restore and back up.
    Write(fDir / "ZORVIDEx_msg.xml", "<translated/>");
    CommandRun run = Tables({"restore", name});
    EXPECT_EQ(run.Code, 0) << name << ": " << run.Err;
    EXPECT_EQ(Read(fDir / "ZORVIDEx_msg.xml"), Shipped("ZORVIDEx_msg.xml")) << name;
    EXPECT_EQ(Read(fDir / "ZORVIDEx_msg.xml.bak"), "<translated/>") << name;
  }
  EXPECT_FALSE(fs::exists(fDir / "ZORVIDEx_Config.xml"));  // only the one named
}

TEST_F(CmdTables, RestoreWithoutANameRestoresEveryTableThatDiffers) {
  CommandRun run = Tables({"restore"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // Walks the shipped tables and not the test folder, so that one still missing there is noticed.
  for (const auto& entry : fs::directory_iterator(fs::path(ZORV_SOURCE_DIR) / "package/data")) {
    if (entry.path().extension() == ".xml") {
      EXPECT_EQ(Read(fDir / entry.path().filename()), Read(entry.path())) << entry.path().filename();
    }
  }
  // A backup is made only where a differing file was replaced: the settings had no file, and
  // ZORVIDEx_Nom.xml was already identical.
  EXPECT_FALSE(fs::exists(fDir / "ZORVIDEx_Config.xml.bak"));  // nothing of the user's to keep
  EXPECT_FALSE(fs::exists(fDir / "ZORVIDEx_Nom.xml.bak"));
  EXPECT_NE(run.Out.find("ZORVIDEx_Nom.xml: as shipped already"), std::string::npos) << run.Out;
}

TEST_F(CmdTables, AnUnknownTableOrFolderIsAnError) {
  CommandRun unknown = Tables({"restore", "Settings"});
  EXPECT_EQ(unknown.Code, 2);
  EXPECT_NE(unknown.Err.find("no shipped table Settings (the tables: "), std::string::npos) << unknown.Err;
  // The changed table is still in place, so an unknown name must not be taken as no name, which
  // would restore everything.
  EXPECT_EQ(Read(fDir / "ZORVIDEx_msg.xml"), "<translated/>");
  // Bypasses Tables, which would pass the fixture's own folder.
  CommandRun folder = Zorv({"tables", "--tables", (fDir / "nowhere").string(), "restore"});
  EXPECT_EQ(folder.Code, 2);
  EXPECT_NE(folder.Err.find("nowhere: no such folder"), std::string::npos) << folder.Err;
}

}  // namespace
