// The login window: credentials, session id, the LOGIN reply, password
// recovery, and the version check and self-update that follow a good login.
//
// Contents
//   1. Session ids
//   2. The window and its events
//   3. LOGIN
//   4. Version check and self-update
#include "app/login.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/DisclaimerForm.h"
#include "forms/FormUserPreferences.h"
#include "forms/WaitForm.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/Stream.h"
#include "platform/services/Shell.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"
#include "skin/SUIButton.h"
#include "skin/SUIDialog.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "skin/SUIStatusBar.h"

#include <filesystem>

// Set elsewhere to the one login window; every other code path reaches the window through this
// pointer.
TLoginForm* LoginForm = nullptr;

namespace {

// The link's colours: at rest and under the mouse.
constexpr TColor kLinkColor = clSkyBlue;
constexpr TColor kLinkHoverColor = clFuchsia;

// Show mode of the updater's window (shown normally).
constexpr int kShowNormal = 5;

// The record's value of `name` as an integer (a non-numeric value raises
// the conversion error); false when the pair is missing.
bool ReadInteger(const AnsiString& value, const char* name, int& result)
{
    AnsiString text;
    // GetParameter's non-zero result means the pair is absent; result is left untouched in that
    // case.
    if (GetParameter(value, name, text) != 0)
        return false;
    result = StrToInt(text);
    return true;
}

}  // namespace

// --- 1. Session ids ----------------------------------------------------------------------------

void SeedRandom()
{
    // The seed is whole seconds since the Unix epoch, so two seedings within the same second
    // restart the generator at the same point.
    CSRand(static_cast<unsigned>(DateTimeToUnixTime(Now())));
}

int RandomInt(int n)
{
    // Guards the modulo below against division by zero.
    if (n == 0)
        return 0;
    // For a positive n the result lies in 0..n-1; for example, with n = 1000000 a draw of 12345678
    // gives 345678.
    return CRand() % n;
}

// --- 2. The window and its events ----------------------------------------------------------------

TLoginForm::TLoginForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiLoginForm = FormComponent<TsuiForm>(this, "suiLoginForm", "login");
    Label1 = FormComponent<TLabel>(this, "Label1", "login");
    Label2 = FormComponent<TLabel>(this, "Label2", "login");
    usernameEdit = FormComponent<TsuiEdit>(this, "usernameEdit", "login");
    passwordEdit = FormComponent<TsuiMaskEdit>(this, "passwordEdit", "login");
    savePasswordCB = FormComponent<TsuiCheckBox>(this, "savePasswordCB", "login");
    passwordLabel = FormComponent<TLabel>(this, "passwordLabel", "login");
    loginButton = FormComponent<TsuiButton>(this, "loginButton", "login");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "login");
    MessageDialog = FormComponent<TsuiMessageDialog>(this, "MessageDialog", "login");
    InputDialog = FormComponent<TsuiInputDialog>(this, "InputDialog", "login");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "login");
    ApplyMainWindowTheme(this);
    // Runs before any login so that user type 0 and its rights are in force from the first
    // showing.
    MainForm->userType = 0;
    MainForm->ConfigureAccessRights(0);
}

// Registers each event handler under the name the form resource uses to bind it.
void TLoginForm::Publish(TPublisher<TLoginForm>& p)
{
    p.Method<&TLoginForm::FormShow>("FormShow");
    p.Method<&TLoginForm::FormActivate>("FormActivate");
    p.Method<&TLoginForm::FormClose>("FormClose");
    p.Method<&TLoginForm::loginButtonClick>("loginButtonClick");
    p.Method<&TLoginForm::passwordEditKeyUp>("passwordEditKeyUp");
    p.Method<&TLoginForm::passwordLabelClick>("passwordLabelClick");
    p.Method<&TLoginForm::passwordLabelMouseEnter>("passwordLabelMouseEnter");
    p.Method<&TLoginForm::passwordLabelMouseLeave>("passwordLabelMouseLeave");
    p.Method<&TLoginForm::suiButton2Click>("suiButton2Click");
}

