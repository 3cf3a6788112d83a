// The user preferences window, its reply handler and its save.
#include "forms/FormUserPreferences.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "forms/FormLotsizeAdmin.h"
#include "forms/FormSupport.h"
#include "forms/StatusForm.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIForm.h"
#include "skin/SUIPageControl.h"

#include <utility>
#include <vector>

// The instance the reply handlers reach; while it is null, replies meant for this window are
// dropped.
TUserPreferencesForm* UserPreferencesForm = nullptr;

namespace {

// The unit name passed with every control lookup in the constructor.
constexpr const char* kFormUserPreferencesUnit = "FormUserPreferences";

// The keys of the reply, in the order they are stored, with the value
// stored when the reply lacks one.
constexpr std::pair<const char*, const char*> kPreferences[] = {
    {"EmailAlerts", "1"},     {"PlayTicketSound", "1"},       {"PlayChatSound", "1"}, {"PlayLoginSound", "0"},
    {"BringToFront", "1"},    {"MinimisedWarningSound", "1"}, {"MT4Granted", "0"},    {"MT4Enabled", "0"},
    {"LocalCurrency", "GBP"}, {"BrokerLotSize", "2"},
};

// A flag of the local settings: any non-zero number is on.
bool LocalFlag(const char* name)
{
    // Example: a stored "2" reads as on, while "abc" or "NULL" falls back to 0 and reads as off.
    return StrToIntDef(localDM->GetLocalResource(name), 0) != 0;
}

const char* FlagText(bool on)
{
    // Flags take this text form both in the local settings and in the fields sent to the server.
    return on ? "1" : "0";
}

}  // namespace

TUserPreferencesForm::TUserPreferencesForm(TComponent* owner) : TForm(owner)
{
    // The controls below are looked up by name, so the resource must be read first.
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormUserPreferencesUnit);
    pageControl = FormComponent<TsuiPageControl>(this, "pageControl", kFormUserPreferencesUnit);
    generalTB = FormComponent<TsuiTabSheet>(this, "generalTB", kFormUserPreferencesUnit);
    adminTB = FormComponent<TsuiTabSheet>(this, "adminTB", kFormUserPreferencesUnit);
    mt4TB = FormComponent<TsuiTabSheet>(this, "mt4TB", kFormUserPreferencesUnit);
    mt4brokerTB = FormComponent<TsuiTabSheet>(this, "mt4brokerTB", kFormUserPreferencesUnit);
    chatSoundCB = FormComponent<TsuiCheckBox>(this, "chatSoundCB", kFormUserPreferencesUnit);
    loginSoundCB = FormComponent<TsuiCheckBox>(this, "loginSoundCB", kFormUserPreferencesUnit);
    ticketSoundCB = FormComponent<TsuiCheckBox>(this, "ticketSoundCB", kFormUserPreferencesUnit);
    emailAlertsCB = FormComponent<TsuiCheckBox>(this, "emailAlertsCB", kFormUserPreferencesUnit);
    focusCB = FormComponent<TsuiCheckBox>(this, "focusCB", kFormUserPreferencesUnit);
    warningCB = FormComponent<TsuiCheckBox>(this, "warningCB", kFormUserPreferencesUnit);
    debugCB = FormComponent<TsuiCheckBox>(this, "debugCB", kFormUserPreferencesUnit);
    currencyCB = FormComponent<TsuiComboBox>(this, "currencyCB", kFormUserPreferencesUnit);
    statusLabel = FormComponent<TLabel>(this, "statusLabel", kFormUserPreferencesUnit);
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", kFormUserPreferencesUnit);
    mt4_enabledCB = FormComponent<TsuiCheckBox>(this, "mt4_enabledCB", kFormUserPreferencesUnit);
    lotRB = FormComponent<TsuiRadioButton>(this, "lotRB", kFormUserPreferencesUnit);
    minilotRB = FormComponent<TsuiRadioButton>(this, "minilotRB", kFormUserPreferencesUnit);
    microlotRB = FormComponent<TsuiRadioButton>(this, "microlotRB", kFormUserPreferencesUnit);
    SaveButton = FormComponent<TsuiButton>(this, "SaveButton", kFormUserPreferencesUnit);
    cancelButton = FormComponent<TsuiButton>(this, "cancelButton", kFormUserPreferencesUnit);
    LoadingPanel = FormComponent<TPanel>(this, "LoadingPanel", kFormUserPreferencesUnit);
    // The local store's query of the lot sizes sent with a save.
    miscQuery = New<TQuery>(this);
    // Named and bound to the local database; SavePreferences reads the lot sizes to send through
    // it.
    miscQuery->SetName("miscQuery");
    miscQuery->SetDatabaseName("local_db");
    ApplyMainWindowTheme(this);
}

