// TClientSocket: members without a channel.
#include "platform/services/ClientSocket.h"

#include "platform/classes/TypInfo.h"

// The error a connect to nowhere gives (WSAECONNREFUSED).
namespace {
constexpr int kConnectionRefused = 10061;
}

// Built once, on the first call. The names follow declaration order, so each name's position
// matches the enumerator's value (ctNonBlocking 0, ctBlocking 1).
const TTypeInfo& EnumTypeInfo(TClientType)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TClientType", {"ctNonBlocking", "ctBlocking"});
    return info;
}

// Ignores its arguments and never touches the buffer; no connection exists, so these three calls
// only ever answer -1.
int TCustomWinSocket::SendText(const AnsiString&)
{
    return -1;
}

int TCustomWinSocket::SendBuf(const void*, int)
{
    return -1;
}

int TCustomWinSocket::ReceiveBuf(void*, int)
{
    return -1;
}

// The socket is made here, so Socket() and the OnError call in SetActive always get a non-null
// pointer while the component lives.
TClientSocket::TClientSocket(TComponent* owner) : TComponent(owner), socket_(std::make_unique<TCustomWinSocket>()) {}

TClientSocket::~TClientSocket() = default;

void TClientSocket::Publish(TPublisher<TClientSocket>& p)
{
    // Only these properties stream; OnConnecting, OnLookup and OnWrite are not published. The
    // defaults equal the fields' initial values.
    p.Property("Active", &TClientSocket::Active, &TClientSocket::SetActive).Default(false);
    p.Property("Address", &TClientSocket::Address, &TClientSocket::SetAddress);
    p.Property("ClientType", &TClientSocket::ClientType, &TClientSocket::SetClientType).Default(ctNonBlocking);
    p.Property("Host", &TClientSocket::Host, &TClientSocket::SetHost);
    p.Property("Port", &TClientSocket::Port, &TClientSocket::SetPort).Default(0);
    p.Property("OnConnect", &TClientSocket::GetOnConnect, &TClientSocket::SetOnConnect);
    p.Property("OnDisconnect", &TClientSocket::GetOnDisconnect, &TClientSocket::SetOnDisconnect);
    p.Property("OnError", &TClientSocket::GetOnError, &TClientSocket::SetOnError);
    p.Property("OnRead", &TClientSocket::GetOnRead, &TClientSocket::SetOnRead);
}

void TClientSocket::SetActive(bool value)
{
    // Deactivating, and activating during loading or design, return quietly, so a stored Active of
    // true does not stop a form from loading.
    if (!value || HasState(csLoading) || HasState(csDesigning))
        return;
    int code = kConnectionRefused;
    if (OnError.Assigned())
        OnError(this, socket_.get(), eeConnect, code);
    if (code != 0)
        throw ESocketError("Client sockets are not available");
}
