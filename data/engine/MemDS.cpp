// The dataset over the record store; see MemDS.h.
//
// Contents
//   1. Type mapping
//   2. The store, preparing and field definitions
//   3. Record buffers, navigation and bookmarks
//   4. Field data
//   5. Opening, closing and refreshing
//   6. Editing
//   7. Filtering and searching
//   8. Cached updates
//   9. Blob streams
#include "data/engine/MemDS.h"

#include "data/engine/CLRClasses.h"
#include "data/engine/Daconsts.h"
#include "platform/db/BlobField.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/NumericField.h"
#include "platform/db/ObjectField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Six numbers of a date text: year, month, day (year first, or day first
// when the year comes last) and hour, minute, second. False when the text
// holds no valid date and time.
bool DateTimeOfText(const char* text, TDateTime& value)
{
    // The text is cut into at most six runs of digits, any other character counting as a
    // separator, so a text laid out as day.month.year hour:minute:second gives its numbers in that
    // order. Time parts that the text does not hold stay 0.
    int numbers[6] = {0, 0, 0, 0, 0, 0};
    int digits[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    for (const char* p = text; *p != 0 && count < 6;) {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        // A run stops after 9 digits so that the number still fits an int; the rest of a longer
        // run becomes the next number and uses up one of the six slots.
        while (*p >= '0' && *p <= '9' && digits[count] < 9) {
            numbers[count] = numbers[count] * 10 + (*p - '0');
            ++digits[count];
            ++p;
        }
        ++count;
    }
    // A day, a month and a year are needed; with fewer than three numbers there is no date, and no
    // time is read on its own.
    if (count < 3)
        return false;
    // A first number of three or more digits is taken as the year, so its order is year, month,
    // day. A first number of one or two digits is taken as the day, with the year third. The year
    // goes on exactly as written: a text "12.5.33" gives day 12, month 5, year 33.
    const bool yearFirst = digits[0] > 2;
    const int year = yearFirst ? numbers[0] : numbers[2];
    const int day = yearFirst ? numbers[2] : numbers[0];
    // TryEncodeDateTime rejects out-of-range parts, such as a month of 13 or a minute of 60. Its
    // false result becomes the "no valid date" answer, so such a text reads as null.
    return TryEncodeDateTime(year, numbers[1], day, numbers[3], numbers[4], numbers[5], 0, value);
}

}  // namespace

