// The IDE's main window on Qt's offscreen platform, over the built package and a copy of
// the example project: the menu bar, the project view and the form preview show what the
// IDE holds; the menu's commands, the shortcuts, Save All and closing work from it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/gui/ide_window.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "qt/qt_peer.h"
#include "qt/qt_widgetset.h"
#include "qt_db/qt_db_peers.h"
#include "rtl/exceptions.h"
#include "tests/support/temp_folder.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "db/db.h"
#include "vcl/stdctrls.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What an action of the bar shows that differs from its menu item, the sub-items too.
void CompareMenu(TMenuItem* parent, const QList<QAction*>& actions, std::vector<std::string>& mismatches) {
  if (actions.size() != parent->Count()) {
    mismatches.push_back(parent->Name() + ": " + std::to_string(actions.size()) + " actions");
    return;
  }
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    QAction* action = actions[i];
    auto differ = [&](const std::string& what) { mismatches.push_back(item->Name() + ": " + what); };
    QString text = QStr(item->Caption());
    if (item->ShortCut() != 0) text += "\t" + QStr(ShortCutToText(static_cast<TShortCut>(item->ShortCut())));
    if (action->text() != text) differ("text " + StdStr(action->text()));
    if (action->isEnabled() != item->Enabled()) differ("enabled");
    if (action->isVisible() != item->Visible()) differ("visible");
    if (action->statusTip() != QStr(item->Hint())) differ("hint");
    if (action->icon().isNull() != item->Bitmap()->Empty()) differ("image");
    if (item->Count() > 0) {
      if (action->menu() == nullptr) differ("no sub-menu");
      else CompareMenu(item, action->menu()->actions(), mismatches);
    }
  }
}

QAction* FindAction(QMenuBar* bar, const std::string& name) {
  for (QAction* action : bar->findChildren<QAction*>())
    if (action->objectName() == QStr(name)) return action;
  return nullptr;
}

