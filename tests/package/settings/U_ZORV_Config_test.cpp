// The settings dialog driven as a user drives it, over a settings table of the test's
// own: what it shows for each stored record, what OK stores, when each setting takes
// effect, and the warning about a shortcut used twice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "headless/gestures.h"
#include "headless/headless.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/settings/U_ZORV_Config.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "tests/support/dataset_helpers.h"
#include "toolsapi/toolsapi.h"
#include "vcl/menus.h"

using namespace zdb_test;
using ::testing::HasSubstr;

namespace {

const char* const kConfigFields =
    "<FIELD attrname=\"ST_BEFORE_COMPILE\" fieldtype=\"i4\"/><FIELD attrname=\"NR_ATALHO_CLS_DTS\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"NR_ATALHO_NOMEN\" fieldtype=\"i4\"/><FIELD attrname=\"NR_ATALHO_CONFIG\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"NR_ATALHO_RESOURCE\" fieldtype=\"i4\"/><FIELD attrname=\"NR_ATALHO_CODE_SNIPPET\" fieldtype=\"i4\"/>";

// The one settings record; an empty text leaves that field out (no value).
std::string ConfigRow(const std::string& beforeCompile, int closeKey, int namingKey, int snippetKey) {
  std::string row = "<ROW";
  if (!beforeCompile.empty()) row += " ST_BEFORE_COMPILE=\"" + beforeCompile + "\"";
  row += " NR_ATALHO_CLS_DTS=\"" + std::to_string(closeKey) + "\" NR_ATALHO_NOMEN=\"" + std::to_string(namingKey) +
         "\" NR_ATALHO_CONFIG=\"16463\" NR_ATALHO_RESOURCE=\"16464\" NR_ATALHO_CODE_SNIPPET=\"" +
         std::to_string(snippetKey) + "\"/>";
  return row;
}

constexpr int kCtrlShiftD = 0x6044, kCtrlShiftN = 0x604E, kCtrlAltS = 0xC053, kAltA = 0x8041, kF9 = 0x78;

// An IDE whose main menu has eleven menus, among them Run with its command Run (F9).
class TShortCutIDE : public TInterfacedObject, public INTAServices {
public:
  RTL_IMPLEMENT_IINTERFACE(TShortCutIDE, INTAServices)
  TShortCutIDE() : fMenu(new TMainMenu(nullptr)) {
    for (int i = 0; i < 10; ++i) {
      auto* item = new TMenuItem(fMenu);
      item->SetCaption("&M" + std::to_string(i));
      fMenu->Items()->Add(item);
    }
    auto* run = new TMenuItem(fMenu);
    run->SetCaption("&Run");
    fMenu->Items()->Insert(5, run);
    auto* command = new TMenuItem(fMenu);
    command->SetCaption("&Run");
    command->SetShortCut(kF9);
    run->Add(command);
  }
  ~TShortCutIDE() override { delete fMenu; }
  TMainMenu* GetMainMenu() override { return fMenu; }

private:
  TMainMenu* fMenu;
};

class ConfigDialog : public TableFileTest {
protected:
  void SetUp() override {
    TableFileTest::SetUp();
    WriteFile("ZORVIDEx_msg.xml", ReadSource("package/data/ZORVIDEx_msg.xml"));
    v_Diretorio_Package = fDir;
    v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
  }
  void TearDown() override {
    if (v_Inst_ZORVIDEx) v_Inst_ZORVIDEx->RemoveMenuItems();
    FN_Destroi_Objeto(F_ZORV_Config);
    FreeAndNil(v_Inst_ZORVIDEx);
    BorlandIDEServices.reset();
    v_Resource_Strings.Clear();
    v_Diretorio_Package.clear();
    TableFileTest::TearDown();
  }
  static std::string ReadSource(const std::string& path) {
    std::ifstream in(std::string(ZORV_SOURCE_DIR) + "/" + path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void WriteConfig(const std::string& rows) { WriteFile("ZORVIDEx_Config.xml", MakePacket(kConfigFields, rows)); }
  // The string table as the menu build leaves it in memory.
  void LoadStrings() {
    Application->CreateForm(F_ZORV_Resource);
    FN_Destroi_Objeto(F_ZORV_Resource);
  }
  // The settings command run from its menu handler; the user acts on the shown dialog.
  void RunDialog(const std::function<void(TF_ZORV_Config&)>& user) {
    fWidgets.OnModal("F_ZORV_Config", [&](TCustomForm& form) { user(static_cast<TF_ZORV_Config&>(form)); });
    v_Inst_ZORVIDEx->PR_OnClick_Config(nullptr);
  }
  // The stored record as text, field by field.
  std::string Stored() const {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* table = new TClientDataSet(owner.get());
    table->SetFileName(Path("ZORVIDEx_Config.xml"));
    table->Open();
    std::string text = std::to_string(table->RecordCount()) + " record(s):";
    for (const char* field : {"ST_BEFORE_COMPILE", "NR_ATALHO_CLS_DTS", "NR_ATALHO_NOMEN", "NR_ATALHO_CONFIG",
                              "NR_ATALHO_RESOURCE", "NR_ATALHO_CODE_SNIPPET"})
      text += " " + table->FieldByName(field)->AsString();
    return text;
  }

  THeadlessWidgetSet fWidgets;
};

struct StoredCase {
  const char* name;
  std::string beforeCompile;  // as stored; empty: no value
  bool ticked;                // shown
  std::string storedByOk;     // ST_BEFORE_COMPILE after OK with nothing changed
};

class ConfigStoredValues : public ConfigDialog, public ::testing::WithParamInterface<StoredCase> {};

// OK with nothing changed rewrites the four fields with the values shown; the two
// shortcuts the dialog does not show stay as stored.
TEST_P(ConfigStoredValues, ShownThenStoredByOkWithNothingChanged) {
  const StoredCase& c = GetParam();
  WriteConfig(ConfigRow(c.beforeCompile, kCtrlShiftD, kCtrlShiftN, kCtrlAltS));
  RunDialog([&](TF_ZORV_Config& f) {
    EXPECT_EQ(f.chk_before_compile->Checked(), c.ticked);
    EXPECT_EQ(f.hk_close_datasets->HotKey(), kCtrlShiftD);
    EXPECT_EQ(f.hk_Padronizar_Nom->HotKey(), kCtrlShiftN);
    EXPECT_EQ(f.hk_code_snippet->HotKey(), kCtrlAltS);
    gesture::Click(f.bbtn_Ok);
  });
  EXPECT_EQ(Stored(), "1 record(s): " + c.storedByOk + " 24644 24654 16463 16464 49235");
  EXPECT_EQ(v_Inst_ZORVIDEx->FCloseBeforeCompile, c.ticked);
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Config, ConfigStoredValues,
                         ::testing::Values(StoredCase{"Zero", "0", true, "0"}, StoredCase{"One", "1", false, "1"},
                                           StoredCase{"Two", "2", false, "1"},
                                           StoredCase{"MinusOne", "-1", false, "1"},
                                           StoredCase{"NoValue", "", true, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigDialog, AnEmptyTableShowsTheBoxTickedAndNoKeysAndOkAppendsTheRecord) {
  WriteConfig("");
  RunDialog([](TF_ZORV_Config& f) {
    EXPECT_TRUE(f.chk_before_compile->Checked());
    for (THotKey* key : {f.hk_close_datasets, f.hk_Padronizar_Nom, f.hk_code_snippet}) EXPECT_EQ(key->HotKey(), 0);
    gesture::Click(f.bbtn_Ok);
  });
  EXPECT_EQ(Stored(), "1 record(s): 0 0 0   0");
}

TEST_F(ConfigDialog, TheFormAsDesignedWithItsTextsFromTheStringTable) {
  WriteConfig(ConfigRow("0", 0, 0, 0));
  LoadStrings();
  Application->CreateForm(F_ZORV_Config);
  TF_ZORV_Config* f = F_ZORV_Config;
  // Before the show step: the form file's defaults, each hot key at Alt+A.
  for (THotKey* key : {f->hk_close_datasets, f->hk_Padronizar_Nom, f->hk_code_snippet}) {
    EXPECT_EQ(key->HotKey(), kAltA);
    EXPECT_EQ(key->InvalidKeys(), unsigned(hcNone | hcShift));
  }
  EXPECT_EQ(f->sbx_teclas_atalho->Parent(), f->gb_fundo);
  EXPECT_EQ(f->gb_fundo->Parent(), f->pnl_Back);
  TGroupBox* groups[] = {f->gb_fechar_datasets, f->gb_padronizar_nomes, f->gb_code_snippet};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(groups[i]->Parent(), f->sbx_teclas_atalho);
    EXPECT_EQ(groups[i]->Align(), alTop);
    if (i > 0) {
      EXPECT_GE(groups[i]->Top(), groups[i - 1]->Top() + groups[i - 1]->Height());
    }
  }
  EXPECT_EQ(f->chk_before_compile->Caption(), "");
  EXPECT_GT(f->lbl_before_compile->Left(), f->chk_before_compile->Left());
  fWidgets.OnModal("F_ZORV_Config", [](TCustomForm& form) {
    auto& shown = static_cast<TF_ZORV_Config&>(form);
    EXPECT_EQ(shown.Caption(), "Configura\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(shown.gb_fundo->Caption(), " Op\xC3\xA7\xC3\xB5" "es dos Menus ");
    EXPECT_EQ(shown.lbl_before_compile->Caption(), "Executar automaticamente antes de compilar o projeto");
    EXPECT_EQ(shown.bbtn_Cancel->Caption(), "Cancelar");
    for (THotKey* key : {shown.hk_close_datasets, shown.hk_Padronizar_Nom, shown.hk_code_snippet})
      EXPECT_EQ(key->HotKey(), 0) << "a stored 0 shows as no key";
    // The label is the box's text: clicking it ticks the box.
    gesture::Click(shown.lbl_before_compile);
    EXPECT_FALSE(shown.chk_before_compile->Checked());
    // A key alone, or with Shift alone, is taken with Alt.
    gesture::PressHotKey(shown.hk_close_datasets, 'K', 0);
    gesture::PressHotKey(shown.hk_Padronizar_Nom, 'K', ssShift);
    gesture::PressHotKey(shown.hk_code_snippet, 'K', ssCtrl);
    EXPECT_EQ(shown.hk_close_datasets->HotKey(), 0x804B);
    EXPECT_EQ(shown.hk_Padronizar_Nom->HotKey(), 0x804B);
    EXPECT_EQ(shown.hk_code_snippet->HotKey(), 0x404B);
    gesture::PressEsc(&shown);
  });
  F_ZORV_Config->ShowModal();
}

TEST_F(ConfigDialog, CancelStoresNothingAndLeavesTheAutomaticCloseAsItWas) {
  WriteConfig(ConfigRow("0", kCtrlShiftD, kCtrlShiftN, kCtrlAltS));
  const std::string before = ReadFile("ZORVIDEx_Config.xml");
  v_Inst_ZORVIDEx->FCloseBeforeCompile = true;
  RunDialog([](TF_ZORV_Config& f) {
    gesture::Tick(f.chk_before_compile, false);
    gesture::PressHotKey(f.hk_close_datasets, 'Q', ssCtrl);
    gesture::Click(f.bbtn_Cancel);
  });
  EXPECT_EQ(ReadFile("ZORVIDEx_Config.xml"), before);
  EXPECT_TRUE(v_Inst_ZORVIDEx->FCloseBeforeCompile);
}

// Two commands may share a shortcut, and one may take a key of the IDE's own menu: the
// user is told once, naming each clash, and the shortcuts are stored as given.
TEST_F(ConfigDialog, ASharedShortcutIsStoredAfterOneWarningNamingEveryClash) {
  WriteConfig(ConfigRow("0", kCtrlShiftD, kCtrlShiftN, kCtrlAltS));
  LoadStrings();
  BorlandIDEServices = IPtr<IInterface>(static_cast<INTAServices*>(new TShortCutIDE));
  RunDialog([](TF_ZORV_Config& f) {
    gesture::PressHotKey(f.hk_Padronizar_Nom, 'D', ssCtrl | ssShift);
    gesture::PressHotKey(f.hk_code_snippet, 0x78, 0);  // a key alone: Alt+F9
    EXPECT_EQ(f.hk_code_snippet->HotKey(), 0x8078);
    f.hk_code_snippet->SetHotKey(kF9);
    gesture::Click(f.bbtn_Ok);
  });
  const std::vector<std::string> messages = fWidgets.MessageTexts();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("Shift+Ctrl+D: Fechar DataSets e Padronizar Nomenclatura"));
  EXPECT_THAT(messages[0], HasSubstr("F9: Code Snippets e Run > Run"));
  EXPECT_EQ(Stored(), "1 record(s): 0 24644 24644 16463 16464 120");
}

TEST_F(ConfigDialog, TheShortcutsOfTheOpenMenuAndTheCommandsOwnKeysAreNoClash) {
  WriteConfig(ConfigRow("0", kCtrlShiftD, kCtrlShiftN, 0));
  BorlandIDEServices = IPtr<IInterface>(static_cast<INTAServices*>(new TShortCutIDE));
  RunDialog([](TF_ZORV_Config& f) { gesture::Click(f.bbtn_Ok); });
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

// The automatic close follows OK at once; the menu takes new shortcuts when it is built
// again (the next start), and reads the automatic close from the file then too.
TEST_F(ConfigDialog, FromTheMenuTheAutomaticCloseChangesAtOnceAndShortcutsAtTheNextLoad) {
  WriteConfig(ConfigRow("0", kCtrlShiftD, kCtrlShiftN, kCtrlAltS));
  BorlandIDEServices = IPtr<IInterface>(static_cast<INTAServices*>(new TShortCutIDE));
  v_Inst_ZORVIDEx->StartTimer();
  fWidgets.Advance(1000);
  ASSERT_TRUE(v_Inst_ZORVIDEx->FMenuBuilt);
  EXPECT_TRUE(v_Inst_ZORVIDEx->FCloseBeforeCompile);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCloseDataSets->ShortCut(), kCtrlShiftD);
  fWidgets.OnModal("F_ZORV_Config", [](TCustomForm& form) {
    auto& f = static_cast<TF_ZORV_Config&>(form);
    gesture::Tick(f.chk_before_compile, false);
    gesture::PressHotKey(f.hk_close_datasets, 'Q', ssCtrl);
    gesture::Click(f.bbtn_Ok);
  });
  gesture::ClickMenu(v_Inst_ZORVIDEx->FMenuConfig);
  EXPECT_EQ(F_ZORV_Config, nullptr);
  EXPECT_FALSE(v_Inst_ZORVIDEx->FCloseBeforeCompile);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCloseDataSets->ShortCut(), kCtrlShiftD);

  v_Inst_ZORVIDEx->RemoveMenuItems();
  v_Inst_ZORVIDEx->FCloseBeforeCompile = true;
  v_Inst_ZORVIDEx->StartTimer();
  fWidgets.Advance(1000);
  EXPECT_EQ(v_Inst_ZORVIDEx->FMenuCloseDataSets->ShortCut(), 0x4051);
  EXPECT_FALSE(v_Inst_ZORVIDEx->FCloseBeforeCompile);
}

TEST_F(ConfigDialog, WithoutASettingsFileTheDialogSaysWhereItLookedAndOffersOnlyCancel) {
  RunDialog([](TF_ZORV_Config& f) {
    EXPECT_FALSE(f.bbtn_Ok->Enabled());
    gesture::Click(f.bbtn_Cancel);
  });
  const std::vector<std::string> messages = fWidgets.MessageTexts();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr(Path("ZORVIDEx_Config.xml")));
  EXPECT_FALSE(std::filesystem::exists(Path("ZORVIDEx_Config.xml")));
}

}  // namespace
