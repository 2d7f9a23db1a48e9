// The package ZORVIDEx_1: its entry points, found by name by the IDE's package loader.
// Initialize and Finalize run the units' start and end steps; Register (U_ZORV_Reg)
// registers the package with the IDE.
#include "package/shared/package_units.h"

ZORV_PACKAGE_EXPORT const char* PackageDescription() { return "ZORVIDExperts 1.2"; }

ZORV_PACKAGE_EXPORT void Initialize() { InitializePackageUnits(); }

ZORV_PACKAGE_EXPORT void Finalize() { FinalizePackageUnits(); }

// Lets the loader follow the units' steps as they run (set before Initialize).
ZORV_PACKAGE_EXPORT void SetPackageUnitObserver(TUnitStepObserver observer, void* context) {
  SetUnitStepObserver(observer, context);
}
