// TDataSet: the record window, navigation, editing, field access, searching
// and data events over a subclass's cursor.
//
// Contents: helpers | life cycle | state | opening and closing | the record
// window | navigation | bookmarks | editing | fields | field data |
// filtering and searching | data events | provider | streaming.
#include "platform/db/DataSet.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/ObjectField.h"
#include "platform/db/Params.h"
#include "platform/rtl/Collation.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <algorithm>
#include <cstring>

namespace {

// The unit name attached to the assertion failures raised in this file.
constexpr const char* kUnit = "DataSet";

// Runs `body`; when it raises, runs `undo` and raises the body's error again.
// A failure of `undo` is dropped: the first error is the one to report.
template <class Body, class Undo>
void UndoOnFailure(Body body, Undo undo)
{
    try {
        body();
    } catch (...) {
        try {
            undo();
        } catch (...) {
            // Whatever it was, the body's error is the one raised below.
        }
        // A bare throw re-raises the body's exception object with its original type.
        throw;
    }
}

// Runs `body`, then `cleanup` whether or not `body` raised.
template <class Body, class Cleanup>
void Finally(Body body, Cleanup cleanup)
{
    // When the body raises, UndoOnFailure runs the cleanup and passes the error on, so the next
    // line runs only after success. Either way the cleanup runs once.
    UndoOnFailure(body, cleanup);
    cleanup();
}

// The types compared as text by Locate and Lookup.
bool IsTextType(TFieldType type)
{
    // ftGuid counts as text here, so GUID keys are compared through AsString and may match
    // partially or without regard to case.
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftGuid:
    case ftOraClob: return true;
    default: return false;
    }
}

// The family a field type belongs to: a field may be bound to a definition of
// any type of its family (a float field to a currency column, a string field
// to a fixed-width one, a date field to a date-time column).
TFieldType BaseFieldType(TFieldType type)
{
    // Example: ftCurrency and ftFloat both map to ftFloat, and ftMemo and ftBlob both map to
    // ftBlob, so those pairs bind. ftSmallint is not listed and maps to itself, so a smallint
    // field against an ftInteger definition is a mismatch.
    switch (type) {
    case ftCurrency: return ftFloat;
    case ftDate:
    case ftTime: return ftDateTime;
    case ftAutoInc: return ftInteger;
    case ftFixedChar: return ftString;
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob: return ftBlob;
    default: return type;
    }
}

// Every field of `fields`, children after their parent.
void CollectFields(const TFields& fields, std::vector<TField*>& out)
{
    // The walk is depth-first. For fields A (an object field with child A.B) and C, the order is
    // A, A.B, C.
    for (TField* field : fields.List()) {
        out.push_back(field);
        if (auto* object = dynamic_cast<TObjectField*>(field))
            CollectFields(*object->Fields(), out);
    }
}

// The definition a field of `fullName` ("Addr.City") binds to, or nullptr.
TFieldDef* FindDefByFullName(TFieldDefs* defs, std::string_view fullName)
{
    // The whole name is looked up first, so a definition whose own name contains a dot wins over
    // splitting the name.
    if (auto* def = static_cast<TFieldDef*>(static_cast<TDefCollection*>(defs)->Find(fullName)))
        return def;
    // The name is split only at its first dot. For "Addr.Zip.Code", "Addr" is looked up and
    // "Zip.Code" is resolved recursively in its child definitions.
    const auto dot = fullName.find('.');
    if (dot == std::string_view::npos)
        return nullptr;
    auto* parent = static_cast<TFieldDef*>(static_cast<TDefCollection*>(defs)->Find(fullName.substr(0, dot)));
    if (parent == nullptr || !parent->HasChildDefs())
        return nullptr;
    return FindDefByFullName(parent->ChildDefs(), fullName.substr(dot + 1));
}

// One key per key field: the value itself for one field, the elements of an
// array otherwise (missing elements are Null).
std::vector<Variant> SplitKeyValues(const Variant& keyValues, size_t fieldCount)
{
    // Example: three key fields with a two-element array give the two elements and Null for the
    // third. Elements beyond the field count are ignored. A non-array value fills the first key
    // and leaves the rest Null.
    std::vector<Variant> keys(fieldCount, Variant::Null());
    if (keyValues.VarType() == (varArray | varVariant)) {
        const auto& elements = keyValues.Elements();
        if (fieldCount == 1 && elements.size() == 1)
            keys[0] = elements[0];
        else
            for (size_t i = 0; i < fieldCount && i < elements.size(); ++i)
                keys[i] = elements[i];
    } else if (fieldCount > 0) {
        keys[0] = keyValues;
    }
    return keys;
}

bool FieldMatches(TField* field, const Variant& key, TLocateOptions options)
{
    // A clear key matches only a Null field, and a Null field matches no other key.
    if (VarIsClear(key))
        return field->IsNull();
    if (field->IsNull())
        return false;
    // The text path is chosen when either side is textual, so an integer field searched with the
    // string "42" is compared through its AsString.
    if (IsTextType(field->DataType()) || key.VarType() == varString || key.VarType() == varOleStr) {
        AnsiString text = field->AsString();
        const AnsiString wanted = key.AsString();
        // With loPartialKey the field text is cut to the key's length: "Smithson" against "Smi"
        // matches. Text shorter than the key is left whole, so it cannot match.
        if (options.Contains(loPartialKey) && text.size() > wanted.size())
            text.resize(wanted.size());
        return options.Contains(loCaseInsensitive) ? AnsiCompareText(text, wanted) == 0 : text == wanted;
    }
    return VarEqual(field->Value(), key);
}

// DataSetStateName indexes this table by the state's ordinal value, so the names must follow the
// order of TDataSetState. A value past the end prints "?".
const char* const kStateNames[] = {"dsInactive",   "dsBrowse",       "dsEdit",     "dsInsert",   "dsSetKey",
                                   "dsCalcFields", "dsFilter",       "dsNewValue", "dsOldValue", "dsCurValue",
                                   "dsBlockRead",  "dsInternalCalc", "dsOpening"};

}  // namespace

const char* DataSetStateName(TDataSetState state)
{
    const auto index = static_cast<size_t>(state);
    return index < std::size(kStateNames) ? kStateNames[index] : "?";
}

// ============================================================================
// Life cycle
// ============================================================================

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner), fields_(std::make_unique<TFields>(this)), fieldDefs_(std::make_unique<TFieldDefs>(this))
{}

TDataSet::~TDataSet()
{
    // Reached without BeforeDestruction only for datasets not allocated with
    // new; their subclass has closed them (or leaks what its buffers hold).
    TearDown();
}

void TDataSet::BeforeDestruction()
{
    TearDown();
    TComponent::BeforeDestruction();
}

void TDataSet::TearDown()
{
    // BeforeDestruction and the destructor both call TearDown; this flag makes the second call
    // return at once.
    if (tornDown_)
        return;
    tornDown_ = true;
    // This comes before closing, so SetActive(false) finds csDestroying set and skips BeforeClose
    // and AfterClose.
    Destroying();
    try {
        SetActive(false);
    } catch (...) {
        // A dataset that cannot close cleanly is going away regardless.
    }
    if (dataSetField_ != nullptr)
        SetDataSetField(nullptr);
    // The loop works on a copy because SetDataSetField(nullptr) erases each nested dataset from
    // nestedDataSets_.
    for (TDataSet* nested : std::vector<TDataSet*>(nestedDataSets_))
        if (nested->dataSetField_ != nullptr)
            nested->SetDataSetField(nullptr);
    // RemoveDataSource erases the source from dataSources_, so taking the last one each time
    // empties the list.
    while (!dataSources_.empty())
        RemoveDataSource(dataSources_.back());
    // The fields go last, after the cursor has closed and no source is left to read them.
    DestroyFields();
}

