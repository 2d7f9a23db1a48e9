object FrmMain: TFrmMain
  Left = 192
  Top = 107
  Width = 640
  Height = 480
  Caption = 'Cadastro de Clientes - Edição'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Label1: TLabel
    Left = 16
    Top = 56
    Width = 37
    Height = 13
    Caption = 'C'#243'digo'
    FocusControl = Edit1
  end
  object Label2: TLabel
    Left = 16
    Top = 96
    Width = 20
    Height = 13
    Caption = 'CPF'
    FocusControl = Edit2
  end
  object Label3: TLabel
    Left = 16
    Top = 136
    Width = 55
    Height = 13
    Caption = 'Observação'
  end
  object lblNome: TLabel
    Left = 240
    Top = 56
    Width = 28
    Height = 13
    Caption = 'Nome'
    FocusControl = DBEdit1
  end
  object DBText1: TDBText
    Left = 240
    Top = 136
    Width = 65
    Height = 17
    DataField = 'CIDADE'
    DataSource = DM.dsClientes
  end
  object pnlTopo: TPanel
    Left = 0
    Top = 0
    Width = 632
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    Caption = 'Clientes'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clNavy
    Font.Height = -16
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 0
    object btnSair: TBitBtn
      Left = 544
      Top = 8
      Width = 75
      Height = 25
      Caption = '&Sair'
      TabOrder = 0
      OnClick = btnSairClick
      Kind = bkClose
    end
  end
  object Edit1: TEdit
    Left = 16
    Top = 72
    Width = 121
    Height = 21
    TabOrder = 1
    OnChange = Edit1Change
  end
  object Edit2: TEdit
    Left = 16
    Top = 112
    Width = 121
    Height = 21
    TabOrder = 2
  end
  object Button1: TButton
    Left = 152
    Top = 70
    Width = 75
    Height = 25
    Caption = 'Formatar'
    TabOrder = 3
    OnClick = Button1Click
  end
  object DBEdit1: TDBEdit
    Left = 240
    Top = 72
    Width = 249
    Height = 21
    DataField = 'NOME'
    DataSource = DM.dsClientes
    TabOrder = 4
  end
  object DBEdit2: TDBEdit
    Left = 240
    Top = 112
    Width = 121
    Height = 21
    DataField = 'CPF'
    DataSource = DM.dsClientes
    TabOrder = 5
  end
  object DBLookupComboBox1: TDBLookupComboBox
    Left = 376
    Top = 112
    Width = 145
    Height = 21
    DataField = 'ID_CIDADE'
    DataSource = DM.dsClientes
    KeyField = 'ID'
    ListField = 'NOME'
    ListSource = DM.dsCidades
    TabOrder = 6
  end
  object DBGrid1: TDBGrid
    Left = 16
    Top = 200
    Width = 601
    Height = 185
    DataSource = DM.dsClientes
    TabOrder = 7
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
    Columns = <
      item
        Expanded = False
        FieldName = 'ID'
        Width = 48
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'NOME'
        Title.Caption = 'Nome do cliente'
        Width = 300
        Visible = True
      end>
  end
  object DBNavigator1: TDBNavigator
    Left = 16
    Top = 392
    Width = 240
    Height = 25
    DataSource = DM.dsClientes
    TabOrder = 8
  end
  inline FrameBusca1: TFrameBusca
    Left = 376
    Top = 48
    Width = 249
    Height = 57
    TabOrder = 9
    inherited edtBusca: TEdit
      Width = 153
    end
  end
end
