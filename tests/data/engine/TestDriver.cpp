// The in-memory test driver; see TestDriver.h.
#include "tests/data/engine/TestDriver.h"

#include "data/engine/DBAccess.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cctype>

// Exact text match: a different spacing or case is unknown and gives nullptr.
const TTestResult* TTestServer::Find(const AnsiString& sql) const
{
    const auto it = results_.find(sql);
    return it == results_.end() ? nullptr : &it->second;
}

// A scripted connectError is raised before counting, so a refused attempt changes neither connects
// nor the connected flag.
void TTestConnection::Connect(const AnsiString&)
{
    if (!server_.connectError.empty())
        throw EDatabaseError(server_.connectError);
    ++server_.connects;
    connected_ = true;
}

void TTestConnection::Disconnect()
{
    // Counting only a real disconnect keeps the destructor's extra call from adding one.
    if (connected_)
        ++server_.disconnects;
    connected_ = false;
}

const TTestResult* TTestCommand::Lookup() const
{
    auto* connection = dynamic_cast<TTestConnection*>(connection_);
    return connection ? connection->Server().Find(sql_) : nullptr;
}

void TTestCommand::Execute(int32_t)
{
    auto* connection = dynamic_cast<TTestConnection*>(connection_);
    if (!connection || !connection->GetConnected())
        throw EDatabaseError("Not connected");
    // The text and its parameters are recorded before the lookup, so unknown statements appear too
    // and log and params stay in step.
    connection->Server().log.push_back(sql_);
    std::vector<Variant> values;
    for (int i = 0; i < GetParamCount(); ++i) {
        const TParamDesc* param = GetParam(i);
        // Blob and memo parameters are recorded as the blob's text, or Null when the parameter is
        // null or its object is not a TBlob.
        if (param->GetDataType() == dcBlob || param->GetDataType() == dcMemo) {
            auto* blob = dynamic_cast<TBlob*>(param->GetNull() ? nullptr : param->GetObject());
            values.push_back(blob != nullptr ? Variant(blob->GetAsString()) : Variant::Null());
        } else
            values.push_back(param->GetNull() ? Variant::Null() : param->GetValue());
    }
    connection->Server().params.push_back(std::move(values));
    const TTestResult* found = connection->Server().Find(sql_);
    // Cleared first, so a failed lookup leaves Result() null instead of showing the previous run.
    result_.reset();
    if (!found)
        throw EDatabaseError("Unknown statement: " + sql_);
    result_ = *found;
    if (!result_->executeError.empty()) {
        // Code 0 raises a plain error; any other code goes to the connection's DoError before
        // being thrown.
        if (result_->executeErrorCode == 0)
            throw EDatabaseError(result_->executeError);
        const EDAError error(result_->executeErrorCode, result_->executeError);
        bool fail = true;
        connection->DoError(error, fail);
        throw error;
    }
    // Reached only on success.
    executing_ = false;
    RowsAffected = result_->rowsAffected;
    cursorState_ = csExecuted;
    if (AfterExecute)
        AfterExecute(true);
}

void TTestCommand::SetSQL(const AnsiString& value)
{
    TCRCommand::SetSQL(value);
    if (!ParsesParams)
        return;
    // Re-setting the text replaces earlier descriptions. "a = :id or b = :id" adds id twice; in
    // "x::y" only y becomes a name.
    ClearParams();
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != ':')
            continue;
        size_t end = i + 1;
        while (end < value.size() && (std::isalnum(static_cast<unsigned char>(value[end])) != 0 || value[end] == '_'))
            ++end;
        if (end == i + 1)
            continue;
        TParamDesc* param = AddParam();
        param->SetName(value.substr(i + 1, end - i - 1));
        param->SetDataType(dcInt32);
        param->SetParamType(pdInput);
        i = end - 1;
    }
}

