/*
 * Shows the IDE's state in a Qt window and turns keys and clicks into calls on the IDE.
 * RunIdeWindow starts the session and the packages, opens the files and pumps events until
 * closeEvent sets fFinished. Shortcuts, clicks in the preview and double clicks in the project
 * tree go through Deliver, which runs them under RunInput and then calls Refresh; a timer calls
 * Refresh too. Refresh reads the modules before the preview, and the preview before the selection
 * and properties, which use fShown and the icons. What was read last is kept, so unchanged views
 * are left alone.
 */
#include "host/gui/ide_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/package_loader.h"
#include "qt/qt_peer.h"
#include "qt/qt_widgetset.h"
#include "qt_db/qt_db_peers.h"
#include "rtl/exceptions.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"
#include "vcl/user_input.h"

namespace fs = std::filesystem;

namespace zorv {

namespace {

// Where the form's frame stands on the preview's desktop.
constexpr int kDesktopMargin = 12;
// A non-visual component's icon on the form, as the designer draws it.
constexpr int kIconSize = 28;
// How often the window reads the IDE while nobody gives input (a command's dialog may
// change the form, a timer the menu).
constexpr int kPollMilliseconds = 250;

// Runs input the way the message loop does: what it raises is reported as the
// application reports it, never thrown through Qt.
void RunInput(const std::function<void()>& input) {
  // A refused input is dropped without a word. Anything else goes to the application's handler,
  // and what that handler throws in turn is kept in the widget set, since an exception must not
  // unwind through Qt's event dispatch.
  try {
    input();
  } catch (const EInputRefused&) {
  } catch (...) {
    try {
      Application->HandleException(nullptr);
    } catch (...) {
      if (TQtWidgetSet* ws = QtWidgetSet()) ws->KeepSessionFailure(std::current_exception());
    }
  }
}

std::string FileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// A published property's value as the designer holds it (text; an object its name).
std::optional<int> IntegerProperty(const IPtr<IOTAComponent>& handle, const char* name) {
  // A missing handle, an unknown or empty property and a value that is no integer all give
  // nullopt, so each caller picks its own default with value_or.
  Variant value;
  if (!handle || !handle->GetPropValueByName(name, value) || value.IsEmptyOrNull()) return std::nullopt;
  try {
    return value.AsInteger();
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// A non-visual component has an icon on the form (a visual one is a control, a menu
// item or a field stands in its parent).
bool HasIcon(TComponent* component) { return dynamic_cast<TControl*>(component) == nullptr && !component->HasParent(); }

// Tells the window's first paint on the standard output; closes the window then when asked.
class TFirstPaint : public QObject {
public:
  TFirstPaint(QWidget& window, bool close) : fWindow(window), fClose(close) { window.installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The filter stays installed after the first paint; fTold makes the later ones pass without
    // effect.
    if (watched != &fWindow || event->type() != QEvent::Paint || fTold) return false;
    fTold = true;
    if (fClose) {
      std::cout << "first paint" << std::endl;
      // The close waits for the next turn of the event loop: this runs before the window has
      // handled its paint event, and closing here would tear down the preview in the middle of it.
      QTimer::singleShot(0, &fWindow, [this] { fWindow.close(); });
    }
    // False lets the paint go on to the window.
    return false;
  }

private:
  QWidget& fWindow;
  bool fClose;
  bool fTold = false;
};

}  // namespace

// The designer's desktop: the form's frame (border and caption drawn here), the form's
// own widget inside it as the peers draw it, and above it the non-visual components'
// icons and the selection marks.
class TIdeWindow::TPreview : public QWidget {
public:
  // One drawn icon. The comparison covers all that is painted, so SetIcons can tell whether a
  // repaint is due; Component is only compared here, not dereferenced.
  struct TIcon {
    TComponent* Component;
    QRect Rect;  // in the client area
    QString Name;
    bool operator==(const TIcon& other) const {
      return Component == other.Component && Rect == other.Rect && Name == other.Name;
    }
  };

  // The marks are a child widget, so Qt deletes them with the preview. They lie above the form's
  // widget and are transparent for the mouse, so that a click reaches what is beneath them.
  TPreview() : fMarks(new TMarks(this)) {
    setObjectName("FormPreview");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QtColor(clAppWorkSpace));
    setPalette(palette);
    fMarks->setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // Shows content (the form's client area) in a frame of the outer size, the client
  // area at clientOffset; a caption bar when caption is set.
  void Show(QWidget* content, QSize outer, QPoint clientOffset, std::optional<QString> caption) {
    fContent = content;
    fOuter = QRect(QPoint(kDesktopMargin, kDesktopMargin), outer);
    fCaption = std::move(caption);
    // Changing a widget's parent hides it, hence the show() after the move. The content is a child
    // of the preview from here on, but a control's widget still belongs to its peer: ClearPreview
    // has the peer destroyed before it calls Clear.
    content->setParent(this);
    content->move(fOuter.topLeft() + clientOffset);
    content->show();
    Layout();
  }
  // Deletes only the area made by OwnContent; content that came from a control is merely forgotten
  // here. Both pointers are QPointers, so they turn null by themselves when the widget is
  // destroyed elsewhere.
  void Clear() {
    fContent = nullptr;
    delete fOwnContent.data();
    fOuter = {};
    fCaption.reset();
    fIcons.clear();
    fMarked.clear();
    Layout();
  }
  // A plain client area of the preview's own (a data module's).
  QWidget* OwnContent(QSize size) {
    // Clear must have run before this: the pointer to an earlier area is overwritten, and that
    // area would stay on as a child of the preview.
    fOwnContent = new QWidget(this);
    fOwnContent->setObjectName("DataModuleArea");
    fOwnContent->setAutoFillBackground(true);
    QPalette palette = fOwnContent->palette();
    palette.setColor(QPalette::Window, Qt::white);
    fOwnContent->setPalette(palette);
    fOwnContent->resize(size);
    return fOwnContent;
  }

  QWidget* Content() const { return fContent.data(); }
  const std::vector<TIcon>& Icons() const { return fIcons; }
  void SetIcons(std::vector<TIcon> icons) {
    // The poll hands over the same icons several times a second; equal ones cause no repaint.
    if (icons == fIcons) return;
    fIcons = std::move(icons);
    fMarks->update();
  }
  void SetMarked(const std::vector<QRect>& marked) {
    if (marked == fMarked) return;
    fMarked = marked;
    fMarks->update();
  }
  void SetCaption(const QString& caption) {
    // A preview shown without a caption bar keeps having none: only an existing caption is
    // replaced.
    if (fCaption && *fCaption != caption) {
      fCaption = caption;
      update();
    }
  }
  // Where a point of the desktop falls: in the client area (its coordinates), on the
  // frame (the form itself), or beside it.
  enum class TPlace { Client, Frame, Desktop };
  // client is set whenever there is content, even for a point outside the client area, where it
  // may be negative or too large; it has a meaning only with Client as the answer.
  TPlace PlaceOf(QPoint desktop, QPoint& client) const {
    if (fContent == nullptr) return TPlace::Desktop;
    client = desktop - fContent->pos();
    if (fContent->rect().contains(client)) return TPlace::Client;
    return fOuter.contains(desktop) ? TPlace::Frame : TPlace::Desktop;
  }

protected:
  void paintEvent(QPaintEvent*) override {
    if (fContent == nullptr) {
      QPainter painter(this);
      painter.setPen(Qt::white);
      painter.drawText(rect().adjusted(kDesktopMargin, kDesktopMargin, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       "Double-click a unit of the project view to see its form.");
      return;
    }
    // Without a caption there is no frame to draw either: the content covers the whole outer
    // rectangle.
    if (!fCaption) return;
    QPainter painter(this);
    // A raised window border, then the active caption with the form's caption.
    painter.fillRect(fOuter, QtColor(clBtnFace));
    painter.setPen(QtColor(clBtnHighlight));
    painter.drawLine(fOuter.topLeft(), fOuter.topRight());
    painter.drawLine(fOuter.topLeft(), fOuter.bottomLeft());
    painter.setPen(QtColor(clBtnShadow));
    painter.drawLine(fOuter.bottomLeft(), fOuter.bottomRight());
    painter.drawLine(fOuter.topRight(), fOuter.bottomRight());
    QRect client = fContent->geometry();
    // The bar begins 3 pixels below the frame's top and ends just above the client area. With a
    // border of 4 and a caption of 23 the client area starts 27 pixels down, so the bar is 27 - 4
    // = 23 high. The max keeps the height from going negative when the form has next to no
    // caption.
    QRect bar(client.left(), fOuter.top() + 3, client.width(), std::max(0, client.top() - fOuter.top() - 4));
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QtColor(clActiveCaption));
    gradient.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
    painter.fillRect(bar, gradient);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(bar.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, *fCaption);
  }

private:
  // Paints from the preview's own lists, so SetIcons and SetMarked need only ask it to update.
  class TMarks : public QWidget {
  public:
    explicit TMarks(TPreview* preview) : QWidget(preview), fPreview(preview) {}

  protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      for (const TIcon& icon : fPreview->fIcons) {
        painter.fillRect(icon.Rect, QtColor(clBtnFace));
        painter.setPen(QtColor(clBtnHighlight));
        painter.drawLine(icon.Rect.topLeft(), icon.Rect.topRight());
        painter.drawLine(icon.Rect.topLeft(), icon.Rect.bottomLeft());
        painter.setPen(QtColor(clBtnShadow));
        painter.drawLine(icon.Rect.bottomLeft(), icon.Rect.bottomRight());
        painter.drawLine(icon.Rect.topRight(), icon.Rect.bottomRight());
        painter.setPen(Qt::black);
        // The label is 30 pixels wider than the icon on either side, to leave room for the name:
        // an icon 28 wide at x 40 gets a label 88 wide from x 10, centred under it.
        QRect label(icon.Rect.left() - 30, icon.Rect.bottom() + 1, icon.Rect.width() + 60, 14);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, icon.Name);
      }
      // The designer's marks: a small black square at each corner and edge's middle.
      constexpr int kMark = 5;
      for (const QRect& rect : fPreview->fMarked) {
        // Each square is centred on its edge: 5 / 2 is 2 in integers, so for a rectangle from x 10
        // to x 59 the squares start at 8, 32 and 57, and the first covers 8 to 12.
        const int xs[] = {rect.left() - kMark / 2, rect.center().x() - kMark / 2, rect.right() - kMark / 2};
        const int ys[] = {rect.top() - kMark / 2, rect.center().y() - kMark / 2, rect.bottom() - kMark / 2};
        // Three columns by three rows without the one in the middle leaves the eight marks.
        for (int yi = 0; yi < 3; ++yi)
          for (int xi = 0; xi < 3; ++xi)
            if (xi != 1 || yi != 1) painter.fillRect(QRect(xs[xi], ys[yi], kMark, kMark), Qt::black);
      }
    }

  private:
    TPreview* fPreview;
  };

