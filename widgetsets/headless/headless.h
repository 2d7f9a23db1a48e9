// The widgetset without a display. A test, a batch command or a script plays the user:
// it registers what to do when a form is shown modally, answers message boxes, reads
// what was shown, advances the clock that drives timers, and acts through gestures
// (gestures.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "vcl/scripted_user.h"
#include "vcl/widgetset.h"

class TCustomForm;

// A scripted session went wrong (a modal form without a handler, a gesture a user
// could not make). Not part of the platform's exception family, so the system's own
// handlers do not swallow it and the test or script sees it.
class EHeadlessError : public ESessionError {
public:
  using ESessionError::ESessionError;
};

// A message box as it was shown, and the answer it got.
struct TShownMessageBox {
  TMessageBoxRequest Request;
  int Answer = mrNone;
};

class THeadlessWidgetSet : public TWidgetSet, public TScriptedUser {
public:
  // Installs itself as the current widgetset; the destructor restores the previous one.
  THeadlessWidgetSet();
  ~THeadlessWidgetSet() override;
  const char* Name() const override { return "headless"; }
  TScriptedUser* ScriptedUser() override { return this; }

  // ---- Modal forms ----
  // What the user does while the form of that name (TComponent::Name, letter case
  // ignored) is shown modally. The handler must end the modal state (a button's modal
  // result, Enter, Esc, closing the window); ShowModal raises EHeadlessError when no
  // handler is registered or when the handler returns with the form still modal.
  using TModalHandler = TScriptedUser::TModalHandler;
  void OnModal(const std::string& formName, TModalHandler handler) override;
  void RemoveModalHandler(const std::string& formName) override;
  // The forms shown modally so far (their names), in order.
  const std::vector<std::string>& ModalLog() const { return fModalLog; }
  // The modal forms open now, the innermost last: only the last takes input.
  const std::vector<TCustomForm*>& ModalStack() const { return fModalStack; }

  // ---- Message boxes ----
  // Every box shown, in order (ShowMessage, message dialogs, reported exceptions).
  const std::vector<TShownMessageBox>& MessageBoxes() const { return fMessageBoxes; }
  // The texts alone, in order.
  std::vector<std::string> MessageTexts() const override;
  void ClearMessageBoxes() { fMessageBoxes.clear(); }
  // Answers for the next boxes, in order; a box without a queued answer takes its
  // default button. An answer the box does not offer raises EHeadlessError.
  void QueueAnswer(int modalResult) { fAnswers.push_back(modalResult); }
  // Asked for the answer of each box that has no queued answer (mrNone: its default
  // button), after the box is recorded; unset: such boxes take their default button.
  using TMessageBoxHandler = TScriptedUser::TMessageBoxHandler;
  void OnMessageBox(TMessageBoxHandler handler) override { fMessageBoxHandler = std::move(handler); }

  // ---- Shell requests ----
  const std::vector<TShellRequest>& ShellRequests() const override { return fShellRequests; }
  // The value ShellExecute returns (above 32: success).
  void SetShellResult(HINSTANCE result) { fShellResult = result; }

  // ---- Exceptions the message loop reported (Application->HandleException) ----
  struct TReportedException {
    std::string ClassName;
    std::string Message;
  };
  const std::vector<TReportedException>& Exceptions() const { return fExceptions; }

  // ---- Time ----
  // Milliseconds since the widgetset was created; only Advance moves it.
  int64_t Now() const { return fNow; }
  // Moves the clock on, running every timer tick that falls due, in time order.
  void Advance(int64_t milliseconds) override;

  // ---- State a test may look at ----
  int Cursor() const { return fCursor; }
  const std::vector<TCustomForm*>& ShownForms() const { return fShownForms; }
  int RepaintCount() const { return fRepaints; }
  int ProcessMessagesCount() const { return fProcessMessages; }
  int RunCount() const { return fRuns; }

  // ---- The widgetset interface ----
  void Repaint(TControl* control) override;
  void ShowForm(TCustomForm* form) override;
  void HideForm(TCustomForm* form) override;
  void RunModal(TCustomForm* form) override;
  void ProcessMessages() override;
  void Run() override;
  // The message loop for a span: the clock moves on (Advance).
  void RunFor(int64_t milliseconds) override { Advance(milliseconds); }
  int MessageBox(const TMessageBoxRequest& request) override;
  void TimerChanged(TTimer* timer) override;
  void TimerDestroyed(TTimer* timer) override;
  void SetCursor(int cursor) override;
  HINSTANCE ShellExecute(const TShellRequest& request) override;

private:
  int64_t DueTime(TTimer* timer);

  THeadlessWidgetSet* fPrevious = nullptr;
  std::map<std::string, TModalHandler> fModalHandlers;  // keys in upper case
  std::vector<std::string> fModalLog;
  std::vector<TCustomForm*> fModalStack;
  std::vector<TShownMessageBox> fMessageBoxes;
  std::vector<int> fAnswers;
  TMessageBoxHandler fMessageBoxHandler;
  std::vector<TShellRequest> fShellRequests;
  HINSTANCE fShellResult = 42;
  std::vector<TReportedException> fExceptions;
  int64_t fNow = 0;
  std::map<TTimer*, int64_t> fTimerDue;
  int fCursor = 0;
  std::vector<TCustomForm*> fShownForms;
  int fRepaints = 0;
  int fProcessMessages = 0;
  int fRuns = 0;
};

// The headless widgetset that is current, or null.
THeadlessWidgetSet* Headless();