bool TTestCommand::SetProp(int prop, const Variant& value)
{
    // Not passed to the base class.
    if (prop == prParamCheck)
        return true;
    return TCRCommand::SetProp(prop, value);
}

bool TTestCommand::GetProp(int prop, Variant& value)
{
    if (prop == prParamCheck) {
        value = Variant(ParsesParams);
        return true;
    }
    if (prop == prRowsAffected) {
        value = Variant(RowsAffected);
        return true;
    }
    return TCRCommand::GetProp(prop, value);
}

void TTestRecordSet::ExecCommand()
{
    TCRRecordSet::ExecCommand();
    // A result without columns is a statement; rowsRead restarts so the new run is read from its
    // first row.
    CommandType = Command().Result()->columns.empty() ? ctStatement : ctCursor;
    rowsRead = 0;
}

void TTestRecordSet::InternalPrepare()
{
    TCRRecordSet::InternalPrepare();
    if (const TTestResult* result = Command().Lookup())
        CommandType = result->columns.empty() ? ctStatement : ctCursor;
}

void TTestRecordSet::InternalInitFields()
{
    // Prefers the last run's result, otherwise the scripted one before any run; with neither, no
    // fields are added.
    const TTestResult* result = Command().Result() ? Command().Result() : Command().Lookup();
    if (!result)
        return;
    AddFieldDescs(Fields(), result->columns);
}

void TTestRecordSet::InternalClose()
{
    rowsRead = 0;
    CommandType = ctUnknown;
    Command().SetCursorState(csInactive);
}

void TTestRecordSet::DropReadRows()
{
    for (TItemHandle item = firstItem_; item != NoItem;) {
        // Next is read before the item is freed.
        const TItemHandle next = Header(item).Next;
        if (HasComplexFields())
            FreeComplexFields(BlockManager().GetRecordPtr(item), true);
        BlockManager().FreeItem(item);
        item = next;
    }
    // Record numbers and the count go on from the rows dropped.
    firstItem_ = lastItem_ = currentItem_ = NoItem;
}

bool TTestRecordSet::Fetch(bool)
{
    ++fetchCalls;
    const TTestResult* result = Command().Result();
    // Nothing is read without a run, for a statement, or once all rows are read.
    if (!result || CommandType != ctCursor || rowsRead >= static_cast<int>(result->rows.size()))
        return false;
    bool cancel = false;
    if (OnFetch)
        OnFetch(true, cancel);
    if (cancel)
        return false;
    // Rows read earlier are dropped only once OnFetch did not cancel.
    if (UniDirectional)
        DropReadRows();
    // With FetchRows 10, 25 rows and 20 already read, this gives 5 rows, though the block holds
    // 10.
    const int count = std::min<int>(FetchRows, static_cast<int>(result->rows.size()) - rowsRead);
    const TBlockHandle block = BlockManager().AllocBlock(static_cast<uint16_t>(FetchRows));
    int used = 0;
    for (; used < count; ++used) {
        // rowsRead counts across calls: with failAfterRows 12 and FetchRows 10, the second call
        // links two rows, marks the end and raises; -1 never matches.
        if (rowsRead == result->failAfterRows) {
            LinkBlockItems(block, used);
            eof_ = true;
            throw EDatabaseError(result->fetchError);
        }
        void* record = BlockManager().GetRecordPtr(BlockManager().ItemOf(block, used));
        InitRecord(record);
        CreateComplexFields(record, true);
        const std::vector<Variant>& row = result->rows[static_cast<size_t>(rowsRead)];
        for (size_t i = 0; i < row.size(); ++i) {
            // Null values stay as InitRecord left them; field numbers start at 1.
            if (!VarIsNull(row[i]))
                PutFieldAsVariant(static_cast<int>(i + 1), record, row[i]);
        }
        ++rowsRead;
    }
    LinkBlockItems(block, used);
    if (OnFetch)
        OnFetch(false, cancel);
    // True only if this call linked a row.
    return used > 0;
}
