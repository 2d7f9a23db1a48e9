/*
 * Stores a question's title and text and reapplies them on show, after the template has localized
 * the dialog.
 */
#include "package/shared/U_ZORV_Msg.h"

RTL_IMPLEMENT_CLASS(TF_ZORV_Msg) {}

ZORV_DIALOG_UNIT(U_ZORV_Msg, TF_ZORV_Msg, F_ZORV_Msg);

void TF_ZORV_Msg::SetQuestion(const std::string& Title, const std::string& Text) {
  fTitle = Title;
  fText = Text;
  fHasQuestion = true;
  SetCaption(Title);
  lbl_Mensagem->SetCaption(Text);
}

void TF_ZORV_Msg::FormShow(TObject* Sender) {
  TF_ZORV_Tpl_Modal::FormShow(Sender);
  if (!fHasQuestion) return;
  // An empty title keeps the caption the template step left.
  if (!fTitle.empty()) SetCaption(fTitle);
  lbl_Mensagem->SetCaption(fText);
}
