// The command-server client against the double over real HTTP: dispatch
// order, warnings, and the refresh cycle's acknowledgements.
#include "app/server_DM.h"

#include "tests/app/MessageRecorder.h"
#include "tests/support/CommandDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the module's host: each query returns a field the test sets directly, and
// ProcessMessages only counts its calls so a test can check how often a dispatched notice pumped
// messages (once per notice in ANoticeIsAckedOnceThenRun).
class TFakeHost : public ICommandHost {
public:
    AnsiString UserName() override { return user; }
    AnsiString SessionId() override { return session; }
    bool LoggedIn() override { return loggedIn; }
    bool Initialising() override { return initialising; }
    void ProcessMessages() override { ++messageLoops; }

    AnsiString user;
    AnsiString session;
    bool loggedIn = false;
    bool initialising = false;
    int messageLoops = 0;
};

// One client: module, host and everything its handlers and message boxes saw.
class TClient {
public:
    // The handlers capture this, so a TClient has to stay where it was built: a moved client would
    // leave the module writing into the old object's seen. LOGIN is in both handler tables, and
    // notices are told apart by their "notice " prefix.
    TClient(TCommandServer& server, const char* user, const char* session)
        : module(std::make_unique<TserverDM>(nullptr)),
          endpoint(server.HostText() + "/cgi-bin/http-site-manager-server.cgi")
    {
        host.user = user;
        host.session = session;
        module->Host = &host;
        module->Endpoint = endpoint;
        for (const char* name : {"LOGIN", "PING", "SEND-MESSAGE", "LIST-USERS-LOGGED-IN"})
            module->ReplyHandlers[name] = [this](const AnsiString& command, const AnsiString& value) {
                seen.push_back(command + " " + value);
            };
        for (const char* name : {"CHAT-MESSAGE", "LOGIN", "LOGOUT", "REFRESH-SYSTEM-SETTINGS"})
            module->NoticeHandlers[name] = [this](const AnsiString& command, const AnsiString& value) {
                seen.push_back("notice " + command + " " + value);
            };
    }
    void Post(const AnsiString& fields) { module->PostCommand(endpoint, fields); }
    // The host is marked logged in without looking at the reply, because the refresh handling
    // reads the host's flag, not the server's answer; a test clears the flag again to see a
    // refresh that acts on nothing.
    void Login(const char* password)
    {
        Post("command=login&username=" + host.user + "&session_id=" + host.session + "&password=" + password +
             "&reconnect_flag=0");
        host.loggedIn = true;
    }
    void Refresh() { Post("command=refresh&username=" + host.user + "&session_id=" + host.session); }

    TFakeHost host;
    std::unique_ptr<TserverDM> module;
    AnsiString endpoint;
    std::vector<std::string> seen;
};

class ServerDMTest : public TCommandDoubleTest {
protected:
    ServerDMTest() : TCommandDoubleTest(false) {}

    void SetUp() override
    {
        TCommandDoubleTest::SetUp();
        // The recorder is made after the double is up and writes every message box text into
        // messages, which the tests compare whole.
        recorder_ = std::make_unique<TMessageRecorder>(&messages);
    }
    void TearDown() override { recorder_.reset(); }

    // The bodies of the requests the double received, from `from` on.
    std::vector<std::string> Bodies(std::size_t from = 0)
    {
        std::vector<std::string> bodies;
        // The log is copied, and entries before `from` are skipped: a test takes before =
        // RequestLog().size() after its logins and posts, so only the refresh and any refresh-ack
        // it caused remain; a `from` past the end gives an empty list.
        const auto log = Server().RequestLog();
        for (std::size_t i = from; i < log.size(); ++i)
            bodies.push_back(log[i].body);
        return bodies;
    }

    std::vector<std::string> messages;

private:
    std::unique_ptr<TMessageRecorder> recorder_;
};

