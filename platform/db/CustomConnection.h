// TCustomConnection: the base of connection components (a database session
// or a server link). It keeps the list of client components that use the
// connection, and runs connecting and disconnecting with their events:
//
//   connect:     BeforeConnect, DoConnect, every client told "connected"
//                (its connect event, then deConnectChange for a dataset),
//                AfterConnect;
//   disconnect:  BeforeDisconnect, every client told "disconnecting" (its
//                connect event; datasets close there), DoDisconnect,
//                AfterDisconnect.
//
// Setting Connected to the value it has does nothing. While a form stream is
// read, Connected = True is only remembered and Loaded connects. LoginPrompt
// and OnLogin are kept for descendants, which decide when to ask.
//
// Ownership: clients are not owned; a client unregisters itself.
#pragma once

#include "platform/classes/Component.h"

#include <vector>

class TDataSet;

using TConnectChangeEvent = TDelegate<void(TObject* Sender, bool Connecting)>;
using TLoginEvent = TDelegate<void(TObject* Sender, const AnsiString& Username, const AnsiString& Password)>;

class TCustomConnection : public TComponent {
    MG_CLASS(TCustomConnection, TComponent)

    explicit TCustomConnection(TComponent* owner);
    ~TCustomConnection() override;

    // Publishes Connected, LoginPrompt and the five events, for descendants.
    template <class T>
    static void PublishStandard(TPublisher<T>& p);

    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    [[nodiscard]] bool Connected() { return GetConnected(); }
    virtual void SetConnected(bool value);
    [[nodiscard]] bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool value) { loginPrompt_ = value; }
    // Connected as read from a form stream, applied by Loaded.
    [[nodiscard]] bool StreamedConnected() const { return streamedConnected_; }

    // --- Clients ------------------------------------------------------------------
    // `client` (a dataset or another component) uses this connection;
    // `connectEvent`, when given, hears every connect and disconnect.
    virtual void RegisterClient(TObject* client, const TConnectChangeEvent& connectEvent = TConnectChangeEvent());
    virtual void UnRegisterClient(TObject* client);
    // The registered clients that are datasets, in registration order.
    [[nodiscard]] TDataSet* DataSets(int index) { return GetDataSet(index); }
    [[nodiscard]] int DataSetCount() { return GetDataSetCount(); }
    // Tells every client the connection opened (true) or is closing (false).
    void SendConnectEvent(bool connecting);

    // Connects when Connected was read as True; an error is raised again
    // (designers would show it).
    void Loaded() override;

    TNotifyEvent AfterConnect, BeforeConnect, AfterDisconnect, BeforeDisconnect;
    TLoginEvent OnLogin;

    [[nodiscard]] const TNotifyEvent& GetAfterConnect() const { return AfterConnect; }
    void SetAfterConnect(const TNotifyEvent& e) { AfterConnect = e; }
    [[nodiscard]] const TNotifyEvent& GetBeforeConnect() const { return BeforeConnect; }
    void SetBeforeConnect(const TNotifyEvent& e) { BeforeConnect = e; }
    [[nodiscard]] const TNotifyEvent& GetAfterDisconnect() const { return AfterDisconnect; }
    void SetAfterDisconnect(const TNotifyEvent& e) { AfterDisconnect = e; }
    [[nodiscard]] const TNotifyEvent& GetBeforeDisconnect() const { return BeforeDisconnect; }
    void SetBeforeDisconnect(const TNotifyEvent& e) { BeforeDisconnect = e; }
    [[nodiscard]] const TLoginEvent& GetOnLogin() const { return OnLogin; }
    void SetOnLogin(const TLoginEvent& e) { OnLogin = e; }

protected:
    virtual void DoConnect() {}
    virtual void DoDisconnect() {}
    // The base is never connected: descendants answer from their link.
    [[nodiscard]] virtual bool GetConnected() { return false; }
    [[nodiscard]] virtual TDataSet* GetDataSet(int index);
    [[nodiscard]] virtual int GetDataSetCount() { return static_cast<int>(dataSets_.size()); }
    void SetStreamedConnected(bool value) { streamedConnected_ = value; }

private:
    struct Client {
        TObject* object;
        TConnectChangeEvent connectEvent;
    };

    std::vector<Client> clients_;
    std::vector<TDataSet*> dataSets_;
    bool loginPrompt_ = false;
    bool streamedConnected_ = false;
};

template <class T>
void TCustomConnection::PublishStandard(TPublisher<T>& p)
{
    p.Property("Connected", &TCustomConnection::Connected, &TCustomConnection::SetConnected).Default(false);
    p.Property("LoginPrompt", &TCustomConnection::LoginPrompt, &TCustomConnection::SetLoginPrompt).Default(false);
    p.Property("AfterConnect", &TCustomConnection::GetAfterConnect, &TCustomConnection::SetAfterConnect);
    p.Property("AfterDisconnect", &TCustomConnection::GetAfterDisconnect, &TCustomConnection::SetAfterDisconnect);
    p.Property("BeforeConnect", &TCustomConnection::GetBeforeConnect, &TCustomConnection::SetBeforeConnect);
    p.Property("BeforeDisconnect", &TCustomConnection::GetBeforeDisconnect, &TCustomConnection::SetBeforeDisconnect);
    p.Property("OnLogin", &TCustomConnection::GetOnLogin, &TCustomConnection::SetOnLogin);
}
