/*
 * Titles the rename summary's columns from the string table on show, and hands the key of a
 * selected row to the designer.
 */
#include "package/naming/U_ZORV_Mod_Comps.h"

#include "package/ide/U_Funcoes_IOTA.h"
#include "package/shared/U_ZORV_Func.h"
#include "rtl/text.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Mod_Comps) {}

ZORV_DIALOG_UNIT(U_ZORV_Mod_Comps, TF_ZORV_Mod_Comps, F_ZORV_Mod_Comps);

void TF_ZORV_Mod_Comps::FormShow(TObject* Sender) {
  TF_ZORV_Tpl_Modal::FormShow(Sender);
  TStrings* titles = VLE_Modf->TitleCaptions();
  for (int i = 0; i < titles->Count() && i < 2; ++i) {
    const std::string text = FN_Get_Component_StringResource(Name(), "VLE_Modf.TitleCaptions." + IntToStr(i));
    // An empty lookup keeps the title the column already has.
    if (!text.empty()) titles->SetStrings(i, text);
  }
}

void TF_ZORV_Mod_Comps::VLE_ModfSelectCell(TObject*, int, int ARow, bool&) {
  // The key is the component's current name, so an edited proposal does not affect this.
  FN_Seleciona_Componente(VLE_Modf->Keys(ARow));
}
