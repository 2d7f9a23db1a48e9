// The criteria controls of the search dialogs (check boxes paired with their criteria by
// Tag) and the general routines of the shared unit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "db/dbctrls.h"
#include "headless/gestures.h"
#include "headless/headless.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "rtl/registry.h"
#include "tests/support/dataset_helpers.h"
#include "toolsapi/toolsapi.h"
#include "vcl/extctrls.h"
#include "vcl/mask.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

using namespace zdb_test;
using ::testing::ElementsAre;

namespace {

// A search dialog's criteria: a content panel first (as on every dialog), then the
// controls and boxes of two pairs (Tag 1 and Tag 2) and one control outside them.
class CriteriaTest : public TableFileTest {
protected:
  // Builds the form in code. The order of the Make calls is part of the setup, because the
  // routines under test walk the form's components in the order of creation.
  void SetUp() override {
    TableFileTest::SetUp();
    fForm = New<TForm>(nullptr, CreateNewForm);
    fForm->SetName("F_ZORV_Find_CS");
    // Takes the first place in the component list, which the routines skip. Without it edt_Desc
    // would be the one left out.
    pnl_Back = Make<TPanel>("pnl_Back", 1);
    edt_Desc = Make<TEdit>("edt_Desc", 1);
    ckb_Desc = Make<TCheckBox>("ckb_Desc", 1);
    // The three combo boxes differ in where "E" stands: at index 1, at index 0, or not at all.
    // Clearing picks "E" if there is one, else the first item.
    cb_Logica = Make<TComboBox>("cb_Logica", 2);
    cb_Logica->Items()->Add("OU");
    cb_Logica->Items()->Add("E");
    cb_Inverso = Make<TComboBox>("cb_Inverso", 2);
    cb_Inverso->Items()->Add("E");
    cb_Inverso->Items()->Add("OU");
    cb_Sim = Make<TComboBox>("cb_Sim", 2);
    cb_Sim->Items()->Add("sim");
    cb_Sim->Items()->Add("n\xC3\xA3o");
    rg_Tipo = Make<TRadioGroup>("rg_Tipo", 2);
    rg_Tipo->Items()->Add("a");
    rg_Tipo->Items()->Add("b");
    me_Data = Make<TMaskEdit>("me_Data", 2);
    // This mask keeps its separators in the text, so an edit without a date does not read as an
    // empty string.
    me_Data->SetEditMask("!99/99/0000;1;_");
    // Has no OnClick handler, unlike the other two boxes, so a change of its state does not start
    // a clearing.
    ckb_Outro = Make<TCheckBox>("ckb_Outro", 2);
    ckb_Grupo = Make<TCheckBox>("ckb_Grupo", 2);
    edt_Livre = Make<TEdit>("edt_Livre", 0);
    // Typing goes from here to the boxes of the same Tag; the OnClick handlers below go the other
    // way, from a box to its criteria.
    edt_Desc->OnChange = [this](TObject* sender) { PR_Ativa_CKB_Auto(fForm, dynamic_cast<TComponent*>(sender)); };
    for (TCheckBox* box : {ckb_Desc, ckb_Grupo})
      box->OnClick = [this](TObject* sender) { PR_Limpa_Componentes(fForm, sender); };
  }
  // The form owns the controls and frees them with it, before the base fixture cleans up the
  // tables some of them are bound to.
  void TearDown() override {
    FreeAndNil(fForm);
    TableFileTest::TearDown();
  }
  // The form is both owner and parent: as owner it lists the control among its components and
  // frees it, as parent it shows it.
  template <class T>
  T* Make(const std::string& name, int tag) {
    T* control = new T(fForm);
    control->SetName(name);
    control->SetTag(tag);
    control->SetParent(fForm);
    return control;
  }
  // Every criterion of Tag 2 given a value, every box ticked.
  void FillAll() {
    // Each index differs from the one that clearing gives (1, 0, 0 and -1 in this order), so a
    // control that was skipped shows up in the checks.
    cb_Logica->SetItemIndex(0);
    cb_Inverso->SetItemIndex(1);
    cb_Sim->SetItemIndex(1);
    rg_Tipo->SetItemIndex(1);
    me_Data->SetText("01/02/2003");
    edt_Desc->SetText("texto");
    edt_Livre->SetText("livre");
    for (TCheckBox* box : {ckb_Desc, ckb_Outro, ckb_Grupo}) box->SetChecked(true);
  }

