// The harvest of a dialog's texts (a double click on its button bar): when it runs,
// which rows it writes and which it leaves out, rows rewritten in place, and a table
// that cannot take the rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "headless/gestures.h"
#include "package/settings/U_ZORV_Config.h"
#include "package/shared/U_ZORV_Msg.h"
#include "package/strings/U_ZORV_Resource_Editor.h"
#include "tests/package/strings/string_table_fixture.h"

using namespace zorv_test;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace {

// Both rows leave the form name empty, and dialogs take their button captions from them: the
// settings harvest expects "F_ZORV_Config|bbtn_Ok.Caption|OK". There are exactly two, so a row a
// test appends sits at index 2.
const std::string kSharedRows = StringRow("", "bbtn_Ok.Caption", "OK") + StringRow("", "bbtn_Cancel.Caption", "Cancelar");

class Harvest : public StringTableTest {
protected:
  // The form variables are globals. A dialog left over from a test that stopped early is freed
  // here, before the base fixture takes down its own set-up, so it cannot reach the next test.
  void TearDown() override {
    FN_Destroi_Objeto(F_ZORV_Config);
    FN_Destroi_Objeto(F_ZORV_Resource_Editor);
    FN_Destroi_Objeto(F_ZORV_Msg);
    StringTableTest::TearDown();
  }
  // Shows the settings dialog; the user double-clicks its button bar and answers the
  // question (if one comes) with answer, then closes the dialog.
  void DoubleClickSettings(int answer, const std::function<void(TF_ZORV_Config&)>& before = nullptr) {
    // Registered by form name, so it runs only if the question is shown. Any answer other than
    // mrOk presses Cancel.
    fWidgets.OnModal("F_ZORV_Msg", [answer](TCustomForm& box) {
      gesture::Click(answer == mrOk ? static_cast<TF_ZORV_Msg&>(box).bbtn_Ok : static_cast<TF_ZORV_Msg&>(box).bbtn_Cancel);
    });
    fWidgets.OnModal("F_ZORV_Config", [&](TCustomForm& form) {
      auto& f = static_cast<TF_ZORV_Config&>(form);
      // Runs ahead of the double click, so whatever it changes on the form is already there to be
      // harvested.
      if (before) before(f);
      gesture::DblClick(f.pnl_down);
      // The double click leaves the settings dialog open, so the handler has to close it for
      // PR_OnClick_Config to return.
      gesture::Click(f.bbtn_Cancel);
    });
    v_Inst_ZORVIDEx->PR_OnClick_Config(nullptr);
  }
  int QuestionsAsked() const {
    // The log holds the name of each form shown modally, so the settings dialog's own entry is not
    // counted.
    const auto& log = fWidgets.ModalLog();
    return static_cast<int>(std::count(log.begin(), log.end(), "F_ZORV_Msg"));
  }
};

// The answer is mrOk on purpose: if the question did come, the harvest would be allowed to write,
// and both checks would show it.
TEST_F(Harvest, WithoutTheMarkerFileTheDoubleClickAsksNothingAndWritesNothing) {
  WriteStrings(kSharedRows);
  // The raw file text is compared rather than its rows, so even a rewrite that kept the same rows
  // in another layout would fail.
  const std::string before = ReadFile("ZORVIDEx_msg.xml");
  LoadStrings();
  DoubleClickSettings(mrOk);
  EXPECT_EQ(QuestionsAsked(), 0);
  EXPECT_EQ(ReadFile("ZORVIDEx_msg.xml"), before);
}

// The question box has a button bar of its own. The double click on it must not open a second box,
// so the count stays at the one question the settings dialog caused.
TEST_F(Harvest, ADoubleClickOnTheQuestionBoxAsksNothingMore) {
  WriteStrings(kSharedRows);
  PutMarker();
  LoadStrings();
  fWidgets.OnModal("F_ZORV_Msg", [](TCustomForm& box) {
    auto& b = static_cast<TF_ZORV_Msg&>(box);
    gesture::DblClick(b.pnl_down);
    gesture::Click(b.bbtn_Ok);
  });
  fWidgets.OnModal("F_ZORV_Config", [](TCustomForm& form) {
    auto& f = static_cast<TF_ZORV_Config&>(form);
    gesture::DblClick(f.pnl_down);
    gesture::Click(f.bbtn_Cancel);
  });
  v_Inst_ZORVIDEx->PR_OnClick_Config(nullptr);
  EXPECT_EQ(QuestionsAsked(), 1);
  EXPECT_EQ(F_ZORV_Msg, nullptr);
  // The literal is split after \xB5 because a hex escape takes every hex digit that follows, and
  // the "e" of "es" would be read as part of it.
  EXPECT_THAT(FileRowsOf("F_ZORV_Config"), Contains("F_ZORV_Config|gb_fundo.Caption| Op\xC3\xA7\xC3\xB5" "es dos Menus "));
  EXPECT_THAT(FileRows(), Not(Contains(HasSubstr("F_ZORV_Msg|"))));
}

TEST_F(Harvest, AnsweringCancelWritesNothing) {
  WriteStrings(kSharedRows);
  const std::string before = ReadFile("ZORVIDEx_msg.xml");
  PutMarker();
  LoadStrings();
  DoubleClickSettings(mrCancel);
  // Must be an ASSERT: back() on an empty log would be undefined.
  ASSERT_EQ(QuestionsAsked(), 1);
  EXPECT_EQ(fWidgets.ModalLog().back(), "F_ZORV_Msg");
  EXPECT_EQ(ReadFile("ZORVIDEx_msg.xml"), before);
}

// The texts as shown (blanks kept); components tagged -1, blank panels and components
// without a caption give no row; a second harvest adds nothing.
TEST_F(Harvest, TheSettingsDialogsTextsAsShownOnceEach) {
  // The dialog's title already has a row before the harvest. The harvest has to find it and not
  // append a second one, which the count of 1 further down checks.
  WriteStrings(kSharedRows + StringRow("F_ZORV_Config", "Caption", "Ajustes"));
  PutMarker();
  LoadStrings();
  // The hint is set at run time, so its row can only come from the live property.
  DoubleClickSettings(mrOk, [](TF_ZORV_Config& f) { f.lbl_code_snippet->SetHint("Atalho dos snippets"); });
  const std::vector<std::string> rows = FileRowsOf("F_ZORV_Config");
  // IsSupersetOf ignores order and extra rows, so unwanted rows need the separate loop below.
  EXPECT_THAT(rows, IsSupersetOf({"F_ZORV_Config|Caption|Ajustes", "F_ZORV_Config|gb_fechar_datasets.Caption| Fechar DataSets ",
                                  "F_ZORV_Config|bbtn_Ok.Caption|OK", "F_ZORV_Config|bbtn_Cancel.Caption|Cancelar",
                                  "F_ZORV_Config|lbl_before_compile.Caption|Executar automaticamente antes de compilar o projeto",
                                  "F_ZORV_Config|lbl_code_snippet.Hint|Atalho dos snippets"}));
  for (const std::string& row : rows) {
    // Matching by substring rules out every property of a named component. For lbl_before_compile
    // only the hint is ruled out, since its caption is expected above.
    for (const char* absent : {"lbl_Http", "lbl_Email", "pnl_Back", "pnl_down", "cds_Config", "chk_before_compile",
                               "hk_close_datasets", "sbx_teclas_atalho", "lbl_before_compile.Hint"})
      EXPECT_THAT(row, Not(HasSubstr(absent)));
  }
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "F_ZORV_Config|Caption|Ajustes"), 1);

  const size_t count = FileRows().size();
  // The hint is set again so that the second harvest meets the same texts as the first.
  DoubleClickSettings(mrOk, [](TF_ZORV_Config& f) { f.lbl_code_snippet->SetHint("Atalho dos snippets"); });
  EXPECT_EQ(FileRows().size(), count);
}

