// The user preferences window against the command-server double: the
// reply's keys and defaults in the local settings and the controls, the
// save's request bodies (posted twice on the manual clock), the lot-size
// status, and the expert-advisor-only mode that ends the program.
#include "forms/FormUserPreferences.h"

#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "forms/FormLotsizeAdmin.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIForm.h"
#include "skin/SUIPageControl.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using commandserver::AddPair;

class UserPreferencesFormTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        // A skipped or already failed base set-up leaves no program to log into, so the rest of
        // the set-up is not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every request body the tests expect begins with this member's user name and session, so
        // they all depend on this login.
        LogInOnTheDouble("testmember", "5-6-7-8", "memberpass1");
        // With this flag on, a save shows no dialog;
        // ASaveWithoutTheDesktopClientSaysItReachedTheTradingAccount clears it and gets the
        // trading-account message instead.
        MainForm->mgEnabled = 1;
        // Records how many bodies the login has already posted, so NewBodies and the firstRequest
        // + 2 counts see only what a test itself sends.
        firstRequest = Bodies().size();
    }

    // The request bodies since the set-up's login.
    std::vector<std::string> NewBodies()
    {
        std::vector<std::string> bodies = Bodies();
        // Drops the first firstRequest bodies. This relies on the body log only growing after the
        // set-up; the remaining order is still the posting order.
        bodies.erase(bodies.begin(), bodies.begin() + static_cast<std::ptrdiff_t>(firstRequest));
        return bodies;
    }

    // Lists the captions of the tabs whose TabVisible is set, in page order. This is how the tests
    // see which tabs a reply or a mode has hidden.
    static std::vector<std::string> Visible()
    {
        std::vector<std::string> tabs;
        TsuiPageControl* pages = UserPreferencesForm->pageControl;
        for (int i = 0; i < pages->GetPageCount(); ++i)
            if (pages->GetPage(i)->TabVisible())
                tabs.push_back(pages->GetPage(i)->Caption());
        return tabs;
    }

    std::size_t firstRequest = 0;
};

TEST_F(UserPreferencesFormTest, TheWindowAsItsFormFileMakesIt)
{
    TUserPreferencesForm& form = *UserPreferencesForm;
    // The four pages in the expected order are generalTB, adminTB, mt4TB and mt4brokerTB; only the
    // first is checked by position.
    ASSERT_EQ(form.pageControl->GetPageCount(), 4);
    EXPECT_EQ(form.pageControl->GetPage(0), form.generalTB);
    EXPECT_EQ(form.generalTB->Caption(), "General");
    EXPECT_EQ(form.adminTB->Caption(), "System Settings");
    EXPECT_EQ(form.mt4TB->Caption(), "MT4 Settings");
    EXPECT_EQ(form.mt4brokerTB->Caption(), "Broker Settings");
    const std::pair<TControl*, const char*> captions[] = {
        {form.chatSoundCB, "Play Sound When New Chat Message Received"},
        {form.loginSoundCB, "Play Sound When Users Login / Logout"},
        {form.ticketSoundCB, "Play Sound When New Ticket Received"},
        {form.emailAlertsCB, "Enable Email Alerts"},
        {form.focusCB, "Bring Application To Front When new Ticket Received"},
        {form.warningCB, "When Minimsed Play Waning Sound Indicating New Ticket"},
        {form.debugCB, "Run Application In Debug Mode"},
        {form.suiButton1, "Lot Configuration Tool"},
        {form.mt4_enabledCB, "Enable MT4 Automated Trading"},
        {form.lotRB, "My Broker Only Supports Lots"},
        {form.minilotRB, "My Broker Supports Lots && Mini Lots"},
        {form.microlotRB, "My Broker Supports Lots, Mini Lots && Micro Lots"},
        {form.SaveButton, "Apply"},
        {form.cancelButton, "Cancel"},
        {form.LoadingPanel, "Please Wait - Loading Preferences"},
        {form.statusLabel, "Not Configured"},
    };
    // Passes each control's Name to the failure message, so a wrong caption shows which control it
    // belongs to.
    for (const auto& [control, caption] : captions)
        EXPECT_EQ(control->Caption(), caption) << control->Name();
    // 255 is the label colour for the not-configured state; TheLotSizeStatus expects 32768 once
    // lot sizes are set and 255 again when they are not.
    EXPECT_EQ(form.statusLabel->Font()->Color(), static_cast<TColor>(255));
    // Mini lots are the form file's starting granularity, which matches the BrokerLotSize default
    // of 2 that an empty reply stores.
    EXPECT_TRUE(form.minilotRB->Checked());
    EXPECT_FALSE(form.lotRB->Checked());
    EXPECT_FALSE(form.microlotRB->Checked());
    TStrings* items = form.currencyCB->Items();
    // Index 65 is the last of the 66 items; any currency the list lacks falls back to this last
    // item.
    ASSERT_EQ(items->Count(), 66);
    EXPECT_EQ(items->Strings(0), "AED");
    EXPECT_EQ(items->Strings(17), "EUR");
    EXPECT_EQ(items->Strings(19), "GBP");
    EXPECT_EQ(items->Strings(65), "ZAR");
}

