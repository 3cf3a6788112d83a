// The server data module: its components, the service-wide settings, the
// connection events and keep-alive, and the command-server client (posting,
// dispatch and the refresh cycle).
//
// Contents
//   1. Construction
//   2. Service-wide settings
//   3. Connection events and keep-alive
//   4. Command client
#include "app/server_DM.h"

#include "app/CommandRecord.h"
#include "app/Deployment.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "data/engine/DBAccess.h"
#include "data/mysql/MyAccess.h"
#include "data/mysql/MySqlApi.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Timer.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <string_view>

TserverDM* serverDM = nullptr;

namespace {

// The records that a window handles, in the order the dispatcher compares
// them; TEST and RANDOM-VALUE are known and ignored. SET-USER-PREFERENCES
// goes to its handler when a window registered one (the save that waits for
// its result), and is ignored otherwise.
constexpr std::array<std::string_view, 19> kReplyOrder = {"ERROR",
                                                          "LS",
                                                          "TEST",
                                                          "RANDOM-VALUE",
                                                          "LOGIN",
                                                          "CREATE-ACCOUNT",
                                                          "LIST-USERS-LOGGED-IN",
                                                          "LIST-ALL-TICKETS",
                                                          "CHECK-VERSION",
                                                          "SEND-MESSAGE",
                                                          "REFRESH",
                                                          "REFRESH-ACK",
                                                          "PING",
                                                          "GET-STRATEGY-LIST",
                                                          "SET-USER-PREFERENCES",
                                                          "GET-USER-PREFERENCES",
                                                          "BROADCAST-EMAIL",
                                                          "GET-SYSTEM-SETTINGS",
                                                          "SET-SYSTEM-SETTINGS"};

constexpr std::array<std::string_view, 6> kNoticeOrder = {"CHAT-MESSAGE", "LOGIN",         "LOGOUT",
                                                          "ADD-TICKET",   "UPDATE-TICKET", "REFRESH-SYSTEM-SETTINGS"};

// --- 1. Construction ----------------------------------------------------------------------

// A link of the program names its character set, the service's latin1, as
// soon as it is open: a server whose default is a multibyte set (gbk, sjis,
// big5) would otherwise read the literals EscapeText writes byte by byte
// differently from how they were escaped.
void NameCharacterSet(TMyConnection* connection)
{
    connection->ExecSQL("SET NAMES latin1", {});
}

// No statement of the module may hold the window on a frozen server.
constexpr int kCommandTimeoutSeconds = 30;

TMyConnection* NewConnection(TComponent* owner, const char* name, const AnsiString& user, const AnsiString& password)
{
    auto* connection = New<TMyConnection>(owner);
    connection->AfterConnect = TNotifyEvent::FromFunction([connection](TObject*) { NameCharacterSet(connection); });
    connection->SetName(name);
    connection->SetServer(MySqlHost());
    connection->SetPort(MySqlPort());
    connection->SetUsername(user);
    connection->SetPassword(password);
    connection->SetLoginPrompt(false);
    return connection;
}

}  // namespace

TMyQuery* TserverDM::NewWindowQuery(TComponent* owner, const char* name, TMyConnection* connection,
                                    const AnsiString& sql)
{
    auto* query = New<TMyQuery>(owner);
    query->SetName(name);
    query->SetConnection(connection);
    query->SetCommandTimeout(kCommandTimeoutSeconds);
    query->SQL()->SetText(sql);
    return query;
}

AnsiString SqlText(std::string_view text)
{
    // Both links name latin1 on connecting, so the default rules hold.
    const AnsiString quoted = EscapeAndQuoteStr(text);
    return quoted.substr(1, quoted.size() - 2);
}

