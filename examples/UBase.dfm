object FrmBase: TFrmBase
  Left = 250
  Top = 150
  BorderStyle = bsDialog
  Caption = 'Formulário base'
  ClientHeight = 273
  ClientWidth = 392
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poMainFormCenter
  PixelsPerInch = 96
  TextHeight = 13
  object pnlTitulo: TPanel
    Left = 0
    Top = 0
    Width = 392
    Height = 33
    Align = alTop
    TabOrder = 0
    object lblTitulo: TLabel
      Left = 8
      Top = 10
      Width = 26
      Height = 13
      Caption = 'T'#237'tulo'
    end
  end
  object pnlBotoes: TPanel
    Left = 0
    Top = 232
    Width = 392
    Height = 41
    Align = alBottom
    TabOrder = 1
    object btnOk: TButton
      Left = 224
      Top = 8
      Width = 75
      Height = 25
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
    end
    object btnFechar: TButton
      Left = 304
      Top = 8
      Width = 75
      Height = 25
      Cancel = True
      Caption = 'Fechar'
      TabOrder = 1
      OnClick = btnFecharClick
    end
  end
end
