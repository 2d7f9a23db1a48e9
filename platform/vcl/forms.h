// Forms, the application object and the screen: top-level windows, modal showing,
// the form variables of CreateForm, exception reports and the mouse cursor.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "vcl/controls.h"

class TMainMenu;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TBorderIconFlag : unsigned { biSystemMenu = 1u << 0, biMinimize = 1u << 1, biMaximize = 1u << 2, biHelp = 1u << 3 };
using TBorderIcons = unsigned;
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TModalResult = int;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Passed to a form's constructor to build it in code, without a form resource.
struct TCreateNewTag {};
inline constexpr TCreateNewTag CreateNewForm{};

class TCustomForm : public TCustomControl {
  RTL_DECLARE_CLASS(TCustomForm, TCustomControl)
public:
  // A form of a class derived from TForm reads its form resource (its class chain's)
  // after construction and raises EResNotFound when there is none.
  explicit TCustomForm(TComponent* owner);
  // A form built in code: no resource is read.
  TCustomForm(TComponent* owner, TCreateNewTag);
  ~TCustomForm() override;
  // Reads the resource and runs OnCreate (an exception in OnCreate is reported, and the
  // form still comes into being, as the platform does).
  void AfterConstruction() override;
  // Runs OnDestroy.
  void BeforeDestruction() override;

  // ---- Showing ----
  // Shows the form and runs a nested loop until ModalResult is not zero; hides it and
  // returns the result. Raises EInvalidOperation for a visible or disabled form, and
  // for a form with a resource made without its construction steps (a plain `new`).
  TModalResult ShowModal();
  TModalResult ModalResult() const { return fModalResult; }
  void SetModalResult(TModalResult value) { fModalResult = value; }
  bool IsModal() const { return fModal; }
  // The widgetset's loop asks this after each step: when ModalResult is set it runs
  // OnCloseQuery and OnClose; a veto (or caNone) clears ModalResult and the loop goes
  // on. True when the modal showing is over.
  bool ModalFinished();
  // Show/Hide without modality (Visible); Close asks OnCloseQuery and OnClose and hides
  // (a modal form: sets ModalResult to mrCancel; the main form: ends the application).
  void Show();
  void Hide();
  void Close();
  bool CloseQuery();
  void Release();

  // ---- Focus and keys ----
  TWinControl* ActiveControl() const { return fActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to control (which stands on this form), running OnExit of the
  // control that had it and OnEnter of the new one.
  void FocusControl(TWinControl* control);
  // A key the user pressed on the form: OnKeyDown of the form (with KeyPreview) and of
  // the focused control, then Enter clicks the focused button or the default button,
  // Esc the cancel button, and a menu shortcut clicks its item.
  void PressKey(uint16_t key, TShiftState shift = 0);
  bool KeyPreview() const { return fKeyPreview; }
  void SetKeyPreview(bool value) { fKeyPreview = value; }

  // ---- Window properties ----
  TFormBorderStyle BorderStyle() const { return fBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return fBorderIcons; }
  void SetBorderIcons(TBorderIcons value) { SetShown(fBorderIcons, value, TPeerChange::Style, "BorderIcons"_prop); }
  TPosition Position() const { return fPosition; }
  void SetPosition(TPosition value) { SetShown(fPosition, value, TPeerChange::Style, "Position"_prop); }
  TFormStyle FormStyle() const { return fFormStyle; }
  void SetFormStyle(TFormStyle value) { SetShown(fFormStyle, value, TPeerChange::Style, "FormStyle"_prop); }
  TWindowState WindowState() const { return fWindowState; }
  void SetWindowState(TWindowState value) { SetShown(fWindowState, value, TPeerChange::Value, "WindowState"_prop); }
  TMainMenu* Menu() const { return fMenu; }
  void SetMenu(TMainMenu* menu);
  // Outer size includes the borders and the caption bar of the border style.
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int value) override;
  void SetClientHeight(int value) override;
  // Form files store the client size of a form that does not scroll, its outer size otherwise.
  bool AutoScroll() const { return fAutoScroll; }
  void SetAutoScroll(bool value) { SetShown(fAutoScroll, value, TPeerChange::Style, "AutoScroll"_prop); }
  int PixelsPerInch() const { return fPixelsPerInch; }
  void SetPixelsPerInch(int value) { fPixelsPerInch = value; }
  int TextHeight() const { return fTextHeight; }
  void SetTextHeight(int value) { fTextHeight = value; }
  bool OldCreateOrder() const { return fOldCreateOrder; }
  void SetOldCreateOrder(bool value) { fOldCreateOrder = value; }
  bool Scaled() const { return fScaled; }
  void SetScaled(bool value) { fScaled = value; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnDestroy;

  void Loaded() override;

protected:
  void ControlRemoving(TControl* control) override;
  void VisibleChanged() override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void DoShow() { FireEvent(OnShow, this); }
  virtual void DoHide() { FireEvent(OnHide, this); }
  virtual void DoClose(TCloseAction& action) { FireEvent(OnClose, this, action); }

private:
  int BorderWidth() const;
  int BorderHeight() const;
  void CheckConstructed() const;

  bool fReadResource = true;
  bool fConstructed = false;  // AfterConstruction has run
  bool fInitialising = false;
  TWinControl* fActiveControl = nullptr;
  TModalResult fModalResult = 0;
  bool fModal = false;
  bool fShowAfterCreate = false;
  bool fKeyPreview = false;
  TFormBorderStyle fBorderStyle = bsSizeable;
  TBorderIcons fBorderIcons = biSystemMenu | biMinimize | biMaximize;
  TPosition fPosition = poDesigned;
  TFormStyle fFormStyle = fsNormal;
  TWindowState fWindowState = wsNormal;
  TMainMenu* fMenu = nullptr;
  bool fAutoScroll = true;
  int fPixelsPerInch = ScreenPixelsPerInch;
  int fTextHeight = 13;
  bool fOldCreateOrder = false;
  bool fScaled = true;
};

class TForm : public TCustomForm {
  RTL_DECLARE_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
  TForm(TComponent* owner, TCreateNewTag tag) : TCustomForm(owner, tag) {}
};

// Declares a form class made only one way: through its metaclass (CreateForm,
// TClass::Create, a form file) or New, which run the construction steps (resource,
// OnCreate), and freed only through Free or FreeAndNil, which run BeforeDestruction
// (OnDestroy). Its constructor and destructor are protected, so a plain `new` (an
// empty form) or `delete` (no OnDestroy) does not compile. Fields and handlers are
// published in the class body with RTL_PUBLISHED_COMPONENT and RTL_PUBLISHED_METHOD:
//
//   class TF_Example : public TForm {
//     VCL_DECLARE_FORM(TF_Example, TForm)
//   public:
//     RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Ok);
//     RTL_PUBLISHED_METHOD(bbtn_OkClick, TObject* Sender);
//   };
//   RTL_IMPLEMENT_CLASS(TF_Example) {}          // in the .cpp, with the method bodies
#define VCL_DECLARE_FORM(Self, Parent)                      \
  RTL_DECLARE_CLASS(Self, Parent)                           \
  template <class T_, class... A_>                          \
  friend T_* ::New(A_&&...);                                \
  template <class T_>                                       \
  friend void ::FreeAndNil(T_*&);                           \
                                                            \
protected:                                                  \
  explicit Self(TComponent* owner) : Parent(owner) {}       \
  ~Self() override = default;                               \
                                                            \
public:

// A container whose content may scroll.
class TScrollingWinControl : public TWinControl {
  RTL_DECLARE_CLASS(TScrollingWinControl, TWinControl)
public:
  explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
};

class TScrollBox : public TScrollingWinControl {
  RTL_DECLARE_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(TComponent* owner);
};

// The form a component belongs to: itself, or the first form among its owners and parents.
TCustomForm* FindOwnerForm(const TComponent* component);

// ---- The application ----------------------------------------------------------------

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
  RTL_DECLARE_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Creates a form of the class, owned by the application, storing it in variable
  // before its resource is read and its OnCreate runs; when construction fails the
  // variable is emptied and the failure passed on. The first form becomes MainForm.
  template <class T>
  void CreateForm(TClass cls, T*& variable);
  template <class T>
  void CreateForm(T*& variable) { CreateForm(T::StaticClass(), variable); }
  TCustomForm* MainForm() const { return fMainForm; }
  void SetMainForm(TCustomForm* form);

