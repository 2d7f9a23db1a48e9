// The scripted user on real windows: a script (zorv run --widgetset qt) plays the user
// of the Qt widgetset as it plays the headless one, with the same rules, so a script
// prints the same either way:
// - a form shown modally runs the script's handler for it, which must end the modal
//   state; a modal form without a handler, or left open by it, fails the session;
// - message boxes are recorded and answered by the script's handler (or take their
//   default button): no native dialog is shown;
// - the model's timers tick on the script's clock (Advance), not Qt's;
// - the shell's open requests are recorded, as the headless widgetset records them;
// - each gesture is sent as a Qt input event (a mouse click, a key, text committed by
//   the input method) to the control's widget, so the peers' own input path runs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vcl/scripted_user.h"

class TQtWidgetSet;
class TTimer;

class TQtScriptedUser : public TScriptedUser {
public:
  // Takes over the widgetset's modal forms, message boxes, timers and shell requests.
  explicit TQtScriptedUser(TQtWidgetSet& widgetSet);
  ~TQtScriptedUser() override;
  TQtScriptedUser(const TQtScriptedUser&) = delete;
  TQtScriptedUser& operator=(const TQtScriptedUser&) = delete;

  void OnModal(const std::string& formName, TModalHandler handler) override;
  void RemoveModalHandler(const std::string& formName) override;
  void OnMessageBox(TMessageBoxHandler handler) override { fMessageBoxHandler = std::move(handler); }
  std::vector<std::string> MessageTexts() const override { return fMessageTexts; }
  const std::vector<TShellRequest>& ShellRequests() const override { return fShellRequests; }
  void Advance(int64_t milliseconds) override;
  void Perform(const TGesture& gesture, const std::function<void()>& inModel) override;

private:
  void RunModal(TCustomForm& form);
  int MessageBox(const TMessageBoxRequest& request);
  void TimerNotice(TTimer* timer, bool destroyed);
  // False when the gesture changes nothing a user would act on (a box ticked already).
  bool SendEvents(const TGesture& gesture);

  TQtWidgetSet& fWidgetSet;
  std::map<std::string, TModalHandler> fModalHandlers;  // keys in upper case
  TMessageBoxHandler fMessageBoxHandler;
  std::vector<std::string> fMessageTexts;
  std::vector<TShellRequest> fShellRequests;
  int64_t fNow = 0;
  std::map<TTimer*, int64_t> fTimerDue;
};