  void Layout() {
    if (fContent != nullptr) {
      fMarks->setGeometry(fContent->geometry().adjusted(-4, -4, 4, 24));
      // The marks paint in the client area's coordinates, beside it too.
      fMarks->setContentsMargins(4, 4, 4, 24);
      // The content was made a child after the marks and would cover them; raising puts them on
      // top again.
      fMarks->raise();
      fMarks->show();
      // The scroll area resizes the preview to its own size but not below this minimum, so a form
      // larger than the area gets scroll bars. An outer width of 400 starts at 12 and has its
      // right edge at 411, which asks for 423.
      setMinimumSize(fOuter.right() + kDesktopMargin, fOuter.bottom() + kDesktopMargin);
    } else {
      // With nothing shown the minimum goes back to zero, or the scroll bars of the last form
      // would stay.
      fMarks->hide();
      setMinimumSize(0, 0);
    }
    update();
  }

  friend class TMarks;
  QPointer<QWidget> fContent;
  QPointer<QWidget> fOwnContent;
  QRect fOuter;
  std::optional<QString> fCaption;
  std::vector<TIcon> fIcons;
  std::vector<QRect> fMarked;
  TMarks* fMarks;
};

// The window's input that is not a widget's own: keys go to the IDE's shortcuts (its key
// bindings, then the menu's items); the preview is a picture: a click there selects, and
// nothing reaches the designed form's controls.
class TIdeWindow::TInputFilter : public QObject {
public:
  explicit TInputFilter(TIdeWindow& window) : fWindow(window) {}

