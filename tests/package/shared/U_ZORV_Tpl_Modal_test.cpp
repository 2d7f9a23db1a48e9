// The dialog template, the message box with FN_Confirma, and FN_Destroi_Objeto: the
// built forms driven as a user drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "headless/gestures.h"
#include "headless/headless.h"
#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Msg.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "rtl/shell.h"

namespace {

// The in-memory string table of a test, without a file.
void UseRows(const std::vector<TResourceStringRow>& rows) {
  v_Resource_Strings.Clear();
  // One row more than given: two rows make a length of 3, and the last row stays empty. Clearing
  // first keeps rows of an earlier test out.
  v_Resource_Strings.SetLength(static_cast<int>(rows.size()) + 1);
  for (size_t i = 0; i < rows.size(); ++i) v_Resource_Strings.SetRow(static_cast<int>(i), rows[i]);
}

const std::vector<TResourceStringRow> kSharedRows = {{"", "bbtn_Ok.Caption", "OK"},
                                                     {"", "bbtn_Cancel.Caption", "Cancelar"}};

class TemplateTest : public ::testing::Test {
protected:
  // The table and both form variables outlive a test, so they are emptied here while fWidgets, a
  // member of the fixture, still exists.
  void TearDown() override {
    FN_Destroi_Objeto(F_ZORV_Tpl_Modal);
    FN_Destroi_Objeto(F_ZORV_Msg);
    v_Resource_Strings.Clear();
  }
  THeadlessWidgetSet fWidgets;
};

TEST_F(TemplateTest, TheTemplateFormAsDesigned) {
  // The form is created but never shown, so these are the design values. Showing it changes
  // several of them, among them the title and the height.
  Application->CreateForm(F_ZORV_Tpl_Modal);
  TF_ZORV_Tpl_Modal* f = F_ZORV_Tpl_Modal;
  EXPECT_EQ(f->Name(), "F_ZORV_Tpl_Modal");
  EXPECT_EQ(f->Caption(), "Template for Modal forms");
  EXPECT_EQ(f->ClientWidth(), 350);
  EXPECT_EQ(f->ClientHeight(), 243);
  EXPECT_EQ(f->BorderStyle(), bsDialog);
  EXPECT_EQ(f->Position(), poDesktopCenter);
  EXPECT_EQ(f->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(f->Font()->Size(), 8);
  EXPECT_EQ(f->pnl_Back->Align(), alTop);
  EXPECT_EQ(f->pnl_Back->Height(), 121);
  EXPECT_EQ(f->pnl_Back->Caption(), "  ");
  EXPECT_EQ(f->pnl_down->Align(), alTop);
  // Both panels are aligned to the top, so the button bar starts where the content panel's 121
  // pixels end.
  EXPECT_EQ(f->pnl_down->Top(), 121);
  EXPECT_EQ(f->pnl_down->Height(), 40);
  EXPECT_EQ(f->pnl_down->Caption(), "  ");
  for (TLabel* link : {f->lbl_Http, f->lbl_Email}) {
    EXPECT_EQ(link->Parent(), f->pnl_down);
    // The tag -1 keeps the two links out of a harvest of the dialog's texts.
    EXPECT_EQ(link->Tag(), -1);
    EXPECT_EQ(link->Cursor(), crHandPoint);
    EXPECT_EQ(link->Font()->Color(), clBlack);
    EXPECT_EQ(link->Left(), 8);
  }
  EXPECT_EQ(f->lbl_Http->Top(), 5);
  EXPECT_EQ(f->lbl_Email->Top(), 21);
  // rfind with position 0 can match only at the start, so a result of 0 means the caption begins
  // with the prefix.
  EXPECT_EQ(f->lbl_Email->Caption().rfind("mailto:", 0), 0u);
  EXPECT_THAT(f->lbl_Http->Caption(), ::testing::HasSubstr(".example.org"));
  // The rectangle is left, top, right, bottom: 267 - 192 gives a width of 75, and Cancel begins at
  // 267, exactly where OK ends.
  EXPECT_EQ(f->bbtn_Ok->BoundsRect(), (TRect{192, 6, 267, 31}));
  EXPECT_TRUE(f->bbtn_Ok->Default());
  EXPECT_EQ(f->bbtn_Ok->ModalResult(), mrOk);
  EXPECT_EQ(f->bbtn_Ok->Caption(), "OK");
  EXPECT_EQ(f->bbtn_Cancel->BoundsRect(), (TRect{267, 6, 342, 31}));
  EXPECT_TRUE(f->bbtn_Cancel->Cancel());
  EXPECT_EQ(f->bbtn_Cancel->ModalResult(), mrCancel);
}

TEST_F(TemplateTest, ShowingLocalizesTheButtonsEmptiesTheCaptionAndSizesTheDialog) {
  // These rows cover only the two buttons. The title has no row and ends up empty, while the link,
  // also without one, keeps its designed caption.
  UseRows(kSharedRows);
  Application->CreateForm(F_ZORV_Tpl_Modal);
  TF_ZORV_Tpl_Modal* f = F_ZORV_Tpl_Modal;
  const std::string http = f->lbl_Http->Caption();
  fWidgets.OnModal("F_ZORV_Tpl_Modal", [&](TCustomForm& shown) {
    EXPECT_EQ(f->bbtn_Ok->Caption(), "OK");
    EXPECT_EQ(f->bbtn_Cancel->Caption(), "Cancelar");
    EXPECT_EQ(shown.Caption(), "");
    EXPECT_EQ(f->lbl_Http->Caption(), http);  // no row: as designed
    // The right edge of Cancel (267 + 75) plus a margin of 15 gives 357.
    EXPECT_EQ(shown.Width(), 267 + 75 + 15);
    EXPECT_TRUE(shown.AutoSize());
    EXPECT_EQ(shown.ClientHeight(), 121 + 40);  // the two panels
    // Enter presses the default button, bbtn_Ok, which gives the mrOk expected below. That result
    // also shows the handler ran, without which its checks would be silently skipped.
    gesture::PressEnter(&shown);
  });
  EXPECT_EQ(f->ShowModal(), mrOk);
}

TEST_F(TemplateTest, AContentPanelOfAnotherHeightGivesTheDialogItsHeight) {
  Application->CreateForm(F_ZORV_Tpl_Modal);
  // Set before ShowModal, because the dialog takes its size when shown: 200 plus the bar's 40
  // gives 240.
  F_ZORV_Tpl_Modal->pnl_Back->SetHeight(200);
  fWidgets.OnModal("F_ZORV_Tpl_Modal", [&](TCustomForm& shown) {
    EXPECT_EQ(shown.ClientHeight(), 240);
    // Without rows the buttons have no captions.
    EXPECT_EQ(F_ZORV_Tpl_Modal->bbtn_Ok->Caption(), "");
    EXPECT_EQ(F_ZORV_Tpl_Modal->bbtn_Cancel->Caption(), "");
    gesture::PressEsc(&shown);
  });
  EXPECT_EQ(F_ZORV_Tpl_Modal->ShowModal(), mrCancel);
}

TEST_F(TemplateTest, TheLinksTurnBlueUnderTheMouseAndOpenOnlyWebAndMailAddresses) {
  Application->CreateForm(F_ZORV_Tpl_Modal);
  TLabel* http = F_ZORV_Tpl_Modal->lbl_Http;
  TLabel* mail = F_ZORV_Tpl_Modal->lbl_Email;
  fWidgets.OnModal("F_ZORV_Tpl_Modal", [&](TCustomForm& shown) {
    gesture::MouseOver(mail);
    EXPECT_EQ(mail->Font()->Color(), clBlue);
    gesture::MouseOff(mail);
    EXPECT_EQ(mail->Font()->Color(), clBlack);
    EXPECT_EQ(http->Font()->Color(), clBlack);

    gesture::Click(http);
    gesture::Click(mail);
    // A caption a string-table row gave the label is handed on only when it is an address.
    for (const char* target : {"file:///etc/passwd", "C:\\Windows\\calc.exe", "/bin/sh", "javascript:alert(1)",
                               "http://", "", "ftp://example.org", " https://example.org"}) {
      mail->SetCaption(target);
      gesture::Click(mail);
    }
    // The scheme is recognised in capitals, and the address must be handed on with its letters
    // unchanged.
    mail->SetCaption("HTTPS://www.example.org/x?a=1");
    gesture::Click(mail);
    // A shell that fails says nothing.
    fWidgets.SetShellResult(SE_ERR_NOASSOC);
    gesture::Click(http);
    gesture::PressEsc(&shown);
  });
  F_ZORV_Tpl_Modal->ShowModal();
  const auto& requests = fWidgets.ShellRequests();
  // Two designed links, the address in capitals, and the click whose shell call failed, which is
  // still recorded: four requests, none from the refused captions.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].verb, "open");
  EXPECT_EQ(requests[0].file, http->Caption());
  EXPECT_EQ(requests[0].parameters, "");
  EXPECT_EQ(requests[0].directory, "");
  EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(requests[1].file.rfind("mailto:", 0), 0u);
  EXPECT_EQ(requests[2].file, "HTTPS://www.example.org/x?a=1");
  EXPECT_TRUE(fWidgets.MessageTexts().empty());
  EXPECT_TRUE(fWidgets.Exceptions().empty());
}

// ---- The message box and FN_Confirma ------------------------------------------------

TEST_F(TemplateTest, TheMessageBoxAsDesigned) {
  UseRows(kSharedRows);
  // Kept in the global variable so that TearDown frees it, since it has no owner to do so.
  F_ZORV_Msg = New<TF_ZORV_Msg>(nullptr);
  EXPECT_EQ(F_ZORV_Msg->Owner(), nullptr);
  EXPECT_EQ(F_ZORV_Msg->Caption(), "Mensagem");
  EXPECT_EQ(F_ZORV_Msg->ClientWidth(), 360);
  EXPECT_EQ(F_ZORV_Msg->pnl_Back->Height(), 87);
  EXPECT_EQ(F_ZORV_Msg->img_Aviso->Align(), alLeft);
  EXPECT_EQ(F_ZORV_Msg->img_Aviso->Width(), 73);
  EXPECT_TRUE(F_ZORV_Msg->img_Aviso->Picture()->Empty());
  EXPECT_EQ(F_ZORV_Msg->lbl_Mensagem->Left(), 82);
  EXPECT_EQ(F_ZORV_Msg->lbl_Mensagem->Top(), 6);
  EXPECT_TRUE(F_ZORV_Msg->lbl_Mensagem->WordWrap());
  // The design text, which FN_Confirma replaces with the question.
  EXPECT_EQ(F_ZORV_Msg->lbl_Mensagem->Caption(), "lbl_Mensagem");
  EXPECT_EQ(F_ZORV_Msg->bbtn_Ok->Left(), 197);
  EXPECT_EQ(F_ZORV_Msg->bbtn_Cancel->Left(), 275);
  // Inherited from the template.
  EXPECT_EQ(F_ZORV_Msg->lbl_Http->Tag(), -1);
  fWidgets.OnModal("F_ZORV_Msg", [&](TCustomForm& shown) {
    // Follows the template's width rule with this box's own button position: 275 + 75 + 15.
    EXPECT_EQ(shown.Width(), 365);
    EXPECT_EQ(shown.ClientHeight(), 87 + 40);
    gesture::PressEsc(&shown);
  });
  F_ZORV_Msg->ShowModal();
}

struct ConfirmCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits only.
  const char* name;
  // Runs while the box is open and has to close it, or FN_Confirma would not return.
  std::function<void(TF_ZORV_Msg&)> user;
  bool expected;
};

class Confirm : public TemplateTest, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(Confirm, IsTrueOnlyForOk) {
  UseRows(kSharedRows);
  fWidgets.OnModal("F_ZORV_Msg", [&](TCustomForm& shown) {
    // ASSERT_EQ can be used here because the lambda returns void. It also pins that the global
    // variable is set before the box is shown.
    ASSERT_EQ(&shown, F_ZORV_Msg);
    EXPECT_EQ(F_ZORV_Msg->lbl_Mensagem->Caption(), "Proceed?");
    EXPECT_EQ(F_ZORV_Msg->Caption(), "Confimação");
    EXPECT_EQ(F_ZORV_Msg->bbtn_Ok->Caption(), "OK");
    GetParam().user(*F_ZORV_Msg);
  });
  EXPECT_EQ(FN_Confirma("Confimação", "Proceed?"), GetParam().expected);
  // The box is gone and its variable empty whichever way the user answered.
  EXPECT_EQ(F_ZORV_Msg, nullptr);
}

// Two ways to say yes and three to say no. Closing the window without pressing a button counts as
// no.
INSTANTIATE_TEST_SUITE_P(
    Msg, Confirm,
    ::testing::Values(ConfirmCase{"Enter", [](TF_ZORV_Msg& m) { gesture::PressEnter(&m); }, true},
                      ConfirmCase{"OkButton", [](TF_ZORV_Msg& m) { gesture::Click(m.bbtn_Ok); }, true},
                      ConfirmCase{"Esc", [](TF_ZORV_Msg& m) { gesture::PressEsc(&m); }, false},
                      ConfirmCase{"CancelButton", [](TF_ZORV_Msg& m) { gesture::Click(m.bbtn_Cancel); }, false},
                      ConfirmCase{"ClosedWindow", [](TF_ZORV_Msg& m) { gesture::CloseWindow(&m); }, false}),
    [](const ::testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

// A harvested row of the box itself must not replace the question asked; an empty
// caption argument leaves the box's own title.
TEST_F(TemplateTest, TheQuestionAskedPrevailsOverTheMessageBoxRows) {
  // If the rows were applied after the question was set, the first would overwrite it. The "Sim"
  // row shows that rows of the box are still applied.
  UseRows({{"F_ZORV_Msg", "lbl_Mensagem.Caption", "lbl_Mensagem"},
           {"F_ZORV_Msg", "Caption", "Mensagem"},
           {"F_ZORV_Msg", "bbtn_Ok.Caption", "Sim"}});
  // The handler runs once per question, so two entries are expected, in the order asked.
  std::vector<std::string> seen;
  fWidgets.OnModal("F_ZORV_Msg", [&](TCustomForm& shown) {
    seen.push_back(shown.Caption() + "|" + F_ZORV_Msg->lbl_Mensagem->Caption() + "|" + F_ZORV_Msg->bbtn_Ok->Caption());
    gesture::PressEnter(&shown);
  });
  EXPECT_TRUE(FN_Confirma("Apagar", "Apagar a linha 3?"));
  // With no caption argument the title is "Mensagem", while the question still replaces the
  // label's row.
  EXPECT_TRUE(FN_Confirma("", "Gravar?"));
  EXPECT_THAT(seen, ::testing::ElementsAre("Apagar|Apagar a linha 3?|Sim", "Mensagem|Gravar?|Sim"));
}

// ---- FN_Destroi_Objeto -------------------------------------------------------------

class TFailingFree : public TObject {
  RTL_DECLARE_CLASS(TFailingFree, TObject)
public:
  TFailingFree() = default;
  // Runs before the destructor, so an exception thrown here leaves the object whole, and the test
  // can go on using it.
  void BeforeDestruction() override {
    // Reads the caller's variable at the moment of the free. Without a watched variable it records
    // this, which is not null and so cannot pass for an emptied variable.
    seenVariable = watched ? *watched : this;
    if (fail) throw EInvalidOperation("cannot free");
  }
  // Address of the variable given to FN_Destroi_Objeto, not of the object, so that its change can
  // be seen.
  TFailingFree** watched = nullptr;
  TFailingFree* seenVariable = nullptr;
  bool fail = false;
};

RTL_IMPLEMENT_CLASS(TFailingFree) {}

TEST(DestroiObjeto, EmptiesTheVariableFirstAndSwallowsAFailingFree) {
  TFailingFree* variable = nullptr;
  // Nothing to free counts as success.
  EXPECT_TRUE(FN_Destroi_Objeto(variable));

  variable = new TFailingFree();
  variable->watched = &variable;
  // A second pointer is needed because the variable is emptied even though the free fails.
  TFailingFree* keep = variable;
  keep->fail = true;
  EXPECT_FALSE(FN_Destroi_Objeto(variable));
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(keep->seenVariable, nullptr);  // emptied before the free began

  keep->fail = false;
  // The same object is handed over again, now able to be freed, so the test leaves nothing behind.
  variable = keep;
  EXPECT_TRUE(FN_Destroi_Objeto(variable));
  EXPECT_EQ(variable, nullptr);
}

}  // namespace
