// TClientSocket: the socket component the program declares and never
// opens. Its members are present so forms and code that name them build and
// stream; no channel exists, so sends report -1 and receives nothing, and
// activating it raises ESocketError.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/rtl/Exception.h"

class TCustomWinSocket;

enum TClientType { ctNonBlocking, ctBlocking };
const TTypeInfo& EnumTypeInfo(TClientType);
enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

using TSocketNotifyEvent = TDelegate<void(TObject* Sender, TCustomWinSocket* Socket)>;
using TSocketErrorEvent =
    TDelegate<void(TObject* Sender, TCustomWinSocket* Socket, TErrorEvent ErrorEvent, int& ErrorCode)>;

class ESocketError : public Exception {
    using Exception::Exception;
};

// The connection a client socket would hold; never connected here.
class TCustomWinSocket : public TObject {
public:
    [[nodiscard]] bool Connected() const { return false; }
    // The bytes sent: -1, as for a socket without a connection.
    int SendText(const AnsiString& text);
    int SendBuf(const void* buffer, int count);
    // The bytes waiting: none.
    [[nodiscard]] int ReceiveLength() const { return 0; }
    int ReceiveBuf(void* buffer, int count);
    [[nodiscard]] AnsiString ReceiveText() { return {}; }
    void Close() {}
};

class TClientSocket : public TComponent {
    MG_CLASS(TClientSocket, TComponent)

    explicit TClientSocket(TComponent* owner);
    ~TClientSocket() override;

    static void Publish(TPublisher<TClientSocket>& p);

    [[nodiscard]] bool Active() const { return false; }
    // true raises ESocketError "Client sockets are not available" (after
    // OnError with eeConnect, which may clear the error code to keep quiet).
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    [[nodiscard]] const AnsiString& Host() const { return host_; }
    void SetHost(const AnsiString& value) { host_ = value; }
    [[nodiscard]] const AnsiString& Address() const { return address_; }
    void SetAddress(const AnsiString& value) { address_ = value; }
    [[nodiscard]] int Port() const { return port_; }
    void SetPort(int value) { port_ = value; }
    [[nodiscard]] TClientType ClientType() const { return clientType_; }
    void SetClientType(TClientType value) { clientType_ = value; }
    [[nodiscard]] TCustomWinSocket* Socket() const { return socket_.get(); }

    TSocketNotifyEvent OnConnect;
    TSocketNotifyEvent OnConnecting;
    TSocketNotifyEvent OnDisconnect;
    TSocketNotifyEvent OnLookup;
    TSocketNotifyEvent OnRead;
    TSocketNotifyEvent OnWrite;
    TSocketErrorEvent OnError;

    [[nodiscard]] TSocketNotifyEvent GetOnConnect() const { return OnConnect; }
    void SetOnConnect(const TSocketNotifyEvent& e) { OnConnect = e; }
    [[nodiscard]] TSocketNotifyEvent GetOnDisconnect() const { return OnDisconnect; }
    void SetOnDisconnect(const TSocketNotifyEvent& e) { OnDisconnect = e; }
    [[nodiscard]] TSocketNotifyEvent GetOnRead() const { return OnRead; }
    void SetOnRead(const TSocketNotifyEvent& e) { OnRead = e; }
    [[nodiscard]] TSocketErrorEvent GetOnError() const { return OnError; }
    void SetOnError(const TSocketErrorEvent& e) { OnError = e; }

private:
    std::unique_ptr<TCustomWinSocket> socket_;
    AnsiString host_;
    AnsiString address_;
    int port_ = 0;
    TClientType clientType_ = ctNonBlocking;
};
