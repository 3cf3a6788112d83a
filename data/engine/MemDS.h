// The dataset over the record store: TMemDataSet, the platform dataset
// implemented on a TData / TMemData, and TBlobStream, the stream it hands
// out for a blob field.
//
// The store holds the records; the dataset turns them into the platform's
// record buffers, field data, bookmarks, navigation, filtering, searching and
// cached updates, and makes the field definitions from the store's field
// descriptors. Derived datasets supply a driver's record set as the store
// (CreateIRecordSet) and write changes to the database (PerformAppend,
// PerformUpdate, PerformDelete).
//
// Record buffer, RecBufSize bytes:
//   | store record (fields, null bytes)   | 0              | the store's RecordSize |
//   | calculated and lookup fields         | RecordSize     | CalcFieldsSize: per    |
//   |                                      |                | field a "has a value"  |
//   |                                      |                | byte, then the native  |
//   |                                      |                | value                  |
//   | record info                          | RecInfoOffset  | 7                      |
//   | bookmark (TRecBookmark)              | BookmarkOffset | 12                     |
// Record info: record number (int32), update status (TItemStatus), bookmark
// flag (TBookmarkFlag), complex-references flag (the buffer holds its own
// references to the record's strings, blobs and objects).
//
// Field values cross to the platform in its native forms (platform/db/
// Field.h): the store's values are those forms already, except a 1-byte
// integer (widened to the 16-bit native form) and the store's currency
// (dcCurrency, the value times 10000), which reaches the platform's BCD
// field unchanged as its currency form (DataConvert copies it).
//
// Ownership: the dataset owns its store. A buffer being inserted owns the
// complex values made for it until the store takes the record; a buffer being
// edited owns the strings the store gave up to it (EditRecord).
#pragma once

#include "data/engine/MemData.h"
#include "platform/db/DataSet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

class TBlobField;
class TFieldDef;

// The platform field type of an engine type code: dcUInt16 is a word field
// and dcDouble a float field; a code that has no field type (above dcGuid)
// fails a consistency check "Unknown data type.".
[[nodiscard]] TFieldType GetFieldTypeOf(uint16_t dataType);
// The engine type code of a platform field type (dcUnknown for the types the
// store does not hold).
[[nodiscard]] uint16_t GetDataType(TFieldType fieldType);

// Shows an exception the dataset handles itself (an error opening a dataset
// while designing); unset, such an exception is dropped.
extern std::function<void(const Exception& e)> ShowExceptionProc;

class TMemDataSet : public TDataSet {
    MG_CLASS(TMemDataSet, TDataSet)

    explicit TMemDataSet(TComponent* owner);
    ~TMemDataSet() override;

    // --- The store ---------------------------------------------------------------------
    // The record store, made on first use by CreateIRecordSet.
    [[nodiscard]] TData* Data();
    // Takes a store over (the previous one is freed) and connects its
    // change events to this dataset.
    virtual void SetIRecordSet(TData* value);

    // --- Preparing ---------------------------------------------------------------------
    // The store's Prepare, then the field definitions.
    virtual void Prepare();
    // Closes, unprepares the store and marks the definitions out of date.
    virtual void UnPrepare();
    // "DataSet is not prepared." when not prepared.
    void CheckPrepared();
    [[nodiscard]] bool GetPrepared();

    // --- Settings ----------------------------------------------------------------------
    [[nodiscard]] bool CachedUpdates() const { return cachedUpdates_; }
    // Only while closed; passed on to the store.
    void SetCachedUpdates(bool value);
    // Posted changes stay in the store; nothing is written to the database.
    bool LocalUpdate = false;
    // Required store fields make required field definitions.
    bool RequiredFields = true;
    // Integer and float fields get value limits from precision and scale.
    bool NumberRange = false;
    // Record buffers hold their own references to strings, blobs and
    // objects.
    bool KeepComplexFieldRefs = false;
    [[nodiscard]] const AnsiString& IndexFieldNames() const { return indexFieldNames_; }
    // Sorts the store by the list (see TMemData::SetIndexFieldNames).
    void SetIndexFieldNames(const AnsiString& value);

    // --- Navigation and bookmarks -------------------------------------------------------
    [[nodiscard]] bool IsSequenced() override { return true; }
    void SetRecNo(int value) override;
    [[nodiscard]] bool BookmarkValid(const TBookmark& bookmark) override;
    [[nodiscard]] int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
    void SetBlockReadSize(int value) override;

