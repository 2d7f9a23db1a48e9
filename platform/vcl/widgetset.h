// The widgetset interface: the only way the component library reaches a screen.
//
// The split between the model and its backends:
// - The model (the controls of platform/vcl and platform/db) holds every piece of state
//   and all behaviour: bounds and layout, focus, texts, items, streaming, events. It never
//   draws and keeps no copy of anything a backend holds. A program, a form file or a
//   user's gesture changes the model only.
// - A backend (widgetsets/*) mirrors the model on a screen, or records it, and delivers
//   user input through the component library's one path (vcl/user_input.h: the rules of
//   input, then the model's own methods, TControl::UserClick, TCustomEdit::UserSetText
//   ...). It runs the modal loops, shows message boxes and drives timers. One widgetset is current at a time. The library and the host's core reach
//   it only through this interface and link none; a program (a host command, a test)
//   links and installs the one it uses.
// - Peers. A control's on-screen object is its peer, an object of a class derived from
//   TControlPeer that the control owns. A backend registers one peer class per control
//   class it knows (RegisterPeerClass); when the control's handle is needed
//   (TControl::HandleNeeded: its form is shown, or it joins a parent that has a peer) the
//   widgetset makes the peer of the nearest ancestor class it knows, and the container
//   peer for a class none of whose ancestors it knows (RegisterContainerPeer), so a new
//   control class works, shown as its ancestor, before its backend has a class of its
//   own. A widgetset that registers nothing shows nothing and makes no peers.
// - Changes. Every setter that changes what a user sees stores the new state, then calls
//   TControl::Changed(kind, property): the control's peer (TControlPeer::Update) reads
//   the new value from the control, so a notice carries what changed, never a second
//   copy of the value. Kinds that name their state (Bounds, Text, Visible ...) come
//   alone; Value, Items and Style are shared by several properties and come with the
//   published property (a TPeerProperty: "Checked"_prop, "Lines"_prop), which a peer
//   compares by identity or by its Id, with no string work. Properties nobody sees
//   (Name, Tag, tab order, data bindings, limits such as MaxLength) send nothing; what
//   they cause that is seen (a bound edit's text, a size the constraints cut) arrives as
//   the change it is.
// - The end of a peer. A control destroys its peer as its destruction begins, while all
//   of its state is still there (a windowed control its children's peers first), and the
//   peer's destructor tears down what the backend made from what the peer holds itself:
//   it reads nothing of the control. A widgetset that goes away before its controls
//   takes its peers back from them first (TControl::DestroyPeer).
// widgetsets/recording keeps a record of every peer and change; tests use it to check
// that a setter is heard.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/object.h"
#include "rtl/shell.h"
#include "vcl/classes.h"

class TControl;
class TCustomForm;
class TFont;
class TTimer;
class TMenu;
class TMenuItem;
class TScriptedUser;

// Which part of a control's state changed (for the peer to follow). Value (the state a
// user sets: checked, position, item index), Items (lists and lines) and Style (how it
// is drawn: alignment, border, read-only, password character ...) come with the
// published property's name; the other kinds come alone. Other: repaint it all.
enum class TPeerChange {
  Bounds,
  Text,
  Visible,
  Enabled,
  Font,
  Color,
  Value,
  Items,
  Style,
  Focus,
  Parent,
  Hint,
  Cursor,
  Other
};
const char* PeerChangeName(TPeerChange change);

// The published property a change notice names: one object per property name (letter
// case ignored), made at its first use and kept for the process, so a peer compares
// notices by identity (`property == &"Checked"_prop`) or switches over Id()s it looked up
// once; Name() is there for logs.
class TPeerProperty {
public:
  static const TPeerProperty& Named(std::string_view name);
  int Id() const { return fId; }
  const std::string& Name() const { return fName; }
  TPeerProperty(const TPeerProperty&) = delete;
  TPeerProperty& operator=(const TPeerProperty&) = delete;

private:
  TPeerProperty(int id, std::string name) : fId(id), fName(std::move(name)) {}
  int fId;
  std::string fName;
};

// "ReadOnly"_prop: the property of that name, looked up once for each place that
// writes it.
template <size_t N>
struct TPeerPropertyName {
  char Chars[N];
  constexpr TPeerPropertyName(const char (&name)[N]) {  // NOLINT: implicit by design
    for (size_t i = 0; i < N; ++i) Chars[i] = name[i];
  }
};
template <TPeerPropertyName Name>
const TPeerProperty& operator""_prop() {
  static const TPeerProperty& property = TPeerProperty::Named(Name.Chars);
  return property;
}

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

// A control's on-screen object (see the top of this file). The backend's class holds
// whatever it made for the control (a window, a widget); the control owns the peer and
// destroys it before its own state goes.
class TControlPeer {
public:
  explicit TControlPeer(TControl* control) : fControl(control) {}
  virtual ~TControlPeer() = default;
  TControlPeer(const TControlPeer&) = delete;
  TControlPeer& operator=(const TControlPeer&) = delete;