// A reply with nothing but "result" stores every default; the account is
// then not granted the expert advisor, so its two tabs are hidden.
TEST_F(UserPreferencesFormTest, AReplyWithOnlyTheResultStoresTheDefaults)
{
    // mt4Enabled and lotRB are set to the opposite of the defaults, so the assertions below show
    // that the reply itself resets them.
    MainForm->mt4Enabled = 1;
    UserPreferencesForm->lotRB->SetChecked(true);
    // AddPair("", "result", "0") builds a reply holding only a result of 0, so every other key
    // takes its default.
    UserPreferencesForm->CommandGetUserPreferences("GET-USER-PREFERENCES", AddPair("", "result", "0"));
    const std::pair<const char*, const char*> stored[] = {
        {"EmailAlerts", "1"},     {"PlayTicketSound", "1"},       {"PlayChatSound", "1"}, {"PlayLoginSound", "0"},
        {"BringToFront", "1"},    {"MinimisedWarningSound", "1"}, {"MT4Granted", "0"},    {"MT4Enabled", "0"},
        {"LocalCurrency", "GBP"}, {"BrokerLotSize", "2"},
    };
    for (const auto& [key, value] : stored)
        EXPECT_EQ(localDM->GetLocalResource(key), value) << key;
    // mt4Enabled follows the MT4Granted default of "0", not the value set above, so the reply
    // switches it off.
    EXPECT_EQ(MainForm->mt4Enabled, 0);
    TUserPreferencesForm& form = *UserPreferencesForm;
    // Only the General tab is left, because the account is neither an administrator nor granted
    // the expert advisor.
    EXPECT_EQ(Visible(), (std::vector<std::string>{"General"}));
    EXPECT_TRUE(form.ticketSoundCB->Checked());
    EXPECT_TRUE(form.chatSoundCB->Checked());
    EXPECT_FALSE(form.loginSoundCB->Checked());
    EXPECT_TRUE(form.emailAlertsCB->Checked());
    EXPECT_TRUE(form.focusCB->Checked());
    EXPECT_TRUE(form.warningCB->Checked());
    EXPECT_FALSE(form.mt4_enabledCB->Checked());
    EXPECT_EQ(form.currencyCB->Text(), "GBP");
    EXPECT_TRUE(form.minilotRB->Checked());
    EXPECT_FALSE(form.lotRB->Checked());
    // Loading a reply raises no dialog, even though mt4_enabledCB is unchecked by it.
    EXPECT_TRUE(dialogs->Requests().empty());
}

TEST_F(UserPreferencesFormTest, AReplyWithACurrencyOutsideTheListSelectsTheLastItem)
{
    TUserPreferencesForm& form = *UserPreferencesForm;
    // The first reply puts GBP in place, so the fallback below is seen to move the selection away
    // from a real item.
    form.CommandGetUserPreferences("GET-USER-PREFERENCES", AddPair("", "result", "0"));
    EXPECT_EQ(form.currencyCB->Text(), "GBP");
    // Nesting AddPair adds LocalCurrency=XYZ after the result pair. The unknown code is stored
    // locally as it is and is not corrected.
    form.CommandGetUserPreferences("GET-USER-PREFERENCES", AddPair(AddPair("", "result", "0"), "LocalCurrency", "XYZ"));
    EXPECT_EQ(localDM->GetLocalResource("LocalCurrency"), "XYZ");
    EXPECT_EQ(form.currencyCB->Text(), "ZAR");
    EXPECT_EQ(form.currencyCB->ItemIndex(), form.currencyCB->Items()->Count() - 1);
}

