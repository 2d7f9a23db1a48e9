#include "package/ide/U_ZORV_Reg.h"

#include "package/shared/U_ZORV_Func.h"
#include "package/ide/U_ZORV_Notifier.h"
#include "rtl/exceptions.h"
#include "rtl/paths.h"
#include "toolsapi/toolsapi.h"
#include "vcl/extctrls.h"
#include "vcl/menus.h"

TZORVIDEx_New_Menu_Item* v_Inst_ZORVIDEx = nullptr;
int v_ID_Notifier = -1;

RTL_IMPLEMENT_CLASS(TZORVIDEx_New_Menu_Item) {}

void TZORVIDEx_New_Menu_Item::StartTimer() {
  FTimer = new TTimer(nullptr);
  FTimer->SetInterval(1000);
  FTimer->OnTimer = [this](TObject* Sender) { AddMenuItems(Sender); };
  FTimer->SetEnabled(true);
  FMenuBuilt = false;
}

// The first tick builds the top item "&ZORV" and puts it just before the last three of
// the IDE's own menus. The menu unit completes the build: the resource holder form with
// the string table and the settings, the five command items with their captions, hints,
// images and shortcuts, between the creation of the top item and its insertion.
// A failure leaves the menu unbuilt; the timer is gone already, so it is not tried again.
void TZORVIDEx_New_Menu_Item::AddMenuItems(TObject*) {
  FreeAndNil(FTimer);

  IPtr<INTAServices> services = IntfCast<INTAServices>(BorlandIDEServices);
  if (!services) throw EInvalidOperation("INTAServices not available");
  FMainMenu = services->GetMainMenu();
  if (FMainMenu == nullptr) throw EInvalidOperation("The IDE has no main menu");

  FMenuTop = new TMenuItem(FMainMenu);
  FMenuTop->SetCaption("&ZORV");

  FMainMenu->Items()->Insert(FMainMenu->Items()->Count() - 3, FMenuTop);
  FMenuBuilt = true;
}

// Automatic mode does nothing while the automatic close is off. The dialog
// (TF_ZORV_Sel_Foco) runs here once the close-datasets unit is part of the package.
void TZORVIDEx_New_Menu_Item::PR_OnClick_Close_DataSets(TObject* Sender) {
  if (Sender == nullptr && !v_Inst_ZORVIDEx->FCloseBeforeCompile) return;
}

// The detached top item is destroyed here too, with the items under it, and so is a top
// item whose build failed before its insertion: nothing of the package stays in the
// IDE's menu, whose handlers would point into the unloaded package.
void TZORVIDEx_New_Menu_Item::RemoveMenuItems() {
  FreeAndNil(FTimer);
  if (FMenuBuilt) {
    FMainMenu->Items()->Remove(FMenuTop);
    FreeAndNil(FMenuCloseDataSets);
    FMenuBuilt = false;
  }
  FreeAndNil(FMenuTop);
  FMenuRenameComps = FMenuConfig = FMenuResourceString = FMenuCodeSnippets = nullptr;
  if (v_ID_Notifier != -1) {
    IPtr<IOTAServices> services = IntfCast<IOTAServices>(BorlandIDEServices);
    Assert(static_cast<bool>(services), "IOTAServices not available", "U_ZORV_Reg", 201);
    services->RemoveNotifier(v_ID_Notifier);
    v_ID_Notifier = -1;
  }
}

void Register() {
  IPtr<IOTAServices> services = IntfCast<IOTAServices>(BorlandIDEServices);
  Assert(static_cast<bool>(services), "IOTAServices not available", "U_ZORV_Reg", 63);
  IPtr<IOTAIDENotifier> notifier(New<TZORVIDEEvents>());
  v_ID_Notifier = services->AddNotifier(notifier);
  v_Inst_ZORVIDEx->StartTimer();
}

namespace {

// The package's code stays mapped after an unload, so a second load starts from here,
// not from the static initial values.
void StartStep() {
  v_ID_Notifier = -1;
  v_Inst_ZORVIDEx = New<TZORVIDEx_New_Menu_Item>();
  v_Diretorio_Package = FN_Diretorio_Package("ZORVIDEx_1.bpl");
  if (!v_Diretorio_Package.empty()) v_Diretorio_Package = ExtractFileDir(v_Diretorio_Package);
}

// The expert object goes even when the notifier could not be removed (the IDE's
// services are gone by then): nothing would ever release it afterwards.
void EndStep() {
  if (v_Inst_ZORVIDEx == nullptr) return;
  try {
    v_Inst_ZORVIDEx->RemoveMenuItems();
  } catch (...) {
    FreeAndNil(v_Inst_ZORVIDEx);
    throw;
  }
  FreeAndNil(v_Inst_ZORVIDEx);
}

[[maybe_unused]] const bool joined = JoinPackageUnit("U_ZORV_Reg", &StartStep, &EndStep);

}  // namespace
