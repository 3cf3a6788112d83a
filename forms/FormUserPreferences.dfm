object UserPreferencesForm: TUserPreferencesForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'User Preferences'
  ClientWidth = 470
  ClientHeight = 320
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnClose = FormClose
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 470
    Height = 320
    Align = alClient
    Caption = 'User Preferences'
    UIStyle = FromThemeFile
    object pageControl: TsuiPageControl
      Left = 0
      Top = 0
      Width = 470
      Height = 270
      TabOrder = 0
      Align = alClient
      Pages = (
        generalTB
        adminTB
        mt4TB
        mt4brokerTB)
      ActivePage = generalTB
      UIStyle = FromThemeFile
      object generalTB: TsuiTabSheet
        PageIndex = 0
        Caption = 'General'
        PageControl = pageControl
        object chatSoundCB: TsuiCheckBox
          Left = 24
          Top = 24
          Width = 400
          Height = 17
          Caption = 'Play Sound When New Chat Message Received'
          AutoSize = False
          Transparent = True
          UIStyle = FromThemeFile
        end
        object loginSoundCB: TsuiCheckBox
          Left = 24
          Top = 52
          Width = 400
          Height = 17
          Caption = 'Play Sound When Users Login / Logout'
          AutoSize = False
          Transparent = True
          UIStyle = FromThemeFile
        end
        object ticketSoundCB: TsuiCheckBox
          Left = 24
          Top = 80
          Width = 400
          Height = 17
          Caption = 'Play Sound When New Ticket Received'
          AutoSize = False
          Transparent = True
          UIStyle = FromThemeFile
        end
        object emailAlertsCB: TsuiCheckBox
          Left = 24
          Top = 108
          Width = 400
          Height = 17
          Caption = 'Enable Email Alerts'
          AutoSize = False
          Transparent = True
          UIStyle = FromThemeFile
        end
        object focusCB: TsuiCheckBox
          Left = 24
          Top = 136
          Width = 400
          Height = 17
          Caption = 'Bring Application To Front When new Ticket Received'
          AutoSize = False
          Transparent = True
          UIStyle = FromThemeFile
        end
        object warningCB: TsuiCheckBox
          Left = 24
          Top = 164
          Width = 400
          Height = 17
          Caption = 'When Minimsed Play Waning Sound Indicating New Ticket'
          AutoSize = False
          Transparent = True
          UIStyle = FromThemeFile
        end
      end
      object adminTB: TsuiTabSheet
        PageIndex = 1
        Caption = 'System Settings'
        PageControl = pageControl
        object debugCB: TsuiCheckBox
          Left = 24
          Top = 24
          Width = 400
          Height = 17
          Caption = 'Run Application In Debug Mode'
          AutoSize = False
          Transparent = True
          UIStyle = FromThemeFile
        end
      end
      object mt4TB: TsuiTabSheet
        PageIndex = 2
        Caption = 'MT4 Settings'
        PageControl = pageControl
        object currencyLabel: TLabel
          Left = 24
          Top = 24
          Width = 120
          Height = 13
          Caption = 'Local Currency'
          Transparent = True
        end
        object currencyCB: TsuiComboBox
          Left = 150
          Top = 20
          Width = 100
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'AED'
            'ANG'
            'ARS'
            'AUD'
            'BBD'
            'BHD'
            'BMD'
            'BND'
            'BRL'
            'BSD'
            'CAD'
            'CHF'
            'CLP'
            'CNY'
            'CZK'
            'DKK'
            'EGP'
            'EUR'
            'FJD'
            'GBP'
            'HKD'
            'IDR'
            'ILS'
            'INR'
            'IRR'
            'JMD'
            'JPY'
            'KES'
            'KHR'
            'KRW'
            'KWD'
            'KYD'
            'KZT'
            'MAD'
            'MOP'
            'MXN'
            'MYR'
            'MZN'
            'NOK'
            'NZD'
            'OMR'
            'PAB'
            'PEN'
            'PHP'
            'PKR'
            'PLN'
            'QAR'
            'RSD'
            'RUB'
            'SAR'
            'SEK'
            'SGD'
            'STD'
            'SYP'
            'THB'
            'TRY'
            'TTD'
            'TWD'
            'UAH'
            'USD'
            'VND'
            'XAF'
            'XCD'
            'XOF'
            'YER'
            'ZAR')
          ItemIndex = 65
          TabOrder = 0
          OnChange = currencyCBChange
          UIStyle = FromThemeFile
        end
        object lotsizeLabel: TLabel
          Left = 24
          Top = 60
          Width = 120
          Height = 13
          Caption = 'Lotsize Status'
          Transparent = True
        end
        object statusLabel: TLabel
          Left = 150
          Top = 60
          Width = 120
          Height = 13
          Caption = 'Not Configured'
          Font.Color = clRed
          Transparent = True
        end
        object suiButton1: TsuiButton
          Left = 24
          Top = 90
          Width = 180
          Height = 27
          Caption = 'Lot Configuration Tool'
          TabOrder = 1
          OnClick = suiButton1Click
          UIStyle = FromThemeFile
        end
        object mt4_enabledCB: TsuiCheckBox
          Left = 24
          Top = 140
          Width = 400
          Height = 17
          Caption = 'Enable MT4 Automated Trading'
          AutoSize = False
          Transparent = True
          OnClick = mt4_enabledCBClick
          UIStyle = FromThemeFile
        end
      end
      object mt4brokerTB: TsuiTabSheet
        PageIndex = 3
        Caption = 'Broker Settings'
        PageControl = pageControl
        object lotRB: TsuiRadioButton
          Left = 24
          Top = 24
          Width = 400
          Height = 17
          Caption = 'My Broker Only Supports Lots'
          AutoSize = False
          Transparent = True
          OnClick = lotRBClick
          UIStyle = FromThemeFile
        end
        object minilotRB: TsuiRadioButton
          Left = 24
          Top = 52
          Width = 400
          Height = 17
          Caption = 'My Broker Supports Lots && Mini Lots'
          AutoSize = False
          Checked = True
          Transparent = True
          OnClick = lotRBClick
          UIStyle = FromThemeFile
        end
        object microlotRB: TsuiRadioButton
          Left = 24
          Top = 80
          Width = 400
          Height = 17
          Caption = 'My Broker Supports Lots, Mini Lots && Micro Lots'
          AutoSize = False
          Transparent = True
          OnClick = lotRBClick
          UIStyle = FromThemeFile
        end
      end
    end
    object LoadingPanel: TPanel
      Left = 100
      Top = 110
      Width = 270
      Height = 40
      BevelOuter = bvNone
      Caption = 'Please Wait - Loading Preferences'
      TabOrder = 2
      Visible = False
    end
    object bottomPanel: TPanel
      Left = 0
      Top = 270
      Width = 470
      Height = 50
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 1
      object SaveButton: TsuiButton
        Left = 140
        Top = 11
        Width = 90
        Height = 27
        Caption = 'Apply'
        Default = True
        TabOrder = 0
        OnClick = SaveButtonClick
        UIStyle = FromThemeFile
      end
      object cancelButton: TsuiButton
        Left = 240
        Top = 11
        Width = 90
        Height = 27
        Caption = 'Cancel'
        Cancel = True
        TabOrder = 1
        OnClick = cancelButtonClick
        UIStyle = FromThemeFile
      end
    end
  end
end
