// The program's start-up.
#include "app/Startup.h"

#include "app/MainFormSrc.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "chart/Series.h"
#include "chart/TeeTools.h"
#include "chart/Teeproco.h"
#include "chart/engine/TeCanvas.h"
#include "chart/engine/TeeFilters.h"
#include "chart/engine/TeeMarkup.h"
#include "data/engine/ConnectForm.h"
#include "data/mysql/MyAccess.h"
#include "forms/AboutForm.h"
#include "forms/AddCurrency.h"
#include "forms/AddStrategyForm.h"
#include "forms/BroadcastEmailForm.h"
#include "forms/ContactForm.h"
#include "forms/DisclaimerForm.h"
#include "forms/FormAddTicket.h"
#include "forms/FormAdminAddCurency.h"
#include "forms/FormConfigureAllLotsize.h"
#include "forms/FormConfigureLotsize.h"
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormLotsizeAdmin.h"
#include "forms/FormSupport.h"
#include "forms/FormUserAdmin.h"
#include "forms/FormUserPreferences.h"
#include "forms/RulesForm.h"
#include "forms/SignalAdminForm.h"
#include "forms/StatusForm.h"
#include "forms/StrategyAdminForm.h"
#include "forms/SystemSettingsForm.h"
#include "forms/UploadPatchForm.h"
#include "forms/VersionManagerForm.h"
#include "forms/ViewLogForm.h"
#include "forms/WaitForm.h"
#include "forms/addUser.h"
#include "forms/subscribeForm.h"
#include "jpeg/JpegWrap.h"
#include "platform/db/DataAccess.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Beeper.h"
#include "platform/win/User.h"
#include "skin/SkinInit.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace {

TCreationObserver& Observer()
{
    // Empty until SetCreationObserver installs one. Being a function-local static, it exists
    // before the first Create asks for it.
    static TCreationObserver observer;
    return observer;
}

template <class T>
void Create(const char* className, T** global)
{
    // The observer runs before the object exists. An observer that throws stops the creation with
    // this object unmade, and its exception reaches the caller of CreateApplicationObjects.
    if (Observer())
        Observer()(className);
    Application->CreateForm(global);
}

// The JPEG wrapper's warning box: the dialog service's message box.
void JpegWarningBox(const AnsiString& text)
{
    // Shown as a modal warning with a single OK button.
    MessageBox(text, "Warning", MB_OK | MB_ICONWARNING);
}

}  // namespace

void SetCreationObserver(TCreationObserver observer)
{
    // An empty function turns the observation off. The previous observer is dropped, not returned.
    Observer() = std::move(observer);
}

void StartProgram()
{
    // The platform starts first and the program's form files last.
    WinInit();
    FormsInit();
    DataAccessInit();
    SkinInit();
    TeCanvasInit();
    TeeMarkupInit();
    TeeFiltersInit();
    TeeToolsInit();  // with the chart control and the chart engine beneath it
    SeriesInit();
    TeeproCoInit();
    JpegWrapInit();
    // The box is installed only after the wrapper has started. StopProgram clears it before the
    // wrapper shuts down.
    SetJPEGWarningBox(&JpegWarningBox);
    MyAccessInit();
    ConnectFormInit();
    SecondaryFormsInit();
    MainFormsInit();
    // The previous fetcher that SetWebFetcher returns is discarded. StopProgram installs nullptr
    // to release this one.
    static_cast<void>(SetWebFetcher(std::make_unique<TCurlWebFetcher>()));
    // A machine without an audio device is told once, in the event log.
    static_cast<void>(
        SetSoundNotice([](const std::string& text) { LogEvent(kEventWarning, "PlayWaveFile", "0", text, 0); }));
}

