// The main window after login against the command-server double: members
// online and strategies, the refresh cycle and exit, the chat room's pages
// and requests, the chat view and trading status, the order selectors, the
// tray, the status bar and the menu commands.
#include "app/MainFormSrc.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/login.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "forms/AboutForm.h"
#include "forms/BroadcastEmailForm.h"
#include "forms/FormCurrencyAdmin.h"
#include "forms/FormUserPreferences.h"
#include "forms/SignalAdminForm.h"
#include "forms/StatusForm.h"
#include "forms/StrategyAdminForm.h"
#include "forms/SystemSettingsForm.h"
#include "forms/VersionManagerForm.h"
#include "platform/db/Field.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/DynLib.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"
#include "skin/SUIPageControl.h"
#include "skin/SUIProgressBar.h"
#include "skin/SUIStatusBar.h"
#include "tests/app/Keystrokes.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using commandserver::PairList;
using commandserver::Record;

std::string Strategy(const std::string& name, const std::string& id, const std::string& beta)
{
    return PairList(
        {{"strategy_name", name}, {"strategy_id", id}, {"beta_flag", beta}, {"type", "1"}, {"status", "1"}});
}

std::vector<std::string> Items(TsuiComboBox* box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box->Items()->Count(); ++i)
        items.push_back(box->Items()->Strings(i));
    return items;
}

class MainWindowTest : public TCreatedProgramTest {
protected:
    // The seeded member logs in; the main window shows.
    void LogIn()
    {
        AcceptDisclaimerBefore();
        LoginAs("testmember", "memberpass1");
        MainForm->Show();
        ASSERT_TRUE(MainForm->loggedIn);
    }

    // The member logged in with the refresh cycle running; the replies to a
    // refresh (PING) and to a message sent noted in `order` as they are
    // dispatched, and a PING waiting for the next refresh.
    void LogInNotingReplies(std::vector<std::string>& order)
    {
        ASSERT_NO_FATAL_FAILURE(LogIn());
        MainForm->MessageTimer->SetEnabled(true);
        serverDM->ReplyHandlers["PING"] = [&order](const AnsiString&, const AnsiString&) { order.push_back("PING"); };
        serverDM->ReplyHandlers["SEND-MESSAGE"] = [&order](const AnsiString&, const AnsiString&) {
            order.push_back("SEND-MESSAGE");
        };
        Server().Inject("testmember", Record("PING", PairList({{"result", "0"}})));
    }

    // A window of the test's at a place of the screen, shown, to be clicked
    // or sent messages while a post waits.
    TForm* ShownWindowAt(int left, int top)
    {
        auto* form = New<TForm>(Application);
        form->SetBounds(left, top, 200, 100);
        form->Show();
        Application->ProcessMessages();
        return form;
    }

    // The double took one request at a time: none came while another was
    // under way.
    void ExpectNoOverlaps()
    {
        for (const TDoubleRequest& request : Server().RequestLog())
            EXPECT_EQ(request.note.find("overlaps"), std::string::npos) << request.body;
    }

    // Rows of a local query, each as its fields joined by "|".
    std::vector<std::string> Rows(const AnsiString& sql, std::initializer_list<const char*> fields)
    {
        return LocalRows(sql, fields);
    }

    void Exec(const AnsiString& sql)
    {
        MainForm->miscQuery->Close();
        MainForm->miscQuery->SQL()->SetText(sql);
        MainForm->miscQuery->ExecSQL();
    }

    std::string Page(const std::string& file)
    {
        std::ifstream in(folder / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Bodies that start with `prefix`.
    std::vector<std::string> BodiesStarting(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& body : Bodies())
            if (body.starts_with(prefix))
                found.push_back(body);
        return found;
    }

    std::string Folder() const { return folder.string() + "/"; }

    // The text with "{F}" as the program folder and "\n" as CR LF.
    std::string Expand(std::string text) const
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 3, "{F}") == 0) {
                out += Folder();
                i += 2;
            } else if (text[i] == '\n') {
                out += "\r\n";
            } else {
                out += text[i];
            }
        }
        return out;
    }
};

// --- Members online and strategies -----------------------------------------------------------------

TEST_F(MainWindowTest, StrategiesFillTheTableAndTheSelectorsOfTheChosenType)
{
    std::vector<std::string> rebuilt;
    MainForm->RebuildHook = [&](const char* what) { rebuilt.push_back(what); };
    // The result first: the table empties and only "All Strategies" stays.
    Exec("insert into strategy_tbl (strategy_id, name, beta_flag) values (9, 'old', 0)");
    MainForm->CommandGetStrategyList("GET-STRATEGY-LIST", PairList({{"result", "0"}, {"s", Strategy("x", "1", "0")}}));
    EXPECT_TRUE(Rows("select * from strategy_tbl", {"name"}).empty());
    EXPECT_EQ(Items(MainForm->liveStrategyCB), std::vector<std::string>{"All Strategies"});
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"completed", "cancelled", "live", "pending", "equity"}));
    EXPECT_TRUE(MainForm->strategiesListed);

    MainForm->CommandGetStrategyList("GET-STRATEGY-LIST", PairList({{"a", Strategy("Trend \"Rider\" 'x'", "3", "0")},
                                                                    {"b", Strategy("Beta grid", "4", "1")},
                                                                    {"c", Strategy("Asia", "5", "0")},
                                                                    {"result", "0"},
                                                                    {"d", Strategy("after", "6", "0")}}));
    EXPECT_EQ(Rows("select * from strategy_tbl order by strategy_id", {"strategy_id", "name", "beta_flag"}),
              (std::vector<std::string>{"3|Trend \"Rider\" 'x'|0", "4|Beta grid|1", "5|Asia|0"}));
    for (TsuiComboBox* box : {MainForm->pendingStrategyCB, MainForm->liveStrategyCB, MainForm->completedStrategyCB,
                              MainForm->cancelledStrategyCB, MainForm->resultsStrategyCB, MainForm->equityStrategyCB,
                              MainForm->drawdownStrategyCB}) {
        EXPECT_EQ(Items(box), (std::vector<std::string>{"All Strategies", "Asia", "Trend \"Rider\" 'x'"}));
        EXPECT_EQ(box->ItemIndex(), 0);
    }
    // Beta on the pending tab: every selector lists the beta strategies.
    MainForm->pendingStrategyTypeCB->SetItemIndex(1);
    MainForm->pendingStrategyTypeCBChange(nullptr);
    EXPECT_EQ(Items(MainForm->drawdownStrategyCB), (std::vector<std::string>{"All Strategies", "Beta grid"}));
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(MainForm->liveStrategyCB->Items()->Objects(1)), 1);

    // A strategy without one of its keys ends the walk; earlier ones stay.
    MainForm->CommandGetStrategyList("GET-STRATEGY-LIST", PairList({{"a", Strategy("kept", "7", "1")},
                                                                    {"b", PairList({{"strategy_name", "broken"}})},
                                                                    {"c", Strategy("lost", "8", "1")},
                                                                    {"result", "0"}}));
    EXPECT_EQ(Rows("select * from strategy_tbl", {"name"}), std::vector<std::string>{"kept"});
    // No result at all: a message, nothing changed.
    MainForm->CommandGetStrategyList("GET-STRATEGY-LIST", PairList({{"a", Strategy("z", "9", "0")}}));
    EXPECT_EQ(Rows("select * from strategy_tbl", {"name"}), std::vector<std::string>{"kept"});
    EXPECT_TRUE(Dialogs().back().ends_with("|strategy list failed: " + PairList({{"a", Strategy("z", "9", "0")}})));
}

TEST_F(MainWindowTest, MembersAreReadByPositionAndNoticesKeepTheTableCurrent)
{
    LogIn();
    const auto member = [](const char* name, const char* type, const char* id) {
        return PairList({{"x", name}, {"y", type}, {"z", id}});
    };
    MainForm->CommandListUsersLoggedIn("LIST-USERS-LOGGED-IN",
                                       PairList({{"o'brien", member("Pat \"O\" Brien", "0", "12")},
                                                 {"boss", member("The Boss", "1", "1")},
                                                 {"result", "0"},
                                                 {"late", member("Late", "0", "3")}}));
    EXPECT_EQ(Rows("select * from user_tbl order by user_id", {"username", "name", "type", "user_id"}),
              (std::vector<std::string>{"boss|The Boss|1|1", "o'brien|Pat \"O\" Brien|0|12"}));
    EXPECT_TRUE(MainForm->usersListed);

    // A member pair missing its third value ends the walk.
    MainForm->CommandListUsersLoggedIn("LIST-USERS-LOGGED-IN", PairList({{"a", member("A", "0", "5")},
                                                                         {"b", PairList({{"x", "B"}, {"y", "0"}})},
                                                                         {"c", member("C", "0", "6")},
                                                                         {"result", "0"}}));
    EXPECT_EQ(Rows("select * from user_tbl", {"username"}), std::vector<std::string>{"a"});

    const auto login = [](const char* user, const char* id) {
        return PairList({{"result", "0"}, {"username", user}, {"name", "N"}, {"user_id", id}, {"type", "0"}});
    };
    // Own name: nothing changes, nothing plays.
    localDM->SetLocalResource("PlayLoginSound", "1");
    const std::size_t soundsBefore = sounds->Calls().size();
    MainForm->CommandLogin("LOGIN", login("testmember", "2"));
    EXPECT_EQ(Rows("select * from user_tbl", {"username"}), std::vector<std::string>{"a"});
    EXPECT_EQ(sounds->Calls().size(), soundsBefore);
    // A second login of one member keeps one row; the board sound plays.
    MainForm->CommandLogin("LOGIN", login("x\"y", "7"));
    MainForm->CommandLogin("LOGIN", login("x\"y", "8"));
    EXPECT_EQ(Rows("select * from user_tbl where username='x\"y'", {"user_id"}), std::vector<std::string>{"8"});
    EXPECT_EQ(sounds->Calls().back(), "play " + (folder / "sounds" / "board.wav").string());
    EXPECT_EQ(sounds->Calls().size(), soundsBefore + 2);
    // "NULL" plays nothing.
    localDM->SetLocalResource("PlayLoginSound", "NULL");
    MainForm->CommandLogout("LOGOUT", PairList({{"result", "0"}, {"username", "x\"y"}}));
    EXPECT_EQ(Rows("select * from user_tbl", {"username"}), std::vector<std::string>{"a"});
    EXPECT_EQ(sounds->Calls().size(), soundsBefore + 2);

    // Missing keys name themselves.
    MainForm->CommandLogin("LOGIN", PairList({{"result", "0"}, {"username", "q"}}));
    MainForm->CommandLogout("LOGOUT", PairList({{"result", "0"}}));
    const std::vector<std::string> shown = Dialogs();
    ASSERT_GE(shown.size(), 2U);
    EXPECT_TRUE(shown[shown.size() - 2].find("|name result not provided: ") != std::string::npos);
    EXPECT_TRUE(shown.back().find("|username  not provided: ") != std::string::npos);
}

TEST_F(MainWindowTest, TheListRequestsGoToTheDouble)
{
    LogIn();
    const AnsiString session = MainForm->sessionId;
    MainForm->RequestUsersLoggedIn();
    MainForm->RequestStrategyList();
    const std::vector<std::string> bodies = Bodies();
    ASSERT_GE(bodies.size(), 2U);
    EXPECT_EQ(bodies[bodies.size() - 2], "username=testmember&session_id=" + session + "&command=list-users-logged-in");
    EXPECT_EQ(bodies.back(), "session_id=" + session + "&command=get-strategy-list&username=testmember");
    EXPECT_TRUE(MainForm->usersListed);
    EXPECT_TRUE(MainForm->strategiesListed);
    EXPECT_FALSE(Rows("select * from user_tbl where username='testmember'", {"username"}).empty());
}

