// Connections: the order of connect and disconnect events, the client list,
// and Connected read from a form stream.
#include "tests/platform/db/DbTestSupport.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/db/CustomConnection.h"

#include <gtest/gtest.h>

namespace {

// One log shared by every test in this file through a function-local static, so a test that checks
// the log clears it first and reads it only after the steps it wants to see.
std::vector<std::string>& ConnectionLog()
{
    static std::vector<std::string> log;
    return log;
}

// A connection whose link is a flag, writing every step into the log.
class TTestConnection : public TCustomConnection {
    MG_CLASS(TTestConnection, TCustomConnection)

    explicit TTestConnection(TComponent* owner) : TCustomConnection(owner) {}
    // The standard published properties (among them Connected and LoginPrompt) are what let the
    // form-stream test set them from text.
    static void Publish(TPublisher<TTestConnection>& p) { TCustomConnection::PublishStandard(p); }

protected:
    // Writes the step to the log and raises the flag that GetConnected reports, so Connected()
    // follows DoConnect and DoDisconnect exactly.
    void DoConnect() override
    {
        ConnectionLog().push_back("DoConnect");
        linked_ = true;
    }
    void DoDisconnect() override
    {
        ConnectionLog().push_back("DoDisconnect");
        linked_ = false;
    }
    bool GetConnected() override { return linked_; }

private:
    bool linked_ = false;
};

// A dataset that records the data events its connection sends and closes
// when the connection goes.
class TClientDataSet : public TPeopleDataSet {
public:
    using TPeopleDataSet::TPeopleDataSet;
    // Logs only the connect-change event, with its info number (1 on connect, 0 on disconnect in
    // the expected log), and then hands every event to the base class so the dataset keeps its own
    // handling.
    void DataEvent(TDataEvent event, std::intptr_t info) override
    {
        if (event == deConnectChange)
            ConnectionLog().push_back("dataset connect change " + std::to_string(info));
        TPeopleDataSet::DataEvent(event, info);
    }
    // The handler the connection calls for this client; on a disconnect it closes the dataset,
    // which the first test checks with Active() after Close.
    void ConnectChange(TObject*, bool connecting)
    {
        ConnectionLog().push_back(std::string("dataset told ") + (connecting ? "connected" : "disconnecting"));
        if (!connecting)
            Close();
    }
};

// The lambda keeps the pointer, not a copy of the text, so the argument must outlive the event;
// every call here passes a string literal.
TNotifyEvent Note(const char* text)
{
    return TNotifyEvent::FromFunction([text](TObject*) { ConnectionLog().push_back(text); });
}

}  // namespace

// The expected log fixes the order: BeforeConnect, DoConnect, then each client told in
// registration order (the dataset's handler before its DataEvent), then AfterConnect; on
// disconnect the clients are told before DoDisconnect runs, and AfterDisconnect comes last.
TEST(TCustomConnection, ConnectsAndDisconnectsInThePlatformsOrder)
{
    ConnectionLog().clear();
    TTestConnection connection(nullptr);
    connection.BeforeConnect = Note("BeforeConnect");
    connection.AfterConnect = Note("AfterConnect");
    connection.BeforeDisconnect = Note("BeforeDisconnect");
    connection.AfterDisconnect = Note("AfterDisconnect");
    TClientDataSet dataSet(nullptr);
    TComponent other(nullptr);
    connection.RegisterClient(&dataSet, MakeEvent<&TClientDataSet::ConnectChange>(&dataSet));
    connection.RegisterClient(&other, TConnectChangeEvent::FromFunction([](TObject*, bool connecting) {
        ConnectionLog().push_back(std::string("other told ") + (connecting ? "connected" : "disconnecting"));
    }));

    connection.Open();
    EXPECT_TRUE(connection.Connected());
    dataSet.Open();
    // Already connected, so this call adds nothing to the log, and neither does
    // SetConnected(false) once closed.
    connection.SetConnected(true);
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(dataSet.Active()) << "the dataset closed while being told";
    connection.SetConnected(false);
    EXPECT_EQ(ConnectionLog(),
              (std::vector<std::string>{"BeforeConnect", "DoConnect", "dataset told connected",
                                        "dataset connect change 1", "other told connected", "AfterConnect",
                                        "BeforeDisconnect", "dataset told disconnecting", "dataset connect change 0",
                                        "other told disconnecting", "DoDisconnect", "AfterDisconnect"}))
        << "setting the value it has does nothing";
}