  // Installed on the application, so it sees the events of every widget. True means the event is
  // used up and goes no further. Widgets of other windows, a command's dialog for one, are let
  // through untouched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &fWindow) return false;
    // The preview's events are settled first, so a key sent to a widget of the designed form is
    // not looked up as a shortcut either. fPreview may still be null while the window is being
    // built.
    if (fWindow.fPreview != nullptr && (widget == fWindow.fPreview || fWindow.fPreview->isAncestorOf(widget)))
      return PreviewEvent(widget, event);
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    uint16_t vk = VirtualKey(key->key());
    unsigned shift = 0;
    if (key->modifiers() & Qt::ShiftModifier) shift |= ssShift;
    if (key->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    if (key->modifiers() & Qt::AltModifier) shift |= ssAlt;
    // Ctrl or Alt makes any known key a command; the range 0x70 to 0x7B (F1 to F12 among the
    // virtual keys) is one by itself. A plain or shifted letter is none and stays with the focused
    // widget, so typing to search in the tree still works.
    bool command = vk != 0 && ((shift & (ssCtrl | ssAlt)) != 0 || (vk >= 0x70 && vk <= 0x7B));
    if (!command) return false;
    bool taken = false;
    // The lambda runs before Deliver returns, so it may write to the local. A shortcut nobody
    // takes leaves it false, and the key goes on to the widget.
    fWindow.Deliver([&] { taken = fWindow.fIde.PressShortCut(::ShortCut(vk, shift)); });
    return taken;
  }

private:
  bool PreviewEvent(QWidget* widget, QEvent* event) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The other buttons are swallowed too, or they would reach the designed form's controls.
        if (mouse->button() != Qt::LeftButton) return true;
        // The event may have come to a control deep inside the form, with a position relative to
        // it; PlaceOf wants coordinates of the preview.
        QPoint desktop = widget->mapTo(fWindow.fPreview, mouse->position().toPoint());
        QPoint client;
        bool add = (mouse->modifiers() & Qt::ShiftModifier) != 0;
        switch (fWindow.fPreview->PlaceOf(desktop, client)) {
          case TPreview::TPlace::Client: fWindow.ClickPreview(client, add); break;
          // The frame stands for the form itself: (-1, -1) lies outside the client area, so
          // childAt finds no widget there and the root stays chosen.
          case TPreview::TPlace::Frame: fWindow.ClickPreview(QPoint(-1, -1), add); break;
          case TPreview::TPlace::Desktop: break;
        }
        return true;
      }
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Enter:
      case QEvent::Leave:
      case QEvent::HoverEnter:
      case QEvent::HoverLeave:
      case QEvent::HoverMove:
      // All of these are swallowed except the wheel over the preview itself, which has to pass for
      // the scroll area to scroll. Types not listed, painting and layout among them, go on as
      // usual.
      case QEvent::ContextMenu: return widget != fWindow.fPreview || event->type() != QEvent::Wheel;
      default: return false;
    }
  }

  TIdeWindow& fWindow;
};

