// The windows' form files, the main window's theme and the dialogs.
#include "forms/FormSupport.h"

#include "data/mysql/MyParser.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "data/mysql/MySqlException.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypInfo.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/StringField.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "skin/SUIMgr.h"

#include <algorithm>
#include <vector>

// Generated from the form files at build time (app/CMakeLists.txt).
void RegisterSecondaryFormFiles();
void UnRegisterSecondaryFormFiles();

void SecondaryFormsInit()
{
    RegisterSecondaryFormFiles();
}

void SecondaryFormsShutdown()
{
    UnRegisterSecondaryFormFiles();
}

TsuiFileTheme* MainWindowFileTheme()
{
    if (Application == nullptr || Application->MainForm() == nullptr)
        return nullptr;
    return dynamic_cast<TsuiFileTheme*>(Application->MainForm()->FindComponent("suiFileTheme1"));
}

void ApplyMainWindowTheme(TComponent* form)
{
    TsuiFileTheme* theme = MainWindowFileTheme();
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        if (!IsHasProperty(component, "FileTheme") || !IsHasProperty(component, "UIStyle"))
            continue;
        SetObjectProp(component, "FileTheme", theme);
        SetOrdProp(component, "UIStyle", FromThemeFile);
    }
}

void AddCalculatedTextFields(TDataSet* dataset, std::initializer_list<std::pair<const char*, int>> fields)
{
    if (dataset->FieldCount() > 0)
        return;
    // The columns are learnt by running the statement once with default
    // fields (and no calculation yet): not every dataset can describe them
    // before it runs, and some forget them when they close.
    struct TColumn {
        AnsiString name;
        TFieldType type;
        int size;
    };
    std::vector<TColumn> columns;
    {
        // The handler comes back however the run ends: an opening that
        // failed (the server away) leaves the dataset without fields, so the
        // next showing comes here again and must find the handler to keep.
        const TRestoreOnExit calculate(dataset->OnCalcFields);
        dataset->OnCalcFields = TDataSetNotifyEvent();
        dataset->Open();
        for (int i = 0; i < dataset->FieldCount(); ++i) {
            const TField* field = dataset->Fields()->Fields(i);
            columns.push_back({field->FieldName(), field->DataType(), field->Size()});
        }
        dataset->Close();
    }
    TFieldDefs* defs = dataset->FieldDefs();
    defs->Clear();
    for (const TColumn& column : columns)
        defs->Add(column.name, column.type, column.size);
    for (int i = 0; i < defs->Count(); ++i) {
        TField* field = defs->Items(i)->CreateField(dataset->Owner());
        if (field->DataSet() != dataset)
            field->SetDataSet(dataset);
    }
    for (const auto& [name, size] : fields) {
        auto* field = New<TStringField>(dataset->Owner());
        field->SetFieldName(name);
        field->SetSize(size);
        field->SetFieldKind(fkCalculated);
        field->SetDataSet(dataset);
    }
}

void RunStatement(TMyQuery* query, const AnsiString& sql, bool open)
{
    query->Close();
    query->SQL()->SetText(sql);
    if (open)
        query->Open();
    else
        query->Execute();
}

void StartSaveTransaction(TMyConnection* connection)
{
    if (!connection->Connected())
        connection->Connect();
    connection->StartTransaction();
}

void RollBackAfterError(TMyConnection* connection)
{
    // A link lost with the statement has ended the transaction on the
    // server already.
    try {
        if (connection->InTransaction())
            connection->Rollback();
    } catch (...) {
    }
}

namespace {

// What a window whose list kept its rows still shows.
constexpr const char* kListKept = "The window still shows the list as it was last read";

}  // namespace

