// HTTP posting through libcurl loaded at run time, against the command-server
// double over real HTTP; and the paths where the library cannot be had.
#include "app/Utils.h"

#include "platform/rtl/DynLib.h"
#include "platform/rtl/Paths.h"
#include "tests/app/MessageRecorder.h"
#include "tests/support/CommandDouble.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

const AnsiString kEndpoint = "/cgi-bin/http-site-manager-server.cgi";

class Recorders {
public:
    Recorders()
    {
        previousEvents_ = SetEventLogSink([this](int, const AnsiString&, const AnsiString& description, std::uint8_t) {
            events.push_back(description);
        });
    }
    ~Recorders() { SetEventLogSink(std::move(previousEvents_)); }
    std::vector<AnsiString> messages;
    std::vector<AnsiString> events;

private:
    TMessageRecorder recordingMessages_{&messages};
    TEventLogSink previousEvents_;
};

TEST(HttpPost, PostsTheFieldsUnencodedAndReturnsTheReply)
{
    MG_REQUIRE_TEST_SERVER(db);
    TPrivateCommandServer server(db, false);
    Recorders recorders;
    const AnsiString url = server->HostText() + kEndpoint;
    EXPECT_EQ(HttpPost(url, "command=login&username=testadmin&session_id=1-2-3-4&password=adminpass1&reconnect_flag=0"),
              "command:5:LOGINvalue:103:6:6:result:1:0:7:user_id:1:1:9:user_type:1:1:14:account_status:1:1:11:"
              "mt4_enabled:1:1:10:mg_enabled:1:1EOT:0:");
    const AnsiString chat = "username=testadmin&session_id=1-2-3-4&message=Target hit%& 30 pips +100%25 "
                            "a=b&room=General &command=send-message";
    EXPECT_EQ(HttpPost(url, chat), "command:12:SEND-MESSAGEvalue:14:1:6:result:1:0EOT:0:");
    const auto log = server->RequestLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].path, kEndpoint);
    EXPECT_EQ(log[1].body, chat);
    EXPECT_EQ(log[1].userAgent, "libcurl-agent/1.0");
    EXPECT_TRUE(recorders.messages.empty());
    EXPECT_TRUE(recorders.events.empty());
}

TEST(HttpPost, ReturnsLongRepliesWholeAndEmptyRepliesEmpty)
{
    MG_REQUIRE_TEST_SERVER(db);
    TPrivateCommandServer server(db, false);
    Recorders recorders;
    const AnsiString url = server->HostText() + kEndpoint;
    ASSERT_NE(HttpPost(url, "command=login&username=testadmin&session_id=1&password=adminpass1&reconnect_flag=0"), "");
    // Six megabytes: more than the 5,000,000 bytes a fixed reply buffer held.
    const std::string big = "command:4:TESTvalue:6000000:" + std::string(6000000, 'x') + "EOT:0:";
    server->Inject("testadmin", big);
    EXPECT_EQ(HttpPost(url, "command=refresh&username=testadmin&session_id=1"), big);
    EXPECT_EQ(HttpPost(url, "command=refresh&username=testadmin&session_id=1"), "");
    EXPECT_TRUE(recorders.events.empty());
}

TEST(HttpPost, AFailedTransferWritesAnErrorEventWithLibcurlsText)
{
    Recorders recorders;
    // Port 1 on the loopback address: nothing listens there.
    EXPECT_EQ(HttpPost("127.0.0.1:1/cgi-bin/http-site-manager-server.cgi", "command=refresh"), "");
    ASSERT_EQ(recorders.events.size(), 1u);
    EXPECT_TRUE(recorders.events[0].starts_with("Transfer to [127.0.0.1:1/cgi-bin/http-site-manager-server.cgi] "
                                                "failed (libcurl 7): "))
        << recorders.events[0];
    EXPECT_GT(recorders.events[0].size(), 80u);
    EXPECT_TRUE(recorders.messages.empty());
}

TEST(HttpPost, AMissingLibraryShowsTheMessageOnEveryPostAndTransfersNothing)
{
    Recorders recorders;
    UnloadCurlLibrary();
    RegisterLibraryAlias("libcurl.dll", "libmg-absent-curl.so.9");
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    RegisterLibraryAlias("libcurl.dll", "libcurl.so.4");
    EXPECT_EQ(recorders.messages, (std::vector<AnsiString>{"Failed TO Load DLL", "Failed TO Load DLL"}));
    EXPECT_TRUE(recorders.events.empty());
    // Once the library is there again, the next post loads it.
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    EXPECT_EQ(recorders.messages.size(), 2u);
    EXPECT_EQ(recorders.events.size(), 1u);
}

TEST(HttpPost, ALibraryWithoutTheEntryPointsIsNotUsed)
{
    // A real shared object that is not libcurl, put in the program folder
    // under libcurl's name, is found first and turned down.
    std::string other;
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1"})
        if (std::filesystem::exists(candidate))
            other = candidate;
    if (other.empty())
        GTEST_SKIP() << "no zlib shared object to stand in";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mg-curl-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(other, folder / "libcurl.so.4", std::filesystem::copy_options::overwrite_existing);
    SetProgramFolder(folder.string() + "/");
    Recorders recorders;
    UnloadCurlLibrary();
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    SetProgramFolder("");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(recorders.messages, (std::vector<AnsiString>{"Failed TO Load DLL"}));
    EXPECT_TRUE(recorders.events.empty());
}

TEST(HttpPost, LoadingTwiceIsRefused)
{
    Recorders recorders;
    UnloadCurlLibrary();
    ASSERT_TRUE(LoadCurlLibrary());
    EXPECT_FALSE(LoadCurlLibrary());
    EXPECT_EQ(recorders.messages, (std::vector<AnsiString>{"ERROR: libcurl handle is not NULL can not init."}));
}

}  // namespace