// The input filter is made first but installed last, once the views it looks at exist.
TIdeWindow::TIdeWindow(TIde& ide, TPackageLoader& packages)
    : fIde(ide), fPackages(packages), fInput(std::make_unique<TInputFilter>(*this)) {
  setObjectName("IdeWindow");
  setWindowTitle("zorv");
  resize(1180, 720);
  if (TMainMenu* menu = ide.GetMainMenu()) {
    // The menu's peer must exist before its bar can be asked for; without a bar the window simply
    // goes without the IDE's menu.
    menu->HandleNeeded();
    if (QMenuBar* bar = MenuBarOf(menu)) {
      setMenuBar(bar);
      // A command's dialog may change what the views show.
      connect(bar, &QMenuBar::triggered, this, [this] { Refresh(); });
    }
  }

  fProjects = new QTreeWidget;
  fProjects->setObjectName("ProjectView");
  fProjects->setHeaderLabels({"Module", "Form"});
  fProjects->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  // The item holds the module's address as a plain number and may be older than a change in the
  // IDE, so ShowModule looks the module up among the open ones before it uses it.
  connect(fProjects, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    auto* module = reinterpret_cast<TModule*>(item->data(0, Qt::UserRole).value<quintptr>());
    Deliver([&] { ShowModule(module); });
  });
  fPropertiesTitle = new QLabel;
  fProperties = new QTableWidget(0, 2);
  fProperties->setObjectName("Properties");
  fProperties->setHorizontalHeaderLabels({"Property", "Value"});
  fProperties->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fProperties->setSelectionBehavior(QAbstractItemView::SelectRows);
  fProperties->verticalHeader()->hide();
  fProperties->verticalHeader()->setDefaultSectionSize(18);
  fProperties->horizontalHeader()->setStretchLastSection(true);
  auto* inspector = new QWidget;
  auto* inspectorLayout = new QVBoxLayout(inspector);
  inspectorLayout->setContentsMargins(0, 0, 0, 0);
  inspectorLayout->addWidget(fPropertiesTitle);
  inspectorLayout->addWidget(fProperties);

  fPreview = new TPreview;
  fPreviewArea = new QScrollArea;
  fPreviewArea->setObjectName("PreviewArea");
  fPreviewArea->setWidget(fPreview);
  // The preview fills the area when the form is small and falls back on its minimum size, with
  // scroll bars, when it is large.
  fPreviewArea->setWidgetResizable(true);
  fMessages = new QListWidget;
  fMessages->setObjectName("Messages");
  // Hidden until ReadMessages adds the first entry.
  fMessages->hide();

  auto* left = new QSplitter(Qt::Vertical);
  left->addWidget(fProjects);
  left->addWidget(inspector);
  left->setSizes({220, 460});
  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(fPreviewArea);
  right->addWidget(fMessages);
  right->setSizes({600, 80});
  auto* main = new QSplitter(Qt::Horizontal);
  main->addWidget(left);
  main->addWidget(right);
  main->setSizes({270, 910});
  setCentralWidget(main);
  statusBar()->showMessage("Ready");

  // On the application and not on the window: a filter on the window would miss events sent
  // straight to its child widgets.
  QApplication::instance()->installEventFilter(fInput.get());
  connect(&fPoll, &QTimer::timeout, this, [this] { Refresh(); });
  fPoll.start(kPollMilliseconds);
}