// New rows are inserted at the current record, the first once a search found nothing:
// they go before the table's rows, the last harvested first (the dialog's caption is
// harvested first, the template's buttons before the dialog's own controls).
TEST_F(Harvest, NewRowsGoBeforeTheTablesRowsTheLastHarvestedFirst) {
  WriteStrings(kSharedRows);
  PutMarker();
  LoadStrings();
  DoubleClickSettings(mrOk);
  const std::vector<std::string> rows = FileRows();
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[rows.size() - 2], "|bbtn_Ok.Caption|OK");
  EXPECT_EQ(rows[rows.size() - 1], "|bbtn_Cancel.Caption|Cancelar");
  EXPECT_EQ(rows[rows.size() - 3], "F_ZORV_Config|Caption|");
  auto at = [&](const std::string& row) { return std::find(rows.begin(), rows.end(), row) - rows.begin(); };
  EXPECT_LT(at("F_ZORV_Config|bbtn_Cancel.Caption|Cancelar"), at("F_ZORV_Config|bbtn_Ok.Caption|OK"));
  EXPECT_LT(at("F_ZORV_Config|gb_fundo.Caption| Op\xC3\xA7\xC3\xB5"
               "es dos Menus "),
            at("F_ZORV_Config|bbtn_Cancel.Caption|Cancelar"));
}

TEST_F(Harvest, AHandWrittenRowInOtherLetterCaseIsRewrittenWithTheExactNames) {
  WriteStrings(kSharedRows + StringRow("f_zorv_config", "GB_FUNDO.CAPTION", " Menus "));
  PutMarker();
  LoadStrings();
  DoubleClickSettings(mrOk);
  const std::vector<std::string> rows = FileRows();
  EXPECT_EQ(rows.back(), "F_ZORV_Config|gb_fundo.Caption| Menus ");  // in its place, after the new rows
  EXPECT_THAT(rows, Not(Contains(HasSubstr("GB_FUNDO"))));
}

