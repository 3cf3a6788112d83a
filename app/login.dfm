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
  object suiLoginForm: TsuiForm
    Left = 0
    Top = 0
    Width = 363
    Height = 364
    Align = alClient
    Caption = 'Login'
    TabOrder = 0
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object backgroundPanel: TPanel
      Left = 0
      Top = 30
      Width = 363
      Height = 334
      Align = alClient
      BevelOuter = bvNone
      Caption = ''
      Color = 5972000
      TabOrder = 0
      object Label1: TLabel
        Left = 48
        Top = 102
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
        Top = 150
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
      object usernameEdit: TsuiEdit
        Left = 48
        Top = 118
        Width = 265
        Height = 21
        TabOrder = 0
        MaxLength = 64
        UIStyle = FromThemeFile
      end
      object passwordEdit: TsuiMaskEdit
        Left = 48
        Top = 166
        Width = 265
        Height = 21
        PasswordChar = '*'
        TabOrder = 1
        MaxLength = 64
        OnKeyUp = passwordEditKeyUp
        UIStyle = FromThemeFile
      end
      object savePasswordCB: TsuiCheckBox
        Left = 48
        Top = 198
        Width = 17
        Height = 17
        Caption = ''
        AutoSize = False
        TabOrder = 2
        Transparent = True
        UIStyle = FromThemeFile
      end
      object passwordLabel: TLabel
        Left = 200
        Top = 200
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
        Top = 238
        Width = 120
        Height = 30
        Caption = 'Login'
        TabOrder = 3
        OnClick = loginButtonClick
        UIStyle = FromThemeFile
      end
      object suiButton2: TsuiButton
        Left = 193
        Top = 238
        Width = 120
        Height = 30
        Caption = 'New User'
        TabOrder = 4
        OnClick = suiButton2Click
        UIStyle = FromThemeFile
      end
    end
  end
  object MessageDialog: TsuiMessageDialog
    Caption = 'Message'
    ButtonCount = 1
    Button1Caption = 'OK'
    UIStyle = FromThemeFile
  end
  object InputDialog: TsuiInputDialog
    Caption = 'Input'
    ButtonOKCaption = 'Re-Send'
    ButtonCancelCaption = 'Cancel'
    UIStyle = FromThemeFile
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiLoginForm'
      'MessageDialog'
      'InputDialog')
  end
end
