inherited TestOkDialog: TTestOkDialog
  Caption = 'Padrão'
  inherited btn_Ok: TTestControl
    Left = 20
    OnClick = btn_OkClick
  end
  object edt_Name: TTestControl
  end
end
