object ViewLogForm: TViewLogForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Log Entry'
  ClientWidth = 560
  ClientHeight = 400
  Constraints.MinHeight = 340
  Constraints.MinWidth = 440
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 560
    Height = 400
    Align = alClient
    Caption = 'Log Entry'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end
      item
        ButtonType = suiMax
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object Label1: TLabel
      Left = 16
      Top = 46
      Width = 100
      Height = 13
      Caption = 'Event Type'
      Transparent = True
    end
    object typeEdit: TsuiEdit
      Left = 124
      Top = 42
      Width = 420
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      ReadOnly = True
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object Label2: TLabel
      Left = 16
      Top = 76
      Width = 100
      Height = 13
      Caption = 'Code Location'
      Transparent = True
    end
    object locationEdit: TsuiEdit
      Left = 124
      Top = 72
      Width = 420
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      ReadOnly = True
      TabOrder = 1
      UIStyle = FromThemeFile
    end
    object Label3: TLabel
      Left = 16
      Top = 106
      Width = 100
      Height = 13
      Caption = 'Message'
      Transparent = True
    end
    object messageEdit: TsuiMemo
      Left = 124
      Top = 102
      Width = 420
      Height = 200
      Anchors = [akLeft, akTop, akRight, akBottom]
      ReadOnly = True
      ScrollBars = ssVertical
      TabOrder = 2
      UIStyle = FromThemeFile
    end
    object Label4: TLabel
      Left = 16
      Top = 316
      Width = 100
      Height = 13
      Anchors = [akLeft, akBottom]
      Caption = 'Timestamp'
      Transparent = True
    end
    object timestampEdit: TsuiEdit
      Left = 124
      Top = 312
      Width = 220
      Height = 21
      Anchors = [akLeft, akBottom]
      ReadOnly = True
      TabOrder = 3
      UIStyle = FromThemeFile
    end
    object suiButton1: TsuiButton
      Left = 235
      Top = 356
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Close'
      Cancel = True
      TabOrder = 4
      OnClick = suiButton1Click
      UIStyle = FromThemeFile
    end
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'typeEdit'
      'locationEdit'
      'messageEdit'
      'timestampEdit'
      'suiButton1')
  end
end