// ============================================================================
// State
// ============================================================================

void TDataSet::CheckState(TDataSetState from, TDataSetState to) const
{
    // Any state may go to dsInactive. Every other change passes through dsBrowse: dsEdit to
    // dsInsert raises, while dsEdit to dsBrowse to dsInsert does not.
    bool allowed = false;
    if (to == dsInactive) {
        allowed = true;
    } else {
        switch (from) {
        case dsInactive: allowed = to == dsBrowse || to == dsOpening; break;
        case dsOpening: allowed = to == dsBrowse; break;
        case dsBrowse: allowed = to == dsEdit || to == dsInsert || to == dsSetKey || to == dsBlockRead; break;
        case dsEdit:
        case dsInsert:
        case dsSetKey:
        case dsBlockRead: allowed = to == dsBrowse; break;
        default:
            // A temporary state is left by RestoreState only.
            allowed = false;
            break;
        }
    }
    if (!allowed) {
        const std::string text =
            std::string("Invalid dataset state change from ") + DataSetStateName(from) + " to " + DataSetStateName(to);
        throw EAssertionFailed(text, kUnit);
    }
}

void TDataSet::CheckWindow() const
{
    // recordCount_ may range from 0 to bufferCount_. The active record must lie inside the filled
    // part, or be 0 when the window is empty.
    Assert(recordCount_ >= 0 && recordCount_ <= bufferCount_, "Record count outside the window", kUnit);
    Assert(recordCount_ == 0 ? activeRecord_ == 0 : activeRecord_ >= 0 && activeRecord_ < recordCount_,
           "Active record outside the window", kUnit);
    // The extra buffer is the spare that TempBuffer hands out. For example, three window slots
    // mean four buffers, and zero slots mean none at all.
    Assert(buffers_.size() == (bufferCount_ > 0 ? static_cast<size_t>(bufferCount_) + 1 : 0),
           "Record buffers do not match the buffer count", kUnit);
    Assert(!(state_ == dsEdit || state_ == dsInsert) || recordCount_ > 0, "Editing without a record", kUnit);
}

void TDataSet::SetState(TDataSetState value)
{
    if (state_ == value)
        return;
    // State changes are refused while a temporary state is held, because RestoreState would later
    // overwrite the new state.
    Assert(tempStateDepth_ == 0, "State change while a temporary state is held", kUnit);
    CheckState(state_, value);
    state_ = value;
    // Every real state change starts with an unmodified record.
    modified_ = false;
    CheckWindow();
    DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState value)
{
    // A temporary state skips CheckState and sends no deUpdateState. The caller hands the returned
    // state to RestoreState, and the pairs may nest, which tempStateDepth_ counts.
    const TDataSetState previous = state_;
    state_ = value;
    ++tempStateDepth_;
    return previous;
}

void TDataSet::RestoreState(TDataSetState value)
{
    Assert(tempStateDepth_ > 0, "RestoreState without SetTempState", kUnit);
    state_ = value;
    --tempStateDepth_;
}

// ============================================================================
// Opening and closing
// ============================================================================

void TDataSet::SetActive(bool value)
{
    // While a stream is read both True and False are stored; Loaded acts only on True.
    if (HasState(csReading)) {
        streamedActive_ = value;
        return;
    }
    if (Active() == value)
        return;
    if (value) {
        // If OpenCursor raises, CloseCursor undoes it and the error goes on. OpenCursorComplete is
        // then never reached, so the state stays dsInactive.
        DoBeforeOpen();
        // Whatever the cursor opened is closed again on an error.
        UndoOnFailure([this] { OpenCursor(false); }, [this] { CloseCursor(); });
        OpenCursorComplete();
    } else {
        const bool destroying = HasState(csDestroying);
        if (!destroying)
            DoBeforeClose();
        // The state drops to dsInactive before CloseCursor, so the sources hear deUpdateState
        // while the buffers still exist.
        SetState(dsInactive);
        CloseCursor();
        if (!destroying)
            DoAfterClose();
    }
}

void TDataSet::OpenCursorComplete()
{
    // This flag stays false when OpenCursor did not run DoInternalOpen, for example when the state
    // was already dsOpening. The cursor is then closed again.
    if (internalOpenComplete_) {
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty())
            DoAfterScroll();
    } else {
        SetState(dsInactive);
        CloseCursor();
    }
}

void TDataSet::OpenCursor(bool infoQuery)
{
    // An info query only fills the field definitions; DoInternalOpen and its record fetching are
    // skipped.
    if (infoQuery)
        InternalInitFieldDefs();
    else if (state_ != dsOpening)
        DoInternalOpen();
}

void TDataSet::DoInternalOpen()
{
    // Records whether the dataset had no fields at all before InternalOpen ran.
    defaultFields_ = FieldCount() == 0;
    ClearBuffers();
    InternalOpen();
    // The flag must be set before UpdateBufferCount, because SetBufferCount fetches records into a
    // growing window only when it is true.
    internalOpenComplete_ = true;
    UpdateBufferCount();
    bof_ = true;
    // bof_ is set at open; eof_ is set only when the first fill fetched no record.
    eof_ = recordCount_ == 0;
}

void TDataSet::CloseCursor()
{
    // Field buffers are freed and the window is emptied before SetBufferCount(0) releases every
    // record buffer. Only then does the subclass's InternalClose run.
    blockReadSize_ = 0;
    internalOpenComplete_ = false;
    FreeFieldBuffers();
    ClearBuffers();
    SetBufferCount(0);
    InternalClose();
    internalOpenComplete_ = false;
}

void TDataSet::Refresh()
{
    // An inactive dataset reopens only when ReopensOnRefresh allows it. Otherwise CheckBrowseMode
    // below raises the closed-dataset error.
    if (!Active() && ReopensOnRefresh()) {
        Open();
        return;
    }
    DoBeforeRefresh();
    CheckBrowseMode();
    // The cursor is put on the active record, so InternalRefresh and the following Resync keep the
    // position.
    UpdateCursorPos();
    // The window is rebuilt and AfterRefresh runs even when InternalRefresh raises.
    Finally([this] { InternalRefresh(); },
            [this] {
                Resync({});
                DoAfterRefresh();
            });
}

void TDataSet::CheckActive() const
{
    if (state_ == dsInactive)
        DatabaseError(SDataSetClosed, this);
}

void TDataSet::CheckInactive()
{
    if (!Active())
        return;
    // While csUpdating or csDesigning is set, an open dataset is closed quietly instead of raising
    // SDataSetOpen.
    if (HasState(csUpdating) || HasState(csDesigning))
        Close();
    else
        DatabaseError(SDataSetOpen, this);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    // deCheckBrowseMode runs before the state is examined. It lets the links write pending edits,
    // and DataEvent passes it on to active nested datasets.
    DataEvent(deCheckBrowseMode, 0);
    switch (state_) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        // After UpdateRecord the modified_ flag decides the outcome, so an inserted record nobody
        // touched is cancelled rather than posted.
        if (modified_)
            Post();
        else
            Cancel();
        break;
    case dsSetKey: Post(); break;
    default: break;
    }
}