// --- Refresh cycle and exit -------------------------------------------------------------------------

TEST_F(MainWindowTest, TheRefreshPostsOnlyWhileLoggedInAndSwallowsFailures)
{
    MainForm->MessageTimerTimer(nullptr);
    EXPECT_TRUE(Bodies().empty());

    LogIn();
    const std::size_t before = Bodies().size();
    MainForm->MessageTimer->SetEnabled(true);
    bool pausedDuringPost = false;
    serverDM->ReplyHandlers["PING"] = [&](const AnsiString&, const AnsiString&) {
        pausedDuringPost = !MainForm->MessageTimer->Enabled() && !serverDM->keepAliveTimer->Enabled();
        throw std::runtime_error("broken reply");
    };
    Server().Inject("testmember", Record("PING", PairList({{"result", "0"}})));
    EXPECT_NO_THROW(MainForm->MessageTimerTimer(nullptr));
    EXPECT_TRUE(pausedDuringPost);
    EXPECT_TRUE(MainForm->MessageTimer->Enabled());
    EXPECT_TRUE(serverDM->keepAliveTimer->Enabled());
    ASSERT_EQ(Bodies().size(), before + 1);
    EXPECT_EQ(Bodies().back(), "command=refresh&username=testmember&session_id=" + MainForm->sessionId);
}

// A refresh the server holds back: the transfer waits on its own thread and
// the windows go on answering. A click and a paint are handled before the
// reply arrives, with the refresh timers still paused; the post the click
// asks for waits until the refresh has been answered and dispatched, so the
// server gets one request at a time and the replies run in the order they
// were asked for, each once; meanwhile further input waits.
TEST_F(MainWindowTest, AHeldRefreshLeavesTheWindowsAnsweringAndASecondPostWaitsItsTurn)
{
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(LogInNotingReplies(order));
    auto* probe = ShownWindowAt(40, 40);
    const TWndMethod saved = probe->WindowProc();
    bool timersPaused = false;
    probe->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_PAINT)
            order.push_back("paint");
        // The second press comes as a double click.
        if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
            order.push_back("click");
            if (std::count(order.begin(), order.end(), "click") == 1) {
                timersPaused = !MainForm->MessageTimer->Enabled() && !serverDM->keepAliveTimer->Enabled();
                serverDM->PostCommand(serverDM->Endpoint, "username=testmember&session_id=" + MainForm->sessionId +
                                                              "&message=held&room=General &command=send-message");
                order.push_back("posted");
            }
        }
        saved(m);
    }));
    const std::size_t before = Bodies().size();
    Server().SetReplyDelay(std::chrono::milliseconds(1500), "refresh");
    probe->Invalidate();
    const POINT p = probe->ClientToScreen({100, 50});
    SetCursorPos(p.x, p.y);
    for (int click = 0; click < 2; ++click) {
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }
    MainForm->MessageTimerTimer(nullptr);
    Server().SetReplyDelay(std::chrono::milliseconds(0));
    probe->SetWindowProc(saved);

    // The second click waited until the post the first one asked for had gone.
    EXPECT_EQ(order, (std::vector<std::string>{"click", "paint", "PING", "SEND-MESSAGE", "posted", "click"}));
    EXPECT_TRUE(timersPaused);
    EXPECT_TRUE(MainForm->MessageTimer->Enabled());
    const std::vector<std::string> sent = BodiesSince(before);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0], "command=refresh&username=testmember&session_id=" + MainForm->sessionId);
    EXPECT_TRUE(sent[1].ends_with("&message=held&room=General &command=send-message"));
    for (const TDoubleRequest& request : Server().RequestLog())
        EXPECT_EQ(request.note.find("overlaps"), std::string::npos) << request.body;
    delete probe;
}

// A refresh the server holds back while the user opens a modal window from a
// click handled in its wait. The refresh's call cannot return before the
// window closes; the window's loop dispatches the reply once it comes, the
// refresh timers run again, and the next refresh is made and dispatched with
// the window still open. A refresh made there lets the window's input in as
// one made outside any wait does: the click comes before the reply the
// refresh waits for (a wait that keeps input out handles the paint first).
TEST_F(MainWindowTest, ARefreshAnsweredWhileAModalWindowIsOpenIsDispatchedBehindIt)
{
    LogIn();
    MainForm->MessageTimer->SetEnabled(true);
    int pings = 0;
    std::vector<std::string> order;
    serverDM->ReplyHandlers["PING"] = [&](const AnsiString&, const AnsiString&) {
        ++pings;
        order.push_back("PING");
    };
    const auto ping = [this] { Server().Inject("testmember", Record("PING", PairList({{"result", "0"}}))); };
    // The wakes' own messages as the loops take them (a modal run has done
    // the work of the wait it keeps from coming back by then).
    int wakes = 0;
    Application->OnMessage = TMessageEvent::FromFunction([&](MSG& msg, bool&) {
        if (msg.message == WM_NULL && msg.hwnd == TApplication::WakeWindow())
            ++wakes;
    });
    const auto clickAt = [](TForm* form) {
        const POINT p = form->ClientToScreen({100, 50});
        SetCursorPos(p.x, p.y);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    };
    auto* probe = ShownWindowAt(40, 40);
    auto* dialog = New<TForm>(Application);
    dialog->SetBounds(400, 300, 200, 100);
    const TWndMethod probeProc = probe->WindowProc();
    bool opened = false;
    probe->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_LBUTTONDOWN && !opened) {
            opened = true;
            dialog->ShowModal();
        }
        probeProc(m);
    }));
    // The window's clicks and paints; a paint ends a hold on the refresh.
    const TWndMethod dialogProc = dialog->WindowProc();
    dialog->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_LBUTTONDOWN)
            order.push_back("click");
        if (m.Msg == WM_PAINT) {
            order.push_back("paint");
            Server().SetReplyDelay(std::chrono::milliseconds(0));
        }
        dialogProc(m);
    }));
    OnModal[dialog] = [&] {
        EXPECT_FALSE(MainForm->MessageTimer->Enabled());
        const int before = wakes;
        Server().SetReplyDelay(std::chrono::milliseconds(0));
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return pings == 1 || wakes > before; }));
        ASSERT_EQ(pings, 1) << "the refresh's reply waits for the window to close";
        ASSERT_TRUE(MainForm->MessageTimer->Enabled());
        EXPECT_TRUE(serverDM->keepAliveTimer->Enabled());

        // The timer's next tick refreshes again.
        ping();
        clock.Advance(MainForm->MessageTimer->Interval());
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return pings == 2; }));

        // A held refresh in the window: its input comes in meanwhile.
        order.clear();
        ping();
        Server().SetReplyDelay(TCommandServer::kMaxReplyDelay, "refresh");
        dialog->Invalidate();
        clickAt(dialog);
        MainForm->MessageTimerTimer(nullptr);
        EXPECT_EQ(order, (std::vector<std::string>{"click", "paint", "PING"}));
        EXPECT_TRUE(dialog->Visible());
    };
    const std::size_t before = Bodies().size();
    ping();
    Server().SetReplyDelay(TCommandServer::kMaxReplyDelay, "refresh");
    clickAt(probe);
    MainForm->MessageTimerTimer(nullptr);
    Server().SetReplyDelay(std::chrono::milliseconds(0));
    probe->SetWindowProc(probeProc);
    dialog->SetWindowProc(dialogProc);
    Application->OnMessage = nullptr;

    EXPECT_TRUE(opened);
    EXPECT_EQ(pings, 3);
    EXPECT_TRUE(MainForm->MessageTimer->Enabled());
    const std::vector<std::string> sent = BodiesSince(before);
    EXPECT_EQ(sent, std::vector<std::string>(3, "command=refresh&username=testmember&session_id=" +
                                                    std::string(MainForm->sessionId)));
    ExpectNoOverlaps();
    delete dialog;
    delete probe;
}

// A post asked for in a modal window opened during a held refresh's wait
// waits its turn behind the refresh: the refresh's reply is dispatched
// first, then the post's, each once, one request at a time; the refresh
// timers run again with the window still open.
TEST_F(MainWindowTest, APostFromAModalWindowOpenedDuringARefreshsWaitWaitsItsTurn)
{
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(LogInNotingReplies(order));
    auto* dialog = New<TForm>(Application);
    dialog->SetBounds(400, 300, 200, 100);
    // A message the post's wait handles ends the refresh's hold.
    const TWndMethod dialogProc = dialog->WindowProc();
    dialog->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER) {
            order.push_back("released");
            Server().SetReplyDelay(std::chrono::milliseconds(0));
        }
        dialogProc(m);
    }));
    bool timersOn = false;
    OnModal[dialog] = [&] {
        PostMessageA(dialog->Handle(), WM_USER, 0, 0);
        serverDM->PostCommand(serverDM->Endpoint, "username=testmember&session_id=" + MainForm->sessionId +
                                                      "&message=from+the+window&room=General &command=send-message");
        order.push_back("posted");
        timersOn = MainForm->MessageTimer->Enabled() && serverDM->keepAliveTimer->Enabled();
    };
    const std::size_t before = Bodies().size();
    Server().SetReplyDelay(TCommandServer::kMaxReplyDelay, "refresh");
    auto* probe = ShownWindowAt(40, 40);
    const TWndMethod probeProc = probe->WindowProc();
    probe->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER)
            dialog->ShowModal();
        probeProc(m);
    }));
    PostMessageA(probe->Handle(), WM_USER, 0, 0);
    MainForm->MessageTimerTimer(nullptr);
    Server().SetReplyDelay(std::chrono::milliseconds(0));
    probe->SetWindowProc(probeProc);
    dialog->SetWindowProc(dialogProc);

    EXPECT_EQ(order, (std::vector<std::string>{"released", "PING", "SEND-MESSAGE", "posted"}));
    EXPECT_TRUE(timersOn);
    const std::vector<std::string> sent = BodiesSince(before);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0], "command=refresh&username=testmember&session_id=" + MainForm->sessionId);
    EXPECT_TRUE(sent[1].ends_with("&message=from+the+window&room=General &command=send-message"));
    ExpectNoOverlaps();
    delete dialog;
    delete probe;
}

