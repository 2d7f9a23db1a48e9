#include "host/qt_module/qt_scripted_user.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "db/dbgrids.h"
#include "qt/qt_peer.h"
#include "qt/qt_widgetset.h"
#include "rtl/text.h"
#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "vcl/valedit.h"

namespace {

// ---- Qt input events, sent to a widget as the window system hands them over ----

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at) {
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void ClickAt(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseButtonPress, at);
  SendMouse(widget, QEvent::MouseButtonRelease, at);
}

void Click(QWidget* widget) { ClickAt(widget, widget->rect().center()); }

void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QApplication::sendEvent(widget, &release);
}

// Text committed by the input method over the whole of what the field holds: typed in
// one go, so the control hears one change, as from the headless widgetset.
void CommitText(QLineEdit* line, const std::string& text) {
  QInputMethodEvent event;
  event.setCommitString(QStr(text), -line->cursorPosition(), static_cast<int>(line->text().size()));
  QApplication::sendEvent(line, &event);
}

void CommitText(QPlainTextEdit* edit, const std::string& text) {
  QInputMethodEvent event;
  QString shown = QStr(text).replace("\r\n", "\n");
  event.setCommitString(shown, -edit->textCursor().position(), edit->document()->characterCount() - 1);
  QApplication::sendEvent(edit, &event);
}

// The Qt key of a virtual key code, 0 for one without.
int QtKey(uint16_t key) {
  if (key >= 'A' && key <= 'Z') return Qt::Key_A + (key - 'A');
  if (key >= '0' && key <= '9') return Qt::Key_0 + (key - '0');
  if (key >= 0x70 && key <= 0x7B) return Qt::Key_F1 + (key - 0x70);
  switch (key) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case 0x2E: return Qt::Key_Delete;
    case 0x2D: return Qt::Key_Insert;
    default: return 0;
  }
}

Qt::KeyboardModifiers QtModifiers(unsigned shift) {
  Qt::KeyboardModifiers modifiers;
  if (shift & ssShift) modifiers |= Qt::ShiftModifier;
  if (shift & ssCtrl) modifiers |= Qt::ControlModifier;
  if (shift & ssAlt) modifiers |= Qt::AltModifier;
  return modifiers;
}

template <class W>
W* ChildWithProperty(QWidget* parent, const char* name, int value) {
  for (W* child : parent->findChildren<W*>())
    if (child->property(name).toInt() == value && child->property(name).isValid()) return child;
  return nullptr;
}

// An item of a combo box chosen from its list: the list drops down, the item is
// highlighted, Enter takes it.
void ChooseFromList(QComboBox* combo, int index) {
  if (index < 0 || index >= combo->count()) return;
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  view->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
  SendKey(view, Qt::Key_Return, Qt::NoModifier);
  if (view->isVisible()) combo->hidePopup();
}

// A cell edited: its editor opens, the text is typed into it, Enter commits it.
void EditInView(QAbstractItemView* view, const QModelIndex& index, const std::string& text) {
  if (!index.isValid()) return;
  view->edit(index);
  auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
  if (editor == nullptr) return;
  CommitText(editor, text);
  SendKey(editor, Qt::Key_Return, Qt::NoModifier);
}

// A cell clicked, scrolled into view first.
void ClickCell(QAbstractItemView* view, const QModelIndex& index) {
  if (!index.isValid()) return;
  view->scrollTo(index);
  ClickAt(view->viewport(), view->visualRect(index).center());
}

// ZORV_QT_TRACE=1: each gesture's way to the model on stderr (Qt events, or the input
// path alone), to see which gestures the widgets take.
const char* KindName(TGesture::TKind kind) {
  static const char* const kNames[] = {"Click",     "DblClick",  "TypeText",    "Choose",     "Tick",
                                       "TickLine",  "SelectPage", "SelectCell", "PickRow",    "EditCell",
                                       "DeleteRow", "PressKey",  "PressHotKey", "MouseOver",  "MouseOff",
                                       "CloseWindow", "ClickMenu", "PressShortCut", "PressButton"};
  return kNames[static_cast<int>(kind)];
}

bool Tracing() {
  static const bool tracing = std::getenv("ZORV_QT_TRACE") != nullptr;
  return tracing;
}

}  // namespace

TQtScriptedUser::TQtScriptedUser(TQtWidgetSet& widgetSet) : fWidgetSet(widgetSet) {
  for (TTimer* timer : TTimer::LiveTimers()) fTimerDue[timer] = fNow + timer->Interval();
  fWidgetSet.OnTimers([this](TTimer* timer, bool destroyed) { TimerNotice(timer, destroyed); });
  fWidgetSet.OnModal([this](TCustomForm& form) { RunModal(form); });
  fWidgetSet.OnMessageBox([this](const TMessageBoxRequest& request) { return MessageBox(request); });
  fWidgetSet.OnShell([this](const TShellRequest& request) -> HINSTANCE {
    fShellRequests.push_back(request);
    return 42;  // above 32: opened
  });
}

