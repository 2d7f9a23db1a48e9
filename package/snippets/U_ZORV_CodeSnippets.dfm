inherited F_ZORV_CodeSnippets: TF_ZORV_CodeSnippets
  Caption = 'Code Snippets'
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnl_Back: TPanel
    Height = 417
    object lbl_dbll_ds_tipo_cs: TLabel
      Left = 8
      Top = 8
      Width = 35
      Height = 13
      Caption = 'Grupos'
    end
    object lbl_ds_code_snipplet: TLabel
      Left = 8
      Top = 140
      Width = 48
      Height = 13
      Caption = 'Descri'#231#227'o'
    end
    object lbl_dbe_ds_code_snipplet: TLabel
      Left = 8
      Top = 180
      Width = 29
      Height = 13
      Caption = 'Grupo'
    end
    object lbcb_ds_tipo_cs: TDBLookupComboBox
      Left = 8
      Top = 24
      Width = 329
      Height = 21
      KeyField = 'id_tipo_cs'
      ListField = 'ds_tipo_cs'
      ListSource = ds_Snip_Groups
      TabOrder = 0
    end
    object gb_sel_cod_sniplet: TGroupBox
      Left = 8
      Top = 52
      Width = 329
      Height = 49
      Caption = ' Code Snipplet '
      TabOrder = 1
      object dblc_snipplet: TDBLookupComboBox
        Left = 8
        Top = 18
        Width = 313
        Height = 21
        KeyField = 'ds_code_Snipplet'
        ListField = 'ds_code_Snipplet'
        ListSource = ds_Snippets
        TabOrder = 0
      end
    end
    object dbn_nav: TDBNavigator
      Left = 8
      Top = 108
      Width = 330
      Height = 25
      DataSource = ds_Snippets
      TabOrder = 2
    end
    object dbe_ds_code_snipplet: TDBEdit
      Left = 8
      Top = 156
      Width = 329
      Height = 21
      DataField = 'ds_code_Snipplet'
      DataSource = ds_Snippets
      MaxLength = 200
      TabOrder = 3
    end
    object dblc_id_tipo_cs: TDBLookupComboBox
      Left = 8
      Top = 196
      Width = 329
      Height = 21
      DataField = 'id_tipo_cs'
      DataSource = ds_Snippets
      KeyField = 'id_tipo_cs'
      ListField = 'ds_tipo_cs'
      ListSource = ds_Snip_Groups_C
      TabOrder = 4
    end
    object dbre_tx_code_snipplet: TDBRichEdit
      Left = 8
      Top = 224
      Width = 329
      Height = 185
      DataField = 'tx_code_snipplet'
      DataSource = ds_Snippets
      Font.Charset = ANSI_CHARSET
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Courier New'
      Font.Style = []
      MaxLength = 5000
      ParentFont = False
      ScrollBars = ssVertical
      TabOrder = 5
    end
  end
  inherited pnl_down: TPanel
    Top = 417
    inherited bbtn_Ok: TBitBtn
      Caption = 'Localizar'
      ModalResult = 0
      OnClick = bbtn_OkClick
    end
    inherited bbtn_Cancel: TBitBtn
      Caption = 'Fechar'
    end
  end
  object cds_Snip_Groups: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_TCs.xml'
    Params = <>
    ReadOnly = True
    AfterScroll = cds_Snip_GroupsAfterScroll
    Left = 240
    Top = 8
    object cds_Snip_Groupsid_tipo_cs: TIntegerField
      FieldName = 'id_tipo_cs'
    end
    object cds_Snip_Groupsds_tipo_cs: TStringField
      FieldName = 'ds_tipo_cs'
      Size = 40
    end
  end
  object ds_Snip_Groups: TDataSource
    DataSet = cds_Snip_Groups
    Left = 272
    Top = 8
  end
  object cds_Snip_Groups_C: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_TCs.xml'
    Params = <>
    ReadOnly = True
    Left = 240
    Top = 40
    object cds_Snip_Groups_Cid_tipo_cs: TIntegerField
      FieldName = 'id_tipo_cs'
    end
    object cds_Snip_Groups_Cds_tipo_cs: TStringField
      FieldName = 'ds_tipo_cs'
      Size = 40
    end
  end
  object ds_Snip_Groups_C: TDataSource
    DataSet = cds_Snip_Groups_C
    Left = 272
    Top = 40
  end
  object cds_Snippets: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_CodeSnippets.xml'
    Filtered = True
    Params = <>
    AfterInsert = cds_SnippetsAfterInsert
    AfterPost = cds_SnippetsAfterPost
    AfterDelete = cds_SnippetsAfterPost
    Left = 240
    Top = 72
    object cds_Snippetsid_tipo_cs: TIntegerField
      FieldName = 'id_tipo_cs'
    end
    object cds_Snippetsds_code_Snipplet: TStringField
      FieldName = 'ds_code_Snipplet'
      Size = 200
    end
    object cds_Snippetstx_code_snipplet: TStringField
      FieldName = 'tx_code_snipplet'
      Size = 5000
    end
  end
  object ds_Snippets: TDataSource
    DataSet = cds_Snippets
    Left = 272
    Top = 72
  end
end
