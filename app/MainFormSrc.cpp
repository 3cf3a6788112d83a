// The main window: construction, access rights, the first showing (login)
// and the command host; members online and strategies; the refresh cycle
// and exit; the chat room and its view; the tabs' selectors; tray, status
// bar and menu commands; the performance charts; the ticket list pages;
// the automated strategies; the log tab.
#include "app/MainFormSrc.h"

#include "app/ChatPage.h"
#include "app/DataFeed.h"
#include "app/Deployment.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "chart/Chart.h"
#include "chart/engine/TeEngine.h"
#include "data/local/Database.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "forms/AboutForm.h"
#include "forms/BroadcastEmailForm.h"
#include "forms/ContactForm.h"
#include "forms/FormAddTicket.h"
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormSupport.h"
#include "forms/FormUserAdmin.h"
#include "forms/FormUserPreferences.h"
#include "forms/RulesForm.h"
#include "forms/SignalAdminForm.h"
#include "forms/StatusForm.h"
#include "forms/StrategyAdminForm.h"
#include "forms/SystemSettingsForm.h"
#include "forms/VersionManagerForm.h"
#include "forms/ViewLogForm.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/db/BlobField.h"
#include "platform/db/DataSource.h"
#include "platform/db/DateTimeField.h"
#include "platform/db/Field.h"
#include "platform/db/NumericField.h"
#include "platform/db/Params.h"
#include "platform/db/StringField.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIMemo.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPageControl.h"
#include "skin/SUIStatusBar.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// The one main window; the callbacks set up in its constructor reach it through this pointer.
TMainForm* MainForm = nullptr;

// Generated from the program's form files at build time (app/CMakeLists.txt).
void RegisterMainFormFiles();
void UnRegisterMainFormFiles();

namespace {

// A function-local counter, so its start does not depend on other files' static objects;
// MainFormsInit and MainFormsShutdown pair up through it.
int& InitCount()
{
    static int count = 0;
    return count;
}

// Runs `sql` on `query` with the named texts bound, as the received texts.
void RunBound(TQuery* query, const AnsiString& sql, std::initializer_list<std::pair<const char*, AnsiString>> params)
{
    // The query is closed before its text changes. The statement must name every parameter listed,
    // since each is looked up with ParamByName.
    query->Close();
    query->SQL()->SetText(sql);
    for (const auto& [name, value] : params)
        query->ParamByName(name)->SetAsString(value);
    query->ExecSQL();
}

void AddStatusLine(const AnsiString& text)
{
    // StatusForm may not exist yet or any more; the line is then dropped.
    if (StatusForm != nullptr)
        StatusForm->AddLine(text);
}

// The board sound for another member's login or logout; a setting that is
// absent ("NULL") or no number plays nothing.
void PlayBoardSound(const AnsiString& programFolder)
{
    if (StrToIntDef(localDM->GetLocalResource("PlayLoginSound"), 0) != 0)
        PlayWaveFile(programFolder + "\\sounds\\board.wav");
}

TQuery* NewLocalQuery(TComponent* owner, const char* name)
{
    // The query is owned by owner and bound by name to the local database "local_db".
    auto* query = New<TQuery>(owner);
    query->SetName(name);
    query->SetDatabaseName("local_db");
    return query;
}

}  // namespace

void MainFormsInit()
{
    // Only the first of nested calls registers; later ones just raise the count.
    if (InitCount()++ > 0)
        return;
    RegisterMainFormFiles();
    RegisterClasses({TTrayIcon::StaticClass(), TImageList::StaticClass()});
}

void MainFormsShutdown()
{
    // A shutdown without an init is ignored; otherwise the count drops, and only the call that
    // brings it to zero unregisters, classes before form files, the reverse of registration.
    if (InitCount() == 0 || --InitCount() > 0)
        return;
    UnRegisterClasses({TTrayIcon::StaticClass(), TImageList::StaticClass()});
    UnRegisterMainFormFiles();
}

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    // The components come from the form's resource; every field below is then looked up by its
    // component name, the lambdas only shortening those lookups.
    InitComponentFromResource(this);
    const auto item = [this](const char* name) { return FormComponent<TMenuItem>(this, name, "MainFormSrc"); };
    const auto sheet = [this](const char* name) { return FormComponent<TsuiTabSheet>(this, name, "MainFormSrc"); };
    const auto label = [this](const char* name) { return FormComponent<TLabel>(this, name, "MainFormSrc"); };
    const auto panel = [this](const char* name) { return FormComponent<TPanel>(this, name, "MainFormSrc"); };
    const auto timer = [this](const char* name) { return FormComponent<TTimer>(this, name, "MainFormSrc"); };
    const auto browser = [this](const char* name) { return FormComponent<TCppWebBrowser>(this, name, "MainFormSrc"); };
    const auto button = [this](const char* name) { return FormComponent<TsuiButton>(this, name, "MainFormSrc"); };
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "MainFormSrc");
    suiFileTheme1 = FormComponent<TsuiFileTheme>(this, "suiFileTheme1", "MainFormSrc");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "MainFormSrc");
    suiMainMenu1 = FormComponent<TsuiMainMenu>(this, "suiMainMenu1", "MainFormSrc");
    Exit1 = item("Exit1");
    UserPreferences1 = item("UserPreferences1");
    SystemSettings1 = item("SystemSettings1");
    N3 = item("N3");
    UserManager1 = item("UserManager1");
    SignalManager1 = item("SignalManager1");
    CurrencyManager1 = item("CurrencyManager1");
    StrategyManager1 = item("StrategyManager1");
    N1 = item("N1");
    VersionManager1 = item("VersionManager1");
    DeleteAllLocalTickets1 = item("DeleteAllLocalTickets1");
    N4 = item("N4");
    BroadcastEmail1 = item("BroadcastEmail1");
    N5 = item("N5");
    RefreshMT4EA1 = item("RefreshMT4EA1");
    Rules1 = item("Rules1");
    ContactUs1 = item("ContactUs1");
    N2 = item("N2");
    About1 = item("About1");
    PagesControl = FormComponent<TsuiPageControl>(this, "PagesControl", "MainFormSrc");
    discussionTB = sheet("discussionTB");
    pendingTB = sheet("pendingTB");
    liveTB = sheet("liveTB");
    completedTB = sheet("completedTB");
    deletedTB = sheet("deletedTB");
    performanceTB = sheet("performanceTB");
    chartsTB = sheet("chartsTB");
    ChartPC = FormComponent<TsuiPageControl>(this, "ChartPC", "MainFormSrc");
    Chart1 = FormComponent<TChart>(this, "Chart1", "MainFormSrc");
    Chart2 = FormComponent<TChart>(this, "Chart2", "MainFormSrc");
    Chart3 = FormComponent<TChart>(this, "Chart3", "MainFormSrc");
    resultSeries = FormComponent<TChartSeries>(this, "resultSeries", "MainFormSrc");
    drawdownSeries = FormComponent<TChartSeries>(this, "drawdownSeries", "MainFormSrc");
    equitySeries = FormComponent<TChartSeries>(this, "equitySeries", "MainFormSrc");
    logTB = sheet("logTB");
    CppWebBrowser1 = browser("CppWebBrowser1");
    topicEdit = FormComponent<TsuiComboBox>(this, "topicEdit", "MainFormSrc");
    msgEdit = FormComponent<TsuiMemo>(this, "msgEdit", "MainFormSrc");
    SendButton = button("SendButton");
    ticketButton = button("ticketButton");
    broadcastButton = button("broadcastButton");
    flickerPanel = FormComponent<TImage>(this, "flickerPanel", "MainFormSrc");
    membersPanel = FormComponent<TsuiPanel>(this, "membersPanel", "MainFormSrc");
    membersDBGrid = FormComponent<TsuiDBGrid>(this, "membersDBGrid", "MainFormSrc");
    disconnectLabel = label("disconnectLabel");
    disconnectCount = label("disconnectCount");
    pingLabel = label("pingLabel");
    countLabel = label("countLabel");
    TradingEnabledPanel = panel("TradingEnabledPanel");
    TradingDisabledPanel = panel("TradingDisabledPanel");
    webPanel = panel("webPanel");
    CppWebBrowser2 = browser("CppWebBrowser2");
    chartBrowser = browser("chartBrowser");
    // A live-chart page that is missing or whose site does not answer is
    // said in words a member understands.
    chartBrowser->SetUnavailableText("The live charts cannot be reached.");
    const auto combo = [this](const char* name) { return FormComponent<TsuiComboBox>(this, name, "MainFormSrc"); };
    pendingStrategyTypeCB = combo("pendingStrategyTypeCB");
    liveStrategyTypeCB = combo("liveStrategyTypeCB");
    completedStrategyTypeCB = combo("completedStrategyTypeCB");
    cancelledStrategyTypeCB = combo("cancelledStrategyTypeCB");
    equityStrategyTypeCB = combo("equityStrategyTypeCB");
    drawdownStrategyTypeCB = combo("drawdownStrategyTypeCB");
    resultsStrategyTypeCB = combo("resultsStrategyTypeCB");
    pendingStrategyCB = combo("pendingStrategyCB");
    liveStrategyCB = combo("liveStrategyCB");
    completedStrategyCB = combo("completedStrategyCB");
    cancelledStrategyCB = combo("cancelledStrategyCB");
    resultsStrategyCB = combo("resultsStrategyCB");
    equityStrategyCB = combo("equityStrategyCB");
    drawdownStrategyCB = combo("drawdownStrategyCB");
    resultsPeriodCB = combo("resultsPeriodCB");
    drawdownPeriodCB = combo("drawdownPeriodCB");
    liveDateCB = combo("liveDateCB");
    dateCB = combo("dateCB");
    pendingBrowser = browser("pendingBrowser");
    liveBrowser = browser("liveBrowser");
    completedBrowser = browser("completedBrowser");
    deletedBrowser = browser("deletedBrowser");
    totalLabel = label("totalLabel");
    winningLabel = label("winningLabel");
    losingLabel = label("losingLabel");
    breakLabel = label("breakLabel");
    totalTradesLabel = label("totalTradesLabel");
    percentageLabel = label("percentageLabel");
    TrayIcon1 = FormComponent<TTrayIcon>(this, "TrayIcon1", "MainFormSrc");
    PopupMenu1 = FormComponent<TPopupMenu>(this, "PopupMenu1", "MainFormSrc");
    Restore1 = item("Restore1");
    ImageList1 = FormComponent<TImageList>(this, "ImageList1", "MainFormSrc");
    ImageList2 = FormComponent<TImageList>(this, "ImageList2", "MainFormSrc");
    StatusBar = FormComponent<TsuiStatusBar>(this, "StatusBar", "MainFormSrc");
    MessageTimer = timer("MessageTimer");
    chatTimer = timer("chatTimer");
    disconnectTimer = timer("disconnectTimer");
    trayTimer = timer("trayTimer");
    AutomatedStrategy = timer("AutomatedStrategy");
    ExitTimer = timer("ExitTimer");
    // The seven queries are made here rather than in the form file, each owned by the window and
    // bound to the local database.
    miscQuery = NewLocalQuery(this, "miscQuery");
    pendingQuery = NewLocalQuery(this, "pendingQuery");
    liveQuery = NewLocalQuery(this, "liveQuery");
    completedQuery = NewLocalQuery(this, "completedQuery");
    deletedQuery = NewLocalQuery(this, "deletedQuery");
    automatedQuery = NewLocalQuery(this, "automatedQuery");
    logQuery = NewLocalQuery(this, "logQuery");
    // Must follow logQuery's creation: it adds the log list's fields to that query.
    SetUpLogTab();

    // The program folder is written through the global, which already
    // holds this window.
    MainForm->programFolder = ProgramFolder();
    // The folder ends with a separator already; the doubled one is harmless.
    suiFileTheme1->SetThemeFile(MainForm->programFolder + "\\" + "brantor.sui");
    suiThemeManager1->UpdateTheme();
    // The window starts as a plain member, type 0, until the login sets userType;
    // ConfigureAccessRights then hides every administrator menu.
    userType = 0;
    ConfigureAccessRights(userType);
    TrayIcon1->SetMinimizeToTray(true);
    TrayIcon1->SetVisible(true);
    // The data module calls back into the window to upgrade the schema; the destructor clears this
    // hook.
    TlocalDM::RestructureDatabaseCheck = [] { MainForm->RestructureDatabaseCheck(); };
    // A notice of failing event logging is kept and shown beside the status text until another
    // replaces it; the destructor clears this callback too.
    SetEventLogFailureNotice([this](const AnsiString& notice) {
        logFailureNotice = notice;
        ShowStatusText();
    });
}

TMainForm::~TMainForm()
{
    // Every hook given to another module is taken back; the shared pointers are cleared only while
    // they still point at this window's objects, so another window's are left alone.
    TlocalDM::RestructureDatabaseCheck = nullptr;
    SetEventLogFailureNotice(nullptr);
    if (localDM != nullptr && localDM->MainLogQuery == logQuery)
        localDM->MainLogQuery = nullptr;
    TSystemSettingsForm::ShowTradingStatus = nullptr;
    if (serverDM != nullptr && serverDM->Host == this)
        serverDM->Host = nullptr;
}

// Publishes each event handler under the name the form file gives it, so the form file's events
// can be bound by name.
void TMainForm::Publish(TPublisher<TMainForm>& p)
{
    p.Method<&TMainForm::FormShow>("FormShow");
    p.Method<&TMainForm::UserManager1Click>("UserManager1Click");
    p.Method<&TMainForm::UserPreferences1Click>("UserPreferences1Click");
    p.Method<&TMainForm::SystemSettings1Click>("SystemSettings1Click");
    p.Method<&TMainForm::SignalManager1Click>("SignalManager1Click");
    p.Method<&TMainForm::ticketButtonClick>("ticketButtonClick");
    p.Method<&TMainForm::CurrencyManager1Click>("CurrencyManager1Click");
    p.Method<&TMainForm::StrategyManager1Click>("StrategyManager1Click");
    p.Method<&TMainForm::VersionManager1Click>("VersionManager1Click");
    p.Method<&TMainForm::BroadcastEmail1Click>("BroadcastEmail1Click");
    p.Method<&TMainForm::Rules1Click>("Rules1Click");
    p.Method<&TMainForm::ContactUs1Click>("ContactUs1Click");
    p.Method<&TMainForm::About1Click>("About1Click");
    p.Method<&TMainForm::disconnectTimerTimer>("disconnectTimerTimer");
    p.Method<&TMainForm::MessageTimerTimer>("MessageTimerTimer");
    p.Method<&TMainForm::Exit1Click>("Exit1Click");
    p.Method<&TMainForm::FormClose>("FormClose");
    p.Method<&TMainForm::SendButtonClick>("SendButtonClick");
    p.Method<&TMainForm::broadcastButtonClick>("broadcastButtonClick");
    p.Method<&TMainForm::msgEditKeyPress>("msgEditKeyPress");
    p.Method<&TMainForm::chatTimerTimer>("chatTimerTimer");
    p.Method<&TMainForm::topicEditChange>("topicEditChange");
    p.Method<&TMainForm::PagesControlChange>("PagesControlChange");
    p.Method<&TMainForm::liveDateCBChange>("liveDateCBChange");
    p.Method<&TMainForm::dateCBChange>("dateCBChange");
    p.Method<&TMainForm::pendingStrategyCBChange>("pendingStrategyCBChange");
    p.Method<&TMainForm::liveStrategyCBChange>("liveStrategyCBChange");
    p.Method<&TMainForm::completedStrategyCBChange>("completedStrategyCBChange");
    p.Method<&TMainForm::cancelledStrategyCBChange>("cancelledStrategyCBChange");
    p.Method<&TMainForm::pendingStrategyTypeCBChange>("pendingStrategyTypeCBChange");
    p.Method<&TMainForm::liveStrategyTypeCBChange>("liveStrategyTypeCBChange");
    p.Method<&TMainForm::completedStrategyTypeCBChange>("completedStrategyTypeCBChange");
    p.Method<&TMainForm::cancelledStrategyTypeCBChange>("cancelledStrategyTypeCBChange");
    p.Method<&TMainForm::equityStrategyTypeCBChange>("equityStrategyTypeCBChange");
    p.Method<&TMainForm::drawdownStrategyTypeCBChange>("drawdownStrategyTypeCBChange");
    p.Method<&TMainForm::resultsStrategyTypeCBChange>("resultsStrategyTypeCBChange");
    p.Method<&TMainForm::ChartPCClick>("ChartPCClick");
    p.Method<&TMainForm::resultsPeriodCBChange>("resultsPeriodCBChange");
    p.Method<&TMainForm::resultsStrategyCBChange>("resultsStrategyCBChange");
    p.Method<&TMainForm::drawdownPeriodCBChange>("drawdownPeriodCBChange");
    p.Method<&TMainForm::drawdownStrategyCBChange>("drawdownStrategyCBChange");
    p.Method<&TMainForm::equityStrategyCBChange>("equityStrategyCBChange");
    p.Method<&TMainForm::trayTimerTimer>("trayTimerTimer");
    p.Method<&TMainForm::TrayIcon1Minimize>("TrayIcon1Minimize");
    p.Method<&TMainForm::TrayIcon1Restore>("TrayIcon1Restore");
    p.Method<&TMainForm::FormResize>("FormResize");
    p.Method<&TMainForm::Restore1Click>("Restore1Click");
    p.Method<&TMainForm::MenuItem2Click>("MenuItem2Click");
    p.Method<&TMainForm::ExitTimerTimer>("ExitTimerTimer");
    p.Method<&TMainForm::AutomatedStrategyTimer>("AutomatedStrategyTimer");
    p.Method<&TMainForm::webPanelResize>("webPanelResize");
    p.Method<&TMainForm::RefreshMT4EA1Click>("RefreshMT4EA1Click");
    p.Method<&TMainForm::StatusBarDrawPanel>("StatusBarDrawPanel");
    p.Method<&TMainForm::DeleteAllLocalTickets1Click>("DeleteAllLocalTickets1Click");
    p.Method<&TMainForm::CppWebBrowser1ProgressChange>("CppWebBrowser1ProgressChange");
    p.Method<&TMainForm::logTBClick>("logTBClick");
    p.Method<&TMainForm::eventCBChange>("eventCBChange");
    p.Method<&TMainForm::logDurationCBChange>("logDurationCBChange");
    p.Method<&TMainForm::verboseCBClick>("verboseCBClick");
    p.Method<&TMainForm::resetLogButtonClick>("resetLogButtonClick");
    p.Method<&TMainForm::suiDBGrid1DblClick>("suiDBGrid1DblClick");
}

void TMainForm::ConfigureAccessRights(int type)
{
    // Only type 1 is an administrator: the administrator menus and the log tab are shown for it
    // and hidden for every other type.
    const bool administrator = type == 1;
    for (TMenuItem* menuItem :
         {SignalManager1, UserManager1, SystemSettings1, CurrencyManager1, N1, N3, VersionManager1, StrategyManager1})
        menuItem->SetVisible(administrator);
    logTB->SetTabVisible(administrator);
    for (TMenuItem* menuItem : {DeleteAllLocalTickets1, BroadcastEmail1, RefreshMT4EA1})
        menuItem->SetVisible(administrator);
    if (!administrator)
        return;
    // For an administrator, both server connections are reconnected with the user's own account;
    // the patch connection is disconnected first and then connected under it.
    try {
        serverDM->MyConnection->SetUsername(username);
        serverDM->MyConnection->SetPassword(password);
        serverDM->MyConnection->Connect();
        serverDM->patchConnection->Disconnect();
        serverDM->patchConnection->SetUsername(username);
        serverDM->patchConnection->SetPassword(password);
        serverDM->patchConnection->Connect();
    } catch (const std::exception&) {
        ShowMessage("You do not have permission to connect to the server - please contact the system administrator");
        Application->Terminate();
        // The message ends the start-up: no step of it runs after, and no
        // second box reports the same refusal in the database's words.
        Abort();
    }
    // Only an administrator whose connections succeeded reaches here and sees the disconnect
    // counter.
    disconnectLabel->SetVisible(true);
    disconnectCount->SetVisible(true);
}