TserverDM::TserverDM(TComponent* owner) : TDataModule(owner), Endpoint(CommandEndpoint())
{
    MyConnection = NewConnection(this, "MyConnection", SignalDbUser(), SignalDbPassword());
    MyConnection->AfterConnect = TNotifyEvent::Bind<&TserverDM::MyConnectionAfterConnect>(this);
    MyConnection->OnError = TDAConnectionErrorEvent::Bind<&TserverDM::MyConnectionError>(this);
    miscQuery = NewWindowQuery(this, "miscQuery", MyConnection, "select * from user_tbl");
    patchConnection = NewConnection(this, "patchConnection", PatchDbUser(), PatchDbPassword());
    patchQuery = NewWindowQuery(this, "patchQuery", patchConnection, "");
    keepAliveQuery = NewWindowQuery(this, "keepAliveQuery", MyConnection, "select now()");
    keepAliveTimer = New<TTimer>(this);
    keepAliveTimer->SetName("keepAliveTimer");
    keepAliveTimer->SetInterval(10000);
    keepAliveTimer->SetOnTimer(TNotifyEvent::Bind<&TserverDM::keepAliveTimerTimer>(this));
    ClientSocket2 = New<TClientSocket>(this);
    ClientSocket2->SetName("ClientSocket2");
    ClientSocket2->SetClientType(ctNonBlocking);
    ClientSocket2->OnConnect = TSocketNotifyEvent::Bind<&TserverDM::ClientSocket2Connect>(this);
    ClientSocket2->OnDisconnect = TSocketNotifyEvent::Bind<&TserverDM::ClientSocket2Disconnect>(this);
    ClientSocket2->OnRead = TSocketNotifyEvent::Bind<&TserverDM::ClientSocket2Read>(this);
    ClientSocket2->OnError = TSocketErrorEvent::Bind<&TserverDM::ClientSocket2Error>(this);
    serverDM = this;

    channelSocket_ = New<TClientSocket>(this);
    channelSocket_->SetActive(false);

    // The database names are fixed; the host and accounts are deployment values.
    const AnsiString signalDatabase = "brantor_signal_db";
    const AnsiString patchDatabase = "brantor_patch_db";
    MyConnection->SetDatabase(signalDatabase);
    patchConnection->SetDatabase(patchDatabase);
}

TserverDM::~TserverDM()
{
    if (serverDM == this)
        serverDM = nullptr;
    // The timer must not tick into a half-destroyed module, and the queries
    // go before the connections they run on.
    delete keepAliveTimer;
    delete channelSocket_;
    delete ClientSocket2;
    delete keepAliveQuery;
    delete patchQuery;
    delete miscQuery;
    // A connection closed here must not log through a module that is going.
    MyConnection->AfterConnect = TNotifyEvent();
    MyConnection->OnError = TDAConnectionErrorEvent();
    delete MyConnection;
    delete patchConnection;
}

// --- 2. Service-wide settings ----------------------------------------------------------------

AnsiString TserverDM::GetServerResource(const AnsiString& name, const AnsiString& columns)
{
    miscQuery->Close();
    miscQuery->SQL()->SetText(
        CFormat("select resource_value%s from resource_tbl where user_id=-1 and resource_name=\"%s\"",
                columns.empty() ? AnsiString() : ", " + columns, EscapeText(name)));
    miscQuery->Open();
    if (miscQuery->RecordCount() == 0)
        return "(undefined)";
    // What the server holds has lost the literal's backslashes already;
    // taking them away again would turn a stored \" into ".
    return UnescapeStoredText(miscQuery->FieldByName("resource_value")->AsString());
}

AnsiString TserverDM::ServerResourceRow(const AnsiString& name)
{
    return CFormat("resource_name=\"%s\" and user_id=-1", EscapeText(name));
}

AnsiString TserverDM::ServerResourceUpdate(const AnsiString& value)
{
    return CFormat("update resource_tbl set resource_value=\"%s\", creation_date=now()", EscapeText(value));
}

AnsiString TserverDM::ServerResourceInsert(const AnsiString& name, const AnsiString& value)
{
    return CFormat("insert into resource_tbl set user_id=-1, resource_name=\"%s\", resource_value=\"%s\", "
                   "creation_date=now()",
                   EscapeText(name), EscapeText(value));
}

