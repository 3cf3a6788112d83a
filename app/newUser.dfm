object NewUserForm: TNewUserForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'New User'
  ClientWidth = 340
  ClientHeight = 300
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 340
    Height = 300
    Align = alClient
    Caption = 'New User'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object Label1: TLabel
      Left = 24
      Top = 54
      Width = 110
      Height = 13
      Caption = 'Username'
    end
    object usernameEdit: TsuiEdit
      Left = 140
      Top = 50
      Width = 176
      Height = 21
      TabOrder = 0
      MaxLength = 64
      UIStyle = FromThemeFile
    end
    object Label2: TLabel
      Left = 24
      Top = 90
      Width = 110
      Height = 13
      Caption = 'Password'
    end
    object passwordEdit: TsuiMaskEdit
      Left = 140
      Top = 86
      Width = 176
      Height = 21
      PasswordChar = '*'
      TabOrder = 1
      MaxLength = 64
      UIStyle = FromThemeFile
    end
    object Label3: TLabel
      Left = 24
      Top = 126
      Width = 110
      Height = 13
      Caption = 'Re-type Password'
    end
    object password2Edit: TsuiMaskEdit
      Left = 140
      Top = 122
      Width = 176
      Height = 21
      PasswordChar = '*'
      TabOrder = 2
      MaxLength = 64
      UIStyle = FromThemeFile
    end
    object Label4: TLabel
      Left = 24
      Top = 162
      Width = 110
      Height = 13
      Caption = 'Forename'
    end
    object forenameEdit: TsuiEdit
      Left = 140
      Top = 158
      Width = 176
      Height = 21
      TabOrder = 3
      MaxLength = 128
      UIStyle = FromThemeFile
    end
    object Label5: TLabel
      Left = 24
      Top = 198
      Width = 110
      Height = 13
      Caption = 'Surname'
    end
    object surnameEdit: TsuiEdit
      Left = 140
      Top = 194
      Width = 176
      Height = 21
      TabOrder = 4
      MaxLength = 128
      UIStyle = FromThemeFile
    end
    object Label6: TLabel
      Left = 24
      Top = 234
      Width = 110
      Height = 13
      Caption = 'Email Address'
    end
    object emailEdit: TsuiEdit
      Left = 140
      Top = 230
      Width = 176
      Height = 21
      TabOrder = 5
      MaxLength = 128
      UIStyle = FromThemeFile
    end
    object suiButton1: TsuiButton
      Left = 60
      Top = 286
      Width = 110
      Height = 30
      Caption = 'Create Account'
      Default = True
      TabOrder = 6
      OnClick = suiButton1Click
      UIStyle = FromThemeFile
    end
    object suiButton2: TsuiButton
      Left = 180
      Top = 286
      Width = 100
      Height = 30
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 7
      OnClick = suiButton2Click
      UIStyle = FromThemeFile
    end
  end
  object MessageDialog: TsuiMessageDialog
    Caption = 'Message'
    ButtonCount = 1
    Button1Caption = 'OK'
    UIStyle = FromThemeFile
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'usernameEdit'
      'passwordEdit'
      'password2Edit'
      'forenameEdit'
      'surnameEdit'
      'emailEdit'
      'suiButton1'
      'suiButton2'
      'MessageDialog')
  end
end
