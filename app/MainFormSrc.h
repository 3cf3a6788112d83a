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

class TButton;
class TCppWebBrowser;
class TComboBox;
class TDBGrid;
class TImage;
class TImageList;
class TLabel;
class TMainMenu;
class TMemo;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TQuery;
class TStatusBar;
class TTabSheet;
class TTimer;
class TTrayIcon;
class TsuiButton;
class TsuiFileTheme;
class TsuiPanel;
class TsuiThemeManager;

// The client's own version.
inline constexpr int kMajorVersion = 1;
inline constexpr int kMinorVersion = 82;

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
    // HTTP, synchronously); the first download clears the local tickets.
    void RequestAllTickets(std::uint8_t mode);
    // LIST-ALL-TICKETS, until the ticket download lands: a complete list
    // ("result" "1") releases the initialisation's wait; nothing is stored.
    void CommandListAllTickets(const AnsiString& command, const AnsiString& value);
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
    // Enter without Ctrl sends.
    void msgEditKeyUp(TObject* sender, WORD& key, TShiftState shift);
    // Posts the message box text to the room shown, or to every room.
    void SendChatMessage(bool broadcast);
    // The SEND-MESSAGE reply and the CHAT-MESSAGE notice.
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
    // PING: the link is up; the status bar shows the time.
    void CommandPing(const AnsiString& command, const AnsiString& value);

    // --- ICommandHost ---
    AnsiString UserName() override { return username; }
    AnsiString SessionId() override { return sessionId; }
    bool LoggedIn() override { return loggedIn; }
    bool Initialising() override { return initialising; }
    void ProcessMessages() override;
    int UserType() override { return userType; }
    void SetPingText(const AnsiString& text) override;
    void StopMessageTimer() override;

    // --- Session state (not published), with its value after construction ---
    AnsiString username;
    AnsiString password;
    AnsiString sessionId;
    // The user's id as decimal text.
    AnsiString userId;
    bool loggedIn = false;
    // The executable's folder with its trailing separator.
    AnsiString programFolder;
    // 1 = administrator.
    int userType = 0;
    WideString chatPagePath;
    // " Last Update " and the time, shown in the status bar's second panel.
    AnsiString statusText;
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
    TDateTime lastPingTime = 0;
    // 1 while a strategy selector copies its choice to the others.
    std::uint8_t strategySyncGuard = 0;

    // --- Components ---
    TsuiFileTheme* suiFileTheme1 = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;
    TMainMenu* suiMainMenu1 = nullptr;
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
    TPageControl* PagesControl = nullptr;
    TTabSheet* discussionTB = nullptr;
    TTabSheet* pendingTB = nullptr;
    TTabSheet* liveTB = nullptr;
    TTabSheet* completedTB = nullptr;
    TTabSheet* deletedTB = nullptr;
    TTabSheet* performanceTB = nullptr;
    TTabSheet* chartsTB = nullptr;
    TTabSheet* logTB = nullptr;
    TCppWebBrowser* CppWebBrowser1 = nullptr;
    TComboBox* topicEdit = nullptr;
    TMemo* msgEdit = nullptr;
    TsuiButton* SendButton = nullptr;
    TsuiButton* ticketButton = nullptr;
    TsuiButton* broadcastButton = nullptr;
    TImage* flickerPanel = nullptr;
    TsuiPanel* membersPanel = nullptr;
    TDBGrid* membersDBGrid = nullptr;
    TLabel* disconnectLabel = nullptr;
    TLabel* disconnectCount = nullptr;
    TLabel* pingLabel = nullptr;
    TLabel* countLabel = nullptr;
    TPanel* TradingEnabledPanel = nullptr;
    TPanel* TradingDisabledPanel = nullptr;
    TPanel* webPanel = nullptr;
    TCppWebBrowser* CppWebBrowser2 = nullptr;
    TCppWebBrowser* chartBrowser = nullptr;
    TComboBox* pendingStrategyTypeCB = nullptr;
    TComboBox* liveStrategyTypeCB = nullptr;
    TComboBox* completedStrategyTypeCB = nullptr;
    TComboBox* cancelledStrategyTypeCB = nullptr;
    TComboBox* equityStrategyTypeCB = nullptr;
    TComboBox* drawdownStrategyTypeCB = nullptr;
    TComboBox* resultsStrategyTypeCB = nullptr;
    TComboBox* pendingStrategyCB = nullptr;
    TComboBox* liveStrategyCB = nullptr;
    TComboBox* completedStrategyCB = nullptr;
    TComboBox* cancelledStrategyCB = nullptr;
    TComboBox* resultsStrategyCB = nullptr;
    TComboBox* equityStrategyCB = nullptr;
    TComboBox* drawdownStrategyCB = nullptr;
    TComboBox* liveDateCB = nullptr;
    TComboBox* dateCB = nullptr;
    TTrayIcon* TrayIcon1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* Restore1 = nullptr;
    TImageList* ImageList2 = nullptr;
    TStatusBar* StatusBar = nullptr;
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

    // What the ticket pages and charts do when a selector changes; the
    // pages' writers plug in here (each counts as a rebuild until then).
    std::function<void(const char* what)> RebuildHook;

private:
    bool handlersRegistered_ = false;
    // The strategy selectors' one routine, and the type selectors' copy.
    void StrategyCBChanged(TComboBox* changed);
    void StrategyTypeCBChanged(TComboBox* changed, std::initializer_list<TComboBox*> into);
    void Rebuild(const char* what);
    void PostLogout();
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