void TDataSet::CheckBiDirectional() const
{
    if (isUniDirectional_)
        DatabaseError(SDataSetUnidirectional, this);
}

void TDataSet::CheckCanModify()
{
    if (!CanModify())
        DatabaseError(SDataSetReadOnly, this);
}

// ============================================================================
// The record window
// ============================================================================

TRecordBuffer TDataSet::TempBuffer() const
{
    // The spare buffer sits just past the filled records. With recordCount_ 2 it is buffers_[2],
    // and it is null when no buffers exist.
    return buffers_.empty() ? nullptr : buffers_[static_cast<size_t>(recordCount_)];
}

TRecordBuffer TDataSet::Buffers(int index) const
{
    // The valid indexes run from 0 to bufferCount_, so the spare buffer is included.
    Assert(index >= 0 && static_cast<size_t>(index) < buffers_.size(), "Record buffer index out of range", kUnit);
    return buffers_[static_cast<size_t>(index)];
}

// Only buffer pointers rotate; no record data is copied. With [A,B,C,D], MoveBuffer(0,3) gives
// [B,C,D,A], and MoveBuffer(3,0) gives [D,A,B,C].
void TDataSet::MoveBuffer(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex)
        return;
    auto first = buffers_.begin();
    if (fromIndex < toIndex)
        std::rotate(first + fromIndex, first + fromIndex + 1, first + toIndex + 1);
    else
        std::rotate(first + toIndex, first + fromIndex, first + fromIndex + 1);
}

void TDataSet::ClearBuffers()
{
    // The buffers are kept; only the counters change. currentRecord_ -1 means the cursor's place
    // relative to the window is unknown.
    recordCount_ = 0;
    activeRecord_ = 0;
    currentRecord_ = -1;
    bof_ = true;
    eof_ = true;
}

void TDataSet::ActivateBuffers()
{
    // The record just fetched into buffers_[0], which is the spare when the window is empty,
    // becomes the whole window.
    recordCount_ = 1;
    activeRecord_ = 0;
    currentRecord_ = 0;
    bof_ = false;
    eof_ = false;
}

void TDataSet::SetCurrentRecord(int index)
{
    // When the cursor already stands on that slot, the subclass is not asked to reposition it.
    if (currentRecord_ == index)
        return;
    // A unidirectional cursor cannot move back, so only the index is recorded.
    if (!isUniDirectional_) {
        TRecordBuffer buffer = buffers_[static_cast<size_t>(index)];
        // The flag decides how to reach the record. Real and inserted records go by their buffer,
        // while the bfBOF and bfEOF placeholders of Insert and Append send the cursor to the start
        // or the end.
        switch (GetBookmarkFlag(buffer)) {
        case bfCurrent:
        case bfInserted: InternalSetToRecord(buffer); break;
        case bfBOF: InternalFirst(); break;
        case bfEOF: InternalLast(); break;
        }
    }
    currentRecord_ = index;
}

void TDataSet::UpdateCursorPos()
{
    if (recordCount_ > 0)
        SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord()
{
    // The fetch goes into the spare buffer. When the window is full, MoveBuffer(0, recordCount_)
    // turns [r0,r1,r2,new] into [r1,r2,new,r0], so r0 leaves and becomes the spare. activeRecord_
    // is not changed here; MoveBy accounts for the slide.
    TGetMode mode = gmNext;
    if (recordCount_ > 0) {
        SetCurrentRecord(recordCount_ - 1);
        // A record being inserted carries the bookmark of the record it goes
        // before, so the cursor already stands on the next record.
        if (state_ == dsInsert && currentRecord_ == activeRecord_ && GetBookmarkFlag(ActiveBuffer()) == bfInserted)
            mode = gmCurrent;
    }
    if (GetRecord(TempBuffer(), mode, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0)
        ActivateBuffers();
    else if (recordCount_ < bufferCount_)
        ++recordCount_;
    else
        MoveBuffer(0, recordCount_);
    currentRecord_ = recordCount_ - 1;
    return true;
}

bool TDataSet::GetPriorRecord()
{
    // MoveBuffer(recordCount_, 0) puts the fetched record first. A full window of three with the
    // active record at row 0 moves it to row 1, where r0 now sits. With the active record at row 2
    // it stays at 2 and lands on r1, because r2 fell out.
    CheckBiDirectional();
    if (recordCount_ > 0)
        SetCurrentRecord(0);
    if (GetRecord(TempBuffer(), gmPrior, true) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (recordCount_ == 0) {
        ActivateBuffers();
    } else {
        MoveBuffer(recordCount_, 0);
        if (recordCount_ < bufferCount_) {
            ++recordCount_;
            ++activeRecord_;
        } else if (activeRecord_ < recordCount_ - 1) {
            // The window was full: its last record fell out; the active one
            // keeps its record while it is still inside.
            ++activeRecord_;
        }
    }
    currentRecord_ = 0;
    return true;
}

int TDataSet::GetNextRecords()
{
    int fetched = 0;
    // Fetches until the window is full or the data ends, and returns how many records came in.
    while (recordCount_ < bufferCount_ && GetNextRecord())
        ++fetched;
    return fetched;
}

int TDataSet::GetPriorRecords()
{
    int fetched = 0;
    while (recordCount_ < bufferCount_ && GetPriorRecord())
        ++fetched;
    return fetched;
}

void TDataSet::SetBufferCount(int value)
{
    if (value == bufferCount_)
        return;
    const int oldCount = bufferCount_;
    // Example: 5 records with row 4 active, cut to 3 slots. drop = max(0, 4 - 2) = 2, so two front
    // records rotate out, leaving 3 records with row 2 active. Each link's firstRecord_ moves down
    // by the same 2 rows.
    if (value < bufferCount_ && recordCount_ > value) {
        // Records before the active one leave first, so it stays in the
        // window; then the window is cut at its new end.
        const int drop = std::max(0, activeRecord_ - (value - 1));
        for (int i = 0; i < drop; ++i) {
            MoveBuffer(0, recordCount_);
            --recordCount_;
            --activeRecord_;
        }
        recordCount_ = std::min(recordCount_, value);
        // The cursor's slot is forgotten when the window slid or it stood beyond the new end.
        if (drop > 0 || currentRecord_ >= recordCount_)
            currentRecord_ = -1;
        for (TDataSource* source : dataSources_)
            for (TDataLink* link : source->dataLinks_)
                link->firstRecord_ = std::max(0, link->firstRecord_ - drop);
    }
    if (value == 0) {
        for (TRecordBuffer& buffer : buffers_)
            FreeRecordBuffer(buffer);
        buffers_.clear();
    } else if (value < bufferCount_) {
        // The buffers past the new spare, index value, are released; the spare itself is kept.
        for (size_t i = static_cast<size_t>(value) + 1; i < buffers_.size(); ++i)
            FreeRecordBuffer(buffers_[i]);
        buffers_.resize(static_cast<size_t>(value) + 1);
    } else {
        while (buffers_.size() < static_cast<size_t>(value) + 1)
            buffers_.push_back(AllocRecordBuffer());
    }
    bufferCount_ = value;
    // When the window grows while open, it fills forward first and then backward, so a window
    // standing at the end of the data takes in earlier records.
    if (value > oldCount && internalOpenComplete_) {
        GetNextRecords();
        GetPriorRecords();
    }
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->dataLinks_)
            if (link->active_)
                link->UpdateRange();
}

void TDataSet::UpdateBufferCount()
{
    if (!IsCursorOpen())
        return;
    // largest starts at 1, so an open dataset with no links still keeps one record slot.
    int largest = 1;
    for (TDataSource* source : dataSources_)
        for (TDataLink* link : source->dataLinks_)
            largest = std::max(largest, link->bufferCount_);
    SetBufferCount(largest);
}

void TDataSet::Resync(TResyncMode mode)
{
    // With rmCenter the target row is (bufferCount_ - 1) / 2, so 10 slots give row 4. Otherwise
    // the record keeps its current row.
    ResyncAbove(mode, mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_);
}

void TDataSet::ResyncAbove(TResyncMode mode, int before)
{
    // A closed dataset has no buffers and nothing to resync.
    if (buffers_.empty())
        return;
    if (mode.Contains(rmExact)) {
        CursorPosChanged();
        if (GetRecord(TempBuffer(), gmCurrent, true) != grOK)
            DatabaseError(SRecordNotFound, this);
    } else if (GetRecord(TempBuffer(), gmCurrent, false) != grOK && GetRecord(TempBuffer(), gmNext, false) != grOK &&
               GetRecord(TempBuffer(), gmPrior, false) != grOK) {
        ClearBuffers();
        DataEvent(deDataSetChange, 0);
        return;
    }
    // The found record moves from the spare to row 0. Up to `before` earlier records are then
    // fetched above it, so it ends at that row when enough exist. Example: before 4 with two
    // earlier records places it at row 2. The window is then filled forward and backward.
    MoveBuffer(recordCount_, 0);
    ActivateBuffers();
    Finally(
        [&] {
            while (before > 0 && GetPriorRecord())
                --before;
            GetNextRecords();
            GetPriorRecords();
        },
        [this] { DataEvent(deDataSetChange, 0); });
}

void TDataSet::DisableControls()
{
    // Only the outermost call saves the state and resets the pending event. DataEvent may raise
    // the pending event to deLayoutChange while controls are disabled.
    if (disableCount_ == 0) {
        disableState_ = state_;
        enableEvent_ = deDataSetChange;
    }
    ++disableCount_;
}

void TDataSet::EnableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ > 0)
        return;
    // The sources learn the state (nothing happens when it is unchanged),
    // then what changed while they were not listening.
    DataEvent(deUpdateState, 0);
    // The pending event goes out only when the dataset was open both when controls were disabled
    // and now.
    if (disableState_ != dsInactive && state_ != dsInactive)
        DataEvent(enableEvent_, 0);
}

