// The query component of the local store: a SQL dataset of the dataset
// engine that names its database ("local_db") instead of pointing at it.
//
// The database is looked up in the default session when the query first
// needs it. Every query reads all its rows when it opens, so RecordCount is
// exact. Statements are written in the store's dialect (see LocalSql.h) and
// may carry named parameters (":desc"); ExecSQL runs a statement without
// rows.
//
// Refresh keeps the current row: the same row by its key fields where the
// result has them (see SQLiteAccess.h), else, or when that row is gone, the
// row at the same place (its record number, at most the new count).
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

protected:
    void PlaceRefreshedStore(int recNo) override;

private:
    AnsiString databaseName_;
};
