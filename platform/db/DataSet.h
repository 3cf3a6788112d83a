// TDataSet: the platform's dataset, the base of every record source of the
// program. It keeps a window of record buffers over a cursor that a subclass
// provides through virtual operations, and on that window builds navigation,
// bookmarks, editing, field access, calculated fields, searching and the data
// events that data sources pass on to data-aware controls.
//
// What a subclass provides. The dataset never looks inside a record buffer:
// buffers and bookmarks are opaque bytes of the sizes the subclass reports. A
// subclass allocates and frees buffers (AllocRecordBuffer, FreeRecordBuffer),
// fills one with the current, next or prior record of its cursor (GetRecord),
// moves the cursor (InternalFirst, InternalLast, InternalGotoBookmark,
// InternalSetToRecord), keeps a bookmark and a bookmark flag inside each
// buffer, reads and writes field values of the buffer that the state selects
// (GetFieldData, SetFieldData) and carries out the edits (InternalInsert,
// InternalEdit, InternalPost, InternalCancel, InternalDelete). Field values
// cross that boundary in their native form, described in Field.h.
//
// The record window. `BufferCount` buffers hold consecutive records of the
// cursor (as many as the largest data link asks for, at least one), plus one
// spare buffer: TempBuffer, the slot past the last valid record, into which the
// next record is fetched before the window slides. ActiveRecord indexes the
// current record's buffer; CurrentRecord the buffer the subclass's cursor sits
// on (-1: unknown), so the cursor is moved only when it must be
// (UpdateCursorPos). Data links see the window through ActiveRecord and
// their own first record (DataSource.h).
//
// States and transitions. `State` is the dataset's mode; the states keep the
// platform's ordinals (dsInactive 0, dsBrowse 1, dsEdit 2, dsInsert 3, ...).
// Only these transitions exist; every other SetState is a consistency failure
// (EAssertionFailed naming the unit "DataSet"), checked in every build:
//
//                       +------------+
//                       | dsInactive |
//                       +------------+
//                          |      ^
//                     Open |      | Close (from every state)
//                          v      |
//   +--------+   Edit   +----------+  Insert, Append  +----------+
//   | dsEdit | <------- | dsBrowse | ---------------> | dsInsert |
//   |        | -------> |          | <--------------- |          |
//   +--------+  Post,   +----------+  Post, Cancel,   +----------+
//               Cancel,    |    ^     Delete
//               Delete     |    |
//     SetBlockReadSize(n>0)|    | SetBlockReadSize(0);
//     or a key search      v    | Post, Cancel
//                   +------------------------+
//                   | dsBlockRead / dsSetKey |
//                   +------------------------+
//
//   | from               | to          | method                                        |
//   |--------------------|-------------|-----------------------------------------------|
//   | dsInactive         | dsBrowse    | Open / SetActive(true): OpenCursor, then      |
//   |                    |             | OpenCursorComplete                            |
//   | any active state   | dsInactive  | Close / SetActive(false), destruction         |
//   | dsBrowse           | dsEdit      | Edit (InternalEdit)                           |
//   | dsBrowse           | dsInsert    | Insert, Append (InternalInsert); Edit on an   |
//   |                    |             | empty dataset                                 |
//   | dsEdit, dsInsert   | dsBrowse    | Post (InternalPost), Cancel (InternalCancel), |
//   |                    |             | Delete (of an inserted record: Cancel)        |
//   | dsBrowse           | dsBrowse    | Delete (InternalDelete); no state change      |
//   | dsBrowse           | dsBlockRead | SetBlockReadSize(n > 0)                       |
//   | dsBlockRead        | dsBrowse    | SetBlockReadSize(0)                           |
//   | dsBrowse           | dsSetKey    | a subclass's key search (SetState)            |
//   | dsSetKey           | dsBrowse    | Post, Cancel, CheckBrowseMode                 |
//
// The other states (dsCalcFields, dsFilter, dsNewValue, dsOldValue,
// dsCurValue, dsInternalCalc) are temporary: SetTempState enters one around a
// single read or write of field values and RestoreState leaves it; no data
// event is sent while one is held. At every transition the window is checked
// too: RecordCount within 0..BufferCount, ActiveRecord inside the window, a
// record present in dsEdit and dsInsert.
//
// Ownership: the dataset owns its Fields list, its FieldDefs and its record
// buffers. Default fields (made from the field definitions when the dataset
// has no persistent fields) are owned by the dataset; persistent fields by
// their owner component, but they are freed with the dataset, as on the
// platform. Data sources are not owned.
//
// Destruction: a dataset closes itself in BeforeDestruction, while its
// subclass is still whole, so destroy it with `delete` (or let its owner do
// it); a subclass allocated otherwise must call Close in its destructor.
//
// Contents: types and events | TDataSet: public interface | protected
// interface for subclasses | state.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Set.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

class TDataSource;
class TDataLink;
class TFieldDefs;
class TParams;
class TStrings;
class TDataSetField;

