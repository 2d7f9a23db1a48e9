// The scripted user's gestures: each acts as a user would, delivered through the
// component library's one path of input (vcl/user_input.h), which every widgetset shares:
// its rules (the innermost modal form, hidden and disabled controls, focus first) and
// the model's own methods. A gesture the rules refuse raises EHeadlessError with the
// refusal's message. What an event handler raises reaches the message loop: it is
// reported through Application->HandleException (and so recorded by the headless
// widgetset), and the session goes on, as on the platform. These add only what a
// script names that a window system would not: items, lines and keys by their text.
//
// Other layers add gestures of their own (data-aware controls) the same way, over the
// input functions of their layer (db/db_user_input.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "headless/headless.h"
#include "vcl/user_input.h"

namespace gesture {

// Runs an input through the component library's one path (a call of UserInput's); an
// input its rules refuse is a gesture the scripted user could not make: EHeadlessError.
template <class F>
void Deliver(F input) {
  try {
    input();
  } catch (const EInputRefused& e) {
    throw EHeadlessError(e.what());
  }
}

// The one path's inputs (vcl/user_input.h says what each does), each delivered through
// UserInput's function of the same name (RequireUsable through RequireReachable,
// SwitchPage through SelectPage); a refusal raises EHeadlessError with its message.
void Dispatch(TObject* sender, const std::function<void()>& action);
void RequireUsable(const TControl* control, const std::string& gesture);
void FocusIfPossible(TControl* control);
void Click(TControl* control);
void DblClick(TControl* control);
void TypeText(TCustomEdit* edit, const std::string& text);
void TypeText(TCustomComboBox* combo, const std::string& text);
void Choose(TCustomComboBox* combo, int index);
void Choose(TCustomRadioGroup* group, int index);
void Choose(TCustomListBox* list, int index);
void Tick(TCustomCheckBox* box, bool ticked = true);
void TickLine(TCheckListBox* list, int index, bool ticked = true);
void SwitchPage(TPageControl* pages, TTabSheet* page);
void SelectCell(TCustomGrid* grid, int col, int row);
void EditCell(TValueListEditor* list, int col, int row, const std::string& text);
void DeleteRow(TValueListEditor* list, int row);
void PressKey(TCustomForm* form, uint16_t key, unsigned shift = 0);
void PressHotKey(THotKey* control, uint16_t key, unsigned shift);
void MouseOver(TControl* control);
void MouseOff(TControl* control);
void CloseWindow(TCustomForm* form);
void ClickMenu(TMenuItem* item);
void PressShortCut(TMenu* menu, uint16_t shortCut);

// What a script names that a window system would not (EHeadlessError when the control
// has no such item, line, page or key): an item or a line by its text, a page by its
// index, the value of the row of a key; Enter and Esc on a shown form.
void Choose(TCustomComboBox* combo, const std::string& item);
void Choose(TCustomRadioGroup* group, const std::string& item);
void TickLine(TCheckListBox* list, const std::string& line, bool ticked = true);
void SwitchPage(TPageControl* pages, int index);
void EditValue(TValueListEditor* list, const std::string& key, const std::string& text);
void PressEnter(TCustomForm* form);
void PressEsc(TCustomForm* form);

}  // namespace gesture
