// The query component of the local store: a SQL dataset of the dataset
// engine that names its database ("local_db") instead of pointing at it.
//
// The database is looked up in the default session when the query first
// needs it. Every query reads all its rows when it opens, so RecordCount is
// exact. Statements are written in the store's dialect (see LocalSql.h) and
// may carry named parameters (":desc"); ExecSQL runs a statement without
// rows.
#pragma once

#include "data/engine/DBAccess.h"

class TQuery : public TCustomDADataSet {
    MG_CLASS(TQuery, TCustomDADataSet)

    explicit TQuery(TComponent* owner);

    [[nodiscard]] const AnsiString& DatabaseName() const { return databaseName_; }
    // A different name closes the query and lets go of the old database.
    void SetDatabaseName(const AnsiString& value);
    // "Database <name> not found" when no database has the name.
    void CheckConnection() override;
    // Runs the statement.
    void ExecSQL();

private:
    AnsiString databaseName_;
};
