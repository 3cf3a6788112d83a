// The main window: the session of the logged-in user and the state every
// other window reads through `MainForm` (user name, password, session id,
// user type, program folder, service flags and the flags of the start-up
// handshake), its menus, tabs, timers and tray icon, and the command host
// of the server data module.
//
// The window is made invisible (alpha-blended at 0) until a login has
// succeeded: its first showing runs the login window modally, and a failed
// login ends the program before anything shows.
//
// Ownership: the window owns its components; the session texts are its own.
#pragma once

#include "app/server_DM.h"
#include "platform/vcl/Form.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

struct DataFeedRecord;
class TButton;
class TChart;
class TChartSeries;
class TDataSet;
class TDataSource;
class TCppWebBrowser;
class TImage;
class TImageList;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQuery;
class TStatusBar;
class TStatusPanel;
class TTimer;
class TTrayIcon;
class TsuiButton;
class TsuiCheckBox;
class TsuiComboBox;
class TsuiDBGrid;
class TsuiFileTheme;
class TsuiForm;
class TsuiMainMenu;
class TsuiMemo;
class TsuiPageControl;
class TsuiPanel;
class TsuiStatusBar;
class TsuiTabSheet;
class TsuiThemeManager;

// The client's own version.
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 82;

// The four order pages: the Pending, Live, Cancelled and Completed Orders
// tabs.
enum class TOrderPage : std::uint8_t { Pending, Live, Deleted, Completed };

// One row of an order page as its file holds it.
struct TListedRow {
    std::int32_t ticketId = 0;
    // The page lists its rows by this value, the greatest first (an empty
    // one last), as the page's statement orders them; rows of one value by
    // their ticket number, so that a ticket keeps its place among them when
    // it changes (see ListedBefore).
    std::int64_t key = 0;
    AnsiString text;
    // The completed page's result in pips.
    int pips = 0;
};

// Whether `a` is listed before `b`: the greater key first, then the smaller
// ticket number; two rows of one ticket and key by their text.
bool ListedBefore(const TListedRow& a, const TListedRow& b);

// An order page as written: its header and rows. While current, the page
// file holds exactly these, and they are what the local store gave for the
// filter, the duration's threshold and the store's change count kept with
// them, but for the tickets in `changed`, which changed since.
struct TListedPage {
    bool current = false;
    AnsiString filter;
    std::int32_t threshold = 0;
    std::int64_t changes = 0;
    AnsiString header;
    std::vector<TListedRow> rows;
    std::vector<std::int32_t> changed;
};

class TMainForm : public TForm, public ICommandHost {
    MG_CLASS(TMainForm, TForm)

    // Builds the window from its form file, records the program folder
    // through `MainForm`, loads the theme file, hides the administration
    // items and sets up the tray icon. Leaves nobody logged in.
    explicit TMainForm(TComponent* owner);
    ~TMainForm() override;
    static void Publish(TPublisher<TMainForm>& p);

    // --- Session and access rights ---
    // A member (type not 1) sees no administration menu items and no log
    // tab; an administrator sees them and connects both MySQL databases
    // with his own login (a refusal ends the program).
    void ConfigureAccessRights(int type);
    // The initialisation after a good login, reported in the progress
    // window: the local schema, access rights, members, chat pages,
    // tickets, service settings, strategies, the tabs, the administrator's
    // automated strategies, then the first refresh (or, for an
    // expert-advisor-only account, its preferences and the exit timer; for
    // a disabled one, the end of the program).
    void Initialise();
    // Asks for the tickets changed since the last download (mode 1: over
    // HTTP, synchronously): for 1 + 1 per 28 days since then; the first
    // download (or one whose stored date does not decode) clears the local
    // tickets and asks for 24.
    void RequestAllTickets(std::uint8_t mode);
    // LIST-ALL-TICKETS: every ticket before "result" replaces its local row
    // (a ticket missing a key ends the walk; one with a bare column that is
    // no decimal integer is skipped with a warning); a complete list
    // ("result" "1") rebuilds the pages and releases the initialisation's
    // wait. A reply without "result" is logged and ignored.
    void CommandListAllTickets(const AnsiString& command, const AnsiString& value);
    // Empties the local tickets and resets the four pages.
    void ClearLocalTickets();
    // Tools, "Delete All Local Tickets": after a Yes, the tickets, the
    // automated strategies and the last download's date go.
    void DeleteAllLocalTickets1Click(TObject* sender);
    // The ADD-TICKET and UPDATE-TICKET notices: the local row replaced or
    // updated (each in one transaction), the pages they touch brought up to
    // date with that ticket (UpdateOrderPage), the ticket announced in the
    // chat rooms, the sound and the tray's attention.
    void CommandAddTicket(const AnsiString& command, const AnsiString& value);
    void CommandUpdateTicket(const AnsiString& command, const AnsiString& value);
    // Fills the order template (a path under the program folder) with the
    // local ticket and appends it to every chat room's page, then reloads
    // the chat view. Nothing for an unknown ticket or one with a data-feed
    // bar id; an unreadable template is logged.
    void WriteTicketPage(std::int32_t ticketId, const AnsiString& templatePath);
    // The service-wide settings reply: both settings stored, then the
    // trading status shown.
    // The local store's upgrade steps, each behind its marker row in the
    // local settings (TlocalDM::UpgradeSchema); run at every connect of the
    // local store and at the start of the initialisation.
    void RestructureDatabaseCheck();
    // The reply handlers of the windows, registered with the server data
    // module under their record names (once, when the window first shows).
    void RegisterCommandHandlers();

