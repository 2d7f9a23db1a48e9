#include "package/shared/U_ZORV_Tpl_Modal.h"

#include "package/shared/U_ZORV_Func.h"
#include "rtl/shell.h"
#include "rtl/text.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Tpl_Modal) {}

ZORV_DIALOG_UNIT(U_ZORV_Tpl_Modal, TF_ZORV_Tpl_Modal, F_ZORV_Tpl_Modal);

// The captions are set even when the shared rows are missing (the buttons then show
// none, unless the dialog's own rows give them).
void TF_ZORV_Tpl_Modal::FormShow(TObject*) {
  bbtn_Ok->SetCaption(FN_Get_Component_StringResource("", "bbtn_Ok.Caption"));
  bbtn_Cancel->SetCaption(FN_Get_Component_StringResource("", "bbtn_Cancel.Caption"));
  PR_International(this);
  SetWidth(bbtn_Cancel->Left() + bbtn_Cancel->Width() + 15);
  SetAutoSize(true);
}

bool FN_Link_Allowed(const std::string& Target) {
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const std::string prefix(scheme);
    if (Target.size() > prefix.size() && SameText(Target.substr(0, prefix.size()), prefix)) return true;
  }
  return false;
}

// Anything but a web or mail address is refused without a word, as a failing shell is.
void TF_ZORV_Tpl_Modal::lbl_HttpClick(TObject* Sender) {
  auto* label = dynamic_cast<TLabel*>(Sender);
  if (label == nullptr || !FN_Link_Allowed(label->Caption())) return;
  ShellExecuteA(Peer(), "open", label->Caption().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TF_ZORV_Tpl_Modal::lbl_HttpMouseMove(TObject* Sender, TShiftState, int, int) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) label->Font()->SetColor(clBlue);
}

void TF_ZORV_Tpl_Modal::lbl_HttpMouseLeave(TObject* Sender) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) label->Font()->SetColor(clBlack);
}

// The harvest of default texts belongs to the string-table tools; until they are
// part of the package the double click does nothing.
void TF_ZORV_Tpl_Modal::pnl_downDblClick(TObject*) {}
