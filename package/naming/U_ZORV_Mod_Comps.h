// The naming standard's summary: one row per rename proposal (key: the component's
// current name, value: the name proposed), where the user may edit a proposed name or
// delete a row before confirming. Moving to a row selects its component in the designer.
#pragma once

#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "package/shared/dialog_unit.h"
#include "vcl/valedit.h"

class TF_ZORV_Mod_Comps : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_Mod_Comps, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TValueListEditor, VLE_Modf);

  // The template's show step, then the list's column titles from the string table.
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);
  // The component of the row's key becomes the designer's only selection.
  RTL_PUBLISHED_METHOD(VLE_ModfSelectCell, TObject* Sender, int ACol, int ARow, bool& CanSelect);
};

extern TF_ZORV_Mod_Comps* F_ZORV_Mod_Comps;
