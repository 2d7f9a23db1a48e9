// The close-datasets unit: the sweep of one designed form (every open dataset closed,
// the one Boolean property a close rule names switched off on other components), the
// close rules it reads, the close-datasets dialog that sweeps the current form, the
// checked open modules or every open module (also by itself before each compile), and
// what the host's batch command calls to run the same sweep.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "db/client_dataset.h"
#include "db/dbctrls.h"
#include "db/dbgrids.h"
#include "package/shared/U_ZORV_Tpl_Modal.h"
#include "package/shared/dialog_unit.h"
#include "package/datasets/sweep_exports.h"
#include "package/shared/package_units.h"
#include "toolsapi/toolsapi.h"
#include "vcl/checklst.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"

class TComponent;

// The close rules as the sweep looks them up: per class name (the letters a to z
// compared without regard to case, as FN_Locate compares them), the property of the
// first row in stored order naming that class. Built once from the rules table, so a
// sweep costs one hash lookup per component instead of a scan of the table.
class TCloseRules {
public:
  TCloseRules() = default;
  // The rows of an open table (fields NM_CLASSE, NM_PROPRIEDADE) in table order; the
  // table's current record is where it was before. A closed table gives no rules.
  explicit TCloseRules(TClientDataSet* Table);
  // The property the rule for that exact class name names; null when no row names it.
  const std::string* Find(const std::string& ClassName) const;
  int Count() const { return static_cast<int>(fRules.size()); }

private:
  std::unordered_map<std::string, std::string> fRules;  // upper-case class name → property
};


// Sweeps the components the root owns, in the owner's order: an open dataset (the
// class or a descendant of TDataSet) is closed; any other component whose own class
// name has a rule has that rule's published Boolean property set to False when it is
// True. A rule whose property the class does not publish is passed over; one whose
// property is not Boolean is reported as skipped and left alone. Without rules, only
// datasets are closed. Each change is reported once made. Changed becomes true as soon
// as a component is about to change, so that it also tells, when a failure (which goes
// on to the caller) ends the sweep, whether the components before it changed.
void PR_Varre_Componentes(TComponent* Root, const TCloseRules* Rules, const TSweepReport& Report, bool& Changed);

// The sweep of one form editor: PR_Varre_Componentes over its root; the form is
// marked modified when anything changed (also when a failure ends the sweep), since a
// designer holding Connected = False over a file still holding True must save it.
// No editor, or no component behind its root: nothing happens.
bool FN_Fecha_DataSets_Editor(const IPtr<IOTAFormEditor>& Editor, const TCloseRules* Rules,
                              const TSweepReport& Report = {});

// ---- The close-datasets dialog ----------------------------------------------------------

// Its Tag carries the choice it opens with: 0 from the menu (the current form), 1 in the
// automatic run before a compile (every open module, all checked). rg_Tipo's items come
// from the string table; their index is the scope of OK: 0 the form of the active
// module, 1 the open modules checked in the list, 2 every open module (any other index
// behaves as 1). The second page edits the close rules, written back to their file when
// the dialog goes.
class TF_ZORV_Sel_Foco : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_Sel_Foco, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TPageControl, pgc_Master);
  RTL_PUBLISHED_COMPONENT(TTabSheet, TS_ALVO);
  RTL_PUBLISHED_COMPONENT(TRadioGroup, rg_Tipo);
  RTL_PUBLISHED_COMPONENT(TCheckListBox, clb_Units_Abertas);
  RTL_PUBLISHED_COMPONENT(TTabSheet, TS_COMPS);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_locate);
  RTL_PUBLISHED_COMPONENT(TDBLookupComboBox, dblc_nm_classe);
  RTL_PUBLISHED_COMPONENT(TDBNavigator, dbn_nav);
  RTL_PUBLISHED_COMPONENT(TDBGrid, DBG_Lista);
  RTL_PUBLISHED_COMPONENT(TProgressBar, prb_Prog);
  RTL_PUBLISHED_COMPONENT(TClientDataSet, cds_CLDTS);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_CLDTSNM_CLASSE);
  RTL_PUBLISHED_COMPONENT(TStringField, cds_CLDTSNM_PROPRIEDADE);
  RTL_PUBLISHED_COMPONENT(TDataSource, ds_CLDTS);

  // The template's show step, then: the first page, the close rules opened, the grid's
  // column titles, the bar hidden, the choice of Tag, the open modules listed (all
  // checked for a choice other than 0).
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);
  // Any choice but 0 checks every line of the list; 0 leaves the marks as they are.
  RTL_PUBLISHED_METHOD(rg_TipoClick, TObject* Sender);
  // OK: the chosen scope swept under the hourglass cursor, restored also on a failure
  // (which goes on).
  RTL_PUBLISHED_METHOD(btn_OkClick, TObject* Sender);

  // The file names of the open modules, in the IDE's order, unchecked, the first current.
  void PR_Lista_Abertos();
  // Choice 0: the active module's form; any other: PR_Fecha_Selecao.
  void PR_Aplica_Regra();
  // The open modules (all for choice 2, else those checked in the list), the bar's
  // maximum the module count, advanced and repainted per module.
  void PR_Fecha_Selecao();
  // The sweep of one form with the dialog's close rules (none when they could not be read).
  void PR_Fecha_DataSets(const IPtr<IOTAFormEditor>& Editor);

private:
  // The rules as the close-rules table holds them when OK is pressed.
  void LoadRules();
  void OpenRules();

  std::unique_ptr<TCloseRules> fRules;
};

extern TF_ZORV_Sel_Foco* F_ZORV_Sel_Foco;

// The automatic run before a compile: the dialog created, its Tag 1, shown without a
// modal loop, its OK pressed, freed; freed too when the sweep fails, and the failure
// goes on to the compile.
void PR_Fecha_DataSets_Automatico();

