program Project1;

uses
  Forms,
  UMain in 'UMain.pas' {FrmMain},
  UDM in 'UDM.pas' {DM: TDataModule},
  UBase in 'UBase.pas' {FrmBase},
  UCadastro in 'UCadastro.pas' {FrmCadastro},
  UFrameBusca in 'UFrameBusca.pas' {FrameBusca: TFrame},
  UUtils in 'UUtils.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.Title := 'Cadastro de Clientes';
  Application.CreateForm(TDM, DM);
  Application.CreateForm(TFrmMain, FrmMain);
  Application.CreateForm(TFrmCadastro, FrmCadastro);
  Application.Run;
end.
