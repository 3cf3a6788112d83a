// The local database component and its session.
#include "data/local/Database.h"

#include "data/local/SQLiteAccess.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

namespace {

// A function-local static, built on the first call; the Session pointer is taken from it.
TSession& DefaultSession()
{
    static TSession session;
    return session;
}

}  // namespace

TSession* const Session = &DefaultSession();

// --- TDatabase ------------------------------------------------------------------------------
TDatabase::TDatabase(TComponent* owner) : TCustomDAConnection(owner), params_(new TStringList)
{
    // The store needs no login, so the prompt is turned off from the start.
    SetLoginPrompt(false);
}

TDatabase::~TDatabase()
{
    // The database leaves the session first, so FindDatabase can no longer hand out a database
    // being destroyed. Only then are the connection closed and the driver and parameters freed.
    Session->RemoveDatabase(this);
    Disconnect();
    FreeIConnection();
    delete params_;
}

void TDatabase::SetDatabaseName(const AnsiString& value)
{
    if (value == databaseName_)
        return;
    // The old name is unlisted before the rename, so the session never finds the database under a
    // stale name. An empty name leaves it unlisted, and AddDatabase skips duplicates.
    Session->RemoveDatabase(this);
    databaseName_ = value;
    if (!value.empty())
        Session->AddDatabase(this);
}

AnsiString TDatabase::FileName() const
{
    // The first line whose key is "path" wins. The key is trimmed and compared ignoring case. "
    // Path = data " gives "data", a path delimiter and kLocalStoreFile.
    for (int i = 0; i < params_->Count(); ++i) {
        const AnsiString& line = params_->Strings(i);
        const std::size_t equals = line.find('=');
        if (equals != AnsiString::npos && SameText(Trim(line.substr(0, equals)), "path")) {
            const AnsiString folder = Trim(line.substr(equals + 1));
            // A "path=" line with an empty value answers "" and ends the search, so later path
            // lines are never read.
            return folder.empty() ? AnsiString() : IncludeTrailingPathDelimiter(folder) + kLocalStoreFile;
        }
    }
    return AnsiString();
}

TSQLiteConnection* TDatabase::SQLiteConnection() const
{
    // Answers nullptr when there is no driver connection or it is of another type.
    return dynamic_cast<TSQLiteConnection*>(IConnection());
}

TCRCommand* TDatabase::CreateICommand()
{
    return new TSQLiteCommand;
}

TCRRecordSet* TDatabase::CreateIRecordSet()
{
    return new TSQLiteRecordSet;
}

void TDatabase::CreateIConnection()
{
    // The driver connection is made once and reused on every later connect.
    if (IConnection() == nullptr)
        SetIConnection(new TSQLiteConnection);
}

void TDatabase::DoConnect()
{
    // The file is worked out again on each connect, so parameter changes take effect at the next
    // connect.
    const AnsiString file = FileName();
    // Without a usable path the connect fails before any driver connection is made.
    if (file.empty())
        throw ESQLiteError(14, "The database " + databaseName_ + " has no path");
    SetServer(file);
    CreateIConnection();
    if (TSQLiteConnection* connection = SQLiteConnection())
        connection->SetMemoryCopy(memoryCopy_);
    TCustomDAConnection::DoConnect();
}

Variant TDatabase::ExecSQL(const AnsiString& text, const std::vector<Variant>& params)
{
    // Connect is called on every call, so ExecSQL works whether or not the database was open. The
    // command is local and is finished at the end of the call.
    Connect();
    TSQLiteCommand command;
    command.SetConnection(IConnection());
    command.SetSQL(text);
    for (const Variant& value : params)
        command.AddParam()->SetValue(value);
    command.Execute(1);
    // The driver reports 0 rows for statements that return columns.
    return Variant(command.RowsAffected);
}

AnsiString SetAsideStoreFile(const AnsiString& fileName)
{
    // "store/local_db.sqlite" becomes "store/local_db-damaged-<date>.sqlite", then takes "-2",
    // "-3" and so on while those names are taken.
    const AnsiString stem = ChangeFileExt(fileName, "") + "-damaged-" + FormatDateTime("yyyy-mm-dd", Now());
    const AnsiString extension = ExtractFileExt(fileName);
    AnsiString target = stem + extension;
    // A name counts as taken when either the file or a journal of that name exists. This keeps an
    // earlier set-aside and its journal from being overwritten.
    for (int n = 2; FileExists(target) || FileExists(target + "-journal"); ++n)
        target = stem + "-" + IntToStr(n) + extension;
    // When the main file cannot be renamed, the journals are left where they are and "" is
    // returned.
    if (!RenameFile(fileName, target))
        return AnsiString();
    // A journal left beside the file belongs to it: it would otherwise be
    // played back into the new store.
    for (const char* journal : {"-journal", "-wal", "-shm"})
        if (FileExists(fileName + journal))
            RenameFile(fileName + journal, target + journal);
    return AnsiString(NativePath(target));
}

// --- TSession -------------------------------------------------------------------------------
TDatabase* TSession::FindDatabase(std::string_view name) const
{
    // A linear search ignoring case; when two databases share a name, the one added first wins.
    for (TDatabase* database : databases_)
        if (SameText(database->DatabaseName(), name))
            return database;
    return nullptr;
}

void TSession::AddDatabase(TDatabase* database)
{
    // Adding a database that is already listed does nothing.
    if (std::find(databases_.begin(), databases_.end(), database) == databases_.end())
        databases_.push_back(database);
}

void TSession::RemoveDatabase(TDatabase* database)
{
    // Removes the database if it is listed; a database not in the list is ignored.
    std::erase(databases_, database);
}
