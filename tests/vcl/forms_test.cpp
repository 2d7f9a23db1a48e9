// Forms and the application: CreateForm's variable, events, modal showing, reports.
#include <gtest/gtest.h>

#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "headless/headless.h"
#include "rtl/shell.h"

namespace {

// A form class without a resource of its own, built in code.
class TCodeForm : public TForm {
  RTL_DECLARE_CLASS(TCodeForm, TForm)
public:
  // CreateNewForm marks a form that has no resource to read. A class that passes only the owner,
  // such as TBrokenForm below, makes CreateForm throw EResNotFound.
  explicit TCodeForm(TComponent* owner) : TForm(owner, CreateNewForm) {
    SetName("F_Code");
    // The handler is assigned inside the constructor, so it can only run in a step that follows
    // construction.
    OnCreate = [this](TObject*) {
      // Compares the caller's variable with this, which tells whether CreateForm had already
      // stored the form when OnCreate ran.
      log.push_back(std::string("create, variable ") + (variableAtCreate != nullptr && *variableAtCreate == this ? "set" : "empty"));
      if (failCreate) throw EConvertError("bad start");
    };
    OnShow = [this](TObject*) { log.push_back("show"); };
    OnClose = [this](TObject*, TCloseAction&) { log.push_back("close"); };
  }
  // Static because it has to be set before the form exists. It and failCreate outlive a test, so
  // whoever sets them must reset them.
  static inline TCodeForm** variableAtCreate = nullptr;
  static inline bool failCreate = false;
  std::vector<std::string> log;
};

RTL_IMPLEMENT_CLASS(TCodeForm) {}

// A class whose constructor fails.
class TBrokenForm : public TForm {
  RTL_DECLARE_CLASS(TBrokenForm, TForm)
public:
  explicit TBrokenForm(TComponent* owner) : TForm(owner) {}  // has no resource
};

RTL_IMPLEMENT_CLASS(TBrokenForm) {}

TEST(Forms, CreateFormStoresTheVariableBeforeOnCreate) {
  THeadlessWidgetSet ws;
  TCodeForm* form = nullptr;
  TCodeForm::variableAtCreate = &form;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Owner(), Application);
  EXPECT_EQ(form->log, (std::vector<std::string>{"create, variable set"}));
  FreeAndNil(form);

  // A failure in OnCreate is reported and the form still exists.
  TCodeForm::failCreate = true;
  Application->CreateForm(form);
  TCodeForm::failCreate = false;
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(ws.Exceptions().size(), 1u);
  EXPECT_EQ(ws.Exceptions()[0].ClassName, "EConvertError");
  // The report ends the message with a full stop that the raised text did not have.
  EXPECT_EQ(ws.Exceptions()[0].Message, "bad start.");
  FreeAndNil(form);
  TCodeForm::variableAtCreate = nullptr;

  // A construction that fails empties the variable.
  TBrokenForm* broken = reinterpret_cast<TBrokenForm*>(&ws);
  EXPECT_THROW(Application->CreateForm(broken), EResNotFound);
  // The variable started as a non-null address that is no form, so null here shows that CreateForm
  // emptied it.
  EXPECT_EQ(broken, nullptr);
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Forms, ShowModalRunsTheHandlerOfItsNameAndReturnsTheResult) {
  THeadlessWidgetSet ws;
  TCodeForm form(nullptr);
  // No handler is registered for this name yet, so showing fails, and the form must be left
  // hidden.
  EXPECT_THROW(form.ShowModal(), EHeadlessError);
  EXPECT_FALSE(form.Visible());
  // The handler is found without regard to case: the form's name is F_Code.
  ws.OnModal("f_code", [](TCustomForm& f) {
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.IsModal());
    // A result other than mrNone ends the showing; the form is then hidden and OnClose has run.
    f.SetModalResult(mrOk);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.log.back(), "close");
  // A handler that leaves the form open fails the session.
  ws.OnModal("F_Code", [](TCustomForm&) {});
  EXPECT_THROW(form.ShowModal(), EHeadlessError);
  // Close on a modal form cancels it.
  ws.OnModal("F_Code", [](TCustomForm& f) { f.Close(); });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  // Four calls but three entries: the first call had no handler and was not logged, while the one
  // left open was.
  EXPECT_EQ(ws.ModalLog(), (std::vector<std::string>{"F_Code", "F_Code", "F_Code"}));
}

