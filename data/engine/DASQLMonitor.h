// DASQLMonitor: tracing what the data-access components do. A monitor
// component, once active, hears statements prepared and executed (with their
// parameters), connects and disconnects, transaction starts, commits and
// rollbacks, and errors, and passes each to its sinks: the debug hook, an
// outside SQL-monitor program, an outside DB-monitor program, and OnSQL.
//
// The outside monitor programs do not exist on this platform: no client of
// them is ever found, which is their "program missing" path, and those sinks
// are skipped. The sink interfaces stay so that a test or a later host can
// plug its own in (SetSQLMonitorClient, SetDBMonitor).
//
// Components reach the active monitor of their driver's monitor class
// through the class-level operations (SQLExecute, DBConnect, ...). The base
// class has no active monitor; a driver's monitor class answers its own.
//
// Ownership: the sinks are not owned.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Set.h"

#include <functional>
#include <vector>

class TCustomDAConnection;
class TDAParam;
class TDAParams;

enum TMonitorOption { moDialog, moSQLMonitor, moDBMonitor, moCustom, moHandled };
using TMonitorOptions = TSet<TMonitorOption>;

enum TDATraceFlag {
    tfQPrepare,
    tfQExecute,
    tfQFetch,
    tfError,
    tfStmt,
    tfConnect,
    tfTransact,
    tfBlob,
    tfService,
    tfMisc,
    tfParams
};
using TDATraceFlags = TSet<TDATraceFlag>;

enum TTracePoint { tpBeforeEvent, tpAfterEvent };

enum TEventType {
    etAppStarted,
    etAppFinished,
    etConnect,
    etDisconnect,
    etCommit,
    etRollback,
    etPrepare,
    etUnprepare,
    etExecute,
    etBlob,
    etError,
    etMisc
};

struct TSQLParam {
    AnsiString Name;
    AnsiString DataType;
    AnsiString ParamType;
    AnsiString Value;
};

using TOnSQLEvent = TDelegate<void(TObject* Sender, const AnsiString& Text, TDATraceFlag Flag)>;

// The SQL-monitor program's statement interface.
class ISQLMonitorClient {
public:
    virtual ~ISQLMonitorClient() = default;
    virtual void AddStatement(const AnsiString& text) = 0;
};

// One event for the DB-monitor program.
struct TDBMonitorEvent {
    int32_t MessageID = 0;
    TEventType EventType = etMisc;
    TTracePoint TracePoint = tpBeforeEvent;
    AnsiString ObjectName;
    AnsiString ParentName;
    AnsiString Caption;
    AnsiString Description;
    AnsiString SQL;
    std::vector<TSQLParam> Params;
};

// The DB-monitor program's interface. OnEvent answers the message id that
// the caller passes again after the event.
class IDBMonitor {
public:
    virtual ~IDBMonitor() = default;
    virtual int32_t OnEvent(const TDBMonitorEvent& event) = 0;
    virtual void SetCaption(const AnsiString& caption) = 0;
    [[nodiscard]] virtual AnsiString GetVersion() = 0;
};

// The dialog unit's hook that shows a statement before it runs.
extern std::function<void(TComponent* component, const AnsiString& sql, TDAParams* params, const AnsiString& caption)>
    ShowDebugProc;

class TCustomDASQLMonitor : public TComponent {
    MG_CLASS(TCustomDASQLMonitor, TComponent)

    explicit TCustomDASQLMonitor(TComponent* owner);
    ~TCustomDASQLMonitor() override;

    [[nodiscard]] bool Active() const { return active_; }
    void SetActive(bool value);
    [[nodiscard]] TMonitorOptions Options() const { return options_; }
    void SetOptions(TMonitorOptions value);
    TDATraceFlags TraceFlags;
    TOnSQLEvent OnSQL;

    // Sinks standing in for the outside programs; none by default.
    void SetSQLMonitorClient(ISQLMonitorClient* client) { smClient_ = client; }
    void SetDBMonitor(IDBMonitor* monitor);

    // --- Class-level trace operations ----------------------------------------------
    // The active monitor of `monitorClass`, or none.
    [[nodiscard]] static TCustomDASQLMonitor* GetMonitor(TClass monitorClass);
    static void SQLPrepare(TClass monitorClass, TComponent* component, const AnsiString& sql, TDAParams* params,
                           int32_t& messageID, bool beforeEvent);
    static void SQLExecute(TClass monitorClass, TComponent* component, const AnsiString& sql, TDAParams* params,
                           const AnsiString& caption, int32_t& messageID, bool beforeEvent);
    static void DBConnect(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID, bool beforeEvent);
    static void DBDisconnect(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID,
                             bool beforeEvent);
    static void TRStart(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID, bool beforeEvent);
    static void TRCommit(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID, bool beforeEvent);
    static void TRRollback(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID, bool beforeEvent);
    static void DBError(TClass monitorClass, const Exception& error, int32_t& messageID, bool beforeEvent);

    // " [name$address; connection$address] " with moHandled, else empty.
    [[nodiscard]] AnsiString GetCompHandle(TComponent* component) const;
    // One line per parameter: ":name(type,direction)=value " CR LF.
    [[nodiscard]] AnsiString ParamsText(TDAParams* params, std::vector<TSQLParam>* list = nullptr) const;
    [[nodiscard]] virtual AnsiString GetCaption() const { return "DataAccess"; }

protected:
    [[nodiscard]] virtual AnsiString GetParamDataType(TDAParam* param) const;
    [[nodiscard]] virtual AnsiString GetParamParamType(TDAParam* param) const;
    [[nodiscard]] virtual AnsiString GetParamValue(TDAParam* param) const;
    // Whether this class may be the active monitor; the base may not.
    [[nodiscard]] virtual bool CanBeActiveMonitor() const;

private:
    void Trace(TComponent* component, TCustomDAConnection* connection, const AnsiString& text, const AnsiString& sql,
               TDAParams* params, const AnsiString& caption, TDATraceFlag flag, TEventType eventType,
               const AnsiString& description, int32_t& messageID, bool beforeEvent);
    void TraceConnection(TCustomDAConnection* connection, const AnsiString& what, TDATraceFlag flag,
                         TEventType eventType, int32_t& messageID, bool beforeEvent);

    bool active_ = false;
    TMonitorOptions options_{moDialog, moSQLMonitor, moDBMonitor, moCustom};
    ISQLMonitorClient* smClient_ = nullptr;
    IDBMonitor* dbMonitor_ = nullptr;
};