// A refresh the server holds back while the user opens a message box, a
// pop-up menu, the window's move or a scroll bar's hold from a click handled
// in its wait. Each
// runs a loop of its own, which keeps the refresh's call from returning; the
// loop dispatches the refresh's reply once it comes, the refresh timers run
// again, and the next refresh is made and dispatched with the box, the menu,
// the move or the hold still under way. (A watcher only ends a loop that would hang.)
TEST_F(MainWindowTest, ARefreshAnsweredWhileABoxAMenuOrAMoveRunsIsDispatchedBehindIt)
{
    LogIn();
    auto* probe = ShownWindowAt(40, 40);
    const HWND owner = probe->Handle();
    const MESSAGEBOXHOOK hook = SetMessageBoxHook(nullptr);
    constexpr UINT kStep = WM_USER + 1;
    constexpr UINT kGiveUp = WM_USER + 2;
    struct TLoopCase {
        const char* name;
        UINT opensOn;  // the click's message that opens the loop
        std::function<void()> open;
        std::function<void()> end;
    };
    const HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "&First");
    AppendMenuA(menu, MF_STRING, 2, "&Second");
    const std::vector<TLoopCase> cases = {
        {"message box", WM_LBUTTONUP, [owner] { MessageBoxA(owner, "Held open", "Behind the box", MB_OK); },
         [] { PostMessageA(FindWindowA(nullptr, "Behind the box"), WM_CLOSE, 0, 0); }},
        {"menu", WM_LBUTTONUP, [owner, menu] { TrackPopupMenu(menu, TPM_RETURNCMD, 300, 300, 0, owner, nullptr); },
         [] { EndMenu(); }},
        {"move", WM_LBUTTONDOWN,
         [owner] { SendMessageA(owner, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, static_cast<LPARAM>(GetMessagePos())); },
         [] { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); }},
        // The press held on the page part of a scroll bar.
        {"scroll bar", WM_LBUTTONDOWN,
         [owner] {
             SetScrollRange(owner, SB_VERT, 0, 100, FALSE);
             ShowScrollBar(owner, SB_VERT, TRUE);
             RECT frame;
             GetWindowRect(owner, &frame);
             const int x = frame.right - 4 - GetSystemMetrics(SM_CXVSCROLL) / 2;
             const int y = frame.bottom - 4 - GetSystemMetrics(SM_CYVSCROLL) * 2;
             SendMessageA(owner, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(x, y));
         },
         [] { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); }},
    };
    for (const TLoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainForm->MessageTimer->SetEnabled(true);
        std::atomic<int> pings{0};
        bool running = false;
        std::vector<bool> runningAtPing;
        bool timersOn = false;
        bool gaveUp = false;
        serverDM->ReplyHandlers["PING"] = [&](const AnsiString&, const AnsiString&) {
            ++pings;
            runningAtPing.push_back(running);
            PostMessageA(owner, kStep, 0, 0);
        };
        const auto ping = [this] { Server().Inject("testmember", Record("PING", PairList({{"result", "0"}}))); };
        std::thread watcher;
        std::atomic<bool> stop{false};
        const TWndMethod saved = probe->WindowProc();
        probe->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
            if (m.Msg == c.opensOn && !running && pings == 0) {
                running = true;
                Server().SetReplyDelay(std::chrono::milliseconds(0));
                watcher = std::thread([&] {
                    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(120);
                    while (pings == 0 && !stop && std::chrono::steady_clock::now() < ceiling)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    if (pings == 0)
                        PostMessageA(owner, kGiveUp, 0, 0);
                });
                c.open();
                running = false;
            } else if (m.Msg == kStep && pings == 1 && running) {
                // The first refresh's reply was dispatched: the timers run
                // again, and their next tick refreshes again.
                timersOn = MainForm->MessageTimer->Enabled() && serverDM->keepAliveTimer->Enabled();
                ping();
                clock.Advance(MainForm->MessageTimer->Interval());
            } else if ((m.Msg == kStep && pings == 2 && running) || (m.Msg == kGiveUp && running)) {
                gaveUp = m.Msg == kGiveUp;
                c.end();
            }
            saved(m);
        }));
        const std::size_t before = Bodies().size();
        ping();
        Server().SetReplyDelay(TCommandServer::kMaxReplyDelay, "refresh");
        const POINT p = probe->ClientToScreen({100, 50});
        SetCursorPos(p.x, p.y);
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        if (c.opensOn == WM_LBUTTONUP)
            mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
        MainForm->MessageTimerTimer(nullptr);
        stop = true;
        if (watcher.joinable())
            watcher.join();
        Server().SetReplyDelay(std::chrono::milliseconds(0));
        probe->SetWindowProc(saved);
        Application->ProcessMessages();

        EXPECT_FALSE(gaveUp) << "the refresh's reply waited for the loop to end";
        EXPECT_EQ(runningAtPing, (std::vector<bool>{true, true}));
        EXPECT_TRUE(timersOn);
        EXPECT_EQ(BodiesSince(before), std::vector<std::string>(2, "command=refresh&username=testmember&session_id=" +
                                                                       std::string(MainForm->sessionId)));
        ExpectNoOverlaps();
        MainForm->MessageTimer->SetEnabled(false);
    }
    DestroyMenu(menu);
    SetMessageBoxHook(hook);
    delete probe;
}

// Faults inside the work a loop does for a post it keeps from returning:
// what the post's `whenHandled` raises there reaches the post's caller (not
// the application's handler), as the reply's dispatch's errors do.
TEST_F(MainWindowTest, WhatAPostsWhenHandledRaisesBehindAModalWindowReachesItsCaller)
{
    LogIn();
    std::vector<AnsiString> reported;
    const TExceptionEvent handler = Application->OnException;
    Application->OnException =
        TExceptionEvent::FromFunction([&](TObject*, Exception* e) { reported.push_back(e->Message()); });
    auto* probe = ShownWindowAt(40, 40);
    auto* dialog = New<TForm>(Application);
    dialog->SetBounds(400, 300, 200, 100);
    bool told = false;
    OnModal[dialog] = [&] {
        Server().SetReplyDelay(std::chrono::milliseconds(0));
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return told; }));
    };
    const TWndMethod probeProc = probe->WindowProc();
    probe->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER)
            dialog->ShowModal();
        probeProc(m);
    }));
    Server().SetReplyDelay(TCommandServer::kMaxReplyDelay, "refresh");
    PostMessageA(probe->Handle(), WM_USER, 0, 0);
    AnsiString raised;
    try {
        serverDM->PostCommand(serverDM->Endpoint,
                              "command=refresh&username=testmember&session_id=" + MainForm->sessionId, [&] {
                                  told = true;
                                  throw Exception("told too late");
                              });
    } catch (const Exception& e) {
        raised = e.Message();
    }
    Server().SetReplyDelay(std::chrono::milliseconds(0));
    probe->SetWindowProc(probeProc);
    Application->OnException = handler;
    EXPECT_TRUE(told);
    EXPECT_EQ(raised, "told too late");
    EXPECT_TRUE(reported.empty()) << reported.front();
    delete dialog;
    delete probe;
}

// A post waiting its turn whose transfer cannot start when a loop that
// keeps it from returning starts it (the library gone, its message raising)
// fails with that error, given to its caller; nothing is left in flight, and
// the next post goes.
TEST_F(MainWindowTest, APostWhoseTransferCannotStartBehindAModalWindowFailsWithItsError)
{
    std::vector<std::string> order;
    ASSERT_NO_FATAL_FAILURE(LogInNotingReplies(order));
    // The library goes once the refresh has been answered; its loader's
    // message then raises (once: the next load finds the library again).
    class TRaisingDialogs final : public TDialogService {
    public:
        [[nodiscard]] TDialogAnswer Ask(const TDialogRequest& request) override
        {
            if (request.text == "Failed TO Load DLL") {
                RegisterLibraryAlias("libcurl.dll", "libcurl.so.4");
                throw Exception(request.text);
            }
            return DefaultAnswer(request);
        }
    };
    std::unique_ptr<TDialogService> previous = SetDialogService(std::make_unique<TRaisingDialogs>());
    serverDM->ReplyHandlers["PING"] = [&](const AnsiString&, const AnsiString&) {
        order.push_back("PING");
        UnloadCurlLibrary();
        RegisterLibraryAlias("libcurl.dll", "libmg-absent-curl.so.9");
    };
    auto* probe = ShownWindowAt(40, 40);
    auto* dialog = New<TForm>(Application);
    dialog->SetBounds(400, 300, 200, 100);
    OnModal[dialog] = [&] {
        Server().SetReplyDelay(std::chrono::milliseconds(0));
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return !order.empty(); }));
    };
    AnsiString raised;
    const TWndMethod probeProc = probe->WindowProc();
    probe->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER) {
            // Waits its turn behind the refresh; the window opens in its wait.
            PostMessageA(probe->Handle(), WM_USER + 1, 0, 0);
            try {
                serverDM->PostCommand(serverDM->Endpoint, "username=testmember&session_id=" + MainForm->sessionId +
                                                              "&message=unsent&room=General &command=send-message");
            } catch (const Exception& e) {
                raised = e.Message();
            }
            order.push_back("failed");
        }
        if (m.Msg == WM_USER + 1)
            dialog->ShowModal();
        probeProc(m);
    }));
    const std::size_t before = Bodies().size();
    Server().SetReplyDelay(TCommandServer::kMaxReplyDelay, "refresh");
    PostMessageA(probe->Handle(), WM_USER, 0, 0);
    MainForm->MessageTimerTimer(nullptr);
    Server().SetReplyDelay(std::chrono::milliseconds(0));
    probe->SetWindowProc(probeProc);
    RegisterLibraryAlias("libcurl.dll", "libcurl.so.4");
    static_cast<void>(SetDialogService(std::move(previous)));

    EXPECT_EQ(raised, "Failed TO Load DLL");
    EXPECT_EQ(serverDM->PostsWaitingTurn(), 0U);
    // The next post goes, and is answered.
    EXPECT_TRUE(serverDM->PostCommand(serverDM->Endpoint, "username=testmember&session_id=" + MainForm->sessionId +
                                                              "&message=sent&room=General &command=send-message"));
    EXPECT_EQ(order, (std::vector<std::string>{"PING", "failed", "SEND-MESSAGE"}));
    const std::vector<std::string> sent = BodiesSince(before);
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0], "command=refresh&username=testmember&session_id=" + MainForm->sessionId);
    EXPECT_TRUE(sent[1].ends_with("&message=sent&room=General &command=send-message"));
    delete dialog;
    delete probe;
}

TEST_F(MainWindowTest, OneLogoutOverExitCloseAndTrayExit)
{
    LogIn();
    MainForm->trayTimer->SetEnabled(true);
    MainForm->chatTimer->SetEnabled(true);
    TCloseAction action = caHide;
    MainForm->FormClose(nullptr, action);
    MainForm->Exit1Click(nullptr);
    MainForm->MenuItem2Click(nullptr);
    EXPECT_EQ(BodiesStarting("command=logout").size(), 1U);
    EXPECT_EQ(BodiesStarting("command=logout").front(),
              "command=logout&username=testmember&session_id=" + MainForm->sessionId);
    EXPECT_FALSE(MainForm->loggedIn);
    EXPECT_FALSE(MainForm->trayTimer->Enabled());
    EXPECT_FALSE(MainForm->chatTimer->Enabled());
    EXPECT_TRUE(Application->Terminated());
    // The refresh posts nothing once logged out.
    const std::size_t count = Bodies().size();
    MainForm->MessageTimerTimer(nullptr);
    EXPECT_EQ(Bodies().size(), count);
}

TEST_F(MainWindowTest, ExitWhileLoggedOutWaitsAndEnds)
{
    const std::uint64_t slept = clock.SleptMillis();
    MainForm->Exit1Click(nullptr);
    EXPECT_TRUE(Bodies().empty());
    EXPECT_EQ(clock.SleptMillis() - slept, 500U);
    EXPECT_TRUE(Application->Terminated());
}

// --- Chat room ----------------------------------------------------------------------------------------

