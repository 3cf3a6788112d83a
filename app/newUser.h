// The new-user window: a prospective subscriber creates an account from the
// login window. The form is checked locally (every problem listed at once),
// then create-user is posted and the CREATE-ACCOUNT reply reported.
// Creating an account does not log the user in.
//
// Created once at start, shown modally from the login window.
#pragma once

#include "forms/FormSupport.h"
#include "platform/vcl/Form.h"

class TsuiButton;
class TsuiEdit;
class TsuiForm;
class TsuiMaskEdit;
class TsuiMessageDialog;
class TsuiThemeManager;

class TNewUserForm : public TForm {
    MG_CLASS(TNewUserForm, TForm)

    explicit TNewUserForm(TComponent* owner);
    static void Publish(TPublisher<TNewUserForm>& p);

    // Empties the six edits.
    void FormShow(TObject* sender);
    // Create Account: validation, then create-user.
    void suiButton1Click(TObject* sender);
    // Cancel: the click sound and the result Cancel.
    void suiButton2Click(TObject* sender);
    void CommandCreateAccount(const AnsiString& command, const AnsiString& value);

    // The error list of the form as typed ("" when it passes).
    [[nodiscard]] AnsiString ValidationErrors() const;

    TsuiForm* suiForm1 = nullptr;
    TsuiEdit* usernameEdit = nullptr;
    TsuiMaskEdit* passwordEdit = nullptr;
    TsuiMaskEdit* password2Edit = nullptr;
    TsuiEdit* forenameEdit = nullptr;
    TsuiEdit* surnameEdit = nullptr;
    TsuiEdit* emailEdit = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiMessageDialog* MessageDialog = nullptr;
    TsuiThemeManager* suiThemeManager1 = nullptr;
};

// The application's instance.
extern TNewUserForm* NewUserForm;