TStatusChange ExecuteStatusChange(const AnsiString& sql, const AnsiString& subject, const AnsiString& done,
                                  TRefusalWords refusal)
{
    try {
        // The check makes the link again when it was lost: with the server
        // away, it is the check that finds so.
        serverDM->CheckConnection();
        RunStatement(serverDM->miscQuery, sql, false);
    } catch (const Exception&) {
        TSaveFailure failure = TSaveFailure::Refused;
        AnsiString detail;
        const bool database = DatabaseFailureInHand(failure, detail);
        if (!database && refusal == TRefusalWords::Said)
            throw;
        if (!database || (failure == TSaveFailure::Refused && refusal == TRefusalWords::Own))
            return TStatusChange::Refused;
        ShowMessage(FailedSaveText({subject, done, false, kListKept}, failure, detail));
        return TStatusChange::Said;
    }
    if (serverDM->miscQuery->RowsAffected() == 0) {
        ShowMessage(GoneText({subject, done}));
        return TStatusChange::Gone;
    }
    return TStatusChange::Made;
}

TRowStamp::TRowStamp(const char* table, const char* key, std::initializer_list<const char*> columns,
                     std::initializer_list<const char*> unchecked)
    : table_(table), key_(key), columns_(columns.begin(), columns.end()), unchecked_(unchecked.begin(), unchecked.end())
{}

AnsiString TRowStamp::Sql(const char* alias) const
{
    // quote() writes a null as the bare word NULL and every value as a quoted
    // literal, so no two rows that differ give the same list.
    AnsiString list;
    for (const AnsiString& column : columns_)
        list +=
            AnsiString(list.empty() ? "" : ", ") + "quote(" + (column[0] == '(' ? AnsiString() : alias) + column + ")";
    return "md5(concat_ws(',', " + list + "))";
}

AnsiString TRowStamp::Read(TDataSet* row)
{
    if (!row->Active() || row->IsEmpty())
        return AnsiString();
    return row->FieldByName("row_stamp")->AsString();
}

AnsiString TRowStamp::Condition(int id, const AnsiString& stamp) const
{
    return Condition(CFormat("%s=%d", key_, id), stamp);
}

AnsiString TRowStamp::Condition(const AnsiString& row, const AnsiString& stamp) const
{
    return CFormat(" where %s and %s='%s'", row, Sql(), SqlText(stamp));
}

std::vector<AnsiString> TRowStamp::AssignedColumns(const AnsiString& update)
{
    // "update <table> set a=..., b=... [where ...]": the names before each
    // top-level "=". The MySQL lexer takes a value's quoted text (with its
    // backslash escapes) as one lexeme; parentheses hide the commas and
    // words inside them.
    std::vector<AnsiString> names;
    TMyParser parser(update);
    parser.OmitBlank = true;
    parser.OmitComment = true;
    AnsiString lexeme;
    AnsiString name;
    bool inSet = false;
    bool inName = false;
    int depth = 0;
    for (int32_t code = parser.GetNext(lexeme); code != lcEnd; code = parser.GetNext(lexeme)) {
        const bool word = code != lcString;
        if (!inSet) {
            inSet = inName = word && UpperCase(lexeme) == "SET";
            continue;
        }
        if (word && lexeme == "(") {
            ++depth;
        } else if (word && lexeme == ")") {
            --depth;
        } else if (depth == 0 && word && lexeme == "=" && inName) {
            names.push_back(name);
            inName = false;
        } else if (depth == 0 && word && lexeme == ",") {
            name.clear();
            inName = true;
        } else if (depth == 0 && word && UpperCase(lexeme) == "WHERE") {
            break;
        } else if (inName) {
            name += lexeme;
        }
    }
    return names;
}

void TRowStamp::Update(TMyQuery* query, const AnsiString& update, int id, THeldSave& save, const AnsiString& then) const
{
    Update(query, update, CFormat("%s=%d", key_, id), save, then);
}