void TMainForm::RestructureDatabaseCheck()
{
    localDM->UpgradeSchema(miscQuery);
}

void TMainForm::WaitFor(const bool& flag)
{
    // Pumps messages every 250 ms until a reply handler sets the flag, giving up after 41 sleeps,
    // about ten seconds; a reply that never comes leaves the flag false and start-up goes on.
    for (int count = 0; !flag; ++count) {
        CurrentClock().Sleep(250);
        ProcessMessages();
        if (count == 40)
            break;
    }
}

// Runs the start-up steps in order behind the status window: schema check, caption, access rights,
// then, with the command service on (mgEnabled 1), the members online, the chat pages, a ticket
// download and the strategy list, each waited for in turn. Settings, controls, automated strategy
// rows and the log list follow, and finally the refresh cycle, the preferences or the end of the
// program.
void TMainForm::Initialise()
{
    // A step that fails (the server gone since the login) leaves the window
    // as the login's message finds it, no longer initialising: the charts
    // draw and the greeting is not added again at each trading status.
    const TOnFailure notInitialising([this] { initialising = false; });
    initialising = true;
    StatusForm->Start("System Initialisation...", true);
    StatusForm->AddLine("Performing restructure database check...");
    StatusForm->Step(20);
    RestructureDatabaseCheck();
    // The caption carries kMajorVersion and kMinorVersion: 2 and 5 give "(Version 2.5)".
    suiForm1->SetCaption(CFormat("%s (Version %d.%d)", "Kestrune Forex Traders Desktop", kMajorVersion, kMinorVersion));
    disconnectLabel->SetVisible(false);
    disconnectCount->SetVisible(false);
    StatusForm->AddLine("Configuring environment (access rights) for user.");
    StatusForm->Step(20);
    ConfigureAccessRights(userType);
    membersDBGrid->SetDataSource(localDM->usersSource);
    if (mgEnabled == 1) {
        StatusForm->AddLine("Requesting list of users logged in from server.");
        StatusForm->Step(20);
        // The request is posted and WaitFor pumps messages until CommandListUsersLoggedIn sets
        // usersListed.
        RequestUsersLoggedIn();
        WaitFor(usersListed);
        StatusForm->AddLine("Requesting list of trade tickets from server.");
        StatusForm->Step(10);
        // The chat pages are made before the tickets arrive, since WriteTicketPage appends ticket
        // cards to every room's page.
        CreateChatPages();
        StatusForm->AddLine("Downloading Ticket Data...");
        // Only live and pending tickets are removed before the download; completed and deleted
        // rows stay and are replaced ticket by ticket as the list arrives.
        miscQuery->Close();
        miscQuery->SQL()->SetText("delete from ticket_tbl where state='LIVE' or state='PENDING'");
        miscQuery->ExecSQL();
        RequestAllTickets(1);
        WaitFor(ticketsListed);
    }
    // The settings are asked for whatever mgEnabled says; their reply reaches ShowTradingStatus,
    // which adds the greeting while initialising is set.
    SystemSettingsForm->RequestSystemSettings();
    ProcessMessages();
    if (mgEnabled == 1) {
        StatusForm->AddLine("Requesting list of trading strategies from server.");
        StatusForm->Step(20);
        RequestStrategyList();
        WaitFor(strategiesListed);
    }
    PagesControl->SetActivePageIndex(0);
    // For a non-administrator topicEditChange later enables the box again for every room but the
    // first.
    if (userType != 1) {
        ticketButton->SetVisible(false);
        msgEdit->SetColor(static_cast<TColor>(0xA4A0A0));
        msgEdit->SetEnabled(false);
        SendButton->SetVisible(false);
        broadcastButton->SetVisible(false);
        logTB->SetTabVisible(false);
    } else {
        ticketButton->SetVisible(true);
        broadcastButton->SetVisible(true);
    }
    topicEdit->SetItemIndex(0);
    MessageTimer->SetEnabled(true);
    membersPanel->Font()->SetColor(static_cast<TColor>(0));
    // The banner browser is centred in webPanel, as webPanelResize does on later resizes.
    if (chartsTB->TabVisible()) {
        CppWebBrowser2->Navigate(programFolder + "resources\\banner.html");
        CppWebBrowser2->SetLeft((webPanel->Width() - CppWebBrowser2->Width()) / 2);
        chartBrowser->Navigate(LiveChartUrl(programFolder));
    }
    // An administrator mirrors the server's active automated strategies into
    // automated_strategy_tbl: a missing row is inserted with -1 for every time, and every row's
    // server_last_update takes the strategy's automated_signal_id while file_last_update goes back
    // to -1.
    if (userType == 1) {
        serverDM->CheckConnection();
        TMyQuery* strategies = serverDM->miscQuery;
        strategies->Close();
        strategies->SQL()->SetText(
            "select * from strategy_tbl where isAutomated=1 and datafeed_file != '' and status=1");
        strategies->Open();
        for (; !strategies->Eof(); strategies->Next()) {
            const AnsiString strategyId = strategies->FieldByName("strategy_id")->AsString();
            automatedQuery->Close();
            automatedQuery->SQL()->SetText("select * from automated_strategy_tbl where strategy_id=:id");
            // A strategy id that is not a number binds as 0.
            automatedQuery->ParamByName("id")->SetAsInteger(StrToIntDef(strategyId, 0));
            automatedQuery->Open();
            if (automatedQuery->RecordCount() == 0)
                RunBound(automatedQuery,
                         "insert into automated_strategy_tbl (strategy_id, name, file_last_update, "
                         "server_last_update, ticket_id, datafeed_file, datafeed_last_refresh) values ( :id, :name, "
                         "-1, -1, -1, :file, -1)",
                         {{"id", strategyId},
                          {"name", strategies->FieldByName("name")->AsString()},
                          {"file", strategies->FieldByName("datafeed_file")->AsString()}});
            RunBound(automatedQuery,
                     "update automated_strategy_tbl set server_last_update=:signal, file_last_update=-1 where "
                     "strategy_id=:id",
                     {{"signal", strategies->FieldByName("automated_signal_id")->AsString()}, {"id", strategyId}});
        }
        strategies->Close();
    }
    // The timer runs for every user; AutomatedStrategyTimer itself returns at once for a
    // non-administrator.
    AutomatedStrategy->SetEnabled(true);
    // Every new event log entry refreshes the open list from now on.
    localDM->MainLogQuery = logQuery;
    logQuery->Open();
    // TicketAttention reads windowShown to decide whether to bring the window back; the tray
    // clears it on minimising.
    windowShown = true;
    StatusForm->AddLine("Configuration completed.");
    StatusForm->Step(10);
    // mgEnabled 1 runs the first refresh at once and ends initialising. Else mt4Enabled 1 opens
    // only the preferences and lets ExitTimer end the program once the window shows; otherwise the
    // service is disabled.
    if (mgEnabled == 1) {
        StatusForm->Step(100);
        // The timer's handler is called directly, so the first refresh does not wait for a tick.
        MessageTimerTimer(this);
        initialising = false;
    } else if (mt4Enabled == 1) {
        StatusForm->Step(30);
        UserPreferencesForm->ShowMode(1);
        ExitTimer->SetEnabled(true);
        exitRequested = true;
    } else {
        ShowMessage("Your service has been disabled.  If this is a mistake please\ncontact the support team [ " +
                    SupportContact() + " ]");
        Application->Terminate();
    }
}

void TMainForm::RequestAllTickets(std::uint8_t mode)
{
    // Only mode 1 does anything.
    if (mode != 1)
        return;
    const AnsiString last = localDM->GetLocalResource("ticket_last_refresh_date");
    AnsiString duration = "24";
    // The duration asked for is in units of 28 days since the stored refresh date: 60 days since
    // gives 60 / 28 + 1 = 3. A first refresh asks for 24 and clears the local tickets first.
    bool first = last == "NULL";
    if (!first) {
        try {
            // Now less the stored date counts days, cut toward zero; a clock set back gives a
            // negative count, raised to 0, so a duration of 1.
            const int days = static_cast<int>(Now() - FileDateToDateTime(CAtol(last)));
            duration = IntToStr(std::max(days, 0) / 28 + 1);
        } catch (const EConvertError&) {
            // A stored date that does not decode counts as none.
            first = true;
        }
    }
    if (first) {
        ClearLocalTickets();
        duration = "24";
    }
    // The new refresh date is stored before the post, so it holds even when no reply comes.
    localDM->SetLocalResource("ticket_last_refresh_date", IntToStr(DateTimeToFileDate(Now())));
    serverDM->PostCommand(serverDM->Endpoint, "username=" + username + "&session_id=" + sessionId +
                                                  "&command=LIST-ALL-TICKETS&duration=" + duration);
}

void TMainForm::RegisterCommandHandlers()
{
    // Done once: FormShow calls this on every showing, and it waits until the data module exists.
    if (handlersRegistered_ || serverDM == nullptr)
        return;
    handlersRegistered_ = true;
    // Host points the data module at this window; the destructor clears it while it still does.
    serverDM->Host = this;
    serverDM->ReplyHandlers["LOGIN"] = [](const AnsiString& command, const AnsiString& value) {
        LoginForm->CommandLogin(command, value);
    };
    serverDM->ReplyHandlers["CHECK-VERSION"] = [](const AnsiString& command, const AnsiString& value) {
        LoginForm->CommandCheckVersion(command, value);
    };
    serverDM->ReplyHandlers["CREATE-ACCOUNT"] = [](const AnsiString& command, const AnsiString& value) {
        NewUserForm->CommandCreateAccount(command, value);
    };
    TUserPreferencesForm::RegisterCommandHandlers(*serverDM);
    // own binds a member function of this window as a handler; the other windows' handlers call
    // through their global pointers.
    const auto own = [this](void (TMainForm::*handler)(const AnsiString&, const AnsiString&)) {
        return
            [this, handler](const AnsiString& command, const AnsiString& value) { (this->*handler)(command, value); };
    };
    serverDM->ReplyHandlers["GET-STRATEGY-LIST"] = own(&TMainForm::CommandGetStrategyList);
    serverDM->ReplyHandlers["LIST-USERS-LOGGED-IN"] = own(&TMainForm::CommandListUsersLoggedIn);
    serverDM->ReplyHandlers["LS"] = own(&TMainForm::CommandLS);
    serverDM->ReplyHandlers["SEND-MESSAGE"] = own(&TMainForm::CommandSendMessage);
    serverDM->ReplyHandlers["PING"] = own(&TMainForm::CommandPing);
    // The settings reply and notice belong to the system settings window,
    // which shows the new trading status here.
    TSystemSettingsForm::RegisterCommandHandlers(*serverDM);
    TSystemSettingsForm::ShowTradingStatus = [this] { ShowTradingStatus(); };
    serverDM->ReplyHandlers["LIST-ALL-TICKETS"] = own(&TMainForm::CommandListAllTickets);
    // LOGIN is in both tables: as a reply it is the login window's, as a notice another member's
    // arrival.
    serverDM->NoticeHandlers["LOGIN"] = own(&TMainForm::CommandLogin);
    serverDM->NoticeHandlers["LOGOUT"] = own(&TMainForm::CommandLogout);
    serverDM->NoticeHandlers["CHAT-MESSAGE"] = own(&TMainForm::CommandChatMessage);
    serverDM->NoticeHandlers["ADD-TICKET"] = own(&TMainForm::CommandAddTicket);
    serverDM->NoticeHandlers["UPDATE-TICKET"] = own(&TMainForm::CommandUpdateTicket);
}

void TMainForm::FormShow(TObject*)
{
    RegisterCommandHandlers();
    PagesControl->Font()->SetColor(clInfoBk);
    // Before a login the login window is shown modally; a login that does not happen ends the
    // program, and the alpha blend is turned off only after one.
    if (loggedIn)
        return;
    LoginForm->ShowModal();
    if (loggedIn)
        SetAlphaBlend(false);
    else
        Application->Terminate();
}

void TMainForm::UserManager1Click(TObject*)
{
    UserAdminForm->ShowModal();
}

void TMainForm::UserPreferences1Click(TObject*)
{
    UserPreferencesForm->ShowMode(0);
}

void TMainForm::SystemSettings1Click(TObject*)
{
    SystemSettingsForm->ShowModal();
}

void TMainForm::SignalManager1Click(TObject*)
{
    SignalAdminForm->ShowModal();
}

void TMainForm::ticketButtonClick(TObject*)
{
    SignalAdminForm->ShowModal();
}

void TMainForm::CurrencyManager1Click(TObject*)
{
    CurrencyAdminForm->ShowModal();
}

void TMainForm::StrategyManager1Click(TObject*)
{
    StrategyAdminForm->ShowModal();
}

void TMainForm::VersionManager1Click(TObject*)
{
    VersionManagerForm->ShowModal();
}

void TMainForm::BroadcastEmail1Click(TObject*)
{
    BroadcastEmailForm->ResetForm();
}

void TMainForm::Rules1Click(TObject*)
{
    RulesForm->ShowModal();
}

void TMainForm::ContactUs1Click(TObject*)
{
    ContactForm->ShowModal();
}

void TMainForm::About1Click(TObject*)
{
    AboutForm->ShowModal();
}

// Nothing is done on the disconnect timer's tick; CommandPing restarts it as each ping arrives.
void TMainForm::disconnectTimerTimer(TObject*) {}

void TMainForm::ProcessMessages()
{
    Application->ProcessMessages();
}

bool TMainForm::ProcessMessagesUntil(const std::function<bool()>& done, bool input, const std::function<void()>& buried)
{
    return Application->ProcessMessagesUntil(done, input, buried);
}

void TMainForm::SetPingText(const AnsiString& text)
{
    pingLabel->SetCaption(text);
}

void TMainForm::StopMessageTimer()
{
    MessageTimer->SetEnabled(false);
}

void TMainForm::CommandLinkChanged(bool up)
{
    // linkLost also picks the status bar's picture in StatusBarDrawPanel; each change to down
    // counts one more disconnect, shown in disconnectCount.
    linkLost = !up;
    const AnsiString time = FormatDateTime("hh:nn:ss", Now());
    if (up) {
        statusText = " Last Update " + time;
    } else {
        ++disconnects;
        disconnectCount->SetCaption(IntToStr(disconnects));
        statusText = " Connection Lost " + time;
    }
    ShowStatusText();
}

// --- Members online and strategies ------------------------------------------------------------

void TMainForm::RequestStrategyList()
{
    serverDM->PostCommand(serverDM->Endpoint,
                          "session_id=" + sessionId + "&command=get-strategy-list&username=" + username);
}

void TMainForm::RequestUsersLoggedIn()
{
    serverDM->PostCommand(serverDM->Endpoint,
                          "username=" + username + "&session_id=" + sessionId + "&command=list-users-logged-in");
}

// A reply without "result" leaves the local strategies as they were. Otherwise the table is
// emptied and refilled from the list's pairs, counted from 1, until the "result" pair or a
// strategy lacking any of its five keys, which ends the list there.
void TMainForm::CommandGetStrategyList(const AnsiString&, const AnsiString& value)
{
    AnsiString text;
    if (GetParameter(value, "result", text) != 0) {
        ShowMessage("strategy list failed: " + value);
        return;
    }
    miscQuery->Close();
    miscQuery->SQL()->SetText("delete from strategy_tbl");
    miscQuery->ExecSQL();
    for (int index = 1;; ++index) {
        AnsiString name;
        AnsiString strategy;
        if (GetParameterAt(value, index, name, strategy) != 0 || name == "result")
            break;
        AnsiString strategyName, strategyId, betaFlag, type, status;
        if (GetParameter(strategy, "strategy_name", strategyName) != 0 ||
            GetParameter(strategy, "strategy_id", strategyId) != 0 ||
            GetParameter(strategy, "beta_flag", betaFlag) != 0 || GetParameter(strategy, "type", type) != 0 ||
            GetParameter(strategy, "status", status) != 0)
            break;
        RunBound(localDM->miscQuery,
                 "insert into strategy_tbl (strategy_id, name, beta_flag, type, status) values (:id, :name, :beta, "
                 ":type, :status)",
                 {{"id", strategyId}, {"name", strategyName}, {"beta", betaFlag}, {"type", type}, {"status", status}});
        AddStatusLine("--> Adding: " + strategyName);
    }
    // The boxes are refilled even after a list cut short.
    FillStrategyComboBoxes();
}

// Refills the seven strategy boxes from the local table, filtered by the beta flag chosen in the
// pending page's type box (index 0 non-beta, any other beta), which the other type boxes keep in
// step through StrategyTypeCBChanged.
void TMainForm::FillStrategyComboBoxes()
{
    miscQuery->Close();
    if (pendingStrategyTypeCB->ItemIndex() == 0)
        miscQuery->SQL()->SetText("select * from strategy_tbl where beta_flag = 0 order by name");
    else
        miscQuery->SQL()->SetText("select * from strategy_tbl where beta_flag = 1 order by name");
    miscQuery->Open();
    const std::initializer_list<TsuiComboBox*> boxes = {pendingStrategyCB,   liveStrategyCB,    completedStrategyCB,
                                                        cancelledStrategyCB, resultsStrategyCB, equityStrategyCB,
                                                        drawdownStrategyCB};
    for (TsuiComboBox* box : boxes) {
        box->Items()->Clear();
        // Every box is reset to "All Strategies" at index 0, so a choice made before is lost; the
        // order queries and WindowPoints read index 0 as no strategy condition.
        box->Items()->AddObject("All Strategies", nullptr);
        box->SetItemIndex(0);
    }
    for (miscQuery->First(); !miscQuery->Eof(); miscQuery->Next()) {
        const AnsiString name = miscQuery->FieldByName("name")->AsString();
        // The object carries the beta flag as a number, never as an address.
        auto* flag =
            reinterpret_cast<TObject*>(static_cast<std::intptr_t>(miscQuery->FieldByName("beta_flag")->AsInteger()));
        for (TsuiComboBox* box : boxes)
            box->Items()->AddObject(name, flag);
    }
    miscQuery->Close();
    // Of the charts only the equity curve is rebuilt here; results and drawdown redraw on their
    // own selectors' events.
    for (const char* page : {"completed", "cancelled", "live", "pending", "equity"})
        Rebuild(page);
    if (!strategiesListed)
        AddStatusLine("--> Succesfully Added All Strategies.");
    // Set last, so the success line shows only during start-up, and WaitFor's loop ends when it
    // sees the flag.
    strategiesListed = true;
}

// Replaces the local member list with the reply's: each pair is a username and a nested list read
// by position, 1 the name, 2 the type, 3 the user id, whatever its keys. A member missing any of
// the three ends the list there.
void TMainForm::CommandListUsersLoggedIn(const AnsiString&, const AnsiString& value)
{
    localDM->miscQuery->Close();
    localDM->miscQuery->SQL()->SetText("delete from user_tbl");
    localDM->miscQuery->ExecSQL();
    for (int index = 1;; ++index) {
        AnsiString user;
        AnsiString member;
        if (GetParameterAt(value, index, user, member) != 0 || user == "result")
            break;
        AnsiString key, name, type, id;
        if (GetParameterAt(member, 2, key, type) != 0 || GetParameterAt(member, 1, key, name) != 0 ||
            GetParameterAt(member, 3, key, id) != 0)
            break;
        RunBound(localDM->miscQuery,
                 "insert into user_tbl (username, name, type, user_id) values (:user, :name, :type, :id)",
                 {{"user", user}, {"name", name}, {"type", type}, {"id", id}});
        // Messages are pumped around each status line, so the status window repaints during a long
        // list.
        ProcessMessages();
        if (!usersListed && userType == 1)
            AddStatusLine("--> Adding Logged In User: " + name);
        ProcessMessages();
    }
    if (!usersListed)
        AddStatusLine("--> All users successfully added");
    usersListed = true;
    ProcessMessages();
    localDM->RefreshUsers();
}

