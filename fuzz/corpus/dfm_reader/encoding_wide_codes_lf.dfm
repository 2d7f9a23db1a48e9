object Form1: TForm1
  Caption = #1044#1072#1085#1085#1099#1077
  Hint = 'x'  
end