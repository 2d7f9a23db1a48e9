// A form class with a form resource: CreateForm reads it, and the controls it makes
// behave as built in code.
#include <gtest/gtest.h>

#include "vcl/buttons.h"
#include "vcl/comctrls.h"
#include "vcl/extctrls.h"
#include "vcl/form_resources.h"
#include "vcl/forms.h"
#include "headless/gestures.h"
#include "rtl/typinfo.h"

namespace {

const char* const kTemplate = R"(object F_Res_Modal: TF_Res_Modal
  Left = 200
  Top = 100
  BorderStyle = bsDialog
  Caption = 'Template for Modal forms'
  ClientHeight = 243
  ClientWidth = 350
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poDesktopCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object pnl_Back: TPanel
    Left = 0
    Top = 0
    Width = 350
    Height = 121
    Align = alTop
    Caption = '  '
    TabOrder = 0
    object rg_Tipo: TRadioGroup
      Left = 8
      Top = 8
      Width = 300
      Height = 60
      Caption = ' Fechar datasets '
      Columns = 2
      ItemIndex = 1
      Items.Strings = (
        'um'
        'dois')
      TabOrder = 0
      OnClick = rg_TipoClick
    end
  end
  object pnl_down: TPanel
    Left = 0
    Top = 121
    Width = 350
    Height = 40
    Align = alTop
    Caption = '  '
    TabOrder = 1
    object lbl_Http: TLabel
      Tag = -1
      Left = 8
      Top = 5
      Width = 100
      Height = 13
      Cursor = crHandPoint
      Caption = 'http://example.invalid'
    end
    object bbtn_Ok: TBitBtn
      Left = 192
      Top = 6
      Width = 75
      Height = 25
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
    end
    object bbtn_Cancel: TBitBtn
      Left = 267
      Top = 6
      Width = 75
      Height = 25
      TabOrder = 1
      Kind = bkCancel
    end
  end
end
)";

class TF_Res_Modal : public TForm {
  RTL_DECLARE_CLASS(TF_Res_Modal, TForm)
public:
  explicit TF_Res_Modal(TComponent* owner) : TForm(owner) {}
  TPanel* pnl_Back = nullptr;
  TPanel* pnl_down = nullptr;
  TRadioGroup* rg_Tipo = nullptr;
  TLabel* lbl_Http = nullptr;
  TBitBtn* bbtn_Ok = nullptr;
  TBitBtn* bbtn_Cancel = nullptr;
  std::vector<std::string> log;
  void FormShow(TObject*) {
    log.push_back("show");
    SetWidth(bbtn_Cancel->Left() + bbtn_Cancel->Width() + 15);
    SetAutoSize(true);
  }
  void rg_TipoClick(TObject*) { log.push_back("rg " + std::to_string(rg_Tipo->ItemIndex())); }
};

RTL_IMPLEMENT_CLASS(TF_Res_Modal) {
  b.Component("pnl_Back", &TF_Res_Modal::pnl_Back);
  b.Component("pnl_down", &TF_Res_Modal::pnl_down);
  b.Component("rg_Tipo", &TF_Res_Modal::rg_Tipo);
  b.Component("lbl_Http", &TF_Res_Modal::lbl_Http);
  b.Component("bbtn_Ok", &TF_Res_Modal::bbtn_Ok);
  b.Component("bbtn_Cancel", &TF_Res_Modal::bbtn_Cancel);
  b.Method<TNotifyEvent>("FormShow", &TF_Res_Modal::FormShow);
  b.Method<TNotifyEvent>("rg_TipoClick", &TF_Res_Modal::rg_TipoClick);
}

[[maybe_unused]] const bool kRegistered = (RegisterFormResource("TF_Res_Modal", kTemplate), true);

TEST(FormResource, ReadThroughCreateFormAndDrivenToItsResult) {
  THeadlessWidgetSet ws;
  TF_Res_Modal* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->bbtn_Cancel, nullptr);
  EXPECT_EQ(form->Name(), "F_Res_Modal");
  EXPECT_EQ(form->ClientWidth(), 350);
  EXPECT_EQ(form->ClientHeight(), 243);
  EXPECT_EQ(form->Caption(), "Template for Modal forms");
  EXPECT_FALSE(form->Visible());
  // Nothing fired while loading; the loaded values hold.
  EXPECT_TRUE(form->log.empty());
  EXPECT_EQ(form->rg_Tipo->ItemIndex(), 1);
  EXPECT_EQ(form->rg_Tipo->Items()->Count(), 2);
  EXPECT_EQ(form->bbtn_Cancel->ModalResult(), mrCancel);
  EXPECT_TRUE(form->bbtn_Cancel->Cancel());
  EXPECT_EQ(form->bbtn_Cancel->Caption(), "Cancel");
  EXPECT_EQ(form->lbl_Http->Cursor(), crHandPoint);
  EXPECT_EQ(form->lbl_Http->Tag(), -1);
  EXPECT_EQ(form->pnl_down->Top(), 121);
  EXPECT_EQ(GetPropInfo(form->pnl_Back, "Caption") != nullptr, true);

  ws.OnModal("F_Res_Modal", [&](TCustomForm& f) {
    EXPECT_EQ(f.Width(), 357);
    EXPECT_EQ(f.ClientHeight(), 161);
    gesture::Choose(form->rg_Tipo, 0);
    gesture::PressEsc(&f);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  ws.OnModal("F_Res_Modal", [&](TCustomForm& f) { gesture::PressEnter(&f); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(form->log, (std::vector<std::string>{"show", "rg 0", "show"}));
  FreeAndNil(form);
}

}  // namespace