    // --- Events ---
    // The first showing runs the login window while nobody is logged in;
    // a failed login ends the program.
    void FormShow(TObject* sender);
    void UserManager1Click(TObject* sender);
    // Tools and the Ticket Admin button: each window shown modally.
    void UserPreferences1Click(TObject* sender);
    void SystemSettings1Click(TObject* sender);
    void SignalManager1Click(TObject* sender);
    void ticketButtonClick(TObject* sender);
    void CurrencyManager1Click(TObject* sender);
    void StrategyManager1Click(TObject* sender);
    void VersionManager1Click(TObject* sender);
    void BroadcastEmail1Click(TObject* sender);
    // Help: the rules, contact and about windows, each shown modally.
    void Rules1Click(TObject* sender);
    void ContactUs1Click(TObject* sender);
    void About1Click(TObject* sender);
    void disconnectTimerTimer(TObject* sender);

    // --- Members online and strategies ---
    // The two list requests of the start-up; the replies arrive through the
    // handlers below before the post returns.
    void RequestStrategyList();
    void RequestUsersLoggedIn();
    // GET-STRATEGY-LIST: the strategies replace local strategy_tbl.
    void CommandGetStrategyList(const AnsiString& command, const AnsiString& value);
    // LIST-USERS-LOGGED-IN: the members replace local user_tbl.
    void CommandListUsersLoggedIn(const AnsiString& command, const AnsiString& value);
    // LS: checks that the reply carries its keys.
    void CommandLS(const AnsiString& command, const AnsiString& value);
    // The LOGIN and LOGOUT notices of other members.
    void CommandLogin(const AnsiString& command, const AnsiString& value);
    void CommandLogout(const AnsiString& command, const AnsiString& value);
    // Refills the seven strategy selectors from strategy_tbl for the type
    // chosen on the pending tab ("All Strategies" first, object 0; then each
    // name with its beta_flag as object).
    void FillStrategyComboBoxes();