// ============================================================================
// Types and events
// ============================================================================

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening
};
using TDataSetStates = TSet<TDataSetState>;
// The states in which a data-aware control is editing.
inline constexpr TDataSetStates dsEditModes{dsEdit, dsInsert, dsSetKey};
// The states in which field values may be written.
inline constexpr TDataSetStates dsWriteModes{dsEdit,   dsInsert,   dsSetKey,      dsCalcFields,
                                             dsFilter, dsNewValue, dsInternalCalc};

// What a data event reports; `Info` carries, by event: deFieldChange and
// deFocusControl the field (TField*), deDataSetScroll the number of buffers
// the window slid (negative: toward the end), deUpdateState (to links) the
// prior state, deConnectChange 1 when connecting; 0 otherwise.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    dePropertyChange,
    deFieldListChange,
    deFocusControl,
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

// Resync: rmExact (bit 0) requires the cursor's current record to exist;
// rmCenter (bit 1) puts it in the middle of the window instead of at the
// active record's row.
enum TResyncModeFlag { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeFlag>;

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;
enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption>;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
enum TDataAction { daFail, daAbort, daRetry };

// Cached updates.
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
using TUpdateStatusSet = TSet<TUpdateStatus>;
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
enum TUpdateRecordType { rtModified, rtInserted, rtDeleted, rtUnmodified };
using TUpdateRecordTypes = TSet<TUpdateRecordType>;

// A record buffer: bytes the subclass laid out.
using TRecordBuffer = std::uint8_t*;
// A bookmark: the BookmarkSize bytes copied out of a record buffer; empty
// means none.
using TBookmark = std::vector<std::uint8_t>;

class TDataSet;
using TDataSetNotifyEvent = TDelegate<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TDelegate<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = TDelegate<void(TDataSet* DataSet, bool& Accept)>;
using TUpdateRecordEvent = TDelegate<void(TDataSet* DataSet, TUpdateKind UpdateKind, TUpdateAction& UpdateAction)>;
using TUpdateErrorEvent =
    TDelegate<void(TDataSet* DataSet, EDatabaseError& E, TUpdateKind UpdateKind, TUpdateAction& UpdateAction)>;

inline const TTypeInfo& EnumTypeInfo(TFilterOption)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TFilterOption", {"foCaseInsensitive", "foNoPartialCompare"});
    return info;
}

// The platform's name of a state ("dsBrowse"), for messages.
[[nodiscard]] const char* DataSetStateName(TDataSetState state);

// ============================================================================
// TDataSet
// ============================================================================

class TDataSet : public TComponent {
    MG_CLASS(TDataSet, TComponent)

    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;
    void BeforeDestruction() override;

    // Publishes the dataset properties every concrete dataset shows in a
    // form, in the platform's order: Active, AutoCalcFields, Filtered, Filter,
    // FilterOptions, then the dataset events. Call it from the subclass's
    // Publish where those properties belong.
    template <class T>
    static void PublishStandard(TPublisher<T>& p);

    // --- Opening and closing --------------------------------------------------
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    [[nodiscard]] bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
    // While the form reader reads the dataset, the value is kept and applied in
    // Loaded. Opening runs BeforeOpen, OpenCursor, then enters dsBrowse and
    // runs AfterOpen and (unless empty) AfterScroll; closing runs BeforeClose,
    // leaves for dsInactive, CloseCursor, AfterClose (the events are skipped
    // while the dataset is being destroyed).
    virtual void SetActive(bool value);
    [[nodiscard]] TDataSetState State() const { return state_; }
    // Posts or cancels pending edits, re-reads the data (InternalRefresh) and
    // resynchronises; BeforeRefresh and AfterRefresh around it. A closed
    // dataset raises, unless ReopensOnRefresh says it was closed under its
    // user (its connection went): then it is opened again.
    void Refresh();
    // "Cannot perform this operation on a closed dataset".
    void CheckActive() const;
    // Closes the dataset when designing or updating, otherwise raises
    // "Cannot perform this operation on an open dataset" when it is open.
    void CheckInactive();
    // Sends deCheckBrowseMode; in dsEdit or dsInsert posts the record when
    // it was modified and cancels it otherwise; leaves dsSetKey by posting.
    // Raises when the dataset is closed.
    virtual void CheckBrowseMode();
    [[nodiscard]] bool IsEmpty() const { return activeRecord_ >= recordCount_; }
    // True when the fields were made from the field definitions at open.
    [[nodiscard]] bool DefaultFields() const { return defaultFields_; }
    [[nodiscard]] bool IsUniDirectional() const { return isUniDirectional_; }

