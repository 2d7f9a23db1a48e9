#include "qt/qt_widgetset.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include "qt/qt_peer.h"
#include "vcl/controls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/stdctrls.h"
#include "vcl/user_input.h"

namespace {

TQtWidgetSet* gCurrent = nullptr;

// The forms' own font, then the fallback that has its metrics closest.
constexpr const char* kFontFiles[] = {"/usr/share/wine/fonts/ms_sans_serif.ttf",
                                      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                      "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
constexpr const char* kFormsFamily = "MS Sans Serif";


TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  return shift;
}

// The form whose window a widget stands in.
TCustomForm* FormOfWindow(QWidget* widget) {
  if (widget == nullptr) return nullptr;
  QWidget* window = widget->window();
  for (TControl* control : LiveQtPeers()) {
    auto* form = dynamic_cast<TCustomForm*>(control);
    if (form != nullptr && WidgetOf(form) == window) return form;
  }
  return nullptr;
}

// The control whose peer made the widget, or the nearest such parent.
TControl* ControlOfWidget(QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget())
    for (TControl* control : LiveQtPeers())
      if (WidgetOf(control) == widget) return control;
  return nullptr;
}

}  // namespace

// The keys a form handles itself (Enter, Esc, shortcuts) go to the model's form, which
// clicks its default or cancel button or a menu item; typing stays with the widget.
// A widget's focus follows into the model, so Enter clicks the focused button.
class TQtWidgetSet::TKeyRouter : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    if (event->type() == QEvent::FocusIn) {
      // The model's focus follows the user's moves only (a click, Tab); where Qt puts the
      // focus itself (a window shown or activated) the model keeps its own.
      Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
          reason != Qt::ShortcutFocusReason)
        return false;
      auto* control = dynamic_cast<TWinControl*>(ControlOfWidget(widget));
      TCustomForm* form = FormOfWindow(widget);
      if (control != nullptr && form != nullptr && control != form && form->ActiveControl() != control &&
          control->CanFocus())
        Run(form, [&] { UserInput::FocusIfPossible(control); }, false);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    uint16_t vk = VirtualKey(key->key());
    TShiftState shift = ShiftOf(key->modifiers());
    bool formKey = vk == VK_RETURN || vk == VK_ESCAPE || (vk >= 0x70 && vk <= 0x7B) ||
                   (vk != 0 && (shift & (ssCtrl | ssAlt)) != 0);
    if (!formKey) return false;
    TCustomForm* form = FormOfWindow(widget);
    if (form == nullptr) return false;
    if (TQtPeer* peer = QtPeerOf(ControlOfWidget(widget)); peer != nullptr && peer->WantsKey(widget, vk, shift)) return false;
    Run(form, [&] { UserInput::PressKey(form, vk, shift); });
    return true;
  }

private:
  static void Run(TCustomForm* form, const std::function<void()>& input, bool counted = true) {
    if (TQtWidgetSet* ws = QtWidgetSet()) ws->DeliverInput(form, input, counted);
  }

};

// Qt's own warnings pass on, but for the offscreen platform's notes on window
// operations it has no screen for (raise, size hints): they say nothing about a dialog.
QtMessageHandler gQtHandler = nullptr;
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("This plugin does not support")) return;
  // Qt's note that it picked a runtime folder of its own: nothing a user can act on.
  if (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
  if (gQtHandler != nullptr) gQtHandler(type, context, message);
}

TQtWidgetSet* QtWidgetSet() { return gCurrent; }

uint16_t VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<uint16_t>(0x70 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Insert: return 0x2D;
    default: return 0;
  }
}

