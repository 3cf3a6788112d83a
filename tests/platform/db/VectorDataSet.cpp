// TVectorDataSet: rows in a vector behind the platform dataset's virtual
// operations.
#include "tests/platform/db/VectorDataSet.h"

#include "platform/db/BlobField.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Stream.h"

#include <algorithm>
#include <cstring>

namespace {

// Stored in a blob slot when the field is null or unset; any other value indexes blobs_.
constexpr std::int32_t kNoBlob = -1;

// Blob-like types are kept in the shared blobs_ list, not inside the row bytes.
bool IsBlobType(TFieldType type)
{
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftOraBlob:
    case ftOraClob: return true;
    default: return false;
    }
}

// Blobs keep a 4-byte handle into the row's blob list.
int NativeSize(TFieldType type, int size)
{
    return IsBlobType(type) ? 4 : NativeDataSize(type, size);
}

// memcpy lets values sit at any byte offset, since slots are packed with no alignment.
template <class T>
void Put(std::uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

template <class T>
T Get(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

// ============================================================================
// Blob streams
// ============================================================================

// A stream over one blob of the record the state selects. Writing makes a
// new text, put into the record buffer when the stream is destroyed.
class TVectorBlobStream : public TMemoryStream {
public:
    // Captures the record buffer the current state selects. Outside bmWrite it loads that record's
    // blob text, unless the field is null or there is no record. Any mode other than bmRead raises
    // unless the dataset is in edit or insert.
    TVectorBlobStream(TVectorDataSet& dataSet, TField* field, TBlobStreamMode mode) : dataSet_(dataSet), field_(field)
    {
        record_ = dataSet.ActiveRecordBuffer();
        if (mode != bmRead && dataSet.State() != dsEdit && dataSet.State() != dsInsert)
            DatabaseError(SNotEditing, &dataSet);
        // Slots are indexed by FieldNo - 1. The null flags follow the dataSize_ data bytes, one
        // byte per field: with dataSize_ 20, field 2's flag is byte 21.
        const auto& slot = dataSet.slots_[static_cast<size_t>(field->FieldNo() - 1)];
        const size_t nullAt = static_cast<size_t>(dataSet.dataSize_ + field->FieldNo() - 1);
        // bmWrite starts from an empty stream, so whatever is written replaces the old text.
        if (mode != bmWrite && record_ != nullptr && record_[nullAt] == 0) {
            const auto index = Get<std::int32_t>(record_ + slot.offset);
            const std::string& text = dataSet.blobs_[static_cast<size_t>(index)];
            TMemoryStream::Write(text.data(), static_cast<std::int64_t>(text.size()));
            // Rewinds after loading, so a reader starts at the first byte.
            Seek(0, soBeginning);
        }
        // A stream opened for writing counts as changed even if nothing is written, so closing it
        // stores an empty blob.
        modified_ = mode == bmWrite;
    }

    // On destruction, a changed stream appends its bytes to blobs_ as a new entry and points the
    // record's slot at it. An empty result marks the field null. Then deFieldChange is raised.
    ~TVectorBlobStream() override
    {
        if (!modified_ || record_ == nullptr)
            return;
        try {
            const auto& slot = dataSet_.slots_[static_cast<size_t>(field_->FieldNo() - 1)];
            const size_t nullAt = static_cast<size_t>(dataSet_.dataSize_ + field_->FieldNo() - 1);
            // The old entry is kept and a new one appended, so other rows' indexes into blobs_
            // stay valid.
            dataSet_.blobs_.emplace_back(static_cast<const char*>(Memory()), static_cast<size_t>(Size()));
            Put(record_ + slot.offset, static_cast<std::int32_t>(dataSet_.blobs_.size() - 1));
            record_[nullAt] = Size() == 0 ? 1 : 0;
            dataSet_.DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field_));
        } catch (const Exception&) {
            // A destructor must not throw; the write is lost, as on a failed post.
        }
    }

    // Any write marks the stream changed, so the destructor stores it.
    std::int64_t Write(const void* buffer, std::int64_t count) override
    {
        modified_ = true;
        return TMemoryStream::Write(buffer, count);
    }

    // Resizing, including truncating to zero, also marks the stream changed.
    void SetSize(std::int64_t size) override
    {
        modified_ = true;
        TMemoryStream::SetSize(size);
    }

private:
    TVectorDataSet& dataSet_;
    TField* field_;
    // The buffer chosen at construction; the destructor writes into this same buffer even if the
    // state has since changed.
    TRecordBuffer record_ = nullptr;
    bool modified_ = false;
};