    // --- Navigation --------------------------------------------------------------
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by `distance` records, stopping at either end; answers the number
    // of records moved (negative backwards). Runs BeforeScroll and AfterScroll
    // and sends deDataSetScroll with the number of buffers the window slid.
    int MoveBy(int distance);
    [[nodiscard]] bool Bof() const { return bof_; }
    [[nodiscard]] bool Eof() const { return eof_; }
    // The subclass's answers (-1 from the base: unknown).
    [[nodiscard]] int RecordCount() { return GetRecordCount(); }
    [[nodiscard]] int RecNo() { return GetRecNo(); }
    virtual void SetRecNo(int value);
    [[nodiscard]] virtual bool IsSequenced() { return false; }
    // Rebuilds the window around the cursor's current record: with rmExact a
    // missing record raises "Record not found", otherwise the next or prior
    // record is taken, and an empty cursor empties the window. Sends
    // deDataSetChange.
    virtual void Resync(TResyncMode mode);
    // Resync with up to `before` records of the window above the cursor's.
    void ResyncAbove(TResyncMode mode, int before);
    // Puts the subclass's cursor on the active record.
    void UpdateCursorPos();
    // Forgets where the cursor is, so the next UpdateCursorPos moves it.
    void CursorPosChanged() { currentRecord_ = -1; }
    // While disabled, data events do not reach the data sources; the last
    // EnableControls sends the state change and one deDataSetChange (or
    // deLayoutChange) for what was held back.
    void DisableControls();
    void EnableControls();
    [[nodiscard]] bool ControlsDisabled() const { return disableCount_ > 0; }
    [[nodiscard]] int BlockReadSize() const { return blockReadSize_; }
    // A positive size enters dsBlockRead (no data events while reading ahead),
    // 0 leaves it.
    virtual void SetBlockReadSize(int value);
    // Asks the data links to write their controls' values into the record
    // (deUpdateRecord); raises "Dataset not in edit or insert mode" outside
    // the write states.
    void UpdateRecord();

