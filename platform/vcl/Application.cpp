// TApplication: the loop, the message filter, exceptions, idle and hints;
// FormsInit and FormsShutdown.
#include "platform/vcl/Application.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/ApplicationEvents.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/DataModule.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StandardControls.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

TApplication* Application = nullptr;

namespace {

int DefaultMessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    switch (flags & 0x0Fu)  // the buttons
    {
    case MB_OKCANCEL: return IDCANCEL;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}

TMessageBoxHandler gMessageBox = DefaultMessageBox;

// The wake of ProcessMessagesUntil under a manual clock, where the display's
// wait would move the clock instead of waiting; and the count of wakes, by
// which a wait that a modal run keeps from coming back has its work run.
struct TMessageWaitWake {
    std::mutex lock;
    std::condition_variable woke;
    bool woken = false;
    std::atomic<std::uint64_t> wakes{0};
    TApplication::TWakeSteps steps;
};

TMessageWaitWake& MessageWaitWake()
{
    static TMessageWaitWake wake;
    return wake;
}

// The wake window (TApplication::MakeWakeWindow); any thread reads it.
std::atomic<HWND> gWakeWindow{nullptr};
constexpr char kWakeWindowClass[] = "TApplicationWake";
constexpr LONG_PTR kWakeWindowMark = 0x57414B45;  // what tells it from a handle of another run's
int gFormsInitCount = 0;

// Exceptions escaping message handlers reach the application.
void HandleWindowProcException()
{
    if (Application == nullptr)
        throw;
    Application->HandleException(nullptr);
}

}  // namespace

void SetMessageBoxHandler(TMessageBoxHandler handler)
{
    gMessageBox = handler != nullptr ? handler : DefaultMessageBox;
}

TMessageBoxHandler MessageBoxHandler()
{
    return gMessageBox;
}

void ReportEscapedException(TObject* sender)
{
    if (Application != nullptr) {
        Application->HandleException(sender);
        return;
    }
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception\n");
    }
}

AnsiString GetLongHint(const AnsiString& hint)
{
    const std::size_t bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

AnsiString GetShortHint(const AnsiString& hint)
{
    const std::size_t bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

// ===== TApplication ========================================================

TApplication::TApplication(TComponent* owner) : TComponent(owner), icon_(std::make_unique<TIcon>())
{
    title_ = "";
}

TApplication::~TApplication()
{
    // The forms it owns go first (the component base would do it later,
    // after the members they may still reach are gone).
    DestroyComponents();
    const HWND wakeWindow = gWakeWindow.exchange(nullptr);
    if (wakeWindow != nullptr && WinStarted() && IsWindow(wakeWindow) &&
        GetWindowLongPtr(wakeWindow, GWLP_USERDATA) == kWakeWindowMark)
        DestroyWindow(wakeWindow);
}

void TApplication::Initialize() {}

void TApplication::FormCreated(TCustomForm* form)
{
    if (mainForm_ == nullptr) {
        mainForm_ = form;
        form->HandleNeeded();
    }
}

void TApplication::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove) {
        if (component == mainForm_)
            mainForm_ = nullptr;
        if (component == hintControl_)
            hintControl_ = nullptr;
    }
    TComponent::Notification(component, operation);
}

