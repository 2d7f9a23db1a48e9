#include "host/qt_module/qt_scripted_user.h"

#include <QApplication>
#include <algorithm>

#include "qt/qt_widgetset.h"
#include "rtl/text.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"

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

void TQtScriptedUser::Perform(const TGesture& gesture, const std::function<void()>& inModel) {
  (void)gesture;
  QApplication::processEvents();
  fWidgetSet.RaiseKeptFailure();
  inModel();
  QApplication::processEvents();
  fWidgetSet.RaiseKeptFailure();
}
