// The string table in memory: the resource holder form that loads it, the lookup of one
// text and PR_International, which applies the texts to a whole form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbgrids.h"
#include "headless/headless.h"
#include "package/ide/U_ZORV_Reg.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
#include "rtl/text.h"
#include "tests/support/dataset_helpers.h"
#include "vcl/buttons.h"
#include "vcl/dfm_reader.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

using namespace zdb_test;

namespace {

// The attribute names here must match those MsgRow writes, since Load joins both into one packet
// and a row's values are found by field name.
const std::string kMsgFields =
    "<FIELD attrname=\"NM_FORM\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"NM_COMPONENTE\" fieldtype=\"string\" WIDTH=\"60\"/>"
    "<FIELD attrname=\"TX_REFERENTE\" fieldtype=\"string\" WIDTH=\"400\"/>";

// The values go into the XML as they are, without escaping. A caller therefore writes a character
// as itself or as a reference such as &#231;, and must not pass a bare quote, ampersand or
// less-than sign. Blanks are kept too, which the lookup cases with a trailing blank rely on.
std::string MsgRow(const std::string& form, const std::string& key, const std::string& text) {
  return "<ROW NM_FORM=\"" + form + "\" NM_COMPONENTE=\"" + key + "\" TX_REFERENTE=\"" + text + "\"/>";
}

// Builds a settings table of a single record. The first argument becomes ST_BEFORE_COMPILE, whose
// sense is inverted: 0 switches closing before compile on, while 1 and 7 switch it off.
std::string ConfigTable(int beforeCompile, int closeShortCut = 0) {
  const std::string fields =
      "<FIELD attrname=\"ST_BEFORE_COMPILE\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_CLS_DTS\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_NOMEN\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_CONFIG\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_RESOURCE\" fieldtype=\"i4\"/>"
      "<FIELD attrname=\"NR_ATALHO_CODE_SNIPPET\" fieldtype=\"i4\"/>";
  return MakePacket(fields, "<ROW ST_BEFORE_COMPILE=\"" + std::to_string(beforeCompile) +
                                "\" NR_ATALHO_CLS_DTS=\"" + std::to_string(closeShortCut) +
                                "\" NR_ATALHO_NOMEN=\"16462\" NR_ATALHO_CONFIG=\"16463\" NR_ATALHO_RESOURCE=\"16464\""
                                " NR_ATALHO_CODE_SNIPPET=\"0\"/>");
}

// A package directory of the test's own with a string table and settings, and an
// expert object for the holder to tell the close-before-compile setting to.
class ResourceStringsTest : public TableFileTest {
protected:
  // The locale is fixed because lookups compare names by the user's locale, so results would
  // otherwise depend on the machine. Settings are written here, but no string table: a test that
  // reloads before calling Load starts with that file absent.
  void SetUp() override {
    TableFileTest::SetUp();
    SetUserLocale("pt_BR");
    v_Diretorio_Package = fDir;
    v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
    WriteFile("ZORVIDEx_Config.xml", ConfigTable(0));
  }
  // Clears what outlives a test. A test may leave the holder open, and the rows in memory survive
  // a load that finds no table, so without the Clear one test's texts would still be found by the
  // next. The base class comes last, after everything set up on top of it is gone.
  void TearDown() override {
    FN_Destroi_Objeto(F_ZORV_Resource);
    FreeAndNil(v_Inst_ZORVIDEx);
    v_Resource_Strings.Clear();
    v_Diretorio_Package.clear();
    SetUserLocale("");
    TableFileTest::TearDown();
  }
  // Writes the string table and creates and frees the holder, as the menu build does.
  void Load(const std::string& rows) {
    WriteFile("ZORVIDEx_msg.xml", MakePacket(kMsgFields, rows));
    Reload();
  }
  // Creating the form is what performs the load. The form can be freed at once because lookups
  // read v_Resource_Strings, not the form's dataset. Call this directly, rather than Load, to keep
  // the table file as the test left it.
  void Reload() {
    Application->CreateForm(F_ZORV_Resource);
    FN_Destroi_Objeto(F_ZORV_Resource);
  }

