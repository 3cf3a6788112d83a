object SystemSettingsForm: TSystemSettingsForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'System Settings'
  Width = 420
  Height = 320
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 414
    Height = 292
    Align = alClient
    UIStyle = FromThemeFile
    object PageControl: TsuiPageControl
      Left = 0
      Top = 0
      Width = 414
      Height = 251
      TabOrder = 0
      Align = alClient
      Pages = (
        TradingTab
        GreetingTab)
      ActivePage = TradingTab
      UIStyle = FromThemeFile
      object TradingTab: TsuiTabSheet
        PageIndex = 0
        Caption = 'Trading Settings'
        PageControl = PageControl
        object Label1: TLabel
          Left = 16
          Top = 24
          Width = 80
          Height = 13
          Caption = 'Tradingf Status'
          Transparent = True
        end
        object tradingStatusCB: TsuiComboBox
          Left = 16
          Top = 42
          Width = 300
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'Trading Is Currently Suspended'
            'Live Trading Currently In Progress')
          ItemIndex = 0
          TabOrder = 0
          UIStyle = FromThemeFile
        end
      end
      object GreetingTab: TsuiTabSheet
        PageIndex = 1
        Caption = 'Greeting Message'
        Enabled = False
        PageControl = PageControl
        object Label2: TLabel
          Left = 0
          Top = 0
          Width = 410
          Height = 21
          Align = alTop
          Caption = 'This message is presented to users when they login,'
          Transparent = True
        end
        object greetingMemo: TsuiMemo
          Left = 0
          Top = 21
          Width = 410
          Height = 200
          Align = alClient
          ScrollBars = ssVertical
          TabOrder = 0
          MaxLength = 65535
          UIStyle = FromThemeFile
        end
      end
    end
    object bottomPanel: TPanel
      Left = 0
      Top = 251
      Width = 414
      Height = 41
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 1
      object suiButton1: TsuiButton
        Left = 120
        Top = 7
        Width = 80
        Height = 27
        Caption = 'Save'
        Default = True
        TabOrder = 0
        OnClick = suiButton1Click
        UIStyle = FromThemeFile
      end
      object suiButton2: TsuiButton
        Left = 214
        Top = 7
        Width = 80
        Height = 27
        Caption = 'Cancel'
        Cancel = True
        TabOrder = 1
        OnClick = suiButton2Click
        UIStyle = FromThemeFile
      end
    end
  end
end
