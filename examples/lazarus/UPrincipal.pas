unit UPrincipal;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Forms, Controls, StdCtrls, ExtCtrls, DBCtrls, DBGrids, UFrameBusca;

type
  TForm1 = class(TForm)
    Panel1: TPanel;
    Label1: TLabel;
    Edit1: TEdit;
    Button1: TButton;
    Label2: TLabel;
    DBEdit1: TDBEdit;
    DBEdit2: TDBEdit;
    DBGrid1: TDBGrid;
    DBNavigator1: TDBNavigator;
    FrameBusca1: TFrameBusca;
    procedure Button1Click(Sender: TObject);
    procedure Edit1Change(Sender: TObject);
    procedure FormCreate(Sender: TObject);
  private
    FContador: Integer;
  end;

var
  Form1: TForm1;

implementation

uses UDM, UCadastro, URelatorio;

{$R *.lfm}

procedure TForm1.FormCreate(Sender: TObject);
begin
  FContador := 0;
  DM.AbreClientes;
end;

procedure TForm1.Button1Click(Sender: TObject);
begin
  Inc(FContador);
  Edit1.Text := FrameBusca1.Texto;
  if FrameBusca1.Edit1.Text = '' then
    Self.Edit1.SetFocus;
  FrmCadastro.Principal := Self;
  FrmCadastro.ShowModal;
  ImprimeCliente(Self);
end;

procedure TForm1.Edit1Change(Sender: TObject);
begin
  Button1.Enabled := Edit1.Text <> '';
end;

end.