    // --- Bookmarks ----------------------------------------------------------------
    // A bookmark of the active record, or none when it has no bookmark yet
    // (an empty dataset, a record being inserted).
    [[nodiscard]] TBookmark GetBookmark();
    // Goes to the bookmarked record and centres the window on it; nothing for
    // an empty bookmark.
    void GotoBookmark(const TBookmark& bookmark);
    // Where the active record stands as a grid shows it: its bookmark and
    // its row in the window of records.
    struct TPlace {
        TBookmark bookmark;
        int row = 0;
    };
    [[nodiscard]] TPlace Place();
    // Goes to the place's record with as many records of the window above
    // it as there were (as many as there are): a walk over the records that
    // comes back so leaves a grid showing the rows it showed, the same one
    // highlighted. Nothing for an empty bookmark.
    void GotoPlace(const TPlace& place);
    void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
    [[nodiscard]] TBookmark Bookmark() { return GetBookmark(); }
    void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
    [[nodiscard]] bool BookmarkAvailable();
    // The subclass's answers; the base knows no valid bookmark and orders none.
    [[nodiscard]] virtual bool BookmarkValid(const TBookmark& bookmark);
    [[nodiscard]] virtual int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2);

    // --- Editing --------------------------------------------------------------------
    // Edit on an empty dataset inserts instead. Raises "Cannot modify a
    // read-only dataset" when CanModify is false.
    void Edit();
    // A new record before the active one, or after the last one.
    void Insert();
    void Append();
    // Writes the controls' values, sends deCheckBrowseMode, runs BeforePost,
    // InternalPost (which checks required fields: "Field 'x' must have a
    // value"), enters dsBrowse, resynchronises, runs AfterPost.
    virtual void Post();
    virtual void Cancel();
    // Deletes the active record (cancels an insert instead); "Cannot perform
    // this operation on an empty dataset" when there is none.
    void Delete();
    // Insert or Append, the values into the fields in field order (a null
    // variant clears), then Post.
    void InsertRecord(std::initializer_list<Variant> values);
    void AppendRecord(std::initializer_list<Variant> values);
    void SetFields(std::initializer_list<Variant> values);
    // Empties every field of the record being edited.
    void ClearFields();
    [[nodiscard]] bool CanModify() { return GetCanModify(); }
    [[nodiscard]] bool Modified() const { return modified_; }

    // --- Fields -------------------------------------------------------------------------
    [[nodiscard]] TFields* Fields() const { return fields_.get(); }
    [[nodiscard]] int FieldCount() const;
    [[nodiscard]] TFieldDefs* FieldDefs() const { return fieldDefs_.get(); }
    void SetFieldDefs(TFieldDefs* value);
    // The first field of that name, any case; FieldByName raises "Field 'x'
    // not found" for the dataset.
    [[nodiscard]] TField* FieldByName(std::string_view fieldName);
    [[nodiscard]] TField* FindField(std::string_view fieldName);
    // The field whose FieldNo is `fieldNo`, or nullptr.
    [[nodiscard]] TField* FieldByNumber(int fieldNo);
    // Values of one field, or of several ";"-separated fields as a 0-based
    // variant array; the setter takes the same forms.
    [[nodiscard]] Variant FieldValues(std::string_view fieldNames);
    void SetFieldValues(std::string_view fieldNames, const Variant& value);
    void GetFieldNames(TStrings& list);
    // The fields named in a ";"-separated list, in order; raises for a name
    // that is not a field.
    void GetFieldList(std::vector<TField*>& list, std::string_view fieldNames);
    // The field class made for a field type when fields are created from
    // definitions (DefaultFieldClass unless a subclass knows better).
    [[nodiscard]] virtual TClass GetFieldClass(TFieldType fieldType);
    // Bytes the calculated and lookup fields need: per field its DataSize
    // plus one byte (the "has a value" flag), in field order (TField::Offset).
    [[nodiscard]] int CalcFieldsSize() const { return calcFieldsSize_; }
    [[nodiscard]] bool AutoCalcFields() const { return autoCalcFields_; }
    void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }
    [[nodiscard]] bool InternalCalcFields() const { return internalCalcFields_; }
    // Reads the field definitions: of the open cursor, or by opening it for
    // information only.
    void InitFieldDefs();

    // --- Field data -------------------------------------------------------------------
    // Reads the value of `field` in the buffer the state selects into
    // `buffer` (native form, see Field.h); a null buffer only asks whether
    // there is a value. Answers false for a null value. The base has no data.
    virtual bool GetFieldData(TField* field, void* buffer);
    // The same in TField's form when `nativeFormat` is false: the native
    // value goes through DataConvert (dates, BCD and wide strings differ).
    virtual bool GetFieldData(TField* field, void* buffer, bool nativeFormat);
    // Whether values of the type go through DataConvert on their way to and
    // from TField's form.
    [[nodiscard]] static bool NeedsConversion(TFieldType type);
    // Writes a native value (nullptr: null). The base does nothing.
    virtual void SetFieldData(TField* field, const void* buffer);
    virtual void SetFieldData(TField* field, const void* buffer, bool nativeFormat);
    // Converts between the native form and TField's form, either way.
    virtual void DataConvert(TField* field, const void* source, void* dest, bool toNative);
    // A field's value in a temporary state (old, new, current values).
    [[nodiscard]] virtual Variant GetStateFieldValue(TDataSetState state, TField* field);
    virtual void SetStateFieldValue(TDataSetState state, TField* field, const Variant& value);
    // Copies the cursor's current record into `buffer`; the base cannot.
    virtual bool GetCurrentRecord(TRecordBuffer buffer);

    // --- Filtering and searching --------------------------------------------------------
    [[nodiscard]] bool Filtered() const { return filtered_; }
    // The base keeps the flag, the text and the options (after posting or
    // cancelling pending edits); a subclass applies them to its cursor.
    virtual void SetFiltered(bool value);
    [[nodiscard]] const AnsiString& Filter() const { return filterText_; }
    virtual void SetFilterText(const AnsiString& value);
    [[nodiscard]] TFilterOptions FilterOptions() const { return filterOptions_; }
    virtual void SetFilterOptions(TFilterOptions value);
    [[nodiscard]] const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
    virtual void SetOnFilterRecord(const TFilterRecordEvent& value);
    // The next record (from the start with `restart`; backwards unless
    // `goForward`) that OnFilterRecord accepts, or any record when there is no
    // handler. The base reads the records into the spare buffer and runs the
    // handler in dsFilter on it; the dataset moves only when a record is
    // found (BeforeScroll, then AfterScroll on success). Sets Found.
    virtual bool FindRecord(bool restart, bool goForward);
    bool FindFirst() { return FindRecord(true, true); }
    bool FindLast() { return FindRecord(true, false); }
    bool FindNext() { return FindRecord(false, true); }
    bool FindPrior() { return FindRecord(false, false); }
    [[nodiscard]] bool Found() const { return found_; }
    // The first record whose key fields (";"-separated) hold the key values
    // (one value, or an array with one per field): strings compare as text,
    // in any case with loCaseInsensitive and as a prefix with loPartialKey;
    // a null key matches a null field. The base reads the records into the
    // spare buffer (in dsCalcFields, as CalcBuffer) and moves only when it
    // finds one (BeforeScroll, then AfterScroll on success).
    virtual bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options);
    // The result fields' values of the first record whose key fields hold the
    // key values, Null when none; the current record never changes.
    [[nodiscard]] virtual Variant Lookup(std::string_view keyFields, const Variant& keyValues,
                                         std::string_view resultFields);

    // --- Blobs ------------------------------------------------------------------------
    // A stream over a blob field of the current record, owned by the caller;
    // the base has none.
    [[nodiscard]] virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);
    virtual void CloseBlob(TField*) {}

    // --- Data events and links ----------------------------------------------------------
    // Handles an event (modified flag and calculated fields on a field change,
    // the field's OnChange) and passes it to the data sources, unless controls
    // are disabled, a temporary state is held or block reading.
    virtual void DataEvent(TDataEvent event, std::intptr_t info);
    // The data source this dataset follows (a master), none in the base.
    [[nodiscard]] virtual TDataSource* GetDataSource() { return nullptr; }
    // True when following `dataSource` leads back to this dataset.
    [[nodiscard]] bool IsLinkedTo(TDataSource* dataSource);
    [[nodiscard]] const std::vector<TDataSource*>& DataSources() const { return dataSources_; }

    // --- Nested datasets -------------------------------------------------------------------
    [[nodiscard]] TDataSetField* DataSetField() const { return dataSetField_; }
    void SetDataSetField(TDataSetField* value);
    [[nodiscard]] const std::vector<TDataSet*>& NestedDataSets() const { return nestedDataSets_; }

    // --- Cached updates ---------------------------------------------------------------------
    // The update status of the active record; usUnmodified in the base.
    [[nodiscard]] virtual TUpdateStatus UpdateStatus() { return usUnmodified; }

    // --- Provider operations (a data provider's view of the dataset) ----------------------
    [[nodiscard]] virtual AnsiString PSGetTableName() { return {}; }
    [[nodiscard]] virtual AnsiString PSGetQuoteChar() { return "\""; }
    [[nodiscard]] virtual bool PSIsSQLBased() { return false; }
    [[nodiscard]] virtual bool PSIsSQLSupported() { return false; }
    [[nodiscard]] virtual bool PSInTransaction() { return false; }
    virtual void PSStartTransaction() {}
    virtual void PSEndTransaction(bool) {}
    // The base raises "Execute not supported by this dataset".
    virtual void PSExecute();
    // The base raises "SQL not supported by this dataset".
    virtual int PSExecuteStatement(const AnsiString& sql, TParams* params);
    virtual void PSSetCommandText(const AnsiString& commandText);
    // The base refuses any parameters.
    virtual void PSSetParams(TParams* params);
    [[nodiscard]] virtual TParams* PSGetParams() { return nullptr; }
    virtual void PSReset() {}
    // Applies one change of a delta dataset; false: not done here.
    virtual bool PSUpdateRecord(TUpdateKind, TDataSet*) { return false; }
    // The names of the fields whose ProviderFlags hold pfInKey, ";"-separated.
    [[nodiscard]] virtual AnsiString PSGetKeyFields();

    // --- Events -------------------------------------------------------------------------------
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
        AfterScroll, BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;

    // Event accessors for the property tables.
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeOpen() const { return BeforeOpen; }
    void SetBeforeOpen(const TDataSetNotifyEvent& e) { BeforeOpen = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterOpen() const { return AfterOpen; }
    void SetAfterOpen(const TDataSetNotifyEvent& e) { AfterOpen = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeClose() const { return BeforeClose; }
    void SetBeforeClose(const TDataSetNotifyEvent& e) { BeforeClose = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterClose() const { return AfterClose; }
    void SetAfterClose(const TDataSetNotifyEvent& e) { AfterClose = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeInsert() const { return BeforeInsert; }
    void SetBeforeInsert(const TDataSetNotifyEvent& e) { BeforeInsert = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterInsert() const { return AfterInsert; }
    void SetAfterInsert(const TDataSetNotifyEvent& e) { AfterInsert = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeEdit() const { return BeforeEdit; }
    void SetBeforeEdit(const TDataSetNotifyEvent& e) { BeforeEdit = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterEdit() const { return AfterEdit; }
    void SetAfterEdit(const TDataSetNotifyEvent& e) { AfterEdit = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforePost() const { return BeforePost; }
    void SetBeforePost(const TDataSetNotifyEvent& e) { BeforePost = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterPost() const { return AfterPost; }
    void SetAfterPost(const TDataSetNotifyEvent& e) { AfterPost = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeCancel() const { return BeforeCancel; }
    void SetBeforeCancel(const TDataSetNotifyEvent& e) { BeforeCancel = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterCancel() const { return AfterCancel; }
    void SetAfterCancel(const TDataSetNotifyEvent& e) { AfterCancel = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeDelete() const { return BeforeDelete; }
    void SetBeforeDelete(const TDataSetNotifyEvent& e) { BeforeDelete = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterDelete() const { return AfterDelete; }
    void SetAfterDelete(const TDataSetNotifyEvent& e) { AfterDelete = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeScroll() const { return BeforeScroll; }
    void SetBeforeScroll(const TDataSetNotifyEvent& e) { BeforeScroll = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterScroll() const { return AfterScroll; }
    void SetAfterScroll(const TDataSetNotifyEvent& e) { AfterScroll = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetBeforeRefresh() const { return BeforeRefresh; }
    void SetBeforeRefresh(const TDataSetNotifyEvent& e) { BeforeRefresh = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetAfterRefresh() const { return AfterRefresh; }
    void SetAfterRefresh(const TDataSetNotifyEvent& e) { AfterRefresh = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetOnCalcFields() const { return OnCalcFields; }
    void SetOnCalcFields(const TDataSetNotifyEvent& e) { OnCalcFields = e; }
    [[nodiscard]] const TDataSetNotifyEvent& GetOnNewRecord() const { return OnNewRecord; }
    void SetOnNewRecord(const TDataSetNotifyEvent& e) { OnNewRecord = e; }
    [[nodiscard]] const TDataSetErrorEvent& GetOnDeleteError() const { return OnDeleteError; }
    void SetOnDeleteError(const TDataSetErrorEvent& e) { OnDeleteError = e; }
    [[nodiscard]] const TDataSetErrorEvent& GetOnEditError() const { return OnEditError; }
    void SetOnEditError(const TDataSetErrorEvent& e) { OnEditError = e; }
    [[nodiscard]] const TDataSetErrorEvent& GetOnPostError() const { return OnPostError; }
    void SetOnPostError(const TDataSetErrorEvent& e) { OnPostError = e; }

    // --- Streaming --------------------------------------------------------------------------------
    // Applies a streamed Active. An error opening is handed to
    // InternalHandleException when designing and raised otherwise.
    void Loaded() override;
    // Reports the persistent fields the root owns, so they are written inside
    // the dataset.
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
    // --- Record buffers (the subclass's layout) -----------------------------------
    virtual TRecordBuffer AllocRecordBuffer() { return nullptr; }
    virtual void FreeRecordBuffer(TRecordBuffer& buffer) { buffer = nullptr; }
    virtual void InternalInitRecord(TRecordBuffer) {}
    // InternalInitRecord, ClearCalcFields, bookmark flag bfInserted.
    virtual void InitRecord(TRecordBuffer buffer);
    // The current, next or prior record of the cursor into `buffer`; doCheck
    // asks the subclass to raise its own errors instead of answering grError.
    virtual TGetResult GetRecord(TRecordBuffer, TGetMode, bool) { return grError; }
    virtual int GetRecordSize() { return 0; }
    virtual void ClearCalcFields(TRecordBuffer) {}
    // Computes the calculated and lookup fields of `buffer` (CalcBuffer):
    // clears them, looks the lookup fields up, runs OnCalcFields.
    virtual void CalculateFields(TRecordBuffer buffer);
    // CalculateFields in dsCalcFields when the dataset has calculated, lookup
    // or internal-calc fields; subclasses call it from GetRecord.
    void GetCalcFields(TRecordBuffer buffer);
    [[nodiscard]] TRecordBuffer ActiveBuffer() const
    {
        return buffers_.empty() ? nullptr : buffers_[static_cast<size_t>(activeRecord_)];
    }
    // The buffer being calculated (dsCalcFields).
    [[nodiscard]] TRecordBuffer CalcBuffer() const { return calcBuffer_; }
    // The spare buffer past the window's last record.
    [[nodiscard]] TRecordBuffer TempBuffer() const;
    // The buffer a filter reads (dsFilter); the subclass sets it around
    // OnFilterRecord.
    [[nodiscard]] TRecordBuffer FilterBuffer() const { return filterBuffer_; }
    void SetFilterBuffer(TRecordBuffer buffer) { filterBuffer_ = buffer; }
    [[nodiscard]] int BufferCount() const { return bufferCount_; }
    // Buffer `index` of the window (0..BufferCount; BufferCount is the spare).
    [[nodiscard]] TRecordBuffer Buffers(int index) const;
    [[nodiscard]] int ActiveRecord() const { return activeRecord_; }
    // Valid records in the window.
    [[nodiscard]] int BufferedRecordCount() const { return recordCount_; }
    [[nodiscard]] int CurrentRecord() const { return currentRecord_; }

    // --- Bookmarks --------------------------------------------------------------------
    [[nodiscard]] int BookmarkSize() const { return bookmarkSize_; }
    void SetBookmarkSize(int size) { bookmarkSize_ = size; }
    virtual void GetBookmarkData(TRecordBuffer, void*) {}
    virtual void SetBookmarkData(TRecordBuffer, const void*) {}
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer) { return bfCurrent; }
    virtual void SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) {}
    virtual void InternalGotoBookmark(const void*) {}
    virtual void InternalSetToRecord(TRecordBuffer) {}

    // --- Navigation -------------------------------------------------------------------
    virtual void InternalFirst() {}
    virtual void InternalLast() {}
    virtual int GetRecordCount() { return -1; }
    virtual int GetRecNo() { return -1; }
    // Fetches the record after the window's last one (sliding the window when
    // it is full); false at the end of the cursor.
    bool GetNextRecord();
    // Fetches the record before the window's first one; false at the start.
    bool GetPriorRecord();
    // Fill the window forward / backward; answer the number fetched.
    int GetNextRecords();
    int GetPriorRecords();
    // Puts the cursor on the record of buffer `index` (by its bookmark flag:
    // first, last, or the bookmark inside it).
    void SetCurrentRecord(int index);
    // Moves the buffer at `fromIndex` to `toIndex`, the ones between shifting
    // by one.
    void MoveBuffer(int fromIndex, int toIndex);
    // Empties the window (Bof and Eof true).
    void ClearBuffers();
    // Makes the window one record, the first buffer.
    void ActivateBuffers();
    void SetBufferCount(int value);
    // Sizes the window for the largest data link.
    void UpdateBufferCount();
    void CheckBiDirectional() const;
    void SetUniDirectional(bool value) { isUniDirectional_ = value; }

    // --- Cursor -----------------------------------------------------------------------
    // Opens the cursor (InternalOpen) and fills the window; with `infoQuery`
    // only reads the field definitions (InternalInitFieldDefs).
    virtual void OpenCursor(bool infoQuery = false);
    // Leaves block reading, frees the window and closes (InternalClose).
    virtual void CloseCursor();
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    [[nodiscard]] virtual bool IsCursorOpen() { return internalOpenComplete_; }
    virtual void InternalInitFieldDefs() {}
    virtual void InternalRefresh() {}
    // Whether Refresh opens this closed dataset again instead of raising.
    [[nodiscard]] virtual bool ReopensOnRefresh() const { return false; }
    virtual void InternalHandleException() {}

    // --- Editing -----------------------------------------------------------------------
    virtual void InternalAddRecord(TRecordBuffer, bool) {}
    virtual void InternalInsert() {}
    virtual void InternalEdit() {}
    // Checks the required fields: every data field that is Required, not
    // ReadOnly and null raises "Field 'x' must have a value" after asking its
    // control for the focus.
    virtual void InternalPost();
    virtual void InternalCancel() {}
    virtual void InternalDelete() {}
    [[nodiscard]] virtual bool GetCanModify() { return true; }
    void SetModified(bool value) { modified_ = value; }
    void SetFound(bool value) { found_ = value; }

    // --- State -------------------------------------------------------------------------
    // Enters `value` (one of the transitions of the table above) and sends
    // deUpdateState; clears Modified.
    void SetState(TDataSetState value);
    // Enters a temporary state without any event; answers the state to give
    // back to RestoreState. Modified is kept.
    TDataSetState SetTempState(TDataSetState value);
    void RestoreState(TDataSetState value);

    // --- Fields ---------------------------------------------------------------------------
    // Default fields, one per visible field definition.
    virtual void CreateFields();
    // Frees every field of the dataset.
    virtual void DestroyFields();
    // Binds the fields to the definitions (FieldNo from the definition of the
    // same name; "Field 'x' not found" for a data field without one; the
    // types must agree) and lays out the calculated area; or unbinds them.
    void BindFields(bool binding);
    // Raises "Type mismatch for field 'x', expecting: A actual: B" when the
    // field cannot hold values of the definition's type.
    virtual void CheckFieldCompatibility(TField* field, TFieldDef* fieldDef);
    // Tells every field to drop what it keeps of the current record.
    void FreeFieldBuffers();

    // --- Events ---------------------------------------------------------------------------
    virtual void DoBeforeOpen() { Fire(BeforeOpen); }
    virtual void DoAfterOpen() { Fire(AfterOpen); }
    virtual void DoBeforeClose() { Fire(BeforeClose); }
    virtual void DoAfterClose() { Fire(AfterClose); }
    virtual void DoBeforeInsert() { Fire(BeforeInsert); }
    virtual void DoAfterInsert() { Fire(AfterInsert); }
    virtual void DoBeforeEdit() { Fire(BeforeEdit); }
    virtual void DoAfterEdit() { Fire(AfterEdit); }
    virtual void DoBeforePost() { Fire(BeforePost); }
    virtual void DoAfterPost() { Fire(AfterPost); }
    virtual void DoBeforeCancel() { Fire(BeforeCancel); }
    virtual void DoAfterCancel() { Fire(AfterCancel); }
    virtual void DoBeforeDelete() { Fire(BeforeDelete); }
    virtual void DoAfterDelete() { Fire(AfterDelete); }
    virtual void DoBeforeScroll() { Fire(BeforeScroll); }
    virtual void DoAfterScroll() { Fire(AfterScroll); }
    virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
    virtual void DoAfterRefresh() { Fire(AfterRefresh); }
    virtual void DoOnCalcFields() { Fire(OnCalcFields); }
    virtual void DoOnNewRecord() { Fire(OnNewRecord); }

private:
    friend class TDataSource;
    friend class TDataLink;
    friend class TField;
    friend class TDataSetField;

    void Fire(const TDataSetNotifyEvent& event)
    {
        if (event.Assigned())
            event(this);
    }
    void OpenCursorComplete();
    void DoInternalOpen();
    void BeginInsertAppend();
    void EndInsertAppend();
    // Runs `operation` with the cursor on the active record; an
    // EDatabaseError goes to `errorEvent`, which may retry, abort or fail.
    template <class Operation>
    void CheckOperation(Operation operation, const TDataSetErrorEvent& errorEvent);
    void CheckCanModify();
    void CheckState(TDataSetState from, TDataSetState to) const;
    void CheckWindow() const;
    void AddDataSource(TDataSource* dataSource);
    void RemoveDataSource(TDataSource* dataSource);
    void NotifyNestedDataSets();
    void UpdateCalcFields();
    void TearDown();
    // Whether OnFilterRecord accepts the record in `buffer` (read in dsFilter).
    bool FilterAccepts(TRecordBuffer buffer);
    // Reads records from the start into the spare buffer until one holds the
    // key values; the cursor is left on it (true) or past the end.
    bool ScanForKey(std::string_view keyFields, const Variant& keyValues, TLocateOptions options);

    std::unique_ptr<TFields> fields_;
    std::unique_ptr<TFieldDefs> fieldDefs_;
    std::vector<TDataSource*> dataSources_;
    std::vector<TRecordBuffer> buffers_;
    TRecordBuffer calcBuffer_ = nullptr;
    TRecordBuffer filterBuffer_ = nullptr;
    int bufferCount_ = 0;
    int recordCount_ = 0;
    int activeRecord_ = 0;
    int currentRecord_ = -1;
    int bookmarkSize_ = 0;
    int calcFieldsSize_ = 0;
    int blockReadSize_ = 0;
    int disableCount_ = 0;
    int tempStateDepth_ = 0;
    TDataSetState state_ = dsInactive;
    TDataSetState disableState_ = dsInactive;
    TDataEvent enableEvent_ = deDataSetChange;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool streamedActive_ = false;
    bool defaultFields_ = false;
    bool autoCalcFields_ = true;
    bool internalCalcFields_ = false;
    bool internalOpenComplete_ = false;
    bool isUniDirectional_ = false;
    bool filtered_ = false;
    bool found_ = false;
    bool tornDown_ = false;
    AnsiString filterText_;
    TFilterOptions filterOptions_;
    TFilterRecordEvent onFilterRecord_;
    TDataSetField* dataSetField_ = nullptr;
    std::vector<TDataSet*> nestedDataSets_;
};

// ============================================================================
// Template definitions
// ============================================================================

template <class T>
void TDataSet::PublishStandard(TPublisher<T>& p)
{
    p.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
    p.Property("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
    p.Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
    p.Property("Filter", &TDataSet::Filter, &TDataSet::SetFilterText);
    p.Property("FilterOptions", &TDataSet::FilterOptions, &TDataSet::SetFilterOptions).Default(TFilterOptions{});
    p.Property("BeforeOpen", &TDataSet::GetBeforeOpen, &TDataSet::SetBeforeOpen);
    p.Property("AfterOpen", &TDataSet::GetAfterOpen, &TDataSet::SetAfterOpen);
    p.Property("BeforeClose", &TDataSet::GetBeforeClose, &TDataSet::SetBeforeClose);
    p.Property("AfterClose", &TDataSet::GetAfterClose, &TDataSet::SetAfterClose);
    p.Property("BeforeInsert", &TDataSet::GetBeforeInsert, &TDataSet::SetBeforeInsert);
    p.Property("AfterInsert", &TDataSet::GetAfterInsert, &TDataSet::SetAfterInsert);
    p.Property("BeforeEdit", &TDataSet::GetBeforeEdit, &TDataSet::SetBeforeEdit);
    p.Property("AfterEdit", &TDataSet::GetAfterEdit, &TDataSet::SetAfterEdit);
    p.Property("BeforePost", &TDataSet::GetBeforePost, &TDataSet::SetBeforePost);
    p.Property("AfterPost", &TDataSet::GetAfterPost, &TDataSet::SetAfterPost);
    p.Property("BeforeCancel", &TDataSet::GetBeforeCancel, &TDataSet::SetBeforeCancel);
    p.Property("AfterCancel", &TDataSet::GetAfterCancel, &TDataSet::SetAfterCancel);
    p.Property("BeforeDelete", &TDataSet::GetBeforeDelete, &TDataSet::SetBeforeDelete);
    p.Property("AfterDelete", &TDataSet::GetAfterDelete, &TDataSet::SetAfterDelete);
    p.Property("BeforeScroll", &TDataSet::GetBeforeScroll, &TDataSet::SetBeforeScroll);
    p.Property("AfterScroll", &TDataSet::GetAfterScroll, &TDataSet::SetAfterScroll);
    p.Property("BeforeRefresh", &TDataSet::GetBeforeRefresh, &TDataSet::SetBeforeRefresh);
    p.Property("AfterRefresh", &TDataSet::GetAfterRefresh, &TDataSet::SetAfterRefresh);
    p.Property("OnCalcFields", &TDataSet::GetOnCalcFields, &TDataSet::SetOnCalcFields);
    p.Property("OnDeleteError", &TDataSet::GetOnDeleteError, &TDataSet::SetOnDeleteError);
    p.Property("OnEditError", &TDataSet::GetOnEditError, &TDataSet::SetOnEditError);
    p.Property("OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::SetOnFilterRecord);
    p.Property("OnNewRecord", &TDataSet::GetOnNewRecord, &TDataSet::SetOnNewRecord);
    p.Property("OnPostError", &TDataSet::GetOnPostError, &TDataSet::SetOnPostError);
}
