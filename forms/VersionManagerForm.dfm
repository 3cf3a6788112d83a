object VersionManagerForm: TVersionManagerForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Version Manager'
  ClientWidth = 560
  ClientHeight = 400
  Constraints.MinHeight = 300
  Constraints.MinWidth = 440
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnClose = FormClose
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 560
    Height = 400
    Align = alClient
    Caption = 'Version Manager'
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
    object suiDBGrid1: TsuiDBGrid
      Left = 8
      Top = 38
      Width = 544
      Height = 306
      Anchors = [akLeft, akTop, akRight, akBottom]
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      ReadOnly = True
      TabOrder = 0
      UIStyle = FromThemeFile
    end
    object suiButton1: TsuiButton
      Left = 70
      Top = 356
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Add'
      TabOrder = 1
      OnClick = suiButton1Click
      UIStyle = FromThemeFile
    end
    object suiButton2: TsuiButton
      Left = 170
      Top = 356
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Disable'
      TabOrder = 2
      OnClick = suiButton2Click
      UIStyle = FromThemeFile
    end
    object suiButton4: TsuiButton
      Left = 270
      Top = 356
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Enable'
      TabOrder = 3
      OnClick = suiButton4Click
      UIStyle = FromThemeFile
    end
    object suiButton3: TsuiButton
      Left = 370
      Top = 356
      Width = 90
      Height = 27
      Anchors = [akBottom]
      Caption = 'Close'
      Cancel = True
      TabOrder = 4
      OnClick = suiButton3Click
      UIStyle = FromThemeFile
    end
  end
  object versionQuery: TMyQuery
    SQL.Strings = (
      'select major_version, minor_version, active, creation_date, username, version_id from version_tbl order by major_version, minor_version desc')
    FetchAll = True
  end
  object DataSource1: TDataSource
    DataSet = versionQuery
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'suiDBGrid1'
      'suiButton1'
      'suiButton2'
      'suiButton3'
      'suiButton4')
  end
end
