// The one path of a user's input into the model, shared by every widgetset. A backend
// (a window system's events, the scripted user's gestures) delivers each action a user
// can take through these functions; each applies the rules of input, then runs the
// model's own method for it (TControl::UserClick, TCustomEdit::UserSetText, ...):
// - only the innermost modal form takes input (Screen->ModalForms());
// - a control that is hidden or disabled, or inside one, or on a form that is not shown
//   or is disabled, refuses; so does an item, line, page, cell or key the control does
//   not have;
// - a click (and what a click makes: a choice, a tick, typing) focuses the control first
//   when it takes the focus;
// - what the model's handlers raise reaches the message loop (Application->
//   HandleException) and the session goes on, as on the platform;
// - when the model refused or changed what the user gave (a read-only edit, a maximum
//   length, a choice it turned down), the control's peer is told to read the state
//   again, so a widget never shows what the model did not take.
// A refused input raises EInputRefused, whose message names the action, the control
// and why ("Click: btn_Ok (TButton) is disabled"): a real backend drops the event; the
// scripted user reports it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "vcl/widgetset.h"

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

class EInputRefused : public ESessionError {
public:
  using ESessionError::ESessionError;
};

namespace UserInput {

// Raises EInputRefused "<action>: <name> (<class>) <why>".
[[noreturn]] void Refuse(const std::string& action, const TComponent* component, const std::string& why);
// Raises EInputRefused unless a user can reach the control (see the top of this file).
// A control outside any form is reachable when it and its parents are visible and enabled.
void RequireReachable(const TControl* control, const std::string& action);
// Raises EInputRefused unless the form is shown and not behind the innermost modal form.
void RequireFormTakesInput(const TCustomForm* form, const std::string& action);
// Runs the model calls of one input as the message loop does.
void Dispatch(TObject* sender, const std::function<void()>& action);
// Moves the focus to a windowed control that takes it, as a click or a Tab does.
void FocusIfPossible(TControl* control);

// A click (a check box toggles, a button sets its form's modal result ...).
void Click(TControl* control);
// A double click: a click followed by the double click.
void DblClick(TControl* control);
// The text of an edit (or of a combo box's edit) replaced as typed.
void TypeText(TCustomEdit* edit, const std::string& text);
void TypeText(TCustomComboBox* combo, const std::string& text);
// An item chosen by index.
void Choose(TCustomComboBox* combo, int index);
void Choose(TCustomRadioGroup* group, int index);
void Choose(TCustomListBox* list, int index);
// A box ticked or unticked: a click when its state differs.
void Tick(TCustomCheckBox* box, bool ticked);
void TickLine(TCheckListBox* list, int index, bool ticked);
// A page's tab clicked.
void SelectPage(TPageControl* pages, TTabSheet* page);
// A grid's cell focused; EInputRefused when OnSelectCell turns it down.
void SelectCell(TCustomGrid* grid, int col, int row);
// A value list's cell edited (column 1: the value, column 0: the key); a row deleted.
void EditCell(TValueListEditor* list, int col, int row, const std::string& text);
void DeleteRow(TValueListEditor* list, int row);
// A key pressed on a form (Enter, Esc, shortcuts: its default and cancel buttons).
void PressKey(TCustomForm* form, uint16_t key, unsigned shift);
// A key combination pressed in a hot-key control.
void PressHotKey(THotKey* control, uint16_t key, unsigned shift);
// The mouse moves onto a control (and over it), and off it.
void MouseOver(TControl* control);
void MouseOff(TControl* control);
// The window's close button.
void CloseWindow(TCustomForm* form);
// A menu item clicked (it and its parents enabled and visible).
void ClickMenu(TMenuItem* item);
// A shortcut pressed while the menu's window is active: clicks the item that has it.
void PressShortCut(TMenu* menu, uint16_t shortCut);

}  // namespace UserInput
