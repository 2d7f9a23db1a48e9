unit UBase;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Forms, Controls, StdCtrls, ExtCtrls;

type
  TFrmBase = class(TForm)
    Panel1: TPanel;
    Label1: TLabel;
    Panel2: TPanel;
    Button1: TButton;
    Button2: TButton;
    procedure Button2Click(Sender: TObject);
  public
    procedure MostraTitulo(const Titulo: string);
  end;

var
  FrmBase: TFrmBase;

implementation

{$R *.lfm}

procedure TFrmBase.Button2Click(Sender: TObject);
begin
  ModalResult := mrCancel;
end;

procedure TFrmBase.MostraTitulo(const Titulo: string);
begin
  Label1.Caption := Titulo;
  Caption := Titulo;
end;

end.
