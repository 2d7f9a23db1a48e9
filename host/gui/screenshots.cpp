// zorv_screenshots OUT_DIR [PROJECT.dpr]: the IDE with its packages on real (offscreen)
// windows, each "&ZORV" command run on the example project and every dialog it opens
// drawn to OUT_DIR/<form>.png, then left with Esc: nothing is saved. The template the
// dialogs inherit, which no command opens, is shown from its class.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "host/gui/ide_window.h"
#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "qt/qt_widgetset.h"
#include "qt_db/qt_db_peers.h"
#include "rtl/exceptions.h"
#include "vcl/comctrls.h"
#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

namespace fs = std::filesystem;

namespace {

TMenuItem* FindItem(TMenuItem* parent, const std::string& name) {
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (item->Name() == name) return item;
    if (TMenuItem* inner = FindItem(item, name)) return inner;
  }
  return nullptr;
}

template <class T>
T* Child(TCustomForm& form, const std::string& name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

// The IDE window with its "&ZORV" menu open on the rename command (its hint in the status
// bar): the open menu is a window of its own, drawn over the window's picture.
bool DrawIdeWindow(zorv::TIdeWindow& window, const fs::path& file) {
  QMenuBar* bar = window.menuBar();
  QAction* zorv = nullptr;
  for (QAction* action : bar->actions())
    if (action->text() == "&ZORV") zorv = action;
  QMenu* menu = zorv != nullptr ? zorv->menu() : nullptr;
  if (menu != nullptr) {
    bar->setActiveAction(zorv);
    for (QAction* action : menu->actions())
      if (action->objectName() == "FMenuZORVRenameComps") menu->setActiveAction(action);
  }
  QApplication::processEvents();
  QPixmap picture = window.grab();
  if (menu != nullptr && menu->isVisible()) {
    QPainter painter(&picture);
    painter.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
  }
  if (menu != nullptr) menu->hide();
  return picture.save(QString::fromStdString(file.string()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: zorv_screenshots OUT_DIR [PROJECT.dpr]\n";
    return 2;
  }
  fs::path out = fs::absolute(argv[1]);
  std::string project = argc > 2 ? argv[2] : std::string(ZORV_EXAMPLES) + "/Project1.dpr";
  fs::create_directories(out);
  // A registry and a drive C of the run's own: the user's are never touched. The
  // marker file on drive C lets the template's panel ask the package's question box.
  fs::path scratch = fs::temp_directory_path() / ("zorv_screenshots_" + std::to_string(getpid()));
  fs::create_directories(scratch / "c");
  std::ofstream(scratch / "c" / "zorv.txt") << "\n";
  setenv("ZORV_REGISTRY", (scratch / "registry.ini").c_str(), 1);
  setenv("ZORV_DRIVE_C", (scratch / "c").c_str(), 1);

  int written = 0, failures = 0;
  {
    TQtWidgetSet widgetSet;
    RegisterQtDataPeers(widgetSet);
    widgetSet.OnMessageBox([](const TMessageBoxRequest& request) {
      std::cout << "  message: " << request.Text << "\n";
      return mrNone;
    });
    auto shoot = [&](TCustomForm& form) {
      QApplication::processEvents();
      QWidget* window = WidgetOf(&form);
      fs::path file = out / (form.Name() + ".png");
      if (window != nullptr && window->grab().save(QString::fromStdString(file.string()))) {
        std::cout << "wrote " << file.string() << " (" << window->width() << "x" << window->height() << ")\n";
        ++written;
      } else {
        std::cerr << "zorv_screenshots: cannot draw " << form.Name() << "\n";
        ++failures;
      }
    };
    // What to do in each dialog after its picture, before it is left with Esc.
    std::map<std::string, std::function<void(TCustomForm&)>> next = {
        {"F_ZORV_Ren_Comps",
         [](TCustomForm& form) {
           // The summary of the proposals comes after OK, with the units left unsaved.
           if (auto* save = Child<TCheckBox>(form, "chk_Salvar_Units")) save->SetChecked(false);
           if (auto* ok = Child<TButton>(form, "bbtn_Ok")) ok->UserClick();
         }},
        {"F_ZORV_CodeSnippets",
         [](TCustomForm& form) {
           if (auto* find = Child<TButton>(form, "bbtn_Ok")) find->UserClick();
         }},
        {"F_ZORV_Config",
         [](TCustomForm& form) {
           // The question box: the template's panel asks it when the marker file is there.
           if (auto* panel = Child<TPanel>(form, "pnl_down")) panel->DblClick();
         }},
    };
    widgetSet.OnModal([&](TCustomForm& form) {
      shoot(form);
      auto step = next.find(form.Name());
      try {
        if (step != next.end() && form.ModalResult() == mrNone) step->second(form);
      } catch (const Exception& e) {
        std::cerr << "zorv_screenshots: " << form.Name() << ": " << e.Message() << "\n";
        ++failures;
      }
      if (form.IsModal() && form.ModalResult() == mrNone) form.PressKey(VK_ESCAPE);
      // A form without a cancel button (the template) is left all the same.
      if (form.IsModal() && form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
    });

    zorv::TIdeOptions options;
    options.OnMessage = [](const std::string& message) { std::cout << "  IDE message: " << message << "\n"; };
    zorv::TIdeSession session(options);
    zorv::TIde& ide = session.Ide();
    zorv::TPackageLoaderEvents events;
    events.Failure = [&](const std::string& message) {
      std::cerr << "zorv_screenshots: " << message << "\n";
      ++failures;
    };
    zorv::TPackageLoader packages(events);
    packages.StartUp();
    // The package adds its menu one second after the start.
    widgetSet.RunFor(1200);
    // The IDE window on the project, the main form shown with a component selected.
    zorv::TIdeWindow window(ide, packages);
    window.show();
    try {
      ide.Open(project);
      std::string folder = fs::path(project).parent_path().string();
      if (zorv::TModule* main = ide.Find((fs::path(folder) / "UMain.pas").string())) {
        window.ShowModule(main);
        if (TComponent* grid = main->Form()->GetRoot()->FindComponent("DBGrid1")) main->Form()->Select(grid, false);
      }
      window.Refresh();
      if (DrawIdeWindow(window, out / "IdeWindow.png")) {
        std::cout << "wrote " << (out / "IdeWindow.png").string() << "\n";
        ++written;
      } else {
        std::cerr << "zorv_screenshots: cannot draw the IDE window\n";
        ++failures;
      }
      struct TCommand {
        const char* Item;
        const char* Unit;  // the module made current first
      };
      const TCommand commands[] = {{"FMenuZORVCloseDataSets", "UCadastro.pas"},
                                   {"FMenuZORVRenameComps", "UMain.pas"},
                                   {"FMenuZORVCodeSnippets", nullptr},
                                   {"FMenuZORVConfig", nullptr},
                                   {"FMenuZORVResourceString", nullptr}};
      for (const TCommand& command : commands) {
        if (command.Unit != nullptr)
          if (zorv::TModule* module = ide.Find((fs::path(folder) / command.Unit).string())) ide.Activate(module);
        TMenuItem* item = FindItem(ide.GetMainMenu()->Items(), command.Item);
        if (item == nullptr) {
          std::cerr << "zorv_screenshots: no menu item " << command.Item << "\n";
          ++failures;
          continue;
        }
        std::cout << command.Item << "\n";
        item->Click();
      }
      // The template every dialog of the package inherits: no command opens it, so it
      // is made from its class and shown as the dialogs are.
      if (TClass tpl = GetClass("TF_ZORV_Tpl_Modal")) {
        std::unique_ptr<TObject> form(tpl->Create(nullptr));
        if (auto* shown = dynamic_cast<TCustomForm*>(form.get())) shown->ShowModal();
      } else {
        std::cerr << "zorv_screenshots: the package has no class TF_ZORV_Tpl_Modal\n";
        ++failures;
      }
    } catch (const Exception& e) {
      std::cerr << "zorv_screenshots: " << e.Message() << "\n";
      ++failures;
    }
  }
  fs::remove_all(scratch);
  std::cout << written << " pictures in " << out.string() << "\n";
  return failures == 0 ? 0 : 1;
}
