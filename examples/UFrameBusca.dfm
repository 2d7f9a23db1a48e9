object FrameBusca: TFrameBusca
  Left = 0
  Top = 0
  Width = 249
  Height = 57
  TabOrder = 0
  object lblBusca: TLabel
    Left = 8
    Top = 8
    Width = 33
    Height = 13
    Caption = 'Buscar'
    FocusControl = edtBusca
  end
  object edtBusca: TEdit
    Left = 8
    Top = 24
    Width = 145
    Height = 21
    TabOrder = 0
  end
  object btnBuscar: TButton
    Left = 160
    Top = 22
    Width = 75
    Height = 25
    Caption = 'Buscar'
    TabOrder = 1
    OnClick = btnBuscarClick
  end
end