bool TserverDM::SetServerResource(const AnsiString& name, const AnsiString& value)
{
    // Written by the name itself, not by what a read of it returned: a
    // stored "(undefined)" read as no row made every later save insert a
    // further row, and members were greeted from the oldest.
    miscQuery->Close();
    miscQuery->SQL()->SetText(ServerResourceUpdate(value) + " where " + ServerResourceRow(name));
    miscQuery->Execute();
    // Matched, changed or not: the link asks for found rows.
    if (miscQuery->RowsAffected() > 0)
        return true;
    miscQuery->Close();
    miscQuery->SQL()->SetText(ServerResourceInsert(name, value));
    miscQuery->Execute();
    return true;
}

// --- 3. Connection events and keep-alive -----------------------------------------------------

void TserverDM::MyConnectionAfterConnect(TObject*)
{
    NameCharacterSet(MyConnection);
    LogEvent(kEventInformation, "TserverDM::MyConnectionAfterConnect", "1324",
             "MSSQL Server Connection Successfully Connected.", 0);
}

void TserverDM::MyConnectionError(TObject*, const EDAError&, bool&)
{
    LogEvent(kEventError, "TserverDM::MyConnectionError", "1331", "MSSQL Server Connection Error.", 0);
    // The reconnect below reports its own failure through this handler; it
    // must not start another reconnect from there, or a dead server would
    // recurse without end. Its caller, further up, logs the failure.
    if (reconnecting_)
        return;
    // Cleared however the reconnect ends, so that a failure that is not the
    // database's (which passes on) does not stop every later reconnect.
    const TRestoreOnExit endOfReconnect(reconnecting_);
    reconnecting_ = true;
    try {
        MyConnection->Close();
        MyConnection->Connect();
    } catch (const Exception&) {
        LogEvent(kEventError, "TserverDM::MyConnectionError", "1340",
                 "MSSQL Server - Failed on attempting to reconnect!", 0);
    }
}

void TserverDM::keepAliveTimerTimer(TObject*)
{
    // The socket channel never connects, so the timer itself never checks;
    // the windows that use the server database call CheckConnection.
    if (Host != nullptr && Host->UserType() == 1 && SocketConnected)
        CheckConnection();
    keepAliveTimer->SetEnabled(false);
    keepAliveTimer->SetEnabled(true);
}

void TserverDM::CheckConnection()
{
    try {
        keepAliveQuery->Close();
        keepAliveQuery->Open();
        MyConnection->Ping();
        if (Host != nullptr)
            Host->SetPingText(DateTimeToStr(Now()));
    } catch (const Exception&) {
        LogEvent(kEventError, "TserverDM::CheckConnection", "1301", "Keep alive timer failed - PING caused an assert.",
                 0);
        MyConnection->Disconnect();
        MyConnection->Connect();
    }
}

// --- 4. Command client -------------------------------------------------------------------------

int TserverDM::ParseCommandRecord(const AnsiString& record, AnsiString& command, AnsiString& value)
{
    return ::ParseCommandRecord(record, command, value);
}

int TserverDM::SendSocketCommand(const AnsiString& command, const AnsiString& params)
{
    if (!SocketConnected || channelSocket_ == nullptr || !channelSocket_->Active())
        return -1;
    // The parameter list grows as needed; nothing is cut to a fixed size.
    AnsiString list = params;
    if (localDM != nullptr && localDM->GetLocalResource("DebugMode") == "1")
        AddParameter(list, "debug", "1");
    const AnsiString text = CFormat("command:%d:%svalue:%d:%s", static_cast<int>(command.size()), command,
                                    static_cast<int>(list.size()), list);
    // A short send is sent again, whole, a second later; a failed one (a
    // closed channel) ends the send instead of retrying for ever.
    for (;;) {
        const int sent = channelSocket_->Socket()->SendText(text);
        if (sent < 0)
            return -1;
        if (static_cast<std::size_t>(sent) >= text.size())
            return 0;
        Sleep(1000);
    }
}

void TserverDM::ClientSocket2Connect(TObject*, TCustomWinSocket*)
{
    LogEvent(kEventInformation, "TserverDM::ClientSocket2Connect", "853", "Server Socket Successfully Connected.", 0);
    SocketConnected = true;
    LastSocketConnect = Now();
    if (Host != nullptr)
        Host->ServerSocketConnected();
}