TEST_F(UserPreferencesFormTest, TheReplyOfTheDoubleCarriesTheGrantAndTheStoredValues)
{
    // Grants the expert advisor on the server database. The get reply below then makes mt4Enabled
    // 1, even though the saved body sends MT4Enabled=0.
    Sql("update user_tbl set mt4_enabled=1, email_alerts=0 where username='testmember'");
    // userType 1 is the administrator, which is what makes the System Settings tab visible next to
    // the two expert-advisor tabs.
    MainForm->userType = 1;
    // DebugMode is not part of this save body, so debugCB can only be checked from this local
    // value.
    localDM->SetLocalResource("DebugMode", "1");
    // A set and then a get go round through the double. The assertions show that the get's reply
    // reaches the form, which sends the stored values back into the local settings and the
    // controls.
    serverDM->PostCommand(serverDM->Endpoint, "username=testmember&session_id=5-6-7-8&PlayTicketSound=0&PlayChatSound="
                                              "1&PlayLoginSound=1&MinimiseWarningSound=0&BringToFront=0&EmailAlerts=0&"
                                              "MT4Enabled=0&LocalCurrency=JPY&BrokerLotSize=3&command=set-user-"
                                              "preferences");
    serverDM->PostCommand(serverDM->Endpoint, "command=get-user-preferences&username=testmember&session_id=5-6-7-8");
    EXPECT_EQ(MainForm->mt4Enabled, 1);
    // The body's key MinimiseWarningSound comes back under the local key MinimisedWarningSound.
    EXPECT_EQ(localDM->GetLocalResource("MinimisedWarningSound"), "0");
    EXPECT_EQ(localDM->GetLocalResource("EmailAlerts"), "0");
    TUserPreferencesForm& form = *UserPreferencesForm;
    EXPECT_EQ(Visible(), (std::vector<std::string>{"General", "System Settings", "MT4 Settings", "Broker Settings"}));
    EXPECT_TRUE(form.debugCB->Checked());
    EXPECT_FALSE(form.ticketSoundCB->Checked());
    EXPECT_TRUE(form.loginSoundCB->Checked());
    EXPECT_FALSE(form.warningCB->Checked());
    EXPECT_FALSE(form.focusCB->Checked());
    EXPECT_EQ(form.currencyCB->Text(), "JPY");
    // The body's BrokerLotSize=3 selects micro lots, matching the 1, 2 and 3 mapping in
    // SaveBodies.
    EXPECT_TRUE(form.microlotRB->Checked());
    EXPECT_FALSE(form.minilotRB->Checked());
}

TEST_F(UserPreferencesFormTest, LoadingTheControlsFromTheLocalSettings)
{
    struct Case {
        const char* currency;
        const char* lotSize;
        const char* shown;  // the currency selected afterwards
        // These codes are the same numbers the save sends as BrokerLotSize for each radio button.
        int checked;        // 1 lots, 2 mini lots, 3 micro lots
    };
    // A currency that no item's text equals (also in other letter case)
    // leaves the last item selected, whatever was selected before; an
    // unknown granularity leaves the radio buttons as they were.
    const Case cases[] = {{"USD", "1", "USD", 1},
                          {"XYZ", "3", "ZAR", 3},
                          {"NULL", "9", "GBP", 3},
                          {"gbp", "2", "ZAR", 2},
                          {"AED", "2", "AED", 2}};
    TUserPreferencesForm& form = *UserPreferencesForm;
    // The cases run in order on one form, so each one starts with the selection the one before it
    // left. The "NULL" case keeps micro lots from the XYZ case because "9" changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        // Deleting the row makes the setting read as "NULL", the value CancelSavesNothing sees for
        // a key that was never written. A missing currency then shows GBP, not the last item.
        if (std::string(c.currency) == "NULL")
            LocalSql("delete from local_resource_tbl where resource_name='LocalCurrency'");
        else
            localDM->SetLocalResource("LocalCurrency", c.currency);
        localDM->SetLocalResource("BrokerLotSize", c.lotSize);
        // LoadControls reads only the local settings and posts nothing, so every case here runs
        // without the double.
        form.LoadControls();
        EXPECT_EQ(form.currencyCB->Text(), c.shown);
        EXPECT_EQ(form.lotRB->Checked(), c.checked == 1);
        EXPECT_EQ(form.minilotRB->Checked(), c.checked == 2);
        EXPECT_EQ(form.microlotRB->Checked(), c.checked == 3);
    }
    // A flag is any non-zero number; "NULL" reads as off.
    localDM->SetLocalResource("PlayLoginSound", "7");
    // With its row removed, PlayChatSound reads as "NULL" and loads as unchecked, while "7" counts
    // as on.
    LocalSql("delete from local_resource_tbl where resource_name='PlayChatSound'");
    form.LoadControls();
    EXPECT_TRUE(form.loginSoundCB->Checked());
    EXPECT_FALSE(form.chatSoundCB->Checked());
}

