object Form1: TForm1
  Left = 192
  Caption = 'Cadastro de pe√ßas'
  object Label1: TLabel
    Caption = 'Descri√ß√£o'
    ∫êcusControl = Edit1
  end
  object Edit1: TEdit
    Text = ''
  end
end
