// Posts that do not reach the command server: a double that fails posts with
// an error status, cuts them off or holds them past the time-out, and a port
// where nobody listens. The module tells its caller and its host; the windows
// keep what the user sent, say so, and show the lost link until a post is
// answered again; nothing is sent later on the user's behalf.
#include "app/MainFormSrc.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/AddCurrency.h"
#include "forms/AddStrategyForm.h"
#include "forms/BroadcastEmailForm.h"
#include "forms/FormAddTicket.h"
#include "forms/FormAdminAddCurency.h"
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormUserAdmin.h"
#include "forms/FormUserPreferences.h"
#include "forms/SignalAdminForm.h"
#include "forms/StrategyAdminForm.h"
#include "forms/SystemSettingsForm.h"
#include "forms/VersionManagerForm.h"
#include "forms/addUser.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StatusBar.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMemo.h"
#include "skin/SUIStatusBar.h"
#include "tests/app/Keystrokes.h"
#include "tests/app/MessageRecorder.h"
#include "tests/app/ProgramFixture.h"
#include "tests/app/RecordingHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using TFault = TCommandServer::TFault;

const AnsiString kPath = "/cgi-bin/http-site-manager-server.cgi";

// Short transfer limits, so that a held reply times out quickly; restored
// at the end.
class TShortLimits {
public:
    TShortLimits() : previous_(SetHttpLimits(THttpLimits{2, 2, std::size_t{1} << 20})) {}
    ~TShortLimits() { SetHttpLimits(previous_); }
    TShortLimits(const TShortLimits&) = delete;
    TShortLimits& operator=(const TShortLimits&) = delete;

private:
    THttpLimits previous_;
};

// The ways a post fails, each set up on the double (or the endpoint) and
// undone again.
struct TFailure {
    const char* name;
    // Posts made while it fails.
    int posts;
    std::function<void(TCommandServer&, AnsiString& endpoint)> fail;
};

const std::vector<TFailure>& Failures()
{
    // The held reply first: while its server thread waits on, the others run.
    // The client gives a silent server a few seconds after its request went
    // (libcurl counts the request's own bytes for a while); the double holds
    // the reply well past that.
    static const std::vector<TFailure> failures = {
        {"timed out", 1,
         [](TCommandServer& server, AnsiString&) {
             server.SetReplyDelay(std::chrono::milliseconds(15000), "refresh");
         }},
        {"error status", 2, [](TCommandServer& server, AnsiString&) { server.SetFault(TFault::ErrorStatus); }},
        {"cut", 2, [](TCommandServer& server, AnsiString&) { server.SetFault(TFault::Cut); }},
        {"no connection", 2, [](TCommandServer&, AnsiString& endpoint) { endpoint = "127.0.0.1:1" + kPath; }},
    };
    return failures;
}

class TLinkHost : public TRecordingHost {
public:
    void CommandLinkChanged(bool up) override { calls.emplace_back(up ? "link up" : "link lost"); }
};

class FailedPostTest : public TCommandDoubleTest {};

}  // namespace

TEST_F(FailedPostTest, TheCallerAndTheHostLearnOfEveryFailureAndNothingIsSentAgain)
{
    TShortLimits limits;
    std::vector<AnsiString> messages;
    TMessageRecorder recorder(&messages);
    const TEventLogSink previousSink = SetEventLogSink([](int, const AnsiString&, const AnsiString&, std::uint8_t) {});
    TserverDM module(nullptr);
    TLinkHost host;
    module.Host = &host;
    int pings = 0;
    module.ReplyHandlers["PING"] = [&pings](const AnsiString&, const AnsiString&) { ++pings; };
    const AnsiString good = Server().HostText() + kPath;
    const AnsiString refresh = "command=refresh&username=alice&session_id=1-2-3-4";
    ASSERT_TRUE(module.PostCommand(good, "command=login&username=testadmin&session_id=1-2-3-4&password=adminpass1"
                                         "&reconnect_flag=0"));
    Server().SetPing(true);
    for (const TFailure& failure : Failures()) {
        SCOPED_TRACE(failure.name);
        host.calls.clear();
        pings = 0;
        AnsiString endpoint = good;
        failure.fail(Server(), endpoint);
        const std::size_t before = Server().RequestLog().size();
        // Failures in a row are one loss.
        for (int post = 0; post < failure.posts; ++post)
            EXPECT_FALSE(module.PostCommand(endpoint, refresh));
        EXPECT_TRUE(module.CommandLinkLost());
        // Nothing of a failed reply is dispatched, not even a whole record.
        EXPECT_EQ(pings, 0);
        Server().SetFault(TFault::None);
        Server().SetReplyDelay(std::chrono::milliseconds(0));
        // An answered post, empty or not, brings the link back.
        EXPECT_TRUE(module.PostCommand(good, refresh));
        EXPECT_FALSE(module.CommandLinkLost());
        EXPECT_EQ(host.calls, (std::vector<std::string>{"link lost", "link up"}));
        // Each post reached the server (or tried to) once: none was sent again.
        const std::size_t reached = endpoint == good ? static_cast<std::size_t>(failure.posts) + 1 : 1;
        EXPECT_EQ(Server().RequestLog().size(), before + reached);
    }
    EXPECT_TRUE(messages.empty());
    SetEventLogSink(previousSink);
}

