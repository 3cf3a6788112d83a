object ConnectForm: TConnectForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Connect'
  ClientHeight = 163
  ClientWidth = 282
  Color = clBtnFace
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnActivate = FormActivate
  object Panel: TPanel
    Left = 8
    Top = 8
    Width = 266
    Height = 113
    BevelOuter = bvLowered
    TabOrder = 0
    object lbUsername: TLabel
      Left = 12
      Top = 18
      Width = 80
      Height = 13
      Caption = 'User Name'
    end
    object lbPassword: TLabel
      Left = 12
      Top = 50
      Width = 80
      Height = 13
      Caption = 'Password'
    end
    object lbServer: TLabel
      Left = 12
      Top = 82
      Width = 80
      Height = 13
      Caption = 'Server'
    end
    object edUsername: TEdit
      Left = 120
      Top = 14
      Width = 130
      Height = 21
      TabOrder = 0
    end
    object edPassword: TEdit
      Left = 120
      Top = 46
      Width = 130
      Height = 21
      PasswordChar = '*'
      TabOrder = 1
    end
    object edServer: TComboBox
      Left = 120
      Top = 78
      Width = 130
      Height = 21
      ItemHeight = 13
      TabOrder = 2
    end
  end
  object btConnect: TButton
    Left = 62
    Top = 130
    Width = 75
    Height = 25
    Caption = 'Connect'
    Default = True
    TabOrder = 1
    OnClick = btConnectClick
  end
  object btCancel: TButton
    Left = 146
    Top = 130
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
