// The login window: the gate to the whole program. It takes a user name and
// password (optionally remembered in the local settings), makes a fresh
// session id, posts the login command and handles the LOGIN reply. A good
// login fills the main window's session, closes the window with OK and,
// nested inside its modal run, checks the version against the patch
// database (starting the updater when a newer one is published) and runs
// the main window's initialisation. It also offers password recovery and
// opens the new-user window; the disclaimer is shown from here.
//
// Created once at start and shown modally from the main window's first
// showing.
#pragma once

#include "forms/FormSupport.h"
#include "platform/vcl/Form.h"

class TLabel;
class TsuiButton;
class TsuiCheckBox;
class TsuiEdit;
class TsuiForm;
class TsuiInputDialog;
class TsuiMaskEdit;
class TsuiMessageDialog;
class TsuiThemeManager;

// Seeds the C library's generator with the current time in seconds.
void SeedRandom();
// 0 for n = 0; else a non-negative 31-bit pseudo-random value modulo n.
[[nodiscard]] int RandomInt(int n);

// The exit code of a program that had to update itself but could not start
// the updater.
inline constexpr int kUpdateFailedExitCode = 4;

class TLoginForm : public TForm {
    MG_CLASS(TLoginForm, TForm)

    // The form, then the main window's user type 0 and its access rights
    // for it, so the administration items are hidden before any login.
    explicit TLoginForm(TComponent* owner);
    static void Publish(TPublisher<TLoginForm>& p);

    // --- Events ---
    // Clears the logged-in flag and loads the remembered credentials.
    void FormShow(TObject* sender);
    // Shows the disclaimer unless it was accepted.
    void FormActivate(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void loginButtonClick(TObject* sender);
    // Enter clicks the Login button.
    void passwordEditKeyUp(TObject* sender, WORD& key, TShiftState shift);
    void passwordLabelClick(TObject* sender);
    void passwordLabelMouseEnter(TObject* sender);
    void passwordLabelMouseLeave(TObject* sender);
    // New User: the click sound and the new-user window.
    void suiButton2Click(TObject* sender);

    // --- Reply handlers ---
    void CommandLogin(const AnsiString& command, const AnsiString& value);
    void CommandCheckVersion(const AnsiString& command, const AnsiString& value);
    // The version check after a good login (the earliest active row of the
    // patch database against 1.82), then the initialisation.
    void CheckVersionAndStart();

    // --- Components ---
    // The window's skinned frame.
    TsuiForm* suiLoginForm = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TsuiEdit* usernameEdit = nullptr;
    TsuiMaskEdit* passwordEdit = nullptr;
    TsuiCheckBox* savePasswordCB = nullptr;
    TLabel* passwordLabel = nullptr;
    TsuiButton* loginButton = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiMessageDialog* MessageDialog = nullptr;
    TsuiInputDialog* InputDialog = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;

private:
    // The updater in the program folder.
    [[nodiscard]] static AnsiString UpdaterPath();
    // Tells the user why (`why`) and that the updater is being started,
    // starts it with `arguments` and ends the program. When it cannot be
    // started, a message names the file and the reason, and the program
    // ends with kUpdateFailedExitCode.
    void StartUpdater(const AnsiString& why, const AnsiString& arguments);
};

// The application's instance.
extern TLoginForm* LoginForm;

// The "Connection Problem" message in `dialog`: the server refused for want
// of its own link, or could not be reached at all.
void ShowConnectionProblem(TsuiMessageDialog* dialog);
