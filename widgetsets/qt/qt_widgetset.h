// The widgetset on Qt 6 Widgets: real windows for the component library's forms.
//
// The model stays the single source of truth: each peer makes one widget, reads what
// it shows from its control when a change notice arrives, and hands the user's input
// to the control's input methods (a click, text typed, an item chosen), never to its
// setters, so every handler runs as it does under the headless widgetset. A modal form
// runs the model's own loop (TCustomForm::ModalFinished) over Qt's event processing, so
// ModalResult, CloseQuery, Enter and Esc stay in the model.
//
// A dialog looks the same on every machine: the Fusion style, a scale factor of 1 (one
// model pixel is one screen pixel), and the forms' own font loaded from its file.
//
// Only a program that shows windows links this layer; it makes the Qt application when
// none exists yet, so the batch commands, which never link it, need no display.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vcl/widgetset.h"

class QApplication;
class QMenuBar;
class QWidget;
class QFont;
class QTimer;
class TTimer;
class TCustomForm;

class TQtWidgetSet : public TWidgetSet {
public:
  // Makes the Qt application when there is none (before it: a scale factor of 1), pins
  // the style and the font, registers the peers and installs itself as the current
  // widgetset; the destructor takes its peers back and restores the previous one.
  // platform: Qt's platform plugin for the application it makes ("offscreen"; empty:
  // Qt's own choice).
  explicit TQtWidgetSet(const std::string& platform = std::string());
  ~TQtWidgetSet() override;
  const char* Name() const override { return "qt"; }

  // Called once a modal form is on screen, before the loop waits for input: a test or
  // the picture taker acts there (it may end the modal state, or leave it to the user).
  using TModalHook = std::function<void(TCustomForm& form)>;
  void OnModal(TModalHook hook) { fModalHook = std::move(hook); }
  // The modal forms open now, the innermost last.
  const std::vector<TCustomForm*>& ModalStack() const { return fModalStack; }
  // The family of the forms' font as loaded ("MS Sans Serif", or the fallback's).
  const std::string& DefaultFamily() const { return fDefaultFamily; }

  // A failure of the session (ESessionError) raised inside a handler Qt called: kept
  // here and raised by the loop once Qt has returned (nothing is thrown through Qt).
  void KeepSessionFailure(std::exception_ptr failure);
  // Answers the message boxes instead of showing them (a test; mrNone: the default).
  using TMessageBoxHook = std::function<int(const TMessageBoxRequest& request)>;
  void OnMessageBox(TMessageBoxHook hook) { fMessageBoxHook = std::move(hook); }
  // Controls that have a peer of this widgetset now.
  int PeerCount() const;
  // Answers the shell's open requests instead of the desktop (a script records them).
  using TShellHook = std::function<HINSTANCE(const TShellRequest& request)>;
  void OnShell(TShellHook hook) { fShellHook = std::move(hook); }
  // Drives the model's timers instead of Qt's timers (a script's clock): told of each
  // timer changed (destroyed: false) or destroyed (true).
  using TTimerHook = std::function<void(TTimer* timer, bool destroyed)>;
  void OnTimers(TTimerHook hook);

  // The one way the peers hand the user's input to the model: runs it as the message
  // loop does. An input the model refuses (EInputRefused) is dropped, as the platform
  // drops it, and false returned (the widget then reads the model again); what a
  // handler raises is reported through the application's exception handling; a failure
  // of the session is kept for the loop (nothing is thrown through Qt). counted: the
  // input is the one the event asked for (not a focus following it).
  bool DeliverInput(TObject* sender, const std::function<void()>& input, bool counted = true);
  // What the peers delivered while a watch is open (a script's gesture sent as Qt events):
  // how many inputs reached the model, and the refusal or session failure to raise.
  struct TInputWatch {
    int Delivered = 0;
    std::exception_ptr Failure;
  };
  void BeginWatch(TInputWatch* watch) { fWatches.push_back(watch); }
  void EndWatch() { fWatches.pop_back(); }
  // Raises the session failure kept while Qt was calling in, if any.
  void RaiseKeptFailure();

  // The Qt font that shows a font of the model (its family, or the loaded one when the
  // machine has no such family; its pixel height; its style).
  QFont QtFont(const TFont& font) const;

  // ---- The widgetset interface ----
  TSize TextExtent(const TFont& font, std::string_view text) override;
  int LineHeight(const TFont& font) override;
  TSize ScreenSize() override;
  void Repaint(TControl* control) override;
  void ShowForm(TCustomForm* form) override;
  void HideForm(TCustomForm* form) override;
  void RunModal(TCustomForm* form) override;
  void ProcessMessages() override;
  int MessageBox(const TMessageBoxRequest& request) override;
  void RunFor(int64_t milliseconds) override;
  void SetCursor(int cursor) override;
  void TimerChanged(TTimer* timer) override;
  void TimerDestroyed(TTimer* timer) override;
  HINSTANCE ShellExecute(const TShellRequest& request) override;
  // A main menu is shown as a menu bar (MenuBarOf); a popup menu has no peer yet.
  std::unique_ptr<TMenuPeer> CreateMenuPeer(TMenu* menu) override;

private:
  class TKeyRouter;
  void LoadFonts();

  std::unique_ptr<QApplication> fOwnApplication;
  TWidgetSet* fPrevious = nullptr;
  std::string fDefaultFamily;
  TModalHook fModalHook;
  std::vector<TCustomForm*> fModalStack;
  TMessageBoxHook fMessageBoxHook;
  std::exception_ptr fSessionFailure;
  std::unique_ptr<TKeyRouter> fKeyRouter;
  std::map<TTimer*, std::unique_ptr<QTimer>> fTimers;
  bool fWaitCursor = false;
  TShellHook fShellHook;
  TTimerHook fTimerHook;
  std::vector<TInputWatch*> fWatches;
};

// The Qt widgetset that is current, or null.
TQtWidgetSet* QtWidgetSet();
// The widget a control's peer shows it with (null without a Qt peer).
QWidget* WidgetOf(const TControl* control);
// The menu bar a main menu's peer shows it with (null without a Qt peer). The window that
// shows it takes it over (QMainWindow::setMenuBar); the peer deletes it when it goes first.
QMenuBar* MenuBarOf(TMenu* menu);
// The virtual key code of a Qt key, 0 for a key the model does not name.
uint16_t VirtualKey(int qtKey);
