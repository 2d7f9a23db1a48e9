// The IDE's main menu: its own top-level items (File ... Help), each with the few
// commands the host carries out, and the shortcuts that reach menu items.
#include <functional>

#include "host/ide.h"
#include "host/modules.h"
#include "host/pascal_source.h"
#include "vcl/menus.h"

namespace zorv {

namespace {

// A shortCut of 0 leaves the item without a key. An empty onClick gives an item that does nothing
// by itself, as the top-level ones here.
TMenuItem* AddItem(TMenuItem* parent, TComponent* owner, const std::string& name, const std::string& caption,
                   TShortCut shortCut = 0, TNotifyEvent onClick = {}) {
  auto* item = new TMenuItem(owner);
  item->SetName(name);
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  item->OnClick = std::move(onClick);
  parent->Add(item);
  return item;
}

// Searches depth first, testing an item before its children, so the first match in menu order wins
// when names repeat.
TMenuItem* FindByName(TMenuItem* item, const std::string& name) {
  if (!item) return nullptr;
  if (SameIdent(item->Name(), name)) return item;
  for (int i = 0; i < item->Count(); ++i)
    if (TMenuItem* found = FindByName(item->Items(i), name)) return found;
  return nullptr;
}

}  // namespace

void TIde::BuildMainMenu() {
  fMainMenu = new TMainMenu(nullptr);
  fMainMenu->SetName("IdeMainMenu");
  TMenuItem* root = fMainMenu->Items();
  auto top = [&](const std::string& name, const std::string& caption) {
    return AddItem(root, fMainMenu, name, caption);
  };
  TMenuItem* file = top("mnuFile", "&File");
  AddItem(file, fMainMenu, "mnuFileOpen", "&Open...", scCtrl | 'O', [this](TObject*) {
    // An unset ChooseFile and a dialog that returns no name both end as an empty string, and
    // nothing is opened.
    std::string chosen = fOptions.ChooseFile ? fOptions.ChooseFile() : std::string();
    if (chosen.empty()) return;
    try {
      Open(chosen);
    } catch (const Exception& e) {
      Message(e.Message());
    }
  });
  AddItem(file, fMainMenu, "mnuFileSave", "&Save", scCtrl | 'S', [this](TObject*) {
    if (fCurrent) fCurrent->Save(false, true);
  });
  AddItem(file, fMainMenu, "mnuFileSaveAll", "Save A&ll", scShift | scCtrl | 'S', [this](TObject*) { SaveAll(); });
  AddItem(file, fMainMenu, "mnuFileClose", "&Close", 0, [this](TObject*) {
    if (fCurrent) Close(fCurrent);
  });
  AddItem(file, fMainMenu, "mnuFileCloseAll", "Close All", 0, [this](TObject*) { CloseAll(); });
  TMenuItem* edit = top("mnuEdit", "&Edit");
  AddItem(edit, fMainMenu, "mnuEditSelectAll", "Select &All", scCtrl | 'A', [this](TObject*) {
    // The current file is looked up when the item is clicked, not when the menu is built, and it
    // may have no form.
    TFormEditor* form = fCurrent ? fCurrent->Form() : nullptr;
    if (!form || !form->GetRoot()) return;
    form->ClearSelection();
    TComponent* root = form->GetRoot();
    // Takes the components listed by the root, leaving the root itself out of the selection.
    for (int i = 0; i < root->ComponentCount(); ++i) form->Select(root->Components(i), true);
  });
  top("mnuSearch", "&Search");
  top("mnuView", "&View");
  TMenuItem* project = top("mnuProject", "&Project");
  AddItem(project, fMainMenu, "mnuProjectCompile", "&Compile", scCtrl | 0x78 /* F9 */, [this](TObject*) { Compile(); });
  top("mnuRun", "&Run");
  top("mnuComponent", "&Component");
  top("mnuDatabase", "&Database");
  top("mnuTools", "&Tools");
  top("mnuWindow", "&Window");
  TMenuItem* help = top("mnuHelp", "&Help");
  AddItem(help, fMainMenu, "mnuHelpAbout", "&About...", 0,
          [this](TObject*) { Message("zorv: the IDE stand-in that hosts ZORVIDExperts 1.2"); });
}

// The pointer is set to null because FindMenuItem and PressShortCut test it before they use the
// menu.
void TIde::DestroyMainMenu() {
  delete fMainMenu;
  fMainMenu = nullptr;
}

TMenuItem* TIde::FindMenuItem(const std::string& name) const {
  return fMainMenu ? FindByName(fMainMenu->Items(), name) : nullptr;
}

// Key bindings come before the menu's own shortcuts, in the order they are held. The result tells
// whether the key was used up.
bool TIde::PressShortCut(TOTAShortCut shortCut) {
  if (shortCut == 0) return false;
  // Walks a copy, since a KeyProc or a clicked item may add or remove bindings, which would upset
  // a loop over fKeyBindings itself.
  for (const TKeyBinding& binding : std::vector<TKeyBinding>(fKeyBindings)) {
    if (binding.ShortCut != shortCut) continue;
    if (binding.KeyProc) {
      // A KeyProc that leaves the result alone counts as Unhandled: the search stops with false
      // and the menu is not tried. Only PassOn moves on to the next binding.
      TKeyBindingResult result = TKeyBindingResult::Unhandled;
      binding.KeyProc(shortCut, result);
      if (result != TKeyBindingResult::PassOn) return result == TKeyBindingResult::Handled;
      continue;
    }
    // A binding that names no existing item is passed over, so a later binding or the menu can
    // still take the key.
    if (TMenuItem* item = FindMenuItem(binding.MenuItemName)) {
      item->Click();
      return true;
    }
  }
  if (TMenuItem* item = fMainMenu ? fMainMenu->FindItemByShortCut(shortCut) : nullptr) {
    item->Click();
    return true;
  }
  return false;
}

}  // namespace zorv