namespace {

// The unit name that goes with each EAssertionFailed and Assert raised here.
const char* const kMemDSUnit = "MemDS";

// The kinds whose store Length becomes the field definition's Size in CreateFieldDefs and
// CreateChildDefs.
bool IsTextType(TFieldType type)
{
    return type == ftString || type == ftBytes || type == ftVarBytes || type == ftWideString || type == ftGuid ||
           type == ftFixedChar;
}

// Runs `body`, then `cleanup` on every way out.
template <typename Body, typename Cleanup>
void Finally(Body body, Cleanup cleanup)
{
    // Callers use this where the cleanup restores dataset state (temporary states, filter buffers,
    // cache buffers) that must come back whether the body returns or throws. An exception is
    // passed on after the cleanup.
    try {
        body();
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}

}  // namespace

// The record info at RecInfoOffset.
struct TMemDataSet::TRecInfo {
    // Layout of the seven info bytes that follow a buffer's record data and calculated fields:
    // bytes 0 to 3 hold the record number, byte 4 the update status, byte 5 the bookmark flag, and
    // byte 6 is 1 while the buffer holds references to the store's strings and blobs that FreeRefs
    // must give back.
    static int32_t RecordNumber(const uint8_t* info) { return Marshal::ReadInt32(info); }
    static void SetRecordNumber(uint8_t* info, int32_t value) { Marshal::WriteInt32(info, value); }
    static constexpr int UpdateStatus = 4;
    static constexpr int BookmarkFlag = 5;
    static constexpr int ComplexRefs = 6;
};

// A process-wide hook that InternalHandleException hands platform exceptions to. While it is
// empty, a handled exception is dropped without being shown.
std::function<void(const Exception& e)> ShowExceptionProc;

// =============================================================================
// 1. Type mapping
// =============================================================================

TFieldType GetFieldTypeOf(uint16_t dataType)
{
    // Several store codes share one field kind (both string codes, Int8 and Int16, Int64 and
    // UInt32, Float and Double). The mapping therefore does not round-trip:
    // GetDataType(ftSmallint) gives dcInt16 even for a column that came from dcInt8.
    switch (dataType) {
    case dcUnknown: return ftUnknown;
    case dcString:
    case dcExtString: return ftString;
    case dcInt8:
    case dcInt16: return ftSmallint;
    case dcInt32: return ftInteger;
    case dcFloat: return ftFloat;
    case dcDate: return ftDate;
    case dcTime: return ftTime;
    case dcDateTime: return ftDateTime;
    // Unsigned small integers (MySQL's unsigned SMALLINT and YEAR) and
    // doubles have fields of their own kinds, so no column is dropped.
    case dcUInt16: return ftWord;
    case dcDouble: return ftFloat;
    case dcBoolean: return ftBoolean;
    case dcInt64:
    case dcUInt32: return ftLargeint;
    case dcBlob: return ftBlob;
    case dcMemo: return ftMemo;
    case dcObject: return ftADT;
    case dcReference: return ftReference;
    case dcArray: return ftArray;
    case dcTable: return ftDataSet;
    case dcVariant: return ftVariant;
    case dcBytes: return ftBytes;
    case dcVarBytes:
    case dcExtVarBytes: return ftVarBytes;
    case dcWideString:
    case dcExtWideString: return ftWideString;
    case dcCurrency: return ftBCD;
    case dcFmtBCD: return ftFMTBcd;
    case dcGuid: return ftGuid;
    // A store code not listed here is an assertion failure, not ftUnknown. Only dcUnknown itself
    // maps to ftUnknown, which CreateFieldDefs then skips.
    default: throw EAssertionFailed(DaMessage(TDaMessage::SUnknownDataType), kMemDSUnit);
    }
}

// The reverse mapping, used where a field kind has to be turned into a store code. Kinds without a
// store form give dcUnknown instead of raising. ftCurrency goes to dcDouble and ftBCD to
// dcCurrency, which matches the 8-byte copy that DataConvert does for ftBCD.
uint16_t GetDataType(TFieldType fieldType)
{
    switch (fieldType) {
    case ftString: return dcString;
    case ftSmallint: return dcInt16;
    case ftInteger: return dcInt32;
    case ftWord: return dcUInt16;
    case ftBoolean: return dcBoolean;
    case ftFloat: return dcFloat;
    case ftCurrency: return dcDouble;
    case ftBCD: return dcCurrency;
    case ftDate: return dcDate;
    case ftTime: return dcTime;
    case ftDateTime: return dcDateTime;
    case ftBytes: return dcBytes;
    case ftVarBytes: return dcVarBytes;
    case ftAutoInc: return dcInt32;
    case ftBlob: return dcBlob;
    case ftMemo: return dcMemo;
    case ftFixedChar: return dcString;
    case ftWideString: return dcWideString;
    case ftLargeint: return dcInt64;
    case ftADT: return dcObject;
    case ftArray: return dcArray;
    case ftReference: return dcReference;
    case ftDataSet: return dcTable;
    case ftVariant: return dcVariant;
    case ftGuid: return dcGuid;
    case ftFMTBcd: return dcFmtBCD;
    default: return dcUnknown;
    }
}

// Virtual, so a descendant can map store codes differently. The TFieldDesc overload and
// CreateFieldDefs go through this one.
TFieldType TMemDataSet::GetFieldType(uint16_t dataType)
{
    return GetFieldTypeOf(dataType);
}

TFieldType TMemDataSet::GetFieldType(const TFieldDesc& fieldDesc)
{
    return GetFieldType(fieldDesc.DataType);
}

// =============================================================================
// 2. The store, preparing and field definitions
// =============================================================================

TMemDataSet::TMemDataSet(TComponent* owner) : TDataSet(owner)
{
    // Every bookmark handed out holds exactly one TRecBookmark. BookmarkValid and CompareBookmarks
    // treat any other size as no bookmark.
    SetBookmarkSize(static_cast<int>(sizeof(TRecBookmark)));
}

TMemDataSet::~TMemDataSet()
{
    // Closes while this class is still whole (a dataset not made with new
    // gets no BeforeDestruction).
    destroying_ = true;
    // destroying_ is set first so that UnPrepare, if reached during teardown, leaves FieldDefs
    // alone. The store is freed only after Close, since closing still reads it through data_.
    Destroying();
    Close();
    FreeIRecordSet();
}

TData* TMemDataSet::Data()
{
    // The store is made on first use. Any call that goes through Data() therefore creates a
    // TMemData, which is why the paths meant to work without a store (GetRecordCount, FreeRefs,
    // DeactivateFilters, CloseCursor) read data_ directly.
    if (!data_)
        CreateIRecordSet();
    return data_.get();
}

TMemData& TMemDataSet::MemData()
{
    // Sorting, the index field names, FindField and CompareFieldValue exist only on TMemData. A
    // store of another class that was set with SetIRecordSet fails this assertion.
    auto* memData = dynamic_cast<TMemData*>(Data());
    Assert(memData != nullptr, "The record store keeps no record list", kMemDSUnit);
    return *memData;
}

void TMemDataSet::CreateIRecordSet()
{
    // Overridable so that a descendant can install a store of its own class. SetIRecordSet takes
    // ownership.
    SetIRecordSet(new TMemData);
}

void TMemDataSet::FreeIRecordSet()
{
    data_.reset();
}

void TMemDataSet::SetIRecordSet(TData* value)
{
    // Passing the store already held must not reset data_, since that would delete the store being
    // installed.
    if (data_.get() != value)
        data_.reset(value);
    if (!value)
        return;
    // The store reports appends, updates, deletes and cached record applies back through these, so
    // the server-side work in the Do* methods runs from the store's own post and delete paths. The
    // lambdas capture this, so the store must not outlive the dataset.
    value->OnAppend = [this](void*) { DoPerformAppend(); };
    value->OnUpdate = [this](void*) { DoPerformUpdate(); };
    value->OnDelete = [this] { DoPerformDelete(); };
    value->OnApplyRecord = [this](TUpdateRecKind kind, TUpdateRecAction& action) { DoApplyRecord(kind, action); };
    // A store swapped in later takes over the dataset's cached-updates mode and sort order, so
    // replacing the store does not quietly change either.
    value->SetCachedUpdates(cachedUpdates_);
    if (auto* memData = dynamic_cast<TMemData*>(value))
        memData->SetIndexFieldNames(indexFieldNames_);
}

void TMemDataSet::Prepare()
{
    // Preparing twice does nothing. Field definitions are made here, so a prepared dataset can
    // show FieldDefs before it opens.
    if (GetPrepared())
        return;
    Data()->Prepare();
    CreateFieldDefs();
}

void TMemDataSet::UnPrepare()
{
    // The store cannot be unprepared under an open cursor, so the dataset closes first.
    if (Active())
        Close();
    Data()->UnPrepare();
    // Clearing Updated makes the next CreateFieldDefs rebuild the definitions from the store,
    // whose fields may differ after preparing again.
    if (!destroying_)
        FieldDefs()->SetUpdated(false);
}

void TMemDataSet::CheckPrepared()
{
    if (!GetPrepared())
        DatabaseError(DaMessage(TDaMessage::SDataSetIsNotPrepared), this);
}

bool TMemDataSet::GetPrepared()
{
    return Data()->Prepared();
}

void TMemDataSet::CreateChildDefs(TFieldDef* def, const TFieldDesc& parent)
{
    // Only direct children of `parent` are taken here; grandchildren come through the recursive
    // call for each ADT or array child. Hidden and unmapped descriptions are left out, as on the
    // top level.
    for (const auto& desc : Data()->Fields()) {
        if (desc->ParentField != &parent || desc->Hidden)
            continue;
        const TFieldType type = GetFieldType(*desc);
        if (type == ftUnknown)
            continue;
        TFieldDef* child = def->ChildDefs()->AddFieldDef();
        child->SetName(desc->Name);
        child->SetDataType(type);
        child->SetFieldNo(desc->FieldNo);
        // Unlike on the top level, a child's size is not raised to at least 1.
        if (IsTextType(type))
            child->SetSize(desc->Length);
        if (type == ftADT || type == ftArray)
            CreateChildDefs(child, *desc);
    }
}

void TMemDataSet::CreateFieldDefs()
{
    // Definitions that are already current are kept. UnPrepare and InternalInitFieldDefs clear
    // Updated to force a rebuild.
    if (FieldDefs()->Updated())
        return;
    // Only top-level descriptions become definitions here; nested ones are reached through
    // CreateChildDefs.
    FieldDefs()->Clear();
    for (const auto& desc : Data()->Fields()) {
        if (desc->HasParent() || desc->Hidden)
            continue;
        const TFieldType type = GetFieldType(*desc);
        if (type == ftUnknown)
            continue;
        // A result may name two columns alike (the "select *" of a join):
        // the later ones are told apart as name_1, name_2, ..., so that the
        // set opens and the first keeps its own name.
        AnsiString name = desc->Name;
        // Three columns named ID give ID, then ID_1, then ID_2, because the third tries ID, finds
        // it taken, tries ID_1, finds that taken too, and settles on ID_2.
        for (int n = 1; FieldDefs()->IndexOf(name) >= 0; ++n)
            name = desc->Name + "_" + IntToStr(n);
        TFieldDef* def = FieldDefs()->AddFieldDef();
        def->SetName(name);
        def->SetDataType(type);
        def->SetFieldNo(desc->FieldNo);
        if (IsTextType(type)) {
            int size = desc->Length;
            // A zero-length string column still gets a field of size 1, since a string field of
            // size 0 cannot be made.
            if (type == ftString || type == ftWideString || type == ftFixedChar)
                size = std::max(size, 1);
            def->SetSize(size);
        }
        // For numeric kinds the store's Length is the precision. For ftBCD and ftFMTBcd the
        // definition's Size holds the scale, so a column of length 10 and scale 2 gives Precision
        // 10 and Size 2.
        if (type == ftSmallint || type == ftFloat) {
            def->SetPrecision(desc->Length);
        } else if (type == ftBCD || type == ftFMTBcd) {
            def->SetPrecision(desc->Length);
            def->SetSize(desc->Scale);
        }
        TFieldAttributes attributes;
        if (desc->ReadOnly)
            attributes.Include(faReadonly);
        if (desc->Fixed)
            attributes.Include(faFixed);
        def->SetAttributes(attributes);
        // A column is required only when the store marks it so and the dataset's RequiredFields
        // switch is on.
        def->SetRequired(desc->Required && RequiredFields);
        if (type == ftADT || type == ftArray)
            CreateChildDefs(def, *desc);
    }
    // Marked current so that Prepare, InternalOpen and InternalInitFieldDefs do not rebuild again
    // until something clears the flag.
    FieldDefs()->SetUpdated(true);
}

void TMemDataSet::InternalInitFieldDefs()
{
    TData* data = Data();
    if (!data->Active()) {
        // The store describes its fields afresh; the definitions are redone
        // when their names changed.
        std::vector<AnsiString> names;
        for (const auto& desc : data->Fields())
            names.push_back(desc->Name);
        // Names are compared by position before and after InitFields. A changed count, or any name
        // that differs at the same index, invalidates the definitions; the same names in the same
        // order keep them.
        data->InitFields();
        bool changed = static_cast<int>(names.size()) != data->Fields().Count();
        for (int i = 0; !changed && i < data->Fields().Count(); ++i)
            changed = names[static_cast<size_t>(i)] != data->Fields()[i]->Name;
        if (changed)
            FieldDefs()->SetUpdated(false);
    }
    CreateFieldDefs();
}

void TMemDataSet::SetNumberRange(TField* field, const TFieldDesc& fieldDesc)
{
    // Ranges come from the declared length (digits). Lengths outside 1 to 9 for integers, or 1 to
    // 15 for floats, leave the field unbounded, since larger ones would not fit an int32 or the
    // exact digits of a double.
    const int length = fieldDesc.Length;
    if (auto* integer = dynamic_cast<TIntegerField*>(field); integer && field->DataType() == ftInteger) {
        if (length < 1 || length > 9)
            return;
        // Length 3 gives 10^3 - 1 = 999, so the field takes -999 to 999.
        const auto maximum = static_cast<int32_t>(std::pow(10.0, length) - 1);
        integer->SetMaxValue(maximum);
        integer->SetMinValue(-maximum);
    } else if (auto* number = dynamic_cast<TFloatField*>(field); number && field->DataType() == ftFloat) {
        if (length < 1 || length > 15)
            return;
        const int scale = fieldDesc.Scale;
        // Length 5 with scale 2 gives 10^3 - 10^-2 = 999.99, so the field takes -999.99 to 999.99.
        const double maximum = std::pow(10.0, length - scale) - std::pow(10.0, -scale);
        number->SetPrecision(length);
        number->SetMaxValue(maximum);
        number->SetMinValue(-maximum);
    }
}

TFieldDesc& TMemDataSet::StoreField(TField* field)
{
    const int fieldNo = field->FieldNo();
    TFieldDescs& fields = Data()->Fields();
    // FieldNo is 1-based and indexes the store's field list directly. Calculated fields (FieldNo
    // below 1) and numbers past the list end fail this assertion.
    if (fieldNo < 1 || fieldNo > fields.Count()) [[unlikely]]
        Assert(false, "Field without a store field", kMemDSUnit);
    return *fields[fieldNo - 1];
}

void TMemDataSet::SetCachedUpdates(bool value)
{
    if (value == cachedUpdates_)
        return;
    // The mode can be switched only while the dataset is closed. The store is told at once, and a
    // store installed later takes it over in SetIRecordSet.
    CheckInactive();
    cachedUpdates_ = value;
    Data()->SetCachedUpdates(value);
}

void TMemDataSet::SetIndexFieldNames(const AnsiString& value)
{
    if (Active())
        CheckBrowseMode();
    indexFieldNames_ = value;
    MemData().SetIndexFieldNames(value);
    // A sort order is applied to open data by resyncing the window. With no sort columns the rows
    // keep their present order.
    if (Active() && MemData().SortColumns().Count() > 0)
        Resync({});
}

void TMemDataSet::AssignTo(TPersistent* dest)
{
    // Only these three settings go to another TMemDataSet; no records, filters or sort order are
    // copied. Any other target is left to the base class.
    if (auto* target = dynamic_cast<TMemDataSet*>(dest)) {
        target->SetCachedUpdates(cachedUpdates_);
        target->RequiredFields = RequiredFields;
        target->LocalUpdate = LocalUpdate;
        return;
    }
    TDataSet::AssignTo(dest);
}

// =============================================================================
// 3. Record buffers, navigation and bookmarks
// =============================================================================

TRecordBuffer TMemDataSet::AllocRecordBuffer()
{
    // At least one byte is allocated even before InternalOpen has set recBufSize_. Zero-filling
    // makes the complex-refs byte start at 0, so a new buffer holds nothing that FreeRefs would
    // release.
    auto* buffer = new uint8_t[static_cast<size_t>(std::max(recBufSize_, 1))];
    std::memset(buffer, 0, static_cast<size_t>(std::max(recBufSize_, 1)));
    return buffer;
}

void TMemDataSet::FreeRecordBuffer(TRecordBuffer& buffer)
{
    if (!buffer)
        return;
    // The references are given back before the bytes go, because the flag telling whether there
    // are any lives in the buffer itself. The caller's pointer is nulled, so a second free does
    // nothing.
    FreeRefs(buffer);
    delete[] buffer;
    buffer = nullptr;
}

void TMemDataSet::FreeRefs(TRecordBuffer buffer)
{
    // With recBufSize_ still 0 the info bytes have no known place, so nothing is read.
    if (!buffer || recBufSize_ == 0)
        return;
    // The flag is cleared after releasing, so calling FreeRefs twice on the same buffer releases
    // only once. Without a store the flag is left as it is.
    uint8_t& flag = buffer[recInfoOffset_ + TRecInfo::ComplexRefs];
    if (flag != 0 && data_) {
        data_->FreeComplexFields(buffer, true);
        flag = 0;
    }
}

void TMemDataSet::InternalInitRecord(TRecordBuffer buffer)
{
    TData* data = Data();
    // Clearing the edit buffer sets each store field to null and leaves the buffer's held values
    // in place, so that PostRecord or CancelRecord can still account for them.
    if (State() == dsEdit && buffer == ActiveBuffer()) {
        // The record being edited keeps the strings and blobs it holds (the
        // store takes them back on posting); its fields only become null.
        for (int fieldNo = 1; fieldNo <= data->Fields().Count(); ++fieldNo)
            data->SetNull(fieldNo, buffer, true);
        return;
    }
    // A cleared insert gives up the values made for it before making new
    // ones.
    const bool inserting = insertOwnsRefs_ && buffer == ActiveBuffer();
    if (inserting)
        data->FreeComplexFields(buffer, true);
    FreeRefs(buffer);
    data->InitRecord(buffer);
    // New strings and blobs are made for every initialised buffer. Only non-active buffers mark
    // them in the info flag; the active one tracks them through insertOwnsRefs_ instead.
    if (data->HasComplexFields()) {
        data->CreateComplexFields(buffer, true);
        // Values made for a buffer that is not being inserted are its own,
        // released with it.
        if (buffer != ActiveBuffer())
            buffer[recInfoOffset_ + TRecInfo::ComplexRefs] = 1;
    }
    // The active buffer owns its values from now on only if it was already inserting and the store
    // has complex fields. A plain init of the active buffer clears the ownership.
    if (buffer == ActiveBuffer())
        insertOwnsRefs_ = inserting && data->HasComplexFields();
}

void TMemDataSet::InitRecord(TRecordBuffer buffer)
{
    TDataSet::InitRecord(buffer);
    // A new record has number 0, so GetRecNo reports 0 for it, and its flag marks it as inserted
    // until it is posted and read back.
    uint8_t* info = buffer + recInfoOffset_;
    TRecInfo::SetRecordNumber(info, 0);
    info[TRecInfo::UpdateStatus] = isAppended;
    info[TRecInfo::BookmarkFlag] = bfInserted;
    // The old-values buffer is reset too, so old values read while a new record is filled do not
    // show the record that was current before.
    if (oldRecBuf_)
        Data()->InitRecord(oldRecBuf_);
}

TGetResult TMemDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool)
{
    TData* data = Data();
    // The buffer is about to be overwritten with another record, so the references it held are
    // given back first.
    FreeRefs(buffer);
    switch (mode) {
    case gmCurrent: data->GetRecord(buffer); break;
    case gmNext: data->GetNextRecord(buffer); break;
    case gmPrior: data->GetPriorRecord(buffer); break;
    }
    // BOF and EOF are checked before anything is written to the info bytes. A buffer that found no
    // record keeps stale info, which the base class does not use for such results.
    if (data->GetBOF())
        return grBOF;
    if (data->GetEOF())
        return grEOF;
    // Asking for the current record when the store stands on no item (for example after the item
    // was deleted or filtered away) is an error result rather than an empty record.
    if (mode == gmCurrent && MemData().CurrentItem() == NoItem)
        return grError;
    uint8_t* info = buffer + recInfoOffset_;
    TRecInfo::SetRecordNumber(info, data->GetRecordNo());
    info[TRecInfo::UpdateStatus] = data->GetUpdateStatus();
    info[TRecInfo::BookmarkFlag] = bfCurrent;
    info[TRecInfo::ComplexRefs] = 0;
    // Only with KeepComplexFieldRefs does a fetched buffer take its own references to the store's
    // strings and blobs. Without it, byte 6 stays 0 and FreeRefs leaves the buffer alone.
    if (KeepComplexFieldRefs && data->HasComplexFields()) {
        data->AddRefComplexFields(buffer);
        info[TRecInfo::ComplexRefs] = 1;
    }
    GetCalcFields(buffer);
    // Calculated fields are computed before the bookmark is stored, since GetCalcFields reads the
    // buffer but not the bookmark.
    data->GetBookmark(reinterpret_cast<TRecBookmark*>(buffer + BookmarkOffset()));
    return grOK;
}