    // --- Refresh cycle and exit ---
    // Posts the refresh request while logged in, with both timers paused.
    // Any failure is swallowed; the next tick tries again.
    void MessageTimerTimer(TObject* sender);
    // File, Exit (and the tray's Exit): stops the timers, logs out once,
    // waits 500 ms and ends the program.
    void Exit1Click(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    // --- Chat room ---
    void SendButtonClick(TObject* sender);
    void broadcastButtonClick(TObject* sender);
    // Enter without Ctrl (its character: Ctrl+Enter types a line feed)
    // sends; the Enter is not typed, so it leaves no line break in the box.
    void msgEditKeyPress(TObject* sender, char& key);
    // Posts the message box text to the room shown, or to every room, and
    // then takes that text, and only that, off the start of the box: what
    // was typed while it was posted stays. A line the server did not take
    // stays too. Asked for again while a line is being posted (Enter or a
    // button meanwhile), the line ends where the box ends then; it goes,
    // once, after the lines before it have gone.
    void SendChatMessage(bool broadcast);
    // The SEND-MESSAGE reply and the CHAT-MESSAGE notice. The reply to the
    // chat line's post under way is that post's answer, which it tells the
    // user about; any other SEND-MESSAGE that is not a success shows its
    // message box.
    void CommandSendMessage(const AnsiString& command, const AnsiString& value);
    void CommandChatMessage(const AnsiString& command, const AnsiString& value);
    // Writes every room's page head afresh and shows the current room.
    void CreateChatPages();
    // Appends one line to the room's page and reloads the view. A room that
    // is not in the room list is ignored (logged).
    void AddChatLine(const AnsiString& sender, const AnsiString& time, const AnsiString& message,
                     const AnsiString& room);
    // The sender's user type ("0" for a member or an unknown sender) and
    // colour (by user_id modulo 16; "black" for unknown or negative ids).
    void GetChatUserStyle(const AnsiString& sender, AnsiString& type, AnsiString& colour);
    // Covers the chat view with a picture of itself while it reloads.
    void SnapshotChatBrowser();
    void HideFlickerPanel();
    // The page file of a room: the program folder, the name with blanks
    // and "/" as "_", ".html".
    [[nodiscard]] AnsiString ChatPagePath(const AnsiString& room) const;

    // --- Chat view and trading status ---
    // Scrolls the reloaded page to its end once, refocuses the message box
    // and hides the snapshot.
    void chatTimerTimer(TObject* sender);
    // Shows the chosen room; only administrators post in the signals room.
    void topicEditChange(TObject* sender);
    // The banner of the service's trading status; while initialising also
    // the greeting as a line of "system" in the signals room.
    void ShowTradingStatus();

    // --- Tabs and order selectors ---
    void PagesControlChange(TObject* sender);
    void liveDateCBChange(TObject* sender);
    void dateCBChange(TObject* sender);
    void pendingStrategyCBChange(TObject* sender);
    void liveStrategyCBChange(TObject* sender);
    void completedStrategyCBChange(TObject* sender);
    void cancelledStrategyCBChange(TObject* sender);
    void pendingStrategyTypeCBChange(TObject* sender);
    void liveStrategyTypeCBChange(TObject* sender);
    void completedStrategyTypeCBChange(TObject* sender);
    void cancelledStrategyTypeCBChange(TObject* sender);
    void equityStrategyTypeCBChange(TObject* sender);
    void drawdownStrategyTypeCBChange(TObject* sender);
    void resultsStrategyTypeCBChange(TObject* sender);

    // --- Performance charts ---
    // Each draw clears its series and fills it again from the completed
    // local tickets of the chosen type whose strategy is active; nothing at
    // all while initialising. Every point is blue (0xFF0000), labelled with
    // its window's start date in the short date format, and windows are
    // skipped while nothing has been added and the total is exactly 0.
    // Redraws the chart of the active page ("Results", "Equity Curve" or
    // "Drawdown").
    void RefreshPerformanceChart();
    // One bar per week, month or year (the period selector) from the first
    // completed ticket's period up to the one that starts tomorrow: the
    // period's net result in points.
    void DrawResultsChart();
    // As the results chart by month or year, each bar the period's net loss
    // in points (0 for a period that did not lose).
    void DrawDrawdownChart();
    // One point per day from the first completed ticket's day to today: the
    // running total of the results of tickets entered from 00:01:00 to
    // 23:59:58 of each day.
    void DrawEquityCurve();
    // A completed ticket's result in pips, as the completed page shows it:
    // exit less entry for a buy ("BUY MARKET ORDER", "BUY STOP ORDER",
    // "LONG (buy)", "BUY LIMIT ORDER"), entry less exit for anything else,
    // scaled by the entry's digits (PriceScaleFactor) and made whole by
    // WholePips; kept within int.
    [[nodiscard]] static int TicketResultPoints(const AnsiString& tradeType, const AnsiString& entryPrice,
                                                const AnsiString& exitPrice);
    void ChartPCClick(TObject* sender);
    void resultsPeriodCBChange(TObject* sender);
    void resultsStrategyCBChange(TObject* sender);
    void drawdownPeriodCBChange(TObject* sender);
    void drawdownStrategyCBChange(TObject* sender);
    void equityStrategyCBChange(TObject* sender);

    // --- Ticket list pages ---
    // Each page starts as a copy of its header template, the browser
    // pointed at it.
    void ResetPendingPage();
    void ResetLivePage();
    void ResetDeletedPage();
    void ResetCompletedPage();
    // Rebuild the page whole from the local tickets of its state, filtered by
    // the tab's strategy and type (and for the cancelled and completed pages
    // its duration), then reload its browser.
    void WritePendingPage();
    void WriteLivePage();
    void WriteDeletedPage();
    // The completed page also colours each row by its result and sets the
    // six totals under the page.
    void WriteCompletedPage();
    // Differences of prices like `price` times this are pips: 10 to the
    // power of the digits after its last "." (the first character is never
    // read as the point; 1 without digits).
    [[nodiscard]] static double PriceScaleFactor(const AnsiString& price);
    // After a ticket notice: the sound (wanted, allowed by the settings and
    // not an expert advisor's ticket) and, while the window is in the tray,
    // the tray timer stopped or started, the signals room and the Discussion
    // tab chosen and the window brought back when the settings ask.
    void TicketAttention(bool blink, std::int32_t mt4TicketId, bool soundFirst, bool soundWanted);

    // --- Automated strategies ---
    // The AutomatedStrategy timer (1000 ms): for an administrator, one pass
    // with the timer off; a failure of the pass is logged as
    // "ProcessAutomatedStrategies(Assert): " and its message.
    void AutomatedStrategyTimer(TObject* sender);
    // One pass over automated_strategy_tbl: every strategy whose data-feed
    // file has changed has its records newer than the server's last bar
    // turned into new tickets (state 1) or ticket updates (states 3 and 4);
    // each decision goes to the event log. A file that is missing or cannot
    // be read is logged once, and once more when it can be read again; a
    // line of the file that is not a record is passed over and logged once.
    // Finding no strategy at all is logged once until a pass finds one.
    void ProcessAutomatedStrategies();
    // The strategy steps for the current row of automatedQuery; true when a
    // record was acted on.
    bool ProcessAutomatedStrategy();
    void AddAutomatedTicket(int strategyId, const AnsiString& name, const DataFeedRecord& record);
    void UpdateAutomatedTicket(int strategyId, const AnsiString& name, const DataFeedRecord& record, int places);

    // --- Tray, status bar and menu commands ---
    void trayTimerTimer(TObject* sender);
    void TrayIcon1Minimize(TObject* sender);
    void TrayIcon1Restore(TObject* sender);
    void FormResize(TObject* sender);
    void Restore1Click(TObject* sender);
    void MenuItem2Click(TObject* sender);
    void ExitTimerTimer(TObject* sender);
    void webPanelResize(TObject* sender);
    void RefreshMT4EA1Click(TObject* sender);
    // Panel 0 of the status bar: the connection picture.
    void StatusBarDrawPanel(TStatusBar* statusBar, TStatusPanel* panel, const RECT& rect);
    // The chat view's progress: nothing to do.
    void CppWebBrowser1ProgressChange(TObject* sender, int progress, int progressMax);
    // PING: the link is up; the status bar shows the time.
    void CommandPing(const AnsiString& command, const AnsiString& value);
    // The status bar's second panel: statusText, and after a failed write of
    // the event log the notice of it (logFailureNotice).
    void ShowStatusText();

    // --- ICommandHost ---
    AnsiString UserName() override { return username; }
    AnsiString SessionId() override { return sessionId; }
    bool LoggedIn() override { return loggedIn; }
    bool Initialising() override { return initialising; }
    void ProcessMessages() override;
    bool ProcessMessagesUntil(const std::function<bool()>& done, bool input,
                              const std::function<void()>& buried) override;
    int UserType() override { return userType; }
    void SetPingText(const AnsiString& text) override;
    void StopMessageTimer() override;
    // A lost link: the status picture shows no contact, the second panel
    // " Connection Lost " and the time, and "Disconnect Count" counts it; a
    // link back: the picture and " Last Update " with the time again.
    void CommandLinkChanged(bool up) override;

    // Logs the session out, once, when the service holds it (sessionOpen):
    // File > Exit, the window's close, and the program's end whatever ended
    // it, so that no member stays online after the program is gone.
    void PostLogout();

    // --- Session state (not published), with its value after construction ---
    AnsiString username;
    AnsiString password;
    AnsiString sessionId;
    // The user's id as decimal text.
    AnsiString userId;
    bool loggedIn = false;
    // The service holds this program's session: it accepted the login
    // (whatever the program made of it after), and it was not logged out.
    bool sessionOpen = false;
    // The executable's folder with its trailing separator.
    AnsiString programFolder;
    // 1 = administrator.
    int userType = 0;
    WideString chatPagePath;
    // " Last Update " and the time, shown in the status bar's second panel.
    AnsiString statusText;
    // The notice of a failed event-log write (Utils.h), kept beside statusText.
    AnsiString logFailureNotice;
    bool reconnected = false;
    std::array<int, 20> roomLineCount{};
    std::array<AnsiString, 20> roomLastSender{};
    // Set at the end of Initialise and by the tray icon's restore.
    bool windowShown = false;
    int trayTickCount = 0;
    int mt4Enabled = 0;
    int mgEnabled = 0;
    bool usersListed = false;
    bool ticketsListed = false;
    bool strategiesListed = false;
    bool initialising = false;
    bool exitRequested = false;
    // The link to the service is up (set by the version check and PING).
    bool connected = false;
    // The last post to the command server failed (the link is lost).
    bool linkLost = false;
    // The links lost in this run, shown by disconnectCount.
    int disconnects = 0;
    TDateTime lastPingTime = 0;
    // 1 while a strategy selector copies its choice to the others.
    std::uint8_t strategySyncGuard = 0;
    // Data-feed files found missing or unreadable, reported once until they
    // can be read again.
    std::set<std::string> unreadableFeeds;
    // Set while passes find no automated strategy: the error is logged when
    // that begins, not again until a pass has found one.
    bool noStrategiesLogged = false;
    // Bad lines of data-feed files already reported: file, line number and
    // the hash of the line's text.
    std::set<std::tuple<std::string, int, std::size_t>> reportedFeedLines;

    // --- Components ---
    TsuiForm* suiForm1 = nullptr;
    TsuiFileTheme* suiFileTheme1 = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;
    TsuiMainMenu* suiMainMenu1 = nullptr;
    TMenuItem* Exit1 = nullptr;
    TMenuItem* UserPreferences1 = nullptr;
    TMenuItem* SystemSettings1 = nullptr;
    TMenuItem* N3 = nullptr;
    TMenuItem* UserManager1 = nullptr;
    TMenuItem* SignalManager1 = nullptr;
    TMenuItem* CurrencyManager1 = nullptr;
    TMenuItem* StrategyManager1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* VersionManager1 = nullptr;
    TMenuItem* DeleteAllLocalTickets1 = nullptr;
    TMenuItem* N4 = nullptr;
    TMenuItem* BroadcastEmail1 = nullptr;
    TMenuItem* N5 = nullptr;
    TMenuItem* RefreshMT4EA1 = nullptr;
    TMenuItem* Rules1 = nullptr;
    TMenuItem* ContactUs1 = nullptr;
    TMenuItem* N2 = nullptr;
    TMenuItem* About1 = nullptr;
    TsuiPageControl* PagesControl = nullptr;
    TsuiTabSheet* discussionTB = nullptr;
    TsuiTabSheet* pendingTB = nullptr;
    TsuiTabSheet* liveTB = nullptr;
    TsuiTabSheet* completedTB = nullptr;
    TsuiTabSheet* deletedTB = nullptr;
    TsuiTabSheet* performanceTB = nullptr;
    TsuiTabSheet* chartsTB = nullptr;
    // The Performance tab's pages and charts: Results (Chart1), Drawdown
    // (Chart3) and Equity Curve (Chart2, the page shown first).
    TsuiPageControl* ChartPC = nullptr;
    TChart* Chart1 = nullptr;
    TChart* Chart2 = nullptr;
    TChart* Chart3 = nullptr;
    // Bar, bar and area series, as the form file makes them; the window
    // only clears them and adds points.
    TChartSeries* resultSeries = nullptr;
    TChartSeries* drawdownSeries = nullptr;
    TChartSeries* equitySeries = nullptr;
    TsuiComboBox* resultsPeriodCB = nullptr;
    TsuiComboBox* drawdownPeriodCB = nullptr;
    TsuiTabSheet* logTB = nullptr;
    TCppWebBrowser* CppWebBrowser1 = nullptr;
    TsuiComboBox* topicEdit = nullptr;
    TsuiMemo* msgEdit = nullptr;
    TsuiButton* SendButton = nullptr;
    TsuiButton* ticketButton = nullptr;
    TsuiButton* broadcastButton = nullptr;
    TImage* flickerPanel = nullptr;
    TsuiPanel* membersPanel = nullptr;
    TsuiDBGrid* membersDBGrid = nullptr;
    TLabel* disconnectLabel = nullptr;
    TLabel* disconnectCount = nullptr;
    TLabel* pingLabel = nullptr;
    TLabel* countLabel = nullptr;
    TPanel* TradingEnabledPanel = nullptr;
    TPanel* TradingDisabledPanel = nullptr;
    TPanel* webPanel = nullptr;
    TCppWebBrowser* CppWebBrowser2 = nullptr;
    TCppWebBrowser* chartBrowser = nullptr;
    TsuiComboBox* pendingStrategyTypeCB = nullptr;
    TsuiComboBox* liveStrategyTypeCB = nullptr;
    TsuiComboBox* completedStrategyTypeCB = nullptr;
    TsuiComboBox* cancelledStrategyTypeCB = nullptr;
    TsuiComboBox* equityStrategyTypeCB = nullptr;
    TsuiComboBox* drawdownStrategyTypeCB = nullptr;
    TsuiComboBox* resultsStrategyTypeCB = nullptr;
    TsuiComboBox* pendingStrategyCB = nullptr;
    TsuiComboBox* liveStrategyCB = nullptr;
    TsuiComboBox* completedStrategyCB = nullptr;
    TsuiComboBox* cancelledStrategyCB = nullptr;
    TsuiComboBox* resultsStrategyCB = nullptr;
    TsuiComboBox* equityStrategyCB = nullptr;
    TsuiComboBox* drawdownStrategyCB = nullptr;
    TsuiComboBox* liveDateCB = nullptr;
    TsuiComboBox* dateCB = nullptr;
    TCppWebBrowser* pendingBrowser = nullptr;
    TCppWebBrowser* liveBrowser = nullptr;
    TCppWebBrowser* completedBrowser = nullptr;
    TCppWebBrowser* deletedBrowser = nullptr;
    // The completed tab's totals.
    TLabel* totalLabel = nullptr;
    TLabel* winningLabel = nullptr;
    TLabel* losingLabel = nullptr;
    TLabel* breakLabel = nullptr;
    TLabel* totalTradesLabel = nullptr;
    TLabel* percentageLabel = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Restore1 = nullptr;
    // The status bar's connection pictures (90 x 24): 0 reachable, 1 no
    // contact yet.
    TImageList* ImageList1 = nullptr;
    // The tray icon's two pictures, alternated while it blinks.
    TImageList* ImageList2 = nullptr;
    TsuiStatusBar* StatusBar = nullptr;
    TTimer* MessageTimer = nullptr;
    TTimer* chatTimer = nullptr;
    TTimer* disconnectTimer = nullptr;
    TTimer* trayTimer = nullptr;
    TTimer* AutomatedStrategy = nullptr;
    TTimer* ExitTimer = nullptr;
    // Queries on the local store "local_db".
    TQuery* miscQuery = nullptr;
    TQuery* pendingQuery = nullptr;
    TQuery* liveQuery = nullptr;
    TQuery* completedQuery = nullptr;
    TQuery* deletedQuery = nullptr;
    TQuery* automatedQuery = nullptr;
    TQuery* logQuery = nullptr;

    // Hears every rebuild of a page or chart, and every update of a page by
    // a notice, by name ("pending", "live", "cancelled", "completed",
    // "performance", "equity", "drawdown", "results") before it runs.
    std::function<void(const char* what)> RebuildHook;

    // --- Log tab ---
    // The log list's query gets its fields (the table's, and the two
    // calculated texts) and the grid its data source; at construction.
    void SetUpLogTab();
    // calc_type: the event type's name ("-- UNKNOWN --" for any type but
    // 1..4); calc_description: the description as plain text.
    void logQueryCalcFields(TDataSet* dataSet);
    // The list again from the filters: the event type (index 1..4 is the
    // type) and, unless "Verbose Mode" is checked, only entries not marked
    // verbose; in log_id order. The duration box does not limit it.
    void RefreshLog();
    void logTBClick(TObject* sender);
    void eventCBChange(TObject* sender);
    void logDurationCBChange(TObject* sender);
    void verboseCBClick(TObject* sender);
    // "Clear Log": every entry goes at once, without asking.
    void resetLogButtonClick(TObject* sender);
    // The viewer on the grid's current row.
    void suiDBGrid1DblClick(TObject* sender);

    TPanel* logFilterPanel = nullptr;
    TsuiComboBox* eventCB = nullptr;
    TsuiComboBox* logDurationCB = nullptr;
    TsuiCheckBox* verboseCB = nullptr;
    TsuiButton* resetLogButton = nullptr;
    TsuiDBGrid* suiDBGrid1 = nullptr;
    TDataSource* logDataSource = nullptr;

private:
    bool handlersRegistered_ = false;
    // A send asked for while a line was being posted: where its line ended
    // in the box (counted from the box's start as it is now) and whether it
    // goes to every room.
    struct TChatSendLater {
        int end;
        bool broadcast;
    };
    bool chatPosting_ = false;
    std::vector<TChatSendLater> chatSendsLater_;
    // Set while one room's post of a chat line waits for its reply; the
    // value of the SEND-MESSAGE record that answered it (the first that
    // says no, else the first), when one did.
    bool chatPostAwaited_ = false;
    bool chatPostAnswered_ = false;
    AnsiString chatPostAnswer_;
    // Posts one line as SendChatMessage does, a room at a time, showing it
    // in each room whose reply says SEND-MESSAGE with result 0; false (the
    // user told why, and which rooms have it) when a room's post failed or
    // the server did not take it there, and the rooms after it were not
    // posted to.
    bool PostChatLine(const AnsiString& text, bool broadcast);
    // Takes `text` off the start of the message box when the box still
    // begins with it; the characters taken.
    int TakeFromMessageBox(const AnsiString& text);
    // The strategy selectors' one routine, and the type selectors' copy.
    void StrategyCBChanged(TsuiComboBox* changed);
    void StrategyTypeCBChanged(TsuiComboBox* changed, std::initializer_list<TsuiComboBox*> into);
    // Tells RebuildHook, then rebuilds the page or chart of that name.
    void Rebuild(const char* what);
    // The page control's active chart, by its page's caption.
    void DrawActivePerformanceChart();
    // The results or drawdown chart: one bar per period window.
    void DrawPeriodChart(TChartSeries* series, TsuiComboBox* type, TsuiComboBox* strategy, TsuiComboBox* period,
                         const char* firstSql, const char* windowSql, bool drawdown);
    // The entry date of the first row of `sql` (the type's index in it);
    // false when it has no row or the date does not decode.
    bool FirstCompletedTicketDate(const char* sql, int type, TDateTime& date);
    // The sum of TicketResultPoints over the rows of the window query.
    double WindowPoints(const char* sql, TDateTime start, TDateTime end, int type, TsuiComboBox* strategy);
    // The order pages' one writer: the page rebuilt whole.
    void WriteOrderPage(TOrderPage kind);
    // The page brought up to date with the tickets changed since it was
    // written (TicketChanged): only their rows are read and placed, and
    // what it shows is what WriteOrderPage would write. A page that is not
    // current, or whose filter changed, is rebuilt whole.
    void UpdateOrderPage(TOrderPage kind);
    // Before a notice writes a ticket: a page whose store changed by other
    // hands since it was written is no longer current.
    void TicketsChanging();
    // After it wrote one: the ticket is changed for every current page.
    void TicketChanged(std::int32_t ticketId);
    void ResetPage(const char* page, const char* header, TCppWebBrowser* browser);
    void ResetOrderPage(TOrderPage kind);
    // The kind's query with the strategy (bound), type and, for one
    // ticket, ticket conditions.
    void OpenOrderQuery(TOrderPage kind, std::int32_t threshold, std::optional<std::int32_t> ticketId);
    // The rows of the page's tickets (or of one ticket).
    std::vector<TListedRow> ListedRows(TOrderPage kind, std::int32_t threshold, std::optional<std::int32_t> ticketId);
    // The selectors' choice for the page, as one text.
    AnsiString OrderPageFilter(TOrderPage kind);
    // The duration's threshold as a file date (0 for a page without one).
    std::int32_t OrderPageThreshold(TOrderPage kind);
    // The completed page's totals from its rows, then the browser reloaded.
    void ShowOrderPage(TOrderPage kind);
    std::array<TListedPage, 4> listedPages_;
    // Waits up to 41 steps of 250 ms (with message processing) for a flag a
    // reply handler sets.
    void WaitFor(const bool& flag);
};

// The application's main window.
extern TMainForm* MainForm;

// Registers the program's own form files and the classes its form files
// name beyond the framework's (counted: every call needs its shutdown).
void MainFormsInit();
void MainFormsShutdown();
