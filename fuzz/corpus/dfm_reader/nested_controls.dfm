object Main: TTestForm
  object Panel1: TTestControl
    object Panel2: TTestControl
      object Edit1: TTestControl
        Caption = 'deep'
      end
    end
    object Edit2: TTestControl
      FocusControl = Edit1
    end
  end
  object Label1: TTestControl
    FocusControl = Main
  end
end
