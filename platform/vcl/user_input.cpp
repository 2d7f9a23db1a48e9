#include "vcl/user_input.h"

#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/grids.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl/valedit.h"

namespace UserInput {

namespace {

std::string Describe(const TComponent* c) {
  std::string name = c->Name().empty() ? "(unnamed)" : c->Name();
  return name + " (" + c->ClassName() + ")";
}

// While a modal form is open only it (and what stands on it) takes input.
void RequireNotBehindModal(const TComponent* c, const TCustomForm* form, const std::string& action) {
  const auto& modal = Screen->ModalForms();
  if (modal.empty() || form == nullptr) return;
  const TCustomForm* top = modal.back();
  if (form != top) Refuse(action, c, "is behind the modal form " + Describe(top));
}

void RequireControl(const TComponent* control, const std::string& action) {
  if (control == nullptr) throw EInputRefused(action + ": no control");
}

}  // namespace

void Refuse(const std::string& action, const TComponent* component, const std::string& why) {
  throw EInputRefused(action + ": " + Describe(component) + " " + why);
}

void RequireReachable(const TControl* control, const std::string& action) {
  RequireControl(control, action);
  RequireNotBehindModal(control, GetParentForm(control), action);
  for (const TControl* c = control; c != nullptr; c = c->Parent()) {
    if (Is<TCustomForm>(c)) {
      if (!c->Visible()) Refuse(action, control, "is on a form that is not shown");
      if (!c->Enabled()) Refuse(action, control, "is on a disabled form");
      break;
    }
    if (!c->Visible()) Refuse(action, control, c == control ? "is hidden" : "is inside a hidden " + Describe(c));
    if (!c->Enabled()) Refuse(action, control, c == control ? "is disabled" : "is inside a disabled " + Describe(c));
  }
}

void RequireFormTakesInput(const TCustomForm* form, const std::string& action) {
  if (form == nullptr) throw EInputRefused(action + ": no form");
  if (!form->Visible()) Refuse(action, form, "is not shown");
  RequireNotBehindModal(form, form, action);
}

void Dispatch(TObject* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    Application->HandleException(sender);
  }
}

void FocusIfPossible(TControl* control) {
  auto* win = dynamic_cast<TWinControl*>(control);
  if (win == nullptr || !win->TabStop() || !win->CanFocus()) return;
  if (TCustomForm* form = GetParentForm(win)) form->FocusControl(win);
}

void Click(TControl* control) {
  RequireReachable(control, "Click");
  Dispatch(control, [&] {
    FocusIfPossible(control);
    control->UserClick();
  });
}

void DblClick(TControl* control) {
  RequireReachable(control, "DblClick");
  Dispatch(control, [&] {
    FocusIfPossible(control);
    control->UserClick();
    control->DblClick();
  });
}

namespace {

// The peer shows what the model holds, not what the user gave it.
void ReReadText(TControl* control, const std::string& given) {
  if (control->Text() != given) control->Changed(TPeerChange::Text);
}

}  // namespace

void TypeText(TCustomEdit* edit, const std::string& text) {
  RequireReachable(edit, "TypeText");
  Dispatch(edit, [&] {
    FocusIfPossible(edit);
    edit->UserSetText(text);
  });
  ReReadText(edit, text);
}

void TypeText(TCustomComboBox* combo, const std::string& text) {
  RequireReachable(combo, "TypeText");
  if (combo->Style() == csDropDownList) Refuse("TypeText", combo, "is a drop-down list: choose an item");
  Dispatch(combo, [&] {
    FocusIfPossible(combo);
    combo->UserSetText(text);
  });
  ReReadText(combo, text);
}

void Choose(TCustomComboBox* combo, int index) {
  RequireReachable(combo, "Choose");
  if (index < 0 || index >= combo->Items()->Count()) Refuse("Choose", combo, "has no item " + std::to_string(index));
  Dispatch(combo, [&] {
    FocusIfPossible(combo);
    combo->UserSelect(index);
  });
  if (combo->ItemIndex() != index) combo->Changed(TPeerChange::Value, "ItemIndex"_prop);
}

void Choose(TCustomRadioGroup* group, int index) {
  RequireReachable(group, "Choose");
  if (index < 0 || index >= group->Items()->Count()) Refuse("Choose", group, "has no item " + std::to_string(index));
  Dispatch(group, [&] {
    FocusIfPossible(group);
    group->UserSelect(index);
  });
  if (group->ItemIndex() != index) group->Changed(TPeerChange::Value, "ItemIndex"_prop);
}

void Choose(TCustomListBox* list, int index) {
  RequireReachable(list, "Choose");
  if (index < 0 || index >= list->Items()->Count()) Refuse("Choose", list, "has no line " + std::to_string(index));
  Dispatch(list, [&] {
    FocusIfPossible(list);
    list->UserSelect(index);
  });
  if (list->ItemIndex() != index) list->Changed(TPeerChange::Value, "ItemIndex"_prop);
}

void Tick(TCustomCheckBox* box, bool ticked) {
  RequireReachable(box, "Tick");
  if (box->Checked() == ticked) return;
  Dispatch(box, [&] {
    FocusIfPossible(box);
    box->UserClick();
  });
  if (box->Checked() != ticked) box->Changed(TPeerChange::Value, "State"_prop);
}