// --- The windows ----------------------------------------------------------------------------------

namespace {

class FailedPostWindowsTest : public TCreatedProgramTest {
protected:
    void LogIn()
    {
        AcceptDisclaimerBefore();
        LoginAs("testmember", "memberpass1");
        MainForm->Show();
        ASSERT_TRUE(MainForm->loggedIn);
    }

    // A pixel of the status bar's connection picture: red for no contact,
    // green for a link that answers.
    static TColor Badge()
    {
        TMainForm& m = *MainForm;
        const RECT r = m.StatusBar->PanelRect(0);
        TBitmap shot;
        shot.SetSize(m.StatusBar->Width(), m.StatusBar->Height());
        m.StatusBar->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
        return shot.Canvas()->Pixels(r.left + 6, r.top + 12);
    }
    static AnsiString StatusText() { return MainForm->StatusBar->Panels()->Items(1)->Text(); }

    // The send-message bodies the double saw, with whether it failed them.
    std::vector<std::string> ChatPosts()
    {
        std::vector<std::string> posts;
        for (const TDoubleRequest& request : Server().RequestLog())
            if (request.body.ends_with("&command=send-message"))
                posts.push_back(request.body.substr(request.body.find("&message=")) +
                                (request.note.empty() ? "" : " [" + request.note + "]"));
        return posts;
    }

    static constexpr TColor kRed = static_cast<TColor>(0x1E1EBE);
    static constexpr TColor kGreen = static_cast<TColor>(0x289600);
};

}  // namespace

TEST_F(FailedPostWindowsTest, AChatLineThatDidNotGoStaysInTheBoxAndTheStatusBarShowsTheLostLink)
{
    LogIn();
    MainForm->CreateChatPages();
    MainForm->topicEdit->SetItemIndex(1);
    EXPECT_EQ(Badge(), kGreen);
    EXPECT_EQ(MainForm->disconnectCount->Caption(), "0");
    dialogs->Clear();

    Server().SetFault(TFault::Cut);
    MainForm->msgEdit->SetText("not yet");
    MainForm->SendButtonClick(nullptr);
    EXPECT_EQ(MainForm->msgEdit->Text(), "not yet");
    EXPECT_EQ(DialogTexts(), (std::vector<std::string>{
                                 "Your message was not sent: the server cannot be reached.  It is still in the message "
                                 "box; please send it again when the connection is back."}));
    std::ifstream page(folder / "General_.html", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.find("not yet"), std::string::npos);
    EXPECT_TRUE(MainForm->linkLost);
    EXPECT_EQ(Badge(), kRed);
    EXPECT_TRUE(StatusText().starts_with(" Connection Lost ")) << StatusText();
    EXPECT_EQ(MainForm->disconnectCount->Caption(), "1");

    // The refresh cycle fails on in silence: the same loss, no box.
    dialogs->Clear();
    MainForm->MessageTimerTimer(nullptr);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(MainForm->disconnectCount->Caption(), "1");

    // The server is back: the next refresh shows it, and nothing was sent
    // meanwhile on the user's behalf.
    Server().SetFault(TFault::None);
    MainForm->MessageTimerTimer(nullptr);
    EXPECT_FALSE(MainForm->linkLost);
    EXPECT_EQ(Badge(), kGreen);
    EXPECT_TRUE(StatusText().starts_with(" Last Update ")) << StatusText();
    EXPECT_EQ(MainForm->disconnectCount->Caption(), "1");
    EXPECT_EQ(ChatPosts(), (std::vector<std::string>{"&message=not yet&room=General &command=send-message [failed by "
                                                     "the test]"}));

    // The user sends it again, and now it goes.
    MainForm->SendButtonClick(nullptr);
    EXPECT_EQ(MainForm->msgEdit->Text(), "");
    EXPECT_EQ(ChatPosts().size(), 2U);
    EXPECT_TRUE(Dialogs().empty());

    // A second loss counts again, without a box.
    Server().SetFault(TFault::ErrorStatus);
    MainForm->MessageTimerTimer(nullptr);
    EXPECT_EQ(MainForm->disconnectCount->Caption(), "2");
    EXPECT_EQ(Badge(), kRed);
    EXPECT_TRUE(Dialogs().empty());
}

