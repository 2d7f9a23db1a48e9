// When the standard controls fire their events: by the user, by code, while loading.
#include <gtest/gtest.h>

#include <ostream>

#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "headless/gestures.h"
#include "vcl/mask.h"
#include "rtl/typinfo.h"

namespace {

// A shown form to put controls on, with an event log.
struct Fixture : testing::Test {
  // Declared before the form so that it is constructed first and destroyed last. The form is
  // created, shown and freed while the widget set exists.
  THeadlessWidgetSet ws;
  TForm* form = New<TForm>(nullptr);
  std::vector<std::string> log;

  // The form has to be showing, because gestures on the controls of a hidden form throw
  // EHeadlessError.
  Fixture() { form->Show(); }
  // The form has no owner, so it is freed here, and the controls it owns go with it. This runs
  // before the members are destroyed, so log still exists if a handler runs meanwhile.
  ~Fixture() override { form->Free(); }

  // The form is both owner and parent of the new control, so tests keep a plain pointer and do not
  // free it.
  template <class T>
  T* Put(const std::string& name) {
    auto* c = new T(form);
    c->SetName(name);
    c->SetParent(form);
    return c;
  }
  TNotifyEvent Logger(const std::string& what) {
    // Copies the text but refers to the fixture's log, so the handler must not outlive the
    // fixture.
    return [this, what](TObject*) { log.push_back(what); };
  }
};

using Events = Fixture;

TEST_F(Events, CheckBoxClicksOnClickAndOnEveryChangeByCode) {
  auto* box = Put<TCheckBox>("chk_A");
  box->OnClick = Logger("click");
  gesture::Click(box);
  EXPECT_TRUE(box->Checked());
  box->SetChecked(false);
  box->SetChecked(false);  // no change, no event
  gesture::Tick(box, false);  // already unticked: nothing to do
  // One entry is from the user's click and one from the first SetChecked(false). The repeated call
  // and the Tick to the state it already has add none.
  EXPECT_EQ(log, (std::vector<std::string>{"click", "click"}));
  // Between BeginLoading and Loaded a change takes effect without its event: the box ends up
  // checked and the log stays at two.
  box->BeginLoading();
  box->SetChecked(true);
  box->Loaded();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(box->Checked());
}

TEST_F(Events, RadioGroupClicksOnChoiceAndOnItemIndexByCode) {
  auto* group = Put<TRadioGroup>("rg_Tipo");
  group->Items()->SetText("one\ntwo\nthree");
  group->OnClick = Logger("click");
  gesture::Choose(group, "two");
  EXPECT_EQ(group->ItemIndex(), 1);
  group->SetItemIndex(2);
  group->SetItemIndex(2);
  EXPECT_EQ(log.size(), 2u);
  // Items emptied: the choice goes with them, silently.
  group->Items()->Clear();
  EXPECT_EQ(group->ItemIndex(), -1);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_THROW(gesture::Choose(group, 0), EHeadlessError);
}

TEST_F(Events, EditChangesOnEveryTextChangeComboAndPagesOnlyOnTheUsersAction) {
  auto* edit = Put<TEdit>("me_Desc");
  edit->OnChange = Logger("edit");
  edit->SetText("abc");
  // TypeText replaces the whole text instead of adding to it: the result is "abcd", not "abcabcd",
  // and OnChange runs once, not per character.
  gesture::TypeText(edit, "abcd");
  EXPECT_EQ(edit->Text(), "abcd");

  auto* combo = Put<TComboBox>("cb_Filtro");
  // In this style the text can only be picked from the list, which is why TypeText throws below.
  combo->SetStyle(csDropDownList);
  combo->Items()->SetText("F_ZORV_Config\nF_ZORV_Msg");
  combo->OnChange = Logger("combo");
  // Set by code, so Text follows but OnChange stays silent, unlike the edit's. The Choose below
  // logs the single "combo".
  combo->SetItemIndex(1);
  EXPECT_EQ(combo->Text(), "F_ZORV_Msg");
  gesture::Choose(combo, "F_ZORV_Config");
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_THROW(gesture::TypeText(combo, "x"), EHeadlessError);

  auto* pages = Put<TPageControl>("pgc_Master");
  auto* first = new TTabSheet(form);
  first->SetParent(pages);
  auto* second = new TTabSheet(form);
  second->SetParent(pages);
  pages->OnChange = Logger("pages");
  // Also by code: the page changes and the first sheet is hidden, but nothing is logged.
  // SwitchPage, the user's way, logs "pages".
  pages->SetActivePage(second);
  EXPECT_FALSE(first->Visible());
  gesture::SwitchPage(pages, first);
  EXPECT_EQ(pages->ActivePage(), first);
  EXPECT_EQ(log, (std::vector<std::string>{"edit", "edit", "combo", "pages"}));
}

TEST_F(Events, CheckListLinesKeepTheirMarks) {
  auto* list = Put<TCheckListBox>("clb_Units");
  list->Items()->SetText("a.pas\nb.pas\nc.pas");
  list->OnClickCheck = Logger("check");
  list->OnClick = Logger("click");
  list->SetChecked(2, true);  // by code: no event
  // Ticking a line also selects it, so ItemIndex becomes 1 and OnClick runs before OnClickCheck.
  gesture::TickLine(list, "b.pas");
  EXPECT_EQ(list->ItemIndex(), 1);
  list->Items()->Insert(0, "new.pas");
  EXPECT_FALSE(list->Checked(0));
  EXPECT_TRUE(list->Checked(2));
  EXPECT_TRUE(list->Checked(3));
  list->Items()->Delete(1);
  EXPECT_TRUE(list->Checked(1));
  EXPECT_EQ(log, (std::vector<std::string>{"click", "check"}));
  list->SetItemEnabled(0, false);
  EXPECT_THROW(gesture::TickLine(list, 0), EHeadlessError);
}

TEST_F(Events, GesturesRefuseWhatAUserCannotReachAndReportWhatHandlersRaise) {
  auto* button = Put<TButton>("btn_X");
  button->SetEnabled(false);
  EXPECT_THROW(gesture::Click(button), EHeadlessError);
  button->SetEnabled(true);
  button->OnClick = [](TObject*) { throw EDatabaseError("Table is read-only"); };
  // The exception does not leave the gesture. The widget set records it, so a test has to look in
  // Exceptions() to notice a failing handler.
  gesture::Click(button);
  ASSERT_EQ(ws.Exceptions().size(), 1u);
  EXPECT_EQ(ws.Exceptions()[0].ClassName, "EDatabaseError");
  // The button is enabled again, so it is the hidden form alone that makes the next click fail.
  form->Hide();
  EXPECT_THROW(gesture::Click(button), EHeadlessError);
}

TEST_F(Events, MouseOverAndOffAndHotKeyRules) {
  auto* label = Put<TLabel>("lbl_Http");
  label->OnMouseMove = [&](TObject*, TShiftState, int, int) { label->Font()->SetColor(0xFF0000); };
  label->OnMouseLeave = [&](TObject*) { label->Font()->SetColor(0); };
  gesture::MouseOver(label);
  EXPECT_EQ(label->Font()->Color(), 0xFF0000);
  gesture::MouseOff(label);
  EXPECT_EQ(label->Font()->Color(), 0);

  auto* hot = Put<THotKey>("hk_close_datasets");
  // The value of a new control: 32833 is 0x8041, Alt (0x8000) plus 'A' (0x41). Below, 0x4044 is
  // Ctrl (0x4000) plus 'D' (0x44).
  EXPECT_EQ(hot->HotKey(), 32833);
  gesture::PressHotKey(hot, 'D', ssCtrl);
  EXPECT_EQ(hot->HotKey(), 0x4044);
  gesture::PressHotKey(hot, 'B', 0);  // a key alone is taken with Alt
  EXPECT_EQ(hot->HotKey(), scAlt | 'B');
  // Shift alone is not enough either. It is replaced by Alt, not combined with it, while Shift
  // with Ctrl is taken as pressed.
  gesture::PressHotKey(hot, 'C', ssShift);
  EXPECT_EQ(hot->HotKey(), scAlt | 'C');
  gesture::PressHotKey(hot, 'E', ssShift | ssCtrl);
  EXPECT_EQ(hot->HotKey(), scShift | scCtrl | 'E');
}

TEST(Masks, EmptyMaskedTextAndTyping) {
  // The second field of the mask decides whether literals belong to the text. With 1 the slashes
  // stay, giving ten characters; with 0 they are dropped, leaving eight blanks.
  EXPECT_EQ(FormatMaskText("!99/99/0000;1;_", ""), "  /  /    ");
  EXPECT_EQ(FormatMaskText("!99/99/0000;0;_", ""), "        ");
  EXPECT_EQ(FormatMaskText("", ""), "");
  EXPECT_EQ(FormatMaskText("00-00;1;_", "1234"), "12-34");
  TMaskEdit edit(nullptr);
  edit.SetEditMask("00-00;1;_");
  EXPECT_EQ(edit.Text(), "  -  ");
  // EditText shows open positions with the mask's blank character, the underscore, where Text has
  // spaces. A partial "12-3" is filled up in the same way.
  EXPECT_EQ(edit.EditText(), "__-__");
  edit.SetText("12-3");
  EXPECT_EQ(edit.Text(), "12-3 ");
  EXPECT_EQ(edit.EditText(), "12-3_");

  // Read from a form file without its text: after loading it shows the empty mask,
  // and no OnChange runs for that.
  TMaskEdit loaded(nullptr);
  int changes = 0;
  loaded.OnChange = [&](TObject*) { ++changes; };
  loaded.BeginLoading();
  loaded.SetEditMask("!99/99/0000;1;_");
  loaded.Loaded();
  // A masked edit with nothing entered does not have an empty Text. To ask whether it is empty,
  // compare it with the formatted empty mask, as here.
  EXPECT_EQ(loaded.Text(), FormatMaskText(loaded.EditMask(), ""));
  EXPECT_EQ(changes, 0);
  // Typed blanks into an edit without a mask count as text.
  TMaskEdit plain(nullptr);
  plain.UserSetText("  ");
  EXPECT_NE(plain.Text(), FormatMaskText(plain.EditMask(), ""));
}

// Which classes publish Caption, Text and FocusControl: the localizer and the
// harvester ask GetPropInfo.
struct Published {
  const char* Class;
  const char* Property;
  bool Answers;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Published. Without it a failure would show the struct as raw bytes.
void PrintTo(const Published& c, std::ostream* os) { *os << c.Class << "." << c.Property; }

class Publishing : public testing::TestWithParam<Published> {};

TEST_P(Publishing, ClassAnswersOnlyWhatItPublishes) {
  TClass cls = FindClass(GetParam().Class);
  // Asks the class itself, so no instance is created.
  EXPECT_EQ(GetPropInfo(cls, GetParam().Property) != nullptr, GetParam().Answers)
      << GetParam().Class << "." << GetParam().Property;
}

// The false rows matter as much as the true ones: TEdit publishes Text but not Caption, and
// TCustomLabel does not publish the FocusControl that TLabel does.
INSTANTIATE_TEST_SUITE_P(
    Classes, Publishing,
    testing::Values(Published{"TLabel", "Caption", true}, Published{"TLabel", "FocusControl", true},
                    Published{"TCustomLabel", "FocusControl", false}, Published{"TStaticText", "FocusControl", true},
                    Published{"TButton", "Caption", true}, Published{"TBitBtn", "Kind", true},
                    Published{"TCheckBox", "Caption", true}, Published{"TRadioGroup", "Items", true},
                    Published{"TGroupBox", "Caption", true}, Published{"TPanel", "Caption", true},
                    Published{"TTabSheet", "Caption", true}, Published{"TForm", "Caption", true},
                    Published{"TMenuItem", "Caption", true}, Published{"TEdit", "Caption", false},
                    Published{"TEdit", "Text", true}, Published{"TMaskEdit", "Caption", false},
                    Published{"TMaskEdit", "EditMask", true}, Published{"TComboBox", "Caption", false},
                    Published{"TCheckListBox", "Caption", false}, Published{"TPageControl", "Caption", false},
                    Published{"TScrollBox", "Caption", false}, Published{"TImage", "Caption", false},
                    Published{"TProgressBar", "Caption", false}, Published{"THotKey", "Caption", false},
                    Published{"TValueListEditor", "Caption", false}, Published{"TRichEdit", "Caption", false},
                    Published{"TImageList", "Caption", false}, Published{"TImageList", "Hint", false},
                    Published{"TPanel", "Hint", true}, Published{"TEdit", "DataField", false},
                    Published{"TTimer", "Hint", false}),
    [](const testing::TestParamInfo<Published>& info) {
      // Joined by an underscore because a dot is not allowed in a test name. Names must differ, so
      // list a class and property pair just once.
      return std::string(info.param.Class) + "_" + info.param.Property;
    });

}  // namespace