TQtScriptedUser::~TQtScriptedUser() {
  fWidgetSet.OnTimers(nullptr);
  fWidgetSet.OnModal(nullptr);
  fWidgetSet.OnMessageBox(nullptr);
  fWidgetSet.OnShell(nullptr);
}

void TQtScriptedUser::OnModal(const std::string& formName, TModalHandler handler) {
  fModalHandlers[UpperCase(formName)] = std::move(handler);
}

void TQtScriptedUser::RemoveModalHandler(const std::string& formName) {
  fModalHandlers.erase(UpperCase(formName));
}

// The form is on screen (the widgetset's modal loop shows it first): the script acts,
// and the form must be closed when it is done, as on the headless widgetset.
void TQtScriptedUser::RunModal(TCustomForm& form) {
  const std::string name = form.Name();
  auto it = fModalHandlers.find(UpperCase(name));
  if (it == fModalHandlers.end())
    throw ESessionError("No handler registered for the modal form '" + name + "' (" + form.ClassName() + ")");
  TModalHandler handler = it->second;  // the handler may register others
  try {
    handler(form);
  } catch (const ESessionError&) {
    throw;
  } catch (...) {
    // What the user's actions raise reaches the loop, which reports it.
    Application->HandleException(&form);
  }
  if (!form.ModalFinished())
    throw ESessionError("The handler of the modal form '" + name + "' returned with the form still open");
}

int TQtScriptedUser::MessageBox(const TMessageBoxRequest& request) {
  fMessageTexts.push_back(request.Text);
  if (fMessageBoxHandler == nullptr) return request.DefaultButton;
  TMessageBoxHandler handler = fMessageBoxHandler;  // it may show boxes of its own
  const int answer = handler(request);
  if (answer == mrNone) return request.DefaultButton;
  if (std::find(request.Buttons.begin(), request.Buttons.end(), answer) == request.Buttons.end())
    throw ESessionError("The answer " + std::to_string(answer) + " is not a button of the message box '" +
                        request.Text + "'");
  return answer;
}

void TQtScriptedUser::TimerNotice(TTimer* timer, bool destroyed) {
  if (destroyed) fTimerDue.erase(timer);
  else fTimerDue[timer] = fNow + timer->Interval();
}

// The script's clock: each running timer ticks when its time falls due, the one due
// first first (the oldest on a tie), with Qt's events processed between the ticks.
void TQtScriptedUser::Advance(int64_t milliseconds) {
  const int64_t target = fNow + std::max<int64_t>(0, milliseconds);
  for (;;) {
    TTimer* next = nullptr;
    int64_t due = 0;
    for (TTimer* timer : TTimer::LiveTimers()) {
      if (!timer->Running()) continue;
      auto known = fTimerDue.try_emplace(timer, fNow + timer->Interval()).first;
      if (known->second <= target && (next == nullptr || known->second < due)) next = timer, due = known->second;
    }
    if (next == nullptr) break;
    fNow = std::max(fNow, due);
    fTimerDue[next] = fNow + next->Interval();
    try {
      next->Tick();  // may destroy the timer
    } catch (...) {
      Application->HandleException(nullptr);
    }
    QApplication::processEvents();
    fWidgetSet.RaiseKeptFailure();
  }
  fNow = target;
  QApplication::processEvents();
  fWidgetSet.RaiseKeptFailure();
}