void TMemDataSet::ClearCalcFields(TRecordBuffer buffer)
{
    // Zeroing also clears each calculated field's leading presence byte, so every calculated field
    // reads as null until set.
    if (CalcFieldsSize() > 0)
        std::memset(buffer + recordSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TMemDataSet::GetBookmarkData(TRecordBuffer buffer, void* data)
{
    std::memcpy(data, buffer + BookmarkOffset(), sizeof(TRecBookmark));
}

void TMemDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data)
{
    std::memcpy(buffer + BookmarkOffset(), data, sizeof(TRecBookmark));
}

TBookmarkFlag TMemDataSet::GetBookmarkFlag(TRecordBuffer buffer)
{
    return static_cast<TBookmarkFlag>(buffer[recInfoOffset_ + TRecInfo::BookmarkFlag]);
}

void TMemDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag)
{
    buffer[recInfoOffset_ + TRecInfo::BookmarkFlag] = static_cast<uint8_t>(flag);
}

void TMemDataSet::InternalGotoBookmark(const void* bookmark)
{
    TRecBookmark mark;
    // The bookmark is copied into an aligned local first, since it may sit at any byte offset
    // inside a record buffer.
    std::memcpy(&mark, bookmark, sizeof mark);
    Data()->SetToBookmark(&mark);
}

void TMemDataSet::InternalSetToRecord(TRecordBuffer buffer)
{
    InternalGotoBookmark(buffer + BookmarkOffset());
}

bool TMemDataSet::BookmarkValid(const TBookmark& bookmark)
{
    // A bookmark of the wrong size, an empty one included, is never valid, and a closed dataset
    // has no valid bookmarks. Only the rest are checked by the store.
    if (bookmark.size() != sizeof(TRecBookmark) || !Active())
        return false;
    TRecBookmark mark;
    std::memcpy(&mark, bookmark.data(), sizeof mark);
    return Data()->BookmarkValid(&mark);
}

int TMemDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2)
{
    TRecBookmark a;
    TRecBookmark b;
    // A bookmark of the wrong size goes to the store as null, so how such bookmarks order is up to
    // TData::CompareBookmarks.
    const bool hasA = bookmark1.size() == sizeof a;
    const bool hasB = bookmark2.size() == sizeof b;
    if (hasA)
        std::memcpy(&a, bookmark1.data(), sizeof a);
    if (hasB)
        std::memcpy(&b, bookmark2.data(), sizeof b);
    // The result is the store's comparison of the two positions.
    return Data()->CompareBookmarks(hasA ? &a : nullptr, hasB ? &b : nullptr);
}

void TMemDataSet::InternalFirst()
{
    Data()->SetToBegin();
}

void TMemDataSet::InternalLast()
{
    Data()->SetToEnd();
}

int TMemDataSet::GetRecordCount()
{
    // Reads data_ rather than Data(), so that asking a closed dataset for its count creates no
    // store.
    return Active() && data_ ? data_->GetRecordCount() : 0;
}

int TMemDataSet::GetRecNo()
{
    if (!Active() || IsEmpty())
        return 0;
    // During calculated-field computation the record being computed may differ from the active
    // one. The number comes from the info bytes that GetRecord wrote, which is 0 for an inserted
    // record.
    TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
    return TRecInfo::RecordNumber(buffer + recInfoOffset_);
}

void TMemDataSet::SetRecNo(int value)
{
    CheckBrowseMode();
    DoBeforeScroll();
    // The store moves first, and Resync then rebuilds the window with the target record centred.
    // The scroll events bracket the whole move.
    Data()->SetRecordNo(value);
    Resync({rmCenter});
    DoAfterScroll();
}

void TMemDataSet::SetBlockReadSize(int value)
{
    if (value == BlockReadSize())
        return;
    // Entering block read (a positive size) first brings the store cursor to the active record,
    // since block reads continue from the store's own position.
    if (value > 0)
        UpdateCursorPos();
    TDataSet::SetBlockReadSize(value);
}

// =============================================================================
// 4. Field data
// =============================================================================

bool TMemDataSet::GetActiveRecBuf(TRecordBuffer& recBuf)
{
    recBuf = nullptr;
    switch (State()) {
    case dsBrowse:
        // While cached updates are applied, browse-state reads go to the buffer that the store
        // fills with the record being applied, not to the grid's active record. An empty dataset
        // has no buffer, so every field reads as absent.
        if (inCacheProcessing_)
            recBuf = newCacheRecBuf_;
        else if (!IsEmpty())
            recBuf = ActiveBuffer();
        break;
    case dsEdit:
    case dsInsert: recBuf = ActiveBuffer(); break;
    case dsCalcFields: recBuf = lookupBuf_ ? lookupBuf_ : CalcBuffer(); break;
    case dsFilter: recBuf = FilterBuffer(); break;
    case dsNewValue: recBuf = inCacheProcessing_ ? newCacheRecBuf_ : ActiveBuffer(); break;
    // Old values come from the copy made by DeferredPost when there is one, from the store's
    // old-record buffer during cached update processing, and otherwise from the store's old
    // version of the active record.
    case dsOldValue:
        if (inDeferredPost_)
            recBuf = oldDeferredPostBuf_;
        else if (inCacheProcessing_)
            recBuf = oldCacheRecBuf_;
        else
            recBuf = GetOldRecord();
        break;
    case dsBlockRead:
        if (!IsEmpty())
            recBuf = ActiveBuffer();
        break;
    default: break;
    }
    return recBuf != nullptr;
}

