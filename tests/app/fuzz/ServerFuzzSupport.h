// The server data module as the fuzz targets of its reply paths see it: a
// host that is logged in, handlers for every reply and notice that read
// every field of what they are given, messages and events dropped, and an
// acknowledgement address that fails at once without a network.
#pragma once

#include "app/CommandRecord.h"
#include "app/ParameterList.h"
#include "app/Utils.h"
#include "app/server_DM.h"
#include "platform/rtl/Exception.h"
#include "tests/app/MessageRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

class TFuzzHost : public ICommandHost {
public:
    AnsiString UserName() override { return "alice"; }
    AnsiString SessionId() override { return "1-2-3-4"; }
    bool LoggedIn() override { return true; }
    bool Initialising() override { return initialising; }
    void ProcessMessages() override {}

    bool initialising = false;
};

// Reads every field of a handler's value, as the handlers do.
inline void ReadEveryField(const AnsiString&, const AnsiString& value)
{
    AnsiString name;
    AnsiString field;
    for (int index = 0; GetParameterAt(value, index, name, field) == 0 && index < 64; ++index)
        (void)GetParameter(value, name, field);
}

inline TserverDM& FuzzModule(TFuzzHost& host)
{
    static const TMessageRecorder quiet(nullptr);
    static const bool silent = [] {
        (void)SetEventLogSink([](int, const AnsiString&, const AnsiString&, std::uint8_t) {});
        return true;
    }();
    (void)silent;
    static TserverDM* module = [] {
        auto* made = new TserverDM(nullptr);
        for (const char* name : {"LS", "LOGIN", "CREATE-ACCOUNT", "LIST-USERS-LOGGED-IN", "LIST-ALL-TICKETS",
                                 "CHECK-VERSION", "SEND-MESSAGE", "PING", "GET-STRATEGY-LIST", "GET-USER-PREFERENCES",
                                 "BROADCAST-EMAIL", "GET-SYSTEM-SETTINGS", "SET-SYSTEM-SETTINGS"})
            made->ReplyHandlers[name] = &ReadEveryField;
        for (const char* name :
             {"CHAT-MESSAGE", "LOGIN", "LOGOUT", "ADD-TICKET", "UPDATE-TICKET", "REFRESH-SYSTEM-SETTINGS"})
            made->NoticeHandlers[name] = &ReadEveryField;
        // No scheme and no host: every acknowledgement fails before it
        // reaches a network.
        made->Endpoint = "";
        return made;
    }();
    module->Host = &host;
    module->LastNoticeId = -1;
    return *module;
}

// Dispatches one record; a field that is no number (a command_id, say)
// raises EConvertError, as every failed conversion of a reply field does.
// Anything else is a fault.
inline void DispatchExpectingOnlyConversionErrors(TserverDM& module, const AnsiString& command, const AnsiString& value)
{
    try {
        module.DispatchCommand(command, value);
    } catch (const EConvertError&) {
        // Refused input is an expected answer here; only a crash is a finding.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    }
}
