/*
 * Carries forms through their life, and holds the application and screen objects they share. A
 * form joins Screen in its constructor; AfterConstruction then loads its resource and runs
 * OnCreate. Showing goes through VisibleChanged, which places the form, asks for its peers, finds
 * a first focus and runs DoShow. ShowModal hands control to the widgetset's loop, and
 * ModalFinished decides whether a modal result may really end it. Keys go to the form, the focused
 * control, dialog keys and the menu in turn, while HandleException reports errors through
 * OnException or a message box.
 */
#include "vcl/forms.h"

#include <algorithm>

#include "vcl/dialogs.h"
#include "vcl/form_resources.h"
#include "vcl/menus.h"

// The form constructor uses Screen without a null test, so a form can be made only after these two
// statements have run.
TApplication* Application = new TApplication(nullptr);  // alive to process end
TScreen* Screen = new TScreen(nullptr);

// ---- TCustomForm --------------------------------------------------------------------

namespace {

template <class T>
void PublishClientSize(TClassBuilder<T>& b) {
  // The two conditions are opposites, so a form file holds either the outer or the client size,
  // never both: with AutoScroll on, Width and Height are stored, otherwise ClientWidth and
  // ClientHeight.
  auto clientStored = [](const TObject* o) { return !static_cast<const TCustomForm*>(o)->AutoScroll(); };
  auto outerStored = [](const TObject* o) { return static_cast<const TCustomForm*>(o)->AutoScroll(); };
  b.template Property<int>("Width", &TControl::Width, &TControl::SetWidth).Stored = outerStored;
  b.template Property<int>("Height", &TControl::Height, &TControl::SetHeight).Stored = outerStored;
  b.template Property<int>("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored = clientStored;
  b.template Property<int>("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored = clientStored;
}

}  // namespace

RTL_IMPLEMENT_CLASS(TCustomForm) {}

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) {
  // Keeps VisibleChanged from running its hide steps on a form that is still being built and is
  // not yet known to Screen.
  fInitialising = true;
  SetVisible(false);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  fInitialising = false;
  Screen->AddForm(this);
}

// Clearing the flag makes AfterConstruction skip the resource; OnCreate is still fired.
TCustomForm::TCustomForm(TComponent* owner, TCreateNewTag) : TCustomForm(owner) { fReadResource = false; }

TCustomForm::~TCustomForm() {
  Destroying();
  if (fModal) fModalResult = mrCancel;
  // The form leaves the screen's lists first, so ActiveForm cannot return it while HideForm runs.
  // HideForm is called directly, which means DoHide does not run here.
  if (Screen != nullptr) Screen->RemoveForm(this);
  WidgetSet().HideForm(this);
}

void TCustomForm::AfterConstruction() {
  TCustomControl::AfterConstruction();
  // Set before the resource is read and before OnCreate, so a handler may already call Show or
  // ShowModal without CheckConstructed refusing it.
  fConstructed = true;
  TClass cls = ClassType();
  // TForm and TCustomForm themselves have no resource to look for. A descendant needs one
  // somewhere in its chain below TForm: a class without its own still loads if its parent form
  // class has one.
  if (fReadResource && cls != TForm::StaticClass() && cls != TCustomForm::StaticClass() &&
      !HasState(csDesigning)) {
    if (!InitInheritedComponent(this, TForm::StaticClass()))
      throw EResNotFound("Resource " + cls->ClassName() + " not found");
  }
  try {
    // A failure in OnCreate is handed to HandleException, and once reported the form still counts
    // as created. A failure while reading the resource, by contrast, goes to whoever is creating
    // the form.
    FireEvent(OnCreate, this);
  } catch (...) {
    Application->HandleException(this);
  }
  // Comes after OnCreate, so the handler finds the form still hidden and can prepare it before it
  // appears.
  if (fShowAfterCreate) {
    fShowAfterCreate = false;
    Show();
  }
}

void TCustomForm::BeforeDestruction() {
  // OnDestroy runs here rather than in the destructor because the derived parts of the form still
  // exist. It is skipped if destruction is already marked as begun.
  if (!HasState(csDestroying)) {
    try {
      FireEvent(OnDestroy, this);
    } catch (...) {
      Application->HandleException(this);
    }
  }
  TCustomControl::BeforeDestruction();
}

void TCustomForm::Loaded() {
  TCustomControl::Loaded();
  // The flag is turned back off so that the later Show is a real change from hidden to visible and
  // goes through all the steps of VisibleChanged.
  if (Visible()) {
    // A form file that says Visible = True shows the form once it is created.
    TControl::SetVisible(false);
    fShowAfterCreate = true;
  }
}

// A form made by a plain `new` never read its resource nor ran OnCreate: showing it
// would show an empty window in silence.
// (A form built in code, CreateNewForm, has neither to run.)
void TCustomForm::CheckConstructed() const {
  TClass cls = ClassType();
  // Same test as in AfterConstruction; change the two together.
  const bool hasResource = fReadResource && cls != TForm::StaticClass() && cls != TCustomForm::StaticClass();
  if (hasResource && !fConstructed && !HasState(csDesigning))
    throw EInvalidOperation("Form " + ClassName() +
                            " was made without its construction steps: create it through its class, New or CreateForm");
}

TModalResult TCustomForm::ShowModal() {
  CheckConstructed();
  if (Visible() || fModal) throw EInvalidOperation("Cannot make a visible window modal");
  if (!Enabled()) throw EInvalidOperation("Cannot make a disabled window modal");
  // Cleared before Show, not after, so that a result set while the form is being shown is still
  // there when RunModal starts.
  fModalResult = mrNone;
  fModal = true;
  auto& modalForms = Screen->fModal;
  modalForms.push_back(this);
  auto leaveModal = [this, &modalForms] {
    fModal = false;
    // Erased by value rather than popped, since this form need not be the last entry, and may
    // already be gone from the list.
    modalForms.erase(std::remove(modalForms.begin(), modalForms.end(), this), modalForms.end());
  };
  try {
    Show();
    WidgetSet().RunModal(this);
  } catch (...) {
    leaveModal();
    if (Visible()) Hide();
    throw;
  }
  leaveModal();
  Hide();
  // The loop can end without a result, but callers never receive mrNone.
  if (fModalResult == mrNone) fModalResult = mrCancel;
  return fModalResult;
}

bool TCustomForm::ModalFinished() {
  // A terminating application counts as a cancel, yet CloseQuery below is still asked and may
  // refuse.
  if (Application->Terminated() && fModalResult == mrNone) fModalResult = mrCancel;
  if (fModalResult == mrNone) return false;
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  // Both a refused query and a DoClose that sets caNone end up here. Resetting the result keeps
  // the dialog open and waiting for a new choice: an mrOk that OnCloseQuery rejects becomes mrNone
  // again.
  if (action == caNone) {
    fModalResult = mrNone;
    return false;
  }
  return true;
}

void TCustomForm::Show() {
  CheckConstructed();
  SetVisible(true);
}

void TCustomForm::Hide() { SetVisible(false); }

bool TCustomForm::CloseQuery() {
  // Without a handler the form may close.
  bool canClose = true;
  FireEvent(OnCloseQuery, this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // Only the result is set. ModalFinished asks CloseQuery and runs DoClose later, so asking here
  // as well would run the handlers twice.
  if (fModal) {
    fModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whatever the action, except caNone, which has
  // already returned.
  if (Application->MainForm() == this) Application->Terminate();
  else if (action == caHide || action == caMinimize) Hide();
  else if (action == caFree) Release();
}

void TCustomForm::Release() {
  // Freed once the current event is over: the widgetset's loop would do it; we hide
  // the form and leave it to its owner (nothing may run on a freed form afterwards).
  Hide();
}

void TCustomForm::VisibleChanged() {
  TCustomControl::VisibleChanged();
  if (IsLoading() || fInitialising) return;
  if (Visible()) {
    // Recorded first, so ActiveForm already names this form during the steps below.
    Screen->FormShown(this);
    // Centring comes before the peers are made. A 320 x 240 form on a 1024 x 768 screen goes to
    // 352, 264. The two form-centred positions use the screen only when there is no main form.
    if (fPosition == poScreenCenter || fPosition == poDesktopCenter ||
        ((fPosition == poMainFormCenter || fPosition == poOwnerFormCenter) && Application->MainForm() == nullptr))
      SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
    // A form on screen has its peers (a widgetset that shows nothing makes none).
    HandleNeeded();
    // Covers a menu assigned before the form had a handle; SetMenu covers the opposite order.
    if (fMenu != nullptr && HandleAllocated()) fMenu->HandleNeeded();
    WidgetSet().ShowForm(this);
    // An active control chosen earlier, for instance by the form file, is kept.
    if (fActiveControl == nullptr) {
      // The first control in tab order that can take the focus gets it.
      std::function<TWinControl*(const TWinControl*)> first = [&](const TWinControl* parent) -> TWinControl* {
        for (TWinControl* c : parent->TabList()) {
          // Skips the whole branch: controls inside a hidden or disabled container cannot get the
          // focus either.
          if (!c->Visible() || !c->Enabled()) continue;
          if (c->TabStop() && c->CanFocus()) return c;
          // A container that takes no focus itself is searched inside, so an edit on a plain panel
          // can be found before a later sibling of that panel.
          if (TWinControl* inner = first(c)) return inner;
        }
        return nullptr;
      };
      if (TWinControl* c = first(this)) FocusControl(c);
    }
    // Runs last, so that code reacting to it finds the form placed, shown and with its focus set.
    DoShow();
  } else {
    DoHide();
    WidgetSet().HideForm(this);
  }
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == fActiveControl) return;
  // The form itself is refused, as is a control outside it. Null is allowed and clears the focus.
  if (control != nullptr && (control == this || !ContainsControl(control)))
    throw EInvalidOperation("Invalid parent for the active control");
  // Only noted for now, without enter or exit events. VisibleChanged then finds it set and does
  // not search for a first control.
  if (IsLoading() || !Visible()) {
    fActiveControl = control;
    return;
  }
  FocusControl(control);
}

void TCustomForm::FocusControl(TWinControl* control) {
  if (control == fActiveControl) return;
  TWinControl* old = fActiveControl;
  // Stored before DoExit, so an exit handler already sees the new control, and a focus move it
  // makes is not overwritten afterwards.
  fActiveControl = control;
  if (old != nullptr) old->DoExit();
  // If the exit handler moved the focus elsewhere, this control never became the active one and
  // must not get an enter event.
  if (fActiveControl == control && control != nullptr) control->DoEnter();
  if (old != nullptr) old->Changed(TPeerChange::Focus);
  if (control != nullptr) control->Changed(TPeerChange::Focus);
}

void TCustomForm::ControlRemoving(TControl* control) {
  // Removing a container takes the focused control inside it away too, so both cases must clear
  // the pointer or it would outlive its control. No exit event is run.
  if (fActiveControl != nullptr &&
      (fActiveControl == control ||
       (Is<TWinControl>(control) && static_cast<TWinControl*>(control)->ContainsControl(fActiveControl))))
    fActiveControl = nullptr;
  TCustomControl::ControlRemoving(control);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == fMenu) {
    fMenu = nullptr;
    Changed(TPeerChange::Style, "Menu"_prop);
  }
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (menu == fMenu) return;  // still watched: the notice of its end clears it
  if (fMenu != nullptr) fMenu->RemoveFreeNotification(this);
  fMenu = menu;
  // The menu may be destroyed before the form; this request is what lets Notification clear fMenu
  // then.
  if (menu != nullptr) menu->FreeNotification(this);
  if (menu != nullptr && HandleAllocated()) menu->HandleNeeded();
  Changed(TPeerChange::Style, "Menu"_prop);
}

namespace {

// Depth first over the controls of a parent, until visit returns true.
bool VisitControls(const TWinControl* parent, const std::function<bool(TControl*)>& visit) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (visit(c)) return true;
    if (auto* win = dynamic_cast<TWinControl*>(c))
      if (VisitControls(win, visit)) return true;
  }
  return false;
}

}  // namespace