const char* const kPageHead =
    "<html>\n<head>\n<STYLE>\n"
    "td.back_body { background-image:url(file://{F}\\resources\\title-body.jpg); }\n"
    "td.back_body2 { background-image:url(file://{F}\\resources\\title-body2.jpg); }\n"
    "td.back_line { background-image:url(file://{F}\\resources\\title-line.jpg); }\n"
    "td.back_line2 { background-image:url(file://{F}\\resources\\title-line2.jpg); }\n"
    "td.member {font-size: 10px; font-family='Verdana'}\n</STYLE>\n</head>\n<body bgcolor='white'>\n";

TEST_F(MainWindowTest, ChatPagesAreWrittenBlockByBlock)
{
    LogIn();
    Exec("insert into user_tbl (username, name, type, user_id) values ('alice', 'Alice', '0', 17)");
    Exec("insert into user_tbl (username, name, type, user_id) values ('boss', 'Boss', '1', -3)");
    MainForm->CreateChatPages();
    EXPECT_EQ(Page("Trading_Signals.html"), Expand(kPageHead));
    EXPECT_EQ(Page("General_.html"), Expand(kPageHead));
    EXPECT_EQ(Page("Fundamentals_News.html"), Expand(kPageHead));
    EXPECT_EQ(Page("Technical_Analysis.html"), Expand(kPageHead));
    EXPECT_EQ(MainForm->chatPagePath, AnsiToWide(Folder() + "Trading_Signals.html"));

    MainForm->AddChatLine("alice", "10:00:00", "hi%& 100% <b>", "General ");
    MainForm->AddChatLine("alice", "10:00:05", "again", "General ");
    MainForm->AddChatLine("boss", "10:01:00", "a<BR>b", "General ");
    MainForm->AddChatLine("system", "", "welcome", "General ");
    const std::string expected = Expand(
        std::string(kPageHead) +
        // alice: a new sender, count 1, the plain variant, colour 17 mod 16.
        "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\n<TR>\n"
        "<TD width=7><IMG src='file://{F}\\resources\\title-left.jpg'></TD><TD class='back_body' width='100%'>"
        "\t<TABLE border=0 cellpadding=0 cellspacing=0 width=100%>\n\t<TR>\n"
        "\t\t<TD class='member' align=left width=50%><font color='#660099'><B>alice</B> says:</font></TD>\n"
        "\t\t<TD class='member' align=right width=50%>10:00:00</TD>\n\t</TR>\n\t</TABLE>\n</TD>\n"
        "<TD width=7><IMG src='file://{F}\\resources\\title-right.jpg'></TD>\n</TR>\n<TR>\n"
        "\t<TD class='member' colspan=2><TABLE border=0 align=center width=100%><TR><TD class='member'>"
        "hi: 100% &lt;b&gt;</TD></TR></TABLE></TD>\n    <TD>&nbsp</TD>\n</TR>\n</TABLE>\n<BR>\n"
        // alice again: the short block, still the plain variant.
        "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\n<TR>\n<TD class='back_line' width=10000></TD>\n"
        "<TD width=7><IMG src='file://{F}\\resources\\title-left.jpg'></TD>\n"
        "<TD class='back_body' width=65 align=center><font style=\"font-size: 10px; font-family='Verdana'\">"
        "10:00:05<font></TD>\n<TD width=7><IMG src='file://{F}\\resources\\title-right.jpg'></TD>\n</TR>\n</TABLE>\n"
        "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\n"
        "\t <TR><TD class='member'><TABLE border=0 align=center width=100%><TR><TD class='member'>again"
        "</TD></TR></TABLE></TD></TR>\n</TABLE>\n"
        // boss: count 2, variant "2", administrator, a negative id is black.
        "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\n<TR>\n"
        "<TD width=7><IMG src='file://{F}\\resources\\title-left2.jpg'></TD><TD class='back_body2' width='100%'>"
        "\t<TABLE border=0 cellpadding=0 cellspacing=0 width=100%>\n\t<TR>\n"
        "\t\t<TD class='member' align=left width=50%><font color='black'><B>boss</B> says: (<I><font "
        "color='red'>Administrator</font></I>)</font></TD>\n"
        "\t\t<TD class='member' align=right width=50%>10:01:00</TD>\n\t</TR>\n\t</TABLE>\n</TD>\n"
        "<TD width=7><IMG src='file://{F}\\resources\\title-right2.jpg'></TD>\n</TR>\n<TR>\n"
        "\t<TD class='member' colspan=2><TABLE border=0 align=center width=100%><TR><TD class='member'>"
        "a<BR>b</TD></TR></TABLE></TD>\n    <TD>&nbsp</TD>\n</TR>\n</TABLE>\n<BR>\n"
        // system: count 3, the plain variant.
        "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\n"
        "\t <TR><TD class='member'><TABLE border=0 align=center width=100%><TR><TD class='member'><I><font "
        "color=blue>welcome</font></I></TD></TR></TABLE></TD></TR>\n</TABLE>\n"
        "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\n<TR>\n<TD class='back_line' width=10000></TD>\n"
        "<TD width=0></TD>\n<TD class='back_body' width=65 align=center><font style=\"font-size: 10px; "
        "font-family='Verdana'\"><font></TD>\n<TD width=0></TD>\n</TR>\n</TABLE>\n");
    EXPECT_EQ(Page("General_.html"), expected);
    EXPECT_EQ(MainForm->roomLineCount[1], 3);
    EXPECT_EQ(MainForm->roomLastSender[1], "system");
    EXPECT_TRUE(MainForm->chatTimer->Enabled());
    EXPECT_EQ(Page("Trading_Signals.html"), Expand(kPageHead));

    // An unknown sender is a black member.
    AnsiString type;
    AnsiString colour;
    MainForm->GetChatUserStyle("nobody", type, colour);
    EXPECT_EQ(type, "0");
    EXPECT_EQ(colour, "black");
    MainForm->GetChatUserStyle("alice", type, colour);
    EXPECT_EQ(colour, "#660099");

    // A room that is not in the list writes no page and moves no counter.
    MainForm->AddChatLine("alice", "1", "x", "../evil");
    EXPECT_FALSE(std::filesystem::exists(folder / ".._evil.html"));
    EXPECT_EQ(MainForm->roomLineCount, (std::array<int, 20>{0, 3}));
}

TEST_F(MainWindowTest, SendingEncodesLimitsAndBroadcasts)
{
    LogIn();
    MainForm->CreateChatPages();
    const AnsiString session = MainForm->sessionId;
    const std::size_t before = Bodies().size();

    // Enter in an empty box clears the line break and sends nothing; the
    // Enter itself is not typed.
    MainForm->msgEdit->SetText("\r\n");
    char enter = '\r';
    MainForm->msgEditKeyPress(nullptr, enter);
    EXPECT_EQ(enter, 0);
    EXPECT_EQ(MainForm->msgEdit->Text(), "");
    EXPECT_EQ(Bodies().size(), before);

    MainForm->topicEdit->SetItemIndex(1);
    MainForm->msgEdit->SetText("a:b\\nc\r\nd\\e");
    MainForm->SendButtonClick(nullptr);
    ASSERT_EQ(Bodies().size(), before + 1);
    EXPECT_EQ(Bodies().back(), "username=testmember&session_id=" + session +
                                   "&message=a%&b<BR>c<BR>d\\\\e&room=General &command=send-message");
    EXPECT_EQ(MainForm->msgEdit->Text(), "");
    // The page shows the text as the other members get it, escaped.
    EXPECT_NE(Page("General_.html").find(">a:b<BR>c<BR>d\\e</TD>"), std::string::npos);

    MainForm->msgEdit->SetText(AnsiString(1001, 'x'));
    MainForm->SendButtonClick(nullptr);
    EXPECT_EQ(Bodies().size(), before + 1);
    EXPECT_TRUE(
        Dialogs().back().ends_with("|Chat message length is too long - please shorten the length of your message."));
    EXPECT_EQ(MainForm->msgEdit->Text().size(), 1001U);
    MainForm->msgEdit->SetText(AnsiString(1000, 'x'));
    MainForm->SendButtonClick(nullptr);
    EXPECT_EQ(Bodies().size(), before + 2);

    // A broadcast posts once per room and writes a line into every page.
    MainForm->msgEdit->SetText("to all");
    MainForm->broadcastButtonClick(nullptr);
    const std::vector<std::string> sent =
        BodiesStarting("username=testmember&session_id=" + session + "&message=to all");
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_TRUE(sent[0].ends_with("&room=Trading Signals&command=send-message"));
    EXPECT_TRUE(sent[3].ends_with("&room=Technical Analysis&command=send-message"));
    for (const char* page :
         {"Trading_Signals.html", "General_.html", "Fundamentals_News.html", "Technical_Analysis.html"})
        EXPECT_NE(Page(page).find(">to all</TD>"), std::string::npos) << page;
}

