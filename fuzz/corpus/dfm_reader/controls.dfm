object Form1: TComponent
  Tag = 3
  object Panel1: TCustomControl
    Left = 8
    Width = 200
    Hint = 'Dica'#13#10'x'
    Cursor = crHandPoint
    Unknown.Value = [a, b]
    object Child1: TGraphicControl
      Top = $10
    end
  end
  object Timer1: TTimer
  end
  object MainMenu1: TMainMenu
    object Item1: TMenuItem
    end
  end
end
