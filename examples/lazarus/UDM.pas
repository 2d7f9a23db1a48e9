unit UDM;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, DB, SQLDB, SQLite3Conn, Dbf;

type
  TDM = class(TDataModule)
    SQLite3Connection1: TSQLite3Connection;
    SQLTransaction1: TSQLTransaction;
    SQLQuery1: TSQLQuery;
    SQLQuery1ID: TLongintField;
    SQLQuery1NOME: TStringField;
    SQLQuery1CPF: TStringField;
    DataSource1: TDataSource;
    Dbf1: TDbf;
    DataSource2: TDataSource;
    procedure DataModuleCreate(Sender: TObject);
    procedure SQLQuery1AfterPost(DataSet: TDataSet);
  public
    procedure AbreClientes;
  end;

var
  DM: TDM;

implementation

{$R *.lfm}

procedure TDM.DataModuleCreate(Sender: TObject);
begin
  SQLite3Connection1.DatabaseName := ExtractFilePath(ParamStr(0)) + 'clientes.db';
  Dbf1.FilePath := ExtractFilePath(ParamStr(0));
end;

procedure TDM.SQLQuery1AfterPost(DataSet: TDataSet);
begin
  SQLQuery1.ApplyUpdates;
  SQLTransaction1.CommitRetaining;
end;

procedure TDM.AbreClientes;
begin
  if not SQLTransaction1.Active then
    SQLTransaction1.StartTransaction;
  SQLQuery1.Open;
  Dbf1.Open;
end;

end.
