inherited F_ZORV_Ren_Comps: TF_ZORV_Ren_Comps
  Caption = 'Padronizar a Nomeclatura dos componentes'
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnl_Back: TPanel
    Height = 249
    object pgc_Master: TPageControl
      Left = 1
      Top = 1
      Width = 348
      Height = 247
      ActivePage = TS_Opcoes
      Align = alClient
      TabOrder = 0
      OnChange = pgc_MasterChange
      object TS_Opcoes: TTabSheet
        Caption = 'Op'#231#245'es'
        object chk_Ori_Data: TCheckBox
          Left = 8
          Top = 8
          Width = 330
          Height = 17
          Caption = 'Em Data Controls considerar o nome da origem de dados'
          Checked = True
          State = cbChecked
          TabOrder = 0
        end
        object chk_Alt_Refer: TCheckBox
          Left = 8
          Top = 26
          Width = 330
          Height = 17
          Caption = 'Alterar as refer'#234'ncias no c'#243'digo'
          Enabled = False
          TabOrder = 1
        end
        object ckb_focus_lbl: TCheckBox
          Left = 8
          Top = 44
          Width = 330
          Height = 17
          Caption = 'Para TCutomLabel levar em considera'#231#227'o o FocusControl'
          TabOrder = 2
        end
        object chk_Salvar_Units: TCheckBox
          Left = 8
          Top = 62
          Width = 330
          Height = 17
          Caption = 'Salvar os Units alterados'
          TabOrder = 3
        end
      end
      object TS_Padroes: TTabSheet
        Caption = 'Padr'#227'o'
        ImageIndex = 1
        object lbl_locate: TLabel
          Left = 8
          Top = 10
          Width = 33
          Height = 13
          Caption = 'Locate'
        end
        object dblc_nm_classe: TDBLookupComboBox
          Left = 48
          Top = 6
          Width = 153
          Height = 21
          KeyField = 'NM_CLASSE'
          ListField = 'NM_CLASSE'
          ListSource = ds_Padr_Nom
          TabOrder = 0
        end
        object DBNavigator1: TDBNavigator
          Left = 8
          Top = 32
          Width = 324
          Height = 25
          DataSource = ds_Padr_Nom
          VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel]
          ParentShowHint = False
          ShowHint = True
          TabOrder = 1
        end
        object DBG_Lista: TDBGrid
          Left = 8
          Top = 60
          Width = 324
          Height = 155
          DataSource = ds_Padr_Nom
          TabOrder = 2
          Columns = <
            item
              Expanded = False
              FieldName = 'NM_CLASSE'
              Title.Caption = 'Classe'
              Width = 180
              Visible = True
            end
            item
              Expanded = False
              FieldName = 'TX_NOMECLATURA'
              Title.Caption = 'Prefixo'
              Width = 100
              Visible = True
            end>
        end
      end
    end
  end
  inherited pnl_down: TPanel
    inherited bbtn_Ok: TBitBtn
      OnClick = btn_OkClick
    end
  end
  object cds_Padr_Nom: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_Nom.xml'
    Params = <>
    AfterInsert = cds_Padr_NomAfterInsert
    Left = 280
    Top = 8
    object cds_Padr_NomNM_CLASSE: TStringField
      FieldName = 'NM_CLASSE'
      Size = 60
    end
    object cds_Padr_NomTX_NOMECLATURA: TStringField
      FieldName = 'TX_NOMECLATURA'
      Size = 10
    end
  end
  object ds_Padr_Nom: TDataSource
    DataSet = cds_Padr_Nom
    Left = 312
    Top = 8
  end
end
