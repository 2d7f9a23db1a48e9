// The dialog template every dialog of the package inherits: a content panel on top, a
// button bar below with the two links and OK and Cancel. Its show step localizes the
// dialog from the string table and sizes it: its width from the Cancel button, its
// height from its two panels, so a dialog sets its height through pnl_Back.
//
// A dialog inherits it in its class and in its form file:
//
//   class TF_ZORV_Example : public TF_ZORV_Tpl_Modal {
//     VCL_DECLARE_FORM(TF_ZORV_Example, TF_ZORV_Tpl_Modal)
//   public:
//     RTL_PUBLISHED_COMPONENT(TEdit, edt_Nome);
//     RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);  // only with steps of its own:
//   };                                                  // call TF_ZORV_Tpl_Modal::FormShow first
//
//   inherited F_ZORV_Example: TF_ZORV_Example
//     inherited pnl_Back: TPanel
//       object edt_Nome: TEdit ... end
//     end
//   end
#pragma once

#include <string>

#include "db/client_dataset.h"
#include "package/shared/dialog_unit.h"
#include "vcl/buttons.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

class TF_ZORV_Tpl_Modal : public TForm {
  VCL_DECLARE_FORM(TF_ZORV_Tpl_Modal, TForm)
public:
  RTL_PUBLISHED_COMPONENT(TPanel, pnl_Back);
  RTL_PUBLISHED_COMPONENT(TPanel, pnl_down);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_Http);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_Email);
  RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Ok);
  RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Cancel);

  // The show step: the shared OK and Cancel captions, the dialog's own texts (which
  // may override them), then the size.
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);
  // The links (both labels share these): a click opens the label's caption through
  // the shell; the text is blue while the mouse is over it and black after.
  RTL_PUBLISHED_METHOD(lbl_HttpClick, TObject* Sender);
  RTL_PUBLISHED_METHOD(lbl_HttpMouseMove, TObject* Sender, TShiftState Shift, int X, int Y);
  RTL_PUBLISHED_METHOD(lbl_HttpMouseLeave, TObject* Sender);
  // A double click on the button bar: on a machine with the marker file c:\zorv.txt,
  // and once the user confirms, the harvest of the dialog's texts (PR_Grava_Strings_Padrao).
  RTL_PUBLISHED_METHOD(pnl_downDblClick, TObject* Sender);
  // The harvest itself: every text the dialog shows now becomes a row of the string
  // table (its caption, each data grid's column titles, each component's non-blank
  // Caption and Hint; components tagged -1 left out), a row of the same form name and
  // key rewritten in place, never duplicated. `zorv strings harvest` runs it on every
  // dialog. A row that cannot be written ends the harvest with a message naming the
  // file; the rows written before it are kept.
  RTL_PUBLISHED_METHOD(PR_Grava_Strings_Padrao, TObject* Sender);
};

// The copy of the string table the string table editor holds while it is open, or
// null. A harvest writes into it instead of the file: the editor writes its whole copy
// back when it closes, which would otherwise drop the harvested rows, and the harvest
// would otherwise see none of the editor's posted edits.
extern TClientDataSet* v_Tabela_Strings_Aberta;

extern TF_ZORV_Tpl_Modal* F_ZORV_Tpl_Modal;