// Keys typed while a line fails to go (the server holds the reply past the
// time-out) stay with it: the box keeps the line and everything typed after
// it, and an Enter typed meanwhile sends nothing on the user's behalf.
TEST_F(FailedPostWindowsTest, KeysTypedWhileALineFailsToGoStayWithItAndNothingFollows)
{
    TShortLimits limits;
    LogIn();
    MainForm->CreateChatPages();
    MainForm->topicEdit->SetItemIndex(1);
    MainForm->topicEditChange(nullptr);
    MainForm->msgEdit->SetFocus();
    dialogs->Clear();
    Server().SetReplyDelay(std::chrono::milliseconds(12000), "send-message");
    QueueKeystrokes("abc1\rabc2\rab");
    Application->ProcessMessages();
    Server().SetReplyDelay(std::chrono::milliseconds(0));
    EXPECT_EQ(MainForm->msgEdit->Text(), "abc1abc2ab");
    EXPECT_EQ(DialogTexts(), (std::vector<std::string>{
                                 "Your message was not sent: the server cannot be reached.  It is still in the message "
                                 "box; please send it again when the connection is back."}));
    const std::vector<std::string> posts = ChatPosts();
    ASSERT_EQ(posts.size(), 1U);
    EXPECT_TRUE(posts[0].starts_with("&message=abc1&room=General &command=send-message")) << posts[0];

    // Sent again once the server answers: the box empties.
    MainForm->SendButtonClick(nullptr);
    EXPECT_EQ(MainForm->msgEdit->Text(), "");
    EXPECT_TRUE(ChatPosts().back().starts_with("&message=abc1abc2ab&room=General ")) << ChatPosts().back();
}

TEST_F(FailedPostWindowsTest, ABroadcastThatBreaksOffSaysHowFarItGot)
{
    LogIn();
    MainForm->CreateChatPages();
    dialogs->Clear();
    int sent = 0;
    serverDM->ReplyHook = [&](const AnsiString&) {
        // The link goes after the second room.
        if (++sent == 2)
            Server().SetFault(TFault::ErrorStatus);
    };
    MainForm->msgEdit->SetText("to all");
    MainForm->broadcastButtonClick(nullptr);
    serverDM->ReplyHook = nullptr;
    Server().SetFault(TFault::None);
    EXPECT_EQ(MainForm->msgEdit->Text(), "to all");
    EXPECT_EQ(DialogTexts(), (std::vector<std::string>{"Your message reached only the first 2 of 4 rooms: the server "
                                                       "cannot be reached.  It is still in the message box."}));
    EXPECT_EQ(ChatPosts().size(), 3U);
}

TEST_F(FailedPostWindowsTest, PreferencesThatDidNotGoKeepTheWindowOpenAndTheLocalSettings)
{
    LogInOnTheDouble("testmember", "5-6-7-8", "memberpass1");
    MainForm->mgEnabled = 1;
    localDM->SetLocalResource("PlayTicketSound", "0");
    TUserPreferencesForm& form = *UserPreferencesForm;
    std::vector<std::string> seen;
    OnModal[UserPreferencesForm] = [&] {
        form.ticketSoundCB->SetChecked(true);
        Server().SetFault(TFault::Cut);
        form.SaveButton->Click();
        seen.push_back(form.ModalResult() == mrNone ? "open" : "closed");
        seen.push_back(form.SaveButton->Enabled() && form.cancelButton->Enabled() ? "buttons on" : "buttons off");
        seen.push_back(std::string("local ") + localDM->GetLocalResource("PlayTicketSound"));
        const std::vector<std::string> texts = DialogTexts();
        seen.insert(seen.end(), texts.begin(), texts.end());
        // Back again: Apply saves and closes.
        Server().SetFault(TFault::None);
        form.SaveButton->Click();
    };
    dialogs->Clear();
    form.ShowMode(0);
    EXPECT_EQ(seen, (std::vector<std::string>{"open", "buttons on", "local 0",
                                              "Your preferences were not saved: the server cannot be reached.  Please "
                                              "try again when the connection is back."}));
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(localDM->GetLocalResource("PlayTicketSound"), "1");
    std::size_t saves = 0;
    std::size_t failed = 0;
    for (const TDoubleRequest& request : Server().RequestLog())
        if (request.body.ends_with("&command=set-user-preferences")) {
            ++saves;
            failed += request.note.empty() ? 0 : 1;
        }
    // One failed, then the two of the good Apply.
    EXPECT_EQ(saves, 3U);
    EXPECT_EQ(failed, 1U);
}

