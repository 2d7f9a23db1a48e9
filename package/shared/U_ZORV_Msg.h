// The message box of the package: a question with OK and Cancel, built on the dialog
// template. FN_Confirma (U_ZORV_Func) is the way to show it.
#pragma once

#include <string>

#include "package/shared/U_ZORV_Tpl_Modal.h"

class TF_ZORV_Msg : public TF_ZORV_Tpl_Modal {
  VCL_DECLARE_FORM(TF_ZORV_Msg, TF_ZORV_Tpl_Modal)
public:
  RTL_PUBLISHED_COMPONENT(TImage, img_Aviso);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_Mensagem);

  // The template's show step, then the question of this showing (see SetQuestion).
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);

  // The title and the text the next showing puts on screen. The text always reaches
  // lbl_Mensagem, whatever the string table holds for it (a harvested row of the box
  // itself would otherwise repeat one stale text for every question); the title
  // replaces the box's "Caption" row when it is not empty.
  void SetQuestion(const std::string& Title, const std::string& Text);

private:
  std::string fTitle;
  std::string fText;
  bool fHasQuestion = false;
};

extern TF_ZORV_Msg* F_ZORV_Msg;