// ============================================================================
// Definitions and rows
// ============================================================================

TVectorDataSet::TVectorDataSet(TComponent* owner) : TDataSet(owner) {}

TVectorDataSet::~TVectorDataSet()
{
    // Closes while this class is still whole (a dataset not made with new
    // gets no BeforeDestruction).
    Destroying();
    // Closing here frees oldBuffer_ and the fields.
    Close();
}

TFieldDef* TVectorDataSet::AddDef(const AnsiString& name, TFieldType type, int size, bool required)
{
    return FieldDefs()->Add(name, type, size, required);
}

// Packs the slots back to back in definition order. Blobs take 4 bytes each, so two blob fields
// get offsets 0 and 4 and dataSize_ becomes 8.
void TVectorDataSet::Layout()
{
    slots_.clear();
    dataSize_ = 0;
    for (int i = 0; i < FieldDefs()->Count(); ++i) {
        TFieldDef* def = FieldDefs()->Items(i);
        const int size = NativeSize(def->DataType(), def->Size());
        slots_.push_back({dataSize_, size, def->DataType()});
        dataSize_ += size;
    }
}

// Redoes the layout if definitions were added since the last one. Each row gets the next id and a
// zeroed buffer of record size. Fields without a given value are stored as null.
void TVectorDataSet::AddRow(std::initializer_list<Variant> values)
{
    if (slots_.size() != static_cast<size_t>(FieldDefs()->Count()))
        Layout();
    Row row{nextId_++, std::vector<std::uint8_t>(static_cast<size_t>(GetRecordSize()), 0)};
    size_t index = 0;
    for (const Variant& value : values)
        EncodeValue(row.data, index++, value);
    for (; index < slots_.size(); ++index)
        EncodeValue(row.data, index, Variant::Null());
    rows_.push_back(std::move(row));
}

// Writes one value into a row's bytes. Its null flag is set to 1 for a clear value and 0
// otherwise; a null blob slot also gets kNoBlob.
void TVectorDataSet::EncodeValue(std::vector<std::uint8_t>& data, size_t fieldIndex, const Variant& value)
{
    const Slot& slot = slots_[fieldIndex];
    std::uint8_t* at = data.data() + slot.offset;
    const bool isNull = VarIsClear(value);
    data[static_cast<size_t>(dataSize_) + fieldIndex] = isNull ? 1 : 0;
    if (isNull) {
        if (IsBlobType(slot.type))
            Put(at, kNoBlob);
        return;
    }
    switch (slot.type) {
    case ftString:
    case ftFixedChar:
    case ftGuid: {
        const AnsiString text = value.AsString();
        // Truncates to slot.size - 1 bytes, so the last byte of the slot always holds the
        // terminating zero.
        const size_t count = std::min(text.size(), static_cast<size_t>(slot.size - 1));
        std::memcpy(at, text.data(), count);
        at[count] = 0;
        break;
    }
    case ftWideString: {
        const WideString text = value.AsWideString();
        // Wide text uses 2 bytes per character: at most slot.size / 2 - 1 characters, then a zero
        // char16_t.
        const size_t count = std::min(text.size(), static_cast<size_t>(slot.size / 2 - 1));
        std::memcpy(at, text.data(), count * 2);
        Put<char16_t>(at + count * 2, 0);
        break;
    }
    case ftSmallint: Put(at, static_cast<std::int16_t>(value.AsInteger())); break;
    case ftWord: Put(at, static_cast<std::uint16_t>(value.AsInteger())); break;
    // True is stored as -1 in 16 bits, false as 0.
    case ftBoolean: Put(at, static_cast<std::int16_t>(value.AsBoolean() ? -1 : 0)); break;
    case ftInteger:
    case ftAutoInc: Put(at, value.AsInteger()); break;
    case ftLargeint: Put(at, value.AsInt64()); break;
    case ftFloat:
    case ftCurrency: Put(at, value.AsDouble()); break;
    // BCD values are stored through CurrToBcd with precision 32 and 4 decimal places.
    case ftBCD: Put(at, CurrToBcd(value.AsCurrency(), 32, 4)); break;
    case ftFMTBcd: Put(at, value.AsBcd()); break;
    // Dates keep the day part of a timestamp, times the time part, and date-times the whole
    // timestamp as milliseconds in a double.
    case ftDate: Put(at, DateTimeToTimeStamp(value.AsDate()).Date); break;
    case ftTime: Put(at, DateTimeToTimeStamp(value.AsDate()).Time); break;
    case ftDateTime: Put(at, TimeStampToMSecs(DateTimeToTimeStamp(value.AsDate()))); break;
    // Variable bytes: a 2-byte length, then the bytes themselves.
    case ftVarBytes: {
        const AnsiString bytes = value.AsString();
        Put(at, static_cast<std::uint16_t>(bytes.size()));
        std::memcpy(at + 2, bytes.data(), bytes.size());
        break;
    }
    default:
        // A blob value is appended to blobs_, and the slot keeps its index.
        if (IsBlobType(slot.type)) {
            blobs_.push_back(value.AsString());
            Put(at, static_cast<std::int32_t>(blobs_.size() - 1));
        }
        break;
    }
}

