inherited F_ZORV_Resource_Editor: TF_ZORV_Resource_Editor
  Caption = 'Editor de Resources'
  ClientHeight = 376
  ClientWidth = 600
  OnClose = FormClose
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnl_Back: TPanel
    Width = 600
    Height = 336
    object lbl_dbcb_NM_FORM: TLabel
      Left = 8
      Top = 36
      Width = 55
      Height = 13
      Caption = 'Formul'#225'rio'
    end
    object lbl_dbe_NM_COMPONENTE: TLabel
      Left = 208
      Top = 36
      Width = 62
      Height = 13
      Caption = 'Componente'
    end
    object lbl_dbe_TX_REFERENTE: TLabel
      Left = 8
      Top = 78
      Width = 46
      Height = 13
      Caption = 'Resource'
    end
    object DBNavigator1: TDBNavigator
      Left = 8
      Top = 6
      Width = 240
      Height = 25
      DataSource = ds_Resources
      TabOrder = 0
    end
    object dbcb_NM_FORM: TDBComboBox
      Left = 8
      Top = 52
      Width = 192
      Height = 21
      Style = csDropDownList
      DataField = 'NM_FORM'
      DataSource = ds_Resources
      ItemHeight = 13
      Items.Strings = (
              'F_ZORV_Config'
              'F_ZORV_Mod_Comps'
              'F_ZORV_Msg'
              'F_ZORV_Ren_Comps'
              'F_ZORV_Resource'
              'F_ZORV_Resource_Editor'
              'F_ZORV_Sel_Foco'
              'F_ZORV_Tpl_Modal'
              'F_ZORV_CodeSnippets'
              'F_ZORV_Find_CS')
      TabOrder = 1
    end
    object dbe_NM_COMPONENTE: TDBEdit
      Left = 208
      Top = 52
      Width = 384
      Height = 21
      DataField = 'NM_COMPONENTE'
      DataSource = ds_Resources
      TabOrder = 2
    end
    object dbe_TX_REFERENTE: TDBEdit
      Left = 8
      Top = 94
      Width = 584
      Height = 21
      DataField = 'TX_REFERENTE'
      DataSource = ds_Resources
      TabOrder = 3
    end
    object dbg_Lista: TDBGrid
      Left = 8
      Top = 122
      Width = 584
      Height = 206
      DataSource = ds_Resources
      TabOrder = 4
      Columns = <
        item
          Expanded = False
          FieldName = 'NM_FORM'
          Width = 150
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'NM_COMPONENTE'
          Width = 180
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'TX_REFERENTE'
          Width = 220
          Visible = True
        end>
    end
  end
  inherited pnl_down: TPanel
    Top = 336
    Width = 600
    object ckb_filtro: TCheckBox
      Left = 200
      Top = 10
      Width = 50
      Height = 17
      Alignment = taLeftJustify
      Caption = 'Filtrar'
      TabOrder = 0
    end
    object cb_Filtro: TComboBox
      Left = 256
      Top = 8
      Width = 180
      Height = 21
      Style = csDropDownList
      ItemHeight = 13
      Items.Strings = (
        'F_ZORV_Config'
        'F_ZORV_Mod_Comps'
        'F_ZORV_Msg'
        'F_ZORV_Ren_Comps'
        'F_ZORV_Resource'
        'F_ZORV_Resource_Editor'
        'F_ZORV_Sel_Foco'
        'F_ZORV_Tpl_Modal'
        'F_ZORV_CodeSnippets'
        'F_ZORV_Find_CS')
      TabOrder = 1
      OnChange = cb_FiltroChange
    end
    inherited bbtn_Ok: TBitBtn
      Left = 442
      TabOrder = 2
      Visible = False
    end
    inherited bbtn_Cancel: TBitBtn
      Left = 517
      Caption = 'Fechar'
      TabOrder = 3
    end
  end
  object cds_Resources: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_msg.xml'
    Params = <>
    Left = 552
    Top = 6
    object cds_ResourcesNM_FORM: TStringField
      DisplayLabel = 'Formul'#225'rio'
      FieldName = 'NM_FORM'
      Size = 60
    end
    object cds_ResourcesNM_COMPONENTE: TStringField
      DisplayLabel = 'Componente'
      FieldName = 'NM_COMPONENTE'
      Size = 60
    end
    object cds_ResourcesTX_REFERENTE: TStringField
      DisplayLabel = 'Resource'
      FieldName = 'TX_REFERENTE'
      Size = 400
    end
  end
  object ds_Resources: TDataSource
    DataSet = cds_Resources
    Left = 520
    Top = 6
  end
end
