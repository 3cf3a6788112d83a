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
    // The initialisation after a good login; it ends by setting
    // windowShown.
    void Initialise();
    // The local store's upgrade steps, each behind its marker row in the
    // local settings; run at every connect of the local store. Today the
    // event log's table.
    void RestructureDatabaseCheck();
    // The reply handlers of the windows, registered with the server data
    // module under their record names (once, when the window first shows).
    void RegisterCommandHandlers();
    // GET-USER-PREFERENCES: the preference keys stored as local settings
    // (a missing key stores its default); MT4Granted also sets mt4Enabled.
    // The preferences window takes the reply over when it arrives.
    void CommandGetUserPreferences(const AnsiString& command, const AnsiString& value);

    // --- Events ---
    // The first showing runs the login window while nobody is logged in;
    // a failed login ends the program.
    void FormShow(TObject* sender);
    void UserManager1Click(TObject* sender);
    // Help: the rules, contact and about windows, each shown modally.
    void Rules1Click(TObject* sender);
    void ContactUs1Click(TObject* sender);
    void About1Click(TObject* sender);
    void disconnectTimerTimer(TObject* sender);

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
    // The link to the service is up (set by the version check).
    bool connected = false;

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

private:
    bool handlersRegistered_ = false;
};

// The application's main window.
extern TMainForm* MainForm;

// Registers the program's own form files and the classes its form files
// name beyond the framework's (counted: every call needs its shutdown).
void MainFormsInit();
void MainFormsShutdown();
