// The command-server double over real HTTP: exact replies, sessions, notice
// queues and acknowledgements, and the test hooks.
#include "tests/support/CommandDouble.h"

#include <httplib.h>
#include <mysql.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Every command is posted to this one path; the tests that build their own clients post here too,
// while the test hooks use paths of their own under "/__double/".
const char* const kPath = "/cgi-bin/http-site-manager-server.cgi";

// Posts form bodies to the fixture's running server and logs in two seeded accounts with fixed
// session ids. The admin and member helpers put the caller's fields first and the user name and
// session id last, so every later request names the session that its login opened.
class CommandServerTest : public TCommandDoubleTest {
protected:
    // A fresh client per call, so no connection state carries over between requests. A missing
    // reply is recorded as a test failure and comes back as an empty body. A status other than 200
    // also fails the test, but its body is still returned.
    std::string Post(const std::string& body, const std::string& path = kPath)
    {
        httplib::Client client("127.0.0.1", Server().Port());
        // The body goes out as given, with no URL encoding, so "&", "=", "%" and "+" inside values
        // reach the server raw, as the free-text tests need.
        const httplib::Result result = client.Post(path, body, "application/x-www-form-urlencoded");
        EXPECT_TRUE(result) << "no HTTP reply";
        if (!result)
            return "";
        EXPECT_EQ(result->status, 200);
        return result->body;
    }
    std::string LoginAdmin()
    {
        return Post("command=login&username=testadmin&session_id=1-2-3-4&password=adminpass1&reconnect_flag=0");
    }
    std::string LoginMember()
    {
        return Post("command=login&username=testmember&session_id=5-6-7-8&password=memberpass1&reconnect_flag=0");
    }
    std::string Admin(const std::string& fields) { return Post(fields + "&username=testadmin&session_id=1-2-3-4"); }
    std::string Member(const std::string& fields) { return Post(fields + "&username=testmember&session_id=5-6-7-8"); }
};

// The PING record that closes a refresh reply when pings are on. Its value "1:6:result:1:0" is 14
// characters: a count of 1 pair, then the name "result" (6 characters) and the value "0" (1
// character). "EOT:0:" ends the record.
const std::string kPing = "command:4:PINGvalue:14:1:6:result:1:0EOT:0:";

// A list built in one pass is the list built pair by pair, a value that
// holds the record's end defused in both.
TEST(CommandServerPairs, AListInOnePassIsTheListPairByPair)
{
    // An empty list, a single pair, and a list whose values look like a nested count or hold the
    // record's end marker "EOT:0:", plus an empty name and value. Both ways of building the list
    // must agree on all of them.
    const std::vector<std::pair<std::string, std::string>> cases[] = {
        {},
        {{"result", "0"}},
        {{"ticket", "3:1:a:1:b"}, {"note", "ends EOT:0: here"}, {"", ""}, {"result", "1"}},
    };
    // Builds each list one pair at a time, starting from an empty string, so it can be compared
    // with the single-call result.
    for (const auto& pairs : cases) {
        std::string byOne;
        for (const auto& [name, value] : pairs)
            byOne = commandserver::AddPair(byOne, name, value);
        EXPECT_EQ(commandserver::PairList(pairs), byOne);
    }
    // Worked case: two pairs give the count "2", then "6:result:1:0" and "1:n:1:x", each
    // length-prefixed and joined by ":".
    EXPECT_EQ(commandserver::PairList({{"result", "0"}, {"n", "x"}}), "2:6:result:1:0:1:n:1:x");
}

TEST_F(CommandServerTest, LoginOfTheSeededAdministratorIsTheWorkedExample)
{
    // The value of 103 characters holds a count of 6 pairs, each written as a name length, the
    // name, a value length and the value.
    EXPECT_EQ(LoginAdmin(),
              "command:5:LOGINvalue:103:6:6:result:1:0:7:user_id:1:1:9:user_type:1:1:14:account_status:1:1:11:"
              "mt4_enabled:1:1:10:mg_enabled:1:1EOT:0:");
}

TEST_F(CommandServerTest, RefusedAndForcedLogins)
{
    // The password is right only in another case, so the login is refused with -1. The value
    // "1:6:result:2:-1" is 15 characters, since "-1" takes 2 characters.
    EXPECT_EQ(Post("command=login&username=testadmin&session_id=1&password=ADMINPASS1&reconnect_flag=0"),
              "command:5:LOGINvalue:15:1:6:result:2:-1EOT:0:");
    // Forces the next login's result, whatever the credentials are; the correct admin password
    // then gets -2.
    Server().ForceLoginResult(-2);
    EXPECT_EQ(LoginAdmin(), "command:5:LOGINvalue:15:1:6:result:2:-2EOT:0:");
}

TEST_F(CommandServerTest, UnknownSessionsAndCommandsGetAnEmptyBody)
{
    // A session that never logged in gets an empty body, not an error record.
    EXPECT_EQ(Post("command=refresh&username=testadmin&session_id=9-9-9-9"), "");
    LoginAdmin();
    EXPECT_EQ(Admin("command=no-such-thing"), "");
    // A post with no command field is also answered with an empty body.
    EXPECT_EQ(Post("username=testadmin"), "");
    const auto log = Server().RequestLog();
    // Four entries: the refused refresh (0), the login (1), the unknown command (2) and the post
    // without a command (3).
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].note, "rejected: unknown session");
    EXPECT_EQ(log[2].note, "unknown command");
}