void TMainForm::CommandLS(const AnsiString&, const AnsiString& value)
{
    AnsiString text;
    // Only checks the reply: it needs both "result" and "data", and nothing is stored.
    if (GetParameter(value, "result", text) != 0 || GetParameter(value, "data", text) != 0)
        ShowMessage("login result not provided: " + value);
}

void TMainForm::CommandLogin(const AnsiString&, const AnsiString& value)
{
    // Another member's arrival: the five keys are read in this order and the first one missing is
    // named in a message box with the whole value.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"result", "login result not provided: "}, {"username", "username result not provided: "},
        {"name", "name result not provided: "},    {"user_id", "user_id result not provided: "},
        {"type", "type result not provided: "},
    };
    std::array<AnsiString, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (GetParameter(value, kKeys[i].first, texts[i]) != 0) {
            ShowMessage(kKeys[i].second + value);
            return;
        }
    }
    const AnsiString& user = texts[1];
    // The user's own login notice is ignored; the member already is in the list from the start-up.
    if (user == username)
        return;
    try {
        // Delete then insert, so a second login notice for the same member leaves one row.
        RunBound(localDM->miscQuery, "delete from user_tbl where username=:user", {{"user", user}});
        RunBound(localDM->miscQuery,
                 "insert into user_tbl (username, name, type, user_id) values (:user, :name, :type, :id)",
                 {{"user", user}, {"name", texts[2]}, {"type", texts[4]}, {"id", texts[3]}});
    } catch (const std::exception&) {
        // The grid shows what the store has.
    }
    localDM->RefreshUsers();
    PlayBoardSound(programFolder);
}

void TMainForm::CommandLogout(const AnsiString&, const AnsiString& value)
{
    AnsiString text;
    if (GetParameter(value, "result", text) != 0) {
        ShowMessage("logout result not provided: " + value);
        return;
    }
    AnsiString user;
    if (GetParameter(value, "username", user) != 0) {
        ShowMessage("username  not provided: " + value);
        return;
    }
    // The user's own logout notice is ignored, as the own login is.
    if (user == username)
        return;
    RunBound(localDM->miscQuery, "delete from user_tbl where username=:user", {{"user", user}});
    localDM->RefreshUsers();
    PlayBoardSound(programFolder);
}

// --- Refresh cycle and exit --------------------------------------------------------------------

void TMainForm::MessageTimerTimer(TObject*)
{
    if (!loggedIn)
        return;
    // Both timers stop for the post, so no second refresh or keep-alive starts while it waits.
    MessageTimer->SetEnabled(false);
    serverDM->keepAliveTimer->SetEnabled(false);
    // The timers run again once the reply has been dispatched: a modal
    // window opened during the wait dispatches it, and the cycle goes on
    // behind it while it is open.
    const auto resume = [this] {
        MessageTimer->SetEnabled(true);
        serverDM->keepAliveTimer->SetEnabled(true);
    };
    try {
        // PostCommand is given resume to run when the reply is dispatched; calling it again once
        // the post returns restarts the timers when no reply was dispatched.
        serverDM->PostCommand(serverDM->Endpoint, "command=refresh&username=" + username + "&session_id=" + sessionId,
                              resume);
        resume();
        ProcessMessages();
        // The keep-alive handler runs once directly after each refresh.
        serverDM->keepAliveTimerTimer(this);
    } catch (...) {
        // The next tick tries again.
        try {
            MessageTimer->SetEnabled(true);
            serverDM->keepAliveTimer->SetEnabled(true);
            ProcessMessages();
            serverDM->keepAliveTimerTimer(this);
        } catch (...) {
            // Swallowed as well: the cycle goes on.
        }
    }
}

void TMainForm::PostLogout()
{
    if (!sessionOpen)
        return;
    // Cleared first, so a close during the post logs out no second time.
    sessionOpen = false;
    serverDM->PostCommand(serverDM->Endpoint, "command=logout&username=" + username + "&session_id=" + sessionId);
}

void TMainForm::Exit1Click(TObject*)
{
    for (TTimer* timer : {trayTimer, chatTimer, disconnectTimer, MessageTimer})
        timer->SetEnabled(false);
    // Cleared first, so a timer tick still queued returns at once: the refresh, chat and tray
    // handlers all test loggedIn.
    loggedIn = false;
    PostLogout();
    ProcessMessages();
    CurrentClock().Sleep(500);
    Application->Terminate();
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
    // Closing the window logs out as Exit does; PostLogout's flag posts only once when both run.
    loggedIn = false;
    PostLogout();
    Application->Terminate();
}

// --- Chat room -----------------------------------------------------------------------------------

namespace {

// Sixteen name colours, chosen by user id modulo 16 in GetChatUserStyle.
const char* const kChatColours[16] = {"#000033", "#660099", "#003333", "#660033", "#990000", "#00CC00",
                                      "#33CC99", "#CC3366", "#333300", "#663366", "#3399CC", "#003333",
                                      "#0000FF", "#FF6600", "#3366CC", "#9966CC"};

// Text made safe for a page: & < > " ' as entities.
AnsiString EscapeHtml(std::string_view text)
{
    AnsiString escaped;
    escaped.reserve(text.size());
    // Other bytes pass one for one; text already escaped is escaped again, "&amp;" becoming
    // "&amp;amp;".
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// A chat message as every page gets it: line breaks (CR LF, and a backslash
// followed by n) as <BR>, colons as "%&". The server hands this to the other
// members, and the sender's own page is written from it too, so a line shows
// the same on every page.
AnsiString ChatMessageAsReceived(const AnsiString& text)
{
    // CR LF is replaced before backslash-n, then colons: "a:b" with a CR LF and "c" becomes
    // "a%&b", a BR break, "c".
    AnsiString received = StringReplace(text, "\r\n", "<BR>", rfReplaceAll);
    received = StringReplace(received, "\\n", "<BR>", rfReplaceAll);
    return StringReplace(received, ":", "%&", rfReplaceAll);
}

// The wire form of a chat message: as received, with backslashes doubled
// (the server takes the doubling off again).
AnsiString EncodeChatMessage(const AnsiString& received)
{
    // The doubling comes after ChatMessageAsReceived, so a backslash-n is already a BR break and
    // only the other backslashes double: "a\b" goes out as "a\\b".
    return StringReplace(received, "\\", "\\\\", rfReplaceAll);
}

// What a SEND-MESSAGE reply says went wrong, in the words of its message
// box; empty when it says the line was taken (result 0).
AnsiString SendMessageRefusal(const AnsiString& value)
{
    AnsiString result;
    if (GetParameter(value, "result", result) != 0)
        return "send message result not provided [" + value + "]";
    if (result != "0")
        return "SendMessage Failed [ " + result + "]";
    return AnsiString();
}

// Appends `text` to the file; false when it cannot be opened.
bool AppendToFile(const AnsiString& path, const AnsiString& text, bool truncate)
{
    // Opened in binary; with empty text and truncate false the call only tests that the file opens
    // for appending, which creates it when absent.
    std::FILE* file = std::fopen(NativePath(path).c_str(), truncate ? "wb" : "ab");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed in every case; success needs both every byte written and a clean close.
    return std::fclose(file) == 0 && written;
}

}  // namespace

AnsiString TMainForm::ChatPagePath(const AnsiString& room) const
{
    // Spaces and slashes become underscores: "Trading Signals" gives programFolder +
    // "Trading_Signals.html".
    AnsiString name = StringReplace(room, " ", "_", rfReplaceAll);
    name = StringReplace(name, "/", "_", rfReplaceAll);
    return programFolder + name + ".html";
}

void TMainForm::SendButtonClick(TObject*)
{
    SendChatMessage(false);
}

void TMainForm::broadcastButtonClick(TObject*)
{
    SendChatMessage(true);
}

void TMainForm::msgEditKeyPress(TObject*, char& key)
{
    if (key != '\r')
        return;
    // Enter sends the line and is swallowed, key 0, so the memo gets no line break.
    key = 0;
    SendChatMessage(false);
}

// Sends the box's text, then every send asked for while the post waited, each as the box's front
// part up to where the box ended when it was asked. Sent text is taken off the box's front by
// TakeFromMessageBox; a failed post stops the rest and leaves the unsent text in the box.
void TMainForm::SendChatMessage(bool broadcast)
{
    // The post lets input in while it waits: a send asked for meanwhile
    // takes its turn after this one, its line ending where the box ends now.
    if (chatPosting_) {
        // Only the box's length at that moment and the kind of send are kept; the text is read
        // when its turn comes.
        chatSendsLater_.push_back({static_cast<int>(msgEdit->Text().size()), broadcast});
        return;
    }
    // Sends asked for during this post are done with it, gone or not.
    const TRestoreOnExit endOfPost(chatPosting_);
    const TRestoreOnExit endOfSendsLater(chatSendsLater_);
    chatPosting_ = true;
    AnsiString line = msgEdit->Text();
    for (;;) {
        // Empty, or only a line break: taken off, nothing sent.
        const bool nothing = line.empty() || line == "\r\n";
        if (!nothing && !PostChatLine(line, broadcast))
            return;
        const int taken = TakeFromMessageBox(line);
        // A box changed under the sent line: what was asked for later cannot
        // be told apart from it any more, and stays in the box unsent.
        if (taken != static_cast<int>(line.size()))
            return;
        if (chatSendsLater_.empty())
            break;
        const TChatSendLater next = chatSendsLater_.front();
        chatSendsLater_.erase(chatSendsLater_.begin());
        // The queued ends were lengths of the whole box; taking characters off its front shifts
        // each of them back. Box "hi", CR LF, "yo" is 6 long: the first send takes 4, and a send
        // queued at 6 becomes "yo".
        for (TChatSendLater& later : chatSendsLater_)
            later.end -= taken;
        const AnsiString box = msgEdit->Text();
        // Clamped to the box: a box shortened meanwhile gives a shorter line, never a read past
        // its end.
        line = box.substr(0, static_cast<std::size_t>(std::clamp(next.end - taken, 0, static_cast<int>(box.size()))));
        broadcast = next.broadcast;
    }
    if (PagesControl->GetActivePageIndex() == 0 && msgEdit->CanFocus())
        msgEdit->SetFocus();
}

// Posts one line to the current room, or, broadcasting, to every room in the room box's order,
// stopping at the first room that does not take it. Each room that takes it gets the line on its
// own page at once through AddChatLine, in the form the others receive; true only when every room
// took it.
bool TMainForm::PostChatLine(const AnsiString& text, bool broadcast)
{
    // The limit is on the typed text, before BR breaks and %& lengthen it and backslashes double.
    if (text.size() > 1000) {
        ShowMessage("Chat message length is too long - please shorten the length of your message.");
        return false;
    }
    const AnsiString received = ChatMessageAsReceived(text);
    const AnsiString encoded = EncodeChatMessage(received);
    // One time for every room the line goes to.
    const AnsiString time = TimeToStr(Now());
    // A line shows in a room only once the server has taken it there: the
    // post's reply says SEND-MESSAGE with result 0.
    enum class TPosted { Taken, Unreachable, Unanswered, Refused };
    const auto post = [&](const AnsiString& room) {
        // The answer flags are reset before each room's post; CommandSendMessage fills them while
        // it waits, because chatPostAwaited_ is set.
        chatPostAnswered_ = false;
        chatPostAnswer_.clear();
        const TRestoreOnExit awaited(chatPostAwaited_);
        chatPostAwaited_ = true;
        return serverDM->PostCommand(serverDM->Endpoint, "username=" + username + "&session_id=" + sessionId +
                                                             "&message=" + encoded + "&room=" + room +
                                                             "&command=send-message");
    };
    const auto send = [&](const AnsiString& room) {
        if (!post(room))
            return TPosted::Unreachable;
        // A server that no longer knows the session answers nothing at all.
        if (!chatPostAnswered_)
            return TPosted::Unanswered;
        if (!SendMessageRefusal(chatPostAnswer_).empty())
            return TPosted::Refused;
        AddChatLine(username, time, received, room);
        return TPosted::Taken;
    };
    std::vector<AnsiString> rooms;
    if (broadcast) {
        // A broadcast goes to every room listed, the current one included.
        for (int index = 0; index < topicEdit->Items()->Count(); ++index)
            rooms.push_back(topicEdit->Items()->Strings(index));
    } else {
        rooms.push_back(topicEdit->Text());
    }
    for (std::size_t sent = 0; sent < rooms.size(); ++sent) {
        const TPosted posted = send(rooms[sent]);
        if (posted == TPosted::Taken)
            continue;
        // The text stays in the box for the user to send again; nothing is
        // sent behind the user's back. One message says why, and which rooms
        // have the line; a reply that said no before any room had it shows
        // its own message box.
        const AnsiString why =
            posted == TPosted::Unreachable ? AnsiString("the server cannot be reached")
            : posted == TPosted::Unanswered
                ? AnsiString("the server did not take it (your session may have ended: the same account may have "
                             "logged in elsewhere)")
                : SendMessageRefusal(chatPostAnswer_);
        // With two of five rooms done the message says "the first 2 of 5 rooms" and why the third
        // did not take it.
        if (sent > 0)
            ShowMessage(CFormat("Your message reached only the first %d of %d rooms: %s.  It is still in the message "
                                "box.",
                                static_cast<int>(sent), static_cast<int>(rooms.size()), why));
        else if (posted == TPosted::Unreachable)
            ShowMessage("Your message was not sent: the server cannot be reached.  It is still in the message box; "
                        "please send it again when the connection is back.");
        else if (posted == TPosted::Unanswered)
            ShowMessage("Your message was not sent: " + why + ".  It is still in the message box.");
        else
            ShowMessage(why);
        return false;
    }
    return true;
}

// Takes text off the box's front only when the box still starts with it, returning how many
// characters went: the text's length, or 0 for an empty text or a box that no longer starts with
// it.
int TMainForm::TakeFromMessageBox(const AnsiString& text)
{
    const AnsiString box = msgEdit->Text();
    if (text.empty() || !box.starts_with(text))
        return 0;
    if (box.size() == text.size()) {
        msgEdit->Clear();
        return static_cast<int>(text.size());
    }
    const int size = static_cast<int>(text.size());
    const int selStart = msgEdit->SelStart();
    const int selEnd = selStart + msgEdit->SelLength();
    msgEdit->SetText(box.substr(text.size()));
    // The caret (and a selection) stay on the characters they were on.
    msgEdit->SetSelStart(std::max(selStart - size, 0));
    // The selection shifts left by the taken length, clamped at 0: a selection from 2 to 8 with 4
    // taken becomes 0 to 4, a caret at 10 goes to 6.
    msgEdit->SetSelLength(std::max(selEnd - size, 0) - std::max(selStart - size, 0));
    return size;
}

void TMainForm::CommandSendMessage(const AnsiString&, const AnsiString& value)
{
    // The answer to the chat line's post under way is the post's to tell;
    // a reply with a record that says no did not take the line.
    if (chatPostAwaited_) {
        // Of several SEND-MESSAGE records in one reply a refusal wins: a good answer is replaced
        // by a later one, a refusal is kept.
        if (!chatPostAnswered_ || SendMessageRefusal(chatPostAnswer_).empty())
            chatPostAnswer_ = value;
        chatPostAnswered_ = true;
        return;
    }
    // Outside a chat post only a refusal is shown.
    const AnsiString refusal = SendMessageRefusal(value);
    if (!refusal.empty())
        ShowMessage(refusal);
}

void TMainForm::CommandChatMessage(const AnsiString&, const AnsiString& value)
{
    // Another member's chat line: five keys are needed, the first one missing named in a message
    // box; the message arrives in the received form AddChatLine takes.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"result", "chat result not provided: "},       {"message", "message result not provided: "},
        {"username", "username result not provided: "}, {"date", "date result not provided: "},
        {"room", "room result not provided: "},
    };
    std::array<AnsiString, 5> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (GetParameter(value, kKeys[i].first, texts[i]) != 0) {
            ShowMessage(kKeys[i].second + value);
            return;
        }
    }
    // The user's own lines are skipped, since PostChatLine already wrote them to the pages.
    if (texts[2] != username)
        AddChatLine(texts[2], texts[3], texts[1], texts[4]);
}

void TMainForm::CreateChatPages()
{
    // At most as many rooms as roomLineCount tracks get a page; each page is truncated to a fresh
    // head.
    const int rooms = std::min(topicEdit->Items()->Count(), static_cast<int>(roomLineCount.size()));
    for (int index = 0; index < rooms; ++index) {
        const AnsiString path = ChatPagePath(topicEdit->Items()->Strings(index));
        if (!AppendToFile(path, ChatPageHead(programFolder), true)) {
            ShowMessage("Error opening: " + path);
            // An open failure stops at that room, with the browser not navigated and the line
            // counts and senders as they were.
            return;
        }
    }
    chatPagePath = AnsiToWide(ChatPagePath(topicEdit->Text()));
    CppWebBrowser1->Navigate(chatPagePath);
    ProcessMessages();
    // Counts and senders reset with the pages, so each room's first line starts a new sender's
    // run.
    roomLineCount.fill(0);
    roomLastSender.fill(AnsiString());
}

// Appends one line block to a room's page and shows it. "system" gives a System block, a sender
// other than the room's last a NewSender block, else a SameSender block. Each change of sender
// raises the room's count, whose parity picks the picture set, odd "" and even "2", so runs
// alternate.
void TMainForm::AddChatLine(const AnsiString& sender, const AnsiString& time, const AnsiString& message,
                            const AnsiString& room)
{
    const int index = topicEdit->Items()->IndexOf(room);
    // A room not in the room box, or past the tracked rooms, is logged and the line dropped.
    if (index < 0 || index >= static_cast<int>(roomLineCount.size())) {
        LogEvent(2, "TMainForm::AddChatLine", IntToStr(__LINE__), "chat line for an unknown room ignored: " + room, 0);
        return;
    }
    const AnsiString path = ChatPagePath(room);
    // The page is tested before the room's count changes, so a page that cannot be opened leaves
    // the room's state as it was.
    if (!AppendToFile(path, "", false)) {
        ShowMessage("Error opening: " + path);
        return;
    }
    // Counted for the system sender too, so a system line also flips the alternation.
    if (sender != roomLastSender[index])
        roomLineCount[index] += 1;
    if (sender != username && sender != "system" && StrToIntDef(localDM->GetLocalResource("PlayChatSound"), 0) != 0)
        PlayWaveFile(programFolder + "\\sounds\\alert.wav");
    TChatLineMarkup line;
    line.kind = sender == "system"                ? TChatBlock::System
                : sender != roomLastSender[index] ? TChatBlock::NewSender
                                                  : TChatBlock::SameSender;
    line.programFolder = programFolder;
    line.variant = roomLineCount[index] % 2 != 0 ? "" : "2";
    AnsiString type;
    GetChatUserStyle(sender, type, line.colour);
    // Any type other than "0" counts as an administrator; a sender not in the member list gets "0"
    // and black from GetChatUserStyle.
    line.administrator = type != "0";
    line.sender = EscapeHtml(sender);
    line.time = EscapeHtml(time);
    // The received form is turned back: "%&" to colons, then everything escaped, then the escaped
    // BR break restored, so "a%&b" shows as "a:b".
    line.message =
        StringReplace(EscapeHtml(StringReplace(message, "%&", ":", rfReplaceAll)), "&lt;BR&gt;", "<BR>", rfReplaceAll);
    const AnsiString block = ChatLineBlock(line);
    if (!AppendToFile(path, block, false)) {
        ShowMessage("Error opening: " + path);
        return;
    }
    // The snapshot covers the browser while it reloads; chatTimerTimer scrolls to the end and
    // hides it.
    SnapshotChatBrowser();
    ProcessMessages();
    // Level 3 asks for a complete reload of the page.
    CppWebBrowser1->Refresh2(3);
    ProcessMessages();
    chatTimer->SetEnabled(true);
    // The last sender is stored only once the page has been written.
    roomLastSender[index] = sender;
    if (PagesControl->GetActivePageIndex() == 0 && msgEdit->CanFocus())
        msgEdit->SetFocus();
}