// The handlers receive this local key and can change it: 0 means the key is used up and ends the
// search, while another value travels on to the next stage.
void TCustomForm::PressKey(uint16_t key, TShiftState shift) {
  if (fKeyPreview) {
    KeyDown(key, shift);
    if (key == 0) return;
  }
  if (fActiveControl != nullptr) {
    fActiveControl->KeyDown(key, shift);
    if (key == 0) return;
  }
  // Dialog keys: the focused control first, then every control of the form.
  if (fActiveControl != nullptr && fActiveControl->WantsKey(key)) return;
  // The active control is read again at each stage because a key handler may have moved or cleared
  // the focus.
  if (fActiveControl != nullptr && fActiveControl->DialogKey(key, shift, true)) return;
  // The focused control has just been asked, so it is left out; the first control that takes the
  // key stops the walk.
  if (VisitControls(this, [&](TControl* c) { return c != fActiveControl && c->DialogKey(key, shift, false); }))
    return;
  // Return and Escape are kept from the menu, so they cannot trigger a shortcut even when no
  // control took them.
  if (fMenu != nullptr && key != VK_RETURN && key != VK_ESCAPE) fMenu->IsShortCut(key, shift);
}

// The sum of the left and right borders, as ClientWidth subtracts it once: a sizeable form 320
// wide has 312 inside.
int TCustomForm::BorderWidth() const {
  switch (fBorderStyle) {
    case bsNone: return 0;
    case bsSizeable:
    case bsSizeToolWin: return 8;
    default: return 6;
  }
}