void TLoginForm::FormShow(TObject*)
{
    // Each showing starts logged out; only a complete CommandLogin sets the flag back.
    MainForm->loggedIn = false;
    usernameEdit->SetText("");
    passwordEdit->SetText("");
    savePasswordCB->SetChecked(false);
    const AnsiString remembered = localDM->GetLocalResource("username");
    // Any value other than the text "NULL" counts as a remembered login, and the stored password
    // and a ticked box are restored with it.
    if (remembered != "NULL") {
        usernameEdit->SetText(remembered);
        passwordEdit->SetText(localDM->GetLocalResource("password"));
        savePasswordCB->SetChecked(true);
    }
}

void TLoginForm::FormActivate(TObject*)
{
    DisclaimerForm->CheckDisclaimer();
}

void TLoginForm::FormClose(TObject*, TCloseAction&) {}

void TLoginForm::loginButtonClick(TObject*)
{
    LogEvent(kEventInformation, "TLoginForm::loginButtonClick", IntToStr(__LINE__),
             "Attempting to login: " + usernameEdit->Text(), 0);
    PlayWaveFile(MainForm->programFolder + "\\sounds\\highclick_btn.wav");
    // Credentials are stored only when the box is ticked; an unticked box leaves earlier stored
    // values in place.
    if (savePasswordCB->Checked()) {
        localDM->SetLocalResource("username", usernameEdit->Text());
        localDM->SetLocalResource("password", passwordEdit->Text());
    }
    // The generator is reseeded on every click, just before the four draws of the session id.
    SeedRandom();
    AnsiString session;
    // Four draws joined by "-", each 0..999999 with no padding; for example, draws 12, 345678, 9
    // and 100000 give "12-345678-9-100000".
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            session += "-";
        session += IntToStr(RandomInt(1000000));
    }
    // The session, name and password are stored on the main window before posting, so that
    // CommandLogin and later commands can use them.
    MainForm->sessionId = session;
    MainForm->username = usernameEdit->Text();
    MainForm->password = passwordEdit->Text();
    // A successful post returns at once: the outcome arrives later as the LOGIN reply in
    // CommandLogin, and the window stays open until then.
    if (serverDM->PostCommand(serverDM->Endpoint,
                              CFormat("command=login&username=%s&session_id=%s&password=%s&reconnect_flag=0",
                                      MainForm->username, MainForm->sessionId, MainForm->password)))
        return;
    // No answer at all: said as the server's own refusal for want of a link
    // is said; the window stays open for another try.
    ShowConnectionProblem(MessageDialog);
    LogEvent(kEventInformation, "TLoginForm::CommandLogin", IntToStr(__LINE__),
             "Login [" + usernameEdit->Text() + "] failed because system is unable to connect to server", 0);
}

void TLoginForm::passwordEditKeyUp(TObject*, WORD& key, TShiftState)
{
    // 13 is the Enter key code; the click runs the same path as pressing the button.
    if (key == 13)
        loginButton->Click();
}

void TLoginForm::passwordLabelClick(TObject*)
{
    InputDialog->SetButtonOKCaption("Re-Send");
    InputDialog->SetCaption("Username / Password Recovery");
    InputDialog->SetPromptText("Please Enter Your Account Email Address:");
    InputDialog->SetValueText("");
    // Cancel or an empty address ends quietly, without posting anything.
    if (InputDialog->ShowModal() == mrCancel || InputDialog->ValueText().empty())
        return;
    // Success here only means the request was posted; the message below says an attempt was made,
    // not that mail was sent.
    if (!serverDM->PostCommand(serverDM->Endpoint,
                               CFormat("command=resend-password&email=%s", InputDialog->ValueText()))) {
        ShowConnectionProblem(MessageDialog);
        return;
    }
    ShowMessageDialog(MessageDialog, suiInformation, "Account Details Sent",
                      "The system has attempted to resend your login\ndetails to the email account specified.  Please\n"
                      "check your mail box to reclaim your login\ndetails.  If you encounter any problems please\n"
                      "contact support.");
}

void TLoginForm::passwordLabelMouseEnter(TObject*)
{
    passwordLabel->Font()->SetColor(kLinkHoverColor);
}