void TserverDM::ClientSocket2Disconnect(TObject*, TCustomWinSocket*)
{
    // The connected flag stays set, as it always has.
    LogEvent(kEventError, "TserverDM::ClientSocket2Disconnect", "1277", "Server Socket Disconnect.", 0);
    if (Host != nullptr)
        Host->ServerSocketDisconnected();
}

void TserverDM::ClientSocket2Error(TObject*, TCustomWinSocket*, TErrorEvent, int& errorCode)
{
    if (Host != nullptr)
        Host->StopMessageTimer();
    errorCode = 0;
}

void TserverDM::ClientSocket2Read(TObject*, TCustomWinSocket* socket)
{
    AnsiString command;
    AnsiString value;
    const auto receive = [socket](char& byte) { return socket != nullptr && socket->ReceiveBuf(&byte, 1) == 1; };
    if (ReadChannelRecord(receive, command, value))
        DispatchCommand(command, value);
}

bool TserverDM::ReadChannelRecord(const std::function<bool(char&)>& receive, AnsiString& command, AnsiString& value)
{
    constexpr std::string_view kTerminator = "EOT:0:";
    AnsiString text;
    int emptyPolls = 0;
    for (;;) {
        char byte = 0;
        if (!receive(byte)) {
            if (text.empty())
                return false;
            // Twenty polls 25 ms apart; on the 21st empty one the text is
            // taken as it stands.
            if (++emptyPolls == 21) {
                ::ParseCommandRecord(text, command, value);
                return false;
            }
            Sleep(25);
            continue;
        }
        text += byte;
        if (text.size() >= kTerminator.size() &&
            text.compare(text.size() - kTerminator.size(), kTerminator.size(), kTerminator) == 0) {
            ::ParseCommandRecord(text, command, value);
            AnsiString eot;
            if (GetParameter(value, "EOT", eot) == 0)
                return true;
        }
    }
}

namespace {

// The nesting of modal runs, and of the message loop that runs now (none
// without an application).
int ModalLevelNow()
{
    return Application != nullptr ? Application->ModalLevel() : 0;
}

int LoopDepthNow()
{
    return Application != nullptr ? TApplication::LoopDepth() : 0;
}

}  // namespace

// One post: its request, and once answered and dispatched, what its
// dispatch raised (given to its caller when it resumes).
struct TserverDM::TPendingPost {
    AnsiString url;
    AnsiString fields;
    // Told once the reply has been dispatched, wherever that happened.
    std::function<void()> whenHandled;
    // The nesting of modal runs, and of the message loop the post was
    // asked for from (where its wait runs its own loop).
    int modalLevel = 0;
    int loopDepth = 0;
    bool handled = false;
    bool delivered = false;
    // No longer counted among the posts under way (see HandleTransferred).
    bool countedOff = false;
    std::exception_ptr error;
};

bool TserverDM::PostCommand(const AnsiString& url, const AnsiString& fields, const std::function<void()>& whenHandled)
{
    TPendingPost post;
    post.url = StringReplaceAll(url, " ", "+");
    post.fields = StringReplaceAll(fields, "\r\n\r\n", "\r\n");
    post.whenHandled = whenHandled;
    post.modalLevel = ModalLevelNow();
    post.loopDepth = LoopDepthNow();
    // Every way out counts the post off; an exception (the only early way
    // out) drops it unsent or abandons its transfer.
    struct TLeave {
        TserverDM& module;
        TPendingPost& post;
        ~TLeave()
        {
            if (!post.countedOff)
                --module.activePosts_;
            std::erase(module.waiting_, &post);
            if (module.inFlight_ == &post) {
                module.inFlight_ = nullptr;
                module.transfer_.reset();
            }
        }
    } leave{*this, post};
    ++activePosts_;
    // Asked for while another transfer runs (from a message handled during
    // its wait): it waits its turn. Otherwise (also from a reply's handler)
    // it goes at once, as a synchronous post always has.
    if (inFlight_ != nullptr)
        waiting_.push_back(&post);
    else
        StartTransfer(post);
    // Whoever waits, drives: the top-most waiting post takes every answered
    // transfer, dispatches its reply and starts the next in line, so the
    // posts further down find theirs handled when they get control back.
    while (!post.handled) {
        if (inFlight_ != nullptr) {
            if (!transfer_->Ended() && WaitForTransfer(post))
                continue;
            HandleTransferred();
        } else if (!waiting_.empty()) {
            StartTransfer(*waiting_.front());
        } else {
            break;
        }
    }
    if (post.error)
        std::rethrow_exception(post.error);
    return post.delivered;
}