QTreeWidgetItem* FindModuleItem(QTreeWidget* tree, const QString& text) {
  QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

class QtIdeWindow : public ::testing::Test {
protected:
  void SetUp() override {
    const char* platform = std::getenv("ZORV_QT_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen", 1);
    fs::copy(fs::path(ZORV_SOURCE_DIR) / "examples", fFolder.Path(), fs::copy_options::recursive);
    fWidgets = std::make_unique<TQtWidgetSet>();
    RegisterQtDataPeers(*fWidgets);
    fWidgets->OnMessageBox([this](const TMessageBoxRequest& request) {
      Boxes.push_back(request);
      return Answer;
    });
    // File > Open asks the window, as zorv gui sets it up.
    zorv::TIdeOptions options;
    options.ChooseFile = [this] { return fWindow->ChooseFile(); };
    fSession = std::make_unique<zorv::TIdeSession>(options);
    fPackages = std::make_unique<zorv::TPackageLoader>();
    fPackages->StartUp(ZORV_OUTPUT_DIR);
    fWindow = std::make_unique<zorv::TIdeWindow>(Ide(), *fPackages);
    fWindow->show();
    fWidgets->RunFor(1200);  // the package adds its menu a second after the start
    Ide().Open(File("Project1.dpr"));
    fWindow->Refresh();
  }
  void TearDown() override {
    fWindow.reset();
    fPackages.reset();
    fSession.reset();
    fWidgets.reset();
  }

  zorv::TIde& Ide() { return fSession->Ide(); }
  zorv::TIdeWindow& Window() { return *fWindow; }
  QMenuBar* Bar() { return fWindow->menuBar(); }
  std::string File(const std::string& name) const { return fFolder.File(name); }
  zorv::TModule* Module(const std::string& unit) { return Ide().Find(File(unit)); }
  // Lets the window's timer read the IDE again.
  void Wait() { fWidgets->RunFor(2 * 250 + 50); }
  void DoubleClick(QTreeWidgetItem* item) {
    QTreeWidget* tree = fWindow->ProjectView();
    QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
  }
  template <class T>
  T* Component(zorv::TModule* module, const std::string& name) {
    return dynamic_cast<T*>(module->Form()->GetRoot()->FindComponent(name));
  }

  std::vector<TMessageBoxRequest> Boxes;
  int Answer = mrNone;
  TQtWidgetSet& Widgets() { return *fWidgets; }
  zorv::TPackageLoader& Packages() { return *fPackages; }

private:
  zorv_test::TempFolder fFolder{"ide_window"};
  std::unique_ptr<TQtWidgetSet> fWidgets;
  std::unique_ptr<zorv::TIdeSession> fSession;
  std::unique_ptr<zorv::TPackageLoader> fPackages;
  std::unique_ptr<zorv::TIdeWindow> fWindow;
};

// The bar is the IDE's main menu item by item, "&ZORV" included once the package added
// it, and a hovered item's hint shows in the status bar.
TEST_F(QtIdeWindow, MenuBarMatchesTheMainMenu) {
  TMenuItem* root = Ide().GetMainMenu()->Items();
  ASSERT_EQ(root->Count(), 12);
  std::vector<std::string> mismatches;
  CompareMenu(root, Bar()->actions(), mismatches);
  EXPECT_EQ(mismatches, std::vector<std::string>{});
  QAction* zorv = Bar()->actions()[root->IndexOf(root->Find("ZORV"))];
  EXPECT_EQ(zorv->text(), "&ZORV");
  ASSERT_NE(zorv->menu(), nullptr);
  QAction* rename = FindAction(Bar(), "FMenuZORVRenameComps");
  ASSERT_NE(rename, nullptr);
  EXPECT_FALSE(rename->icon().isNull());
  ASSERT_FALSE(rename->statusTip().isEmpty());
  rename->showStatusText(Bar());  // as the open menu does for its item
  EXPECT_EQ(Window().statusBar()->currentMessage(), rename->statusTip());
}

// The project view lists the open modules under their project; a double click makes one
// current and shows its form at its size; a click in the preview selects without
// reaching the control, and the marks follow the selection, the package's too.
TEST_F(QtIdeWindow, ProjectViewAndPreviewFollowTheIde) {
  QTreeWidget* tree = Window().ProjectView();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* project = tree->topLevelItem(0);
  EXPECT_EQ(project->text(0), "Project1.dpr");
  EXPECT_EQ(project->childCount(), static_cast<int>(Ide().Modules().size()) - 1);
  for (int i = 0; i < project->childCount(); ++i) {
    auto* module = reinterpret_cast<zorv::TModule*>(project->child(i)->data(0, Qt::UserRole).value<quintptr>());
    EXPECT_EQ(project->child(i)->text(0), QStr(fs::path(module->GetFileName()).filename().string()));
  }

  zorv::TModule* main = Module("UMain.pas");
  DoubleClick(FindModuleItem(tree, "UMain.pas"));
  EXPECT_EQ(Ide().Current(), main);
  EXPECT_EQ(tree->currentItem()->text(0), "UMain.pas");
  auto* form = dynamic_cast<TCustomForm*>(main->Form()->GetRoot());
  ASSERT_NE(Window().PreviewContent(), nullptr);
  EXPECT_EQ(Window().PreviewContent(), WidgetOf(form));
  EXPECT_EQ(Window().PreviewContent()->size(), QSize(form->ClientWidth(), form->ClientHeight()));
  auto* edit = Component<TEdit>(main, "Edit1");
  QWidget* editWidget = WidgetOf(edit);
  ASSERT_NE(editWidget, nullptr);
  EXPECT_TRUE(editWidget->isVisible());
  EXPECT_EQ(editWidget->geometry(), QRect(edit->Left(), edit->Top(), edit->Width(), edit->Height()));

  std::string text = edit->Text();
  QTest::mouseClick(editWidget, Qt::LeftButton);
  QTest::keyClicks(editWidget, "typed");
  ASSERT_EQ(main->Form()->GetSelectionCount(), 1);
  EXPECT_EQ(main->Form()->GetSelection(0), edit);
  EXPECT_EQ(edit->Text(), text);
  EXPECT_EQ(Window().MarkedRects(), std::vector<QRect>{editWidget->geometry()});
  QTableWidget* properties = Window().Properties();
  ASSERT_GT(properties->rowCount(), 0);
  EXPECT_EQ(properties->item(0, 0)->text(), "Name");
  EXPECT_EQ(properties->item(0, 1)->text(), "Edit1");

  // The package selects through the designer's interface; the marks move on their own.
  main->Form()->FindComponent("DBGrid1")->Select(false);
  Wait();
  QWidget* grid = WidgetOf(Component<TControl>(main, "DBGrid1"));
  EXPECT_EQ(Window().MarkedRects(), std::vector<QRect>{grid->geometry()});
  EXPECT_EQ(properties->item(0, 1)->text(), "DBGrid1");

  // A data module shows its components as icons at their places; a click on one selects it.
  zorv::TModule* dm = Module("UDM.pas");
  DoubleClick(FindModuleItem(tree, "UDM.pas"));
  ASSERT_EQ(Window().PreviewedModule(), dm);
  ASSERT_NE(Window().PreviewContent(), nullptr);
  QTest::mouseClick(Window().PreviewContent(), Qt::LeftButton, {}, QPoint(120 + 5, 16 + 5));
  ASSERT_EQ(dm->Form()->GetSelectionCount(), 1);
  EXPECT_EQ(dm->Form()->GetSelection(0), dm->Form()->GetRoot()->FindComponent("dsClientes"));
  EXPECT_EQ(Window().MarkedRects(), std::vector<QRect>{QRect(120, 16, 28, 28)});
  // Its old form's widgets went back with the preview.
  EXPECT_EQ(WidgetOf(form), nullptr);
}

// A "&ZORV" item opens its dialog modally over the window; a rename shows in the project
// view and Save All, from its shortcut in the window, writes it.
TEST_F(QtIdeWindow, CommandsAndShortcutsWorkFromTheWindow) {
  zorv::TModule* main = Module("UMain.pas");
  DoubleClick(FindModuleItem(Window().ProjectView(), "UMain.pas"));
  std::vector<std::string> opened;
  Widgets().OnModal([&](TCustomForm& form) {
    opened.push_back(form.Name() + (WidgetOf(&form)->windowModality() == Qt::ApplicationModal ? " modal" : ""));
    form.PressKey(VK_ESCAPE);
  });
  FindAction(Bar(), "FMenuZORVRenameComps")->trigger();
  Widgets().OnModal(nullptr);
  EXPECT_EQ(opened, std::vector<std::string>{"F_ZORV_Ren_Comps modal"});

  ASSERT_TRUE(main->Form()->Rename(Component<TComponent>(main, "Edit1"), "edtRenamed"));
  Window().Refresh();
  EXPECT_NE(FindModuleItem(Window().ProjectView(), "UMain.pas *"), nullptr);
  QTest::keyClick(Window().ProjectView(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_NE(ReadFile(File("UMain.dfm")).find("object edtRenamed: TEdit"), std::string::npos);
  EXPECT_NE(FindModuleItem(Window().ProjectView(), "UMain.pas"), nullptr);

  // File > Open, the file given by the open dialog.
  std::ofstream(File("Extra.pas")) << "unit Extra;\n\ninterface\n\nimplementation\n\nend.\n";
  Window().OnChooseFile([this] { return File("Extra.pas"); });
  FindAction(Bar(), "mnuFileOpen")->trigger();
  EXPECT_EQ(Ide().Current(), Module("Extra.pas"));
  Wait();
  EXPECT_EQ(Window().ProjectView()->topLevelItemCount(), 2);
}

// A failing handler is reported as the application reports it; the next command runs.
TEST_F(QtIdeWindow, AFailingMenuHandlerIsShownAndTheWindowGoesOn) {
  auto* broken = new TMenuItem(Ide().GetMainMenu());
  broken->SetName("mnuBroken");
  broken->SetCaption("Broken");
  broken->OnClick = [](TObject*) { throw Exception("'x' is not a valid integer value"); };
  Ide().FindMenuItem("mnuHelp")->Add(broken);
  QAction* action = FindAction(Bar(), "mnuBroken");
  ASSERT_NE(action, nullptr);
  action->trigger();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Kind, TMessageBoxKind::Exception);
  EXPECT_EQ(Boxes[0].Text, "'x' is not a valid integer value.");
  FindAction(Bar(), "mnuHelpAbout")->trigger();
  EXPECT_NE(Ide().Messages().back().find("IDE stand-in"), std::string::npos);
}

// Closing asks about the unsaved modules: Cancel keeps the window, No closes it without
// saving and unloads the packages, whose menu leaves the bar.
TEST_F(QtIdeWindow, ClosingAsksAboutUnsavedModulesThenUnloadsThePackages) {
  zorv::TModule* main = Module("UMain.pas");
  ASSERT_TRUE(main->Form()->Rename(Component<TComponent>(main, "Edit1"), "edtRenamed"));
  std::string before = ReadFile(File("UMain.dfm"));
  Answer = mrCancel;
  EXPECT_FALSE(Window().close());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find("UMain.pas"), std::string::npos);
  EXPECT_FALSE(Window().Finished());
  EXPECT_EQ(Packages().Packages().size(), 1u);

  Answer = mrNo;
  EXPECT_TRUE(Window().close());
  EXPECT_TRUE(Window().Finished());
  EXPECT_TRUE(Packages().Packages().empty());
  EXPECT_EQ(Bar()->actions().size(), 11);
  EXPECT_EQ(ReadFile(File("UMain.dfm")), before);
}

}  // namespace

// Project > Compile fires the compile notifications: the package's automatic run closes
// the datasets left open on the data module, which the window's views show.
TEST_F(QtIdeWindow, CompileClosesTheDataSetsLeftOpen) {
  zorv::TModule* dm = Module("UDM.pas");
  auto* clients = Component<TDataSet>(dm, "cdsClientes");
  ASSERT_TRUE(clients->Active());
  FindAction(Bar(), "mnuProjectCompile")->trigger();
  EXPECT_FALSE(clients->Active());
  Wait();
  EXPECT_NE(FindModuleItem(Window().ProjectView(), "UDM.pas *"), nullptr);
}
