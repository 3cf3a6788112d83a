object AddStrategyForm: TAddStrategyForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Add Strategy'
  ClientWidth = 470
  ClientHeight = 420
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 470
    Height = 420
    Align = alClient
    Caption = 'Add Strategy'
    TitleBarButtons = <
      item
        ButtonType = suiClose
        Transparent = False
        Top = 5
      end>
    UIStyle = FromThemeFile
    object strategyPanel: TPanel
      Left = 8
      Top = 38
      Width = 454
      Height = 324
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 0
      object Label1: TLabel
        Left = 12
        Top = 12
        Width = 100
        Height = 13
        Caption = 'Name'
        Transparent = True
      end
      object nameEdit: TsuiEdit
        Left = 120
        Top = 8
        Width = 320
        Height = 21
        TabOrder = 0
        MaxLength = 255
        UIStyle = FromThemeFile
      end
      object Label2: TLabel
        Left = 12
        Top = 40
        Width = 100
        Height = 13
        Caption = 'Description'
        Transparent = True
      end
      object descriptionMemo: TsuiMemo
        Left = 120
        Top = 36
        Width = 320
        Height = 90
        TabOrder = 1
        MaxLength = 65535
        ScrollBars = ssVertical
        UIStyle = FromThemeFile
      end
      object Label3: TLabel
        Left = 12
        Top = 138
        Width = 100
        Height = 13
        Caption = 'Type'
        Transparent = True
      end
      object typeCB: TsuiComboBox
        Left = 120
        Top = 134
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Scalping'
          'Day Trading')
        ItemIndex = 0
        TabOrder = 2
        UIStyle = FromThemeFile
      end
      object Label4: TLabel
        Left = 12
        Top = 166
        Width = 100
        Height = 13
        Caption = 'Status'
        Transparent = True
      end
      object statusCB: TsuiComboBox
        Left = 120
        Top = 162
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Disabled'
          'Enabled')
        ItemIndex = 0
        TabOrder = 3
        UIStyle = FromThemeFile
      end
      object Label5: TLabel
        Left = 12
        Top = 194
        Width = 100
        Height = 13
        Caption = 'Signal Type'
        Transparent = True
      end
      object betaCB: TsuiComboBox
        Left = 120
        Top = 190
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Live Signal'
          'Beta Signal (Under Review)')
        ItemIndex = 0
        TabOrder = 4
        UIStyle = FromThemeFile
      end
      object Label6: TLabel
        Left = 12
        Top = 222
        Width = 100
        Height = 13
        Caption = 'MT4 Enabled'
        Transparent = True
      end
      object mt4CB: TsuiComboBox
        Left = 120
        Top = 218
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'NO'
          'YES')
        ItemIndex = 0
        TabOrder = 5
        UIStyle = FromThemeFile
      end
      object Label7: TLabel
        Left = 120
        Top = 244
        Width = 100
        Height = 13
        Caption = '(If yes then this strategy is traded on MT4)'
        Transparent = True
      end
      object automatedCB: TsuiCheckBox
        Left = 120
        Top = 266
        Width = 120
        Height = 17
        Caption = 'Automated'
        TabOrder = 6
        OnClick = automatedCBClick
        UIStyle = FromThemeFile
      end
      object Label8: TLabel
        Left = 12
        Top = 294
        Width = 100
        Height = 13
        Caption = 'Data Feed File'
        Transparent = True
      end
      object datafeedEdit: TsuiEdit
        Left = 120
        Top = 290
        Width = 226
        Height = 21
        TabOrder = 7
        MaxLength = 255
        UIStyle = FromThemeFile
      end
      object browseButton: TsuiButton
        Left = 352
        Top = 287
        Width = 90
        Height = 27
        Caption = 'Browse'
        TabOrder = 8
        OnClick = browseButtonClick
        UIStyle = FromThemeFile
      end
    end
    object addButton: TsuiButton
      Left = 130
      Top = 376
      Width = 90
      Height = 27
      Caption = 'Add'
      Default = True
      TabOrder = 1
      OnClick = addButtonClick
      UIStyle = FromThemeFile
    end
    object cancelButton: TsuiButton
      Left = 240
      Top = 376
      Width = 90
      Height = 27
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 4
      OnClick = cancelButtonClick
      UIStyle = FromThemeFile
    end
    object closeButton: TsuiButton
      Left = 185
      Top = 376
      Width = 90
      Height = 27
      Caption = 'Close'
      Cancel = True
      TabOrder = 3
      Visible = False
      OnClick = closeButtonClick
      UIStyle = FromThemeFile
    end
    object updateButton: TsuiButton
      Left = 130
      Top = 376
      Width = 90
      Height = 27
      Caption = 'Update'
      Default = True
      TabOrder = 2
      Visible = False
      OnClick = updateButtonClick
      UIStyle = FromThemeFile
    end
  end
  object OpenDialog1: TOpenDialog
    Filter = 'Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV'
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    CompList.Strings = (
      'suiForm1'
      'nameEdit'
      'descriptionMemo'
      'typeCB'
      'statusCB'
      'betaCB'
      'mt4CB'
      'automatedCB'
      'datafeedEdit'
      'browseButton'
      'addButton'
      'cancelButton'
      'closeButton'
      'updateButton')
  end
end