TEST_F(FailedPostWindowsTest, LoginAndNewUserSayTheServerCannotBeReached)
{
    const std::string problem =
        "Connection Problem|The system could not connect to the Brantor server.  Please ensure your internet "
        "connection is working correctly and try again.\n\nIf the problem persists please contact our support team "
        "for further assistance.";
    AcceptDisclaimerBefore();
    std::vector<std::string> seen;
    OnModal[LoginForm] = [&] {
        LoginForm->usernameEdit->SetText("testmember");
        LoginForm->passwordEdit->SetText("memberpass1");
        Server().SetFault(TFault::ErrorStatus);
        LoginForm->loginButton->Click();
        seen.push_back(MainForm->loggedIn ? "logged in" : "not logged in");
        seen.push_back(LoginForm->ModalResult() == mrNone ? "open" : "closed");
        const std::vector<std::string> loginDialogs = Dialogs();
        seen.insert(seen.end(), loginDialogs.begin(), loginDialogs.end());
        dialogs->Clear();

        NewUserForm->usernameEdit->SetText("newcomer1");
        NewUserForm->passwordEdit->SetText("secret99");
        NewUserForm->password2Edit->SetText("secret99");
        NewUserForm->forenameEdit->SetText("New");
        NewUserForm->surnameEdit->SetText("Comer");
        NewUserForm->emailEdit->SetText("new@example.com");
        NewUserForm->suiButton1Click(nullptr);
        seen.push_back(NewUserForm->ModalResult() == mrNone ? "open" : "closed");
        const std::vector<std::string> newUserDialogs = Dialogs();
        seen.insert(seen.end(), newUserDialogs.begin(), newUserDialogs.end());

        Server().SetFault(TFault::None);
        LoginForm->loginButton->Click();
    };
    MainForm->Show();
    EXPECT_EQ(seen, (std::vector<std::string>{"not logged in", "open", problem, "open", problem}));
    EXPECT_TRUE(MainForm->loggedIn);
}

