// The string table editor: browses, adds, changes and deletes the rows of the string
// table (form name, key, text), optionally only those of one form. Closing it writes
// the table back and rebuilds the in-memory table, so every dialog opened afterwards
// shows the edited texts (the menu takes its texts at the next start).
#pragma once

#include "db/client_dataset.h"
#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"

class TF_ZORV_Resource_Editor : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_Resource_Editor, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TDBNavigator, DBNavigator1);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_dbcb_NM_FORM);
  RTL_PUBLISHED_COMPONENT(TDBComboBox, dbcb_NM_FORM);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_dbe_NM_COMPONENTE);
  RTL_PUBLISHED_COMPONENT(TDBEdit, dbe_NM_COMPONENTE);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_dbe_TX_REFERENTE);
  RTL_PUBLISHED_COMPONENT(TDBEdit, dbe_TX_REFERENTE);
  RTL_PUBLISHED_COMPONENT(TDBGrid, dbg_Lista);
  RTL_PUBLISHED_COMPONENT(TCheckBox, ckb_filtro);
  RTL_PUBLISHED_COMPONENT(TComboBox, cb_Filtro);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_Resources);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_ResourcesNM_FORM);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_ResourcesNM_COMPONENTE);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_ResourcesTX_REFERENTE);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_Resources);

  // Opens the package directory's string table (telling the full path first when the
  // file is not there).
  RTL_PUBLISHED_METHOD(FormCreate, TObject* Sender);
  // The template's show step, then the grid's three column titles.
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);
  // Only the rows of the chosen form while "Filtrar" is ticked; all rows otherwise.
  RTL_PUBLISHED_METHOD(cb_FiltroChange, TObject* Sender);
  // Writes the table back and rebuilds the in-memory string table from the file.
  RTL_PUBLISHED_METHOD(FormClose, TObject* Sender, TCloseAction& Action);
  // A harvest no longer writes into this copy.
  RTL_PUBLISHED_METHOD(FormDestroy, TObject* Sender);
};

extern TF_ZORV_Resource_Editor* F_ZORV_Resource_Editor;
