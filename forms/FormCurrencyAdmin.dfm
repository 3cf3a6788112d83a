object CurrencyAdminForm: TCurrencyAdminForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Currency Administration'
  ClientWidth = 844
  ClientHeight = 425
  Constraints.MinHeight = 320
  Constraints.MinWidth = 620
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 844
    Height = 425
    Align = alClient
    Caption = 'Currency Administration'
    UIStyle = FromThemeFile
    object suiDBGrid1: TsuiDBGrid
      Left = 0
      Top = 0
      Width = 844
      Height = 380
      Align = alClient
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      TabOrder = 0
      UIStyle = FromThemeFile
      Columns = <
          item
            FieldName = 'name'
            Title.Caption = 'Currency Pair'
            Width = 110
          end
          item
            FieldName = 'calc_active'
            Title.Caption = 'Status'
            Width = 70
          end
          item
            FieldName = 'cost'
            Title.Caption = 'Cost'
            Width = 60
          end
          item
            FieldName = 'average_winning_signals_pcm'
            Title.Caption = 'AVG PCM Winnig Signals'
            Width = 130
          end
          item
            FieldName = 'average_losing_signals_pcm'
            Title.Caption = 'AVG PCM Lossing Signals'
            Width = 130
          end
          item
            FieldName = 'average_pips_pcm'
            Title.Caption = 'AVG PCM Pips'
            Width = 90
          end
          item
            FieldName = 'average_max_drawdown_pcm'
            Title.Caption = 'AVG Drawdown'
            Width = 90
          end
          item
            FieldName = 'creation_date'
            Title.Caption = 'Creation Date'
            Width = 120
          end>
    end
    object buttonPanel: TPanel
      Left = 0
      Top = 380
      Width = 844
      Height = 45
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 1
      object suiButton2: TsuiButton
        Left = 12
        Top = 9
        Width = 88
        Height = 27
        Caption = 'Add'
        TabOrder = 0
        OnClick = suiButton2Click
        UIStyle = FromThemeFile
      end
      object suiButton3: TsuiButton
        Left = 108
        Top = 9
        Width = 88
        Height = 27
        Caption = 'Edit'
        TabOrder = 1
        OnClick = suiButton3Click
        UIStyle = FromThemeFile
      end
      object suiButton4: TsuiButton
        Left = 204
        Top = 9
        Width = 88
        Height = 27
        Caption = 'View'
        TabOrder = 2
        OnClick = suiButton4Click
        UIStyle = FromThemeFile
      end
      object suiButton5: TsuiButton
        Left = 300
        Top = 9
        Width = 88
        Height = 27
        Caption = 'Disable'
        TabOrder = 3
        OnClick = suiButton5Click
        UIStyle = FromThemeFile
      end
      object suiButton6: TsuiButton
        Left = 396
        Top = 9
        Width = 88
        Height = 27
        Caption = 'Enable'
        TabOrder = 4
        OnClick = suiButton6Click
        UIStyle = FromThemeFile
      end
      object suiButton7: TsuiButton
        Left = 492
        Top = 9
        Width = 88
        Height = 27
        Caption = 'Close'
        Cancel = True
        TabOrder = 5
        OnClick = suiButton7Click
        UIStyle = FromThemeFile
      end
    end
  end
  object DataSource1: TDataSource
  end
end
