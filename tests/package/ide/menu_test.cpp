// The "&ZORV" menu: built on the start-up timer's tick from the resource holder form,
// with the shipped string table's captions and hints, the holder's images and the
// settings' shortcuts; its commands run what the dialog units hooked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "headless/gestures.h"
#include "headless/headless.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "tests/support/dataset_helpers.h"
#include "toolsapi/toolsapi.h"
#include "vcl/imglist.h"
#include "vcl/menus.h"
#include "tests/support/menu_ide.h"

using namespace zdb_test;
using ::testing::ElementsAre;

namespace {

// Builds the one-row settings table. The parameters follow the order of the add calls below, and
// being all plain integers they are easy to swap unnoticed.
std::string ConfigTable(int beforeCompile, int closeKey, int namingKey, int configKey, int resourceKey,
                        int snippetKey) {
  const std::string fields =
      "<FIELD attrname=\"ST_BEFORE_COMPILE\" fieldtype=\"i4\"/><FIELD attrname=\"NR_ATALHO_CLS_DTS\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_NOMEN\" fieldtype=\"i4\"/><FIELD attrname=\"NR_ATALHO_CONFIG\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_RESOURCE\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_CODE_SNIPPET\" fieldtype=\"i4\"/>";
  // A negative value leaves the field empty (no attribute).
  std::string row = "<ROW";
  // Zero is still written as "0", so a test can tell an empty field (-1) from one that holds no
  // shortcut (0).
  auto add = [&row](const char* field, int n) {
    if (n >= 0) row += std::string(" ") + field + "=\"" + std::to_string(n) + "\"";
  };
  add("ST_BEFORE_COMPILE", beforeCompile);
  add("NR_ATALHO_CLS_DTS", closeKey);
  add("NR_ATALHO_NOMEN", namingKey);
  add("NR_ATALHO_CONFIG", configKey);
  add("NR_ATALHO_RESOURCE", resourceKey);
  add("NR_ATALHO_CODE_SNIPPET", snippetKey);
  return MakePacket(fields, row + "/>");
}

// The item of a command's row, once the menu is built.
TMenuItem* ItemOf(const TZORVMenuCommand& command) { return v_Inst_ZORVIDEx->*command.Field; }

// The shipped string table in a package directory of the test's own.
class MenuTest : public TableFileTest {
protected:
  void SetUp() override {
    TableFileTest::SetUp();
    std::filesystem::copy_file(std::string(ZORV_SOURCE_DIR) + "/package/data/ZORVIDEx_msg.xml",
                               Path("ZORVIDEx_msg.xml"));
    WriteFile("ZORVIDEx_Config.xml", ConfigTable(1, 24644, 24654, 16463, 16464, 49235));
    v_Diretorio_Package = fDir;
    v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
    // The commands the package's dialog units hooked are set aside: each test hooks
    // what it needs, and they are put back after it.
    for (size_t i = 0; i < ZORV_COMMAND_COUNT; ++i) {
      fHooked[i] = FN_Hooked_Command(ZORV_MENU_COMMANDS[i].Command);
      PR_Hook_Command(ZORV_MENU_COMMANDS[i].Command, nullptr);
    }
  }
  void TearDown() override {
    if (v_Inst_ZORVIDEx) v_Inst_ZORVIDEx->RemoveMenuItems();
    FreeAndNil(v_Inst_ZORVIDEx);
    FN_Destroi_Objeto(F_ZORV_Resource);
    BorlandIDEServices.reset();
    v_Resource_Strings.Clear();
    v_Diretorio_Package.clear();
    for (size_t i = 0; i < ZORV_COMMAND_COUNT; ++i) PR_Hook_Command(ZORV_MENU_COMMANDS[i].Command, fHooked[i]);
    TableFileTest::TearDown();
  }
  // An IDE whose main menu has that many top-level items; the timer started and one
  // second passed.
  TMainMenu* Build(int topItems = 11) {
    fIde = new zorv_test::TMenuOnlyIDE(topItems);
    BorlandIDEServices = IPtr<IInterface>(static_cast<INTAServices*>(fIde));
    v_Inst_ZORVIDEx->StartTimer();
    fWidgets.Advance(1000);
    return fIde->GetMainMenu();
  }
  TMenuItem* Top() const { return v_Inst_ZORVIDEx->FMenuTop; }
  std::vector<std::string> Captions(TMenuItem* parent) const {
    std::vector<std::string> captions;
    for (int i = 0; i < parent->Count(); ++i) captions.push_back(parent->Items(i)->Caption());
    return captions;
  }

