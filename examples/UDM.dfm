object DM: TDM
  OldCreateOrder = False
  OnCreate = DataModuleCreate
  Left = 285
  Top = 161
  Height = 360
  Width = 452
  object cdsClientes: TClientDataSet
    Active = True
    Aggregates = <>
    FileName = 'clientes.xml'
    Params = <>
    AfterPost = cdsClientesAfterPost
    Left = 40
    Top = 16
    object cdsClientesID: TIntegerField
      FieldName = 'ID'
    end
    object cdsClientesNOME: TStringField
      DisplayLabel = 'Nome do cliente'
      FieldName = 'NOME'
      Size = 60
    end
    object cdsClientesCPF: TStringField
      FieldName = 'CPF'
      EditMask = '000.000.000-00;0;_'
      Size = 11
    end
    object cdsClientesCIDADE: TStringField
      FieldName = 'CIDADE'
      Size = 40
    end
    object cdsClientesID_CIDADE: TIntegerField
      FieldName = 'ID_CIDADE'
    end
  end
  object dsClientes: TDataSource
    DataSet = cdsClientes
    Left = 120
    Top = 16
  end
  object cdsCidades: TClientDataSet
    Aggregates = <>
    FileName = 'cidades.xml'
    Params = <>
    Left = 40
    Top = 72
  end
  object dsCidades: TDataSource
    DataSet = cdsCidades
    Left = 120
    Top = 72
  end
  object Database1: TDatabase
    AliasName = 'DBDEMOS'
    Connected = True
    DatabaseName = 'Vendas'
    LoginPrompt = False
    SessionName = 'Default'
    Left = 216
    Top = 16
  end
  object tblPedidos: TTable
    Active = True
    DatabaseName = 'Vendas'
    TableName = 'orders.db'
    Left = 216
    Top = 72
  end
  object qryProdutos: TQuery
    Active = True
    DatabaseName = 'Vendas'
    SQL.Strings = (
      'select PartNo, Description, ListPrice'
      '  from parts'
      ' where ListPrice > 0'
      ' order by Description')
    Left = 216
    Top = 128
  end
  object ADOConnection1: TADOConnection
    Connected = True
    ConnectionString = 
      'Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\Dados\Vendas.mdb;Pe' +
      'rsist Security Info=False'
    LoginPrompt = False
    Provider = 'Microsoft.Jet.OLEDB.4.0'
    Left = 320
    Top = 16
  end
  object ADOQuery1: TADOQuery
    Active = True
    Connection = ADOConnection1
    CursorType = ctStatic
    Parameters = <>
    SQL.Strings = (
      'select * from Regi'#245'es')
    Left = 320
    Top = 72
  end
  object FDConnection1: TFDConnection
    Params.Strings = (
      'Database=C:\Dados\VENDAS.FDB'
      'User_Name=sysdba'
      'DriverID=FB')
    Connected = True
    LoginPrompt = False
    Left = 320
    Top = 128
  end
  object FDQuery1: TFDQuery
    Active = True
    Connection = FDConnection1
    SQL.Strings = (
      'select * from CLIENTES'
      ' where SITUAÇÃO = '#39'A'#39)
    Left = 320
    Top = 184
  end
end
