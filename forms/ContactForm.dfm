object ContactForm: TContactForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Contact Us'
  ClientWidth = 453
  ClientHeight = 486
  Color = clBtnFace
  Position = poMainFormCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiImagePanel1: TsuiImagePanel
    Left = 0
    Top = 0
    Width = 453
    Height = 436
  end
  object suiButton2: TsuiButton
    Left = 181
    Top = 446
    Width = 90
    Height = 27
    Caption = 'Close'
    TabOrder = 0
    OnClick = suiButton2Click
    UIStyle = FromThemeFile
  end
end
