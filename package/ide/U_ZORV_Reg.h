// The package's registration unit: the expert object that owns what the package puts
// into the IDE (start-up timer, "&ZORV" menu), the registration procedure and the
// package-wide globals.
#pragma once

#include <string>

#include "package/shared/U_ZORV_Func.h"
#include "package/shared/package_units.h"
#include "vcl/forms.h"
#include "rtl/object.h"

class TTimer;
class TMainMenu;
class TMenuItem;

// The expert object: lives from the unit's start step to its end step. Every field
// begins empty; RemoveMenuItems releases what the object put into the IDE.
class TZORVIDEx_New_Menu_Item : public TObject {
  RTL_DECLARE_CLASS(TZORVIDEx_New_Menu_Item, TObject)
public:
  TTimer* FTimer = nullptr;  // the start-up timer, owned until its tick
  bool FMenuBuilt = false;
  TMainMenu* FMainMenu = nullptr;  // the IDE's, not owned
  TMenuItem* FMenuTop = nullptr;   // "&ZORV", owned by FMainMenu
  TMenuItem* FMenuCloseDataSets = nullptr;
  TMenuItem* FMenuRenameComps = nullptr;
  TMenuItem* FMenuConfig = nullptr;
  TMenuItem* FMenuResourceString = nullptr;
  TMenuItem* FMenuCodeSnippets = nullptr;
  bool FCloseBeforeCompile = false;  // close datasets by themselves before each compile

  // Starts the one-shot timer whose tick builds the menu.
  void StartTimer();
  // Undoes what the object put into the IDE: the timer that has not ticked, the menu,
  // the compile notifier.
  void RemoveMenuItems();
  // The timer's tick: builds the menu "&ZORV" with its five command items, from the
  // resource holder form (images, string table, shortcuts), once.
  void AddMenuItems(TObject* Sender);
  // Creates one command item under FMenuTop into its field: caption and hint from the
  // string table's empty-form rows, its click handler, its name, the image of that index
  // of the holder's il_Menu (-1: none), at its position.
  void PR_Inicializa_Menu(TMenuItem*& Item, const std::string& ComponentName, int Position, int ImageIndex,
                          void (TZORVIDEx_New_Menu_Item::*OnClick)(TObject*));

  // The five commands. The close-datasets one is also run before each compile with no
  // Sender (automatic mode), which does nothing while the automatic close is off.
  void PR_OnClick_Close_DataSets(TObject* Sender);
  void PR_OnClick_Rename_Comps(TObject* Sender);
  void PR_OnClick_CodeSnippets(TObject* Sender);
  void PR_OnClick_Config(TObject* Sender);
  void PR_OnClick_ResourceString(TObject* Sender);

private:
  void BuildMenu();
  void SetShortCuts();
};

// The five commands of "&ZORV". Each dialog unit hooks its own command from its .cpp,
// once, at load:
//
//   ZORV_MENU_COMMAND(Config, [](TObject*) { PR_Executa_Modal(F_ZORV_Config); });
//
// The item's click handler (PR_OnClick_Config ...) then runs it; a command nobody hooked
// does nothing. The close-datasets command is also run before each compile with no
// Sender, and only while the automatic close is on: its run gets the Sender to tell the
// two modes apart.
enum class TZORVCommand { CloseDataSets, RenameComps, CodeSnippets, Config, ResourceString };
using TZORVCommandRun = void (*)(TObject* Sender);
bool PR_Hook_Command(TZORVCommand Command, TZORVCommandRun Run);
// What runs the command now (nullptr: nothing).
TZORVCommandRun FN_Hooked_Command(TZORVCommand Command);

#define ZORV_MENU_COMMAND(Command, ...)                                                   \
  namespace {                                                                             \
  [[maybe_unused]] const bool Command##_hooked = PR_Hook_Command(TZORVCommand::Command, __VA_ARGS__); \
  }                                                                                       \
  static_assert(true, "")

// What a command does with its dialog: creates it into its form variable, shows it
// modally and frees it (emptying the variable), also when showing it failed.
template <class T>
void PR_Executa_Modal(T*& Variable) {
  Application->CreateForm(Variable);
  try {
    Variable->ShowModal();
  } catch (...) {
    FN_Destroi_Objeto(Variable);
    throw;
  }
  FN_Destroi_Objeto(Variable);
}

// The one expert object.
extern TZORVIDEx_New_Menu_Item* v_Inst_ZORVIDEx;
// The index AddNotifier gave the compile notifier; -1 while none is registered.
extern int v_ID_Notifier;

// The registration procedure, called by the IDE once after loading the package:
// registers the compile notifier and starts the timer that builds the menu.
ZORV_PACKAGE_EXPORT void Register();
