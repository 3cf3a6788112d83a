// The driver interfaces of the dataset engine; see CRAccess.h.
#include "data/engine/CRAccess.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"

namespace {

const char* const kCRAccessUnit = "CRAccess";

}  // namespace

void UnknownProperty(int prop)
{
    const AnsiString number = IntToStr(prop);
    throw EAssertionFailed(number.c_str(), kCRAccessUnit);
}

// --- TCRConnection -------------------------------------------------------------------------

TCRConnection::TCRConnection() : ConnectionTime(GetTickCount()) {}

TCRConnection::~TCRConnection() = default;

void TCRConnection::DoError(const Exception& e, bool& fail)
{
    bool tryAgain = false;
    if (OnError)
        OnError(e, fail, tryAgain);
    // An error raised while reconnecting must not start another reconnect.
    if (inProcessError_)
        return;
    reconnectSucceeded_ = false;
    if (!tryAgain)
        return;
    const TRestoreOnExit endOfReconnect(inProcessError_);
    inProcessError_ = true;
    try {
        Disconnect();
    } catch (const Exception&) {
        // The link is already broken; closing what is left of it may fail too.
    }
    try {
        Connect("");
        reconnectSucceeded_ = true;
    } catch (const Exception&) {
        // A failed reconnect leaves reconnectSucceeded_ false; `e` is reported.
    }
    if (!reconnectSucceeded_ && OnReconnectError) {
        // The handler sees the connection as it was, connected.
        connected_ = true;
        try {
            OnReconnectError();
        } catch (const Exception&) {
            // The first error is the one to report, not the handler's.
        }
        connected_ = false;
    }
}

bool TCRConnection::SetProp(int prop, const Variant& value)
{
    switch (prop) {
    case prAutoCommit: autoCommit_ = value.AsBoolean(); return true;
    case prConvertEOL: convertEOL_ = value.AsBoolean(); return true;
    default: UnknownProperty(prop);
    }
}

bool TCRConnection::GetProp(int prop, Variant&)
{
    UnknownProperty(prop);
}

void TCRConnection::SetConnected(bool value)
{
    if (value)
        Connect("");
    else
        Disconnect();
}

// --- TParamDesc, TParamDescs -----------------------------------------------------------------

void TParamDesc::SetValue(const Variant& value)
{
    value_ = value;
    isNull_ = VarIsClear(value);
}

TSharedObject* TParamDesc::GetObject() const
{
    if (VarIsClear(value_))
        return nullptr;
    Assert(value_.VarType() == varByRef, "Parameter value is not an object", kCRAccessUnit);
    return dynamic_cast<TSharedObject*>(value_.AsObject());
}

void TParamDesc::SetObject(TSharedObject* object)
{
    SetValue(object ? Variant::FromObject(object) : Variant());
}

void TParamDesc::SetNull(bool value)
{
    isNull_ = value;
    value_ = Variant();
}

void TParamDescs::Add(TParamDesc* param)
{
    items_.emplace_back(param);
}

void TParamDescs::Delete(int index)
{
    (void)GetItems(index);
    items_.erase(items_.begin() + index);
}

TParamDesc* TParamDescs::GetItems(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return items_[static_cast<size_t>(index)].get();
}

TParamDesc* TParamDescs::FindParam(std::string_view name) const
{
    for (const auto& param : items_) {
        if (AnsiSameText(param->GetName(), name))
            return param.get();
    }
    return nullptr;
}

TParamDesc* TParamDescs::ParamByName(std::string_view name) const
{
    TParamDesc* param = FindParam(name);
    Assert(param != nullptr, "Parameter not found", kCRAccessUnit);
    return param;
}

// --- TCRCommand ------------------------------------------------------------------------------

TParamDesc* TCRCommand::AddParam()
{
    auto* param = new TParamDesc;
    params_.Add(param);
    return param;
}

bool TCRCommand::SetProp(int prop, const Variant& value)
{
    if (prop != prAutoCommit)
        UnknownProperty(prop);
    autoCommit_ = value.AsBoolean();
    return true;
}

bool TCRCommand::GetProp(int prop, Variant& value)
{
    switch (prop) {
    case prParamCheck: value = Variant(false); return true;
    case prExecuting: value = Variant(executing_); return true;
    default: UnknownProperty(prop);
    }
}

// --- TCRRecordSet ----------------------------------------------------------------------------

TCRRecordSet::~TCRRecordSet()
{
    Close();
}

void TCRRecordSet::SetCommand(TCRCommand* value)
{
    if (command_.get() != value)
        command_.reset(value);
}

TCRCommand* TCRRecordSet::GetCommand()
{
    if (!command_)
        SetCommand(CreateCommand());
    return command_.get();
}

void TCRRecordSet::SetConnection(TCRConnection* value)
{
    GetCommand()->SetConnection(value);
}

void TCRRecordSet::SetSQL(const AnsiString& value)
{
    GetCommand()->SetSQL(value);
}

