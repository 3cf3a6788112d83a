// A stand-in for the main window's session state that records what the
// server data module asks of it: "UserType", "ping <text>", "connected",
// "disconnected", "stop message timer".
#pragma once

#include "app/server_DM.h"

#include <string>
#include <vector>

class TRecordingHost : public ICommandHost {
public:
    AnsiString UserName() override { return "alice"; }
    AnsiString SessionId() override { return "1-2-3-4"; }
    bool LoggedIn() override { return true; }
    bool Initialising() override { return false; }
    void ProcessMessages() override {}
    int UserType() override
    {
        calls.emplace_back("UserType");
        return userType;
    }
    void SetPingText(const AnsiString& text) override { calls.push_back("ping " + text); }
    void ServerSocketConnected() override { calls.emplace_back("connected"); }
    void ServerSocketDisconnected() override { calls.emplace_back("disconnected"); }
    void StopMessageTimer() override { calls.emplace_back("stop message timer"); }

    // The number of calls that start with `prefix`.
    [[nodiscard]] std::size_t Count(const std::string& prefix) const
    {
        std::size_t n = 0;
        for (const std::string& call : calls)
            n += call.starts_with(prefix) ? 1 : 0;
        return n;
    }

    int userType = 0;
    std::vector<std::string> calls;
};