TQtWidgetSet::TQtWidgetSet(const std::string& platform) {
  gQtHandler = qInstallMessageHandler(FilterQtMessages);
  if (QApplication::instance() == nullptr) {
    // One model pixel is one screen pixel, whatever the screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    // The platform goes on the application's command line, not into the environment,
    // so the programs the session starts (a browser for a link) keep the desktop's.
    static std::string platformName;
    platformName = platform;
    static char name[] = "zorv";
    static char option[] = "-platform";
    static char* argv[] = {name, option, nullptr, nullptr};
    argv[2] = platformName.data();
    static int argc;
    argc = platform.empty() ? 1 : 3;
    fOwnApplication = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QPalette palette = QApplication::style()->standardPalette();
  palette.setColor(QPalette::Window, QtColor(clBtnFace));
  palette.setColor(QPalette::Button, QtColor(clBtnFace));
  palette.setColor(QPalette::Highlight, QtColor(clHighlight));
  palette.setColor(QPalette::ToolTipBase, QtColor(clInfoBk));
  QApplication::setPalette(palette);
  LoadFonts();
  fKeyRouter = std::make_unique<TKeyRouter>();
  QApplication::instance()->installEventFilter(fKeyRouter.get());
  RegisterQtPeers(*this);
  fPrevious = InstalledWidgetSet();
  SetWidgetSet(this);
  gCurrent = this;
}

TQtWidgetSet::~TQtWidgetSet() {
  // The peers still alive go back to their controls' model (a parent takes its children's).
  while (!LiveQtPeers().empty()) {
    TControl* control = *LiveQtPeers().begin();
    control->DestroyPeer();
  }
  fTimers.clear();
  if (fWaitCursor) QApplication::restoreOverrideCursor();
  QApplication::instance()->removeEventFilter(fKeyRouter.get());
  gCurrent = nullptr;
  SetWidgetSet(fPrevious);
  qInstallMessageHandler(gQtHandler);
}

void TQtWidgetSet::LoadFonts() {
  for (const char* file : kFontFiles) {
    int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
    if (id < 0) continue;
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) continue;
    fDefaultFamily = StdStr(families.first());
    break;
  }
  if (fDefaultFamily.empty()) fDefaultFamily = StdStr(QApplication::font().family());
  QFont font(QStr(fDefaultFamily));
  font.setPixelSize(11);
  QApplication::setFont(font);
}

QFont TQtWidgetSet::QtFont(const TFont& font) const {
  QString family = QStr(font.Name());
  if (family.compare(kFormsFamily, Qt::CaseInsensitive) == 0 || !QFontDatabase::hasFamily(family))
    family = QStr(fDefaultFamily);
  QFont qfont(family);
  // A negative height is the characters' own height, a positive one the cell's.
  int height = font.Height();
  qfont.setPixelSize(std::max(1, height < 0 ? -height : height * 4 / 5));
  qfont.setBold((font.Style() & fsBold) != 0);
  qfont.setItalic((font.Style() & fsItalic) != 0);
  qfont.setUnderline((font.Style() & fsUnderline) != 0);
  qfont.setStrikeOut((font.Style() & fsStrikeOut) != 0);
  qfont.setStyleStrategy(QFont::NoSubpixelAntialias);
  return qfont;
}

int TQtWidgetSet::PeerCount() const { return static_cast<int>(LiveQtPeers().size()); }

void TQtWidgetSet::KeepSessionFailure(std::exception_ptr failure) {
  if (!fSessionFailure) fSessionFailure = std::move(failure);
}

void TQtWidgetSet::RaiseKeptFailure() {
  if (!fSessionFailure) return;
  std::exception_ptr failure = std::move(fSessionFailure);
  fSessionFailure = nullptr;
  std::rethrow_exception(failure);
}

TSize TQtWidgetSet::TextExtent(const TFont& font, std::string_view text) {
  QFontMetrics metrics(QtFont(font));
  QString shown = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  return {metrics.horizontalAdvance(shown), metrics.height()};
}

int TQtWidgetSet::LineHeight(const TFont& font) { return QFontMetrics(QtFont(font)).height(); }

TSize TQtWidgetSet::ScreenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return TWidgetSet::ScreenSize();
  return {screen->geometry().width(), screen->geometry().height()};
}

void TQtWidgetSet::Repaint(TControl* control) {
  if (QWidget* widget = WidgetOf(control)) widget->repaint();
}

void TQtWidgetSet::ShowForm(TCustomForm* form) {
  QWidget* window = WidgetOf(form);
  if (window == nullptr) return;
  window->setWindowModality(form->IsModal() ? Qt::ApplicationModal : Qt::NonModal);
  window->show();
  // The offscreen platform has no window stack to raise a window in.
  if (QGuiApplication::platformName() != "offscreen") {
    window->raise();
    window->activateWindow();
  }
}

void TQtWidgetSet::HideForm(TCustomForm* form) {
  if (QWidget* window = WidgetOf(form)) window->hide();
}

