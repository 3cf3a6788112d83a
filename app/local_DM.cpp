// The local data module: store, settings, members query and event log writer.
#include "app/local_DM.h"

#include "app/Utils.h"
#include "data/local/Database.h"
#include "data/local/Query.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

TlocalDM* localDM = nullptr;

namespace {

// The tables that come with the installation, at their first columns; the
// schema check adds the rest. Kept only when the store is new.
const char* const kInstalledTables[] = {
    "CREATE TABLE ticket_tbl (ticket_id INTEGER, currency_pair CHAR(64), state CHAR(32), trade_type CHAR(32), "
    "entry_price CHAR(32), target_price1 CHAR(32), target_price2 CHAR(32), target_price3 CHAR(32), "
    "stop_loss_price CHAR(32), expiry_date INTEGER, creation_date INTEGER, last_updated INTEGER, "
    "entry_date INTEGER, exit_date INTEGER, exit_price CHAR(32), beta_flag INTEGER)",
    // Not unique: a ticket is replaced by deleting and inserting it.
    "CREATE INDEX ticket_tbl_ticket_id ON ticket_tbl(ticket_id)",
    // Several rows may share a name (a write under a name whose value reads
    // "NULL" inserts another).
    "CREATE TABLE local_resource_tbl (resource_name CHAR(255), resource_value TEXT, user_id INTEGER)",
    "CREATE TABLE user_tbl (username CHAR(64), name CHAR(255), type CHAR(16), user_id INTEGER)",
};

}  // namespace

TlocalDM::TlocalDM(TComponent* owner) : TDataModule(owner)
{
    Database = New<TDatabase>(this);
    Database->SetName("Database");
    Database->SetDatabaseName("local_db");
    Database->SetDriverName("STANDARD");
    Database->SetSessionName("Default");
    Database->AfterConnect = TNotifyEvent::Bind<&TlocalDM::DatabaseAfterConnect>(this);
    miscQuery = New<TQuery>(this);
    miscQuery->SetName("miscQuery");
    miscQuery->SetDatabaseName("local_db");
    usersQuery = New<TQuery>(this);
    usersQuery->SetName("usersQuery");
    usersQuery->SetDatabaseName("local_db");
    usersQuery->SQL()->SetText("select * from user_tbl");
    localDM = this;

    Database->Close();
    Session->NetFileDir = ProgramFolder();
    Session->PrivateDir = ProgramFolder();
    Database->Params()->Clear();
    Database->Params()->Add("DEFAULT DRIVER=PARADOX");
    Database->Params()->Add("ENABLE BCD=FALSE");
    Database->Params()->Add("LOCAL SHARE=FALSE");
    Database->Params()->Add("path=" + ProgramFolder() + "Database\\");
    SetEventLogSink([this](int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose) {
        WriteLogEvent(type, location, description, verbose);
    });
    Database->Open();
}

TlocalDM::~TlocalDM()
{
    SetEventLogSink(nullptr);
    if (localDM == this)
        localDM = nullptr;
}

void TlocalDM::DatabaseAfterConnect(TObject*)
{
    // A new store gets the installed tables first.
    miscQuery->Close();
    miscQuery->SQL()->SetText("select count(*) as n from sqlite_master where name='local_resource_tbl'");
    miscQuery->Open();
    const bool fresh = miscQuery->FieldByName("n")->AsInteger() == 0;
    miscQuery->Close();
    if (fresh) {
        for (const char* statement : kInstalledTables) {
            miscQuery->SQL()->SetText(statement);
            miscQuery->ExecSQL();
        }
    }
    if (RestructureDatabaseCheck)
        RestructureDatabaseCheck();
}

AnsiString TlocalDM::GetLocalResource(const AnsiString& name)
{
    if (!Database->Connected())
        return "NULL";
    miscQuery->Close();
    miscQuery->SQL()->SetText("select * from local_resource_tbl where resource_name=:name order by rowid");
    miscQuery->ParamByName("name")->SetAsString(name);
    miscQuery->Open();
    if (miscQuery->RecordCount() == 0)
        return "NULL";
    return miscQuery->FieldByName("resource_value")->AsString();
}

bool TlocalDM::SetLocalResource(const AnsiString& name, const AnsiString& value)
{
    if (!Database->Connected())
        return false;
    const AnsiString current = GetLocalResource(name);
    miscQuery->Close();
    if (current == "NULL")
        miscQuery->SQL()->SetText(
            "insert into local_resource_tbl (resource_name, resource_value, user_id) values (:name, :value, -1)");
    else
        miscQuery->SQL()->SetText("update local_resource_tbl set resource_value=:value where resource_name=:name");
    miscQuery->ParamByName("name")->SetAsString(name);
    miscQuery->ParamByName("value")->SetAsString(value);
    miscQuery->ExecSQL();
    return true;
}

void TlocalDM::RefreshUsers()
{
    usersQuery->Close();
    usersQuery->SQL()->SetText("select * from user_tbl");
    usersQuery->Open();
}

void TlocalDM::WriteLogEvent(int type, const AnsiString& location, const AnsiString& description, std::uint8_t verbose)
{
    miscQuery->Close();
    miscQuery->SQL()->SetText(CFormat("insert into log_tbl (event_type, location, description, verbose, "
                                      "creation_date) values ( %d, \"%s\", :desc, %d, :date )",
                                      type, location, static_cast<int>(verbose)));
    miscQuery->ParamByName("date")->SetAsDateTime(Now());
    miscQuery->ParamByName("desc")->SetAsMemo(description);
    miscQuery->ExecSQL();
    if (MainLogQuery != nullptr && MainLogQuery->Active())
        MainLogQuery->Refresh();
}
