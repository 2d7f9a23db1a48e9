inherited F_ZORV_Sel_Foco: TF_ZORV_Sel_Foco
  Caption = 'Fechar tDataSets'
  ClientWidth = 420
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnl_Back: TPanel
    Width = 420
    Height = 281
    object pgc_Master: TPageControl
      Left = 1
      Top = 1
      Width = 418
      Height = 263
      ActivePage = TS_ALVO
      Align = alClient
      TabOrder = 0
      object TS_ALVO: TTabSheet
        Caption = 'TS_ALVO'
        object rg_Tipo: TRadioGroup
          Left = 0
          Top = 0
          Width = 410
          Height = 65
          Align = alTop
          Caption = ' Fechar datasets '
          Columns = 2
          Items.Strings = (
            'apenas no formul'#225'rio atual1'
            'todos os formul'#225'rios abertos1')
          TabOrder = 0
          OnClick = rg_TipoClick
        end
        object clb_Units_Abertas: TCheckListBox
          Left = 0
          Top = 65
          Width = 410
          Height = 170
          Align = alClient
          ItemHeight = 13
          TabOrder = 1
        end
      end
      object TS_COMPS: TTabSheet
        Caption = 'TS_COMPS'
        ImageIndex = 1
        object lbl_locate: TLabel
          Left = 8
          Top = 12
          Width = 33
          Height = 13
          Caption = 'Locate'
        end
        object dblc_nm_classe: TDBLookupComboBox
          Left = 56
          Top = 8
          Width = 201
          Height = 21
          KeyField = 'NM_CLASSE'
          ListField = 'NM_CLASSE'
          ListSource = ds_CLDTS
          TabOrder = 0
        end
        object dbn_nav: TDBNavigator
          Left = 264
          Top = 6
          Width = 140
          Height = 25
          DataSource = ds_CLDTS
          VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel]
          ParentShowHint = False
          ShowHint = True
          TabOrder = 1
        end
        object DBG_Lista: TDBGrid
          Left = 8
          Top = 36
          Width = 396
          Height = 193
          DataSource = ds_CLDTS
          TabOrder = 2
          Columns = <
            item
              Expanded = False
              FieldName = 'NM_CLASSE'
              Title.Caption = 'NM_CLASSE'
              Width = 180
              Visible = True
            end
            item
              Expanded = False
              FieldName = 'NM_PROPRIEDADE'
              Title.Caption = 'NM_PROPRIEDADE'
              Width = 180
              Visible = True
            end>
        end
      end
    end
    object prb_Prog: TProgressBar
      Left = 1
      Top = 264
      Width = 418
      Height = 16
      Align = alBottom
      TabOrder = 1
      Visible = False
    end
  end
  inherited pnl_down: TPanel
    Top = 281
    Width = 420
    inherited bbtn_Ok: TBitBtn
      Left = 262
      OnClick = btn_OkClick
    end
    inherited bbtn_Cancel: TBitBtn
      Left = 337
    end
  end
  object cds_CLDTS: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_CLDTS.xml'
    Params = <>
    Left = 320
    Top = 8
    object cds_CLDTSNM_CLASSE: TStringField
      FieldName = 'NM_CLASSE'
      Size = 60
    end
    object cds_CLDTSNM_PROPRIEDADE: TStringField
      FieldName = 'NM_PROPRIEDADE'
      Size = 60
    end
  end
  object ds_CLDTS: TDataSource
    DataSet = cds_CLDTS
    Left = 352
    Top = 8
  end
end