// The gesture as the Qt events a user's mouse and keyboard make, to the control's
// widget; nothing for a gesture whose control has no widget that takes it.
bool TQtScriptedUser::SendEvents(const TGesture& g) {
  using K = TGesture::TKind;
  auto* control = dynamic_cast<TControl*>(g.Target);
  QWidget* widget = WidgetOf(control);
  TQtPeer* peer = QtPeerOf(control);
  if (widget == nullptr || peer == nullptr) return true;
  switch (g.Kind) {
    case K::Click:
      if (qobject_cast<QAbstractButton*>(widget) != nullptr || peer->PlainClicks()) Click(widget);
      break;
    case K::DblClick:
      if (peer->PlainClicks()) SendMouse(widget, QEvent::MouseButtonDblClick, widget->rect().center());
      break;
    case K::TypeText:
      if (auto* line = qobject_cast<QLineEdit*>(widget)) CommitText(line, g.Text);
      else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) CommitText(edit, g.Text);
      else if (auto* combo = qobject_cast<QComboBox*>(widget); combo != nullptr && combo->lineEdit() != nullptr)
        CommitText(combo->lineEdit(), g.Text);
      break;
    case K::Choose:
      if (auto* combo = qobject_cast<QComboBox*>(widget)) ChooseFromList(combo, g.Index);
      else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (QListWidgetItem* item = list->item(g.Index)) ClickAt(list->viewport(), list->visualItemRect(item).center());
      } else if (auto* button = ChildWithProperty<QRadioButton>(widget, "zorvItem", g.Index)) {
        Click(button);
      }
      break;
    case K::Tick:
      if (auto* box = dynamic_cast<TCustomCheckBox*>(control); box != nullptr) {
        // Ticked already: nothing to click.
        if (box->Checked() == g.Ticked) return false;
        Click(widget);
      }
      break;
    case K::TickLine: {
      auto* model = dynamic_cast<TCheckListBox*>(control);
      auto* list = qobject_cast<QListWidget*>(widget);
      if (model == nullptr || list == nullptr || list->item(g.Index) == nullptr) break;
      if ((model->State(g.Index) == cbChecked) == g.Ticked) return false;
      // Space on the line ticks or unticks it.
      peer->Quietly([&] { list->setCurrentRow(g.Index); });
      SendKey(list, Qt::Key_Space, Qt::NoModifier);
      break;
    }
    case K::SelectPage: {
      auto* pages = dynamic_cast<TPageControl*>(control);
      QTabBar* tabs = widget->findChild<QTabBar*>();
      if (pages == nullptr || tabs == nullptr || g.Index < 0 || g.Index >= pages->PageCount()) break;
      for (int tab = 0; tab < tabs->count(); ++tab)
        if (tabs->tabData(tab).value<void*>() == pages->Pages(g.Index)) ClickAt(tabs, tabs->tabRect(tab).center());
      break;
    }
    case K::SelectCell:
      if (auto* list = dynamic_cast<TValueListEditor*>(control); list != nullptr)
        if (auto* view = qobject_cast<QTableView*>(widget))
          ClickCell(view, view->model()->index(g.Row - list->FixedRows(), g.Col));
      break;
    case K::PickRow:
      if (auto* view = qobject_cast<QTableView*>(widget))
        ClickCell(view, view->model()->index(g.Row - 1, std::max(0, view->currentIndex().column())));
      break;
    case K::EditCell:
      if (auto* view = qobject_cast<QTableView*>(widget)) {
        const int first = dynamic_cast<TDBGrid*>(control) != nullptr ? 1 : static_cast<TCustomGrid*>(control)->FixedRows();
        EditInView(view, view->model()->index(g.Row - first, g.Col), g.Text);
      }
      break;
    case K::DeleteRow:
      if (auto* list = dynamic_cast<TValueListEditor*>(control); list != nullptr)
        if (auto* view = qobject_cast<QTableView*>(widget)) {
          QModelIndex index = view->model()->index(g.Row - list->FixedRows(), 0);
          if (!index.isValid()) break;
          peer->Quietly([&] { view->setCurrentIndex(index); });
          SendKey(view, Qt::Key_Delete, Qt::ControlModifier);
        }
      break;
    case K::PressKey:
    case K::PressHotKey:
      if (int key = QtKey(g.Key); key != 0) SendKey(widget, key, QtModifiers(g.Shift));
      break;
    case K::MouseOver: {
      QPointF at = widget->rect().center();
      QEnterEvent event(at, at, widget->mapToGlobal(at));
      QApplication::sendEvent(widget, &event);
      break;
    }
    case K::MouseOff: {
      QEvent event(QEvent::Leave);
      QApplication::sendEvent(widget, &event);
      break;
    }
    case K::CloseWindow: {
      QCloseEvent event;
      QApplication::sendEvent(widget, &event);
      break;
    }
    case K::PressButton:
      if (auto* button = ChildWithProperty<QToolButton>(widget, "zorvButton", g.Index)) Click(button);
      break;
    case K::ClickMenu:
    case K::PressShortCut:
      // Menus have no Qt widgets in a script's session: the input path alone.
      break;
  }
  return true;
}

void TQtScriptedUser::Perform(const TGesture& gesture, const std::function<void()>& inModel) {
  QApplication::processEvents();
  fWidgetSet.RaiseKeptFailure();
  TQtWidgetSet::TInputWatch watch;
  fWidgetSet.BeginWatch(&watch);
  bool needed = true;
  try {
    needed = SendEvents(gesture);
  } catch (...) {
    fWidgetSet.EndWatch();
    throw;
  }
  fWidgetSet.EndWatch();
  // The refusal or the session's failure, as the input path raised it.
  if (watch.Failure) std::rethrow_exception(watch.Failure);
  // No widget took it (none for the control, one Qt does not deliver to): the input path
  // alone, which refuses it as it would, or runs it.
  if (Tracing())
    std::fprintf(stderr, "qt: %s on %s: %s\n", KindName(gesture.Kind),
                 gesture.Target ? gesture.Target->Name().c_str() : "-",
                 watch.Delivered ? "Qt events" : needed ? "input path" : "no change to make");
  if (watch.Delivered == 0) inModel();
  QApplication::processEvents();
  fWidgetSet.RaiseKeptFailure();
}
