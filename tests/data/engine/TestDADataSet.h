// A SQL dataset over the in-memory test driver, as a driver's dataset would
// be: it posts through its own SQLInsert/SQLUpdate/SQLDelete/SQLRefresh
// lists when no update object is set, and inserts conditions into the WHERE
// clause with a small SQL lexer that knows the clause keywords.
#pragma once

#include "data/engine/CRParser.h"
#include "data/engine/DBAccess.h"
#include "platform/rtl/StringList.h"
#include "tests/data/engine/TestDriver.h"

#include <memory>
#include <vector>

// The columns most dataset tests read: a key "id" and a "name".
inline const std::vector<FieldSpec> kPeople = {
    {"id", dcInt32, 4, 0, 0, false, false, false, true},
    {"name", dcString, 21, 20},
};

// A query's result: these columns and rows.
inline TTestResult Rows(const std::vector<std::vector<Variant>>& rows, std::vector<FieldSpec> columns = kPeople)
{
    TTestResult result;
    result.columns = std::move(columns);
    result.rows = rows;
    return result;
}

// A statement's result: the rows it touched.
inline TTestResult Statement(int32_t rows)
{
    TTestResult result;
    result.rowsAffected = rows;
    return result;
}

inline Variant S(const char* text)
{
    return Variant(AnsiString(text));
}

// The keyword codes of the test lexer.
inline constexpr int32_t kSelectCode = 40;
inline constexpr int32_t kWhereCode = 42;

// SELECT, FROM, WHERE, the clause keywords ORDER, GROUP, HAVING and LIMIT,
// and "--" line comments.
class TTestSQLParser : public TParser {
public:
    explicit TTestSQLParser(const AnsiString& text) : TParser(text)
    {
        SetSymbolLexems(&ParserSymbolLexems());
        SetKeywordLexems(&Keywords());
        ClauseLexems = {43, 44, 45, 46};
    }

protected:
    // Names may be quoted in backquotes.
    [[nodiscard]] bool IsIdentQuote(char c) const override { return c == '`'; }
    [[nodiscard]] bool IsInlineComment(int32_t p) const override
    {
        return CharAt(p) == '-' && CharAt(p + 1) == '-' && p + 2 <= textLength_;
    }

private:
    static const TStringList& Keywords()
    {
        static const TStringList* const list = [] {
            auto* l = new TStringList;
            FillLexemList(*l, {{"AND", 29},
                               {"NOT", 30},
                               {"OR", 31},
                               {"SELECT", 40},
                               {"FROM", 41},
                               {"WHERE", 42},
                               {"ORDER", 43},
                               {"GROUP", 44},
                               {"HAVING", 45},
                               {"LIMIT", 46},
                               {"BY", 47}});
            return l;
        }();
        return *list;
    }
};

class TTestDADataSet : public TCustomDADataSet {
public:
    explicit TTestDADataSet(TComponent* owner = nullptr) : TCustomDADataSet(owner) { SetQuoteChars('`', '`'); }

    // Takes the master's current values into the parameters.
    bool MasterParamsChanged() { return SetMasterParams(Params()); }

protected:
    std::unique_ptr<TParser> CreateParser(const AnsiString& text) override
    {
        return std::make_unique<TTestSQLParser>(text);
    }
    AnsiString GetInsertSQL() override
    {
        return UpdateObject() ? TCustomDADataSet::GetInsertSQL() : SQLInsert()->Text();
    }
    AnsiString GetUpdateSQL() override
    {
        return UpdateObject() ? TCustomDADataSet::GetUpdateSQL() : SQLUpdate()->Text();
    }
    AnsiString GetDeleteSQL() override
    {
        return UpdateObject() ? TCustomDADataSet::GetDeleteSQL() : SQLDelete()->Text();
    }
    AnsiString GetRefreshSQL() override
    {
        return UpdateObject() ? TCustomDADataSet::GetRefreshSQL() : SQLRefresh()->Text();
    }
    bool GetCanModify() override { return !ReadOnly() && !UniDirectional(); }
    AnsiString SQLAddWhere(const AnsiString& sql, const AnsiString& condition) override
    {
        return AddWhereCondition(
            sql, condition, [](const AnsiString& text) { return std::make_unique<TTestSQLParser>(text); }, false,
            kWhereCode, kSelectCode);
    }
};
