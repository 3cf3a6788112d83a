object AddTicketForm: TAddTicketForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Add Ticket'
  ClientWidth = 600
  ClientHeight = 562
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 600
    Height = 562
    Align = alClient
    Caption = 'Add Ticket'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object mainForm: TsuiImagePanel
      Left = 8
      Top = 38
      Width = 584
      Height = 448
      TabOrder = 0
      object Label1: TLabel
        Left = 16
        Top = 12
        Width = 100
        Height = 13
        Caption = 'Strategy'
        Transparent = True
      end
      object strategyCB: TsuiComboBox
        Left = 120
        Top = 8
        Width = 220
        Height = 21
        Style = csDropDownList
        TabOrder = 0
        OnChange = stateCBChange
        UIStyle = FromThemeFile
      end
      object Label2: TLabel
        Left = 16
        Top = 40
        Width = 100
        Height = 13
        Caption = 'Currency Pair'
        Transparent = True
      end
      object currencyCB: TsuiComboBox
        Left = 120
        Top = 36
        Width = 220
        Height = 21
        Style = csDropDownList
        TabOrder = 2
        OnChange = currencyCBChange
        UIStyle = FromThemeFile
      end
      object Label3: TLabel
        Left = 16
        Top = 68
        Width = 100
        Height = 13
        Caption = 'Ticket State'
        Transparent = True
      end
      object stateCB: TsuiComboBox
        Left = 120
        Top = 64
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
        'Pending'
        'Live')
        TabOrder = 3
        OnChange = stateCBChange
        UIStyle = FromThemeFile
      end
      object Label4: TLabel
        Left = 16
        Top = 96
        Width = 100
        Height = 13
        Caption = 'Trade Type'
        Transparent = True
      end
      object typeCB: TsuiComboBox
        Left = 120
        Top = 92
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
        'BUY MARKET ORDER'
        'SELL MARKET ORDER'
        'BUY LIMIT ORDER'
        'SELL LIMIT ORDER'
        'BUY STOP ORDER'
        'SELL STOP ORDER')
        TabOrder = 4
        OnChange = typeCBChange
        UIStyle = FromThemeFile
      end
      object Label5: TLabel
        Left = 360
        Top = 12
        Width = 100
        Height = 13
        Caption = 'Order Meaning'
        Transparent = True
      end
      object orderMemo: TsuiMemo
        Left = 360
        Top = 28
        Width = 208
        Height = 106
        ReadOnly = True
        TabStop = False
        TabOrder = 1
        UIStyle = FromThemeFile
      end
      object Label6: TLabel
        Left = 16
        Top = 128
        Width = 100
        Height = 13
        Caption = 'Entry Price'
        Transparent = True
      end
      object entryEdit: TsuiNumberEdit
        Left = 120
        Top = 124
        Width = 100
        Height = 21
        TabOrder = 5
        Mask = '0.0000'
        AutoSelectSigns = 0
        OnExit = entryEditExit
        UIStyle = FromThemeFile
      end
      object Label7: TLabel
        Left = 230
        Top = 128
        Width = 100
        Height = 13
        Caption = 'Pips'
        Transparent = True
      end
      object Label18: TLabel
        Left = 16
        Top = 156
        Width = 100
        Height = 13
        Caption = 'Target Price 1'
        Transparent = True
      end
      object targetEdit: TsuiNumberEdit
        Left = 120
        Top = 152
        Width = 100
        Height = 21
        TabOrder = 6
        Mask = '0.0000'
        AutoSelectSigns = 0
        OnExit = targetEditExit
        UIStyle = FromThemeFile
      end
      object targetPipsEdit: TsuiSpinEdit
        Left = 230
        Top = 152
        Width = 70
        Height = 21
        TabOrder = 7
        MaxValue = 2147483647
        OnChange = targetPipsEditChange
        UIStyle = FromThemeFile
      end
      object tp1CB: TsuiCheckBox
        Left = 310
        Top = 154
        Width = 80
        Height = 17
        Caption = 'Active'
        TabOrder = 8
        Checked = True
        Enabled = False
        UIStyle = FromThemeFile
      end
      object Label19: TLabel
        Left = 16
        Top = 184
        Width = 100
        Height = 13
        Caption = 'Target Price 2'
        Transparent = True
      end
      object target2Edit: TsuiNumberEdit
        Left = 120
        Top = 180
        Width = 100
        Height = 21
        TabOrder = 9
        Mask = '0.0000'
        AutoSelectSigns = 0
        OnExit = target2EditExit
        UIStyle = FromThemeFile
      end
      object target2PipsEdit: TsuiSpinEdit
        Left = 230
        Top = 180
        Width = 70
        Height = 21
        TabOrder = 10
        MaxValue = 2147483647
        OnChange = target2PipsEditChange
        UIStyle = FromThemeFile
      end
      object tp2CB: TsuiCheckBox
        Left = 310
        Top = 182
        Width = 80
        Height = 17
        Caption = 'Active'
        TabOrder = 11
        UIStyle = FromThemeFile
      end
      object Label20: TLabel
        Left = 16
        Top = 212
        Width = 100
        Height = 13
        Caption = 'Target Price 3'
        Transparent = True
      end
      object target3Edit: TsuiNumberEdit
        Left = 120
        Top = 208
        Width = 100
        Height = 21
        TabOrder = 12
        Mask = '0.0000'
        AutoSelectSigns = 0
        OnExit = target3EditExit
        UIStyle = FromThemeFile
      end
      object target3PipsEdit: TsuiSpinEdit
        Left = 230
        Top = 208
        Width = 70
        Height = 21
        TabOrder = 13
        MaxValue = 2147483647
        OnChange = target3PipsEditChange
        UIStyle = FromThemeFile
      end
      object tp3CB: TsuiCheckBox
        Left = 310
        Top = 210
        Width = 80
        Height = 17
        Caption = 'Active'
        TabOrder = 14
        UIStyle = FromThemeFile
      end
      object Label8: TLabel
        Left = 16
        Top = 240
        Width = 100
        Height = 13
        Caption = 'Stop Loss'
        Transparent = True
      end
      object slEdit: TsuiNumberEdit
        Left = 120
        Top = 236
        Width = 100
        Height = 21
        TabOrder = 15
        Mask = '0.0000'
        AutoSelectSigns = 0
        OnExit = slEditExit
        UIStyle = FromThemeFile
      end
      object slPipsEdit: TsuiSpinEdit
        Left = 230
        Top = 236
        Width = 70
        Height = 21
        TabOrder = 16
        OnChange = slPipsEditChange
        UIStyle = FromThemeFile
      end
      object pendingPanel: TsuiPanel
        Left = 16
        Top = 272
        Width = 552
        Height = 126
        Caption = 'Ticket Expiry'
        ShowButton = False
        TabOrder = 17
        UIStyle = FromThemeFile
        object Label9: TLabel
          Left = 16
          Top = 30
          Width = 100
          Height = 13
          Caption = 'Expiry Date'
          Transparent = True
        end
        object dateDT: TDateTimePicker
          Left = 16
          Top = 46
          Width = 110
          Height = 21
          Kind = dtkDate
          TabOrder = 0
        end
        object Label10: TLabel
          Left = 140
          Top = 30
          Width = 100
          Height = 13
          Caption = 'Expiry Time'
          Transparent = True
        end
        object timeDT: TDateTimePicker
          Left = 140
          Top = 46
          Width = 110
          Height = 21
          Kind = dtkTime
          TabOrder = 1
        end
        object rb1: TsuiRadioButton
          Left = 16
          Top = 76
          Width = 200
          Height = 17
          Caption = 'User Defined Expiry'
          TabOrder = 2
          OnClick = rb1Click
          Checked = True
          UIStyle = FromThemeFile
        end
        object rb2: TsuiRadioButton
          Left = 270
          Top = 76
          Width = 200
          Height = 17
          Caption = 'Expire In +5 Minutes'
          TabOrder = 3
          OnClick = rb2Click
          UIStyle = FromThemeFile
        end
        object rb3: TsuiRadioButton
          Left = 16
          Top = 100
          Width = 200
          Height = 17
          Caption = 'Expire In +10 Minutes'
          TabOrder = 4
          OnClick = rb3Click
          UIStyle = FromThemeFile
        end
        object rb4: TsuiRadioButton
          Left = 270
          Top = 100
          Width = 200
          Height = 17
          Caption = 'Expire In +15 Minutes'
          TabOrder = 5
          OnClick = rb4Click
          UIStyle = FromThemeFile
        end
      end
      object livePanel: TsuiPanel
        Left = 16
        Top = 272
        Width = 552
        Height = 126
        Caption = 'Live Ticket Options'
        ShowButton = False
        TabOrder = 18
        UIStyle = FromThemeFile
        object Label11: TLabel
          Left = 16
          Top = 30
          Width = 100
          Height = 13
          Caption = 'Entry Date'
          Transparent = True
        end
        object entryDateDT: TDateTimePicker
          Left = 16
          Top = 46
          Width = 110
          Height = 21
          Kind = dtkDate
          TabOrder = 0
        end
        object Label12: TLabel
          Left = 140
          Top = 30
          Width = 100
          Height = 13
          Caption = 'Entry Time'
          Transparent = True
        end
        object entryTimeDT: TDateTimePicker
          Left = 140
          Top = 46
          Width = 110
          Height = 21
          Kind = dtkTime
          TabOrder = 1
        end
      end
      object exitPanel: TsuiPanel
        Left = 16
        Top = 272
        Width = 552
        Height = 126
        Caption = 'Live Ticket Options'
        ShowButton = False
        TabOrder = 19
        UIStyle = FromThemeFile
        object Label13: TLabel
          Left = 16
          Top = 30
          Width = 100
          Height = 13
          Caption = 'Entry Date'
          Transparent = True
        end
        object entryDateLabel: TLabel
          Left = 16
          Top = 50
          Width = 100
          Height = 13
          Caption = '00/00/0000'
          Transparent = True
        end
        object Label14: TLabel
          Left = 140
          Top = 30
          Width = 100
          Height = 13
          Caption = 'Entry Time'
          Transparent = True
        end
        object entryTimeLabel: TLabel
          Left = 140
          Top = 50
          Width = 100
          Height = 13
          Caption = '00:00:00'
          Transparent = True
        end
        object Label15: TLabel
          Left = 16
          Top = 74
          Width = 100
          Height = 13
          Caption = 'Exit Date'
          Transparent = True
        end
        object exitDateDT: TDateTimePicker
          Left = 16
          Top = 90
          Width = 110
          Height = 21
          Kind = dtkDate
          TabOrder = 0
        end
        object Label16: TLabel
          Left = 140
          Top = 74
          Width = 100
          Height = 13
          Caption = 'Exit Time'
          Transparent = True
        end
        object exitTimeDT: TDateTimePicker
          Left = 140
          Top = 90
          Width = 110
          Height = 21
          Kind = dtkTime
          TabOrder = 1
        end
        object Label17: TLabel
          Left = 264
          Top = 74
          Width = 100
          Height = 13
          Caption = 'Exit Price'
          Transparent = True
        end
        object exitPriceEdit: TsuiNumberEdit
          Left = 264
          Top = 90
          Width = 100
          Height = 21
          TabOrder = 2
          Mask = '0.0000'
          AutoSelectSigns = 0
          OnExit = slEditExit
          UIStyle = FromThemeFile
        end
      end
      object liveTradeCB: TsuiCheckBox
        Left = 16
        Top = 414
        Width = 420
        Height = 17
        Caption = 'Live Trade (If ticked then this ticket is broadcast)'
        TabOrder = 20
        Checked = True
        UIStyle = FromThemeFile
      end
    end
    object okButton: TsuiButton
      Left = 196
      Top = 496
      Width = 96
      Height = 27
      Caption = 'Add Ticket'
      Default = True
      TabOrder = 1
      OnClick = okButtonClick
      UIStyle = FromThemeFile
    end
    object cancelButton: TsuiButton
      Left = 304
      Top = 496
      Width = 96
      Height = 27
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 3
      OnClick = cancelButtonClick
      UIStyle = FromThemeFile
    end
    object closeButton: TsuiButton
      Left = 250
      Top = 496
      Width = 96
      Height = 27
      Caption = 'Close'
      Cancel = True
      TabOrder = 2
      OnClick = closeButtonClick
      Visible = False
      UIStyle = FromThemeFile
    end
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'strategyCB'
      'currencyCB'
      'stateCB'
      'typeCB'
      'orderMemo'
      'entryEdit'
      'targetEdit'
      'targetPipsEdit'
      'tp1CB'
      'target2Edit'
      'target2PipsEdit'
      'tp2CB'
      'target3Edit'
      'target3PipsEdit'
      'tp3CB'
      'slEdit'
      'slPipsEdit'
      'pendingPanel'
      'rb1'
      'rb2'
      'rb3'
      'rb4'
      'livePanel'
      'exitPanel'
      'exitPriceEdit'
      'liveTradeCB'
      'okButton'
      'cancelButton'
      'closeButton')
  end
end
