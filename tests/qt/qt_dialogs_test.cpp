// The package's dialogs on real windows (Qt's offscreen platform): the IDE with the built
// package loaded, each "&ZORV" command opened from its menu item. The widget tree shows
// what the model holds, and Qt's own input events reach the model's handlers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "qt/qt_peer.h"
#include "qt/qt_widgetset.h"
#include "qt_db/qt_db_peers.h"
#include "db/dbgrids.h"
#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl/valedit.h"

namespace {

TMenuItem* FindItem(TMenuItem* parent, const std::string& name) {
  for (int i = 0; i < parent->Count(); ++i) {
    if (parent->Items(i)->Name() == name) return parent->Items(i);
    if (TMenuItem* inner = FindItem(parent->Items(i), name)) return inner;
  }
  return nullptr;
}

// What a control's widget shows that differs from the model: its place and size, whether
// it is shown and enabled, its text, its check mark, its chosen item.
void CompareTree(TControl* control, std::vector<std::string>& mismatches) {
  auto differ = [&](const std::string& what) { mismatches.push_back(control->Name() + ": " + what); };
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return differ("no widget");
  if (auto* form = dynamic_cast<TCustomForm*>(control)) {
    if (widget->size() != QSize(form->ClientWidth(), form->ClientHeight())) differ("client size");
    if (widget->windowTitle() != QStr(form->Caption())) differ("title");
  } else {
    if (widget->geometry() != QRect(control->Left(), control->Top(), control->Width(), control->Height()))
      differ("bounds");
    if (widget->isHidden() == control->Visible()) differ("visible");
  }
  if (widget->testAttribute(Qt::WA_ForceDisabled) == control->Enabled()) differ("enabled");
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    auto* model = dynamic_cast<TCustomCheckBox*>(control);
    if (box->isChecked() != model->Checked()) differ("checked");
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->text() != QStr(control->Caption()))
    differ("caption");
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && dynamic_cast<TCustomLabel*>(control) != nullptr &&
                                                   label->text() != WithoutAccelerator(control->Caption()))
    differ("label text");
  if (auto* line = qobject_cast<QLineEdit*>(widget); line != nullptr && dynamic_cast<TCustomEdit*>(control) != nullptr &&
                                                     line->text() != QStr(control->Text()))
    differ("edit text");
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    auto* model = dynamic_cast<TCustomComboBox*>(control);
    if (combo->count() != model->Items()->Count() || combo->currentIndex() != model->ItemIndex()) differ("items");
  }
  if (auto* group = dynamic_cast<TCustomRadioGroup*>(control)) {
    QList<QRadioButton*> buttons = widget->findChildren<QRadioButton*>();
    if (buttons.size() != group->Items()->Count()) differ("radio items");
    for (int i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isChecked() != (i == group->ItemIndex())) differ("radio choice " + std::to_string(i));
  } else if (auto* box = qobject_cast<QGroupBox*>(widget); box != nullptr && box->title() != QStr(control->Caption())) {
    differ("group caption");
  }
  if (auto* list = dynamic_cast<TValueListEditor*>(control)) {
    auto* view = qobject_cast<QTableView*>(widget);
    if (view == nullptr || view->model()->rowCount() != list->Strings()->Count()) return differ("value rows");
    for (int line = 0; line < list->Strings()->Count(); ++line)
      for (int col = 0; col < 2; ++col)
        if (view->model()->data(view->model()->index(line, col)).toString() !=
            QStr(list->Cells(col, line + list->FixedRows())))
          differ("value cell " + std::to_string(col) + "," + std::to_string(line));
  }
  if (auto* parent = dynamic_cast<TWinControl*>(control))
    for (int i = 0; i < parent->ControlCount(); ++i) CompareTree(parent->Controls(i), mismatches);
}

template <class T>
T* Child(TCustomForm& form, const std::string& name) {
  auto* component = dynamic_cast<T*>(form.FindComponent(name));
  if (component == nullptr) ADD_FAILURE() << form.Name() << " has no " << name;
  return component;
}