bool TMemDataSet::GetFieldData(TField* field, void* buffer)
{
    TRecordBuffer recBuf;
    if (!GetActiveRecBuf(recBuf))
        return false;
    if (field->FieldNo() < 1) {
        // Calculated and lookup fields live in the calculated area.
        const TDataSetState state = State();
        // Calculated and lookup values exist only in buffers that have a calculated area. In the
        // filter, old and new value states this reports no value.
        if (state != dsBrowse && state != dsEdit && state != dsInsert && state != dsCalcFields && state != dsBlockRead)
            return false;
        // Each calculated field has one presence byte at its offset, followed by its data. This is
        // the same layout that SetFieldData writes and ClearCalcFields zeroes.
        const uint8_t* area = recBuf + recordSize_ + field->Offset();
        const bool present = area[0] != 0;
        if (present && buffer)
            std::memcpy(buffer, area + 1, static_cast<size_t>(field->DataSize()));
        return present;
    }
    TData* data = Data();
    const TFieldDesc& desc = StoreField(field);
    // Whether there is a value first, asked once: a null field delivers
    // nothing (the store would still hand out an object field's reference).
    bool isBlank = data->FieldIsNull(field->FieldNo(), desc, recBuf);
    if (field->DataType() == ftDateTime && (desc.DataType == dcString || desc.DataType == dcExtString)) {
        // A date text: null unless it makes a date, also when only asked
        // whether there is a value.
        if (isBlank)
            return false;
        // The text buffer gets room for the larger of the column's Size and Length, and at least
        // 64 chars, plus a terminator. A column of length 10 reads into 65 chars.
        std::vector<char> text(
            static_cast<size_t>(std::max({static_cast<int>(desc.Size), static_cast<int>(desc.Length), 64})) + 1, '\0');
        data->GetPresentField(desc, recBuf, text.data(), static_cast<int32_t>(text.size()), isBlank);
        TDateTime value = 0;
        // The store may still report null when it delivers the text. A text that DateTimeOfText
        // cannot turn into a date is null as well.
        if (isBlank || !DateTimeOfText(text.data(), value))
            return false;
        if (buffer)
            DataConvert(field, &value, buffer, true);
        return true;
    }
    // With no buffer the caller only asks whether there is a value, and the null test has already
    // answered that.
    if (isBlank || !buffer)
        return !isBlank;
    if (desc.DataType == dcInt8 && !desc.HasParent() && desc.Size == 1) {
        // A 1-byte integer widened to the 16-bit native form.
        int8_t value = 0;
        data->GetPresentField(desc, recBuf, &value, 1, isBlank);
        if (!isBlank)
            Marshal::WriteInt16(buffer, value);
        return !isBlank;
    }
    // Blob contents are not copied into the field buffer; they are read through TBlobStream. Here
    // a non-null blob just reports that it has a value.
    if (field->IsBlob())
        return true;
    data->GetPresentField(desc, recBuf, buffer, field->DataSize(), isBlank);
    return !isBlank;
}

namespace {

// A field's read plan: the store code it was made for, plus one, in the low
// 16 bits (0: none made yet) and how to read in the next 8.
enum TReadKind : uint32_t {
    rkGeneral,  // the general way
    rkPresent,  // the value as the store hands it out
    rkInt8,     // a 1-byte integer widened to 16 bits
    rkConvert,  // the store's value, then DataConvert unless native
};

// One is added so that a zero plan means none is made yet, even for a store code of 0.
constexpr uint32_t PlanCode(uint16_t dataType)
{
    return static_cast<uint32_t>(dataType) + 1;
}

}  // namespace

uint32_t TMemDataSet::PlanRead(TField* field, const TFieldDesc& desc)
{
    // The cases GetFieldData(field, buffer) and the converting overload
    // treat apart, and with them anything not worth a plan.
    const TFieldType type = field->DataType();
    TReadKind kind = rkGeneral;
    // Wide strings and date texts keep the general path. Int8 gets its widening plan only when no
    // conversion follows, and a non-blob field reads directly or converts, depending on
    // NeedsConversion. Blobs fall through as general.
    if (type == ftWideString || (type == ftDateTime && (desc.DataType == dcString || desc.DataType == dcExtString)))
        kind = rkGeneral;
    else if (desc.DataType == dcInt8)
        kind = NeedsConversion(type) ? rkGeneral : rkInt8;
    else if (!field->IsBlob())
        kind = NeedsConversion(type) ? rkConvert : rkPresent;
    // A plan of kind rkConvert for a column stores the code plus one in bits 0 to 15 and 3 in bits
    // 16 to 23.
    return PlanCode(desc.DataType) | static_cast<uint32_t>(kind) << 16;
}

bool TMemDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat)
{
    const int fieldNo = field->FieldNo();
    TData* data = data_.get();
    // The fast path serves only browse reads of a top-level store field on a non-empty dataset.
    // Any other case uses the base class, which calls the two-argument GetFieldData.
    if (State() != dsBrowse || inCacheProcessing_ || IsEmpty() || fieldNo < 1 || !data ||
        fieldNo > data->Fields().Count())
        return TDataSet::GetFieldData(field, buffer, nativeFormat);
    const TRecordBuffer recBuf = ActiveBuffer();
    const TFieldDesc& desc = *data->Fields()[fieldNo - 1];
    if (!recBuf || desc.HasParent())
        return TDataSet::GetFieldData(field, buffer, nativeFormat);
    uint32_t plan = field->ReadPlan();
    // A plan made for another store code is rebuilt. This happens when the field is bound to a
    // column of another type after a reopen.
    if ((plan & 0xFFFF) != PlanCode(desc.DataType)) {
        plan = PlanRead(field, desc);
        field->SetReadPlan(plan);
    }
    const auto kind = static_cast<TReadKind>(plan >> 16);
    // An Int8 plan made for a column that is not one byte wide goes the general way, which reads
    // it with its own size.
    if (kind == rkGeneral || (kind == rkInt8 && desc.Size != 1))
        return TDataSet::GetFieldData(field, buffer, nativeFormat);

    // The fast path fetches ActiveBuffer directly, so it matches GetActiveRecBuf only for the
    // browse case outside cache processing, which the first test above ensures.
    bool isBlank = data->FieldIsNull(fieldNo, desc, recBuf);
    if (isBlank || !buffer)
        return !isBlank;
    switch (kind) {
    case rkInt8: {
        int8_t value = 0;
        data->GetPresentField(desc, recBuf, &value, 1, isBlank);
        if (!isBlank)
            Marshal::WriteInt16(buffer, value);
        return !isBlank;
    }
    case rkConvert:
        if (!nativeFormat) {
            // Dates, times and BCDs: the native value on the stack first.
            const int dataSize = field->DataSize();
            // The native value is read into a 64-byte aligned stack area before DataConvert. A
            // field needs max(DataSize, 8) + 2 bytes to fit, so a DataSize of 34 fits and one of
            // 63 takes the general path.
            alignas(std::max_align_t) uint8_t native[64] = {};
            if (static_cast<size_t>(std::max(dataSize, 8)) + 2 > sizeof native)
                return TDataSet::GetFieldData(field, buffer, nativeFormat);
            data->GetPresentField(desc, recBuf, native, dataSize, isBlank);
            if (isBlank)
                return false;
            DataConvert(field, native, buffer, false);
            return true;
        }
        break;
    default: break;
    }
    data->GetPresentField(desc, recBuf, buffer, field->DataSize(), isBlank);
    return !isBlank;
}

void TMemDataSet::CheckFieldCompatibility(TField* field, TFieldDef* fieldDef)
{
    // A date-time field may sit on a string column; GetFieldData parses the text instead of
    // rejecting the pairing.
    if (field->DataType() == ftDateTime && (fieldDef->DataType() == ftString || fieldDef->DataType() == ftFixedChar))
        return;
    TDataSet::CheckFieldCompatibility(field, fieldDef);
}

void TMemDataSet::SetFieldData(TField* field, const void* buffer)
{
    const TDataSetState state = State();
    // Writing outside a write state raises SNotEditing, as does a write state whose record buffer
    // is missing.
    if (!dsWriteModes.Contains(state))
        DatabaseError(SNotEditing, this);
    TRecordBuffer recBuf;
    GetActiveRecBuf(recBuf);
    if (!recBuf)
        DatabaseError(SNotEditing, this);
    if (field->FieldNo() < 1) {
        uint8_t* area = recBuf + recordSize_ + field->Offset();
        // A calculated value is stored with its presence byte. A null buffer marks the field null
        // and leaves the old bytes behind, which GetFieldData then ignores.
        area[0] = buffer ? 1 : 0;
        if (buffer)
            std::memcpy(area + 1, buffer, static_cast<size_t>(field->DataSize()));
    } else {
        // In calculated-field state only calculated fields may be set; a data field raises.
        if (state == dsCalcFields)
            DatabaseError(SNotEditing, this);
        // Read-only fields may still be written in key and filter states, where the value is a
        // search key and not record data.
        if (field->ReadOnly() && state != dsSetKey && state != dsFilter)
            DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, this);
        // Validation runs before the store changes, so a rejected value leaves the record as it
        // was.
        field->Validate(buffer);
        if (field->FieldKind() != fkInternalCalc) {
            const TFieldDesc& desc = StoreField(field);
            // A 1-byte integer column arrives in its 16-bit field form and is cut back to the one
            // byte that the store holds.
            if (buffer && desc.DataType == dcInt8 && !desc.HasParent() && desc.Size == 1) {
                const auto value = static_cast<int8_t>(Marshal::ReadInt16(buffer));
                Data()->PutField(field->FieldNo(), recBuf, &value);
            } else {
                Data()->PutField(field->FieldNo(), recBuf, buffer);
            }
        }
    }
    // Field-change events are sent only for the edited record, not for calculated, filter or
    // new-value work. This keeps controls from repainting while these are evaluated.
    if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TMemDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative)
{
    // The store's currency is the platform's currency form already.
    if (field->DataType() == ftBCD) {
        std::memcpy(dest, source, sizeof(int64_t));
        return;
    }
    TDataSet::DataConvert(field, source, dest, toNative);
}

