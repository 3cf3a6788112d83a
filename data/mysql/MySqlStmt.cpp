// The prepared-statement exchange.
#include "data/mysql/MySqlStmt.h"

#include "data/mysql/MySqlException.h"
#include "data/mysql/MySqlNet.h"
#include "data/mysql/MySqlResultSet.h"
#include "data/mysql/MySqlSession.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <cmath>

namespace {

constexpr const char* kMySqlStmtUnit = "MySqlStmt";

// Types whose bound value goes on the wire as its raw bytes, with no length prefix.
// WriteParameterValues gives every other non-temporal type a length-encoded prefix.
bool IsFixedWidth(std::uint8_t type)
{
    switch (type) {
    case FIELD_TYPE_TINY:
    case FIELD_TYPE_SHORT:
    case FIELD_TYPE_LONG:
    case FIELD_TYPE_FLOAT:
    case FIELD_TYPE_DOUBLE:
    case FIELD_TYPE_LONGLONG:
    case FIELD_TYPE_YEAR: return true;
    default: return false;
    }
}

}  // namespace

TMySqlStmt::TMySqlStmt(TMySqlSession* session) : Session(session)
{
    // Checked once here, so every later method dereferences Session and Session->Net without a
    // test.
    Assert(session != nullptr, "a statement needs a session", kMySqlStmtUnit);
}

TMySqlStmt::~TMySqlStmt() = default;

void TMySqlStmt::Prepare(const std::uint8_t* query, int length)
{
    TMySqlNet& net = *Session->Net;
    // The reply is not read by SimpleCommand (noReply) but below, because a prepare reply has its
    // own layout: status byte, statement id, column count, parameter count, then column
    // descriptions.
    Session->SimpleCommand(scPrepare, query, length, true);
    net.Receive();
    // A first byte of 255 marks an error packet. It is raised as CR_SERVER_LOST without the
    // server's message being read.
    if (net.ReadByte() == 255)
        throw EMySqlException(CR_SERVER_LOST);
    StatementId = net.ReadInt32();
    ColumnCount = net.ReadUInt16();
    ParamCount = net.ReadUInt16();
    // Preparing again drops the previous statement's result set and fields before the new ones are
    // read.
    result_.reset();
    Fields.clear();
    if (ColumnCount > 0) {
        // The length-encoded value after the counts is read into the session's ExtraInfo only when
        // the packet still has bytes.
        if (net.GetPosition() < net.GetLength())
            Session->ExtraInfo = net.ReadFieldLength();
        // The column descriptions arrive as rows of a 5-column text result set, read through to
        // its end. A row count that differs from ColumnCount means the packet is malformed.
        TMySqlResultSet columns(Session, TMySqlFieldInfos(), 5, nullptr);
        columns.ReadRows();
        if (columns.GetRowCount() != ColumnCount)
            RaiseMalformedPacket();
        const bool longFlag = (Session->ServerCapabilities & CLIENT_LONG_FLAG) != 0;
        for (int i = 0; i < ColumnCount; ++i) {
            const TMySqlBinds* binds = columns.Read();
            Fields.push_back(DecodeColumn(binds->Buffer, false, longFlag));
        }
        // The result set is made at prepare time so that BindResult can attach binds before the
        // first Execute.
        result_ = std::make_unique<TMySqlResultSet>(Session, Fields, ColumnCount, nullptr);
    }
    // The session counts each statement once, even if Prepare is called again; Close takes it off.
    // While the count is nonzero, the session will not make its link anew.
    if (!Prepared)
        ++Session->PreparedStatements;
    Prepared = true;
}

void TMySqlStmt::BindParams(TMySqlBinds* binds)
{
    if (!Prepared)
        throw EMySqlException(CR_NO_PREPARE_STMT);
    if (ParamCount == 0)
        throw EMySqlException(CR_NO_PARAMETERS_EXISTS);
    // Only the pointer is kept: the binds must stay alive through every Execute. NewParamsBound
    // makes the next Execute send the parameter types.
    ParamBinds = binds;
    NewParamsBound = true;
}

void TMySqlStmt::BindResult(std::unique_ptr<TMySqlBinds> binds)
{
    if (!Prepared)
        throw EMySqlException(CR_NO_PREPARE_STMT);
    if (ColumnCount == 0 || !result_)
        throw EMySqlException(CR_UNKNOWN_ERROR);
    result_->SetresultBind(std::move(binds));
}

