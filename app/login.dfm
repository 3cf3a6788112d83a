object LoginForm: TLoginForm
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Login'
  Width = 369
  Height = 392
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnActivate = FormActivate
  OnClose = FormClose
  OnShow = FormShow
  object suiLoginForm: TPanel
    Left = 0
    Top = 0
    Width = 363
    Height = 364
    Align = alClient
    BevelOuter = bvNone
    Caption = ''
    Color = 5972000
    TabOrder = 0
    object Label1: TLabel
      Left = 48
      Top = 132
      Width = 80
      Height = 13
      Caption = 'Username'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object Label2: TLabel
      Left = 48
      Top = 180
      Width = 80
      Height = 13
      Caption = 'Password'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object usernameEdit: TEdit
      Left = 48
      Top = 148
      Width = 265
      Height = 21
      TabOrder = 0
    end
    object passwordEdit: TMaskEdit
      Left = 48
      Top = 196
      Width = 265
      Height = 21
      PasswordChar = '*'
      TabOrder = 1
      OnKeyUp = passwordEditKeyUp
    end
    object savePasswordCB: TCheckBox
      Left = 48
      Top = 228
      Width = 17
      Height = 17
      Caption = ''
      TabOrder = 2
    end
    object passwordLabel: TLabel
      Left = 200
      Top = 230
      Width = 113
      Height = 13
      Cursor = crHandPoint
      Caption = 'Forgot Password?'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clSkyBlue
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold, fsUnderline]
      ParentFont = False
      Transparent = True
      OnClick = passwordLabelClick
      OnMouseEnter = passwordLabelMouseEnter
      OnMouseLeave = passwordLabelMouseLeave
    end
    object loginButton: TsuiButton
      Left = 48
      Top = 268
      Width = 120
      Height = 30
      Caption = 'Login'
      TabOrder = 3
      OnClick = loginButtonClick
      UIStyle = FromThemeFile
    end
    object suiButton2: TsuiButton
      Left = 193
      Top = 268
      Width = 120
      Height = 30
      Caption = 'New User'
      TabOrder = 4
      OnClick = suiButton2Click
      UIStyle = FromThemeFile
    end
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
  end
end
