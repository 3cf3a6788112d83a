// The driver interfaces of the dataset engine: the abstract classes through
// which the data-access components talk to a database driver.
//
// A driver supplies a factory (`TCRAccess`), a live connection
// (`TCRConnection`), a statement with its parameter descriptions
// (`TCRCommand`, `TParamDesc`) and a record set (`TCRRecordSet`) whose result
// rows fill the in-memory record store of MemData. Settings travel as
// numbered properties (SetProp / GetProp with a variant), so that components
// can set driver options without knowing the driver's class: the engine's
// numbers are below 1000 (the constants below), a driver's own from 1000 up.
// A number nobody handles is a consistency failure naming the number.
//
// Record sets fetch lazily: opening executes the command and reads the first
// block of FetchRows rows (or every row with FetchAll); moving forward past
// the last row read fetches the next block.
//
// Ownership: a record set owns its command; a command owns its parameter
// descriptions and does not own its connection.
#pragma once

#include "data/engine/MemData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class Exception;
class TConnectionPool;

// --- Enumerations and events --------------------------------------------------------

enum TCursorState : uint8_t {
    csInactive,
    csOpen,
    csParsed,
    csPrepared,
    csBound,
    csExecuting,
    csExecuted,
    csFetching,
    csFetchingAll,
    csCanceled,
};

enum TCommandType : uint8_t {
    ctUnknown = 0,
    ctStatement = 1,  // runs, returns no rows
    ctCursor = 2,     // returns rows
};

enum TParamDirection : uint8_t { pdUnknown, pdInput, pdOutput, pdInputOutput, pdResult };

// The connection's error handler decides whether the error stands (fail)
// and whether to reconnect and try again.
using TErrorProc = std::function<void(const Exception& e, bool& fail, bool& tryAgain)>;
using TReconnectErrorProc = std::function<void()>;
using TBoolProc = std::function<void(bool value)>;
// Raised around a fetch; setting cancel stops it.
using TFetchProc = std::function<void(bool before, bool& cancel)>;

// --- Property numbers -------------------------------------------------------------

inline constexpr int prAutoCommit = 5;           // connection, command: bool
inline constexpr int prParamCheck = 11;          // command: read false here; drivers accept it
inline constexpr int prRowsAffected = 13;        // command: rows the last statement touched (get)
inline constexpr int prUniDirectional = 20;      // record set: bool
inline constexpr int prFetchRows = 21;           // record set: rows per fetch
inline constexpr int prFetchAll = 22;            // record set: bool (set and get)
inline constexpr int prExecuting = 24;           // command: bool (get)
inline constexpr int prLongStrings = 25;         // record set: bool
inline constexpr int prEnableEmptyStrings = 26;  // record set: the store's EnableEmptyStrings
inline constexpr int prFlatBuffers = 27;         // record set: bool
inline constexpr int prConvertEOL = 28;          // connection: bool
inline constexpr int prIndexFieldNames = 29;     // record set: text, the store's index fields

// Raises the consistency failure of a property number nobody handles.
[[noreturn]] void UnknownProperty(int prop);

// --- Factory ---------------------------------------------------------------------------

class TCRConnection;

class TCRAccess : public TObject {
public:
    // A new connection of the driver's class; the caller owns it.
    [[nodiscard]] virtual TCRConnection* CreateConnection() = 0;
};

// --- Connection ------------------------------------------------------------------------

// A live connection to a database. Drivers implement the abstract
// operations and disconnect in their own destructors (the base cannot call
// them once the driver's part is gone).
class TCRConnection : public TObject {
public:
    TCRConnection();
    ~TCRConnection() override;
    TCRConnection(const TCRConnection&) = delete;
    TCRConnection& operator=(const TCRConnection&) = delete;

    // Lets the error handler judge an error; when it asks to try again,
    // reconnects once (never from inside another DoError), and when that
    // fails, tells OnReconnectError. Errors of the reconnect are swallowed:
    // the caller sees only ReconnectSucceeded and the handler's `fail`.
    virtual void DoError(const Exception& e, bool& fail);
    virtual void Connect(const AnsiString& connectString) = 0;
    virtual void Disconnect() = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Whether the connection still works (the pool asks before keeping it).
    [[nodiscard]] virtual bool CheckIsValid() = 0;
    // Handles prAutoCommit and prConvertEOL; other numbers fail.
    virtual bool SetProp(int prop, const Variant& value);
    // Handles no number.
    virtual bool GetProp(int prop, Variant& value);
    [[nodiscard]] virtual bool IsCaseSensitive() const { return true; }

