// TApplication: the program's message loop and its application-wide hooks.
// It creates the forms (CreateForm sets the caller's variable before the
// form's constructor runs), runs the loop until Terminate, filters each
// message through OnMessage and every TApplicationEvents (in creation order,
// until one sets Handled), handles the exceptions that escape handlers, idles
// (freeing canvas DCs, updating the hint), and shows message boxes through a
// replaceable seam.
//
// The one instance is `Application`, made by FormsInit (with `Screen`) and
// destroyed by FormsShutdown, which also destroys the forms it owns.
//
// Contents: message-box seam | TApplication | start-up
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/win/UserTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

class TApplicationEvents;
class TControl;
class TCustomForm;
class TIcon;

// ===== Message-box seam ====================================================

// Shows a message box and answers the button pressed (IDOK, IDYES...). The
// dialogs unit installs the real one; tests install scripted answers.
using TMessageBoxHandler = int (*)(const AnsiString& text, const AnsiString& caption, UINT flags);
// nullptr restores the default, which writes the text to stderr and answers
// the most cautious button of the set (OK, Cancel, No, Abort).
void SetMessageBoxHandler(TMessageBoxHandler handler);
[[nodiscard]] TMessageBoxHandler MessageBoxHandler();

using TExceptionEvent = TDelegate<void(TObject* Sender, Exception* E)>;
using TMessageEvent = TDelegate<void(MSG& Msg, bool& Handled)>;
using TIdleEvent = TDelegate<void(TObject* Sender, bool& Done)>;

// ===== TApplication ========================================================

class TApplication : public TComponent {
    MG_CLASS(TApplication, TComponent)

    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize();
    // Makes a T (a form or a data module) owned by the application.
    // `*reference` holds the new object before its constructor runs, as code
    // in the constructor may read it; it is cleared again when the
    // constructor fails. The first form made becomes the main form.
    template <class T>
    void CreateForm(T** reference)
    {
        void* memory = ::operator new(sizeof(T));
        *reference = static_cast<T*>(memory);
        T* form = nullptr;
        try {
            form = ::new (memory) T(this);
        } catch (...) {
            *reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        form->AfterConstruction();
        if constexpr (std::is_base_of_v<TCustomForm, T>)
            FormCreated(form);
    }
    // Shows the main form (ShowMainForm) and runs the loop until Terminate.
    void Run();
    // Sets Terminated and posts WM_QUIT: modal runs end, and the loop ends
    // when it gets back to it. The caller's code goes on.
    void Terminate();
    [[nodiscard]] bool Terminated() const { return terminated_; }
    // The program's exit code once the loop has ended: 0 unless a program
    // that ends on a failure sets another before it terminates.
    [[nodiscard]] int ExitCode() const { return exitCode_; }
    void SetExitCode(int value) { exitCode_ = value; }
    // Handles every pending message and due timer, then returns.
    void ProcessMessages();
    // Handles one message, or idles (and waits) when there is none.
    void HandleMessage();
    // Handles messages as Run does (an exception a handler lets out goes to
    // HandleException) until `done` answers true, waiting between them: for
    // code that waits on another thread's work while the windows go on
    // painting and answering. `done` is asked before every message and after
    // every wait; the other thread calls WakeMessageWait once it has changed
    // the answer. A wait moves no manual clock: under one, only
    // WakeMessageWait ends a wait with nothing to handle. With `input`
    // false, the keys and clicks on client areas, commands and timers stay
    // queued meanwhile (painting, posted messages and the frames go on).
    // False at once when the application is terminating (WM_QUIT taken here
    // ends it too).
    // A loop run from a message handled here (a modal window's, a message
    // box's, a menu's, the move and size's, a wait inside the wait: any loop
    // that dispatches) keeps the wait from coming back until it ends.
    // `buried`, when given, is the caller's work for that time: each
    // WakeMessageWait posts a message to the application's wake window, and
    // whichever loop dispatches it, in its order among the messages, runs
    // the work once when that loop lies inside the wait (never the wait's
    // own loop, which looks at what the wake changed itself), so what the
    // wake brought need not wait for the loop to end. A later wait with work
    // of its own takes the wakes over while it is under way. The work may
    // run for a wake meant for another wait (it looks at what has changed),
    // never inside itself (a wake during it runs it once more after); an
    // exception it lets out goes to HandleException.
    bool ProcessMessagesUntil(const std::function<bool()>& done, bool input = true,
                              const std::function<void()>& buried = {});
    // Ends a wait of ProcessMessagesUntil; any thread may call it.
    static void WakeMessageWait();
    // A seam for tests of the wake's order: `between` runs in
    // WakeMessageWait between its two steps, on the waker's thread;
    // `sleeping` where a wait of ProcessMessagesUntil that found nothing to
    // do is about to sleep on the wake (under the wake's lock), `pending`
    // whether a wake has come (then it does not sleep). Empty (the default)
    // for none; set only while no wait or wake is under way.
    struct TWakeSteps {
        std::function<void()> between;
        std::function<void(bool pending)> sleeping;
    };
    static void SetWakeSteps(TWakeSteps steps);
    // The window the wakes' messages (WM_NULL) are posted to; nullptr until
    // a wait has made it.
    [[nodiscard]] static HWND WakeWindow();
    // The nesting of the message loop that runs now: the messages being
    // dispatched, one inside another (0 without windows).
    [[nodiscard]] static int LoopDepth();

    // --- Exceptions -----------------------------------------------------------
    // Handles the exception being handled now: EAbort is silent; else
    // OnException (the application's, then TApplicationEvents') or
    // ShowException. Call it only inside a catch block.
    void HandleException(TObject* sender);
    void ShowException(const Exception& e);

    // --- Properties ---------------------------------------------------------------
    [[nodiscard]] const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& value) { title_ = value; }
    [[nodiscard]] TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* value);
    [[nodiscard]] TCustomForm* MainForm() const { return mainForm_; }
    [[nodiscard]] bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool value) { showMainForm_ = value; }
    // The full path of the running program.
    [[nodiscard]] AnsiString ExeName() const;
    // Whether one of the program's windows is the active one.
    [[nodiscard]] bool Active() const;
    // The nesting depth of modal runs.
    [[nodiscard]] int ModalLevel() const { return modalLevel_; }

    // Shows a message box through the seam; answers the button's id.
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);
    void Minimize();
    void Restore();
    void BringToFront();

    // --- Hints ----------------------------------------------------------------------
    [[nodiscard]] const AnsiString& Hint() const { return hint_; }
    // Fires OnHint when the text changes.
    void SetHint(const AnsiString& value);
    [[nodiscard]] bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }
    [[nodiscard]] int HintPause() const { return hintPause_; }
    void SetHintPause(int value) { hintPause_ = value; }
    [[nodiscard]] int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int value) { hintHidePause_ = value; }
    [[nodiscard]] int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int value) { hintShortPause_ = value; }
    // Shows the hint of the control under the mouse at a screen point; the
    // headless model records the text and the point.
    void ActivateHint(POINT cursorPos);
    void CancelHint();
    [[nodiscard]] bool HintShowing() const { return hintShowing_; }
    [[nodiscard]] const AnsiString& HintShownText() const { return hintShownText_; }
    [[nodiscard]] POINT HintShownAt() const { return hintShownAt_; }

    // --- Events -----------------------------------------------------------------------
    TExceptionEvent OnException;
    TMessageEvent OnMessage;
    TIdleEvent OnIdle;
    TNotifyEvent OnHint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    // --- Used by the framework --------------------------------------------------------
    void RegisterEvents(TApplicationEvents* events);
    void UnregisterEvents(TApplicationEvents* events);
    void Notification(TComponent* component, TOperation operation) override;
    // Counts modal runs (TCustomForm::ShowModal).
    void ModalStarted() { ++modalLevel_; }
    void ModalFinished() { --modalLevel_; }
    // Makes the wake window on the GUI thread (FormsInit, and each wait, as
    // the window system may have started again since), unless it is there:
    // it runs the buried work where a loop dispatches a wake's message.
    static void MakeWakeWindow();

