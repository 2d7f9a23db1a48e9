// The package's units and their start and end steps (unit initialization and
// finalization), run by the package's Initialize and Finalize entry points.
//
// The unit order is the package's own (PackageUnitOrder). A unit joins with its steps
// from its .cpp:
//
//   [[maybe_unused]] static const bool joined = JoinPackageUnit("U_ZORV_Reg", &StartStep, &EndStep);
//
// A unit of the order that has not joined, or joined without a step, has an empty step:
// its globals simply begin and end empty. A unit that joins but is missing from the
// order, or joins twice, is an error (EPackageError) raised when the package starts:
// its steps would otherwise never run. A dialog unit joins through ZORV_DIALOG_UNIT
// (dialog_unit.h).
#pragma once

#include <string>
#include <vector>

// Exported from the package: what the host's loader finds by name.
#define ZORV_PACKAGE_EXPORT extern "C" __attribute__((visibility("default")))

using TUnitStep = void (*)();

bool JoinPackageUnit(const char* unitName, TUnitStep startStep, TUnitStep endStep);
// Takes a unit out of the package again (a unit whose code goes away before the package's).
void LeavePackageUnit(const char* unitName);

// The package's units in start order.
const std::vector<std::string>& PackageUnitOrder();

// Told of every step as it begins (starting: start step, else end step); units without
// that step are not told.
using TUnitStepObserver = void (*)(const char* unitName, int starting, void* context);
void SetUnitStepObserver(TUnitStepObserver observer, void* context);

// Raises EPackageError for a unit that joined twice or is missing from the order.
void CheckPackageUnits();

// Checks the units (CheckPackageUnits), then runs the start steps in unit order. When one fails, the units begun so far (the
// failing one included, so that it can release what it made) are ended in reverse
// order and the failure goes on to the caller.
void InitializePackageUnits();
// Runs the end steps of the started units in reverse order. Each one runs even when an
// earlier one failed; the first failure goes on to the caller once all have run.
void FinalizePackageUnits();
