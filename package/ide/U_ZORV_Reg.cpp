#include "U_ZORV_Reg.h"

#include "U_ZORV_Func.h"
#include "U_ZORV_Notifier.h"
#include "rtl/exceptions.h"
#include "rtl/paths.h"
#include "toolsapi/toolsapi.h"

TZORVIDEx_New_Menu_Item* v_Inst_ZORVIDEx = nullptr;
int v_ID_Notifier = -1;

namespace {

// How often the close-datasets command was entered since the package was loaded; the
// package's probe reports it.
int gCloseDataSetsRuns = 0;

}  // namespace

RTL_IMPLEMENT_CLASS(TZORVIDEx_New_Menu_Item) {}

// Automatic mode does nothing while the automatic close is off. The dialog
// (TF_ZORV_Sel_Foco) runs here once the close-datasets unit is part of the package.
void TZORVIDEx_New_Menu_Item::PR_OnClick_Close_DataSets(TObject* Sender) {
  ++gCloseDataSetsRuns;
  if (Sender == nullptr && !v_Inst_ZORVIDEx->FCloseBeforeCompile) return;
}

void TZORVIDEx_New_Menu_Item::RemoveMenuItems() {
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
}

namespace {

// The package's code stays mapped after an unload, so a second load starts from here,
// not from the static initial values.
void StartStep() {
  v_ID_Notifier = -1;
  gCloseDataSetsRuns = 0;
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

// What a host or a test can ask the loaded package about its state.
ZORV_PACKAGE_EXPORT int ZORVIDEx_Probe(const char* what) {
  const std::string name = what ? what : "";
  if (name == "expert") return v_Inst_ZORVIDEx != nullptr;
  if (name == "notifier") return v_ID_Notifier;
  if (name == "close_datasets_runs") return gCloseDataSetsRuns;
  return -1;
}

ZORV_PACKAGE_EXPORT const char* ZORVIDEx_PackageDirectory() { return v_Diretorio_Package.c_str(); }