    // --- Field data -----------------------------------------------------------------------
    bool GetFieldData(TField* field, void* buffer) override;
    // While browsing, a field bound to a top-level store field is read
    // straight from the active record, as the general way would read it,
    // with what cannot change for the field decided on its first read.
    bool GetFieldData(TField* field, void* buffer, bool nativeFormat) override;
    void SetFieldData(TField* field, const void* buffer) override;
    using TDataSet::SetFieldData;
    void DataConvert(TField* field, const void* source, void* dest, bool toNative) override;
    // Beside the matching types, a date-time field may stand on an 8-bit
    // text column (a server that keeps its dates as text): it reads the
    // column's "Y-M-D h:m:s" or "D/M/Y h:m:s" text as its date and time, and
    // a text that makes no date as null.
    void CheckFieldCompatibility(TField* field, TFieldDef* fieldDef) override;
    [[nodiscard]] Variant GetStateFieldValue(TDataSetState state, TField* field) override;
    // The buffer the state reads and writes, or none.
    bool GetActiveRecBuf(TRecordBuffer& recBuf);

    // --- Editing --------------------------------------------------------------------------
    // Writes the edits to the database without leaving the edit state
    // (not in cached mode).
    void DeferredPost();

    // --- Filtering and searching --------------------------------------------------------
    void SetFiltered(bool value) override;
    void SetFilterText(const AnsiString& value) override;
    void SetFilterOptions(TFilterOptions value) override;
    void SetOnFilterRecord(const TFilterRecordEvent& value) override;
    bool FindRecord(bool restart, bool goForward) override;
    bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) override;
    // Locate with the engine's options (partial compare, nearest, next, up).
    bool LocateEx(std::string_view keyFields, const Variant& keyValues, TLocateExOptions options);
    [[nodiscard]] Variant Lookup(std::string_view keyFields, const Variant& keyValues,
                                 std::string_view resultFields) override;

    // --- Blobs ------------------------------------------------------------------------------
    [[nodiscard]] std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;

    // --- Cached updates ------------------------------------------------------------------------
    // Each first posts pending edits and needs cached-update mode ("Not in
    // cached update mode.").
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    void RestoreUpdates();
    // Undoes the current record's change (cancelling an edit first).
    void RevertRecord();
    [[nodiscard]] TUpdateStatus UpdateStatus() override;
    // The store's result of the current record; "none yet" reads as applied.
    [[nodiscard]] TUpdateAction UpdateResult();
    [[nodiscard]] bool UpdatesPending();
    // Which records show, by update status.
    [[nodiscard]] TUpdateRecordTypes GetUpdateRecordSet();
    void SetUpdateRecordSet(TUpdateRecordTypes value);
    TUpdateRecordEvent OnUpdateRecord;
    TUpdateErrorEvent OnUpdateError;

    void DataEvent(TDataEvent event, std::intptr_t info) override;

protected:
    // --- What derived datasets supply -----------------------------------------------------
    // Makes the store (SetIRecordSet); a plain TMemData here.
    virtual void CreateIRecordSet();
    virtual void FreeIRecordSet();
    // The field definitions from the store's descriptors, when out of date.
    virtual void CreateFieldDefs();
    [[nodiscard]] virtual TFieldType GetFieldType(uint16_t dataType);
    [[nodiscard]] virtual TFieldType GetFieldType(const TFieldDesc& fieldDesc);
    // Value limits of an integer or float field from its descriptor.
    virtual void SetNumberRange(TField* field, const TFieldDesc& fieldDesc);
    virtual void InternalDeferredPost();
    // Write one change to the database; nothing here.
    virtual void PerformAppend() {}
    virtual void PerformDelete() {}
    virtual void PerformUpdate() {}
    // A key value in the store's form of the field (for the comparison of
    // locate): answers the type code the value is given in, and nothing for
    // Null (valuePtr empty).
    virtual uint16_t CopyFieldValue(const Variant& value, std::vector<uint8_t>& valuePtr, const TFieldDesc& fieldDesc);

    // --- The platform's virtual operations ---------------------------------------------
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    void InitRecord(TRecordBuffer buffer) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    int GetRecordSize() override { return recordSize_; }
    void ClearCalcFields(TRecordBuffer buffer) override;
    void GetBookmarkData(TRecordBuffer buffer, void* data) override;
    void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
    void InternalGotoBookmark(const void* bookmark) override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    void InternalFirst() override;
    void InternalLast() override;
    int GetRecordCount() override;
    int GetRecNo() override;
    void OpenCursor(bool infoQuery = false) override;
    void CloseCursor() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalRefresh() override;
    void InternalHandleException() override;
    void InternalAddRecord(TRecordBuffer buffer, bool append) override;
    void InternalInsert() override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void AssignTo(TPersistent* dest) override;
    // Fields with a default expression take it as their value (a value that
    // does not fit is left out), then OnNewRecord runs.
    void DoOnNewRecord() override;

    // --- Helpers for derived datasets -------------------------------------------------------
    // The store's current record with its values before the edit.
    [[nodiscard]] TRecordBuffer GetOldRecord();
    // A copy of a record buffer that holds references of its own to the
    // record's strings, blobs and objects (released with the buffer).
    void CopyRecordBuffer(TRecordBuffer source, TRecordBuffer dest);
    [[nodiscard]] int RecInfoOffset() const { return recInfoOffset_; }
    [[nodiscard]] int BookmarkOffset() const { return recInfoOffset_ + 7; }
    [[nodiscard]] int RecBufSize() const { return recBufSize_; }
    [[nodiscard]] bool InCacheProcessing() const { return inCacheProcessing_; }
    // The record store holds a copy of the values before a deferred post.
    [[nodiscard]] bool InDeferredPost() const { return inDeferredPost_; }
    // The store as an in-memory record list (sorting, comparison).
    [[nodiscard]] TMemData& MemData();
    // The dataset's handler of the store's apply events.
    void DoApplyRecord(TUpdateRecKind updateKind, TUpdateRecAction& action);
    void DoPerformAppend();
    void DoPerformDelete();
    void DoPerformUpdate();
    // The store's filter callback: OnFilterRecord on the record in dsFilter.
    bool RecordFilter(void* recBuf);
    void ActivateFilters();
    void DeactivateFilters();
    // Hands text and options to the store; re-filters an open dataset.
    void SetFilterData(const AnsiString& text, TFilterOptions options);
    // The search of Locate and Lookup; the store stays on the record found
    // unless `savePos`.
    bool LocateRecord(std::string_view keyFields, const Variant& keyValues, TLocateExOptions options, bool savePos,
                      TRecordBuffer found = nullptr);
    // The store given up: the dataset has none until SetIRecordSet (or
    // Data, which makes one).
    [[nodiscard]] std::unique_ptr<TData> ReleaseIRecordSet();
    // An open dataset takes the rows of `store`, read apart on the same
    // statement, in place of those it shows, which go with their store: the
    // buffers let go of what they hold of the old rows, and the filters and
    // the sort order apply to the new. The caller resynchronises (Refresh
    // does).
    void TakeRowsRead(std::unique_ptr<TData> store);
    // The filters and the sort order applied to the rows the store has just
    // read.
    void ArrangeReadRows();