TEST_F(ServerDMTest, DispatchesRecordsInReplyOrder)
{
    TClient admin(Server(), "testadmin", "1-2-3-4");
    admin.Login("adminpass1");
    // Each record is "command:<length>:<name>value:<length>:<value>EOT:0:", and a value is a field
    // count followed by length-prefixed names and values. For example, "1:6:result:1:0" has 14
    // characters and holds one field, "result" with the value "0".
    Server().Inject("testadmin", "command:4:PINGvalue:14:1:6:result:1:0EOT:0:command:5:ERRORvalue:19:1:7:message:5:"
                                 "helloEOT:0:command:4:TESTvalue:0:EOT:0:xcommand:4:PINGvalue:0:EOT:0:"
                                 "command:7:NOTHINGvalue:0:EOT:0:command:5:ERRORvalue:0:EOT:0:");
    // The login's own reply went through the handlers, so it is cleared before the refresh whose
    // dispatch is checked.
    admin.seen.clear();
    admin.Refresh();
    // Only the well-formed PING reaches a handler. The xcommand record is reported and its PING is
    // not run, but NOTHING and ERROR after it are still read, so one bad record does not end the
    // parse. TEST, which has no handler, leaves no trace.
    EXPECT_EQ(admin.seen, (std::vector<std::string>{"PING 1:6:result:1:0"}));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "hello", "ERROR: Command expected but not received [xcommand:4:PINGvalue:0:EOT:0:]",
                            "WARNING: Unknwon command received [NOTHING]", "message not provided: "}));
}

