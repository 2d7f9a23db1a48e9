unit URelatorio;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, UPrincipal;

procedure ImprimeCliente(F: TForm1);
function ResumoDoCliente: string;

implementation

procedure ImprimeCliente(F: TForm1);
var
  Linha: string;
begin
  Linha := F.Edit1.Text + ' - ' + F.DBEdit1.Text;
  F.Label2.Caption := Linha;
end;

function ResumoDoCliente: string;
var
  Tela: TForm1;
begin
  Tela := Form1;
  Result := Form1.Edit1.Text + ': ' + Tela.DBEdit2.Text + ' (' + Form1.FrameBusca1.Edit1.Text + ')';
end;

end.
