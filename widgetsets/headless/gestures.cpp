/*
 * Acts on controls, forms and menus as a user would, so tests can drive a program without a
 * screen. A gesture first checks that a user could perform it and throws EHeadlessError if not.
 * The action then runs inside Dispatch, which gives exceptions from event handlers to the
 * application instead of the caller. A test therefore sees an impossible gesture as an exception,
 * while an error in the program's own handler goes the way it would in a running application.
 * Overloads taking a text or key look up the index and pass it to the overload that does the work.
 */
#include "headless/gestures.h"

#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/valedit.h"
#include "vcl/extctrls.h"

namespace gesture {

namespace {

// Gives, for example, "bbtn_Ok (TBitBtn)". The component must not be null, so callers deal with
// null before they come here.
std::string Describe(const TComponent* c) {
  std::string name = c->Name().empty() ? "(unnamed)" : c->Name();
  return name + " (" + c->ClassName() + ")";
}

// The reason continues the sentence after the component's name, so it starts with a verb: "Click:
// bbtn_Ok (TBitBtn) is hidden".
[[noreturn]] void Fail(const std::string& gesture, const TComponent* c, const std::string& why) {
  throw EHeadlessError(gesture + ": " + Describe(c) + " " + why);
}

}  // namespace

// Everything thrown is caught here, including an EHeadlessError from a gesture made inside a
// handler. Checks meant to fail the test must therefore stand outside the action. An exception
// also ends the action, so its remaining steps are skipped.
void Dispatch(TObject* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    Application->HandleException(sender);
  }
}

namespace {

// While a modal form is open only it (and what stands on it) takes input.
void RequireNotBehindModal(const TComponent* c, const TCustomForm* form, const std::string& gesture) {
  THeadlessWidgetSet* ws = Headless();
  if (ws == nullptr || ws->ModalStack().empty() || form == nullptr) return;
  // The last entry is the innermost dialog: with F_Outer and then F_Inner open, a click on F_Outer
  // is refused.
  const TCustomForm* top = ws->ModalStack().back();
  if (form != top) Fail(gesture, c, "is behind the modal form " + Describe(top));
}

}  // namespace

// Visible and Enabled are tested on the control and on each parent up to the nearest form, because
// a control may be enabled itself yet stand on a disabled panel. The walk ends at that form; a
// control on no form is checked up to its topmost parent.
void RequireUsable(const TControl* control, const std::string& gesture) {
  if (control == nullptr) throw EHeadlessError(gesture + ": no control");
  RequireNotBehindModal(control, GetParentForm(control), gesture);
  for (const TControl* c = control; c != nullptr; c = c->Parent()) {
    if (Is<TCustomForm>(c)) {
      if (!c->Visible()) Fail(gesture, control, "is on a form that is not shown");
      if (!c->Enabled()) Fail(gesture, control, "is on a disabled form");
      break;
    }
    if (!c->Visible()) Fail(gesture, control, c == control ? "is hidden" : "is inside a hidden " + Describe(c));
    if (!c->Enabled()) Fail(gesture, control, c == control ? "is disabled" : "is inside a disabled " + Describe(c));
  }
}

// A control that cannot take focus is passed over silently, since it may still be clickable.
// Callers run this within Dispatch and before the action, so focus has moved by the time the
// action's handlers run.
void FocusIfPossible(TControl* control) {
  auto* win = dynamic_cast<TWinControl*>(control);
  if (win == nullptr || !win->TabStop() || !win->CanFocus()) return;
  if (TCustomForm* form = GetParentForm(win)) form->FocusControl(win);
}

void Click(TControl* control) {
  RequireUsable(control, "Click");
  Dispatch(control, [&] {
    FocusIfPossible(control);
    control->UserClick();
  });
}

void DblClick(TControl* control) {
  RequireUsable(control, "DblClick");
  Dispatch(control, [&] {
    FocusIfPossible(control);
    // A double click is a click followed by the double click.
    control->UserClick();
    // If the first click throws, this call is not reached.
    control->DblClick();
  });
}

void TypeText(TCustomEdit* edit, const std::string& text) {
  RequireUsable(edit, "TypeText");
  Dispatch(edit, [&] {
    FocusIfPossible(edit);
    // The text is handed over in one call, not key by key.
    edit->UserSetText(text);
  });
}

void TypeText(TCustomComboBox* combo, const std::string& text) {
  RequireUsable(combo, "TypeText");
  if (combo->Style() == csDropDownList) Fail("TypeText", combo, "is a drop-down list: choose an item");
  Dispatch(combo, [&] {
    FocusIfPossible(combo);
    combo->UserSetText(text);
  });
}

void Choose(TCustomComboBox* combo, int index) {
  RequireUsable(combo, "Choose");
  if (index < 0 || index >= combo->Items()->Count()) Fail("Choose", combo, "has no item " + std::to_string(index));
  Dispatch(combo, [&] {
    FocusIfPossible(combo);
    combo->UserSelect(index);
  });
}