  TZORVCommandRun fHooked[ZORV_COMMAND_COUNT] = {};
  THeadlessWidgetSet fWidgets;
  zorv_test::TMenuOnlyIDE* fIde = nullptr;
};

// The expected index is the number of items before the build minus three: 11 gives 8, 4 gives 1
// and 3 gives 0, where the new menu becomes the first.
struct InsertCase {
  int topItems;
  int expectedIndex;
};

class MenuInsertion : public MenuTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(MenuInsertion, ZorvStandsBeforeTheLastThreeMenus) {
  TMainMenu* menu = Build(GetParam().topItems);
  ASSERT_TRUE(v_Inst_ZORVIDEx->FMenuBuilt);
  // Exactly one top-level item is added, whatever the menu held before.
  ASSERT_EQ(menu->Items()->Count(), GetParam().topItems + 1);
  EXPECT_EQ(menu->Items()->Items(GetParam().expectedIndex)->Caption(), "&ZORV");
  EXPECT_EQ(menu->Items()->Items(GetParam().expectedIndex), Top());
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuInsertion, ::testing::Values(InsertCase{11, 8}, InsertCase{3, 0}, InsertCase{4, 1}));

// The one place that names the commands: the menu shows these five, in this order, with
// these images of il_Menu, and only the first three take a shortcut from the settings.
TEST(MenuCommands, TheFiveCommandsTheirNamesImagesAndShortCutFields) {
  struct Expected {
    TZORVCommand Command;
    const char* Name;
    int Image;
    TIntegerField* TF_ZORV_Resource::*ShortCut;
  };
  const Expected expected[] = {
      {TZORVCommand::CloseDataSets, "FMenuZORVCloseDataSets", 0, &TF_ZORV_Resource::cds_ConfigNR_ATALHO_CLS_DTS},
      {TZORVCommand::RenameComps, "FMenuZORVRenameComps", 1, &TF_ZORV_Resource::cds_ConfigNR_ATALHO_NOMEN},
      {TZORVCommand::CodeSnippets, "FMenuZORVCodeSnippets", 1, &TF_ZORV_Resource::cds_ConfigNR_ATALHO_CODE_SNIPPET},
      {TZORVCommand::Config, "FMenuZORVConfig", 2, nullptr},
      {TZORVCommand::ResourceString, "FMenuZORVResourceString", 3, nullptr},
  };
  ASSERT_EQ(ZORV_COMMAND_COUNT, std::size(expected));
  for (size_t i = 0; i < ZORV_COMMAND_COUNT; ++i) {
    EXPECT_EQ(ZORV_MENU_COMMANDS[i].Command, expected[i].Command) << i;
    EXPECT_STREQ(ZORV_MENU_COMMANDS[i].ComponentName, expected[i].Name);
    EXPECT_EQ(ZORV_MENU_COMMANDS[i].ImageIndex, expected[i].Image) << expected[i].Name;
    EXPECT_EQ(ZORV_MENU_COMMANDS[i].ShortCut, expected[i].ShortCut) << expected[i].Name;
  }
  EXPECT_EQ(&FN_Menu_Command(TZORVCommand::Config), &ZORV_MENU_COMMANDS[3]);
  // A value no row stands for is refused, never read past the table.
  EXPECT_THROW(FN_Menu_Command(static_cast<TZORVCommand>(ZORV_COMMAND_COUNT)), EListError);
  EXPECT_THROW(PR_Hook_Command(static_cast<TZORVCommand>(-1), nullptr), EListError);
}

TEST_F(MenuTest, EachRowsItemInOrderWithTheShippedTextsAndTheHolderImages) {
  Build();
  ASSERT_EQ(Top()->Count(), static_cast<int>(ZORV_COMMAND_COUNT));
  EXPECT_THAT(Captions(Top()), ElementsAre("Fechar DataSets", "Padronizar Nomenclatura", "Code Snippets",
                                           "Configura\xC3\xA7\xC3\xB5" "es", "Editor de Resources"));
  for (size_t i = 0; i < ZORV_COMMAND_COUNT; ++i) {
    const TZORVMenuCommand& command = ZORV_MENU_COMMANDS[i];
    EXPECT_EQ(Top()->Items(static_cast<int>(i)), ItemOf(command));
    EXPECT_EQ(ItemOf(command)->Name(), command.ComponentName);
    EXPECT_EQ(ItemOf(command)->Owner(), Top());
    EXPECT_FALSE(ItemOf(command)->Hint().empty()) << command.ComponentName;
  }
  // The rows' images of il_Menu, copied while the holder existed; it is gone now.
  EXPECT_EQ(F_ZORV_Resource, nullptr);
  Application->CreateForm(F_ZORV_Resource);
  ASSERT_EQ(F_ZORV_Resource->il_Menu->Count(), 4);
  for (const TZORVMenuCommand& command : ZORV_MENU_COMMANDS) {
    TBitmap expected;
    ASSERT_TRUE(F_ZORV_Resource->il_Menu->GetBitmap(command.ImageIndex, &expected));
    EXPECT_EQ(ItemOf(command)->Bitmap()->Width(), 16);
    EXPECT_EQ(ItemOf(command)->Bitmap()->Height(), 16);
    EXPECT_EQ(ItemOf(command)->Bitmap()->Pixels(), expected.Pixels()) << command.ComponentName;
  }
  // Four images of their own: no two alike.
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) {
      TBitmap x, y;
      F_ZORV_Resource->il_Menu->GetBitmap(a, &x);
      F_ZORV_Resource->il_Menu->GetBitmap(b, &y);
      EXPECT_NE(x.Pixels(), y.Pixels()) << a << " " << b;
    }
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

// Taking the menu down empties every item field, and nothing of the package stays in
// the IDE's menu.
TEST_F(MenuTest, RemovingTheMenuEmptiesEveryItemField) {
  TMainMenu* menu = Build();
  v_Inst_ZORVIDEx->RemoveMenuItems();
  for (const TZORVMenuCommand& command : ZORV_MENU_COMMANDS) EXPECT_EQ(ItemOf(command), nullptr) << command.ComponentName;
  EXPECT_EQ(Top(), nullptr);
  EXPECT_EQ(menu->Items()->Count(), 11);
}

TEST_F(MenuTest, OnlyTheThreeCommandsWithAShortCutFieldGetOne) {
  Build();
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCloseDataSets->ShortCut(), 24644);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuRenameComps->ShortCut(), 24654);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCodeSnippets->ShortCut(), 49235);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuConfig->ShortCut(), 0);  // NR_ATALHO_CONFIG is set, and not read
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuResourceString->ShortCut(), 0);
  EXPECT_FALSE(v_Inst_ZORVIDEx->FCloseBeforeCompile);  // ST_BEFORE_COMPILE 1: off
}

