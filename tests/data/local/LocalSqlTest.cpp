// The local dialect rewriter: the statement forms the program issues.
#include "data/local/LocalSql.h"

#include <gtest/gtest.h>

namespace {

TEST(TranslateLocalSql, RewritesTheStatementForms)
{
    // Each case pairs a label with the input text and the exact text expected back.
    struct Case {
        const char* name;
        const char* paradox;
        const char* sqlite;
    };
    // Double-quoted literals become apostrophe literals, with apostrophes inside doubled and
    // doubled quotes undoubled; apostrophe literals, comments and colon parameters stay as they
    // are; an unterminated quote is closed. In CREATE TABLE the quoted name loses its .db suffix,
    // and an AUTOINC column becomes INTEGER PRIMARY KEY AUTOINCREMENT, dropping the separate key
    // clause, which stays for other keys.
    const Case cases[] = {
        {"double-quoted literal", "select * from local_resource_tbl where resource_name=\"disclaimer\"",
         "select * from local_resource_tbl where resource_name='disclaimer'"},
        {"apostrophe inside", "insert into t (a) values (\"it's\")", "insert into t (a) values ('it''s')"},
        {"doubled double quote", "values (\"say \"\"hi\"\"\")", "values ('say \"hi\"')"},
        {"number in quotes", "set datafeed_last_refresh=\"123\" where x=1",
         "set datafeed_last_refresh='123' where x=1"},
        {"apostrophe literal untouched", "where state='LIVE' or state=\"PENDING\"",
         "where state='LIVE' or state='PENDING'"},
        {"quote inside apostrophes", "where a='x\"y'", "where a='x\"y'"},
        {"colons inside literals", "values ( 4, \"TAddTicketForm::AddTicket(608)\", :desc, 0, :date )",
         "values ( 4, 'TAddTicketForm::AddTicket(608)', :desc, 0, :date )"},
        {"comment untouched", "select 1 -- \"x\"\n", "select 1 -- \"x\"\n"},
        {"blank after the dot", "where t. state='COMPLETED'", "where t. state='COMPLETED'"},
        {"unterminated quote", "where a=\"abc", "where a='abc'"},
        {"lot sizes table",
         "CREATE TABLE \"lotsize_tbl.db\" ( lotsize_id             AUTOINC, currency_symbol        CHAR(32), "
         "currency_name          CHAR(128), lotsize                CHAR(32), euro_exchange_rate          CHAR(32), "
         "last_update            INTEGER, PRIMARY KEY (lotsize_id) )",
         "CREATE TABLE lotsize_tbl ( lotsize_id             INTEGER PRIMARY KEY AUTOINCREMENT, currency_symbol        "
         "CHAR(32), currency_name          CHAR(128), lotsize                CHAR(32), euro_exchange_rate          "
         "CHAR(32), last_update            INTEGER )"},
        {"key that is not AUTOINC stays",
         "CREATE TABLE \"strategy_tbl.db\" ( strategy_id INTEGER, name CHAR(128), PRIMARY KEY (strategy_id) )",
         "CREATE TABLE strategy_tbl ( strategy_id INTEGER, name CHAR(128), PRIMARY KEY (strategy_id) )"},
        {"alter table", "alter table ticket_tbl add strategy_name CHAR(128)",
         "alter table ticket_tbl add strategy_name CHAR(128)"},
        {"AUTOINC as text", "select \"AUTOINC\" from t", "select 'AUTOINC' from t"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the case's name.
        SCOPED_TRACE(c.name);
        // The whole text is compared, so spacing must come out exactly as it went in, such as the
        // blank after a dot and the column padding.
        EXPECT_EQ(TranslateLocalSql(c.paradox), c.sqlite);
    }
}

}  // namespace
