unit UUtils;

{ Small helpers shared by the forms of the project. }

interface

function FormataCPF(const Valor: string): string;
function SoNumeros(const Valor: string): string;

implementation

uses
  SysUtils;

function SoNumeros(const Valor: string): string;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(Valor) do
    if Valor[I] in ['0'..'9'] then
      Result := Result + Valor[I];
end;

function FormataCPF(const Valor: string): string;
var
  S: string;
begin
  S := SoNumeros(Valor);
  if Length(S) <> 11 then
    Result := Valor
  else
    Result := Copy(S, 1, 3) + '.' + Copy(S, 4, 3) + '.' + Copy(S, 7, 3) + '-' + Copy(S, 10, 2);
end;

end.