TEST_F(UserPreferencesFormTest, TheLotSizeStatus)
{
    TUserPreferencesForm& form = *UserPreferencesForm;
    // An empty lotsize_tbl counts as not configured.
    EXPECT_FALSE(form.LotsizeConfigured());
    LocalSql("insert into lotsize_tbl (currency_symbol, lotsize) values ('EUR', '2.7')");
    LocalSql("insert into lotsize_tbl (currency_symbol, lotsize) values ('USD', '1')");
    EXPECT_TRUE(form.LotsizeConfigured());
    form.ShowLotsizeStatus();
    EXPECT_EQ(form.statusLabel->Caption(), "Configured");
    EXPECT_EQ(form.statusLabel->Font()->Color(), static_cast<TColor>(32768));
    // One row with a lot size of 0 is enough to make the whole table not configured again, even
    // with the two good rows still present.
    LocalSql("insert into lotsize_tbl (currency_symbol, lotsize) values ('GBP', '0')");
    // Checking the box while the table is incomplete does not hold: ShowLotsizeStatus unchecks it,
    // and because the window is hidden no dialog is shown.
    form.mt4_enabledCB->SetChecked(true);
    form.ShowLotsizeStatus();
    EXPECT_FALSE(form.LotsizeConfigured());
    EXPECT_EQ(form.statusLabel->Caption(), "Not Configured");
    EXPECT_EQ(form.statusLabel->Font()->Color(), static_cast<TColor>(255));
    EXPECT_FALSE(form.mt4_enabledCB->Checked());
    EXPECT_TRUE(dialogs->Requests().empty());
}

// Switching the expert advisor on is refused without lot sizes and
// otherwise only announced; nothing is asked while the window is hidden.
TEST_F(UserPreferencesFormTest, SwitchingTheExpertAdvisorOn)
{
    MainForm->mt4Enabled = 1;
    TUserPreferencesForm& form = *UserPreferencesForm;
    // The window has not been shown yet, so checking and unchecking raise no dialog here.
    form.mt4_enabledCB->SetChecked(true);
    EXPECT_TRUE(dialogs->Requests().empty());
    form.mt4_enabledCB->SetChecked(false);
    // OnModal runs this body while ShowMode(0) holds the window open, which is where the dialogs
    // appear.
    OnModal[UserPreferencesForm] = [&] {
        // With no lot sizes the box goes back to unchecked and the first dialog explains why; a
        // second try after the insert keeps the box checked and produces the second dialog.
        form.mt4_enabledCB->SetChecked(true);
        EXPECT_FALSE(form.mt4_enabledCB->Checked());
        LocalSql("insert into lotsize_tbl (currency_symbol, lotsize) values ('EUR', '2.7')");
        form.mt4_enabledCB->SetChecked(true);
        EXPECT_TRUE(form.mt4_enabledCB->Checked());
        EXPECT_EQ(form.statusLabel->Caption(), "Configured");
    };
    form.ShowMode(0);
    EXPECT_EQ(Dialogs(),
              (std::vector<std::string>{
                  "Marrowgate|You have not configured your lotsize.  Please use the\nLotsize Conifguration "
                  "tool and specify your lotsize.\nYou can not enable the MT4 EA until the lotsize has\nbeen "
                  "set.",
                  "Marrowgate|You have altered your MT4 Expert Advisor settings.\nThese changes will take "
                  "affect when you press the\nApply button - thus saving your user preferences."}));
}

// Preferences whose request failed are not offered for saving: the window
// asks again when it opens and keeps Apply unavailable while that fails
// too; an answer makes it available.
TEST_F(UserPreferencesFormTest, ApplyWaitsForPreferencesThatCouldNotBeLoaded)
{
    TUserPreferencesForm& form = *UserPreferencesForm;
    const AnsiString endpoint = serverDM->Endpoint;
    // DeadPort gives an endpoint the request cannot reach, so RequestPreferences returns false and
    // the opening after it gets the unreachable message.
    serverDM->Endpoint = CFormat("127.0.0.1:%d%s", DeadPort(), kCommandPath);
    EXPECT_FALSE(form.RequestPreferences());
    bool applyOffered = true;
    // Captures whether Apply is enabled at the moment the modal loop starts, then cancels so that
    // ShowMode returns.
    OnModal[UserPreferencesForm] = [&] {
        applyOffered = form.SaveButton->Enabled();
        form.cancelButton->Click();
    };
    // This opening repeats the failed request, so exactly one dialog is shown and applyOffered
    // stays false.
    form.ShowMode(0);
    EXPECT_FALSE(applyOffered);
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"Your settings could not be loaded: the server cannot be "
                                                      "reached.  Apply is available once they are."});
    // The real endpoint is restored, so the next opening's request gets an answer and Apply
    // becomes available.
    serverDM->Endpoint = endpoint;
    const std::size_t before = Bodies().size();
    form.ShowMode(0);
    EXPECT_TRUE(applyOffered);
    EXPECT_EQ(BodiesSince(before),
              std::vector<std::string>{"command=get-user-preferences&username=testmember&session_id=5-6-7-8"});
    // Loaded once, the window asks no more.
    form.ShowMode(0);
    // The third opening adds nothing to the before + 1 bodies, because loaded preferences are not
    // asked for again.
    EXPECT_EQ(Bodies().size(), before + 1);
    EXPECT_EQ(DialogTexts().size(), 1u);
}

