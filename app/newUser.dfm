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
  object Label1: TLabel
    Left = 24
    Top = 24
    Width = 110
    Height = 13
    Caption = 'Username'
  end
  object usernameEdit: TEdit
    Left = 140
    Top = 20
    Width = 176
    Height = 21
    TabOrder = 0
  end
  object Label2: TLabel
    Left = 24
    Top = 60
    Width = 110
    Height = 13
    Caption = 'Password'
  end
  object passwordEdit: TMaskEdit
    Left = 140
    Top = 56
    Width = 176
    Height = 21
    PasswordChar = '*'
    TabOrder = 1
  end
  object Label3: TLabel
    Left = 24
    Top = 96
    Width = 110
    Height = 13
    Caption = 'Re-type Password'
  end
  object password2Edit: TMaskEdit
    Left = 140
    Top = 92
    Width = 176
    Height = 21
    PasswordChar = '*'
    TabOrder = 2
  end
  object Label4: TLabel
    Left = 24
    Top = 132
    Width = 110
    Height = 13
    Caption = 'Forename'
  end
  object forenameEdit: TEdit
    Left = 140
    Top = 128
    Width = 176
    Height = 21
    TabOrder = 3
  end
  object Label5: TLabel
    Left = 24
    Top = 168
    Width = 110
    Height = 13
    Caption = 'Surname'
  end
  object surnameEdit: TEdit
    Left = 140
    Top = 164
    Width = 176
    Height = 21
    TabOrder = 4
  end
  object Label6: TLabel
    Left = 24
    Top = 204
    Width = 110
    Height = 13
    Caption = 'Email Address'
  end
  object emailEdit: TEdit
    Left = 140
    Top = 200
    Width = 176
    Height = 21
    TabOrder = 5
  end
  object suiButton1: TsuiButton
    Left = 60
    Top = 256
    Width = 110
    Height = 30
    Caption = 'Create Account'
    TabOrder = 6
    OnClick = suiButton1Click
    UIStyle = FromThemeFile
  end
  object suiButton2: TsuiButton
    Left = 180
    Top = 256
    Width = 100
    Height = 30
    Caption = 'Cancel'
    TabOrder = 7
    OnClick = suiButton2Click
    UIStyle = FromThemeFile
  end
end
