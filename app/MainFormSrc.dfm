object MainForm: TMainForm
  Left = 0
  Top = 0
  AlphaBlend = True
  AlphaBlendValue = 0
  Caption = 'Marrowgate (Version 0.1a)'
  ClientWidth = 1300
  ClientHeight = 784
  Color = clBtnFace
  Menu = suiMainMenu1
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  OnClose = FormClose
  OnResize = FormResize
  object PagesControl: TPageControl
    Left = 0
    Top = 0
    Width = 1300
    Height = 765
    Align = alClient
    TabOrder = 0
    OnChange = PagesControlChange
    object discussionTB: TTabSheet
      Caption = 'Discussion'
      PageIndex = 0
      object CppWebBrowser1: TCppWebBrowser
        Left = 8
        Top = 8
        Width = 1060
        Height = 560
      end
      object flickerPanel: TImage
        Left = 8
        Top = 8
        Width = 1060
        Height = 560
        Visible = False
      end
      object membersPanel: TsuiPanel
        Left = 1076
        Top = 8
        Width = 208
        Height = 560
        Caption = 'Members Online'
        TabOrder = 1
        UIStyle = FromThemeFile
        FileTheme = suiFileTheme1
        ShowButton = False
        object membersDBGrid: TDBGrid
          Left = 1
          Top = 1
          Width = 206
          Height = 558
          Align = alClient
          TabOrder = 0
          Columns = <
            item
              FieldName = 'username'
              Title.Caption = 'Username'
              Width = 180
            end>
        end
      end
      object topicEdit: TComboBox
        Left = 8
        Top = 578
        Width = 240
        Height = 21
        Style = csDropDownList
        TabOrder = 2
        Items.Strings = (
          'Trading Signals'
          'General '
          'Fundamentals/News'
          'Technical Analysis')
        ItemIndex = 0
        OnChange = topicEditChange
      end
      object msgEdit: TMemo
        Left = 8
        Top = 606
        Width = 900
        Height = 96
        TabOrder = 3
        OnKeyUp = msgEditKeyUp
      end
      object SendButton: TsuiButton
        Left = 920
        Top = 606
        Width = 148
        Height = 28
        Caption = 'Send Message'
        TabOrder = 4
        UIStyle = FromThemeFile
        FileTheme = suiFileTheme1
        OnClick = SendButtonClick
      end
      object ticketButton: TsuiButton
        Left = 920
        Top = 640
        Width = 148
        Height = 28
        Caption = 'Ticket Admin'
        TabOrder = 5
        UIStyle = FromThemeFile
        FileTheme = suiFileTheme1
        OnClick = ticketButtonClick
      end
      object broadcastButton: TsuiButton
        Left = 920
        Top = 674
        Width = 148
        Height = 28
        Caption = 'Broadcast Message'
        TabOrder = 6
        UIStyle = FromThemeFile
        FileTheme = suiFileTheme1
        OnClick = broadcastButtonClick
      end
      object disconnectLabel: TLabel
        Left = 1076
        Top = 578
        Width = 100
        Height = 13
        Caption = 'Disconnect Count'
      end
      object disconnectCount: TLabel
        Left = 1184
        Top = 578
        Width = 40
        Height = 13
        Caption = '0'
      end
      object pingLabel: TLabel
        Left = 1076
        Top = 598
        Width = 200
        Height = 13
        Caption = ''
      end
      object countLabel: TLabel
        Left = 1076
        Top = 618
        Width = 200
        Height = 13
        Caption = ''
      end
      object TradingEnabledPanel: TPanel
        Left = 1076
        Top = 640
        Width = 208
        Height = 28
        Caption = 'Trading Enabled'
        Color = clGreen
        TabOrder = 7
      end
      object TradingDisabledPanel: TPanel
        Left = 1076
        Top = 674
        Width = 208
        Height = 28
        Caption = 'Trading Disabled'
        Color = clRed
        TabOrder = 8
        Visible = False
      end
    end
    object pendingTB: TTabSheet
      Caption = 'Pending Orders'
      PageIndex = 1
      object pendingStrategyTypeCB: TComboBox
        Left = 8
        Top = 8
        Width = 150
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Live  (Approved )'
          'Beta  (Under Review )')
        ItemIndex = 0
        OnChange = pendingStrategyTypeCBChange
      end
      object pendingStrategyCB: TComboBox
        Left = 166
        Top = 8
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'All Strategies')
        ItemIndex = 0
        OnChange = pendingStrategyCBChange
      end
      object pendingBrowser: TCppWebBrowser
        Left = 0
        Top = 40
        Width = 1292
        Height = 697
      end
    end
    object liveTB: TTabSheet
      Caption = 'Live Orders'
      PageIndex = 2
      object liveStrategyTypeCB: TComboBox
        Left = 8
        Top = 8
        Width = 150
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Live  (Approved )'
          'Beta  (Under Review )')
        ItemIndex = 0
        OnChange = liveStrategyTypeCBChange
      end
      object liveStrategyCB: TComboBox
        Left = 166
        Top = 8
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'All Strategies')
        ItemIndex = 0
        OnChange = liveStrategyCBChange
      end
      object liveBrowser: TCppWebBrowser
        Left = 0
        Top = 40
        Width = 1292
        Height = 697
      end
    end
    object completedTB: TTabSheet
      Caption = 'Completed Orders'
      PageIndex = 3
      object completedStrategyTypeCB: TComboBox
        Left = 8
        Top = 8
        Width = 150
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Live  (Approved )'
          'Beta  (Under Review )')
        ItemIndex = 0
        OnChange = completedStrategyTypeCBChange
      end
      object completedStrategyCB: TComboBox
        Left = 166
        Top = 8
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'All Strategies')
        ItemIndex = 0
        OnChange = completedStrategyCBChange
      end
      object liveDateCB: TComboBox
        Left = 394
        Top = 8
        Width = 100
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          '1 day'
          '7 days'
          '14 days'
          '1 month'
          '2 months'
          '3 months'
          '6 months'
          '9 months'
          '12 months')
        ItemIndex = 3
        OnChange = liveDateCBChange
      end
      object totalLabel: TLabel
        Left = 520
        Top = 12
        Width = 80
        Height = 13
        Caption = '0 pips'
      end
      object winningLabel: TLabel
        Left = 630
        Top = 12
        Width = 80
        Height = 13
        Caption = '0'
      end
      object losingLabel: TLabel
        Left = 740
        Top = 12
        Width = 80
        Height = 13
        Caption = '0'
      end
      object breakLabel: TLabel
        Left = 850
        Top = 12
        Width = 80
        Height = 13
        Caption = '0'
      end
      object totalTradesLabel: TLabel
        Left = 960
        Top = 12
        Width = 80
        Height = 13
        Caption = '0'
      end
      object percentageLabel: TLabel
        Left = 1070
        Top = 12
        Width = 80
        Height = 13
        Caption = '0'
      end
      object completedBrowser: TCppWebBrowser
        Left = 0
        Top = 40
        Width = 1292
        Height = 697
      end
    end
    object deletedTB: TTabSheet
      Caption = 'Cancelled Orders'
      PageIndex = 4
      object cancelledStrategyTypeCB: TComboBox
        Left = 8
        Top = 8
        Width = 150
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'Live  (Approved )'
          'Beta  (Under Review )')
        ItemIndex = 0
        OnChange = cancelledStrategyTypeCBChange
      end
      object cancelledStrategyCB: TComboBox
        Left = 166
        Top = 8
        Width = 220
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          'All Strategies')
        ItemIndex = 0
        OnChange = cancelledStrategyCBChange
      end
      object dateCB: TComboBox
        Left = 394
        Top = 8
        Width = 100
        Height = 21
        Style = csDropDownList
        Items.Strings = (
          '1 day'
          '7 days'
          '14 days'
          '1 month'
          '2 months'
          '3 months'
          '6 months'
          '9 months'
          '12 months')
        ItemIndex = 1
        OnChange = dateCBChange
      end
      object deletedBrowser: TCppWebBrowser
        Left = 0
        Top = 40
        Width = 1292
        Height = 697
      end
    end
    object performanceTB: TTabSheet
      Caption = 'Performance'
      PageIndex = 5
      object ChartPC: TPageControl
        Left = 0
        Top = 0
        Width = 1292
        Height = 737
        Align = alClient
        ActivePage = suiTabSheet4
        TabOrder = 0
        object suiTabSheet2: TTabSheet
          Caption = 'Results'
          PageIndex = 0
          object resultsStrategyTypeCB: TComboBox
            Left = 8
            Top = 8
            Width = 150
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'Live  (Approved )'
              'Beta  (Under Review )')
            ItemIndex = 0
            OnChange = resultsStrategyTypeCBChange
          end
          object resultsStrategyCB: TComboBox
            Left = 166
            Top = 8
            Width = 220
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'All Strategies')
            ItemIndex = 0
          end
          object resultsPeriodCB: TComboBox
            Left = 394
            Top = 8
            Width = 150
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'Weekly Results'
              'Monthly Results'
              'Yearly Results')
          end
        end
        object suiTabSheet3: TTabSheet
          Caption = 'Drawdown'
          PageIndex = 1
          object drawdownStrategyTypeCB: TComboBox
            Left = 8
            Top = 8
            Width = 150
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'Live  (Approved )'
              'Beta  (Under Review )')
            ItemIndex = 0
            OnChange = drawdownStrategyTypeCBChange
          end
          object drawdownStrategyCB: TComboBox
            Left = 166
            Top = 8
            Width = 220
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'All Strategies')
            ItemIndex = 0
          end
          object drawdownPeriodCB: TComboBox
            Left = 394
            Top = 8
            Width = 150
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'Monthly Results'
              'Yearly Results')
          end
        end
        object suiTabSheet4: TTabSheet
          Caption = 'Equity Curve'
          PageIndex = 2
          object equityStrategyTypeCB: TComboBox
            Left = 8
            Top = 8
            Width = 150
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'Live  (Approved )'
              'Beta  (Under Review )')
            ItemIndex = 0
            OnChange = equityStrategyTypeCBChange
          end
          object equityStrategyCB: TComboBox
            Left = 166
            Top = 8
            Width = 220
            Height = 21
            Style = csDropDownList
            Items.Strings = (
              'All Strategies')
            ItemIndex = 0
          end
        end
      end
    end
    object chartsTB: TTabSheet
      Caption = 'Real Time Charts'
      PageIndex = 6
      object webPanel: TPanel
        Left = 0
        Top = 0
        Width = 1292
        Height = 70
        Align = alTop
        Caption = ''
        TabOrder = 0
        OnResize = webPanelResize
        object CppWebBrowser2: TCppWebBrowser
          Left = 176
          Top = 2
          Width = 940
          Height = 66
        end
      end
      object chartBrowser: TCppWebBrowser
        Left = 0
        Top = 70
        Width = 1292
        Height = 667
        Align = alClient
      end
    end
    object logTB: TTabSheet
      Caption = 'Log'
      PageIndex = 7
    end
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 765
    Width = 1300
    Height = 19
    Panels = <
      item
        Width = 200
      end
      item
        Width = 200
      end
      item
        Width = 50
      end>
  end
  object suiMainMenu1: TMainMenu
    object File1: TMenuItem
      Caption = 'File'
      object Exit1: TMenuItem
        Caption = 'Exit'
        OnClick = Exit1Click
      end
    end
    object Tools1: TMenuItem
      Caption = 'Tools'
      object UserPreferences1: TMenuItem
        Caption = 'User Preferences'
        OnClick = UserPreferences1Click
      end
      object SystemSettings1: TMenuItem
        Caption = 'System Settings'
        OnClick = SystemSettings1Click
      end
      object N3: TMenuItem
        Caption = '-'
      end
      object UserManager1: TMenuItem
        Caption = 'User Manager'
        OnClick = UserManager1Click
      end
      object SignalManager1: TMenuItem
        Caption = 'Ticket Manager'
        OnClick = SignalManager1Click
      end
      object CurrencyManager1: TMenuItem
        Caption = 'Currency Manager'
        OnClick = CurrencyManager1Click
      end
      object StrategyManager1: TMenuItem
        Caption = 'Strategy Manager'
        OnClick = StrategyManager1Click
      end
      object N1: TMenuItem
        Caption = '-'
      end
      object VersionManager1: TMenuItem
        Caption = 'Version Manager'
        OnClick = VersionManager1Click
      end
      object DeleteAllLocalTickets1: TMenuItem
        Caption = 'Delete All Local Tickets'
      end
      object N4: TMenuItem
        Caption = '-'
      end
      object BroadcastEmail1: TMenuItem
        Caption = 'Broadcast Email'
        OnClick = BroadcastEmail1Click
      end
      object N5: TMenuItem
        Caption = '-'
      end
      object RefreshMT4EA1: TMenuItem
        Caption = 'Refresh MT4 EA'
        OnClick = RefreshMT4EA1Click
      end
    end
    object Help1: TMenuItem
      Caption = 'Help'
      object Rules1: TMenuItem
        Caption = 'Rules'
        OnClick = Rules1Click
      end
      object ContactUs1: TMenuItem
        Caption = 'Contact Us'
        OnClick = ContactUs1Click
      end
      object N2: TMenuItem
        Caption = '-'
      end
      object About1: TMenuItem
        Caption = 'About'
        OnClick = About1Click
      end
    end
  end
  object MessageTimer: TTimer
    Enabled = False
    Interval = 2500
    OnTimer = MessageTimerTimer
  end
  object chatTimer: TTimer
    Enabled = False
    Interval = 200
    OnTimer = chatTimerTimer
  end
  object disconnectTimer: TTimer
    Enabled = False
    Interval = 25000
    OnTimer = disconnectTimerTimer
  end
  object trayTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = trayTimerTimer
  end
  object AutomatedStrategy: TTimer
    Enabled = False
  end
  object ExitTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = ExitTimerTimer
  end
  object suiFileTheme1: TsuiFileTheme
  end
  object suiThemeManager1: TsuiThemeManager
    UIStyle = FromThemeFile
    FileTheme = suiFileTheme1
  end
  object PopupMenu1: TPopupMenu
    object Restore1: TMenuItem
      Caption = '&Restore'
      OnClick = Restore1Click
    end
    object MenuItem1: TMenuItem
      Caption = '-'
    end
    object MenuItem2: TMenuItem
      Caption = 'E&xit'
      OnClick = MenuItem2Click
    end
  end
  object ImageList2: TImageList
  end
  object TrayIcon1: TTrayIcon
    AnimateInterval = 500
    Hint = 'Marrowgate'
    Icons = ImageList2
    PopupMenu = PopupMenu1
    PopupMenuOn = imRightClickUp
    RestoreOn = imDoubleClick
    OnMinimize = TrayIcon1Minimize
    OnRestore = TrayIcon1Restore
  end
end