Variant TMemDataSet::GetStateFieldValue(TDataSetState state, TField* field)
{
    // A record being inserted has no earlier version, so its old and current state values are null
    // instead of the base class's lookup.
    if (state == dsInsert)
        return Variant::Null();
    return TDataSet::GetStateFieldValue(state, field);
}

void TMemDataSet::CopyRecordBuffer(TRecordBuffer source, TRecordBuffer dest)
{
    // Releasing dest's previous references first, then adding fresh ones for the copied values,
    // leaves the copy owning references of its own. Freeing either buffer then does not take the
    // other's values away.
    FreeRefs(dest);
    std::memcpy(dest, source, static_cast<size_t>(recBufSize_));
    dest[recInfoOffset_ + TRecInfo::ComplexRefs] = 0;
    if (Data()->HasComplexFields()) {
        Data()->AddRefComplexFields(dest);
        dest[recInfoOffset_ + TRecInfo::ComplexRefs] = 1;
    }
}

TRecordBuffer TMemDataSet::GetOldRecord()
{
    // The store cursor is first brought to the active record, so the old version read is the one
    // shown. Before OpenCursor there is no buffer and the result is null.
    UpdateCursorPos();
    if (!oldRecBuf_)
        return nullptr;
    Data()->GetOldRecord(oldRecBuf_);
    return oldRecBuf_;
}

// =============================================================================
// 5. Opening, closing and refreshing
// =============================================================================

void TMemDataSet::OpenCursor(bool infoQuery)
{
    TDataSet::OpenCursor(infoQuery);
    // An info query only fetches structure, so no old-values buffer is made for it.
    if (infoQuery)
        return;
    if (oldRecBuf_)
        Data()->FreeRecBuf(oldRecBuf_);
    // The buffer comes from the store and goes back with FreeRecBuf in CloseCursor.
    oldRecBuf_ = static_cast<TRecordBuffer>(Data()->AllocRecBuf());
}

void TMemDataSet::CloseCursor()
{
    TData* data = data_.get();
    // An insert or edit still open when the cursor closes gives its values back here, with the
    // flag telling whether the values belong to an insert or an edit.
    if (data && data->HasComplexFields() && ActiveBuffer()) {
        // An insert or edit left open holds values of its own.
        if (insertOwnsRefs_)
            data->FreeComplexFields(ActiveBuffer(), true);
        else if (editOwnsRefs_)
            data->FreeComplexFields(ActiveBuffer(), false);
    }
    // Both ownership flags are cleared even without a store or buffer, so a later open starts with
    // no stale ownership.
    insertOwnsRefs_ = false;
    editOwnsRefs_ = false;
    FreeOldDeferredPostBuf();
    if (oldRecBuf_) {
        Data()->FreeRecBuf(oldRecBuf_);
        oldRecBuf_ = nullptr;
    }
    TDataSet::CloseCursor();
}

void TMemDataSet::InternalOpen()
{
    TData* data = Data();
    data->Open();
    CreateFieldDefs();
    if (DefaultFields())
        CreateFields();
    BindFields(true);
    if (NumberRange) {
        for (TField* field : Fields()->List()) {
            if (field->FieldKind() == fkData && field->FieldNo() >= 1)
                SetNumberRange(field, StoreField(field));
        }
    }
    auto* memData = dynamic_cast<TMemData*>(data);
    if (memData && memData->SortColumns().Count() > 0)
        memData->SortItems();
    // The buffer layout follows from these: record data, then the calculated area, then 7 info
    // bytes and a bookmark. A record of 40 bytes, 10 bytes of calculated fields and an 8-byte
    // bookmark put the info at 50 and make buffers 65 bytes.
    recordSize_ = data->RecordSize();
    recInfoOffset_ = recordSize_ + CalcFieldsSize();
    recBufSize_ = recInfoOffset_ + 7 + static_cast<int>(sizeof(TRecBookmark));
    // Filters are applied only after the fields are bound, since an OnFilterRecord handler reads
    // field values.
    if (Filtered()) {
        ActivateFilters();
        data->FilterUpdated();
    }
}

void TMemDataSet::InternalClose()
{
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
    if (data_) {
        // Filters are taken off before the store closes, so that a closed store keeps no handler
        // pointing into this dataset.
        DeactivateFilters();
        data_->Close();
    }
}

void TMemDataSet::InternalRefresh()
{
    // The loop runs up to and including BufferCount, which also covers the extra buffer past the
    // window. All references are dropped before reopening, since the store's values are replaced.
    for (int i = 0; i <= BufferCount(); ++i)
        FreeRefs(Buffers(i));
    TData* data = Data();
    data->Close();
    data->Open();
    // A reopened store has lost its filter and sort, so both are set up again.
    ArrangeReadRows();
}

void TMemDataSet::ArrangeReadRows()
{
    TData* data = Data();
    if (Filtered())
        ActivateFilters();
    auto* memData = dynamic_cast<TMemData*>(data);
    if (memData && memData->SortColumns().Count() > 0)
        memData->SortItems();
    data->FilterUpdated();
}

std::unique_ptr<TData> TMemDataSet::ReleaseIRecordSet()
{
    // Ownership goes to the caller and data_ is left empty. A later Data() call would then create
    // a new, empty TMemData.
    return std::move(data_);
}

void TMemDataSet::TakeRowsRead(std::unique_ptr<TData> store)
{
    for (int i = 0; i <= BufferCount(); ++i)
        FreeRefs(Buffers(i));
    // The old store is held until this method returns, so it outlives the switch and is destroyed
    // only after the new one is wired up and arranged.
    const std::unique_ptr<TData> shown = ReleaseIRecordSet();
    SetIRecordSet(store.release());
    ArrangeReadRows();
}

void TMemDataSet::InternalHandleException()
{
    // Rethrowing the exception now in flight is how its type is inspected, so this may only be
    // called from inside a catch handler.
    try {
        throw;
    } catch (const Exception& e) {
        if (ShowExceptionProc)
            ShowExceptionProc(e);
    } catch (...) {
        // Not a platform exception: it has no message to show.
    }
}

// =============================================================================
// 6. Editing
// =============================================================================

void TMemDataSet::FreeOldDeferredPostBuf()
{
    // The deferred-post copy owns copies of its values (CopyComplexFields with false), which are
    // freed the same way before the bytes go.
    if (oldDeferredPostBuf_) {
        if (data_)
            data_->FreeComplexFields(oldDeferredPostBuf_, false);
        delete[] oldDeferredPostBuf_;
        oldDeferredPostBuf_ = nullptr;
    }
    inDeferredPost_ = false;
}

void TMemDataSet::InternalInsert()
{
    FreeOldDeferredPostBuf();
    // The insert buffer owns values of its own only when the store has strings or blobs to make.
    insertOwnsRefs_ = Data()->HasComplexFields();
}

void TMemDataSet::InternalEdit()
{
    FreeOldDeferredPostBuf();
    TData* data = Data();
    FreeRefs(ActiveBuffer());
    // The stored record takes copies of its strings; the edit buffer keeps
    // the ones it read.
    data->EditRecord(ActiveBuffer());
    // From here the edit buffer holds values that CloseCursor must free if the edit is never
    // posted or cancelled.
    editOwnsRefs_ = data->HasComplexFields();
}

void TMemDataSet::InternalAddRecord(TRecordBuffer buffer, bool append)
{
    // A record added in one step goes straight to the store, either at the end or at the cursor.
    if (append)
        Data()->AppendRecord(buffer);
    else
        Data()->InsertRecord(buffer);
}

void TMemDataSet::InternalPost()
{
    // The base class checks required fields before the store accepts the record. A dsInsert or
    // dsSetKey post goes in as a new record.
    TDataSet::InternalPost();
    TData* data = Data();
    // Any state other than edit is posted as an insert.
    if (State() != dsEdit)
        data->InsertRecord(ActiveBuffer());
    else
        data->PostRecord(ActiveBuffer());
    // The store holds the buffer's values now.
    FreeOldDeferredPostBuf();
    insertOwnsRefs_ = false;
    editOwnsRefs_ = false;
}

void TMemDataSet::InternalCancel()
{
    FreeOldDeferredPostBuf();
    TData* data = Data();
    TRecordBuffer buffer = ActiveBuffer();
    // CancelRecord gives the edit's values back. The re-read replaces the buffer's now stale
    // references.
    if (State() == dsEdit) {
        data->CancelRecord(buffer);
        editOwnsRefs_ = false;
        // Until the window is read again, the buffer shows the stored
        // record rather than values that are gone.
        data->GetRecord(buffer);
    } else if (State() == dsInsert) {
        // A cancelled insert frees only values it owns. It then resets the buffer, so no
        // half-filled values remain.
        if (insertOwnsRefs_ && data->HasComplexFields())
            data->FreeComplexFields(buffer, true);
        insertOwnsRefs_ = false;
        data->InitRecord(buffer);
    }
}

void TMemDataSet::DoOnNewRecord()
{
    for (TField* field : Fields()->List()) {
        // Each field with a default expression gets it as text before the user's OnNewRecord
        // handler runs. The handler can therefore override defaults.
        if (field->DefaultExpression().empty())
            continue;
        try {
            field->SetAsString(field->DefaultExpression());
        } catch (const Exception&) {
            // A default that does not fit the field is no value for it.
        }
    }
    // The base class runs the user's OnNewRecord handler after the defaults are set.
    TDataSet::DoOnNewRecord();
}

void TMemDataSet::InternalDelete()
{
    // Checked here as well as by the base class's Delete, so a descendant that calls
    // InternalDelete directly still cannot remove records from a read-only dataset.
    if (!CanModify())
        DatabaseError(SDataSetReadOnly, this);
    Data()->DeleteRecord();
}