int TCustomForm::BorderHeight() const {
  // A menu takes 19 from the client height. A sizeable form 240 high has 240 - 27 = 213 inside, or
  // 194 with a menu.
  int menu = fMenu != nullptr ? 19 : 0;
  switch (fBorderStyle) {
    case bsNone: return 0;
    case bsSizeable: return 27 + menu;
    case bsSizeToolWin: return 23 + menu;
    case bsToolWindow: return 21 + menu;
    default: return 25 + menu;
  }
}

// The getters stop at 0 for a form smaller than its borders. The setters add the same amounts
// back: a client width of 400 on a sizeable form gives an outer width of 408.
int TCustomForm::ClientWidth() const { return std::max(0, Width() - BorderWidth()); }
int TCustomForm::ClientHeight() const { return std::max(0, Height() - BorderHeight()); }
void TCustomForm::SetClientWidth(int value) { SetWidth(value + BorderWidth()); }
void TCustomForm::SetClientHeight(int value) { SetHeight(value + BorderHeight()); }

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == fBorderStyle) return;
  // The client area keeps its size; the outer size follows the new borders.
  int cw = ClientWidth(), ch = ClientHeight();
  // The client size had to be read before this line, since it depends on the style. Going from
  // bsSizeable to bsDialog, a 320 x 240 form without a menu keeps 312 x 213 inside and becomes 318
  // x 238.
  fBorderStyle = value;
  Changed(TPeerChange::Style, "BorderStyle"_prop);
  SetBounds(Left(), Top(), cw + BorderWidth(), ch + BorderHeight());
}

