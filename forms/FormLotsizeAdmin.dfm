object LotsizeAdminForm: TLotsizeAdminForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Lotsize Administrator'
  ClientWidth = 720
  ClientHeight = 420
  Constraints.MinHeight = 320
  Constraints.MinWidth = 520
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 720
    Height = 420
    Align = alClient
    Caption = 'Lotsize Administrator'
    UIStyle = FromThemeFile
    object DBGRID: TsuiDBGrid
      Left = 0
      Top = 0
      Width = 720
      Height = 375
      Align = alClient
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      TabOrder = 0
      UIStyle = FromThemeFile
      Columns = <
        item
          FieldName = 'Currency_symbol'
          Title.Caption = 'Currency Symbol'
          Width = 100
        end
        item
          FieldName = 'Currency_name'
          Title.Caption = 'Currency Name'
          Width = 160
        end
        item
          FieldName = 'Lotsize'
          Title.Caption = 'Lotsize'
          Width = 80
        end
        item
          FieldName = 'euro_exchange_rate'
          Title.Caption = 'Exchange Rate (Euro)'
          Width = 130
        end
        item
          FieldName = 'calc_lot_value'
          Title.Caption = 'Lot Value (Euro)'
          Width = 110
        end
        item
          FieldName = 'calc_last_update'
          Title.Caption = 'Last Updated'
          Width = 100
        end>
    end
    object buttonPanel: TPanel
      Left = 0
      Top = 375
      Width = 720
      Height = 45
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 1
      object refreshButton: TsuiButton
        Left = 12
        Top = 9
        Width = 110
        Height = 27
        Caption = 'Refresh Rates'
        TabOrder = 0
        OnClick = refreshButtonClick
        UIStyle = FromThemeFile
      end
      object configureButton: TsuiButton
        Left = 132
        Top = 9
        Width = 110
        Height = 27
        Caption = 'Configure'
        TabOrder = 1
        OnClick = configureButtonClick
        UIStyle = FromThemeFile
      end
      object configureAllButton: TsuiButton
        Left = 252
        Top = 9
        Width = 110
        Height = 27
        Caption = 'Configure All'
        TabOrder = 2
        OnClick = configureAllButtonClick
        UIStyle = FromThemeFile
      end
      object closeButton: TsuiButton
        Left = 598
        Top = 9
        Width = 110
        Height = 27
        Anchors = [akTop, akRight]
        Caption = 'Close'
        Cancel = True
        TabOrder = 3
        OnClick = closeButtonClick
        UIStyle = FromThemeFile
      end
    end
  end
  object browser: TCppWebBrowser
    Left = -2000
    Top = -2000
    Width = 300
    Height = 150
    TabStop = False
    OnDocumentComplete = browserDocumentComplete
  end
  object DataSource1: TDataSource
  end
end
