// Rewriting the local store's Paradox SQL into SQLite's dialect.
#include "data/local/LocalSql.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

bool IsWordChar(char c)
{
    // The unsigned char cast keeps bytes above 127 from reaching isalnum as negative values.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool EndsWithDb(std::string_view text)
{
    // Needs at least one character before the suffix. Only ".db" or ".DB" match, not a mixed form
    // such as ".Db".
    return text.size() > 3 && (text.substr(text.size() - 3) == ".db" || text.substr(text.size() - 3) == ".DB");
}

// Pass 1: literals and quoted table names; comments and apostrophe literals
// are copied as they stand. An unterminated quote runs to the end.
AnsiString RewriteQuotes(std::string_view sql)
{
    AnsiString out;
    out.reserve(sql.size() + 16);
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        // An apostrophe literal is copied as a whole, so any double quotes or "--" inside it are
        // left untouched.
        if (c == '\'') {
            const std::size_t start = i++;
            while (i < sql.size()) {
                // A doubled apostrophe is skipped as a pair, so 'it''s' is read as one literal.
                if (sql[i] == '\'' && i + 1 < sql.size() && sql[i + 1] == '\'') {
                    i += 2;
                } else if (sql[i] == '\'') {
                    ++i;
                    break;
                } else {
                    ++i;
                }
            }
            out.append(sql.substr(start, i - start));
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // A line comment is copied up to, but not including, its newline. The newline itself
            // is then copied as an ordinary character.
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            out.append(sql.substr(i, stop - i));
            i = stop;
        } else if (c == '"') {
            // The text up to the closing quote; a doubled quote stands for one.
            std::string text;
            // Skips the opening double quote; the quotes themselves never reach the output.
            ++i;
            while (i < sql.size()) {
                if (sql[i] == '"' && i + 1 < sql.size() && sql[i + 1] == '"') {
                    text += '"';
                    i += 2;
                } else if (sql[i] == '"') {
                    ++i;
                    break;
                } else {
                    text += sql[i++];
                }
            }
            // Only a name made entirely of word characters before ".db" is unwrapped.
            // "lotsize_tbl.db" becomes lotsize_tbl, but "a.b.db" or "my tbl.db" becomes a literal.
            if (EndsWithDb(text) && std::all_of(text.begin(), text.end() - 3, IsWordChar)) {
                out.append(text, 0, text.size() - 3);
            } else {
                // Apostrophes inside are doubled, so "it's" becomes 'it''s'.
                out += '\'';
                for (const char t : text) {
                    if (t == '\'')
                        out += '\'';
                    out += t;
                }
                out += '\'';
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The words and punctuation of a statement, with their places, skipping
// literals and comments (enough to find AUTOINC columns and key clauses).
struct TToken {
    // Byte offsets into the statement, with end one past the token.
    std::size_t begin;
    std::size_t end;
    // Holds the word in upper case, the single punctuation character, or "'" for a whole literal.
    std::string upper;
};

std::vector<TToken> Tokens(std::string_view sql)
{
    std::vector<TToken> tokens;
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            ++i;
        } else if (c == '\'') {
            // A literal becomes a token of just "'", so a literal reading 'AUTOINC' or 'PRIMARY'
            // can never match a keyword.
            const std::size_t start = i++;
            while (i < sql.size()) {
                if (sql[i] == '\'' && i + 1 < sql.size() && sql[i + 1] == '\'') {
                    i += 2;
                    continue;
                }
                if (sql[i++] == '\'')
                    break;
            }
            tokens.push_back({start, i, "'"});
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            // Comments produce no tokens, so a comment between CREATE and TABLE does not stop the
            // match.
            i = end == std::string_view::npos ? sql.size() : end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (IsWordChar(c)) {
            const std::size_t start = i;
            while (i < sql.size() && IsWordChar(sql[i]))
                ++i;
            std::string upper(sql.substr(start, i - start));
            for (char& u : upper)
                u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
            tokens.push_back({start, i, upper});
        } else {
            // Every other character is a token of its own, which lets "," "(" and ")" be matched
            // one at a time.
            tokens.push_back({i, i + 1, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

// Pass 2: AUTOINC columns of a CREATE TABLE.
AnsiString RewriteAutoInc(const AnsiString& sql)
{
    // Runs on the output of RewriteQuotes, so no double-quoted text is left. The offsets therefore
    // point into this same string.
    const std::vector<TToken> tokens = Tokens(sql);
    // Only a statement that starts with CREATE TABLE is changed; any other statement is returned
    // as it came.
    if (tokens.size() < 2 || tokens[0].upper != "CREATE" || tokens[1].upper != "TABLE")
        return sql;
    std::vector<std::string> keys;
    struct TEdit {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };
    std::vector<TEdit> edits;
    // The loop starts at 1 so that t - 1 is always valid; the word before AUTOINC is taken as the
    // column name. For "id AUTOINC," the key is "ID" and only the AUTOINC word is replaced.
    for (std::size_t t = 1; t < tokens.size(); ++t) {
        if (tokens[t].upper == "AUTOINC") {
            // Names are kept in upper case, so "PRIMARY KEY (Id)" still matches a column written
            // "id".
            keys.push_back(tokens[t - 1].upper);
            edits.push_back({tokens[t].begin, tokens[t].end, "INTEGER PRIMARY KEY AUTOINCREMENT"});
        }
    }
    if (keys.empty())
        return sql;
    // ", PRIMARY KEY ( col )" naming exactly one AUTOINC column goes.
    for (std::size_t t = 0; t + 5 < tokens.size(); ++t) {
        // Matches only ", PRIMARY KEY ( name )" with exactly one name. The clause is removed from
        // its comma through ")". A two-column key has "," where ")" is expected and is kept.
        if (tokens[t].upper == "," && tokens[t + 1].upper == "PRIMARY" && tokens[t + 2].upper == "KEY" &&
            tokens[t + 3].upper == "(" && tokens[t + 5].upper == ")" &&
            std::find(keys.begin(), keys.end(), tokens[t + 4].upper) != keys.end())
            edits.push_back({tokens[t].begin, tokens[t + 5].end, ""});
    }
    // The edits are sorted by their start, so one forward copy can splice them all in.
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.begin < b.begin; });
    AnsiString out;
    std::size_t at = 0;
    for (const TEdit& edit : edits) {
        // The text between edits is copied as written, so spacing and case outside the edits stay
        // as they were.
        out.append(sql, at, edit.begin - at);
        out += edit.text;
        at = edit.end;
    }
    out.append(sql, at, AnsiString::npos);
    return out;
}

}  // namespace

AnsiString TranslateLocalSql(std::string_view sql)
{
    // The order matters. Quotes are rewritten first so that the token scan no longer meets
    // double-quoted text, and table names are already bare.
    return RewriteAutoInc(RewriteQuotes(sql));
}
