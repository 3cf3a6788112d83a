// The whole program in-process for one test: a program folder of its own
// (with blanks in its path, the theme file, the sounds and the resources), a headless
// display on a manual clock, the thirty windows and data modules created by
// the start-up, the server data module pointed at a private command-server
// double and its databases, and recording dialogs, sounds and launches.
//
// Modal windows run against a script: `OnModal` maps a window to what the
// "user" does there; a window without an entry is closed by the default
// result (Cancel).
#pragma once

#include "app/Deployment.h"
#include "app/MainFormSrc.h"
#include "app/Startup.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/services/Shell.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "tests/support/CommandDouble.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A program folder of that name under the temporary folder, with the theme
// file, the sounds and the resources, made the program folder. A folder of the
// same name left by an earlier run that was killed (process numbers come round
// again) is cleared first, so the run starts from nothing of it. (In
// ProgramFixture.cpp: the one file of the program's tests that names the
// checkout's paths, which differ from clone to clone.)
std::filesystem::path MakeProgramFolder(const std::string& name);

// The server data module's command endpoint and both connections on the
// double and its private databases.
inline void PointServerModuleAt(TPrivateCommandServer& server, const TestServer& db)
{
    serverDM->Endpoint = server->HostText() + kCommandPath;
    for (TMyConnection* connection : {serverDM->MyConnection, serverDM->patchConnection}) {
        connection->SetServer(db.host);
        connection->SetPort(db.port);
        connection->SetUsername(db.user);
        connection->SetPassword(db.password);
    }
    serverDM->MyConnection->SetDatabase(server.SignalDb());
    serverDM->patchConnection->SetDatabase(server.PatchDb());
}

// The statements the server data module's connection sends from now on, as
// the server's general query log received them (the log is switched on for
// the server and left on: another test switching it off meanwhile would cut
// the record short). Every link the connection makes meanwhile is followed:
// its connect hook notes each link's id.
class TServerStatementLog {
public:
    TServerStatementLog() : previous_(serverDM->MyConnection->AfterConnect)
    {
        TMyConnection* connection = serverDM->MyConnection;
        hook_ = TNotifyEvent::FromFunction([previous = previous_, threads = threads_, connection](TObject* sender) {
            if (previous.Assigned())
                previous(sender);
            Note(*threads, std::to_string(connection->GetThreadId()));
        });
        connection->AfterConnect = hook_;
        connection->ExecSQL("SET GLOBAL log_output = 'TABLE'", {});
        connection->ExecSQL("SET GLOBAL general_log = 'ON'", {});
        Note(*threads_, Thread());
        start_ = Read("select date_format(now(6), '%Y-%m-%d %H:%i:%s.%f') as t")[0];
    }
    ~TServerStatementLog()
    {
        if (serverDM != nullptr && serverDM->MyConnection->AfterConnect == hook_)
            serverDM->MyConnection->AfterConnect = previous_;
    }
    TServerStatementLog(const TServerStatementLog&) = delete;
    TServerStatementLog& operator=(const TServerStatementLog&) = delete;

    // Those statements holding `part`, in the order the server took them.
    std::vector<std::string> Statements(const std::string& part)
    {
        // The read itself may make the link again: its id is noted first.
        Note(*threads_, Thread());
        std::string ids;
        for (const std::string& id : *threads_)
            ids += (ids.empty() ? "" : ",") + id;
        return Read(CFormat("select argument as t from mysql.general_log where thread_id in (%s) and "
                            "command_type='Query' and event_time >= '%s' and locate('%s', argument) > 0 and "
                            "argument not like '%%general_log%%' order by event_time",
                            ids, start_, part));
    }

private:
    static std::string Thread() { return Read("select connection_id() as t")[0]; }

    static void Note(std::vector<std::string>& threads, const std::string& id)
    {
        if (std::find(threads.begin(), threads.end(), id) == threads.end())
            threads.push_back(id);
    }

    static std::vector<std::string> Read(const AnsiString& sql)
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->MyConnection);
        query.SQL()->SetText(sql);
        query.Open();
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next())
            rows.push_back(query.FieldByName("t")->AsString());
        return rows;
    }

    // The ids of the links followed, shared with the connect hook.
    std::shared_ptr<std::vector<std::string>> threads_ = std::make_shared<std::vector<std::string>>();
    TNotifyEvent previous_;
    TNotifyEvent hook_;
    std::string start_;
};

class TProgramTest : public TCommandDoubleTest {
protected:
    TProgramTest() : TCommandDoubleTest(false) {}

