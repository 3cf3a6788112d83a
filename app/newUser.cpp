// The new-user window: local checks, create-user and its reply.
#include "app/newUser.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/login.h"
#include "app/server_DM.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIDialog.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"

// Set elsewhere to the one new-user window; the login window opens it through this pointer.
TNewUserForm* NewUserForm = nullptr;

namespace {

// The shortest user name and password the form accepts.
constexpr std::size_t kMinimumLength = 6;

}  // namespace

TNewUserForm::TNewUserForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "newUser");
    usernameEdit = FormComponent<TsuiEdit>(this, "usernameEdit", "newUser");
    passwordEdit = FormComponent<TsuiMaskEdit>(this, "passwordEdit", "newUser");
    password2Edit = FormComponent<TsuiMaskEdit>(this, "password2Edit", "newUser");
    forenameEdit = FormComponent<TsuiEdit>(this, "forenameEdit", "newUser");
    surnameEdit = FormComponent<TsuiEdit>(this, "surnameEdit", "newUser");
    emailEdit = FormComponent<TsuiEdit>(this, "emailEdit", "newUser");
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", "newUser");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "newUser");
    MessageDialog = FormComponent<TsuiMessageDialog>(this, "MessageDialog", "newUser");
    suiThemeManager1 = FormComponent<TsuiThemeManager>(this, "suiThemeManager1", "newUser");
    ApplyMainWindowTheme(this);
}

void TNewUserForm::Publish(TPublisher<TNewUserForm>& p)
{
    p.Method<&TNewUserForm::FormShow>("FormShow");
    p.Method<&TNewUserForm::suiButton1Click>("suiButton1Click");
    p.Method<&TNewUserForm::suiButton2Click>("suiButton2Click");
}

void TNewUserForm::FormShow(TObject*)
{
    // Each edit is cast to the shared TCustomEdit base so that one loop can clear all six.
    for (TCustomEdit* edit : {static_cast<TCustomEdit*>(usernameEdit), static_cast<TCustomEdit*>(passwordEdit),
                              static_cast<TCustomEdit*>(password2Edit), static_cast<TCustomEdit*>(forenameEdit),
                              static_cast<TCustomEdit*>(surnameEdit), static_cast<TCustomEdit*>(emailEdit)})
        edit->SetText("");
}

// Every check runs, so all problems are listed together and in form order; an empty user name, for
// example, adds both "not provided" and the length line.
AnsiString TNewUserForm::ValidationErrors() const
{
    AnsiString errors;
    if (forenameEdit->Text().empty())
        errors += "o    Forename not provided\n";
    if (surnameEdit->Text().empty())
        errors += "o    Surname not provided\n";
    if (emailEdit->Text().empty())
        errors += "o    Email address not provided\n";
    if (usernameEdit->Text().empty())
        errors += "o    Username not provided\n";
    // The length is counted in bytes of the AnsiString; a five-character name such as "abcde"
    // fails.
    if (usernameEdit->Text().size() < kMinimumLength)
        errors += "o    Username must be at least 6 characters in length.\n";
    if (passwordEdit->Text().empty())
        errors += "o    Password not provided\n";
    if (passwordEdit->Text().size() < kMinimumLength)
        errors += "o    Password must be at least 6 characters in length.\n";
    // Compared exactly, so a difference in case or a trailing space counts as a mismatch.
    if (passwordEdit->Text() != password2Edit->Text())
        errors += "o    The passwords do not match.  Please re-type your password.\n";
    return errors;
}

void TNewUserForm::suiButton1Click(TObject*)
{
    PlayWaveFile(MainForm->programFolder + "\\sounds\\highclick_btn.wav");
    // Nothing is posted while any error line exists.
    const AnsiString errors = ValidationErrors();
    if (!errors.empty()) {
        ShowMessageDialog(MessageDialog, suiStop, "Form Validation Error",
                          "The system has detected input errors in the form.  Please address the problems listed below "
                          "and try again.\n\n" +
                              errors);
        return;
    }
    // Unanswered, the form stays as typed for another try.
    if (!serverDM->PostCommand(serverDM->Endpoint,
                               CFormat("command=create-user&username=%s&password=%s&forename=%s&surname=%s&email=%s",
                                       usernameEdit->Text(), passwordEdit->Text(), forenameEdit->Text(),
                                       surnameEdit->Text(), emailEdit->Text())))
        ShowConnectionProblem(MessageDialog);
}

void TNewUserForm::suiButton2Click(TObject*)
{
    PlayWaveFile(MainForm->programFolder + "\\sounds\\highclick_btn.wav");
    // Ends the modal run with Cancel; the typed values stay until the next FormShow clears them.
    SetModalResult(mrCancel);
}

void TNewUserForm::CommandCreateAccount(const AnsiString&, const AnsiString& value)
{
    AnsiString text;
    // GetParameter returns non-zero when the pair is missing; the raw reply is then shown and the
    // window stays open.
    if (GetParameter(value, "result", text) != 0) {
        ShowMessage("new user result not provided: " + value);
        return;
    }
    // StrToInt raises its conversion error on non-numeric text, and no message below is shown.
    switch (StrToInt(text)) {
    case -3:
        ShowMessageDialog(
            MessageDialog, suiStop, "Failed To Create Account",
            "The system encountered a problem whilst trying to create your user account.  Please try again.");
        break;
    case -2:
        ShowMessageDialog(
            MessageDialog, suiStop, "Invalid Email Address",
            "The system encountered a problem whilst trying to create your user account.  The system could "
            "not successfully send you an email using the address you provided.  Please try again.");
        break;
    case -1:
        ShowMessageDialog(
            MessageDialog, suiStop, "Username Already Taken",
            "The system has detected that the username or email address you selected is already being used "
            "by someone else.  Please choose another username and try again.\n\nHint: You might want to "
            "append a number to the end of the username - i.e. 'joebloggs1')");
        break;
    // Any value other than -3, -2 or -1, including 0, counts as success and closes the window with
    // OK; the user still has to log in.
    default:
        ShowMessageDialog(MessageDialog, suiInformation, "Account Successfully Created",
                          "Your account has been successfully created and you are nearly ready to start!");
        SetModalResult(mrOk);
        break;
    }
}