void TMemDataSet::InternalDeferredPost()
{
    // A record not being edited is sent as an append, including an insert.
    if (State() != dsEdit)
        DoPerformAppend();
    else
        DoPerformUpdate();
}

void TMemDataSet::DeferredPost()
{
    // With cached updates nothing is sent early, and only a record in insert or edit state has
    // anything to send.
    if (cachedUpdates_ || (State() != dsEdit && State() != dsInsert))
        return;
    // Pending control edits are written into the buffer, and the browse check lets controls finish
    // theirs, before required fields are tested.
    UpdateRecord();
    DataEvent(deCheckBrowseMode, 0);
    // The first required, writable data field that is still null gets focus and stops the deferred
    // post before anything is sent.
    for (TField* field : Fields()->List()) {
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData && field->IsNull()) {
            field->FocusControl();
            DatabaseErrorFmt(SFieldRequired, {field->DisplayName()}, this);
        }
    }
    // The store cursor is brought to the active record before the server work.
    UpdateCursorPos();
    InternalDeferredPost();
    TData* data = Data();
    // The buffer is reused on a second deferred post of the same record, after its previous value
    // copies are freed.
    if (!oldDeferredPostBuf_) {
        oldDeferredPostBuf_ = AllocRecordBuffer();
    } else {
        data->FreeComplexFields(oldDeferredPostBuf_, false);
    }
    // The posted values are kept as this record's old values. GetActiveRecBuf serves dsOldValue
    // reads from this copy while inDeferredPost_ is set.
    std::memcpy(oldDeferredPostBuf_, ActiveBuffer(), static_cast<size_t>(recBufSize_));
    // The copied flag byte is cleared because the copy's values are owned through
    // CopyComplexFields, not through FreeRefs.
    oldDeferredPostBuf_[recInfoOffset_ + TRecInfo::ComplexRefs] = 0;
    data->CopyComplexFields(ActiveBuffer(), oldDeferredPostBuf_, false);
    inDeferredPost_ = true;
}

void TMemDataSet::DoPerformAppend()
{
    // With LocalUpdate set, changes stay in the store and no server work is done.
    if (LocalUpdate)
        return;
    const bool modified = Modified();
    // After a deferred post the row already exists on the server, so the final post of an insert
    // is sent as an update.
    if (inDeferredPost_)
        DoPerformUpdate();
    else
        PerformAppend();
    // The server work can change Modified through field access, so the flag is put back to what it
    // was before.
    SetModified(modified);
}

void TMemDataSet::DoPerformUpdate()
{
    if (LocalUpdate)
        return;
    const bool modified = Modified();
    PerformUpdate();
    SetModified(modified);
}

void TMemDataSet::DoPerformDelete()
{
    if (LocalUpdate)
        return;
    const bool modified = Modified();
    PerformDelete();
    SetModified(modified);
}

// =============================================================================
// 7. Filtering and searching
// =============================================================================

bool TMemDataSet::RecordFilter(void* recBuf)
{
    // Field reads inside OnFilterRecord go to the candidate record through the temporary filter
    // state and buffer. Both are restored even if the handler throws.
    const TRecordBuffer saved = FilterBuffer();
    SetFilterBuffer(static_cast<TRecordBuffer>(recBuf));
    const TDataSetState state = SetTempState(dsFilter);
    // A record is accepted unless the handler clears the flag.
    bool accept = true;
    Finally([&] { OnFilterRecord()(this, accept); },
            [&] {
                RestoreState(state);
                SetFilterBuffer(saved);
            });
    return accept;
}

void TMemDataSet::ActivateFilters()
{
    // Clearing first means a handler or filter text that is no longer set does not stay active.
    DeactivateFilters();
    TData* data = Data();
    if (OnFilterRecord().Assigned())
        data->OnFilterRecord = [this](TData*, void* recBuf) { return RecordFilter(recBuf); };
    data->FilterCaseInsensitive = FilterOptions().Contains(foCaseInsensitive);
    data->FilterNoPartialCompare = FilterOptions().Contains(foNoPartialCompare);
    // A blank filter text is not handed to the store, so it filters nothing.
    if (!Trim(Filter()).empty())
        data->SetFilterText(Filter());
}

void TMemDataSet::DeactivateFilters()
{
    // Reads data_ so that switching filters off never creates a store.
    if (!data_)
        return;
    data_->OnFilterRecord = nullptr;
    data_->SetFilterText("");
}

void TMemDataSet::SetFiltered(bool value)
{
    if (Active())
        CheckBrowseMode();
    // A repeat of the current setting does nothing. The browse check before it still posts or
    // cancels any pending edit.
    if (value == Filtered())
        return;
    if (value)
        ActivateFilters();
    else
        DeactivateFilters();
    // The store's filters are set up before the flag changes. Then the view is rebuilt and moved
    // to its first record.
    TDataSet::SetFiltered(value);
    if (Active()) {
        Data()->FilterUpdated();
        Resync({});
        First();
    }
}

void TMemDataSet::SetFilterData(const AnsiString& text, TFilterOptions options)
{
    // Only a change of text or options does anything.
    if (text == Filter() && options == FilterOptions())
        return;
    if (Active())
        CheckBrowseMode();
    TData* data = Data();
    data->FilterCaseInsensitive = options.Contains(foCaseInsensitive);
    data->FilterNoPartialCompare = options.Contains(foNoPartialCompare);
    // The store gets the text only while filtering is on; otherwise ActivateFilters passes it
    // later. A text of only blanks is passed as empty.
    if (Filtered())
        data->SetFilterText(Trim(text).empty() ? AnsiString() : text);
    // The base setters are called directly, since the overrides here would come back into this
    // method.
    TDataSet::SetFilterText(text);
    TDataSet::SetFilterOptions(options);
    // Open and filtered data is filtered again and shown from its first record.
    if (Active() && Filtered()) {
        data->FilterUpdated();
        Resync({});
        First();
    }
}

void TMemDataSet::SetFilterText(const AnsiString& value)
{
    SetFilterData(value, FilterOptions());
}

void TMemDataSet::SetFilterOptions(TFilterOptions value)
{
    SetFilterData(Filter(), value);
}

void TMemDataSet::SetOnFilterRecord(const TFilterRecordEvent& value)
{
    TDataSet::SetOnFilterRecord(value);
    // The store holds no handler while not filtered. ActivateFilters installs it when filtering is
    // switched on.
    if (!Filtered() || !data_)
        return;
    if (value.Assigned())
        data_->OnFilterRecord = [this](TData*, void* recBuf) { return RecordFilter(recBuf); };
    else
        data_->OnFilterRecord = nullptr;
    if (Active()) {
        data_->FilterUpdated();
        Resync({});
    }
}

bool TMemDataSet::FindRecord(bool restart, bool goForward)
{
    CheckBrowseMode();
    DoBeforeScroll();
    SetFound(false);
    TData* data = Data();
    // FindFirst, FindNext and their kind use the filter even when the dataset is not filtered, by
    // switching it on just for the search.
    const bool wasFiltered = Filtered();
    if (!wasFiltered)
        ActivateFilters();
    bool found = false;
    Finally(
        [&] {
            UpdateCursorPos();
            // Restarting begins from the first or the last record, depending on direction. Without
            // restart the search steps on from the current record.
            if (restart) {
                if (goForward)
                    data->SetToBegin();
                else
                    data->SetToEnd();
            }
            // The store skips records the filter rejects, so one step lands on the next match or
            // runs off the end.
            if (goForward)
                data->GetNextRecord(nullptr);
            else
                data->GetPriorRecord(nullptr);
            // Running off either end means no match.
            found = !data->GetBOF() && !data->GetEOF();
        },
        [&] {
            // A filter switched on only for the search is removed even when the search throws.
            if (!wasFiltered)
                DeactivateFilters();
        });
    // Only a match scrolls and fires AfterScroll. Without one the cursor position is only marked
    // as changed.
    if (found) {
        Resync({rmExact, rmCenter});
        SetFound(true);
        DoAfterScroll();
    } else {
        CursorPosChanged();
    }
    return found;
}

uint16_t TMemDataSet::CopyFieldValue(const Variant& value, std::vector<uint8_t>& valuePtr, const TFieldDesc& fieldDesc)
{
    // A null or empty key leaves an empty buffer and keeps the field's own code. LocateRecord then
    // matches such a key by nullness and never compares the bytes.
    valuePtr.clear();
    if (VarIsNull(value) || VarIsEmpty(value))
        return fieldDesc.DataType;
    auto put = [&](const void* bytes, size_t size) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        valuePtr.insert(valuePtr.end(), p, p + size);
    };
    // Text is stored with a zero terminator, so "abc" takes 4 bytes.
    auto putText = [&](const AnsiString& text) {
        put(text.data(), text.size());
        valuePtr.push_back(0);
    };
    // Wide text takes 2 bytes per unit and a 2-byte zero terminator, so "abc" takes 8 bytes.
    auto putWide = [&](const WideString& text) {
        put(text.data(), text.size() * 2);
        valuePtr.push_back(0);
        valuePtr.push_back(0);
    };
    // Bytes are stored with a 16-bit length first. Three bytes therefore take 5, and anything past
    // 65535 bytes is left out.
    auto putBytes = [&](const std::vector<uint8_t>& bytes) {
        const auto length = static_cast<uint16_t>(std::min<size_t>(bytes.size(), UINT16_MAX));
        put(&length, sizeof length);
        put(bytes.data(), length);
    };
    switch (fieldDesc.DataType) {
    case dcString:
    case dcExtString:
    // A GUID key is compared as a string.
    case dcGuid: putText(value.AsString()); return dcString;
    case dcInt8:
    case dcInt16:
    case dcInt32:
    case dcUInt16:
    case dcUInt32:
    case dcInt64: {
        // Keys are compared as 64-bit integers, so a key outside the
        // field's range matches nothing instead of wrapping.
        const int64_t number = value.AsInt64();
        put(&number, sizeof number);
        return dcInt64;
    }
    // Floating and currency keys are stored as a double and keep the field's own code.
    case dcFloat:
    case dcDouble:
    case dcCurrency: {
        const double number = value.AsDouble();
        put(&number, sizeof number);
        return fieldDesc.DataType;
    }
    case dcDate:
    case dcTime:
    case dcDateTime: {
        const double date = value.AsDate();
        put(&date, sizeof date);
        return fieldDesc.DataType;
    }
    // A boolean key is stored as a 16-bit 0 or 1.
    case dcBoolean: {
        const int16_t flag = value.AsBoolean() ? 1 : 0;
        put(&flag, sizeof flag);
        return dcBoolean;
    }
    // A byte-array value is used as it is; any other value goes by its text's bytes.
    case dcBytes:
    case dcVarBytes:
    case dcExtVarBytes:
        putBytes(value.VarType() == (varArray | varByte)
                     ? value.Bytes()
                     : std::vector<uint8_t>(value.AsString().begin(), value.AsString().end()));
        return dcVarBytes;
    case dcWideString:
    case dcExtWideString: putWide(value.AsWideString()); return dcWideString;
    case dcFmtBCD: {
        const TBcd bcd = value.AsBcd();
        put(&bcd, sizeof bcd);
        return dcFmtBCD;
    }
    // A field with no case above takes its key form from the variant's own type, with text as the
    // last resort.
    default:
        // By the value's own kind.
        if (value.VarType() == varBoolean) {
            const int16_t flag = value.AsBoolean() ? 1 : 0;
            put(&flag, sizeof flag);
            return dcBoolean;
        }
        if (value.VarType() == (varArray | varByte)) {
            putBytes(value.Bytes());
            return dcVarBytes;
        }
        if (value.VarType() == varOleStr) {
            putWide(value.AsWideString());
            return dcWideString;
        }
        putText(value.AsString());
        return dcString;
    }
}