    // True connects with an empty connect string; false disconnects.
    void SetConnected(bool value);
    [[nodiscard]] bool GetConnected() const { return connected_; }
    void SetUsername(const AnsiString& value) { username_ = value; }
    void SetPassword(const AnsiString& value) { password_ = value; }
    void SetServer(const AnsiString& value) { server_ = value; }
    [[nodiscard]] const AnsiString& GetUsername() const { return username_; }
    [[nodiscard]] const AnsiString& GetPassword() const { return password_; }
    [[nodiscard]] const AnsiString& GetServer() const { return server_; }
    [[nodiscard]] bool AutoCommit() const { return autoCommit_; }
    [[nodiscard]] bool ConvertEOL() const { return convertEOL_; }
    [[nodiscard]] bool ReconnectSucceeded() const { return reconnectSucceeded_; }
    [[nodiscard]] bool InProcessError() const { return inProcessError_; }

    TErrorProc OnError;
    TReconnectErrorProc OnReconnectError;
    // Tick count (GetTickCount) when the object was made; the pool measures
    // a connection's lifetime from it.
    uint32_t ConnectionTime;
    // Cleared by a driver whose connection failed; the pool frees such
    // connections instead of keeping them.
    bool IsValid = true;
    // The pool that lent this connection, or none.
    TConnectionPool* Pool = nullptr;

protected:
    bool connected_ = false;
    AnsiString username_;
    AnsiString password_;
    AnsiString server_;
    bool autoCommit_ = false;
    bool convertEOL_ = false;
    bool inProcessError_ = false;
    bool reconnectSucceeded_ = false;
};

// --- Parameter descriptions ------------------------------------------------------------

// One parameter of a command: its name, engine data type code, direction,
// size and value.
class TParamDesc : public TObject {
public:
    virtual void SetDataType(uint16_t value) { dataType_ = value; }
    virtual void SetSize(int32_t value) { size_ = value; }
    [[nodiscard]] virtual Variant GetValue() const { return value_; }
    // Copies the value; an empty or null value makes the parameter null.
    virtual void SetValue(const Variant& value);
    // A shared object (a blob) held by reference; none for a null value.
    // A value of another kind is a consistency failure.
    [[nodiscard]] virtual TSharedObject* GetObject() const;
    virtual void SetObject(TSharedObject* object);
    [[nodiscard]] virtual bool GetNull() const { return isNull_; }
    // Sets the null flag and empties the value.
    virtual void SetNull(bool value);

    void Clear() { dataType_ = dcUnknown; }
    [[nodiscard]] const AnsiString& GetName() const { return name_; }
    void SetName(const AnsiString& value) { name_ = value; }
    [[nodiscard]] uint16_t GetDataType() const { return dataType_; }
    [[nodiscard]] TParamDirection GetParamType() const { return paramType_; }
    void SetParamType(TParamDirection value) { paramType_ = value; }
    [[nodiscard]] int32_t GetSize() const { return size_; }
    [[nodiscard]] bool GetConvertEOL() const { return convertEOL_; }
    void SetConvertEOL(bool value) { convertEOL_ = value; }

protected:
    AnsiString name_;
    uint16_t dataType_ = dcUnknown;
    TParamDirection paramType_ = pdUnknown;
    int32_t size_ = 0;
    Variant value_;
    bool isNull_ = true;
    bool convertEOL_ = false;
};

// The owning list of a command's parameter descriptions.
class TParamDescs : public TObject {
public:
    TParamDescs() = default;
    TParamDescs(const TParamDescs&) = delete;
    TParamDescs& operator=(const TParamDescs&) = delete;

    // Takes ownership.
    void Add(TParamDesc* param);
    void Clear() { items_.clear(); }
    void Delete(int index);
    [[nodiscard]] int Count() const { return static_cast<int>(items_.size()); }
    // 0-based; an index out of range raises EListError.
    [[nodiscard]] TParamDesc* GetItems(int index) const;
    // The first description of that name, ignoring case; nullptr for none.
    [[nodiscard]] TParamDesc* FindParam(std::string_view name) const;
    // FindParam; a missing name is a consistency failure.
    [[nodiscard]] TParamDesc* ParamByName(std::string_view name) const;

private:
    std::vector<std::unique_ptr<TParamDesc>> items_;
};

// --- Command ---------------------------------------------------------------------------------

// One SQL statement of a connection, with its parameter descriptions.
class TCRCommand : public TObject {
public:
    TCRCommand() = default;
    TCRCommand(const TCRCommand&) = delete;
    TCRCommand& operator=(const TCRCommand&) = delete;