Variant TVectorDataSet::DecodeValue(const std::vector<std::uint8_t>& data, size_t fieldIndex) const
{
    const Slot& slot = slots_[fieldIndex];
    const std::uint8_t* at = data.data() + slot.offset;
    // A non-zero null flag yields a null variant, whatever the slot holds.
    if (data[static_cast<size_t>(dataSize_) + fieldIndex] != 0)
        return Variant::Null();
    switch (slot.type) {
    case ftString:
    case ftFixedChar:
    // Text is read up to the zero that EncodeValue or SetFieldData always writes.
    case ftGuid: return Variant(AnsiString(reinterpret_cast<const char*>(at)));
    case ftSmallint: return Variant(Get<std::int16_t>(at));
    case ftBoolean: return Variant(Get<std::int16_t>(at) != 0);
    case ftInteger:
    case ftAutoInc: return Variant(Get<std::int32_t>(at));
    case ftLargeint: return Variant(static_cast<long long>(Get<std::int64_t>(at)));
    case ftFloat:
    case ftCurrency: return Variant(Get<double>(at));
    case ftDateTime: return Variant::FromDate(TimeStampToDateTime(MSecsToTimeStamp(Get<double>(at))));
    default:
        if (IsBlobType(slot.type))
            return Variant(AnsiString(blobs_[static_cast<size_t>(Get<std::int32_t>(at))]));
        return Variant();
    }
}

// Reads a column of a stored row by definition name and row index, with no cursor or filter
// involved. It shows what was actually posted.
Variant TVectorDataSet::Stored(int row, const AnsiString& column) const
{
    const int index = const_cast<TVectorDataSet*>(this)->FieldDefs()->Find(column)->Index();
    return DecodeValue(rows_[static_cast<size_t>(row)].data, static_cast<size_t>(index));
}

// ============================================================================
// Record buffers and the cursor
// ============================================================================

TRecordBuffer TVectorDataSet::AllocRecordBuffer()
{
    // bufferSize_ is set in InternalOpen, so buffers can only be made once the dataset is open.
    auto* buffer = new std::uint8_t[static_cast<size_t>(bufferSize_)];
    std::memset(buffer, 0, static_cast<size_t>(bufferSize_));
    return buffer;
}

void TVectorDataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    delete[] buffer;
    buffer = nullptr;
}

// A new record starts with all data zero, every field flagged null and every blob slot at kNoBlob.
void TVectorDataSet::InternalInitRecord(TRecordBuffer buffer)
{
    std::memset(buffer, 0, static_cast<size_t>(dataSize_));
    std::memset(buffer + dataSize_, 1, slots_.size());
    for (const Slot& slot : slots_)
        if (IsBlobType(slot.type))
            Put(buffer + slot.offset, kNoBlob);
}

