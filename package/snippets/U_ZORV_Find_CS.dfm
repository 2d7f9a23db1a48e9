inherited F_ZORV_Find_CS: TF_ZORV_Find_CS
  Caption = 'Localizar Code Snippet'
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnl_Back: TPanel
    Height = 249
    object ckb_ds_code_snipplet: TCheckBox
      Tag = 1
      Left = 8
      Top = 10
      Width = 81
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Descri'#231#227'o'
      TabOrder = 0
      OnClick = ckb_ds_code_snippletClick
    end
    object me_ds_code_snipplet: TMaskEdit
      Tag = 1
      Left = 96
      Top = 8
      Width = 316
      Height = 21
      TabOrder = 1
      OnChange = me_ds_code_snippletChange
    end
    object ckb_id_tipo_cs: TCheckBox
      Tag = 2
      Left = 8
      Top = 36
      Width = 81
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Grupo'
      TabOrder = 2
      OnClick = ckb_ds_code_snippletClick
    end
    object dblc_id_tipo_cs: TDBLookupComboBox
      Tag = 2
      Left = 96
      Top = 34
      Width = 316
      Height = 21
      KeyField = 'id_tipo_cs'
      ListField = 'ds_tipo_cs'
      ListSource = ds_Snip_Groups_C
      TabOrder = 3
      OnClick = me_ds_code_snippletChange
    end
    object ckb_tx_code_snipplet: TCheckBox
      Tag = 3
      Left = 8
      Top = 62
      Width = 81
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Texto'
      TabOrder = 4
      OnClick = ckb_ds_code_snippletClick
    end
    object me_tx_code_snipplet: TMaskEdit
      Tag = 3
      Left = 96
      Top = 60
      Width = 316
      Height = 21
      TabOrder = 5
      OnChange = me_ds_code_snippletChange
    end
    object DBGrid1: TDBGrid
      Left = 8
      Top = 88
      Width = 404
      Height = 153
      Color = clInfoBk
      DataSource = ds_Snippets
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 6
      Columns = <
        item
          Expanded = False
          FieldName = 'ds_code_Snipplet'
          Title.Caption = 'Descri'#231#227'o'
          Width = 365
          Visible = True
        end>
    end
  end
  inherited pnl_down: TPanel
    Top = 249
    inherited bbtn_Ok: TBitBtn
      Left = 267
      Caption = 'Ir para...'
      Default = False
      TabOrder = 1
      OnClick = bbtn_OkClick
    end
    inherited bbtn_Cancel: TBitBtn
      Left = 342
      Caption = 'Fechar'
      TabOrder = 2
    end
    object bbtn_pesq: TBitBtn
      Left = 192
      Top = 6
      Width = 75
      Height = 25
      Caption = 'Pesquisar'
      Default = True
      TabOrder = 0
      OnClick = bbtn_pesqClick
    end
  end
  object cds_Snip_Groups_C: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_TCs.xml'
    Params = <>
    ReadOnly = True
    Left = 240
    Top = 8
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
    Top = 8
  end
  object cds_Snippets: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_CodeSnippets.xml'
    Filter = '0 = 1'
    Filtered = True
    Params = <>
    ReadOnly = True
    Left = 240
    Top = 40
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
    OnStateChange = ds_SnippetsStateChange
    Left = 272
    Top = 40
  end
end