    void SetUp() override
    {
        static int counter = 0;
        folder = MakeProgramFolder("mg program " + std::to_string(getpid()) + " " + std::to_string(counter++));
        TCommandDoubleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto player = std::make_unique<TRecordingSoundPlayer>();
        sounds = player.get();
        SetSoundPlayer(std::move(player));
        auto launcher = std::make_unique<TRecordingProcessLauncher>();
        launches = launcher.get();
        SetProcessLauncher(std::move(launcher));
        previousSink_ = SetEventLogSink(nullptr);
        SetDisplay(std::make_unique<THeadlessDisplay>());
        StartProgram();
        started_ = true;
        SetModalScript([this](TCustomForm& form) {
            const auto found = OnModal.find(&form);
            if (found != OnModal.end() && found->second)
                found->second();
        });
    }

    void TearDown() override
    {
        if (started_) {
            ClearModalScript();
            StopProgram();
        }
        SetEventLogSink(std::move(previousSink_));
        SetProcessLauncher(nullptr);
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        SetProgramFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        TCommandDoubleTest::TearDown();
    }

    // The start-up's thirty objects, with the server data module on the
    // double and its databases.
    void Create()
    {
        CreateApplicationObjects();
        PointServerModuleAt(Double(), Db());
    }

    // The whole program as its main runs it (RunMarrowgate: start, create,
    // run the loop, end, stop) in place of the fixture's start, its server
    // data module on the double as soon as it exists and `script` playing
    // its modal windows (the globals name the run's own windows). Answers the
    // exit code. The fixture's start is made again after it, for the test's
    // end; the objects are not created again.
    int RunWholeProgram(TModalScript script)
    {
        ClearModalScript();
        StopProgram();
        SetCreationObserver([this](const char* className) {
            if (std::string_view(className) == "TNewUserForm")
                PointServerModuleAt(Double(), Db());
        });
        SetModalScript(std::move(script));
        SetDisplay(std::make_unique<THeadlessDisplay>());
        const int status = RunMarrowgate();
        SetCreationObserver(nullptr);
        ClearModalScript();
        SetDisplay(std::make_unique<THeadlessDisplay>());
        StartProgram();
        return status;
    }

    // The disclaimer accepted before, so the login window comes straight up.
    void AcceptDisclaimerBefore() { localDM->SetLocalResource("disclaimer", "1"); }

    // Runs one statement on the patch database.
    void PatchSql(const AnsiString& sql)
    {
        TMyQuery query(nullptr);
        query.SetConnection(serverDM->patchConnection);
        query.SQL()->SetText(sql);
        query.Execute();
    }

    // The request bodies the double saw, in order.
    std::vector<std::string> Bodies()
    {
        std::vector<std::string> bodies;
        for (const TDoubleRequest& request : Server().RequestLog())
            bodies.push_back(request.body);
        return bodies;
    }

    // The request bodies from the `first`-th on.
    std::vector<std::string> BodiesSince(std::size_t first)
    {
        std::vector<std::string> bodies = Bodies();
        bodies.erase(bodies.begin(), bodies.begin() + static_cast<std::ptrdiff_t>(std::min(first, bodies.size())));
        return bodies;
    }

    // One statement on the signal database, through the program's own link.
    static void Sql(const AnsiString& sql) { serverDM->MyConnection->ExecSQL(sql, {}); }

    // `other` made a link of its own to the signal database, as another
    // administrator's client makes one.
    void OtherClient(TMyConnection& other)
    {
        other.SetServer(Db().host);
        other.SetPort(Db().port);
        other.SetUsername(Db().user);
        other.SetPassword(Db().password);
        other.SetDatabase(Double().SignalDb());
        other.SetLoginPrompt(false);
    }

    // One statement on the signal database through a link of its own, as
    // another administrator's client would send it.
    void OtherClientSql(const AnsiString& sql)
    {
        TMyConnection other(nullptr);
        OtherClient(other);
        other.ExecSQL(sql, {});
    }

    // The rows of a server statement read on a link of its own (ServerRows),
    // whatever the program's links are going through.
    std::vector<std::string> OtherClientRows(const AnsiString& sql, std::initializer_list<const char*> fields)
    {
        TMyConnection other(nullptr);
        OtherClient(other);
        return ServerRows(&other, sql, fields);
    }

    // While it lives, the server data module's two connections reach no
    // database, as when the server is halted: both closed and pointed at a
    // loopback port where nothing listens. Its end points them back.
    class TDatabaseGone {
    public:
        TDatabaseGone()
        {
            for (TMyConnection* connection : {serverDM->MyConnection, serverDM->patchConnection}) {
                ports_.push_back(connection->Port());
                connection->Disconnect();
                connection->SetPort(DeadPort());
            }
        }
        ~TDatabaseGone()
        {
            serverDM->MyConnection->SetPort(ports_[0]);
            serverDM->patchConnection->SetPort(ports_[1]);
        }
        TDatabaseGone(const TDatabaseGone&) = delete;
        TDatabaseGone& operator=(const TDatabaseGone&) = delete;

