unit UCadastro;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Forms, Controls, StdCtrls, ExtCtrls, DBCtrls, UBase, UPrincipal;

type
  TFrmCadastro = class(TFrmBase)
    Label2: TLabel;
    Edit1: TEdit;
    DBCheckBox1: TDBCheckBox;
    DBMemo1: TDBMemo;
    procedure Edit1Exit(Sender: TObject);
    procedure FormShow(Sender: TObject);
  private
    FPrincipal: TForm1;
  public
    property Principal: TForm1 read FPrincipal write FPrincipal;
  end;

var
  FrmCadastro: TFrmCadastro;

implementation

uses UDM;

{$R *.lfm}

procedure TFrmCadastro.Edit1Exit(Sender: TObject);
begin
  Edit1.Text := Trim(Edit1.Text);
end;

procedure TFrmCadastro.FormShow(Sender: TObject);
begin
  MostraTitulo('Cadastro');
  Panel2.Visible := True;
  if Assigned(FPrincipal) then
    Edit1.Text := FPrincipal.Edit1.Text;
  DBMemo1.DataSource := DM.DataSource1;
  if Owner is TForm1 then
    TForm1(Owner).Label1.Caption := 'Cadastro aberto';
end;

end.