void TMainForm::GetChatUserStyle(const AnsiString& sender, AnsiString& type, AnsiString& colour)
{
    // The defaults, type "0" and black, hold for a sender not in the local member list.
    type = "0";
    colour = "black";
    TQuery* query = localDM->miscQuery;
    query->Close();
    query->SQL()->SetText("select * from user_tbl where username=:user");
    query->ParamByName("user")->SetAsString(sender);
    query->Open();
    if (query->RecordCount() > 0) {
        type = query->FieldByName("type")->AsString();
        const int remainder = query->FieldByName("user_id")->AsInteger() % 16;
        // The remainder keeps the id's sign, so a negative id gives a negative remainder, -3 % 16
        // being -3, and the name stays black.
        if (remainder >= 0)
            colour = kChatColours[remainder];
    }
    query->Close();
}

void TMainForm::SnapshotChatBrowser()
{
    // The snapshot is taken into the picture's own bitmap, kept from one
    // line to the next: a new bitmap as large as the view for every line,
    // and its copy into the picture, cost more than showing the line.
    TBitmap& image = *flickerPanel->Picture()->Bitmap();
    const int width = CppWebBrowser1->ClientWidth();
    const int height = CppWebBrowser1->ClientHeight();
    if (image.Width() != width || image.Height() != height)
        image.SetSize(width, height);
    // The browser's place on the window: its own, its sheet's and the page
    // control's offsets.
    const int x = CppWebBrowser1->Left() + PagesControl->Left() + discussionTB->Left();
    const int y = CppWebBrowser1->Top() + PagesControl->Top() + discussionTB->Top();
    // The copy is taken from the window's own device context at the browser's offset, so it shows
    // the browser as the window shows it; the context is released below.
    HDC windowDc = GetDC(Handle());
    BitBlt(image.Canvas()->Handle(), 0, 0, width, height, windowDc, x, y, SRCCOPY);
    // The picture takes the system palette, all 256 entries (and shows
    // itself again with them).
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    GetSystemPaletteEntries(windowDc, 0, 256, palette->palPalEntry);
    image.SetPalette(CreatePalette(palette));
    ReleaseDC(Handle(), windowDc);
    // Shown over the browser until chatTimerTimer hides it after the reload.
    flickerPanel->SetVisible(true);
}

void TMainForm::HideFlickerPanel()
{
    flickerPanel->SetVisible(false);
}

// --- Chat view and trading status ---------------------------------------------------------------

void TMainForm::chatTimerTimer(TObject*)
{
    // One shot after each new line or ticket card: it scrolls, stops itself, gives the message box
    // the focus and drops the snapshot.
    if (!loggedIn)
        return;
    try {
        // Past any page's end, without asking its height: that would lay
        // out a long room's whole page, where its end is all it shows.
        CppWebBrowser1->Document()->Body()->SetScrollTop(INT_MAX);
    } catch (...) {
        // No page yet: nothing to scroll.
    }
    chatTimer->SetEnabled(false);
    ProcessMessages();
    if (PagesControl->GetActivePageIndex() == 0 && msgEdit->Enabled()) {
        if (TWinControl* parent = msgEdit->Parent(); parent != nullptr && parent->CanFocus())
            parent->SetFocus();
        if (msgEdit->CanFocus())
            msgEdit->SetFocus();
    }
    HideFlickerPanel();
}

void TMainForm::topicEditChange(TObject*)
{
    // Shows the chosen room's page and enables the box for it; the first room, index 0, stays
    // read-only for a non-administrator, who also loses the broadcast button, as Initialise sets
    // up.
    chatPagePath = AnsiToWide(ChatPagePath(topicEdit->Text()));
    CppWebBrowser1->Navigate(chatPagePath);
    ProcessMessages();
    msgEdit->SetColor(static_cast<TColor>(0xD1D1D1));
    msgEdit->SetEnabled(true);
    SendButton->SetVisible(true);
    if (topicEdit->ItemIndex() == 0 && userType != 1) {
        msgEdit->SetColor(static_cast<TColor>(0xA4A0A0));
        msgEdit->SetEnabled(false);
        SendButton->SetVisible(false);
        broadcastButton->SetVisible(false);
    }
}

void TMainForm::ShowTradingStatus()
{
    // trading_status "0" means suspended; any other value, an absent setting's "NULL" included,
    // shows trading enabled.
    const bool suspended = localDM->GetLocalResource("trading_status") == "0";
    TradingDisabledPanel->SetVisible(suspended);
    TradingEnabledPanel->SetVisible(!suspended);
    // While Initialise runs, every status shown also adds the greeting to "Trading Signals" as a
    // system line.
    if (initialising)
        AddChatLine("system", "", localDM->GetLocalResource("greeting_message"), "Trading Signals");
}

// --- Tabs and order selectors -------------------------------------------------------------------

void TMainForm::Rebuild(const char* what)
{
    // The hook sees every name first, unknown ones included, which then do nothing else.
    if (RebuildHook)
        RebuildHook(what);
    const std::string_view name = what;
    if (name == "pending")
        WritePendingPage();
    else if (name == "live")
        WriteLivePage();
    else if (name == "cancelled")
        WriteDeletedPage();
    else if (name == "completed")
        WriteCompletedPage();
    else if (name == "performance")
        DrawActivePerformanceChart();
    else if (name == "results")
        DrawResultsChart();
    else if (name == "drawdown")
        DrawDrawdownChart();
    else if (name == "equity")
        DrawEquityCurve();
}

void TMainForm::PagesControlChange(TObject*)
{
    // Any tab change reopens an open log query, so the log list shows new entries.
    if (logQuery->Active()) {
        logQuery->Close();
        logQuery->Open();
    }
    const AnsiString caption = PagesControl->ActivePage() != nullptr ? PagesControl->ActivePage()->Caption() : "";
    // Captions are matched exactly; Pending and Live reopen their page's own queries, Performance
    // redraws its chart.
    if (caption == "Pending Orders") {
        pendingQuery->SQL()->SetText("select * from ticket_tbl where state=\"PENDING\"");
        pendingQuery->Open();
        pendingQuery->Refresh();
    } else if (caption == "Live Orders") {
        liveQuery->SQL()->SetText("select * from ticket_tbl where state=\"LIVE\"");
        liveQuery->Open();
        liveQuery->Refresh();
    } else if (caption == "Performance") {
        RefreshPerformanceChart();
    }
}

void TMainForm::liveDateCBChange(TObject*)
{
    // The live date box is the completed page's duration, as kOrderPages has it.
    Rebuild("completed");
}

void TMainForm::dateCBChange(TObject*)
{
    // dateCB is the cancelled page's duration.
    Rebuild("cancelled");
}

void TMainForm::StrategyCBChanged(TsuiComboBox* changed)
{
    // The guard makes a change event raised by the SetItemIndex calls below return at once instead
    // of starting another round.
    if (strategySyncGuard == 1)
        return;
    strategySyncGuard = 1;
    for (TsuiComboBox* box : {pendingStrategyCB, liveStrategyCB, completedStrategyCB, cancelledStrategyCB})
        if (box != changed)
            box->SetItemIndex(changed->ItemIndex());
    // All four order pages rebuild after any one box changes.
    for (const char* page : {"completed", "cancelled", "live", "pending"})
        Rebuild(page);
    strategySyncGuard = 0;
}

void TMainForm::pendingStrategyCBChange(TObject*)
{
    StrategyCBChanged(pendingStrategyCB);
}

void TMainForm::liveStrategyCBChange(TObject*)
{
    StrategyCBChanged(liveStrategyCB);
}

void TMainForm::completedStrategyCBChange(TObject*)
{
    StrategyCBChanged(completedStrategyCB);
}

void TMainForm::cancelledStrategyCBChange(TObject*)
{
    StrategyCBChanged(cancelledStrategyCB);
}

void TMainForm::StrategyTypeCBChanged(TsuiComboBox* changed, std::initializer_list<TsuiComboBox*> into)
{
    // The changed box is not in into; every list holds pendingStrategyTypeCB unless that box is
    // the changed one, which matters because FillStrategyComboBoxes reads only it.
    for (TsuiComboBox* box : into)
        box->SetItemIndex(changed->ItemIndex());
    FillStrategyComboBoxes();
}

void TMainForm::pendingStrategyTypeCBChange(TObject*)
{
    StrategyTypeCBChanged(pendingStrategyTypeCB,
                          {cancelledStrategyTypeCB, completedStrategyTypeCB, liveStrategyTypeCB, equityStrategyTypeCB});
}

void TMainForm::liveStrategyTypeCBChange(TObject*)
{
    StrategyTypeCBChanged(liveStrategyTypeCB, {cancelledStrategyTypeCB, completedStrategyTypeCB, pendingStrategyTypeCB,
                                               equityStrategyTypeCB});
}

void TMainForm::completedStrategyTypeCBChange(TObject*)
{
    StrategyTypeCBChanged(completedStrategyTypeCB,
                          {cancelledStrategyTypeCB, pendingStrategyTypeCB, liveStrategyTypeCB, equityStrategyTypeCB});
}

void TMainForm::cancelledStrategyTypeCBChange(TObject*)
{
    StrategyTypeCBChanged(cancelledStrategyTypeCB,
                          {completedStrategyTypeCB, pendingStrategyTypeCB, liveStrategyTypeCB, equityStrategyTypeCB});
}

void TMainForm::equityStrategyTypeCBChange(TObject*)
{
    StrategyTypeCBChanged(equityStrategyTypeCB, {completedStrategyTypeCB, pendingStrategyTypeCB, liveStrategyTypeCB,
                                                 cancelledStrategyTypeCB});
}

void TMainForm::drawdownStrategyTypeCBChange(TObject*)
{
    // Drawdown and results set the four order pages' type boxes, but no other box's change sets
    // theirs.
    StrategyTypeCBChanged(drawdownStrategyTypeCB, {completedStrategyTypeCB, pendingStrategyTypeCB, liveStrategyTypeCB,
                                                   cancelledStrategyTypeCB});
    Rebuild("drawdown");
}

void TMainForm::resultsStrategyTypeCBChange(TObject*)
{
    StrategyTypeCBChanged(resultsStrategyTypeCB, {completedStrategyTypeCB, pendingStrategyTypeCB, liveStrategyTypeCB,
                                                  cancelledStrategyTypeCB});
    Rebuild("results");
}

// --- Tray, status bar and menu commands ---------------------------------------------------------

void TMainForm::trayTimerTimer(TObject*)
{
    if (!loggedIn)
        return;
    // The tray icon alternates between images 0 and 1 each tick.
    TrayIcon1->SetIconIndex((TrayIcon1->IconIndex() + 1) % 2);
    // The count runs 0 to 40, so the warning sounds every 41st tick and starts over.
    if (trayTickCount++ == 40) {
        PlayWaveFile(programFolder + "\\sounds\\warning.wav");
        trayTickCount = 0;
    }
}

void TMainForm::TrayIcon1Minimize(TObject*)
{
    // TicketAttention reads this to decide whether to blink the tray and bring the window back.
    windowShown = false;
}

void TMainForm::TrayIcon1Restore(TObject*)
{
    trayTimer->SetEnabled(false);
    TrayIcon1->SetIconIndex(0);
    windowShown = true;
}

void TMainForm::FormResize(TObject*)
{
    // The form file sizes the window before the components are looked up.
    if (trayTimer == nullptr || TrayIcon1 == nullptr)
        return;
    trayTimer->SetEnabled(false);
    TrayIcon1->SetIconIndex(0);
}

void TMainForm::Restore1Click(TObject*)
{
    TrayIcon1->Restore();
}

void TMainForm::MenuItem2Click(TObject* sender)
{
    Exit1Click(sender);
}

void TMainForm::ExitTimerTimer(TObject* sender)
{
    // Fires each tick until the window is visible, then stops itself and exits once.
    if (exitRequested && Visible()) {
        ExitTimer->SetEnabled(false);
        Exit1Click(sender);
    }
}

void TMainForm::webPanelResize(TObject*)
{
    if (CppWebBrowser2 == nullptr || webPanel == nullptr)
        return;
    CppWebBrowser2->SetLeft((webPanel->Width() - CppWebBrowser2->Width()) / 2);
}

void TMainForm::RefreshMT4EA1Click(TObject*)
{
    // Asks the server to refresh the expert advisors; only an unreachable server is reported.
    if (loggedIn && !serverDM->PostCommand(serverDM->Endpoint,
                                           "command=mt4-refresh&username=" + username + "&session_id=" + sessionId))
        ShowMessage("The expert advisors were not refreshed: the server cannot be reached.  Please try again when "
                    "the connection is back.");
}

void TMainForm::CommandPing(const AnsiString&, const AnsiString&)
{
    connected = true;
    statusText = " Last Update " + AnsiString(FormatDateTime("hh:nn:ss", Now()));
    lastPingTime = Now();
    // Disabling and enabling the timer starts its interval anew at each ping.
    disconnectTimer->SetEnabled(false);
    disconnectTimer->SetEnabled(true);
    ShowStatusText();
}

void TMainForm::ShowStatusText()
{
    // Panel 1 holds the status text; panel 0 is drawn by StatusBarDrawPanel.
    StatusBar->Panels()->Items(1)->SetText(logFailureNotice.empty() ? statusText
                                                                    : statusText + "  " + logFailureNotice);
    StatusBar->Refresh();
}

void TMainForm::StatusBarDrawPanel(TStatusBar* statusBar, TStatusPanel* panel, const RECT& rect)
{
    if (panel != statusBar->Panels()->Items(0))
        return;
    TBitmap picture;
    // Image 0 when connected and the link is up, image 1 otherwise.
    ImageList1->GetBitmap(connected && !linkLost ? 0 : 1, &picture);
    statusBar->Canvas()->Draw(rect.left, rect.top, &picture);
}

void TMainForm::CppWebBrowser1ProgressChange(TObject*, int, int) {}

// --- Performance charts -------------------------------------------------------------------------

namespace {

// The charts' statements, as the service has always written them (the double
// blanks and trailing blanks included). The first query finds the earliest
// completed ticket of the type whose strategy is active, whatever the
// strategy chosen; the window query gives the tickets entered in one window.
// A chosen strategy is added to the window query as a bound name.
constexpr const char* kResultsFirstSql =
    "select t.* from ticket_tbl as t, strategy_tbl as s where  t.state = 'COMPLETED' and t.beta_flag='%d' and "
    "s.strategy_id=t.strategy_id and s.status=1 order by t.entry_date";
// The window statements take the window's start and end as file dates (%ld) and the beta flag
// (%d), in that order, matching WindowPoints' CFormat.
constexpr const char* kResultsWindowSql =
    "select t.* from ticket_tbl as t, strategy_tbl as s where t.entry_date>= %ld and t.entry_date <= %ld and "
    "t.state='COMPLETED' and t.beta_flag='%d'  and s.strategy_id=t.strategy_id and s.status=1 ";
constexpr const char* kEquityFirstSql =
    "select t.* from ticket_tbl as t, strategy_tbl as s where t.state = 'COMPLETED' and t.beta_flag = '%d' and "
    "t.strategy_id=s.strategy_id and s.status=1 order by t.entry_date";
constexpr const char* kEquityWindowSql =
    "select t.* from ticket_tbl as t, strategy_tbl as s where t.entry_date>= %ld and t.entry_date <= %ld and t. "
    "state='COMPLETED' and t. beta_flag = '%d' and t.strategy_id=s.strategy_id and s.status=1";
constexpr const char* kDrawdownFirstSql =
    "select t.* from ticket_tbl as t, strategy_tbl as s where  t.state = 'COMPLETED' and t.beta_flag='%d' and "
    "t.strategy_id=s.strategy_id and s.status=1 order by t.entry_date";
constexpr const char* kDrawdownWindowSql =
    "select t.* from ticket_tbl as t, strategy_tbl as s where t.entry_date>= %ld and t.entry_date <= %ld and "
    "t.state='COMPLETED' and t.beta_flag = '%d'  and t.strategy_id=s.strategy_id and s.status=1 ";

// Every point of the three charts is blue.
constexpr TColor kPointColour = static_cast<TColor>(0xFF0000);

// Both live with the ticket list pages below.
bool IsBuyTicket(const AnsiString& tradeType);
int TruncToInt(double value);

}  // namespace

// The sign follows the direction: a buy wins when the exit is above the entry, a sell when below.
// Buy entry "1.2500", exit "1.2530": the scale is 10^4 and 0.0030 × 10000 = 30 goes to WholePips.
int TMainForm::TicketResultPoints(const AnsiString& tradeType, const AnsiString& entryPrice,
                                  const AnsiString& exitPrice)
{
    // The completed page's result of the ticket, so that the charts and the
    // page's totals agree: scaled by the entry's digits, in whole pips.
    const double entry = CAtof(entryPrice);
    const double exit = CAtof(exitPrice);
    const double scale = PriceScaleFactor(entryPrice);
    return WholePips(IsBuyTicket(tradeType) ? (exit - entry) * scale : (entry - exit) * scale);
}

void TMainForm::RefreshPerformanceChart()
{
    Rebuild("performance");
}

void TMainForm::DrawActivePerformanceChart()
{
    // Nothing is drawn while initialising; the active sub-tab's caption picks the chart.
    if (initialising)
        return;
    const AnsiString caption = ChartPC->ActivePage() != nullptr ? ChartPC->ActivePage()->Caption() : "";
    if (caption == "Results")
        DrawResultsChart();
    else if (caption == "Equity Curve")
        DrawEquityCurve();
    else if (caption == "Drawdown")
        DrawDrawdownChart();
}

// The statement takes the beta flag as its one %d. Rows come earliest first, and the first whose
// date decodes gives date; false when none does, which leaves the chart empty.
bool TMainForm::FirstCompletedTicketDate(const char* sql, int type, TDateTime& date)
{
    miscQuery->Close();
    miscQuery->SQL()->SetText(CFormat(sql, type));
    miscQuery->Open();
    bool found = false;
    // A row whose date does not decode cannot start the windows; the next
    // one does.
    for (miscQuery->First(); !found && !miscQuery->Eof(); miscQuery->Next()) {
        try {
            date = FileDateToDateTime(miscQuery->FieldByName("entry_date")->AsInteger());
            found = true;
        } catch (const EConvertError&) {
        }
    }
    miscQuery->Close();
    return found;
}

// Sums the results of the completed tickets entered in one window, of one strategy when one is
// chosen; index 0 is "All Strategies".
double TMainForm::WindowPoints(const char* sql, TDateTime start, TDateTime end, int type, TsuiComboBox* strategy)
{
    AnsiString text = CFormat(sql, DateTimeToFileDate(start), DateTimeToFileDate(end), type);
    const bool oneStrategy = strategy->ItemIndex() != 0;
    if (oneStrategy)
        text += " AND t.strategy_name=:strategy";
    miscQuery->Close();
    miscQuery->SQL()->SetText(text);
    if (oneStrategy)
        miscQuery->ParamByName("strategy")->SetAsString(strategy->Text());
    miscQuery->Open();
    // The fields are looked up once and read for each row.
    TField* tradeType = miscQuery->FieldByName("trade_type");
    TField* entryPrice = miscQuery->FieldByName("entry_price");
    TField* exitPrice = miscQuery->FieldByName("exit_price");
    double total = 0;
    for (miscQuery->First(); !miscQuery->Eof(); miscQuery->Next())
        total += TicketResultPoints(tradeType->AsString(), entryPrice->AsString(), exitPrice->AsString());
    miscQuery->Close();
    return total;
}