TEST_F(MenuTest, EmptyShortCutFieldsOrNoSettingsTableGiveNone) {
  // Replaces the file SetUp wrote. This works because the settings are read during the build and
  // not when the menu object is created.
  WriteFile("ZORVIDEx_Config.xml", ConfigTable(0, -1, 0, -1, -1, -1));
  Build();
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCloseDataSets->ShortCut(), 0);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCodeSnippets->ShortCut(), 0);
  // The setting is inverted: 0 in ST_BEFORE_COMPILE turns the automatic close on, and 1 turns it
  // off.
  EXPECT_TRUE(v_Inst_ZORVIDEx->FCloseBeforeCompile);
  // The first menu is taken down so that the same object can build again. The timer is started
  // directly, since calling Build would also replace the IDE and its main menu.
  v_Inst_ZORVIDEx->RemoveMenuItems();
  std::filesystem::remove(Path("ZORVIDEx_Config.xml"));
  v_Inst_ZORVIDEx->StartTimer();
  fWidgets.Advance(1000);
  ASSERT_TRUE(v_Inst_ZORVIDEx->FMenuBuilt);
  // This item has a shortcut in SetUp's table, so 0 shows that a missing file gives none, and does
  // so without a message.
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuRenameComps->ShortCut(), 0);
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

TEST_F(MenuTest, TheTimerTicksOnceAndTheMenuIsBuiltOnce) {
  TMainMenu* menu = Build();
  // The timer is gone after its first tick, so nothing is left to trigger a second build.
  EXPECT_EQ(v_Inst_ZORVIDEx->FTimer, nullptr);
  // Five more seconds would give a repeating timer several ticks; the count has to stay at 11 + 1
  // = 12.
  fWidgets.Advance(5000);
  EXPECT_EQ(menu->Items()->Count(), 12);
  int zorv = 0;
  // The comparison adds 1 for each match, so the sum counts the menus with that caption.
  for (int i = 0; i < menu->Items()->Count(); ++i) zorv += menu->Items()->Items(i)->Caption() == "&ZORV";
  EXPECT_EQ(zorv, 1);
  v_Inst_ZORVIDEx->RemoveMenuItems();
  EXPECT_EQ(menu->Items()->Count(), 11);
}