void TDataSet::SetBlockReadSize(int value)
{
    // A positive size posts or cancels any edit and enters dsBlockRead, where DataEvent tells no
    // source. Zero or less returns to dsBrowse.
    if (value > 0) {
        CheckBrowseMode();
        SetState(dsBlockRead);
    } else if (state_ == dsBlockRead) {
        SetState(dsBrowse);
    }
    blockReadSize_ = value;
}

void TDataSet::UpdateRecord()
{
    if (!dsWriteModes.Contains(state_))
        DatabaseError(SNotEditing, this);
    DataEvent(deUpdateRecord, 0);
}

// ============================================================================
// Navigation
// ============================================================================

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    // The window is emptied before InternalFirst. bof_ is set and the sources are told even when
    // the fetch raises.
    ClearBuffers();
    Finally(
        [this] {
            InternalFirst();
            GetNextRecord();
            GetNextRecords();
        },
        [this] {
            bof_ = true;
            DataEvent(deDataSetChange, 0);
        });
    DoAfterScroll();
}

void TDataSet::Last()
{
    // Last also needs a bidirectional cursor, because it fills the window with GetPriorRecord.
    CheckBiDirectional();
    CheckBrowseMode();
    DoBeforeScroll();
    ClearBuffers();
    Finally(
        [this] {
            InternalLast();
            GetPriorRecord();
            GetPriorRecords();
        },
        [this] {
            eof_ = true;
            DataEvent(deDataSetChange, 0);
        });
    DoAfterScroll();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    int moved = 0;
    DoBeforeScroll();
    // At eof_ a forward move, and at bof_ a backward one, fetches nothing, sends no scroll event
    // and returns 0. A distance of 0 also returns 0.
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = false;
        eof_ = false;
        int shift = 0;
        // shift counts window slides: -1 for each fetch that pushed a record out of a full window
        // going forward, +1 for each prior fetch. It reaches the links through deDataSetScroll,
        // even when a fetch raised.
        Finally(
            [&] {
                while (distance > 0) {
                    if (activeRecord_ < recordCount_ - 1) {
                        ++activeRecord_;
                    } else {
                        const bool slides = recordCount_ == bufferCount_;
                        if (!GetNextRecord()) {
                            eof_ = true;
                            break;
                        }
                        if (slides)
                            --shift;
                        activeRecord_ = recordCount_ - 1;
                    }
                    --distance;
                    // The sign follows the direction. MoveBy(-5) with only three earlier records
                    // returns -3 and sets bof_.
                    ++moved;
                }
                while (distance < 0) {
                    if (activeRecord_ > 0) {
                        --activeRecord_;
                    } else {
                        if (!GetPriorRecord()) {
                            bof_ = true;
                            break;
                        }
                        ++shift;
                        activeRecord_ = 0;
                    }
                    ++distance;
                    --moved;
                }
            },
            [&] { DataEvent(deDataSetScroll, shift); });
        DoAfterScroll();
    }
    return moved;
}

// The base ignores the requested number.
void TDataSet::SetRecNo(int) {}

// ============================================================================
// Bookmarks
// ============================================================================