TCustomForm* FindOwnerForm(const TComponent* component) {
  // The search starts at the component itself, so a form finds itself. Owners come first; the
  // parent chain is tried only for a control that no form owns. Null gives null.
  for (const TComponent* c = component; c != nullptr; c = c->Owner())
    if (Is<TCustomForm>(c)) return static_cast<TCustomForm*>(const_cast<TComponent*>(c));
  if (auto* control = dynamic_cast<const TControl*>(component)) return GetParentForm(control);
  return nullptr;
}

// ---- TForm --------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TForm) {
  PublishClientSize(b);
  b.Reference<TWinControl>("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  publish::Align(b);
  publish::AutoSize(b, false);
  b.Property<bool>("AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll, Variant(true));
  b.Set("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
        {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}, biSystemMenu | biMinimize | biMaximize);
  b.Enum<TFormBorderStyle>("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
         {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}, bsSizeable);
  publish::Caption(b);
  {
    // A form always writes its colour.
    TPropInfo& color = publish::Color(b, clBtnFace);
    // Both the condition and the default are dropped, as either could keep the colour out of the
    // file.
    color.Stored = nullptr;
    color.Default = Variant();
  }
  publish::Constraints(b);
  publish::Enabled(b);
  publish::Font(b).Stored = nullptr;
  b.Enum<TFormStyle>("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle,
         {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, fsNormal);
  b.Property<bool>("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, Variant(false));
  b.Reference<TMainMenu>("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
  b.Property<bool>("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder);
  // The constructor switches ParentFont and Visible off, so the published defaults of both are
  // changed to match.
  publish::ParentFont(b).Default = Variant(false);
  b.Property<int>("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
  b.Enum<TPosition>("Position", &TCustomForm::Position, &TCustomForm::SetPosition,
         {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
          "poMainFormCenter", "poOwnerFormCenter"},
         poDesigned);
  b.Property<bool>("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled, Variant(true));
  publish::ShowHint(b).Stored = nullptr;
  publish::Visible(b).Default = Variant(false);
  b.Enum<TWindowState>("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState,
         {"wsNormal", "wsMinimized", "wsMaximized"}, wsNormal);
  b.Event<TNotifyEvent>("OnActivate", &TCustomForm::OnActivate);
  publish::ClickEvents(b);
  b.Event<TCloseEvent>("OnClose", &TCustomForm::OnClose);
  b.Event<TCloseQueryEvent>("OnCloseQuery", &TCustomForm::OnCloseQuery);
  b.Event<TNotifyEvent>("OnCreate", &TCustomForm::OnCreate);
  b.Event<TNotifyEvent>("OnDeactivate", &TCustomForm::OnDeactivate);
  b.Event<TNotifyEvent>("OnDestroy", &TCustomForm::OnDestroy);
  b.Event<TNotifyEvent>("OnHide", &TCustomForm::OnHide);
  publish::KeyEvents(b);
  publish::MouseEvents(b);
  b.Event<TNotifyEvent>("OnShow", &TCustomForm::OnShow);
  b.Property<int>("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
}

// ---- TScrollBox --------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TScrollingWinControl) {}

RTL_IMPLEMENT_CLASS(TScrollBox) {
  publish::Align(b);
  publish::Anchors(b);
  publish::AutoSize(b, false);
  publish::ContainerPropertiesFromColor(b, true);
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetControlStyle(ControlStyle() | csAcceptsControls);
}

// ---- TApplication -------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TApplication) {}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  // Errors the layers below the forms cannot raise (a table's write-back in its
  // destructor) are shown as this application shows any.
  if (!::ApplicationHandleException)
    ::ApplicationHandleException = [](TObject* sender) { Application->HandleException(sender); };
}

TApplication::~TApplication() {
  // Only the global application removes the hook; destroying another instance leaves error
  // reporting in place.
  if (Application == this) ::ApplicationHandleException = nullptr;
  Destroying();
  fMainForm = nullptr;
}

void TApplication::SetMainForm(TCustomForm* form) { fMainForm = form; }

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == TOperation::opRemove && component == fMainForm) fMainForm = nullptr;
}

void TApplication::HandleException(TObject* sender) {
  // Works only inside a catch block; called elsewhere there is no current exception and nothing
  // happens.
  std::exception_ptr current = std::current_exception();
  if (!current) return;
  try {
    // Rethrown so that the catch clauses can sort it by type. They are tried from top to bottom,
    // so the specific types must stay above the general ones.
    std::rethrow_exception(current);
  } catch (const EAbort&) {
    // Silent by design: the platform's way to end an operation without a message.
  } catch (const Exception& e) {
    if (OnException) {
      // A copy is called, so a handler that replaces or clears OnException does not destroy itself
      // while running.
      TExceptionEvent handler = OnException;
      handler(sender, e);
    } else {
      ShowException(e);
    }
  } catch (const ESessionError&) {
    throw;  // the driving session's own failure: its caller must see it
  } catch (const std::exception& e) {
    // A failure outside the platform's family (a library's) is reported the same way,
    // so it never ends the application.
    Exception wrapped(e.what());
    if (OnException) {
      TExceptionEvent handler = OnException;
      handler(sender, wrapped);
    } else {
      ShowException(wrapped);
    }
  }
  // Anything else goes on to the caller.
}

void TApplication::ShowException(const Exception& e) {
  TMessageBoxRequest request;
  request.Kind = TMessageBoxKind::Exception;
  request.Caption = fTitle;
  // The platform's report ends the message with a full stop unless it ends in one
  // (or in a character sorting before it).
  std::string text = e.Message();
  // The test compares byte values: "Done!" stays as it is because '!' sorts before '.', while
  // "Sure?" becomes "Sure?.". The unsigned cast makes bytes above 127 sort after the full stop, so
  // text ending in a non-ASCII UTF-8 character gets one too.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  request.Text = text;
  request.Icon = TMessageBoxIcon::Error;
  request.ExceptionClass = e.ClassName();
  WidgetSet().MessageBox(request);
}

void TApplication::ProcessMessages() { WidgetSet().ProcessMessages(); }

void TApplication::Run() {
  // Without a main form the loop starts with nothing shown here.
  if (fMainForm != nullptr && !fMainForm->Visible()) fMainForm->Show();
  WidgetSet().Run();
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  TMessageBoxRequest request;
  request.Kind = TMessageBoxKind::MessageBox;
  request.Caption = caption;
  request.Text = text;
  // The flags pack three choices: the low four bits pick the buttons, the next four the icon and
  // the next four the default button. An unknown button set falls back to OK alone.
  switch (flags & 0xF) {
    case MB_OKCANCEL: request.Buttons = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: request.Buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: request.Buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: request.Buttons = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: request.Buttons = {IDRETRY, IDCANCEL}; break;
    default: request.Buttons = {IDOK}; break;
  }
  switch (flags & 0xF0) {
    case MB_ICONERROR: request.Icon = TMessageBoxIcon::Error; break;
    case MB_ICONQUESTION: request.Icon = TMessageBoxIcon::Question; break;
    case MB_ICONWARNING: request.Icon = TMessageBoxIcon::Warning; break;
    case MB_ICONINFORMATION: request.Icon = TMessageBoxIcon::Information; break;
    default: break;
  }
  // This is a zero-based position: MB_YESNO with 0x100 gives 1 and selects IDNO. A position past
  // the last button, such as 0x100 with only OK, selects the first.
  size_t def = (flags & 0xF00) >> 8;
  request.DefaultButton = request.Buttons[def < request.Buttons.size() ? def : 0];
  return WidgetSet().MessageBox(request);
}

// ---- TScreen ------------------------------------------------------------------------

RTL_IMPLEMENT_CLASS(TScreen) {}

int TScreen::Width() const { return WidgetSet().ScreenSize().cx; }
int TScreen::Height() const { return WidgetSet().ScreenSize().cy; }

void TScreen::SetCursor(TCursor value) {
  if (value == fCursor) return;
  fCursor = value;
  WidgetSet().SetCursor(value);
}

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return fForms[index];
}

TCustomForm* TScreen::ActiveForm() const {
  // Hidden forms stay in fShown, hence the test. The latest shown is at the back: after A and then
  // B are shown, hiding B makes A the active form.
  for (auto it = fShown.rbegin(); it != fShown.rend(); ++it)
    if ((*it)->Visible()) return *it;
  return nullptr;
}

void TScreen::RemoveForm(TCustomForm* form) {
  // A list that does not hold the form is left unchanged, so this works for a form that was never
  // shown or modal.
  fForms.erase(std::remove(fForms.begin(), fForms.end(), form), fForms.end());
  fShown.erase(std::remove(fShown.begin(), fShown.end(), form), fShown.end());
  fModal.erase(std::remove(fModal.begin(), fModal.end(), form), fModal.end());
}

void TScreen::FormShown(TCustomForm* form) {
  // Removing the old entry first keeps each form in the list once and moves a form shown again to
  // the back.
  fShown.erase(std::remove(fShown.begin(), fShown.end(), form), fShown.end());
  fShown.push_back(form);
}
