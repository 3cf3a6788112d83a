// The main window: construction, access rights, the first showing (login)
// and the command host; members online and strategies; the refresh cycle
// and exit; the chat room and its view; the tabs' selectors; tray, status
// bar and menu commands.
#include "app/MainFormSrc.h"

#include "app/Deployment.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "forms/AboutForm.h"
#include "forms/BroadcastEmailForm.h"
#include "forms/ContactForm.h"
#include "forms/CurrencyAdminForm.h"
#include "forms/FormSupport.h"
#include "forms/RulesForm.h"
#include "forms/SignalAdminForm.h"
#include "forms/StatusForm.h"
#include "forms/StrategyAdminForm.h"
#include "forms/SystemSettingsForm.h"
#include "forms/UserAdminForm.h"
#include "forms/UserPreferencesForm.h"
#include "forms/VersionManagerForm.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

TMainForm* MainForm = nullptr;

// Generated from the program's form files at build time (app/CMakeLists.txt).
void RegisterMainFormFiles();
void UnRegisterMainFormFiles();

namespace {

int& InitCount()
{
    static int count = 0;
    return count;
}

// Runs `sql` on `query` with the named texts bound, as the received texts.
void RunBound(TQuery* query, const AnsiString& sql, std::initializer_list<std::pair<const char*, AnsiString>> params)
{
    query->Close();
    query->SQL()->SetText(sql);
    for (const auto& [name, value] : params)
        query->ParamByName(name)->SetAsString(value);
    query->ExecSQL();
}

void AddStatusLine(const AnsiString& text)
{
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
    auto* query = New<TQuery>(owner);
    query->SetName(name);
    query->SetDatabaseName("local_db");
    return query;
}

}  // namespace

void MainFormsInit()
{
    if (InitCount()++ > 0)
        return;
    RegisterMainFormFiles();
    RegisterClasses({TTrayIcon::StaticClass(), TImageList::StaticClass()});
}