// The calculated-field area starts right after the record bytes.
void TVectorDataSet::ClearCalcFields(TRecordBuffer buffer)
{
    std::memset(buffer + GetRecordSize(), 0, static_cast<size_t>(CalcFieldsSize()));
}

// Copies a stored row, clears its calculated fields, and writes the 4-byte row id and the
// bfCurrent flag byte after it. These 5 bytes are why bufferSize_ is InfoOffset() + 5.
void TVectorDataSet::FillBuffer(TRecordBuffer buffer, const Row& row)
{
    std::memcpy(buffer, row.data.data(), row.data.size());
    ClearCalcFields(buffer);
    Put(buffer + InfoOffset(), row.id);
    buffer[InfoOffset() + 4] = static_cast<std::uint8_t>(bfCurrent);
}

// Runs OnFilterRecord only when filtering is on and a handler is set. The state is switched to
// dsFilter so field reads hit this buffer, and it is restored even when the handler throws.
bool TVectorDataSet::Accepts(TRecordBuffer buffer)
{
    if (!Filtered() || !OnFilterRecord().Assigned())
        return true;
    SetFilterBuffer(buffer);
    const TDataSetState saved = SetTempState(dsFilter);
    bool accept = true;
    try {
        OnFilterRecord()(this, accept);
    } catch (...) {
        RestoreState(saved);
        throw;
    }
    RestoreState(saved);
    return accept;
}

// cursor_ ranges from -1 (before the first row) to the row count (after the last). gmNext and
// gmPrior skip rows the filter rejects. With 3 rows and cursor 2, gmNext moves to 3 and returns
// grEOF; a further gmNext stays at 3.
TGetResult TVectorDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    ++getRecordCalls;
    const int count = static_cast<int>(rows_.size());
    switch (mode) {
    case gmCurrent:
        if (cursor_ < 0 || cursor_ >= count)
            return grError;
        FillBuffer(buffer, rows_[static_cast<size_t>(cursor_)]);
        if (!Accepts(buffer))
            return grError;
        break;
    case gmNext:
        for (;;) {
            if (cursor_ < count)
                ++cursor_;
            if (cursor_ >= count)
                return grEOF;
            FillBuffer(buffer, rows_[static_cast<size_t>(cursor_)]);
            if (Accepts(buffer))
                break;
        }
        break;
    case gmPrior:
        for (;;) {
            if (cursor_ >= 0)
                --cursor_;
            if (cursor_ < 0)
                return grBOF;
            FillBuffer(buffer, rows_[static_cast<size_t>(cursor_)]);
            if (Accepts(buffer))
                break;
        }
        break;
    }
    GetCalcFields(buffer);
    return grOK;
}

// The row id sits in the first 4 bytes after InfoOffset.
std::int32_t TVectorDataSet::RowId(TRecordBuffer buffer) const
{
    return Get<std::int32_t>(buffer + InfoOffset());
}

// Linear search by id; gives -1 once a row is deleted.
int TVectorDataSet::IndexOfId(std::int32_t id) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// A bookmark is the row id, not a position, so it still finds its row after inserts or deletes
// shift positions.
void TVectorDataSet::GetBookmarkData(TRecordBuffer buffer, void* data)
{
    std::memcpy(data, buffer + InfoOffset(), 4);
}

void TVectorDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data)
{
    std::memcpy(buffer + InfoOffset(), data, 4);
}

TBookmarkFlag TVectorDataSet::GetBookmarkFlag(TRecordBuffer buffer)
{
    return static_cast<TBookmarkFlag>(buffer[InfoOffset() + 4]);
}

void TVectorDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag)
{
    buffer[InfoOffset() + 4] = static_cast<std::uint8_t>(flag);
}

void TVectorDataSet::InternalGotoBookmark(const void* bookmark)
{
    cursor_ = IndexOfId(Get<std::int32_t>(static_cast<const std::uint8_t*>(bookmark)));
}

