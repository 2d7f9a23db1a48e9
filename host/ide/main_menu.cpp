// The IDE's main menu: its own top-level items (File ... Help), each with the few
// commands the host carries out, and the shortcuts that reach menu items.
#include <functional>

#include "host/ide/ide.h"
#include "host/ide/modules.h"
#include "host/ide/pascal_source.h"
#include "vcl/menus.h"

namespace zorv {

namespace {

// The owner is the component the item belongs to, while parent decides which menu shows it; parent
// must not be null. A shortCut of 0 means none.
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

// Commands of the IDE's menus that the host does not carry out: shown greyed, with the
// shortcuts the IDE gives them, so a plug-in sees which keys the IDE already uses.
struct IdeCommand {
  // The name of a top-level item. BuildMainMenu looks it up and hands the result to AddItem as
  // parent, so a row needs a name that was created before the table is walked.
  const char* Parent;
  const char* Name;
  const char* Caption;
  TShortCut ShortCut;
};

// Virtual key codes as Windows numbers them: function key n is 0x6F + n, so F12 is 0x7B. Modifiers
// such as scCtrl are combined with them by "or".
constexpr TShortCut kF2 = 0x71, kF3 = 0x72, kF4 = 0x73, kF5 = 0x74, kF7 = 0x76, kF8 = 0x77, kF9 = 0x78,
                    kF11 = 0x7A, kF12 = 0x7B, kDelete = 0x2E;

// Rows are appended in this order after the commands that work, so Open Project comes below Close
// All in the File menu.
const IdeCommand kIdeCommands[] = {
    {"mnuFile", "mnuFileOpenProject", "Open Pro&ject...", scCtrl | kF11},
    {"mnuFile", "mnuFileUseUnit", "&Use Unit...", scAlt | kF11},
    {"mnuEdit", "mnuEditUndo", "&Undo", scCtrl | 'Z'},
    {"mnuEdit", "mnuEditRedo", "&Redo", scShift | scCtrl | 'Z'},
    {"mnuEdit", "mnuEditCut", "Cu&t", scCtrl | 'X'},
    {"mnuEdit", "mnuEditCopy", "&Copy", scCtrl | 'C'},
    {"mnuEdit", "mnuEditPaste", "&Paste", scCtrl | 'V'},
    {"mnuEdit", "mnuEditDelete", "&Delete", scCtrl | kDelete},
    {"mnuSearch", "mnuSearchFind", "&Find...", scCtrl | 'F'},
    {"mnuSearch", "mnuSearchReplace", "&Replace...", scCtrl | 'R'},
    {"mnuSearch", "mnuSearchAgain", "&Search Again", kF3},
    {"mnuSearch", "mnuSearchIncremental", "&Incremental Search", scCtrl | 'E'},
    {"mnuSearch", "mnuSearchGoToLine", "&Go to Line Number...", scAlt | 'G'},
    {"mnuView", "mnuViewProjectManager", "Project &Manager", scCtrl | scAlt | kF11},
    {"mnuView", "mnuViewObjectInspector", "&Object Inspector", kF11},
    {"mnuView", "mnuViewUnits", "&Units...", scCtrl | kF12},
    {"mnuView", "mnuViewForms", "&Forms...", scShift | kF12},
    {"mnuView", "mnuViewToggle", "Toggle Form/&Unit", kF12},
    {"mnuView", "mnuViewWindowList", "&Window List...", scAlt | '0'},
    {"mnuProject", "mnuProjectAdd", "&Add to Project...", scShift | kF11},
    {"mnuProject", "mnuProjectOptions", "&Options...", scShift | scCtrl | kF11},
    {"mnuRun", "mnuRunRun", "&Run", kF9},
    {"mnuRun", "mnuRunStepOver", "&Step Over", kF8},
    {"mnuRun", "mnuRunTraceInto", "&Trace Into", kF7},
    {"mnuRun", "mnuRunToCursor", "Run to &Cursor", kF4},
    {"mnuRun", "mnuRunReset", "Program R&eset", scCtrl | kF2},
    {"mnuRun", "mnuRunEvaluate", "Evaluate/&Modify...", scCtrl | kF7},
    {"mnuRun", "mnuRunAddWatch", "Add &Watch...", scCtrl | kF5},
};

// Searches depth first, the item itself before its children, and returns the first match. A null
// item gives null.
TMenuItem* FindByName(TMenuItem* item, const std::string& name) {
  if (!item) return nullptr;
  if (SameIdent(item->Name(), name)) return item;
  for (int i = 0; i < item->Count(); ++i)
    if (TMenuItem* found = FindByName(item->Items(i), name)) return found;
  return nullptr;
}

}  // namespace

// The top-level items have to exist before the table of greyed commands is walked, as its rows
// find their parents by name. The click handlers hold this, so the menu must not outlive the IDE
// object.
void TIde::BuildMainMenu() {
  // Created without an owner, so DestroyMainMenu has to delete it; building a second time calls
  // for destroying the first menu before.
  fMainMenu = new TMainMenu(nullptr);
  fMainMenu->SetName("IdeMainMenu");
  TMenuItem* root = fMainMenu->Items();
  auto top = [&](const std::string& name, const std::string& caption) {
    return AddItem(root, fMainMenu, name, caption);
  };
  TMenuItem* file = top("mnuFile", "&File");
  AddItem(file, fMainMenu, "mnuFileOpen", "&Open...", scCtrl | 'O', [this](TObject*) {
    // Without a ChooseFile callback the command acts as if the user had cancelled: the empty name
    // ends it.
    std::string chosen = fOptions.ChooseFile ? fOptions.ChooseFile() : std::string();
    if (chosen.empty()) return;
    try {
      Open(chosen);
    } catch (const Exception& e) {
      // A file that fails to open is reported here, so the exception does not leave the click
      // handler.
      Message(e.Message());
    }
  });
  AddItem(file, fMainMenu, "mnuFileSave", "&Save", scCtrl | 'S', [this](TObject*) {
    // The result is dropped because a failed write is already reported by the editor that tried
    // it.
    if (fCurrent) fCurrent->Save(false, true);
  });
  AddItem(file, fMainMenu, "mnuFileSaveAll", "Save A&ll", scShift | scCtrl | 'S', [this](TObject*) { SaveAll(); });
  AddItem(file, fMainMenu, "mnuFileClose", "&Close", 0, [this](TObject*) {
    if (fCurrent) Close(fCurrent);
  });
  AddItem(file, fMainMenu, "mnuFileCloseAll", "Close All", 0, [this](TObject*) { CloseAll(); });
  TMenuItem* edit = top("mnuEdit", "&Edit");
  AddItem(edit, fMainMenu, "mnuEditSelectAll", "Select &All", scCtrl | 'A', [this](TObject*) {
    TFormEditor* form = fCurrent ? fCurrent->Form() : nullptr;
    if (!form || !form->GetRoot()) return;
    form->ClearSelection();
    TComponent* root = form->GetRoot();
    // Takes what the form owns directly: the form itself and the inner components of a frame,
    // which the frame owns, stay out. Passing true adds each one to the selection emptied above.
    for (int i = 0; i < root->ComponentCount(); ++i) form->Select(root->Components(i), true);
  });
  top("mnuSearch", "&Search");
  top("mnuView", "&View");
  TMenuItem* project = top("mnuProject", "&Project");
  AddItem(project, fMainMenu, "mnuProjectCompile", "&Compile", scCtrl | kF9, [this](TObject*) { Compile(); });
  top("mnuRun", "&Run");
  top("mnuComponent", "&Component");
  top("mnuDatabase", "&Database");
  top("mnuTools", "&Tools");
  top("mnuWindow", "&Window");
  TMenuItem* help = top("mnuHelp", "&Help");
  // These items get no click handler and are disabled, but they keep their shortcuts, so a search
  // of the menu by key can still meet them.
  for (const IdeCommand& command : kIdeCommands)
    AddItem(FindByName(root, command.Parent), fMainMenu, command.Name, command.Caption, command.ShortCut)
        ->SetEnabled(false);
  AddItem(help, fMainMenu, "mnuHelpAbout", "&About...", 0,
          [this](TObject*) { Message("zorv: the IDE stand-in that hosts ZORVIDExperts 1.2"); });
}

void TIde::DestroyMainMenu() {
  delete fMainMenu;
  // FindMenuItem and PressShortCut test this pointer, so they find no menu afterwards, and a
  // second call deletes nothing.
  fMainMenu = nullptr;
}

TMenuItem* TIde::FindMenuItem(const std::string& name) const {
  return fMainMenu ? FindByName(fMainMenu->Items(), name) : nullptr;
}

// Key bindings come first, in the order of the list, and the main menu is asked only when none of
// them settled the key. The result tells whether the key was used.
bool TIde::PressShortCut(TOTAShortCut shortCut) {
  if (shortCut == 0) return false;
  // Walks a copy, since a key procedure or a click may add or remove bindings while the loop runs.
  for (const TKeyBinding& binding : std::vector<TKeyBinding>(fKeyBindings)) {
    if (binding.ShortCut != shortCut) continue;
    if (binding.KeyProc) {
      TKeyBindingResult result = TKeyBindingResult::Unhandled;
      binding.KeyProc(shortCut, result);
      // Only PassOn lets the search go on. A procedure that leaves the result at Unhandled ends it
      // with false, and neither later bindings nor the menu see the key.
      if (result != TKeyBindingResult::PassOn) return result == TKeyBindingResult::Handled;
      continue;
    }
    // A binding without a procedure stands for a menu item; when no item has that name, the next
    // binding is tried.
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