void MainFormsShutdown()
{
    if (InitCount() == 0 || --InitCount() > 0)
        return;
    UnRegisterClasses({TTrayIcon::StaticClass(), TImageList::StaticClass()});
    UnRegisterMainFormFiles();
}

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    const auto item = [this](const char* name) { return FormComponent<TMenuItem>(this, name, "MainFormSrc"); };
    const auto sheet = [this](const char* name) { return FormComponent<TTabSheet>(this, name, "MainFormSrc"); };
    const auto label = [this](const char* name) { return FormComponent<TLabel>(this, name, "MainFormSrc"); };
    const auto panel = [this](const char* name) { return FormComponent<TPanel>(this, name, "MainFormSrc"); };
    const auto timer = [this](const char* name) { return FormComponent<TTimer>(this, name, "MainFormSrc"); };
    const auto browser = [this](const char* name) { return FormComponent<TCppWebBrowser>(this, name, "MainFormSrc"); };
    const auto button = [this](const char* name) { return FormComponent<TsuiButton>(this, name, "MainFormSrc"); };
    suiFileTheme1 = FormComponent<TsuiFileTheme>(this, "suiFileTheme1", "MainFormSrc");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "MainFormSrc");
    suiMainMenu1 = FormComponent<TMainMenu>(this, "suiMainMenu1", "MainFormSrc");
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
    PagesControl = FormComponent<TPageControl>(this, "PagesControl", "MainFormSrc");
    discussionTB = sheet("discussionTB");
    pendingTB = sheet("pendingTB");
    liveTB = sheet("liveTB");
    completedTB = sheet("completedTB");
    deletedTB = sheet("deletedTB");
    performanceTB = sheet("performanceTB");
    chartsTB = sheet("chartsTB");
    logTB = sheet("logTB");
    CppWebBrowser1 = browser("CppWebBrowser1");
    topicEdit = FormComponent<TComboBox>(this, "topicEdit", "MainFormSrc");
    msgEdit = FormComponent<TMemo>(this, "msgEdit", "MainFormSrc");
    SendButton = button("SendButton");
    ticketButton = button("ticketButton");
    broadcastButton = button("broadcastButton");
    flickerPanel = FormComponent<TImage>(this, "flickerPanel", "MainFormSrc");
    membersPanel = FormComponent<TsuiPanel>(this, "membersPanel", "MainFormSrc");
    membersDBGrid = FormComponent<TDBGrid>(this, "membersDBGrid", "MainFormSrc");
    disconnectLabel = label("disconnectLabel");
    disconnectCount = label("disconnectCount");
    pingLabel = label("pingLabel");
    countLabel = label("countLabel");
    TradingEnabledPanel = panel("TradingEnabledPanel");
    TradingDisabledPanel = panel("TradingDisabledPanel");
    webPanel = panel("webPanel");
    CppWebBrowser2 = browser("CppWebBrowser2");
    chartBrowser = browser("chartBrowser");
    const auto combo = [this](const char* name) { return FormComponent<TComboBox>(this, name, "MainFormSrc"); };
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
    liveDateCB = combo("liveDateCB");
    dateCB = combo("dateCB");
    TrayIcon1 = FormComponent<TTrayIcon>(this, "TrayIcon1", "MainFormSrc");
    PopupMenu1 = FormComponent<TPopupMenu>(this, "PopupMenu1", "MainFormSrc");
    Restore1 = item("Restore1");
    ImageList2 = FormComponent<TImageList>(this, "ImageList2", "MainFormSrc");
    StatusBar = FormComponent<TStatusBar>(this, "StatusBar", "MainFormSrc");
    MessageTimer = timer("MessageTimer");
    chatTimer = timer("chatTimer");
    disconnectTimer = timer("disconnectTimer");
    trayTimer = timer("trayTimer");
    AutomatedStrategy = timer("AutomatedStrategy");
    ExitTimer = timer("ExitTimer");
    miscQuery = NewLocalQuery(this, "miscQuery");
    pendingQuery = NewLocalQuery(this, "pendingQuery");
    liveQuery = NewLocalQuery(this, "liveQuery");
    completedQuery = NewLocalQuery(this, "completedQuery");
    deletedQuery = NewLocalQuery(this, "deletedQuery");
    automatedQuery = NewLocalQuery(this, "automatedQuery");
    logQuery = NewLocalQuery(this, "logQuery");

    // The program folder is written through the global, which already
    // holds this window.
    MainForm->programFolder = ProgramFolder();
    // The folder ends with a separator already; the doubled one is harmless.
    suiFileTheme1->SetThemeFile(MainForm->programFolder + "\\" + "brantor.sui");
    suiThemeManager1->UpdateTheme();
    userType = 0;
    ConfigureAccessRights(userType);
    TrayIcon1->SetMinimizeToTray(true);
    TrayIcon1->SetVisible(true);
    TlocalDM::RestructureDatabaseCheck = [] { MainForm->RestructureDatabaseCheck(); };
}

TMainForm::~TMainForm()
{
    TlocalDM::RestructureDatabaseCheck = nullptr;
    TSystemSettingsForm::ShowTradingStatus = nullptr;
    if (serverDM != nullptr && serverDM->Host == this)
        serverDM->Host = nullptr;
}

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
    p.Method<&TMainForm::msgEditKeyUp>("msgEditKeyUp");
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
    p.Method<&TMainForm::trayTimerTimer>("trayTimerTimer");
    p.Method<&TMainForm::TrayIcon1Minimize>("TrayIcon1Minimize");
    p.Method<&TMainForm::TrayIcon1Restore>("TrayIcon1Restore");
    p.Method<&TMainForm::FormResize>("FormResize");
    p.Method<&TMainForm::Restore1Click>("Restore1Click");
    p.Method<&TMainForm::MenuItem2Click>("MenuItem2Click");
    p.Method<&TMainForm::ExitTimerTimer>("ExitTimerTimer");
    p.Method<&TMainForm::webPanelResize>("webPanelResize");
    p.Method<&TMainForm::RefreshMT4EA1Click>("RefreshMT4EA1Click");
}

