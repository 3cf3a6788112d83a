object StrategyAdminForm: TStrategyAdminForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Strategy Administration'
  ClientWidth = 800
  ClientHeight = 500
  Constraints.MinHeight = 340
  Constraints.MinWidth = 660
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 800
    Height = 500
    Align = alClient
    Caption = 'Strategy Administration'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end
      item
        ButtonType = suiMax
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object suiDBGrid1: TsuiDBGrid
      Left = 8
      Top = 38
      Width = 784
      Height = 404
      Anchors = [akLeft, akTop, akRight, akBottom]
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object suiButton2: TsuiButton
      Left = 100
      Top = 456
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Add'
      TabOrder = 1
      OnClick = suiButton2Click
      UIStyle = FromThemeFile
    end
    object suiButton3: TsuiButton
      Left = 202
      Top = 456
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Edit'
      TabOrder = 2
      OnClick = suiButton3Click
      UIStyle = FromThemeFile
    end
    object suiButton4: TsuiButton
      Left = 304
      Top = 456
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'View'
      TabOrder = 3
      OnClick = suiButton4Click
      UIStyle = FromThemeFile
    end
    object suiButton5: TsuiButton
      Left = 406
      Top = 456
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Disable'
      TabOrder = 4
      OnClick = suiButton5Click
      UIStyle = FromThemeFile
    end
    object suiButton6: TsuiButton
      Left = 508
      Top = 456
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Enable'
      TabOrder = 5
      OnClick = suiButton6Click
      UIStyle = FromThemeFile
    end
    object suiButton7: TsuiButton
      Left = 610
      Top = 456
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Close'
      Cancel = True
      TabOrder = 6
      OnClick = suiButton7Click
      UIStyle = FromThemeFile
    end
  end
  object strategyQuery: TMyQuery
    SQL.Strings = (
      'select * from strategy_tbl order by status desc')
    FetchAll = True
    OnCalcFields = strategyQueryCalcFields
    object strategyQuerystrategy_id: TIntegerField
      FieldName = 'strategy_id'
    end
    object strategyQueryname: TStringField
      FieldName = 'name'
      Size = 255
    end
    object strategyQuerydescription: TMemoField
      FieldName = 'description'
      BlobType = ftMemo
    end
    object strategyQuerystatus: TIntegerField
      FieldName = 'status'
    end
    object strategyQuerytype: TIntegerField
      FieldName = 'type'
    end
    object strategyQuerycreator_user_id: TIntegerField
      FieldName = 'creator_user_id'
    end
    object strategyQuerycreation_date: TDateTimeField
      FieldName = 'creation_date'
    end
    object strategyQuerycalc_type: TStringField
      FieldKind = fkCalculated
      FieldName = 'calc_type'
      Size = 32
      Calculated = True
    end
    object strategyQueryisBeta: TIntegerField
      FieldName = 'isBeta'
    end
    object strategyQuerymt4_enabled: TIntegerField
      FieldName = 'mt4_enabled'
    end
    object strategyQueryisAutomated: TIntegerField
      FieldName = 'isAutomated'
    end
    object strategyQuerydatafeed_file: TStringField
      FieldName = 'datafeed_file'
      Size = 255
    end
  end
  object DataSource1: TDataSource
    DataSet = strategyQuery
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'suiDBGrid1'
      'suiButton2'
      'suiButton3'
      'suiButton4'
      'suiButton5'
      'suiButton6'
      'suiButton7')
  end
end