// The saved bodies, posted twice 2000 ms apart, for a member, an
// administrator and the expert advisor at each granularity.
TEST_F(UserPreferencesFormTest, SaveBodies)
{
    LocalSql("insert into lotsize_tbl (currency_symbol, lotsize) values ('EUR', '2.7')");
    // The negative two-decimal value shows in the bodies how each granularity writes a lot size:
    // -1 for lots, -1.3 for mini lots and -1.26 for micro lots.
    LocalSql("insert into lotsize_tbl (currency_symbol, lotsize) values ('JPY', '-1.26')");
    const std::string head =
        "username=testmember&session_id=5-6-7-8&PlayTicketSound=1&PlayChatSound=0&PlayLoginSound=1";
    const std::string flags = "&MinimiseWarningSound=0&BringToFront=1&EmailAlerts=0";
    struct Case {
        const char* name;
        int type;
        bool mt4;
        // A pointer to a member lets each case name the radio button that it checks on the one
        // shared form.
        TsuiRadioButton* TUserPreferencesForm::*granularity;
        std::string body;
    };
    // In LotSizeData the leading 4 is the number of name/value pairs for the two rows. Each text
    // after it is preceded by its length, as in 8:currency, 3:EUR and 7:lotsize.
    const Case cases[] = {
        {"member", 0, false, &TUserPreferencesForm::minilotRB,
         head + flags + "&MT4Enabled=0&LocalCurrency=CHF&BrokerLotSize=2&command=set-user-preferences"},
        {"administrator", 1, false, &TUserPreferencesForm::minilotRB,
         head + "&DebugMode=1" + flags +
             "&MT4Enabled=0&LocalCurrency=CHF&BrokerLotSize=2&command=set-user-preferences"},
        {"lots", 0, true, &TUserPreferencesForm::lotRB,
         head + flags +
             "&MT4Enabled=1&LocalCurrency=CHF&BrokerLotSize=1&LotSizeData=4:8:currency:3:EUR:7:lotsize:1:2:8:currency:"
             "3:"
             "JPY:7:lotsize:2:-1&command=set-user-preferences"},
        {"mini lots", 0, true, &TUserPreferencesForm::minilotRB,
         head + flags +
             "&MT4Enabled=1&LocalCurrency=CHF&BrokerLotSize=2&LotSizeData=4:8:currency:3:EUR:7:lotsize:3:2.7:8:"
             "currency:"
             "3:JPY:7:lotsize:4:-1.3&command=set-user-preferences"},
        {"micro lots", 0, true, &TUserPreferencesForm::microlotRB,
         head + flags +
             "&MT4Enabled=1&LocalCurrency=CHF&BrokerLotSize=3&LotSizeData=4:8:currency:3:EUR:7:lotsize:4:2.70:8:"
             "currency:3:JPY:7:lotsize:5:-1.26&command=set-user-preferences"},
    };
    TUserPreferencesForm& form = *UserPreferencesForm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This sentinel shows whether the save writes DebugMode. Only the administrator case
        // stores "1"; for a member the value stays "untouched" and the body has no DebugMode.
        localDM->SetLocalResource("DebugMode", "untouched");
        MainForm->userType = c.type;
        const std::size_t before = Bodies().size();
        const std::uint64_t slept = clock.SleptMillis();
        OnModal[UserPreferencesForm] = [&] {
            form.ticketSoundCB->SetChecked(true);
            form.chatSoundCB->SetChecked(false);
            form.loginSoundCB->SetChecked(true);
            form.debugCB->SetChecked(true);
            form.warningCB->SetChecked(false);
            form.focusCB->SetChecked(true);
            form.emailAlertsCB->SetChecked(false);
            // CHF is not the GBP default, so finding it in the body proves the save reads the
            // combo box.
            form.currencyCB->SetItemIndex(form.currencyCB->Items()->IndexOf("CHF"));
            (form.*c.granularity)->SetChecked(true);
            if (c.mt4)
                form.mt4_enabledCB->SetChecked(true);
            // Checking mt4_enabledCB with lot sizes present shows the announcement dialog.
            // Clearing the log here lets the empty-dialog check after the save concern the save
            // alone.
            dialogs->Clear();
            form.SaveButton->Click();
        };
        form.ShowMode(0);
        EXPECT_EQ(form.ModalResult(), mrOk);
        EXPECT_FALSE(form.Visible());
        const std::vector<std::string> bodies = Bodies();
        // Each save posts the same body twice; the clock check below shows exactly 2000 ms slept
        // between the two posts.
        ASSERT_EQ(bodies.size(), before + 2);
        EXPECT_EQ(bodies[before], c.body);
        EXPECT_EQ(bodies[before + 1], c.body);
        EXPECT_EQ(clock.SleptMillis() - slept, 2000u);
        EXPECT_EQ(localDM->GetLocalResource("DebugMode"), c.type == 1 ? "1" : "untouched");
        EXPECT_EQ(localDM->GetLocalResource("LocalCurrency"), "CHF");
        EXPECT_EQ(localDM->GetLocalResource("MinimisedWarningSound"), "0");
        EXPECT_EQ(localDM->GetLocalResource("MT4Enabled"), c.mt4 ? "1" : "0");
        EXPECT_EQ(localDM->GetLocalResource("PlayChatSound"), "0");
        EXPECT_TRUE(dialogs->Requests().empty());
        // Unchecking while the window is hidden raises nothing and lets the next case start with
        // the expert advisor off.
        form.mt4_enabledCB->SetChecked(false);
    }
    // The double stored what was saved and hands it back.
    serverDM->PostCommand(serverDM->Endpoint, "command=get-user-preferences&username=testmember&session_id=5-6-7-8");
    // The last case, micro lots with the expert advisor on, is the one the double stored, so the
    // get brings back 3 and 1.
    EXPECT_EQ(localDM->GetLocalResource("BrokerLotSize"), "3");
    EXPECT_EQ(localDM->GetLocalResource("MT4Enabled"), "1");
}