// Input and timer are cut off first, so that no Refresh fills the preview again while it is being
// cleared. After a normal close the preview is already empty and clearing it again does nothing.
TIdeWindow::~TIdeWindow() {
  QApplication::instance()->removeEventFilter(fInput.get());
  fPoll.stop();
  ClearPreview();
  // The menu bar stays the menu peer's (the IDE's main menu outlives the window).
  if (QMenuBar* bar = menuBar(); bar != nullptr && MenuBarOf(fIde.GetMainMenu()) == bar) bar->setParent(nullptr);
}

QWidget* TIdeWindow::PreviewFrame() const { return fPreview; }
QWidget* TIdeWindow::PreviewContent() const { return fPreview->Content(); }

// A hook, when set, answers in place of the dialog. The dialog starts in the project's folder if a
// project is open; a cancelled one gives an empty name.
std::string TIdeWindow::ChooseFile() {
  if (fChooseHook) return fChooseHook();
  QString start =
      fIde.Project() != nullptr ? QStr(fs::path(fIde.Project()->GetFileName()).parent_path().string()) : QString();
  QString chosen = QFileDialog::getOpenFileName(
      this, "Open", start, "Projects, units and forms (*.dpr *.pas *.dfm *.lpi *.lpr *.pp *.lfm);;All files (*)",
      nullptr, QFileDialog::DontUseNativeDialog);
  return StdStr(chosen);
}

// The refresh follows even when the input raised, since RunInput has caught the exception and the
// command may have changed something before it failed.
void TIdeWindow::Deliver(const std::function<void()>& input) {
  RunInput(input);
  Refresh();
}

void TIdeWindow::ShowModule(TModule* module) {
  // The pointer is only compared until it is found in the list, so a module closed in the meantime
  // is ignored and not dereferenced.
  if (std::find(fIde.Modules().begin(), fIde.Modules().end(), module) == fIde.Modules().end()) return;
  fIde.Activate(module);
  Refresh();
}

// All steps share one RunInput: if one raises, the rest are left for the next refresh. Once the
// window is finished the packages are gone, and nothing is read any more.
void TIdeWindow::Refresh() {
  if (fFinished) return;
  RunInput([this] {
    ReadModules();
    ReadPreview();
    ReadSelection();
    ReadProperties();
    ReadMessages();
  });
}

void TIdeWindow::ReadModules() {
  std::vector<std::pair<TModule*, bool>> modules;
  // The modified flag is part of the snapshot, so the star after a file name comes and goes with
  // it, though the modules are the same.
  for (TModule* module : fIde.Modules()) modules.emplace_back(module, module->Modified());
  // Rebuilding the tree drops its scroll position and the items the user folded, so the poll must
  // not do it without a change.
  if (modules == fModulesRead && fIde.Current() == fCurrentRead) return;
  fModulesRead = modules;
  fCurrentRead = fIde.Current();
  std::string title = "zorv";
  if (TModule* project = fIde.Project()) title += " - " + fs::path(project->GetFileName()).stem().string();
  setWindowTitle(QStr(title));

  fProjects->clear();
  // Projects are made in a first pass and recorded here, so that a unit finds its parent item even
  // when its module comes before the project in the IDE's list.
  std::map<TModule*, QTreeWidgetItem*> items;
  auto make = [&](TModule* module, QTreeWidgetItem* parent) {
    auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(fProjects);
    item->setText(0, QStr(FileNameOf(module->GetFileName()) + (module->Modified() ? " *" : "")));
    if (TFormEditor* form = module->Form(); form != nullptr && form->GetRoot() != nullptr)
      item->setText(1, QStr(form->GetRoot()->Name() + ": " + form->GetRoot()->ClassName()));
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(module)));
    // The IDE's current module is shown in bold and made the tree's current item, since clear()
    // has lost the one before.
    if (module == fIde.Current()) {
      QFont font = item->font(0);
      font.setBold(true);
      item->setFont(0, font);
      fProjects->setCurrentItem(item);
    }
    items[module] = item;
  };
  // A project with its open units under it; a module of no open project on its own.
  for (TModule* module : fIde.Modules())
    if (module->IsProject()) make(module, nullptr);
  for (TModule* module : fIde.Modules()) {
    if (module->IsProject()) continue;
    // A module that belongs to several open projects appears once, under the first of them; one
    // without a source is asked for with an empty name.
    std::vector<TModule*> projects = fIde.ProjectsOf(module->Source() ? module->Source()->GetFileName() : "");
    make(module, projects.empty() ? nullptr : items[projects.front()]);
  }
  fProjects->expandAll();
}

