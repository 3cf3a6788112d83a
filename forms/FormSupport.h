// What the program's windows share: their form files, embedded as resources
// at build time, the theme they take from the main window, and the message
// and input dialogs they show.
#pragma once

#include "platform/classes/Component.h"
#include "platform/rtl/Exception.h"
#include "skin/SUIDialog.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class TCustomDADataSet;
class TDataSet;
class TMyConnection;
class TMyQuery;
class TsuiFileTheme;

// Registers the form files of these windows as resources (counted: every
// call needs its SecondaryFormsShutdown). The program calls it once at
// start, before it creates the windows.
void SecondaryFormsInit();
void SecondaryFormsShutdown();

// The main window's file theme ("suiFileTheme1" of the application's main
// form); nullptr when there is no main form or it has none.
[[nodiscard]] TsuiFileTheme* MainWindowFileTheme();

// Gives every component of `form` that publishes "FileTheme" and "UIStyle"
// the main window's file theme and the style FromThemeFile, as a form file
// naming the main window's theme would. Without a main window theme the
// components keep FromThemeFile and draw in DeepBlue until they get one.
void ApplyMainWindowTheme(TComponent* form);

// The component of that name and class that the window's form file made; a
// form file without it is a build fault, reported naming the window's unit.
template <class T>
[[nodiscard]] T* FormComponent(TComponent* form, const char* name, const char* unit)
{
    T* component = dynamic_cast<T*>(form->FindComponent(name));
    Assert(component != nullptr, "The form file lacks a component the window uses", unit);
    return component;
}

// --- Lists ---------------------------------------------------------------------------

// Gives `dataset` (once: a dataset with fields already is left alone)
// persistent fields for every column its statement returns, read from the
// server, and after them a calculated text field of each name and size.
void AddCalculatedTextFields(TDataSet* dataset, std::initializer_list<std::pair<const char*, int>> fields);

// --- Statements on the signal database -------------------------------------------

// Closes the query, sets the statement, then opens it (`open`) or executes it.
void RunStatement(TMyQuery* query, const AnsiString& sql, bool open);
// Starts a transaction of `connection`, connecting it first: a link lost
// earlier leaves the connection closed, where a transaction cannot start
// (a statement alone would connect). Unreachable, the connect says why.
void StartSaveTransaction(TMyConnection* connection);
// Ends the transaction of `connection` after a statement in it raised
// (the statement's error is the one to report, so this one raises nothing).
void RollBackAfterError(TMyConnection* connection);

// --- Saving only the row that was loaded ------------------------------------------------

// What a save held to its window's row came to.
enum class TStampedSave {
    // The save stopped before its update (for a reason of its own).
    NotTried,
    Saved,
    // The row is not as the window loaded it (or is gone): nothing written.
    Changed,
    // The window loaded no row, so it has nothing to save: nothing written.
    NotLoaded,
};

// A save held to the row its window loaded, passed into the save and back:
// in, the stamp read with the row (empty when none was found); out, what
// came of it and the stamp of the row as this save left it (the one the
// window's next save holds to). A save without one is held to nothing.
struct THeldSave {
    explicit THeldSave(AnsiString loaded = AnsiString()) : expected(std::move(loaded)) {}

    AnsiString expected;
    TStampedSave outcome = TStampedSave::NotTried;
    AnsiString written;
};

// The stamp of a row of one table: a digest the server works out of the
// columns an editor's update writes (and of any other value a stale save
// must not overwrite, a parenthesised expression over the row), where a
// null, an empty text and every value differ. An editor reads it with the
// row it shows (Column, Read), and its update holds it in its condition
// (Update), so the update writes only a row that no one has changed since:
// the check and the write are one statement, and no other save can come
// between them. One stamp a table, defined once in its editor.
//
// A row is named by its key (`id`, the key column's number) or, in a table
// keyed otherwise, by its own condition (`row`, "resource_name=\"x\" and
// user_id=-1").
class TRowStamp {
public:
    // `unchecked`: columns an update may set that the stamp leaves out
    // (moved by others as a matter of course, as a user's last_update by
    // every login); every other column an update sets must be covered.
    TRowStamp(const char* table, const char* key, std::initializer_list<const char*> columns,
              std::initializer_list<const char*> unchecked = {});

    // The stamp expression; `alias` ("t.") qualifies the plain columns when
    // the row is read in a join.
    [[nodiscard]] AnsiString Sql(const char* alias = "") const;
    // The select list's item that reads the stamp with the row.
    [[nodiscard]] AnsiString Column(const char* alias = "") const { return Sql(alias) + " as row_stamp"; }
    // The stamp a query that selected Column() read; empty with no row.
    [[nodiscard]] static AnsiString Read(TDataSet* row);

