inherited FrmCadastro: TFrmCadastro
  Caption = 'Cadastro'
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnlTitulo: TPanel
    inherited lblTitulo: TLabel
      Width = 45
      Caption = 'Cadastro'
    end
  end
  inherited pnlBotoes: TPanel
    TabOrder = 2
  end
  object lblCidade: TLabel
    Left = 16
    Top = 48
    Width = 33
    Height = 13
    Caption = 'Cidade'
    FocusControl = edtCidade
  end
  object edtCidade: TEdit
    Left = 16
    Top = 64
    Width = 185
    Height = 21
    TabOrder = 1
    OnExit = edtCidadeExit
  end
  object DBCheckBox1: TDBCheckBox
    Left = 16
    Top = 96
    Width = 97
    Height = 17
    Caption = 'Ativo'
    DataField = 'ATIVO'
    DataSource = DM.dsClientes
    TabOrder = 3
    ValueChecked = 'S'
    ValueUnchecked = 'N'
  end
  object DBMemo1: TDBMemo
    Left = 16
    Top = 120
    Width = 361
    Height = 97
    DataField = 'OBSERVACAO'
    DataSource = DM.dsClientes
    TabOrder = 4
  end
end
