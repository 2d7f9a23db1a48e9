// The string table tools on an installed package: zorv strings harvest over every
// dialog, and the shipped English translation imported, then seen in the menu and the
// dialogs at the next start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "headless/gestures.h"
#include "host/commands/cli.h"
#include "host/ide/string_catalogue.h"
#include "rtl/files.h"
#include "rtl/typinfo.h"
#include "tests/support/ide_fixture.h"
#include "vcl/forms.h"
#include "tests/support/zorv_command.h"
#include "tests/support/packet_text.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using zorv_test::IDEScope;
using zorv_test::RegistryScope;

using zorv_test::CommandRun;
using zorv_test::Zorv;

// The built package and its shipped tables installed in a folder of the test's own,
// the one known package of the registry.
class InstalledPackage : public ::testing::Test {
protected:
  InstalledPackage()
      : fDir(::testing::TempDir() + "zorv_installed_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()),
        fRegistry(::testing::UnitTest::GetInstance()->current_test_info()->name(), RegistryText(fDir)) {
    Install(fDir);
  }
  ~InstalledPackage() override { std::filesystem::remove_all(fDir); }
  // Copies the built package and its shipped tables into dir, afresh.
  static void Install(const std::string& dir) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& entry : std::filesystem::directory_iterator(ZORV_OUTPUT_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name == "ZORVIDEx_1.bpl" || (name.rfind("ZORVIDEx_", 0) == 0 && entry.path().extension() == ".xml"))
        std::filesystem::copy_file(entry.path(), dir + "/" + name);
    }
  }
  static std::string RegistryText(const std::string& dir) {
    return "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\6.0\\Known Packages]\r\n\"" + dir +
           "/ZORVIDEx_1.bpl\"=\"ZORVIDExperts 1.2\"\r\n";
  }
  std::string Table() const { return fDir + "/ZORVIDEx_msg.xml"; }

  std::string fDir;
  RegistryScope fRegistry;
};