// Apply answered without the settings stored: the server's database away
// (the double answers the save with result -1), or no answer record at all
// (a session the server does not know). One message names the failure, the
// window stays open with what was chosen and Apply available, nothing is
// posted again and nothing is stored, on the server or locally; Apply once
// the server stores again saves and closes the window.
TEST_F(UserPreferencesFormTest, ASaveTheServerDidNotStoreKeepsTheWindowOpenForAnotherApply)
{
    struct Case {
        const char* name;
        std::function<void(bool)> away;  // true: the failure starts; false: it ends
        const char* currency;
        const char* message;
    };
    const Case cases[] = {
        {"the database away", [this](bool on) { Double()->SetDatabaseAway(on); }, "CHF",
         "Your preferences were not saved: the server could not store them (result -1).  Please try again later."},
        {"no answer record", [](bool on) { MainForm->sessionId = on ? AnsiString("0-0-0-0") : AnsiString("5-6-7-8"); },
         "JPY", "Your preferences were not saved: the server could not store them.  Please try again later."},
    };
    TUserPreferencesForm& form = *UserPreferencesForm;
    // Reads the member's LocalCurrency straight from the server's resource_tbl. This shows whether
    // a save was stored there, independent of what the form reports.
    const auto stored = [] {
        return ServerRows(serverDM->MyConnection,
                          "select resource_value from resource_tbl where resource_name='LocalCurrency' and "
                          "user_id=(select user_id from user_tbl where username='testmember')",
                          {"resource_value"});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = stored();
        // Measured inside the loop, so the second case does not count the three posts of the first
        // case.
        const std::size_t postsBefore = NewBodies().size();
        std::vector<std::string> failed;
        std::size_t postsOfFailed = 0;
        bool open = false;
        bool kept = false;
        bool again = false;
        std::vector<std::string> storedMeanwhile;
        AnsiString localBefore;
        AnsiString localMeanwhile;
        bool chosen = false;
        OnModal[UserPreferencesForm] = [&] {
            localBefore = localDM->GetLocalResource("PlayTicketSound");
            // Inverting the current state makes the choice differ from the stored value whatever
            // the earlier case left behind.
            chosen = !form.ticketSoundCB->Checked();
            form.ticketSoundCB->SetChecked(chosen);
            form.currencyCB->SetItemIndex(form.currencyCB->Items()->IndexOf(c.currency));
            dialogs->Clear();
            // The failure is switched on only around the first Apply, so the second Apply in this
            // same modal run reaches a working server.
            c.away(true);
            form.SaveButton->Click();
            c.away(false);
            failed = DialogTexts();
            // A failed save posts once, not twice; together with the two posts of the successful
            // save, that makes the 3 expected afterwards.
            postsOfFailed = NewBodies().size() - postsBefore;
            open = form.ModalResult() == mrNone && form.Visible();
            kept = form.ticketSoundCB->Checked() == chosen && form.currencyCB->Text() == c.currency;
            again = form.SaveButton->Enabled() && form.cancelButton->Enabled();
            storedMeanwhile = stored();
            localMeanwhile = localDM->GetLocalResource("PlayTicketSound");
            dialogs->Clear();
            // This second Apply ends the modal run; the assertions after ShowMode describe its
            // result.
            form.SaveButton->Click();
        };
        form.ShowMode(0);
        EXPECT_EQ(failed, std::vector<std::string>{c.message});
        EXPECT_EQ(postsOfFailed, 1u);
        EXPECT_TRUE(open);
        EXPECT_TRUE(kept);
        EXPECT_TRUE(again);
        EXPECT_EQ(storedMeanwhile, before);
        EXPECT_EQ(localMeanwhile, localBefore);
        // The second Apply: saved, posted twice, the window closed.
        EXPECT_EQ(form.ModalResult(), mrOk);
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(NewBodies().size() - postsBefore, 3u);
        EXPECT_TRUE(dialogs->Requests().empty());
        EXPECT_EQ(stored(), std::vector<std::string>{c.currency});
        EXPECT_EQ(localDM->GetLocalResource("PlayTicketSound"), chosen ? "1" : "0");
        EXPECT_EQ(localDM->GetLocalResource("LocalCurrency"), c.currency);
    }
}

