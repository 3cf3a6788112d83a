// The system settings window and the local copy of the service-wide settings.
#include "forms/SystemSettingsForm.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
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

#include <vector>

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

// A service-wide setting's row, by its name: its value, as Save writes it.
// (creation_date moves with every write, the same value again included.)
// The rows are named by their condition (TserverDM::ServerResourceRow).
const TRowStamp& SettingStamp()
{
    static const TRowStamp stamp("resource_tbl", "resource_id", {"resource_value"}, {"creation_date"});
    return stamp;
}

}  // namespace

void TSystemSettingsForm::FormShow(TObject*)
{
    // Both settings are read before anything is shown. A failed read raises
    // out of the showing: the window does not open, so it never offers
    // values it did not load (a suspended trading status and "(undefined)")
    // for a Save, and the error box names what failed.
    LoadSettings();
    PageControl->SetActivePage(TradingTab);
}

void TSystemSettingsForm::LoadSettings()
{
    // Each value is read with its row's stamp, in one statement.
    const auto read = [](const char* name, TLoadedSetting& loaded) {
        const AnsiString value = serverDM->GetServerResource(name, "creation_date, " + SettingStamp().Column());
        loaded.stamp = TRowStamp::Read(serverDM->miscQuery);
        loaded.storedAt =
            loaded.stamp.empty() ? AnsiString() : serverDM->miscQuery->FieldByName("creation_date")->AsString();
        return value;
    };
    TLoadedSetting status;
    TLoadedSetting greeting;
    const AnsiString statusText = read("trading_status", status);
    const AnsiString greetingText = read("greeting_message", greeting);
    serverDM->miscQuery->Close();
    int index = 0;
    if (!TryStrToInt(statusText, index) || index < 0 || index >= tradingStatusCB->Items()->Count())
        index = 0;
    tradingStatusCB->SetItemIndex(index);
    greetingMemo->SetText(greetingText);
    // What Save would write of the settings as shown: a status that was no
    // usable index and shows as suspended is not rewritten unless changed.
    status.shown = CFormat("%d", tradingStatusCB->ItemIndex());
    greeting.shown = greetingMemo->Text();
    status_ = status;
    greeting_ = greeting;
}

bool TSystemSettingsForm::SaveSettings()
{
    struct TSetting {
        const char* name;
        // As a refusal names it.
        const char* noun;
        AnsiString value;
        TLoadedSetting& loaded;
        THeldSave save;
    };
    TSetting settings[] = {
        {"trading_status", "trading status", CFormat("%d", tradingStatusCB->ItemIndex()), status_,
         THeldSave(status_.stamp)},
        {"greeting_message", "greeting message", greetingMemo->Text(), greeting_, THeldSave(greeting_.stamp)},
    };
    TMyQuery* query = serverDM->miscQuery;
    TMyConnection* connection = query->Connection();
    std::vector<const TSetting*> refused;
    // Both settings are written together or not at all.
    StartSaveTransaction(connection);
    try {
        for (TSetting& setting : settings) {
            const bool changed = setting.value != setting.loaded.shown;
            const AnsiString row = TserverDM::ServerResourceRow(setting.name);
            if (!setting.loaded.stamp.empty()) {
                if (!changed)
                    continue;
                SettingStamp().Update(query, TserverDM::ServerResourceUpdate(setting.value), row, setting.save);
                if (setting.save.outcome == TStampedSave::Changed)
                    refused.push_back(&setting);
                continue;
            }
            // The setting had no row when the window loaded it: it gets one
            // now, unless someone has stored it since. The read locks the
            // name, so no one can until this save ends.
            const AnsiString readStamp = "select " + SettingStamp().Column() + " from resource_tbl where " + row;
            RunStatement(query, readStamp + " for update", true);
            if (!query->IsEmpty()) {
                if (changed)
                    refused.push_back(&setting);
                continue;
            }
            RunStatement(query, TserverDM::ServerResourceInsert(setting.name, setting.value), false);
            RunStatement(query, readStamp, true);
            setting.save.written = TRowStamp::Read(query);
            setting.save.outcome = TStampedSave::Saved;
        }
        query->Close();
        if (refused.empty())
            connection->Commit();
        else
            connection->Rollback();
    } catch (...) {
        RollBackAfterError(connection);
        throw;
    }
    if (refused.empty()) {
        // A later Save of this window (after a failed post) holds to what
        // this one wrote.
        for (TSetting& setting : settings)
            if (setting.save.outcome == TStampedSave::Saved)
                setting.loaded = {setting.value, setting.save.written, setting.loaded.storedAt};
        return true;
    }
    LoadSettings();
    const auto when = [](const TSetting& setting) {
        return setting.loaded.storedAt.empty() ? AnsiString() : " (at " + setting.loaded.storedAt + ")";
    };
    const AnsiString subject = AnsiString("The ") + refused[0]->noun;
    AnsiString noun = refused[0]->noun;
    AnsiString detail = when(*refused[0]);
    if (refused.size() > 1) {
        detail += AnsiString(", and so was the ") + refused[1]->noun + when(*refused[1]);
        noun += AnsiString(" and the ") + refused[1]->noun;
    }
    ShowMessage(TRowStamp::Refusal(subject, noun, detail));
    return false;
}

void TSystemSettingsForm::suiButton1Click(TObject*)
{
    // The database away or refusing: the window says so and stays as set,
    // for another press.
    bool saved = false;
    if (!SaveOrSay({"The settings", "saved", true}, [&] { saved = SaveSettings(); }) || !saved)
        return;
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