// Starts at the week, month or year holding the earliest ticket and steps window by window up to
// tomorrow's start. Leading windows with a zero total are left out; after the first non-zero one
// every window is a point, zeros included.
void TMainForm::DrawPeriodChart(TChartSeries* series, TsuiComboBox* type, TsuiComboBox* strategy, TsuiComboBox* period,
                                const char* firstSql, const char* windowSql, bool drawdown)
{
    if (initialising)
        return;
    series->Clear();
    TDateTime reference = 0;
    if (!FirstCompletedTicketDate(firstSql, type->ItemIndex(), reference))
        return;
    enum class TPeriod { Week, Month, Year };
    TPeriod kind = TPeriod::Week;
    TDateTime start = 0;
    TDateTime end = 0;
    if (period->Text() == "Weekly Results") {
        start = StartOfTheWeek(reference);
        end = EndOfTheWeek(reference);
    } else if (period->Text() == "Monthly Results") {
        kind = TPeriod::Month;
        start = StartOfTheMonth(reference);
        end = EndOfTheMonth(reference);
    } else if (period->Text() == "Yearly Results") {
        kind = TPeriod::Year;
        start = StartOfTheYear(reference);
        end = EndOfTheYear(reference);
    } else {
        // A period text other than the three leaves the cleared chart empty.
        return;
    }
    // Up to the window that starts at midnight tonight.
    const TDateTime limit = IncDay(Date(), 1);
    bool added = false;
    while (start <= limit) {
        const double total = WindowPoints(windowSql, start, end, type->ItemIndex(), strategy);
        if (added || total != 0) {
            // Drawdown plots a loss as a positive whole number and a win as 0: a total of -37.6 is
            // cut to -37 and plotted as 37, +12 as 0.
            const double value = !drawdown ? total : total >= 0 ? 0 : std::fabs(static_cast<double>(TruncToInt(total)));
            series->Add(value, DateToStr(start), kPointColour);
            added = true;
        }
        switch (kind) {
        case TPeriod::Week:
            start = IncDay(start, 7);
            end = IncDay(end, 7);
            break;
        case TPeriod::Month:
            // A month's end is worked out from its new start, since months differ in length; weeks
            // and years shift both ends.
            start = IncMonth(start);
            end = EndOfTheMonth(start);
            break;
        case TPeriod::Year:
            start = IncYear(start);
            end = IncYear(end);
            break;
        }
    }
}

void TMainForm::DrawResultsChart()
{
    DrawPeriodChart(resultSeries, resultsStrategyTypeCB, resultsStrategyCB, resultsPeriodCB, kResultsFirstSql,
                    kResultsWindowSql, false);
}

void TMainForm::DrawDrawdownChart()
{
    DrawPeriodChart(drawdownSeries, drawdownStrategyTypeCB, drawdownStrategyCB, drawdownPeriodCB, kDrawdownFirstSql,
                    kDrawdownWindowSql, true);
}

// Plots the running sum of the daily windows from the earliest ticket's day up to tomorrow, from
// the first day the sum is non-zero.
void TMainForm::DrawEquityCurve()
{
    if (initialising)
        return;
    equitySeries->Clear();
    const int type = equityStrategyTypeCB->ItemIndex();
    TDateTime reference = 0;
    if (!FirstCompletedTicketDate(kEquityFirstSql, type, reference))
        return;
    // Each day's window runs from 00:01:01.001 to 23:59:59.001, which the
    // file dates make 00:01:00 to 23:59:58.
    TDateTime start = DateOf(reference) + EncodeTime(0, 1, 1, 1);
    TDateTime end = DateOf(reference) + EncodeTime(23, 59, 59, 1);
    const TDateTime limit = IncDay(Date(), 1);
    double running = 0;
    bool added = false;
    while (start <= limit) {
        running += WindowPoints(kEquityWindowSql, start, end, type, equityStrategyCB);
        if (added || running != 0) {
            equitySeries->Add(running, DateToStr(start), kPointColour);
            added = true;
        }
        start = IncDay(start);
        end = IncDay(end);
    }
}

void TMainForm::ChartPCClick(TObject*)
{
    RefreshPerformanceChart();
}

void TMainForm::resultsPeriodCBChange(TObject*)
{
    Rebuild("results");
}

void TMainForm::resultsStrategyCBChange(TObject*)
{
    Rebuild("results");
}

void TMainForm::drawdownPeriodCBChange(TObject*)
{
    Rebuild("drawdown");
}

void TMainForm::drawdownStrategyCBChange(TObject*)
{
    Rebuild("drawdown");
}

void TMainForm::equityStrategyCBChange(TObject*)
{
    Rebuild("equity");
}

// --- Ticket list pages ---------------------------------------------------------------------------

