// Forms: the top-level windows of the component library.
#pragma once

#include "controls.h"

class TCustomForm : public TCustomControl {
  RTL_DECLARE_CLASS(TCustomForm, TCustomControl)
public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // The control that has the focus on this form, or null.
  TWinControl* ActiveControl() const { return fActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to control (which stands on this form), running OnExit of the
  // control that had it and OnEnter of the new one.
  void FocusControl(TWinControl* control);

protected:
  void ControlRemoving(TControl* control) override;

private:
  TWinControl* fActiveControl = nullptr;
};