// The database server ended the link under the signal administration
// window. While it sat idle, the next statement makes it anew before going
// out, and the window's query stays open. Inside a transaction it is not
// made anew (that would lose the transaction): the connection closes on the
// error, and the window's list stands on the tickets it showed; its next
// refresh, once the link is back, reads them again.
TEST_F(FailedPostWindowsTest, AQueryTheLostDatabaseLinkClosedIsOpenedAgainByTheNextRefresh)
{
    LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
    MainForm->userId = "1";
    Sql("insert into ticket_tbl set user_id=1, currency_pair_id=1, state=1, strategy_id=1, trade_type='BUY MARKET "
        "ORDER', creation_date=now(), last_update=DATE_FORMAT(now(), '%Y-%m-%d %H:%i:%s')");
    TSignalAdminForm& f = *SignalAdminForm;
    std::vector<std::string> seen;
    OnModal[SignalAdminForm] = [&] {
        const auto state = [&](const char* when) {
            seen.push_back(std::string(when) + (f.signalQuery->Active() ? " open " : " closed ") +
                           std::to_string(f.signalQuery->Active() ? f.signalQuery->RecordCount() : -1) +
                           (f.signalQuery->RowsKept() ? " kept" : ""));
        };
        state("shown");
        TMyConnection killer(nullptr);
        killer.SetServer(Db().host);
        killer.SetPort(Db().port);
        killer.SetUsername(Db().user);
        killer.SetPassword(Db().password);
        killer.SetLoginPrompt(false);
        const auto kill = [&] {
            const AnsiString id = IntToStr(serverDM->MyConnection->GetThreadId());
            killer.ExecSQL("KILL " + id, {});
            // Until the server has let the link go, and its end has reached the socket.
            TMyQuery links(nullptr);
            links.SetConnection(&killer);
            links.SQL()->SetText("SELECT COUNT(*) AS n FROM information_schema.PROCESSLIST WHERE ID = " + id);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            for (;;) {
                links.Open();
                const bool gone = links.FieldByName("n")->AsInteger() == 0;
                links.Close();
                if (gone || std::chrono::steady_clock::now() > deadline)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        const int32_t before = serverDM->MyConnection->GetThreadId();
        kill();
        EXPECT_NO_THROW(static_cast<void>(serverDM->GetServerResource("trading_status")));
        EXPECT_NE(serverDM->MyConnection->GetThreadId(), before);
        state("idle link lost");
        serverDM->MyConnection->StartTransaction();
        kill();
        // The next statement on the link finds it gone; the module closes
        // the connection and opens it again.
        try {
            static_cast<void>(serverDM->GetServerResource("trading_status"));
        } catch (const Exception&) {
            // Reported to whoever ran it; not this window's business.
        }
        state("link lost");
        f.signalQuery->Refresh();
        state("refreshed");
        f.suiButton4->Click();
    };
    dialogs->Clear();
    SignalAdminForm->ShowModal();
    EXPECT_EQ(seen, (std::vector<std::string>{"shown open 1", "idle link lost open 1", "link lost open 1 kept",
                                              "refreshed open 1"}));
    EXPECT_TRUE(Dialogs().empty());
}

// The administration windows that post: each says what did not happen and
// stays open as filled in; once the server is back the same button works.
TEST_F(FailedPostWindowsTest, TheAdministrationWindowsStayOpenWithAMessage)
{
    LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
    MainForm->userId = "1";
    struct Case {
        const char* name;
        TCustomForm* form;
        std::function<void()> fill;
        std::function<void()> apply;
        std::function<void()> show;
        const char* message;
    };
    TBroadcastEmailForm& mail = *BroadcastEmailForm;
    TSystemSettingsForm& settings = *SystemSettingsForm;
    const Case cases[] = {
        {"broadcast e-mail", &mail,
         [&] {
             mail.optionsList->SetChecked(0, true);
             mail.subjectEdit->SetText("News");
             mail.messageEdit->SetText("Markets open late");
         },
         [&] { mail.suiButton1->Click(); }, [&] { mail.ResetForm(); },
         "The e-mail was not sent: the server cannot be reached.  Please try again when the connection is back."},
        {"system settings", &settings, [] {}, [&] { settings.suiButton1->Click(); }, [&] { settings.ShowModal(); },
         "The settings were stored, but the members were not told: the server cannot be reached.  Please apply them "
         "again when the connection is back."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        OnModal[c.form] = [&] {
            c.fill();
            Server().SetFault(TFault::ErrorStatus);
            dialogs->Clear();
            c.apply();
            seen.push_back(c.form->ModalResult() == mrNone ? "open" : "closed");
            const std::vector<std::string> texts = DialogTexts();
            seen.insert(seen.end(), texts.begin(), texts.end());
            Server().SetFault(TFault::None);
            dialogs->Clear();
            c.apply();
        };
        c.show();
        EXPECT_EQ(seen, (std::vector<std::string>{"open", c.message}));
        EXPECT_EQ(c.form->ModalResult(), mrOk);
    }
}

// The database server gone (nothing listens where the program's links
// point): each window that opens with a server query shows an error box
// that says what failed, and none opens, so that no window that loads what
// it saves offers values it did not load; nothing reaches the server's
// tables. The Ticket Admin button is clicked through its window's messages;
// the menu items' and the editors' exceptions leave as from any message
// handler, to the application's error report.
TEST_F(FailedPostWindowsTest, AWindowThatCannotReachTheDatabaseSaysWhy)
{
    LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
    MainForm->userId = "1";
    // Every table these windows write, summed up by the server.
    const auto checksums = [] {
        std::vector<std::string> sums = ServerRows(serverDM->MyConnection,
                                                   "checksum table resource_tbl, ticket_tbl, user_tbl, "
                                                   "currency_pair_tbl, strategy_tbl, subscribed_service_tbl",
                                                   {"Table", "Checksum"});
        for (const std::string& sum :
             ServerRows(serverDM->patchConnection, "checksum table version_tbl", {"Table", "Checksum"}))
            sums.push_back(sum);
        return sums;
    };
    const std::vector<std::string> before = checksums();
    TMainForm& m = *MainForm;
    const auto reported = [](std::function<void()> open, TComponent* sender) {
        return [open, sender] {
            try {
                open();
            } catch (...) {
                ReportEscapedException(sender);
            }
        };
    };
    const auto item = [&](TMenuItem* menuItem) { return reported([menuItem] { menuItem->Click(); }, menuItem); };
    const auto click = [](TWinControl* button) {
        return [button] {
            const LPARAM inside = MAKELPARAM(button->Width() / 2, button->Height() / 2);
            SendMessage(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, inside);
            SendMessage(button->Handle(), WM_LBUTTONUP, 0, inside);
        };
    };
    const std::string refused = "Can't connect to MySQL server on '" + Db().host + "' (111)";
    struct Case {
        const char* name;
        std::function<void()> open;
        TCustomForm* window;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"Ticket Admin", click(m.ticketButton), SignalAdminForm, {refused}},
        {"Ticket Manager", item(m.SignalManager1), SignalAdminForm, {refused}},
        {"User Manager", item(m.UserManager1), UserAdminForm, {refused}},
        {"Currency Manager", item(m.CurrencyManager1), CurrencyAdminForm, {refused}},
        {"Strategy Manager", item(m.StrategyManager1), StrategyAdminForm, {refused}},
        {"Version Manager", item(m.VersionManager1), VersionManagerForm, {refused}},
        // Its settings unknown, the settings window does not open either.
        {"System Settings", item(m.SystemSettings1), SystemSettingsForm, {refused}},
        {"Broadcast E-mail", item(m.BroadcastEmail1), BroadcastEmailForm, {refused}},
        // The editors, as their list windows open them.
        {"ticket editor",
         reported([] { AddTicketForm->ShowUpdateTicket(1); }, SignalAdminForm),
         AddTicketForm,
         {refused}},
        {"user editor", reported([] { AddUserForm->EditUser(2); }, UserAdminForm), AddUserForm, {refused}},
        {"currency-pair editor",
         reported([] { AdminAddCurrencyForm->EditCurrencyPair(1); }, CurrencyAdminForm),
         AdminAddCurrencyForm,
         {refused}},
        {"strategy editor",
         reported([] { AddStrategyForm->ShowStrategy(1, 1); }, StrategyAdminForm),
         AddStrategyForm,
         {refused}},
    };
    auto gone = std::make_unique<TDatabaseGone>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->Clear();
        bool shown = false;
        OnModal[c.window] = [&shown] { shown = true; };
        c.open();
        EXPECT_EQ(DialogTexts(), c.texts);
        EXPECT_FALSE(shown);
        EXPECT_FALSE(c.window->Visible());
    }
    gone.reset();
    EXPECT_EQ(checksums(), before);
}

// An editor's save while the database cannot be reached: the editor itself
// says that its save was not made and why, stays open with every value as
// typed, and has written nothing; once the database is back the same press
// saves, once. The second press finds the link the failure closed.
TEST_F(FailedPostWindowsTest, AnEditorsSaveTheDatabaseDidNotTakeIsSaidByTheEditorAndMadeOnceByTheNextPress)
{
    LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
    MainForm->userId = "1";
    LocalSql("delete from strategy_tbl");
    LocalStrategy(1, "Trend Rider", 1, 0);
    TAddTicketForm& ticket = *AddTicketForm;
    ASSERT_TRUE(ticket.AddTicket(1, "Trend Rider", Now(), "EUR / USD", Now() + 1, Now(), Now(), Now(), 0,
                                 "BUY LIMIT ORDER", "1.25", "1.2550", "1.26", "1.2650", "1.2470", 3, -1, -1, -1, true));
    const std::string ticketId =
        ServerRows(serverDM->MyConnection, "select max(ticket_id) as id from ticket_tbl", {"id"}).at(0);
    TAddStrategyForm& strategy = *AddStrategyForm;
    TAddUserForm& user = *AddUserForm;
    TAdminAddCurrencyForm& pair = *AdminAddCurrencyForm;
    TSystemSettingsForm& settings = *SystemSettingsForm;
    // What the server holds of the change, read on a link of its own.
    const auto stored = [this](const AnsiString& sql) { return OtherClientRows(sql, {"v"}); };
    const std::string unreachable = "the database server cannot be reached.  What you entered is still in this "
                                    "window: please try again when the connection is back.\n\nDetails: Can't "
                                    "connect to MySQL server on '" +
                                    Db().host + "' (111)";
    struct Case {
        const char* name;
        TCustomForm* form;
        std::function<void()> open;
        std::function<void()> fill;
        TsuiButton* save;
        // What the window shows of the change.
        std::function<std::string()> shown;
        const char* typed;
        // The server's values the change writes ("v"): before and after.
        AnsiString written;
        std::vector<std::string> before;
        std::vector<std::string> after;
        std::string notSaved;
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"Add Ticket",
         &ticket,
         [&] { ticket.ShowAddTicket(); },
         [&] {
             ticket.stateCB->SetItemIndex(1);
             ticket.stateCBChange(nullptr);
             ticket.entryEdit->SetText("1.3100");
             ticket.entryEditExit(ticket.entryEdit);
             ticket.slPipsEdit->SetText("20");
         },
         ticket.okButton,
         [&] { return std::string(ticket.entryEdit->Text() + " " + ticket.slEdit->Text()); },
         "1.3100 1.3080",
         "select count(*) as v from ticket_tbl where entry_price='1.3100'",
         {"0"},
         {"1"},
         "The ticket was not added: ",
         {"Ticket Successfully Added"}},
        {"Update Ticket",
         &ticket,
         [&] { ticket.ShowUpdateTicket(std::stoi(ticketId)); },
         [&] { ticket.slPipsEdit->SetText("40"); },
         ticket.okButton,
         [&] { return std::string(ticket.slEdit->Text()); },
         "1.2460",
         "select stop_loss_price as v from ticket_tbl where ticket_id=" + ticketId,
         {"1.2470"},
         {"1.2460"},
         "Ticket " + ticketId + " was not updated: ",
         {"Ticket Successfully Update"}},
        {"strategy Add",
         &strategy,
         [&] { strategy.ShowAddStrategy(); },
         [&] {
             strategy.nameEdit->SetText("Night Owl");
             strategy.descriptionMemo->SetText("Trades the quiet hours.");
         },
         strategy.addButton,
         [&] { return std::string(strategy.nameEdit->Text() + " " + strategy.descriptionMemo->Text()); },
         "Night Owl Trades the quiet hours.",
         "select count(*) as v from strategy_tbl where name='Night Owl' and description='Trades the quiet hours.'",
         {"0"},
         {"1"},
         "The strategy Night Owl was not added: ",
         {"Record Added"}},
        {"strategy Update",
         &strategy,
         [&] { strategy.ShowStrategy(1, 1); },
         [&] { strategy.descriptionMemo->SetText("Rides the trend, now with a wider stop."); },
         strategy.updateButton,
         [&] { return std::string(strategy.descriptionMemo->Text()); },
         "Rides the trend, now with a wider stop.",
         "select description as v from strategy_tbl where strategy_id=1",
         {"Test strategy, live signals."},
         {"Rides the trend, now with a wider stop."},
         "The strategy Trend Rider was not updated: ",
         {"Record Updated"}},
        {"user Update",
         &user,
         [&] { user.EditUser(2); },
         [&] { user.surnameEdit->SetText("Outage"); },
         user.okButton,
         [&] { return std::string(user.surnameEdit->Text()); },
         "Outage",
         "select surname as v from user_tbl where user_id=2",
         {"Member"},
         {"Outage"},
         "The account testmember was not updated: ",
         {"User account successfully updated"}},
        {"currency pair Add",
         &pair,
         [&] { pair.AddCurrencyPair(); },
         [&] { pair.currencyEdit->SetText("EUR / CHF"); },
         pair.okButton,
         [&] { return std::string(pair.currencyEdit->Text()); },
         "EUR / CHF",
         "select count(*) as v from currency_pair_tbl where name='EUR / CHF'",
         {"0"},
         {"1"},
         "The currency pair EUR / CHF was not created: ",
         {"Currency Pair successfully created."}},
        {"currency pair Update",
         &pair,
         [&] { pair.EditCurrencyPair(2); },
         [&] { pair.costEdit->SetText("12.5"); },
         pair.okButton,
         [&] { return std::string(pair.costEdit->Text()); },
         "12.5",
         "select cost as v from currency_pair_tbl where currency_pair_id=2",
         {"10"},
         {"12.5"},
         "The currency pair GBP / USD was not updated: ",
         {"Currency Pair successfully update."}},
        {"System Settings",
         &settings,
         [&] { settings.ShowModal(); },
         [&] { settings.greetingMemo->SetText("Back after the maintenance."); },
         settings.suiButton1,
         [&] { return std::string(settings.greetingMemo->Text()); },
         "Back after the maintenance.",
         "select resource_value as v from resource_tbl where user_id=-1 and resource_name='greeting_message'",
         {"Welcome to the test service."},
         {"Back after the maintenance."},
         "The settings were not saved: ",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(stored(c.written), c.before);
        std::vector<std::string> failed;
        bool open = false;
        std::string kept;
        std::vector<std::string> meanwhile;
        OnModal[c.form] = [&] {
            c.fill();
            {
                TDatabaseGone gone;
                dialogs->Clear();
                c.save->Click();
                failed = DialogTexts();
                open = c.form->ModalResult() == mrNone && c.form->Visible();
                kept = c.shown();
            }
            meanwhile = stored(c.written);
            dialogs->Clear();
            c.save->Click();
        };
        c.open();
        EXPECT_EQ(failed, std::vector<std::string>{c.notSaved + unreachable});
        EXPECT_TRUE(open);
        EXPECT_EQ(kept, c.typed);
        EXPECT_EQ(meanwhile, c.before);
        EXPECT_EQ(DialogTexts(), c.saved);
        EXPECT_EQ(c.form->ModalResult(), mrOk);
        EXPECT_EQ(stored(c.written), c.after);
    }
}

// A save the server refuses (a name longer than its column) is said by the
// editor with the server's own words, the window keeps it as typed, and
// the name made to fit is added once.
TEST_F(FailedPostWindowsTest, ASaveTheServerRefusesIsSaidByTheEditorWithTheServersWords)
{
    LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
    MainForm->userId = "1";
    TAddStrategyForm& strategy = *AddStrategyForm;
    const std::string name(300, 'N');
    std::vector<std::string> failed;
    std::string kept;
    OnModal[AddStrategyForm] = [&] {
        strategy.nameEdit->SetText(name);
        dialogs->Clear();
        strategy.addButton->Click();
        failed = DialogTexts();
        kept = strategy.nameEdit->Text();
        strategy.nameEdit->SetText(name.substr(0, 255));
        dialogs->Clear();
        strategy.addButton->Click();
    };
    strategy.ShowAddStrategy();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].substr(0, failed[0].find("\n\n")),
              "The strategy " + name +
                  " was not added: the database server refused the change.  What you entered is still in this window.");
    EXPECT_EQ(failed[0].substr(failed[0].find("\n\n")), "\n\nDetails: Data too long for column 'name' at row 1");
    EXPECT_EQ(kept, name);
    EXPECT_EQ(DialogTexts(), std::vector<std::string>{"Record Added"});
    EXPECT_EQ(ServerRows(serverDM->MyConnection,
                         "select count(*) as n from strategy_tbl where name='" + name.substr(0, 255) + "'", {"n"}),
              std::vector<std::string>{"1"});
}

