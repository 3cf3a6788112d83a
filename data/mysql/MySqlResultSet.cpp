// Reading result rows, all at once or one at a time, and decoding them.
#include "data/mysql/MySqlResultSet.h"

#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlNet.h"
#include "data/mysql/MySqlPackets.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/Exception.h"

namespace {
constexpr const char* kMySqlResultSetUnit = "MySqlResultSet";
}  // namespace

// Delegates with the session's current column descriptions and count and with no result binds, so
// FetchFields decodes text rows into the row binds. A null session gives empty fields and zero
// columns, and then reaches the assertion in the target constructor.
TMySqlResultSet::TMySqlResultSet(TMySqlSession* session)
    : TMySqlResultSet(session, session ? session->Fields : TMySqlFieldInfos(), session ? session->FieldCount : 0,
                      nullptr)
{}

TMySqlResultSet::TMySqlResultSet(TMySqlSession* session, TMySqlFieldInfos fields, int fieldCount,
                                 std::unique_ptr<TMySqlBinds> resultBinds)
    : fieldCount_(fieldCount), resultBinds_(std::move(resultBinds)), fields_(std::move(fields)), session_(session),
      rowBinds_(std::make_unique<TMySqlBinds>(fieldCount))
{
    Assert(session != nullptr, "a result set needs the session its rows come from", kMySqlResultSetUnit);
}

TMySqlResultSet::~TMySqlResultSet() = default;

void TMySqlResultSet::ReadRows()
{
    // Each packet is received into its own TBytes, so stored rows stay valid across later
    // receives. A fresh TRows and index zero make a second ReadRows start over.
    rows_ = std::make_unique<TRows>();
    currentIndex_ = 0;
    TMySqlNet& net = *session_->Net;
    for (;;) {
        TBytes row;
        net.ReceiveBuffer(row);
        if (IsEndPacket(row))
            break;
        rows_->Add(std::move(row));
    }
    // The end packet is read: nothing is pending on the wire any more.
    if (session_->Status != msReady)
        session_->Status = msReady;
    // Zero rows set the end at once, so the first Read returns nullptr without decoding anything.
    endOfRows_ = rows_->GetCount() == 0;
}

bool TMySqlResultSet::ReadRow()
{
    ClearGCHandleData();
    if (session_ == nullptr) [[unlikely]]
        Assert(false, "rows read from a result that was cleared", kMySqlResultSetUnit);
    TMySqlNet& net = *session_->Net;
    net.Receive();
    // The span points into the net's packet buffer, so the row is valid only until the next
    // receive on this session.
    const TByteSpan packet = net.Body();
    if (IsEndPacket(packet)) {
        // The end packet frees the session for the next command; WriteCommand refuses while the
        // status is anything else.
        session_->Status = msReady;
        currentRow_ = {};
        endOfRows_ = true;
        return false;
    }
    currentRow_ = packet;
    ++rowsRead_;
    return true;
}

TMySqlBinds* TMySqlResultSet::Read()
{
    if (endOfRows_)
        return nullptr;
    // In all-at-once mode the index moves only after decoding. With 3 stored rows, the third Read
    // leaves the index at 3 >= 3 and sets the end, so a fourth Read returns nullptr.
    if (rows_) {
        currentRow_ = rows_->Get(currentIndex_);
        TMySqlBinds* binds = FetchFields();
        ++currentIndex_;
        endOfRows_ = currentIndex_ >= rows_->GetCount();
        return binds;
    }
    if (!ReadRow())
        return nullptr;
    return FetchFields();
}

TMySqlBinds* TMySqlResultSet::FetchFields()
{
    // Binary decoding takes precedence whenever result binds are present, even though row binds
    // always exist until Clear.
    if (resultBinds_) {
        DecodeBinaryRow(currentRow_, fields_, *resultBinds_);
        return resultBinds_.get();
    }
    if (rowBinds_) {
        DecodeTextRow(currentRow_, *rowBinds_);
        return rowBinds_.get();
    }
    throw EMySqlException(CR_NULL_POINTER);
}

void TMySqlResultSet::Seek(int index)
{
    if (!rows_)
        throw NotSupportedException("Seek is not supported while rows are read one at a time");
    if (index < 0 || index >= rows_->GetCount())
        throw ArgumentException("Row index out of range");
    currentIndex_ = index;
    // Clearing the end flag lets Read resume at `index` even after the last row was returned.
    endOfRows_ = false;
}

int TMySqlResultSet::GetRowCount() const
{
    return rows_ ? rows_->GetCount() : rowsRead_;
}

TMySqlFieldInfos TMySqlResultSet::ReadFieldsInfo(int fieldCount) const
{
    // The stored rows are the column description packets, and exactly `fieldCount` of them must
    // have arrived.
    const int stored = rows_ ? rows_->GetCount() : 0;
    if (stored != fieldCount)
        RaiseMalformedPacket();
    const bool protocol41 = session_->Getprotocol41();
    const bool longFlag = (session_->ServerCapabilities & CLIENT_LONG_FLAG) != 0;
    TMySqlFieldInfos fields;
    fields.reserve(static_cast<std::size_t>(fieldCount));
    for (int i = 0; i < fieldCount; ++i)
        fields.push_back(DecodeColumn(rows_->Get(i), protocol41, longFlag));
    return fields;
}

void TMySqlResultSet::Clear()
{
    ClearGCHandleData();
    currentRow_ = {};
    resultBinds_.reset();
    fields_.clear();
    // Stored rows leave nothing pending on the wire; otherwise FreeQuery drains the unread rows so
    // the session can take a new command. This must happen before session_ is dropped.
    if (rows_) {
        rows_->Clear();
    } else if (session_) {
        session_->FreeQuery();
    }
    rows_.reset();
    session_ = nullptr;
    rowBinds_.reset();
    endOfRows_ = true;
}

void TMySqlResultSet::SetresultBind(std::unique_ptr<TMySqlBinds> binds)
{
    resultBinds_ = std::move(binds);
}
