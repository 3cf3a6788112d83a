// Reading request bodies by their request's field order, and the bodies in
// no request's order, which are cut at every "&" as they always were.
#include "tools/command-server/RequestFields.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using commandserver::ReadFields;
using commandserver::TFields;

// What is not in a client's order, or breaks its shape (a fixed value or a
// number that differs, a name missing), is read by the old rule; so is
// anything malformed, without a fault.
TEST(RequestFields, BodiesInNoRequestsOrderAreCutAtEveryAmpersand)
{
    struct TCase {
        const char* name;
        std::string body;
        TFields fields;
    };
    const TCase cases[] = {
        {"empty", "", {}},
        {"only ampersands", "&&&", {}},
        {"a bare equals sign", "=", {{"", ""}}},
        {"a repeated name keeps its last value", "a=1&a=2", {{"a", "2"}}},
        {"a piece without a name goes back", "x=fish & chips&y", {{"x", "fish & chips&y"}}},
        {"the command alone", "command=refresh", {{"command", "refresh"}}},
        {"unknown command",
         "command=no-such-thing&username=u&session_id=s",
         {{"command", "no-such-thing"}, {"username", "u"}, {"session_id", "s"}}},
        {"fields out of order",
         "command=BROADCAST-EMAIL&target=1&subject=Q&A&message=m&EOF=1&username=u&session_id=s",
         {{"command", "BROADCAST-EMAIL"},
          {"target", "1"},
          {"subject", "Q&A"},
          {"message", "m"},
          {"EOF", "1"},
          {"username", "u"},
          {"session_id", "s"}}},
        {"a field missing",
         "username=u&message=a=b&room=r&command=send-message",
         {{"username", "u"}, {"message", "a=b"}, {"room", "r"}, {"command", "send-message"}}},
        {"a fixed value that differs",
         "command=login&username=u&session_id=s&password=p&q=1&reconnect_flag=1",
         {{"command", "login"},
          {"username", "u"},
          {"session_id", "s"},
          {"password", "p"},
          {"q", "1"},
          {"reconnect_flag", "1"}}},
        {"a number that is none",
         "command=update-ticket&username=u&session_id=s&ticket_id=4&x=2&automated=0",
         {{"command", "update-ticket"},
          {"username", "u"},
          {"session_id", "s"},
          {"ticket_id", "4"},
          {"x", "2"},
          {"automated", "0"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadFields(c.body), c.fields);
    }
}

// The preferences carry two fields only some clients write: each may be
// there or not, and the free text before them may hold their markers.
TEST(RequestFields, FieldsWrittenOnlySometimesMayBeLeftOut)
{
    const std::string user = "a&DebugMode=1&LotSizeData=x";
    for (const bool debug : {false, true})
        for (const bool lots : {false, true}) {
            SCOPED_TRACE(std::string(debug ? "DebugMode" : "") + (lots ? " LotSizeData" : ""));
            TFields expected = {{"username", user},       {"session_id", "1-2"},   {"PlayTicketSound", "1"},
                                {"PlayChatSound", "0"},   {"PlayLoginSound", "1"}, {"MinimiseWarningSound", "0"},
                                {"BringToFront", "1"},    {"EmailAlerts", "0"},    {"MT4Enabled", "1"},
                                {"LocalCurrency", "GBP"}, {"BrokerLotSize", "2"},  {"command", "set-user-preferences"}};
            std::string body =
                "username=" + user + "&session_id=1-2&PlayTicketSound=1&PlayChatSound=0&PlayLoginSound=1";
            if (debug) {
                body += "&DebugMode=0";
                expected["DebugMode"] = "0";
            }
            body +=
                "&MinimiseWarningSound=0&BringToFront=1&EmailAlerts=0&MT4Enabled=1&LocalCurrency=GBP&BrokerLotSize=2";
            if (lots) {
                body += "&LotSizeData=2:8:currency:3:EUR:7:lotsize:1:1";
                expected["LotSizeData"] = "2:8:currency:3:EUR:7:lotsize:1:1";
            }
            body += "&command=set-user-preferences";
            EXPECT_EQ(ReadFields(body), expected);
        }
}

// Free text that copies the tail of another request is still read as its own
// request's: a chat line that ends like a ticket download, a subject that
// ends like a chat post.
TEST(RequestFields, FreeTextThatMimicsAnotherRequestStaysItsOwn)
{
    const std::string line = "x&command=LIST-ALL-TICKETS&duration=9";
    EXPECT_EQ(ReadFields("username=u&session_id=1&message=" + line + "&room=General &command=send-message"),
              (TFields{{"username", "u"},
                       {"session_id", "1"},
                       {"message", line},
                       {"room", "General "},
                       {"command", "send-message"}}));
    const std::string subject = "s&message=m&room=r&command=send-message";
    EXPECT_EQ(
        ReadFields("username=u&session_id=1&command=BROADCAST-EMAIL&target=1&subject=" + subject + "&message=m&EOF=1"),
        (TFields{{"username", "u"},
                 {"session_id", "1"},
                 {"command", "BROADCAST-EMAIL"},
                 {"target", "1"},
                 {"subject", subject},
                 {"message", "m"},
                 {"EOF", "1"}}));
    const std::string user = "u&command=LIST-ALL-TICKETS&duration=1&message=m&EOF=1";
    EXPECT_EQ(ReadFields("username=" + user + "&session_id=1&command=LIST-ALL-TICKETS&duration=24"),
              (TFields{{"username", user}, {"session_id", "1"}, {"command", "LIST-ALL-TICKETS"}, {"duration", "24"}}));
}

}  // namespace