void TMainForm::ConfigureAccessRights(int type)
{
    const bool administrator = type == 1;
    for (TMenuItem* menuItem :
         {SignalManager1, UserManager1, SystemSettings1, CurrencyManager1, N1, N3, VersionManager1, StrategyManager1})
        menuItem->SetVisible(administrator);
    logTB->SetTabVisible(administrator);
    for (TMenuItem* menuItem : {DeleteAllLocalTickets1, BroadcastEmail1, RefreshMT4EA1})
        menuItem->SetVisible(administrator);
    if (!administrator)
        return;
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
    }
    disconnectLabel->SetVisible(true);
    disconnectCount->SetVisible(true);
}

void TMainForm::RestructureDatabaseCheck()
{
    localDM->UpgradeSchema(miscQuery);
}

void TMainForm::WaitFor(const bool& flag)
{
    for (int count = 0; !flag; ++count) {
        CurrentClock().Sleep(250);
        ProcessMessages();
        if (count == 40)
            break;
    }
}

void TMainForm::Initialise()
{
    initialising = true;
    StatusForm->Start("System Initialisation...", true);
    StatusForm->AddLine("Performing restructure database check...");
    StatusForm->Step(20);
    RestructureDatabaseCheck();
    SetCaption(CFormat("%s (Version %d.%d)", "Kestrune Forex Traders Desktop", kMajorVersion, kMinorVersion));
    disconnectLabel->SetVisible(false);
    disconnectCount->SetVisible(false);
    StatusForm->AddLine("Configuring environment (access rights) for user.");
    StatusForm->Step(20);
    ConfigureAccessRights(userType);
    if (mgEnabled == 1) {
        StatusForm->AddLine("Requesting list of users logged in from server.");
        StatusForm->Step(20);
        RequestUsersLoggedIn();
        WaitFor(usersListed);
        StatusForm->AddLine("Requesting list of trade tickets from server.");
        StatusForm->Step(10);
        CreateChatPages();
        StatusForm->AddLine("Downloading Ticket Data...");
        miscQuery->Close();
        miscQuery->SQL()->SetText("delete from ticket_tbl where state='LIVE' or state='PENDING'");
        miscQuery->ExecSQL();
        RequestAllTickets(1);
        WaitFor(ticketsListed);
    }
    SystemSettingsForm->RequestSystemSettings();
    ProcessMessages();
    if (mgEnabled == 1) {
        StatusForm->AddLine("Requesting list of trading strategies from server.");
        StatusForm->Step(20);
        RequestStrategyList();
        WaitFor(strategiesListed);
    }
    PagesControl->SetActivePageIndex(0);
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
    if (chartsTB->TabVisible()) {
        CppWebBrowser2->Navigate(programFolder + "resources\\banner.html");
        CppWebBrowser2->SetLeft((webPanel->Width() - CppWebBrowser2->Width()) / 2);
        chartBrowser->Navigate(LiveChartUrl(programFolder));
    }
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
    AutomatedStrategy->SetEnabled(true);
    logQuery->SQL()->SetText("select * from log_tbl");
    logQuery->Open();
    windowShown = true;
    StatusForm->AddLine("Configuration completed.");
    StatusForm->Step(10);
    if (mgEnabled == 1) {
        StatusForm->Step(100);
        MessageTimerTimer(this);
        initialising = false;
    } else if (mt4Enabled == 1) {
        StatusForm->Step(30);
        UserPreferencesForm->ShowModal();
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
    if (mode != 1)
        return;
    const AnsiString last = localDM->GetLocalResource("ticket_last_refresh_date");
    AnsiString duration = "24";
    if (last == "NULL") {
        localDM->miscQuery->Close();
        localDM->miscQuery->SQL()->SetText("delete from ticket_tbl");
        localDM->miscQuery->ExecSQL();
        for (const char* page : {"pending", "live", "cancelled", "completed"})
            Rebuild(page);
    } else {
        const int days = static_cast<int>(Now() - FileDateToDateTime(static_cast<int>(ParseLong(last))));
        duration = IntToStr(std::max(days, 0) / 28 + 1);
    }
    localDM->SetLocalResource("ticket_last_refresh_date", IntToStr(DateTimeToFileDate(Now())));
    serverDM->PostCommand(serverDM->Endpoint, "username=" + username + "&session_id=" + sessionId +
                                                  "&command=LIST-ALL-TICKETS&duration=" + duration);
}

void TMainForm::CommandListAllTickets(const AnsiString&, const AnsiString& value)
{
    AnsiString result;
    if (GetParameter(value, "result", result) == 0 && result == "1")
        ticketsListed = true;
}

void TMainForm::RegisterCommandHandlers()
{
    if (handlersRegistered_ || serverDM == nullptr)
        return;
    handlersRegistered_ = true;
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
    serverDM->ReplyHandlers["GET-USER-PREFERENCES"] = [this](const AnsiString& command, const AnsiString& value) {
        CommandGetUserPreferences(command, value);
    };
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
    serverDM->NoticeHandlers["LOGIN"] = own(&TMainForm::CommandLogin);
    serverDM->NoticeHandlers["LOGOUT"] = own(&TMainForm::CommandLogout);
    serverDM->NoticeHandlers["CHAT-MESSAGE"] = own(&TMainForm::CommandChatMessage);
}

void TMainForm::CommandGetUserPreferences(const AnsiString&, const AnsiString& value)
{
    AnsiString text;
    if (GetParameter(value, "result", text) != 0) {
        ShowMessage("user preferences result error: " + value);
        return;
    }
    static const std::pair<const char*, const char*> kPreferences[] = {
        {"EmailAlerts", "1"},     {"PlayTicketSound", "1"},       {"PlayChatSound", "1"}, {"PlayLoginSound", "0"},
        {"BringToFront", "1"},    {"MinimisedWarningSound", "1"}, {"MT4Granted", "0"},    {"MT4Enabled", "0"},
        {"LocalCurrency", "GBP"}, {"BrokerLotSize", "2"},
    };
    for (const auto& [name, fallback] : kPreferences) {
        AnsiString setting;
        if (GetParameter(value, name, setting) != 0)
            setting = fallback;
        localDM->SetLocalResource(name, setting);
        if (AnsiString(name) == "MT4Granted")
            mt4Enabled = StrToIntDef(setting, 0);
    }
}

void TMainForm::FormShow(TObject*)
{
    RegisterCommandHandlers();
    PagesControl->Font()->SetColor(clInfoBk);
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
    UserPreferencesForm->ShowModal();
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

void TMainForm::disconnectTimerTimer(TObject*) {}

void TMainForm::ProcessMessages()
{
    Application->ProcessMessages();
}

void TMainForm::SetPingText(const AnsiString& text)
{
    pingLabel->SetCaption(text);
}

void TMainForm::StopMessageTimer()
{
    MessageTimer->SetEnabled(false);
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
    FillStrategyComboBoxes();
}

void TMainForm::FillStrategyComboBoxes()
{
    miscQuery->Close();
    if (pendingStrategyTypeCB->ItemIndex() == 0)
        miscQuery->SQL()->SetText("select * from strategy_tbl where beta_flag = 0 order by name");
    else
        miscQuery->SQL()->SetText("select * from strategy_tbl where beta_flag = 1 order by name");
    miscQuery->Open();
    const std::initializer_list<TComboBox*> boxes = {pendingStrategyCB,   liveStrategyCB,    completedStrategyCB,
                                                     cancelledStrategyCB, resultsStrategyCB, equityStrategyCB,
                                                     drawdownStrategyCB};
    for (TComboBox* box : boxes) {
        box->Items()->Clear();
        box->Items()->AddObject("All Strategies", nullptr);
        box->SetItemIndex(0);
    }
    for (miscQuery->First(); !miscQuery->Eof(); miscQuery->Next()) {
        const AnsiString name = miscQuery->FieldByName("name")->AsString();
        // The object carries the beta flag as a number, never as an address.
        auto* flag =
            reinterpret_cast<TObject*>(static_cast<std::intptr_t>(miscQuery->FieldByName("beta_flag")->AsInteger()));
        for (TComboBox* box : boxes)
            box->Items()->AddObject(name, flag);
    }
    miscQuery->Close();
    for (const char* page : {"completed", "cancelled", "live", "pending", "equity"})
        Rebuild(page);
    if (!strategiesListed)
        AddStatusLine("--> Succesfully Added All Strategies.");
    strategiesListed = true;
}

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
    if (GetParameter(value, "result", text) != 0 || GetParameter(value, "data", text) != 0)
        ShowMessage("login result not provided: " + value);
}

void TMainForm::CommandLogin(const AnsiString&, const AnsiString& value)
{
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
    if (user == username)
        return;
    try {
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
    MessageTimer->SetEnabled(false);
    serverDM->keepAliveTimer->SetEnabled(false);
    try {
        serverDM->PostCommand(serverDM->Endpoint, "command=refresh&username=" + username + "&session_id=" + sessionId);
        MessageTimer->SetEnabled(true);
        serverDM->keepAliveTimer->SetEnabled(true);
        ProcessMessages();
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
    serverDM->PostCommand(serverDM->Endpoint, "command=logout&username=" + username + "&session_id=" + sessionId);
}

void TMainForm::Exit1Click(TObject*)
{
    for (TTimer* timer : {trayTimer, chatTimer, disconnectTimer, MessageTimer})
        timer->SetEnabled(false);
    if (loggedIn) {
        // Cleared first, so a close during the post logs out no second time.
        loggedIn = false;
        PostLogout();
    }
    loggedIn = false;
    ProcessMessages();
    CurrentClock().Sleep(500);
    Application->Terminate();
}

void TMainForm::FormClose(TObject*, TCloseAction&)
{
    if (loggedIn) {
        loggedIn = false;
        PostLogout();
    }
    Application->Terminate();
}

// --- Chat room -----------------------------------------------------------------------------------

namespace {

const char* const kChatColours[16] = {"#000033", "#660099", "#003333", "#660033", "#990000", "#00CC00",
                                      "#33CC99", "#CC3366", "#333300", "#663366", "#3399CC", "#003333",
                                      "#0000FF", "#FF6600", "#3366CC", "#9966CC"};

// Text made safe for a page: & < > " ' as entities.
AnsiString EscapeHtml(std::string_view text)
{
    AnsiString escaped;
    escaped.reserve(text.size());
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

// The wire form of a chat message: line breaks as <BR>, backslashes
// doubled, colons as "%&".
AnsiString EncodeChatMessage(const AnsiString& text)
{
    AnsiString encoded = StringReplace(text, "\r\n", "<BR>", rfReplaceAll);
    encoded = StringReplace(encoded, "\\n", "<BR>", rfReplaceAll);
    encoded = StringReplace(encoded, "\\", "\\\\", rfReplaceAll);
    return StringReplace(encoded, ":", "%&", rfReplaceAll);
}

// Appends the pieces, each ending with CR LF.
void Lines(AnsiString& page, std::initializer_list<AnsiString> pieces)
{
    for (const AnsiString& piece : pieces) {
        page += piece;
        page += "\r\n";
    }
}

// Appends `text` to the file; false when it cannot be opened.
bool AppendToFile(const AnsiString& path, const AnsiString& text, bool truncate)
{
    std::FILE* file = std::fopen(NativePath(path).c_str(), truncate ? "wb" : "ab");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

AnsiString TMainForm::ChatPagePath(const AnsiString& room) const
{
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

void TMainForm::msgEditKeyUp(TObject*, WORD& key, TShiftState shift)
{
    if (key == 13 && !shift.Contains(ssCtrl))
        SendChatMessage(false);
}

void TMainForm::SendChatMessage(bool broadcast)
{
    const AnsiString text = msgEdit->Text();
    if (text.empty() || text == "\r\n") {
        msgEdit->Clear();
        return;
    }
    if (text.size() > 1000) {
        ShowMessage("Chat message length is too long - please shorten the length of your message.");
        return;
    }
    const AnsiString encoded = EncodeChatMessage(text);
    const AnsiString time = TimeToStr(Now());
    const auto send = [&](const AnsiString& room) {
        serverDM->PostCommand(serverDM->Endpoint, "username=" + username + "&session_id=" + sessionId + "&message=" +
                                                      encoded + "&room=" + room + "&command=send-message");
        AddChatLine(username, time, text, room);
    };
    if (broadcast) {
        for (int index = 0; index < topicEdit->Items()->Count(); ++index)
            send(topicEdit->Items()->Strings(index));
    } else {
        send(topicEdit->Text());
    }
    msgEdit->Clear();
    if (PagesControl->ActivePageIndex() == 0 && msgEdit->CanFocus())
        msgEdit->SetFocus();
}

void TMainForm::CommandSendMessage(const AnsiString&, const AnsiString& value)
{
    AnsiString result;
    if (GetParameter(value, "result", result) != 0) {
        ShowMessage("send message result not provided [" + value + "]");
        return;
    }
    if (result != "0")
        ShowMessage("SendMessage Failed [ " + result + "]");
}

void TMainForm::CommandChatMessage(const AnsiString&, const AnsiString& value)
{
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
    if (texts[2] != username)
        AddChatLine(texts[2], texts[3], texts[1], texts[4]);
}

void TMainForm::CreateChatPages()
{
    const int rooms = std::min(topicEdit->Items()->Count(), static_cast<int>(roomLineCount.size()));
    for (int index = 0; index < rooms; ++index) {
        const AnsiString path = ChatPagePath(topicEdit->Items()->Strings(index));
        AnsiString head;
        Lines(head,
              {"<html>", "<head>", "<STYLE>",
               "td.back_body { background-image:url(file://" + programFolder + "\\resources\\title-body.jpg); }",
               "td.back_body2 { background-image:url(file://" + programFolder + "\\resources\\title-body2.jpg); }",
               "td.back_line { background-image:url(file://" + programFolder + "\\resources\\title-line.jpg); }",
               "td.back_line2 { background-image:url(file://" + programFolder + "\\resources\\title-line2.jpg); }",
               "td.member {font-size: 10px; font-family='Verdana'}", "</STYLE>", "</head>", "<body bgcolor='white'>"});
        if (!AppendToFile(path, head, true)) {
            ShowMessage("Error opening: " + path);
            return;
        }
    }
    chatPagePath = AnsiToWide(ChatPagePath(topicEdit->Text()));
    CppWebBrowser1->Navigate(chatPagePath);
    ProcessMessages();
    roomLineCount.fill(0);
    roomLastSender.fill(AnsiString());
}

void TMainForm::AddChatLine(const AnsiString& sender, const AnsiString& time, const AnsiString& message,
                            const AnsiString& room)
{
    const int index = topicEdit->Items()->IndexOf(room);
    if (index < 0 || index >= static_cast<int>(roomLineCount.size())) {
        LogEvent(2, "TMainForm::AddChatLine", IntToStr(__LINE__), "chat line for an unknown room ignored: " + room, 0);
        return;
    }
    const AnsiString path = ChatPagePath(room);
    if (!AppendToFile(path, "", false)) {
        ShowMessage("Error opening: " + path);
        return;
    }
    if (sender != roomLastSender[index])
        roomLineCount[index] += 1;
    if (sender != username && sender != "system" && StrToIntDef(localDM->GetLocalResource("PlayChatSound"), 0) != 0)
        PlayWaveFile(programFolder + "\\sounds\\alert.wav");
    const AnsiString variant = roomLineCount[index] % 2 != 0 ? "" : "2";
    AnsiString type;
    AnsiString colour;
    GetChatUserStyle(sender, type, colour);
    const AnsiString who = EscapeHtml(sender);
    const AnsiString when = EscapeHtml(time);
    const AnsiString what =
        StringReplace(EscapeHtml(StringReplace(message, "%&", ":", rfReplaceAll)), "&lt;BR&gt;", "<BR>", rfReplaceAll);
    const AnsiString table = "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>";
    const AnsiString timeCell = "<TD class='back_body" + variant +
                                "' width=65 align=center><font style=\"font-size: 10px; font-family='Verdana'\">" +
                                when + "<font></TD>";
    const AnsiString left =
        "<TD width=7><IMG src='file://" + programFolder + "\\resources\\title-left" + variant + ".jpg'></TD>";
    const AnsiString right =
        "<TD width=7><IMG src='file://" + programFolder + "\\resources\\title-right" + variant + ".jpg'></TD>";
    AnsiString block;
    if (sender == "system") {
        Lines(block, {table,
                      "\t <TR><TD class='member'><TABLE border=0 align=center width=100%><TR><TD class='member'><I>"
                      "<font color=blue>" +
                          what + "</font></I></TD></TR></TABLE></TD></TR>",
                      "</TABLE>", table, "<TR>", "<TD class='back_line" + variant + "' width=10000></TD>",
                      "<TD width=0></TD>", timeCell, "<TD width=0></TD>", "</TR>", "</TABLE>"});
    } else if (sender != roomLastSender[index]) {
        const AnsiString says = type == "0" ? "</B> says:</font></TD>"
                                            : "</B> says: (<I><font color='red'>Administrator</font></I>)</font></TD>";
        Lines(block, {table, "<TR>"});
        block += left;
        block += "<TD class='back_body" + variant + "' width='100%'>";
        Lines(block, {"\t<TABLE border=0 cellpadding=0 cellspacing=0 width=100%>", "\t<TR>",
                      "\t\t<TD class='member' align=left width=50%><font color='" + colour + "'><B>" + who + says,
                      "\t\t<TD class='member' align=right width=50%>" + when + "</TD>", "\t</TR>", "\t</TABLE>",
                      "</TD>", right, "</TR>", "<TR>",
                      "\t<TD class='member' colspan=2><TABLE border=0 align=center width=100%><TR><TD "
                      "class='member'>" +
                          what + "</TD></TR></TABLE></TD>",
                      "    <TD>&nbsp</TD>", "</TR>", "</TABLE>", "<BR>"});
    } else {
        Lines(block, {table, "<TR>", "<TD class='back_line" + variant + "' width=10000></TD>", left, timeCell, right,
                      "</TR>", "</TABLE>", table,
                      "\t <TR><TD class='member'><TABLE border=0 align=center width=100%><TR><TD class='member'>" +
                          what + "</TD></TR></TABLE></TD></TR>",
                      "</TABLE>"});
    }
    if (!AppendToFile(path, block, false)) {
        ShowMessage("Error opening: " + path);
        return;
    }
    SnapshotChatBrowser();
    ProcessMessages();
    CppWebBrowser1->Refresh2(3);
    ProcessMessages();
    chatTimer->SetEnabled(true);
    roomLastSender[index] = sender;
    if (PagesControl->ActivePageIndex() == 0 && msgEdit->CanFocus())
        msgEdit->SetFocus();
}

void TMainForm::GetChatUserStyle(const AnsiString& sender, AnsiString& type, AnsiString& colour)
{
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
        if (remainder >= 0)
            colour = kChatColours[remainder];
    }
    query->Close();
}

void TMainForm::SnapshotChatBrowser()
{
    TBitmap image;
    image.SetSize(CppWebBrowser1->ClientWidth(), CppWebBrowser1->ClientHeight());
    // The browser's place on the window: its own, its sheet's and the page
    // control's offsets.
    const int x = CppWebBrowser1->Left() + PagesControl->Left() + discussionTB->Left();
    const int y = CppWebBrowser1->Top() + PagesControl->Top() + discussionTB->Top();
    HDC windowDc = GetDC(Handle());
    BitBlt(image.Canvas()->Handle(), 0, 0, image.Width(), image.Height(), windowDc, x, y, SRCCOPY);
    ReleaseDC(Handle(), windowDc);
    flickerPanel->Picture()->SetBitmap(&image);
    flickerPanel->SetVisible(true);
}

void TMainForm::HideFlickerPanel()
{
    flickerPanel->SetVisible(false);
}

// --- Chat view and trading status ---------------------------------------------------------------

void TMainForm::chatTimerTimer(TObject*)
{
    if (!loggedIn)
        return;
    try {
        THtmlElement* body = CppWebBrowser1->Document()->Body();
        body->SetScrollTop(body->ScrollHeight() + 1000000000);
    } catch (...) {
        // No page yet: nothing to scroll.
    }
    chatTimer->SetEnabled(false);
    ProcessMessages();
    if (PagesControl->ActivePageIndex() == 0 && msgEdit->Enabled()) {
        if (TWinControl* parent = msgEdit->Parent(); parent != nullptr && parent->CanFocus())
            parent->SetFocus();
        if (msgEdit->CanFocus())
            msgEdit->SetFocus();
    }
    HideFlickerPanel();
}

void TMainForm::topicEditChange(TObject*)
{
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
    const bool suspended = localDM->GetLocalResource("trading_status") == "0";
    TradingDisabledPanel->SetVisible(suspended);
    TradingEnabledPanel->SetVisible(!suspended);
    if (initialising)
        AddChatLine("system", "", localDM->GetLocalResource("greeting_message"), "Trading Signals");
}

// --- Tabs and order selectors -------------------------------------------------------------------

void TMainForm::Rebuild(const char* what)
{
    if (RebuildHook)
        RebuildHook(what);
}

void TMainForm::PagesControlChange(TObject*)
{
    if (logQuery->Active()) {
        logQuery->Close();
        logQuery->Open();
    }
    const AnsiString caption = PagesControl->ActivePage() != nullptr ? PagesControl->ActivePage()->Caption() : "";
    if (caption == "Pending Orders") {
        pendingQuery->SQL()->SetText("select * from ticket_tbl where state=\"PENDING\"");
        pendingQuery->Open();
        pendingQuery->Refresh();
    } else if (caption == "Live Orders") {
        liveQuery->SQL()->SetText("select * from ticket_tbl where state=\"LIVE\"");
        liveQuery->Open();
        liveQuery->Refresh();
    } else if (caption == "Performance") {
        Rebuild("performance");
    }
}

void TMainForm::liveDateCBChange(TObject*)
{
    Rebuild("completed");
}

void TMainForm::dateCBChange(TObject*)
{
    Rebuild("cancelled");
}

void TMainForm::StrategyCBChanged(TComboBox* changed)
{
    if (strategySyncGuard == 1)
        return;
    strategySyncGuard = 1;
    for (TComboBox* box : {pendingStrategyCB, liveStrategyCB, completedStrategyCB, cancelledStrategyCB})
        if (box != changed)
            box->SetItemIndex(changed->ItemIndex());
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

void TMainForm::StrategyTypeCBChanged(TComboBox* changed, std::initializer_list<TComboBox*> into)
{
    for (TComboBox* box : into)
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
    TrayIcon1->SetIconIndex((TrayIcon1->IconIndex() + 1) % 2);
    if (trayTickCount++ == 40) {
        PlayWaveFile(programFolder + "\\sounds\\warning.wav");
        trayTickCount = 0;
    }
}

void TMainForm::TrayIcon1Minimize(TObject*)
{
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
    if (loggedIn)
        serverDM->PostCommand(serverDM->Endpoint,
                              "command=mt4-refresh&username=" + username + "&session_id=" + sessionId);
}

void TMainForm::CommandPing(const AnsiString&, const AnsiString&)
{
    connected = true;
    statusText = " Last Update " + AnsiString(FormatDateTime("hh:nn:ss", Now()));
    lastPingTime = Now();
    StatusBar->Panels()->Items(1)->SetText(statusText);
    disconnectTimer->SetEnabled(false);
    disconnectTimer->SetEnabled(true);
    StatusBar->Refresh();
}
