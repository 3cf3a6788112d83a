// TCustomConnection: connecting, disconnecting and the client list.
#include "platform/db/CustomConnection.h"

#include "platform/db/DataSet.h"

#include <algorithm>

// TComponent handles ownership; the client lists start empty, loginPrompt_ starts false and
// streamedConnected_ starts false.
TCustomConnection::TCustomConnection(TComponent* owner) : TComponent(owner) {}

TCustomConnection::~TCustomConnection() = default;

void TCustomConnection::SetConnected(bool value)
{
    // Only True is deferred while a stream is read. False falls through to the normal path, where
    // it does nothing unless the link is already open.
    if (HasState(csReading) && value) {
        streamedConnected_ = true;
        return;
    }
    if (value == GetConnected())
        return;
    if (value) {
        if (BeforeConnect.Assigned())
            BeforeConnect(this);
        // DoConnect runs before the clients are told, so their connect events see an open link. If
        // it raises, no client is told and AfterConnect does not run.
        DoConnect();
        SendConnectEvent(true);
        if (AfterConnect.Assigned())
            AfterConnect(this);
    } else {
        if (BeforeDisconnect.Assigned())
            BeforeDisconnect(this);
        // The clients are told before DoDisconnect, so datasets close while the link still works.
        SendConnectEvent(false);
        DoDisconnect();
        if (AfterDisconnect.Assigned())
            AfterDisconnect(this);
    }
}

void TCustomConnection::Loaded()
{
    TComponent::Loaded();
    if (streamedConnected_)
        SetConnected(true);
}

void TCustomConnection::RegisterClient(TObject* client, const TConnectChangeEvent& connectEvent)
{
    // A client registered twice appears twice in both lists. Each UnRegisterClient call removes
    // one entry from each list.
    if (auto* dataSet = dynamic_cast<TDataSet*>(client))
        dataSets_.push_back(dataSet);
    clients_.push_back({client, connectEvent});
}

void TCustomConnection::UnRegisterClient(TObject* client)
{
    if (auto* dataSet = dynamic_cast<TDataSet*>(client)) {
        const auto it = std::find(dataSets_.begin(), dataSets_.end(), dataSet);
        if (it != dataSets_.end())
            dataSets_.erase(it);
    }
    const auto it =
        std::find_if(clients_.begin(), clients_.end(), [client](const Client& c) { return c.object == client; });
    if (it != clients_.end())
        clients_.erase(it);
}

TDataSet* TCustomConnection::GetDataSet(int index)
{
    // An index of -1 or DataSetCount raises EListError, for example "List index out of bounds
    // (-1)".
    if (index < 0 || index >= static_cast<int>(dataSets_.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return dataSets_[static_cast<size_t>(index)];
}

void TCustomConnection::SendConnectEvent(bool connecting)
{
    // A client may unregister while it is told (a dataset that closes and
    // leaves its connection): the round works on a copy and skips clients
    // that left.
    const std::vector<Client> clients = clients_;
    for (const Client& client : clients) {
        // Membership is checked by object pointer against the live list, not the copy.
        const bool stillThere =
            std::any_of(clients_.begin(), clients_.end(), [&](const Client& c) { return c.object == client.object; });
        if (!stillThere)
            continue;
        if (client.connectEvent.Assigned())
            client.connectEvent(this, connecting);
        // A dataset client hears deConnectChange with info 1 or 0 after its own connect event.
        if (auto* dataSet = dynamic_cast<TDataSet*>(client.object))
            dataSet->DataEvent(deConnectChange, connecting ? 1 : 0);
    }
}
