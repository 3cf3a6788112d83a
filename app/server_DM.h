// The server data module's command-server client: requests posted as form
// fields, replies cut into records and dispatched by name, and the refresh
// cycle's queued notices with their acknowledgements. (The module's MySQL
// connections and service-wide settings join it with the MySQL components.)
//
// Posting is synchronous: PostCommand returns only after every record of
// the reply ran its handler, and handlers may post again (a REFRESH record
// posts refresh-ack; its reply is dispatched before the notice runs).
//
// The handlers of the reply records and notices belong to the windows that
// own the data; each registers itself under the record's name. The fixed
// list of names, and the order in which a name is compared, are this
// module's: a name outside the list gets the "Unknwon command" warning.
//
// Ownership: the host (the main window's session state) is not owned.
#pragma once

#include "platform/classes/Component.h"

#include <cstdint>
#include <functional>
#include <map>

// What the command client needs of the main window: its session texts, its
// flags and its message loop.
class ICommandHost
{
public:
    virtual ~ICommandHost() = default;
    [[nodiscard]] virtual AnsiString UserName() = 0;
    [[nodiscard]] virtual AnsiString SessionId() = 0;
    [[nodiscard]] virtual bool LoggedIn() = 0;
    [[nodiscard]] virtual bool Initialising() = 0;
    virtual void ProcessMessages() = 0;
};

// A handler of a reply record or notice: (command name, value text).
using TCommandHandler = std::function<void(const AnsiString& command, const AnsiString& value)>;

class TserverDM : public TComponent
{
    MG_CLASS(TserverDM, TComponent)

    explicit TserverDM(TComponent* owner);
    ~TserverDM() override;

    // Posts the fields to the URL and dispatches every record of the reply.
    // Blanks in the URL become "+"; every CR LF CR LF in the fields becomes
    // CR LF; nothing else is encoded.
    void PostCommand(const AnsiString& url, const AnsiString& fields);
    // Runs the handler of one record.
    void DispatchCommand(const AnsiString& command, const AnsiString& value);
    // One REFRESH record: one queued notice.
    void CommandRefresh(const AnsiString& command, const AnsiString& value);
    void CommandRefreshAck(const AnsiString& command, const AnsiString& value);
    // Splits one record (CommandRecord.h).
    int ParseCommandRecord(const AnsiString& record, AnsiString& command, AnsiString& value);
    // The socket channel is never opened: every send answers -1.
    int SendSocketCommand(const AnsiString& command, const AnsiString& params);

    // Handlers of the reply records (LS, LOGIN, CREATE-ACCOUNT,
    // LIST-USERS-LOGGED-IN, LIST-ALL-TICKETS, CHECK-VERSION, SEND-MESSAGE,
    // PING, GET-STRATEGY-LIST, GET-USER-PREFERENCES, BROADCAST-EMAIL,
    // GET-SYSTEM-SETTINGS, SET-SYSTEM-SETTINGS) and of the notices
    // (CHAT-MESSAGE, LOGIN, LOGOUT, ADD-TICKET, UPDATE-TICKET,
    // REFRESH-SYSTEM-SETTINGS). A known name without a handler does nothing.
    std::map<AnsiString, TCommandHandler> ReplyHandlers;
    std::map<AnsiString, TCommandHandler> NoticeHandlers;

    ICommandHost* Host = nullptr;
    // Where the refresh cycle posts its acknowledgements.
    AnsiString Endpoint;
    // The highest notice id handled; it only grows, also across logins.
    std::int32_t LastNoticeId = -1;
    bool SocketConnected = false;

private:
    void RunHandler(const std::map<AnsiString, TCommandHandler>& handlers, const AnsiString& name,
                    const AnsiString& command, const AnsiString& value);
};

// The module, once created.
extern TserverDM* serverDM;