void TUserPreferencesForm::Publish(TPublisher<TUserPreferencesForm>& p)
{
    // Each event handler is published under its own name.
    p.Method<&TUserPreferencesForm::SaveButtonClick>("SaveButtonClick");
    p.Method<&TUserPreferencesForm::cancelButtonClick>("cancelButtonClick");
    p.Method<&TUserPreferencesForm::mt4_enabledCBClick>("mt4_enabledCBClick");
    p.Method<&TUserPreferencesForm::suiButton1Click>("suiButton1Click");
    p.Method<&TUserPreferencesForm::currencyCBChange>("currencyCBChange");
    p.Method<&TUserPreferencesForm::lotRBClick>("lotRBClick");
    p.Method<&TUserPreferencesForm::FormClose>("FormClose");
}

void TUserPreferencesForm::RegisterCommandHandlers(TserverDM& module)
{
    // Each lambda forwards a reply to the global instance only when it is set.
    module.ReplyHandlers["GET-USER-PREFERENCES"] = [](const AnsiString& command, const AnsiString& value) {
        if (UserPreferencesForm != nullptr)
            UserPreferencesForm->CommandGetUserPreferences(command, value);
    };
    module.ReplyHandlers["SET-USER-PREFERENCES"] = [](const AnsiString& command, const AnsiString& value) {
        if (UserPreferencesForm != nullptr)
            UserPreferencesForm->CommandSetUserPreferences(command, value);
    };
}

// --- Showing ---------------------------------------------------------------------------

void TUserPreferencesForm::ShowMode(int mode)
{
    // Every mode starts on the first page with the loading panel hidden.
    pageControl->SetActivePageIndex(0);
    LoadingPanel->SetVisible(false);
    // Stored before any request, because a reply handled during the post reads mode_ to decide
    // which buttons to enable.
    mode_ = mode;
    if (mode == 0) {
        SetCaption("User Preferences");
        cancelButton->SetCaption("Cancel");
        // The controls hold the last load; when the last request failed
        // they hold none, and only a new answer makes them savable.
        const bool loaded = !loadFailed_ || RequestPreferences();
        if (!loaded)
            ShowMessage("Your settings could not be loaded: the server cannot be reached.  Apply is available once "
                        "they are.");
        // After a failed reload, Apply stays disabled while Cancel stays available.
        SaveButton->SetEnabled(loaded);
        cancelButton->SetEnabled(true);
    } else if (mode == 1) {
        // The loading panel covers the client area until a reply enables the window.
        LoadingPanel->SetAlign(alClient);
        LoadingPanel->SetVisible(true);
        // Moves the main window off the screen and shrinks it to 1 by 1, so only this window
        // shows.
        MainForm->SetLeft(10000);
        MainForm->SetTop(10000);
        MainForm->SetWidth(1);
        MainForm->SetHeight(1);
        SetCaption("MT4 Expert Advisor Settings");
        cancelButton->SetCaption("Exit");
        // Everything stays disabled until CommandGetUserPreferences enables it.
        suiForm1->SetEnabled(false);
        SaveButton->SetEnabled(false);
        cancelButton->SetEnabled(false);
        // The doubled ampersand shows one literal ampersand instead of marking an accelerator key.
        SaveButton->SetCaption("Save && Exit");
        adminTB->SetTabVisible(false);
        generalTB->SetTabVisible(false);
        mt4brokerTB->SetTabVisible(true);
        mt4TB->SetTabVisible(true);
        // Unanswered, the window offers its Exit instead of waiting for
        // settings that will not come.
        if (!RequestPreferences()) {
            ShowMessage("Your settings could not be loaded: the server cannot be reached.");
            suiForm1->SetEnabled(true);
            cancelButton->SetEnabled(true);
        }
        StatusForm->Step(100);
    }
    // Blocks until a button sets the modal result or the window closes.
    ShowModal();
}

