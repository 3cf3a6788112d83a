// The server data module's timer and socket channel on the window system and
// the manual clock: the keep-alive tick, and a channel that is made but
// never opened.
#include "app/server_DM.h"

#include "app/Utils.h"
#include "data/mysql/MyAccess.h"
#include "platform/vcl/Timer.h"
#include "tests/app/RecordingHost.h"
#include "tests/platform/win/WinTest.h"

#include <string>
#include <vector>

namespace {

class ServerDMSocketTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        previousSink_ =
            SetEventLogSink([this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t) {
                events.push_back(std::to_string(type) + " " + location + " " + description);
            });
        module = New<TserverDM>(nullptr);
        module->Host = &host;
    }
    void TearDown() override
    {
        delete module;
        SetEventLogSink(std::move(previousSink_));
        WinTest::TearDown();
    }

    TserverDM* module = nullptr;
    TRecordingHost host;
    std::vector<std::string> events;

private:
    TEventLogSink previousSink_;
};

TEST_F(ServerDMSocketTest, TheKeepAliveTimerTicksEveryTenSeconds)
{
    EXPECT_EQ(module->keepAliveTimer->Interval(), 10000u);
    EXPECT_TRUE(module->keepAliveTimer->Running());
    RunFor(9999);
    EXPECT_TRUE(host.calls.empty());
    RunFor(1);
    EXPECT_EQ(host.calls, std::vector<std::string>{"UserType"});
    // The tick restarted the period: the next one is ten seconds later.
    RunFor(9999);
    EXPECT_EQ(host.calls.size(), 1u);
    RunFor(1);
    EXPECT_EQ(host.calls.size(), 2u);
    // A member never reaches the server from the timer.
    EXPECT_FALSE(module->MyConnection->Connected());
}

TEST_F(ServerDMSocketTest, TheChannelIsMadeInactiveAndNeverSends)
{
    EXPECT_FALSE(module->ClientSocket2->Active());
    EXPECT_EQ(module->ClientSocket2->Port(), 0);
    EXPECT_EQ(module->ClientSocket2->ClientType(), ctNonBlocking);
    EXPECT_FALSE(module->SocketConnected);
    EXPECT_EQ(module->SendSocketCommand("PING", "1:6:result:1:0"), -1);
    // Even with the flag set the inactive channel sends nothing.
    module->SocketConnected = true;
    EXPECT_EQ(module->SendSocketCommand("PING", "1:6:result:1:0"), -1);
}

TEST_F(ServerDMSocketTest, ActivatingTheChannelIsQuietAndStopsTheRefresh)
{
    // The error handler clears the error code, so the socket raises nothing.
    EXPECT_NO_THROW(module->ClientSocket2->SetActive(true));
    EXPECT_EQ(host.calls, std::vector<std::string>{"stop message timer"});
    EXPECT_FALSE(module->ClientSocket2->Active());
}

TEST_F(ServerDMSocketTest, ConnectAndDisconnectEventsAreLogged)
{
    module->ClientSocket2Connect(module->ClientSocket2, module->ClientSocket2->Socket());
    EXPECT_TRUE(module->SocketConnected);
    EXPECT_NE(module->LastSocketConnect, 0);
    module->ClientSocket2Disconnect(module->ClientSocket2, module->ClientSocket2->Socket());
    // The flag is not cleared by a disconnect.
    EXPECT_TRUE(module->SocketConnected);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"connected", "disconnected"}));
    EXPECT_EQ(events,
              (std::vector<std::string>{"2 TserverDM::ClientSocket2Connect(853) Server Socket Successfully Connected.",
                                        "4 TserverDM::ClientSocket2Disconnect(1277) Server Socket Disconnect."}));
}

TEST_F(ServerDMSocketTest, AReadWithNothingWaitingDispatchesNothing)
{
    std::vector<std::string> seen;
    module->ReplyHandlers["PING"] = [&](const AnsiString& command, const AnsiString&) { seen.push_back(command); };
    module->ClientSocket2Read(module->ClientSocket2, module->ClientSocket2->Socket());
    EXPECT_TRUE(seen.empty());
}

}  // namespace
