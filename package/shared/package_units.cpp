#include "package/shared/package_units.h"

#include <algorithm>
#include <exception>
#include <map>

#include "rtl/exceptions.h"

namespace {

struct UnitSteps {
  TUnitStep Start = nullptr;
  TUnitStep End = nullptr;
};

// Filled by the units' static initializers, so built on first use.
std::map<std::string, UnitSteps>& JoinedUnits() {
  static std::map<std::string, UnitSteps> units;
  return units;
}

// Units that joined more than once (a copied join line), reported at start.
std::vector<std::string>& TwiceJoined() {
  static std::vector<std::string> units;
  return units;
}

TUnitStepObserver gObserver = nullptr;
void* gObserverContext = nullptr;
// How many units of the order have begun their start step.
size_t gStarted = 0;

// Only a step that exists is told to the observer: an empty one does not happen.
void RunStep(const std::string& unit, bool starting) {
  auto it = JoinedUnits().find(unit);
  if (it == JoinedUnits().end()) return;
  TUnitStep step = starting ? it->second.Start : it->second.End;
  if (step == nullptr) return;
  if (gObserver) gObserver(unit.c_str(), starting ? 1 : 0, gObserverContext);
  step();
}

}  // namespace

bool JoinPackageUnit(const char* unitName, TUnitStep startStep, TUnitStep endStep) {
  if (!JoinedUnits().emplace(unitName, UnitSteps{startStep, endStep}).second) TwiceJoined().push_back(unitName);
  return true;
}

void LeavePackageUnit(const char* unitName) {
  JoinedUnits().erase(unitName);
  std::erase(TwiceJoined(), std::string(unitName));
}

void CheckPackageUnits() {
  for (const std::string& unit : TwiceJoined())
    throw EPackageError("Unit " + unit + " joined the package twice");
  const std::vector<std::string>& order = PackageUnitOrder();
  for (const auto& [unit, steps] : JoinedUnits())
    if (std::find(order.begin(), order.end(), unit) == order.end())
      throw EPackageError("Unit " + unit + " joined the package but is missing from its unit order");
}

const std::vector<std::string>& PackageUnitOrder() {
  static const std::vector<std::string> order = {
      "U_ZORV_Notifier",     "U_ZORV_Resource",        "U_ZORV_Msg",       "U_ZORV_Func",
      "U_ZORV_Tpl_Modal",    "U_ZORV_Find_CS",         "U_ZORV_CodeSnippets", "U_Funcoes_IOTA",
      "U_ZORV_Sel_Foco",     "U_ZORV_Resource_Editor", "U_ZORV_Mod_Comps", "U_ZORV_Ren_Comps",
      "U_ZORV_Config",       "U_ZORV_Reg",
  };
  return order;
}

void SetUnitStepObserver(TUnitStepObserver observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}

void InitializePackageUnits() {
  const std::vector<std::string>& order = PackageUnitOrder();
  if (gStarted == 0) CheckPackageUnits();
  try {
    while (gStarted < order.size()) {
      const std::string& unit = order[gStarted];
      ++gStarted;
      RunStep(unit, true);
    }
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    try {
      FinalizePackageUnits();
    } catch (...) {
      // The start failure is the one to report.
    }
    std::rethrow_exception(failure);
  }
}

void FinalizePackageUnits() {
  const std::vector<std::string>& order = PackageUnitOrder();
  std::exception_ptr first;
  while (gStarted > 0) {
    --gStarted;
    try {
      RunStep(order[gStarted], false);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}