bool TMemDataSet::LocateRecord(std::string_view keyFields, const Variant& keyValues, TLocateExOptions options,
                               bool savePos, TRecordBuffer found)
{
    CheckBrowseMode();
    UpdateCursorPos();
    TMemData& data = MemData();

    // The key fields and their values in the store's forms.
    std::vector<TFieldDesc*> fields;
    // Key field names are read one at a time until none is left. An unknown name raises
    // SFieldNotFound, and an empty list raises SInvalidKeyField.
    for (int pos = 1;;) {
        const AnsiString name = ExtractFieldName(keyFields, pos);
        if (name.empty())
            break;
        TFieldDesc* desc = data.FindField(name);
        if (!desc)
            DatabaseErrorFmt(SFieldNotFound, {name}, this);
        fields.push_back(desc);
    }
    if (fields.empty())
        DatabaseError(DaMessage(TDaMessage::SInvalidKeyField), this);
    std::vector<std::vector<uint8_t>> keys(fields.size());
    std::vector<uint16_t> keyTypes(fields.size());
    std::vector<bool> nullKeys(fields.size());
    // A byte array is a single key value, not a list of keys.
    const bool isArray = VarIsArray(keyValues) && keyValues.VarType() != (varArray | varByte);
    for (size_t i = 0; i < fields.size(); ++i) {
        Variant value = Variant::Null();
        // A single value keys only the first field. Any further key fields get null keys, which
        // match only null fields.
        if (!isArray) {
            if (i == 0)
                value = keyValues;
        } else {
            const auto& elements = keyValues.Elements();
            // A one-element array keys a one-field search. Fields past the array's end get null
            // keys.
            if (fields.size() == 1 && elements.size() == 1)
                value = elements[0];
            else if (i < elements.size())
                value = elements[i];
        }
        nullKeys[i] = VarIsClear(value);
        keyTypes[i] = CopyFieldValue(value, keys[i], *fields[i]);
    }

    TRecBookmark saved;
    data.GetBookmark(&saved);
    // A search without lxNext or lxUp starts at the first record. lxUp searches backwards from the
    // current record.
    const bool up = (options & LocateBit(lxUp)) != 0;
    if (!(options & LocateBit(lxNext)) && !up)
        data.SetToBegin();
    // Lookup supplies its own buffer to keep the found record. Otherwise a store buffer is used
    // only for the search and freed afterwards.
    void* buffer = found ? found : data.AllocRecBuf();
    bool match = false;
    Finally(
        [&] {
            for (;;) {
                if (up)
                    data.GetPriorRecord(buffer);
                else
                    data.GetNextRecord(buffer);
                if (data.GetEOF() || data.GetBOF())
                    break;
                match = true;
                for (size_t i = 0; i < fields.size() && match; ++i) {
                    // A null key matches only a null field, and a null field matches only a null
                    // key.
                    const bool isNull = data.GetNull(fields[i]->FieldNo, buffer);
                    if (nullKeys[i]) {
                        match = isNull;
                        continue;
                    }
                    if (isNull) {
                        match = false;
                        continue;
                    }
                    const int order = data.CompareFieldValue(keys[i].data(), keyTypes[i], *fields[i], buffer, options);
                    // lxNearest also accepts the first record that CompareFieldValue ranks on the
                    // negative side of the key. Plain searches need equality in every key field.
                    match = order == 0 || (order < 0 && (options & LocateBit(lxNearest)));
                }
                if (match)
                    break;
            }
            // When the position is to be kept, or nothing matched, the cursor goes back to where
            // it was, unless the store is both at BOF and at EOF.
            if ((savePos || !match) && !(data.GetBOF() && data.GetEOF()))
                data.SetToBookmark(&saved);
        },
        [&] {
            // A caller's buffer is left to the caller.
            if (!found)
                data.FreeRecBuf(buffer);
        });
    return match;
}

bool TMemDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options)
{
    // Locate's options are turned into the engine's bits. Only case-insensitive and partial-key
    // searches carry over.
    TLocateExOptions engineOptions = 0;
    if (options.Contains(loCaseInsensitive))
        engineOptions |= LocateBit(lxCaseInsensitive);
    if (options.Contains(loPartialKey))
        engineOptions |= LocateBit(lxPartialKey);
    DoBeforeScroll();
    // savePos is false so that the store stays on the found record, and Resync then rebuilds the
    // window around it.
    const bool found = LocateRecord(keyFields, keyValues, engineOptions, false);
    SetFound(found);
    CursorPosChanged();
    if (found) {
        // rmExact keeps the found record active in the rebuilt window.
        Resync({rmExact});
        DoAfterScroll();
    }
    return found;
}

bool TMemDataSet::LocateEx(std::string_view keyFields, const Variant& keyValues, TLocateExOptions options)
{
    DoBeforeScroll();
    const bool found = LocateRecord(keyFields, keyValues, options, false);
    SetFound(found);
    CursorPosChanged();
    if (found) {
        // LocateEx rebuilds with default modes, without rmExact.
        Resync({});
        DoAfterScroll();
    }
    return found;
}

Variant TMemDataSet::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields)
{
    TRecordBuffer buffer = AllocRecordBuffer();
    Variant result = Variant::Null();
    Finally(
        [&] {
            // savePos true leaves the cursor where it was. The found record is kept only in this
            // buffer.
            if (!LocateRecord(keyFields, keyValues, 0, true, buffer))
                return;
            // The record found is read in calc-fields state, its calculated
            // fields computed for it.
            lookupBuf_ = buffer;
            GetCalcFields(buffer);
            const TDataSetState state = SetTempState(dsCalcFields);
            Finally([&] { result = FieldValues(resultFields); }, [&] { RestoreState(state); });
        },
        [&] {
            // The buffer is released even when reading the result throws, and the cursor is marked
            // as changed since the store moved during the search.
            lookupBuf_ = nullptr;
            delete[] buffer;
            CursorPosChanged();
        });
    return result;
}

// =============================================================================
// 8. Cached updates
// =============================================================================

void TMemDataSet::CheckCachedUpdateMode()
{
    // Every cached-update operation except UpdatesPending and UpdateResult requires cached updates
    // to be on, and raises SNotCachedUpdate otherwise.
    if (!cachedUpdates_)
        DatabaseError(DaMessage(TDaMessage::SNotCachedUpdate), this);
}

// The dataset must be open, in browse state and in cached mode before the store applies or
// commits.
void TMemDataSet::RunCacheOperation(const std::function<void()>& operation)
{
    CheckActive();
    CheckBrowseMode();
    CheckCachedUpdateMode();
    UpdateCursorPos();
    TData* data = Data();
    // The store fills these two buffers with the record being applied. GetActiveRecBuf sends
    // browse and new-value reads to the first and old-value reads to the second, so OnUpdateRecord
    // handlers see that record.
    newCacheRecBuf_ = AllocRecordBuffer();
    oldCacheRecBuf_ = AllocRecordBuffer();
    inCacheProcessing_ = true;
    // The store is told of the buffers before inCacheProcessing_ matters to any field read.
    data->SetCacheRecBuf(newCacheRecBuf_, oldCacheRecBuf_);
    // The cleanup always detaches and frees the buffers and resyncs, whether the store finished or
    // threw.
    Finally(operation, [&] {
        inCacheProcessing_ = false;
        data->SetCacheRecBuf(nullptr, nullptr);
        delete[] newCacheRecBuf_;
        delete[] oldCacheRecBuf_;
        newCacheRecBuf_ = nullptr;
        oldCacheRecBuf_ = nullptr;
        Resync({});
    });
}

void TMemDataSet::ApplyUpdates()
{
    RunCacheOperation([this] { Data()->ApplyUpdates(); });
}

void TMemDataSet::CommitUpdates()
{
    RunCacheOperation([this] { Data()->CommitUpdates(); });
}

void TMemDataSet::CancelUpdates()
{
    // A pending edit is cancelled first. CheckCachedUpdateMode comes after it, so Cancel runs even
    // when the mode check then raises.
    Cancel();
    CheckCachedUpdateMode();
    // A closed dataset still drops its cached changes. It has no cursor or window to update.
    if (!Active()) {
        Data()->CancelUpdates();
        return;
    }
    UpdateCursorPos();
    Data()->CancelUpdates();
    Resync({});
}