TEST_F(CommandServerTest, ChatLineReachesTheOtherSessionAndIsAckedOnce)
{
    LoginAdmin();
    LoginMember();
    // The fields come in an unusual order, and the message holds "&" followed by a piece with no
    // "=". That piece stays part of the message, giving the 20-character text "Target hit%& 30
    // pips". The trailing space of the room is kept too.
    EXPECT_EQ(Post("username=testadmin&session_id=1-2-3-4&message=Target hit%& 30 pips&room=General "
                   "&command=send-message"),
              "command:12:SEND-MESSAGEvalue:14:1:6:result:1:0EOT:0:");
    // The member's refresh carries the chat notice and then the closing PING.
    const std::string reply = Member("command=refresh");
    // The member's queue holds the chat line only: its own LOGIN went to the others.
    const std::string parametersHead =
        "5:6:result:1:0:7:message:20:Target hit%& 30 pips:8:username:9:testadmin:4:date:8:";
    ASSERT_NE(reply.find(parametersHead), std::string::npos) << reply;
    // The room "General " with its trailing space is 8 characters and is the last pair, followed
    // by the record's end and then the PING record.
    EXPECT_TRUE(reply.ends_with(":4:room:8:General EOT:0:" + kPing)) << reply;
    // The newest notice id is the chat notice's id, which the reply and the acknowledgement below
    // both use.
    const std::int64_t id = Server().LastNoticeId();
    // The id is written with its own length prefix; for example, id 17 gives
    // ":10:command_id:2:17". The notice's parameters are 107 characters long.
    EXPECT_NE(reply.find(":10:command_id:" + std::to_string(std::to_string(id).size()) + ":" + std::to_string(id) +
                         ":7:command:12:CHAT-MESSAGE:10:parameters:107:"),
              std::string::npos)
        << reply;

    // Acknowledging the id takes the notice off the member's queue, so the next refresh holds only
    // the PING.
    EXPECT_EQ(Member("command=refresh-ack&command_id=" + std::to_string(id)),
              "command:11:REFRESH-ACKvalue:14:1:6:result:1:0EOT:0:");
    EXPECT_EQ(Member("command=refresh"), kPing);
}

TEST_F(CommandServerTest, NoticesStayQueuedUntilAckedAndAnAckDropsOlderOnes)
{
    LoginAdmin();
    // Notices queued straight into the admin's queue through the test hook; their ids are
    // consecutive.
    const std::int64_t first = Server().QueueNotice("testadmin", "TEST-ONE", "1:6:result:1:0");
    const std::int64_t second = Server().QueueNotice("testadmin", "TEST-TWO", "1:6:result:1:0");
    EXPECT_EQ(second, first + 1);
    const std::string once = Admin("command=refresh");
    // Refreshing without an acknowledgement returns the same queue again, byte for byte.
    EXPECT_EQ(once, Admin("command=refresh"));
    // Notices come out in the order they were queued.
    EXPECT_LT(once.find("TEST-ONE"), once.find("TEST-TWO"));
    // Acknowledging the later id also drops the earlier notice that was never acknowledged.
    Admin("command=refresh-ack&command_id=" + std::to_string(second));
    EXPECT_EQ(Admin("command=refresh"), kPing);
}

TEST_F(CommandServerTest, LoginAndLogoutAreAnnouncedToTheOthers)
{
    LoginAdmin();
    LoginMember();
    // The member's login is queued for the admin as a LOGIN notice of 5 pairs, carrying the
    // member's name, id and type.
    EXPECT_NE(
        Admin("command=refresh")
            .find("7:command:5:LOGIN:10:parameters:86:5:6:result:1:0:8:username:10:testmember:4:name:11:Test Member:"
                  "7:user_id:1:2:4:type:1:0"),
        std::string::npos);
    // A logout is answered with an empty body, and the others get a LOGOUT notice.
    EXPECT_EQ(Member("command=logout"), "");
    EXPECT_NE(Admin("command=refresh").find("6:LOGOUT:10:parameters:39:2:6:result:1:0:8:username:10:testmember"),
              std::string::npos);
    // After logging out, the member's session is no longer known, so a refresh gets an empty body,
    // like any unknown session.
    EXPECT_EQ(Member("command=refresh"), "");
}

TEST_F(CommandServerTest, ListsOfStrategiesUsersAndTickets)
{
    LoginAdmin();
    // The fields come in a different order from the other requests; the reply still reads them by
    // name. It holds two strategy pairs, each with a nested list of 5 pairs, and a result pair.
    EXPECT_EQ(Post("session_id=1-2-3-4&command=get-strategy-list&username=testadmin"),
              "command:17:GET-STRATEGY-LISTvalue:229:3:8:strategy:92:5:13:strategy_name:11:Trend Rider:11:"
              "strategy_id:1:1:9:beta_flag:1:0:4:type:1:1:6:status:1:1:8:strategy:93:5:13:strategy_name:12:"
              "Scalper Beta:11:strategy_id:1:2:9:beta_flag:1:1:4:type:1:0:6:status:1:1:6:result:1:0EOT:0:");
    // Only the admin is logged in, so the list holds one user, whose details are a nested list of
    // 3 pairs.
    EXPECT_EQ(Post("username=testadmin&session_id=1-2-3-4&command=list-users-logged-in"),
              "command:20:LIST-USERS-LOGGED-INvalue:85:2:9:testadmin:55:3:4:name:18:Test Administrator:4:type:1:"
              "1:7:user_id:1:1:6:result:1:0EOT:0:");
    // The command is matched in capitals here, and a duration field is sent with it.
    EXPECT_EQ(Post("username=testadmin&session_id=1-2-3-4&command=LIST-ALL-TICKETS&duration=24"),
              "command:16:LIST-ALL-TICKETSvalue:14:1:6:result:1:1EOT:0:");
}

