// The local store's query component.
#include "data/local/Query.h"

#include "data/local/Database.h"

#include <algorithm>

TQuery::TQuery(TComponent* owner) : TCustomDADataSet(owner)
{
    // Every row is read when the query opens, which keeps RecordCount exact.
    SetFetchAll(true);
}

void TQuery::SetDatabaseName(const AnsiString& value)
{
    if (value == databaseName_)
        return;
    // The query is closed and let go of its database, so the next CheckConnection looks up the new
    // name.
    Close();
    SetConnection(nullptr);
    databaseName_ = value;
}

void TQuery::CheckConnection()
{
    // The name is looked up only while no connection is set, so a connection assigned directly is
    // kept.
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

void TQuery::PlaceRefreshedStore(int recNo)
{
    TData* data = Data();
    const int count = data->GetRecordCount();
    // A record number below 1 or an empty result goes to the first row; otherwise the number is
    // capped, so row 7 of a 5-row result becomes row 5.
    if (recNo < 1 || count < 1)
        InternalFirst();
    else
        data->SetRecordNo(std::min(recNo, count));
}