// The sender's own page shows a line as the other members' pages get it from
// the server: a line of two lines with the <BR> of a received line, not a raw
// line break that runs the two together. Another member, logged in at the
// server, posts what this program posted; the program's refresh writes that
// member's line the same way.
TEST_F(MainWindowTest, OwnChatLinesShowAsTheOtherMembersReceiveThem)
{
    LogIn();
    MainForm->CreateChatPages();
    MainForm->topicEdit->SetItemIndex(1);
    Server().Handle(kCommandPath,
                    "command=login&username=testadmin&session_id=9-8-7-6&password=adminpass1&reconnect_flag=0");
    const std::string own = "username=testmember&session_id=" + MainForm->sessionId + "&";
    // The message cell of the page's last block.
    const auto lastMessage = [&] {
        const std::string page = Page("General_.html");
        const std::size_t from = page.rfind("<TD class='member'>") + 19;
        return page.substr(from, page.find("</TD>", from) - from);
    };
    struct TCase {
        const char* typed;
        const char* shown;
    };
    const TCase cases[] = {
        {"first line\r\nsecond line", "first line<BR>second line"},
        {"a:b\\nc\r\nd\\e", "a:b<BR>c<BR>d\\e"},
        {"50%& <up>\r\n", "50: &lt;up&gt;<BR>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        MainForm->msgEdit->SetText(c.typed);
        MainForm->SendButtonClick(nullptr);
        const std::string sent = Bodies().back();
        ASSERT_TRUE(sent.starts_with(own)) << sent;
        EXPECT_EQ(lastMessage(), c.shown);

        Server().Handle(kCommandPath, "username=testadmin&session_id=9-8-7-6&" + sent.substr(own.size()));
        const std::size_t before = Page("General_.html").size();
        MainForm->MessageTimerTimer(nullptr);
        ASSERT_NE(Page("General_.html").find("<B>testadmin</B>", before), std::string::npos);
        EXPECT_EQ(lastMessage(), c.shown);
    }
}

// A line shows on the sender's page, and leaves the box, only when the
// server's reply says SEND-MESSAGE with result 0. A reply that says no in
// one of its records (one rides along on the double's own "0") keeps the
// line in the box, writes nothing to the page and shows the one message
// box of that reply.
TEST_F(MainWindowTest, AChatLineShowsAsSentOnlyWhenTheReplySaysTheServerTookIt)
{
    LogIn();
    MainForm->CreateChatPages();
    MainForm->topicEdit->SetItemIndex(1);
    const std::string missing = PairList({{"message", "no result"}});
    struct TCase {
        const char* what;
        std::string injected;
        std::vector<std::string> said;
    };
    const TCase cases[] = {
        {"result 0", "", {}},
        {"result 3", Record("SEND-MESSAGE", PairList({{"result", "3"}})), {"SendMessage Failed [ 3]"}},
        {"no result", Record("SEND-MESSAGE", missing), {"send message result not provided [" + missing + "]"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->Clear();
        const std::string page = Page("General_.html");
        if (!c.injected.empty())
            Server().Inject("testmember", c.injected);
        const std::string line = std::string("said with ") + c.what;
        MainForm->msgEdit->SetText(line);
        MainForm->SendButtonClick(nullptr);
        ASSERT_TRUE(Bodies().back().ends_with("&message=" + line + "&room=General &command=send-message"));
        EXPECT_EQ(DialogTexts(), c.said);
        if (c.said.empty()) {
            EXPECT_EQ(MainForm->msgEdit->Text(), "");
            EXPECT_NE(Page("General_.html").find(">" + line + "</TD>", page.size()), std::string::npos);
        } else {
            EXPECT_EQ(MainForm->msgEdit->Text(), line);
            EXPECT_EQ(Page("General_.html"), page);
        }
    }
}

// The same account logs in elsewhere: the double no longer knows this
// program's session and answers its post with nothing. The line typed and
// sent with Enter stays in the box, the page is as it was, and one message
// says the line was not sent and why. Once the session is known again, the
// same line goes with the next Enter.
TEST_F(MainWindowTest, ALineSentOnASessionTheServerNoLongerKnowsStaysInTheBox)
{
    LogIn();
    MainForm->CreateChatPages();
    MainForm->topicEdit->SetItemIndex(1);
    MainForm->topicEditChange(nullptr);
    MainForm->msgEdit->SetFocus();
    ASSERT_TRUE(MainForm->msgEdit->Focused());
    const std::string login = "command=login&username=testmember&password=memberpass1&reconnect_flag=0&session_id=";
    ASSERT_FALSE(Server().Handle(kCommandPath, login + "4-4-4-4").empty());
    const std::string page = Page("General_.html");
    dialogs->Clear();
    const std::size_t before = Bodies().size();

    QueueKeystrokes("lost line\r");
    Application->ProcessMessages();
    const std::vector<TDoubleRequest> log = Server().RequestLog();
    ASSERT_EQ(log.size(), before + 1);
    EXPECT_TRUE(log.back().body.ends_with("&message=lost line&room=General &command=send-message"));
    EXPECT_EQ(log.back().note, "rejected: unknown session");
    EXPECT_EQ(MainForm->msgEdit->Text(), "lost line");
    EXPECT_EQ(Page("General_.html"), page);
    EXPECT_EQ(DialogTexts(),
              (std::vector<std::string>{"Your message was not sent: the server did not take it (your session may have "
                                        "ended: the same account may have logged in elsewhere).  It is still in the "
                                        "message box."}));

    ASSERT_FALSE(Server().Handle(kCommandPath, login + std::string(MainForm->sessionId)).empty());
    dialogs->Clear();
    MainForm->msgEdit->SetFocus();
    QueueKeystrokes("\r");
    Application->ProcessMessages();
    EXPECT_EQ(MainForm->msgEdit->Text(), "");
    EXPECT_TRUE(DialogTexts().empty());
    EXPECT_NE(Page("General_.html").find(">lost line</TD>", page.size()), std::string::npos);
}

// A broadcast goes a room at a time, in list order, and stops at the first
// room whose post the server did not take: the line shows in the rooms
// before it, stays in the box, and the message says how far it got and why.
// After the first room's reply, the same account logs in elsewhere, or the
// next reply carries a refusal.
TEST_F(MainWindowTest, ABroadcastTheServerStopsTakingMidwaySaysWhichRoomsHaveIt)
{
    LogIn();
    MainForm->CreateChatPages();
    const char* const pages[] = {"Trading_Signals.html", "General_.html", "Fundamentals_News.html",
                                 "Technical_Analysis.html"};
    struct TCase {
        const char* line;
        std::function<void()> afterFirstRoom;
        const char* why;
        const char* secondRoomNote;
    };
    const TCase cases[] = {
        {"to all while logged in elsewhere",
         [this] {
             Server().Handle(kCommandPath, "command=login&username=testmember&password=memberpass1&reconnect_flag=0"
                                           "&session_id=4-4-4-4");
         },
         "the server did not take it (your session may have ended: the same account may have logged in elsewhere)",
         "rejected: unknown session"},
        {"to all and refused",
         [this] {
             Server().Inject("testmember", Record("SEND-MESSAGE", PairList({{"result", "7"}})));
         },
         "SendMessage Failed [ 7]", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        Server().Reset();
        LogInOnTheDouble("testmember", MainForm->sessionId, "memberpass1");
        std::vector<std::string> before;
        for (const char* page : pages)
            before.push_back(Page(page));
        dialogs->Clear();
        int replies = 0;
        serverDM->ReplyHook = [&](const AnsiString&) {
            if (++replies == 1)
                c.afterFirstRoom();
        };
        MainForm->msgEdit->SetText(c.line);
        MainForm->broadcastButtonClick(nullptr);
        serverDM->ReplyHook = nullptr;

        EXPECT_EQ(MainForm->msgEdit->Text(), c.line);
        EXPECT_EQ(DialogTexts(), (std::vector<std::string>{CFormat("Your message reached only the first 1 of 4 rooms: "
                                                                   "%s.  It is still in the message box.",
                                                                   c.why)}));
        EXPECT_NE(Page(pages[0]).find(std::string(">") + c.line + "</TD>", before[0].size()), std::string::npos);
        for (std::size_t room = 1; room < 4; ++room)
            EXPECT_EQ(Page(pages[room]), before[room]) << pages[room];
        // Two posts: the first room's and the one not taken; none after it.
        std::vector<std::string> notes;
        for (const TDoubleRequest& request : Server().RequestLog())
            if (request.body.ends_with("&command=send-message"))
                notes.push_back(request.body.substr(request.body.find("&room=")) + "|" + request.note);
        EXPECT_EQ(notes,
                  (std::vector<std::string>{"&room=Trading Signals&command=send-message|",
                                            std::string("&room=General &command=send-message|") + c.secondRoomNote}));
    }
}

// Keys typed at once after Enter reach the box while the line is being
// posted (the server is slow to answer): the post takes its line, and only
// that, off the box's start. An Enter typed meanwhile sends the line typed up
// to it, once, after the one before; what follows it stays unsent. The keys
// go through the window system's input, queued before the first is handled.
TEST_F(MainWindowTest, KeysTypedWhileALineIsPostedStayInTheBoxAndGoInOrder)
{
    LogIn();
    MainForm->CreateChatPages();
    MainForm->topicEdit->SetItemIndex(1);
    MainForm->topicEditChange(nullptr);
    MainForm->msgEdit->SetFocus();
    ASSERT_TRUE(MainForm->msgEdit->Focused());
    struct TCase {
        const char* keys;
        std::vector<std::string> sent;
        const char* box;
    };
    const TCase cases[] = {
        {"abc1\rabc2", {"abc1"}, "abc2"},
        {"abc1\rabc2\rab", {"abc1", "abc2"}, "ab"},
        {"abc1\rabc2\rabc3\rx y", {"abc1", "abc2", "abc3"}, "x y"},
        // An Enter with nothing typed before it sends nothing.
        {"abc1\r\rab", {"abc1"}, "ab"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.keys);
        MainForm->msgEdit->Clear();
        const std::size_t before = Bodies().size();
        const std::size_t pageBefore = Page("General_.html").size();
        Server().SetReplyDelay(std::chrono::milliseconds(300), "send-message");
        QueueKeystrokes(c.keys);
        Application->ProcessMessages();
        Server().SetReplyDelay(std::chrono::milliseconds(0));
        std::vector<std::string> sent;
        for (const std::string& body : BodiesSince(before)) {
            const std::size_t from = body.find("&message=");
            ASSERT_NE(from, std::string::npos) << body;
            sent.push_back(body.substr(from + 9, body.find("&room=") - from - 9));
            EXPECT_TRUE(body.ends_with("&room=General &command=send-message")) << body;
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(MainForm->msgEdit->Text(), c.box);
        // The caret stays after what was typed.
        EXPECT_EQ(MainForm->msgEdit->SelStart(), static_cast<int>(std::strlen(c.box)));
        // The page shows the lines in the order they were sent.
        const std::string page = Page("General_.html");
        std::size_t at = pageBefore;
        for (const std::string& line : c.sent) {
            at = page.find(">" + line + "</TD>", at);
            EXPECT_NE(at, std::string::npos) << line;
        }
    }
    for (const TDoubleRequest& request : Server().RequestLog())
        EXPECT_EQ(request.note.find("overlaps"), std::string::npos) << request.body;
}

TEST_F(MainWindowTest, ChatNoticesOfOthersAppearEscapedAndOwnOnesNot)
{
    LogIn();
    MainForm->CreateChatPages();
    const auto notice = [](const char* user, const char* message, const char* room) {
        return PairList({{"result", "0"}, {"message", message}, {"username", user}, {"date", "12:00"}, {"room", room}});
    };
    MainForm->CommandChatMessage("CHAT-MESSAGE", notice("testmember", "mine", "General "));
    EXPECT_EQ(Page("General_.html"), Expand(kPageHead));
    MainForm->CommandChatMessage("CHAT-MESSAGE", notice("eve", "<script>alert('x')</script> %%d %s &amp;", "General "));
    const std::string page = Page("General_.html");
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; %%d %s &amp;amp;</TD>"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // A room outside the list is ignored.
    MainForm->CommandChatMessage("CHAT-MESSAGE", notice("eve", "x", "Elsewhere"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Elsewhere.html"));
    // A missing room names itself.
    const std::string noRoom = PairList({{"result", "0"}, {"message", "m"}, {"username", "eve"}, {"date", "d"}});
    MainForm->CommandChatMessage("CHAT-MESSAGE", noRoom);
    EXPECT_TRUE(Dialogs().back().ends_with("|room result not provided: " + noRoom));
    MainForm->CommandSendMessage("SEND-MESSAGE", PairList({{"result", "3"}}));
    EXPECT_TRUE(Dialogs().back().ends_with("|SendMessage Failed [ 3]"));
}

TEST_F(MainWindowTest, TheChatPageOfFortyLinesFitsItsViewWithTheTimeStampsInView)
{
    LogIn();
    Exec("insert into user_tbl (username, name, type, user_id) values ('alice', 'Alice', '0', 17)");
    MainForm->CreateChatPages();
    // Mostly runs of one sender: the line with the filler cell beside the
    // time stamp; a new sender now and then, and the program's own lines.
    std::vector<AnsiString> times;
    for (int i = 0; i < 40; ++i) {
        const AnsiString sender = i % 10 == 9 ? "system" : (i / 10 % 2 == 0 ? "alice" : "testmember");
        times.push_back(CFormat("10:%02d:%02d", i / 60, i % 60));
        MainForm->AddChatLine(sender, times.back(), "line " + IntToStr(i), "Trading Signals");
    }
    MainForm->chatTimerTimer(nullptr);
    TCppWebBrowser* view = MainForm->CppWebBrowser1;
    ASSERT_TRUE(view->HasDocument());
    const int width = view->ClientWidth();
    const int height = view->ClientHeight();
    // As wide as the view, no horizontal scroll range; scrolled to its end.
    EXPECT_EQ(view->ContentWidth(), width);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(view->Handle(), SB_HORZ, &info));
    EXPECT_LE(info.nMax + 1, static_cast<int>(info.nPage));
    ASSERT_GT(view->ContentHeight(), height);
    EXPECT_EQ(view->ScrollTop(), view->ContentHeight() - height);
    // Every time stamp is on the page.
    view->SelectAll();
    const AnsiString text = WideToAnsi(view->SelectedText());
    for (const AnsiString& time : times)
        EXPECT_NE(text.find(time), AnsiString::npos) << time;
    // The last line's time stamp as painted: its cell and caps end at the
    // body's margin, 8 pixels in from the view's right edge.
    TBitmap shot;
    shot.SetSize(width, height);
    view->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
    const auto inked = [&shot](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += shot.Canvas()->Pixels(x, y) != clWhite ? 1 : 0;
        return count;
    };
    EXPECT_GT(inked(width - 8 - 60, height - 60, width - 8, height), 200);
    EXPECT_EQ(inked(width - 8, 0, width, height), 0);
}

TEST_F(MainWindowTest, TheTicketPagesFitTheirViews)
{
    // The announcement templates go into the chat view, the list pages'
    // heads into the list views: each as wide as its view.
    const std::pair<const char*, TCppWebBrowser*> pages[] = {
        {"pending-order-template.html", MainForm->CppWebBrowser1},
        {"live-order-template.html", MainForm->CppWebBrowser1},
        {"completed-order-template.html", MainForm->CppWebBrowser1},
        {"deleted-order-template.html", MainForm->CppWebBrowser1},
        {"pending-results-header.html", MainForm->pendingBrowser},
        {"live-results-header.html", MainForm->liveBrowser},
        {"completed-results-header.html", MainForm->completedBrowser},
        {"deleted-results-header.html", MainForm->deletedBrowser},
    };
    for (const auto& [file, view] : pages) {
        SCOPED_TRACE(file);
        view->Navigate(AnsiString(Folder() + "resources/" + file));
        Application->ProcessMessages();
        ASSERT_TRUE(view->HasDocument());
        EXPECT_EQ(view->LoadError(), "");
        EXPECT_EQ(view->ContentWidth(), view->ClientWidth());
    }
}

TEST_F(MainWindowTest, ALineFromASecondSessionArrivesWithinOneRefresh)
{
    LogIn();
    MainForm->CreateChatPages();
    ASSERT_FALSE(HttpPost(serverDM->Endpoint, "command=login&username=testadmin&session_id=9-9-9-9&password=adminpass1"
                                              "&reconnect_flag=0")
                     .empty());
    static_cast<void>(HttpPost(
        serverDM->Endpoint,
        "username=testadmin&session_id=9-9-9-9&message=Target%& hit&room=Technical Analysis&command=send-message"));
    MainForm->MessageTimerTimer(nullptr);
    EXPECT_NE(Page("Technical_Analysis.html").find(">Target: hit</TD>"), std::string::npos);
}

// An administrator's line reaches a member's page whole, whatever it holds:
// the program posts it as the administrator (a session of its own on the
// double), then goes on as the member, whose refresh writes it.
TEST_F(MainWindowTest, AnAdministratorsLineWithAmpersandsAndEqualsReachesAMembersPageWhole)
{
    LogIn();
    MainForm->CreateChatPages();
    MainForm->topicEdit->SetItemIndex(1);
    const AnsiString member = MainForm->username;
    const AnsiString memberSession = MainForm->sessionId;
    LogInOnTheDouble("testadmin", "9-8-7-6", "adminpass1");
    struct TCase {
        const char* typed;
        const char* shown;
    };
    const TCase cases[] = {
        {"Entry: 1.1000, TP=1.1030", "Entry: 1.1000, TP=1.1030"},
        {"cut & run = plan", "cut &amp; run = plan"},
        {"Buy EUR & sell GBP: 50% off + more = 100", "Buy EUR &amp; sell GBP: 50% off + more = 100"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        MainForm->username = "testadmin";
        MainForm->sessionId = "9-8-7-6";
        MainForm->msgEdit->SetText(c.typed);
        MainForm->SendButtonClick(nullptr);
        MainForm->username = member;
        MainForm->sessionId = memberSession;
        const std::size_t before = Page("General_.html").size();
        MainForm->MessageTimerTimer(nullptr);
        EXPECT_NE(Page("General_.html").find(std::string(">") + c.shown + "</TD>", before), std::string::npos)
            << Page("General_.html").substr(before);
    }
}

// --- Chat view and trading status ----------------------------------------------------------------------

TEST_F(MainWindowTest, OnlyAdministratorsPostInTheSignalsRoom)
{
    LogIn();
    MainForm->topicEdit->SetItemIndex(0);
    MainForm->topicEditChange(nullptr);
    EXPECT_FALSE(MainForm->msgEdit->Enabled());
    EXPECT_EQ(static_cast<int>(MainForm->msgEdit->Color()), 0xA4A0A0);
    EXPECT_FALSE(MainForm->SendButton->Visible());
    EXPECT_FALSE(MainForm->broadcastButton->Visible());
    EXPECT_EQ(MainForm->chatPagePath, AnsiToWide(Folder() + "Trading_Signals.html"));
    MainForm->topicEdit->SetItemIndex(2);
    MainForm->topicEditChange(nullptr);
    EXPECT_TRUE(MainForm->msgEdit->Enabled());
    EXPECT_EQ(static_cast<int>(MainForm->msgEdit->Color()), 0xD1D1D1);
    EXPECT_TRUE(MainForm->SendButton->Visible());
    EXPECT_FALSE(MainForm->broadcastButton->Visible());
    EXPECT_EQ(MainForm->chatPagePath, AnsiToWide(Folder() + "Fundamentals_News.html"));

    // The chat timer with no document: scrolling fails quietly, the timer stops.
    MainForm->chatTimer->SetEnabled(true);
    MainForm->flickerPanel->SetVisible(true);
    EXPECT_NO_THROW(MainForm->chatTimerTimer(nullptr));
    EXPECT_FALSE(MainForm->chatTimer->Enabled());
    EXPECT_FALSE(MainForm->flickerPanel->Visible());
}

TEST_F(MainWindowTest, TradingStatusSwitchesBannersAndGreetsOnlyWhileInitialising)
{
    LogIn();
    MainForm->CreateChatPages();
    const std::pair<const char*, bool> cases[] = {{"0", true}, {"1", false}, {"NULL", false}};
    for (const auto& [status, suspended] : cases) {
        SCOPED_TRACE(status);
        localDM->SetLocalResource("trading_status", status);
        MainForm->ShowTradingStatus();
        EXPECT_EQ(MainForm->TradingDisabledPanel->Visible(), suspended);
        EXPECT_EQ(MainForm->TradingEnabledPanel->Visible(), !suspended);
    }
    EXPECT_EQ(Page("Trading_Signals.html"), Expand(kPageHead));
    localDM->SetLocalResource("greeting_message", "Hello & welcome");
    MainForm->initialising = true;
    MainForm->ShowTradingStatus();
    MainForm->initialising = false;
    EXPECT_NE(Page("Trading_Signals.html").find("<font color=blue>Hello &amp; welcome</font>"), std::string::npos);
}

// The suspended banner shows its whole caption: the text, broken at its
// blanks, fits inside the panel's bevels (its extent as the panel's font
// measures it), and the caption's pixels stay clear of the panel's edges.
TEST_F(MainWindowTest, TheSuspendedBannerShowsItsWholeCaption)
{
    LogIn();
    MainForm->CreateChatPages();
    localDM->SetLocalResource("trading_status", "0");
    MainForm->ShowTradingStatus();
    TPanel* banner = MainForm->TradingDisabledPanel;
    ASSERT_TRUE(banner->Visible());
    EXPECT_EQ(banner->Caption(), "Live Trading Is Currently Suspended (Please Refer To Our Trading Times)");
    EXPECT_EQ(banner->Width(), 208);
    Application->ProcessMessages();
    HWND hwnd = banner->Handle();
    const int width = banner->ClientWidth();
    const int height = banner->ClientHeight();
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, banner->Font()->Handle());
    const AnsiString caption = banner->Caption();
    RECT oneLine{0, 0, 0, 0};
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &oneLine, DT_SINGLELINE | DT_CALCRECT);
    RECT wrapped{0, 0, width - 2, 0};
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &wrapped, DT_WORDBREAK | DT_CALCRECT);
    SelectObject(dc, old);
    EXPECT_GT(oneLine.right, width) << "one line would not fit";
    EXPECT_LE(wrapped.right, width - 2);
    EXPECT_LE(wrapped.bottom, height - 2) << "every line inside the bevels";
    // The caption's white pixels: several lines, none on the edges.
    int top = height;
    int bottom = -1;
    int left = width;
    int right = -1;
    // Inside the one-pixel bevel, whose light side is white too.
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
            if (GetPixel(dc, x, y) == RGB(255, 255, 255)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ReleaseDC(hwnd, dc);
    ASSERT_GE(bottom, 0) << "the caption is drawn";
    EXPECT_GT(top, 2) << top;
    EXPECT_LT(bottom, height - 3) << bottom;
    EXPECT_GT(left, 2) << left;
    EXPECT_LT(right, width - 3) << right;
    EXPECT_GT(bottom - top, oneLine.bottom) << "more than one line";
    // It covers the place of the banner it replaces and nothing else.
    EXPECT_FALSE(MainForm->TradingEnabledPanel->Visible());
    EXPECT_EQ(banner->Left(), MainForm->TradingEnabledPanel->Left());
    EXPECT_EQ(banner->Top(), MainForm->TradingEnabledPanel->Top());
    EXPECT_LE(banner->Top() + banner->Height(), MainForm->broadcastButton->Top() + MainForm->broadcastButton->Height());
}

// --- Tabs and order selectors -------------------------------------------------------------------------

TEST_F(MainWindowTest, StrategySelectorsFollowEachOtherOnceUnderTheGuard)
{
    std::vector<std::string> rebuilt;
    MainForm->CommandGetStrategyList(
        "GET-STRATEGY-LIST",
        PairList({{"a", Strategy("A", "1", "0")}, {"b", Strategy("B", "2", "0")}, {"result", "0"}}));
    MainForm->RebuildHook = [&](const char* what) { rebuilt.push_back(what); };
    MainForm->liveStrategyCB->SetItemIndex(2);
    MainForm->liveStrategyCBChange(nullptr);
    for (TsuiComboBox* box :
         {MainForm->pendingStrategyCB, MainForm->completedStrategyCB, MainForm->cancelledStrategyCB})
        EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"completed", "cancelled", "live", "pending"}));
    rebuilt.clear();
    MainForm->strategySyncGuard = 1;
    MainForm->pendingStrategyCBChange(nullptr);
    EXPECT_TRUE(rebuilt.empty());
    MainForm->strategySyncGuard = 0;

    MainForm->liveDateCBChange(nullptr);
    MainForm->dateCBChange(nullptr);
    EXPECT_EQ(rebuilt, (std::vector<std::string>{"completed", "cancelled"}));
}

TEST_F(MainWindowTest, TypeSelectorsCopyByTheirTable)
{
    TMainForm& m = *MainForm;
    struct Case {
        TsuiComboBox* changed;
        void (TMainForm::*handler)(TObject*);
        std::vector<TsuiComboBox*> copied;
        const char* chart;
    };
    const std::vector<TsuiComboBox*> all = {
        m.pendingStrategyTypeCB, m.liveStrategyTypeCB,     m.completedStrategyTypeCB, m.cancelledStrategyTypeCB,
        m.equityStrategyTypeCB,  m.drawdownStrategyTypeCB, m.resultsStrategyTypeCB};
    const Case cases[] = {
        {m.pendingStrategyTypeCB,
         &TMainForm::pendingStrategyTypeCBChange,
         {m.cancelledStrategyTypeCB, m.completedStrategyTypeCB, m.liveStrategyTypeCB, m.equityStrategyTypeCB},
         nullptr},
        {m.liveStrategyTypeCB,
         &TMainForm::liveStrategyTypeCBChange,
         {m.cancelledStrategyTypeCB, m.completedStrategyTypeCB, m.pendingStrategyTypeCB, m.equityStrategyTypeCB},
         nullptr},
        {m.completedStrategyTypeCB,
         &TMainForm::completedStrategyTypeCBChange,
         {m.cancelledStrategyTypeCB, m.pendingStrategyTypeCB, m.liveStrategyTypeCB, m.equityStrategyTypeCB},
         nullptr},
        {m.cancelledStrategyTypeCB,
         &TMainForm::cancelledStrategyTypeCBChange,
         {m.completedStrategyTypeCB, m.pendingStrategyTypeCB, m.liveStrategyTypeCB, m.equityStrategyTypeCB},
         nullptr},
        {m.equityStrategyTypeCB,
         &TMainForm::equityStrategyTypeCBChange,
         {m.completedStrategyTypeCB, m.pendingStrategyTypeCB, m.liveStrategyTypeCB, m.cancelledStrategyTypeCB},
         nullptr},
        {m.drawdownStrategyTypeCB,
         &TMainForm::drawdownStrategyTypeCBChange,
         {m.completedStrategyTypeCB, m.pendingStrategyTypeCB, m.liveStrategyTypeCB, m.cancelledStrategyTypeCB},
         "drawdown"},
        {m.resultsStrategyTypeCB,
         &TMainForm::resultsStrategyTypeCBChange,
         {m.completedStrategyTypeCB, m.pendingStrategyTypeCB, m.liveStrategyTypeCB, m.cancelledStrategyTypeCB},
         "results"},
    };
    for (const Case& c : cases) {
        for (TsuiComboBox* box : all)
            box->SetItemIndex(0);
        std::vector<std::string> rebuilt;
        m.RebuildHook = [&](const char* what) { rebuilt.push_back(what); };
        c.changed->SetItemIndex(1);
        (m.*c.handler)(nullptr);
        for (TsuiComboBox* box : all) {
            const bool expected = box == c.changed || std::count(c.copied.begin(), c.copied.end(), box) > 0;
            EXPECT_EQ(box->ItemIndex(), expected ? 1 : 0) << c.changed->Name() << " -> " << box->Name();
        }
        EXPECT_EQ(rebuilt.back(), c.chart != nullptr ? c.chart : "equity") << c.changed->Name();
    }
}

// --- Tray, status bar and menu commands ----------------------------------------------------------------

TEST_F(MainWindowTest, TheTrayBlinksAndWarnsEvery41stTick)
{
    MainForm->trayTimerTimer(nullptr);
    EXPECT_EQ(MainForm->TrayIcon1->IconIndex(), 0);
    MainForm->loggedIn = true;
    const std::size_t before = sounds->Calls().size();
    for (int tick = 1; tick <= 41; ++tick) {
        MainForm->trayTimerTimer(nullptr);
        EXPECT_EQ(MainForm->TrayIcon1->IconIndex(), tick % 2) << tick;
        EXPECT_EQ(sounds->Calls().size(), before + (tick == 41 ? 1 : 0)) << tick;
    }
    EXPECT_EQ(sounds->Calls().back(), "play " + (folder / "sounds" / "warning.wav").string());
    EXPECT_EQ(MainForm->trayTickCount, 0);
    MainForm->trayTimer->SetEnabled(true);
    MainForm->TrayIcon1Restore(nullptr);
    EXPECT_FALSE(MainForm->trayTimer->Enabled());
    EXPECT_EQ(MainForm->TrayIcon1->IconIndex(), 0);
    EXPECT_TRUE(MainForm->windowShown);
    MainForm->TrayIcon1Minimize(nullptr);
    EXPECT_FALSE(MainForm->windowShown);
    MainForm->loggedIn = false;
}

TEST_F(MainWindowTest, TheStatusBarShowsTheConnectionPicture)
{
    TMainForm& m = *MainForm;
    ASSERT_EQ(m.StatusBar->Panels()->Count(), 2);
    EXPECT_EQ(m.StatusBar->Panels()->Items(0)->Style(), psOwnerDraw);
    EXPECT_EQ(m.StatusBar->Panels()->Items(0)->Width(), 90);
    EXPECT_EQ(m.StatusBar->Panels()->Items(1)->Text(), " ...");
    EXPECT_EQ(m.StatusBar->Panels()->Items(1)->Width(), 50);
    EXPECT_EQ(m.ImageList1->Width(), 90);
    EXPECT_EQ(m.ImageList1->Height(), 24);
    EXPECT_EQ(m.ImageList1->Count(), 2);
    // A pixel of the round badge at the picture's left: red until the
    // first PING, green from then on.
    const auto badge = [&m] {
        const RECT r = m.StatusBar->PanelRect(0);
        TBitmap shot;
        shot.SetSize(m.StatusBar->Width(), m.StatusBar->Height());
        m.StatusBar->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
        return shot.Canvas()->Pixels(r.left + 6, r.top + 12);
    };
    EXPECT_EQ(badge(), static_cast<TColor>(0x1E1EBE));
    m.CommandPing("PING", "");
    EXPECT_EQ(badge(), static_cast<TColor>(0x289600));
    m.CommandPing("PING", "");
    EXPECT_EQ(badge(), static_cast<TColor>(0x289600));
}

TEST_F(MainWindowTest, TheFrameLeavesTheDesignedClientAreaToThePagesAndTheWholeStatusBar)
{
    LogIn();
    TMainForm& m = *MainForm;
    // The skinned title bar and menu bar do not come out of the client area
    // the form was designed with: the ticket pages hold their browsers whole.
    EXPECT_GE(m.pendingTB->ClientHeight(), m.pendingBrowser->Top() + m.pendingBrowser->Height());
    EXPECT_EQ(m.PagesControl->Top() + m.PagesControl->Height(), m.StatusBar->Top());
    const RECT frame = m.suiForm1->ClientRect();
    EXPECT_LE(m.StatusBar->Top() + m.StatusBar->Height(), frame.bottom);
    // The connection pictures' content lies inside the panel they are drawn
    // in (from its top-left corner).
    const RECT panel = m.StatusBar->PanelRect(0);
    for (int image = 0; image < m.ImageList1->Count(); ++image) {
        TBitmap picture;
        m.ImageList1->GetBitmap(image, &picture);
        int lowest = -1;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (picture.Canvas()->Pixels(x, y) != picture.Canvas()->Pixels(0, 0))
                    lowest = y;
        EXPECT_LT(panel.top + lowest, m.StatusBar->Height()) << "image " << image;
    }
    MainForm->loggedIn = false;
}

TEST_F(MainWindowTest, TheFrameTrayPicturesSnapshotAndMinimumSize)
{
    TMainForm& m = *MainForm;
    EXPECT_EQ(m.suiForm1->Menu(), m.suiMainMenu1);
    EXPECT_EQ(m.suiForm1->FileTheme(), m.suiFileTheme1);
    EXPECT_EQ(m.ImageList2->Count(), 2);
    EXPECT_EQ(m.TrayIcon1->Icons(), m.ImageList2);
    EXPECT_TRUE(m.CppWebBrowser1->OnProgressChange.Assigned());
    EXPECT_NO_THROW(m.CppWebBrowser1->OnProgressChange(m.CppWebBrowser1, 50, 100));

    // The snapshot over the chat view carries the system palette.
    m.SnapshotChatBrowser();
    EXPECT_TRUE(m.flickerPanel->Visible());
    TBitmap* snapshot = m.flickerPanel->Picture()->Bitmap();
    EXPECT_EQ(snapshot->Width(), m.CppWebBrowser1->ClientWidth());
    HPALETTE palette = snapshot->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(GetPaletteEntries(palette, 0, 256, nullptr), 256U);
    m.HideFlickerPanel();

    // The window keeps the least size of its form file, 940 x 560, through
    // the frame and its theme.
    EXPECT_EQ(m.Constraints()->MinWidth(), 940);
    EXPECT_EQ(m.Constraints()->MinHeight(), 560);
    m.SetBounds(m.Left(), m.Top(), 20, 10);
    EXPECT_EQ(m.Width(), 940);
    EXPECT_EQ(m.Height(), 560);
}

TEST_F(MainWindowTest, PingMt4RefreshBannerAndExitTimer)
{
    MainForm->CommandPing("PING", "");
    EXPECT_TRUE(MainForm->connected);
    EXPECT_TRUE(std::regex_match(std::string(MainForm->statusText), std::regex(R"( Last Update \d\d:\d\d:\d\d)")))
        << MainForm->statusText;
    EXPECT_EQ(MainForm->StatusBar->Panels()->Items(1)->Text(), MainForm->statusText);
    EXPECT_TRUE(MainForm->disconnectTimer->Enabled());

    // Centred in the panel, the odd pixel truncated toward zero; a browser
    // wider than the panel goes negative: 201 pixels wider gives -100.
    MainForm->webPanel->SetAlign(alNone);
    MainForm->webPanel->SetWidth(1000);
    const int panel = MainForm->webPanel->Width();
    ASSERT_EQ(panel, 1000);
    const std::pair<int, int> browsers[] = {{panel - 300, 150}, {panel - 301, 150}, {panel + 201, -100}};
    for (const auto& [browser, left] : browsers) {
        MainForm->CppWebBrowser2->SetWidth(browser);
        MainForm->webPanelResize(nullptr);
        EXPECT_EQ(MainForm->CppWebBrowser2->Left(), left) << browser;
    }

    MainForm->RefreshMT4EA1Click(nullptr);
    EXPECT_TRUE(Bodies().empty());
    LogIn();
    MainForm->RefreshMT4EA1Click(nullptr);
    EXPECT_EQ(Bodies().back(), "command=mt4-refresh&username=testmember&session_id=" + MainForm->sessionId);

    MainForm->ExitTimer->SetEnabled(true);
    MainForm->ExitTimerTimer(nullptr);
    EXPECT_TRUE(MainForm->ExitTimer->Enabled());
    EXPECT_FALSE(Application->Terminated());
    MainForm->exitRequested = true;
    MainForm->ExitTimerTimer(nullptr);
    EXPECT_FALSE(MainForm->ExitTimer->Enabled());
    EXPECT_EQ(BodiesStarting("command=logout").size(), 1U);
    EXPECT_TRUE(Application->Terminated());
}

// --- Initialisation after login ------------------------------------------------------------------

TEST_F(MainWindowTest, AMemberIsInitialisedWithRoomsMembersAndTheGreeting)
{
    serverDM->SetServerResource("greeting_message", "Welcome <all>");
    serverDM->SetServerResource("trading_status", "0");
    LogIn();
    TMainForm& m = *MainForm;
    EXPECT_EQ(m.Caption(), "Kestrune Forex Traders Desktop (Version 1.82)");
    EXPECT_EQ(StatusForm->ProgressBar->Position(), 100);
    std::vector<std::string> lines;
    for (int i = 0; i < StatusForm->messageEdit->Lines()->Count(); ++i)
        lines.push_back(StatusForm->messageEdit->Lines()->Strings(i));
    const std::vector<std::string> steps = {"Performing restructure database check...",
                                            "Configuring environment (access rights) for user.",
                                            "Requesting list of users logged in from server.",
                                            "Requesting list of trade tickets from server.",
                                            "Downloading Ticket Data...",
                                            "Requesting list of trading strategies from server.",
                                            "Configuration completed."};
    std::size_t found = 0;
    for (const std::string& line : lines)
        if (found < steps.size() && line == steps[found])
            ++found;
    EXPECT_EQ(found, steps.size()) << "missing: " << (found < steps.size() ? steps[found] : "");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "--> All users successfully added"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "--> Succesfully Added All Strategies."), lines.end());

    EXPECT_TRUE(m.windowShown);
    EXPECT_TRUE(m.ticketsListed);
    EXPECT_FALSE(m.initialising);
    EXPECT_TRUE(m.MessageTimer->Enabled());
    EXPECT_TRUE(m.AutomatedStrategy->Enabled());
    EXPECT_EQ(m.PagesControl->GetActivePageIndex(), 0);
    EXPECT_EQ(m.topicEdit->ItemIndex(), 0);
    EXPECT_FALSE(m.ticketButton->Visible());
    EXPECT_FALSE(m.SendButton->Visible());
    EXPECT_FALSE(m.broadcastButton->Visible());
    EXPECT_FALSE(m.msgEdit->Enabled());
    EXPECT_EQ(static_cast<int>(m.msgEdit->Color()), 0xA4A0A0);
    EXPECT_FALSE(m.logTB->TabVisible());
    EXPECT_TRUE(m.TradingDisabledPanel->Visible());
    EXPECT_FALSE(Rows("select * from user_tbl where username='testmember'", {"username"}).empty());
    // The greeting went to the signals room once, as the system's line.
    const std::string signals = Page("Trading_Signals.html");
    EXPECT_NE(signals.find("<font color=blue>Welcome &lt;all&gt;</font>"), std::string::npos);
    EXPECT_EQ(localDM->GetLocalResource("ticket_tbl.beta_flag"), "defined");
    for (const char* page : {"General_.html", "Fundamentals_News.html", "Technical_Analysis.html"})
        EXPECT_EQ(Page(page), Expand(kPageHead)) << page;
    // A settings refresh after start-up switches the banner only.
    localDM->SetLocalResource("trading_status", "1");
    m.ShowTradingStatus();
    EXPECT_TRUE(m.TradingEnabledPanel->Visible());
    EXPECT_EQ(Page("Trading_Signals.html"), signals);
}

