// A dialog built in code, driven through the gestures from ShowModal to its result.
#include <gtest/gtest.h>

#include "vcl/buttons.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "headless/gestures.h"
#include "vcl/valedit.h"

namespace {

// A small confirmation dialog: a content panel and a button bar stacked on top, a
// name edit, OK (default) and Cancel (cancel kind), a check that refuses an empty name.
class TF_Test_Dialog : public TForm {
  RTL_DECLARE_CLASS(TF_Test_Dialog, TForm)
public:
  explicit TF_Test_Dialog(TComponent* owner) : TForm(owner, CreateNewForm) {
    SetName("F_Test_Dialog");
    SetBorderStyle(bsDialog);
    pnl_Back = new TPanel(this);
    pnl_Back->SetName("pnl_Back");
    pnl_Back->SetParent(this);
    pnl_Back->SetHeight(121);
    pnl_Back->SetAlign(alTop);
    pnl_down = new TPanel(this);
    pnl_down->SetName("pnl_down");
    pnl_down->SetParent(this);
    pnl_down->SetTop(200);
    pnl_down->SetHeight(40);
    pnl_down->SetAlign(alTop);
    edt_Nome = new TEdit(this);
    edt_Nome->SetName("edt_Nome");
    edt_Nome->SetParent(pnl_Back);
    bbtn_Ok = new TBitBtn(this);
    bbtn_Ok->SetName("bbtn_Ok");
    bbtn_Ok->SetParent(pnl_down);
    bbtn_Ok->SetBounds(192, 6, 75, 25);
    bbtn_Ok->SetKind(bkOK);
    bbtn_Cancel = new TBitBtn(this);
    bbtn_Cancel->SetName("bbtn_Cancel");
    bbtn_Cancel->SetParent(pnl_down);
    bbtn_Cancel->SetBounds(267, 6, 75, 25);
    bbtn_Cancel->SetKind(bkCancel);
    bbtn_Ok->OnClick = [this](TObject*) {
      if (edt_Nome->Text().empty()) {
        ShowMessage("Informe o nome");
        SetModalResult(mrNone);  // stays open
      }
    };
    OnShow = [this](TObject*) {
      SetWidth(bbtn_Cancel->Left() + bbtn_Cancel->Width() + 15);
      SetAutoSize(true);
    };
  }
  TPanel* pnl_Back;
  TPanel* pnl_down;
  TEdit* edt_Nome;
  TBitBtn* bbtn_Ok;
  TBitBtn* bbtn_Cancel;
};

RTL_IMPLEMENT_CLASS(TF_Test_Dialog) {}

TEST(ModalExchange, FromShowModalThroughGesturesToTheResult) {
  THeadlessWidgetSet ws;
  TF_Test_Dialog* dialog = nullptr;
  Application->CreateForm(dialog);
  ws.OnModal("F_Test_Dialog", [&](TCustomForm& form) {
    EXPECT_EQ(&form, dialog);
    // The show step sized it: width from the Cancel button, height from its two panels.
    EXPECT_EQ(form.Width(), 357);
    EXPECT_EQ(form.ClientHeight(), 161);
    gesture::Click(dialog->bbtn_Ok);  // refused: the name is empty
    EXPECT_TRUE(form.Visible());
    gesture::TypeText(dialog->edt_Nome, "Cliente");
    gesture::PressEnter(&form);  // the default button
  });
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(ws.MessageTexts(), (std::vector<std::string>{"Informe o nome"}));
  EXPECT_EQ(dialog->edt_Nome->Text(), "Cliente");

  // Esc is the cancel button; the close box cancels as well.
  ws.OnModal("F_Test_Dialog", [&](TCustomForm& form) { gesture::PressEsc(&form); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  ws.OnModal("F_Test_Dialog", [&](TCustomForm& form) { gesture::CloseWindow(&form); });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  // Enter on a focused Cancel button clicks that button, not the default one.
  ws.OnModal("F_Test_Dialog", [&](TCustomForm& form) {
    dialog->bbtn_Cancel->SetFocus();
    gesture::PressEnter(&form);
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  // A focused memo takes Enter for itself: the dialog stays open.
  auto* memo = new TMemo(dialog);
  memo->SetParent(dialog->pnl_Back);
  ws.OnModal("F_Test_Dialog", [&](TCustomForm& form) {
    memo->SetFocus();
    gesture::PressEnter(&form);
    EXPECT_EQ(form.ModalResult(), mrNone);
    gesture::PressEsc(&form);
  });
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  FreeAndNil(dialog);
}

TEST(ModalExchange, ButtonSetsModalResultBeforeOnClickAndNestedDialogs) {
  THeadlessWidgetSet ws;
  TForm outer(nullptr, CreateNewForm);
  outer.SetName("F_Outer");
  auto* ok = new TButton(&outer);
  ok->SetParent(&outer);
  ok->SetModalResult(mrOk);
  int seen = -1;
  TForm inner(nullptr, CreateNewForm);
  inner.SetName("F_Inner");
  ok->OnClick = [&](TObject*) {
    seen = outer.ModalResult();
    // A nested modal dialog inside the click: its own handler answers it.
    ws.OnModal("F_Inner", [&](TCustomForm& f) {
      // The outer dialog takes no input while the inner one is open.
      EXPECT_THROW(gesture::Click(ok), EHeadlessError);
      gesture::PressEsc(&f);
      f.SetModalResult(mrNo);
    });
    EXPECT_EQ(inner.ShowModal(), mrNo);
  };
  ws.OnModal("F_Outer", [&](TCustomForm&) { gesture::Click(ok); });
  EXPECT_EQ(outer.ShowModal(), mrOk);
  EXPECT_EQ(seen, mrOk);
  EXPECT_EQ(ws.ModalLog(), (std::vector<std::string>{"F_Outer", "F_Inner"}));
}

TEST(ValueList, InsertRowAtTheCurrentRowAgainstAppending) {
  TValueListEditor list(nullptr);
  list.TitleCaptions()->SetText("Nome atual\nNome sugerido");
  list.SetKeyOptions(keyDelete | keyUnique);
  EXPECT_EQ(list.RowCount(), 2);  // the title row and one empty row
  // At the current row: each insertion lands above the one before.
  EXPECT_EQ(list.InsertRow("Button1", "btn_Button1", false), 1);
  EXPECT_EQ(list.InsertRow("Edit1", "edt_Edit1", false), 1);
  EXPECT_EQ(list.InsertRow("Label1", "lbl_Label1", true), 3);
  EXPECT_EQ(list.Strings()->Text(), "Edit1=edt_Edit1\r\nButton1=btn_Button1\r\nLabel1=lbl_Label1\r\n");
  EXPECT_EQ(list.RowCount(), 4);
  EXPECT_EQ(list.Keys(0), "Nome atual");
  EXPECT_EQ(list.Keys(2), "Button1");
  EXPECT_EQ(list.Values("Button1"), "btn_Button1");
  EXPECT_THROW(list.InsertRow("edit1", "x", false), EListError);
  list.SetRow(3);
  EXPECT_EQ(list.InsertRow("Panel1", "pnl_Panel1", false), 3);
  EXPECT_EQ(list.Keys(4), "Label1");
}

// A unique key is checked against the lines as they are now, whatever changed them since
// the last insertion.
TEST(ValueList, UniqueKeysFollowEveryChangeToTheLines) {
  TValueListEditor list(nullptr);
  list.SetKeyOptions(keyUnique);
  list.InsertRow("Button1", "btn_Button1", true);
  list.InsertRow("Edit1", "edt_Edit1", false);
  EXPECT_THROW(list.InsertRow("BUTTON1", "x", true), EListError);
  list.DeleteRow(list.FixedRows());  // Edit1, inserted above Button1
  EXPECT_EQ(list.InsertRow("edit1", "edt_edit1", true), 2);
  list.SetKeys(1, "Memo1");  // Button1 renamed
  EXPECT_EQ(list.InsertRow("Button1", "btn_Button1", true), 3);
  EXPECT_THROW(list.InsertRow("memo1", "x", true), EListError);
  list.Strings()->SetText("Panel1=pnl_Panel1\r\nno separator\r\n");
  EXPECT_THROW(list.InsertRow("PANEL1", "x", true), EListError);
  EXPECT_EQ(list.InsertRow("no separator", "x", true), 3);
  EXPECT_EQ(list.InsertRow("Memo1", "mmo_Memo1", true), 4);
  // A case-sensitive list tells keys apart by their case.
  static_cast<TStringList*>(list.Strings())->SetCaseSensitive(true);
  EXPECT_EQ(list.InsertRow("panel1", "pnl_panel1", true), 5);
  EXPECT_THROW(list.InsertRow("Panel1", "x", true), EListError);
}

// Inserting rows together leaves the list as inserting them one at a time does: the same
// lines in the same order, and the same refusal of a key already listed.
TEST(ValueList, InsertRowsAsOneAtATime) {
  struct Case {
    std::string Lines;
    int Row;
    bool Append;
    std::vector<std::pair<std::string, std::string>> Rows;
  };
  const std::vector<std::pair<std::string, std::string>> three{{"A", "a"}, {"B", "b"}, {"C", "c"}};
  const std::vector<Case> cases{
      {"", 1, false, three},
      {"", 1, true, three},
      {"X=x\r\nY=y\r\nZ=z\r\n", 2, false, three},
      {"X=x\r\nY=y\r\nZ=z\r\n", 3, true, three},
      {"X=x\r\nY=y\r\nZ=z\r\n", 3, false, three},  // the current row on the last line
      {"X=x\r\n", 1, false, {{"A", "a"}, {"x", "again"}, {"C", "c"}}},
      {"", 1, false, {{"A", "a"}, {"B=1", "b"}, {"b", "again"}}},
  };
  for (const Case& c : cases) {
    TValueListEditor one(nullptr), together(nullptr);
    std::string oneFailure, togetherFailure;
    for (TValueListEditor* list : {&one, &together}) {
      list->SetKeyOptions(keyUnique);
      list->Strings()->SetText(c.Lines);
      list->SetRow(c.Row);
    }
    try {
      for (const auto& [key, value] : c.Rows) one.InsertRow(key, value, c.Append);
    } catch (const EListError& e) {
      oneFailure = e.Message();
    }
    try {
      together.InsertRows(c.Rows, c.Append);
    } catch (const EListError& e) {
      togetherFailure = e.Message();
    }
    EXPECT_EQ(together.Strings()->Text(), one.Strings()->Text()) << c.Lines << " row " << c.Row;
    EXPECT_EQ(togetherFailure, oneFailure) << c.Lines << " row " << c.Row;
  }
}

TEST(ValueList, UserEditsValuesAndDeletesRowsButNotKeys) {
  THeadlessWidgetSet ws;
  TForm form(nullptr, CreateNewForm);
  auto* list = new TValueListEditor(&form);
  list->SetParent(&form);
  list->SetKeyOptions(keyDelete | keyUnique);
  list->InsertRow("Button1", "btn_Button1", true);
  list->InsertRow("Edit1", "edt_Edit1", true);
  std::vector<std::string> selected;
  list->OnSelectCell = [&](TObject*, int, int row, bool&) { selected.push_back(list->Keys(row)); };
  form.Show();
  gesture::EditValue(list, "Edit1", "edt_Nome");
  EXPECT_EQ(list->Values("Edit1"), "edt_Nome");
  EXPECT_THROW(gesture::EditCell(list, 0, 1, "Other"), EHeadlessError);
  gesture::DeleteRow(list, 1);
  EXPECT_EQ(list->Strings()->Count(), 1);
  EXPECT_EQ(selected, (std::vector<std::string>{"Edit1", "Button1"}));
  list->SetKeyOptions(0);
  EXPECT_THROW(gesture::DeleteRow(list, 1), EHeadlessError);
}

}  // namespace
