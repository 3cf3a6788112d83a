// The system settings window and the local copy of the service-wide settings.
#include "forms/SystemSettingsForm.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"
#include "skin/SUIPageControl.h"

TSystemSettingsForm* SystemSettingsForm = nullptr;

TSystemSettingsForm::TSystemSettingsForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", "SystemSettingsForm");
    PageControl = FormComponent<TsuiPageControl>(this, "PageControl", "SystemSettingsForm");
    TradingTab = FormComponent<TsuiTabSheet>(this, "TradingTab", "SystemSettingsForm");
    GreetingTab = FormComponent<TsuiTabSheet>(this, "GreetingTab", "SystemSettingsForm");
    tradingStatusCB = FormComponent<TsuiComboBox>(this, "tradingStatusCB", "SystemSettingsForm");
    greetingMemo = FormComponent<TsuiMemo>(this, "greetingMemo", "SystemSettingsForm");
    bottomPanel = FormComponent<TPanel>(this, "bottomPanel", "SystemSettingsForm");
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", "SystemSettingsForm");
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", "SystemSettingsForm");
    ApplyMainWindowTheme(this);
    if (serverDM != nullptr)
        RegisterCommandHandlers(*serverDM);
}

void TSystemSettingsForm::Publish(TPublisher<TSystemSettingsForm>& p)
{
    p.Method<&TSystemSettingsForm::FormShow>("FormShow");
    p.Method<&TSystemSettingsForm::suiButton1Click>("suiButton1Click");
    p.Method<&TSystemSettingsForm::suiButton2Click>("suiButton2Click");
}

void TSystemSettingsForm::RegisterCommandHandlers(TserverDM& module)
{
    module.ReplyHandlers["GET-SYSTEM-SETTINGS"] = &CommandGetSystemSettings;
    // The saver's own copy is refreshed by asking again.
    module.ReplyHandlers["SET-SYSTEM-SETTINGS"] = [](const AnsiString&, const AnsiString&) { RequestSystemSettings(); };
    module.NoticeHandlers["REFRESH-SYSTEM-SETTINGS"] = &CommandGetSystemSettings;
}

namespace {

AnsiString SessionFields()
{
    return CFormat("username=%s&session_id=%s", MainForm->username, MainForm->sessionId);
}

}  // namespace

void TSystemSettingsForm::FormShow(TObject*)
{
    // Both settings are read before anything is shown. A failed read raises
    // out of the showing: the window does not open, so it never offers
    // values it did not load (a suspended trading status and "(undefined)")
    // for a Save, and the error box names what failed.
    const AnsiString status = serverDM->GetServerResource("trading_status");
    const AnsiString greeting = serverDM->GetServerResource("greeting_message");
    PageControl->SetActivePage(TradingTab);
    int index = 0;
    if (!TryStrToInt(status, index) || index < 0 || index >= tradingStatusCB->Items()->Count())
        index = 0;
    tradingStatusCB->SetItemIndex(index);
    greetingMemo->SetText(greeting);
}

void TSystemSettingsForm::suiButton1Click(TObject*)
{
    serverDM->SetServerResource("trading_status", CFormat("%d", tradingStatusCB->ItemIndex()));
    serverDM->SetServerResource("greeting_message", greetingMemo->Text());
    Application->ProcessMessages();
    // The settings are stored; unless the server passes them on, no member
    // hears of them, and the window stays open for another Apply.
    if (!serverDM->PostCommand(serverDM->Endpoint, "command=set-system-settings&" + SessionFields())) {
        ShowMessage("The settings were stored, but the members were not told: the server cannot be reached.  "
                    "Please apply them again when the connection is back.");
        return;
    }
    SetModalResult(mrOk);
}

void TSystemSettingsForm::suiButton2Click(TObject*)
{
    SetModalResult(mrCancel);
}

void TSystemSettingsForm::RequestSystemSettings()
{
    Application->ProcessMessages();
    serverDM->PostCommand(serverDM->Endpoint, "command=get-system-settings&" + SessionFields());
}

void TSystemSettingsForm::CommandGetSystemSettings(const AnsiString&, const AnsiString& value)
{
    AnsiString field;
    if (GetParameter(value, "result", field) != 0) {
        ShowMessage("get system settings result error: " + value);
        return;
    }
    if (GetParameter(value, "trading_status", field) != 0) {
        ShowMessage("trading_status missing: " + value);
        return;
    }
    localDM->SetLocalResource("trading_status", UnescapeStoredText(field));
    if (GetParameter(value, "greeting_message", field) != 0) {
        ShowMessage("greeting_message missing: " + value);
        return;
    }
    localDM->SetLocalResource("greeting_message", UnescapeStoredText(field));
    if (ShowTradingStatus)
        ShowTradingStatus();
}