void TickLine(TCheckListBox* list, int index, bool ticked) {
  RequireReachable(list, "TickLine");
  if (index < 0 || index >= list->Items()->Count()) Refuse("TickLine", list, "has no line " + std::to_string(index));
  if (!list->ItemEnabled(index)) Refuse("TickLine", list, "has line " + std::to_string(index) + " disabled");
  if (list->Checked(index) == ticked) return;
  Dispatch(list, [&] {
    FocusIfPossible(list);
    list->UserToggle(index);
  });
  if (index < list->Items()->Count() && list->Checked(index) != ticked) list->Changed(TPeerChange::Items, "Items"_prop);
}

void SelectPage(TPageControl* pages, TTabSheet* page) {
  RequireReachable(pages, "SwitchPage");
  if (page == nullptr || page->PageControl() != pages) Refuse("SwitchPage", pages, "does not hold that page");
  if (!page->TabVisible()) Refuse("SwitchPage", page, "has its tab hidden");
  Dispatch(pages, [&] { pages->UserSelectPage(page); });
  if (pages->ActivePage() != page) pages->Changed(TPeerChange::Value, "ActivePage"_prop);
}

void SelectCell(TCustomGrid* grid, int col, int row) {
  RequireReachable(grid, "SelectCell");
  if (col < grid->FixedCols() || col >= grid->ColCount() || row < grid->FixedRows() || row >= grid->RowCount())
    Refuse("SelectCell", grid, "has no cell " + std::to_string(col) + "," + std::to_string(row));
  bool moved = true;
  Dispatch(grid, [&] {
    FocusIfPossible(grid);
    moved = grid->FocusCell(col, row);
  });
  if (!moved) {
    grid->Changed(TPeerChange::Value);
    Refuse("SelectCell", grid, "refused the cell " + std::to_string(col) + "," + std::to_string(row));
  }
}

void EditCell(TValueListEditor* list, int col, int row, const std::string& text) {
  RequireReachable(list, "EditCell");
  if (col < 0 || col > 1 || row < list->FixedRows() || row >= list->FixedRows() + list->Strings()->Count())
    Refuse("EditCell", list, "has no cell " + std::to_string(col) + "," + std::to_string(row));
  bool done = true;
  Dispatch(list, [&] {
    FocusIfPossible(list);
    done = list->UserEditCell(col, row, text);
  });
  if (!done) {
    list->Changed(TPeerChange::Items, "Strings"_prop);
    Refuse("EditCell", list,
           "does not let the cell " + std::to_string(col) + "," + std::to_string(row) + " be edited");
  }
}

void DeleteRow(TValueListEditor* list, int row) {
  RequireReachable(list, "DeleteRow");
  if (row < list->FixedRows() || row >= list->FixedRows() + list->Strings()->Count())
    Refuse("DeleteRow", list, "has no row " + std::to_string(row));
  bool done = true;
  Dispatch(list, [&] {
    FocusIfPossible(list);
    done = list->UserDeleteRow(row);
  });
  if (!done) Refuse("DeleteRow", list, "does not let rows be deleted");
}

void PressKey(TCustomForm* form, uint16_t key, unsigned shift) {
  if (form == nullptr) throw EInputRefused("PressKey: no form");
  RequireFormTakesInput(form, "PressKey");
  Dispatch(form, [&] { form->PressKey(key, shift); });
}

void PressHotKey(THotKey* control, uint16_t key, unsigned shift) {
  RequireReachable(control, "PressHotKey");
  Dispatch(control, [&] {
    FocusIfPossible(control);
    control->UserPress(key, shift);
  });
}

void MouseOver(TControl* control) {
  if (control == nullptr) throw EInputRefused("MouseOver: no control");
  if (!control->IsShowing()) Refuse("MouseOver", control, "is not shown");
  Dispatch(control, [&] {
    control->MouseEnter();
    control->MouseMove(0, control->Width() / 2, control->Height() / 2);
  });
}

void MouseOff(TControl* control) {
  if (control == nullptr) throw EInputRefused("MouseOff: no control");
  Dispatch(control, [&] { control->MouseLeave(); });
}

void CloseWindow(TCustomForm* form) {
  if (form == nullptr) throw EInputRefused("CloseWindow: no form");
  RequireFormTakesInput(form, "CloseWindow");
  Dispatch(form, [&] { form->Close(); });
}

void ClickMenu(TMenuItem* item) {
  if (item == nullptr) throw EInputRefused("ClickMenu: no item");
  for (const TMenuItem* i = item; i != nullptr && i->Parent() != nullptr; i = i->Parent()) {
    if (!i->Visible()) Refuse("ClickMenu", item, "is hidden");
    if (!i->Enabled()) Refuse("ClickMenu", item, "is disabled");
  }
  Dispatch(item, [&] { item->Click(); });
}

void PressShortCut(TMenu* menu, uint16_t shortCut) {
  if (menu == nullptr) throw EInputRefused("PressShortCut: no menu");
  TMenuItem* item = menu->FindItemByShortCut(shortCut);
  if (item == nullptr) Refuse("PressShortCut", menu, "has no item with the shortcut " + ShortCutToText(shortCut));
  Dispatch(item, [&] { item->Click(); });
}

}  // namespace UserInput
