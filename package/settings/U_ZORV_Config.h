// The settings dialog: whether datasets are closed by themselves before each compile,
// and the shortcut keys of the close-datasets, naming-standard and snippets commands.
// It edits the one record of the settings table; the automatic close takes effect at
// once, the shortcuts when the menu is next built (the next start).
#pragma once

#include "db/client_dataset.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "vcl/comctrls.h"
#include "vcl/forms.h"

class TF_ZORV_Config : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_Config, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TGroupBox, gb_fundo);
  RTL_PUBLISHED_COMPONENT(TScrollBox, sbx_teclas_atalho);
  RTL_PUBLISHED_COMPONENT(TGroupBox, gb_fechar_datasets);
  RTL_PUBLISHED_COMPONENT(TCheckBox, chk_before_compile);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_before_compile);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_atalho_close_datasets);
  RTL_PUBLISHED_COMPONENT(THotKey, hk_close_datasets);
  RTL_PUBLISHED_COMPONENT(TGroupBox, gb_padronizar_nomes);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_Padronizar_Nom);
  RTL_PUBLISHED_COMPONENT(THotKey, hk_Padronizar_Nom);
  RTL_PUBLISHED_COMPONENT(TGroupBox, gb_code_snippet);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_code_snippet);
  RTL_PUBLISHED_COMPONENT(THotKey, hk_code_snippet);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Config);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigST_BEFORE_COMPILE);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_CLS_DTS);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_NOMEN);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_CONFIG);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_RESOURCE);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_CODE_SNIPPET);

  // The template's show step, then the stored record into the controls.
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);
  // The controls into the record (posted; written when the dialog's table closes), and
  // the automatic close switched at once.
  RTL_PUBLISHED_METHOD(bbtn_OkClick, TObject* Sender);
  // The label is the check box's text: clicking it ticks or unticks the box.
  RTL_PUBLISHED_METHOD(lbl_before_compileClick, TObject* Sender);

private:
  void WarnOfSharedShortCuts();
};

extern TF_ZORV_Config* F_ZORV_Config;