bool TDataSet::BookmarkAvailable()
{
    // Only real records qualify: inserted records and the bfBOF and bfEOF placeholders have no
    // bookmark of their own.
    return (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
           GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark()
{
    TBookmark bookmark;
    // When no bookmark is available, or bookmarkSize_ is 0, the result is empty, which
    // GotoBookmark and GotoPlace ignore.
    if (BookmarkAvailable() && bookmarkSize_ > 0) {
        bookmark.resize(static_cast<size_t>(bookmarkSize_));
        GetBookmarkData(ActiveBuffer(), bookmark.data());
    }
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    if (bookmark.empty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(bookmark.data());
    // rmExact raises SRecordNotFound if the bookmarked record is gone; rmCenter puts it in the
    // middle of the window.
    Resync({rmExact, rmCenter});
    DoAfterScroll();
}

TDataSet::TPlace TDataSet::Place()
{
    // The row is kept with the bookmark, so GotoPlace can return the record to the same row of the
    // window instead of centring it.
    return {GetBookmark(), activeRecord_};
}

void TDataSet::GotoPlace(const TPlace& place)
{
    if (place.bookmark.empty())
        return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(place.bookmark.data());
    ResyncAbove({rmExact}, place.row);
    DoAfterScroll();
}

// The base treats every bookmark as invalid.
bool TDataSet::BookmarkValid(const TBookmark&)
{
    return false;
}

// The base reports every two bookmarks as equal.
int TDataSet::CompareBookmarks(const TBookmark&, const TBookmark&)
{
    return 0;
}

// ============================================================================
// Editing
// ============================================================================

template <class Operation>
void TDataSet::CheckOperation(Operation operation, const TDataSetErrorEvent& errorEvent)
{
    // Only EDatabaseError reaches the handler; other exceptions pass straight through. The cursor
    // is put on the active record before each attempt, and daRetry loops again, so a handler that
    // keeps answering daRetry keeps retrying.
    for (;;) {
        try {
            UpdateCursorPos();
            operation();
            return;
        } catch (EDatabaseError& error) {
            TDataAction action = daFail;
            if (errorEvent.Assigned())
                errorEvent(this, error, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
            // daRetry: once more.
        }
    }
}

void TDataSet::Edit()
{
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    // Editing an empty dataset turns into an insert.
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    // The calculated fields are refreshed before the state becomes dsEdit, while the buffer still
    // holds the record as read.
    GetCalcFields(ActiveBuffer());
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::BeginInsertAppend()
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend()
{
    // dsInsert is set before OnNewRecord so the handler can assign fields.
    SetState(dsInsert);
    // On an error the new record is given up: the subclass frees what it made
    // for it, and the window is rebuilt without it.
    UndoOnFailure([this] { DoOnNewRecord(); },
                  [this] {
                      UpdateCursorPos();
                      InternalCancel();
                      FreeFieldBuffers();
                      SetState(dsBrowse);
                      Resync({});
                  });
    // Fields set by OnNewRecord mark the record modified. That is cleared here, so a record nobody
    // touched later is cancelled rather than posted.
    modified_ = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert()
{
    BeginInsertAppend();
    // The bookmark of the current record is taken before the buffers move. The spare is rotated
    // into the active row, pushing the records below it down, and the last one falls out when the
    // window is full.
    const TBookmark before = GetBookmark();
    MoveBuffer(recordCount_, activeRecord_);
    CursorPosChanged();
    TRecordBuffer buffer = ActiveBuffer();
    InitRecord(buffer);
    // In an empty dataset the new record gets bfBOF. Otherwise it carries the bookmark of the
    // record it goes before.
    if (recordCount_ == 0)
        SetBookmarkFlag(buffer, bfBOF);
    else if (!before.empty())
        SetBookmarkData(buffer, before.data());
    if (recordCount_ < bufferCount_)
        ++recordCount_;
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Append()
{
    BeginInsertAppend();
    // The new record becomes row 0 with bfEOF. GetPriorRecords then repositions the cursor at the
    // end through that flag and fetches the earlier records above it, so the new record stays
    // active at the bottom.
    ClearBuffers();
    TRecordBuffer buffer = buffers_[0];
    InitRecord(buffer);
    SetBookmarkFlag(buffer, bfEOF);
    recordCount_ = 1;
    bof_ = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
}

void TDataSet::Post()
{
    // UpdateRecord writes the controls' values first and raises SNotEditing when the state allows
    // no writing.
    UpdateRecord();
    switch (state_) {
    case dsEdit:
    case dsInsert:
        DataEvent(deCheckBrowseMode, 0);
        DoBeforePost();
        CheckOperation([this] { InternalPost(); }, OnPostError);
        // After a successful post the field buffers are freed and the window is rebuilt around the
        // cursor.
        FreeFieldBuffers();
        SetState(dsBrowse);
        Resync({});
        DoAfterPost();
        break;
    case dsSetKey: SetState(dsBrowse); break;
    default: break;
    }
}

void TDataSet::Cancel()
{
    switch (state_) {
    case dsEdit:
    case dsInsert: {
        DataEvent(deCheckBrowseMode, 0);
        DoBeforeCancel();
        // Cancelling an insert removes a record from the window, so it counts as a scroll.
        const bool scrolls = state_ == dsInsert;
        if (scrolls)
            DoBeforeScroll();
        UpdateCursorPos();
        InternalCancel();
        FreeFieldBuffers();
        SetState(dsBrowse);
        Resync({});
        DoAfterCancel();
        if (scrolls)
            DoAfterScroll();
        break;
    }
    case dsSetKey: SetState(dsBrowse); break;
    default: break;
    }
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting during an insert or key entry only cancels it.
    if (state_ == dsInsert || state_ == dsSetKey) {
        Cancel();
        return;
    }
    if (recordCount_ == 0)
        DatabaseError(SDataSetEmpty, this);
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InternalPost()
{
    std::vector<TField*> all;
    CollectFields(*fields_, all);
    for (TField* field : all) {
        // Required checks cover nested child fields too. Read-only and non-data fields are
        // skipped. The first Null field gets focus and raises SFieldRequired with its display
        // name.
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull()) {
            field->FocusControl();
            DatabaseErrorFmt(SFieldRequired, {field->DisplayName()});
        }
    }
}

void TDataSet::InsertRecord(std::initializer_list<Variant> values)
{
    Insert();
    SetFields(values);
    Post();
}

void TDataSet::AppendRecord(std::initializer_list<Variant> values)
{
    Append();
    SetFields(values);
    Post();
}

void TDataSet::SetFields(std::initializer_list<Variant> values)
{
    int index = 0;
    for (const Variant& value : values) {
        // Values go to fields by position: the first value to field 0, and so on. A clear Variant
        // sets the field Null through Clear instead of SetValue.
        TField* field = fields_->Fields(index++);
        if (VarIsClear(value))
            field->Clear();
        else
            field->SetValue(value);
    }
}

void TDataSet::ClearFields()
{
    if (!dsEditModes.Contains(state_))
        DatabaseError(SNotEditing, this);
    DataEvent(deCheckBrowseMode, 0);
    FreeFieldBuffers();
    // The active record is reinitialised in place. Its calculated fields are recalculated except
    // during key entry.
    InternalInitRecord(ActiveBuffer());
    if (state_ != dsSetKey)
        GetCalcFields(ActiveBuffer());
    DataEvent(deRecordChange, 0);
}

void TDataSet::InitRecord(TRecordBuffer buffer)
{
    InternalInitRecord(buffer);
    ClearCalcFields(buffer);
    // bfInserted is the default flag; Insert and Append overwrite it for an empty dataset or the
    // end.
    SetBookmarkFlag(buffer, bfInserted);
}

// ============================================================================
// Fields
// ============================================================================

int TDataSet::FieldCount() const
{
    return fields_->Count();
}

void TDataSet::SetFieldDefs(TFieldDefs* value)
{
    // The definitions are copied through Assign; the dataset keeps its own collection.
    fieldDefs_->Assign(value);
}

TField* TDataSet::FindField(std::string_view fieldName)
{
    return fields_->FindField(fieldName);
}

TField* TDataSet::FieldByName(std::string_view fieldName)
{
    TField* field = FindField(fieldName);
    if (field == nullptr)
        DatabaseErrorFmt(SFieldNotFound, {fieldName}, this);
    return field;
}

TField* TDataSet::FieldByNumber(int fieldNo)
{
    return fields_->FieldByNumber(fieldNo);
}

Variant TDataSet::FieldValues(std::string_view fieldNames)
{
    // A name without ';' yields a single value. "Name;City" yields a Variant array of the two
    // values in that order.
    if (fieldNames.find(';') == std::string_view::npos)
        return FieldByName(fieldNames)->Value();
    std::vector<TField*> list;
    GetFieldList(list, fieldNames);
    std::vector<Variant> values;
    values.reserve(list.size());
    for (TField* field : list)
        values.push_back(field->Value());
    return Variant::FromArray(std::move(values));
}

void TDataSet::SetFieldValues(std::string_view fieldNames, const Variant& value)
{
    if (fieldNames.find(';') == std::string_view::npos) {
        FieldByName(fieldNames)->SetValue(value);
        return;
    }
    std::vector<TField*> list;
    GetFieldList(list, fieldNames);
    const auto& values = value.Elements();
    // Missing elements set their fields to Null, and extra elements are ignored.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetValue(i < values.size() ? values[i] : Variant::Null());
}

void TDataSet::GetFieldNames(TStrings& list)
{
    fields_->GetFieldNames(list);
}

void TDataSet::GetFieldList(std::vector<TField*>& list, std::string_view fieldNames)
{
    // pos is 1-based and ExtractFieldName advances it. Any unknown name raises SFieldNotFound
    // through FieldByName, and the names before it stay in the list.
    int pos = 1;
    while (pos <= static_cast<int>(fieldNames.size()))
        list.push_back(FieldByName(ExtractFieldName(fieldNames, pos)));
}

TClass TDataSet::GetFieldClass(TFieldType fieldType)
{
    return DefaultFieldClass(fieldType);
}

void TDataSet::InitFieldDefs()
{
    // A closed dataset is opened in info mode just long enough to read its definitions, then
    // closed even on an error.
    if (IsCursorOpen())
        InternalInitFieldDefs();
    else
        Finally([this] { OpenCursor(true); }, [this] { CloseCursor(); });
}

void TDataSet::CreateFields()
{
    for (int i = 0; i < fieldDefs_->Count(); ++i) {
        TFieldDef* def = fieldDefs_->Items(i);
        // Definitions of unknown type are skipped, and so are hidden columns unless HiddenFields
        // is set.
        if (def->DataType() != ftUnknown && !(def->Attributes().Contains(faHiddenCol) && !fieldDefs_->HiddenFields()))
            def->CreateField(this);
    }
}

void TDataSet::DestroyFields()
{
    fields_->Clear();
}

void TDataSet::BindFields(bool binding)
{
    // The counters restart on every call, so binding and unbinding leave no stale sizes.
    calcFieldsSize_ = 0;
    internalCalcFields_ = false;
    int blobCount = 0;
    std::vector<TField*> all;
    CollectFields(*fields_, all);
    for (TField* field : all) {
        if (binding) {
            if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
                field->fieldNo_ = -1;
                // Calculated and lookup fields get slots laid end to end, each DataSize + 1 bytes.
                // Sizes 4 and 8 give offsets 0 and 5 and a calcFieldsSize_ of 14.
                field->offset_ = calcFieldsSize_;
                calcFieldsSize_ += field->DataSize() + 1;
            } else if (field->FieldKind() != fkAggregate) {
                TFieldDef* def = FindDefByFullName(fieldDefs_.get(), field->FullName());
                // A data field with no matching definition raises SFieldNotFound, and the fields
                // after it are neither bound nor checked.
                if (def == nullptr)
                    DatabaseErrorFmt(SFieldNotFound, {field->DisplayName()}, this);
                field->fieldNo_ = def->FieldNo();
                CheckFieldCompatibility(field, def);
                if (def->InternalCalcField() || field->FieldKind() == fkInternalCalc)
                    internalCalcFields_ = true;
                if (field->IsBlob()) {
                    field->size_ = def->Size();
                    // For blob fields the offset is a running index, 0, 1, 2, and not a byte
                    // position.
                    field->offset_ = blobCount++;
                }
            }
        }
        // Every field is bound or unbound, aggregates included, even though only the other kinds
        // were matched to definitions.
        field->Bind(binding);
    }
}

void TDataSet::CheckFieldCompatibility(TField* field, TFieldDef* fieldDef)
{
    if (BaseFieldType(field->DataType()) != BaseFieldType(fieldDef->DataType()))
        DatabaseErrorFmt(SFieldTypeMismatch,
                         {field->DisplayName(), FieldTypeName(field->DataType()), FieldTypeName(fieldDef->DataType())},
                         this);
}

void TDataSet::FreeFieldBuffers()
{
    std::vector<TField*> all;
    CollectFields(*fields_, all);
    for (TField* field : all)
        field->FreeBuffers();
}

void TDataSet::CalculateFields(TRecordBuffer buffer)
{
    // calcBuffer_ keeps pointing at the buffer after the call.
    calcBuffer_ = buffer;
    // Under dsInternalCalc the calculated fields are not cleared and lookups are not evaluated;
    // only OnCalcFields runs.
    if (state_ != dsInternalCalc) {
        ClearCalcFields(calcBuffer_);
        // Only top-level fields are searched for lookups, over a copy of the list.
        for (TField* field : std::vector<TField*>(fields_->List()))
            if (field->FieldKind() == fkLookup)
                field->CalcLookupValue();
    }
    DoOnCalcFields();
}

void TDataSet::GetCalcFields(TRecordBuffer buffer)
{
    // With no calculated area and no internal calculated fields there is nothing to compute.
    if (calcFieldsSize_ == 0 && !internalCalcFields_)
        return;
    // dsCalcFields makes the fields read and write the given buffer; the previous state comes back
    // even if OnCalcFields raises.
    const TDataSetState saved = SetTempState(dsCalcFields);
    Finally([&] { CalculateFields(buffer); }, [&] { RestoreState(saved); });
}

void TDataSet::UpdateCalcFields()
{
    if (state_ == dsSetKey || buffers_.empty())
        return;
    // Internal calculated fields are always refreshed; ordinary ones only when autoCalcFields_ is
    // set.
    if (internalCalcFields_ || (calcFieldsSize_ > 0 && autoCalcFields_))
        GetCalcFields(ActiveBuffer());
}

// ============================================================================
// Field data
// ============================================================================

bool TDataSet::NeedsConversion(TFieldType type)
{
    // The types whose in-memory field form differs from the form the subclass stores, so they pass
    // through DataConvert.
    switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBCD:
    case ftWideString: return true;
    default: return false;
    }
}

bool TDataSet::GetFieldData(TField*, void*)
{
    return false;
}

bool TDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat)
{
    // Native size is max(DataSize, 8) + 2. A DataSize of 8 needs 10 bytes on the stack; only more
    // than 64 bytes goes to the heap.
    if (nativeFormat || buffer == nullptr || !NeedsConversion(field->DataType()))
        return GetFieldData(field, buffer);
    // Dates, times and BCDs fit on the stack; the heap only for larger forms.
    const auto size = static_cast<size_t>(std::max(field->DataSize(), 8)) + 2;
    alignas(std::max_align_t) std::uint8_t local[64] = {};
    std::vector<std::uint8_t> heap;
    std::uint8_t* native = local;
    if (size > sizeof local) {
        heap.assign(size, 0);
        native = heap.data();
    }
    const bool present = GetFieldData(field, native);
    // When the value is absent, a wide string result is emptied and any other buffer is left as it
    // was.
    if (present)
        DataConvert(field, native, buffer, false);
    else if (field->DataType() == ftWideString)
        static_cast<WideString*>(buffer)->clear();
    return present;
}

void TDataSet::SetFieldData(TField*, const void*) {}

void TDataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat)
{
    if (nativeFormat || buffer == nullptr || !NeedsConversion(field->DataType())) {
        SetFieldData(field, buffer);
        return;
    }
    // Writing always builds the native form on the heap.
    std::vector<std::uint8_t> native(static_cast<size_t>(std::max(field->DataSize(), 8)) + 2, 0);
    DataConvert(field, buffer, native.data(), true);
    SetFieldData(field, native.data());
}

void TDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative)
{
    switch (field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        if (field->DataType() == ftDateTime) {
            // The common case in one step: a double of days and one of
            // milliseconds.
            double value;
            std::memcpy(&value, source, sizeof value);
            // A date-time is converted in one step between the day count and milliseconds.
            value = toNative ? DateTimeToMSecs(value) : MSecsToDateTime(value);
            std::memcpy(dest, &value, sizeof value);
        } else if (toNative) {
            TDateTime value;
            std::memcpy(&value, source, sizeof value);
            const TTimeStamp stamp = DateTimeToTimeStamp(value);
            // A date keeps only the stamp's day part, and a time only its milliseconds.
            if (field->DataType() == ftDate)
                std::memcpy(dest, &stamp.Date, sizeof stamp.Date);
            else
                std::memcpy(dest, &stamp.Time, sizeof stamp.Time);
        } else {
            TTimeStamp stamp{};
            if (field->DataType() == ftDate) {
                std::memcpy(&stamp.Date, source, sizeof stamp.Date);
                // A date read back has time 0, that is midnight.
                stamp.Time = 0;
            } else {
                std::memcpy(&stamp.Time, source, sizeof stamp.Time);
                // DateDelta as the day gives the result a date part of zero, so a time reads back
                // as a pure time of day.
                stamp.Date = DateDelta;
            }
            const TDateTime value = TimeStampToDateTime(stamp);
            std::memcpy(dest, &value, sizeof value);
        }
        break;
    case ftBCD:
        if (toNative) {
            Currency amount;
            std::memcpy(&amount, source, sizeof amount);
            // BCD uses precision 32, with the field's Size as scale clamped to 0..31.
            const TBcd bcd = CurrToBcd(amount, 32, std::clamp(field->Size(), 0, 31));
            std::memcpy(dest, &bcd, sizeof bcd);
        } else {
            TBcd bcd;
            std::memcpy(&bcd, source, sizeof bcd);
            const Currency amount = BcdToCurr(bcd);
            std::memcpy(dest, &amount, sizeof amount);
        }
        break;
    case ftWideString: {
        // room counts characters. Writing stores at most room characters plus a zero: Size 5 with
        // "abcdefg" stores "abcde" and a terminator. Reading stops at the first zero or after room
        // characters.
        const size_t room = static_cast<size_t>(std::max(field->Size(), 0));
        if (toNative) {
            const WideString& text = *static_cast<const WideString*>(source);
            const size_t count = std::min(text.size(), room);
            auto* out = static_cast<std::uint8_t*>(dest);
            std::memcpy(out, text.data(), count * sizeof(char16_t));
            const char16_t terminator = 0;
            std::memcpy(out + count * sizeof(char16_t), &terminator, sizeof terminator);
        } else {
            const auto* in = static_cast<const std::uint8_t*>(source);
            WideString text;
            for (size_t i = 0; i < room; ++i) {
                char16_t c;
                std::memcpy(&c, in + i * sizeof(char16_t), sizeof c);
                if (c == 0)
                    break;
                text.push_back(c);
            }
            *static_cast<WideString*>(dest) = std::move(text);
        }
        break;
    }
    case ftVariant:
        // A variant's native form is a live object, never bytes to copy.
        *static_cast<Variant*>(dest) = *static_cast<const Variant*>(source);
        break;
    // All other types are copied byte for byte, DataSize bytes.
    default: std::memcpy(dest, source, static_cast<size_t>(field->DataSize())); break;
    }
}

Variant TDataSet::GetStateFieldValue(TDataSetState state, TField* field)
{
    // Only data and internal calculated fields have per-state values; other kinds read Null. The
    // temporary state picks which record image is read, for example dsOldValue.
    if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc)
        return Variant::Null();
    const TDataSetState saved = SetTempState(state);
    Variant value;
    Finally([&] { value = field->AsVariant(); }, [&] { RestoreState(saved); });
    return value;
}

void TDataSet::SetStateFieldValue(TDataSetState state, TField* field, const Variant& value)
{
    // Only data fields can be written this way; other kinds are silently skipped.
    if (field->FieldKind() != fkData)
        return;
    const TDataSetState saved = SetTempState(state);
    Finally([&] { field->SetAsVariant(value); }, [&] { RestoreState(saved); });
}

// The base reports no current record.
bool TDataSet::GetCurrentRecord(TRecordBuffer)
{
    return false;
}

// ============================================================================
// Filtering and searching
// ============================================================================

void TDataSet::SetFiltered(bool value)
{
    // On an open dataset a pending edit is posted or cancelled before the filter setting changes.
    if (Active())
        CheckBrowseMode();
    filtered_ = value;
}

void TDataSet::SetFilterText(const AnsiString& value)
{
    if (Active())
        CheckBrowseMode();
    filterText_ = value;
}

void TDataSet::SetFilterOptions(TFilterOptions value)
{
    if (Active())
        CheckBrowseMode();
    filterOptions_ = value;
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& value)
{
    onFilterRecord_ = value;
}

bool TDataSet::FilterAccepts(TRecordBuffer buffer)
{
    // Without a handler every record is accepted.
    if (!onFilterRecord_.Assigned())
        return true;
    const TRecordBuffer savedBuffer = filterBuffer_;
    // The previous buffer is restored afterwards, so a filter check can run inside another.
    filterBuffer_ = buffer;
    const TDataSetState saved = SetTempState(dsFilter);
    bool accept = true;
    Finally([&] { onFilterRecord_(this, accept); },
            [&] {
                RestoreState(saved);
                filterBuffer_ = savedBuffer;
            });
    return accept;
}

bool TDataSet::FindRecord(bool restart, bool goForward)
{
    CheckBrowseMode();
    DoBeforeScroll();
    // found_ is cleared before searching, so a failed search leaves it false.
    SetFound(false);
    if (restart) {
        if (goForward)
            InternalFirst();
        else
            InternalLast();
        // With restart the search begins at the first or last record. Without it, it begins at the
        // active record, and an empty dataset returns false at once.
        CursorPosChanged();
    } else if (IsEmpty()) {
        return false;
    } else {
        UpdateCursorPos();
    }
    // The cursor leaves the window's records from here on.
    CursorPosChanged();
    bool found = false;
    // Candidates are fetched into the spare buffer, so the window's records stay as they were
    // until a match is found and centred.
    while (!found && GetRecord(TempBuffer(), goForward ? gmNext : gmPrior, true) == grOK)
        found = FilterAccepts(TempBuffer());
    if (found) {
        Resync({rmExact, rmCenter});
        SetFound(true);
        DoAfterScroll();
    }
    return found;
}

bool TDataSet::ScanForKey(std::string_view keyFields, const Variant& keyValues, TLocateOptions options)
{
    std::vector<TField*> fields;
    GetFieldList(fields, keyFields);
    // Every scan starts again at the first record. The key fields are compared in order and the
    // comparison stops at the first one that differs.
    const std::vector<Variant> keys = SplitKeyValues(keyValues, fields.size());
    CursorPosChanged();
    InternalFirst();
    TRecordBuffer buffer = TempBuffer();
    while (GetRecord(buffer, gmNext, true) == grOK) {
        const TRecordBuffer savedCalc = calcBuffer_;
        calcBuffer_ = buffer;
        // dsCalcFields with calcBuffer_ on the spare makes the fields read the candidate record,
        // not the active one.
        const TDataSetState saved = SetTempState(dsCalcFields);
        bool matches = true;
        Finally(
            [&] {
                for (size_t i = 0; i < fields.size() && matches; ++i)
                    matches = FieldMatches(fields[i], keys[i], options);
            },
            [&] {
                RestoreState(saved);
                calcBuffer_ = savedCalc;
            });
        // On a match the cursor is left on that record, which Locate and Lookup both rely on.
        if (matches)
            return true;
    }
    return false;
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    DoBeforeScroll();
    // On a match the window is rebuilt around the found record and centred.
    SetFound(ScanForKey(keyFields, keyValues, options));
    if (!found_)
        return false;
    Resync({rmExact, rmCenter});
    DoAfterScroll();
    return true;
}

Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields)
{
    CheckBrowseMode();
    // Empty options make Lookup match exactly and with case.
    if (!ScanForKey(keyFields, keyValues, {}))
        return Variant::Null();
    // The found record is still in the spare buffer: its values are read
    // there, and the window never moves.
    const TRecordBuffer savedCalc = calcBuffer_;
    calcBuffer_ = TempBuffer();
    const TDataSetState saved = SetTempState(dsCalcFields);
    Variant result;
    Finally([&] { result = FieldValues(resultFields); },
            [&] {
                RestoreState(saved);
                calcBuffer_ = savedCalc;
            });
    return result;
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField*, TBlobStreamMode)
{
    // The base offers no blob streams and returns null.
    return nullptr;
}

