// TVectorDataSet: a dataset over rows held in a vector, used only by the
// data-access runtime's tests. It implements the virtual operations the
// platform dataset needs, the way the dataset engine does: record buffers of
// its own layout, a cursor over the rows, bookmarks (the row's id), field data
// in native form, calculated fields, a filter through OnFilterRecord, blob
// streams, and editing that writes back into the vector.
//
// Record buffer: the fields' native values at their offsets, one null byte
// per field (1 = null), the calculated area, then the row id (4 bytes) and the
// bookmark flag (1 byte). Blob and memo slots hold an index into the blob
// texts; a write makes a new text, so a cancelled edit leaves the row's old
// text alone.
#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FieldDefs.h"

#include <string>
#include <vector>

class TVectorDataSet : public TDataSet {
    MG_CLASS(TVectorDataSet, TDataSet)

    explicit TVectorDataSet(TComponent* owner);
    ~TVectorDataSet() override;

    static void Publish(TPublisher<TVectorDataSet>& p) { TDataSet::PublishStandard(p); }

    // Defines a column (before opening).
    TFieldDef* AddDef(const AnsiString& name, TFieldType type, int size = 0, bool required = false);
    // Adds a row of values in definition order (Null for none); works open or
    // closed, and does not touch the open window (call Resync to see it).
    void AddRow(std::initializer_list<Variant> values);
    [[nodiscard]] int RowCount() const { return static_cast<int>(rows_.size()); }
    // The stored value of a row's column, read straight from the vector.
    [[nodiscard]] Variant Stored(int row, const AnsiString& column) const;

    void SetReadOnly(bool value) { readOnly_ = value; }

    // Counts of the subclass calls a test may check.
    int getRecordCalls = 0;
    int internalPostCalls = 0;

    using TDataSet::ActiveBuffer;
    using TDataSet::BufferCount;
    using TDataSet::BufferedRecordCount;
    using TDataSet::CurrentRecord;
    using TDataSet::GetFieldData;
    using TDataSet::SetFieldData;
    using TDataSet::SetState;

    bool GetFieldData(TField* field, void* buffer) override;
    void SetFieldData(TField* field, const void* buffer) override;
    [[nodiscard]] std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
    [[nodiscard]] bool BookmarkValid(const TBookmark& bookmark) override;
    [[nodiscard]] int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
    [[nodiscard]] bool IsSequenced() override { return true; }
    void SetRecNo(int value) override;

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& buffer) override;
    void InternalInitRecord(TRecordBuffer buffer) override;
    TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    int GetRecordSize() override { return dataSize_ + static_cast<int>(slots_.size()); }
    void ClearCalcFields(TRecordBuffer buffer) override;
    void GetBookmarkData(TRecordBuffer buffer, void* data) override;
    void SetBookmarkData(TRecordBuffer buffer, const void* data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
    void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
    void InternalGotoBookmark(const void* bookmark) override;
    void InternalSetToRecord(TRecordBuffer buffer) override;
    void InternalFirst() override { cursor_ = -1; }
    void InternalLast() override { cursor_ = static_cast<int>(rows_.size()); }
    int GetRecordCount() override;
    int GetRecNo() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalPost() override;
    void InternalDelete() override;
    bool GetCanModify() override { return !readOnly_; }

private:
    friend class TVectorBlobStream;

    struct Slot {
        int offset;
        int size;
        TFieldType type;
    };
    struct Row {
        std::int32_t id;
        std::vector<std::uint8_t> data;  // fields, then null bytes
    };

    void Layout();
    [[nodiscard]] int InfoOffset() const { return dataSize_ + static_cast<int>(slots_.size()) + CalcFieldsSize(); }
    [[nodiscard]] std::int32_t RowId(TRecordBuffer buffer) const;
    [[nodiscard]] int IndexOfId(std::int32_t id) const;
    // The buffer the state selects, nullptr when there is none.
    [[nodiscard]] TRecordBuffer ActiveRecordBuffer();
    bool Accepts(TRecordBuffer buffer);
    void FillBuffer(TRecordBuffer buffer, const Row& row);
    void EncodeValue(std::vector<std::uint8_t>& data, size_t fieldIndex, const Variant& value);
    [[nodiscard]] Variant DecodeValue(const std::vector<std::uint8_t>& data, size_t fieldIndex) const;

    std::vector<Slot> slots_;
    std::vector<Row> rows_;
    std::vector<std::string> blobs_;
    TRecordBuffer oldBuffer_ = nullptr;
    int dataSize_ = 0;
    int bufferSize_ = 0;
    int cursor_ = -1;
    std::int32_t nextId_ = 1;
    bool readOnly_ = false;
};
