// The rows of a query's result, read all at once into memory or one packet
// at a time from the wire, and decoded into binds.
//
// All at once (`ReadRows`), every row packet is kept in `TRows` and `Read`
// walks them. Row by row (the client API's `mysql_use_result`), `Read`
// receives the next packet into the session's packet buffer and decodes it
// there, without a copy; the row's bytes then stay valid until the next
// `Read`. Either way the row binds hold each value's offset, length and null
// flag inside the current row.
//
// Ownership: the result set owns its rows, binds and result binds; it refers
// to its session without owning it and is detached from it by `Clear`.
#pragma once

#include "data/engine/CLRClasses.h"
#include "data/mysql/MyCall.h"
#include "data/mysql/MySqlBind.h"
#include "platform/rtl/Object.h"

#include <memory>
#include <span>
#include <vector>

class TMySqlSession;

// A growable list of row packets.
class TRows : public TObject {
public:
    void Add(TBytes row) { rows_.push_back(std::move(row)); }
    [[nodiscard]] const TBytes& Get(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    [[nodiscard]] int GetCount() const { return static_cast<int>(rows_.size()); }
    void Clear() { rows_.clear(); }

private:
    std::vector<TBytes> rows_;
};

class TMySqlResultSet : public TObject {
public:
    // Takes the session's fields (row by row, text rows).
    explicit TMySqlResultSet(TMySqlSession* session);
    // The given columns; with `resultBinds` (owned from now on) rows are binary.
    TMySqlResultSet(TMySqlSession* session, TMySqlFieldInfos fields, int fieldCount,
                    std::unique_ptr<TMySqlBinds> resultBinds);
    ~TMySqlResultSet() override;
    TMySqlResultSet(const TMySqlResultSet&) = delete;
    TMySqlResultSet& operator=(const TMySqlResultSet&) = delete;

    // Reads every row packet up to the end packet into memory.
    void ReadRows();
    // Receives one row packet; false (and the session ready) at the end packet.
    bool ReadRow();
    // The next row decoded into the binds it answers, or nullptr at the end.
    TMySqlBinds* Read();
    // Decodes the current row into the result binds (binary) or the row
    // binds (text); raises 2028 when there are neither.
    TMySqlBinds* FetchFields();
    // All at once only: the next Read gives row `index`.
    void Seek(int index);
    // Rows held (all at once) or read so far (row by row).
    [[nodiscard]] int GetRowCount() const;
    // Decodes the stored rows as `fieldCount` column descriptions.
    TMySqlFieldInfos ReadFieldsInfo(int fieldCount) const;
    // Drops rows and binds, drains unread rows, detaches from the session.
    void Clear();
    // Replaces the result binds (owned from now on).
    void SetresultBind(std::unique_ptr<TMySqlBinds> binds);
    // The current row's bytes, pinned for pointer access (memory never moves
    // here, so pinning is a no-op kept for the callers' symmetry).
    [[nodiscard]] std::span<const std::uint8_t> GetGCHandleData() const { return currentRow_; }
    void ClearGCHandleData() {}

    [[nodiscard]] int FieldCount() const { return fieldCount_; }
    [[nodiscard]] const TMySqlFieldInfos& Fields() const { return fields_; }
    [[nodiscard]] TMySqlBinds* RowBinds() const { return rowBinds_.get(); }
    [[nodiscard]] TMySqlBinds* ResultBinds() const { return resultBinds_.get(); }
    [[nodiscard]] TMySqlSession* Session() const { return session_; }
    [[nodiscard]] bool EndOfRows() const { return endOfRows_; }
    [[nodiscard]] bool AllAtOnce() const { return rows_ != nullptr; }

private:
    std::unique_ptr<TRows> rows_;
    int currentIndex_ = 0;
    int rowsRead_ = 0;
    int fieldCount_ = 0;
    std::span<const std::uint8_t> currentRow_;
    std::unique_ptr<TMySqlBinds> resultBinds_;
    TMySqlFieldInfos fields_;
    TMySqlSession* session_;
    bool endOfRows_ = false;
    std::unique_ptr<TMySqlBinds> rowBinds_;
};