void TQtWidgetSet::RunModal(TCustomForm* form) {
  fModalStack.push_back(form);
  struct TPop {
    std::vector<TCustomForm*>& Stack;
    ~TPop() { Stack.pop_back(); }
  } pop{fModalStack};
  QApplication::processEvents();
  if (fModalHook) fModalHook(*form);
  while (!form->ModalFinished()) {
    RaiseKeptFailure();
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  RaiseKeptFailure();
}

void TQtWidgetSet::ProcessMessages() {
  QApplication::processEvents();
  RaiseKeptFailure();
}

void TQtWidgetSet::RunFor(int64_t milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(milliseconds - clock.elapsed()));
    RaiseKeptFailure();
  }
}

void TQtWidgetSet::OnTimers(TTimerHook hook) {
  fTimerHook = std::move(hook);
  if (fTimerHook) fTimers.clear();
}

void TQtWidgetSet::TimerChanged(TTimer* timer) {
  if (fTimerHook) return fTimerHook(timer, false);
  std::unique_ptr<QTimer>& qtimer = fTimers[timer];
  if (!qtimer) {
    qtimer = std::make_unique<QTimer>();
    QObject::connect(qtimer.get(), &QTimer::timeout, [this, timer] {
      try {
        timer->Tick();
      } catch (...) {
        try {
          Application->HandleException(timer);
        } catch (...) {
          KeepSessionFailure(std::current_exception());
        }
      }
    });
  }
  // The count starts again on every change, as the model's timer does.
  qtimer->stop();
  if (timer->Running()) qtimer->start(std::max(1, timer->Interval()));
}

void TQtWidgetSet::TimerDestroyed(TTimer* timer) {
  if (fTimerHook) return fTimerHook(timer, true);
  fTimers.erase(timer);
}

HINSTANCE TQtWidgetSet::ShellExecute(const TShellRequest& request) {
  return fShellHook ? fShellHook(request) : TWidgetSet::ShellExecute(request);
}

bool TQtWidgetSet::DeliverInput(TObject* sender, const std::function<void()>& input, bool counted) {
  TInputWatch* watch = fWatches.empty() ? nullptr : fWatches.back();
  if (watch != nullptr && counted) ++watch->Delivered;
  try {
    input();
    return true;
  } catch (const EInputRefused&) {
    // Dropped, as the platform drops it; a script's gesture reports it.
    if (watch != nullptr && counted && !watch->Failure) watch->Failure = std::current_exception();
    return false;
  } catch (...) {
    try {
      Application->HandleException(sender);
    } catch (...) {
      // A failure of the session driving the windows (not of the application): the
      // watching gesture raises it, else the loop does once Qt has returned.
      if (watch != nullptr && !watch->Failure) watch->Failure = std::current_exception();
      else KeepSessionFailure(std::current_exception());
    }
    return true;
  }
}

void TQtWidgetSet::SetCursor(int cursor) {
  bool wait = cursor == crHourGlass;
  if (wait == fWaitCursor) return;
  fWaitCursor = wait;
  if (wait) QApplication::setOverrideCursor(Qt::WaitCursor);
  else QApplication::restoreOverrideCursor();
}

int TQtWidgetSet::MessageBox(const TMessageBoxRequest& request) {
  if (fMessageBoxHook) {
    int answer = fMessageBoxHook(request);
    return answer == mrNone ? request.DefaultButton : answer;
  }
  QMessageBox box;
  box.setWindowTitle(QStr(request.Caption));
  box.setText(QStr(request.Text));
  switch (request.Icon) {
    case TMessageBoxIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TMessageBoxIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TMessageBoxIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case TMessageBoxIcon::Question: box.setIcon(QMessageBox::Question); break;
    case TMessageBoxIcon::None: break;
  }
  static const std::map<int, const char*> kCaptions = {
      {mrOk, "OK"},        {mrCancel, "Cancel"}, {mrAbort, "&Abort"},        {mrRetry, "&Retry"},
      {mrIgnore, "&Ignore"}, {mrYes, "&Yes"},    {mrNo, "&No"},              {mrAll, "&All"},
      {mrNoToAll, "N&o to All"}, {mrYesToAll, "Yes to &All"}};
  std::map<QAbstractButton*, int> answers;
  for (int result : request.Buttons) {
    auto caption = kCaptions.find(result);
    QPushButton* button = box.addButton(caption == kCaptions.end() ? "?" : caption->second, QMessageBox::AcceptRole);
    answers[button] = result;
    if (result == request.DefaultButton) box.setDefaultButton(button);
  }
  box.exec();
  auto answer = answers.find(box.clickedButton());
  return answer == answers.end() ? request.DefaultButton : answer->second;
}
