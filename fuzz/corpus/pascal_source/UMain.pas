unit UMain;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls, Buttons, ExtCtrls, Mask, DBCtrls, Grids, DBGrids, UFrameBusca;

type
  TFrmMain = class(TForm)
    pnlTopo: TPanel;
    Label1: TLabel;
    Label2: TLabel;
    Label3: TLabel;
    Edit1: TEdit;
    Edit2: TEdit;
    Button1: TButton;
    btnSair: TBitBtn;
    DBEdit1: TDBEdit;
    DBEdit2: TDBEdit;
    DBText1: TDBText;
    DBLookupComboBox1: TDBLookupComboBox;
    DBGrid1: TDBGrid;
    DBNavigator1: TDBNavigator;
    lblNome: TLabel;
    FrameBusca1: TFrameBusca;
    procedure Button1Click(Sender: TObject);
    procedure Edit1Change(Sender: TObject);
    procedure btnSairClick(Sender: TObject);
    procedure FormCreate(Sender: TObject);
  private
    { Private declarations }
    FContador: Integer;
  public
    { Public declarations }
  end;

var
  FrmMain: TFrmMain;

implementation

uses UDM, UCadastro, UUtils;

{$R *.dfm}

procedure TFrmMain.FormCreate(Sender: TObject);
begin
  FContador := 0;
end;

procedure TFrmMain.Button1Click(Sender: TObject);
begin
  Inc(FContador);
  Edit2.Text := FormataCPF(Edit1.Text);
  FrmCadastro.ShowModal;
end;

procedure TFrmMain.Edit1Change(Sender: TObject);
begin
  Button1.Enabled := Edit1.Text <> '';
end;

procedure TFrmMain.btnSairClick(Sender: TObject);
begin
  Close;
end;

end.
