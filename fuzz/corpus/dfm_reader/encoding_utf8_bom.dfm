object Form1: TForm1
  Left = 192
  Caption = 'Cadastro de peças'
  object Label1: TLabel
    Caption = 'Descrição'
    FocusControl = Edit1
  end
  object Edit1: TEdit
    Text = ''
  end
end