namespace {

struct TFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TPageFile = std::unique_ptr<std::FILE, TFileCloser>;

// A ticket is a buy when its trade type names one, exactly as written.
bool IsBuyTicket(const AnsiString& tradeType)
{
    // An exact, case-sensitive match; any other text, "buy" included, counts as a sell.
    return tradeType == "BUY MARKET ORDER" || tradeType == "BUY LIMIT ORDER" || tradeType == "BUY STOP ORDER" ||
           tradeType == "LONG (buy)";
}

// Cut toward zero, kept within int (a value that is no number gives 0).
int TruncToInt(double value)
{
    // 3.9 gives 3, -3.9 gives -3 and 1e20 gives INT_MAX.
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

// The field's file date in `pattern`; "Undefined" when it does not decode.
AnsiString FileDateText(TField* field, const char* pattern, bool* undefined = nullptr)
{
    try {
        return FormatDateTime(pattern, FileDateToDateTime(field->AsInteger()));
    } catch (const EConvertError&) {
        // undefined is only ever set true, so one flag can gather several fields' failures, as
        // WriteCompletedRow does with the entry and exit dates.
        if (undefined != nullptr)
            *undefined = true;
        return "Undefined";
    }
}

// The lines of one table row, each ending with CR LF. Every value is
// escaped; the row's own markup is not.
class TPageRow {
public:
    // One row is collected until Take hands it over and empties it, so one TPageRow serves every
    // row of a listing.
    explicit TPageRow(const AnsiString& folder) : folder_(folder) {}

    void Line(const AnsiString& text)
    {
        text_ += text;
        text_ += "\r\n";
    }
    void Text(const AnsiString& value) { Line("<TD class='data'>" + EscapeHtml(value) + "</TD>"); }
    void Number(int value) { Line("<TD class='data'>" + IntToStr(value) + "</TD>"); }
    void Empty() { Line("<TD class='data'>-</TD>"); }
    // The folder path is escaped too, since it ends up inside an attribute.
    [[nodiscard]] AnsiString Picture(const char* name) const { return EscapeHtml(folder_ + "resources\\" + name); }
    void Origin(int externalTicketId)
    {
        // A positive external ticket id marks an automated trade; 0 or less a manual one.
        if (externalTicketId > 0)
            Line("<TD class='data'><img border=0 src='" + Picture("automated.png") + "' alt='AUTOMATED TRADE'></TD>");
        else
            Line("<TD class='data'><img border=0 src='" + Picture("manual.png") + "' alt='MANUAL TRADE'></TD>");
    }
    void Direction(bool buy, const AnsiString& tradeType)
    {
        Line("<TD class='data' valign=center><table width=100% align=left border=0 cellpadding=0 "
             "cellspacing=0><TR><TD width=30><img border=0 src='" +
             Picture(buy ? "up.png" : "down.png") + "'></TD><TD class='data' align=center>" + EscapeHtml(tradeType) +
             "</TD></TR></table></TD>");
    }
    // The row's lines, the row emptied for the next.
    AnsiString Take() { return std::exchange(text_, AnsiString()); }

private:
    AnsiString folder_;
    AnsiString text_;
};

// The duration selector's bound as a file date: now less the chosen days or
// calendar months; 0 for any other index.
std::int32_t DurationThreshold(int index)
{
    // Indexes 0 to 2 take 1, 7 or 14 days off now and 3 to 8 take 1, 2, 3, 6, 9 or 12 calendar
    // months: index 4 is two months back.
    static const int kDays[] = {1, 7, 14};
    static const int kMonths[] = {1, 2, 3, 6, 9, 12};
    const TDateTime now = Now();
    TDateTime threshold = 0;
    if (index >= 0 && index < 3)
        threshold = IncDay(now, -kDays[index]);
    else if (index >= 3 && index < 9)
        threshold = IncMonth(now, -kMonths[index - 3]);
    return DateTimeToFileDate(threshold);
}

}  // namespace

// Counts the characters after the last '.', scanning from the end: "1.2345" gives 4, so 10^4, and
// "112.50" gives 100.
double TMainForm::PriceScaleFactor(const AnsiString& price)
{
    int count = 0;
    for (std::size_t i = price.size(); i > 1; --i) {
        if (price[i - 1] == '.')
            break;
        ++count;
    }
    return std::pow(10.0, count);
}

namespace {

// What the four order pages differ in, by TOrderPage.
struct TOrderPageKind {
    const char* name;  // as Rebuild and RebuildHook know it
    const char* file;
    const char* header;
    // The query up to its strategy condition (its threshold written in where
    // the page has a duration), and the join after it.
    const char* head;
    const char* join;
    // The blanks between the strategy condition and its "and", kept as each page's statement had
    // them.
    const char* strategyGap;
    // The column the page lists newest first; a page with a duration lists
    // only the tickets whose value is at or past the duration's threshold.
    const char* column;
    bool dated;
    // Members of the window, reached through this->*, so one table serves whichever window writes
    // the page.
    TCppWebBrowser* TMainForm::*browser;
    TQuery* TMainForm::*query;
    TsuiComboBox* TMainForm::*strategy;
    TsuiComboBox* TMainForm::*type;
    TsuiComboBox* TMainForm::*duration;
};

// Ordered as TOrderPage's values, since OrderPageKind indexes by them: pending, live, cancelled
// for Deleted, completed. A dated head carries its threshold as %d.
const TOrderPageKind kOrderPages[] = {
    {"pending", "pending-tickets.html", "resources\\pending-results-header.html",
     "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='PENDING' and ",
     "t.strategy_id=s.strategy_id and s.status=1 ", "  ", "expiry_date", false, &TMainForm::pendingBrowser,
     &TMainForm::pendingQuery, &TMainForm::pendingStrategyCB, &TMainForm::pendingStrategyTypeCB, nullptr},
    {"live", "live-tickets.html", "resources\\live-results-header.html",
     "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='LIVE' and ",
     "t.strategy_id=s.strategy_id and s.status=1 ", "  ", "expiry_date", false, &TMainForm::liveBrowser,
     &TMainForm::liveQuery, &TMainForm::liveStrategyCB, &TMainForm::liveStrategyTypeCB, nullptr},
    {"cancelled", "deleted-tickets.html", "resources\\deleted-results-header.html",
     "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='DELETED' AND "
     "t.last_updated >= %d and ",
     "s.strategy_id=t.strategy_id and s.status=1 ", "  ", "last_updated", true, &TMainForm::deletedBrowser,
     &TMainForm::deletedQuery, &TMainForm::cancelledStrategyCB, &TMainForm::cancelledStrategyTypeCB,
     &TMainForm::dateCB},
    {"completed", "completed-tickets.html", "resources\\completed-results-header.html",
     "select t.* from ticket_tbl as t, strategy_tbl as s where t.state='COMPLETED' AND "
     "t.entry_date >= %d and ",
     "t.strategy_id=s.strategy_id and s.status=1", " ", "entry_date", true, &TMainForm::completedBrowser,
     &TMainForm::completedQuery, &TMainForm::completedStrategyCB, &TMainForm::completedStrategyTypeCB,
     &TMainForm::liveDateCB},
};

const TOrderPageKind& OrderPageKind(TOrderPage kind)
{
    return kOrderPages[static_cast<std::size_t>(kind)];
}

// The local store's count of rows written since it was opened.
std::int64_t LocalStoreChanges()
{
    // total_changes() is SQLite's count of rows changed on the connection since it opened;
    // comparing it before and after a notice's write tells whether anything else wrote meanwhile.
    TQuery* query = localDM->miscQuery;
    query->Close();
    query->SQL()->SetText("select total_changes() as changes");
    query->Open();
    const std::int64_t changes = query->FieldByName("changes")->AsLargeInt();
    query->Close();
    return changes;
}

// The row of the query's current ticket on a pending, live or cancelled
// page.
void WriteOpenOrderRow(TOrderPage kind, TQuery* query, TPageRow& row)
{
    // Cells in column order: id, origin, strategy, pair, direction, entry, three target groups of
    // price and pips (no pips on the cancelled page), stop loss, then the dates of the page; a
    // target past target_count shows "-".
    const auto field = [query](const char* name) { return query->FieldByName(name); };
    const AnsiString tradeType = field("trade_type")->AsString();
    const bool buy = IsBuyTicket(tradeType);
    const AnsiString entryText = field("entry_price")->AsString();
    const AnsiString stopText = field("stop_loss_price")->AsString();
    const double entry = CAtof(entryText);
    const double stop = CAtof(stopText);
    const int targets = field("target_count")->AsInteger();
    // The live page scales every pips cell by the entry's digits; the
    // pending page by the digits of the price subtracted.
    const double liveScale = TMainForm::PriceScaleFactor(entryText);
    const auto targetPips = [&](const AnsiString& targetText) {
        const double target = CAtof(targetText);
        const double scale =
            kind == TOrderPage::Live ? liveScale : TMainForm::PriceScaleFactor(buy ? entryText : targetText);
        // A pending buy with entry "1.250" and target "1.2550": the scale comes from the entry's 3
        // digits, so 0.005 × 1000 = 5.
        return WholePips(buy ? (target - entry) * scale : (entry - target) * scale);
    };
    const auto stopPips = [&] {
        const double scale =
            kind == TOrderPage::Live ? liveScale : TMainForm::PriceScaleFactor(buy ? stopText : entryText);
        return WholePips(buy ? (entry - stop) * scale : (stop - entry) * scale);
    };
    // The cancelled page has no pips cells, for the targets or the stop.
    const bool withPips = kind != TOrderPage::Deleted;
    const auto targetGroup = [&](const char* name, bool shown) {
        if (shown) {
            const AnsiString text = field(name)->AsString();
            row.Text(text);
            if (withPips)
                row.Number(targetPips(text));
        } else {
            row.Empty();
            if (withPips)
                row.Empty();
        }
    };
    row.Line("<TR>");
    row.Text(field("ticket_id")->AsString());
    row.Origin(field("external_ticket_id")->AsInteger());
    row.Text(field("strategy_name")->AsString());
    row.Text(field("currency_pair")->AsString());
    row.Direction(buy, tradeType);
    row.Text(entryText);
    const AnsiString target1 = field("target_price1")->AsString();
    row.Text(target1);
    if (withPips)
        row.Number(targetPips(target1));
    targetGroup("target_price2", targets > 1);
    targetGroup("target_price3", targets > 2);
    row.Text(stopText);
    switch (kind) {
    case TOrderPage::Pending:
        row.Number(stopPips());
        row.Text(FileDateText(field("expiry_date"), "hh:nn:ss"));
        break;
    case TOrderPage::Live:
        row.Number(stopPips());
        row.Text(FileDateText(field("entry_date"), "dd/mm/yy hh:nn:ss"));
        row.Text(FileDateText(field("last_updated"), "dd/mm/yy hh:nn:ss"));
        break;
    case TOrderPage::Deleted:
    case TOrderPage::Completed:  // its rows are WriteCompletedRow's
        row.Text(FileDateText(field("creation_date"), "dd/mm/yyyy hh:nn:ss"));
        row.Text(FileDateText(field("last_updated"), "dd/mm/yyyy hh:nn:ss"));
        break;
    }
    row.Line("</TR>");
}

// The row of the query's current ticket on the completed page, coloured by
// its result; the result in pips.
int WriteCompletedRow(TQuery* query, TPageRow& row)
{
    const auto field = [query](const char* name) { return query->FieldByName(name); };
    const AnsiString tradeType = field("trade_type")->AsString();
    const bool buy = IsBuyTicket(tradeType);
    const AnsiString entryText = field("entry_price")->AsString();
    const AnsiString exitText = field("exit_price")->AsString();
    const int pips = TMainForm::TicketResultPoints(tradeType, entryText, exitText);
    // The row takes one of three colours and pictures by the sign of the result: up for a win,
    // even for 0, down for a loss.
    const char* picture = "even.png";
    if (pips > 0) {
        row.Line("<TR valign=center bgcolor='#BCF6BB'>");
        picture = "up.png";
    } else if (pips == 0) {
        row.Line("<TR valign=center bgcolor='#DADAF0'>");
    } else {
        row.Line("<TR valign=center bgcolor='#FFD6D4'>");
        picture = "down.png";
    }
    const int targets = field("target_count")->AsInteger();
    row.Text(field("ticket_id")->AsString());
    row.Origin(field("external_ticket_id")->AsInteger());
    row.Text(field("strategy_name")->AsString());
    row.Text(field("currency_pair")->AsString());
    row.Direction(buy, tradeType);
    row.Text(field("target_price1")->AsString());
    if (targets > 1)
        row.Text(field("target_price2")->AsString());
    else
        row.Empty();
    if (targets > 2)
        row.Text(field("target_price3")->AsString());
    else
        row.Empty();
    row.Text(field("stop_loss_price")->AsString());
    // The duration cell needs both dates; either one failing gives "0 Hours".
    bool undefined = false;
    row.Text(FileDateText(field("entry_date"), "dd/mm/yyyy hh:nn:ss", &undefined));
    row.Text(FileDateText(field("exit_date"), "dd/mm/yyyy hh:nn:ss", &undefined));
    if (undefined) {
        row.Line("<TD class='data'>0 Hours</TD>");
    } else {
        const double hours = (FileDateToDateTime(field("exit_date")->AsInteger()) -
                              FileDateToDateTime(field("entry_date")->AsInteger())) *
                             24.0;
        // Under an hour the duration is in whole minutes, else hours to one decimal: half an hour
        // shows "30 minutes", three and a half "3.5 hours".
        if (hours < 1.0)
            row.Line("<TD class='data'>" + CFormat("%.0f", hours * 60.0) + " minutes</TD>");
        else
            row.Line("<TD class='data'>" + CFormat("%.1f", hours) + " hours</TD>");
    }
    row.Text(entryText);
    row.Text(exitText);
    row.Line("<TD class='data' valign=center><table align=left border=0 cellpadding=0 cellspacing=0><TR><TD><img "
             "border=0 src='" +
             row.Picture(picture) + "'></TD><TD width=40 class='data' align=right>" + IntToStr(pips) +
             "</TD></TR></table></TD>");
    row.Line("</TR>");
    return pips;
}

}  // namespace

void TMainForm::ResetPage(const char* page, const char* header, TCppWebBrowser* browser)
{
    const AnsiString path = programFolder + page;
    // The page is deleted and replaced by a copy of its header template, overwriting allowed, then
    // shown; WriteOrderPage appends the rows after.
    DeleteFile(NativePath(path));
    // A missing template leaves the page to its rows alone.
    CopyFile(NativePath(programFolder + header), NativePath(path), false);
    browser->Navigate(path);
}

void TMainForm::ResetOrderPage(TOrderPage kind)
{
    const TOrderPageKind& page = OrderPageKind(kind);
    // Resetting forgets the page's listed rows and filter, so the next update writes the page
    // whole.
    listedPages_[static_cast<std::size_t>(kind)] = TListedPage();
    ResetPage(page.file, page.header, this->*page.browser);
}

void TMainForm::ResetPendingPage()
{
    ResetOrderPage(TOrderPage::Pending);
}

void TMainForm::ResetLivePage()
{
    ResetOrderPage(TOrderPage::Live);
}

void TMainForm::ResetDeletedPage()
{
    ResetOrderPage(TOrderPage::Deleted);
}

void TMainForm::ResetCompletedPage()
{
    ResetOrderPage(TOrderPage::Completed);
}

// Builds the page's statement from its kind: the head with its threshold, the bound strategy and
// ticket conditions when asked for, the join, the beta flag from the type box, and newest first by
// the page's column.
void TMainForm::OpenOrderQuery(TOrderPage kind, std::int32_t threshold, std::optional<std::int32_t> ticketId)
{
    const TOrderPageKind& page = OrderPageKind(kind);
    TsuiComboBox* strategy = this->*page.strategy;
    const bool oneStrategy = strategy->ItemIndex() != 0;
    AnsiString sql = page.dated ? CFormat(page.head, threshold) : AnsiString(page.head);
    // The strategy's name is bound, never written into the statement.
    if (oneStrategy)
        sql += AnsiString("t.strategy_name=:strategy") + page.strategyGap + "and ";
    // A ticket id narrows the listing to one ticket, for UpdateOrderPage's row-by-row changes.
    if (ticketId)
        sql += "t.ticket_id=:ticket and ";
    sql += page.join;
    sql += (this->*page.type)->ItemIndex() != 0 ? " AND t.beta_flag = '1' " : " AND t.beta_flag = '0' ";
    sql += AnsiString(" order by t.") + page.column + " desc";
    TQuery* query = this->*page.query;
    query->Close();
    query->SQL()->SetText(sql);
    if (oneStrategy)
        query->ParamByName("strategy")->SetAsString(strategy->Text());
    if (ticketId)
        query->ParamByName("ticket")->SetAsInteger(*ticketId);
    query->Open();
}

void TMainForm::WritePendingPage()
{
    WriteOrderPage(TOrderPage::Pending);
}

void TMainForm::WriteLivePage()
{
    WriteOrderPage(TOrderPage::Live);
}

void TMainForm::WriteDeletedPage()
{
    WriteOrderPage(TOrderPage::Deleted);
}

void TMainForm::WriteCompletedPage()
{
    WriteOrderPage(TOrderPage::Completed);
}

// A text of every selector the page's rows depend on, joined by '|': strategy index, its text,
// type index and, on a dated page, duration index. UpdateOrderPage compares it to tell when the
// page must be written whole.
AnsiString TMainForm::OrderPageFilter(TOrderPage kind)
{
    const TOrderPageKind& page = OrderPageKind(kind);
    TsuiComboBox* strategy = this->*page.strategy;
    return IntToStr(strategy->ItemIndex()) + "|" + strategy->Text() + "|" + IntToStr((this->*page.type)->ItemIndex()) +
           "|" + (page.dated ? IntToStr((this->*page.duration)->ItemIndex()) : AnsiString());
}

std::int32_t TMainForm::OrderPageThreshold(TOrderPage kind)
{
    const TOrderPageKind& page = OrderPageKind(kind);
    return page.dated ? DurationThreshold((this->*page.duration)->ItemIndex()) : 0;
}

// The pages' order: key descending, then ticket id ascending, then the row's text, so rows of one
// key always come in one order and upper_bound finds a new row's place.
bool ListedBefore(const TListedRow& a, const TListedRow& b)
{
    if (a.key != b.key)
        return a.key > b.key;
    if (a.ticketId != b.ticketId)
        return a.ticketId < b.ticketId;
    return a.text < b.text;
}

// Runs the page's query and renders each row into its text with its sort key, ticket id and, on
// the completed page, its pips, then sorts them with ListedBefore.
std::vector<TListedRow> TMainForm::ListedRows(TOrderPage kind, std::int32_t threshold,
                                              std::optional<std::int32_t> ticketId)
{
    const TOrderPageKind& page = OrderPageKind(kind);
    OpenOrderQuery(kind, threshold, ticketId);
    TQuery* query = this->*page.query;
    std::vector<TListedRow> rows;
    TPageRow row(programFolder);
    const int records = query->RecordCount();
    rows.reserve(static_cast<std::size_t>(records));
    query->First();
    for (int n = 0; n < records; ++n, query->Next()) {
        TListedRow& listed = rows.emplace_back();
        listed.ticketId = query->FieldByName("ticket_id")->AsInteger();
        TField* key = query->FieldByName(page.column);
        // An empty value comes last, as the store sorts it.
        listed.key = key->IsNull() ? INT64_MIN : key->AsLargeInt();
        if (kind == TOrderPage::Completed)
            listed.pips = WriteCompletedRow(query, row);
        else
            WriteOpenOrderRow(kind, query, row);
        listed.text = row.Take();
    }
    query->Close();
    // The statement leaves rows of one time in no set order.
    std::stable_sort(rows.begin(), rows.end(), ListedBefore);
    return rows;
}

// Writes the page whole: reset to its header, list the rows, keep the header's text for later
// rewrites, append the rows, and record the filter, threshold and store change count the page now
// shows.
void TMainForm::WriteOrderPage(TOrderPage kind)
{
    const TOrderPageKind& page = OrderPageKind(kind);
    ResetOrderPage(kind);
    TListedPage listed;
    listed.threshold = OrderPageThreshold(kind);
    listed.filter = OrderPageFilter(kind);
    listed.rows = ListedRows(kind, listed.threshold, std::nullopt);
    const AnsiString path = programFolder + page.file;
    {
        TPageFile file(std::fopen(NativePath(path).c_str(), "rb"));
        char buffer[4096];
        for (std::size_t n; file != nullptr && (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
            listed.header.append(buffer, n);
    }
    TPageFile file(std::fopen(NativePath(path).c_str(), "ab"));
    if (file == nullptr) {
        ShowMessage("Error opening: " + path);
        return;
    }
    bool written = true;
    for (const TListedRow& row : listed.rows)
        if (!(written = std::fwrite(row.text.data(), 1, row.text.size(), file.get()) == row.text.size()))
            break;
    // release hands the file to fclose, so the unique_ptr does not close it again.
    written = std::fclose(file.release()) == 0 && written;
    // A page the disk took only in part is written whole again next time.
    if (written) {
        listed.current = true;
        listed.changes = LocalStoreChanges();
    }
    listedPages_[static_cast<std::size_t>(kind)] = std::move(listed);
    ShowOrderPage(kind);
}

void TMainForm::ShowOrderPage(TOrderPage kind)
{
    const TListedPage& listed = listedPages_[static_cast<std::size_t>(kind)];
    // The completed page's totals come from the listed rows, not from the store, so they agree
    // with the rows shown.
    if (kind == TOrderPage::Completed) {
        int totalPips = 0;
        int winning = 0;
        int losing = 0;
        int breakEven = 0;
        for (const TListedRow& row : listed.rows) {
            // Kept within int: a total past the range stays at its end.
            totalPips =
                static_cast<int>(std::clamp<std::int64_t>(std::int64_t{totalPips} + row.pips, INT_MIN, INT_MAX));
            ++(row.pips > 0 ? winning : row.pips == 0 ? breakEven : losing);
        }
        const auto records = static_cast<int>(listed.rows.size());
        totalLabel->SetCaption(IntToStr(totalPips) + " pips");
        winningLabel->SetCaption(IntToStr(winning));
        losingLabel->SetCaption(IntToStr(losing));
        breakLabel->SetCaption(IntToStr(breakEven));
        totalTradesLabel->SetCaption(IntToStr(records));
        // 3 winning of 8 gives "37.50%"; no winner gives "0%", which also keeps an empty page from
        // dividing by zero.
        percentageLabel->SetCaption(winning > 0 ? CFormat("%.2f%%", winning * 100.0 / records) : AnsiString("0%"));
    }
    (this->*OrderPageKind(kind).browser)->Refresh2(3);
    ProcessMessages();
}

// Brings the page up to date with the tickets TicketChanged queued: each one's rows are removed
// and its rows now in the query put back in order, a dated page drops rows past the threshold from
// its end, and the file is rewritten only when something changed.
void TMainForm::UpdateOrderPage(TOrderPage kind)
{
    const TOrderPageKind& page = OrderPageKind(kind);
    if (RebuildHook)
        RebuildHook(page.name);
    TListedPage& listed = listedPages_[static_cast<std::size_t>(kind)];
    const std::int32_t threshold = OrderPageThreshold(kind);
    // A page written for other filters, or for a later time than now (the
    // clock set back), is written whole.
    if (!listed.current || listed.filter != OrderPageFilter(kind) || threshold < listed.threshold) {
        WriteOrderPage(kind);
        return;
    }
    std::vector<TListedRow>& rows = listed.rows;
    bool changed = false;
    for (const std::int32_t ticketId : listed.changed) {
        // A ticket that left the page, by its state or its strategy, has its row erased and none
        // put back.
        changed |= std::erase_if(rows, [ticketId](const TListedRow& row) { return row.ticketId == ticketId; }) > 0;
        // One query per changed ticket, bound to its id, with the page's filters unchanged.
        for (TListedRow& row : ListedRows(kind, threshold, ticketId)) {
            const auto at = std::upper_bound(rows.begin(), rows.end(), row, ListedBefore);
            rows.insert(at, std::move(row));
            changed = true;
        }
    }
    listed.changed.clear();
    // The tickets the duration has left behind, last on the page.
    if (page.dated)
        while (!rows.empty() && rows.back().key < threshold) {
            rows.pop_back();
            changed = true;
        }
    listed.threshold = threshold;
    if (!changed)
        return;
    // A new file in the page's place, as a whole rebuild makes it: the
    // browser takes a file it read before for one the program only appends
    // to.
    const AnsiString path = programFolder + page.file;
    DeleteFile(NativePath(path));
    TPageFile file(std::fopen(NativePath(path).c_str(), "wb"));
    if (file == nullptr) {
        listed.current = false;
        ShowMessage("Error opening: " + path);
        return;
    }
    char buffer[65536];
    // The larger buffer must outlive the stream; the file is closed before the function returns.
    std::setvbuf(file.get(), buffer, _IOFBF, sizeof buffer);
    bool written = std::fwrite(listed.header.data(), 1, listed.header.size(), file.get()) == listed.header.size();
    for (const TListedRow& row : rows)
        if (!(written = written && std::fwrite(row.text.data(), 1, row.text.size(), file.get()) == row.text.size()))
            break;
    if (std::fclose(file.release()) != 0 || !written) {
        // What the disk did not take is written the old way, whole.
        WriteOrderPage(kind);
        return;
    }
    ShowOrderPage(kind);
}

// Called before a notice writes the store: a page whose recorded change count differs from the
// store's has missed some other write, so it loses current and will be written whole.
void TMainForm::TicketsChanging()
{
    const std::int64_t changes = LocalStoreChanges();
    for (TListedPage& listed : listedPages_)
        listed.current = listed.current && listed.changes == changes;
}

// Called after the write: each page still current takes the new count and queues the ticket once
// for UpdateOrderPage.
void TMainForm::TicketChanged(std::int32_t ticketId)
{
    const std::int64_t changes = LocalStoreChanges();
    for (TListedPage& listed : listedPages_) {
        if (!listed.current)
            continue;
        listed.changes = changes;
        if (std::find(listed.changed.begin(), listed.changed.end(), ticketId) == listed.changed.end())
            listed.changed.push_back(ticketId);
    }
}

// --- Ticket download, notices and announcements --------------------------------------------------

namespace {

// A bare column takes a decimal integer only: an optional sign and digits,
// within 32 bits.
bool IsDecimalInteger(std::string_view text)
{
    // "-12" passes, "+" and "1.0" do not, and "99999999999" fails TryStrToInt's range.
    const std::size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (text.size() == digits)
        return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    int value = 0;
    return TryStrToInt(text, value);
}

// A price as a number, when the whole text is one.
bool PriceNumber(const AnsiString& text, double& value)
{
    // from_chars takes no leading '+' or blank here, and "1.25x" fails for its trailing 'x'.
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// The state's name for codes 0 to 3; an empty text for any other.
AnsiString KnownStateName(int code)
{
    return code >= 0 && code <= 3 ? TicketStateName(code) : AnsiString();
}

// A local setting's number; absent ("NULL") or no number counts as 0.
int SettingNumber(const char* name)
{
    return StrToIntDef(localDM->GetLocalResource(name), 0);
}

// How a received value reaches the statement.
enum class TValueKind : std::uint8_t { Text, Date, Bare };

struct TTicketKey {
    const char* key;
    const char* param;
    // Text binds as a string, Date as the file date of the text, Bare as an integer checked with
    // IsDecimalInteger first.
    TValueKind kind;
    // Absent: "-1".
    bool optional = false;
};

// The ticket list's keys, in the order they are read ("type" is the state).
const TTicketKey kListedTicketKeys[] = {
    {"beta_flag", "beta", TValueKind::Bare},
    {"trade_id", "id", TValueKind::Text},
    {"type", "state", TValueKind::Text},
    {"currency_pair", "pair", TValueKind::Text},
    {"expiry_date", "expiry", TValueKind::Date},
    {"trade_type", "type", TValueKind::Text},
    {"entry_price", "entry", TValueKind::Text},
    {"target_price1", "t1", TValueKind::Text},
    {"target_price2", "t2", TValueKind::Text},
    {"target_price3", "t3", TValueKind::Text},
    {"stop_loss_price", "sl", TValueKind::Text},
    {"creation_date", "created", TValueKind::Date},
    {"last_update", "updated", TValueKind::Date},
    {"entry_date", "entered", TValueKind::Date},
    {"exit_date", "exited", TValueKind::Date},
    {"exit_price", "exit", TValueKind::Text},
    {"strategy_id", "sid", TValueKind::Bare},
    {"strategy_name", "sname", TValueKind::Text},
    {"target_count", "targets", TValueKind::Bare},
    {"external_ticket_id", "external", TValueKind::Bare},
    {"external_mt4_ticket_id", "mt4ticket", TValueKind::Bare, true},
    {"external_mt4_bar_id", "mt4bar", TValueKind::Bare, true},
};

// The notices' keys, in the order they are read; each twin skips the key
// of the other ("trade" and "exit_date" are ADD-TICKET's, "ticket_id" and
// "exit_price" UPDATE-TICKET's).
const TTicketKey kNoticeKeys[] = {
    {"trade", "id", TValueKind::Text},
    {"ticket_id", "id", TValueKind::Text},
    {"state", "state", TValueKind::Text},
    {"currency_pair", "pair", TValueKind::Text},
    {"expiry_date", "expiry", TValueKind::Date},
    {"trade_type", "type", TValueKind::Text},
    {"entry", "entry", TValueKind::Text},
    {"target1", "t1", TValueKind::Text},
    {"target2", "t2", TValueKind::Text},
    {"target3", "t3", TValueKind::Text},
    {"sl", "sl", TValueKind::Text},
    {"entry_date", "entered", TValueKind::Date},
    {"exit_date", "exited", TValueKind::Date},
    {"exit_price", "exit", TValueKind::Text},
    {"strategy_id", "sid", TValueKind::Bare},
    {"strategy_name", "sname", TValueKind::Text},
    {"target_count", "targets", TValueKind::Bare},
    {"external_ticket_id", "external", TValueKind::Bare},
    {"external_mt4_ticket_id", "mt4ticket", TValueKind::Bare, true},
    {"external_mt4_bar_id", "mt4bar", TValueKind::Bare, true},
};

// The values read from one ticket, by parameter name, ready to bind.
struct TTicketValues {
    // Looked up one by one by parameter name: for a name added twice Text and Number find its
    // first entry, while Bind sets both, the later one winning.
    std::vector<std::pair<const char*, AnsiString>> texts;
    std::vector<std::pair<const char*, std::int32_t>> numbers;

    [[nodiscard]] AnsiString Text(std::string_view param) const
    {
        for (const auto& [name, value] : texts)
            if (param == name)
                return value;
        // An absent name reads as empty text.
        return {};
    }
    // A number read, -1 when there is none of that name.
    [[nodiscard]] std::int32_t Number(std::string_view param) const
    {
        for (const auto& [name, value] : numbers)
            if (param == name)
                return value;
        return -1;
    }
    [[nodiscard]] bool Has(std::string_view param) const
    {
        return std::any_of(texts.begin(), texts.end(), [param](const auto& t) { return param == t.first; }) ||
               std::any_of(numbers.begin(), numbers.end(), [param](const auto& n) { return param == n.first; });
    }
    // Binds the values the statement names.
    void Bind(TQuery* query) const
    {
        // Only names the statement has are bound, so one set of values serves a delete, a select
        // and an insert alike.
        for (const auto& [name, value] : texts)
            if (TParam* param = query->Params()->FindParam(name); param != nullptr)
                param->SetAsString(value);
        for (const auto& [name, value] : numbers)
            if (TParam* param = query->Params()->FindParam(name); param != nullptr)
                param->SetAsInteger(value);
    }
};

enum class TReadResult : std::uint8_t { Read, Missing, NotANumber };

// Reads the keys of `keys` (all but `skipped`) from `list`. `onState` runs
// right after "state" or "type" is read and gives the text to store.
TReadResult ReadTicket(const AnsiString& list, std::initializer_list<const char*> skipped,
                       std::span<const TTicketKey> keys, const std::function<AnsiString(const AnsiString&)>& onState,
                       TTicketValues& values, AnsiString& badKey)
{
    // Stops at the first missing key that is not optional (Missing) or the first Bare value that
    // is no integer (NotANumber, naming it in badKey); values read before stay in values for the
    // callers' messages.
    for (const TTicketKey& key : keys) {
        if (std::any_of(skipped.begin(), skipped.end(),
                        [&key](const char* s) { return std::string_view(s) == key.key; }))
            continue;
        AnsiString text;
        if (GetParameter(list, key.key, text) != 0) {
            if (!key.optional)
                return TReadResult::Missing;
            text = "-1";
        }
        // onState gets the raw text, and its answer is stored instead.
        if (std::string_view(key.param) == "state")
            text = onState(text);
        switch (key.kind) {
        case TValueKind::Text: values.texts.emplace_back(key.param, text); break;
        case TValueKind::Date: values.numbers.emplace_back(key.param, DateTextToFileDate(text)); break;
        case TValueKind::Bare:
            if (!IsDecimalInteger(text)) {
                badKey = key.key;
                return TReadResult::NotANumber;
            }
            values.numbers.emplace_back(key.param, StrToInt(text));
            break;
        }
    }
    return TReadResult::Read;
}

// Runs `sql` on `query` with the values bound.
void RunTicketStatement(TQuery* query, const AnsiString& sql, const TTicketValues& values)
{
    query->Close();
    query->SQL()->SetText(sql);
    values.Bind(query);
    query->ExecSQL();
}

}  // namespace

// Stores each ticket of the list, replacing any local copy, until the list's "result" pair. A
// ticket missing a key ends the list; one with a bad number is logged and skipped.
void TMainForm::CommandListAllTickets(const AnsiString&, const AnsiString& value)
{
    AnsiString result;
    if (GetParameter(value, "result", result) != 0) {
        LogEvent(4, "TMainForm::CommandListAllTickets", "1730", "List All Tickets Result Not Provided: " + value, 0);
        return;
    }
    AnsiString lastId;
    AnsiString lastPair;
    bool complete = false;
    AnsiString name;
    AnsiString ticket;
    // Bounded by the list's own pairs: a position past the last fails.
    for (int position = 1; GetParameterAt(value, position, name, ticket) == 0; ++position) {
        if (name == "result") {
            // The "result" pair comes last, and "1" marks the list complete; only then are the
            // pages and chart rebuilt.
            complete = ticket == "1";
            break;
        }
        TTicketValues values;
        AnsiString badKey;
        // A state code 0 to 3 becomes its name; any other is shown in a message box and stored as
        // received.
        const auto state = [](const AnsiString& text) {
            int code = -1;
            const AnsiString known = TryStrToInt(text, code) ? KnownStateName(code) : AnsiString();
            if (!known.empty())
                return known;
            ShowMessage("CommandListAllTickets: Unkown ticket type");
            return text;
        };
        const TReadResult read = ReadTicket(ticket, {}, kListedTicketKeys, state, values, badKey);
        // Kept even for a ticket that then fails, for the status line.
        if (values.Has("id"))
            lastId = values.Text("id");
        if (values.Has("pair"))
            lastPair = values.Text("pair");
        if (read == TReadResult::Missing)
            break;
        if (read == TReadResult::NotANumber) {
            LogEvent(3, "TMainForm::CommandListAllTickets", IntToStr(__LINE__),
                     "ticket " + values.Text("id") + " skipped: " + badKey + " is no number", 0);
            continue;
        }
        RunTicketStatement(miscQuery, "delete from ticket_tbl where ticket_id=:id", values);
        RunTicketStatement(miscQuery,
                           "insert into ticket_tbl (ticket_id, currency_pair, state, trade_type, entry_price, "
                           "target_price1, target_price2, target_price3, stop_loss_price, expiry_date, creation_date, "
                           "last_updated, entry_date, exit_date, exit_price, strategy_id, strategy_name, target_count, "
                           "external_ticket_id, external_mt4_ticket_id, external_mt4_bar_id, beta_flag) values (:id, "
                           ":pair, :state, :type, :entry, :t1, :t2, :t3, :sl, :expiry, :created, :updated, :entered, "
                           ":exited, :exit, :sid, :sname, :targets, :external, :mt4ticket, :mt4bar, :beta)",
                           values);
        // The label counts tickets stored across replies, read back from its own caption.
        countLabel->SetCaption(IntToStr(StrToIntDef(countLabel->Caption(), 0) + 1));
    }
    // Shown once per reply until the first complete list, naming the last ticket read.
    if (!ticketsListed)
        AddStatusLine("--> Added Ticket: " + lastId + " -- Currency Pair: " + lastPair);
    if (!complete)
        return;
    for (const char* page : {"pending", "live", "cancelled", "completed"})
        Rebuild(page);
    RefreshPerformanceChart();
    if (!ticketsListed)
        AddStatusLine("--> All Tickets Successfully Processed.");
    ticketsListed = true;
}

void TMainForm::ClearLocalTickets()
{
    // Empties the local tickets and resets the four pages to their headers, forgetting their
    // listed rows.
    localDM->miscQuery->Close();
    localDM->miscQuery->SQL()->SetText("delete from ticket_tbl");
    localDM->miscQuery->ExecSQL();
    ResetPendingPage();
    ResetLivePage();
    ResetDeletedPage();
    ResetCompletedPage();
}

void TMainForm::DeleteAllLocalTickets1Click(TObject*)
{
    if (Application->MessageBox("Are you really sure you want to delete all tickets?", "Delete Tickets From Local DB",
                                MB_YESNO) != IDYES)
        return;
    // The automated strategies' rows and the refresh date go too, so the next RequestAllTickets
    // counts as a first one and asks for 24.
    for (const char* sql : {"delete from ticket_tbl", "delete from automated_strategy_tbl",
                            "delete from local_resource_tbl where resource_name='ticket_last_refresh_date'"}) {
        miscQuery->Close();
        miscQuery->SQL()->SetText(sql);
        miscQuery->ExecSQL();
    }
    // The tickets are gone: so are their rows, totals and chart points.
    for (const char* page : {"pending", "live", "cancelled", "completed"})
        Rebuild(page);
    RefreshPerformanceChart();
}

namespace {

// Reads an ADD-TICKET (or, with `update`, an UPDATE-TICKET) notice: "result"
// first (its absence shown), then the twin's keys; the state's code is
// converted as soon as it is read. False when nothing is to be written.
bool ReadTicketNotice(const AnsiString& value, bool update, int& stateCode, TTicketValues& values)
{
    AnsiString text;
    // Both twins use the add notice's wording.
    if (GetParameter(value, "result", text) != 0) {
        ShowMessage("add ticket result not provided: " + value);
        return false;
    }
    const auto state = [&stateCode, update](const AnsiString& code) {
        stateCode = StrToInt(code);
        const AnsiString known = KnownStateName(stateCode);
        if (!known.empty())
            return known;
        ShowMessage(update ? "CommandUpdateTicket: Unknown ticket type" : "CommandAddTicket: Unkown ticket type");
        return code;
    };
    AnsiString badKey;
    // ADD-TICKET skips UPDATE-TICKET's keys and the other way round; each reads its id under its
    // own key into the same "id" parameter.
    const std::initializer_list<const char*> skipped = {"ticket_id", "exit_price"};
    const std::initializer_list<const char*> skippedByUpdate = {"trade", "exit_date"};
    const TReadResult read = ReadTicket(value, update ? skippedByUpdate : skipped, kNoticeKeys, state, values, badKey);
    if (read == TReadResult::NotANumber)
        LogEvent(3, update ? "TMainForm::CommandUpdateTicket" : "TMainForm::CommandAddTicket", IntToStr(__LINE__),
                 "ticket " + values.Text("id") + " not stored: " + badKey + " is no number", 0);
    // A missing key ends silently; only a bad number is logged.
    return read == TReadResult::Read;
}

}  // namespace

void TMainForm::TicketAttention(bool blink, std::int32_t mt4TicketId, bool soundFirst, bool soundWanted)
{
    // Sounds only for a manual ticket, mt4TicketId below 0 as the -1 of an absent key, with the
    // setting on and the caller wanting it; soundFirst puts it before or after bringing the window
    // back.
    const auto sound = [&] {
        if (soundWanted && SettingNumber("PlayTicketSound") != 0 && mt4TicketId < 0)
            PlayWaveFile(programFolder + "\\sounds\\message.wav");
    };
    if (soundFirst)
        sound();
    // A hidden window switches to the chat page's first room, blinks the tray when asked and, with
    // BringToFront on, is restored.
    if (!windowShown) {
        trayTimer->SetEnabled(blink);
        topicEdit->SetItemIndex(0);
        PagesControl->SetActivePageIndex(0);
        if (SettingNumber("BringToFront") != 0)
            TrayIcon1->Restore();
    }
    if (!soundFirst)
        sound();
}

// Stores a new ticket with its creation and update times set to now and the local strategy's beta
// flag; the delete, the strategy's select and the insert run in one transaction.
void TMainForm::CommandAddTicket(const AnsiString&, const AnsiString& value)
{
    int stateCode = -1;
    TTicketValues values;
    if (!ReadTicketNotice(value, false, stateCode, values))
        return;
    const std::int32_t ticketId = StrToInt(values.Text("id"));
    const std::int32_t now = DateTimeToFileDate(Now());
    values.numbers.emplace_back("created", now);
    values.numbers.emplace_back("updated", now);
    TQuery* query = localDM->miscQuery;
    // Before any write, so a page that missed another write is caught.
    TicketsChanging();
    // The old copy goes only when the new one is stored.
    localDM->InTransaction([&] {
        RunTicketStatement(query, "delete from ticket_tbl where ticket_id=:id", values);
        query->Close();
        query->SQL()->SetText("select * from strategy_tbl where strategy_id=:sid");
        values.Bind(query);
        query->Open();
        // A strategy missing locally: no beta ticket.
        const std::int32_t beta = query->RecordCount() > 0 ? query->FieldByName("beta_flag")->AsInteger() : 0;
        query->Close();
        TTicketValues row = values;
        row.numbers.emplace_back("beta", beta);
        RunTicketStatement(query,
                           "insert into ticket_tbl (ticket_id, currency_pair, state, trade_type, entry_price, "
                           "target_price1, target_price2, target_price3, stop_loss_price, expiry_date, creation_date, "
                           "last_updated, entry_date, exit_date, strategy_id, strategy_name, target_count, "
                           "external_ticket_id, external_mt4_ticket_id, external_mt4_bar_id, beta_flag) values (:id, "
                           ":pair, :state, :type, :entry, :t1, :t2, :t3, :sl, :expiry, :created, :updated, :entered, "
                           ":exited, :sid, :sname, :targets, :external, :mt4ticket, :mt4bar, :beta)",
                           row);
    });
    TicketChanged(ticketId);
    // Only pending (0) and live (1) tickets get a card and a page update on arrival.
    if (stateCode == 0) {
        WriteTicketPage(ticketId, "resources\\pending-order-template.html");
        UpdateOrderPage(TOrderPage::Pending);
    } else if (stateCode == 1) {
        WriteTicketPage(ticketId, "resources\\live-order-template.html");
        UpdateOrderPage(TOrderPage::Live);
    }
    TicketAttention(false, values.Number("mt4ticket"), false, true);
}

// Rewrites every column of the ticket from the notice, the exit date only when sent; then all four
// pages update, since the ticket may have moved between them, and its state's card goes to the
// chat pages.
void TMainForm::CommandUpdateTicket(const AnsiString&, const AnsiString& value)
{
    // The exit date is taken when the server sends one, else kept.
    AnsiString exitDate;
    // Read apart from ReadTicket, which skips exit_date for an update.
    const bool withExitDate = GetParameter(value, "exit_date", exitDate) == 0;
    int stateCode = -1;
    TTicketValues values;
    if (!ReadTicketNotice(value, true, stateCode, values))
        return;
    const std::int32_t ticketId = StrToInt(values.Text("id"));
    values.numbers.emplace_back("updated", DateTimeToFileDate(Now()));
    if (withExitDate)
        values.numbers.emplace_back("exited", DateTextToFileDate(exitDate));
    TicketsChanging();
    RunTicketStatement(localDM->miscQuery,
                       AnsiString("update ticket_tbl set currency_pair=:pair, state=:state, trade_type=:type, "
                                  "entry_price=:entry, target_price1=:t1, target_price2=:t2, target_price3=:t3, "
                                  "stop_loss_price=:sl, expiry_date=:expiry, last_updated=:updated, "
                                  "entry_date=:entered, ") +
                           (withExitDate ? "exit_date=:exited, " : "") +
                           "exit_price=:exit, strategy_id=:sid, strategy_name=:sname, target_count=:targets, "
                           "external_ticket_id=:external, external_mt4_ticket_id=:mt4ticket, "
                           "external_mt4_bar_id=:mt4bar where ticket_id=:id",
                       values);
    TicketChanged(ticketId);
    for (const TOrderPage kind : {TOrderPage::Pending, TOrderPage::Live, TOrderPage::Deleted, TOrderPage::Completed})
        UpdateOrderPage(kind);
    static const char* const kTemplates[] = {
        "resources\\pending-order-template.html", "resources\\live-order-template.html",
        "resources\\deleted-order-template.html", "resources\\completed-order-template.html"};
    if (stateCode >= 0 && stateCode <= 3)
        WriteTicketPage(ticketId, kTemplates[stateCode]);
    else
        ShowMessage("CommandUpdateTicket: Unkown ticket type");
    miscQuery->Close();
    miscQuery->SQL()->SetText("select * from ticket_tbl where ticket_id=:id");
    miscQuery->ParamByName("id")->SetAsInteger(ticketId);
    miscQuery->Open();
    // The sound is wanted only when the ticket is in the local store.
    TicketAttention(true, values.Number("mt4ticket"), true, miscQuery->RecordCount() == 1);
}

// Fills the card template of the ticket's state with the stored ticket and appends it to every
// room's chat page; an automated ticket with a positive bar id gets no card.
void TMainForm::WriteTicketPage(std::int32_t ticketId, const AnsiString& templatePath)
{
    miscQuery->Close();
    miscQuery->SQL()->SetText("select * from ticket_tbl where ticket_id=:id");
    miscQuery->ParamByName("id")->SetAsInteger(ticketId);
    miscQuery->Open();
    if (miscQuery->RecordCount() == 0)
        return;
    const auto field = [this](const char* name) { return miscQuery->FieldByName(name); };
    if (field("external_mt4_bar_id")->AsInteger() > 0)
        return;
    // Read as text: CR LF on disk is one line feed.
    AnsiString page;
    {
        TPageFile file(std::fopen(NativePath(programFolder + templatePath).c_str(), "rb"));
        if (file == nullptr) {
            LogEvent(3, "TMainForm::WriteTicketPage", IntToStr(__LINE__),
                     "order template unreadable: " + programFolder + templatePath, 0);
            return;
        }
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
            page.append(buffer, n);
        page = StringReplaceAll(page, "\r\n", "\n");
    }
    const auto text = [&field](const char* name) { return EscapeHtml(field(name)->AsString()); };
    const auto replace = [&page](const char* placeholder, const AnsiString& value) {
        page = StringReplaceAll(page, placeholder, value);
    };
    const int targets = field("target_count")->AsInteger();
    replace("$$strategy_name$$", text("strategy_name"));
    replace("$$method$$", field("external_ticket_id")->AsInteger() > 0 ? "Automated Strategy" : "Manual Strategy");
    replace("$$currency_pair$$", text("currency_pair"));
    replace("$$trade$$", text("ticket_id"));
    replace("$$trade_type$$", text("trade_type"));
    replace("$$order_type$$", text("state"));
    replace("$$ep$$", text("entry_price"));
    // Only the completed card marks prices: a target green when the exit reached it, the exit
    // price green when it beat the entry.
    if (templatePath == "resources\\completed-order-template.html") {
        replace("$$sl$$", text("stop_loss_price"));
        const bool buy = IsBuyTicket(field("trade_type")->AsString());
        double exit = 0;
        const bool exitNumber = PriceNumber(field("exit_price")->AsString(), exit);
        // A price that is no number fails its comparison: red.
        const auto mark = [&](const char* name, const std::function<bool(double)>& green) {
            double price = 0;
            const bool ok = exitNumber && PriceNumber(field(name)->AsString(), price) && green(price);
            return AnsiString("<B><font color='") + (ok ? "green" : "red") + "'>" + text(name) + "</font></B>";
        };
        // A buy with target 1.2550: an exit of 1.2560 marks it green, 1.2540 red.
        const auto target = [&](double price) { return buy ? exit >= price : exit <= price; };
        // A target the ticket never had is no target missed: "-" without a
        // mark, as the other cards show it.
        replace("$$tp1$$", mark("target_price1", target));
        replace("$$tp2$$", targets >= 2 ? mark("target_price2", target) : AnsiString("-"));
        replace("$$tp3$$", targets >= 3 ? mark("target_price3", target) : AnsiString("-"));
        // The exit price's own mark compares it with the entry.
        double entry = 0;
        const bool exitGreen =
            exitNumber && PriceNumber(field("entry_price")->AsString(), entry) && (buy ? exit > entry : exit < entry);
        replace("$$exit_price$$", AnsiString("<B><font color='") + (exitGreen ? "green" : "red") + "'>" +
                                      text("exit_price") + "</font></B>");
    } else {
        replace("$$tp1$$", text("target_price1"));
        replace("$$tp2$$", targets >= 2 ? text("target_price2") : AnsiString("-"));
        replace("$$tp3$$", targets >= 3 ? text("target_price3") : AnsiString("-"));
        replace("$$exit_price$$", text("exit_price"));
        replace("$$sl$$", text("stop_loss_price"));
    }
    replace("$$expiry$$", FileDateText(field("expiry_date"), "dd/mm/yyyy hh:nn:ss"));
    replace("$$last_update$$", FileDateText(field("last_updated"), "dd/mm/yyyy hh:nn:ss"));
    // Back to CR LF, the line ending of every block in the chat pages.
    page = StringReplaceAll(page, "\n", "\r\n");
    // A room whose page cannot be opened stops the loop: later rooms get no card.
    for (int index = 0; index < topicEdit->Items()->Count(); ++index) {
        const AnsiString path = ChatPagePath(topicEdit->Items()->Strings(index));
        if (!AppendToFile(path, page, false)) {
            ShowMessage("Error opening: " + path);
            return;
        }
    }
    SnapshotChatBrowser();
    CppWebBrowser1->Refresh2(3);
    ProcessMessages();
    CppWebBrowser1->Refresh();
    ProcessMessages();
    chatTimer->SetEnabled(true);
}

// --- Automated strategies --------------------------------------------------------------------
namespace {

constexpr const char* kAutomatedLocation = "TMainForm::ProcessAutomatedStrategies";

void LogAutomated(int type, const AnsiString& description, std::uint8_t verbose)
{
    LogEvent(type, kAutomatedLocation, "", description, verbose);
}

// Why the data-feed file cannot be read ("does not exist", "cannot be read:
// " and the system's reason); empty when it can.
AnsiString FeedFileProblem(const AnsiString& path)
{
    // The file is opened and closed only to test it; errno is read right after fopen fails.
    if (!FileExists(path))
        return "does not exist";
    std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (file == nullptr)
        return AnsiString("cannot be read: ") + std::strerror(errno);
    std::fclose(file);
    return "";
}

bool DebugMode()
{
    return StrToInt(localDM->GetLocalResource("DebugMode")) != 0;
}

void LogDebug(int type, const AnsiString& description)
{
    if (DebugMode())
        LogAutomated(type, description, 1);
}

// Sets `sql` on the closed `query` with the named integers bound.
void BindIntegers(TQuery* query, const AnsiString& sql,
                  std::initializer_list<std::pair<const char*, std::int64_t>> params)
{
    query->Close();
    query->SQL()->SetText(sql);
    for (const auto& [name, value] : params)
        query->ParamByName(name)->SetAsLargeInt(value);
}

void RunBoundIntegers(TQuery* query, const AnsiString& sql,
                      std::initializer_list<std::pair<const char*, std::int64_t>> params)
{
    BindIntegers(query, sql, params);
    query->ExecSQL();
}

// The shortest text that reads back as the same double.
AnsiString PriceText(double value)
{
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back the same, always with '.':
    // 1.25 gives "1.25".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return AnsiString(buffer, result.ptr);
}

struct TDelay {
    AnsiString textA;
    AnsiString textB;
    bool live = false;
};

TDelay WorkOutDelay(const DataFeedRecord& record)
{
    const TDateTime now = Now();
    const TDateTime barTime = FileDateToDateTime(record.bar_id);
    // The delay in whole seconds from the bar's time to now, rounded; 120 or less counts as live,
    // so a bar 95 s old is live and one 121 s old is not.
    const auto delay = static_cast<int>(std::llround((now - barTime) * 86400.0));
    TDelay result;
    result.live = delay <= 120;
    const int live = result.live ? 1 : 0;
    const std::int32_t nowFileDate = DateTimeToFileDate(now);
    const AnsiString nowText = DateTimeToStr(now);
    result.textA = CFormat("CurrentTime(%ld = %s) - BarTime(%ld = %s) = %d seconds delayed.  Live Flag = %d",
                           static_cast<long>(nowFileDate), nowText.c_str(), static_cast<long>(record.bar_id),
                           DateTimeToStr(barTime).c_str(), delay, live);
    // The second text adds the raw MT4 value and its reading as Unix time.
    result.textB = CFormat(
        "CurrentTime(%ld = %s) - BarTime(MT4 %ld = C++ %ld = %s = MT4 = %s) = %d seconds delayed.  Live Flag = %d",
        static_cast<long>(nowFileDate), nowText.c_str(), static_cast<long>(record.mt4_bar_id),
        static_cast<long>(record.bar_id), DateTimeToStr(barTime).c_str(),
        DateTimeToStr(UnixTimeToDateTime(record.mt4_bar_id)).c_str(), delay, live);
    return result;
}

}  // namespace

void TMainForm::AutomatedStrategyTimer(TObject*)
{
    // Only an administrator processes feeds; for others each tick returns.
    if (userType != 1)
        return;
    // Stopped while the pass runs and started again after it, even when it threw.
    AutomatedStrategy->SetEnabled(false);
    try {
        ProcessAutomatedStrategies();
    } catch (const std::exception& error) {
        LogEvent(kEventError, "TMainForm::AutomatedStrategyTimer", "",
                 AnsiString("ProcessAutomatedStrategies(Assert): ") + error.what(), 1);
    }
    AutomatedStrategy->SetEnabled(true);
}

// Walks the local automated strategies once, each through ProcessAutomatedStrategy, and rebuilds
// the four pages when any of them acted on a record.
void TMainForm::ProcessAutomatedStrategies()
{
    try {
        automatedQuery->Close();
        automatedQuery->SQL()->SetText("select * from automated_strategy_tbl");
        automatedQuery->Open();
        automatedQuery->First();
    } catch (const std::exception&) {
        // A failing open leaves the pass with whatever the query holds.
    }
    bool processed = false;
    const bool none = !automatedQuery->Active() || automatedQuery->RecordCount() == 0;
    // A pass runs every second: the state is logged when it begins and
    // again only once a pass has found a strategy, so that it does not
    // drown the other entries (nor grow the local store) while it lasts.
    if (none && !noStrategiesLogged)
        LogAutomated(kEventError, "No strategies found - this implies that no strategies are currently enabled!", 1);
    noStrategiesLogged = none;
    if (!none) {
        // The first row is handled where First left the query; each later step moves Next before
        // it.
        for (bool first = true; !automatedQuery->Eof(); first = false) {
            if (!first) {
                automatedQuery->Next();
                if (automatedQuery->Eof())
                    break;
            }
            // The call comes first in the ||, so every row is processed even after one found a
            // trade.
            processed = ProcessAutomatedStrategy() || processed;
        }
    }
    if (processed) {
        LogDebug(kEventError, "Refresh Tickets");
        for (const char* page : {"completed", "cancelled", "live", "pending"})
            Rebuild(page);
    }
    LogDebug(kEventError, "Processing Complete");
}

// One strategy's pass: test the feed file, skip it when it has not changed since its last refresh,
// read its last record, compare its bar with the server's latest ticket time, hand every record
// from that bar on to the ticket routines, and store the newest bar locally and on the server.
bool TMainForm::ProcessAutomatedStrategy()
{
    const std::int64_t rowId = automatedQuery->FieldByName("automated_strategy_id")->AsInteger();
    const int strategyId = automatedQuery->FieldByName("strategy_id")->AsInteger();
    const AnsiString name = automatedQuery->FieldByName("name")->AsString();
    const AnsiString feedFile = automatedQuery->FieldByName("datafeed_file")->AsString();
    const std::int32_t lastRefresh = automatedQuery->FieldByName("datafeed_last_refresh")->AsInteger();

    LogDebug(kEventError, "Step 1");
    const AnsiString problem = FeedFileProblem(feedFile);
    if (!problem.empty()) {
        // Each unreadable file is logged once, until it can be read again, which is logged too.
        if (unreadableFeeds.insert(feedFile).second)
            LogAutomated(kEventError, "Data feed file [" + feedFile + "] of [" + name + "] " + problem, 0);
        return false;
    }
    if (unreadableFeeds.erase(feedFile) > 0)
        LogAutomated(kEventInformation, "Data feed file [" + feedFile + "] of [" + name + "] can be read again", 0);
    LogDebug(kEventError, "Step 2");
    const std::int32_t fileAge = FileAge(feedFile);
    LogDebug(kEventError, "Step 3");
    // FileAge and datafeed_last_refresh are both file dates; a file not changed since the last
    // refresh costs no read.
    if (lastRefresh >= fileAge) {
        LogDebug(kEventTrade, "Checking [" + name + "] - FileAge(" + IntToStr(fileAge) + ") <= ServerAge(" +
                                  IntToStr(lastRefresh) + ")");
        return false;
    }
    LogDebug(kEventError, "Step 4");
    // Stored before the read, so a file that then fails is not read again until it changes.
    RunBoundIntegers(miscQuery,
                     "update automated_strategy_tbl set datafeed_last_refresh=:age where "
                     "automated_strategy_id=:id",
                     {{"age", fileAge}, {"id", rowId}});
    LogAutomated(kEventTrade, "Identified new trade [" + name + "]", 1);

    DataFeedRecord record;
    std::vector<DataFeedBadLine> badLines;
    const int lastRead = ReadDataFeedFile(feedFile, -1, record, &badLines);
    // Bad lines are logged once per file, line number and text hash, so a line rewritten with
    // other text is logged again.
    for (const DataFeedBadLine& line : badLines)
        if (reportedFeedLines.emplace(feedFile, line.lineNumber, line.textHash).second)
            LogAutomated(
                kEventError,
                CFormat("Line %d of data feed file [%s] of [%s] has %d fields instead of 13 and is passed over",
                        line.lineNumber, feedFile, name, line.fields),
                0);
    if (lastRead != 0) {
        LogAutomated(kEventError, "Unable to obtain last record for [" + name + "] - File [" + feedFile + "]", 1);
        return false;
    }
    std::int32_t fileLastBar = record.bar_id;
    RunBoundIntegers(miscQuery,
                     "update automated_strategy_tbl set file_last_update=:bar where "
                     "automated_strategy_id=:id",
                     {{"bar", fileLastBar}, {"id", rowId}});

    serverDM->CheckConnection();
    TMyQuery* server = serverDM->miscQuery;
    server->Close();
    server->SQL()->SetText(CFormat("select last_update from ticket_tbl where strategy_id=%d order by last_update "
                                   "desc limit 1",
                                   strategyId));
    server->Open();
    // No ticket for the strategy gives 0, so no record counts as older than the server's.
    const std::int32_t serverLastBar =
        server->RecordCount() == 1 ? DateTextToFileDate(server->FieldByName("last_update")->AsString()) : 0;
    RunBoundIntegers(miscQuery,
                     "update automated_strategy_tbl set server_last_update=:bar where "
                     "automated_strategy_id=:id",
                     {{"bar", serverLastBar}, {"id", rowId}});
    // A feed whose newest bar is older than the server's latest ticket is discarded whole.
    if (fileLastBar < serverLastBar) {
        LogAutomated(kEventError,
                     "Trade Discarded [" + name + "] - " +
                         CFormat("LocalLastBarTime (%ld) > ServerLastBarTime (%ld) - old bar received (MT4 Bar ID = "
                                 "%ld)",
                                 static_cast<long>(fileLastBar), static_cast<long>(serverLastBar),
                                 static_cast<long>(record.mt4_bar_id)),
                     0);
        return false;
    }
    LogAutomated(kEventTrade,
                 "Processing new trade [" + name + "] - " +
                     CFormat("LocalLastBarTime (%ld) > ServerLastBarTime (%ld)", static_cast<long>(fileLastBar),
                             static_cast<long>(serverLastBar)),
                 0);

    bool processed = false;
    // Record numbers start at 0, which answers the initial record with bar id -1, under any server
    // bar of 0 or more and so skipped; the loop ends at the first number past the file's records.
    for (int number = 0; ReadDataFeedFile(feedFile, number, record) == 0; ++number) {
        if (record.bar_id < serverLastBar)
            continue;
        // A record at the server's own bar is new only when the server holds no ticket of the
        // strategy with its MT4 ticket id.
        if (record.bar_id == serverLastBar) {
            server->Close();
            server->SQL()->SetText(CFormat("select ticket_id from ticket_tbl where strategy_id=%ld and "
                                           "external_mt4_ticket_id=%ld",
                                           static_cast<long>(strategyId), static_cast<long>(record.mt4_ticket_id)));
            server->Open();
            if (server->RecordCount() > 0)
                continue;
        }
        processed = true;
        LogAutomated(kEventTrade,
                     "Active Trade Found [" + name + "] - " +
                         CFormat("Trade Bar ID [%ld], MT4 Bar ID [%ld], Ticket State [%d]",
                                 static_cast<long>(record.bar_id), static_cast<long>(record.mt4_bar_id), record.state),
                     0);
        // State 1 adds a ticket, 3 or 4 update one; any other state is only logged.
        if (record.state == 1)
            AddAutomatedTicket(strategyId, name, record);
        else if (record.state == 3 || record.state == 4)
            // The entry price searched for as the ticket routines wrote it.
            UpdateAutomatedTicket(strategyId, name, record, AddTicketForm->PriceDecimalsOf(record.currency));
    }

    // After the loop record holds the last record the reads reached; a file bar above it is logged
    // as an error and shown.
    if (fileLastBar > record.bar_id) {
        const AnsiString text = CFormat("ERROR: Processed strategy [%d ] - did not successfully process all bars in "
                                        "input file. file_last_bar_id = %ld, record.bar_id = %ld",
                                        strategyId, static_cast<long>(fileLastBar), static_cast<long>(record.bar_id));
        LogAutomated(kEventError, text, 0);
        ShowMessage(text);
    }
    if (record.bar_id > fileLastBar)
        fileLastBar = record.bar_id;

    serverDM->CheckConnection();
    server->Close();
    // The server's automated_signal_id takes the newest bar; Initialise copies it into
    // server_last_update at the next start.
    server->SQL()->SetText(CFormat("update strategy_tbl set automated_signal_id=%ld where strategy_id=%d",
                                   static_cast<long>(fileLastBar), strategyId));
    server->Execute();
    RunBoundIntegers(miscQuery,
                     "update automated_strategy_tbl set server_last_update=:bar where "
                     "automated_strategy_id=:id",
                     {{"bar", fileLastBar}, {"id", rowId}});
    LogAutomated(kEventTrade, "Successfully Processed Ticket [" + name + "] - Updating Server last update.", 0);
    return processed;
}

void TMainForm::AddAutomatedTicket(int strategyId, const AnsiString& name, const DataFeedRecord& record)
{
    // A record whose MT4 ticket id the strategy already has locally is discarded, so one feed line
    // adds one ticket.
    BindIntegers(miscQuery,
                 "select ticket_id, entry_date from ticket_tbl where external_mt4_ticket_id=:mt4 "
                 "and strategy_id=:strategy",
                 {{"mt4", record.mt4_ticket_id}, {"strategy", strategyId}});
    miscQuery->Open();
    if (miscQuery->RecordCount() > 0) {
        LogAutomated(
            kEventError,
            "New ticket - but has already been added: Discarding Ticket: " +
                CFormat("MT4 Ticket ID=%ld, StrategyID=%d", static_cast<long>(record.mt4_ticket_id), strategyId),
            0);
        return;
    }
    const TDelay delay = WorkOutDelay(record);
    LogAutomated(kEventTrade, "--> Adding Ticket [" + name + "] - " + delay.textA, 0);
    LogAutomated(kEventTrade, "--> Adding Ticket:" + delay.textB, 1);
    const TDateTime now = Now();
    const TDateTime barTime = FileDateToDateTime(record.bar_id);
    // The take-profit price is passed as each of the three targets, with 1 after the stop loss.
    const AnsiString target = PriceText(record.take_profit_price);
    (void)AddTicketForm->AddTicket(strategyId, name, barTime, record.currency, now, now, barTime, barTime, record.state,
                                   IntToStr(record.trade_type), PriceText(record.entry_price), target, target, target,
                                   PriceText(record.stop_loss_price), 1, record.ticket_id, record.mt4_ticket_id,
                                   record.mt4_bar_id, delay.live);
}

// Finds the stored ticket by strategy and MT4 ticket id, or else by the entry price as formatted
// to places decimals and the trade type's name, highest ticket id first.
void TMainForm::UpdateAutomatedTicket(int strategyId, const AnsiString& name, const DataFeedRecord& record, int places)
{
    const AnsiString entryPrice = FormatPriceValue(places, static_cast<float>(record.entry_price));
    const AnsiString tradeType = TradeTypeName(record.trade_type);
    LogAutomated(kEventTrade,
                 "Searching For Ticket [" + name + "] - " +
                     CFormat("External Ticket ID = %ld, Entry Price=%s, Trade Type=%s, Strategy ID=%d",
                             static_cast<long>(record.ticket_id), entryPrice.c_str(), tradeType.c_str(), strategyId),
                 0);
    BindIntegers(miscQuery,
                 "select ticket_id, entry_date from ticket_tbl where strategy_id=:strategy and "
                 "external_mt4_ticket_id=:mt4",
                 {{"strategy", strategyId}, {"mt4", record.mt4_ticket_id}});
    miscQuery->Open();
    if (miscQuery->RecordCount() == 0) {
        LogAutomated(kEventTrade,
                     "Record Not Found: Searching Again For Ticket [" + name + "] - " +
                         CFormat("Entry Price=%s, Trade Type=%s, Strategy ID=%d", entryPrice.c_str(), tradeType.c_str(),
                                 strategyId),
                     0);
        miscQuery->Close();
        miscQuery->SQL()->SetText("select ticket_id, entry_date from ticket_tbl where entry_price=:price and "
                                  "trade_type=:type and strategy_id=:strategy order by ticket_id desc");
        miscQuery->ParamByName("price")->SetAsString(entryPrice);
        miscQuery->ParamByName("type")->SetAsString(tradeType);
        miscQuery->ParamByName("strategy")->SetAsInteger(strategyId);
        miscQuery->Open();
    }
    std::int32_t ticketId = -1;
    std::int32_t entryDate = -1;
    if (miscQuery->RecordCount() > 0) {
        miscQuery->First();
        ticketId = miscQuery->FieldByName("ticket_id")->AsInteger();
        entryDate = miscQuery->FieldByName("entry_date")->AsInteger();
    }
    // -1 marks not found: no row, or a row whose entry date is -1.
    if (ticketId == -1 || entryDate == -1) {
        LogAutomated(kEventError, "Record Not Found: Discarding Ticket [" + name + "]", 0);
        return;
    }
    const TDelay delay = WorkOutDelay(record);
    LogAutomated(kEventTrade, "Updating Ticket [" + name + "] - " + delay.textA, 0);
    LogAutomated(kEventTrade, "--> Adding Ticket:" + delay.textB, 1);
    const TDateTime now = Now();
    const TDateTime barTime = FileDateToDateTime(record.bar_id);
    const TDateTime entryTime = FileDateToDateTime(entryDate);
    const AnsiString target = PriceText(record.take_profit_price);
    (void)AddTicketForm->UpdateTicket(ticketId, strategyId, barTime, record.currency, now, now, entryTime, entryTime,
                                      barTime, barTime, record.state, IntToStr(record.trade_type),
                                      PriceText(record.entry_price), PriceText(record.current_price), target, target,
                                      target, PriceText(record.stop_loss_price), 1, record.ticket_id,
                                      record.mt4_ticket_id, record.mt4_bar_id, delay.live);
}

// --- Log tab ---------------------------------------------------------------------------------
namespace {

// The tab's name of an event type.
const char* LogTypeName(int type)
{
    // Unknown types still get a name, so the calculated field is always filled.
    switch (type) {
    case kEventTrade: return "Trade";
    case kEventInformation: return "Information";
    case kEventWarning: return "Warning";
    case kEventError: return "ERROR";
    default: return "-- UNKNOWN --";
    }
}

// Each field is made for the data set's owner and attached to the data set; a size is set only
// when positive.
template <class T>
T* AddLogField(TDataSet* dataSet, const char* name, int size = 0, TFieldKind kind = fkData)
{
    auto* field = New<T>(dataSet->Owner());
    field->SetFieldName(name);
    if (size > 0)
        field->SetSize(size);
    field->SetFieldKind(kind);
    field->SetDataSet(dataSet);
    return field;
}

}  // namespace

void TMainForm::SetUpLogTab()
{
    logFilterPanel = FormComponent<TPanel>(this, "logFilterPanel", "MainFormSrc");
    eventCB = FormComponent<TsuiComboBox>(this, "eventCB", "MainFormSrc");
    logDurationCB = FormComponent<TsuiComboBox>(this, "logDurationCB", "MainFormSrc");
    verboseCB = FormComponent<TsuiCheckBox>(this, "verboseCB", "MainFormSrc");
    resetLogButton = FormComponent<TsuiButton>(this, "resetLogButton", "MainFormSrc");
    suiDBGrid1 = FormComponent<TsuiDBGrid>(this, "suiDBGrid1", "MainFormSrc");
    // The list's columns, in the grid's order; the table's verbose flag is
    // not among them.
    AddLogField<TIntegerField>(logQuery, "log_id");
    AddLogField<TIntegerField>(logQuery, "event_type");
    AddLogField<TMemoField>(logQuery, "description", 200);
    AddLogField<TDateTimeField>(logQuery, "creation_date");
    AddLogField<TStringField>(logQuery, "calc_type", 64, fkCalculated);
    AddLogField<TStringField>(logQuery, "calc_description", 5000, fkCalculated);
    AddLogField<TStringField>(logQuery, "location", 255);
    // The handler fills the two calculated fields for each row as it is read.
    logQuery->OnCalcFields = TDataSetNotifyEvent::Bind<&TMainForm::logQueryCalcFields>(this);
    // The list's first statement shows every entry; RefreshLog narrows it later.
    logQuery->SQL()->SetText("select * from log_tbl order by log_id");
    logDataSource = New<TDataSource>(this);
    logDataSource->SetName("logDataSource");
    logDataSource->SetDataSet(logQuery);
    suiDBGrid1->SetDataSource(logDataSource);
}

void TMainForm::logQueryCalcFields(TDataSet* dataSet)
{
    dataSet->FieldByName("calc_type")->SetAsString(LogTypeName(dataSet->FieldByName("event_type")->AsInteger()));
    dataSet->FieldByName("calc_description")->SetAsString(dataSet->FieldByName("description")->AsString());
}

void TMainForm::RefreshLog()
{
    AnsiString text = "select * from log_tbl where log_id != -1 ";
    // The type box's index is the event type's number, index 0 meaning every type; unchecked
    // verbose keeps only entries of verbose 0.
    if (eventCB->ItemIndex() != 0)
        text += " AND event_type=" + IntToStr(eventCB->ItemIndex());
    if (!verboseCB->Checked())
        text += " AND verbose = 0 ";
    text += " ORDER BY log_id";
    // Registered again so new log entries refresh this list.
    if (localDM != nullptr)
        localDM->MainLogQuery = logQuery;
    logQuery->Close();
    logQuery->SQL()->SetText(text);
    logQuery->Open();
}

void TMainForm::logTBClick(TObject*)
{
    RefreshLog();
}

void TMainForm::eventCBChange(TObject*)
{
    RefreshLog();
}

void TMainForm::logDurationCBChange(TObject*)
{
    RefreshLog();
}

void TMainForm::verboseCBClick(TObject*)
{
    RefreshLog();
}

void TMainForm::resetLogButtonClick(TObject*)
{
    // Every entry is deleted without a question, then the list reopens empty.
    logQuery->Close();
    logQuery->SQL()->SetText("delete from log_tbl");
    logQuery->ExecSQL();
    RefreshLog();
}

void TMainForm::suiDBGrid1DblClick(TObject*)
{
    // With no current row there is nothing to find: the viewer says so.
    const std::int64_t id =
        logQuery->Active() && !logQuery->IsEmpty() ? logQuery->FieldByName("log_id")->AsLargeInt() : -1;
    ViewLogForm->ShowLogRecord(id);
}
