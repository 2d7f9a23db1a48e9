/*
 * Turns each scripted gesture into a call of UserInput, run inside Deliver so that a refused input
 * surfaces as EHeadlessError. The overloads that take a text, a key or a page number look it up
 * first and then call the overload that performs the input, so the input rules are applied in one
 * place. A failed lookup raises EHeadlessError before any input is made.
 */
#include "headless/gestures.h"

#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/user_input.h"
#include "vcl/valedit.h"

namespace gesture {

namespace {

// Names a component for an error message, the class included, so that one without a name can still
// be told apart: "(unnamed) (TButton)". It reads through c, so callers rule out null first.
std::string Describe(const TComponent* c) {
  std::string name = c->Name().empty() ? "(unnamed)" : c->Name();
  return name + " (" + c->ClassName() + ")";
}

// Builds messages such as "Choose: Combo1 (TComboBox) has no item 'Red'". Since it never returns,
// a caller may use the checked index on its next line without an else branch.
[[noreturn]] void Fail(const std::string& gesture, const TComponent* c, const std::string& why) {
  throw EHeadlessError(gesture + ": " + Describe(c) + " " + why);
}

}  // namespace

void Dispatch(TObject* sender, const std::function<void()>& action) { UserInput::Dispatch(sender, action); }
void RequireUsable(const TControl* control, const std::string& gesture) {
  Deliver([&] { UserInput::RequireReachable(control, gesture); });
}
void FocusIfPossible(TControl* control) { UserInput::FocusIfPossible(control); }

void Click(TControl* control) {
  Deliver([&] { UserInput::Click(control); });
}
void DblClick(TControl* control) {
  Deliver([&] { UserInput::DblClick(control); });
}
void TypeText(TCustomEdit* edit, const std::string& text) {
  Deliver([&] { UserInput::TypeText(edit, text); });
}
void TypeText(TCustomComboBox* combo, const std::string& text) {
  Deliver([&] { UserInput::TypeText(combo, text); });
}
void Choose(TCustomComboBox* combo, int index) {
  Deliver([&] { UserInput::Choose(combo, index); });
}

// A null control is refused before its items are read; Describe could not name it either, hence
// the plain message.
void Choose(TCustomComboBox* combo, const std::string& item) {
  if (combo == nullptr) throw EHeadlessError("Choose: no control");
  int index = combo->Items()->IndexOf(item);
  // A negative index means the text is not in the list. It must stop here, where the message can
  // still quote the text the script asked for.
  if (index < 0) Fail("Choose", combo, "has no item '" + item + "'");
  Choose(combo, index);
}

void Choose(TCustomRadioGroup* group, int index) {
  Deliver([&] { UserInput::Choose(group, index); });
}

void Choose(TCustomRadioGroup* group, const std::string& item) {
  if (group == nullptr) throw EHeadlessError("Choose: no control");
  int index = group->Items()->IndexOf(item);
  if (index < 0) Fail("Choose", group, "has no item '" + item + "'");
  Choose(group, index);
}

void Choose(TCustomListBox* list, int index) {
  Deliver([&] { UserInput::Choose(list, index); });
}
void Tick(TCustomCheckBox* box, bool ticked) {
  Deliver([&] { UserInput::Tick(box, ticked); });
}
void TickLine(TCheckListBox* list, int index, bool ticked) {
  Deliver([&] { UserInput::TickLine(list, index, ticked); });
}

// The line is found by its text in Items, then ticked by index, so both forms obey the same input
// rules.
void TickLine(TCheckListBox* list, const std::string& line, bool ticked) {
  if (list == nullptr) throw EHeadlessError("TickLine: no control");
  int index = list->Items()->IndexOf(line);
  if (index < 0) Fail("TickLine", list, "has no line '" + line + "'");
  TickLine(list, index, ticked);
}

void SwitchPage(TPageControl* pages, TTabSheet* page) {
  Deliver([&] { UserInput::SelectPage(pages, page); });
}

void SwitchPage(TPageControl* pages, int index) {
  if (pages == nullptr) throw EHeadlessError("SwitchPage: no control");
  // Pages counts from 0: with three pages, 0 to 2 pass while -1 and 3 fail. The check has to come
  // before Pages(index) is called.
  if (index < 0 || index >= pages->PageCount()) Fail("SwitchPage", pages, "has no page " + std::to_string(index));
  SwitchPage(pages, pages->Pages(index));
}

void SelectCell(TCustomGrid* grid, int col, int row) {
  Deliver([&] { UserInput::SelectCell(grid, col, row); });
}
void EditCell(TValueListEditor* list, int col, int row, const std::string& text) {
  Deliver([&] { UserInput::EditCell(list, col, row, text); });
}

void EditValue(TValueListEditor* list, const std::string& key, const std::string& text) {
  if (list == nullptr) throw EHeadlessError("EditValue: no control");
  int row = 0;
  // FindRow fills row only as part of a successful search, so the 0 it starts with must not be
  // used when the key is missing.
  if (!list->FindRow(key, row)) Fail("EditValue", list, "has no key '" + key + "'");
  // Column 1 is the value beside the key; the key itself stays as it is.
  EditCell(list, 1, row, text);
}

void DeleteRow(TValueListEditor* list, int row) {
  Deliver([&] { UserInput::DeleteRow(list, row); });
}
void PressKey(TCustomForm* form, uint16_t key, unsigned shift) {
  Deliver([&] { UserInput::PressKey(form, key, shift); });
}
void PressEnter(TCustomForm* form) { PressKey(form, VK_RETURN); }
void PressEsc(TCustomForm* form) { PressKey(form, VK_ESCAPE); }
void PressHotKey(THotKey* control, uint16_t key, unsigned shift) {
  Deliver([&] { UserInput::PressHotKey(control, key, shift); });
}
void MouseOver(TControl* control) {
  Deliver([&] { UserInput::MouseOver(control); });
}
void MouseOff(TControl* control) {
  Deliver([&] { UserInput::MouseOff(control); });
}
void CloseWindow(TCustomForm* form) {
  Deliver([&] { UserInput::CloseWindow(form); });
}
void ClickMenu(TMenuItem* item) {
  Deliver([&] { UserInput::ClickMenu(item); });
}
void PressShortCut(TMenu* menu, uint16_t shortCut) {
  Deliver([&] { UserInput::PressShortCut(menu, shortCut); });
}

}  // namespace gesture
