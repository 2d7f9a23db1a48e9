object Form1: TForm1
  Left = 192
  Caption = 'Cadastro de pe'#231'as'
  object Label1: TLabel
    Caption = 'Descri'#231#227'o'
    FocusControl = Edit1
  end
  object Edit1: TEdit
    Text = ''
  end
end
