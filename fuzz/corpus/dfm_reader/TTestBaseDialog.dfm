object TestBaseDialog: TTestBaseDialog
  Caption = 'Base'
  object btn_Ok: TTestControl
    Caption = 'OK'
    Left = 10
  end
end