    private:
        std::vector<int> ports_;
    };

    // One statement on the local store.
    static void LocalSql(const AnsiString& sql)
    {
        localDM->miscQuery->Close();
        localDM->miscQuery->SQL()->SetText(sql);
        localDM->miscQuery->ExecSQL();
    }

    // The manual clock at this local time.
    void SetLocalNow(TDateTime local) { clock.SetUnixMillis(std::int64_t{DateTimeToUnixTime(local)} * 1000); }

    // One row of the local strategy_tbl.
    static void LocalStrategy(int id, const AnsiString& name, int status, int beta)
    {
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText("insert into strategy_tbl (strategy_id, name, status, type, beta_flag) values (:id, "
                              ":name, :status, 1, :beta)");
        query->ParamByName("id")->SetAsInteger(id);
        query->ParamByName("name")->SetAsString(name);
        query->ParamByName("status")->SetAsInteger(status);
        query->ParamByName("beta")->SetAsInteger(beta);
        query->ExecSQL();
    }

    // The program's session becomes this user's on the double, without the
    // login window's own work (its LOGIN reply is not handled).
    static void LogInOnTheDouble(const AnsiString& user, const AnsiString& session, const AnsiString& password)
    {
        MainForm->username = user;
        MainForm->sessionId = session;
        const auto login = serverDM->ReplyHandlers["LOGIN"];
        serverDM->ReplyHandlers["LOGIN"] = [](const AnsiString&, const AnsiString&) {};
        serverDM->PostCommand(
            serverDM->Endpoint,
            CFormat("command=login&username=%s&session_id=%s&password=%s&reconnect_flag=0", user, session, password));
        serverDM->ReplyHandlers["LOGIN"] = login;
    }

    // The dialogs shown, as "caption|text".
    std::vector<std::string> Dialogs()
    {
        std::vector<std::string> shown;
        for (const TDialogRequest& request : dialogs->Requests())
            shown.push_back(request.caption + "|" + request.text);
        return shown;
    }

    // The texts of the dialogs shown, in order.
    std::vector<std::string> DialogTexts()
    {
        std::vector<std::string> shown;
        for (const TDialogRequest& request : dialogs->Requests())
            shown.push_back(request.text);
        return shown;
    }

    // The rows of a server statement, each the named fields joined by "|".
    static std::vector<std::string> ServerRows(TMyConnection* connection, const AnsiString& sql,
                                               std::initializer_list<const char*> fields)
    {
        TMyQuery query(nullptr);
        query.SetConnection(connection);
        query.SQL()->SetText(sql);
        query.Open();
        std::vector<std::string> rows;
        for (; !query.Eof(); query.Next()) {
            std::string row;
            for (const char* field : fields)
                row += (row.empty() ? "" : "|") + std::string(query.FieldByName(field)->AsString());
            rows.push_back(row);
        }
        return rows;
    }

    // The rows of a local statement on the main window's query, each the
    // named fields joined by "|".
    static std::vector<std::string> LocalRows(const AnsiString& sql, std::initializer_list<const char*> fields)
    {
        TQuery* query = MainForm->miscQuery;
        query->Close();
        query->SQL()->SetText(sql);
        query->Open();
        std::vector<std::string> rows;
        for (; !query->Eof(); query->Next()) {
            std::string row;
            for (const char* field : fields)
                row += (row.empty() ? "" : "|") + std::string(query->FieldByName(field)->AsString());
            rows.push_back(row);
        }
        query->Close();
        return rows;
    }

    std::filesystem::path folder;
    ManualClock clock;
    ScopedClock scopedClock{clock};
    TScopedDialogs dialogs;
    TRecordingSoundPlayer* sounds = nullptr;
    TRecordingProcessLauncher* launches = nullptr;
    std::map<TCustomForm*, std::function<void()>> OnModal;

private:
    bool started_ = false;
    TEventLogSink previousSink_;
};

// The program created, its windows' reply handlers registered, nobody
// logged in yet; `LoginAs` scripts the login window.
class TCreatedProgramTest : public TProgramTest {
protected:
    void SetUp() override
    {
        TProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Create();
        MainForm->RegisterCommandHandlers();
    }

    // The login window's script: the credentials typed and Login clicked.
    void LoginAs(const AnsiString& user, const AnsiString& password)
    {
        OnModal[LoginForm] = [user, password] {
            LoginForm->usernameEdit->SetText(user);
            LoginForm->passwordEdit->SetText(password);
            LoginForm->loginButton->Click();
        };
    }
};
