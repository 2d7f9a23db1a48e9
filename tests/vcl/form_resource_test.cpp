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
#include "tests/support/expect_raises.h"

namespace {

// Registers form file text under a class name, lets CreateForm or New build the form from it, and
// drives the result with gestures inside modal handlers. The first class matches its text, and is
// shown twice to check loaded values, events and modal results. The second class is given a
// different text by each test, which registers it before creating the form and unregisters it at
// the end so that the next can use the same name. Each test makes its THeadlessWidgetSet before
// any form. The last class is built with plain new, to check that it refuses to show.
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
  VCL_DECLARE_FORM(TF_Res_Modal, TForm)
public:
  // Fields and resource must agree in both directions: a field without its component, a component
  // without a field, or a different class makes creation fail with EReadError. Change the template
  // and these lines together.
  RTL_PUBLISHED_COMPONENT(TPanel, pnl_Back);
  RTL_PUBLISHED_COMPONENT(TPanel, pnl_down);
  RTL_PUBLISHED_COMPONENT(TRadioGroup, rg_Tipo);
  RTL_PUBLISHED_COMPONENT(TLabel, lbl_Http);
  RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Ok);
  RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Cancel);
  // The template names its handlers as text, so a method it mentions has to be published under
  // exactly that name.
  RTL_PUBLISHED_METHOD(FormShow, TObject* Sender);
  RTL_PUBLISHED_METHOD(rg_TipoClick, TObject* Sender);
  std::vector<std::string> log;
};

RTL_IMPLEMENT_CLASS(TF_Res_Modal) {}

void TF_Res_Modal::FormShow(TObject*) {
  log.push_back("show");
  // With the template's numbers this is 267 + 75 + 15 = 357, the width the modal handler checks.
  SetWidth(bbtn_Cancel->Left() + bbtn_Cancel->Width() + 15);
  // Fits the form to its contents: the two top-aligned panels are 121 and 40 high, so the client
  // height drops from 243 to 161.
  SetAutoSize(true);
}

void TF_Res_Modal::rg_TipoClick(TObject*) { log.push_back("rg " + std::to_string(rg_Tipo->ItemIndex())); }

// Made only through its class: a plain new or delete does not compile.
static_assert(!std::is_constructible_v<TF_Res_Modal, TComponent*>);
static_assert(!std::is_destructible_v<TF_Res_Modal>);

// Registers the resource during static initialization, before any test runs. The comma expression
// only supplies a value for the constant. kTemplate is a pointer to a literal and so is already
// set by then.
[[maybe_unused]] const bool kRegistered = (RegisterFormResource("TF_Res_Modal", kTemplate), true);