// The user editor's Add and Delete Currency write at once. While another
// administrator's transaction holds the account's row, each times out: the
// picker and the editor say the change was not made, with the server's
// words, and stay open; once the row is free the same choice is made once.
TEST_F(FailedPostWindowsTest, TheUserEditorsCurrencyChangesTheServerRefusedAreSaidAndMadeOnceLater)
{
    LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
    MainForm->userId = "1";
    TAddUserForm& user = *AddUserForm;
    TAddCurrencyForm& picker = *AddCurrencyForm;
    TMyConnection other(nullptr);
    OtherClient(other);
    // The account's row held by another transaction; the program's link
    // waits a second for it.
    const auto hold = [&] {
        Sql("set session innodb_lock_wait_timeout=1");
        other.Connect();
        other.StartTransaction();
        other.ExecSQL("select * from user_tbl where user_id=2 for update", {});
    };
    const auto pairs = [] {
        return ServerRows(serverDM->MyConnection,
                          "select currency_pair_id from subscribed_service_tbl where user_id=2 order by "
                          "currency_pair_id",
                          {"currency_pair_id"});
    };
    const std::string refused = " the database server refused the change.  What you entered is still in this "
                                "window.\n\nDetails: Lock wait timeout exceeded; try restarting transaction";
    std::vector<std::string> seen;
    const auto note = [&](const char* what, bool open) {
        seen.push_back(std::string(what) + (open ? " open" : " closed"));
        for (const std::string& text : DialogTexts())
            seen.push_back(text);
        dialogs->Clear();
    };
    OnModal[AddCurrencyForm] = [&] {
        ASSERT_TRUE(picker.currQuery->Locate("currency_pair_id", Variant(std::string("3")), TLocateOptions{}));
        hold();
        dialogs->Clear();
        picker.okButton->Click();
        other.Rollback();
        note("picker", picker.ModalResult() == mrNone && picker.Visible());
        picker.okButton->Click();
        note("picker", picker.ModalResult() == mrNone && picker.Visible());
    };
    std::vector<std::string> between;
    OnModal[AddUserForm] = [&] {
        user.suiButton1->Click();
        between = pairs();
        ASSERT_TRUE(user.currQuery->Active());
        ASSERT_TRUE(user.currQuery->Locate("currency_pair_id", Variant(std::string("1")), TLocateOptions{}));
        hold();
        dialogs->Clear();
        user.suiButton3->Click();
        other.Rollback();
        note("editor", user.ModalResult() == mrNone && user.Visible());
        // The list the failure closed is shown again first, to choose from.
        if (!user.currQuery->Active())
            user.suiButton3->Click();
        ASSERT_TRUE(user.currQuery->Locate("currency_pair_id", Variant(std::string("1")), TLocateOptions{}));
        user.suiButton3->Click();
        note("editor", user.ModalResult() == mrNone && user.Visible());
        user.cancelButton->Click();
    };
    user.EditUser(2);
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "picker open", "The currency pair USD / JPY was not added to the account:" + refused,
                        "picker closed", "editor open",
                        "The currency pair EUR / USD was not removed from the account:" + refused, "editor open"}));
    EXPECT_EQ(between, (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(pairs(), std::vector<std::string>{"3"});
}
