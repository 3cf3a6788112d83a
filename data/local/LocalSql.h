// The local store's SQL dialect: statements written for the Paradox store
// rewritten into the SQLite form they mean.
//
// What changes:
//   - a double-quoted text is a string literal: "abc" becomes 'abc' (an
//     apostrophe inside is doubled), so that SQLite never takes it for a
//     column of the same name;
//   - a double-quoted table name with the ".db" suffix is the table itself:
//     "lotsize_tbl.db" becomes lotsize_tbl;
//   - an AUTOINC column becomes INTEGER PRIMARY KEY AUTOINCREMENT, and the
//     table's PRIMARY KEY clause that names it goes, so the key fills itself.
// Everything else stays as written: apostrophe literals and comments are
// copied untouched, and named parameters (":desc", ":date") are SQLite's
// own. Colons inside literals never make parameters, since literals are
// rewritten before any parameter is looked for.
#pragma once

#include "platform/rtl/Strings.h"

#include <string_view>

[[nodiscard]] AnsiString TranslateLocalSql(std::string_view sql);