TEST_F(CommandServerTest, AddTicketGoesToEverySessionWithTheSender)
{
    LoginAdmin();
    // The admin's queue is read once before the ticket is added, so the refresh below shows what
    // the ticket added.
    Admin("command=refresh");
    Post("username=testadmin&session_id=1-2-3-4&currency_pair=EUR / USD&state=0&trade_type=BUY LIMIT ORDER&"
         "entry=1.2500&target1=1.2550&target2=1.2600&target3=1.2650&sl=1.2470&trade=42&expiry=7/12/2026 9:5:0&"
         "entry_date=7/12/2026 8:0:0&exit_date=0&strategy_id=1&strategy_name=Trend Rider&target_count=3&"
         "automated=0&live_ticket=1&external_ticket_id=-1&external_mt4_bar_id=-1&external_mt4_ticket_id=-1&"
         "command=add-ticket");
    // The notice is 19 pairs. "expiry" comes out as "expiry_date", and exit_date "0" comes out as
    // "NULL". The automated and live_ticket fields are not carried, and the pairs are in the
    // notice's own order, not the request's.
    const std::string reply = Admin("command=refresh");
    EXPECT_NE(
        reply.find("7:command:10:ADD-TICKET:10:parameters:433:19:6:result:1:0:5:trade:2:42:5:state:1:0:13:"
                   "currency_pair:9:EUR / USD:11:expiry_date:15:7/12/2026 9:5:0:10:trade_type:15:BUY LIMIT ORDER:5:"
                   "entry:6:1.2500:7:target1:6:1.2550:7:target2:6:1.2600:7:target3:6:1.2650:2:sl:6:1.2470:10:"
                   "entry_date:15:7/12/2026 8:0:0:9:exit_date:4:NULL:11:strategy_id:1:1:13:strategy_name:11:Trend "
                   "Rider:12:target_count:1:3:18:external_ticket_id:2:-1:22:external_mt4_ticket_id:2:-1:19:"
                   "external_mt4_bar_id:2:-1EOT:0:"),
        std::string::npos)
        << reply;
}

TEST_F(CommandServerTest, PreferencesRoundTripWithTheRenamedKey)
{
    LoginMember();
    // The seeded member starts with two preferences, EmailAlerts on and MT4Granted off.
    EXPECT_EQ(Member("command=get-user-preferences"),
              "command:20:GET-USER-PREFERENCESvalue:51:3:6:result:1:0:11:EmailAlerts:1:1:10:MT4Granted:1:0EOT:0:");
    // The save sends "MinimiseWarningSound", but the read back below names it
    // "MinimisedWarningSound", which is the renamed key of the test's title.
    Post("username=testmember&session_id=5-6-7-8&PlayTicketSound=1&PlayChatSound=0&PlayLoginSound=1&"
         "MinimiseWarningSound=0&BringToFront=1&EmailAlerts=0&MT4Enabled=0&LocalCurrency=EUR&BrokerLotSize=2&"
         "command=set-user-preferences");
    const std::string reply = Member("command=get-user-preferences");
    EXPECT_NE(reply.find(":11:EmailAlerts:1:0:15:PlayTicketSound:1:1:13:PlayChatSound:1:0:14:PlayLoginSound:1:1:"
                         "12:BringToFront:1:1:21:MinimisedWarningSound:1:0:10:MT4Enabled:1:0:13:LocalCurrency:3:EUR:"
                         "13:BrokerLotSize:1:2:10:MT4Granted:1:0EOT:0:"),
              std::string::npos)
        << reply;
}

TEST_F(CommandServerTest, SystemSettingsAndTheirNoticeToTheOthers)
{
    // Both sessions are open, so the saver and another session can be compared.
    LoginAdmin();
    LoginMember();
    EXPECT_EQ(Admin("command=get-system-settings"),
              "command:19:GET-SYSTEM-SETTINGSvalue:88:3:6:result:1:0:14:trading_status:1:1:16:greeting_message:28:"
              "Welcome to the test service.EOT:0:");
    // The member's queue is read once first, so the notice found later comes from the save.
    Member("command=refresh");
    EXPECT_EQ(Admin("command=set-system-settings"), "command:19:SET-SYSTEM-SETTINGSvalue:14:1:6:result:1:0EOT:0:");
    const std::string reply = Member("command=refresh");
    // The notice's parameters hold the settings pairs twice, after the result; the count of 3
    // covers only the first three pairs.
    EXPECT_NE(reply.find("7:command:23:REFRESH-SYSTEM-SETTINGS:10:parameters:88:3:6:result:1:0:14:trading_status:"
                         "1:1:16:greeting_message:28:Welcome to the test service.:14:trading_status:1:1:16:"
                         "greeting_message:28:Welcome to the test service.EOT:0:"),
              std::string::npos)
        << reply;
    // The saver refreshes itself through its own reply, not a notice.
    EXPECT_EQ(Admin("command=refresh").find("REFRESH-SYSTEM-SETTINGS"), std::string::npos);
}