// The text is looked up before the control is checked, so a missing item is reported even when the
// combo box is hidden. The index overload then makes the usual checks.
void Choose(TCustomComboBox* combo, const std::string& item) {
  if (combo == nullptr) throw EHeadlessError("Choose: no control");
  int index = combo->Items()->IndexOf(item);
  if (index < 0) Fail("Choose", combo, "has no item '" + item + "'");
  Choose(combo, index);
}

void Choose(TCustomRadioGroup* group, int index) {
  RequireUsable(group, "Choose");
  if (index < 0 || index >= group->Items()->Count()) Fail("Choose", group, "has no item " + std::to_string(index));
  Dispatch(group, [&] {
    FocusIfPossible(group);
    group->SetItemIndex(index);
  });
}

void Choose(TCustomRadioGroup* group, const std::string& item) {
  if (group == nullptr) throw EHeadlessError("Choose: no control");
  int index = group->Items()->IndexOf(item);
  if (index < 0) Fail("Choose", group, "has no item '" + item + "'");
  Choose(group, index);
}

void Choose(TCustomListBox* list, int index) {
  RequireUsable(list, "Choose");
  if (index < 0 || index >= list->Items()->Count()) Fail("Choose", list, "has no line " + std::to_string(index));
  Dispatch(list, [&] {
    FocusIfPossible(list);
    list->UserSelect(index);
  });
}

void Tick(TCustomCheckBox* box, bool ticked) {
  RequireUsable(box, "Tick");
  // A box already in the wanted state is not clicked, so no click handler runs. The usability
  // check comes first and applies even then.
  if (box->Checked() == ticked) return;
  Dispatch(box, [&] {
    FocusIfPossible(box);
    box->UserClick();
  });
}

void TickLine(TCheckListBox* list, int index, bool ticked) {
  RequireUsable(list, "TickLine");
  if (index < 0 || index >= list->Items()->Count()) Fail("TickLine", list, "has no line " + std::to_string(index));
  // This stands before the comparison below, so a disabled line is refused even if it already has
  // the wanted state.
  if (!list->ItemEnabled(index)) Fail("TickLine", list, "has line " + std::to_string(index) + " disabled");
  if (list->Checked(index) == ticked) return;
  Dispatch(list, [&] {
    FocusIfPossible(list);
    list->UserToggle(index);
  });
}

void TickLine(TCheckListBox* list, const std::string& line, bool ticked) {
  if (list == nullptr) throw EHeadlessError("TickLine: no control");
  int index = list->Items()->IndexOf(line);
  if (index < 0) Fail("TickLine", list, "has no line '" + line + "'");
  TickLine(list, index, ticked);
}

void SwitchPage(TPageControl* pages, TTabSheet* page) {
  RequireUsable(pages, "SwitchPage");
  // A page of another page control is refused here, before its tab is looked at.
  if (page == nullptr || page->PageControl() != pages) Fail("SwitchPage", pages, "does not hold that page");
  if (!page->TabVisible()) Fail("SwitchPage", page, "has its tab hidden");
  Dispatch(pages, [&] { pages->UserSelectPage(page); });
}

void SwitchPage(TPageControl* pages, int index) {
  if (pages == nullptr) throw EHeadlessError("SwitchPage: no control");
  if (index < 0 || index >= pages->PageCount()) Fail("SwitchPage", pages, "has no page " + std::to_string(index));
  SwitchPage(pages, pages->Pages(index));
}

void SelectCell(TCustomGrid* grid, int col, int row) {
  RequireUsable(grid, "SelectCell");
  // Fixed rows and columns are headings and cannot be selected: with one fixed row, row 0 is
  // refused.
  if (col < grid->FixedCols() || col >= grid->ColCount() || row < grid->FixedRows() || row >= grid->RowCount())
    Fail("SelectCell", grid, "has no cell " + std::to_string(col) + "," + std::to_string(row));
  // Starts as true so that an exception swallowed by Dispatch is not also reported as a refusal; a
  // false result from the grid is what counts as one.
  bool moved = true;
  Dispatch(grid, [&] {
    FocusIfPossible(grid);
    moved = grid->FocusCell(col, row);
  });
  // Must stay outside the action, where Dispatch would catch it and the test would not see it.
  if (!moved) Fail("SelectCell", grid, "refused the cell " + std::to_string(col) + "," + std::to_string(row));
}

