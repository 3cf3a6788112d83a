// The main window: construction, access rights, the first showing (login)
// and the command host.
#include "app/MainFormSrc.h"

#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "forms/AboutForm.h"
#include "forms/ContactForm.h"
#include "forms/FormSupport.h"
#include "forms/RulesForm.h"
#include "forms/UserAdminForm.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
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
#include "skin/SUIButton.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"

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
    if (serverDM != nullptr && serverDM->Host == this)
        serverDM->Host = nullptr;
}

void TMainForm::Publish(TPublisher<TMainForm>& p)
{
    p.Method<&TMainForm::FormShow>("FormShow");
    p.Method<&TMainForm::UserManager1Click>("UserManager1Click");
    p.Method<&TMainForm::Rules1Click>("Rules1Click");
    p.Method<&TMainForm::ContactUs1Click>("ContactUs1Click");
    p.Method<&TMainForm::About1Click>("About1Click");
    p.Method<&TMainForm::disconnectTimerTimer>("disconnectTimerTimer");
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
    if (localDM->GetLocalResource("log_tbl") == "NULL") {
        try {
            localDM->miscQuery->Close();
            localDM->miscQuery->SQL()->SetText(
                "CREATE TABLE \"log_tbl.db\" ( log_id                                 AUTOINC, event_type          "
                "                   INTEGER, verbose                                INTEGER, location            "
                "                   CHAR(255), description                            BLOB(200,1), "
                "creation_date                          TIMESTAMP, PRIMARY KEY (log_id) )");
            localDM->miscQuery->ExecSQL();
        } catch (const std::exception&) {
            // A table that is already there just gets its marker.
        }
        localDM->SetLocalResource("log_tbl", "defined");
    }
}

void TMainForm::Initialise()
{
    windowShown = true;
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