TEST_F(CommandServerTest, CreateUserResults)
{
    struct Case {
        const char* name;
        const char* fields;
        const char* result;
    };
    // Checked in order: a name already taken in another letter case, an address already taken and
    // an address without "@" are refused before the last case creates the account.
    const Case cases[] = {
        {"name taken, other case", "username=TESTADMIN&password=x&forename=a&surname=b&email=new@example.test", "-1"},
        {"address taken", "username=fresh&password=x&forename=a&surname=b&email=member@example.test", "-1"},
        {"address without at", "username=fresh&password=x&forename=a&surname=b&email=nowhere", "-2"},
        {"created", "username=fresh&password=pw1&forename=New&surname=User&email=fresh@example.test", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = c.result;
        // The value length is 13 plus the result's length, since "1:6:result:" is 11 characters,
        // then a one-digit length and ":". So "-1" gives 15 and "0" gives 14.
        EXPECT_EQ(Post(std::string("command=create-user&") + c.fields),
                  "command:14:CREATE-ACCOUNTvalue:" + std::to_string(13 + result.size()) +
                      ":1:6:result:" + std::to_string(result.size()) + ":" + result + "EOT:0:");
    }
    // The account created by the last case can log in straight away.
    EXPECT_NE(Post("command=login&username=fresh&session_id=1&password=pw1&reconnect_flag=0").find(":6:result:1:0:"),
              std::string::npos);
}

TEST_F(CommandServerTest, BroadcastEmailCountsRecipientsAndKeepsTheMail)
{
    LoginAdmin();
    // The subject "Q&A" splits into "Q" and "A"; "A" has no "=", so it joins the subject. Target 1
    // reports a result of 2.
    EXPECT_EQ(Admin("command=BROADCAST-EMAIL&target=1&subject=Q&A&message=fish and chips&EOF=1"),
              "command:15:BROADCAST-EMAILvalue:14:1:6:result:1:2EOT:0:");
    // Target 0 is answered with -1, and no mail is kept for it, as the outbox count below shows.
    EXPECT_EQ(Admin("command=BROADCAST-EMAIL&target=0&subject=s&message=m&EOF=1"),
              "command:15:BROADCAST-EMAILvalue:15:1:6:result:2:-1EOT:0:");
    const auto outbox = Server().Outbox();
    ASSERT_EQ(outbox.size(), 1u);
    // A piece without "=" belongs to the previous value.
    EXPECT_EQ(outbox[0].fields.at("subject"), "Q&A");
}

TEST_F(CommandServerTest, InjectedRecordsRideOnTheNextReply)
{
    LoginAdmin();
    // With pings off, a reply holds only what was queued or injected, so the injected record can
    // be compared exactly.
    Server().SetPing(false);
    Server().Inject("testadmin", "command:5:ERRORvalue:19:1:7:message:5:helloEOT:0:");
    EXPECT_EQ(Admin("command=refresh"), "command:5:ERRORvalue:19:1:7:message:5:helloEOT:0:");
    // The injected record is sent once; after that the queue is empty.
    EXPECT_EQ(Admin("command=refresh"), "");
}

// A form post far above the HTTP library's own 8 KB form limit is taken
// whole, as a real command server takes it; the hooks keep their paths.
TEST_F(CommandServerTest, LargeFormPostsAreTakenWhole)
{
    LoginAdmin();
    // 20000 bytes of one letter make the body far larger than the limit named above.
    const std::string data(20000, 'x');
    const std::string reply = Post("username=testadmin&session_id=1-2-3-4&MT4Enabled=1&LotSizeData=" + data +
                                   "&command=set-user-preferences");
    EXPECT_EQ(reply, "command:20:SET-USER-PREFERENCESvalue:14:1:6:result:1:0EOT:0:");
    ASSERT_FALSE(Server().RequestLog().empty());
    // The last log entry holds the whole value, so nothing was cut off.
    EXPECT_EQ(Server().RequestLog().back().fields.at("LotSizeData"), data);
}

// A save of the preferences the database does not take is answered as not
// stored; once the database is back the same save is stored.
TEST_F(CommandServerTest, PreferencesTheDatabaseDidNotTakeAreAnsweredAsNotStored)
{
    LoginAdmin();
    const std::string save = "username=testadmin&session_id=1-2-3-4&PlayChatSound=0&command=set-user-preferences";
    // While the database is away, the save gets -1, which is 15 characters as "1:6:result:2:-1".
    Server().SetDatabaseAway(true);
    EXPECT_EQ(Post(save), "command:20:SET-USER-PREFERENCESvalue:15:1:6:result:2:-1EOT:0:");
    Server().SetDatabaseAway(false);
    EXPECT_EQ(Post(save), "command:20:SET-USER-PREFERENCESvalue:14:1:6:result:1:0EOT:0:");
    // The value saved after the database came back is what the read returns.
    EXPECT_NE(Post("username=testadmin&session_id=1-2-3-4&command=get-user-preferences").find("PlayChatSound:1:0"),
              std::string::npos);
}

// Documents stand in for other sites: a page is served as a page, the rate
// feed as XML, each with its bytes as given.
TEST_F(CommandServerTest, DocumentsAreServedAsPagesOrFeedsByTheirPath)
{
    // One case for a page and one for the feed. The content type is chosen by the path, and the
    // body must come back unchanged.
    const struct {
        const char* path;
        const char* body;
        const char* type;
    } cases[] = {
        {"/live-charts.html", "<html><body>Charts</body></html>", "text/html; charset=ISO-8859-1"},
        {"/EUR/rss.xml", "<rss></rss>", "text/xml; charset=ISO-8859-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The path is registered on the running server before the GET, so it is served straight
        // away.
        Server().ServeDocument(c.path, c.body);
        httplib::Client client("127.0.0.1", Server().Port());
        const httplib::Result result = client.Get(c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(result->body, c.body);
    }
}

TEST_F(CommandServerTest, HooksOverHttp)
{
    LoginAdmin();
    // The hook's query turns pings off for the rest of the test.
    Post("", "/__double/force?ping=0");
    // The body of this hook post becomes the notice's parameters, and its reply is the new notice
    // id as text.
    const std::string id = Post("1:6:result:1:0", "/__double/notice?username=testadmin&command=TEST");
    EXPECT_EQ(id, std::to_string(Server().LastNoticeId()));
    EXPECT_NE(Admin("command=refresh").find("7:command:4:TEST:"), std::string::npos);
    httplib::Client client("127.0.0.1", Server().Port());
    // The request log can also be read over HTTP, as one record whose command is REQUEST.
    const auto log = client.Get("/__double/log");
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->body.starts_with("command:7:REQUESTvalue:"));
    // After the reset, the admin's refresh gets an empty body, as the unknown session did above.
    Post("", "/__double/reset");
    EXPECT_EQ(Admin("command=refresh"), "");
}

// A delayed command waits before its reply leaves, without holding up the
// others: a short delay runs out by itself; a long one holds the reply
// until the delay is ended (by 0, over HTTP too), and a negative one is
// none. A long hold that is not ended keeps the test waiting ten minutes,
// which the test's time-out reports.
TEST_F(CommandServerTest, DelayedRepliesWaitAloneAndEnd)
{
    LoginAdmin();
    LoginMember();
    // Pings are off, so a refresh reply has nothing to add while it waits.
    Server().SetPing(false);
    constexpr auto kShort = std::chrono::milliseconds(300);
    // The delay applies to the refresh command only; other commands are answered at once.
    Server().SetReplyDelay(kShort, "refresh");
    const auto start = std::chrono::steady_clock::now();
    Admin("command=refresh");
    // The reply cannot leave before the 300 ms delay has passed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShort);

    // Holds one refresh of the admin with the longest delay on another thread, then checks that
    // the member is still answered. The release passed in ends the hold, and after that no reply
    // may still be held.
    const auto heldAlone = [&](const std::function<void()>& release) {
        Server().SetReplyDelay(TCommandServer::kMaxReplyDelay, "refresh");
        // Atomic because the worker thread sets it while this thread reads it.
        std::atomic<bool> refreshed{false};
        std::thread refresh([&] {
            Admin("command=refresh");
            refreshed = true;
        });
        // Held once the double waits on it (a bound that only catches a hang).
        for (int i = 0; i < 6000 && Server().HeldReplies() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(Server().HeldReplies(), 1);
        httplib::Client client("127.0.0.1", Server().Port());
        const httplib::Result held = client.Get("/__double/held");
        EXPECT_TRUE(held && held->body == "1") << "over HTTP";
        // Another command goes on meanwhile.
        EXPECT_NE(Member("command=list-users-logged-in").find("LIST-USERS-LOGGED-IN"), std::string::npos);
        // The held refresh has not come back yet.
        EXPECT_FALSE(refreshed);
        release();
        // Joined before the lambda returns, because the thread uses locals and the captured flag
        // by reference.
        refresh.join();
        EXPECT_EQ(Server().HeldReplies(), 0);
    };
    // Ends the hold through the HTTP hook with a delay of 0.
    heldAlone([&] { Post("", "/__double/force?delay=0"); });
    // A negative delay also ends the hold, with no wait.
    heldAlone([&] { Server().SetReplyDelay(std::chrono::milliseconds(-5), "refresh"); });
    // Ended, the delay holds no later reply either.
    Admin("command=refresh");
    EXPECT_EQ(Server().HeldReplies(), 0);
}

// A second request from a session whose delayed reply is still on its way
// is noted as an overlap in the log; one from another session, or one after
// the reply, is not.
TEST_F(CommandServerTest, OverlappingRequestsOfOneSessionAreNoted)
{
    LoginAdmin();
    LoginMember();
    // Held far longer than the two requests take on a loaded machine.
    Server().SetReplyDelay(std::chrono::seconds(3), "refresh");
    // The refresh runs on its own thread, so the other requests can be sent while its reply is
    // held for 3 seconds.
    std::thread refresh([&] { Admin("command=refresh"); });
    // The refresh is in the log once it is being answered (a bound that
    // only catches a hang).
    for (int i = 0; i < 6000 && Server().RequestLog().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The thread is joined before FAIL returns from the test, since destroying a joinable
    // std::thread ends the program.
    if (Server().RequestLog().size() < 3) {
        refresh.join();
        FAIL() << "the refresh never came";
    }
    // Another session's request made while the refresh is held.
    Member("command=get-strategy-list");
    // The same session's request made while its own reply is still open, which is the overlap
    // case.
    Admin("command=get-strategy-list");
    refresh.join();
    // Sent after the join, so the delayed reply has already been sent.
    Admin("command=get-strategy-list");
    const std::vector<TDoubleRequest> log = Server().RequestLog();
    // Six entries: the two logins (0, 1), the held refresh (2), the member's list (3), the admin's
    // overlapping list (4) and the admin's later list (5).
    ASSERT_EQ(log.size(), 6u);
    const char* const kOverlap = "overlaps an open request of this session";
    EXPECT_EQ(log[2].note.find(kOverlap), std::string::npos);
    EXPECT_EQ(log[3].note.find(kOverlap), std::string::npos) << "another session";
    EXPECT_NE(log[4].note.find(kOverlap), std::string::npos) << "the same session, reply still open";
    EXPECT_EQ(log[5].note.find(kOverlap), std::string::npos) << "after the reply";
}

// Records injected ahead of a notice wait for a refresh reply that carries
// one and stand before its REFRESH records; over HTTP too.
TEST_F(CommandServerTest, RecordsInjectedAheadOfANoticeWaitForOne)
{
    LoginAdmin();
    Server().SetPing(false);
    const std::string bad = "command:7:REFRESHvalue:14:1:6:result:1:0EOT:0:";
    // Records posted to this hook with ahead_of_notice wait in the admin's queue until a refresh
    // reply carries a notice.
    Post(bad, "/__double/inject?username=testadmin&ahead_of_notice=1");
    // There is no notice yet and pings are off, so the reply is empty and the injected record
    // stays back.
    EXPECT_EQ(Admin("command=refresh"), "") << "no notice yet";
    const std::int64_t id = Server().QueueNotice("testadmin", "TEST", "1:6:result:1:0");
    const std::string reply = Admin("command=refresh");
    // The injected record comes first, before the notice's records.
    EXPECT_TRUE(reply.starts_with(bad)) << reply;
    EXPECT_NE(reply.find(":10:command_id:" + std::to_string(std::to_string(id).size()) + ":" + std::to_string(id)),
              std::string::npos)
        << reply;
    // The injected record is sent only once, not again with later replies.
    EXPECT_FALSE(Admin("command=refresh").starts_with(bad)) << "injected once";
}

// A double started again on the kept databases knows the sessions that were
// logged in (and no other), and its notice ids go on rising.
TEST_F(CommandServerTest, ARestartKeepsTheLiveLoginsAndTheRisingIds)
{
    LoginAdmin();
    LoginMember();
    // The member's logout leaves only the admin's session live for the restarted server to find.
    Member("command=logout");
    const std::int64_t before = Server().LastNoticeId();
    ASSERT_GT(before, 0);
    // The restarted server is pointed at the same database server and the same two databases as
    // the fixture's, so it starts from the state they kept.
    TCommandServerOptions options;
    options.dbHost = Db().host;
    options.dbPort = Db().port;
    options.dbSocket = Db().socket;
    options.dbUser = Db().user;
    options.dbPassword = Db().password;
    options.signalDb = Double().SignalDb();
    options.patchDb = Double().PatchDb();
    options.ping = false;
    TCommandServer restarted(options);
    restarted.Start();
    EXPECT_EQ(restarted.LastNoticeId(), before);
    // Queued with an empty user name; the admin's refresh below finds it, and its id follows on
    // from the last id.
    const std::int64_t id = restarted.QueueNotice("", "TEST", "1:6:result:1:0");
    EXPECT_EQ(id, before + 1);
    httplib::Client client("127.0.0.1", restarted.Port());
    const auto post = [&](const std::string& body) {
        const httplib::Result result = client.Post(kPath, body, "application/x-www-form-urlencoded");
        return result ? result->body : std::string("no reply");
    };
    EXPECT_NE(post("command=refresh&username=testadmin&session_id=1-2-3-4").find("7:command:4:TEST:"),
              std::string::npos);
    // The member logged out before the restart, so its session is not known after it.
    EXPECT_EQ(post("command=refresh&username=testmember&session_id=5-6-7-8"), "");
    // Stopped here, before the test ends, while its client is still in scope.
    restarted.Stop();
}

// Statements as the run's administrator, on a link of its own; the first
// column of each row of the last one.
std::vector<std::string> AsAdministrator(const TestServer& db, const std::vector<std::string>& statements)
{
    // On a failed connect the handle is still closed, since mysql_init allocated it.
    MYSQL* link = mysql_init(nullptr);
    std::vector<std::string> column;
    // Connects with no default database, so the statements must name their databases in full.
    if (mysql_real_connect(link, db.host.c_str(), db.user.c_str(), db.password.c_str(), nullptr,
                           static_cast<unsigned>(db.port), nullptr, 0) == nullptr) {
        ADD_FAILURE() << "no administrator's link: " << mysql_error(link);
        mysql_close(link);
        return column;
    }
    for (const std::string& sql : statements) {
        // Cleared for each statement, so only the last statement's rows are returned. A failing
        // statement stops the run and leaves the column empty.
        column.clear();
        if (mysql_query(link, sql.c_str()) != 0) {
            ADD_FAILURE() << sql << ": " << mysql_error(link);
            break;
        }
        // mysql_store_result gives null for statements that return no rows, such as a grant, so
        // those add nothing.
        if (MYSQL_RES* result = mysql_store_result(link)) {
            while (MYSQL_ROW row = mysql_fetch_row(result))
                column.emplace_back(row[0] != nullptr ? row[0] : "");
            mysql_free_result(result);
        }
    }
    mysql_close(link);
    return column;
}

// The database goes away under a running double (its link cut, every new
// one refused) for as long as many requests take: each is answered as the
// first was, when its query failed, never ending the double (a login that
// found no link once crashed it in the client library); once the database
// takes links again, the same double serves.
TEST_F(CommandServerTest, ThroughADatabaseOutageEveryRequestIsAnsweredAndAfterItServed)
{
    // The process id goes into the account name, so separate test processes do not share an
    // account.
    const std::string account = "mgcs_outage_" + std::to_string(getpid());
    const std::string who = "'" + account + "'@'127.0.0.1'";
    // The account gets all rights on the server's two databases, and the server below connects
    // only through it.
    AsAdministrator(Db(), {"create or replace user " + who + " identified by 'outage-pw'",
                           "grant all on " + Double().SignalDb() + ".* to " + who,
                           "grant all on " + Double().PatchDb() + ".* to " + who});
    TCommandServerOptions options;
    options.dbHost = Db().host;
    options.dbPort = Db().port;
    options.dbUser = account;
    options.dbPassword = "outage-pw";
    options.signalDb = Double().SignalDb();
    options.patchDb = Double().PatchDb();
    options.ping = false;
    TCommandServer server(options);
    // This server has a link of its own, which the lock and kills below cut without touching the
    // fixture's account.
    server.Start();
    httplib::Client client("127.0.0.1", server.Port());
    const auto post = [&](const std::string& body) {
        const httplib::Result result = client.Post(kPath, body, "application/x-www-form-urlencoded");
        return result ? result->body : std::string("no reply");
    };
    const std::string admin = "username=testadmin&session_id=1-2-3-4";
    const std::string loggedIn = post("command=login&" + admin + "&password=adminpass1&reconnect_flag=0");
    // The first login succeeds while the database is reachable, which proves the link works before
    // the outage.
    ASSERT_NE(loggedIn.find("9:user_type"), std::string::npos) << loggedIn;

    // Away: the account locked and its link killed.
    std::vector<std::string> cut = {"alter user " + who + " account lock"};
    // Collects the ids of this account's open connections, so each can be killed after the account
    // is locked.
    for (const std::string& id :
         AsAdministrator(Db(), {"select id from information_schema.processlist where user='" + account + "'"}))
        cut.push_back("kill " + id);
    AsAdministrator(Db(), cut);
    // Three rounds, so that repeated requests during the outage, not only the first one, are
    // answered the same way.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // While the database is away, a login is answered with -2, an account creation with -3 and
        // the strategy list with an empty body.
        EXPECT_EQ(post("command=login&username=testmember&session_id=5-6-7-8&password=memberpass1&reconnect_flag=0"),
                  "command:5:LOGINvalue:15:1:6:result:2:-2EOT:0:");
        EXPECT_EQ(post("command=create-user&username=nemo&password=x&forename=a&surname=b&email=nemo@example.test"),
                  "command:14:CREATE-ACCOUNTvalue:15:1:6:result:2:-3EOT:0:");
        EXPECT_EQ(post("command=get-strategy-list&" + admin), "");
        // The chat line still gets result 0 during the outage.
        EXPECT_EQ(post("command=send-message&" + admin + "&message=still+here&room=General"),
                  "command:12:SEND-MESSAGEvalue:14:1:6:result:1:0EOT:0:");
    }

    // Back, without a restart.
    AsAdministrator(Db(), {"alter user " + who + " account unlock"});
    // A wrong password is refused with -1, not -2, which shows the credentials were checked
    // against the database again.
    EXPECT_EQ(post("command=login&username=testmember&session_id=5-6-7-8&password=wrong&reconnect_flag=0"),
              "command:5:LOGINvalue:15:1:6:result:2:-1EOT:0:");
    EXPECT_NE(post("command=get-strategy-list&" + admin).find("Trend Rider"), std::string::npos);
    server.Stop();
    // The temporary account is dropped after the server stops.
    AsAdministrator(Db(), {"drop user " + who});
}

// --- Free text in the request fields -----------------------------------------------------

// Text as a user types it and the client sends it: "&", "=", a colon as the
// chat line's "%&", "+", "%" and a backslash, all raw.
const std::string kText = "Buy EUR & sell GBP%& 50% off + more = 100 \\ cut & run = plan";
// A user name typed at login, in the requests where it is the only free text
// (with the marker of the field that follows it).
const std::string kName = "Tom & Jerry = 1%& +%\\&session_id=0-0-0-0";

using TFieldList = std::vector<std::pair<std::string, std::string>>;

// The fields joined as the client's formats join them.
std::string Compose(const TFieldList& fields)
{
    // Joins the fields raw, in the order given, with no encoding: "&" between fields and "="
    // between name and value.
    std::string body;
    for (const auto& [name, value] : fields)
        body += (body.empty() ? "" : "&") + name + "=" + value;
    return body;
}

// A pair of a reply's parameter list, as the double writes it.
std::string Pair(const std::string& name, const std::string& value)
{
    // Each part has its length in front. For example, the name "room" and value "General " give
    // "4:room:8:General ".
    return std::to_string(name.size()) + ":" + name + ":" + std::to_string(value.size()) + ":" + value;
}

// Every request the client composes, its fields in the client's order, with
// free text wherever a user types or names something (holding the marker of
// a field that follows, too): each field reaches the double whole, and the
// field after it keeps its value.
TEST_F(CommandServerTest, FreeTextInEveryRequestArrivesWhole)
{
    LoginAdmin();
    // The seeded admin's session, in the field order most requests use.
    const TFieldList admin = {{"username", "testadmin"}, {"session_id", "1-2-3-4"}};
    // The same session, but with a user name full of the free-text characters.
    const TFieldList named = {{"username", kName}, {"session_id", "1-2-3-4"}};
    // The head is taken by value, so appending the tail does not change the caller's list.
    const auto with = [](TFieldList head, const TFieldList& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const auto command = [](const std::string& name) { return TFieldList{{"command", name}}; };
    const std::string lots = "4:8:currency:3:EUR:7:lotsize:3:1.5:8:currency:3:USD:7:lotsize:3:2.0";
    // Holds the marker of a target_count field; the real target_count of 3 must still arrive.
    const std::string strategy = kText + "&target_count=9";
    // Holds the markers of the message and EOF fields, which must not cut the subject short.
    const std::string subject = "Q&A: rates = up 50% + more \\&message=x&EOF=1";
    // The broadcast window sends every "&" of the message as "and".
    const std::string mail = "Buy EUR and sell GBP: 50% off + more = 100 \\";
    // Each case is posted once, in this order. The log must record the fields as sent, even where
    // a value holds the marker of a field that comes after it in the list.
    const std::pair<const char*, TFieldList> cases[] = {
        {"login",
         {{"command", "login"},
          {"username", "Tom & Jerry = 1%& +%\\"},
          {"session_id", "1-2-3-4"},
          {"password", kText + "&reconnect_flag=1"},
          {"reconnect_flag", "0"}}},
        {"resend-password", {{"command", "resend-password"}, {"email", kText + "&command=login"}}},
        {"create-user",
         {{"command", "create-user"},
          {"username", "Tom & Jerry = 1%& +%\\"},
          {"password", "Tr&de=2027%& +%\\&forename=x"},
          {"forename", kText},
          {"surname", kText},
          {"email", kText + "@example.test"}}},
        {"get-user-preferences", with(command("get-user-preferences"), named)},
        {"set-user-preferences", with(named, {{"PlayTicketSound", "1"},
                                              {"PlayChatSound", "0"},
                                              {"PlayLoginSound", "1"},
                                              {"DebugMode", "0"},
                                              {"MinimiseWarningSound", "1"},
                                              {"BringToFront", "1"},
                                              {"EmailAlerts", "0"},
                                              {"MT4Enabled", "1"},
                                              {"LocalCurrency", "GBP"},
                                              {"BrokerLotSize", "2"},
                                              {"LotSizeData", lots},
                                              {"command", "set-user-preferences"}})},
        {"set-user-preferences of a member, no lot sizes", with(named, {{"PlayTicketSound", "0"},
                                                                        {"PlayChatSound", "1"},
                                                                        {"PlayLoginSound", "0"},
                                                                        {"MinimiseWarningSound", "0"},
                                                                        {"BringToFront", "0"},
                                                                        {"EmailAlerts", "1"},
                                                                        {"MT4Enabled", "0"},
                                                                        {"LocalCurrency", "EUR"},
                                                                        {"BrokerLotSize", "3"},
                                                                        {"command", "set-user-preferences"}})},
        {"refresh", with(command("refresh"), named)},
        {"refresh-ack", with(with(command("refresh-ack"), named), {{"command_id", "17"}})},
        {"logout", with(command("logout"), named)},
        {"get-strategy-list",
         {{"session_id", "1-2-3-4"}, {"command", "get-strategy-list"}, {"username", kName + "&command=logout"}}},
        {"list-users-logged-in", with(named, command("list-users-logged-in"))},
        {"LIST-ALL-TICKETS", with(with(named, command("LIST-ALL-TICKETS")), {{"duration", "24"}})},
        {"send-message", with(admin, {{"message", kText + "&room=Elsewhere&command=logout"},
                                      {"room", "General "},
                                      {"command", "send-message"}})},
        {"mt4-refresh", with(command("mt4-refresh"), named)},
        {"add-ticket", with(admin, {{"currency_pair", "EUR & GBP = 1%& +%\\"},
                                    {"state", "0"},
                                    {"trade_type", "BUY LIMIT ORDER"},
                                    {"entry", "1.2500"},
                                    {"target1", "1.2550"},
                                    {"target2", "1.2600"},
                                    {"target3", "1.2650"},
                                    {"sl", "1.2470"},
                                    {"trade", "42"},
                                    {"expiry", "7/12/2026 9:5:0"},
                                    {"entry_date", "7/12/2026 8:0:0"},
                                    {"exit_date", "0"},
                                    {"strategy_id", "1"},
                                    {"strategy_name", strategy},
                                    {"target_count", "3"},
                                    {"automated", "0"},
                                    {"live_ticket", "1"},
                                    {"external_ticket_id", "-1"},
                                    {"external_mt4_bar_id", "-1"},
                                    {"external_mt4_ticket_id", "-1"},
                                    {"command", "add-ticket"}})},
        {"update-ticket", with(with(command("update-ticket"), named), {{"ticket_id", "42"}, {"automated", "0"}})},
        {"BROADCAST-EMAIL", with(with(admin, command("BROADCAST-EMAIL")),
                                 {{"target", "17"}, {"subject", subject}, {"message", mail}, {"EOF", "1"}})},
        {"get-system-settings", with(command("get-system-settings"), named)},
        {"set-system-settings", with(command("set-system-settings"), named)},
    };
    // The log's fields are a map, so each case names each field at most once for the comparison
    // below to hold.
    for (const auto& [name, fields] : cases) {
        SCOPED_TRACE(name);
        Post(Compose(fields));
        const std::vector<TDoubleRequest> log = Server().RequestLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().fields, (std::map<std::string, std::string>(fields.begin(), fields.end())));
    }

    // What the double did with them holds the texts whole.
    const std::vector<TDoubleMail> outbox = Server().Outbox();
    // Two mails are kept: the one for the password resend and the one for the broadcast.
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0].fields.at("email"), kText + "&command=login");
    EXPECT_EQ(outbox[1].fields.at("subject"), subject);
    EXPECT_EQ(outbox[1].fields.at("message"), mail);
    const std::string notices = Admin("command=refresh");
    // The chat line, with its room and command markers, reaches the admin's queue as the message,
    // followed directly by the sender's pair.
    EXPECT_NE(
        notices.find(Pair("message", kText + "&room=Elsewhere&command=logout") + ":" + Pair("username", "testadmin")),
        std::string::npos)
        << notices;
    // The strategy name holds the target_count marker, and the real target_count pair of "3" still
    // follows it.
    EXPECT_NE(notices.find(Pair("strategy_name", strategy) + ":" + Pair("target_count", "3")), std::string::npos)
        << notices;
}

// The chat lines of the report reach another member whole: a colon goes
// out as "%&", and "&" and "=" as they are.
TEST_F(CommandServerTest, ChatLinesWithAmpersandsAndEqualsReachTheOthersWhole)
{
    LoginAdmin();
    LoginMember();
    // Each chat line holds a colon sent as "%&", an "&", an "=", or all three.
    for (const char* sent :
         {"Entry%& 1.1000, TP=1.1030", "cut & run = plan", "Buy EUR & sell GBP%& 50% off + more = 100"}) {
        SCOPED_TRACE(sent);
        EXPECT_EQ(Post(Compose({{"username", "testadmin"},
                                {"session_id", "1-2-3-4"},
                                {"message", sent},
                                {"room", "General "},
                                {"command", "send-message"}})),
                  "command:12:SEND-MESSAGEvalue:14:1:6:result:1:0EOT:0:");
        const std::string reply = Member("command=refresh");
        // The message pair must be followed by the sender and the start of the date, so the
        // message was not cut at "&" or "=".
        EXPECT_NE(reply.find(Pair("message", sent) + ":" + Pair("username", "testadmin") + ":4:date:8:"),
                  std::string::npos)
            << reply;
        EXPECT_TRUE(reply.ends_with(Pair("room", "General ") + "EOT:0:" + kPing)) << reply;
        // The line is acknowledged, so the next round's refresh holds only that round's line.
        Member("command=refresh-ack&command_id=" + std::to_string(Server().LastNoticeId()));
    }
}

// A password with "&" and "=" is stored whole, and only the whole password
// logs in: its start, or its start with something else after the "&", does not.
TEST_F(CommandServerTest, APasswordWithAmpersandAndEqualsIsStoredWholeAndOnlyItLogsIn)
{
    // Every free-text field of the account holds "&", "=" or "+".
    const auto create = Compose({{"command", "create-user"},
                                 {"username", "trader1"},
                                 {"password", "Tr&de=2027"},
                                 {"forename", "Ann & Bo"},
                                 {"surname", "Lee=Smith"},
                                 {"email", "ann+fx@example.test"}});
    EXPECT_EQ(Post(create), "command:14:CREATE-ACCOUNTvalue:14:1:6:result:1:0EOT:0:");
    // The stored columns are joined with "|" and must match what was sent, character for
    // character.
    EXPECT_EQ(AsAdministrator(Db(), {"select concat_ws('|', password, forename, surname, email) from " +
                                     Double().SignalDb() + ".user_tbl where username='trader1'"}),
              std::vector<std::string>{"Tr&de=2027|Ann & Bo|Lee=Smith|ann+fx@example.test"});
    const auto login = [&](const std::string& password) {
        return Post(Compose({{"command", "login"},
                             {"username", "trader1"},
                             {"session_id", "11-12-13-14"},
                             {"password", password},
                             {"reconnect_flag", "0"}}));
    };
    // Three wrong passwords: the start before "&", a near match, and the start with other text
    // after the "&".
    for (const char* wrong : {"Tr", "Tr&de=2028", "Tr&xx=1"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(login(wrong), "command:5:LOGINvalue:15:1:6:result:2:-1EOT:0:");
    }
    EXPECT_NE(login("Tr&de=2027").find(":6:result:1:0:"), std::string::npos);
}

// The double that the test command starts for the whole run answers too.
TEST(CommandServerOfTheRun, AnswersALogin)
{
    // Holds "host:port" when the test command has started a server for the whole run.
    const char* host = std::getenv("MG_TEST_COMMAND_SERVER");
    if (host == nullptr) {
        // Under CI, a missing server fails the test instead of skipping it.
        if (RunningUnderCI())
            FAIL() << "no command-server double under CI: MG_TEST_COMMAND_SERVER is unset";
        GTEST_SKIP() << "skipped: no command-server double";
    }
    const std::string text = host;
    // The port is the text after the last colon, and the host is everything before it.
    const std::size_t colon = text.rfind(':');
    httplib::Client client(text.substr(0, colon), std::stoi(text.substr(colon + 1)));
    // An unknown user gets -1; the value "1:6:result:2:-1" is 15 characters.
    const auto result = client.Post(kPath, "command=login&username=nobody&session_id=1&password=x&reconnect_flag=0",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "command:5:LOGINvalue:15:1:6:result:2:-1EOT:0:");
}

}  // namespace
