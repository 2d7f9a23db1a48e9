// The peer of a main menu: a Qt menu bar whose actions mirror the menu's items (caption
// with its accelerator, shortcut text, image, hint as the status tip, enabled, visible,
// checked). A chosen item is clicked in the model (TMenuItem::Click), so its handler runs
// as under any widgetset; a failure of the handler is reported as the application
// reports it. The bar shows a shortcut but does not take it: the window that shows the
// bar hands its keys to the menu's owner (the IDE passes them to its key bindings first).
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <map>

#include "qt/qt_peer.h"
#include "qt/qt_widgetset.h"
#include "vcl/forms.h"
#include "vcl/menus.h"

namespace {

class TQtMenuBarPeer : public TMenuPeer {
public:
  explicit TQtMenuBarPeer(TMenu* menu) : TMenuPeer(menu), fBar(new QMenuBar(nullptr)) {
    fBar->setObjectName(QStr(menu->Name()));
    Build();
  }
  ~TQtMenuBarPeer() override { delete fBar.data(); }

  QMenuBar* Bar() const { return fBar.data(); }

  void ItemChanged(TMenuItem* item, TMenuChange change) override {
    if (fBar == nullptr) return;
    if (change == TMenuChange::Inserted || change == TMenuChange::Removing) {
      // An item joining or leaving may turn its parent into a sub-menu or back: the
      // actions are made again (the one leaving still stands in the menu, and is passed).
      fLeaving = change == TMenuChange::Removing ? item : nullptr;
      Build();
      fLeaving = nullptr;
      return;
    }
    auto found = fActions.find(item);
    if (found != fActions.end()) Read(item, found->second);
  }

private:
  void Build() {
    // Menus being rebuilt may be the one whose action runs now: they go once Qt returns.
    for (QAction* action : fBar->actions())
      if (QMenu* menu = action->menu()) menu->deleteLater();
    fBar->clear();
    fActions.clear();
    Add(Menu()->Items(), nullptr);
  }

  // The sub-items of parent, into the sub-menu into (null: the bar).
  void Add(TMenuItem* parent, QMenu* into) {
    for (int i = 0; i < parent->Count(); ++i) {
      TMenuItem* item = parent->Items(i);
      if (item == fLeaving) continue;
      QAction* action = nullptr;
      if (item->Count() > 0) {
        auto* menu = new QMenu(into != nullptr ? static_cast<QWidget*>(into) : fBar.data());
        menu->setObjectName(QStr(item->Name()));
        menu->setToolTipsVisible(false);
        Add(item, menu);
        action = menu->menuAction();
        if (into != nullptr) into->addMenu(menu);
        else fBar->addMenu(menu);
      } else {
        action = new QAction(into != nullptr ? static_cast<QObject*>(into) : fBar.data());
        if (into != nullptr) into->addAction(action);
        else fBar->addAction(action);
        QObject::connect(action, &QAction::triggered, [item] { Choose(item); });
      }
      action->setObjectName(QStr(item->Name()));
      fActions[item] = action;
      Read(item, action);
    }
  }

  static void Read(TMenuItem* item, QAction* action) {
    if (item->Caption() == "-") {
      action->setSeparator(true);
    } else {
      QString text = QStr(item->Caption());
      if (item->ShortCut() != 0) text += "\t" + QStr(ShortCutToText(static_cast<TShortCut>(item->ShortCut())));
      action->setText(text);
    }
    action->setStatusTip(QStr(item->Hint()));
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    if (item->Bitmap() != nullptr && !item->Bitmap()->Empty())
      action->setIcon(QIcon(QPixmap::fromImage(QtImage(*item->Bitmap(), true))));
    else action->setIcon(QIcon());
  }

  // The user chose the item: its click runs as the message loop runs input.
  static void Choose(TMenuItem* item) {
    try {
      item->Click();
    } catch (...) {
      try {
        Application->HandleException(item);
      } catch (...) {
        if (TQtWidgetSet* ws = QtWidgetSet()) ws->KeepSessionFailure(std::current_exception());
      }
    }
  }

  QPointer<QMenuBar> fBar;
  std::map<TMenuItem*, QAction*> fActions;
  TMenuItem* fLeaving = nullptr;
};

}  // namespace

std::unique_ptr<TMenuPeer> TQtWidgetSet::CreateMenuPeer(TMenu* menu) {
  if (dynamic_cast<TMainMenu*>(menu) == nullptr) return nullptr;
  return std::make_unique<TQtMenuBarPeer>(menu);
}

QMenuBar* MenuBarOf(TMenu* menu) {
  auto* peer = menu == nullptr ? nullptr : dynamic_cast<TQtMenuBarPeer*>(menu->Peer());
  return peer == nullptr ? nullptr : peer->Bar();
}