    // Runs `update` ("update <table> set ..." without its condition) on
    // the row `id`, held to `save.expected`, in one transaction with the
    // statement `then` (when given), which runs only when the row matched;
    // then reads the stamp of the row as the save left it into
    // `save.written`. A window that loaded no row (an empty expected stamp)
    // saves nothing. An update setting a column that neither the stamp nor
    // `unchecked` names is a build fault (the two lists drifted apart).
    //
    // Run while the query's connection is in a transaction already, the
    // update is part of it: the caller commits it, or rolls it back after a
    // refusal (Changed) or an error, so that several rows are saved together
    // or not at all.
    void Update(TMyQuery* query, const AnsiString& update, int id, THeldSave& save,
                const AnsiString& then = AnsiString()) const;
    void Update(TMyQuery* query, const AnsiString& update, const AnsiString& row, THeldSave& save,
                const AnsiString& then = AnsiString()) const;
    // The condition an update held to `stamp` ends in: the row's key and
    // the stamp.
    [[nodiscard]] AnsiString Condition(int id, const AnsiString& stamp) const;
    [[nodiscard]] AnsiString Condition(const AnsiString& row, const AnsiString& stamp) const;

    // Runs `statement`, a write of the window's own to a value the stamp
    // covers beyond the row's columns (a user's subscriptions), and has the
    // window's `expected` stamp follow it: the stamp is read under the
    // row's lock before and after the statement, in one transaction with
    // it. When the row was as the window expected, it now expects the row
    // as this statement left it, so the window's later save does not take
    // its own write for someone else's; when someone else had changed the
    // row, `expected` stays, and that save is still refused. A window that
    // expects no stamp (it loaded none) runs the statement alone.
    void Follow(TMyQuery* query, const AnsiString& statement, int id, AnsiString& expected) const;

    // What a window says of a refused save of `subject` ("Ticket 12", "The
    // account jsmith"; `detail` adds when and by whom where the row tells):
    // that nothing was saved and that it now shows the row as it is (`noun`).
    [[nodiscard]] static AnsiString Refusal(const AnsiString& subject, const AnsiString& noun,
                                            const AnsiString& detail = AnsiString());
    // What a window that loaded no row says to its Update.
    [[nodiscard]] static AnsiString NothingLoaded(const AnsiString& subject);

    // The columns an update statement's SET list assigns, in order.
    [[nodiscard]] static std::vector<AnsiString> AssignedColumns(const AnsiString& update);

private:
    AnsiString table_;
    AnsiString key_;
    std::vector<AnsiString> columns_;
    std::vector<AnsiString> unchecked_;
};

// --- A save the database did not take ----------------------------------------------

// What a save is called in a window's messages: `subject` as a sentence
// begins ("The ticket", "The strategy Trend Rider"), `done` the verb the
// save does ("added", "updated", "saved") and whether the subject is plural
// ("The settings were not saved").
struct TSaveName {
    AnsiString subject;
    AnsiString done;
    bool plural = false;
    // What the window still shows, as a sentence ("The window still shows
    // the list as it was last read"); empty for what was entered ("What you
    // entered is still in this window").
    AnsiString kept = AnsiString();
};

// How a database error bears on a save that it stopped. What became of the
// save follows the error alone, not the connection's state afterwards (a
// lost link leaves the connection closed, whether or not the server is
// back): whether its statement had gone out when the link was lost
// (EMyError::NotSent).
enum class TSaveFailure {
    // Nothing of the save reached the server: no link could be made, or the
    // link was found lost before the statement went out and could not be
    // made again (the server is down).
    Unreachable,
    // The link was lost after a statement of the save went out: the server
    // may have taken the save (one that stops right after a commit, before
    // its reply, has).
    Lost,
    // The server refused a statement: it was not made.
    Refused,
};

// What the window says: what became of the save, why, in words a user
// understands, that what was entered is kept, and, as a last line, the
// error's own text for the administrator.
[[nodiscard]] AnsiString FailedSaveText(const TSaveName& name, TSaveFailure failure, const AnsiString& detail);
// The same for a read that changes nothing on the server ("The list of
// currency pairs", "read again"): it was not made, and why.
[[nodiscard]] AnsiString FailedReadText(const TSaveName& name, TSaveFailure failure, const AnsiString& detail);

// What a window says of a change whose statement matched no row: the row
// was removed on the server since the window read it (the link asks for
// found rows, so a row that held the values already counts as matched), and
// nothing was written: "<subject> is no longer on the server: it was not
// <done>."
[[nodiscard]] AnsiString GoneText(const TSaveName& name);

// Called in a catch block: when the exception in hand is the database's
// (its link, its server), shows FailedSaveText (FailedReadText for a
// `read`) for it and answers true; otherwise answers false and shows
// nothing.
bool SayFailedSave(const TSaveName& name, bool read = false);

// Called in a catch block: when the exception in hand is the database's,
// answers true with what it means for a save and the error's own text;
// otherwise false.
bool DatabaseFailureInHand(TSaveFailure& failure, AnsiString& detail);