  // The control it stands for, to read the state a change names (not in the destructor:
  // the control is being taken apart by then).
  TControl* Control() const { return fControl; }
  // The control changed (see TPeerChange): read the new state from Control(). property:
  // the published property, for the kinds several properties share, else null.
  virtual void Update(TPeerChange change, const TPeerProperty* property) { (void)change, (void)property; }
  // The native window's handle (a parent for the shell's windows); the peer's address
  // by default, so a control with a peer always has a handle.
  virtual void* Handle() { return this; }

private:
  TControl* fControl;
};

// What changed in a menu item, for the peer of its menu: a state of the item (the peer
// reads it from the item), or the item joined its parent item (it stands at
// MenuIndex() under Parent()) or is leaving it (told while it still stands there).
enum class TMenuChange { Caption, ShortCut, Image, Enabled, Visible, Checked, Inserted, Removing };
const char* MenuChangeName(TMenuChange change);

// A menu's on-screen object (a menu bar, a popup menu), owned by its menu and made when
// the menu's handle is needed (TMenu::HandleNeeded: the form it belongs to is shown).
// Every change of one of its items reaches it, item by item.
class TMenuPeer {
public:
  explicit TMenuPeer(TMenu* menu) : fMenu(menu) {}
  virtual ~TMenuPeer() = default;
  TMenuPeer(const TMenuPeer&) = delete;
  TMenuPeer& operator=(const TMenuPeer&) = delete;
  TMenu* Menu() const { return fMenu; }
  virtual void ItemChanged(TMenuItem* item, TMenuChange change) { (void)item, (void)change; }

private:
  TMenu* fMenu;
};

// Makes the peer of a control (a peer class's registration).
using TPeerFactory = std::function<std::unique_ptr<TControlPeer>(TControl* control)>;

class TWidgetSet {
public:
  virtual ~TWidgetSet() = default;
  virtual const char* Name() const { return "none"; }
  // The interface a script or a test plays the user through (vcl/scripted_user.h); null
  // for a widgetset that cannot be driven so.
  virtual TScriptedUser* ScriptedUser() { return nullptr; }

  // ---- Peers (see the top of this file) ----
  // The peer class of a control class, and of its descendants that have none of their own.
  void RegisterPeerClass(TClass controlClass, TPeerFactory factory);
  // The peer of a control whose class has no registered ancestor (a plain container).
  void RegisterContainerPeer(TPeerFactory factory);
  // The registered class whose peer a control of class cls gets: cls itself or its
  // nearest registered ancestor; null when none is (the container peer).
  TClass PeerClassOf(TClass cls) const;
  // A new peer for the control: its class's (PeerClassOf), the container peer, or a
  // plain TControlPeer when no container peer is registered; null from a widgetset
  // that registered nothing.
  std::unique_ptr<TControlPeer> CreatePeer(TControl* control) const;
  // ---- Measuring ----
  // What a text takes on one line in a font (AutoSize and word wrap are computed from
  // it), a font's line height, and the screen's size. This widgetset (and so the
  // headless and recording ones) answers with a fixed formula from the font's height
  // and a screen of 1024 x 768, so a layout made without a display never depends on
  // the fonts of the machine; a backend on a screen measures with its real fonts.
  virtual TSize TextExtent(const TFont& font, std::string_view text);
  virtual int LineHeight(const TFont& font);
  virtual TSize ScreenSize();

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
  // The message loop for a span of time with nobody at the screen: every timer tick that
  // falls due within it runs, in time order (the oldest timer first on a tie); a timer
  // started by a tick counts from that moment. A failure of a tick is reported as the
  // loop reports it (Application->HandleException). This one keeps a clock of the
  // call's own, from which every running timer counts; a widgetset with a clock of its
  // own moves that on instead.
  virtual void RunFor(int64_t milliseconds);

  // A message box; returns the answer (one of request.Buttons).
  virtual int MessageBox(const TMessageBoxRequest& request);

  // Timers: told when a timer is created or changes Enabled, Interval (its count starts
  // again) or OnTimer, and when it is destroyed; TTimer::Running says whether it counts
  // now, so a backend runs a timer of its own exactly while that is true, and calls
  // TTimer::Tick when one is due. TTimer::LiveTimers lists those that exist.
  virtual void TimerChanged(TTimer* timer);
  virtual void TimerDestroyed(TTimer* timer);

  // The peer of a menu (null, the default: menus are not shown).
  virtual std::unique_ptr<TMenuPeer> CreateMenuPeer(TMenu* menu);

  // The mouse cursor over the whole application (Screen->Cursor).
  virtual void SetCursor(int cursor);

  // The shell's open request (ShellExecuteA reaches the current widgetset); returns a
  // value above 32 on success, as the platform.
  virtual HINSTANCE ShellExecute(const TShellRequest& request);

private:
  std::map<TClass, TPeerFactory> fPeerClasses;
  TPeerFactory fContainerPeer;
};

// The current widgetset: a plain one that shows nothing until one is installed
// (message boxes go to the standard error and take their default answer, modal
// showing raises EInvalidOperation, shell requests are recorded by the run-time
// library). SetWidgetSet(nullptr) restores it. The caller keeps ownership of what it
// installs.
TWidgetSet& WidgetSet();
void SetWidgetSet(TWidgetSet* widgetset);
// The widgetset installed now, or null while the plain one is current (to put back
// what was there before).
TWidgetSet* InstalledWidgetSet();