TEST_F(ServerDMTest, ANoticeIsAckedOnceThenRun)
{
    TClient admin(Server(), "testadmin", "1-2-3-4");
    TClient member(Server(), "testmember", "5-6-7-8");
    admin.Login("adminpass1");
    member.Login("memberpass1");
    // The message holds "%&" and a blank and the command comes last, but the notice below still
    // carries "hi%& there" as a 10-character value.
    admin.Post("username=testadmin&session_id=1-2-3-4&message=hi%& there&room=General &command=send-message");
    const std::size_t before = Server().RequestLog().size();
    member.seen.clear();
    member.Refresh();
    const std::int64_t id = Server().LastNoticeId();
    EXPECT_EQ(member.module->LastNoticeId, id);
    // Exactly two requests follow the mark: the refresh, then one refresh-ack carrying the id of
    // the newest notice the double queued.
    EXPECT_EQ(Bodies(before), (std::vector<std::string>{"command=refresh&username=testmember&session_id=5-6-7-8",
                                                        "command=refresh-ack&username=testmember&session_id=5-6-7-8&"
                                                        "command_id=" +
                                                            std::to_string(id)}));
    ASSERT_EQ(member.seen.size(), 1u);
    EXPECT_TRUE(member.seen[0].starts_with("notice CHAT-MESSAGE 5:6:result:1:0:7:message:10:hi%& there:8:username:9:"
                                           "testadmin:4:date:8:"))
        << member.seen[0];
    EXPECT_EQ(member.host.messageLoops, 1);
    // The acknowledged notice is gone from the queue.
    member.seen.clear();
    // A second refresh dispatches nothing, because the acknowledged notice was taken off the
    // queue.
    member.Refresh();
    EXPECT_TRUE(member.seen.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ServerDMTest, OldIdsAreNeitherAckedNorRun)
{
    TClient admin(Server(), "testadmin", "1-2-3-4");
    admin.Login("adminpass1");
    Server().QueueNotice("testadmin", "CHAT-MESSAGE", "1:6:result:1:0");
    // Setting LastNoticeId to the newest id makes the queued notice count as already seen, so the
    // refresh sends no ack (one request) and runs no handler.
    admin.module->LastNoticeId = static_cast<std::int32_t>(Server().LastNoticeId());
    const std::size_t before = Server().RequestLog().size();
    admin.seen.clear();
    admin.Refresh();
    EXPECT_TRUE(admin.seen.empty());
    EXPECT_EQ(Bodies(before).size(), 1u);
}

TEST_F(ServerDMTest, NotLoggedInDoesNothingAndInitialisingAcksAndDrops)
{
    TClient admin(Server(), "testadmin", "1-2-3-4");
    admin.Login("adminpass1");
    admin.host.loggedIn = false;
    Server().QueueNotice("testadmin", "CHAT-MESSAGE", "1:6:result:1:0");
    std::size_t before = Server().RequestLog().size();
    admin.seen.clear();
    admin.Refresh();
    // While the host reports no login, the refresh is the only request and LastNoticeId keeps its
    // starting value of -1.
    EXPECT_EQ(Bodies(before).size(), 1u);
    EXPECT_EQ(admin.module->LastNoticeId, -1);

    admin.host.loggedIn = true;
    admin.host.initialising = true;
    before = Server().RequestLog().size();
    admin.Refresh();
    // While the host is initialising, the notice is acknowledged (refresh plus ack) but not run,
    // and the later refresh finds nothing, so it is dropped for good.
    EXPECT_EQ(Bodies(before).size(), 2u);
    EXPECT_TRUE(admin.seen.empty());
    admin.host.initialising = false;
    admin.Refresh();
    EXPECT_TRUE(admin.seen.empty());
}

TEST_F(ServerDMTest, MalformedNoticesAreReportedAfterTheAck)
{
    TClient admin(Server(), "testadmin", "1-2-3-4");
    admin.Login("adminpass1");
    // The first value is 37 characters: "2:" (2), "6:result" (8), ":1:0" (4), ":10:command_id"
    // (14), ":6:900000" (9). It has an id but no command, so it is acked with 900000 and then
    // reported. The second has no id and the third is empty; neither sends an ack.
    Server().Inject("testadmin", "command:7:REFRESHvalue:37:2:6:result:1:0:10:command_id:6:900000EOT:0:"
                                 "command:7:REFRESHvalue:14:1:6:result:1:0EOT:0:"
                                 "command:7:REFRESHvalue:0:EOT:0:");
    const std::size_t before = Server().RequestLog().size();
    admin.Refresh();
    EXPECT_EQ(Bodies(before).back(), "command=refresh-ack&username=testadmin&session_id=1-2-3-4&command_id=900000");
    EXPECT_EQ(messages,
              (std::vector<std::string>{"command not provided: 2:6:result:1:0:10:command_id:6:900000",
                                        "ERROR Did not receive command ID", "REFRESH: result not provided: "}));
}

TEST_F(ServerDMTest, SettingsNoticeGetsTheWholeRefreshValue)
{
    TClient admin(Server(), "testadmin", "1-2-3-4");
    TClient member(Server(), "testmember", "5-6-7-8");
    admin.Login("adminpass1");
    member.Login("memberpass1");
    // This first refresh empties the member's queue, so the only notice left for the next one is
    // the settings change.
    member.Refresh();
    admin.Post("command=set-system-settings&username=testadmin&session_id=1-2-3-4");
    member.seen.clear();
    member.Refresh();
    ASSERT_EQ(member.seen.size(), 1u);
    EXPECT_TRUE(member.seen[0].starts_with("notice REFRESH 6:6:result:1:0:10:command_id:")) << member.seen[0];
    // The handler is given the whole REFRESH value, command_id included, and not only the settings
    // fields.
    EXPECT_TRUE(member.seen[0].ends_with(":14:trading_status:1:1:16:greeting_message:28:Welcome to the test service."));
}

TEST_F(ServerDMTest, BlanksInTheUrlBecomePlusAndFieldsKeepTheirs)
{
    TClient admin(Server(), "testadmin", "1-2-3-4");
    admin.module->PostCommand(Server().HostText() + "/cgi-bin/http site", "command=x&a=b c\r\n\r\n\r\nd");
    const auto log = Server().RequestLog();
    ASSERT_EQ(log.size(), 1u);
    // A blank in the URL is sent as '+', while the blank inside the fields stays as it is. The
    // three CRLF pairs in the body reach the double as two.
    EXPECT_EQ(log[0].path, "/cgi-bin/http+site");
    EXPECT_EQ(log[0].body, "command=x&a=b c\r\n\r\nd");
}

}  // namespace