void TRowStamp::Update(TMyQuery* query, const AnsiString& update, const AnsiString& row, THeldSave& save,
                       const AnsiString& then) const
{
    save.written.clear();
    if (save.expected.empty()) {
        save.outcome = TStampedSave::NotLoaded;
        return;
    }
    for (const AnsiString& column : AssignedColumns(update)) {
        const auto named = [&column](const std::vector<AnsiString>& list) {
            return std::find(list.begin(), list.end(), column) != list.end();
        };
        Assert(named(columns_) || named(unchecked_),
               CFormat("An update of %s sets %s, which its row stamp does not cover", table_, column).c_str(),
               "FormSupport");
    }
    TMyConnection* connection = query->Connection();
    // Within the caller's transaction, the caller ends it.
    const bool own = !connection->InTransaction();
    if (own)
        StartSaveTransaction(connection);
    try {
        RunStatement(query, update + Condition(row, save.expected), false);
        // The client asks for found rows: a row that already held every
        // value counts as matched.
        if (query->RowsAffected() == 0) {
            if (own)
                connection->Rollback();
            save.outcome = TStampedSave::Changed;
            return;
        }
        if (!then.empty())
            RunStatement(query, then, false);
        // The row is locked until the commit: what is read is what this save
        // wrote.
        RunStatement(query, CFormat("select %s as row_stamp from %s where %s", Sql(), table_, row), true);
        save.written = Read(query);
        query->Close();
        if (own)
            connection->Commit();
    } catch (...) {
        if (own)
            RollBackAfterError(connection);
        throw;
    }
    save.outcome = TStampedSave::Saved;
}

void TRowStamp::Follow(TMyQuery* query, const AnsiString& statement, int id, AnsiString& expected) const
{
    if (expected.empty()) {
        RunStatement(query, statement, false);
        return;
    }
    const AnsiString read = CFormat("select %s as row_stamp from %s where %s=%d", Sql(), table_, key_, id);
    TMyConnection* connection = query->Connection();
    StartSaveTransaction(connection);
    try {
        // The row's lock holds off every other save of it (theirs are
        // updates of the row) until this one is read and written.
        RunStatement(query, read + " for update", true);
        const AnsiString before = Read(query);
        RunStatement(query, statement, false);
        RunStatement(query, read, true);
        const AnsiString after = Read(query);
        query->Close();
        connection->Commit();
        if (before == expected)
            expected = after;
    } catch (...) {
        RollBackAfterError(connection);
        throw;
    }
}

AnsiString TRowStamp::Refusal(const AnsiString& subject, const AnsiString& noun, const AnsiString& detail)
{
    return CFormat("%s was changed on the server after this window loaded it%s, so your changes were not saved.\n\n"
                   "The window now shows the %s as it is on the server: make your change again if it still applies.",
                   subject, detail, noun);
}

AnsiString TRowStamp::NothingLoaded(const AnsiString& subject)
{
    return subject + " could not be read from the server when this window opened, so there is nothing to save: "
                     "close the window and open it again.";
}

namespace {

// What the window still shows after a save that was not made, as a sentence.
AnsiString KeptText(const TSaveName& name)
{
    return name.kept.empty() ? AnsiString("What you entered is still in this window") : name.kept;
}

// `text`, and the error's own text as a last line.
AnsiString WithDetail(const AnsiString& text, const AnsiString& detail)
{
    return detail.empty() ? text : text + "\n\nDetails: " + detail;
}

// "<subject> was not <done>: <why>", with the error's text.
AnsiString NotDoneText(const TSaveName& name, const AnsiString& why, const AnsiString& detail)
{
    return WithDetail(CFormat("%s %s not %s: %s", name.subject, name.plural ? "were" : "was", name.done, why), detail);
}

// "<subject> was not <done>: the database server cannot be reached", what
// the window still shows, and to try again.
AnsiString UnreachableText(const TSaveName& name, const AnsiString& detail)
{
    return NotDoneText(name,
                       "the database server cannot be reached.  " + KeptText(name) +
                           ": please try again when the connection is back.",
                       detail);
}

}  // namespace

AnsiString FailedSaveText(const TSaveName& name, TSaveFailure failure, const AnsiString& detail)
{
    switch (failure) {
    case TSaveFailure::Unreachable: break;
    case TSaveFailure::Lost:
        return WithDetail(
            CFormat("%s may have been %s: the connection to the database server was lost after the change was sent.  "
                    "%s: once the connection is back, see whether the change was made before you try again.",
                    name.subject, name.done, KeptText(name)),
            detail);
    case TSaveFailure::Refused:
        return NotDoneText(name, "the database server refused the change.  " + KeptText(name) + ".", detail);
    }
    return UnreachableText(name, detail);
}

AnsiString GoneText(const TSaveName& name)
{
    return CFormat("%s is no longer on the server: it was not %s.", name.subject, name.done);
}

