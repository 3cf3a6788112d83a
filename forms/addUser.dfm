object AddUserForm: TAddUserForm
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'User'
  ClientWidth = 515
  ClientHeight = 652
  Color = clBtnFace
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 515
    Height = 652
    Align = alClient
    Caption = 'Add User Form'
    UIStyle = FromThemeFile
    object suiPanel1: TsuiPanel
      Left = 0
      Top = 29
      Width = 515
      Height = 300
      Caption = 'User Details'
      TabOrder = 0
      UIStyle = FromThemeFile
        object usernameEditLabel: TLabel
          Left = 12
          Top = 30
          Width = 150
          Height = 13
          Caption = 'Username'
          Transparent = True
        end
        object usernameEdit: TsuiEdit
          Left = 170
          Top = 26
          Width = 200
          Height = 21
          TabOrder = 0
          MaxLength = 64
          UIStyle = FromThemeFile
        end
        object passwordEditLabel: TLabel
          Left = 12
          Top = 56
          Width = 150
          Height = 13
          Caption = 'Password'
          Transparent = True
        end
        object passwordEdit: TsuiEdit
          Left = 170
          Top = 52
          Width = 200
          Height = 21
          TabOrder = 1
          MaxLength = 64
          UIStyle = FromThemeFile
        end
        object passwordEdit2Label: TLabel
          Left = 12
          Top = 82
          Width = 150
          Height = 13
          Caption = 'Password (Re-enter)'
          Transparent = True
        end
        object passwordEdit2: TsuiEdit
          Left = 170
          Top = 78
          Width = 200
          Height = 21
          TabOrder = 2
          MaxLength = 64
          UIStyle = FromThemeFile
        end
        object forenameEditLabel: TLabel
          Left = 12
          Top = 108
          Width = 150
          Height = 13
          Caption = 'Forename'
          Transparent = True
        end
        object forenameEdit: TsuiEdit
          Left = 170
          Top = 104
          Width = 200
          Height = 21
          TabOrder = 3
          MaxLength = 128
          UIStyle = FromThemeFile
        end
        object surnameEditLabel: TLabel
          Left = 12
          Top = 134
          Width = 150
          Height = 13
          Caption = 'Surname'
          Transparent = True
        end
        object surnameEdit: TsuiEdit
          Left = 170
          Top = 130
          Width = 200
          Height = 21
          TabOrder = 4
          MaxLength = 128
          UIStyle = FromThemeFile
        end
        object emailEditLabel: TLabel
          Left = 12
          Top = 160
          Width = 150
          Height = 13
          Caption = 'Email'
          Transparent = True
        end
        object emailEdit: TsuiEdit
          Left = 170
          Top = 156
          Width = 200
          Height = 21
          TabOrder = 5
          MaxLength = 128
          UIStyle = FromThemeFile
        end
        object statusLabel: TLabel
          Left = 12
          Top = 186
          Width = 150
          Height = 13
          Caption = 'Account Status'
          Transparent = True
        end
        object statusEdit: TsuiComboBox
          Left = 170
          Top = 182
          Width = 200
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'Disabled'
            'Enabled')
          ItemIndex = 1
          TabOrder = 6
          UIStyle = FromThemeFile
        end
        object typeLabel: TLabel
          Left = 12
          Top = 212
          Width = 150
          Height = 13
          Caption = 'User Type'
          Transparent = True
        end
        object typeEdit: TsuiComboBox
          Left = 170
          Top = 208
          Width = 200
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'Member'
            'Administrator')
          ItemIndex = 0
          TabOrder = 7
          UIStyle = FromThemeFile
        end
        object countTitle: TLabel
          Left = 12
          Top = 238
          Width = 150
          Height = 13
          Caption = 'Login Count'
          Transparent = True
        end
        object countLabel: TLabel
          Left = 170
          Top = 238
          Width = 150
          Height = 13
          Caption = '0'
          Transparent = True
        end
        object dateTitle: TLabel
          Left = 12
          Top = 264
          Width = 150
          Height = 13
          Caption = 'Creation Date'
          Transparent = True
        end
        object dateLabel: TLabel
          Left = 170
          Top = 264
          Width = 150
          Height = 13
          Caption = '0'
          Transparent = True
        end
    end
    object suiPanel3: TsuiPanel
      Left = 0
      Top = 329
      Width = 515
      Height = 90
      Caption = 'Account Privileges'
      TabOrder = 1
      UIStyle = FromThemeFile
        object mgLabel: TLabel
          Left = 12
          Top = 30
          Width = 150
          Height = 13
          Caption = 'Marrowgate Enabled'
          Transparent = True
        end
        object mg_enabledCB: TsuiComboBox
          Left = 170
          Top = 26
          Width = 200
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'Disabled'
            'Enabled')
          ItemIndex = 1
          TabOrder = 0
          UIStyle = FromThemeFile
        end
        object mt4Label: TLabel
          Left = 12
          Top = 56
          Width = 150
          Height = 13
          Caption = 'MT4 Enabled'
          Transparent = True
        end
        object mt4_enabledCB: TsuiComboBox
          Left = 170
          Top = 52
          Width = 200
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'Disabled'
            'Enabled')
          ItemIndex = 0
          TabOrder = 1
          UIStyle = FromThemeFile
        end
    end
    object suiPanel2: TsuiPanel
      Left = 0
      Top = 419
      Width = 515
      Height = 200
      Caption = 'Currency Pairs'
      TabOrder = 2
      UIStyle = FromThemeFile
        object expiryLabel: TLabel
          Left = 12
          Top = 30
          Width = 150
          Height = 13
          Caption = 'Subscription Expiry Date'
          Transparent = True
        end
        object expireyDT: TDateTimePicker
          Left = 170
          Top = 26
          Width = 186
          Height = 21
          Kind = dtkDate
          DateFormat = dfShort
          TabOrder = 0
        end
        object suiDBGrid1: TsuiDBGrid
          Left = 8
          Top = 56
          Width = 400
          Height = 120
          DataSource = DataSource1
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
          TabOrder = 1
          UIStyle = FromThemeFile
          Columns = <
            item
              FieldName = 'name'
              Title.Caption = 'Currency'
              Width = 150
            end
            item
              FieldName = 'eDate'
              Title.Caption = 'Subscription Expiry'
              Width = 150
            end
            item
              FieldName = 'cost'
              Title.Caption = 'Cost'
              Width = 80
            end>
        end
        object suiButton1: TsuiButton
          Left = 410
          Top = 56
          Width = 100
          Height = 27
          Caption = 'Add Currency'
          TabOrder = 2
          OnClick = suiButton1Click
          UIStyle = FromThemeFile
        end
        object suiButton3: TsuiButton
          Left = 410
          Top = 90
          Width = 100
          Height = 27
          Caption = 'Delete Currency'
          TabOrder = 3
          OnClick = suiButton3Click
          UIStyle = FromThemeFile
        end
    end
    object buttonPanel: TPanel
      Left = 0
      Top = 600
      Width = 515
      Height = 52
      Align = alBottom
      BevelOuter = bvNone
      Caption = ''
      TabOrder = 3
      object okButton: TsuiButton
        Left = 90
        Top = 12
        Width = 100
        Height = 27
        Caption = 'Create'
        Default = True
        TabOrder = 0
        OnClick = okButtonClick
        UIStyle = FromThemeFile
      end
      object closeButton: TsuiButton
        Left = 200
        Top = 12
        Width = 100
        Height = 27
        Caption = 'Close'
        Cancel = True
        TabOrder = 1
        OnClick = closeButtonClick
        UIStyle = FromThemeFile
      end
      object cancelButton: TsuiButton
        Left = 310
        Top = 12
        Width = 100
        Height = 27
        Caption = 'Cancel'
        Cancel = True
        TabOrder = 2
        OnClick = cancelButtonClick
        UIStyle = FromThemeFile
      end
    end
  end
  object DataSource1: TDataSource
  end
  object messageDialog: TsuiMessageDialog
    Caption = 'Message'
    ButtonCount = 1
    Button1Caption = 'OK'
    UIStyle = FromThemeFile
  end
end