void StopProgram()
{
    // The outside services are removed before any window or library is shut down.
    static_cast<void>(SetWebFetcher(nullptr));
    static_cast<void>(SetSoundNotice(nullptr));
    // The application frees every window and data module it owns; no
    // global may point at one afterwards.
    FormsShutdown();
    // Each global that CreateApplicationObjects set is reset to nullptr. Nothing that runs later,
    // a second in-process run included, can then reach a freed object through it.
    MainForm = nullptr;
    LoginForm = nullptr;
    localDM = nullptr;
    serverDM = nullptr;
    NewUserForm = nullptr;
    UserAdminForm = nullptr;
    AddUserForm = nullptr;
    AddCurrencyForm = nullptr;
    CurrencyAdminForm = nullptr;
    AdminAddCurrencyForm = nullptr;
    SignalAdminForm = nullptr;
    AddTicketForm = nullptr;
    subscribeForm = nullptr;
    UserPreferencesForm = nullptr;
    VersionManagerForm = nullptr;
    UploadPatchForm = nullptr;
    WaitForm = nullptr;
    DisclaimerForm = nullptr;
    ContactForm = nullptr;
    RulesForm = nullptr;
    AboutForm = nullptr;
    StrategyAdminForm = nullptr;
    AddStrategyForm = nullptr;
    LotsizeAdminForm = nullptr;
    ConfigureLotsizeForm = nullptr;
    ConfigureAllLotsizeForm = nullptr;
    ViewLogForm = nullptr;
    StatusForm = nullptr;
    BroadcastEmailForm = nullptr;
    SystemSettingsForm = nullptr;
    // From here the libraries go down in the reverse of StartProgram's order. FormsShutdown is the
    // exception: it ran first, to free the windows.
    MainFormsShutdown();
    SecondaryFormsShutdown();
    ConnectFormShutdown();
    MyAccessShutdown();
    SetJPEGWarningBox(nullptr);
    JpegWrapShutdown();
    TeeproCoShutdown();
    SeriesShutdown();
    TeeToolsShutdown();
    TeeFiltersShutdown();
    TeeMarkupDone();
    TeCanvasShutdown();
    SkinShutdown();
    DataAccessShutdown();
    WinShutdown();
}

void CreateApplicationObjects()
{
    // The application is initialized and titled before the first object is created. The Create
    // calls then run in this fixed order, which the observer sees name by name.
    Application->Initialize();
    Application->SetTitle("Marrowgate");
    // An exception from any constructor ends the list there, and the objects after it are not
    // created.
    Create("TMainForm", &MainForm);
    Create("TLoginForm", &LoginForm);
    Create("TlocalDM", &localDM);
    Create("TserverDM", &serverDM);
    Create("TNewUserForm", &NewUserForm);
    Create("TUserAdminForm", &UserAdminForm);
    Create("TAddUserForm", &AddUserForm);
    Create("TAddCurrencyForm", &AddCurrencyForm);
    Create("TCurrencyAdminForm", &CurrencyAdminForm);
    Create("TAdminAddCurrencyForm", &AdminAddCurrencyForm);
    Create("TSignalAdminForm", &SignalAdminForm);
    Create("TAddTicketForm", &AddTicketForm);
    Create("TsubscribeForm", &subscribeForm);
    Create("TUserPreferencesForm", &UserPreferencesForm);
    Create("TVersionManagerForm", &VersionManagerForm);
    Create("TUploadPatchForm", &UploadPatchForm);
    Create("TWaitForm", &WaitForm);
    Create("TDisclaimerForm", &DisclaimerForm);
    Create("TContactForm", &ContactForm);
    Create("TRulesForm", &RulesForm);
    Create("TAboutForm", &AboutForm);
    Create("TStrategyAdminForm", &StrategyAdminForm);
    Create("TAddStrategyForm", &AddStrategyForm);
    Create("TLotsizeAdminForm", &LotsizeAdminForm);
    Create("TConfigureLotsizeForm", &ConfigureLotsizeForm);
    Create("TConfigureAllLotsizeForm", &ConfigureAllLotsizeForm);
    Create("TViewLogForm", &ViewLogForm);
    Create("TStatusForm", &StatusForm);
    Create("TBroadcastEmailForm", &BroadcastEmailForm);
    Create("TSystemSettingsForm", &SystemSettingsForm);
}

void EndProgram()
{
    // A login the service accepted stays online there until it is logged
    // out, however the program ended.
    if (MainForm != nullptr && serverDM != nullptr)
        MainForm->PostLogout();
}

int RunMarrowgate()
{
    int status = 0;
    bool started = false;
    try {
        // A key a box refuses beeps where the user hears or sees it.
        SetBeeper(std::make_unique<TDisplayBeeper>());
        StartProgram();
        // This is set only once StartProgram has returned. If start-up throws, neither EndProgram
        // nor StopProgram runs; if creation or the loop throws, both still run.
        started = true;
        CreateApplicationObjects();
        Application->Run();
        // Reached only when the loop ended normally; any exception caught below sets the status to
        // 1.
        status = Application->ExitCode();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Marrowgate: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fprintf(stderr, "Marrowgate: an unknown exception ended the program\n");
        status = 1;
    }
    if (started) {
        try {
            // A failed logout is reported but leaves the exit status as it was.
            EndProgram();
        } catch (const std::exception& e) {
            // The service ends the session itself in time; the program
            // still stops.
            std::fprintf(stderr, "Marrowgate: the session was not logged out: %s\n", e.what());
        }
        try {
            // A failed stop turns even a clean run into exit code 1.
            StopProgram();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Marrowgate: %s\n", e.what());
            status = 1;
        }
    }
    return status;
}