TEST(Forms, CloseQueryCanVetoAndClientSizeFollowsTheBorder) {
  THeadlessWidgetSet ws;
  TCodeForm form(nullptr);
  bool allow = false;
  // Captures allow by reference, so the modal handler can lift the veto halfway through the same
  // showing.
  form.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  ws.OnModal("F_Code", [&](TCustomForm& f) {
    // The veto puts the result back to mrNone and the form stays open, so a later result can still
    // end it.
    f.SetModalResult(mrOk);
    EXPECT_FALSE(f.ModalFinished());
    EXPECT_EQ(f.ModalResult(), mrNone);
    allow = true;
    f.SetModalResult(mrCancel);
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);

  form.SetBorderStyle(bsDialog);
  form.SetClientWidth(350);
  form.SetClientHeight(243);
  EXPECT_EQ(form.ClientWidth(), 350);
  // The width with the dialog border, which lies outside the 350 of client area.
  int outer = form.Width();
  // Changing the border keeps the client size and adjusts the outer one, so without a border both
  // are 350.
  form.SetBorderStyle(bsNone);
  EXPECT_EQ(form.ClientWidth(), 350);
  EXPECT_EQ(form.Width(), 350);
  EXPECT_GT(outer, 350);
}

TEST(Forms, MessageBoxesAreRecordedWithTheirAnswers) {
  THeadlessWidgetSet ws;
  ShowMessage("Perfect!");
  ws.QueueAnswer(mrNo);
  EXPECT_EQ(MessageDlg("Save?", mtConfirmation, mbYesNoCancel), mrNo);
  // With no answer queued the box takes its default button, here OK.
  EXPECT_EQ(MessageDlg("Go on?", mtConfirmation, mbOKCancel), mrOk);
  // mrAbort is not among the buttons offered, so the call throws, and "Sure?" is missing from the
  // recorded texts.
  ws.QueueAnswer(mrAbort);
  EXPECT_THROW(MessageDlg("Sure?", mtWarning, mbYes | mbNo), EHeadlessError);
  EXPECT_EQ(ws.MessageTexts(), (std::vector<std::string>{"Perfect!", "Save?", "Go on?"}));
  EXPECT_EQ(ws.MessageBoxes()[0].Request.Kind, TMessageBoxKind::ShowMessage);
  EXPECT_EQ(ws.MessageBoxes()[1].Answer, mrNo);
  // The queue is empty again, and MB_DEFBUTTON2 makes No the default.
  EXPECT_EQ(Application->MessageBox("x", "y", MB_YESNO | MB_DEFBUTTON2), IDNO);

  try {
    throw EAbort("quiet");
  } catch (...) {
    // HandleException is not given the exception, so it must be called inside a catch block, where
    // the current one can be found. EAbort is dropped without a report.
    Application->HandleException(nullptr);
  }
  try {
    throw EDatabaseError("Field 'X' not found");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  ASSERT_EQ(ws.Exceptions().size(), 1u);
  EXPECT_EQ(ws.Exceptions()[0].Message, "Field 'X' not found.");
  // A standard exception is reported too; the session's own failure goes on.
  try {
    throw std::out_of_range("index 7");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  EXPECT_EQ(ws.Exceptions().back().Message, "index 7.");
  EXPECT_THROW(
      {
        try {
          throw EHeadlessError("no handler");
        } catch (...) {
          // EHeadlessError is thrown on instead of being recorded; otherwise a broken test session
          // would look like an ordinary reported error.
          Application->HandleException(nullptr);
        }
      },
      EHeadlessError);

  // ShellExecute signals success with a value above 32. Here the request is recorded by the widget
  // set.
  EXPECT_GT(ShellExecuteA(nullptr, "open", "mailto:x@y", nullptr, nullptr, SW_SHOWNORMAL), 32);
  ASSERT_EQ(ws.ShellRequests().size(), 1u);
  EXPECT_EQ(ws.ShellRequests()[0].file, "mailto:x@y");

  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(ws.Cursor(), crHourGlass);
  // Puts the cursor back to its default, since Screen is shared and not local to this test.
  Screen->SetCursor(crDefault);
}

}  // namespace