TEST(FormResource, ReadThroughCreateFormAndDrivenToItsResult) {
  THeadlessWidgetSet ws;
  TF_Res_Modal* form = nullptr;
  // The class to build comes from the variable's type, and the resource is found by that class
  // name.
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
  // The template gives ItemIndex before Items.Strings, so the index is read while the list is
  // still empty. It has to be kept until the items arrive instead of being cut back to -1.
  EXPECT_EQ(form->rg_Tipo->ItemIndex(), 1);
  EXPECT_EQ(form->rg_Tipo->Items()->Count(), 2);
  // The template gives this button only Kind = bkCancel; its modal result, its Cancel flag and its
  // caption all follow from that.
  EXPECT_EQ(form->bbtn_Cancel->ModalResult(), mrCancel);
  EXPECT_TRUE(form->bbtn_Cancel->Cancel());
  EXPECT_EQ(form->bbtn_Cancel->Caption(), "Cancel");
  EXPECT_EQ(form->lbl_Http->Cursor(), crHandPoint);
  EXPECT_EQ(form->lbl_Http->Tag(), -1);
  EXPECT_EQ(form->pnl_down->Top(), 121);
  EXPECT_EQ(GetPropInfo(form->pnl_Back, "Caption") != nullptr, true);

  // The handler has to be registered before ShowModal, which runs it while the form is showing,
  // after FormShow has resized it.
  ws.OnModal("F_Res_Modal", [&](TCustomForm& f) {
    EXPECT_EQ(f.Width(), 357);
    EXPECT_EQ(f.ClientHeight(), 161);
    // The loaded index is 1, so choosing 0 is a real change and logs "rg 0".
    gesture::Choose(form->rg_Tipo, 0);
    // Esc works through the button whose Cancel is set, which gives mrCancel.
    gesture::PressEsc(&f);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // Enter works through bbtn_Ok, the template's Default button, whose ModalResult of 1 is mrOk.
  ws.OnModal("F_Res_Modal", [&](TCustomForm& f) { gesture::PressEnter(&f); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  // FormShow runs at each showing, hence two "show" entries around the single choice.
  EXPECT_EQ(form->log, (std::vector<std::string>{"show", "rg 0", "show"}));
  FreeAndNil(form);
}

}  // namespace

namespace {

// A form class whose fields and resource disagree, one way per case.
class TF_Mismatch : public TForm {
  VCL_DECLARE_FORM(TF_Mismatch, TForm)
public:
  RTL_PUBLISHED_COMPONENT(TBitBtn, bbtn_Ok);
  RTL_PUBLISHED_METHOD(bbtn_OkClick, TObject* Sender);
};
RTL_IMPLEMENT_CLASS(TF_Mismatch) {}
void TF_Mismatch::bbtn_OkClick(TObject*) {}

struct MismatchCase {
  const char* Name;
  const char* Resource;
  // The complete message expected, including the form file's name and, where there is one, the
  // line.
  const char* Error;
};
// googletest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.Name; }

class FormResourceMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(FormResourceMismatch, FailsTheFormsCreationNamingTheFormFile) {
  THeadlessWidgetSet ws;
  RegisterFormResource("TF_Mismatch", GetParam().Resource);
  TF_Mismatch* form = nullptr;
  EXPECT_RAISES(Application->CreateForm(form), EReadError, GetParam().Error);
  // A failed creation leaves the caller's variable null, so there is no form to free.
  EXPECT_EQ(form, nullptr);
  UnRegisterFormResource("TF_Mismatch");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormResourceMismatch,
    ::testing::Values(
        MismatchCase{"field_without_component", "object F_Mismatch: TF_Mismatch\nend\n",
                     "TF_Mismatch.dfm: the field TF_Mismatch.bbtn_Ok has no component of that name in the form file"},
        MismatchCase{"component_of_another_class",
                     "object F_Mismatch: TF_Mismatch\n  object bbtn_Ok: TPanel\n  end\nend\n",
                     "TF_Mismatch.dfm, line 2: Error reading bbtn_Ok: Component bbtn_Ok is a TPanel, but the field "
                     "TF_Mismatch.bbtn_Ok holds a TBitBtn"},
        MismatchCase{"component_without_field",
                     "object F_Mismatch: TF_Mismatch\n  object bbtn_Ok: TBitBtn\n  end\n"
                     "  object bbtn_Extra: TBitBtn\n  end\nend\n",
                     "TF_Mismatch.dfm: the component bbtn_Extra has no published field in TF_Mismatch"},
        MismatchCase{"handler_not_published",
                     "object F_Mismatch: TF_Mismatch\n  object bbtn_Ok: TBitBtn\n    OnClick = bbtn_GoneClick\n"
                     "  end\nend\n",
                     "TF_Mismatch.dfm, line 3: Method bbtn_GoneClick not found in TF_Mismatch (bbtn_Ok.OnClick)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(FormResource, HandlersArePublishedWithTheEventTypeOfTheirParameters) {
  THeadlessWidgetSet ws;
  RegisterFormResource("TF_Mismatch",
                       "object F_Mismatch: TF_Mismatch\n  object bbtn_Ok: TBitBtn\n    OnClick = bbtn_OkClick\n"
                       "  end\nend\n");
  // New builds the form directly, without CreateForm and its variable, and reads the registered
  // resource all the same.
  TF_Mismatch* form = New<TF_Mismatch>(nullptr);
  EXPECT_TRUE(static_cast<bool>(form->bbtn_Ok->OnClick));
  // The event keeps the name of its method beside the callable, so it can be asked for later.
  EXPECT_EQ(form->bbtn_Ok->EventName("OnClick"), "bbtn_OkClick");
  FreeAndNil(form);
  UnRegisterFormResource("TF_Mismatch");
}

// A form class declared the old way can still be built with new: it cannot be shown.
class TF_MadeByNew : public TForm {
  RTL_DECLARE_CLASS(TF_MadeByNew, TForm)
public:
  explicit TF_MadeByNew(TComponent* owner) : TForm(owner) {}
};
RTL_IMPLEMENT_CLASS(TF_MadeByNew) {}

TEST(FormResource, AFormMadeWithoutItsConstructionStepsRefusesToShow) {
  THeadlessWidgetSet ws;
  auto* form = new TF_MadeByNew(nullptr);
  // No modal handler is registered, yet the error is EInvalidOperation and not EHeadlessError: the
  // form refuses before the widget set looks for a handler.
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
  EXPECT_THROW(form->Show(), EInvalidOperation);
  form->Free();
}

}  // namespace
