// The rules of user input live in the component library (vcl/user_input.h), so every
// widgetset shares them: only the innermost modal form takes input, hidden and disabled
// controls refuse, a click focuses first, and a value the model did not take as given
// makes the peer read the state again. These run over a widgetset that is not the
// headless one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recording/recording.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/user_input.h"

namespace {

// Records peers and runs each modal showing through the next of the session's steps.
class TSessionWidgetSet : public TRecordingWidgetSet {
public:
  void RunModal(TCustomForm* form) override {
    ASSERT_FALSE(fSteps.empty()) << form->Name();
    auto step = fSteps.front();
    fSteps.erase(fSteps.begin());
    step(form);
  }
  void Then(std::function<void(TCustomForm*)> step) { fSteps.push_back(std::move(step)); }

private:
  std::vector<std::function<void(TCustomForm*)>> fSteps;
};

TForm* NewDialog(const std::string& name) {
  auto* form = new TForm(nullptr, CreateNewForm);
  form->SetName(name);
  return form;
}

TButton* NewButton(TWinControl* parent, const std::string& name, int modalResult = mrNone) {
  auto* button = new TButton(parent->Owner() != nullptr ? parent->Owner() : parent);
  button->SetName(name);
  button->SetParent(parent);
  button->SetModalResult(modalResult);
  return button;
}

std::string Refusal(const std::function<void()>& input) {
  try {
    input();
  } catch (const EInputRefused& e) {
    return e.what();
  }
  return "(taken)";
}

// A dialog opened from a dialog: while the inner one is shown, the outer one and the
// form behind both take no input; once it is closed the outer one takes it again.
TEST(InputRules, OnlyTheInnermostModalFormTakesInput) {
  TSessionWidgetSet widgetset;
  TForm* main = NewDialog("FrmMain");
  TButton* mainButton = NewButton(main, "btnMain");
  TForm* outer = NewDialog("F_Outer");
  TButton* open = NewButton(outer, "btnOpen");
  TButton* outerOk = NewButton(outer, "btnOuterOk", mrOk);
  TForm* inner = NewDialog("F_Inner");
  TButton* innerOk = NewButton(inner, "btnInnerOk", mrOk);
  open->OnClick = [inner](TObject*) { inner->ShowModal(); };
  main->Show();
  std::vector<std::string> seen;
  widgetset.Then([&](TCustomForm*) {
    seen.push_back(Refusal([&] { UserInput::Click(mainButton); }));
    UserInput::Click(open);  // the inner dialog, modal over this one
    seen.push_back(Refusal([&] { UserInput::Click(outerOk); }));  // taken again
  });
  widgetset.Then([&](TCustomForm*) {
    seen.push_back(Refusal([&] { UserInput::Click(outerOk); }));
    seen.push_back(Refusal([&] { UserInput::PressKey(outer, VK_ESCAPE, 0); }));
    seen.push_back(Refusal([&] { UserInput::CloseWindow(outer); }));
    EXPECT_EQ(Screen->ModalForms(), (std::vector<TCustomForm*>{outer, inner}));
    UserInput::Click(innerOk);
    inner->ModalFinished();
  });
  EXPECT_EQ(outer->ShowModal(), mrOk);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Click: btnMain (TButton) is behind the modal form F_Outer (TForm)",
                      "Click: btnOuterOk (TButton) is behind the modal form F_Inner (TForm)",
                      "PressKey: F_Outer (TForm) is behind the modal form F_Inner (TForm)",
                      "CloseWindow: F_Outer (TForm) is behind the modal form F_Inner (TForm)",
                      "(taken)",
                  }));
  EXPECT_TRUE(Screen->ModalForms().empty());
  EXPECT_EQ(Refusal([&] { UserInput::Click(mainButton); }), "(taken)");
  FreeAndNil(inner);
  FreeAndNil(outer);
  FreeAndNil(main);
}

struct Unreachable {
  const char* Row;
  std::function<void(TForm* form, TPanel* panel, TButton* button)> Arrange;
  const char* Why;
};

class RefusedInput : public ::testing::TestWithParam<Unreachable> {};

TEST_P(RefusedInput, AControlAUserCannotReachRefusesAndNothingRuns) {
  TSessionWidgetSet widgetset;
  TForm* form = NewDialog("FrmMain");
  auto* panel = new TPanel(form);
  panel->SetName("pnl_Back");
  panel->SetParent(form);
  TButton* button = NewButton(panel, "btnGo");
  int clicks = 0;
  button->OnClick = [&clicks](TObject*) { ++clicks; };
  form->Show();
  GetParam().Arrange(form, panel, button);
  EXPECT_EQ(Refusal([&] { UserInput::Click(button); }), std::string("Click: btnGo (TButton) ") + GetParam().Why);
  EXPECT_EQ(clicks, 0);
  FreeAndNil(form);
}

