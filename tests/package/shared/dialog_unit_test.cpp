// A dialog unit declared as the package's dialogs are: its form variable, its end step
// freeing the form, and its form read from the compiled-in form file.
#include <stdexcept>

#include <gtest/gtest.h>

#include "headless/headless.h"
#include "package/shared/dialog_unit.h"
#include "vcl/buttons.h"
#include "vcl/stdctrls.h"

class TF_ZORV_Test_Dialog : public TForm {
  VCL_DECLARE_FORM(TF_ZORV_Test_Dialog, TForm)
public:
  RTL_PUBLISHED_COMPONENT(TEdit, edt_Nome);
  RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Ok);
  RTL_PUBLISHED_METHOD(FormDestroy, TObject* Sender);
  RTL_PUBLISHED_METHOD(FormClose, TObject* Sender, TCloseAction& Action);
  static inline int Destroyed = 0;
};
extern TF_ZORV_Test_Dialog* F_ZORV_Test_Dialog;

RTL_IMPLEMENT_CLASS(TF_ZORV_Test_Dialog) {}
void TF_ZORV_Test_Dialog::FormDestroy(TObject*) { ++Destroyed; }
void TF_ZORV_Test_Dialog::FormClose(TObject*, TCloseAction& Action) { Action = caHide; }

namespace {

int gOwnEndSteps = 0;
bool gOwnEndFails = false;
void OwnEndStep() {
  ++gOwnEndSteps;
  if (gOwnEndFails) throw std::runtime_error("own end step failed");
}

}  // namespace

ZORV_DIALOG_UNIT_WITH_STEPS(U_ZORV_Test_Dialog, TF_ZORV_Test_Dialog, F_ZORV_Test_Dialog, nullptr, &OwnEndStep);

namespace {

// The unit is not one of the package's: it leaves the package again as soon as it joined
// (initializers of one file run in order), and its tests run its end step themselves.
[[maybe_unused]] const bool left = (LeavePackageUnit("U_ZORV_Test_Dialog"), true);

class DialogUnit : public ::testing::Test {
protected:
  void SetUp() override {
    TF_ZORV_Test_Dialog::Destroyed = 0;
    gOwnEndSteps = 0;
    gOwnEndFails = false;
  }
  void TearDown() override { FreeAndNil(F_ZORV_Test_Dialog); }
  THeadlessWidgetSet fWidgets;
};

TEST_F(DialogUnit, TheFormIsReadFromItsFormFileIntoItsPublishedFields) {
  Application->CreateForm(F_ZORV_Test_Dialog);
  ASSERT_NE(F_ZORV_Test_Dialog, nullptr);
  ASSERT_NE(F_ZORV_Test_Dialog->edt_Nome, nullptr);
  ASSERT_NE(F_ZORV_Test_Dialog->bbtn_Ok, nullptr);
  EXPECT_EQ(F_ZORV_Test_Dialog->Caption(), "Teste");
  EXPECT_EQ(F_ZORV_Test_Dialog->bbtn_Ok->Caption(), "OK");
  EXPECT_EQ(F_ZORV_Test_Dialog->edt_Nome->Owner(), F_ZORV_Test_Dialog);
}

TEST_F(DialogUnit, TheEndStepRunsTheUnitsOwnStepThenFreesTheForm) {
  Application->CreateForm(F_ZORV_Test_Dialog);
  U_ZORV_Test_Dialog_DialogEndStep();
  EXPECT_EQ(gOwnEndSteps, 1);
  EXPECT_EQ(F_ZORV_Test_Dialog, nullptr);
  EXPECT_EQ(TF_ZORV_Test_Dialog::Destroyed, 1);
  U_ZORV_Test_Dialog_DialogEndStep();  // no form left: nothing more to free
  EXPECT_EQ(TF_ZORV_Test_Dialog::Destroyed, 1);
}

TEST_F(DialogUnit, AFailingOwnEndStepStillFreesTheFormAndIsReported) {
  Application->CreateForm(F_ZORV_Test_Dialog);
  gOwnEndFails = true;
  EXPECT_THROW(U_ZORV_Test_Dialog_DialogEndStep(), std::runtime_error);
  EXPECT_EQ(F_ZORV_Test_Dialog, nullptr);
  EXPECT_EQ(TF_ZORV_Test_Dialog::Destroyed, 1);
}

TEST_F(DialogUnit, JoinedWithoutAPlaceInTheUnitOrderItStopsThePackagesStart) {
  JoinPackageUnit("U_ZORV_Test_Dialog", nullptr, &U_ZORV_Test_Dialog_DialogEndStep);
  EXPECT_THROW(CheckPackageUnits(), EPackageError);
  LeavePackageUnit("U_ZORV_Test_Dialog");
  EXPECT_NO_THROW(CheckPackageUnits());
}

}  // namespace
