// Scripted transports under a database connection of the program: each link
// the connection makes is a real link to the server, with what a test
// scripts on top of it: cut after a statement went out (the server ran it,
// its reply is lost), found ended by the server before the next statement
// goes out, a statement answered with a refusal instead of reaching the
// server, or no new link to be made.
//
// Its source is built without the program fixture's precompiled header:
// the client API it derives from and the window system's display both name
// INFINITE.
#pragma once

#include "platform/rtl/Strings.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TMyConnection;
class TMySQLAPIDirect;

class TScriptedDatabaseLinks {
public:
    // While it lives, every link the program makes with its in-process
    // client is one of these, to the server at `host`:`port`; `connection`
    // is closed first, so that its next link is one of these, and again at
    // the end, when the program's own links come back (a connection other
    // than `connection` must not keep a link made meanwhile).
    TScriptedDatabaseLinks(TMyConnection* connection, const AnsiString& host, int port);
    ~TScriptedDatabaseLinks();
    TScriptedDatabaseLinks(const TScriptedDatabaseLinks&) = delete;
    TScriptedDatabaseLinks& operator=(const TScriptedDatabaseLinks&) = delete;

    // A statement holding this text goes to the server, which runs it; its
    // reply arrives, and the link dies before the client reads it. From
    // then on the server is down (serverDown).
    std::string cutAfter;
    // A statement holding this text never reaches the server, which
    // answers it with the error `refusalCode` and `refusal`.
    std::string refuse;
    int refusalCode = 0;
    std::string refusal;
    // No new link can be made: a connect is refused.
    bool serverDown = false;
    // Every statement that reached the server, in order.
    std::vector<std::string> reached;

    // Every open link is ended by the server, as a restart ends them: the
    // next statement on it finds it so.
    void EndLinks();
    // The statements that reached the server holding `text`.
    [[nodiscard]] int Reached(std::string_view text) const;

    class TApi;
    class TLink;

private:
    std::unique_ptr<TApi> api_;
    TMyConnection* connection_;
    TMySQLAPIDirect* previous_ = nullptr;
};
