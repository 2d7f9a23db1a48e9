unit UDM;

interface

uses
  SysUtils, Classes, DB, DBClient, DBTables, ADODB, FireDAC.Comp.Client;

type
  TDM = class(TDataModule)
    cdsClientes: TClientDataSet;
    cdsClientesID: TIntegerField;
    cdsClientesNOME: TStringField;
    cdsClientesCPF: TStringField;
    cdsClientesCIDADE: TStringField;
    cdsClientesID_CIDADE: TIntegerField;
    dsClientes: TDataSource;
    cdsCidades: TClientDataSet;
    dsCidades: TDataSource;
    Database1: TDatabase;
    tblPedidos: TTable;
    qryProdutos: TQuery;
    ADOConnection1: TADOConnection;
    ADOQuery1: TADOQuery;
    FDConnection1: TFDConnection;
    FDQuery1: TFDQuery;
    procedure cdsClientesAfterPost(DataSet: TDataSet);
    procedure DataModuleCreate(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

var
  DM: TDM;

implementation

{$R *.dfm}

procedure TDM.DataModuleCreate(Sender: TObject);
begin
  cdsClientes.Open;
end;

procedure TDM.cdsClientesAfterPost(DataSet: TDataSet);
begin
  cdsClientes.ApplyUpdates(0);
end;

end.