void TIdeWindow::ClearPreview() {
  // The module may have been closed, and its form destroyed, since it was shown. fShown is
  // dereferenced only when it is still in the list, and fShownRoot only when it is still that
  // module's root; otherwise both are just forgotten.
  bool open = std::find(fIde.Modules().begin(), fIde.Modules().end(), fShown) != fIde.Modules().end();
  if (open && fShown->Form() != nullptr && fShown->Form()->GetRoot() == fShownRoot)
    if (auto* control = dynamic_cast<TControl*>(fShownRoot)) control->DestroyPeer();
  // Comes after the peer is destroyed, so the form's widget is already gone from the preview by
  // then.
  fPreview->Clear();
  fShown = nullptr;
  fShownRoot = nullptr;
}

void TIdeWindow::ReadPreview() {
  TModule* current = fIde.Current();
  TFormEditor* editor = current != nullptr ? current->Form() : nullptr;
  TComponent* root = editor != nullptr ? editor->GetRoot() : nullptr;
  // The root is compared as well as the module: a form loaded anew in the same module is another
  // object and needs a new preview.
  bool stillShown = current == fShown && root == fShownRoot && root != nullptr;
  // The content turns null when the peer's widget was destroyed behind the window's back; the
  // preview is then built again even though module and root are the same.
  if (stillShown && fPreview->Content() != nullptr) {
    if (auto* form = dynamic_cast<TCustomForm*>(root)) fPreview->SetCaption(WithoutAccelerator(form->Caption()));
  } else {
    ClearPreview();
    if (root == nullptr) return;
    fShown = current;
    fShownRoot = root;
    if (auto* control = dynamic_cast<TControl*>(root)) {
      control->HandleNeeded();
      QWidget* content = WidgetOf(control);
      // Module and root are noted by now, but the missing content makes the next refresh try
      // again.
      if (content == nullptr) return;
      if (auto* form = dynamic_cast<TCustomForm*>(root)) {
        // The client area stands inside the border, under the caption.
        int border = std::clamp((form->Width() - form->ClientWidth()) / 2, 0, 8);
        // What the form has beyond its client area is split into border and caption. A form 408
        // wide with a client width of 400 gives a border of 4; a height of 331 over a client
        // height of 300 then leaves 31 - 8 = 23 for the caption. The clamps keep odd sizes from
        // pushing the content out of its frame.
        int caption = std::clamp(form->Height() - form->ClientHeight() - 2 * border, 0, 40);
        fPreview->Show(content, QSize(form->Width(), form->Height()), QPoint(border, border + caption),
                       WithoutAccelerator(form->Caption()));
      } else {
        // A root that is a control but no form, such as a frame, has no border and no caption, so
        // its content starts at the outer corner.
        fPreview->Show(content, QSize(control->Width(), control->Height()), QPoint(0, 0), std::nullopt);
      }
    } else {
      // A data module: a plain area of its design size for its components' icons.
      IPtr<IOTAComponent> handle = editor->Handle(root);
      QSize size(IntegerProperty(handle, "Width").value_or(300), IntegerProperty(handle, "Height").value_or(200));
      fPreview->Show(fPreview->OwnContent(size), size, QPoint(0, 0), std::nullopt);
    }
  }
  // The non-visual components' icons, at their places on the form.
  std::vector<TPreview::TIcon> icons;
  // Runs on every refresh, not just for a new form, so that icons follow components being added,
  // moved, renamed or removed. The root is not null here: the branch above has returned in that
  // case.
  for (int i = 0; i < root->ComponentCount(); ++i) {
    TComponent* component = root->Components(i);
    if (!HasIcon(component)) continue;
    IPtr<IOTAComponent> handle = editor->Handle(component);
    QPoint at(IntegerProperty(handle, "Left").value_or(0), IntegerProperty(handle, "Top").value_or(0));
    icons.push_back({component, QRect(at, QSize(kIconSize, kIconSize)), QStr(component->Name())});
  }
  fPreview->SetIcons(std::move(icons));
}

// Gives the first selected component, or the shown root when none is selected, so the property
// list is empty only when no form is shown.
TComponent* TIdeWindow::SelectedOrRoot() const {
  TFormEditor* editor = fShown != nullptr ? fShown->Form() : nullptr;
  if (editor == nullptr || fShownRoot == nullptr) return nullptr;
  for (int i = 0; i < editor->GetSelectionCount(); ++i)
    if (auto* component = dynamic_cast<TComponent*>(editor->GetSelection(i))) return component;
  return fShownRoot;
}