bool TUserPreferencesForm::RequestPreferences()
{
    // The username and session ID come from the main window, so the login must have set them.
    const bool posted =
        serverDM->PostCommand(serverDM->Endpoint, CFormat("command=get-user-preferences&username=%s&session_id=%s",
                                                          MainForm->username, MainForm->sessionId));
    // A reply handled inside the post has cleared the flag already.
    if (!posted)
        loadFailed_ = true;
    // Example: with loadFailed_ true, a post that is sent but whose reply is not handled during it
    // returns false. After a clean load, a sent post returns true at once.
    return posted && !loadFailed_;
}

// --- The reply -------------------------------------------------------------------------

void TUserPreferencesForm::CommandGetUserPreferences(const AnsiString&, const AnsiString& value)
{
    AnsiString text;
    // Only a reply with no result field is rejected here; the result's value is not inspected. A
    // rejected reply leaves loadFailed_ and the local settings as they were.
    if (GetParameter(value, "result", text) != 0) {
        ShowMessage("user preferences result error: " + value);
        return;
    }
    loadFailed_ = false;
    // Every key in the table is written, so a reply that lacks a key resets that setting to its
    // default. For example, a missing LocalCurrency stores "GBP".
    for (const auto& [name, fallback] : kPreferences) {
        AnsiString setting;
        const bool present = GetParameter(value, name, setting) == 0;
        if (!present)
            setting = fallback;
        localDM->SetLocalResource(name, setting);
        // The main window's flag becomes the reply's number, or 0 when the key is absent or its
        // text is not numeric.
        if (AnsiString(name) == "MT4Granted")
            MainForm->mt4Enabled = present ? StrToIntDef(setting, 0) : 0;
    }
    // The controls are refreshed even while the window is hidden, as it is after login.
    LoadControls();
    // In mode 0 this turns Apply back on, since ShowMode may have left it disabled after a failed
    // load.
    if (mode_ == 0)
        SaveButton->SetEnabled(true);
    if (mode_ == 1) {
        suiForm1->SetEnabled(true);
        SaveButton->SetEnabled(true);
        cancelButton->SetEnabled(true);
        LoadingPanel->SetVisible(false);
        // Mode 1 opens on the third page, index 2.
        pageControl->SetActivePageIndex(2);
    }
}

void TUserPreferencesForm::CommandSetUserPreferences(const AnsiString&, const AnsiString& value)
{
    // Runs during the save's post. SavePreferences clears these three fields just before posting,
    // so an earlier answer is never reused.
    saveAnswered_ = true;
    // A missing field leaves the string empty, which the save treats as "not stored".
    if (GetParameter(value, "result", saveResult_) != 0)
        saveResult_.clear();
    if (GetParameter(value, "message", saveMessage_) != 0)
        saveMessage_.clear();
}

