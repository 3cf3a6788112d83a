object UploadPatchForm: TUploadPatchForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Upload Patch'
  ClientWidth = 420
  ClientHeight = 200
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnClose = FormClose
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 420
    Height = 200
    Align = alClient
    Caption = 'Upload Patch'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object Label1: TLabel
      Left = 16
      Top = 44
      Width = 90
      Height = 13
      Caption = 'Major Version'
      Transparent = True
    end
    object majorEdit: TsuiSpinEdit
      Left = 110
      Top = 40
      Width = 80
      Height = 21
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object Label2: TLabel
      Left = 210
      Top = 44
      Width = 90
      Height = 13
      Caption = 'Minor Version'
      Transparent = True
    end
    object minorEdit: TsuiSpinEdit
      Left = 304
      Top = 40
      Width = 80
      Height = 21
      TabOrder = 1
      UIStyle = FromThemeFile
    end
    object Label3: TLabel
      Left = 16
      Top = 80
      Width = 90
      Height = 13
      Caption = 'File'
      Transparent = True
    end
    object fileEdit: TsuiEdit
      Left = 110
      Top = 76
      Width = 200
      Height = 21
      ReadOnly = True
      TabOrder = 2
      UIStyle = FromThemeFile
    end
    object suiButton2: TsuiButton
      Left = 316
      Top = 73
      Width = 90
      Height = 27
      Caption = 'Browse'
      TabOrder = 3
      OnClick = suiButton2Click
      UIStyle = FromThemeFile
    end
    object suiButton1: TsuiButton
      Left = 110
      Top = 150
      Width = 90
      Height = 27
      Caption = 'Add'
      Default = True
      TabOrder = 4
      OnClick = suiButton1Click
      UIStyle = FromThemeFile
    end
    object suiButton3: TsuiButton
      Left = 220
      Top = 150
      Width = 90
      Height = 27
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 5
      OnClick = suiButton3Click
      UIStyle = FromThemeFile
    end
  end
  object OpenDialog1: TOpenDialog
    Filter = 'exe|*.exe'
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'majorEdit'
      'minorEdit'
      'fileEdit'
      'suiButton1'
      'suiButton2'
      'suiButton3')
  end
end
