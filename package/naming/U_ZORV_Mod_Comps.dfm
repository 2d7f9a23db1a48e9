inherited F_ZORV_Mod_Comps: TF_ZORV_Mod_Comps
  Caption = 'Resumo das modifica'#231#245'es'
  PixelsPerInch = 96
  TextHeight = 13
  inherited pnl_Back: TPanel
    Height = 249
    object VLE_Modf: TValueListEditor
      Left = 1
      Top = 1
      Width = 348
      Height = 247
      Align = alTop
      KeyOptions = [keyDelete, keyUnique]
      TabOrder = 0
      TitleCaptions.Strings = (
        'Nome atual'
        'Nome sugerido')
      OnSelectCell = VLE_ModfSelectCell
    end
  end
end