// The shipped string table holds every text each dialog of the package shows: a dialog
// whose rows are missing shows here with the rows to add to package/data/ZORVIDEx_msg.xml.
TEST_F(InstalledPackage, AHarvestOnAFreshInstallAddsNothingAndRewritesNothing) {
  const std::string before = ReadFileBytes(Table());
  CommandRun run = Zorv({"strings", "harvest"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("into " + Table() + ": 0 texts added, 0 changed"));
  if (ReadFileBytes(Table()) == before) return;
  std::set<std::string> shipped;
  for (const zorv::TStringRow& row : zorv::ReadStringRows(before, "shipped"))
    shipped.insert(row.Form + "|" + row.Key + "|" + row.Text);
  for (const zorv::TStringRow& row : zorv::ReadStringRows(ReadFileBytes(Table()), Table()))
    if (!shipped.count(row.Form + "|" + row.Key + "|" + row.Text))
      ADD_FAILURE() << "the shipped string table lacks <ROW NM_FORM=\"" << row.Form << "\" NM_COMPONENTE=\"" << row.Key
                    << "\" TX_REFERENTE=\"" << row.Text << "\"/>";
}

TEST_F(InstalledPackage, AHarvestFillsATableThatLacksTheDialogsTexts) {
  WriteFileAtomically(Table(),
                      zdb_test::MakePacket("<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
                                           "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
                                           "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>",
                                           "<ROW NM_FORM=\"\" NM_COMPONENTE=\"bbtn_Ok.Caption\" TX_REFERENTE=\"OK\"/>"));
  CommandRun first = Zorv({"strings", "harvest"});
  EXPECT_EQ(first.Code, 0) << first.Err;
  EXPECT_THAT(first.Out, Not(HasSubstr(": 0 texts added")));
  EXPECT_THAT(ReadFileBytes(Table()), HasSubstr("NM_FORM=\"F_ZORV_Config\" NM_COMPONENTE=\"gb_fundo.Caption\""));
  CommandRun second = Zorv({"strings", "harvest"});
  EXPECT_THAT(second.Out, HasSubstr(": 0 texts added, 0 changed"));
}

// A harvest whose table cannot be written writes nothing and fails as a file does (2); it
// said "Harvested 7 dialogs ...: 0 texts added" before.
TEST_F(InstalledPackage, AHarvestIntoATableThatCannotBeWrittenFailsWithTwo) {
  const std::string empty =
      "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
      "<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
      "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
      "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/></FIELDS><PARAMS/>"
      "</METADATA><ROWDATA></ROWDATA></DATAPACKET>";
  WriteFileAtomically(Table(), empty);
  std::filesystem::permissions(Table(), std::filesystem::perms::owner_read);
  CommandRun run = Zorv({"strings", "harvest"});
  std::filesystem::permissions(Table(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(run.Code, 2) << run.Out << run.Err;
  EXPECT_THAT(run.Out, Not(HasSubstr("Harvested")));
  EXPECT_THAT(run.Err, HasSubstr("Cannot save " + Table() + ": it is read-only"));
  EXPECT_EQ(ReadFileBytes(Table()), empty);
}

// A copy of the package installed elsewhere, loaded in the same process after the first
// copy was unloaded, describes its own classes afresh: its dialogs read their forms.
TEST_F(InstalledPackage, ASecondCopyLoadedAfterTheFirstOneShowsEveryDialog) {
  CommandRun first = Zorv({"strings", "harvest"});
  EXPECT_EQ(first.Code, 0) << first.Err;
  const std::string other = fDir + "_copy";
  Install(other);
  {
    RegistryScope otherCopy("second_copy", RegistryText(other));
    CommandRun second = Zorv({"strings", "harvest"});
    EXPECT_EQ(second.Code, 0) << second.Err;
    EXPECT_THAT(second.Out, HasSubstr("into " + other + "/ZORVIDEx_msg.xml: 0 texts added, 0 changed"));
  }
  std::filesystem::remove_all(other);
}

TEST_F(InstalledPackage, WithoutThePackageTheHarvestSaysSo) {
  // Stands in for the fixture's registry until the test ends; it is destroyed before the fixture,
  // so the two scopes unwind in order.
  RegistryScope none("no_packages", "REGEDIT4\r\n");
  CommandRun run = Zorv({"strings", "harvest"});
  EXPECT_EQ(run.Code, 2);
  EXPECT_THAT(run.Err, HasSubstr("ZORVIDEx_1.bpl is not among the known packages"));
}

// Imported, the English catalogue shows in the menu and in the dialogs at the next start.
TEST_F(InstalledPackage, TheEnglishTranslationImportedShowsAtTheNextStart) {
  CommandRun run = Zorv({"strings", "import", std::string(ZORV_SOURCE_DIR) + "/package/data/translations/en.po"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Err, "");

  IDEScope scope;
  zorv::TPackageLoader loader;
  loader.StartUp();
  scope.WidgetSet.Advance(1000);
  TMenuItem* zorvMenu = nullptr;
  TMenuItem* top = scope.Ide->GetMainMenu()->Items();
  for (int i = 0; i < top->Count(); ++i)
    if (top->Items(i)->Caption() == "&ZORV") zorvMenu = top->Items(i);
  ASSERT_NE(zorvMenu, nullptr);
  std::vector<std::string> captions;
  for (int i = 0; i < zorvMenu->Count(); ++i) captions.push_back(zorvMenu->Items(i)->Caption());
  EXPECT_THAT(captions, ::testing::ElementsAre("Close DataSets", "Naming Standard", "Code Snippets", "Settings",
                                               "String Table Editor"));

  std::vector<std::string> shown;
  auto look = [&](TCustomForm& form, const char* component) {
    shown.push_back(form.Caption() + " / " + GetStrProp(form.FindComponent(component), "Caption"));
    gesture::PressEsc(&form);
  };
  scope.WidgetSet.OnModal("F_ZORV_Config", [&](TCustomForm& form) { look(form, "gb_fundo"); });
  scope.WidgetSet.OnModal("F_ZORV_Resource_Editor", [&](TCustomForm& form) { look(form, "bbtn_Cancel"); });
  gesture::ClickMenu(zorvMenu->Items(3));
  gesture::ClickMenu(zorvMenu->Items(4));
  EXPECT_THAT(shown, ::testing::ElementsAre("Settings /  Menu Options ", "String Table Editor / Close"));
}

}  // namespace