class QtDialogs : public ::testing::Test {
protected:
  void SetUp() override {
    // Qt's offscreen platform, unless the display test names another (xcb under xvfb-run).
    const char* platform = std::getenv("ZORV_QT_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen", 1);
    fWidgets = std::make_unique<TQtWidgetSet>();
    RegisterQtDataPeers(*fWidgets);
    fWidgets->OnMessageBox([this](const TMessageBoxRequest& request) {
      Messages.push_back(request.Text);
      return mrNone;
    });
    fSession = std::make_unique<zorv::TIdeSession>();
    fPackages = std::make_unique<zorv::TPackageLoader>();
    fPackages->StartUp(ZORV_OUTPUT_DIR);
    fWidgets->RunFor(1200);  // the package builds its menu a second after the start
    Ide().Open(std::string(ZORV_SOURCE_DIR) + "/examples/Project1.dpr");
  }
  void TearDown() override {
    fPackages.reset();
    fSession.reset();
    fWidgets.reset();
  }
  zorv::TIde& Ide() { return fSession->Ide(); }

  // Runs a "&ZORV" command with the module of unit current; act runs in each dialog it
  // opens (by the form's name) and must close it. Returns the dialogs opened, in order.
  std::vector<std::string> Run(const std::string& item, const std::function<void(TCustomForm&)>& act,
                               const std::string& unit = "UCadastro.pas") {
    std::vector<std::string> opened;
    fWidgets->OnModal([&](TCustomForm& form) {
      opened.push_back(form.Name());
      QApplication::processEvents();
      act(form);
      if (form.IsModal() && form.ModalResult() == mrNone) {
        ADD_FAILURE() << form.Name() << " left open";
        form.SetModalResult(mrCancel);
      }
    });
    if (zorv::TModule* module = Ide().Find(std::string(ZORV_SOURCE_DIR) + "/examples/" + unit)) Ide().Activate(module);
    TMenuItem* command = FindItem(Ide().GetMainMenu()->Items(), item);
    if (command == nullptr) {
      ADD_FAILURE() << "no menu item " << item;
      return opened;
    }
    command->Click();
    fWidgets->OnModal(nullptr);
    return opened;
  }

  std::vector<std::string> Messages;

private:
  std::unique_ptr<TQtWidgetSet> fWidgets;
  std::unique_ptr<zorv::TIdeSession> fSession;
  std::unique_ptr<zorv::TPackageLoader> fPackages;
};

void PressEsc(TCustomForm& form) { QTest::keyClick(WidgetOf(&form), Qt::Key_Escape); }

// Every dialog of every command, the nested ones too: each widget where the model puts
// it, showing what the model holds.
TEST_F(QtDialogs, WidgetTreeMatchesTheModelInEveryDialog) {
  struct TCommand {
    const char* Item;
    const char* Unit;
    std::vector<std::string> Dialogs;
  };
  const TCommand commands[] = {
      {"FMenuZORVCloseDataSets", "UCadastro.pas", {"F_ZORV_Sel_Foco"}},
      {"FMenuZORVRenameComps", "UMain.pas", {"F_ZORV_Ren_Comps", "F_ZORV_Mod_Comps"}},
      {"FMenuZORVCodeSnippets", "UCadastro.pas", {"F_ZORV_CodeSnippets", "F_ZORV_Find_CS"}},
      {"FMenuZORVConfig", "UCadastro.pas", {"F_ZORV_Config"}},
      {"FMenuZORVResourceString", "UCadastro.pas", {"F_ZORV_Resource_Editor"}},
  };
  for (const TCommand& command : commands) {
    std::vector<std::string> opened = Run(
        command.Item,
        [](TCustomForm& form) {
          std::vector<std::string> mismatches;
          CompareTree(&form, mismatches);
          EXPECT_EQ(mismatches, std::vector<std::string>{}) << form.Name();
          EXPECT_TRUE(WidgetOf(&form)->isVisible()) << form.Name();
          // Into the nested dialog where there is one, then out with Esc.
          if (form.Name() == "F_ZORV_Ren_Comps") {
            Child<TCheckBox>(form, "chk_Salvar_Units")->SetChecked(false);
            QTest::mouseClick(WidgetOf(Child<TControl>(form, "bbtn_Ok")), Qt::LeftButton);
          } else if (form.Name() == "F_ZORV_CodeSnippets") {
            QTest::mouseClick(WidgetOf(Child<TControl>(form, "bbtn_Ok")), Qt::LeftButton);
          }
          if (form.ModalResult() == mrNone) PressEsc(form);
        },
        command.Unit);
    EXPECT_EQ(opened, command.Dialogs) << command.Item;
  }
}

