object UserAdminForm: TUserAdminForm
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'User Administration'
  ClientWidth = 1312
  ClientHeight = 643
  Constraints.MinHeight = 420
  Constraints.MinWidth = 830
  Color = clBtnFace
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  OnClose = FormClose
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 1312
    Height = 643
    Align = alClient
    Caption = 'User Administration'
    UIStyle = FromThemeFile
    object suiPanel1: TsuiPanel
      Left = 0
      Top = 0
      Width = 1312
      Height = 80
      Align = alTop
      Caption = 'User Search'
      TabOrder = 0
      UIStyle = FromThemeFile
      object usernameEditLabel: TLabel
        Left = 12
        Top = 30
        Width = 120
        Height = 13
        Caption = 'Username'
        Transparent = True
      end
      object usernameEdit: TsuiEdit
        Left = 12
        Top = 46
        Width = 160
        Height = 21
        TabOrder = 0
        MaxLength = 64
        UIStyle = FromThemeFile
      end
      object forenameEditLabel: TLabel
        Left = 184
        Top = 30
        Width = 120
        Height = 13
        Caption = 'Forename'
        Transparent = True
      end
      object forenameEdit: TsuiEdit
        Left = 184
        Top = 46
        Width = 160
        Height = 21
        TabOrder = 1
        MaxLength = 128
        UIStyle = FromThemeFile
      end
      object surnameEditLabel: TLabel
        Left = 356
        Top = 30
        Width = 120
        Height = 13
        Caption = 'Surname'
        Transparent = True
      end
      object surnameEdit: TsuiEdit
        Left = 356
        Top = 46
        Width = 160
        Height = 21
        TabOrder = 2
        MaxLength = 128
        UIStyle = FromThemeFile
      end
      object orderLabel: TLabel
        Left = 528
        Top = 30
        Width = 120
        Height = 13
        Caption = 'Order By'
        Transparent = True
      end
      object orderCB: TsuiComboBox
        Left = 528
        Top = 46
        Width = 170
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Username'
          'User ID'
          'Forename / Surname'
          'Account Status'
          'Login Count'
          'Creation Date'
          'Referrer'
          'Marrowgate Enabled'
          'MT4 Enabled'
          'Subscription Expirey')
        ItemIndex = 0
        TabOrder = 3
        UIStyle = FromThemeFile
      end
      object suiButton1: TsuiButton
        Left = 712
        Top = 43
        Width = 90
        Height = 27
        Caption = 'Search'
        Default = True
        TabOrder = 4
        OnClick = suiButton1Click
        UIStyle = FromThemeFile
      end
    end
    object suiDBGrid1: TsuiDBGrid
      Left = 0
      Top = 80
      Width = 1312
      Height = 518
      Align = alClient
      DataSource = DataSource1
      Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
      TabOrder = 1
      UIStyle = FromThemeFile
      Columns = <
        item
          FieldName = 'user_id'
          Title.Caption = 'User ID'
          Width = 50
        end
        item
          FieldName = 'calc_UserType'
          Title.Caption = 'User Type'
          Width = 90
        end
        item
          FieldName = 'forename'
          Title.Caption = 'Forename'
          Width = 100
        end
        item
          FieldName = 'surname'
          Title.Caption = 'Surname'
          Width = 100
        end
        item
          FieldName = 'username'
          Title.Caption = 'Username'
          Width = 100
        end
        item
          FieldName = 'calc_AccountStatus'
          Title.Caption = 'Account Status'
          Width = 90
        end
        item
          FieldName = 'login_count'
          Title.Caption = 'Login Count'
          Width = 70
        end
        item
          FieldName = 'creation_date'
          Title.Caption = 'Creation Date'
          Width = 120
        end
        item
          FieldName = 'last_update'
          Title.Caption = 'Last Login Date'
          Width = 120
        end
        item
          FieldName = 'referrer_code'
          Title.Caption = 'Referrer'
          Width = 90
        end
        item
          FieldName = 'calc_mg_enabled'
          Title.Caption = 'MG Granted'
          Width = 80
        end
        item
          FieldName = 'calc_mt4_enabled'
          Title.Caption = 'MT4 Granted'
          Width = 80
        end
        item
          FieldName = 'calc_expirey_date'
          Title.Caption = 'Subscription Expirey'
          Width = 130
        end>
    end
    object buttonPanel: TPanel
      Left = 0
      Top = 598
      Width = 1312
      Height = 45
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 2
      object suiButton2: TsuiButton
        Left = 12
        Top = 9
        Width = 100
        Height = 27
        Caption = 'Add User'
        TabOrder = 0
        OnClick = suiButton2Click
        UIStyle = FromThemeFile
      end
      object suiButton3: TsuiButton
        Left = 122
        Top = 9
        Width = 100
        Height = 27
        Caption = 'Edit User'
        TabOrder = 1
        OnClick = suiButton3Click
        UIStyle = FromThemeFile
      end
      object suiButton4: TsuiButton
        Left = 232
        Top = 9
        Width = 100
        Height = 27
        Caption = 'View User'
        TabOrder = 2
        OnClick = suiButton4Click
        UIStyle = FromThemeFile
      end
      object suiButton5: TsuiButton
        Left = 342
        Top = 9
        Width = 100
        Height = 27
        Caption = 'Disable User'
        TabOrder = 3
        OnClick = suiButton5Click
        UIStyle = FromThemeFile
      end
      object suiButton6: TsuiButton
        Left = 452
        Top = 9
        Width = 100
        Height = 27
        Caption = 'Enable User'
        TabOrder = 4
        OnClick = suiButton6Click
        UIStyle = FromThemeFile
      end
      object suiButton7: TsuiButton
        Left = 562
        Top = 9
        Width = 100
        Height = 27
        Caption = 'Close'
        Cancel = True
        TabOrder = 5
        OnClick = suiButton7Click
        UIStyle = FromThemeFile
      end
    end
  end
  object DataSource1: TDataSource
  end
end
