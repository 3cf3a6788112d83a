// The SQL monitor of the MySQL components; see MySQLMonitor.h.
#include "data/mysql/MySQLMonitor.h"

#include "data/mysql/MyClasses.h"
#include "platform/classes/TypInfo.h"

namespace {

// Holds the first monitor created. A later monitor never replaces it, and after its destruction
// the slot stays empty until another monitor is constructed.
TMySQLMonitor* classMonitor = nullptr;

}  // namespace

TMySQLMonitor::TMySQLMonitor(TComponent* owner) : TCustomDASQLMonitor(owner)
{
    if (!classMonitor)
        classMonitor = this;
}

TMySQLMonitor::~TMySQLMonitor()
{
    if (classMonitor == this)
        classMonitor = nullptr;
}

TMySQLMonitor* TMySQLMonitor::GetMonitor()
{
    return classMonitor;
}

void TMySQLMonitor::OnExecuteNative(const AnsiString& text)
{
    if (OnSQL.Assigned())
        OnSQL(this, text, tfMisc);
}

TMySQLMonitor::TNativeHook::TNativeHook(TMySQLCommand* command)
{
    // The active monitor comes from the engine's lookup for this class, not from classMonitor.
    auto* monitor = dynamic_cast<TMySQLMonitor*>(TCustomDASQLMonitor::GetMonitor(TMySQLMonitor::StaticClass()));
    if (!command || !monitor || !monitor->TraceFlags.Contains(tfMisc))
        return;
    command_ = command;
    // The callback holds the monitor by raw pointer, so the monitor must outlive the hook.
    command->BeforeSend = [monitor](const AnsiString& text) { monitor->OnExecuteNative(text); };
}

TMySQLMonitor::TNativeHook::~TNativeHook()
{
    // BeforeSend is cleared only when the constructor installed the callback.
    if (command_)
        command_->BeforeSend = nullptr;
}