protected:
    // Takes one message (of the range, as PeekMessage takes it); false when
    // there was none.
    bool ProcessMessage(MSG& msg, UINT min = 0, UINT max = 0);
    void Idle(const MSG& msg);
    // OnMessage, then every TApplicationEvents until one sets Handled.
    bool FilterMessage(MSG& msg);

private:
    friend class TCustomForm;

    void FormCreated(TCustomForm* form);
    // Runs the work of the innermost wait that has some, once per wake,
    // when the loop at `loopDepth` lies inside it (a loop opened since keeps
    // it from coming back); whether it ran.
    bool RunBuriedWaitWork(int loopDepth);
    static LRESULT WakeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // A ProcessMessagesUntil under way with work for the loops opened inside
    // it.
    struct TBuriedWait {
        const std::function<void()>* work;
        int loopDepth;  // the nesting of the wait's own loop (LoopDepth)
        std::uint64_t wakesSeen;
        bool running = false;
    };
    std::vector<TBuriedWait*> buriedWaits_;  // the innermost last

    AnsiString title_;
    std::unique_ptr<TIcon> icon_;
    TCustomForm* mainForm_ = nullptr;
    bool showMainForm_ = true;
    bool terminated_ = false;
    int exitCode_ = 0;
    bool running_ = false;
    int modalLevel_ = 0;
    AnsiString hint_;
    bool showHint_ = true;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    int hintShortPause_ = 50;
    TControl* hintControl_ = nullptr;
    bool hintShowing_ = false;
    AnsiString hintShownText_;
    POINT hintShownAt_{0, 0};
    std::vector<TApplicationEvents*> events_;
    bool wasActive_ = false;
};

// The application of the program; nullptr outside FormsInit/FormsShutdown.
extern TApplication* Application;

// The catch-block part of RunHandlingExceptions.
void ReportEscapedException(TObject* sender);

// Runs `action` where no caller can take an exception (destruction): one
// that escapes goes to Application->HandleException, or without an
// application to stderr.
template <class F>
void RunHandlingExceptions(TObject* sender, F&& action)
{
    try {
        action();
    } catch (...) {
        ReportEscapedException(sender);
    }
}

// The long part of a hint ("short|long" gives "long"; without '|' the whole).
[[nodiscard]] AnsiString GetLongHint(const AnsiString& hint);
[[nodiscard]] AnsiString GetShortHint(const AnsiString& hint);

// ===== Start-up ============================================================

// Makes Application and Screen, registers the framework's classes for form
// files and routes exceptions from message handlers to the application.
// Counted: the last FormsShutdown destroys the application (and the forms it
// owns) and the screen.
void FormsInit();
void FormsShutdown();
