object SignalAdminForm: TSignalAdminForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Signal Administrator'
  ClientWidth = 800
  ClientHeight = 520
  Constraints.MinHeight = 380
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
    Height = 520
    Align = alClient
    Caption = 'Signal Administrator'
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
    object filterPanel: TsuiPanel
      Left = 8
      Top = 38
      Width = 784
      Height = 64
      Anchors = [akLeft, akTop, akRight]
      Caption = 'Filter Options'
      ShowButton = False
      TabOrder = 0
      UIStyle = FromThemeFile
      object Label1: TLabel
        Left = 12
        Top = 30
        Width = 70
        Height = 13
        Caption = 'Ticket State'
        Transparent = True
      end
      object stateCB: TsuiComboBox
        Left = 90
        Top = 26
        Width = 180
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Pending Tickets'
          'Live Tickets'
          'Deleted Tickets'
          'Completed Tickets'
          'All Tickets')
        ItemIndex = 4
        TabOrder = 0
        OnChange = stateCBChange
        UIStyle = FromThemeFile
      end
      object Label2: TLabel
        Left = 300
        Top = 30
        Width = 40
        Height = 13
        Caption = 'Period'
        Transparent = True
      end
      object durationCB: TsuiComboBox
        Left = 350
        Top = 26
        Width = 150
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          '1 Day'
          '7 Days'
          '14 Days'
          '1 Month'
          'All Tickets')
        ItemIndex = 0
        TabOrder = 1
        OnChange = stateCBChange
        UIStyle = FromThemeFile
      end
    end
    object suiDBGrid1: TsuiDBGrid
      Left = 8
      Top = 108
      Width = 784
      Height = 354
      Anchors = [akLeft, akTop, akRight, akBottom]
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 1
      UIStyle = FromThemeFile
    end
    object buttonPanel: TPanel
      Left = 8
      Top = 470
      Width = 784
      Height = 42
      Anchors = [akLeft, akRight, akBottom]
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 2
      object addButton: TsuiButton
        Left = 150
        Top = 8
        Width = 110
        Height = 27
        Anchors = [akTop]
        Caption = 'Add Ticket'
        TabOrder = 0
        OnClick = addButtonClick
        UIStyle = FromThemeFile
      end
      object updateButton: TsuiButton
        Left = 270
        Top = 8
        Width = 110
        Height = 27
        Anchors = [akTop]
        Caption = 'UpdateTicket'
        TabOrder = 1
        OnClick = updateButtonClick
        UIStyle = FromThemeFile
      end
      object viewButton: TsuiButton
        Left = 390
        Top = 8
        Width = 110
        Height = 27
        Anchors = [akTop]
        Caption = 'View Ticket'
        TabOrder = 2
        OnClick = viewButtonClick
        UIStyle = FromThemeFile
      end
      object suiButton4: TsuiButton
        Left = 510
        Top = 8
        Width = 110
        Height = 27
        Anchors = [akTop]
        Caption = 'Close'
        Cancel = True
        TabOrder = 3
        OnClick = suiButton4Click
        UIStyle = FromThemeFile
      end
    end
  end
  object signalQuery: TMyQuery
    SQL.Strings = (
      'select t.*, s.name as '#39'strategy_name'#39' from ticket_tbl as t, strategy_tbl as s where t.strategy_id=s.strategy_id')
    FetchAll = True
    OnCalcFields = signalQueryCalcFields
    object signalQuerycalc_author: TStringField
      FieldKind = fkCalculated
      FieldName = 'calc_author'
      Size = 20
      Calculated = True
    end
    object signalQuerycalc_state: TStringField
      FieldKind = fkCalculated
      FieldName = 'calc_state'
      Size = 20
      Calculated = True
    end
    object signalQuerycalc_currency_pair: TStringField
      FieldKind = fkCalculated
      FieldName = 'calc_currency_pair'
      Size = 20
      Calculated = True
    end
    object signalQueryticket_id: TIntegerField
      FieldName = 'ticket_id'
    end
    object signalQueryuser_id: TIntegerField
      FieldName = 'user_id'
    end
    object signalQuerycurrency_pair_id: TIntegerField
      FieldName = 'currency_pair_id'
    end
    object signalQuerystate: TIntegerField
      FieldName = 'state'
    end
    object signalQuerytrade_type: TStringField
      FieldName = 'trade_type'
      Size = 64
    end
    object signalQueryentry_price: TStringField
      FieldName = 'entry_price'
      Size = 64
    end
    object signalQuerytarget_price1: TStringField
      FieldName = 'target_price1'
      Size = 64
    end
    object signalQuerytarget_price2: TStringField
      FieldName = 'target_price2'
      Size = 64
    end
    object signalQuerytarget_price3: TStringField
      FieldName = 'target_price3'
      Size = 64
    end
    object signalQuerystop_loss_price: TStringField
      FieldName = 'stop_loss_price'
      Size = 64
    end
    object signalQueryexpiry_date: TDateTimeField
      FieldName = 'expiry_date'
    end
    object signalQuerycreation_date: TDateTimeField
      FieldName = 'creation_date'
    end
    object signalQuerylast_update: TDateTimeField
      FieldName = 'last_update'
    end
    object signalQuerystrategy_name: TStringField
      FieldName = 'strategy_name'
      Size = 255
    end
  end
  object DataSource1: TDataSource
    DataSet = signalQuery
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'filterPanel'
      'stateCB'
      'durationCB'
      'suiDBGrid1'
      'addButton'
      'updateButton'
      'viewButton'
      'suiButton4')
  end
end
