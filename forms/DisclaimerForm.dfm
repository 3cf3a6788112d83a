object DisclaimerForm: TDisclaimerForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Disclaimer'
  ClientWidth = 479
  ClientHeight = 510
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiImagePanel1: TsuiImagePanel
    Left = 0
    Top = 0
    Width = 479
    Height = 460
  end
  object suiButton1: TsuiButton
    Left = 139
    Top = 470
    Width = 90
    Height = 27
    Caption = 'Accept'
    TabOrder = 0
    OnClick = suiButton1Click
    UIStyle = FromThemeFile
  end
  object suiButton2: TsuiButton
    Left = 249
    Top = 470
    Width = 90
    Height = 27
    Caption = 'Reject'
    TabOrder = 1
    OnClick = suiButton2Click
    UIStyle = FromThemeFile
  end
end