// Apply whose save raises (the local lot sizes it sends cannot be read):
// the error leaves the click, and Apply and Cancel come back for another
// try, which saves once the table reads again.
TEST_F(UserPreferencesFormTest, ASaveThatRaisesGivesApplyAndCancelBack)
{
    LocalSql("insert into lotsize_tbl (currency_symbol, lotsize) values ('EUR', '2.7')");
    TUserPreferencesForm& form = *UserPreferencesForm;
    bool again = false;
    OnModal[UserPreferencesForm] = [&] {
        form.mt4_enabledCB->SetChecked(true);
        // Renaming the table makes reading the lot sizes throw during Apply. The rename back
        // restores it before the second click.
        LocalSql("alter table lotsize_tbl rename to lotsize_tbl_away");
        EXPECT_THROW(form.SaveButton->Click(), Exception);
        LocalSql("alter table lotsize_tbl_away rename to lotsize_tbl");
        again = form.SaveButton->Enabled() && form.cancelButton->Enabled();
        EXPECT_EQ(form.ModalResult(), mrNone);
        form.SaveButton->Click();
    };
    form.ShowMode(0);
    EXPECT_TRUE(again);
    EXPECT_EQ(form.ModalResult(), mrOk);
    // Only the second Apply's two posts follow the login, so the click that raised posted nothing.
    EXPECT_EQ(Bodies().size(), firstRequest + 2);
}

TEST_F(UserPreferencesFormTest, ALotSizeListOfAnySizeIsSentWhole)
{
    // Row i is written as currency Ci with lot size i.5, so the last row is C399 with 399.5.
    for (int i = 0; i < 400; ++i)
        LocalSql(CFormat("insert into lotsize_tbl (currency_symbol, lotsize) values ('C%d', '%d.5')", i, i));
    TUserPreferencesForm& form = *UserPreferencesForm;
    OnModal[UserPreferencesForm] = [&] {
        form.mt4_enabledCB->SetChecked(true);
        form.microlotRB->SetChecked(true);
        form.SaveButton->Click();
    };
    form.ShowMode(0);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(Bodies().size(), firstRequest + 2);
    const std::string body = Bodies().back();
    ASSERT_NE(body.find("&LotSizeData="), std::string::npos) << body;
    // 13 is the length of "&LotSizeData=", so start points at the list's leading count.
    const std::size_t start = body.find("&LotSizeData=") + 13;
    const std::string list = body.substr(start, body.find("&command=") - start);
    // A list longer than ten thousand characters shows the 400 rows are not cut down to a small
    // fixed size.
    EXPECT_GT(list.size(), 10000u);
    AnsiString name;
    AnsiString value;
    // Each row gives two pairs, so row 399 holds pairs 799 and 800. The 800th pair is therefore
    // the last lot size, written with two decimals because micro lots are selected.
    ASSERT_EQ(GetParameterAt(list, 800, name, value), 0);
    EXPECT_EQ(name, "lotsize");
    EXPECT_EQ(value, "399.50");
}

TEST_F(UserPreferencesFormTest, ASaveWithoutTheDesktopClientSaysItReachedTheTradingAccount)
{
    // With this flag cleared, the save ends with the dialog saying the settings reached the
    // trading account.
    MainForm->mgEnabled = 0;
    OnModal[UserPreferencesForm] = [] { UserPreferencesForm->SaveButton->Click(); };
    UserPreferencesForm->ShowMode(0);
    EXPECT_EQ(Dialogs(),
              std::vector<std::string>{"Marrowgate|Your settings have been applied to the MT4 trading account."});
}

