object WaitForm: TWaitForm
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsSingle
  Caption = ''
  Width = 304
  Height = 91
  Color = clBtnFace
  FormStyle = fsStayOnTop
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 298
    Height = 63
    Align = alClient
    UIStyle = FromThemeFile
    TitleBarButtons = <
      item
        Visible = False
        ButtonType = suiControlBox
      end>
    object messageLabel: TsuiMemo
      Left = 0
      Top = 0
      Width = 298
      Height = 63
      Align = alClient
      ReadOnly = True
      TabOrder = 0
      UIStyle = FromThemeFile
    end
  end
end