// A member's Real Time Charts tab when the program folder has no live-chart
// page (and no other address is set): the tab says in words that the live
// charts cannot be reached, not how to configure the program. Pointed at a
// page the command-server double serves, as tools/run points it, the tab
// shows that page.
TEST_F(MainWindowTest, TheChartTabSaysSoWhenTheLiveChartPageIsMissing)
{
    unsetenv("MG_LIVE_CHART_URL");
    std::filesystem::remove(folder / "resources" / "live-charts.html");
    LogIn();
    TMainForm& m = *MainForm;
    ASSERT_TRUE(m.chartsTB->TabVisible());
    const auto shown = [&m] {
        Application->ProcessMessages();
        return m.chartBrowser->HasDocument() ? WideToAnsi(m.chartBrowser->Document()->Body()->InnerText())
                                             : AnsiString("(no page)");
    };
    EXPECT_EQ(shown(), "The live charts cannot be reached.");
    EXPECT_NE(m.chartBrowser->LoadError(), "");

    Server().ServeDocument("/live-charts.html", "<html><body><p>Live charts of the test double</p></body></html>");
    setenv("MG_LIVE_CHART_URL", ("http://" + Server().HostText() + "/live-charts.html").c_str(), 1);
    m.Initialise();
    unsetenv("MG_LIVE_CHART_URL");
    EXPECT_EQ(shown(), "Live charts of the test double");
    EXPECT_EQ(m.chartBrowser->LoadError(), "");
}