  // Records the message boxes in place of showing them, so a test can tell a silent load (no
  // texts) from a reported one.
  THeadlessWidgetSet fWidgets;
};

// ---- The holder and the in-memory table ------------------------------------------------

TEST_F(ResourceStringsTest, TheHolderCopiesEveryRecordAndASpareEmptyRow) {
  Load(MsgRow("", "bbtn_Ok.Caption", "OK") + MsgRow("F_ZORV_Config", "Caption", "Configura&#231;&#227;o") +
       MsgRow("F_ZORV_Config", "lbl_x.Caption", ""));
  // Three records plus the spare row make 4. Rows count from 0, so the records are rows 0 to 2 and
  // the spare one is row 3.
  ASSERT_EQ(v_Resource_Strings.Length(), 4);
  EXPECT_EQ(v_Resource_Strings.Row(1).NM_FORM, "F_ZORV_Config");
  EXPECT_EQ(v_Resource_Strings.Row(1).TX_REFERENTE, "Configuração");
  const TResourceStringRow& spare = v_Resource_Strings.Row(3);
  EXPECT_EQ(spare.NM_FORM + spare.NM_COMPONENTE + spare.TX_REFERENTE, "");
  // An empty form and key do match the spare row, but its text is empty too, so the result is the
  // same as for no match.
  EXPECT_EQ(FN_Get_Component_StringResource("", ""), "");
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
  // Each record's calculated description.
  Application->CreateForm(F_ZORV_Resource);
  // The description is the form, a dot and the component key. For the shared row the form is
  // empty, which leaves the leading dot. This holder stays open until TearDown frees it.
  F_ZORV_Resource->cds_Resources->First();
  EXPECT_EQ(F_ZORV_Resource->cds_ResourcesDS_COMP->AsString(), ".bbtn_Ok.Caption");
  F_ZORV_Resource->cds_Resources->Next();
  EXPECT_EQ(F_ZORV_Resource->cds_ResourcesDS_COMP->AsString(), "F_ZORV_Config.Caption");
}

TEST_F(ResourceStringsTest, EachCreationOfTheHolderReadsTheCloseBeforeCompileSetting) {
  Load(MsgRow("", "bbtn_Ok.Caption", "OK"));
  EXPECT_TRUE(v_Inst_ZORVIDEx->FCloseBeforeCompile);  // ST_BEFORE_COMPILE 0: on
  WriteFile("ZORVIDEx_Config.xml", ConfigTable(1));
  Reload();
  EXPECT_FALSE(v_Inst_ZORVIDEx->FCloseBeforeCompile);
  WriteFile("ZORVIDEx_Config.xml", ConfigTable(7));
  // The previous step left the flag false. It is set to true by hand so that the false expected
  // below can only come from reading the value 7.
  v_Inst_ZORVIDEx->FCloseBeforeCompile = true;
  Reload();
  EXPECT_FALSE(v_Inst_ZORVIDEx->FCloseBeforeCompile);
}

TEST_F(ResourceStringsTest, AMissingStringTableKeepsTheRowsOfTheLastLoadSilently) {
  // Only the settings file exists at this point, so no spare row is made either and the length is
  // 0, not 1.
  Reload();  // no file from the start: every lookup is empty
  EXPECT_EQ(v_Resource_Strings.Length(), 0);
  EXPECT_EQ(FN_Get_Component_StringResource("", "bbtn_Ok.Caption"), "");
  Load(MsgRow("", "bbtn_Ok.Caption", "OK"));
  // The file goes but the rows stay: the reload must neither clear them nor show a message, so the
  // text is still found.
  std::filesystem::remove(Path("ZORVIDEx_msg.xml"));
  Reload();
  EXPECT_EQ(FN_Get_Component_StringResource("", "bbtn_Ok.Caption"), "OK");
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

TEST_F(ResourceStringsTest, AnUnreadableStringTableIsReportedAndKeepsTheLastRows) {
  Load(MsgRow("", "bbtn_Ok.Caption", "OK"));
  WriteFile("ZORVIDEx_msg.xml", "<DATAPACKET broken");
  Reload();
  ASSERT_EQ(fWidgets.MessageTexts().size(), 1u);
  // The file stands on a line of its own after the error text, and by its bare name: a folder in
  // front of the name would break this match.
  EXPECT_THAT(fWidgets.MessageTexts()[0], ::testing::HasSubstr("\r\nFile: ZORVIDEx_msg.xml"));
  EXPECT_EQ(FN_Get_Component_StringResource("", "bbtn_Ok.Caption"), "OK");
}

// ---- Lookup -------------------------------------------------------------------------

struct LookupCase {
  const char* name;
  const char* form;
  const char* key;
  // An empty string stands for no matching row as well as for a row whose text is empty, as the
  // lookup returns the same for both.
  const char* expected;
};

class Lookup : public ResourceStringsTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FindsTheLastRowOfTheFormAndKeyLetterCaseAside) {
  // One table serves every case, so the order of its rows matters. The two lbl_a rows differ only
  // in text, to show that the later one wins, and lbl_e must stay last, to show that the search
  // reaches the final record before the spare row.
  Load(MsgRow("", "bbtn_Ok.Caption", "OK") + MsgRow("F_ZORV_Config", "bbtn_Ok.Caption", "Gravar") +
       MsgRow("F_ZORV_Config", "lbl_a.Caption", "first") + MsgRow("F_ZORV_Config", "lbl_a.Caption", "second") +
       MsgRow("F_ZORV_Ação", "lbl_É.Caption", "acentos") + MsgRow("F_ZORV_Config", "lbl_b.Caption ", "blank") +
       MsgRow(" ", "lbl_c.Caption", "blank form") + MsgRow("F_ZORV_Config", "lbl_d.Caption", "") +
       MsgRow("F_ZORV_Config", "lbl_e.Caption", "e"));
  const LookupCase& c = GetParam();
  // There is no fallback to the shared row: F_ZORV_Msg with bbtn_Ok.Caption gives an empty text
  // although the empty form has that key.
  EXPECT_EQ(FN_Get_Component_StringResource(c.form, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ResourceStrings, Lookup,
    ::testing::Values(LookupCase{"SharedRow", "", "bbtn_Ok.Caption", "OK"},
                      LookupCase{"FormRowIsItsOwn", "F_ZORV_Config", "bbtn_Ok.Caption", "Gravar"},
                      LookupCase{"OtherFormHasNoShared", "F_ZORV_Msg", "bbtn_Ok.Caption", ""},
                      LookupCase{"LastRowWins", "F_ZORV_Config", "lbl_a.Caption", "second"},
                      LookupCase{"LetterCaseAside", "f_zorv_config", "BBTN_OK.CAPTION", "Gravar"},
                      LookupCase{"AccentedLettersFolded", "F_ZORV_AÇÃO", "LBL_é.caption", "acentos"},
                      LookupCase{"AccentsStillCount", "F_ZORV_Acao", "lbl_E.Caption", ""},
                      LookupCase{"KeyNotTrimmed", "F_ZORV_Config", "lbl_b.Caption", ""},
                      LookupCase{"TrailingBlankMatchesItself", "F_ZORV_Config", "lbl_b.Caption ", "blank"},
                      LookupCase{"EmptyFormIsNotABlankOne", "", "lbl_c.Caption", ""},
                      LookupCase{"EmptyTextIsMissing", "F_ZORV_Config", "lbl_d.Caption", ""},
                      LookupCase{"LastRecordOfTheTable", "F_ZORV_Config", "lbl_e.Caption", "e"}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(ResourceStringsTest, TheLookupFollowsTheUserLocaleChangingAfterTheLoad) {
  Load(MsgRow("F_ZORV_Config", "lbl_I.Caption", "i"));
  // Under pt_BR the small i finds the row written with a capital I. The table is not loaded again
  // after the locale changes below, so any difference comes from the lookup itself.
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Config", "lbl_i.Caption"), "i");
  // In Turkish the capital of i is İ: the same rows, compared by that locale now.
  SetUserLocale("tr_TR");
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Config", "lbl_I.Caption"), "i");
  // The expected text is worked out with AnsiSameText rather than written down, so the test asks
  // only that the lookup agrees with the locale comparison, whichever way that treats the two
  // letters.
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Config", "lbl_i.Caption"),
            AnsiSameText("lbl_i.Caption", "lbl_I.Caption") ? "i" : "");
}

// A name the locale holds for the same as a plain one, though written otherwise
// (full-width letters, a letter and its accent apart), takes part in "last row wins".
TEST_F(ResourceStringsTest, NamesWrittenOtherwiseMatchPlainOnesAsTheLocaleComparesThem) {
  const std::string wide = "bbtn_\xEF\xBC\xAF\xEF\xBD\x8B.Caption";  // full-width O and k
  // Everything below rests on the locale holding both spellings equal, so the test stops here if
  // it does not.
  ASSERT_TRUE(AnsiSameText(wide, "bbtn_Ok.Caption"));
  // The two forms hold the same pair of spellings in opposite order. An exact match preferred over
  // an equivalent one would pass for one form and fail for the other.
  Load(MsgRow("F_ZORV_Config", "bbtn_Ok.Caption", "plain") + MsgRow("F_ZORV_Config", wide, "wide") +
       MsgRow("F_ZORV_Ren_Comps", wide, "wide first") + MsgRow("F_ZORV_Ren_Comps", "BBTN_OK.caption", "plain last") +
       MsgRow("F_ZORV_Acao", "lbl_e\xCC\x81.Caption", "decomposed"));
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Config", "bbtn_Ok.Caption"), "wide");
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Ren_Comps", "bbtn_Ok.Caption"), "plain last");
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Ren_Comps", wide), "plain last");
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Config", wide), "wide");
  // The row has a small e followed by a combining accent, while the key has a single capital
  // accented letter. They must match across letter case and composition at once, yet the plain e
  // on the next line must not.
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_ACAO", "LBL_\xC3\x89.CAPTION"), "decomposed");
  EXPECT_EQ(FN_Get_Component_StringResource("F_ZORV_Acao", "lbl_e.Caption"), "");
}

// ---- PR_International -------------------------------------------------------------------

// The parts of a dialog PR_International treats each its own way.
const char* const kDialog = R"(object F_ZORV_Config: TForm
  Caption = 'Configuracao de fabrica'
  object lbl_Titulo: TLabel
    Caption = 'Titulo'
    Hint = 'dica de fabrica'
    ShowHint = True
  end
  object lbl_SemLinha: TLabel
    Caption = 'fica'
    Hint = 'fica tambem'
  end
  object rg_Tipo: TRadioGroup
    Caption = 'Tipo'
    Items.Strings = (
      'a'
      'b'
      'c')
  end
  object rg_SemCaption: TRadioGroup
    Caption = 'Sem'
    Items.Strings = (
      'x'
      'y')
  end
  object rg_SoCaption: TRadioGroup
    Caption = 'So'
    Items.Strings = (
      'x')
  end
  object DBG_Lista: TDBGrid
    Columns = <
      item
        Title.Caption = 'um'
      end
      item
        Title.Caption = 'dois'
      end>
  end
  object DBG_ComCaption: TDBGrid
    Columns = <
      item
        Title.Caption = 'fica'
      end>
  end
  object edt_Nome: TEdit
    Hint = 'nome de fabrica'
  end
  object bbtn_Ok: TBitBtn
    Caption = 'OK'
  end
end
)";

class International : public ResourceStringsTest {
protected:
  // The form is created without an owner, so the fixture frees it. Its class is plain TForm, and
  // only the name F_ZORV_Config, read from kDialog, ties it to the rows of that form.
  TForm* LoadDialog() {
    fForm = New<TForm>(nullptr, CreateNewForm);
    ReadDfm(kDialog, fForm);
    return fForm;
  }
  // Gives null when the name is unknown or the component is of another class, so T has to agree
  // with the class in kDialog.
  template <class T>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(fForm->FindComponent(name));
  }
  std::vector<std::string> Items(const std::string& group) {
    TStrings* items = Find<TRadioGroup>(group)->Items();
    std::vector<std::string> lines;
    for (int i = 0; i < items->Count(); ++i) lines.push_back(items->Strings(i));
    return lines;
  }
  // The column counts from 0, as the number in a row key such as Columns.0 does.
  std::string Title(const std::string& grid, int column) {
    return dynamic_cast<TColumn*>(Find<TDBGrid>(grid)->Columns()->Items(column))->Title()->Caption();
  }
  // The dialog goes first, while the package's globals that the base class clears are still in
  // place.
  void TearDown() override {
    FreeAndNil(fForm);
    ResourceStringsTest::TearDown();
  }
  TForm* fForm = nullptr;
};

TEST_F(International, AppliesCaptionsHintsItemsAndColumnTitlesByTheirRules) {
  const std::string f = "F_ZORV_Config";
  // The rows are chosen in pairs of rule and exception: Items.3 follows a gap at 2, Columns.2 lies
  // past a grid of two columns, and the rows with the text nunca must not be applied.
  Load(MsgRow(f, "lbl_Titulo.Caption", "T&#237;tulo") + MsgRow(f, "rg_Tipo.Caption", " Tipo ") +
       MsgRow(f, "rg_Tipo.Items.0", "zero") + MsgRow(f, "rg_Tipo.Items.1", "um") +
       MsgRow(f, "rg_Tipo.Items.3", "tres") + MsgRow(f, "rg_SemCaption.Items.0", "nunca") +
       MsgRow(f, "rg_SoCaption.Caption", "S&#243;") + MsgRow(f, "DBG_Lista.Columns.0", "C&#243;digo") +
       MsgRow(f, "DBG_Lista.Columns.1", "Nome") + MsgRow(f, "DBG_Lista.Columns.2", "alem da ultima") +
       MsgRow(f, "DBG_ComCaption.Caption", "grade") + MsgRow(f, "DBG_ComCaption.Columns.0", "nunca") +
       MsgRow(f, "edt_Nome.Caption", "sem caption") + MsgRow(f, "edt_Nome.Hint", "Nome completo") +
       MsgRow(f, "bbtn_Ok.Caption", "Gravar") + MsgRow("", "lbl_SemLinha.Caption", "so do menu"));
  TForm* form = LoadDialog();
  PR_International(form);

  // A caption row: the caption, and the hint emptied for want of a hint row.
  EXPECT_EQ(Find<TLabel>("lbl_Titulo")->Caption(), "Título");
  EXPECT_EQ(Find<TLabel>("lbl_Titulo")->Hint(), "");
  // No row of this form (the empty form's row is not one): as the form file gave it.
  EXPECT_EQ(Find<TLabel>("lbl_SemLinha")->Caption(), "fica");
  EXPECT_EQ(Find<TLabel>("lbl_SemLinha")->Hint(), "fica tambem");
  // Items until the first index without a row: 0 and 1, not 3.
  EXPECT_EQ(Find<TRadioGroup>("rg_Tipo")->Caption(), " Tipo ");
  // The designed items a, b and c are replaced as a whole, so c is gone as well, not kept in third
  // place.
  EXPECT_THAT(Items("rg_Tipo"), ::testing::ElementsAre("zero", "um"));
  // Item rows without a caption row are never read.
  EXPECT_THAT(Items("rg_SemCaption"), ::testing::ElementsAre("x", "y"));
  // A caption row without item rows leaves no items.
  EXPECT_TRUE(Items("rg_SoCaption").empty());
  // Column titles for a grid without a caption row; a row past the last column is skipped.
  EXPECT_EQ(Title("DBG_Lista", 0), "Código");
  EXPECT_EQ(Title("DBG_Lista", 1), "Nome");
  EXPECT_EQ(Find<TDBGrid>("DBG_Lista")->Columns()->Count(), 2);
  // This grid has a caption row, and that alone keeps its Columns.0 row from being applied, unlike
  // DBG_Lista above.
  EXPECT_EQ(Title("DBG_ComCaption", 0), "fica");
  // A class without a caption still needs its caption row for its hint.
  EXPECT_EQ(Find<TEdit>("edt_Nome")->Hint(), "Nome completo");
  EXPECT_EQ(Find<TBitBtn>("bbtn_Ok")->Caption(), "Gravar");
  // No "Caption" row: the form's caption is emptied.
  EXPECT_EQ(form->Caption(), "");
}

TEST_F(International, TheFormCaptionRowAndRowsOfOtherFormsOrNamesOfOtherClasses) {
  // The second row has the right component key under another form, so it must not reach this
  // dialog.
  Load(MsgRow("F_ZORV_Config", "Caption", "Configura&#231;&#227;o") +
       MsgRow("F_ZORV_Other", "lbl_Titulo.Caption", "outro"));
  TForm* form = LoadDialog();
  PR_International(form);
  EXPECT_EQ(form->Caption(), "Configuração");
  EXPECT_EQ(Find<TLabel>("lbl_Titulo")->Caption(), "Titulo");
  // The hint survives because the label has no caption row for this form. With one, and no hint
  // row, it would have been emptied as in the test above.
  EXPECT_EQ(Find<TLabel>("lbl_Titulo")->Hint(), "dica de fabrica");
}

}  // namespace