void TMySqlStmt::WriteParameterValues()
{
    TMySqlNet& net = *Session->Net;
    Assert(ParamBinds != nullptr && ParamBinds->Count() >= ParamCount,
           "execute with parameters not bound: call BindParams first", kMySqlStmtUnit);
    // The null bitmap is zero-filled first and patched in place as nulls are met, so its position
    // is kept. With 10 parameters it takes (10+7)/8 = 2 bytes, and a null parameter 9 sets bit 1
    // of the second byte (0x02).
    const int bitmapAt = net.GetPosition();
    net.Fill(0, (ParamCount + 7) / 8);
    net.WriteBool(NewParamsBound);
    if (NewParamsBound) {
        for (int i = 0; i < ParamCount; ++i)
            net.WriteInt16((*ParamBinds)[i].FieldType);
    }
    for (int i = 0; i < ParamCount; ++i) {
        const TMySqlBind& bind = (*ParamBinds)[i];
        if (bind.IsNull) {
            net.GetBuffer()[static_cast<std::size_t>(bitmapAt + i / 8)] |= static_cast<std::uint8_t>(1u << (i % 8));
            continue;
        }
        const std::uint8_t* value = ParamBinds->Buffer.data() + bind.Offset;
        if (IsFixedWidth(bind.FieldType)) {
            // A fixed-width value is its bind.Length bytes as they stand in the bind buffer.
            net.WriteBytes(value, 0, bind.Length);
            continue;
        }
        const bool temporal = bind.FieldType == FIELD_TYPE_TIMESTAMP || bind.FieldType == FIELD_TYPE_DATE ||
                              bind.FieldType == FIELD_TYPE_DATETIME || bind.FieldType == FIELD_TYPE_TIME;
        if (!temporal) {
            net.WriteFieldLength(bind.Length);
            net.WriteBytes(value, 0, bind.Length);
            continue;
        }
        // Temporal values travel packed: a date in 4 bytes (year, month,
        // day), a date and time in 7, a time in 8 (sign, days, hours,
        // minutes, seconds).
        const TDateTime moment = bind.GetDateTime();
        // The milliseconds are decoded but not sent.
        int year, month, day, hour, minute, second, milli;
        DecodeDateTime(moment, year, month, day, hour, minute, second, milli);
        // For TIME, the sign and the day count are always written as zero, so only the time of day
        // reaches the server.
        if (bind.FieldType == FIELD_TYPE_TIME) {
            net.WriteByte(8);
            net.WriteByte(0);
            net.WriteInt32(0);
            net.WriteByte(static_cast<std::uint8_t>(hour));
            net.WriteByte(static_cast<std::uint8_t>(minute));
            net.WriteByte(static_cast<std::uint8_t>(second));
            net.WriteByte(0);
            continue;
        }
        // DATE sends a 16-bit year, month and day. TIMESTAMP and DATETIME add hour, minute and
        // second.
        const bool withTime = bind.FieldType != FIELD_TYPE_DATE;
        net.WriteByte(withTime ? 7 : 4);
        net.WriteInt16(static_cast<std::int16_t>(year));
        net.WriteByte(static_cast<std::uint8_t>(month));
        net.WriteByte(static_cast<std::uint8_t>(day));
        if (withTime) {
            net.WriteByte(static_cast<std::uint8_t>(hour));
            net.WriteByte(static_cast<std::uint8_t>(minute));
            net.WriteByte(static_cast<std::uint8_t>(second));
        }
    }
}

void TMySqlStmt::Execute()
{
    TMySqlNet& net = *Session->Net;
    Session->WriteCommand(scExecute);
    net.WriteInt32(StatementId);
    if (ParamCount > 0)
        WriteParameterValues();
    net.Send();
    // Cleared after the send, so later executions with the same binds do not send the types again.
    NewParamsBound = false;
    Session->ReadQueryResult();
    // Rows follow. The session's fields move into the statement, and Status becomes msUseResult,
    // so other commands get 2014 until the rows are read or freed.
    if (Session->FieldCount > 0) {
        Fields = std::move(Session->Fields);
        Session->Fields.clear();
        ColumnCount = Session->FieldCount;
        std::unique_ptr<TMySqlBinds> resultBinds;
        // The new result set gets binds of ColumnCount entries only when the previous one had
        // result binds.
        if (result_ && result_->ResultBinds()) {
            // Carry the bound result over to the rows of this execution.
            resultBinds = std::make_unique<TMySqlBinds>(ColumnCount);
        }
        result_ = std::make_unique<TMySqlResultSet>(Session, Fields, ColumnCount, std::move(resultBinds));
        Session->Status = msUseResult;
    }
    AffectedRows = Session->AffectedRows;
}

int TMySqlStmt::Fetch()
{
    // No result set (no columns, or freed) reads as the end of the rows.
    if (!result_)
        return 100;
    return result_->Read() ? 0 : 100;
}

void TMySqlStmt::FreeResult()
{
    // Drains pending rows first, so the session is back to ready before the result set is dropped.
    Session->FreeQuery();
    if (result_) {
        result_->Clear();
        result_.reset();
    }
}

void TMySqlStmt::Close()
{
    // Drains first, because the close command would otherwise be refused while rows are pending.
    Session->FreeQuery();
    if (Prepared) {
        Session->WriteCommand(scCloseStmt);
        Session->Net->WriteInt32(StatementId);
        Session->Net->Send();
        StatementId = 0;
        Prepared = false;
        // Decremented only for a prepared statement, so the counter stays matched with Prepare.
        --Session->PreparedStatements;
    }
    ParamCount = 0;
    ColumnCount = 0;
    result_.reset();
    Fields.clear();
    ParamBinds = nullptr;
}
