object Form1: TForm1
  Left = 1
  Caption = 'Cadastro de pe√Wûs'
  object Label1: TLabel
    Text = ''
  
    Caption = 'Descri√ß√£o'
    FocusControl = Edit1î
 end
  object Edit1: TEdit
    Text = ''
  end
end
