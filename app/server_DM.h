// The server data module: the program's two MySQL connections (the signal
// database for the administration windows and the keep-alive check, the
// patch database for the version check), the service-wide settings kept in
// the signal database's resource_tbl, and the command-server client:
// requests posted as form fields, replies cut into records and dispatched by
// name, and the refresh cycle's queued notices with their acknowledgements.
//
// Contents
//   1. ICommandHost
//   2. TserverDM: components, service-wide settings, connection events,
//      keep-alive, command client
//
// Posting is synchronous: PostCommand returns only after every record of
// the reply ran its handler, and handlers may post again (a REFRESH record
// posts refresh-ack; its reply is dispatched before the notice runs). While
// the server answers, the transfer runs on a worker thread and the host's
// loop goes on (paint, input, the timers that run); a post asked for from
// there waits until the one under way has been answered and dispatched, so
// the server still gets one request at a time and the replies are handled
// in the order they were asked for, each once. While a post waits its turn
// the input waits too (a second click on Send sends nothing twice). A loop
// run from a message handled during a post's wait (a modal window's, a
// message box's, a menu's, the window's move and size, a wait inside the
// wait) keeps the post from returning until it ends. The end of the
// transfer is a message that loop dispatches like any other, in its order
// (TApplication::ProcessMessagesUntil): the reply is dispatched there, the
// post's `whenHandled` runs (the refresh cycle goes on behind the loop) and
// the posts waiting their turn go; the post's caller finds it handled when
// it resumes.
//
// A post that fails is reported to its caller and to the host's status
// (the link counts as lost until a post is answered); it is never sent
// again by the module. A transfer that cannot start fails its post with
// what its start raised. What a reply's dispatch or `whenHandled` raises
// reaches the post's caller, wherever the reply was handled.
//
// The handlers of the reply records and notices belong to the windows that
// own the data; each registers itself under the record's name. The fixed
// list of names, and the order in which a name is compared, are this
// module's: a name outside the list gets the "Unknwon command" warning.
//
// Neither connection is opened by the module: the first query, or another
// window's explicit connect, opens it. A connection error is logged and
// answered by one close-and-reconnect; an error raised by that reconnect is
// logged and swallowed, and does not start a further reconnect.
//
// Ownership: the module owns its components (as their owner); the host (the
// main window's session state) is not owned.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/services/ClientSocket.h"
#include "platform/vcl/DataModule.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

class EDAError;
class TMyConnection;
class TMyQuery;
class TTimer;
class THttpTransfer;

// --- 1. ICommandHost ------------------------------------------------------------------------
// What the data module needs of the main window: its session texts, its
// flags, its message loop and its status label.
class ICommandHost {
public:
    virtual ~ICommandHost() = default;
    [[nodiscard]] virtual AnsiString UserName() = 0;
    [[nodiscard]] virtual AnsiString SessionId() = 0;
    [[nodiscard]] virtual bool LoggedIn() = 0;
    [[nodiscard]] virtual bool Initialising() = 0;
    virtual void ProcessMessages() = 0;
    // Handles the window messages until `done` holds, while a post waits on
    // the server (input too when `input` is set); while a loop opened
    // meanwhile keeps the wait from coming back, that loop runs `buried` at
    // each wake (TApplication::ProcessMessagesUntil). False
    // when there is no loop to run (the default), and the post then simply
    // waits.
    virtual bool ProcessMessagesUntil(const std::function<bool()>& done, bool input,
                                      const std::function<void()>& buried)
    {
        static_cast<void>(done);
        static_cast<void>(input);
        static_cast<void>(buried);
        return false;
    }
    // 1 for an administrator.
    [[nodiscard]] virtual int UserType() { return 0; }
    // The caption of the status label that shows the last good keep-alive.
    virtual void SetPingText(const AnsiString& text) { static_cast<void>(text); }
    // The socket channel's connect and disconnect, and its error, which
    // stops the refresh timer.
    virtual void ServerSocketConnected() {}
    virtual void ServerSocketDisconnected() {}
    virtual void StopMessageTimer() {}
    // The command server's link as the posts find it: lost after a post
    // that failed while it stood, back after the next post that was
    // answered. Told once per change.
    virtual void CommandLinkChanged(bool up) { static_cast<void>(up); }
};

// A handler of a reply record or notice: (command name, value text).
using TCommandHandler = std::function<void(const AnsiString& command, const AnsiString& value)>;

// --- 2. TserverDM ----------------------------------------------------------------------------
class TserverDM : public TDataModule {
    MG_CLASS(TserverDM, TDataModule)

