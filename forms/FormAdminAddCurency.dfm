object AdminAddCurrencyForm: TAdminAddCurrencyForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Add Currency Pair'
  ClientWidth = 319
  ClientHeight = 542
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  OnClose = FormClose
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 319
    Height = 542
    Align = alClient
    Caption = 'Add Currency Pair'
    UIStyle = FromThemeFile
    object dataPanel: TsuiImagePanel
      Left = 0
      Top = 29
      Width = 319
      Height = 497
      TabOrder = 0
      object currencyLabel: TLabel
        Left = 12
        Top = 16
        Width = 150
        Height = 13
        Caption = 'Currency Pair'
        Transparent = True
      end
      object currencyEdit: TsuiEdit
        Left = 160
        Top = 12
        Width = 140
        Height = 21
        TabOrder = 0
        MaxLength = 255
        UIStyle = FromThemeFile
      end
      object statusLabel: TLabel
        Left = 12
        Top = 46
        Width = 150
        Height = 13
        Caption = 'Status'
        Transparent = True
      end
      object statusCB: TsuiComboBox
        Left = 160
        Top = 42
        Width = 120
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Disabled'
          'Enabled')
        ItemIndex = 1
        TabOrder = 1
        UIStyle = FromThemeFile
      end
      object costLabel: TLabel
        Left = 12
        Top = 76
        Width = 150
        Height = 13
        Caption = 'Cost'
        Transparent = True
      end
      object costEdit: TsuiNumberEdit
        Left = 160
        Top = 72
        Width = 100
        Height = 21
        Mask = '0.00'
        AutoSelectSigns = 0
        TabOrder = 2
        UIStyle = FromThemeFile
      end
      object precisionLabel: TLabel
        Left = 12
        Top = 106
        Width = 150
        Height = 13
        Caption = 'Precision'
        Transparent = True
      end
      object precisionCB: TsuiComboBox
        Left = 160
        Top = 102
        Width = 120
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          '1'
          '2'
          '3'
          '4'
          '5'
          '6')
        ItemIndex = 1
        TabOrder = 3
        UIStyle = FromThemeFile
      end
      object suiPanel1: TsuiPanel
        Left = 6
        Top = 136
        Width = 300
        Height = 150
        Caption = 'Statistics'
        TabOrder = 4
        UIStyle = FromThemeFile
        object statLabel1: TLabel
          Left = 12
          Top = 30
          Width = 150
          Height = 13
          Caption = 'Average Winning Signals PCM'
          Transparent = True
        end
        object avgWinningSignalsEdit: TsuiNumberEdit
          Left = 180
          Top = 26
          Width = 100
          Height = 21
          Mask = '0.00'
          AutoSelectSigns = 0
          TabOrder = 0
          UIStyle = FromThemeFile
        end
        object statLabel2: TLabel
          Left = 12
          Top = 60
          Width = 150
          Height = 13
          Caption = 'Average Losing Signals PCM'
          Transparent = True
        end
        object avgLosingSignalsEdit: TsuiNumberEdit
          Left = 180
          Top = 56
          Width = 100
          Height = 21
          Mask = '0.00'
          AutoSelectSigns = 0
          TabOrder = 1
          UIStyle = FromThemeFile
        end
        object statLabel3: TLabel
          Left = 12
          Top = 90
          Width = 150
          Height = 13
          Caption = 'Average Pips PCM'
          Transparent = True
        end
        object avgPipsEdit: TsuiNumberEdit
          Left = 180
          Top = 86
          Width = 100
          Height = 21
          Mask = '0.00'
          AutoSelectSigns = 0
          TabOrder = 2
          UIStyle = FromThemeFile
        end
        object statLabel4: TLabel
          Left = 12
          Top = 120
          Width = 150
          Height = 13
          Caption = 'Average Drawdown PCM'
          Transparent = True
        end
        object avgDrawdownEdit: TsuiNumberEdit
          Left = 180
          Top = 116
          Width = 100
          Height = 21
          Mask = '0.00'
          AutoSelectSigns = 0
          TabOrder = 3
          UIStyle = FromThemeFile
        end
      end
      object suiPanel2: TsuiPanel
        Left = 6
        Top = 294
        Width = 300
        Height = 120
        Caption = 'Default Target Price'
        TabOrder = 5
        UIStyle = FromThemeFile
        object tpLabel1: TLabel
          Left = 12
          Top = 30
          Width = 150
          Height = 13
          Caption = 'Target Price 1 (Pips)'
          Transparent = True
        end
        object tp1Edit: TsuiNumberEdit
          Left = 180
          Top = 26
          Width = 100
          Height = 21
          Mask = '0'
          AutoSelectSigns = 0
          TabOrder = 0
          UIStyle = FromThemeFile
        end
        object tpLabel2: TLabel
          Left = 12
          Top = 60
          Width = 150
          Height = 13
          Caption = 'Target Price 2 (Pips)'
          Transparent = True
        end
        object tp2Edit: TsuiNumberEdit
          Left = 180
          Top = 56
          Width = 100
          Height = 21
          Mask = '0'
          AutoSelectSigns = 0
          TabOrder = 1
          UIStyle = FromThemeFile
        end
        object tpLabel3: TLabel
          Left = 12
          Top = 90
          Width = 150
          Height = 13
          Caption = 'Target Price 3 (Pips)'
          Transparent = True
        end
        object tp3Edit: TsuiNumberEdit
          Left = 180
          Top = 86
          Width = 100
          Height = 21
          Mask = '0'
          AutoSelectSigns = 0
          TabOrder = 2
          UIStyle = FromThemeFile
        end
      end
    end
    object buttonPanel: TPanel
      Left = 0
      Top = 497
      Width = 319
      Height = 45
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 1
      object okButton: TsuiButton
        Left = 60
        Top = 8
        Width = 88
        Height = 27
        Caption = 'Add'
        Default = True
        TabOrder = 0
        OnClick = okButtonClick
        UIStyle = FromThemeFile
      end
      object closeButton: TsuiButton
        Left = 115
        Top = 8
        Width = 88
        Height = 27
        Caption = 'Close'
        Cancel = True
        TabOrder = 1
        OnClick = closeButtonClick
        UIStyle = FromThemeFile
      end
      object cancelButton: TsuiButton
        Left = 160
        Top = 8
        Width = 88
        Height = 27
        Caption = 'Cancel'
        Cancel = True
        TabOrder = 2
        OnClick = cancelButtonClick
        UIStyle = FromThemeFile
      end
    end
  end
end
