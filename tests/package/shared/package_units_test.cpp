// The package's units: their order, and the units that join it wrongly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "package/shared/package_units.h"
#include "rtl/exceptions.h"
#include "tests/support/expect_raises.h"

namespace {

// Exercises the package's list of units through its public calls: joining adds an entry, leaving
// takes it out, and the check, which the start runs too, throws EPackageError for an entry that is
// absent from the order or present twice. The list outlives a test, so each test that joins a unit
// also takes it out again.
TEST(PackageUnits, StartInThePackagesOwnOrder) {
  EXPECT_THAT(PackageUnitOrder(),
              ::testing::ElementsAre("U_ZORV_Notifier", "U_ZORV_Resource", "U_ZORV_Msg", "U_ZORV_Func",
                                     "U_ZORV_Tpl_Modal", "U_ZORV_Find_CS", "U_ZORV_CodeSnippets", "U_Funcoes_IOTA",
                                     "U_ZORV_Sel_Foco", "U_ZORV_Resource_Editor", "U_ZORV_Mod_Comps",
                                     "U_ZORV_Ren_Comps", "U_ZORV_Config", "U_ZORV_Reg"));
  EXPECT_NO_THROW(CheckPackageUnits());
}

int gStrayStarts = 0;
void StrayStart() { ++gStrayStarts; }

TEST(PackageUnits, AUnitMissingFromTheOrderStopsThePackagesStartBeforeAnyStep) {
  JoinPackageUnit("U_ZORV_Stray", &StrayStart, nullptr);
  int notified = 0;
  // A lambda without captures fits the plain callback, so the counter travels through the context
  // pointer.
  SetUnitStepObserver([](const char*, int, void* context) { ++*static_cast<int*>(context); }, &notified);
  try {
    InitializePackageUnits();
    ADD_FAILURE() << "the package started";
    FinalizePackageUnits();
  } catch (const EPackageError& e) {
    EXPECT_STREQ(e.what(), "Unit U_ZORV_Stray joined the package but is missing from its unit order");
  }
  SetUnitStepObserver(nullptr, nullptr);
  LeavePackageUnit("U_ZORV_Stray");
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(gStrayStarts, 0);
}

TEST(PackageUnits, AUnitJoinedTwiceStopsThePackagesStart) {
  JoinPackageUnit("U_ZORV_Twice", nullptr, nullptr);
  JoinPackageUnit("U_ZORV_Twice", nullptr, nullptr);
  EXPECT_RAISES(CheckPackageUnits(), EPackageError, "Unit U_ZORV_Twice joined the package twice");
  // One call has to remove both entries: a single one left would fail the next check, having no
  // place in the order.
  LeavePackageUnit("U_ZORV_Twice");
  EXPECT_NO_THROW(CheckPackageUnits());
}

}  // namespace