TEST_F(MenuTest, AHolderThatAlreadyExistsIsUsedAndFreedAfterTheBuild) {
  // The order matters: the holder takes its texts from the good file here, and only then is the
  // file broken. A build that made its own holder would meet the broken one.
  Application->CreateForm(F_ZORV_Resource);  // reads the shipped rows
  WriteFile("ZORVIDEx_msg.xml", "<DATAPACKET broken");
  Build();
  EXPECT_EQ(F_ZORV_Resource, nullptr);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCloseDataSets->Caption(), "Fechar DataSets");
  EXPECT_TRUE(fWidgets.MessageTexts().empty());  // the broken file was never read
}

TEST_F(MenuTest, WithoutAStringTableTheItemsAreThereWithoutTexts) {
  std::filesystem::remove(Path("ZORVIDEx_msg.xml"));
  Build();
  ASSERT_EQ(Top()->Count(), static_cast<int>(ZORV_COMMAND_COUNT));
  EXPECT_EQ(Captions(Top()), std::vector<std::string>(ZORV_COMMAND_COUNT, ""));
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuConfig->Name(), "FMenuZORVConfig");
}

// ---- The commands --------------------------------------------------------------------

std::vector<std::string> gRuns;

TEST_F(MenuTest, ACommandNobodyHookedDoesNothingAndSaysNothing) {
  // The dialog units that have joined the package hooked theirs at load.
  for (const TZORVMenuCommand& command : ZORV_MENU_COMMANDS) PR_Hook_Command(command.Command, nullptr);
  Build();
  for (int i = 0; i < Top()->Count(); ++i) gesture::ClickMenu(Top()->Items(i));
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
  EXPECT_TRUE(fWidgets.ModalLog().empty());
  EXPECT_TRUE(fWidgets.Exceptions().empty());
}

TEST_F(MenuTest, EachItemRunsTheCommandItsDialogUnitHooked) {
  gRuns.clear();
  PR_Hook_Command(TZORVCommand::RenameComps, [](TObject*) { gRuns.push_back("naming"); });
  PR_Hook_Command(TZORVCommand::CodeSnippets, [](TObject*) { gRuns.push_back("snippets"); });
  PR_Hook_Command(TZORVCommand::Config, [](TObject*) { gRuns.push_back("settings"); });
  PR_Hook_Command(TZORVCommand::ResourceString, [](TObject*) { gRuns.push_back("strings"); });
  PR_Hook_Command(TZORVCommand::CloseDataSets,
                  [](TObject* sender) { gRuns.push_back(sender ? "close from the menu" : "close before compile"); });
  TMainMenu* menu = Build();
  for (int i = Top()->Count() - 1; i >= 0; --i) gesture::ClickMenu(Top()->Items(i));
  EXPECT_THAT(gRuns, ElementsAre("strings", "settings", "snippets", "naming", "close from the menu"));
  // A shortcut reaches its item.
  gRuns.clear();
  gesture::PressShortCut(menu, 49235);
  EXPECT_THAT(gRuns, ElementsAre("snippets"));
}

TEST_F(MenuTest, TheAutomaticCloseRunsOnlyWhileTheSettingIsOn) {
  gRuns.clear();
  PR_Hook_Command(TZORVCommand::CloseDataSets,
                  [](TObject* sender) { gRuns.push_back(sender ? "menu" : "automatic"); });
  Build();  // the settings say off
  // A null sender marks the automatic call. With the setting off the handler returns without
  // running the hook.
  v_Inst_ZORVIDEx->PR_OnClick_Close_DataSets(nullptr);
  EXPECT_TRUE(gRuns.empty());
  gesture::ClickMenu(v_Inst_ZORVIDEx->FMenuCloseDataSets);  // the menu works either way
  // The field is set directly, which shows that the handler looks at it on each call and needs no
  // rebuild.
  v_Inst_ZORVIDEx->FCloseBeforeCompile = true;
  v_Inst_ZORVIDEx->PR_OnClick_Close_DataSets(nullptr);
  EXPECT_THAT(gRuns, ElementsAre("menu", "automatic"));
}

}  // namespace
