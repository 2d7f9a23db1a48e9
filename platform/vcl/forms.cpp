#include "forms.h"

RTL_IMPLEMENT_CLASS(TCustomForm) {}

TCustomForm::TCustomForm(TComponent* owner) : TCustomControl(owner) { SetVisible(false); }

TCustomForm::~TCustomForm() { Destroying(); }

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == fActiveControl) return;
  if (control != nullptr && (control == this || !ContainsControl(control)))
    throw EInvalidOperation("Invalid parent for the active control");
  FocusControl(control);
}

void TCustomForm::FocusControl(TWinControl* control) {
  if (control == fActiveControl) return;
  TWinControl* old = fActiveControl;
  fActiveControl = control;
  if (old != nullptr) old->DoExit();
  if (fActiveControl == control && control != nullptr) control->DoEnter();
  if (old != nullptr) old->Changed(TPeerChange::Focus);
  if (control != nullptr) control->Changed(TPeerChange::Focus);
}

void TCustomForm::ControlRemoving(TControl* control) {
  if (fActiveControl != nullptr && (fActiveControl == control ||
                                    (Is<TWinControl>(control) && static_cast<TWinControl*>(control)->ContainsControl(fActiveControl))))
    fActiveControl = nullptr;
  TCustomControl::ControlRemoving(control);
}
