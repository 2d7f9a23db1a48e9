// The scripted user: what a script or a test needs of a widgetset to play the user on it,
// apart from the input itself (vcl/user_input.h): what to do when a form is shown
// modally, how to answer message boxes, what was shown, and the passing of time. A
// widgetset that can be driven so gives one (TWidgetSet::ScriptedUser); the script
// engine talks to this interface only, so the same scripts run on any such widgetset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/widgetset.h"

class TCustomForm;

class TScriptedUser {
public:
  virtual ~TScriptedUser() = default;

  // What the user does while the form of that name (TComponent::Name, letter case
  // ignored) is shown modally. The handler must end the modal state (a button's modal
  // result, Enter, Esc, closing the window); a modal showing with no handler, or whose
  // handler returns with the form still modal, is a failure of the session.
  using TModalHandler = std::function<void(TCustomForm& form)>;
  virtual void OnModal(const std::string& formName, TModalHandler handler) = 0;
  virtual void RemoveModalHandler(const std::string& formName) = 0;

  // Asked for the answer of each message box (mrNone: its default button); unset: every
  // box takes its default button.
  using TMessageBoxHandler = std::function<int(const TMessageBoxRequest& request)>;
  virtual void OnMessageBox(TMessageBoxHandler handler) = 0;
  // The texts of the message boxes shown so far, in order.
  virtual std::vector<std::string> MessageTexts() const = 0;
  // The shell's open requests made so far, in order.
  virtual const std::vector<TShellRequest>& ShellRequests() const = 0;

  // Lets that much time pass in the message loop: every timer tick that falls due runs.
  virtual void Advance(int64_t milliseconds) = 0;
};
