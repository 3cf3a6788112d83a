// ConnectForm: the login form of the connect dialog.
#include "data/engine/ConnectForm.h"

#include "data/engine/DBAccess.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"

#include <algorithm>
#include <memory>

// Generated at build time from ConnectForm.dfm.
void RegisterConnectFormFile();
void UnRegisterConnectFormFile();

namespace {

template <class T>
T* Find(TComponent* root, const char* name)
{
    return dynamic_cast<T*>(root->FindComponent(name));
}

// Label texts are wide so that every label set keeps its letters; the
// framework's captions hold Windows-1252, which keeps those it can.
AnsiString LabelOf(TCustomConnectDialog* dialog, TCustomConnectDialog::TLabelText which)
{
    return WideToAnsi(dialog->LabelText(which));
}

}  // namespace

TConnectForm::TConnectForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    Panel = Find<TPanel>(this, "Panel");
    lbUsername = Find<TLabel>(this, "lbUsername");
    lbPassword = Find<TLabel>(this, "lbPassword");
    lbServer = Find<TLabel>(this, "lbServer");
    edUsername = Find<TEdit>(this, "edUsername");
    edPassword = Find<TEdit>(this, "edPassword");
    edServer = Find<TComboBox>(this, "edServer");
    btConnect = Find<TButton>(this, "btConnect");
    btCancel = Find<TButton>(this, "btCancel");
}

void TConnectForm::Publish(TPublisher<TConnectForm>& p)
{
    p.Method<&TConnectForm::FormActivate>("FormActivate");
    p.Method<&TConnectForm::btConnectClick>("btConnectClick");
}

void TConnectForm::SetConnectDialog(TCustomConnectDialog* dialog)
{
    dialog_ = dialog;
    lastError_ = nullptr;
    focusChosen_ = false;
    // Every dialog allows at least the one try the user asked for.
    triesLeft_ = std::max<int>(1, dialog->RetryCount);
    SetCaption(LabelOf(dialog, TCustomConnectDialog::ltCaption));
    lbUsername->SetCaption(LabelOf(dialog, TCustomConnectDialog::ltUsername));
    lbPassword->SetCaption(LabelOf(dialog, TCustomConnectDialog::ltPassword));
    lbServer->SetCaption(LabelOf(dialog, TCustomConnectDialog::ltServer));
    btConnect->SetCaption(LabelOf(dialog, TCustomConnectDialog::ltConnectButton));
    btCancel->SetCaption(LabelOf(dialog, TCustomConnectDialog::ltCancelButton));

    TCustomDAConnection* connection = dialog->Connection();
    edUsername->SetText(connection->Username());
    edPassword->SetText(connection->Password());
    TStringList servers;
    dialog->GetServerList(servers);
    edServer->Items()->Assign(servers);
    edServer->SetText(connection->Server());
}

void TConnectForm::FormActivate(TObject*)
{
    // A remembered user name leaves only the password to type. Only the
    // first activation chooses: later ones return to where the user was.
    if (!focusChosen_ && dialog_ != nullptr && dialog_->Connection() != nullptr) {
        focusChosen_ = true;
        FocusControl(dialog_->Connection()->Username().empty() ? edUsername : edPassword);
    }
}

void TConnectForm::btConnectClick(TObject*)
{
    if (dialog_ == nullptr || dialog_->Connection() == nullptr)
        return;
    TCustomDAConnection* connection = dialog_->Connection();
    connection->SetUsername(edUsername->Text());
    connection->SetPassword(edPassword->Text());
    connection->SetServer(edServer->Text());
    try {
        TDBAccessUtils::InternalConnect(connection);
    } catch (const EAbort&) {
        // A handler that aborted the connect silently leaves the form open.
        return;
    } catch (const Exception& e) {
        if (--triesLeft_ <= 0) {
            // The caller of Connect hears the last error; the form closes.
            lastError_ = std::current_exception();
            SetModalResult(mrCancel);
            return;
        }
        Application->ShowException(e);
        edPassword->SetFocus();
        edPassword->SelectAll();
        return;
    }
    SetModalResult(mrOk);
}

bool ShowConnectForm(TCustomConnectDialog* dialog)
{
    std::unique_ptr<TConnectForm> form(New<TConnectForm>(nullptr));
    form->SetConnectDialog(dialog);
    const bool connected = form->ShowModal() == mrOk;
    if (!connected && form->LastError() != nullptr)
        std::rethrow_exception(form->LastError());
    return connected;
}

namespace {

int gInitCount = 0;
std::function<bool(TCustomConnectDialog*)> gPreviousProc;

}  // namespace

void ConnectFormInit()
{
    if (gInitCount++ != 0)
        return;
    RegisterConnectFormFile();
    gPreviousProc = ShowConnectFormProc;
    ShowConnectFormProc = &ShowConnectForm;
}

void ConnectFormShutdown()
{
    if (gInitCount == 0 || --gInitCount != 0)
        return;
    ShowConnectFormProc = gPreviousProc;
    gPreviousProc = nullptr;
    UnRegisterConnectFormFile();
}
