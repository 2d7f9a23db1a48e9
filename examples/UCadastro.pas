unit UCadastro;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, ExtCtrls, Mask, DBCtrls, UBase;

type
  TFrmCadastro = class(TFrmBase)
    lblCidade: TLabel;
    edtCidade: TEdit;
    DBCheckBox1: TDBCheckBox;
    DBMemo1: TDBMemo;
    procedure edtCidadeExit(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  FrmCadastro: TFrmCadastro;

implementation

uses UDM;

{$R *.dfm}

procedure TFrmCadastro.edtCidadeExit(Sender: TObject);
begin
  edtCidade.Text := Trim(edtCidade.Text);
end;

end.
