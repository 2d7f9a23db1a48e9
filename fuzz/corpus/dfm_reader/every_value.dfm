object Form1: TTestForm
  Tag = 7
  Caption = 'Todos os valores'
  PixelsPerInch = 96
  object Button1: TTestControl
    Caption = 
      'Um texto comprido que passa de sessenta e quatro caracteres e '#233' ' +
      'cortado'
    Left = -16
    Color = clWindow
    Enabled = False
    Kind = tkThird
    Anchors = []
    Ratio = 1.500000000000000000
    Big = 9000000000
    FocusControl = Source1
    Font.Name = 'Courier New'
    Font.Size = 10
    Columns = <
      item
        Title = 'C'#243'digo'
        Width = 40
      end
      item
      end>
    Lines.Strings = (
      'select *'
      '  from T'
      '')
    OnClick = Button1Click
    ExplicitLeft = 8
    Glyph.Data = {
      0A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20212223242526272829
      2A2B}
  end
  object Source1: TTestSource
    Active = True
    Params = <
      item
        Width = 1
      end>
  end
end