void TLoginForm::passwordLabelMouseLeave(TObject*)
{
    passwordLabel->Font()->SetColor(kLinkColor);
}

void TLoginForm::suiButton2Click(TObject*)
{
    PlayWaveFile(MainForm->programFolder + "\\sounds\\highclick_btn.wav");
    NewUserForm->ShowModal();
}

// --- 3. LOGIN ------------------------------------------------------------------------------------

void TLoginForm::CommandLogin(const AnsiString&, const AnsiString& value)
{
    // Every log line of this handler has the same source and the typed user name; only the line
    // and the ending differ.
    const auto log = [this](int line, const AnsiString& ending) {
        LogEvent(kEventInformation, "TLoginForm::CommandLogin", IntToStr(line),
                 "Login [" + usernameEdit->Text() + ending, 0);
    };
    int result = 0;
    // Without a result pair the reply is shown raw and the login window stays as it is.
    if (!ReadInteger(value, "result", result)) {
        ShowMessage("login result not provided: " + value);
        return;
    }
    // -2 and -1 are the two refusals; any other result value goes on to the account fields.
    if (result == -2) {
        ShowConnectionProblem(MessageDialog);
        log(__LINE__, "] failed because system is unable to connect to server");
        return;
    }
    if (result == -1) {
        ShowMessageDialog(
            MessageDialog, suiStop, "Invalid Login",
            "The login details that you provided were incorrect.  Either the username or the password is "
            "incorrect.  Please go back and try again.\n\nIf you have forgotten your login details please "
            "click on the 'Forgot Password' button.");
        log(__LINE__, "] failed because invalid login details provided");
        return;
    }
    // The fields are read in a fixed order, and the first one missing stops the handler with its
    // raw text; fields already stored on the main window stay set.
    int number = 0;
    if (!ReadInteger(value, "user_id", number)) {
        ShowMessage("user id not provided: " + value);
        return;
    }
    // The user id is kept as text of the parsed integer, so a value like "007" is stored as "7".
    MainForm->userId = IntToStr(number);
    if (!ReadInteger(value, "user_type", number)) {
        ShowMessage("user type not provided: " + value);
        return;
    }
    MainForm->userType = number;
    if (!ReadInteger(value, "account_status", number)) {
        ShowMessage("account status not provided: " + value);
        return;
    }
    // Only -1 is refused here; every other account status goes on.
    if (number == -1) {
        ShowMessageDialog(MessageDialog, suiInformation, "Server Error", "Session ID / Username has been rejected!");
        log(__LINE__, "] failed because invalid session ID provided");
        return;
    }
    // The service holds the session from here, whatever this program makes
    // of the login: its end logs it out.
    MainForm->sessionOpen = true;
    // From here on a missing field still leaves sessionOpen set, so the program's end logs the
    // session out.
    if (!ReadInteger(value, "mt4_enabled", number)) {
        ShowMessage("account status not provided: " + value);
        return;
    }
    MainForm->mt4Enabled = number;
    if (!ReadInteger(value, "mg_enabled", number)) {
        ShowMessage("account status not provided: " + value);
        return;
    }
    MainForm->mgEnabled = number;

    // The version check and the whole initialisation run here, inside this
    // window's modal run, before the session counts as logged in.
    SetModalResult(mrOk);
    // The window is hidden before the check, so the update and initialisation messages and windows
    // appear without it.
    SetVisible(false);
    // CheckVersionAndStart may start the updater and terminate the application; it then returns
    // normally, and the lines below still run.
    try {
        CheckVersionAndStart();
    } catch (const EAbort&) {
        // The start-up ended with its own message (an administrator the
        // database refuses): the login goes no further, and the program's
        // end logs the session out.
        return;
    } catch (...) {
        // A failed check leaves the login standing, without initialisation.
    }
    // Also reached after any non-EAbort failure in the check, so the user counts as logged in
    // without initialisation.
    MainForm->loggedIn = true;
    log(__LINE__, "] success.");
    // Preferences are requested only when that window exists.
    if (UserPreferencesForm != nullptr)
        UserPreferencesForm->RequestPreferences();
}