void TserverDM::StartTransfer(TPendingPost& post)
{
    std::erase(waiting_, &post);
    // A transfer that cannot start (the library's message, raised; no
    // memory) fails its post with that error: nothing is left in flight.
    std::unique_ptr<THttpTransfer> transfer;
    try {
        if (!CurlLibraryLoaded())
            static_cast<void>(LoadCurlLibrary());
        transfer = std::make_unique<THttpTransfer>(post.url, post.fields, 80);
        // Without a loop to keep (no host, or one that has none) the exchange
        // simply runs here.
        if (Host != nullptr)
            transfer->Start(&TApplication::WakeMessageWait);
    } catch (...) {
        post.handled = true;
        post.error = std::current_exception();
        FinishPost(post);
        return;
    }
    inFlight_ = &post;
    transfer_ = std::move(transfer);
}

void TserverDM::HandleTransferred()
{
    TPendingPost& done = *std::exchange(inFlight_, nullptr);
    const std::unique_ptr<THttpTransfer> transfer = std::move(transfer_);
    done.handled = true;
    const AnsiString reply = transfer->Reply();
    done.delivered = !transfer->Failed();
    // What the status shows is told before the reply's own records run.
    // What the dispatch raises belongs to the post's caller, which gets it
    // when it resumes (this may be another post's wait, or a loop opened
    // during its own).
    try {
        NoteLink(done.delivered);
        DispatchReply(reply);
    } catch (...) {
        done.error = std::current_exception();
    }
    FinishPost(done);
}

void TserverDM::FinishPost(TPendingPost& done)
{
    // A post whose wait a loop opened since keeps from coming back (a modal
    // run, or any loop inside a message its wait dispatched) is under way no
    // longer: the posts asked for in that loop go as they would with no post
    // under way (the outermost lets input in).
    const bool buried = ModalLevelNow() > done.modalLevel || LoopDepthNow() > done.loopDepth + 1;
    if (buried && !done.countedOff) {
        done.countedOff = true;
        --activePosts_;
    }
    // What it raises belongs to the post's caller too (the dispatch's error
    // first), wherever it runs.
    try {
        if (done.whenHandled)
            done.whenHandled();
    } catch (...) {
        if (!done.error)
            done.error = std::current_exception();
    }
}

void TserverDM::HandleAnsweredTransfers()
{
    // What the waits under the loop would do when they come back: the
    // answered transfer dispatched, the next post in line started, until a
    // transfer is under way or none is left.
    for (;;) {
        if (inFlight_ != nullptr) {
            if (!transfer_->Ended())
                return;
            HandleTransferred();
        } else if (!waiting_.empty()) {
            StartTransfer(*waiting_.front());
        } else {
            return;
        }
    }
}

void TserverDM::NoteLink(bool up)
{
    if (linkLost_ == !up)
        return;
    linkLost_ = !up;
    LogEvent(up ? kEventInformation : kEventWarning, "TserverDM::PostCommand", "0",
             up ? "Command server answers again." : "Command server cannot be reached.", 0);
    if (Host != nullptr)
        Host->CommandLinkChanged(up);
}