// DataSets counts only the clients that are datasets: three are registered, but the plain
// component is skipped, leaving first at index 0 and second at index 1.
TEST(TCustomConnection, KeepsItsClients)
{
    TTestConnection connection(nullptr);
    TPeopleDataSet first(nullptr);
    TPeopleDataSet second(nullptr);
    TComponent notADataSet(nullptr);
    connection.RegisterClient(&first);
    connection.RegisterClient(&notADataSet);
    connection.RegisterClient(&second);
    EXPECT_EQ(connection.DataSetCount(), 2);
    EXPECT_EQ(connection.DataSets(0), &first);
    EXPECT_EQ(connection.DataSets(1), &second);
    connection.UnRegisterClient(&first);
    EXPECT_EQ(connection.DataSetCount(), 1);
    EXPECT_EQ(connection.DataSets(0), &second);
    // With one dataset left, index 1 is out of range and raises EListError rather than returning
    // null.
    EXPECT_THROW((void)connection.DataSets(1), EListError);

    // A client that another client's handler unregisters is not told.
    std::vector<std::string> told;
    TComponent remover(nullptr);
    // The remover is registered before first, so while SendConnectEvent walks the clients, this
    // handler takes first off the list before its turn comes; first's handler never runs.
    connection.RegisterClient(&remover, TConnectChangeEvent::FromFunction([&](TObject*, bool) {
        told.push_back("remover");
        connection.UnRegisterClient(&first);
    }));
    connection.RegisterClient(&first,
                              TConnectChangeEvent::FromFunction([&](TObject*, bool) { told.push_back("first"); }));
    connection.SendConnectEvent(true);
    EXPECT_EQ(told, (std::vector<std::string>{"remover"}));
    // The plain remover component stays registered but is not counted, so only second remains
    // among the datasets.
    EXPECT_EQ(connection.DataSetCount(), 1);
    EXPECT_EQ(connection.DataSets(0), &second);
}

// The text form is converted to binary and read into an existing connection; BeforeConnect records
// whether csLoading was set when it fired.
TEST(TCustomConnection, ConnectedFromAFormStreamWaitsForLoaded)
{
    // The class is registered only for this test and removed again at its end, so other tests see
    // the registry as it was.
    RegisterClass(TTestConnection::StaticClass());
    ConnectionLog().clear();
    TStringStream text("object Database: TTestConnection\r\n"
                       "  Connected = True\r\n"
                       "  LoginPrompt = True\r\n"
                       "end\r\n");
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    TTestConnection connection(nullptr);
    connection.BeforeConnect = TNotifyEvent::FromFunction([&](TObject*) {
        ConnectionLog().push_back(connection.HasState(csLoading) ? "connecting while loading" : "connecting");
    });
    ReadComponentFromStream(binary, &connection);
    EXPECT_TRUE(connection.Connected());
    EXPECT_TRUE(connection.LoginPrompt());
    EXPECT_TRUE(connection.StreamedConnected());
    // A single "connecting" without "while loading" shows that Connected = True read from the
    // stream does not connect on the spot; the connection is made later in one step, and
    // StreamedConnected keeps the value that was read.
    EXPECT_EQ(ConnectionLog(), (std::vector<std::string>{"connecting", "DoConnect"}))
        << "Loaded connects once the whole stream is read";
    UnRegisterClass(TTestConnection::StaticClass());
}