void TMemDataSet::RestoreUpdates()
{
    Cancel();
    CheckCachedUpdateMode();
    // The store brings back the changes it undid earlier. A closed dataset has nothing to
    // redisplay.
    Data()->RestoreUpdates();
    if (Active())
        Resync({});
}

void TMemDataSet::RevertRecord()
{
    // A pending insert, edit or key entry is cancelled before the record's cached change is
    // undone.
    if (State() == dsEdit || State() == dsInsert || State() == dsSetKey)
        Cancel();
    CheckCachedUpdateMode();
    UpdateCursorPos();
    Data()->RevertRecord();
    Resync({});
}

TUpdateStatus TMemDataSet::UpdateStatus()
{
    // Outside cached updates, and with no active record, every record reads as unmodified.
    if (!cachedUpdates_ || !Active() || IsEmpty())
        return usUnmodified;
    // The status is the one that GetRecord copied into the info bytes when the record was read.
    TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
    return static_cast<TUpdateStatus>(buffer[recInfoOffset_ + TRecInfo::UpdateStatus]);
}

TUpdateAction TMemDataSet::UpdateResult()
{
    const TUpdateRecAction result = Data()->GetUpdateResult();
    // A record the store has no result for counts as applied. Any other result is taken over as it
    // is.
    return result == urNone ? uaApplied : static_cast<TUpdateAction>(result);
}

bool TMemDataSet::UpdatesPending()
{
    return Data()->GetUpdatesPending();
}

TUpdateRecordTypes TMemDataSet::GetUpdateRecordSet()
{
    CheckCachedUpdateMode();
    const TItemTypes types = Data()->FilterItemTypes();
    TUpdateRecordTypes result;
    // Each store item type maps to one record type. SetUpdateRecordSet uses the reverse mapping,
    // so setting and reading give back the same set.
    if (types & ItemTypeBit(isUpdated))
        result.Include(rtModified);
    if (types & ItemTypeBit(isAppended))
        result.Include(rtInserted);
    if (types & ItemTypeBit(isDeleted))
        result.Include(rtDeleted);
    if (types & ItemTypeBit(isUnmodified))
        result.Include(rtUnmodified);
    return result;
}

void TMemDataSet::SetUpdateRecordSet(TUpdateRecordTypes value)
{
    CheckCachedUpdateMode();
    TItemTypes types = 0;
    if (value.Contains(rtModified))
        types |= ItemTypeBit(isUpdated);
    if (value.Contains(rtInserted))
        types |= ItemTypeBit(isAppended);
    if (value.Contains(rtDeleted))
        types |= ItemTypeBit(isDeleted);
    if (value.Contains(rtUnmodified))
        types |= ItemTypeBit(isUnmodified);
    // The store changes which item types it shows only after pending edits are posted or
    // cancelled. Open data then moves to its first visible record.
    if (Active())
        CheckBrowseMode();
    Data()->SetFilterItemTypes(types);
    if (Active())
        First();
}

void TMemDataSet::DoApplyRecord(TUpdateRecKind updateKind, TUpdateRecAction& action)
{
    const bool modified = Modified();
    // With a handler, an untouched action is uaFail, and uaAbort stops the whole apply through
    // Abort.
    TUpdateAction updateAction = uaFail;
    if (OnUpdateRecord.Assigned()) {
        OnUpdateRecord(this, static_cast<TUpdateKind>(updateKind), updateAction);
        // Abort raises, so the modified flag and the action are not written back for an aborted
        // apply.
        if (updateAction == uaAbort)
            Abort();
    } else {
        switch (updateKind) {
        case TUpdateRecKind::ukUpdate: PerformUpdate(); break;
        case TUpdateRecKind::ukInsert: PerformAppend(); break;
        case TUpdateRecKind::ukDelete: PerformDelete(); break;
        }
        updateAction = uaApplied;
    }
    // Modified is restored, since both the handler and the Perform* calls may change it through
    // field access.
    SetModified(modified);
    action = static_cast<TUpdateRecAction>(updateAction);
}

void TMemDataSet::DataEvent(TDataEvent event, std::intptr_t info)
{
    if (event == deParentScroll && DataSetField() && Active()) {
        // Moved only when the parent's record changed.
        const TBookmark parent = DataSetField()->DataSet()->GetBookmark();
        // The parent record's identity is taken as the sum of its bookmark bytes. An equal,
        // non-zero sum counts as the same parent record and only refreshes the window.
        uint32_t sum = 0;
        for (uint8_t byte : parent)
            sum += byte;
        // A first event, a changed parent and an empty bookmark (sum 0) all move this nested set
        // to its first record and remember the new sum.
        if (sum != 0 && sum == parentChecksum_) {
            Resync({});
        } else {
            First();
            parentChecksum_ = sum;
        }
    }
    TDataSet::DataEvent(event, info);
}

// =============================================================================
// 9. Blob streams
// =============================================================================

std::unique_ptr<TStream> TMemDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode)
{
    // Every field that asks for a blob stream must be a TBlobField.
    auto* blobField = dynamic_cast<TBlobField*>(field);
    Assert(blobField != nullptr, "A blob stream over a field that is no blob", kMemDSUnit);
    return std::make_unique<TBlobStream>(blobField, mode);
}

TBlobStream::TBlobStream(TBlobField* field, TBlobStreamMode mode)
    : field_(field), dataSet_(dynamic_cast<TMemDataSet*>(field->DataSet())), mode_(mode), fieldNo_(field->FieldNo())
{
    // The stream reads and writes through the store of the field's dataset, so that dataset must
    // be a TMemDataSet.
    Assert(dataSet_ != nullptr, "A blob stream over a dataset that keeps no record store", kMemDSUnit);
    // With no record buffer (an empty set, for example) the stream stays unopened. Reads then give
    // 0 bytes, writes do nothing and its size is 0.
    if (!dataSet_->GetActiveRecBuf(buffer_))
        return;
    // Writing needs a writable field in edit, insert or new-value state, unless the field was
    // already modified in this edit.
    if (mode != bmRead) {
        if (!field->Modified()) {
            if (field->ReadOnly())
                DatabaseErrorFmt(SFieldReadOnly, {field->DisplayName()}, dataSet_);
            const TDataSetState state = dataSet_->State();
            if (state != dsEdit && state != dsInsert && state != dsNewValue)
                DatabaseError(SNotEditing, dataSet_);
        }
    }
    opened_ = true;
    // bmWrite empties the blob at once and counts as a change even if nothing is written later.
    if (mode == bmWrite) {
        dataSet_->Data()->TruncateBlob(fieldNo_, buffer_, 0);
        modified_ = true;
    }
}

TBlobStream::~TBlobStream()
{
    // The field is marked modified and controls are told only for a stream that really changed the
    // blob. This happens once, when the stream is destroyed.
    try {
        if (opened_ && modified_)
            field_->SetModified(true);
        if (modified_)
            dataSet_->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field_));
    } catch (...) {
        // A control that fails to repaint does not undo the write.
    }
}

uint32_t TBlobStream::BlobSize()
{
    // In old-value state the store is asked for the blob's earlier version.
    return dataSet_->Data()->GetBlobSize(fieldNo_, buffer_, dataSet_->State() == dsOldValue);
}

std::int64_t TBlobStream::Read(void* buffer, std::int64_t count)
{
    // Reading past the end gives 0 bytes and leaves the position where it is.
    if (!opened_ || count <= 0)
        return 0;
    const uint32_t size = BlobSize();
    if (position_ >= size)
        return 0;
    // A read is clipped to what is left: size 100, position 90 and a count of 50 read 10 bytes.
    const auto wanted = static_cast<uint32_t>(std::min<std::int64_t>(count, size - position_));
    const uint32_t read = dataSet_->Data()->ReadBlob(fieldNo_, buffer_, static_cast<uint32_t>(position_), wanted,
                                                     buffer, dataSet_->State() == dsOldValue);
    position_ += read;
    return read;
}

std::int64_t TBlobStream::Write(const void* buffer, std::int64_t count)
{
    // A stream opened for reading changes nothing: its record need not be
    // in edit state.
    if (!opened_ || mode_ == bmRead || count <= 0)
        return 0;
    // A single write is limited to what a 32-bit count can hold. The store writes at the current
    // position.
    const auto n = static_cast<uint32_t>(std::min<std::int64_t>(count, UINT32_MAX));
    dataSet_->Data()->WriteBlob(fieldNo_, buffer_, static_cast<uint32_t>(position_), n, buffer);
    position_ += n;
    modified_ = true;
    return n;
}

std::int64_t TBlobStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    // An unknown origin leaves the position as it is. The position may go past the end, where Read
    // returns nothing.
    std::int64_t target = position_;
    switch (origin) {
    case soBeginning: target = offset; break;
    case soCurrent: target = position_ + offset; break;
    case soEnd: target = (opened_ ? BlobSize() : 0) + offset; break;
    }
    // A negative target is refused with -1, and the position is not moved.
    if (target < 0)
        return -1;
    position_ = target;
    return position_;
}

std::int64_t TBlobStream::Size()
{
    return opened_ ? BlobSize() : 0;
}

void TBlobStream::SetSize(std::int64_t size)
{
    if (!opened_ || mode_ == bmRead)
        return;
    // A negative size becomes 0. A position past the new end is brought back to it.
    dataSet_->Data()->SetBlobSize(fieldNo_, buffer_, static_cast<uint32_t>(std::max<std::int64_t>(size, 0)));
    modified_ = true;
    if (position_ > size)
        position_ = std::max<std::int64_t>(size, 0);
}

void TBlobStream::Truncate()
{
    if (!opened_ || mode_ == bmRead)
        return;
    // The blob is cut at the current position, so everything after it is dropped.
    dataSet_->Data()->TruncateBlob(fieldNo_, buffer_, static_cast<uint32_t>(position_));
    modified_ = true;
}