void TApplication::Run()
{
    running_ = true;
    try {
        if (mainForm_ != nullptr && showMainForm_)
            mainForm_->Show();
        while (!terminated_) {
            try {
                HandleMessage();
            } catch (...) {
                HandleException(this);
            }
        }
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
}

void TApplication::Terminate()
{
    if (terminated_)
        return;
    terminated_ = true;
    PostQuitMessage(0);
}

bool TApplication::FilterMessage(MSG& msg)
{
    bool handled = false;
    if (OnMessage.Assigned())
        OnMessage(msg, handled);
    // A copy: a handler may create or free event components.
    const std::vector<TApplicationEvents*> events = events_;
    for (TApplicationEvents* e : events) {
        if (handled)
            break;
        if (std::find(events_.begin(), events_.end(), e) == events_.end())
            continue;
        if (e->OnMessage.Assigned())
            e->OnMessage(msg, handled);
    }
    return handled;
}

bool TApplication::ProcessMessage(MSG& msg, UINT min, UINT max)
{
    if (!PeekMessageA(&msg, nullptr, min, max, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    if (!FilterMessage(msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage()
{
    MSG msg;
    // Work a wake left undone (below) is done before the loop idles.
    if (!ProcessMessage(msg) && !RunBuriedWaitWork(LoopDepth()))
        Idle(msg);
}

int TApplication::LoopDepth()
{
    return WinStarted() ? MessageDispatchDepth() : 0;
}

HWND TApplication::WakeWindow()
{
    return gWakeWindow.load();
}

void TApplication::MakeWakeWindow()
{
    const HWND made = gWakeWindow.load();
    if (!WinStarted() ||
        (made != nullptr && IsWindow(made) && GetWindowLongPtr(made, GWLP_USERDATA) == kWakeWindowMark))
        return;
    WNDCLASSA existing{};
    if (!GetClassInfoA(0, kWakeWindowClass, &existing)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &TApplication::WakeWindowProc;
        wc.lpszClassName = kWakeWindowClass;
        RegisterClassA(&wc);
    }
    const HWND window = CreateWindowExA(0, kWakeWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, 0, nullptr);
    if (window != nullptr)
        SetWindowLongPtr(window, GWLP_USERDATA, kWakeWindowMark);
    gWakeWindow = window;
}

LRESULT TApplication::WakeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A wake's message, in its order among the others, from whichever loop
    // took it: the loop that dispatched it is one level out.
    if (message == WM_NULL) {
        if (Application != nullptr)
            Application->RunBuriedWaitWork(MessageDispatchDepth() - 1);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool TApplication::RunBuriedWaitWork(int loopDepth)
{
    if (buriedWaits_.empty())
        return false;
    TBuriedWait& wait = *buriedWaits_.back();
    // The wait's own loop (or one further out): it looks at what the wake
    // changed itself.
    if (wait.running || loopDepth <= wait.loopDepth)
        return false;
    // The count is taken before the work runs: a wake during it (whose
    // message a loop inside the work may have taken) runs it again after.
    // A wake whose message was dispatched before a loop buried the wait
    // (its work not due then) is still counted: its work runs at the next
    // wake, or where a loop of the application's finds nothing and would
    // wait (HandleMessage, ProcessMessagesUntil), never waiting for a wake
    // that came already.
    const std::atomic<std::uint64_t>& wakes = MessageWaitWake().wakes;
    bool ran = false;
    while (wakes.load() != wait.wakesSeen) {
        ran = true;
        wait.wakesSeen = wakes.load();
        wait.running = true;
        try {
            (*wait.work)();
        } catch (...) {
            wait.running = false;
            HandleException(this);
            continue;
        }
        wait.running = false;
    }
    return ran;
}

bool TApplication::ProcessMessagesUntil(const std::function<bool()>& done, bool input,
                                        const std::function<void()>& buried)
{
    // Without input: a reversed range, which leaves out the keys, commands,
    // timers, scrolling and client-area mouse messages (0x100 to 0x20E).
    const UINT min = input ? 0 : 0x20F;
    const UINT max = input ? 0 : WM_KEYFIRST - 1;
    TMessageWaitWake& wake = MessageWaitWake();
    const bool manualClock = dynamic_cast<ManualClock*>(&CurrentClock()) != nullptr;
    // A wait for the caller's event, not for the user: the program is not
    // idle while it runs (a modal window opened inside it waits for the
    // user again).
    const bool windows = WinStarted();
    if (windows)
        BeginOutsideWait();
    struct TOutside {
        bool on;
        ~TOutside()
        {
            if (on && WinStarted())
                EndOutsideWait();
        }
    } outside{windows};
    // Wakes from now on count for the work; the wait leaves the list however
    // it ends.
    MakeWakeWindow();
    TBuriedWait buriedWait{&buried, LoopDepth(), wake.wakes.load()};
    if (buried)
        buriedWaits_.push_back(&buriedWait);
    struct TUnlist {
        std::vector<TBuriedWait*>& waits;
        TBuriedWait* wait;
        ~TUnlist() { std::erase(waits, wait); }
    } unlist{buriedWaits_, &buriedWait};
    for (;;) {
        if (done())
            return true;
        if (terminated_)
            return false;
        MSG msg;
        bool handled = false;
        try {
            handled = ProcessMessage(msg, min, max);
        } catch (...) {
            HandleException(this);
            continue;
        }
        if (handled || RunBuriedWaitWork(LoopDepth()))
            continue;
        if (input && !manualClock) {
            // Until the next timer, input or posted message (the waker posts one).
            WaitMessage();
            continue;
        }
        // The display's wait would end at once for the input left queued
        // (or move a manual clock): wait for the waker instead, looking at
        // the display again every 50 ms under the real clock. A wake sets
        // the flag only after its message is posted, so the wake cleared
        // here is one whose message the next look finds.
        std::unique_lock<std::mutex> lock(wake.lock);
        if (wake.steps.sleeping)
            wake.steps.sleeping(wake.woken);
        if (manualClock)
            wake.woke.wait(lock, [&] { return wake.woken; });
        else
            CurrentClock().WaitUntil(lock, wake.woke, 50, [&] { return wake.woken; });
        wake.woken = false;
    }
}

void TApplication::WakeMessageWait()
{
    TMessageWaitWake& wake = MessageWaitWake();
    // Counted before the message is posted: the loop that takes the message
    // finds the wake counted.
    ++wake.wakes;
    // To the wake window, where any loop's dispatch runs the buried work
    // (a thread message before a wait has made it). Posted from another
    // thread, it ends the display's wait too.
    if (WinStarted() && !PostMessageA(gWakeWindow.load(), WM_NULL, 0, 0))
        PostMessageA(nullptr, WM_NULL, 0, 0);
    if (wake.steps.between)
        wake.steps.between();
    // Only then the flag and the signal: a wait that sees the flag finds the
    // message queued when it looks. (Signalled first, a wait could wake,
    // find nothing, clear the flag and sleep again as the message came: for
    // ever under a manual clock.)
    {
        std::lock_guard<std::mutex> lock(wake.lock);
        wake.woken = true;
    }
    wake.woke.notify_all();
}

void TApplication::SetWakeSteps(TWakeSteps steps)
{
    MessageWaitWake().steps = std::move(steps);
}

void TApplication::Idle(const MSG&)
{
    // The hint follows the control under the mouse.
    TControl* control = MouseControl();
    if (control != hintControl_) {
        if (hintControl_ != nullptr)
            hintControl_->RemoveFreeNotification(this);
        hintControl_ = control;
        if (control != nullptr)
            control->FreeNotification(this);
        SetHint(control != nullptr ? GetLongHint(control->Hint()) : AnsiString());
    }
    bool done = true;
    if (OnIdle.Assigned())
        OnIdle(this, done);
    const std::vector<TApplicationEvents*> events = events_;
    for (TApplicationEvents* e : events) {
        if (std::find(events_.begin(), events_.end(), e) != events_.end() && e->OnIdle.Assigned())
            e->OnIdle(this, done);
    }
    // Activation of the application as a whole.
    const bool active = Active();
    if (active != wasActive_) {
        wasActive_ = active;
        TNotifyEvent TApplication::*own = active ? &TApplication::OnActivate : &TApplication::OnDeactivate;
        if ((this->*own).Assigned())
            (this->*own)(this);
        for (TApplicationEvents* e : events_) {
            const TNotifyEvent& ev = active ? e->OnActivate : e->OnDeactivate;
            if (ev.Assigned())
                ev(this);
        }
    }
    TControlCanvas::FreeDeviceContexts();
    if (done && !terminated_)
        WaitMessage();
}

void TApplication::HandleException(TObject* sender)
{
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (EAbort&) {
        return;
    } catch (Exception& e) {
        if (OnException.Assigned()) {
            OnException(sender, &e);
            return;
        }
        for (TApplicationEvents* events : events_) {
            if (events->OnException.Assigned()) {
                events->OnException(sender, &e);
                return;
            }
        }
        ShowException(e);
    } catch (std::exception& e) {
        Exception wrapped(e.what());
        if (OnException.Assigned()) {
            OnException(sender, &wrapped);
            return;
        }
        ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception& e)
{
    AnsiString text = e.Message();
    if (!text.empty() && text.back() > '.')
        text += '.';
    MessageBox(text, title_, MB_OK | MB_ICONSTOP);
}

void TApplication::SetIcon(TIcon* value)
{
    icon_->Assign(value);
}

AnsiString TApplication::ExeName() const
{
    return ::ExeName();
}

bool TApplication::Active() const
{
    HWND active = GetActiveWindow();
    return active != nullptr && FindControl(active) != nullptr;
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    return gMessageBox(text, caption, flags);
}

void TApplication::Minimize()
{
    if (mainForm_ != nullptr)
        mainForm_->SetWindowState(wsMinimized);
}

void TApplication::Restore()
{
    if (mainForm_ != nullptr)
        mainForm_->SetWindowState(wsNormal);
}

void TApplication::BringToFront()
{
    if (mainForm_ != nullptr)
        mainForm_->BringToFront();
}

void TApplication::SetHint(const AnsiString& value)
{
    if (value == hint_)
        return;
    hint_ = value;
    if (OnHint.Assigned())
        OnHint(this);
    for (TApplicationEvents* e : events_)
        if (e->OnHint.Assigned())
            e->OnHint(this);
}

void TApplication::ActivateHint(POINT cursorPos)
{
    TControl* control = FindDragTarget(cursorPos, false);
    if (control == nullptr || !showHint_ || !control->ShowHint() || control->Hint().empty()) {
        CancelHint();
        return;
    }
    hintShowing_ = true;
    hintShownText_ = GetShortHint(control->Hint());
    hintShownAt_ = cursorPos;
}

void TApplication::CancelHint()
{
    hintShowing_ = false;
    hintShownText_.clear();
}

void TApplication::RegisterEvents(TApplicationEvents* events)
{
    events_.push_back(events);
}

void TApplication::UnregisterEvents(TApplicationEvents* events)
{
    std::erase(events_, events);
}

// ===== Start-up ============================================================

void FormsInit()
{
    if (gFormsInitCount++ > 0)
        return;
    Application = new TApplication(nullptr);
    TApplication::MakeWakeWindow();
    Screen = new TScreen(nullptr);
    SetWindowProcExceptionHook(HandleWindowProcException);
    RegisterClasses({TForm::StaticClass(), TDataModule::StaticClass(), TApplicationEvents::StaticClass()});
    RegisterStandardControls();
    // The framework's other units hook themselves in here, so that every
    // program that starts the forms has menu bars, shortcuts, pop-up menus,
    // the one dialog service and PNG pictures.
    TimerInit();
    MenusInit();
    ActionListInit();
    DialogsInit();
    PngImageInit();
}

void FormsShutdown()
{
    if (gFormsInitCount == 0 || --gFormsInitCount > 0)
        return;
    PngImageShutdown();
    DialogsShutdown();
    MenusShutdown();
    SetWindowProcExceptionHook(nullptr);
    UnregisterStandardControls();
    UnRegisterClasses({TForm::StaticClass(), TDataModule::StaticClass(), TApplicationEvents::StaticClass()});
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
}