void EditCell(TValueListEditor* list, int col, int row, const std::string& text) {
  RequireUsable(list, "EditCell");
  // The upper bound counts stored strings, not RowCount, because an empty list still shows one
  // blank row. With one title row and two strings, rows 1 and 2 are accepted. Column 0 passes this
  // check, and the list itself decides whether keys may be edited.
  if (col < 0 || col > 1 || row < list->FixedRows() || row >= list->FixedRows() + list->Strings()->Count())
    Fail("EditCell", list, "has no cell " + std::to_string(col) + "," + std::to_string(row));
  bool done = true;
  Dispatch(list, [&] {
    FocusIfPossible(list);
    done = list->UserEditCell(col, row, text);
  });
  if (!done) Fail("EditCell", list, "does not let the cell " + std::to_string(col) + "," + std::to_string(row) + " be edited");
}

void EditValue(TValueListEditor* list, const std::string& key, const std::string& text) {
  if (list == nullptr) throw EHeadlessError("EditValue: no control");
  int row = 0;
  // The row found already counts the title row, so it goes to EditCell as it is.
  if (!list->FindRow(key, row)) Fail("EditValue", list, "has no key '" + key + "'");
  EditCell(list, 1, row, text);
}

void DeleteRow(TValueListEditor* list, int row) {
  RequireUsable(list, "DeleteRow");
  if (row < list->FixedRows() || row >= list->FixedRows() + list->Strings()->Count())
    Fail("DeleteRow", list, "has no row " + std::to_string(row));
  bool done = true;
  Dispatch(list, [&] {
    FocusIfPossible(list);
    done = list->UserDeleteRow(row);
  });
  // The row is known to exist by now, so a false result means the list's options forbid deletion.
  if (!done) Fail("DeleteRow", list, "does not let rows be deleted");
}

void PressKey(TCustomForm* form, uint16_t key, unsigned shift) {
  if (form == nullptr) throw EHeadlessError("PressKey: no form");
  if (!form->Visible()) Fail("PressKey", form, "is not shown");
  RequireNotBehindModal(form, form, "PressKey");
  // The key goes to the form, which decides between the focused control and the default or cancel
  // button.
  Dispatch(form, [&] { form->PressKey(key, shift); });
}

// Refusals of Enter and Esc carry the name PressKey in their message.
void PressEnter(TCustomForm* form) { PressKey(form, VK_RETURN); }
void PressEsc(TCustomForm* form) { PressKey(form, VK_ESCAPE); }

void PressHotKey(THotKey* control, uint16_t key, unsigned shift) {
  RequireUsable(control, "PressHotKey");
  Dispatch(control, [&] {
    FocusIfPossible(control);
    control->UserPress(key, shift);
  });
}

// Being enabled is not required, since the pointer can rest on a disabled control. The move goes
// to the middle: a 75 x 25 button gets 37, 12.
void MouseOver(TControl* control) {
  if (control == nullptr) throw EHeadlessError("MouseOver: no control");
  if (!control->IsShowing()) Fail("MouseOver", control, "is not shown");
  Dispatch(control, [&] {
    control->MouseEnter();
    control->MouseMove(0, control->Width() / 2, control->Height() / 2);
  });
}

void MouseOff(TControl* control) {
  if (control == nullptr) throw EHeadlessError("MouseOff: no control");
  // There is no visibility check, so the pointer can also leave a control that was hidden while
  // under it.
  Dispatch(control, [&] { control->MouseLeave(); });
}

void CloseWindow(TCustomForm* form) {
  if (form == nullptr) throw EHeadlessError("CloseWindow: no form");
  if (!form->Visible()) Fail("CloseWindow", form, "is not shown");
  RequireNotBehindModal(form, form, "CloseWindow");
  Dispatch(form, [&] { form->Close(); });
}

void ClickMenu(TMenuItem* item) {
  if (item == nullptr) throw EHeadlessError("ClickMenu: no item");
  // The loop stops before the item without a parent, so the menu's root is not checked. A hidden
  // or disabled parent refuses the click, though the message names the clicked item. Without this
  // check, Click on a disabled item would do nothing and the test would not notice.
  for (const TMenuItem* i = item; i != nullptr && i->Parent() != nullptr; i = i->Parent()) {
    if (!i->Visible()) Fail("ClickMenu", item, "is hidden");
    if (!i->Enabled()) Fail("ClickMenu", item, "is disabled");
  }
  Dispatch(item, [&] { item->Click(); });
}

}  // namespace gesture

namespace gesture {

// Takes key and modifiers as one code, such as 0x4044 for Ctrl+D, and clicks the matching item at
// whatever depth it stands. The item, not the menu, is the sender if its handler throws.
void PressShortCut(TMenu* menu, uint16_t shortCut) {
  if (menu == nullptr) throw EHeadlessError("PressShortCut: no menu");
  TMenuItem* item = menu->FindItemByShortCut(shortCut);
  if (item == nullptr) Fail("PressShortCut", menu, "has no item with the shortcut " + ShortCutToText(shortCut));
  Dispatch(item, [&] { item->Click(); });
}

}  // namespace gesture
