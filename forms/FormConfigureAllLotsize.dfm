object ConfigureAllLotsizeForm: TConfigureAllLotsizeForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Configure Lotsize'
  ClientWidth = 380
  ClientHeight = 200
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 380
    Height = 200
    Align = alClient
    Caption = 'Configure Lotsize'
    UIStyle = FromThemeFile
    object textLabel: TLabel
      Left = 16
      Top = 40
      Width = 340
      Height = 40
      AutoSize = False
      Caption = 'Please specify the amount you want to bet per point.  The amount entered will be applied to all currencies.'
      Transparent = True
      WordWrap = True
    end
    object positionLabel: TLabel
      Left = 16
      Top = 100
      Width = 150
      Height = 13
      Caption = 'Position Size'
      Transparent = True
    end
    object positionEdit: TsuiNumberEdit
      Left = 150
      Top = 96
      Width = 90
      Height = 21
      Mask = '0.0'
      AutoSelectSigns = 0
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object currencyCB: TsuiComboBox
      Left = 250
      Top = 96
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
      TabOrder = 1
      OnChange = currencyCBChange
      UIStyle = FromThemeFile
    end
    object ApplyButton: TsuiButton
      Left = 70
      Top = 150
      Width = 110
      Height = 27
      Caption = 'Apply Button'
      Default = True
      TabOrder = 2
      OnClick = ApplyButtonClick
      UIStyle = FromThemeFile
    end
    object closeButton: TsuiButton
      Left = 200
      Top = 150
      Width = 110
      Height = 27
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 3
      OnClick = closeButtonClick
      UIStyle = FromThemeFile
    end
  end
end
