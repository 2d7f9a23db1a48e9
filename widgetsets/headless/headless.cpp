/*
 * Stands in for the platform during a scripted session: dialogs are answered by registered
 * handlers or queued answers, and time moves only when the script advances it. RunModal and
 * MessageBox call back into the script and check that what it did was possible, raising
 * EHeadlessError otherwise. Most other calls just record what happened for the script to read
 * later. Instances nest: each one remembers the headless widgetset before it and puts it back when
 * destroyed, so they have to end in reverse order of creation.
 */
#include "headless/headless.h"

#include <algorithm>
#include <cctype>

#include "vcl/extctrls.h"
#include "vcl/forms.h"

namespace {

THeadlessWidgetSet* gHeadless = nullptr;

std::string Upper(std::string s) {
  // toupper is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

THeadlessWidgetSet* Headless() { return gHeadless; }

THeadlessWidgetSet::THeadlessWidgetSet() : fPrevious(gHeadless) {
  gHeadless = this;
  SetWidgetSet(this);
  // Timers that were alive before this widgetset start a full interval on its clock, which begins
  // at 0.
  for (TTimer* timer : TTimer::LiveTimers()) fTimerDue[timer] = fNow + timer->Interval();
}

THeadlessWidgetSet::~THeadlessWidgetSet() {
  gHeadless = fPrevious;
  SetWidgetSet(fPrevious);  // null restores the plain widgetset
}

void THeadlessWidgetSet::OnModal(const std::string& formName, TModalHandler handler) {
  fModalHandlers[Upper(formName)] = std::move(handler);
}

void THeadlessWidgetSet::RemoveModalHandler(const std::string& formName) { fModalHandlers.erase(Upper(formName)); }

std::vector<std::string> THeadlessWidgetSet::MessageTexts() const {
  std::vector<std::string> texts;
  for (const TShownMessageBox& box : fMessageBoxes) texts.push_back(box.Request.Text);
  return texts;
}

void THeadlessWidgetSet::Repaint(TControl*) { ++fRepaints; }

void THeadlessWidgetSet::ShowForm(TCustomForm* form) {
  if (std::find(fShownForms.begin(), fShownForms.end(), form) == fShownForms.end()) fShownForms.push_back(form);
}

void THeadlessWidgetSet::HideForm(TCustomForm* form) {
  fShownForms.erase(std::remove(fShownForms.begin(), fShownForms.end(), form), fShownForms.end());
}

void THeadlessWidgetSet::RunModal(TCustomForm* form) {
  std::string name = form->Name();
  auto it = fModalHandlers.find(Upper(name));
  // Raised before the log and the stack are touched, so a form without a handler leaves no trace
  // in either.
  if (it == fModalHandlers.end())
    throw EHeadlessError("No handler registered for the modal form '" + name + "' (" + form->ClassName() + ")");
  fModalLog.push_back(name);
  TModalHandler handler = it->second;  // the handler may register others
  fModalStack.push_back(form);
  try {
    handler(*form);
  } catch (const ESessionError&) {
    // A session error skips HandleException and goes straight to the script. The form leaves the
    // stack first, as on every way out of here.
    fModalStack.pop_back();
    throw;
  } catch (...) {
    // What the user's actions raise reaches the loop, which reports it.
    try {
      Application->HandleException(form);
    } catch (...) {
      fModalStack.pop_back();
      throw;
    }
  }
  fModalStack.pop_back();
  // Checked even after an exception was reported: a handler that raised before closing the form
  // still ends in this error.
  if (!form->ModalFinished())
    throw EHeadlessError("The handler of the modal form '" + name + "' returned with the form still open");
}

void THeadlessWidgetSet::ProcessMessages() { ++fProcessMessages; }

void THeadlessWidgetSet::Run() {
  // No events come by themselves: the session's script drives everything, so the main
  // loop has nothing to wait for and returns at once.
  ++fRuns;
}

int THeadlessWidgetSet::MessageBox(const TMessageBoxRequest& request) {
  // Passes an answer through only if the box has that button. The default button is used without
  // this check.
  auto offered = [&request](int answer) {
    if (std::find(request.Buttons.begin(), request.Buttons.end(), answer) == request.Buttons.end())
      throw EHeadlessError("The answer " + std::to_string(answer) + " is not a button of the message box '" +
                           request.Text + "'");
    return answer;
  };
  TShownMessageBox shown;
  shown.Request = request;
  shown.Answer = request.DefaultButton;
  const bool queued = !fAnswers.empty();
  if (queued) {
    int answer = fAnswers.front();
    // The answer leaves the queue before it is checked, so a refused one is not offered to the
    // next box.
    fAnswers.erase(fAnswers.begin());
    shown.Answer = offered(answer);
  }
  if (request.Kind == TMessageBoxKind::Exception) fExceptions.push_back({request.ExceptionClass, request.Text});
  fMessageBoxes.push_back(shown);
  // A queued answer wins over the handler, which is then not asked at all.
  if (queued || fMessageBoxHandler == nullptr) return shown.Answer;
  // The handler may show boxes of its own: the record is found again by its place.
  const size_t place = fMessageBoxes.size() - 1;
  // Called through a copy, because the handler may install another one with OnMessageBox while it
  // runs.
  TMessageBoxHandler handler = fMessageBoxHandler;
  const int answer = handler(request);
  // On mrNone the record keeps the default button it was stored with.
  if (answer != mrNone) fMessageBoxes[place].Answer = offered(answer);
  return fMessageBoxes[place].Answer;
}

void THeadlessWidgetSet::TimerChanged(TTimer* timer) { fTimerDue[timer] = fNow + timer->Interval(); }

void THeadlessWidgetSet::TimerDestroyed(TTimer* timer) { fTimerDue.erase(timer); }

int64_t THeadlessWidgetSet::DueTime(TTimer* timer) {
  auto it = fTimerDue.find(timer);
  // A timer not yet known here is scheduled on first sight, one interval from now.
  if (it == fTimerDue.end()) it = fTimerDue.emplace(timer, fNow + timer->Interval()).first;
  return it->second;
}

// With one running timer of interval 100 last set at time 0, Advance(250) ticks at 100 and 200,
// leaves the clock at 250 and the next tick due at 300. A negative amount counts as 0, which still
// runs ticks already due.
void THeadlessWidgetSet::Advance(int64_t milliseconds) {
  int64_t target = fNow + std::max<int64_t>(0, milliseconds);
  for (;;) {
    // The running timer due first (the oldest on a tie).
    TTimer* next = nullptr;
    int64_t due = 0;
    // The list is read afresh each round, since a tick may create, stop or destroy timers.
    for (TTimer* timer : TTimer::LiveTimers()) {
      if (!timer->Running()) continue;
      int64_t d = DueTime(timer);
      if (d <= target && (next == nullptr || d < due)) next = timer, due = d;
    }
    if (next == nullptr) break;
    // The clock stands at the tick's own time while it runs; an overdue tick runs now instead of
    // turning the clock back.
    fNow = std::max(fNow, due);
    // Rescheduled before the tick, because afterwards the timer may no longer exist and writing
    // then would bring back an entry TimerDestroyed had erased.
    fTimerDue[next] = fNow + next->Interval();
    try {
      next->Tick();  // may destroy the timer
    } catch (...) {
      Application->HandleException(nullptr);
    }
  }
  fNow = target;
}

void THeadlessWidgetSet::SetCursor(int cursor) { fCursor = cursor; }

HINSTANCE THeadlessWidgetSet::ShellExecute(const TShellRequest& request) {
  fShellRequests.push_back(request);
  return fShellResult;
}