// Esc, Enter's default button, a click on a button, on a box and on a radio choice, text
// typed and the window's close button: each goes through the model.
TEST_F(QtDialogs, QtInputReachesTheModel) {
  Run("FMenuZORVConfig", [](TCustomForm& form) {
    auto* box = Child<TCheckBox>(form, "chk_before_compile");
    bool before = box->Checked();
    QTest::mouseClick(WidgetOf(box), Qt::LeftButton);
    EXPECT_NE(box->Checked(), before);
    EXPECT_EQ(qobject_cast<QCheckBox*>(WidgetOf(box))->isChecked(), box->Checked());
    PressEsc(form);
    EXPECT_EQ(form.ModalResult(), mrCancel);
  });

  Run("FMenuZORVCloseDataSets", [](TCustomForm& form) {
    auto* choice = Child<TRadioGroup>(form, "rg_Tipo");
    QList<QRadioButton*> buttons = WidgetOf(choice)->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 3);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(choice->ItemIndex(), 2);
    QTest::mouseClick(WidgetOf(Child<TControl>(form, "bbtn_Ok")), Qt::LeftButton);
    EXPECT_EQ(form.ModalResult(), mrOk);
  });

  Run("FMenuZORVCodeSnippets", [](TCustomForm& form) {
    if (form.Name() == "F_ZORV_CodeSnippets") {
      QTest::mouseClick(WidgetOf(Child<TControl>(form, "bbtn_Ok")), Qt::LeftButton);
      QWidget* window = WidgetOf(&form);
      window->close();  // the window's close button
      EXPECT_EQ(form.ModalResult(), mrCancel);
      return;
    }
    // Typing a text to look for ticks its criterion.
    auto* text = Child<TCustomEdit>(form, "me_tx_code_snipplet");
    auto* criterion = Child<TCheckBox>(form, "ckb_tx_code_snipplet");
    QWidget* edit = WidgetOf(text);
    edit->setFocus();
    QTest::keyClicks(edit, "finally");
    EXPECT_EQ(text->Text(), "finally");
    EXPECT_TRUE(criterion->Checked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(WidgetOf(criterion))->isChecked());
    PressEsc(form);
  });
}

// A click on a grid's row moves its dataset there; the grid shows the model's rows.
TEST_F(QtDialogs, AGridRowClickedMovesTheDataset) {
  Run("FMenuZORVResourceString", [](TCustomForm& form) {
    auto* grid = Child<TDBGrid>(form, "dbg_Lista");
    auto* view = qobject_cast<QTableView*>(WidgetOf(grid));
    ASSERT_NE(view, nullptr);
    ASSERT_GE(grid->DataRowCount(), 3);
    EXPECT_EQ(view->model()->rowCount(), grid->DataRowCount());
    EXPECT_EQ(view->model()->data(view->model()->index(2, 1)).toString(), QStr(grid->CellText(1, 2)));
    QRect cell = view->visualRect(view->model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->CurrentRecord(), 2);
    EXPECT_EQ(view->currentIndex().row(), 2);
    PressEsc(form);
  });
}

// A dialog opened and closed many times leaves no peer and no widget behind.
TEST_F(QtDialogs, OpeningAndClosingLeavesNothingBehind) {
  auto openAndClose = [&] {
    Run("FMenuZORVConfig", [](TCustomForm& form) { PressEsc(form); });
    Run("FMenuZORVResourceString", [](TCustomForm& form) { PressEsc(form); });
  };
  openAndClose();
  qsizetype widgets = QApplication::allWidgets().size();
  int peers = static_cast<int>(LiveQtPeers().size());
  for (int i = 0; i < 100; ++i) openAndClose();
  EXPECT_EQ(QApplication::allWidgets().size(), widgets);
  EXPECT_EQ(static_cast<int>(LiveQtPeers().size()), peers);
}

}  // namespace
