// Starting and ending the window system, and the entries published for
// callers that look them up by name.
#include "platform/rtl/DynLib.h"
#include "platform/win/WinInternal.h"

namespace win {
std::unique_ptr<TDisplay>& PendingDisplay();
}

using namespace win;

namespace {

// The number of WinInit calls not yet matched by a WinShutdown; a function-local static, so it
// exists before any window state does.
int& InitCount()
{
    static int count = 0;
    return count;
}

struct TEntry {
    const char* name;
    void* address;
};

// Functions published under "User32.dll" by name while the window system runs; WinShutdown
// unregisters the same list by the same names.
const TEntry kUser32[] = {
    {"GetScrollBarInfo", reinterpret_cast<void*>(&GetScrollBarInfo)},
    {"GetComboBoxInfo", reinterpret_cast<void*>(&GetComboBoxInfo)},
    {"AnimateWindow", reinterpret_cast<void*>(&AnimateWindow)},
};

// The system colours changed: every top-level window hears it.
void SendSysColorChange()
{
    EnumWindows(
        [](HWND window, LPARAM) -> BOOL {
            SendMessage(window, WM_SYSCOLORCHANGE, 0, 0);
            return TRUE;
        },
        0);
}

}  // namespace

void WinInit()
{
    // Only the first call starts anything: a count of 0 becomes 1 and the work goes on, while any
    // later call only raises the count.
    if (InitCount()++ > 0)
        return;
    GdiInit();
    // A display handed in before the start is moved out, leaving the pending slot empty; without
    // one, the environment supplies it.
    std::unique_ptr<TDisplay> display = std::move(PendingDisplay());
    if (!display)
        display = CreateDisplayFromEnvironment();
    MarkGuiThread();
    StartState(std::move(display));
    for (const TEntry& e : kUser32)
        RegisterBuiltinEntry("User32.dll", e.name, e.address);
    SetSysColorsChangedHook(&SendSysColorChange);
}

void WinShutdown()
{
    // A shutdown without a start is ignored; otherwise only the call that brings the count back to
    // 0 tears down, so two WinInit calls need two WinShutdown calls.
    if (InitCount() == 0 || --InitCount() > 0)
        return;
    // Undone in the reverse of WinInit's order: the hook goes first, so nothing calls
    // SendSysColorChange while Teardown destroys the windows.
    SetSysColorsChangedHook(nullptr);
    for (const TEntry& e : kUser32)
        UnregisterBuiltinEntry("User32.dll", e.name);
    Teardown();
    GdiShutdown();
}

bool WinStarted()
{
    return Started();
}
