// The naming standard's dialog: the options of a run on its first page, the naming table
// (class name and prefix per row) on the second. OK proposes a name for every component
// of the form in the designer (U_ZORV_Regras_Nom), shows the proposals in the summary
// (U_ZORV_Mod_Comps) and applies the confirmed ones through the designer.
//
// The designer may refuse a name (taken, not an identifier, introduced by an ancestor
// form): the other rows are still applied, and one message lists every refused row with
// its reason, so the form is never believed standard when it is not.
#pragma once

#include "db/client_dataset.h"
#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "package/shared/dialog_unit.h"
#include "toolsapi/toolsapi.h"
#include "vcl/comctrls.h"
#include "vcl/stdctrls.h"

class TF_ZORV_Ren_Comps : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_Ren_Comps, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Padr_Nom);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Padr_NomNM_CLASSE);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Padr_NomTX_NOMECLATURA);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_Padr_Nom);
  RTL_PUBLISHED_COMPONENT(TPageControl, pgc_Master);
  RTL_PUBLISHED_COMPONENT(TTabSheet, TS_Opcoes);
  RTL_PUBLISHED_COMPONENT(TCheckBox, chk_Ori_Data);
  RTL_PUBLISHED_COMPONENT(TCheckBox, chk_Alt_Refer);
  RTL_PUBLISHED_COMPONENT(TCheckBox, ckb_focus_lbl);
  RTL_PUBLISHED_COMPONENT(TCheckBox, chk_Salvar_Units);
  RTL_PUBLISHED_COMPONENT(TTabSheet, TS_Padroes);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_locate);
  RTL_PUBLISHED_COMPONENT(TDBLookupComboBox, dblc_nm_classe);
  RTL_PUBLISHED_COMPONENT(TDBNavigator, DBNavigator1);
  RTL_PUBLISHED_COMPONENT(TDBGrid, DBG_Lista);

  // The template's show step, the options page, the naming table from the package
  // directory, the short height and the grid's column titles.
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);
  // Short on the options page (106), tall on the table page (249).
  RTL_PUBLISHED_METHOD(pgc_MasterChange, TObject* Sender);
  // A new row: the grid takes the focus so the class name can be typed at once.
  RTL_PUBLISHED_METHOD(cds_Padr_NomAfterInsert, TDataSet* DataSet);
  // OK: the run on the form editor of the active module.
  RTL_PUBLISHED_METHOD(btn_OkClick, TObject* Sender);

  // The proposals for the editor's form, the summary ("Perfect!" when there is none),
  // and on its OK the renames, the mark and the save the options ask for. Nothing at
  // all without an editor or a root component.
  void PR_Renomea_Comps(const IPtr<IOTAFormEditor>& Editor);
};

extern TF_ZORV_Ren_Comps* F_ZORV_Ren_Comps;