// ============================================================================
// Data events and links
// ============================================================================

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info)
{
    // Sources hear events only while controls are enabled, no temporary state is held and no block
    // read runs. The dataset's own handling below happens in any case.
    bool notify = disableCount_ == 0 && tempStateDepth_ == 0 && state_ != dsBlockRead;
    switch (event) {
    case deFieldChange: {
        // For deFieldChange the info value carries the changed TField pointer.
        auto* field = reinterpret_cast<TField*>(info);
        if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc)
            SetModified(true);
        if (field->FieldKind() == fkData)
            UpdateCalcFields();
        field->Change();
        break;
    }
    // A property change marks the field definitions as out of date.
    case dePropertyChange: fieldDefs_->SetUpdated(false); break;
    case deCheckBrowseMode:
        // The nested list is copied because a nested dataset may change it while it posts.
        for (TDataSet* nested : std::vector<TDataSet*>(nestedDataSets_))
            if (nested->Active())
                nested->CheckBrowseMode();
        break;
    case deDataSetChange:
    case deDataSetScroll: NotifyNestedDataSets(); break;
    case deLayoutChange:
        // A layout change while controls are disabled raises the event EnableControls will send to
        // deLayoutChange.
        if (disableCount_ > 0)
            enableEvent_ = deLayoutChange;
        break;
    case deUpdateState:
        // A dataset that closes while its controls are disabled tells its
        // sources at once, so no link reads the buffers it freed.
        if (disableCount_ > 0 && state_ == dsInactive && tempStateDepth_ == 0)
            notify = true;
        break;
    default: break;
    }
    if (!notify)
        return;
    // Sources are told from a copy, so a handler may remove its source.
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_))
        source->DataEvent(event, info);
}