bool TserverDM::WaitForTransfer(const TPendingPost& mine)
{
    THttpTransfer* transfer = transfer_.get();
    // Only the outermost post lets input in; a post asked for while it waits
    // (or from a reply's handler) leaves further input queued until it has
    // gone, so a second click on Send finds the line sent and the box empty.
    const bool input = activePosts_ == 1;
    // A loop run from a message handled here (a modal window, a message
    // box, a menu) keeps this wait from coming back while it runs: it
    // handles what is answered meanwhile, in order, so the program goes on
    // refreshing behind it.
    if (Host != nullptr &&
        Host->ProcessMessagesUntil(
            [this, transfer, &mine] { return mine.handled || transfer_.get() != transfer || transfer->Ended(); }, input,
            [this] { HandleAnsweredTransfers(); }))
        return true;
    // No loop to run (none, or the program is ending): the transfer is
    // waited for where it stands, within its limits.
    return false;
}

void TserverDM::DispatchReply(const AnsiString& reply)
{
    if (ReplyHook)
        ReplyHook(reply);
    SplitCommandRecords(reply, [this](std::string_view record) {
        AnsiString command;
        AnsiString value;
        if (ParseCommandRecord(AnsiString(record), command, value) == 0)
            DispatchCommand(command, value);
    });
}

void TserverDM::RunHandler(const std::map<AnsiString, TCommandHandler>& handlers, const AnsiString& name,
                           const AnsiString& command, const AnsiString& value)
{
    const auto found = handlers.find(name);
    if (found != handlers.end() && found->second)
        found->second(command, value);
}

void TserverDM::DispatchCommand(const AnsiString& command, const AnsiString& value)
{
    std::string_view match;
    for (std::string_view name : kReplyOrder) {
        if (command == name) {
            match = name;
            break;
        }
    }
    if (match.empty()) {
        ShowMessage("WARNING: Unknwon command received [" + command + "]");
        return;
    }
    if (match == "ERROR") {
        AnsiString message;
        if (GetParameter(value, "message", message) != 0)
            ShowMessage("message not provided: " + value);
        else
            ShowMessage(message);
    } else if (match == "REFRESH") {
        CommandRefresh(command, value);
    } else if (match == "REFRESH-ACK") {
        CommandRefreshAck(command, value);
    } else if (match != "TEST" && match != "RANDOM-VALUE") {
        RunHandler(ReplyHandlers, command, command, value);
    }
}

void TserverDM::CommandRefresh(const AnsiString& command, const AnsiString& value)
{
    AnsiString text;
    if (GetParameter(value, "result", text) != 0) {
        ShowMessage("REFRESH: result not provided: " + value);
        return;
    }
    if (Host == nullptr || !Host->LoggedIn())
        return;
    AnsiString id;
    if (GetParameter(value, "command_id", id) != 0) {
        ShowMessage("ERROR Did not receive command ID");
        return;
    }
    // A non-numeric id raises, as any failed conversion of a reply field does.
    const std::int32_t number = StrToInt(id);
    if (number <= LastNoticeId)
        return;
    LastNoticeId = number;
    PostCommand(Endpoint, CFormat("command=refresh-ack&username=%s&session_id=%s&command_id=%s", Host->UserName(),
                                  Host->SessionId(), id));
    // Notices that arrive while the main window initialises are acknowledged
    // and dropped: the initialisation downloads what they would change.
    if (Host->Initialising())
        return;
    AnsiString notice;
    if (GetParameter(value, "command", notice) != 0) {
        ShowMessage("command not provided: " + value);
        return;
    }
    AnsiString parameters;
    if (GetParameter(value, "parameters", parameters) != 0) {
        ShowMessage("parameters not provided: " + value);
        return;
    }
    for (std::string_view name : kNoticeOrder) {
        if (notice != name)
            continue;
        // The settings notice carries its fields at the top of the REFRESH value.
        if (name == "REFRESH-SYSTEM-SETTINGS")
            RunHandler(NoticeHandlers, notice, command, value);
        else
            RunHandler(NoticeHandlers, notice, notice, parameters);
        break;
    }
    Host->ProcessMessages();
}

void TserverDM::CommandRefreshAck(const AnsiString&, const AnsiString& value)
{
    AnsiString result;
    if (GetParameter(value, "result", result) != 0)
        ShowMessage("REFRESH: result not provided: " + value);
}