TEST_F(MainWindowTest, AnAdministratorIsInitialisedWithTheAutomatedStrategies)
{
    // One automated strategy with a feed on the server; the other stays manual.
    const auto serverSql = [](const AnsiString& sql) {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText(sql);
        query.Execute();
    };
    serverSql("update strategy_tbl set isAutomated=1, datafeed_file='feed one.csv', automated_signal_id=7 "
              "where strategy_id=1");
    AcceptDisclaimerBefore();
    LoginAs("testadmin", "adminpass1");
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);
    TMainForm& m = *MainForm;
    EXPECT_EQ(m.userType, 1);
    EXPECT_FALSE(Application->Terminated());
    // Both databases now run under the administrator's own login.
    EXPECT_EQ(serverDM->MyConnection->Username(), "testadmin");
    EXPECT_TRUE(serverDM->MyConnection->Connected());
    EXPECT_EQ(serverDM->patchConnection->Username(), "testadmin");
    EXPECT_TRUE(serverDM->patchConnection->Connected());
    EXPECT_TRUE(m.logTB->TabVisible());
    EXPECT_TRUE(m.ticketButton->Visible());
    EXPECT_TRUE(m.broadcastButton->Visible());
    EXPECT_TRUE(m.UserManager1->Visible());
    EXPECT_TRUE(m.AutomatedStrategy->Enabled());
    EXPECT_TRUE(m.windowShown);
    EXPECT_EQ(StatusForm->ProgressBar->Position(), 100);
    const std::initializer_list<const char*> columns = {
        "strategy_id",      "name",      "datafeed_file",        "server_last_update",
        "file_last_update", "ticket_id", "datafeed_last_refresh"};
    EXPECT_EQ(Rows("select * from automated_strategy_tbl", columns),
              std::vector<std::string>{"1|Trend Rider|feed one.csv|7|-1|-1|-1"});

    // Again: the row is not inserted twice, but its server id and file
    // stamp are brought up to date.
    serverSql("update strategy_tbl set automated_signal_id=9 where strategy_id=1");
    Exec("update automated_strategy_tbl set file_last_update=5, ticket_id=3");
    m.Initialise();
    EXPECT_EQ(Rows("select * from automated_strategy_tbl", columns),
              std::vector<std::string>{"1|Trend Rider|feed one.csv|9|-1|3|-1"});
}