void TDataSet::NotifyNestedDataSets()
{
    for (TDataSet* nested : std::vector<TDataSet*>(nestedDataSets_))
        if (nested->Active())
            nested->DataEvent(deParentScroll, 0);
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource)
{
    // Walks the master chain: from a source to its dataset, then to that dataset's own DataSource.
    // A dataset nested in this one also counts as linked.
    while (dataSource != nullptr) {
        TDataSet* dataSet = dataSource->DataSet();
        if (dataSet == nullptr)
            break;
        if (dataSet == this)
            return true;
        if (dataSet->DataSetField() != nullptr && dataSet->DataSetField()->DataSet() == this)
            return true;
        dataSource = dataSet->GetDataSource();
    }
    return false;
}

void TDataSet::AddDataSource(TDataSource* dataSource)
{
    // The window is resized for the new source's links before the source learns its state.
    dataSources_.push_back(dataSource);
    dataSource->dataSet_ = this;
    UpdateBufferCount();
    dataSource->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource)
{
    // The source is detached and told first; the window is then shrunk to the remaining links.
    dataSource->dataSet_ = nullptr;
    dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), dataSource), dataSources_.end());
    dataSource->UpdateState();
    UpdateBufferCount();
}

void TDataSet::SetDataSetField(TDataSetField* value)
{
    if (value == dataSetField_)
        return;
    // The nested link may change only while the dataset is closed, or while it can be closed
    // quietly.
    CheckInactive();
    if (dataSetField_ != nullptr) {
        if (TDataSet* parent = dataSetField_->DataSet()) {
            auto& list = parent->nestedDataSets_;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        // Both sides of the link are cleared or set: the field's nestedDataSet_ and the parent's
        // nested list.
        dataSetField_->nestedDataSet_ = nullptr;
    }
    dataSetField_ = value;
    if (value != nullptr) {
        value->nestedDataSet_ = this;
        if (TDataSet* parent = value->DataSet())
            parent->nestedDataSets_.push_back(this);
    }
}

// ============================================================================
// Provider operations
// ============================================================================

void TDataSet::PSExecute()
{
    // The base raises for provider execution.
    DatabaseError(SProviderExecuteNotSupported, this);
}

int TDataSet::PSExecuteStatement(const AnsiString&, TParams*)
{
    DatabaseError(SProviderSQLNotSupported, this);
}

void TDataSet::PSSetCommandText(const AnsiString&)
{
    DatabaseError(SProviderSQLNotSupported, this);
}

void TDataSet::PSSetParams(TParams* params)
{
    // Null or empty parameters need nothing; any parameter raises, since the base runs no SQL.
    if (params != nullptr && params->Count() != 0)
        DatabaseError(SProviderSQLNotSupported, this);
}

AnsiString TDataSet::PSGetKeyFields()
{
    AnsiString result;
    // Top-level fields flagged pfInKey are joined with ';', for example "ID;Code". The result is
    // empty when none is flagged.
    for (TField* field : fields_->List()) {
        if (!field->ProviderFlags().Contains(pfInKey))
            continue;
        if (!result.empty())
            result += ';';
        result += field->FieldName();
    }
    return result;
}

// ============================================================================
// Streaming
// ============================================================================

void TDataSet::Loaded()
{
    TComponent::Loaded();
    // Only a stored Active of True opens the dataset after loading.
    if (!streamedActive_)
        return;
    try {
        SetActive(true);
    } catch (...) {
        // At design time an open error goes to InternalHandleException instead of being raised.
        if (!HasState(csDesigning))
            throw;
        InternalHandleException();
    }
}

void TDataSet::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only fields owned by `root` are reported, from a copy of the list.
    for (TField* field : std::vector<TField*>(fields_->List()))
        if (field->Owner() == root)
            proc(field);
}
