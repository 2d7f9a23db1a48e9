// The snippet library: the snippets of one group at a time, browsed and edited through
// the navigator, the description, the group and the text; "Localizar" opens the search
// (U_ZORV_Find_CS), which brings the library to the snippet found.
//
// Three table copies: the groups twice (the group selector, and the list of the
// snippet's own group field), both read-only, and the snippets, filtered on the group
// selected. The snippets go back to their file when the dialog closes, and also before
// the search opens, so that the search reads what the library shows.
#pragma once

#include "db/client_dataset.h"
#include "db/dbctrls.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "package/shared/dialog_unit.h"
#include "vcl/stdctrls.h"

class TF_ZORV_CodeSnippets : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_CodeSnippets, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Snip_Groups);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_Snip_Groupsid_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Snip_Groupsds_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_Snip_Groups);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Snip_Groups_C);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_Snip_Groups_Cid_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Snip_Groups_Cds_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_Snip_Groups_C);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Snippets);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_Snippetsid_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Snippetsds_code_Snipplet);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_Snippetstx_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_Snippets);

  RTL_PUBLISHED_COMPONENT(TLabel, lbl_dbll_ds_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TDBLookupComboBox, lbcb_ds_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TGroupBox, gb_sel_cod_sniplet);
  RTL_PUBLISHED_COMPONENT(TDBLookupComboBox, dblc_snipplet);
  RTL_PUBLISHED_COMPONENT(TDBNavigator, dbn_nav);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_ds_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TDBEdit, dbe_ds_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_dbe_ds_code_snipplet);
  RTL_PUBLISHED_COMPONENT(TDBLookupComboBox, dblc_id_tipo_cs);
  RTL_PUBLISHED_COMPONENT(TDBRichEdit, dbre_tx_code_snipplet);

  // Opens the groups (whose move to their first record sets the snippet filter), the
  // second groups copy, then the snippets.
  RTL_PUBLISHED_METHOD(FormCreate, TObject* Sender);
  // Closing posts the snippet being edited and writes the snippets back; when that
  // fails the user is told and may stay, so that nothing typed is lost unasked.
  RTL_PUBLISHED_METHOD(FormCloseQuery, TObject* Sender, bool& CanClose);
  // The snippets shown are those of the group the groups table is on.
  RTL_PUBLISHED_METHOD(cds_Snip_GroupsAfterScroll, TDataSet* DataSet);
  // A new snippet belongs to the group shown.
  RTL_PUBLISHED_METHOD(cds_SnippetsAfterInsert, TDataSet* DataSet);
  // A posted or deleted snippet: the file no longer holds what the table does.
  RTL_PUBLISHED_METHOD(cds_SnippetsAfterPost, TDataSet* DataSet);
  // "Localizar": writes the snippets back, then runs the search dialog; the library
  // stays open.
  RTL_PUBLISHED_METHOD(bbtn_OkClick, TObject* Sender);

  // Posts the snippet being edited when the user changed it (a new one nobody filled in
  // is dropped) and writes the snippets to their file when they changed since the last
  // write. Raises what the post or the write raised; the file then holds what it held.
  void SaveSnippets();

private:
  // A new snippet still holding only what its insert gave it: no description, no text,
  // the group shown.
  bool NewSnippetUntouched();

  bool fUnsaved = false;
  int fNewSnippetGroup = 0;
};

extern TF_ZORV_CodeSnippets* F_ZORV_CodeSnippets;