  // Reports the exception being handled (call inside a catch block): OnException when
  // set, otherwise a message box as the platform shows it. EAbort is silent; a
  // standard exception is reported as an Exception; ESessionError (and anything that
  // is no exception class) is passed on.
  void HandleException(TObject* sender);
  void ShowException(const Exception& e);
  TExceptionEvent OnException;

  void ProcessMessages();
  void Run();
  void Terminate() { fTerminated = true; }
  bool Terminated() const { return fTerminated; }
  // Starts a new run after Terminate (hosts and tests that run more than once).
  void ResetTerminated() { fTerminated = false; }

  std::string Title() const { return fTitle; }
  void SetTitle(const std::string& value) { fTitle = value; }
  std::string ExeName() const { return fExeName; }
  void SetExeName(const std::string& value) { fExeName = value; }

  // A message box with Windows' flags (MB_OKCANCEL, MB_ICONQUESTION ...); returns the
  // button pressed (IDOK ...).
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags = 0);

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  TCustomForm* fMainForm = nullptr;
  bool fTerminated = false;
  std::string fTitle = "zorv";
  std::string fExeName;
};

// The one application and screen of the process (shared by the host and the package).
extern TApplication* Application;

template <class T>
void TApplication::CreateForm(TClass cls, T*& variable) {
  static_assert(std::is_base_of_v<TComponent, T>, "CreateForm stores into a component variable");
  variable = nullptr;
  if (cls == nullptr) throw EInvalidOperation("CreateForm needs a class");
  try {
    TObject* made = cls->Create(this, [&variable](TObject* object) {
      variable = dynamic_cast<T*>(object);
    });
    variable = dynamic_cast<T*>(made);
    if (fMainForm == nullptr && Is<TCustomForm>(made)) SetMainForm(static_cast<TCustomForm*>(made));
  } catch (...) {
    variable = nullptr;
    throw;
  }
}

class TScreen : public TComponent {
  RTL_DECLARE_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* owner) : TComponent(owner) {}

  // The cursor over the whole application; crDefault lets each control show its own.
  TCursor Cursor() const { return fCursor; }
  void SetCursor(TCursor value);

  // The forms that exist, oldest first.
  int FormCount() const { return static_cast<int>(fForms.size()); }
  TCustomForm* Forms(int index) const;
  // The last form shown that is still visible, or null.
  TCustomForm* ActiveForm() const;
  // The forms shown modally now, the innermost last: only that one takes input.
  const std::vector<TCustomForm*>& ModalForms() const { return fModal; }
  // The screen's size, as the widgetset measures it.
  int Width() const;
  int Height() const;

private:
  friend class TCustomForm;
  void AddForm(TCustomForm* form) { fForms.push_back(form); }
  void RemoveForm(TCustomForm* form);
  void FormShown(TCustomForm* form);

  TCursor fCursor = crDefault;
  std::vector<TCustomForm*> fForms;
  std::vector<TCustomForm*> fShown;
  std::vector<TCustomForm*> fModal;
};

extern TScreen* Screen;