INSTANTIATE_TEST_SUITE_P(
    InputRules, RefusedInput,
    ::testing::Values(
        Unreachable{"Hidden", [](TForm*, TPanel*, TButton* b) { b->Hide(); }, "is hidden"},
        Unreachable{"Disabled", [](TForm*, TPanel*, TButton* b) { b->SetEnabled(false); }, "is disabled"},
        Unreachable{"InsideADisabledPanel", [](TForm*, TPanel* p, TButton*) { p->SetEnabled(false); },
                    "is inside a disabled pnl_Back (TPanel)"},
        Unreachable{"InsideAHiddenPanel", [](TForm*, TPanel* p, TButton*) { p->Hide(); },
                    "is inside a hidden pnl_Back (TPanel)"},
        Unreachable{"OnAFormNotShown", [](TForm* f, TPanel*, TButton*) { f->Hide(); },
                    "is on a form that is not shown"},
        Unreachable{"OnADisabledForm", [](TForm* f, TPanel*, TButton*) { f->SetEnabled(false); },
                    "is on a disabled form"}),
    [](const auto& info) { return std::string(info.param.Row); });

// A click moves the focus first: the control's OnEnter runs before its OnClick.
TEST(InputRules, AClickFocusesTheControlFirst) {
  TSessionWidgetSet widgetset;
  TForm* form = NewDialog("FrmMain");
  TButton* first = NewButton(form, "btnFirst");
  TButton* second = NewButton(form, "btnSecond");
  std::vector<std::string> order;
  second->OnEnter = [&order](TObject*) { order.push_back("enter"); };
  second->OnClick = [&order](TObject*) { order.push_back("click"); };
  form->Show();
  EXPECT_EQ(form->ActiveControl(), first);
  UserInput::Click(second);
  EXPECT_EQ(form->ActiveControl(), second);
  EXPECT_EQ(order, (std::vector<std::string>{"enter", "click"}));
  FreeAndNil(form);
}

struct Typed {
  const char* Row;
  std::function<void(TEdit*)> Arrange;
  const char* Typed;
  const char* Kept;
};

class TypedText : public ::testing::TestWithParam<Typed> {};

// What the model kept is what the peer reads last, never what was typed.
TEST_P(TypedText, ThePeerReadsWhatTheModelKept) {
  TSessionWidgetSet widgetset;
  TForm* form = NewDialog("FrmMain");
  auto* edit = new TEdit(form);
  edit->SetName("edt_Nome");
  edit->SetParent(form);
  edit->SetText("before");
  GetParam().Arrange(edit);
  form->Show();
  widgetset.Clear();
  UserInput::TypeText(edit, GetParam().Typed);
  EXPECT_EQ(edit->Text(), GetParam().Kept);
  std::vector<TPeerNotice> notices = widgetset.NoticesOf(edit);
  ASSERT_FALSE(notices.empty()) << "the peer was not told to read the text again";
  EXPECT_EQ(notices.back().Change, TPeerChange::Text);
  EXPECT_EQ(notices.back().Value, GetParam().Kept);
  FreeAndNil(form);
}

INSTANTIATE_TEST_SUITE_P(
    InputRules, TypedText,
    ::testing::Values(Typed{"ReadOnly", [](TEdit* e) { e->SetReadOnly(true); }, "typed", "before"},
                      Typed{"MaxLength", [](TEdit* e) { e->SetMaxLength(3); }, "typed", "typ"},
                      Typed{"UpperCase", [](TEdit* e) { e->SetCharCase(ecUpperCase); }, "typed", "TYPED"},
                      Typed{"Taken", [](TEdit*) {}, "typed", "typed"}),
    [](const auto& info) { return std::string(info.param.Row); });

// A radio group's choice is an input of its own: OnClick runs, the peer hears it.
TEST(InputRules, ARadioGroupsChoiceIsAUserInput) {
  TSessionWidgetSet widgetset;
  TForm* form = NewDialog("FrmMain");
  auto* group = new TRadioGroup(form);
  group->SetName("rg_Tipo");
  group->SetParent(form);
  group->Items()->SetText("one\ntwo\n");
  int clicks = 0;
  group->OnClick = [&clicks](TObject*) { ++clicks; };
  form->Show();
  UserInput::Choose(group, 1);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Refusal([&] { UserInput::Choose(group, 2); }), "Choose: rg_Tipo (TRadioGroup) has no item 2");
  FreeAndNil(form);
}

}  // namespace