    // Builds the components with the deployment values (Deployment.h); opens
    // nothing.
    explicit TserverDM(TComponent* owner);
    ~TserverDM() override;

    // The signal database: administration windows, settings, keep-alive.
    TMyConnection* MyConnection = nullptr;
    // The settings' query on MyConnection ("select * from user_tbl" at first).
    TMyQuery* miscQuery = nullptr;
    // The patch database: the version check and the patch tools.
    TMyConnection* patchConnection = nullptr;
    TMyQuery* patchQuery = nullptr;
    // "select now()" on MyConnection.
    TMyQuery* keepAliveQuery = nullptr;
    // 10000 ms, enabled; runs keepAliveTimerTimer.
    TTimer* keepAliveTimer = nullptr;
    // The socket channel: created inactive and never opened by anything, so
    // its events never fire and every send answers -1.
    TClientSocket* ClientSocket2 = nullptr;

    // Service-wide settings: rows of resource_tbl with user_id -1. Names and
    // values go through EscapeText, so quotes, apostrophes, ampersands and
    // line breaks survive; errors of the statements reach the caller.
    // The value, or "(undefined)" when no row has the name. `columns`, when
    // given, adds to the select list ("creation_date"); the row stays open
    // in miscQuery for the caller to read them.
    [[nodiscard]] AnsiString GetServerResource(const AnsiString& name, const AnsiString& columns = AnsiString());
    // Writes the setting by its name: updates every row of the name (value
    // and creation_date), and inserts one only when no row has the name, so
    // the name keeps one row and a value that reads "(undefined)" is stored
    // like any other. Always true.
    bool SetServerResource(const AnsiString& name, const AnsiString& value);
    // The pieces of SetServerResource's statements, for a writer that adds
    // to their condition: the row's condition by its name, the update of
    // its value without a condition, and the insert of a row.
    [[nodiscard]] static AnsiString ServerResourceRow(const AnsiString& name);
    [[nodiscard]] static AnsiString ServerResourceUpdate(const AnsiString& value);
    [[nodiscard]] static AnsiString ServerResourceInsert(const AnsiString& name, const AnsiString& value);

    // A window's own query on one of the module's connections, with the
    // module's command time-out and its first statement; owned by `owner`.
    static TMyQuery* NewWindowQuery(TComponent* owner, const char* name, TMyConnection* connection,
                                    const AnsiString& sql);

    // Events of MyConnection.
    void MyConnectionAfterConnect(TObject* sender);
    void MyConnectionError(TObject* sender, const EDAError& error, bool& fail);

    // The timer's tick (also called by the main window's message timer):
    // checks the connection only for an administrator with the socket
    // channel connected, then restarts the interval.
    void keepAliveTimerTimer(TObject* sender);
    // Re-opens the keep-alive query and pings MyConnection; on failure logs
    // it and reconnects (whose own failure reaches the caller).
    void CheckConnection();

    // Posts the fields to the URL and dispatches every record of the reply.
    // Blanks in the URL become "+"; every CR LF CR LF in the fields becomes
    // CR LF; nothing else is encoded. True when the server's reply came
    // (whatever its records say); false when the post failed (no
    // connection, a cut or timed-out transfer, an HTTP error status, no
    // library): nothing was dispatched then, and nothing is sent again
    // later, so the caller tells its user what did not happen. Background
    // posts may leave the answer unread. `whenHandled`, when given, runs as
    // soon as the reply has been dispatched (or the failure noted), also when
    // that happens long before the call returns: a loop opened during the
    // wait (a modal window, a message box, a menu) keeps the call from
    // returning until it ends, while it dispatches the reply. What the
    // dispatch or `whenHandled` raises, or the transfer's start, the call
    // raises.
    bool PostCommand(const AnsiString& url, const AnsiString& fields, const std::function<void()>& whenHandled = {});
    // Whether the last post failed (the link is lost until a post is
    // answered again).
    [[nodiscard]] bool CommandLinkLost() const { return linkLost_; }
    // Runs the handler of one record.
    void DispatchCommand(const AnsiString& command, const AnsiString& value);
    // One REFRESH record: one queued notice.
    void CommandRefresh(const AnsiString& command, const AnsiString& value);
    void CommandRefreshAck(const AnsiString& command, const AnsiString& value);
    // Splits one record (CommandRecord.h).
    int ParseCommandRecord(const AnsiString& record, AnsiString& command, AnsiString& value);
    // Sends "command:<n>:<command>value:<n>:<parameters>" (with the pair
    // debug=1 added when the local setting DebugMode is "1"); 0 when sent,
    // -1 when the channel is not connected or the send fails.
    int SendSocketCommand(const AnsiString& command, const AnsiString& params);
    // The socket's events.
    void ClientSocket2Connect(TObject* sender, TCustomWinSocket* socket);
    void ClientSocket2Disconnect(TObject* sender, TCustomWinSocket* socket);
    void ClientSocket2Read(TObject* sender, TCustomWinSocket* socket);
    // The read's byte loop: takes bytes from `receive` (false when none is
    // waiting) up to a record that ends in "EOT:0:" with its EOT field;
    // after twenty empty polls 25 ms apart it takes the text as it stands.
    // True with `command` and `value` set when a whole record came.
    static bool ReadChannelRecord(const std::function<bool(char&)>& receive, AnsiString& command, AnsiString& value);
    void ClientSocket2Error(TObject* sender, TCustomWinSocket* socket, TErrorEvent errorEvent, int& errorCode);

