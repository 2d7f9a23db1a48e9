// The check list box: a list box with a check mark on each line.
#pragma once

#include "vcl/stdctrls.h"

// Checked, State and ItemEnabled belong to each line and move with it when lines are
// inserted or deleted. Code changes fire nothing; the user's tick fires OnClickCheck.
class TCheckListBox : public TCustomListBox {
  RTL_DECLARE_CLASS(TCheckListBox, TCustomListBox)
public:
  explicit TCheckListBox(TComponent* owner);

  bool Checked(int index) const { return State(index) == cbChecked; }
  void SetChecked(int index, bool value) { SetState(index, value ? cbChecked : cbUnchecked); }
  TCheckBoxState State(int index) const;
  void SetState(int index, TCheckBoxState value);
  bool ItemEnabled(int index) const;
  void SetItemEnabled(int index, bool value);
  bool AllowGrayed() const { return fAllowGrayed; }
  void SetAllowGrayed(bool value) { fAllowGrayed = value; }

  // The user clicks the check mark of a line: the line becomes current, its mark
  // toggles and OnClickCheck runs. False (nothing done) for a disabled line.
  bool UserToggle(int index);

  TNotifyEvent OnClickCheck;

private:
  bool fAllowGrayed = false;
};