void TUserPreferencesForm::LoadControls()
{
    ticketSoundCB->SetChecked(LocalFlag("PlayTicketSound"));
    chatSoundCB->SetChecked(LocalFlag("PlayChatSound"));
    loginSoundCB->SetChecked(LocalFlag("PlayLoginSound"));
    // The admin tab is hidden first and shown only to user type 1 outside mode 1; DebugMode is
    // read only in that case.
    adminTB->SetTabVisible(false);
    if (MainForm->userType == 1 && mode_ != 1) {
        adminTB->SetTabVisible(true);
        debugCB->SetChecked(LocalFlag("DebugMode"));
    }
    emailAlertsCB->SetChecked(LocalFlag("EmailAlerts"));
    focusCB->SetChecked(LocalFlag("BringToFront"));
    warningCB->SetChecked(LocalFlag("MinimisedWarningSound"));
    // Both MT4 tabs are hidden unless the main window's flag is exactly 1. This overrides the tabs
    // ShowMode turned on for mode 1.
    mt4TB->SetTabVisible(false);
    mt4brokerTB->SetTabVisible(false);
    if (MainForm->mt4Enabled == 1) {
        mt4TB->SetTabVisible(true);
        mt4brokerTB->SetTabVisible(true);
    }
    // Goes through the guarded setter, so loading raises no click questions.
    SetExpertAdvisorChecked(LocalFlag("MT4Enabled"));
    AnsiString currency = localDM->GetLocalResource("LocalCurrency");
    // A stored "NULL" text counts as GBP.
    if (currency == "NULL")
        currency = "GBP";
    // The first item whose text equals it; when none does, the last item.
    TStrings* currencies = currencyCB->Items();
    // Example: with the items GBP, USD and EUR and the currency JPY, index 2 is selected; an empty
    // list gives -1.
    int selected = currencies->Count() - 1;
    for (int i = 0; i < currencies->Count(); ++i) {
        if (currencies->Strings(i) == currency) {
            selected = i;
            break;
        }
    }
    currencyCB->SetItemIndex(selected);
    const AnsiString lotSize = localDM->GetLocalResource("BrokerLotSize");
    // Any other stored value leaves the radio buttons as they were.
    if (lotSize == "1")
        lotRB->SetChecked(true);
    else if (lotSize == "2")
        minilotRB->SetChecked(true);
    else if (lotSize == "3")
        microlotRB->SetChecked(true);
    // This may clear the expert advisor box set just above when the lot sizes are not configured.
    ShowLotsizeStatus();
}

// --- Lot sizes -------------------------------------------------------------------------

bool TUserPreferencesForm::LotsizeConfigured()
{
    // Uses the data module's shared query, not this window's own, and closes it before each reuse.
    TQuery* query = localDM->miscQuery;
    query->Close();
    query->SQL()->SetText("select * from lotsize_tbl");
    query->Open();
    const bool any = !query->Eof();
    query->Close();
    // An empty table counts as not configured.
    if (!any)
        return false;
    query->SQL()->SetText("select * from lotsize_tbl where lotsize = '0'");
    query->Open();
    const bool zero = !query->Eof();
    query->Close();
    // A single row with lotsize '0' is enough to count as not configured.
    return !zero;
}

void TUserPreferencesForm::ShowLotsizeStatus()
{
    if (LotsizeConfigured()) {
        statusLabel->SetCaption("Configured");
        statusLabel->Font()->SetColor(static_cast<TColor>(32768));
    } else {
        // The box is switched off through the guarded setter, so no click question follows.
        SetExpertAdvisorChecked(false);
        statusLabel->SetCaption("Not Configured");
        statusLabel->Font()->SetColor(static_cast<TColor>(255));
    }
}

// --- Saving ----------------------------------------------------------------------------

AnsiString TUserPreferencesForm::CheckedLotSize() const
{
    AnsiString size;
    // The checks do not stop at the first hit; the last checked button wins.
    if (lotRB->Checked())
        size = "1";
    if (minilotRB->Checked())
        size = "2";
    if (microlotRB->Checked())
        size = "3";
    return size;
}

