// The widgetset interface: the only way the component library reaches a screen.
// Components hold the state (caption, checked, items ...); a widgetset mirrors them,
// runs the modal loops, shows message boxes, drives timers and turns user input into
// the same model calls a program makes. One widgetset is current at a time.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/shell.h"

class TControl;
class TCustomForm;
class TTimer;
class TMenu;

// Which part of a control's state changed (for the peer to follow).
enum class TPeerChange { Bounds, Text, Visible, Enabled, Font, Color, Value, Items, Focus, Parent, Hint, Cursor, Other };

// Modal results, also the answers of message boxes.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

// What produced a message box.
enum class TMessageBoxKind {
  ShowMessage,  // ShowMessage: the text and an OK button
  MessageBox,   // Application->MessageBox(text, caption, flags)
  MessageDlg,   // MessageDlg(text, type, buttons)
  Exception,    // an exception reported by Application->HandleException
};

enum class TMessageBoxIcon { None, Information, Warning, Error, Question };

struct TMessageBoxRequest {
  TMessageBoxKind Kind = TMessageBoxKind::ShowMessage;
  std::string Caption;
  std::string Text;
  TMessageBoxIcon Icon = TMessageBoxIcon::None;
  std::vector<int> Buttons{mrOk};  // the answers offered, as modal results
  int DefaultButton = mrOk;
  // For Kind Exception: the exception's class name ("EConvertError").
  std::string ExceptionClass;
};

// A failure of the session that drives a widgetset (a test or a script went wrong),
// not of the application: Application->HandleException passes it on instead of
// reporting it, so the system's own handlers never swallow it.
class ESessionError : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

class TWidgetSet {
public:
  virtual ~TWidgetSet() = default;
  virtual const char* Name() const { return "none"; }

  // Peers: the on-screen objects of controls. A widgetset creates them when it shows
  // a form (storing its handle with TControl::SetPeer); the library tells it of
  // changes and of the end of controls that have one.
  virtual void UpdatePeer(TControl* control, TPeerChange change);
  virtual void DestroyPeer(TControl* control);
  // Paints the control now rather than at the next idle moment (progress bars).
  virtual void Repaint(TControl* control);

  // Non-modal showing and hiding of a form.
  virtual void ShowForm(TCustomForm* form);
  virtual void HideForm(TCustomForm* form);
  // Runs a nested loop until form->ModalFinished() is true. The form is visible and
  // marked modal before, and is hidden by ShowModal after.
  virtual void RunModal(TCustomForm* form);
  // Lets pending input and timers run (Application->ProcessMessages).
  virtual void ProcessMessages();
  // The application's main loop (Application->Run), until Application->Terminated().
  virtual void Run();

  // A message box; returns the answer (one of request.Buttons).
  virtual int MessageBox(const TMessageBoxRequest& request);

  // Timers: told when a timer is created or changes Enabled or Interval (its count
  // starts again) and when it is destroyed; the widgetset calls TTimer::Tick when one
  // is due. TTimer::LiveTimers lists those that exist.
  virtual void TimerChanged(TTimer* timer);
  virtual void TimerDestroyed(TTimer* timer);

  // A menu's items changed (captions, shortcuts, items inserted or removed).
  virtual void MenuChanged(TMenu* menu);

  // The mouse cursor over the whole application (Screen->Cursor).
  virtual void SetCursor(int cursor);

  // The shell's open request (ShellExecuteA reaches the current widgetset); returns a
  // value above 32 on success, as the platform.
  virtual HINSTANCE ShellExecute(const TShellRequest& request);
};

// The current widgetset: a plain one that shows nothing until one is installed
// (message boxes go to the standard error and take their default answer, modal
// showing raises EInvalidOperation, shell requests are recorded by the run-time
// library). SetWidgetSet(nullptr) restores it. The caller keeps ownership of what it
// installs.
TWidgetSet& WidgetSet();
void SetWidgetSet(TWidgetSet* widgetset);
