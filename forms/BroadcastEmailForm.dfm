object BroadcastEmailForm: TBroadcastEmailForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Broadcast Email'
  ClientWidth = 520
  ClientHeight = 470
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 520
    Height = 470
    Align = alClient
    Caption = 'Broadcast Email'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object optionsList: TsuiCheckListBox
      Left = 16
      Top = 40
      Width = 488
      Height = 90
      ItemHeight = 16
      Items.Strings = (
        'Send To Active Accounts'
        'Send To Disabled Accounts'
        'Send To MT4 Enabled Accounts '
        'Send To Marrowgate Enabled Accounts'
        'Send To Users Who Have Logged In Less Than 5 Times')
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object Label1: TLabel
      Left = 16
      Top = 140
      Width = 80
      Height = 13
      Caption = 'Email Subject'
      Transparent = True
    end
    object subjectEdit: TsuiEdit
      Left = 16
      Top = 156
      Width = 488
      Height = 21
      TabOrder = 1
      UIStyle = FromThemeFile
    end
    object Label2: TLabel
      Left = 16
      Top = 186
      Width = 80
      Height = 13
      Caption = 'Message'
      Transparent = True
    end
    object messageEdit: TsuiMemo
      Left = 16
      Top = 202
      Width = 488
      Height = 214
      ScrollBars = ssVertical
      TabOrder = 2
      UIStyle = FromThemeFile
    end
    object suiButton1: TsuiButton
      Left = 150
      Top = 428
      Width = 100
      Height = 27
      Caption = 'Send Email'
      TabOrder = 3
      OnClick = suiButton1Click
      UIStyle = FromThemeFile
    end
    object suiButton2: TsuiButton
      Left = 270
      Top = 428
      Width = 100
      Height = 27
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 4
      OnClick = suiButton2Click
      UIStyle = FromThemeFile
    end
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'optionsList'
      'subjectEdit'
      'messageEdit'
      'suiButton1'
      'suiButton2')
  end
end