TEST_F(MainWindowTest, AMissingReplyWaitsExactly41Ticks)
{
    // No session on the double: no list reply ever sets its flag, so each of
    // the three waits sleeps 41 times 250 ms; the progress window adds its
    // two half-second pauses at 100.
    MainForm->mgEnabled = 1;
    const std::uint64_t slept = clock.SleptMillis();
    MainForm->Initialise();
    EXPECT_EQ(clock.SleptMillis() - slept, 3U * 41U * 250U + 2U * 500U);
    EXPECT_FALSE(MainForm->usersListed);
    EXPECT_FALSE(MainForm->strategiesListed);
    EXPECT_TRUE(MainForm->windowShown);
}

TEST_F(MainWindowTest, AnExpertAdvisorOnlyAccountGetsItsPreferencesAndTheExitTimer)
{
    MainForm->mgEnabled = 0;
    MainForm->mt4Enabled = 1;
    bool preferencesShown = false;
    OnModal[UserPreferencesForm] = [&] { preferencesShown = true; };
    MainForm->Initialise();
    EXPECT_TRUE(preferencesShown);
    EXPECT_EQ(UserPreferencesForm->Mode(), 1);
    EXPECT_TRUE(MainForm->ExitTimer->Enabled());
    EXPECT_TRUE(MainForm->exitRequested);
    EXPECT_TRUE(MainForm->initialising);
    // The preferences window is the whole program: closing it ends it.
    EXPECT_TRUE(Application->Terminated());
    // Only the service settings and the preferences were asked for.
    for (const std::string& body : Bodies())
        EXPECT_TRUE(body.starts_with("command=get-system-settings") || body.starts_with("command=get-user-preferences"))
            << body;
}

TEST_F(MainWindowTest, ADisabledAccountIsToldAndTheProgramEnds)
{
    MainForm->mgEnabled = 0;
    MainForm->mt4Enabled = 0;
    MainForm->Initialise();
    const std::vector<std::string> bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1U);
    EXPECT_TRUE(bodies[0].starts_with("command=get-system-settings&username="));
    EXPECT_TRUE(Dialogs().back().ends_with("|Your service has been disabled.  If this is a mistake please\ncontact the "
                                           "support team [ support@kestrune.example ]"));
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindowTest, MenusAndButtonsOpenTheirWindows)
{
    TMainForm& m = *MainForm;
    const std::pair<std::function<void()>, TCustomForm*> table[] = {
        {[&] { m.UserPreferences1->Click(); }, UserPreferencesForm},
        {[&] { m.SystemSettings1->Click(); }, SystemSettingsForm},
        {[&] { m.SignalManager1->Click(); }, SignalAdminForm},
        {[&] { m.ticketButton->Click(); }, SignalAdminForm},
        {[&] { m.CurrencyManager1->Click(); }, CurrencyAdminForm},
        {[&] { m.StrategyManager1->Click(); }, StrategyAdminForm},
        {[&] { m.VersionManager1->Click(); }, VersionManagerForm},
        {[&] { m.BroadcastEmail1->Click(); }, BroadcastEmailForm},
    };
    for (const auto& [click, form] : table) {
        std::vector<TCustomForm*> shown;
        for (const auto& [ignored, any] : table)
            OnModal[any] = [&shown, window = any] { shown.push_back(window); };
        click();
        EXPECT_EQ(shown, std::vector<TCustomForm*>{form}) << form->Name();
    }
}

TEST_F(MainWindowTest, TheMenuBarOpensTheWindowsFromTheKeyboard)
{
    LogIn();
    Application->ProcessMessages();
    auto keys = [](std::initializer_list<BYTE> list) {
        for (BYTE k : list) {
            keybd_event(k, 0, 0, 0);
            keybd_event(k, 0, KEYEVENTF_KEYUP, 0);
        }
    };
    auto alt = [&](BYTE letter) {
        keybd_event(VK_MENU, 0, 0, 0);
        keys({letter});
        keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
    };
    // A member's Tools menu: User Preferences between two lines it does not show.
    struct TCase {
        const char* name;
        std::function<void()> input;
        TCustomForm* window;
    };
    const TCase cases[] = {
        {"Alt, Right to Tools, Down opens it at its first item",
         [&] {
             keys({VK_MENU, VK_RIGHT, VK_DOWN, VK_RETURN});
         },
         UserPreferencesForm},
        {"Alt+H and the underlined letter of About",
         [&] {
             alt('H');
             keys({'A'});
         },
         AboutForm},
        {"F10, Left round to Help, Up round to About",
         [&] {
             keys({VK_F10, VK_LEFT, VK_RETURN, VK_UP, VK_RETURN});
         },
         AboutForm},
        {"Alt+F, Right from File into Tools",
         [&] {
             alt('F');
             keys({VK_RIGHT, VK_RETURN});
         },
         UserPreferencesForm},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TCustomForm*> shown;
        for (TCustomForm* any : std::initializer_list<TCustomForm*>{UserPreferencesForm, AboutForm})
            OnModal[any] = [&shown, window = any] { shown.push_back(window); };
        c.input();
        Application->ProcessMessages();
        EXPECT_EQ(shown, std::vector<TCustomForm*>{c.window});
    }
}

}  // namespace