bool TCRRecordSet::NeedConvertEOL() const
{
    return command_ && command_->GetConnection() && command_->GetConnection()->ConvertEOL();
}

void TCRRecordSet::InternalPrepare()
{
    GetCommand()->Prepare();
}

void TCRRecordSet::InternalUnPrepare()
{
    GetCommand()->Unprepare();
}

void TCRRecordSet::Prepare()
{
    if (Prepared())
        return;
    TMemData::Prepare();
    if (CommandType == ctCursor)
        InitFields();
}

void TCRRecordSet::InternalOpen()
{
    eof_ = false;
    ExecFetch();
}

void TCRRecordSet::ExecCommand()
{
    GetCommand()->Execute(1);
}

void TCRRecordSet::ExecFetch()
{
    const TCommandType before = CommandType;
    // A statement run by Execute that turned out to return rows is opened
    // on the result it gave, not run a second time.
    if (GetCommand()->GetCursorState() != csExecuted)
        ExecCommand();
    // A command not known to return rows has its fields described now,
    // from the result it gave; so has one whose fields went with an earlier
    // close.
    if (before != ctCursor || Fields().Count() == 0)
        InitFields();
    if (fetchAll_)
        FetchAll();
    else
        Fetch(false);
}

void TCRRecordSet::FetchAll()
{
    while (Fetch(false)) {
    }
}

void TCRRecordSet::Walk(bool forward, void* recBuf)
{
    // Moving forward reads further blocks past the last row read; a driver
    // that can fetch backwards does the same before the first row.
    if (forward ? GetEOF() : GetBOF())
        return;
    auto neighbour = [&](TItemHandle item) { return forward ? Header(item).Next : Header(item).Prev; };
    auto edge = [&] { return forward ? firstItem_ : lastItem_; };
    TItemHandle item;
    if ((forward ? GetBOF() : GetEOF()) || currentItem_ == NoItem) {
        if (edge() == NoItem && !Fetch(!forward)) {
            (forward ? eof_ : bof_) = true;
            return;
        }
        item = edge();
    } else {
        item = neighbour(currentItem_);
    }
    for (;;) {
        if (item == NoItem) {
            // Past the rows read so far: the next block.
            const TItemHandle outermost = forward ? lastItem_ : firstItem_;
            if (!Fetch(!forward))
                break;
            if (UniDirectional || CanFetchBack()) {
                // Rows dropped by the fetch leave no links behind.
                if (firstItem_ != NoItem)
                    Header(firstItem_).Prev = NoItem;
                if (lastItem_ != NoItem)
                    Header(lastItem_).Next = NoItem;
            }
            item = outermost == NoItem || UniDirectional ? edge() : neighbour(outermost);
            continue;
        }
        if (OmitRecord(item)) {
            item = neighbour(item);
            continue;
        }
        currentItem_ = item;
        bof_ = false;
        eof_ = false;
        if (recBuf)
            BlockManager().GetRecord(item, recBuf);
        return;
    }
    currentItem_ = NoItem;
    (forward ? eof_ : bof_) = true;
}

void TCRRecordSet::GetNextRecord(void* recBuf)
{
    Walk(true, recBuf);
}

void TCRRecordSet::GetPriorRecord(void* recBuf)
{
    if (UniDirectional) {
        bof_ = true;
        currentItem_ = NoItem;
        return;
    }
    if (CanFetchBack())
        Walk(false, recBuf);
    else
        TMemData::GetPriorRecord(recBuf);
}

void TCRRecordSet::FilterUpdated()
{
    // With nothing read yet, rows to come may pass the new filter: the end
    // is not reached until they were read.
    const bool nothingRead = firstItem_ == NoItem;
    const bool endHit = eof_;
    TMemData::FilterUpdated();
    if (nothingRead && !endHit)
        eof_ = false;
}

void TCRRecordSet::SortItems()
{
    if (SortColumns().Count() > 0)
        FetchAll();
    TMemData::SortItems();
}

bool TCRRecordSet::SetProp(int prop, const Variant& value)
{
    switch (prop) {
    case prUniDirectional: UniDirectional = value.AsBoolean(); return true;
    case prFetchRows: FetchRows = value.AsInteger(); return true;
    case prFetchAll: fetchAll_ = value.AsBoolean(); return true;
    case prLongStrings: LongStrings = value.AsBoolean(); return true;
    case prEnableEmptyStrings: EnableEmptyStrings = value.AsBoolean(); return true;
    case prFlatBuffers: FlatBuffers = value.AsBoolean(); return true;
    case prIndexFieldNames: SetIndexFieldNames(value.AsString()); return true;
    default: UnknownProperty(prop);
    }
}

bool TCRRecordSet::GetProp(int prop, Variant& value)
{
    if (prop != prFetchAll)
        UnknownProperty(prop);
    value = Variant(fetchAll_);
    return true;
}
