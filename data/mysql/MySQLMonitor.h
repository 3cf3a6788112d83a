// MySQLMonitor: the SQL monitor of the MySQL components. Beyond what the
// engine's monitor traces, with the tfMisc flag it also reports the exact
// text the driver command sends, parameter values written in.
#pragma once

#include "data/engine/DASQLMonitor.h"

class TMySQLCommand;

class TMySQLMonitor : public TCustomDASQLMonitor {
    MG_CLASS(TMySQLMonitor, TCustomDASQLMonitor)

    explicit TMySQLMonitor(TComponent* owner);
    ~TMySQLMonitor() override;

    // The first monitor created (while it lives), or none.
    [[nodiscard]] static TMySQLMonitor* GetMonitor();
    [[nodiscard]] AnsiString GetCaption() const override { return "Kelvark"; }
    // Tells OnSQL the text sent, with the flag tfMisc.
    void OnExecuteNative(const AnsiString& text);

    // While it lives, a driver command reports what it sends to the active
    // MySQL monitor that traces tfMisc; with no such monitor it does nothing.
    class TNativeHook {
    public:
        explicit TNativeHook(TMySQLCommand* command);
        ~TNativeHook();
        TNativeHook(const TNativeHook&) = delete;
        TNativeHook& operator=(const TNativeHook&) = delete;

    private:
        TMySQLCommand* command_ = nullptr;
    };
};
