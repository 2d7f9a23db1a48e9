// The package's registration unit: the expert object that owns what the package puts
// into the IDE (start-up timer, "&ZORV" menu), the registration procedure and the
// package-wide globals.
#pragma once

#include "package/shared/package_units.h"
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
  // The timer's tick: builds the menu.
  void AddMenuItems(TObject* Sender);
  // The close-datasets command: a click on its item (Sender: the item) or the automatic
  // run before a compile (no Sender).
  void PR_OnClick_Close_DataSets(TObject* Sender);
};

// The one expert object.
extern TZORVIDEx_New_Menu_Item* v_Inst_ZORVIDEx;
// The index AddNotifier gave the compile notifier; -1 while none is registered.
extern int v_ID_Notifier;

// The registration procedure, called by the IDE once after loading the package:
// registers the compile notifier and starts the timer that builds the menu.
ZORV_PACKAGE_EXPORT void Register();