// The editor's hidden OK button is harvested, and its grid's columns give rows even with
// empty titles; the grid's own caption and hint give none.
TEST_F(Harvest, HiddenControlsAndEmptyColumnTitlesGiveRows) {
  WriteStrings(kSharedRows);
  PutMarker();
  LoadStrings();
  fWidgets.OnModal("F_ZORV_Msg", [](TCustomForm& box) { gesture::Click(static_cast<TF_ZORV_Msg&>(box).bbtn_Ok); });
  fWidgets.OnModal("F_ZORV_Resource_Editor", [](TCustomForm& form) {
    auto& f = static_cast<TF_ZORV_Resource_Editor&>(form);
    // Checks the premise: with a visible button, the row expected below would say nothing about
    // hidden controls.
    EXPECT_FALSE(f.bbtn_Ok->Visible());
    gesture::DblClick(f.pnl_down);
    gesture::Click(f.bbtn_Cancel);
  });
  v_Inst_ZORVIDEx->PR_OnClick_ResourceString(nullptr);
  // Whole strings are compared, so a column row ending in "|" must have an empty text.
  EXPECT_THAT(FileRowsOf("F_ZORV_Resource_Editor"),
              IsSupersetOf({"F_ZORV_Resource_Editor|bbtn_Ok.Caption|OK", "F_ZORV_Resource_Editor|dbg_Lista.Columns.Items.0|",
                            "F_ZORV_Resource_Editor|dbg_Lista.Columns.Items.1|",
                            "F_ZORV_Resource_Editor|dbg_Lista.Columns.Items.2|",
                            "F_ZORV_Resource_Editor|ckb_filtro.Caption|Filtrar"}));
  EXPECT_THAT(FileRows(), Not(Contains(HasSubstr("dbg_Lista.Caption"))));
}

// The shipped string table already holds every text these dialogs show.
TEST_F(Harvest, OnAFreshInstallTheShippedDialogsAddNothing) {
  // WriteStrings is not called here, so these are the rows the fixture starts with.
  const std::vector<std::string> shipped = FileRows();
  LoadStrings();
  auto harvest = [](TCustomForm& form) {
    // The handler is fetched by name, and the any_cast must name exactly the stored type, or it
    // throws bad_any_cast.
    std::any_cast<TNotifyEvent>(form.MethodAddress("PR_Grava_Strings_Padrao"))(&form);
    // Ends the modal loop without a click on a button.
    form.SetModalResult(mrCancel);
  };
  for (const char* name : {"F_ZORV_Config", "F_ZORV_Resource_Editor", "F_ZORV_Msg"}) fWidgets.OnModal(name, harvest);
  v_Inst_ZORVIDEx->PR_OnClick_Config(nullptr);
  v_Inst_ZORVIDEx->PR_OnClick_ResourceString(nullptr);
  // Only shows the box so that its handler runs; the answer does not matter.
  FN_Confirma("", "");
  // Compares the full lists in order, so a changed or moved row fails as well as an added one.
  EXPECT_EQ(FileRows(), shipped);
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
}

TEST_F(Harvest, ATableThatCannotTakeTheRowsIsReportedNamingTheFile) {
  PutMarker();
  LoadStrings();
  // Removed only after LoadStrings, so the texts are loaded and the missing file is first met when
  // the harvest wants to write.
  std::filesystem::remove(Path("ZORVIDEx_msg.xml"));
  DoubleClickSettings(mrOk);
  const std::vector<std::string> messages = fWidgets.MessageTexts();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("File: " + Path("ZORVIDEx_msg.xml")));
  EXPECT_EQ(F_ZORV_Resource, nullptr);
  // A failed harvest must not leave a new, partial table where the missing one was.
  EXPECT_FALSE(std::filesystem::exists(Path("ZORVIDEx_msg.xml")));
}

// A table file the store refuses to write (read-only) is reported naming it, and kept.
TEST_F(Harvest, ATableFileThatCannotBeWrittenIsReportedAndKept) {
  WriteStrings(kSharedRows);
  const std::string before = ReadFile("ZORVIDEx_msg.xml");
  PutMarker();
  LoadStrings();
  // permissions() replaces the whole mode by default, so owner_read also takes away the write
  // permission. It comes after LoadStrings and the first ReadFile, which need the file as it was.
  std::filesystem::permissions(Path("ZORVIDEx_msg.xml"), std::filesystem::perms::owner_read);
  DoubleClickSettings(mrOk);
  const std::vector<std::string> messages = fWidgets.MessageTexts();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0], HasSubstr("File: " + Path("ZORVIDEx_msg.xml")));
  EXPECT_EQ(ReadFile("ZORVIDEx_msg.xml"), before);
  // The variable must be empty again on the failure path too, not only after a successful harvest.
  EXPECT_EQ(F_ZORV_Resource, nullptr);
}

}  // namespace
