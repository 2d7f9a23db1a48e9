unit UFrameBusca;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Forms, Controls, StdCtrls;

type
  TFrameBusca = class(TFrame)
    Label1: TLabel;
    Edit1: TEdit;
    Button1: TButton;
    procedure Button1Click(Sender: TObject);
  public
    function Texto: string;
  end;

implementation

{$R *.lfm}

procedure TFrameBusca.Button1Click(Sender: TObject);
begin
  Edit1.SelectAll;
end;

function TFrameBusca.Texto: string;
begin
  Result := Trim(Edit1.Text);
end;

end.
