// The snippet search: criteria on the description, the group and the text, each with
// its check box (paired by Tag: 1, 2 and 3), the matches in a grid, and "Ir para..."
// bringing the open library (F_ZORV_CodeSnippets) to the snippet chosen.
//
// It reads its own copies of the groups and the snippets and never writes either. The
// typed texts go into the filter as quoted literals (U_ZORV_Filtro_CS), so no text can
// change what the filter means.
#pragma once

#include "db/client_dataset.h"
#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "package/shared/dialog_unit.h"
#include "vcl/buttons.h"
#include "vcl/mask.h"
#include "vcl/stdctrls.h"

class TF_ZORV_Find_CS : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_Find_CS, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Snip_Groups_C);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_Snip_Groups_Cid_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Snip_Groups_Cds_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_Snip_Groups_C);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Snippets);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_Snippetsid_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Snippetsds_code_Snipplet);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Snippetstx_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_Snippets);

  RTL_PUBLISHED_COMPONENT(TCheckBox, ckb_ds_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TMaskEdit, me_ds_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TCheckBox, ckb_id_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TDBLookupComboBox, dblc_id_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TCheckBox, ckb_tx_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TMaskEdit, me_tx_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TDBGrid, DBGrid1);
  RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_pesq);

  // Opens the groups, then the snippets under the filter "0 = 1" (no match yet).
  RTL_PUBLISHED_METHOD(FormCreate, TObject* Sender);
  // A criterion changed: its box follows whether it is filled.
  RTL_PUBLISHED_METHOD(me_ds_code_snippletChange, TObject* Sender);
  // A box clicked: unticked, its criteria are cleared.
  RTL_PUBLISHED_METHOD(ckb_ds_code_snippletClick, TObject* Sender);
  // "Pesquisar": the ticked criteria become the filter.
  RTL_PUBLISHED_METHOD(bbtn_pesqClick, TObject* Sender);
  // "Ir para...": the library goes to the group and the snippet of the selected match.
  RTL_PUBLISHED_METHOD(bbtn_OkClick, TObject* Sender);
  // "Ir para..." is enabled only while there are matches.
  RTL_PUBLISHED_METHOD(ds_SnippetsStateChange, TObject* Sender);

private:
  void EnableGoTo();
};

extern TF_ZORV_Find_CS* F_ZORV_Find_CS;