bool TUserPreferencesForm::SavePreferences()
{
    // Every field is appended to one query-style string, with each value appended as it stands.
    AnsiString fields = "username=" + MainForm->username + "&session_id=" + MainForm->sessionId;
    // The local copies change only once the server has taken the settings.
    std::vector<std::pair<const char*, AnsiString>> local;
    // The local setting name and the server field name are passed separately because they can
    // differ: MinimisedWarningSound is sent as MinimiseWarningSound.
    const auto flag = [&fields, &local](const char* setting, const char* field, bool on) {
        local.emplace_back(setting, FlagText(on));
        fields += CFormat("&%s=%s", field, FlagText(on));
    };
    flag("PlayTicketSound", "PlayTicketSound", ticketSoundCB->Checked());
    flag("PlayChatSound", "PlayChatSound", chatSoundCB->Checked());
    flag("PlayLoginSound", "PlayLoginSound", loginSoundCB->Checked());
    // For other user types, DebugMode is neither sent nor stored locally.
    if (MainForm->userType == 1)
        flag("DebugMode", "DebugMode", debugCB->Checked());
    flag("MinimisedWarningSound", "MinimiseWarningSound", warningCB->Checked());
    flag("BringToFront", "BringToFront", focusCB->Checked());
    flag("EmailAlerts", "EmailAlerts", emailAlertsCB->Checked());
    flag("MT4Enabled", "MT4Enabled", mt4_enabledCB->Checked());
    // The combo's text, not its index, is both sent and stored.
    const AnsiString currency = currencyCB->Text();
    local.emplace_back("LocalCurrency", currency);
    fields += "&LocalCurrency=" + currency;
    const AnsiString granularity = CheckedLotSize();
    local.emplace_back("BrokerLotSize", granularity);
    fields += "&BrokerLotSize=" + granularity;
    // Lot sizes are sent only while the expert advisor box is checked.
    if (mt4_enabledCB->Checked()) {
        // The list grows with the table: no row is ever cut off.
        AnsiString list;
        miscQuery->Close();
        miscQuery->SQL()->SetText("select * from lotsize_tbl");
        miscQuery->Open();
        for (; !miscQuery->Eof(); miscQuery->Next()) {
            // A lot size whose text is not a number counts as 0.
            const double lots = StrToFloatDef(miscQuery->FieldByName("lotsize")->AsString(), 0.0);
            AnsiString written;
            // Example: 2.5 is written as "2" for lots (the int cast truncates), "2.5" for mini
            // lots and "2.50" for micro lots. With no granularity checked, the size is left empty
            // but is still added.
            if (granularity == "1")
                written = CFormat("%d", static_cast<int>(lots));
            else if (granularity == "2")
                written = CFormat("%.1f", lots);
            else if (granularity == "3")
                written = CFormat("%.2f", lots);
            // Each row adds its currency symbol and its formatted size to the list, in table
            // order.
            AddParameter(list, "currency", miscQuery->FieldByName("currency_symbol")->AsString());
            AddParameter(list, "lotsize", written);
        }
        miscQuery->Close();
        fields += "&LotSizeData=" + list;
    }
    fields += "&command=set-user-preferences";

    // A post the server did not answer, or an answer that does not say the
    // settings were stored (its result an error, or no result at all: the
    // server's database was away), leaves the window open with what the
    // user chose, for another Apply; nothing is sent later on its own.
    saveAnswered_ = false;
    saveResult_.clear();
    saveMessage_.clear();
    // The reply handler is expected to run during the post and fill the three fields checked
    // below.
    if (!serverDM->PostCommand(serverDM->Endpoint, fields)) {
        ShowMessage("Your preferences were not saved: the server cannot be reached.  Please try again when the "
                    "connection is back.");
        return false;
    }
    // Example: result "1" with message "db" gives "the server could not store them (db)"; an
    // answer with neither field gives the bare reason.
    if (!saveAnswered_ || saveResult_ != "0") {
        AnsiString reason = "the server could not store them";
        if (!saveMessage_.empty())
            reason += " (" + saveMessage_ + ")";
        else if (!saveResult_.empty())
            reason += " (result " + saveResult_ + ")";
        ShowMessage("Your preferences were not saved: " + reason + ".  Please try again later.");
        return false;
    }
    // The local settings change only on this path.
    for (const auto& [setting, value] : local)
        localDM->SetLocalResource(setting, value);
    // Pending messages are handled, then the thread sleeps 2000 ms before the repeat post.
    Application->ProcessMessages();
    CurrentClock().Sleep(2000);
    // The repeat only makes sure: the server has the settings already.
    static_cast<void>(serverDM->PostCommand(serverDM->Endpoint, fields));
    // The message appears only when the main window's mgEnabled is 0.
    if (MainForm->mgEnabled == 0)
        ShowMessage("Your settings have been applied to the MT4 trading account.");
    // The result ends the modal run, which closes the window.
    SetModalResult(mrOk);
    return true;
}

