// DASQLMonitor: the monitor component, its message texts and the class-level
// trace operations.
#include "data/engine/DASQLMonitor.h"

#include "data/engine/DBAccess.h"
#include "data/engine/MemData.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cstdint>

// Trace calls this for moDialog before a prepare or execute. While it is empty, no dialog is
// shown.
std::function<void(TComponent*, const AnsiString&, TDAParams*, const AnsiString&)> ShowDebugProc;

namespace {

// The active monitors, in activation order. Their classes are asked when
// looked up, not when they activate: a monitor activates from the base
// constructor, before its own class is in place.
std::vector<TCustomDASQLMonitor*>& ActiveMonitors()
{
    // The list is a function-local static, so it exists on first use.
    static std::vector<TCustomDASQLMonitor*> monitors;
    return monitors;
}

AnsiString Address(const void* object)
{
    // The address is written in hex, padded to at least 8 digits.
    return IntToHex64(reinterpret_cast<std::uintptr_t>(object), 8);
}

// The name the DB monitor shows for a component.
AnsiString ObjectName(TComponent* component)
{
    // A null component gives an empty name. An unnamed one shows its class name, " ($", its hex
    // address and ")".
    if (component == nullptr)
        return AnsiString();
    if (!component->Name().empty())
        return component->Name();
    return component->ClassName() + " ($" + Address(component) + ")";
}

}  // namespace

TCustomDASQLMonitor::TCustomDASQLMonitor(TComponent* owner) : TComponent(owner)
{
    // Components in design state never join the active list, so tracing happens only at run time.
    if (!HasState(csDesigning))
        SetActive(true);
}

TCustomDASQLMonitor::~TCustomDASQLMonitor()
{
    // Leaving the list keeps GetMonitor from answering a destroyed monitor.
    SetActive(false);
}

bool TCustomDASQLMonitor::CanBeActiveMonitor() const
{
    // The dynamic class is compared, so GetMonitor never answers a plain TCustomDASQLMonitor, even
    // when asked for its own class.
    return ClassType() != TCustomDASQLMonitor::StaticClass();
}

void TCustomDASQLMonitor::SetActive(bool value)
{
    // Activating an already active monitor does nothing, so it keeps its place in the activation
    // order.
    if (value == active_)
        return;
    active_ = value;
    auto& monitors = ActiveMonitors();
    // Removing first keeps each monitor in the list at most once.
    monitors.erase(std::remove(monitors.begin(), monitors.end(), this), monitors.end());
    if (active_) {
        monitors.push_back(this);
        // The caption is sent when the monitor is active, has a DB monitor and has moDBMonitor.
        // SetOptions and SetDBMonitor repeat this test, so whichever call completes the three
        // conditions sends it.
        if (dbMonitor_ != nullptr && options_.Contains(moDBMonitor))
            dbMonitor_->SetCaption(GetCaption());
    }
}

void TCustomDASQLMonitor::SetOptions(TMonitorOptions value)
{
    options_ = value;
    if (active_ && dbMonitor_ != nullptr && options_.Contains(moDBMonitor))
        dbMonitor_->SetCaption(GetCaption());
}

void TCustomDASQLMonitor::SetDBMonitor(IDBMonitor* monitor)
{
    dbMonitor_ = monitor;
    if (active_ && dbMonitor_ != nullptr && options_.Contains(moDBMonitor))
        dbMonitor_->SetCaption(GetCaption());
}

TCustomDASQLMonitor* TCustomDASQLMonitor::GetMonitor(TClass monitorClass)
{
    // The first active monitor, in activation order, whose class is exactly monitorClass; a
    // monitor of a derived class does not match.
    for (TCustomDASQLMonitor* monitor : ActiveMonitors()) {
        if (monitor->ClassType() == monitorClass && monitor->CanBeActiveMonitor())
            return monitor;
    }
    return nullptr;
}

// --- Texts -----------------------------------------------------------------------------

AnsiString TCustomDASQLMonitor::GetCompHandle(TComponent* component) const
{
    // Example: a command "Q" on connection "C" gives " [Q$<address>; C$<address>] ".
    if (!options_.Contains(moHandled) || component == nullptr)
        return AnsiString();
    AnsiString handle = " [" + component->Name() + "$" + Address(component);
    if (auto* sql = dynamic_cast<TCustomDASQL*>(component); sql != nullptr && sql->Connection() != nullptr)
        handle += "; " + sql->Connection()->Name() + "$" + Address(sql->Connection());
    return handle + "] ";
}

