// The local store's query component.
#include "data/local/Query.h"

#include "data/local/Database.h"

TQuery::TQuery(TComponent* owner) : TCustomDADataSet(owner)
{
    SetFetchAll(true);
}

void TQuery::SetDatabaseName(const AnsiString& value)
{
    if (value == databaseName_)
        return;
    Close();
    SetConnection(nullptr);
    databaseName_ = value;
}

void TQuery::CheckConnection()
{
    if (Connection() == nullptr && !databaseName_.empty()) {
        TDatabase* database = Session->FindDatabase(databaseName_);
        if (database == nullptr)
            throw EDatabaseError("Database " + databaseName_ + " not found");
        SetConnection(database);
    }
    TCustomDADataSet::CheckConnection();
}

void TQuery::ExecSQL()
{
    Execute();
}