// --- Events ----------------------------------------------------------------------------

void TUserPreferencesForm::SaveButtonClick(TObject*)
{
    // Both buttons are disabled so that a second click cannot start another save while this one
    // posts.
    SaveButton->SetEnabled(false);
    cancelButton->SetEnabled(false);
    // Back for another try whenever the save did not close the window: it
    // failed in words, or raised (the local lot sizes could not be read).
    bool saved = false;
    // Runs on every exit from this method, including an exception from SavePreferences, in which
    // case saved is still false.
    const TFinally enableAgain([this, &saved] {
        if (saved)
            return;
        SaveButton->SetEnabled(true);
        cancelButton->SetEnabled(true);
    });
    saved = SavePreferences();
}

void TUserPreferencesForm::cancelButtonClick(TObject*)
{
    // In mode 1, cancelling also ends the program, because the window is the whole program there.
    SetModalResult(mrCancel);
    if (mode_ == 1)
        Application->Terminate();
}

void TUserPreferencesForm::FormClose(TObject*, TCloseAction&)
{
    // Only mode 1 ends the program on close.
    if (mode_ != 1)
        return;
    Application->Terminate();
    // Pending messages are processed, and a 2000 ms wait follows before the handler returns.
    Application->ProcessMessages();
    CurrentClock().Sleep(2000);
}

void TUserPreferencesForm::currencyCBChange(TObject*)
{
    // Stored locally at once, before any Apply, unlike the values SavePreferences writes only
    // after the server accepts them.
    localDM->SetLocalResource("LocalCurrency", currencyCB->Text());
}

void TUserPreferencesForm::lotRBClick(TObject*)
{
    // Also stored at once; an empty value is stored when no button is checked.
    localDM->SetLocalResource("BrokerLotSize", CheckedLotSize());
}

void TUserPreferencesForm::suiButton1Click(TObject*)
{
    // The lot-size editor runs modally, and the status is read again once it closes, which may
    // clear the expert advisor box.
    LotsizeAdminForm->ShowModal();
    ShowLotsizeStatus();
}

void TUserPreferencesForm::SetExpertAdvisorChecked(bool checked)
{
    // While the flag is set, mt4_enabledCBClick returns at once if the change raises a click.
    settingExpertAdvisor_ = true;
    mt4_enabledCB->SetChecked(checked);
    settingExpertAdvisor_ = false;
}

void TUserPreferencesForm::mt4_enabledCBClick(TObject*)
{
    // The box follows the user's clicks only: the window's own changes of
    // it (loading, a refusal, a lot-size status) ask nothing.
    if (settingExpertAdvisor_ || !Visible() || LoadingPanel->Visible())
        return;
    // Turning the box on while the lot sizes are not configured is undone at once; turning it off
    // needs no check.
    if (mt4_enabledCB->Checked() && !LotsizeConfigured()) {
        ShowMessage("You have not configured your lotsize.  Please use the\nLotsize Conifguration tool and specify "
                    "your lotsize.\nYou can not enable the MT4 EA until the lotsize has\nbeen set.");
        SetExpertAdvisorChecked(false);
        return;
    }
    // The change exists only in the box until Apply sends it to the server.
    ShowMessage("You have altered your MT4 Expert Advisor settings.\nThese changes will take affect when you press "
                "the\nApply button - thus saving your user preferences.");
    ShowLotsizeStatus();
}