// Runs `work` (a save, or a `read`); when an error of the database link or
// server stops it, says so (SayFailedSave) and answers false. Any other
// failure leaves as before.
template <class F>
bool RunOrSay(const TSaveName& name, bool read, F&& work)
{
    try {
        work();
        return true;
    } catch (const Exception&) {
        if (!SayFailedSave(name, read))
            throw;
        return false;
    }
}

// Runs `save`, a window's writes on the signal database. When an error of
// the database link or server stops it, the window says what became of the
// save and why (SayFailedSave) and false is answered: the window stays
// open with everything as typed, so that another press saves once the
// database is back. Any other failure leaves as before.
template <class F>
bool SaveOrSay(const TSaveName& name, F&& save)
{
    return RunOrSay(name, false, std::forward<F>(save));
}

// The same for `read`, a window's reads of the signal database, worded as
// a read (FailedReadText).
template <class F>
bool ReadOrSay(const TSaveName& name, F&& read)
{
    return RunOrSay(name, true, std::forward<F>(read));
}

// What became of a change of a row's status.
enum class TStatusChange {
    // The statement matched its row (the link asks for found rows, so a row
    // that held the status already counts as changed).
    Made,
    // The statement matched no row: the row is no longer on the server
    // (removed since the list was read). The window has said so, in words
    // (GoneText); the caller reads its list again, so that the row goes from
    // it too.
    Gone,
    // The server refused the statement (or it failed otherwise): the caller
    // says so in its own words.
    Refused,
    // The database's link or server stopped it: the window has said so, in
    // words, as an editor's save does ("<subject> was not <done>: ...", the
    // list still shown as it was last read), and nothing more is tried until
    // the user presses again.
    Said,
};
// Who says a server's refusal of a status change.
enum class TRefusalWords {
    // The caller, in its own words (TStatusChange::Refused).
    Own,
    // The window, as a link's failure is said ("... the database server
    // refused the change", TStatusChange::Said); any failure that is not
    // the database's leaves as before.
    Said,
};
// A change of a row's status in a window's list: the server data module's
// connection check, then the statement on its scratch query. The list's
// rows and the row chosen stay as they were whatever comes of it.
// `subject` names the row as a sentence begins ("The account jsmith"),
// `done` the change ("enabled").
[[nodiscard]] TStatusChange ExecuteStatusChange(const AnsiString& sql, const AnsiString& subject,
                                                const AnsiString& done, TRefusalWords refusal = TRefusalWords::Own);

// --- Lists that keep their rows ----------------------------------------------------------

// A window's list read straight from the signal database keeps the rows it
// shows (TCustomDADataSet::SetKeepsRows): a read that fails leaves them,
// and so does the link going away under them.

// Calls `visit` on the rows of `list` from the first, until it answers
// false or the rows end, and leaves the list on the row it stood on (the
// user's choice, which the next action takes) with its grid unmoved.
void VisitRows(TDataSet* list, const std::function<bool()>& visit);

// Called in a catch block of a read of `list`: when the list shows rows
// and the exception in hand is the database's, says that the list ("The
// list of <noun>") was not read again and that the window still shows the
// rows it kept (FailedReadText), and answers true; otherwise answers false
// and shows nothing.
bool SayFailedListRead(TDataSet* list, const AnsiString& noun);

// Runs `read`, a read of the window's `list` (its ReadAgain). When an error
// of the database link or server stops it while the list shows rows, the
// window says so (SayFailedListRead) and false is answered: the rows stay,
// and the next read tries again. A list that shows nothing has nothing to
// keep: its failure leaves as any other does (a window opening on it does
// not open, as a window that cannot load what it shows).
template <class F>
bool ReadListOrSay(TDataSet* list, const AnsiString& noun, F&& read)
{
    try {
        read();
        return true;
    } catch (const Exception&) {
        if (!SayFailedListRead(list, noun))
            throw;
        return false;
    }
}

// The values a list's calculated fields look up on the server, a statement
// a row. Each is looked up once a read of the list (scrolling, which works
// the fields out again, sends nothing), so that rows the list kept
// (TCustomDADataSet::RowsKept) show them without the server. While the list
// stands on kept rows, and once a look-up failed on the database's link or
// server, a value not looked up yet is empty, until the list is read again.
class TListLookups {
public:
    explicit TListLookups(TCustomDADataSet* list) : list_(list) {}

    // The value `key` names (the look-up's own statement does), from
    // `lookUp` when it is not known yet.
    [[nodiscard]] AnsiString Value(const AnsiString& key, const std::function<AnsiString()>& lookUp);

private:
    TCustomDADataSet* list_;
    // The read of the list the values belong to.
    uint32_t reads_ = 0;
    bool failed_ = false;
    std::map<AnsiString, AnsiString> values_;
};

// --- Dialogs ---------------------------------------------------------------------------

// Sets the icon, caption and text of a window's message dialog, then shows
// it modally (through the framework's dialog service); answers the pressed
// button's modal result.
TModalResult ShowMessageDialog(TsuiMessageDialog* dialog, TsuiIconType icon, const AnsiString& caption,
                               const AnsiString& text);