    // Handlers of the reply records (LS, LOGIN, CREATE-ACCOUNT,
    // LIST-USERS-LOGGED-IN, LIST-ALL-TICKETS, CHECK-VERSION, SEND-MESSAGE,
    // PING, GET-STRATEGY-LIST, SET-USER-PREFERENCES, GET-USER-PREFERENCES,
    // BROADCAST-EMAIL, GET-SYSTEM-SETTINGS, SET-SYSTEM-SETTINGS) and of the notices
    // (CHAT-MESSAGE, LOGIN, LOGOUT, ADD-TICKET, UPDATE-TICKET,
    // REFRESH-SYSTEM-SETTINGS). A known name without a handler does nothing.
    std::map<AnsiString, TCommandHandler> ReplyHandlers;
    std::map<AnsiString, TCommandHandler> NoticeHandlers;
    // Hears each reply of the command server before its records are
    // dispatched (a long run times what its notices cost from there).
    std::function<void(const AnsiString& reply)> ReplyHook;
    // The posts waiting their turn behind the transfer in flight.
    [[nodiscard]] std::size_t PostsWaitingTurn() const { return waiting_.size(); }

    ICommandHost* Host = nullptr;
    // Where the refresh cycle posts its acknowledgements.
    AnsiString Endpoint;
    // The highest notice id handled; it only grows, also across logins.
    std::int32_t LastNoticeId = -1;
    bool SocketConnected = false;
    // When the socket channel last connected.
    TDateTime LastSocketConnect = 0;
    // The socket channel's address: set, but never given to a socket.
    std::uint16_t ChannelPort = 20000;
    AnsiString ChannelHost;

private:
    // The channel's own socket, made by the constructor; sends go through it.
    TClientSocket* channelSocket_ = nullptr;

    void RunHandler(const std::map<AnsiString, TCommandHandler>& handlers, const AnsiString& name,
                    const AnsiString& command, const AnsiString& value);

    // Set while MyConnectionError's own reconnect runs.
    bool reconnecting_ = false;

    // The posts: one transfer at a time; posts asked for while it runs wait
    // in order of asking; every reply is dispatched once, in order.
    struct TPendingPost;
    // Puts the post's transfer in flight, or fails the post with what its
    // start raised.
    void StartTransfer(TPendingPost& post);
    // Dispatches the reply of the transfer in flight, which has ended.
    void HandleTransferred();
    // The end of a handled post: counted off when a loop keeps its wait
    // from coming back, and `whenHandled` told.
    void FinishPost(TPendingPost& done);
    // From a loop that keeps the posts' waits from coming back: handles the
    // transfers answered and starts those waiting their turn.
    void HandleAnsweredTransfers();
    // True when the host's loop ran (anything may have changed); false
    // when the caller is to wait for the transfer where it stands.
    bool WaitForTransfer(const TPendingPost& mine);
    void DispatchReply(const AnsiString& reply);
    TPendingPost* inFlight_ = nullptr;
    std::unique_ptr<THttpTransfer> transfer_;
    std::deque<TPendingPost*> waiting_;
    // The PostCommand calls under way, nested ones included, less those
    // handled while a loop opened in their wait keeps them from returning.
    int activePosts_ = 0;
    // Set by a failed post, cleared by an answered one.
    bool linkLost_ = false;
    void NoteLink(bool up);
};

// The module, once created.
extern TserverDM* serverDM;

// The inside of a quoted literal (between apostrophes or double quotes) of a
// statement for the server: the one escaper of every text the windows put
// between quotes in server SQL. Quotes, backslashes, NUL, CR, LF and Ctrl-Z
// get the server's backslash escapes, so the server stores the text as given.
[[nodiscard]] AnsiString SqlText(std::string_view text);
