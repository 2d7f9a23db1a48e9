inherited F_ZORV_Config: TF_ZORV_Config
  Caption = 'Configura'#231#227'o'
  ClientHeight = 286
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnl_Back: TPanel
    Height = 246
    object gb_fundo: TGroupBox
      Left = 6
      Top = 4
      Width = 338
      Height = 238
      Caption = ' Op'#231#245'es dos Menus '
      TabOrder = 0
      object sbx_teclas_atalho: TScrollBox
        Left = 2
        Top = 15
        Width = 334
        Height = 221
        Align = alClient
        BorderStyle = bsNone
        TabOrder = 0
        object gb_fechar_datasets: TGroupBox
          Left = 0
          Top = 0
          Width = 334
          Height = 97
          Align = alTop
          Caption = ' Fechar DataSets '
          TabOrder = 0
          object chk_before_compile: TCheckBox
            Left = 10
            Top = 20
            Width = 17
            Height = 17
            TabOrder = 0
          end
          object lbl_before_compile: TLabel
            Left = 30
            Top = 21
            Width = 290
            Height = 26
            Caption = 'Executar automaticamente antes de compilar o projeto'
            WordWrap = True
            OnClick = lbl_before_compileClick
          end
          object lbl_atalho_close_datasets: TLabel
            Left = 10
            Top = 52
            Width = 80
            Height = 13
            Caption = 'Tecla de atalho'
          end
          object hk_close_datasets: THotKey
            Left = 10
            Top = 68
            Width = 150
            Height = 19
            HotKey = 32833
            InvalidKeys = [hcNone, hcShift]
            Modifiers = [hkAlt]
            TabOrder = 1
          end
        end
        object gb_padronizar_nomes: TGroupBox
          Left = 0
          Top = 97
          Width = 334
          Height = 62
          Align = alTop
          Caption = ' Padroniza'#231#227'o de nomenclatura '
          TabOrder = 1
          object lbl_Padronizar_Nom: TLabel
            Left = 10
            Top = 17
            Width = 80
            Height = 13
            Caption = 'Tecla de atalho'
          end
          object hk_Padronizar_Nom: THotKey
            Left = 10
            Top = 33
            Width = 150
            Height = 19
            HotKey = 32833
            InvalidKeys = [hcNone, hcShift]
            Modifiers = [hkAlt]
            TabOrder = 0
          end
        end
        object gb_code_snippet: TGroupBox
          Left = 0
          Top = 159
          Width = 334
          Height = 62
          Align = alTop
          Caption = ' Code Snippets '
          TabOrder = 2
          object lbl_code_snippet: TLabel
            Left = 10
            Top = 17
            Width = 80
            Height = 13
            Caption = 'Tecla de atalho'
          end
          object hk_code_snippet: THotKey
            Left = 10
            Top = 33
            Width = 150
            Height = 19
            HotKey = 32833
            InvalidKeys = [hcNone, hcShift]
            Modifiers = [hkAlt]
            TabOrder = 0
          end
        end
      end
    end
  end
  inherited pnl_down: TPanel
    Top = 246
    inherited bbtn_Ok: TBitBtn
      OnClick = bbtn_OkClick
    end
  end
  object cds_Config: TClientDataSet
    Aggregates = <>
    FileName = 'ZORVIDEx_Config.xml'
    Params = <>
    Left = 304
    Top = 8
    object cds_ConfigST_BEFORE_COMPILE: TIntegerField
      FieldName = 'ST_BEFORE_COMPILE'
    end
    object cds_ConfigNR_ATALHO_CLS_DTS: TIntegerField
      FieldName = 'NR_ATALHO_CLS_DTS'
    end
    object cds_ConfigNR_ATALHO_NOMEN: TIntegerField
      FieldName = 'NR_ATALHO_NOMEN'
    end
    object cds_ConfigNR_ATALHO_CONFIG: TIntegerField
      FieldName = 'NR_ATALHO_CONFIG'
    end
    object cds_ConfigNR_ATALHO_RESOURCE: TIntegerField
      FieldName = 'NR_ATALHO_RESOURCE'
    end
    object cds_ConfigNR_ATALHO_CODE_SNIPPET: TIntegerField
      FieldName = 'NR_ATALHO_CODE_SNIPPET'
    end
  end
end