AnsiString TCustomDASQLMonitor::GetParamDataType(TDAParam* param) const
{
    const TFieldType type = param->DataType();
    if (type == ftUnknown)
        return AnsiString();
    AnsiString text = FieldTypeName(type);
    // The length is that of the current value: a string parameter holding "abc" gets "[3]" after
    // the type name.
    if (type == ftString || type == ftFixedChar || type == ftWideString)
        text += "[" + IntToStr(static_cast<int>(param->AsString().size())) + "]";
    return text;
}

AnsiString TCustomDASQLMonitor::GetParamParamType(TDAParam* param) const
{
    // Any other parameter type gives an empty text, which ParamsText leaves out of the brackets.
    switch (param->ParamType()) {
    case ptInput: return "IN";
    case ptOutput: return "OUT";
    case ptInputOutput: return "IN/OUT";
    case ptResult: return "RESULT";
    default: return AnsiString();
    }
}

AnsiString TCustomDASQLMonitor::GetParamValue(TDAParam* param) const
{
    // Null is tested before the type, so a null string shows <NULL> and not ''.
    if (param->IsNull())
        return "<NULL>";
    switch (param->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return "'" + param->AsString() + "'";
    case ftBytes:
    // Binary values show only their size. A blob parameter without a blob object shows <BLOB:0>.
    case ftVarBytes: return "<BLOB:" + IntToStr(param->GetDataSize()) + ">";
    case ftBlob:
    case ftMemo: {
        TBlob* blob = param->GetAsBlobRef();
        return "<BLOB:" + IntToStr(blob != nullptr ? static_cast<int>(blob->GetSize()) : 0) + ">";
    }
    case ftCursor: return "<CURSOR>";
    default: return param->AsString();
    }
}

AnsiString TCustomDASQLMonitor::ParamsText(TDAParams* params, std::vector<TSQLParam>* list) const
{
    AnsiString text;
    if (params == nullptr)
        return text;
    for (int i = 0; i < params->Count(); ++i) {
        TDAParam* param = params->Items(i);
        TSQLParam item{param->Name(), GetParamDataType(param), GetParamParamType(param), GetParamValue(param)};
        AnsiString line = ":" + item.Name;
        // Example: parameter ID with type text T, direction IN and value 5 gives ":ID(T,IN)=5
        // \r\n". With no type text it gives ":ID(IN)=5 \r\n", and with neither the brackets are
        // left out.
        if (!item.DataType.empty() || !item.ParamType.empty()) {
            line += "(" + item.DataType;
            if (!item.DataType.empty() && !item.ParamType.empty())
                line += ",";
            line += item.ParamType + ")";
        }
        // An empty value also drops the "=".
        if (!item.Value.empty())
            line += "=" + item.Value;
        text += line + " \r\n";
        if (list != nullptr)
            list->push_back(std::move(item));
    }
    return text;
}

// --- Tracing ---------------------------------------------------------------------------

void TCustomDASQLMonitor::Trace(TComponent* component, TCustomDAConnection* connection, const AnsiString& text,
                                const AnsiString& sql, TDAParams* params, const AnsiString& caption, TDATraceFlag flag,
                                TEventType eventType, const AnsiString& description, int32_t& messageID,
                                bool beforeEvent)
{
    if (!active_)
        return;
    // The debug dialog appears only before a prepare or execute. With moCustom it appears only for
    // commands whose Debug flag is set.
    if (options_.Contains(moDialog) && beforeEvent && (flag == tfQPrepare || flag == tfQExecute)) {
        auto* command = dynamic_cast<TCustomDASQL*>(component);
        if ((!options_.Contains(moCustom) || (command != nullptr && command->Debug)) && ShowDebugProc)
            ShowDebugProc(component, sql, params, caption);
    }
    // Parameters are formatted once, and the text and list are shared by every output below.
    std::vector<TSQLParam> list;
    const AnsiString paramText = ParamsText(params, &list);
    const AnsiString trimmedSQL = TrimRight(sql);
    // The SQL monitor client gets only before-events whose flag is in TraceFlags, and parameter
    // lines only when tfParams is also set.
    if (options_.Contains(moSQLMonitor) && TraceFlags.Contains(flag) && beforeEvent && smClient_ != nullptr) {
        smClient_->AddStatement(text);
        if (TraceFlags.Contains(tfParams) && !paramText.empty())
            smClient_->AddStatement(paramText);
    }
    // The DB monitor gets both sides of an event. The before-event's answer is stored in
    // messageID, so the caller passes it back with the after-event and the monitor can pair the
    // two.
    if (options_.Contains(moDBMonitor) && dbMonitor_ != nullptr) {
        TDBMonitorEvent event;
        event.MessageID = messageID;
        event.EventType = eventType;
        event.TracePoint = beforeEvent ? tpBeforeEvent : tpAfterEvent;
        event.ObjectName = ObjectName(component);
        // Connection events pass the connection as both arguments, so they carry no parent name.
        event.ParentName = component != connection ? ObjectName(connection) : AnsiString();
        event.Caption = caption;
        event.Description = description;
        event.SQL = trimmedSQL;
        event.Params = list;
        const int32_t id = dbMonitor_->OnEvent(event);
        if (beforeEvent)
            messageID = id;
    }
    if (OnSQL.Assigned() && beforeEvent) {
        // For a prepare or execute, OnSQL gets the trimmed SQL; for other events it gets the
        // composed text. Parameter lines follow after a line break.
        AnsiString shown = flag == tfQPrepare || flag == tfQExecute ? trimmedSQL : text;
        if (!paramText.empty())
            shown += "\r\n" + paramText;
        OnSQL(component, shown, flag);
    }
}