void TVectorDataSet::InternalSetToRecord(TRecordBuffer buffer)
{
    InternalGotoBookmark(buffer + InfoOffset());
}

// Valid only if it has 4 bytes and its id still names a stored row.
bool TVectorDataSet::BookmarkValid(const TBookmark& bookmark)
{
    return bookmark.size() == 4 && IndexOfId(Get<std::int32_t>(bookmark.data())) >= 0;
}

// An empty bookmark sorts before a non-empty one (0 - 1 = -1), and two empty ones are equal.
// Otherwise bookmarks compare by the rows' current positions.
int TVectorDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2)
{
    if (bookmark1.empty() || bookmark2.empty())
        return static_cast<int>(!bookmark1.empty()) - static_cast<int>(!bookmark2.empty());
    const int a = IndexOfId(Get<std::int32_t>(bookmark1.data()));
    const int b = IndexOfId(Get<std::int32_t>(bookmark2.data()));
    return (a > b) - (a < b);
}

// Counts only the rows the filter accepts, and gives 0 while closed.
int TVectorDataSet::GetRecordCount()
{
    if (!Active())
        return 0;
    TRecordBuffer scratch = AllocRecordBuffer();
    int count = 0;
    for (const Row& row : rows_) {
        FillBuffer(scratch, row);
        count += Accepts(scratch) ? 1 : 0;
    }
    FreeRecordBuffer(scratch);
    return count;
}

// Gives the 1-based place of the active row among accepted rows, or -1 outside dsBrowse or when
// empty.
int TVectorDataSet::GetRecNo()
{
    if (State() != dsBrowse || IsEmpty())
        return -1;
    const std::int32_t id = RowId(ActiveBuffer());
    TRecordBuffer scratch = AllocRecordBuffer();
    int number = 0;
    for (const Row& row : rows_) {
        FillBuffer(scratch, row);
        if (!Accepts(scratch))
            continue;
        ++number;
        if (row.id == id)
            break;
    }
    FreeRecordBuffer(scratch);
    return number;
}

// Moves to the value-th accepted row, counting from 1. A number past the end, or below 1, leaves
// the cursor alone and fires no scroll events.
void TVectorDataSet::SetRecNo(int value)
{
    CheckBrowseMode();
    TRecordBuffer scratch = AllocRecordBuffer();
    int number = 0;
    int found = -1;
    for (size_t i = 0; i < rows_.size() && found < 0; ++i) {
        FillBuffer(scratch, rows_[i]);
        if (Accepts(scratch) && ++number == value)
            found = static_cast<int>(i);
    }
    FreeRecordBuffer(scratch);
    if (found < 0)
        return;
    DoBeforeScroll();
    cursor_ = found;
    Resync({rmExact});
    DoAfterScroll();
}

// ============================================================================
// Opening, field data, editing
// ============================================================================

void TVectorDataSet::InternalOpen()
{
    Layout();
    SetBookmarkSize(4);
    if (DefaultFields())
        CreateFields();
    BindFields(true);
    // Room for the 4-byte row id and 1 flag byte after InfoOffset.
    bufferSize_ = InfoOffset() + 5;
    oldBuffer_ = AllocRecordBuffer();
    cursor_ = -1;
}

void TVectorDataSet::InternalClose()
{
    if (oldBuffer_ != nullptr)
        FreeRecordBuffer(oldBuffer_);
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
}

// Picks the buffer that field access uses in the current state. Old- and current-value states
// refill oldBuffer_ from the stored row, so they see the posted data, not pending edits.
TRecordBuffer TVectorDataSet::ActiveRecordBuffer()
{
    switch (State()) {
    case dsBrowse:
    case dsBlockRead: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return FilterBuffer();
    case dsOldValue:
    case dsCurValue: {
        if (IsEmpty())
            return nullptr;
        const int index = IndexOfId(RowId(ActiveBuffer()));
        if (index < 0)
            return nullptr;
        FillBuffer(oldBuffer_, rows_[static_cast<size_t>(index)]);
        return oldBuffer_;
    }
    default: return nullptr;
    }
}