void ShowConnectionProblem(TsuiMessageDialog* dialog)
{
    ShowMessageDialog(dialog, suiStop, "Connection Problem",
                      "The system could not connect to the Brantor server.  Please ensure your internet connection is "
                      "working correctly and try again.\n\nIf the problem persists please contact our support team "
                      "for further assistance.");
}

// --- 4. Version check and self-update -----------------------------------------------------------

AnsiString TLoginForm::UpdaterPath()
{
    // Plain concatenation: programFolder must end with a separator for this to name a file inside
    // it.
    return MainForm->programFolder + "Update.exe";
}

void TLoginForm::StartUpdater(const AnsiString& why, const AnsiString& arguments)
{
    const AnsiString path = UpdaterPath();
    WaitForm->ShowWait(why + "\n\nStarting the updater " + path + " ...");
    // ShellExecuteA returns a value above 32 on success and an error code of 32 or less on
    // failure.
    const std::uintptr_t result = ShellExecuteA(nullptr, "open", path.c_str(), arguments.c_str(), nullptr, kShowNormal);
    WaitForm->Hide();
    if (result > 32) {
        LogEvent(kEventInformation, "TLoginForm::StartUpdater", IntToStr(__LINE__),
                 why + " Started the updater " + path + " with the arguments " + arguments + ".", 0);
        // Terminate ends the program once control returns to the message loop; this function still
        // returns to its caller.
        Application->Terminate();
        return;
    }
    // The program cannot go on at the old version, and must not vanish
    // without a word either.
    const AnsiString reason = LaunchErrorText(result);
    // LaunchErrorText turns the ShellExecute code into the reason shown in the log and the
    // message.
    LogEvent(kEventError, "TLoginForm::StartUpdater", IntToStr(__LINE__),
             why + " The updater " + path + " could not be started: " + reason + ".", 0);
    ShowMessageDialog(MessageDialog, suiStop, "Update Failed",
                      why + "\n\nThe updater\n" + path + "\ncould not be started: " + reason +
                          ".\n\nMarrowgate ends now.  Please install the new version yourself, or contact our "
                          "support team for further assistance.");
    // Lets whatever started the program tell this ending apart from a normal exit.
    Application->SetExitCode(kUpdateFailedExitCode);
    Application->Terminate();
}

void TLoginForm::CheckVersionAndStart()
{
    // Disconnecting first forces a fresh connection even if an older one is still open.
    serverDM->patchConnection->Disconnect();
    serverDM->patchConnection->Connect();
    TMyQuery* query = serverDM->patchQuery;
    query->Close();
    // Ordered by creation date, so the first row read is the oldest active version, not the
    // highest.
    query->SQL()->SetText("select major_version, minor_version from version_tbl where active=1 order by creation_date");
    query->Open();
    if (!query->Eof()) {
        // The earliest created active row decides.
        const int major = query->FieldByName("major_version")->AsInteger();
        const int minor = query->FieldByName("minor_version")->AsInteger();
        // The major version decides before the minor; for example, an active row of 2.0 against a
        // build of 1.9 starts the updater, while 1.9 against 2.0 goes on.
        if (major > kMajorVersion || (major == kMajorVersion && minor > kMinorVersion)) {
            StartUpdater(CFormat("A newer version of Marrowgate (%d.%d) is required; this is version %d.%d.", major,
                                 minor, kMajorVersion, kMinorVersion),
                         CFormat("%d %d", kMajorVersion, kMinorVersion));
            return;
        }
    }
    // Reached when there is no active row or the row is not newer than this build.
    MainForm->connected = true;
    MainForm->statusText = " Last Update " + AnsiString(FormatDateTime("hh:nn:ss", Now()));
    MainForm->ShowStatusText();
    // On the first login Initialise builds the main window; on a later one, with the window
    // already shown, only the connected state and the timers are restored.
    if (!MainForm->windowShown) {
        try {
            MainForm->Initialise();
        } catch (const EAbort&) {
            // EAbort passes through to CommandLogin, which stops the login; any other
            // std::exception is only reported, and the login goes on.
            throw;
        } catch (const std::exception& e) {
            ShowMessage("Error: MainForm->Initialise() failed: " + AnsiString(e.what()));
        }
    } else {
        MainForm->connected = true;
        MainForm->disconnectTimer->SetEnabled(true);
        MainForm->MessageTimer->SetEnabled(true);
    }
    // This account mix closes the login window with OK once everything has started.
    if (MainForm->mt4Enabled == 1 && MainForm->mgEnabled == 0) {
        SetModalResult(mrOk);
        Close();
    }
}

