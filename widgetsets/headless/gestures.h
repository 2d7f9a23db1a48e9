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

class TObject;
class TComponent;
class TControl;
class TCustomEdit;
class TCustomComboBox;
class TCustomRadioGroup;
class TCustomListBox;
class TCustomCheckBox;
class TCheckListBox;
class TPageControl;
class TTabSheet;
class TCustomGrid;
class TValueListEditor;
class TCustomForm;
class THotKey;
class TMenuItem;
class TMenu;

namespace gesture {

// Runs the model calls of one input as the message loop does.
void Dispatch(TObject* sender, const std::function<void()>& action);
// Raises EHeadlessError ("<gesture>: <name> is disabled" ...) unless a user can reach
// the control. A control outside any form is reachable when it is visible and enabled.
void RequireUsable(const TControl* control, const std::string& gesture);
// Moves the focus to a windowed control that takes it, as a click or a Tab does.
void FocusIfPossible(TControl* control);

// A click (a check box toggles, a button sets its form's modal result ...).
void Click(TControl* control);
void DblClick(TControl* control);
// Replaces the text of an edit (or of a combo box's edit) as typed.
void TypeText(TCustomEdit* edit, const std::string& text);
void TypeText(TCustomComboBox* combo, const std::string& text);
// Chooses an item by index or by its text (EHeadlessError when there is none).
void Choose(TCustomComboBox* combo, int index);
void Choose(TCustomComboBox* combo, const std::string& item);
void Choose(TCustomRadioGroup* group, int index);
void Choose(TCustomRadioGroup* group, const std::string& item);
void Choose(TCustomListBox* list, int index);
// Ticks or unticks: clicks the box when its state differs.
void Tick(TCustomCheckBox* box, bool ticked = true);
void TickLine(TCheckListBox* list, int index, bool ticked = true);
void TickLine(TCheckListBox* list, const std::string& line, bool ticked = true);
// Clicks the tab of a page.
void SwitchPage(TPageControl* pages, TTabSheet* page);
void SwitchPage(TPageControl* pages, int index);
// Moves to a cell of a grid (OnSelectCell may refuse: EHeadlessError).
void SelectCell(TCustomGrid* grid, int col, int row);
// Edits a cell of a value list (column 1: the value, column 0: the key), or the value
// of the row of a key; deletes a row (Ctrl+Del).
void EditCell(TValueListEditor* list, int col, int row, const std::string& text);
void EditValue(TValueListEditor* list, const std::string& key, const std::string& text);
void DeleteRow(TValueListEditor* list, int row);
// Keys pressed on a shown form.
void PressEnter(TCustomForm* form);
void PressEsc(TCustomForm* form);
void PressKey(TCustomForm* form, uint16_t key, unsigned shift = 0);
// A key combination pressed in a hot-key control.
void PressHotKey(THotKey* control, uint16_t key, unsigned shift);
// The mouse moves onto a control (and over it), and off it.
void MouseOver(TControl* control);
void MouseOff(TControl* control);
// The window's close button.
void CloseWindow(TCustomForm* form);
// A click on a menu item (it and its parents enabled and visible).
void ClickMenu(TMenuItem* item);
// A shortcut pressed while the menu's window is active: clicks the item that has it
// (EHeadlessError when no enabled, visible item has it).
void PressShortCut(TMenu* menu, uint16_t shortCut);

}  // namespace gesture