// A physical field (FieldNo > 0) reports false when flagged null. For a blob only presence is
// reported; its bytes come through the blob stream. Other fields (FieldNo <= 0) live after the
// record, with a presence byte before the data.
bool TVectorDataSet::GetFieldData(TField* field, void* buffer)
{
    TRecordBuffer record = ActiveRecordBuffer();
    if (record == nullptr)
        return false;
    if (field->FieldNo() > 0) {
        const size_t index = static_cast<size_t>(field->FieldNo() - 1);
        if (record[static_cast<size_t>(dataSize_) + index] != 0)
            return false;
        const Slot& slot = slots_[index];
        if (buffer != nullptr && !IsBlobType(slot.type)) {
            // Copies no more than both the slot and the field's data size allow.
            const int count = std::min(slot.size, field->DataSize());
            std::memcpy(buffer, record + slot.offset, static_cast<size_t>(count));
        }
        return true;
    }
    const std::uint8_t* area = record + GetRecordSize() + field->Offset();
    if (area[0] == 0)
        return false;
    if (buffer != nullptr)
        std::memcpy(buffer, area + 1, static_cast<size_t>(field->DataSize()));
    return true;
}

// Raises outside the write states. Read-only fields may still be set in dsSetKey and dsFilter.
// Validate runs before anything is stored. A null buffer flags the field null. No deFieldChange is
// raised while calculating, filtering or setting new values.
void TVectorDataSet::SetFieldData(TField* field, const void* buffer)
{
    if (!dsWriteModes.Contains(State()))
        DatabaseError(SNotEditing, this);
    TRecordBuffer record = ActiveRecordBuffer();
    if (field->FieldNo() > 0) {
        if (State() == dsCalcFields)
            DatabaseError(SNotEditing, this);
        if (field->ReadOnly() && State() != dsSetKey && State() != dsFilter)
            DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()});
        field->Validate(buffer);
        if (field->FieldKind() != fkInternalCalc) {
            const size_t index = static_cast<size_t>(field->FieldNo() - 1);
            const Slot& slot = slots_[index];
            record[static_cast<size_t>(dataSize_) + index] = buffer == nullptr ? 1 : 0;
            if (buffer != nullptr) {
                const int count = std::min(slot.size, field->DataSize());
                std::memcpy(record + slot.offset, buffer, static_cast<size_t>(count));
                // Forces the last byte of a text slot to zero, so DecodeValue can read the text up
                // to it.
                if (slot.type == ftString || slot.type == ftFixedChar)
                    record[slot.offset + slot.size - 1] = 0;
            }
        }
    } else {
        std::uint8_t* area = record + GetRecordSize() + field->Offset();
        area[0] = buffer == nullptr ? 0 : 1;
        if (buffer != nullptr)
            std::memcpy(area + 1, buffer, static_cast<size_t>(field->DataSize()));
    }
    if (State() != dsCalcFields && State() != dsFilter && State() != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

std::unique_ptr<TStream> TVectorDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    return std::make_unique<TVectorBlobStream>(*this, field, mode);
}

// Copies the active buffer's record bytes. An edit replaces the row with the same id. An insert
// goes at the cursor, clamped into 0 to the row count (cursor -1 on an empty set inserts at 0).
void TVectorDataSet::InternalPost()
{
    TDataSet::InternalPost();
    ++internalPostCalls;
    TRecordBuffer record = ActiveBuffer();
    std::vector<std::uint8_t> data(record, record + GetRecordSize());
    if (State() == dsEdit) {
        const int index = IndexOfId(RowId(record));
        rows_[static_cast<size_t>(index)].data = std::move(data);
        cursor_ = index;
        return;
    }
    const int at = std::clamp(cursor_, 0, static_cast<int>(rows_.size()));
    const std::int32_t id = nextId_++;
    rows_.insert(rows_.begin() + at, Row{id, std::move(data)});
    // The new id is written back into the buffer, so its bookmark names the inserted row.
    Put(record + InfoOffset(), id);
    cursor_ = at;
}

void TVectorDataSet::InternalDelete()
{
    // Removes the row at the cursor's index.
    rows_.erase(rows_.begin() + cursor_);
}