void TIdeWindow::ReadSelection() {
  std::vector<QRect> marked;
  TFormEditor* editor = fShown != nullptr ? fShown->Form() : nullptr;
  QWidget* content = fPreview->Content();
  if (editor != nullptr && content != nullptr) {
    for (int i = 0; i < editor->GetSelectionCount(); ++i) {
      auto* component = dynamic_cast<TComponent*>(editor->GetSelection(i));
      // The root gets no marks: they would lie on the edge of the whole client area.
      if (component == nullptr || component == fShownRoot) continue;
      if (auto* control = dynamic_cast<TControl*>(component)) {
        QWidget* widget = WidgetOf(control);
        // mapTo needs content to be an ancestor of the widget; a control whose widget stands
        // elsewhere is left without marks.
        if (widget != nullptr && content->isAncestorOf(widget))
          marked.emplace_back(widget->mapTo(content, QPoint(0, 0)), widget->size());
        continue;
      }
      // A component that is no control has no widget, so its marks go around the icon ReadPreview
      // placed for it.
      for (const TPreview::TIcon& icon : fPreview->Icons())
        if (icon.Component == component) marked.push_back(icon.Rect);
    }
  }
  fMarked = marked;
  fPreview->SetMarked(marked);
}

void TIdeWindow::ReadProperties() {
  TComponent* component = SelectedOrRoot();
  std::vector<std::pair<std::string, std::string>> properties;
  std::string title;
  if (component != nullptr) {
    title = component->Name() + ": " + component->ClassName();
    IPtr<IOTAComponent> handle = fShown->Form()->Handle(component);
    // The handle is tested in the loop's condition: without one the title is still shown, above an
    // empty list.
    for (int i = 0; handle && i < handle->GetPropCount(); ++i) {
      std::string name = handle->GetPropName(i);
      Variant value;
      std::string text;
      // A value that cannot be read or converted costs only its own row. Names that end in Color
      // (Color itself, or BorderColor) have their number turned into a colour name, and a failure
      // there ends in the same placeholder.
      try {
        if (handle->GetPropValueByName(name, value)) text = value.AsString();
        // Colours by their names, as the object inspector shows them (clBtnFace).
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, "Color") == 0 && !value.IsEmptyOrNull())
          text = ColorToString(value.AsInteger());
      } catch (const Exception&) {
        text = "(unreadable)";
      }
      properties.emplace_back(name, text);
    }
  }
  fPropertiesTitle->setText(QStr(title));
  // Compared as a whole, so the table keeps its scroll position and its selected row while nothing
  // has changed.
  if (properties == fPropertiesRead) return;
  fPropertiesRead = properties;
  fProperties->setRowCount(static_cast<int>(properties.size()));
  for (int row = 0; row < static_cast<int>(properties.size()); ++row) {
    fProperties->setItem(row, 0, new QTableWidgetItem(QStr(properties[row].first)));
    fProperties->setItem(row, 1, new QTableWidgetItem(QStr(properties[row].second)));
  }
}

void TIdeWindow::ReadMessages() {
  const std::vector<std::string>& messages = fIde.Messages();
  // Fewer messages than were read means the IDE's list was emptied: with 5 read and 2 there now,
  // both are new and are added below the old entries, which stay in the view.
  if (messages.size() < fMessagesRead) fMessagesRead = 0;
  for (; fMessagesRead < messages.size(); ++fMessagesRead) {
    fMessages->addItem(QStr(messages[fMessagesRead]));
    fMessages->show();
    fMessages->scrollToBottom();
    // The status bar shows the message for five seconds; the list keeps it.
    statusBar()->showMessage(QStr(messages[fMessagesRead]), 5000);
  }
}

// Takes a point in the client area and selects what is seen there: an icon first, then a control,
// else the root.
void TIdeWindow::ClickPreview(QPoint point, bool addToSelection) {
  TFormEditor* editor = fShown != nullptr ? fShown->Form() : nullptr;
  QWidget* content = fPreview->Content();
  if (editor == nullptr || content == nullptr) return;
  TComponent* chosen = fShownRoot;
  bool found = false;
  for (const TPreview::TIcon& icon : fPreview->Icons())
    if (icon.Rect.contains(point)) {
      // The search goes on after a hit: icons are painted in the same order, so of two that
      // overlap the last one is on top and wins.
      chosen = icon.Component;
      found = true;
    }
  // The control there: the innermost widget, up to one of a component of the form's own
  // (what a placed frame holds selects the frame).
  for (QWidget* widget = found ? nullptr : content->childAt(point); widget != nullptr && widget != content;
       widget = widget->parentWidget()) {
    // Only components the root itself owns count. A click on a button inside a placed frame finds
    // no match for the button's widget, climbs to the frame's and selects the frame.
    for (int i = 0; i < fShownRoot->ComponentCount() && !found; ++i) {
      auto* control = dynamic_cast<TControl*>(fShownRoot->Components(i));
      if (control != nullptr && WidgetOf(control) == widget) {
        chosen = control;
        found = true;
      }
    }
    if (found) break;
  }
  Deliver([&] {
    // The root is not combined with other components: a click on it drops the selection and
    // selects it alone, even with Shift held. The refresh in Deliver then moves the marks and
    // fills the property list.
    if (chosen == fShownRoot) editor->ClearSelection();
    editor->Select(chosen, addToSelection && chosen != fShownRoot);
  });
}

