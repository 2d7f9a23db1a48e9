// The package's registration unit: the expert object that owns what the package puts
// into the IDE (start-up timer, "&ZORV" menu), the registration procedure and the
// package-wide globals.
#pragma once

#include <string>

#include <cstddef>
#include <iterator>

#include "package/shared/U_ZORV_Func.h"
#include "package/shared/U_ZORV_Resource.h"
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
  // The timer's tick: builds the menu "&ZORV" with its command items (one a row of
  // ZORV_MENU_COMMANDS, in its order), from the resource holder form (images, string
  // table, shortcuts), once.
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

// The commands of "&ZORV". Each dialog unit hooks its own command from its .cpp,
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

// One command of "&ZORV": everything its item is built from, and what tears it down.
struct TZORVMenuCommand {
  TZORVCommand Command;
  const char* ComponentName;  // the item's name, and the key of its caption and hint
  int ImageIndex;             // its image in the holder's il_Menu; -1: none
  TMenuItem* TZORVIDEx_New_Menu_Item::*Field;
  void (TZORVIDEx_New_Menu_Item::*OnClick)(TObject* Sender);
  TIntegerField* TF_ZORV_Resource::*ShortCut;  // the settings field of its shortcut; null: it has none
};

// The commands in the order of the menu (a row's index is its item's position under
// "&ZORV"). Adding a command: a value of TZORVCommand, an item field and a click
// handler of the expert object, and its row here; the menu's build, its shortcuts, its
// teardown and the hooks follow the table.
inline constexpr TZORVMenuCommand ZORV_MENU_COMMANDS[] = {
    {TZORVCommand::CloseDataSets, "FMenuZORVCloseDataSets", 0, &TZORVIDEx_New_Menu_Item::FMenuCloseDataSets,
     &TZORVIDEx_New_Menu_Item::PR_OnClick_Close_DataSets, &TF_ZORV_Resource::cds_ConfigNR_ATALHO_CLS_DTS},
    {TZORVCommand::RenameComps, "FMenuZORVRenameComps", 1, &TZORVIDEx_New_Menu_Item::FMenuRenameComps,
     &TZORVIDEx_New_Menu_Item::PR_OnClick_Rename_Comps, &TF_ZORV_Resource::cds_ConfigNR_ATALHO_NOMEN},
    {TZORVCommand::CodeSnippets, "FMenuZORVCodeSnippets", 1, &TZORVIDEx_New_Menu_Item::FMenuCodeSnippets,
     &TZORVIDEx_New_Menu_Item::PR_OnClick_CodeSnippets, &TF_ZORV_Resource::cds_ConfigNR_ATALHO_CODE_SNIPPET},
    {TZORVCommand::Config, "FMenuZORVConfig", 2, &TZORVIDEx_New_Menu_Item::FMenuConfig,
     &TZORVIDEx_New_Menu_Item::PR_OnClick_Config, nullptr},
    {TZORVCommand::ResourceString, "FMenuZORVResourceString", 3, &TZORVIDEx_New_Menu_Item::FMenuResourceString,
     &TZORVIDEx_New_Menu_Item::PR_OnClick_ResourceString, nullptr},
};
inline constexpr size_t ZORV_COMMAND_COUNT = std::size(ZORV_MENU_COMMANDS);

// Each command's row stands at the command's own value, so the table is indexed by it.
constexpr bool FN_Commands_In_Order() {
  for (size_t i = 0; i < ZORV_COMMAND_COUNT; ++i)
    if (static_cast<size_t>(ZORV_MENU_COMMANDS[i].Command) != i) return false;
  return true;
}
static_assert(FN_Commands_In_Order(), "ZORV_MENU_COMMANDS lists the commands in the order of TZORVCommand");

// The row of a command.
const TZORVMenuCommand& FN_Menu_Command(TZORVCommand Command);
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
