object ConfigureLotsizeForm: TConfigureLotsizeForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Configure Lotsize'
  ClientWidth = 380
  ClientHeight = 230
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 380
    Height = 230
    Align = alClient
    Caption = 'Configure Lotsize'
    UIStyle = FromThemeFile
    object baseLabel: TLabel
      Left = 16
      Top = 44
      Width = 150
      Height = 13
      Caption = 'Base Currency'
      Transparent = True
    end
    object currencyEdit: TsuiEdit
      Left = 150
      Top = 40
      Width = 90
      Height = 21
      ReadOnly = True
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object positionLabel: TLabel
      Left = 16
      Top = 76
      Width = 150
      Height = 13
      Caption = 'Position Size'
      Transparent = True
    end
    object positionEdit: TsuiNumberEdit
      Left = 150
      Top = 72
      Width = 90
      Height = 21
      Mask = '0.0'
      AutoSelectSigns = 0
      TabOrder = 1
      OnExit = positionEditExit
      UIStyle = FromThemeFile
    end
    object currencyCB: TsuiComboBox
      Left = 250
      Top = 72
      Width = 90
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
      TabOrder = 2
      OnChange = currencyCBChange
      UIStyle = FromThemeFile
    end
    object lotLabel: TLabel
      Left = 16
      Top = 108
      Width = 150
      Height = 13
      Caption = 'LotSize'
      Transparent = True
    end
    object lotsizeEdit: TsuiNumberEdit
      Left = 150
      Top = 104
      Width = 90
      Height = 21
      Mask = '0.00'
      AutoSelectSigns = 0
      TabOrder = 3
      OnExit = lotsizeEditExit
      UIStyle = FromThemeFile
    end
    object hintLabel: TLabel
      Left = 16
      Top = 138
      Width = 340
      Height = 13
      Caption = '(Standard lot = 1, Mini Lot = 0,.1, Micro Lot = 0.01)'
      Transparent = True
    end
    object ApplyButton: TsuiButton
      Left = 70
      Top = 180
      Width = 110
      Height = 27
      Caption = 'Apply Button'
      Default = True
      TabOrder = 4
      OnClick = ApplyButtonClick
      UIStyle = FromThemeFile
    end
    object closeButton: TsuiButton
      Left = 200
      Top = 180
      Width = 110
      Height = 27
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 5
      OnClick = closeButtonClick
      UIStyle = FromThemeFile
    end
  end
end
