unit UFrameBusca;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls;

type
  TFrameBusca = class(TFrame)
    lblBusca: TLabel;
    edtBusca: TEdit;
    btnBuscar: TButton;
    procedure btnBuscarClick(Sender: TObject);
  private
    { Private declarations }
  public
    { Public declarations }
  end;

implementation

{$R *.dfm}

procedure TFrameBusca.btnBuscarClick(Sender: TObject);
begin
  edtBusca.SelectAll;
end;

end.