TEST_F(UserPreferencesFormTest, CancelSavesNothing)
{
    OnModal[UserPreferencesForm] = [] {
        UserPreferencesForm->ticketSoundCB->SetChecked(false);
        UserPreferencesForm->cancelButton->Click();
    };
    UserPreferencesForm->ShowMode(0);
    // mrCancel with no new bodies and the local value still "NULL" shows that the changed box was
    // neither posted nor stored.
    EXPECT_EQ(UserPreferencesForm->ModalResult(), mrCancel);
    EXPECT_TRUE(NewBodies().empty());
    EXPECT_EQ(localDM->GetLocalResource("PlayTicketSound"), "NULL");
    // In mode 0, Cancel leaves the program running, unlike Exit in ExpertAdvisorModeTest.
    EXPECT_FALSE(Application->Terminated());
}

// Mode 1: the window is the whole program. The preferences are asked for
// and arrive before the post returns; Exit, closing the window and a save
// all end the program.
class ExpertAdvisorModeTest : public UserPreferencesFormTest {
protected:
    // Shows the window in mode 1 for an administrator granted the expert
    // advisor, runs `action` there and checks the end.
    void Run(const std::function<void()>& action, std::size_t requestsOfAction)
    {
        // The grant is needed for the two expert-advisor tabs that this mode shows, and for
        // mt4Enabled to read 1 at the end.
        Sql("update user_tbl set mt4_enabled=1 where username='testmember'");
        // mgEnabled is cleared, so a save shows the trading-account message that
        // SavingEndsTheProgram expects.
        MainForm->mgEnabled = 0;
        MainForm->userType = 1;
        // The main window was placed at its first showing, before the
        // initialisation that opens this mode; it is not placed again.
        MainForm->SetPosition(poDesigned);
        TUserPreferencesForm& form = *UserPreferencesForm;
        const std::size_t before = Bodies().size();
        const std::uint64_t slept = clock.SleptMillis();
        OnModal[UserPreferencesForm] = [&] {
            EXPECT_EQ(form.Caption(), "MT4 Expert Advisor Settings");
            EXPECT_EQ(form.cancelButton->Caption(), "Exit");
            EXPECT_EQ(form.SaveButton->Caption(), "Save && Exit");
            EXPECT_TRUE(form.SaveButton->Enabled());
            EXPECT_TRUE(form.cancelButton->Enabled());
            EXPECT_TRUE(form.suiForm1->Enabled());
            // The loading panel is already hidden when the modal loop starts, which shows the get
            // reply arrived before the window opened.
            EXPECT_FALSE(form.LoadingPanel->Visible());
            EXPECT_EQ(form.pageControl->ActivePage(), form.mt4TB);
            // General and System Settings are hidden in this mode, even for the administrator set
            // above.
            EXPECT_EQ(Visible(), (std::vector<std::string>{"MT4 Settings", "Broker Settings"}));
            // The main window is out of sight meanwhile.
            EXPECT_EQ(MainForm->Left(), 10000);
            EXPECT_EQ(MainForm->Top(), 10000);
            // (Sized 1 by 1, it keeps its form file's least size of 940 by
            // 560.)
            EXPECT_EQ(MainForm->Width(), 940);
            EXPECT_EQ(MainForm->Height(), 560);
            action();
        };
        form.ShowMode(1);
        const std::vector<std::string> bodies = Bodies();
        // One get at the opening, followed by whatever the action posts: 0 for Exit and Close, and
        // 2 for a save, which posts twice.
        ASSERT_EQ(bodies.size(), before + 1 + requestsOfAction);
        EXPECT_EQ(bodies[before], "command=get-user-preferences&username=testmember&session_id=5-6-7-8");
        EXPECT_TRUE(Application->Terminated());
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(MainForm->mt4Enabled, 1);
        // At least 2000 ms are slept even when nothing is saved, so every way out of this mode
        // waits on the clock before ending.
        EXPECT_GE(clock.SleptMillis() - slept, 2000u);
    }
};

TEST_F(ExpertAdvisorModeTest, ExitEndsTheProgram)
{
    // Exit posts nothing, yet Run still expects the program to have terminated.
    Run([] { UserPreferencesForm->cancelButton->Click(); }, 0);
}

TEST_F(ExpertAdvisorModeTest, ClosingTheWindowEndsTheProgram)
{
    // Closing the window by itself, without a button, ends the program the same way Exit does.
    Run([] { UserPreferencesForm->Close(); }, 0);
}

TEST_F(ExpertAdvisorModeTest, SavingEndsTheProgram)
{
    // The save posts its body twice and then ends the program, with the dialog checked below as
    // the only message.
    Run([] { UserPreferencesForm->SaveButton->Click(); }, 2);
    EXPECT_EQ(Dialogs(),
              std::vector<std::string>{"Marrowgate|Your settings have been applied to the MT4 trading account."});
}

}  // namespace