    virtual void Prepare() = 0;
    virtual void Unprepare() = 0;
    [[nodiscard]] virtual bool GetPrepared() const = 0;
    virtual void Execute(int32_t iters) = 0;
    virtual void SetConnection(TCRConnection* value) { connection_ = value; }
    virtual void SetSQL(const AnsiString& value) { sql_ = value; }
    [[nodiscard]] virtual TCursorState GetCursorState() const = 0;
    virtual void SetCursorState(TCursorState value) = 0;
    // A new description appended to Params.
    virtual TParamDesc* AddParam();
    // Handles prAutoCommit; other numbers fail.
    virtual bool SetProp(int prop, const Variant& value);
    // Answers prParamCheck (false) and prExecuting; other numbers fail.
    virtual bool GetProp(int prop, Variant& value);

    void ClearParams() { params_.Clear(); }
    void DeleteParam(int index) { params_.Delete(index); }
    [[nodiscard]] int GetParamCount() const { return params_.Count(); }
    [[nodiscard]] TParamDesc* GetParam(int index) const { return params_.GetItems(index); }
    [[nodiscard]] TParamDesc* FindParam(std::string_view name) const { return params_.FindParam(name); }
    [[nodiscard]] TParamDescs& Params() { return params_; }

    [[nodiscard]] TCRConnection* GetConnection() const { return connection_; }
    [[nodiscard]] const AnsiString& GetSQL() const { return sql_; }
    [[nodiscard]] bool AutoCommit() const { return autoCommit_; }
    [[nodiscard]] bool Executing() const { return executing_; }

    // Set by the SQL component; drivers raise it after executing.
    TBoolProc AfterExecute;

protected:
    TCRConnection* connection_ = nullptr;
    AnsiString sql_;
    TParamDescs params_;
    bool autoCommit_ = false;
    bool executing_ = false;
};

// --- Record set ------------------------------------------------------------------------------

// A command whose result rows fill the in-memory record store.
//
// The driver creates its command (CreateCommand, on first need), describes
// the result's fields (InternalInitFields) and reads rows in blocks (Fetch,
// answering whether any came).
class TCRRecordSet : public TMemData {
public:
    TCRRecordSet() = default;
    // Closes while the driver's overrides still run, then frees the command.
    ~TCRRecordSet() override;

    // The driver's command, made on first need.
    [[nodiscard]] virtual TCRCommand* CreateCommand() = 0;
    // Stores the command, which the record set then owns (a different one
    // it held is freed).
    virtual void SetCommand(TCRCommand* value);
    [[nodiscard]] TCRCommand* GetCommand();
    [[nodiscard]] virtual bool CanFetchBack() const { return false; }
    // Executes, describes the fields when the command was not known to
    // return rows, then reads the first block (or every row with FetchAll).
    virtual void ExecFetch();
    virtual void ExecCommand();
    // Fetches until no row comes.
    virtual void FetchAll();
    [[nodiscard]] virtual bool RowsReturn() const { return CommandType == ctCursor; }
    virtual void SetConnection(TCRConnection* value);
    virtual void SetSQL(const AnsiString& value);
    // Handles prUniDirectional, prFetchRows, prFetchAll, prLongStrings,
    // prEnableEmptyStrings, prFlatBuffers and prIndexFieldNames.
    virtual bool SetProp(int prop, const Variant& value);
    // Handles prFetchAll.
    virtual bool GetProp(int prop, Variant& value);

    void Prepare() override;
    // Moves forward, fetching the next block when the rows read so far are
    // passed.
    void GetNextRecord(void* recBuf) override;
    // A one-way record set cannot go back: it goes to the beginning. A
    // driver that can fetch backwards reads blocks before the first row.
    void GetPriorRecord(void* recBuf) override;
    void FilterUpdated() override;
    // Reads every row first.
    void SortItems() override;
    [[nodiscard]] bool NeedConvertEOL() const override;

    [[nodiscard]] bool GetFetchAll() const { return fetchAll_; }
    void SetFetchAll(bool value) { fetchAll_ = value; }

    // Rows already passed are dropped when the next block is fetched.
    bool UniDirectional = false;
    // Rows per fetch (the driver's Fetch reads it).
    int32_t FetchRows = 25;
    bool LongStrings = true;
    bool FlatBuffers = true;
    // Set by the dataset component, raised by the driver.
    TBoolProc AfterExecFetch;
    TBoolProc AfterFetchAll;
    TFetchProc OnFetch;
    // Set by the driver once it knows whether rows come back.
    TCommandType CommandType = ctUnknown;

protected:
    void InternalPrepare() override;
    void InternalUnPrepare() override;
    void InternalOpen() override;

private:
    // The next (or prior) visible record, fetching past the rows read.
    void Walk(bool forward, void* recBuf);

    std::unique_ptr<TCRCommand> command_;
    bool fetchAll_ = false;
};
