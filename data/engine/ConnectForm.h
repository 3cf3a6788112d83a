// ConnectForm: the login form a connect dialog shows when a connection needs
// a prompt. It shows the dialog's six texts, lets the user edit the
// connection's user name, password and server, and connects; a failed try
// shows the error and lets the user try again until the dialog's RetryCount
// tries are used up, when the last error goes to whoever asked to connect.
//
// ConnectFormInit installs the form as the engine's ShowConnectFormProc (and
// registers its form file); a host calls it once the application and the
// dialogs are set up. ConnectFormShutdown puts the previous hook back.
//
// Ownership: ShowConnectForm makes the form for one run and frees it.
#pragma once

#include "platform/vcl/Form.h"

#include <exception>

class TButton;
class TComboBox;
class TCustomConnectDialog;
class TEdit;
class TLabel;
class TPanel;

class TConnectForm : public TForm {
    MG_CLASS(TConnectForm, TForm)

    // Reads its controls from the form file "ConnectForm.dfm".
    explicit TConnectForm(TComponent* owner);

    static void Publish(TPublisher<TConnectForm>& p);

    // Takes the dialog's texts and its connection's user name, password and
    // server; the form then works on that connection. Not owned.
    void SetConnectDialog(TCustomConnectDialog* dialog);
    [[nodiscard]] TCustomConnectDialog* ConnectDialog() const { return dialog_; }
    // The tries the dialog allows that are still left.
    [[nodiscard]] int TriesLeft() const { return triesLeft_; }
    // The error of the last try when the tries ran out (the run then ends
    // with mrCancel), else empty.
    [[nodiscard]] std::exception_ptr LastError() const { return lastError_; }

    // The form file's handlers: the first field to type in gets the focus
    // when the form first activates;
    // the connect button connects.
    void FormActivate(TObject* sender);
    void btConnectClick(TObject* sender);

    TPanel* Panel = nullptr;
    TLabel* lbUsername = nullptr;
    TLabel* lbPassword = nullptr;
    TLabel* lbServer = nullptr;
    TEdit* edUsername = nullptr;
    TEdit* edPassword = nullptr;
    TComboBox* edServer = nullptr;
    TButton* btConnect = nullptr;
    TButton* btCancel = nullptr;

private:
    TCustomConnectDialog* dialog_ = nullptr;
    int triesLeft_ = 0;
    bool focusChosen_ = false;
    std::exception_ptr lastError_;
};

// Shows the form modally for the dialog; true when the connection connected.
// Raises the last connect error when every try failed.
bool ShowConnectForm(TCustomConnectDialog* dialog);

// Counted: installs ShowConnectForm as ShowConnectFormProc and registers the
// form file; the last shutdown puts back the hook found at the first init.
void ConnectFormInit();
void ConnectFormShutdown();
