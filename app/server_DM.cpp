// The server data module's command-server client: posting, dispatch and the
// refresh cycle.
#include "app/server_DM.h"

#include "app/CommandRecord.h"
#include "app/Deployment.h"
#include "app/ParameterList.h"
#include "app/Seams.h"
#include "app/Utils.h"
#include "platform/rtl/Format.h"

#include <array>
#include <string_view>

TserverDM* serverDM = nullptr;

namespace {

// The records that a window handles, in the order the dispatcher compares
// them; TEST, RANDOM-VALUE and SET-USER-PREFERENCES are known and ignored.
constexpr std::array<std::string_view, 19> kReplyOrder = {
    "ERROR",         "LS",          "TEST",           "RANDOM-VALUE",       "LOGIN",
    "CREATE-ACCOUNT", "LIST-USERS-LOGGED-IN", "LIST-ALL-TICKETS", "CHECK-VERSION", "SEND-MESSAGE",
    "REFRESH",       "REFRESH-ACK", "PING",           "GET-STRATEGY-LIST",  "SET-USER-PREFERENCES",
    "GET-USER-PREFERENCES", "BROADCAST-EMAIL", "GET-SYSTEM-SETTINGS", "SET-SYSTEM-SETTINGS"};

constexpr std::array<std::string_view, 6> kNoticeOrder = {"CHAT-MESSAGE", "LOGIN",         "LOGOUT",
                                                          "ADD-TICKET",   "UPDATE-TICKET", "REFRESH-SYSTEM-SETTINGS"};

}  // namespace

TserverDM::TserverDM(TComponent* owner) : TComponent(owner), Endpoint(CommandEndpoint())
{
    serverDM = this;
}

TserverDM::~TserverDM()
{
    if (serverDM == this)
        serverDM = nullptr;
}

int TserverDM::ParseCommandRecord(const AnsiString& record, AnsiString& command, AnsiString& value)
{
    return ::ParseCommandRecord(record, command, value);
}

int TserverDM::SendSocketCommand(const AnsiString&, const AnsiString&)
{
    return -1;
}

void TserverDM::PostCommand(const AnsiString& url, const AnsiString& fields)
{
    const AnsiString reply = HttpPost(StringReplaceAll(url, " ", "+"), StringReplaceAll(fields, "\r\n\r\n", "\r\n"));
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
        ShowMessageText("WARNING: Unknwon command received [" + command + "]");
        return;
    }
    if (match == "ERROR") {
        AnsiString message;
        if (GetParameter(value, "message", message) != 0)
            ShowMessageText("message not provided: " + value);
        else
            ShowMessageText(message);
    } else if (match == "REFRESH") {
        CommandRefresh(command, value);
    } else if (match == "REFRESH-ACK") {
        CommandRefreshAck(command, value);
    } else if (match != "TEST" && match != "RANDOM-VALUE" && match != "SET-USER-PREFERENCES") {
        RunHandler(ReplyHandlers, command, command, value);
    }
}

void TserverDM::CommandRefresh(const AnsiString& command, const AnsiString& value)
{
    AnsiString text;
    if (GetParameter(value, "result", text) != 0) {
        ShowMessageText("REFRESH: result not provided: " + value);
        return;
    }
    if (Host == nullptr || !Host->LoggedIn())
        return;
    AnsiString id;
    if (GetParameter(value, "command_id", id) != 0) {
        ShowMessageText("ERROR Did not receive command ID");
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
        ShowMessageText("command not provided: " + value);
        return;
    }
    AnsiString parameters;
    if (GetParameter(value, "parameters", parameters) != 0) {
        ShowMessageText("parameters not provided: " + value);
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
        ShowMessageText("REFRESH: result not provided: " + value);
}
