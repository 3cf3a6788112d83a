object AddCurrencyForm: TAddCurrencyForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Add Currency'
  ClientWidth = 449
  ClientHeight = 343
  Color = clBtnFace
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 449
    Height = 343
    Align = alClient
    Caption = 'Add Currency'
    UIStyle = FromThemeFile
    object infoGrid: TsuiDBGrid
      Left = 0
      Top = 0
      Width = 449
      Height = 298
      Align = alClient
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      TabOrder = 0
      UIStyle = FromThemeFile
      Columns = <
        item
          FieldName = 'name'
          Title.Caption = 'Currency'
          Width = 250
        end
        item
          FieldName = 'cost'
          Title.Caption = 'Cost'
          Width = 100
        end>
    end
    object buttonPanel: TPanel
      Left = 0
      Top = 298
      Width = 449
      Height = 45
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 1
      object okButton: TsuiButton
        Left = 120
        Top = 9
        Width = 100
        Height = 27
        Caption = 'Add'
        Default = True
        TabOrder = 0
        OnClick = okButtonClick
        UIStyle = FromThemeFile
      end
      object suiButton2: TsuiButton
        Left = 230
        Top = 9
        Width = 100
        Height = 27
        Caption = 'Cancel'
        Cancel = True
        TabOrder = 1
        OnClick = suiButton2Click
        UIStyle = FromThemeFile
      end
    end
  end
  object DataSource1: TDataSource
  end
end