void TLoginForm::CommandCheckVersion(const AnsiString&, const AnsiString& value)
{
    // The frame is enabled again on every reply, including those that end early below.
    suiLoginForm->SetEnabled(true);
    int result = 0;
    if (!ReadInteger(value, "result", result)) {
        ShowMessage("login result not provided: " + value);
        return;
    }
    // -1 is the only failed result; any other value goes on to version_update.
    if (result == -1) {
        ShowMessageDialog(MessageDialog, suiStop, "Version Check Failed", "The version check could not be completed.");
        return;
    }
    AnsiString update;
    if (GetParameter(value, "version_update", update) != 0) {
        ShowMessage("version_update not provided: " + value);
        return;
    }
    // Only the value 1 downloads the patch; any other number goes straight to the initialisation
    // below.
    if (StrToInt(update) == 1) {
        WaitForm->ShowWait("Please wait latest patch downloading...");
        // The wait window goes however the download ends, one that failed
        // (the patch database away, the patch not written) included: it
        // must not stay over the login for good.
        const TFinally endOfWait([] { WaitForm->Hide(); });
        // Unlike CheckVersionAndStart, the connection is not dropped first.
        serverDM->patchConnection->Connect();
        TMyQuery* query = serverDM->patchQuery;
        query->Close();
        // Only a published patch runs: the highest version among the active rows.
        query->SQL()->SetText("select patch_exe, major_version, minor_version from version_tbl where active=1 "
                              "order by major_version desc, minor_version desc limit 1");
        query->Open();
        if (!query->Eof()) {
            const AnsiString path = UpdaterPath();
            std::unique_ptr<TStream> blob;
            try {
                // A failure to read the stored patch returns here; TFinally still hides the wait
                // window, and the client is not initialised.
                blob = query->CreateBlobStream(query->FieldByName("patch_exe"), bmRead);
                blob->Seek(0, soBeginning);
            } catch (const std::exception&) {
                ShowMessage("Blob Seek failed");
                return;
            }
            try {
                // fmCreate overwrites any existing updater file; the stream closes at the end of
                // this block, before the permissions are changed and the file is run.
                TFileStream file(path, fmCreate);
                file.CopyFrom(*blob, blob->Size());
            } catch (const std::exception&) {
                ShowMessage("Blob Copy Failed");
                return;
            }
            // Releases the blob stream before the updater is started.
            blob.reset();
            std::error_code ignored;
            // The error_code overload reports failures without throwing, and the result is not
            // checked.
            std::filesystem::permissions(NativePath(path),
                                         std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec,
                                         std::filesystem::perm_options::add, ignored);
            // Here the updater's arguments are the version_update text, not this build's version
            // numbers as in CheckVersionAndStart.
            StartUpdater("A newer version of Marrowgate is required; the latest patch has been downloaded to\n" + path +
                             ".",
                         update);
            return;
        }
        // No published patch: the check failed, and the client goes on as
        // for any other answer.
        WaitForm->Hide();
        ShowMessageDialog(MessageDialog, suiStop, "Version Check Failed", "The version check could not be completed.");
    }
    // Reached after a result without an update, or after the failed-check message.
    MainForm->connected = true;
    try {
        // Only EAbort is caught here; any other exception from Initialise leaves this handler
        // without the timer or modal result below.
        MainForm->Initialise();
    } catch (const EAbort&) {
        // The start-up ended with its own message; the program ends.
        return;
    }
    MainForm->disconnectTimer->SetEnabled(true);
    // Unlike CheckVersionAndStart, the window is not closed here; only its modal result is set.
    if (MainForm->mt4Enabled == 1 && MainForm->mgEnabled == 0)
        SetModalResult(mrOk);
}
