// HTTP posting through libcurl loaded at run time, against the command-server
// double over real HTTP; and the paths where the library cannot be had.
#include "app/Utils.h"

#include "platform/rtl/DynLib.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "tests/app/MessageRecorder.h"
#include "tests/platform/net/LoopbackListener.h"
#include "tests/support/CommandDouble.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <sys/time.h>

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

// A server on the loopback address that takes one request and answers it
// badly: never, a byte at a time, without end, cut short, or with an error
// status (whose page holds whole records).
class HostileHttpServer {
public:
    enum Mode { Silent, Trickling, Huge, Cut, ErrorStatus };

    // thread_ is declared last, so mode_, listener_ and the atomics are already built when Serve
    // starts on the new thread inside this initializer list. Url can read the listener's port at
    // once.
    explicit HostileHttpServer(Mode mode) : mode_(mode), thread_([this] { Serve(); }) {}
    ~HostileHttpServer()
    {
        // Setting stop_ ends every Pause within 20 ms and stops the Trickling and Huge send loops.
        // The thread can then be joined.
        stop_ = true;
        // If Serve is still waiting in Accept because no client came, this object connects to its
        // own listener to wake it. The Silent or Trickling branch then runs against that socket
        // and ends at once because stop_ is set.
        if (!accepted_) {
            // Nobody came: a connection of our own ends the wait in accept.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(listener_.Port());
            (void)::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            thread_.join();
            ::close(fd);
            return;
        }
        thread_.join();
    }
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    [[nodiscard]] AnsiString Url() const { return "127.0.0.1:" + IntToStr(listener_.Port()) + kEndpoint; }
    // sent_ is written on the server thread and read here on the test thread, which is why it is
    // atomic.
    [[nodiscard]] std::size_t Sent() const { return sent_; }

private:
    // Send makes one send call, and a partial write still counts toward sent_. MSG_NOSIGNAL turns
    // a hung-up peer into an error return instead of a SIGPIPE. Send returns false on an error or
    // a zero write.
    bool Send(int fd, std::string_view bytes)
    {
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        sent_ += static_cast<std::size_t>(written);
        return true;
    }
    void Pause(int milliseconds)
    {
        // Pause sleeps in 20 ms steps and checks stop_ at each step. For example, Silent's
        // Pause(60000) ends within 20 ms of the destructor setting stop_.
        for (int waited = 0; waited < milliseconds && !stop_; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    void Serve()
    {
        const int fd = listener_.Accept();
        accepted_ = true;
        if (fd < 0)
            return;
        // The 200 ms send and receive timeouts mean neither the request read nor a blocked send
        // can hold the thread for long. A timed-out send fails with EAGAIN or EWOULDBLOCK.
        timeval timeout{0, 200000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        char request[4096];
        (void)::recv(fd, request, sizeof request, 0);
        const std::string record = "command:4:TESTvalue:1:xEOT:0:";
        switch (mode_) {
        // Silent sends nothing for 60 seconds, far beyond the 2-second limits ShortLimits
        // installs.
        case Silent: Pause(60000); break;
        case Trickling:
            // A byte every three seconds, forever.
            if (Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"))
                while (!stop_ && Send(fd, "c"))
                    Pause(3000);
            break;
        case Huge: {
            // No length and no end: records until the client hangs up.
            const std::string block = [&] {
                std::string text;
                while (text.size() < 65536)
                    text += record;
                return text;
            }();
            if (Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
                while (!stop_ && sent_ < (std::size_t{300} << 20)) {
                    // A send that timed out because the client stopped reading is retried. Any
                    // other failure, such as the peer closing, ends the stream.
                    if (!Send(fd, block) && errno != EAGAIN && errno != EWOULDBLOCK)
                        break;
                }
            break;
        }
        case Cut:
            // Whole records, then the link drops long before the announced end.
            (void)Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 300000000\r\n\r\n" + record + record);
            break;
        case ErrorStatus:
            (void)Send(fd, "HTTP/1.1 500 Internal Server Error\r\nContent-Length: " + std::to_string(record.size()) +
                               "\r\n\r\n" + record);
            break;
        }
        ::close(fd);
    }

    Mode mode_;
    LoopbackListener listener_;
    std::atomic<bool> stop_{false};
    // accepted_ tells the destructor whether Serve has left Accept and so whether a wake-up
    // connection is needed.
    std::atomic<bool> accepted_{false};
    std::atomic<std::size_t> sent_{0};
    std::thread thread_;
};

// Short limits for the hostile servers, restored at the end.
class ShortLimits {
public:
    // SetHttpLimits returns the limits it replaces, and the destructor reinstalls them. The reply
    // cap here is 1 << 20, which is 1,048,576 bytes.
    ShortLimits() : previous_(SetHttpLimits(THttpLimits{2, 2, std::size_t{1} << 20})) {}
    ~ShortLimits() { SetHttpLimits(previous_); }
    ShortLimits(const ShortLimits&) = delete;
    ShortLimits& operator=(const ShortLimits&) = delete;

private:
    THttpLimits previous_;
};

TEST(HttpPost, TheLimitsBoundEveryTransfer)
{
    // SetHttpLimits returns the limits that were in force, and this test expects them to be 30, 30
    // and 64 MiB (67,108,864 bytes).
    const THttpLimits defaults = SetHttpLimits(THttpLimits{});
    EXPECT_EQ(defaults.connectSeconds, 30);
    EXPECT_EQ(defaults.stallSeconds, 30);
    EXPECT_EQ(defaults.maxReply, std::size_t{64} << 20);
}

TEST(HttpPost, HostileServersEndTheTransferWithinItsLimits)
{
    const struct {
        const char* name;
        HostileHttpServer::Mode mode;
    } cases[] = {
        {"silent", HostileHttpServer::Silent},
        {"trickling", HostileHttpServer::Trickling},
        {"huge", HostileHttpServer::Huge},
        {"cut", HostileHttpServer::Cut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The declaration order destroys the server first, stopping its thread, and then restores
        // the event sink and the limits.
        ShortLimits limits;
        Recorders recorders;
        HostileHttpServer server(c.mode);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(HttpPost(server.Url(), "command=refresh"), "");
        // The duration is truncated to whole seconds.
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
        // A stall of 2 s ends it: well before the 30 s of the default
        // limits, which a transfer the short ones did not bound would take
        // (the margin covers a machine ten times as slow).
        EXPECT_LT(seconds, 28);
        // Each failed transfer writes exactly one event.
        ASSERT_EQ(recorders.events.size(), 1u);
        EXPECT_TRUE(recorders.events[0].starts_with("Transfer to [" + server.Url() + "] failed (libcurl "))
            << recorders.events[0];
        // Huge stops sending only when the client hangs up or the cap is reached. A count below
        // the cap therefore shows that HttpPost broke off the transfer.
        if (c.mode == HostileHttpServer::Huge)
            EXPECT_LT(server.Sent(), std::size_t{300} << 20);
    }
}

TEST(HttpPost, TheCallerLearnsWhetherTheServersReplyCame)
{
    const struct {
        const char* name;
        HostileHttpServer::Mode mode;
    } failures[] = {
        {"silent", HostileHttpServer::Silent},
        {"cut", HostileHttpServer::Cut},
        {"error status", HostileHttpServer::ErrorStatus},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        ShortLimits limits;
        Recorders recorders;
        HostileHttpServer server(c.mode);
        // delivered starts true, so the check below shows that HttpPost set it false.
        bool delivered = true;
        EXPECT_EQ(HttpPost(server.Url(), "command=refresh", &delivered), "");
        EXPECT_FALSE(delivered);
        ASSERT_EQ(recorders.events.size(), 1u);
        EXPECT_TRUE(recorders.events[0].starts_with("Transfer to [" + server.Url() + "] failed ("))
            << recorders.events[0];
        if (c.mode == HostileHttpServer::ErrorStatus)
            EXPECT_EQ(recorders.events[0], "Transfer to [" + server.Url() + "] failed (HTTP status 500)");
    }
    {
        SCOPED_TRACE("refused");
        Recorders recorders;
        bool delivered = true;
        EXPECT_EQ(HttpPost("127.0.0.1:1/cgi-bin/http-site-manager-server.cgi", "command=refresh", &delivered), "");
        EXPECT_FALSE(delivered);
    }
    {
        SCOPED_TRACE("no library");
        Recorders recorders;
        // After unloading, the next post must load the library again. The alias maps the Windows
        // library name to a shared object that does not exist, so that load fails.
        UnloadCurlLibrary();
        RegisterLibraryAlias("libcurl.dll", "libmg-absent-curl.so.9");
        bool delivered = true;
        EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh", &delivered), "");
        // The real alias is restored straight after the post, so later posts and tests load
        // libcurl again.
        RegisterLibraryAlias("libcurl.dll", "libcurl.so.4");
        EXPECT_FALSE(delivered);
    }
}

TEST(HttpPost, AnEmptyReplyIsDeliveredAsWellAsAFullOne)
{
    MG_REQUIRE_TEST_SERVER(db);
    TPrivateCommandServer server(db, false);
    Recorders recorders;
    const AnsiString url = server->HostText() + kEndpoint;
    // delivered starts false, so each check shows that HttpPost set it true, including for the
    // empty refresh reply.
    bool delivered = false;
    EXPECT_NE(
        HttpPost(url, "command=login&username=testadmin&session_id=1&password=adminpass1&reconnect_flag=0", &delivered),
        "");
    EXPECT_TRUE(delivered);
    delivered = false;
    EXPECT_EQ(HttpPost(url, "command=refresh&username=testadmin&session_id=1", &delivered), "");
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(recorders.events.empty());
}

TEST(HttpPost, AFailedTransferHandsOnNothingOfWhatCame)
{
    // fetchHtmlPage needs the library HttpPost loads.
    UnloadCurlLibrary();
    ASSERT_TRUE(LoadCurlLibrary());
    ShortLimits limits;
    Recorders recorders;
    HostileHttpServer server(HostileHttpServer::Cut);
    // The buffer is filled beforehand to show that a failed transfer clears it. It is not left as
    // it was, and it does not hold the two records the Cut server did send.
    AnsiString buffer = "left over";
    EXPECT_EQ(fetchHtmlPage(server.Url(), "command=refresh", 80, buffer), 0);
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(recorders.events.size(), 1u);
}

TEST(HttpPost, AMissingLibraryShowsTheMessageOnEveryPostAndTransfersNothing)
{
    Recorders recorders;
    UnloadCurlLibrary();
    RegisterLibraryAlias("libcurl.dll", "libmg-absent-curl.so.9");
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    RegisterLibraryAlias("libcurl.dll", "libcurl.so.4");
    // One message per post shows that the load is retried on each post rather than the failure
    // being remembered. No event is written because no transfer is attempted.
    EXPECT_EQ(recorders.messages, (std::vector<AnsiString>{"Failed TO Load DLL", "Failed TO Load DLL"}));
    EXPECT_TRUE(recorders.events.empty());
    // Once the library is there again, the next post loads it.
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    // The third post loads the real library and fails only to connect. That adds one event and no
    // message.
    EXPECT_EQ(recorders.messages.size(), 2u);
    EXPECT_EQ(recorders.events.size(), 1u);
}

TEST(HttpPost, ALibraryWithoutTheEntryPointsIsNotUsed)
{
    // A real shared object that is not libcurl, put in the program folder
    // under libcurl's name, is found first and turned down.
    std::string other;
    // The first of these paths that exists supplies a real shared object that has none of
    // libcurl's entry points.
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/libz.so.1", "/lib/x86_64-linux-gnu/libz.so.1"})
        if (std::filesystem::exists(candidate))
            other = candidate;
    if (other.empty())
        GTEST_SKIP() << "no zlib shared object to stand in";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mg-curl-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(other, folder / "libcurl.so.4", std::filesystem::copy_options::overwrite_existing);
    // With the program folder pointed here, the loader finds the zlib copy under libcurl's name
    // before the system library.
    SetProgramFolder(folder.string() + "/");
    Recorders recorders;
    UnloadCurlLibrary();
    EXPECT_EQ(HttpPost("127.0.0.1:1/x", "command=refresh"), "");
    // The folder is reset and removed before the checks, so a failed check cannot leave it behind.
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
    // A second load while a handle is held is refused and shows the message checked below.
    EXPECT_FALSE(LoadCurlLibrary());
    EXPECT_EQ(recorders.messages, (std::vector<AnsiString>{"ERROR: libcurl handle is not NULL can not init."}));
}

}  // namespace
