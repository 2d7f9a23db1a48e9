// The scripted user: what a script or a test needs of a widgetset to play the user on it,
// apart from the input itself (vcl/user_input.h): what to do when a form is shown
// modally, how to answer message boxes, what was shown, and the passing of time. A
// widgetset that can be driven so gives one (TWidgetSet::ScriptedUser); the script
// engine talks to this interface only, so the same scripts run on any such widgetset.
// Each gesture a script makes goes through Perform: a widgetset without a screen runs it
// straight through the input path; one with real windows sends it as its window
// system's input event to the control's widget, so the whole path of a user's input runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/widgetset.h"

class TCustomForm;
class TComponent;

// One gesture of a script, as a window system would deliver it: what was done, to which
// control (or menu item, or form), with which item, cell, text or key.
struct TGesture {
  enum class TKind {
    Click,
    DblClick,
    TypeText,
    Choose,       // Index: the item
    Tick,         // Ticked
    TickLine,     // Index: the line, Ticked
    SelectPage,   // Index: the page
    SelectCell,   // Col, Row
    PickRow,      // Row: a data grid's record (from 1)
    EditCell,     // Col, Row, Text
    DeleteRow,    // Row
    PressKey,     // Key, Shift (Target: the form)
    PressHotKey,  // Key, Shift
    MouseOver,
    MouseOff,
    CloseWindow,
    ClickMenu,
    PressShortCut,  // Key (the whole shortcut), Target: the menu
    PressButton,    // Index: a navigator's button
  };
  TKind Kind = TKind::Click;
  TComponent* Target = nullptr;
  int Index = -1;
  int Col = -1;
  int Row = -1;
  bool Ticked = true;
  std::string Text;
  uint16_t Key = 0;
  unsigned Shift = 0;
};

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

  // Makes one gesture. inModel is the same input through the input path alone
  // (vcl/user_input.h), which raises EInputRefused when the rules turn it down; this
  // default runs it. A widgetset with windows delivers the gesture as its own input event
  // and runs inModel only where its window system cannot (no widget for it), so the
  // rules, the refusals and the handlers are the same either way.
  virtual void Perform(const TGesture& gesture, const std::function<void()>& inModel) {
    (void)gesture;
    inModel();
  }
};
