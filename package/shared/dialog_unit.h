// How a dialog of the package is declared. A complete dialog unit, U_ZORV_Example:
//
//   // U_ZORV_Example.h
//   #pragma once
//   #include "package/shared/dialog_unit.h"
//   #include "vcl/buttons.h"
//   #include "vcl/stdctrls.h"
//
//   class TF_ZORV_Example : public TForm {        // or a template form, TF_ZORV_Tpl_Modal
//     VCL_DECLARE_FORM(TF_ZORV_Example, TForm)
//   public:
//     RTL_PUBLISHED_COMPONENT(TEdit, edt_Nome);    // one line per component of the .dfm
//     RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Ok);
//     RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);             // TNotifyEvent
//     RTL_PUBLISHED_METHOD(FormClose, TObject* Sender, TCloseAction& Action);  // TCloseEvent
//   };
//   extern TF_ZORV_Example* F_ZORV_Example;
//
//   // U_ZORV_Example.cpp
//   #include "package/naming/U_ZORV_Example.h"
//   RTL_IMPLEMENT_CLASS(TF_ZORV_Example) {}
//   ZORV_DIALOG_UNIT(U_ZORV_Example, TF_ZORV_Example, F_ZORV_Example);
//   void TF_ZORV_Example::FormShow(TObject*) { edt_Nome->SetFocus(); }
//   void TF_ZORV_Example::FormClose(TObject*, TCloseAction& Action) { Action = caHide; }
//
//   // U_ZORV_Example.dfm beside them: object F_ZORV_Example: TF_ZORV_Example ... end
//
// The unit must also be in the package's unit order (package_units.cpp); a unit that
// joins without being there makes the package's start fail. Loading the form fails
// (EReadError naming the .dfm) when a published field has no component of its name and
// class in the form file, when the form file names a component without a field, or an
// event handler the class does not publish. Make the form with
// Application->CreateForm(F_ZORV_Example) or New<TF_ZORV_Example>(owner), free it with
// FreeAndNil or Free; a plain `new` or `delete` does not compile.
#pragma once

#include "package/shared/package_units.h"
#include "rtl/object.h"
#include "vcl/forms.h"

// Defines the unit's global form variable (declared extern in its header) and joins the
// unit to the package with an end step that frees the form the variable holds.
#define ZORV_DIALOG_UNIT(Unit, FormClass, Variable) \
  ZORV_DIALOG_UNIT_WITH_STEPS(Unit, FormClass, Variable, nullptr, nullptr)

// The same for a unit with start and end steps of its own (either may be nullptr); the
// unit's end step runs first, then the form is freed.
#define ZORV_DIALOG_UNIT_WITH_STEPS(Unit, FormClass, Variable, StartStep, EndStep) \
  FormClass* Variable = nullptr;                                                    \
  namespace {                                                                       \
  void Unit##_DialogEndStep() {                                                     \
    TUnitStep ownEnd = EndStep;                                                     \
    try {                                                                           \
      if (ownEnd != nullptr) ownEnd();                                              \
    } catch (...) {                                                                 \
      FreeAndNil(Variable);                                                         \
      throw;                                                                        \
    }                                                                               \
    FreeAndNil(Variable);                                                           \
  }                                                                                 \
  [[maybe_unused]] const bool Unit##_joined = JoinPackageUnit(#Unit, StartStep, &Unit##_DialogEndStep); \
  }                                                                                 \
  static_assert(true, "")