AnsiString FailedReadText(const TSaveName& name, TSaveFailure failure, const AnsiString& detail)
{
    const AnsiString kept = KeptText(name);
    switch (failure) {
    case TSaveFailure::Unreachable: break;
    case TSaveFailure::Lost:
        // A read changes nothing, whether it went out or not.
        return NotDoneText(name,
                           "the connection to the database server was lost.  " + kept +
                               ": please try again when the connection is back.",
                           detail);
    case TSaveFailure::Refused:
        return NotDoneText(name, "the database server refused the request.  " + kept + ".", detail);
    }
    return UnreachableText(name, detail);
}

namespace {

// A MySQL error number as it bears on a save: the client's own numbers for
// a link that could not be made, and for one lost on the way, which stopped
// the save before its statement went out when `notSent`; any other number
// is the server's refusal.
TSaveFailure SaveFailureOf(int code, bool notSent)
{
    switch (code) {
    // "Not connected": no link at all.
    case 0:
    case 2002:  // the local socket
    case CR_CONN_HOST_ERROR:
    case CR_SOCKET_CREATE_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR: return TSaveFailure::Unreachable;
    default:
        if (code >= CR_MIN_ERROR && code < 3000)
            return notSent ? TSaveFailure::Unreachable : TSaveFailure::Lost;
        return TSaveFailure::Refused;
    }
}

}  // namespace

bool DatabaseFailureInHand(TSaveFailure& failure, AnsiString& detail)
{
    try {
        throw;
    } catch (const SocketException& e) {
        // The transport's own: a connection it could not make.
        failure = TSaveFailure::Unreachable;
        detail = e.Message();
    } catch (const EDAError& e) {
        const auto* my = dynamic_cast<const EMyError*>(&e);
        failure = SaveFailureOf(e.ErrorCode(), my != nullptr && my->NotSent());
        detail = e.Message();
    } catch (const EMySqlException& e) {
        failure = SaveFailureOf(e.ErrorCode(), e.NotSent());
        detail = e.Message();
    } catch (...) {
        return false;
    }
    return true;
}

bool SayFailedSave(const TSaveName& name, bool read)
{
    TSaveFailure failure = TSaveFailure::Refused;
    AnsiString detail;
    if (!DatabaseFailureInHand(failure, detail))
        return false;
    ShowMessage(read ? FailedReadText(name, failure, detail) : FailedSaveText(name, failure, detail));
    return true;
}

void VisitRows(TDataSet* list, const std::function<bool()>& visit)
{
    if (!list->Active())
        return;
    const TDataSet::TPlace chosen = list->Place();
    const auto back = [&] {
        list->GotoPlace(chosen);
        list->EnableControls();
    };
    list->DisableControls();
    try {
        for (list->First(); !list->Eof() && visit(); list->Next()) {
        }
    } catch (...) {
        back();
        throw;
    }
    back();
}

bool SayFailedListRead(TDataSet* list, const AnsiString& noun)
{
    return list->Active() && SayFailedSave({"The list of " + noun, "read again", false, kListKept}, true);
}

AnsiString TListLookups::Value(const AnsiString& key, const std::function<AnsiString()>& lookUp)
{
    if (list_->Reads() != reads_) {
        values_.clear();
        failed_ = false;
        reads_ = list_->Reads();
    }
    if (const auto known = values_.find(key); known != values_.end())
        return known->second;
    // No link is tried for every row while the server is away: the list's
    // next read says so, once.
    if (failed_ || list_->RowsKept())
        return AnsiString();
    AnsiString value;
    try {
        value = lookUp();
    } catch (const Exception&) {
        TSaveFailure failure = TSaveFailure::Refused;
        AnsiString detail;
        if (!DatabaseFailureInHand(failure, detail))
            throw;
        failed_ = true;
        return AnsiString();
    }
    values_.emplace(key, value);
    return value;
}

TModalResult ShowMessageDialog(TsuiMessageDialog* dialog, TsuiIconType icon, const AnsiString& caption,
                               const AnsiString& text)
{
    dialog->SetIconType(icon);
    dialog->SetCaption(caption);
    dialog->SetText(text);
    return dialog->ShowModal();
}
