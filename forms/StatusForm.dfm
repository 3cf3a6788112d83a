object StatusForm: TStatusForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = ''
  Width = 350
  Height = 406
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 344
    Height = 378
    Align = alClient
    UIStyle = FromThemeFile
    object messageEdit: TsuiMemo
      Left = 0
      Top = 0
      Width = 344
      Height = 317
      Align = alClient
      Color = clCream
      ReadOnly = True
      ScrollBars = ssVertical
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object ProgressBar: TsuiProgressBar
      Left = 0
      Top = 317
      Width = 344
      Height = 20
      Align = alBottom
      Min = 0
      Max = 100
      Position = 0
      Orientation = suiHorizontal
      ShowCaption = True
      UIStyle = FromThemeFile
    end
    object bottomPanel: TPanel
      Left = 0
      Top = 337
      Width = 344
      Height = 41
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 1
      object CloseButton: TsuiButton
        Left = 132
        Top = 7
        Width = 80
        Height = 27
        Caption = 'Exit'
        TabOrder = 0
        OnClick = CloseButtonClick
        UIStyle = FromThemeFile
      end
    end
  end
end