  THeadlessWidgetSet fWidgets;
  // Owns the controls below; their pointers are not to be used after TearDown.
  TForm* fForm = nullptr;
  TPanel* pnl_Back = nullptr;
  TEdit* edt_Desc = nullptr;
  TCheckBox* ckb_Desc = nullptr;
  TComboBox* cb_Logica = nullptr;
  TComboBox* cb_Inverso = nullptr;
  TComboBox* cb_Sim = nullptr;
  TRadioGroup* rg_Tipo = nullptr;
  TMaskEdit* me_Data = nullptr;
  TCheckBox* ckb_Outro = nullptr;
  TCheckBox* ckb_Grupo = nullptr;
  TEdit* edt_Livre = nullptr;
};

TEST_F(CriteriaTest, EachKindCountsAsFilledByItsOwnRule) {
  // A box without a handler is used, so that unticking it does not clear the criteria being tried.
  TCheckBox* box = ckb_Outro;
  // The box must end up as the result says, in both directions: a tick left from the previous
  // control is removed when the next one is empty.
  auto filled = [&](TComponent* control) {
    const bool result = FN_Ativa_CKB(box, control);
    EXPECT_EQ(box->Checked(), result);
    return result;
  };
  EXPECT_FALSE(filled(cb_Logica));
  cb_Logica->SetItemIndex(0);
  EXPECT_TRUE(filled(cb_Logica));
  EXPECT_FALSE(filled(rg_Tipo));
  rg_Tipo->SetItemIndex(0);
  EXPECT_TRUE(filled(rg_Tipo));
  edt_Desc->SetText(" \t ");
  EXPECT_FALSE(filled(edt_Desc));  // blanks and control characters only
  edt_Desc->SetText("  x ");
  EXPECT_TRUE(filled(edt_Desc));
  EXPECT_FALSE(filled(me_Data));  // the mask's empty text
  me_Data->SetText("01/02/2003");
  EXPECT_TRUE(filled(me_Data));
  auto* me_Livre = Make<TMaskEdit>("me_Livre", 3);
  me_Livre->SetText("   ");
  EXPECT_TRUE(filled(me_Livre));  // without a mask, blanks are text
  me_Livre->SetText("");
  EXPECT_FALSE(filled(me_Livre));
  EXPECT_FALSE(filled(pnl_Back));  // not a criteria kind
  EXPECT_FALSE(filled(nullptr));
  // The box may be null; the routine then only answers whether the control is filled.
  EXPECT_TRUE(FN_Ativa_CKB(nullptr, edt_Desc));
}

TEST_F(CriteriaTest, TypingTicksTheBoxesOfItsTagAndEmptyingUnticksThem) {
  // A box of Tag 0 next to edt_Livre, to show that 0 is an ordinary Tag for the automatic ticking.
  auto* ckb_Tag0 = Make<TCheckBox>("ckb_Tag0", 0);
  fForm->Show();
  gesture::TypeText(edt_Desc, "cursor");
  EXPECT_TRUE(ckb_Desc->Checked());
  EXPECT_FALSE(ckb_Grupo->Checked());
  gesture::TypeText(edt_Desc, "");
  EXPECT_FALSE(ckb_Desc->Checked());
  // Boxes of Tag 0 follow a control of Tag 0.
  ckb_Tag0->SetChecked(false);
  edt_Livre->SetText("x");
  // Called by hand because edt_Livre has no OnChange handler.
  PR_Ativa_CKB_Auto(fForm, edt_Livre);
  EXPECT_TRUE(ckb_Tag0->Checked());
  // A form not shown is left alone.
  fForm->Hide();
  // The change still calls PR_Ativa_CKB_Auto through OnChange; it is the hidden form that keeps
  // the box as it was.
  edt_Desc->SetText("again");
  EXPECT_FALSE(ckb_Desc->Checked());
}

TEST_F(CriteriaTest, UntickingABoxClearsEveryCriterionOfItsTagOnly) {
  fForm->Show();
  FillAll();
  // The clicked box gives its Tag, 2, and the other components with that Tag are cleared, among
  // them the check box ckb_Outro.
  gesture::Tick(ckb_Grupo, false);
  EXPECT_EQ(cb_Logica->ItemIndex(), 1);   // OU, E: to "E"
  EXPECT_EQ(cb_Inverso->ItemIndex(), 0);  // E, OU: the first, which is "E"
  EXPECT_EQ(cb_Sim->ItemIndex(), 0);      // sim, não: the first
  EXPECT_EQ(rg_Tipo->ItemIndex(), -1);
  // Cleared means the mask without digits, so the expected text is built from the mask and not
  // written as an empty string.
  EXPECT_EQ(me_Data->Text(), FormatMaskText(me_Data->EditMask(), ""));
  EXPECT_FALSE(ckb_Outro->Checked());
  // Other tags keep their values.
  EXPECT_EQ(edt_Desc->Text(), "texto");
  EXPECT_TRUE(ckb_Desc->Checked());
  EXPECT_EQ(edt_Livre->Text(), "livre");
}

TEST_F(CriteriaTest, TickingABoxOrOneOfTagZeroOrOnAHiddenFormClearsNothing) {
  fForm->Show();
  FillAll();
  ckb_Grupo->SetChecked(false);
  // Set after the untick, so the value is there when the box is ticked again and would show a
  // clearing as index 1.
  cb_Logica->SetItemIndex(0);
  gesture::Tick(ckb_Grupo, true);
  EXPECT_EQ(cb_Logica->ItemIndex(), 0);
  auto* ckb_Zero = Make<TCheckBox>("ckb_Zero", 0);
  // The box is unticked and edt_Livre shares its Tag 0, yet the text stays: unlike the automatic
  // ticking, clearing ignores Tag 0.
  PR_Limpa_Componentes(fForm, ckb_Zero);
  EXPECT_EQ(edt_Livre->Text(), "livre");
  fForm->Hide();
  ckb_Desc->SetChecked(false);
  PR_Limpa_Componentes(fForm, ckb_Desc);
  EXPECT_EQ(edt_Desc->Text(), "texto");
  fForm->Show();
  // The sender must be a check box. The cast fails loudly instead of ignoring another kind of
  // control.
  EXPECT_THROW(PR_Limpa_Componentes(fForm, edt_Desc), EInvalidCast);
  // The same call did nothing while the form was hidden; now that it is shown the text goes, so
  // visibility alone made the difference.
  PR_Limpa_Componentes(fForm, ckb_Desc);
  EXPECT_EQ(edt_Desc->Text(), "");
}

// The form's first component is never visited, even a check box of the same Tag.
TEST(Criteria, TheFirstComponentOfTheFormIsNotVisited) {
  THeadlessWidgetSet widgets;
  TForm* form = New<TForm>(nullptr, CreateNewForm);
  // Created first, so it is the component at index 0. It shares Tag 1 with the edit and the second
  // box, which leaves its position as the only reason for it to be skipped.
  auto* first = new TCheckBox(form);
  auto* edit = new TEdit(form);
  auto* second = new TCheckBox(form);
  for (TControl* c : std::initializer_list<TControl*>{first, edit, second}) {
    c->SetParent(form);
    c->SetTag(1);
  }
  form->Show();
  edit->SetText("x");
  PR_Ativa_CKB_Auto(form, edit);
  EXPECT_FALSE(first->Checked());
  EXPECT_TRUE(second->Checked());
  FreeAndNil(form);
}

// A paired combo box with fewer than two items: to its only item, or none.
TEST_F(CriteriaTest, AComboBoxOfFewerThanTwoItemsIsClearedWithoutFailing) {
  fForm->Show();
  auto* cb_Um = Make<TComboBox>("cb_Um", 2);
  cb_Um->Items()->Add("E");
  auto* cb_Nenhum = Make<TComboBox>("cb_Nenhum", 2);
  ckb_Grupo->SetChecked(false);
  // Called directly, since the box was never ticked and there is no click to start the clearing.
  PR_Limpa_Componentes(fForm, ckb_Grupo);
  EXPECT_EQ(cb_Um->ItemIndex(), 0);
  // Without items there is nothing to select, so the index stays at -1.
  EXPECT_EQ(cb_Nenhum->ItemIndex(), -1);
}

TEST_F(CriteriaTest, ALookupDropDownIsClearedByTheTypeOfItsListKey) {
  // One table serves as list for two lookups with keys of different type, an integer and a string.
  TClientDataSet* groups = OpenTable(
      "ZORVIDEx_TCs.xml",
      MakePacket("<FIELD attrname=\"id_tipo_cs\" fieldtype=\"i4\"/>"
                 "<FIELD attrname=\"nm_tipo\" fieldtype=\"string\" WIDTH=\"20\"/>",
                 "<ROW id_tipo_cs=\"1\" nm_tipo=\"Banco\"/><ROW id_tipo_cs=\"2\" nm_tipo=\"Telas\"/>"));
  auto* ds_Groups = new TDataSource(fForm);
  ds_Groups->SetDataSet(groups);
  auto* dblc_Numero = Make<TDBLookupComboBox>("dblc_Numero", 2);
  dblc_Numero->SetListSource(ds_Groups);
  dblc_Numero->SetKeyField("id_tipo_cs");
  dblc_Numero->SetListField("nm_tipo");
  auto* dblc_Texto = Make<TDBLookupComboBox>("dblc_Texto", 2);
  dblc_Texto->SetListSource(ds_Groups);
  dblc_Texto->SetKeyField("nm_tipo");
  dblc_Texto->SetListField("nm_tipo");
  // Has no list source, so there is no key field to take a type from; it is cleared to an empty
  // text like a string key.
  auto* dblc_Sem = Make<TDBLookupComboBox>("dblc_Sem", 2);
  dblc_Sem->SetKeyValue("x");
  fForm->Show();
  // Keys are passed as text even for the integer field; "2" leads to the row "Telas".
  dblc_Numero->SetKeyValue("2");
  dblc_Texto->SetKeyValue("Banco");
  EXPECT_TRUE(FN_Ativa_CKB(nullptr, dblc_Numero));
  EXPECT_EQ(dblc_Numero->DisplayText(), "Telas");
  ckb_Grupo->SetChecked(false);
  PR_Limpa_Componentes(fForm, ckb_Grupo);
  EXPECT_EQ(dblc_Numero->KeyValue(), "0");
  EXPECT_EQ(dblc_Numero->DisplayText(), "");  // the list has no key 0
  // For an integer key "0" stands for no choice, so a cleared lookup no longer counts as filled.
  EXPECT_FALSE(FN_Ativa_CKB(nullptr, dblc_Numero));
  EXPECT_EQ(dblc_Texto->KeyValue(), "");
  EXPECT_EQ(dblc_Sem->KeyValue(), "");
}

// ---- General routines -------------------------------------------------------------------

TEST(GeneralRoutines, IIFGivesTheValueOfItsCondition) {
  EXPECT_EQ(IIF(false, 106, 249), 249);
  EXPECT_EQ(IIF(true, 106, 249), 106);
  EXPECT_EQ(IIF(true, std::string("sim"), std::string("n\xC3\xA3o")), "sim");
  EXPECT_EQ(IIF(false, "sim", "nao"), "nao");
}

struct PadCase {
  const char* text;
  const char* fill;
  // Counted in characters, not bytes. It sets how many times fill is repeated, so the result is
  // longer than this when fill has more than one character.
  int length;
  // True puts the text on the left and the fill after it; false puts the fill in front.
  bool textLeft;
  const char* expected;
};
// GoogleTest finds this by its name and prints the text of a case; otherwise it would dump the
// bytes of the struct.
void PrintTo(const PadCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class PrepareString : public ::testing::TestWithParam<PadCase> {};

TEST_P(PrepareString, PadsTheTrimmedText) {
  const PadCase& c = GetParam();
  EXPECT_EQ(FN_Prepara_String(c.text, c.fill, c.length, c.textLeft), c.expected);
}

// The fill is repeated once for each missing character: "ab" to 4 misses 2, so "12" is added twice
// and gives "ab1212". The accented text has 4 characters in 6 bytes, hence two dashes for 6. A
// text that is already long enough is not cut.
INSTANTIATE_TEST_SUITE_P(GeneralRoutines, PrepareString,
                         ::testing::Values(PadCase{"ab", "0", 5, true, "ab000"}, PadCase{"ab", "0", 5, false, "000ab"},
                                           PadCase{"ab", "12", 4, true, "ab1212"},
                                           PadCase{" ab\t", "0", 4, false, "00ab"},
                                           PadCase{"a\xC3\xA7\xC3\xA3o", "-", 6, true, "a\xC3\xA7\xC3\xA3o--"},
                                           PadCase{"abcd", "0", 4, true, "abcd"},
                                           PadCase{"abcdef", "0", 4, true, "abcdef"}, PadCase{"", "x", 0, true, ""}));

TEST(GeneralRoutines, ReadRegistryGivesTheValueOfTheTypeCode) {
  const std::string key = "\\Software\\ZORV\\Test\\FN_Ler_Registry";
  {
    // The block ends the writing object, and with it the open key, before FN_Ler_Registry opens
    // the key itself.
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteInteger("Count", 42);
    registry.WriteCurrency("Price", 12.5);
    registry.WriteDate("When", 37000.0);
    // Booleans are kept as text: "true" in either letter case reads as true, another word such as
    // "yes" as false.
    registry.WriteString("Yes", "True");
    registry.WriteString("Upper", "TRUE");
    registry.WriteString("Other", "yes");
    registry.WriteString("Name", "ZORV");
  }
  EXPECT_EQ(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Count", varInteger).AsInteger(), 42);
  EXPECT_DOUBLE_EQ(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Price", varCurrency).AsDouble(), 12.5);
  EXPECT_DOUBLE_EQ(FN_Ler_Registry(HKEY_CURRENT_USER, key, "When", varDate).AsDouble(), 37000.0);
  EXPECT_TRUE(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Yes", varBoolean).AsBoolean());
  EXPECT_TRUE(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Upper", varBoolean).AsBoolean());
  EXPECT_FALSE(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Other", varBoolean).AsBoolean());
  EXPECT_EQ(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Name", varString).AsString(), "ZORV");
  // A type code the routine does not handle gives an empty variant, although the value exists.
  EXPECT_TRUE(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Name", 8).IsEmpty());
  // A missing key is created, empty; a missing integer value is the registry's failure.
  EXPECT_EQ(FN_Ler_Registry(HKEY_CURRENT_USER, key + "\\New", "Name", varString).AsString(), "");
  // Reading has a side effect here: asking for a value of a missing key leaves the key in the
  // registry.
  EXPECT_TRUE(TRegistry().KeyExists(key + "\\New"));
  EXPECT_THROW(FN_Ler_Registry(HKEY_CURRENT_USER, key, "Missing", varInteger), Exception);
}

// ---- Forms and menu items ----------------------------------------------------------------

class TKeyBindings : public TInterfacedObject, public IOTAKeyBindingServices {
public:
  RTL_IMPLEMENT_IINTERFACE(TKeyBindings, IOTAKeyBindingServices)
  void AddKeyBinding(const std::vector<TOTAShortCut>& keys, const TKeyBindingProc& keyProc, void* context, int flags,
                     const std::string& keyboard, const std::string& menuItemName) override {
    // Writes the arguments of a call into one line of text, so a single comparison covers them. An
    // empty key list is logged as key 0 instead of reading past its end.
    Calls.push_back(std::to_string(keys.size()) + " key " + std::to_string(keys.empty() ? 0 : keys[0]) +
                    (keyProc ? " proc" : " no proc") + (context ? " context" : " no context") + " flags " +
                    std::to_string(flags) + " keymap '" + keyboard + "' item " + menuItemName);
  }
  std::vector<std::string> Calls;
};

TEST(MenuItems, CreateMIAddsALocalizedItemUnderTheThirdMenuFromTheEndAndBindsItsKey) {
  THeadlessWidgetSet widgets;
  // The global string table is filled by hand with caption and hint for one item name; the second
  // item created below has no row.
  v_Resource_Strings.SetLength(3);
  v_Resource_Strings.SetRow(0, {"", "FMenuZORVExtra.Caption", "Extra"});
  v_Resource_Strings.SetRow(1, {"", "FMenuZORVExtra.Hint", "Um item extra"});
  auto* menu = new TMainMenu(nullptr);
  for (const char* caption : {"&File", "&Tools", "&Window", "&Help"}) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    menu->Items()->Add(item);
  }
  Application->CreateForm(F_ZORV_Resource);
  // The raw pointer is kept for reading Calls; the object lives as long as services holds its
  // reference.
  auto* bindings = new TKeyBindings();
  IPtr<IOTAKeyBindingServices> services(bindings);
  int clicks = 0;
  TMenuItem* extra = nullptr;
  PR_Create_MI(services, extra, "FMenuZORVExtra", 0x4045, [&](TObject*) { ++clicks; }, menu, 2);
  ASSERT_NE(extra, nullptr);
  // Four top menus less three gives index 1, counted from 0.
  EXPECT_EQ(extra->Parent(), menu->Items()->Items(1));  // &Tools: 4 - 3
  EXPECT_EQ(extra->Owner(), menu);
  EXPECT_EQ(extra->Name(), "FMenuZORVExtra");
  EXPECT_EQ(extra->Caption(), "Extra");
  EXPECT_EQ(extra->Hint(), "Um item extra");
  EXPECT_EQ(extra->ShortCut(), 0x4045);
  EXPECT_EQ(extra->Bitmap()->Width(), 16);
  // 16453 is 0x4045 in decimal, the same shortcut that the item shows.
  EXPECT_THAT(bindings->Calls, ElementsAre("1 key 16453 no proc no context flags 7 keymap '' item FMenuZORVExtra"));
  gesture::ClickMenu(extra);
  EXPECT_EQ(clicks, 1);

  TMenuItem* plain = nullptr;
  // With -1 as image index the item gets no bitmap, without a row in the string table its caption
  // stays empty, and without a shortcut nothing is bound, so Calls still has one entry.
  PR_Create_MI_Short_Cut(plain, "FMenuZORVPlain", menu, [&](TObject*) { clicks += 10; }, -1);
  EXPECT_EQ(menu->Items()->Items(1)->Count(), 2);
  EXPECT_EQ(menu->Items()->Items(1)->Items(1), plain);
  EXPECT_EQ(plain->ShortCut(), 0);
  EXPECT_EQ(plain->Caption(), "");
  EXPECT_TRUE(plain->Bitmap()->Empty());
  EXPECT_EQ(bindings->Calls.size(), 1u);
  FN_Destroi_Objeto(F_ZORV_Resource);
  // The menu has no owner and is deleted here; it takes along the items it owns, so extra and
  // plain must not be used afterwards.
  delete menu;
  // The string table outlives the test, so it is emptied for the tests that follow.
  v_Resource_Strings.Clear();
}

TEST(ChildForms, ExibeChildShowsANormalFormModallyAndFreesIt) {
  THeadlessWidgetSet widgets;
  TF_ZORV_Tpl_Modal* variable = nullptr;
  bool sawItself = false;
  widgets.OnModal("F_ZORV_Tpl_Modal", [&](TCustomForm& shown) {
    // The variable must be set before the form is shown, because code running inside the dialog
    // may reach it through that variable.
    sawItself = variable == &shown;
    gesture::PressEsc(&shown);
  });
  PR_Exibe_Child(variable, TF_ZORV_Tpl_Modal::StaticClass());
  EXPECT_TRUE(sawItself);
  // The modal run is over when the call returns, so the form is freed and the variable is null
  // again.
  EXPECT_EQ(variable, nullptr);
  // A class that is not a form is refused with an exception, and the variable is left null.
  EXPECT_THROW(PR_Exibe_Child(variable, TPanel::StaticClass()), EInvalidOperation);
  EXPECT_EQ(variable, nullptr);
}

}  // namespace