void TCustomDASQLMonitor::TraceConnection(TCustomDAConnection* connection, const AnsiString& what, TDATraceFlag flag,
                                          TEventType eventType, int32_t& messageID, bool beforeEvent)
{
    // Example: user U on server S gives "Connect: U@S" followed by the handle when moHandled is
    // set.
    const AnsiString text =
        what + ": " + connection->Username() + "@" + connection->Server() + GetCompHandle(connection);
    const AnsiString description = "Username=" + connection->Username() + "\r\nServer=" + connection->Server();
    Trace(connection, connection, text, AnsiString(), nullptr, AnsiString(), flag, eventType, description, messageID,
          beforeEvent);
}

void TCustomDASQLMonitor::SQLPrepare(TClass monitorClass, TComponent* component, const AnsiString& sql,
                                     TDAParams* params, int32_t& messageID, bool beforeEvent)
{
    // With no active monitor of exactly monitorClass, nothing happens and messageID stays
    // unchanged.
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass)) {
        auto* command = dynamic_cast<TCustomDASQL*>(component);
        // The parent connection is known only when the component is a TCustomDASQL; otherwise null
        // is passed.
        m->Trace(component, command != nullptr ? command->Connection() : nullptr,
                 "SQL Prepare" + m->GetCompHandle(component) + ": " + TrimRight(sql), sql, params, AnsiString(),
                 tfQPrepare, etPrepare, AnsiString(), messageID, beforeEvent);
    }
}

void TCustomDASQLMonitor::SQLExecute(TClass monitorClass, TComponent* component, const AnsiString& sql,
                                     TDAParams* params, const AnsiString& caption, int32_t& messageID, bool beforeEvent)
{
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass)) {
        auto* command = dynamic_cast<TCustomDASQL*>(component);
        m->Trace(component, command != nullptr ? command->Connection() : nullptr,
                 "SQL Execute" + m->GetCompHandle(component) + ": " + TrimRight(sql), sql, params, caption, tfQExecute,
                 etExecute, AnsiString(), messageID, beforeEvent);
    }
}

void TCustomDASQLMonitor::DBConnect(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID,
                                    bool beforeEvent)
{
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass))
        m->TraceConnection(connection, "Connect", tfConnect, etConnect, messageID, beforeEvent);
}

void TCustomDASQLMonitor::DBDisconnect(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID,
                                       bool beforeEvent)
{
    // Disconnects share tfConnect with connects, so one trace flag covers both.
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass))
        m->TraceConnection(connection, "Disconnect", tfConnect, etDisconnect, messageID, beforeEvent);
}

void TCustomDASQLMonitor::TRStart(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID,
                                  bool beforeEvent)
{
    // Transaction start has no event type of its own and is sent as etMisc.
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass))
        m->TraceConnection(connection, "Start", tfTransact, etMisc, messageID, beforeEvent);
}

void TCustomDASQLMonitor::TRCommit(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID,
                                   bool beforeEvent)
{
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass))
        m->TraceConnection(connection, "Commit", tfTransact, etCommit, messageID, beforeEvent);
}

void TCustomDASQLMonitor::TRRollback(TClass monitorClass, TCustomDAConnection* connection, int32_t& messageID,
                                     bool beforeEvent)
{
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass))
        m->TraceConnection(connection, "Rollback", tfTransact, etRollback, messageID, beforeEvent);
}

void TCustomDASQLMonitor::DBError(TClass monitorClass, const Exception& error, int32_t& messageID, bool beforeEvent)
{
    if (TCustomDASQLMonitor* m = GetMonitor(monitorClass)) {
        // Errors belong to no component, so the DB monitor event has an empty object name. The
        // message serves as both text and description.
        m->Trace(nullptr, nullptr, "Error: " + error.Message(), AnsiString(), nullptr, AnsiString(), tfError, etError,
                 error.Message(), messageID, beforeEvent);
    }
}
