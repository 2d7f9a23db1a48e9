program P;
uses
  Unit1 in 'Unit1.pas' {Form1},
  U2 in '..\\forms\\uform.pas';
begin end.
