object RulesForm: TRulesForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Contact Us'
  ClientWidth = 746
  ClientHeight = 838
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiImagePanel1: TsuiImagePanel
    Left = 0
    Top = 0
    Width = 746
    Height = 788
  end
  object suiButton2: TsuiButton
    Left = 328
    Top = 798
    Width = 90
    Height = 27
    Caption = 'Close'
    TabOrder = 0
    OnClick = suiButton2Click
    UIStyle = FromThemeFile
  end
end
