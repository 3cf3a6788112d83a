object MainForm: TMainForm
  Left = 0
  Top = 0
  AlphaBlend = True
  AlphaBlendValue = 0
  Caption = 'Marrowgate (Version 0.1a)'
  ClientWidth = 1300
  ClientHeight = 784
  Color = clBtnFace
  Constraints.MinHeight = 560
  Constraints.MinWidth = 940
  Position = poDesktopCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnShow = FormShow
  OnClose = FormClose
  OnResize = FormResize
  object suiForm1: TsuiForm
    Left = 0
    Top = 0
    Width = 1300
    Height = 784
    Align = alClient
    Caption = 'Marrowgate (Version 0.1a)'
    TabOrder = 0
    UIStyle = FromThemeFile
    FileTheme = suiFileTheme1
    Menu = suiMainMenu1
    object PagesControl: TsuiPageControl
      Pages = (
        discussionTB
        pendingTB
        liveTB
        completedTB
        deletedTB
        performanceTB
        chartsTB
        logTB)
      ActivePage = discussionTB
      Left = 0
      Top = 0
      Width = 1300
      Height = 765
      Align = alClient
      TabOrder = 0
      OnChange = PagesControlChange
      UIStyle = FromThemeFile
      FileTheme = suiFileTheme1
      object discussionTB: TsuiTabSheet
        Caption = 'Discussion'
        PageIndex = 0
        PageControl = PagesControl
        ParentFont = False
        object CppWebBrowser1: TCppWebBrowser
          Left = 8
          Top = 8
          Width = 1060
          Height = 560
          Anchors = [akLeft, akTop, akRight, akBottom]
          OnProgressChange = CppWebBrowser1ProgressChange
        end
        object flickerPanel: TImage
          Left = 8
          Top = 8
          Width = 1060
          Height = 560
          Anchors = [akLeft, akTop, akRight, akBottom]
          Visible = False
        end
        object membersPanel: TsuiPanel
          Left = 1076
          Top = 8
          Width = 208
          Height = 560
          Anchors = [akTop, akRight, akBottom]
          Caption = 'Members Online'
          TabOrder = 1
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
          ShowButton = False
          object membersDBGrid: TsuiDBGrid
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
            UIStyle = FromThemeFile
            FileTheme = suiFileTheme1
          end
        end
        object topicEdit: TsuiComboBox
          Left = 8
          Top = 578
          Width = 240
          Height = 21
          Anchors = [akLeft, akBottom]
          Style = csDropDownList
          TabOrder = 2
          Items.Strings = (
            'Trading Signals'
            'General '
            'Fundamentals/News'
            'Technical Analysis')
          ItemIndex = 0
          OnChange = topicEditChange
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object msgEdit: TsuiMemo
          Left = 8
          Top = 606
          Width = 900
          Height = 96
          Anchors = [akLeft, akRight, akBottom]
          TabOrder = 3
          OnKeyPress = msgEditKeyPress
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object SendButton: TsuiButton
          Left = 920
          Top = 606
          Width = 148
          Height = 28
          Anchors = [akRight, akBottom]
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
          Anchors = [akRight, akBottom]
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
          Anchors = [akRight, akBottom]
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
          Anchors = [akRight, akBottom]
          Caption = 'Disconnect Count'
        end
        object disconnectCount: TLabel
          Left = 1184
          Top = 578
          Width = 40
          Height = 13
          Anchors = [akRight, akBottom]
          Caption = '0'
        end
        object pingLabel: TLabel
          Left = 1076
          Top = 598
          Width = 200
          Height = 13
          Anchors = [akRight, akBottom]
          Caption = ''
        end
        object countLabel: TLabel
          Left = 1076
          Top = 618
          Width = 200
          Height = 13
          Anchors = [akRight, akBottom]
          Caption = ''
        end
        object TradingEnabledPanel: TPanel
          Left = 1076
          Top = 640
          Width = 208
          Height = 28
          Anchors = [akRight, akBottom]
          Caption = 'Live Trading Is Currently In Progress'
          Color = clGreen
          Font.Color = clWhite
          ParentFont = False
          TabOrder = 7
        end
        object TradingDisabledPanel: TPanel
          Left = 1076
          Top = 640
          Width = 208
          Height = 62
          Anchors = [akRight, akBottom]
          Caption = 'Live Trading Is Currently Suspended (Please Refer To Our Trading Times)'
          WordWrap = True
          Color = clRed
          Font.Color = clWhite
          ParentFont = False
          TabOrder = 8
          Visible = False
        end
      end
      object pendingTB: TsuiTabSheet
        Caption = 'Pending Orders'
        PageIndex = 1
        PageControl = PagesControl
        ParentFont = False
        object pendingStrategyTypeCB: TsuiComboBox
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
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object pendingStrategyCB: TsuiComboBox
          Left = 166
          Top = 8
          Width = 220
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'All Strategies')
          ItemIndex = 0
          OnChange = pendingStrategyCBChange
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object pendingBrowser: TCppWebBrowser
          Left = 0
          Top = 40
          Width = 1294
          Height = 697
          Anchors = [akLeft, akTop, akRight, akBottom]
        end
      end
      object liveTB: TsuiTabSheet
        Caption = 'Live Orders'
        PageIndex = 2
        PageControl = PagesControl
        ParentFont = False
        object liveStrategyTypeCB: TsuiComboBox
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
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object liveStrategyCB: TsuiComboBox
          Left = 166
          Top = 8
          Width = 220
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'All Strategies')
          ItemIndex = 0
          OnChange = liveStrategyCBChange
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object liveBrowser: TCppWebBrowser
          Left = 0
          Top = 40
          Width = 1294
          Height = 697
          Anchors = [akLeft, akTop, akRight, akBottom]
        end
      end
      object completedTB: TsuiTabSheet
        Caption = 'Completed Orders'
        PageIndex = 3
        PageControl = PagesControl
        ParentFont = False
        object completedStrategyTypeCB: TsuiComboBox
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
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object completedStrategyCB: TsuiComboBox
          Left = 166
          Top = 8
          Width = 220
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'All Strategies')
          ItemIndex = 0
          OnChange = completedStrategyCBChange
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object liveDateCB: TsuiComboBox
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
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object totalLabel: TLabel
          Left = 504
          Top = 12
          Width = 64
          Height = 13
          Caption = '0 pips'
        end
        object winningLabel: TLabel
          Left = 576
          Top = 12
          Width = 64
          Height = 13
          Caption = '0'
        end
        object losingLabel: TLabel
          Left = 648
          Top = 12
          Width = 64
          Height = 13
          Caption = '0'
        end
        object breakLabel: TLabel
          Left = 720
          Top = 12
          Width = 64
          Height = 13
          Caption = '0'
        end
        object totalTradesLabel: TLabel
          Left = 792
          Top = 12
          Width = 64
          Height = 13
          Caption = '0'
        end
        object percentageLabel: TLabel
          Left = 864
          Top = 12
          Width = 64
          Height = 13
          Caption = '0'
        end
        object completedBrowser: TCppWebBrowser
          Left = 0
          Top = 40
          Width = 1294
          Height = 697
          Anchors = [akLeft, akTop, akRight, akBottom]
        end
      end
      object deletedTB: TsuiTabSheet
        Caption = 'Cancelled Orders'
        PageIndex = 4
        PageControl = PagesControl
        ParentFont = False
        object cancelledStrategyTypeCB: TsuiComboBox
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
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object cancelledStrategyCB: TsuiComboBox
          Left = 166
          Top = 8
          Width = 220
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'All Strategies')
          ItemIndex = 0
          OnChange = cancelledStrategyCBChange
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object dateCB: TsuiComboBox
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
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
        object deletedBrowser: TCppWebBrowser
          Left = 0
          Top = 40
          Width = 1294
          Height = 697
          Anchors = [akLeft, akTop, akRight, akBottom]
        end
      end
      object performanceTB: TsuiTabSheet
        Caption = 'Performance'
        PageIndex = 5
        PageControl = PagesControl
        ParentFont = False
        object ChartPC: TsuiPageControl
          Pages = (
            suiTabSheet2
            suiTabSheet3
            suiTabSheet4)
          Left = 0
          Top = 0
          Width = 1294
          Height = 737
          Align = alClient
          ActivePage = suiTabSheet4
          TabOrder = 0
          OnClick = ChartPCClick
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
          object suiTabSheet2: TsuiTabSheet
            Caption = 'Results'
            PageIndex = 0
            PageControl = ChartPC
            ParentFont = False
            object resultsStrategyTypeCB: TsuiComboBox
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
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object resultsStrategyCB: TsuiComboBox
              Left = 166
              Top = 8
              Width = 220
              Height = 21
              Style = csDropDownList
              Items.Strings = (
                'All Strategies')
              ItemIndex = 0
              OnChange = resultsStrategyCBChange
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object resultsPeriodCB: TsuiComboBox
              Left = 394
              Top = 8
              Width = 150
              Height = 21
              Style = csDropDownList
              Items.Strings = (
                'Weekly Results'
                'Monthly Results'
                'Yearly Results')
              ItemIndex = 0
              OnChange = resultsPeriodCBChange
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object Chart1: TChart
              Left = 0
              Top = 40
              Width = 1280
              Height = 660
              Anchors = [akLeft, akTop, akRight, akBottom]
              Title.Text.Strings = (
                'Trading Results')
              LeftAxis.Title.Caption = 'Pips Won (Profit)'
              ColorPaletteIndex = 6
              TabOrder = 3
              object resultSeries: TBarSeries
              end
              object ChartTool1: TGridBandTool
                Band1.Color = 15329769
                Band2.Color = clWhite
                AxisID = 2
              end
            end
          end
          object suiTabSheet3: TsuiTabSheet
            Caption = 'Drawdown'
            PageIndex = 1
            PageControl = ChartPC
            ParentFont = False
            object drawdownStrategyTypeCB: TsuiComboBox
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
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object drawdownStrategyCB: TsuiComboBox
              Left = 166
              Top = 8
              Width = 220
              Height = 21
              Style = csDropDownList
              Items.Strings = (
                'All Strategies')
              ItemIndex = 0
              OnChange = drawdownStrategyCBChange
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object drawdownPeriodCB: TsuiComboBox
              Left = 394
              Top = 8
              Width = 150
              Height = 21
              Style = csDropDownList
              Items.Strings = (
                'Monthly Results'
                'Yearly Results')
              ItemIndex = 0
              OnChange = drawdownPeriodCBChange
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object Chart3: TChart
              Left = 0
              Top = 40
              Width = 1280
              Height = 660
              Anchors = [akLeft, akTop, akRight, akBottom]
              Title.Text.Strings = (
                'Maximum Drawdown')
              LeftAxis.Title.Caption = 'Drawdown (Pips)'
              ColorPaletteIndex = 6
              TabOrder = 3
              object drawdownSeries: TBarSeries
              end
              object ChartTool3: TGridBandTool
                Band1.Color = 15329769
                Band2.Color = clWhite
                AxisID = 2
              end
            end
          end
          object suiTabSheet4: TsuiTabSheet
            Caption = 'Equity Curve'
            PageIndex = 2
            PageControl = ChartPC
            ParentFont = False
            object equityStrategyTypeCB: TsuiComboBox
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
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object equityStrategyCB: TsuiComboBox
              Left = 166
              Top = 8
              Width = 220
              Height = 21
              Style = csDropDownList
              Items.Strings = (
                'All Strategies')
              ItemIndex = 0
              OnChange = equityStrategyCBChange
              UIStyle = FromThemeFile
              FileTheme = suiFileTheme1
            end
            object Chart2: TChart
              Left = 0
              Top = 40
              Width = 1280
              Height = 660
              Anchors = [akLeft, akTop, akRight, akBottom]
              Title.Text.Strings = (
                'Equity Curve')
              LeftAxis.Title.Caption = 'Profit'
              ColorPaletteIndex = 6
              TabOrder = 2
              object equitySeries: TAreaSeries
                Marks.Callout.Length = 20
                Marks.Style = smsValue
                Marks.Visible = False
                ShowInLegend = False
                DrawArea = True
                Pointer.InflateMargins = True
                Pointer.Style = psRectangle
                Pointer.Visible = False
                XValues.Name = 'X'
                XValues.Order = loAscending
                YValues.Name = 'Y'
                YValues.Order = loNone
              end
              object ChartTool2: TGridBandTool
                Band1.Color = 15329769
                Band2.Color = clWhite
                AxisID = 2
              end
            end
          end
        end
      end
      object chartsTB: TsuiTabSheet
        Caption = 'Real Time Charts'
        PageIndex = 6
        PageControl = PagesControl
        ParentFont = False
        object chartBrowser: TCppWebBrowser
          Left = 0
          Top = 0
          Width = 1294
          Height = 737
          Align = alClient
        end
      end
      object logTB: TsuiTabSheet
        Caption = 'Log'
        PageIndex = 7
        PageControl = PagesControl
        ParentFont = False
        OnShow = logTBClick
        object logFilterPanel: TPanel
          Left = 0
          Top = 0
          Width = 1294
          Height = 40
          Align = alTop
          BevelOuter = bvNone
          Caption = ''
          TabOrder = 0
          object eventLabel: TLabel
            Left = 8
            Top = 12
            Width = 60
            Height = 13
            Caption = 'Event Type'
            Transparent = True
          end
          object eventCB: TsuiComboBox
            Left = 76
            Top = 8
            Width = 150
            Height = 21
            Style = csDropDownList
            TabOrder = 0
            Items.Strings = (
              'All Events'
              'Trades'
              'Information'
              'Warnings'
              'Errors')
            ItemIndex = 0
            OnChange = eventCBChange
            UIStyle = FromThemeFile
            FileTheme = suiFileTheme1
          end
          object durationLabel: TLabel
            Left = 244
            Top = 12
            Width = 50
            Height = 13
            Caption = 'Duration'
            Transparent = True
          end
          object logDurationCB: TsuiComboBox
            Left = 300
            Top = 8
            Width = 120
            Height = 21
            Style = csDropDownList
            TabOrder = 1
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
            OnChange = logDurationCBChange
            UIStyle = FromThemeFile
            FileTheme = suiFileTheme1
          end
          object verboseCB: TsuiCheckBox
            Left = 440
            Top = 10
            Width = 120
            Height = 17
            Caption = 'Verbose Mode'
            Checked = True
            AutoSize = False
            TabOrder = 2
            Transparent = True
            OnClick = verboseCBClick
            UIStyle = FromThemeFile
            FileTheme = suiFileTheme1
          end
          object resetLogButton: TsuiButton
            Left = 580
            Top = 6
            Width = 100
            Height = 27
            Caption = 'Clear Log'
            TabOrder = 3
            OnClick = resetLogButtonClick
            UIStyle = FromThemeFile
            FileTheme = suiFileTheme1
          end
        end
        object suiDBGrid1: TsuiDBGrid
          Left = 0
          Top = 40
          Width = 1294
          Height = 697
          Align = alClient
          Options = [dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgConfirmDelete, dgCancelOnExit]
          ReadOnly = True
          TabOrder = 1
          OnDblClick = suiDBGrid1DblClick
          UIStyle = FromThemeFile
          FileTheme = suiFileTheme1
        end
      end
    end
    object StatusBar: TsuiStatusBar
      Left = 0
      Top = 736
      Width = 1298
      Height = 19
      Panels = <
        item
          Style = psOwnerDraw
          Width = 90
        end
        item
          Text = ' ...'
          Width = 50
        end>
      OnDrawPanel = StatusBarDrawPanel
      UIStyle = FromThemeFile
      FileTheme = suiFileTheme1
    end
    object webPanel: TPanel
      Left = 0
      Top = 784
      Width = 1292
      Height = 0
      Align = alBottom
      Caption = ''
      TabOrder = 1
      OnResize = webPanelResize
      object CppWebBrowser2: TCppWebBrowser
        Left = 176
        Top = 2
        Width = 940
        Height = 66
        TabStop = False
      end
    end
  end
  object suiMainMenu1: TsuiMainMenu
    UIStyle = FromThemeFile
    FileTheme = suiFileTheme1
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
        OnClick = DeleteAllLocalTickets1Click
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
    OnTimer = AutomatedStrategyTimer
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
    CompList.Strings = (
      'suiForm1'
      'PagesControl'
      'membersPanel'
      'membersDBGrid'
      'topicEdit'
      'msgEdit'
      'SendButton'
      'ticketButton'
      'broadcastButton'
      'pendingStrategyTypeCB'
      'pendingStrategyCB'
      'liveStrategyTypeCB'
      'liveStrategyCB'
      'completedStrategyTypeCB'
      'completedStrategyCB'
      'liveDateCB'
      'cancelledStrategyTypeCB'
      'cancelledStrategyCB'
      'dateCB'
      'ChartPC'
      'resultsStrategyTypeCB'
      'resultsStrategyCB'
      'resultsPeriodCB'
      'drawdownStrategyTypeCB'
      'drawdownStrategyCB'
      'drawdownPeriodCB'
      'equityStrategyTypeCB'
      'equityStrategyCB'
      'StatusBar'
      'suiMainMenu1')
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
  object ImageList1: TImageList
    Height = 24
    Width = 90
    Bitmap = {
      4D47494C010001005A0000001800000002000000000000000000000000000000
      0000000000000000000000000000000000000000282828FF282828FF282828FF
      282828FF282828FF282828FF282828FF282828FF000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000282828FF282828FF282828FF
      289600FF289600FF289600FF289600FF289600FF289600FF282828FF282828FF
      282828FF00000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000000000000000000000000000282828FF282828FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF282828FF282828FF00000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      00000000000000000000000000000000000000000000000000000000282828FF
      282828FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF282828FF282828FF00000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000000000000000000000000000000000003C3C3CFF
      3C3C3CFF3C3C3CFF3C3C3CFF0000000000000000000000000000000000000000
      282828FF282828FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FFFFFFFFFF289600FF
      282828FF282828FF000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000003C3C3CFF3C3C3CFF3C3C3CFF3C3C3CFF000000000000000000000000
      0000000000000000282828FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FFFFFFFFFF
      FFFFFFFF289600FF289600FF282828FF00000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000003C3C3CFF3C3C3CFF3C3C3CFF3C3C3CFF00000000
      00000000000000000000000000000000282828FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      FFFFFFFFFFFFFFFFFFFFFFFF289600FF289600FF282828FF0000000000000000
      00000000289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF3C3C3CFF
      3C3C3CFF0000000000000000000000000000000000000000282828FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FFFFFFFFFFFFFFFFFFFFFFFFFF289600FF289600FF289600FF282828FF
      000000000000000000000000289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF3C3C3CFF3C3C3CFF0000000000000000000000000000000000000000
      282828FF289600FF289600FF289600FF289600FFFFFFFFFFFFFFFFFF289600FF
      289600FF289600FFFFFFFFFFFFFFFFFFFFFFFFFF289600FF289600FF289600FF
      289600FF282828FF000000000000000000000000289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF3C3C3CFF3C3C3CFF000000000000000000000000
      0000000000000000282828FF289600FF289600FF289600FF289600FFFFFFFFFF
      FFFFFFFFFFFFFFFF289600FFFFFFFFFFFFFFFFFFFFFFFFFF289600FF289600FF
      289600FF289600FF289600FF282828FF000000000000000000000000289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF3C3C3CFF3C3C3CFF00000000
      00000000000000000000000000000000282828FF289600FF289600FF289600FF
      289600FF289600FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF289600FF
      289600FF289600FF289600FF289600FF289600FF282828FF0000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      00000000000000000000000000000000000000003C3C3CFF3C3C3CFF3C3C3CFF
      3C3C3CFF0000000000000000000000000000000000000000282828FF282828FF
      289600FF289600FF289600FF289600FF289600FFFFFFFFFFFFFFFFFFFFFFFFFF
      289600FF289600FF289600FF289600FF289600FF289600FF282828FF282828FF
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000000000000000000000000000000000003C3C3CFF
      3C3C3CFF3C3C3CFF3C3C3CFF0000000000000000000000000000000000000000
      00000000282828FF282828FF289600FF289600FF289600FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF282828FF
      282828FF00000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000003C3C3CFF3C3C3CFF3C3C3CFF3C3C3CFF000000000000000000000000
      00000000000000000000000000000000282828FF282828FF289600FF289600FF
      289600FF289600FF289600FF289600FF289600FF289600FF289600FF289600FF
      282828FF282828FF000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      00000000000000000000000000000000000000000000000000000000282828FF
      282828FF282828FF289600FF289600FF289600FF289600FF289600FF289600FF
      282828FF282828FF282828FF0000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000282828FF282828FF282828FF282828FF282828FF
      282828FF282828FF282828FF0000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000282828FF282828FF282828FF
      282828FF282828FF282828FF282828FF282828FF000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000282828FF282828FF282828FF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF282828FF282828FF
      282828FF00000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000000000000000000000000000282828FF282828FF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF282828FF282828FF00000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      00000000000000000000000000000000000000000000000000000000282828FF
      282828FF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF282828FF282828FF00000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000000000000000000000000000000000003C3C3CFF
      3C3C3CFF3C3C3CFF3C3C3CFF0000000000000000000000000000000000000000
      282828FF282828FF1E1EBEFF1E1EBEFF1E1EBEFFFFFFFFFFFFFFFFFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFFFFFFFFFFFFFFFFFF1E1EBEFF1E1EBEFF
      282828FF282828FF000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000003C3C3CFF3C3C3CFF3C3C3CFF3C3C3CFF000000000000000000000000
      0000000000000000282828FF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFFFFFFFFFF
      FFFFFFFFFFFFFFFF1E1EBEFF1E1EBEFF1E1EBEFFFFFFFFFFFFFFFFFFFFFFFFFF
      1E1EBEFF1E1EBEFF1E1EBEFF282828FF00000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000003C3C3CFF3C3C3CFF3C3C3CFF3C3C3CFF00000000
      00000000000000000000000000000000282828FF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFFFFFFFFFFFFFFFFFFFFFFFFFF1E1EBEFFFFFFFFFFFFFFFFFF
      FFFFFFFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF282828FF0000000000000000
      000000001E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF3C3C3CFF
      3C3C3CFF0000000000000000000000000000000000000000282828FF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF282828FF
      0000000000000000000000001E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF3C3C3CFF3C3C3CFF0000000000000000000000000000000000000000
      282828FF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      FFFFFFFFFFFFFFFFFFFFFFFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF282828FF0000000000000000000000001E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF3C3C3CFF3C3C3CFF000000000000000000000000
      0000000000000000282828FF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF282828FF0000000000000000000000001E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF3C3C3CFF3C3C3CFF00000000
      00000000000000000000000000000000282828FF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFFFFFFFFFFFFFFFFFFFFFFFFFF1E1EBEFFFFFFFFFFFFFFFFFF
      FFFFFFFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF282828FF0000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      00000000000000000000000000000000000000003C3C3CFF3C3C3CFF3C3C3CFF
      3C3C3CFF0000000000000000000000000000000000000000282828FF282828FF
      1E1EBEFF1E1EBEFF1E1EBEFFFFFFFFFFFFFFFFFFFFFFFFFF1E1EBEFF1E1EBEFF
      1E1EBEFFFFFFFFFFFFFFFFFFFFFFFFFF1E1EBEFF1E1EBEFF282828FF282828FF
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000000000000000000000000000000000003C3C3CFF
      3C3C3CFF3C3C3CFF3C3C3CFF0000000000000000000000000000000000000000
      00000000282828FF282828FF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF282828FF
      282828FF00000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000003C3C3CFF3C3C3CFF3C3C3CFF3C3C3CFF000000000000000000000000
      00000000000000000000000000000000282828FF282828FF1E1EBEFF1E1EBEFF
      1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      282828FF282828FF000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      00000000000000000000000000000000000000000000000000000000282828FF
      282828FF282828FF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF1E1EBEFF
      282828FF282828FF282828FF0000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      000000000000000000000000282828FF282828FF282828FF282828FF282828FF
      282828FF282828FF282828FF0000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000}
  end
  object ImageList2: TImageList
    Height = 16
    Width = 16
    Bitmap = {
      4D47494C01000100100000001000000002000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000001E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FF
      A04614FFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFFFFFFFFFA04614FFA04614FFA04614FFA04614FFFFFFFFFF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFFFFFFFFFA04614FFA04614FFFFFFFFFFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFA04614FFFFFFFFFFFFFFFFFFA04614FFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFA04614FFFFFFFFFFFFFFFFFFA04614FFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFFFFFFFFFA04614FFA04614FFFFFFFFFFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFFFFFFFFFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FF
      FFFFFFFFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFFA04614FF
      A04614FFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FFA04614FF
      A04614FFA04614FFA04614FF1E1E1EFF00000000000000001E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF00000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000000000001E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF
      008CE6FF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFFFFFFFFFF008CE6FF008CE6FF008CE6FF008CE6FFFFFFFFFF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FFFFFFFFFF008CE6FF008CE6FFFFFFFFFF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FF008CE6FFFFFFFFFFFFFFFFFF008CE6FF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FF008CE6FFFFFFFFFFFFFFFFFF008CE6FF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FFFFFFFFFF008CE6FF008CE6FFFFFFFFFF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FFFFFFFFFF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF
      FFFFFFFF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF008CE6FF
      008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF008CE6FF
      008CE6FF008CE6FF008CE6FF1E1E1EFF00000000000000001E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF
      1E1E1EFF1E1E1EFF1E1E1EFF1E1E1EFF00000000000000000000000000000000
      0000000000000000000000000000000000000000000000000000000000000000
      0000000000000000000000000000000000000000}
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