private:
    friend class TBlobStream;

    struct TRecInfo;
    // Releases the references a buffer holds of its own.
    void FreeRefs(TRecordBuffer buffer);
    void CheckCachedUpdateMode();
    // Allocates the two cache buffers, runs `operation` with them, frees
    // them and resynchronises.
    void RunCacheOperation(const std::function<void()>& operation);
    void FreeOldDeferredPostBuf();
    void CreateChildDefs(TFieldDef* def, const TFieldDesc& parent);
    [[nodiscard]] TFieldDesc& StoreField(TField* field);
    // How the field's value is read from a store field of the code: the
    // field's read plan (see GetFieldData).
    [[nodiscard]] static uint32_t PlanRead(TField* field, const TFieldDesc& desc);

    std::unique_ptr<TData> data_;
    bool cachedUpdates_ = false;
    AnsiString indexFieldNames_;
    bool inCacheProcessing_ = false;
    TRecordBuffer newCacheRecBuf_ = nullptr;
    TRecordBuffer oldCacheRecBuf_ = nullptr;
    bool inDeferredPost_ = false;
    TRecordBuffer oldDeferredPostBuf_ = nullptr;
    TRecordBuffer oldRecBuf_ = nullptr;  // the store's old values of the current record
    TRecordBuffer lookupBuf_ = nullptr;  // the record Lookup reads, while it reads
    uint32_t parentChecksum_ = 0;
    int recordSize_ = 0;
    int recInfoOffset_ = 0;
    int recBufSize_ = 0;
    bool insertOwnsRefs_ = false;  // the inserted buffer holds complex values made for it
    bool editOwnsRefs_ = false;    // the edited buffer holds strings the store gave up
    bool destroying_ = false;
};

// A stream over one blob field of the dataset's active record. Reading and
// writing go through the store's blob access; writing needs the dataset in
// edit or insert state and a field that may change, and a stream opened for
// reading writes nothing.
class TBlobStream : public TStream {
public:
    // Raises "Field 'x' cannot be modified" (a read-only field) or "Dataset
    // not in edit or insert mode" for a writing mode; bmWrite empties the
    // value.
    TBlobStream(TBlobField* field, TBlobStreamMode mode);
    // Marks the field modified and tells the dataset's controls, when
    // written to.
    ~TBlobStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t size) override;
    // Cuts the value at the position.
    void Truncate();

private:
    [[nodiscard]] uint32_t BlobSize();

    TBlobField* field_;
    TMemDataSet* dataSet_;
    TRecordBuffer buffer_ = nullptr;
    TBlobStreamMode mode_;
    int fieldNo_;
    bool opened_ = false;
    bool modified_ = false;
    int64_t position_ = 0;
};