// Tells whether the window may close. With nothing modified nobody is asked; No closes without
// saving, and an answer other than Yes or No keeps the window open.
bool TIdeWindow::QueryUnsaved() {
  std::string names;
  for (TModule* module : fIde.Modules())
    if (module->Modified()) names += (names.empty() ? "" : ", ") + FileNameOf(module->GetFileName());
  if (names.empty()) return true;
  TMessageBoxRequest request;
  request.Kind = TMessageBoxKind::MessageDlg;
  request.Caption = "Confirm";
  request.Text = "Save changes to " + names + "?";
  request.Icon = TMessageBoxIcon::Question;
  request.Buttons = {mrYes, mrNo, mrCancel};
  request.DefaultButton = mrYes;
  int answer = WidgetSet().MessageBox(request);
  if (answer == mrNo) return true;
  if (answer != mrYes) return false;
  // Stays false when SaveAll raises, since RunInput catches the exception; the window then stays
  // open, just as when SaveAll reports a failure.
  bool saved = false;
  RunInput([&] { saved = fIde.SaveAll(); });
  Refresh();
  // What could not be saved stays open, with the designer's message telling why.
  return saved;
}

void TIdeWindow::closeEvent(QCloseEvent* event) {
  // A second close after the first has gone through needs no question and no clean-up.
  if (fFinished) return event->accept();
  if (!QueryUnsaved()) return event->ignore();
  // The IDE's exit: the preview's peers go back, then the packages are unloaded (their
  // menu leaves the bar).
  fPoll.stop();
  ClearPreview();
  // Under RunInput, so that a package failing to unload does not keep the window from finishing.
  RunInput([this] { fPackages.UnloadAll(); });
  // Ends the loop in RunIdeWindow and turns any later Refresh into a no-op.
  fFinished = true;
  event->accept();
}

// Runs the whole session and returns the exit code: 1 when one of the files could not be opened,
// else 0.
int RunIdeWindow(const TIdeWindowRun& run) {
  TIdeWindow* window = nullptr;
  TIdeOptions options;
  // The session needs its options before there is a window, so the pointer is captured by
  // reference: a package asking for a file during start-up gets an empty name, and later calls
  // reach the window.
  options.ChooseFile = [&window] { return window != nullptr ? window->ChooseFile() : std::string(); };
  options.OnMessage = [](const std::string& message) { std::cerr << "zorv: " << message << "\n"; };
  TIdeSession session(options);
  TIde& ide = session.Ide();
  TPackageLoaderEvents events;
  // Declared before the loader, whose failure event writes into it, so it outlives the loader.
  std::vector<std::string> failures;
  events.Failure = [&failures](const std::string& message) {
    std::cerr << "zorv: " << message << "\n";
    failures.push_back(message);
  };
  TPackageLoader packages(events);  // unloaded when the window closes, before the session ends
  packages.StartUp();
  int status = 0;
  {
    TIdeWindow shown(ide, packages);
    window = &shown;
    // The window's first paint, told (and the window closed) for the benchmark.
    TFirstPaint firstPaint(shown, run.ExitAfterFirstPaint);
    shown.show();
    // These failures came while there was no window; passing them to the IDE makes them appear in
    // the message list.
    for (const std::string& message : failures) ide.Message(message);
    for (const std::string& file : run.Files) {
      // A file that fails leaves its reason among the messages, and the remaining files are still
      // opened.
      try {
        ide.Open(file);
      } catch (const Exception& e) {
        ide.Message(e.Message());
        status = 1;
      }
    }
    shown.Refresh();
    // A loop of its own instead of QApplication::exec, so that the widget set's messages get their
    // turn after each batch of Qt events. The wait does not hold them up for long, as the poll
    // timer wakes it every 250 milliseconds.
    while (!shown.Finished()) {
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (TWidgetSet* widgets = InstalledWidgetSet()) widgets->ProcessMessages();
    }
    // Cleared before the window is destroyed, so that a file asked for during the rest of the
    // shutdown gets an empty name and not a dead window.
    window = nullptr;
  }
  return status;
}

}  // namespace zorv
