// The resource holder form: never shown, created for a task and freed right after it.
// It holds the menu images, a copy of the string table and a copy of the settings; its
// creation rebuilds the in-memory string table and refreshes the expert object's
// close-before-compile flag.
#pragma once

#include "db/client_dataset.h"
#include "package/shared/dialog_unit.h"
#include "vcl/forms.h"
#include "vcl/imglist.h"

class TF_ZORV_Resource : public TForm {
  VCL_DECLARE_FORM(TF_ZORV_Resource, TForm)
public:
  RTL_PUBLISHED_COMPONENT(TImageList, il_Menu);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Resources);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_ResourcesNM_FORM);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_ResourcesNM_COMPONENTE);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_ResourcesTX_REFERENTE);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_ResourcesDS_COMP);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Config);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigST_BEFORE_COMPILE);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_CLS_DTS);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_NOMEN);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_CONFIG);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_RESOURCE);
  RTL_PUBLISHED_COMPONENT(TIntegerField, cds_ConfigNR_ATALHO_CODE_SNIPPET);

  // Opens both tables from the package directory and copies the string table into
  // v_Resource_Strings.
  RTL_PUBLISHED_METHOD(FormCreate, TObject* Sender);
  // FCloseBeforeCompile := ST_BEFORE_COMPILE is 0.
  RTL_PUBLISHED_METHOD(cds_ConfigAfterOpen, TDataSet* DataSet);
  // DS_COMP := NM_FORM "." NM_COMPONENTE.
  RTL_PUBLISHED_METHOD(cds_ResourcesCalcFields, TDataSet* DataSet);

  // Makes v_Resource_Strings anew from cds_Resources, from its current record to its
  // end, and indexes it (FormCreate's last steps); an unopened table leaves it as it was.
  void CopyStringTable();
};

extern TF_ZORV_Resource* F_ZORV_Resource;
