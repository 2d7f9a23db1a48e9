object F_ZORV_Tpl_Modal: TF_ZORV_Tpl_Modal
  Left = 192
  Top = 107
  BorderIcons = [biSystemMenu]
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
  end
  object pnl_down: TPanel
    Left = 0
    Top = 121
    Width = 350
    Height = 40
    Align = alTop
    Caption = '  '
    TabOrder = 1
    OnDblClick = pnl_downDblClick
    object lbl_Http: TLabel
      Tag = -1
      Left = 8
      Top = 5
      Width = 141
      Height = 13
      Cursor = crHandPoint
      Caption = 'https://www.zorv.example.org'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
      OnClick = lbl_HttpClick
      OnMouseMove = lbl_HttpMouseMove
      OnMouseLeave = lbl_HttpMouseLeave
    end
    object lbl_Email: TLabel
      Tag = -1
      Left = 8
      Top = 21
      Width = 162
      Height = 13
      Cursor = crHandPoint
      Caption = 'mailto:suporte@zorv.example.org'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = []
      ParentFont = False
      OnClick = lbl_HttpClick
      OnMouseMove = lbl_HttpMouseMove
      OnMouseLeave = lbl_HttpMouseLeave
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
