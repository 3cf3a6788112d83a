// TCustomForm, TApplication, TApplicationEvents, TScreen and TDataModule:
// showing and closing, modal runs, keys and focus on a form, the message
// filter, exceptions, CreateForm.
#include "tests/platform/vcl/ControlsTest.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/classes/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationEvents.h"
#include "platform/vcl/DataModule.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/Timer.h"

namespace {

class FormsTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        FormsInit();
    }
    void TearDown() override
    {
        ClearModalScript();
        FormsShutdown();
        ControlsTest::TearDown();
    }

    int formCount_ = 0;

    static TWinControl* Windowed(TForm* form, const char* name)
    {
        return dynamic_cast<TWinControl*>(form->FindComponent(name));
    }

    // Edits listed out of their tab order, one of them on a panel, with the
    // form's own lines (`formLines`) first.
    TForm* ReadTabForm(const std::string& formLines)
    {
        TForm* form = New<TForm>(Application);
        TStringStream text("object TabForm: TForm\n"
                           "  Left = 100\n"
                           "  Top = 100\n"
                           "  Width = 400\n"
                           "  Height = 300\n" +
                           formLines +
                           "  object Third: TEdit\n"
                           "    Top = 70\n"
                           "    TabOrder = 2\n"
                           "  end\n"
                           "  object Second: TEdit\n"
                           "    Top = 40\n"
                           "    TabOrder = 1\n"
                           "  end\n"
                           "  object Box: TPanel\n"
                           "    Top = 100\n"
                           "    Height = 100\n"
                           "    TabOrder = 3\n"
                           "    object Inner2: TEdit\n"
                           "      Top = 40\n"
                           "      TabOrder = 1\n"
                           "    end\n"
                           "    object Inner1: TEdit\n"
                           "      Top = 8\n"
                           "      TabOrder = 0\n"
                           "    end\n"
                           "  end\n"
                           "  object First: TEdit\n"
                           "    Top = 10\n"
                           "    TabOrder = 0\n"
                           "  end\n"
                           "end\n");
        ReadTextForm(text, form);
        return form;
    }

    // A form with three focusable children A, B, C.
    TForm* MakeForm(TRecordingControl** a = nullptr, TRecordingControl** b = nullptr, TRecordingControl** c = nullptr)
    {
        TForm* form = New<TForm>(Application);
        form->SetName("Form" + std::to_string(++formCount_));
        form->SetBounds(100, 100, 300, 200);
        TRecordingControl* controls[3];
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            controls[i] = New<TRecordingControl>(form);
            controls[i]->SetName(names[i]);
            controls[i]->SetBounds(10 + 60 * i, 10, 50, 20);
            controls[i]->SetTabStop(true);
            controls[i]->SetParent(form);
        }
        if (a != nullptr)
            *a = controls[0];
        if (b != nullptr)
            *b = controls[1];
        if (c != nullptr)
            *c = controls[2];
        return form;
    }
};

class TGlobalReadingForm;
TGlobalReadingForm* gReadingForm = nullptr;

// Reads the program's variable for it in its constructor, as the main
// window's constructor does.
class TGlobalReadingForm : public TForm {
    MG_CLASS(TGlobalReadingForm, TForm)

    explicit TGlobalReadingForm(TComponent* owner) : TForm(owner) { sawItself = gReadingForm == this; }
    bool sawItself = false;
};

class TFailingForm : public TForm {
    MG_CLASS(TFailingForm, TForm)

    explicit TFailingForm(TComponent* owner) : TForm(owner) { throw EInvalidOperation("no"); }
};

}  // namespace

TEST_F(FormsTest, CreateFormSetsTheVariableBeforeTheConstructorRuns)
{
    gReadingForm = nullptr;
    Application->CreateForm(&gReadingForm);
    ASSERT_NE(gReadingForm, nullptr);
    EXPECT_TRUE(gReadingForm->sawItself);
    EXPECT_EQ(Application->MainForm(), gReadingForm);
    EXPECT_EQ(gReadingForm->Owner(), Application);
    EXPECT_TRUE(gReadingForm->HandleAllocated());

    // The first form stays the main form.
    TForm* second = nullptr;
    Application->CreateForm(&second);
    EXPECT_EQ(Application->MainForm(), gReadingForm);

    // A constructor that fails leaves the variable cleared.
    TFailingForm* failing = nullptr;
    EXPECT_THROW(Application->CreateForm(&failing), EInvalidOperation);
    EXPECT_EQ(failing, nullptr);
    gReadingForm = nullptr;
}

TEST_F(FormsTest, CreateFormMakesDataModulesTooWithoutMakingThemTheMainForm)
{
    TDataModule* module = nullptr;
    Application->CreateForm(&module);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Owner(), Application);
    EXPECT_EQ(Application->MainForm(), nullptr);
    TForm* form = nullptr;
    Application->CreateForm(&form);
    EXPECT_EQ(Application->MainForm(), form);
}

TEST_F(FormsTest, ShowModalReturnsTheModalResultTheScriptSets)
{
    TForm* form = MakeForm();
    std::vector<std::string> log;
    form->OnShow = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("show"); });
    form->OnClose = TCloseEvent::FromFunction(
        [&](TObject*, TCloseAction& a) { log.push_back("close:" + std::to_string(static_cast<int>(a))); });
    form->OnHide = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("hide"); });
    SetModalScript([&](TCustomForm& f) {
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(Application->ModalLevel(), 1);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(log, (std::vector<std::string>{"show", "close:1", "hide"}));
    EXPECT_EQ(Application->ModalLevel(), 0);

    // Without a result from the script the default ends the run.
    SetModalScript([](TCustomForm&) {}, mrAbort);
    EXPECT_EQ(form->ShowModal(), mrAbort);

    // Close on a modal form gives mrCancel.
    SetModalScript([](TCustomForm& f) { f.Close(); });
    EXPECT_EQ(form->ShowModal(), mrCancel);

    // A visible form cannot be made modal.
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, OnCloseQueryCanVetoTheEndOfAModalRun)
{
    TForm* form = MakeForm();
    int asked = 0;
    form->OnCloseQuery = TCloseQueryEvent::FromFunction([&](TObject*, bool& canClose) {
        ++asked;
        canClose = asked > 1;
    });
    SetModalScript([&](TCustomForm& f) {
        f.SetModalResult(mrYes);
        // The run sees the result, asks, is refused and goes on.
        PostMessageA(f.Handle(), WM_USER, 0, 0);
    });
    TForm* other = MakeForm();
    other->Show();
    // The second answer is only reached through the loop: post a message
    // whose handling sets the result again.
    TWndMethod saved = form->WindowProc();
    form->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER) {
            EXPECT_FALSE(IsWindowEnabled(other->Handle()));
            form->SetModalResult(mrNo);
        }
        saved(m);
    }));
    EXPECT_EQ(form->ShowModal(), mrNo);
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(IsWindowEnabled(other->Handle()));
    form->SetWindowProc(saved);
}

TEST_F(FormsTest, ModalRunsNest)
{
    TForm* outer = MakeForm();
    outer->SetName("Outer");
    TForm* inner = MakeForm();
    inner->SetName("Inner");
    std::vector<std::string> order;
    SetModalScript([&](TCustomForm& f) {
        order.push_back(f.Name() + ":" + std::to_string(Application->ModalLevel()));
        if (&f == outer) {
            EXPECT_EQ(inner->ShowModal(), mrRetry);
            f.SetModalResult(mrOk);
        } else {
            f.SetModalResult(mrRetry);
        }
    });
    EXPECT_EQ(outer->ShowModal(), mrOk);
    EXPECT_EQ(order, (std::vector<std::string>{"Outer:1", "Inner:2"}));
}

TEST_F(FormsTest, CloseHidesFreesOrTerminatesAsOnCloseDecides)
{
    TForm* main = nullptr;
    Application->CreateForm(&main);  // the first one made by CreateForm is the main form
    main->SetBounds(100, 100, 300, 200);
    ASSERT_EQ(Application->MainForm(), main);
    TForm* second = MakeForm();
    second->Show();
    second->Close();
    EXPECT_FALSE(second->Visible());

    bool destroyed = false;
    second->OnDestroy = TNotifyEvent::FromFunction([&](TObject*) { destroyed = true; });
    second->OnClose = TCloseEvent::FromFunction([](TObject*, TCloseAction& a) { a = caFree; });
    second->Show();
    second->Close();
    EXPECT_FALSE(destroyed);  // freed after the current message
    Pump();
    EXPECT_TRUE(destroyed);

    // A refusal keeps the form.
    main->Show();
    main->OnCloseQuery = TCloseQueryEvent::FromFunction([](TObject*, bool& c) { c = false; });
    SendMessageA(main->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(Application->Terminated());
    // Closing the main form ends the application; the code after goes on.
    main->OnCloseQuery = nullptr;
    SendMessageA(main->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(FormsTest, TabAndShiftTabMoveTheFocusInTabOrder)
{
    TRecordingControl* a = nullptr;
    TRecordingControl* b = nullptr;
    TRecordingControl* c = nullptr;
    TForm* form = MakeForm(&a, &b, &c);
    c->SetTabOrder(0);  // C, A, B
    form->Show();
    Pump();
    EXPECT_TRUE(c->Focused());
    EXPECT_EQ(form->ActiveControl(), c);
    EXPECT_EQ(Screen->ActiveForm(), form);
    Press(VK_TAB);
    EXPECT_TRUE(a->Focused());
    Press(VK_TAB);
    EXPECT_TRUE(b->Focused());
    Press(VK_TAB);
    EXPECT_TRUE(c->Focused());
    PressWith(VK_SHIFT, VK_TAB);
    EXPECT_TRUE(b->Focused());
    // A control that takes Tab itself keeps it.
    b->dialogCode = DLGC_WANTTAB;
    Press(VK_TAB);
    EXPECT_TRUE(b->Focused());
    // A control without TabStop is passed over.
    b->dialogCode = 0;
    c->SetTabStop(false);
    Press(VK_TAB);
    EXPECT_TRUE(a->Focused());
}

// A form file lists its controls in any order; each parent's tab order is
// the one its TabOrder numbers give, whatever the siblings read before a
// control (a number beyond them is not cut to the end of the list).
TEST_F(FormsTest, AFormFilesTabOrderIsTheOneItsNumbersGive)
{
    TForm* form = ReadTabForm("");
    std::vector<std::string> order;
    std::vector<TWinControl*> list;
    form->GetTabOrderList(list);
    for (TWinControl* c : list)
        order.push_back(c->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second", "Third", "Box", "Inner1", "Inner2"}));
    EXPECT_EQ(Windowed(form, "Third")->TabOrder(), 2);
    // Tab walks them so from the first box on.
    form->Show();
    Pump();
    for (const char* name : {"First", "Second", "Third", "Inner1", "Inner2", "First"}) {
        EXPECT_TRUE(Windowed(form, name)->Focused()) << name;
        Press(VK_TAB);
    }
}

// A closed window opens again at its first box, however it was closed and
// wherever the focus was: the form file's ActiveControl, else the first
// control in tab order. The control left is not told (no exit) when the next
// showing puts the focus elsewhere. Only hidden (a main window in the tray),
// a form comes back as it was.
TEST_F(FormsTest, AClosedFormOpensAgainAtItsFirstBox)
{
    TRecordingControl* a = nullptr;
    TRecordingControl* c = nullptr;
    TForm* form = MakeForm(&a, nullptr, &c);
    std::vector<std::string> focusedAtShowing;
    std::vector<std::string> events;
    SetModalScript([&](TCustomForm& f) {
        Pump();
        focusedAtShowing.push_back(f.ActiveControl() != nullptr ? std::string(f.ActiveControl()->Name()) : "-");
        if (!a->Focused())
            focusedAtShowing.back() += " not focused";
        events = EventLog();
        c->SetFocus();
        Pump();
        EventLog().clear();
        f.SetModalResult(mrOk);
    });
    form->ShowModal();
    form->ShowModal();
    EXPECT_EQ(focusedAtShowing, (std::vector<std::string>{"A", "A"}));
    EXPECT_NE(std::find(events.begin(), events.end(), "A:enter"), events.end());
    EXPECT_EQ(std::find(events.begin(), events.end(), "C:exit"), events.end()) << "C is not left";

    // Closed without a modal run.
    form->Show();
    c->SetFocus();
    Pump();
    form->Close();
    form->Show();
    Pump();
    EXPECT_TRUE(a->Focused());
    // Hidden and shown again.
    c->SetFocus();
    Pump();
    form->Hide();
    form->Show();
    Pump();
    EXPECT_TRUE(c->Focused());
    form->Hide();

    // The form file's ActiveControl, at every showing; OnShow may choose
    // another control.
    TForm* read = ReadTabForm("  ActiveControl = Second\n");
    TWinControl* second = Windowed(read, "Second");
    TWinControl* third = Windowed(read, "Third");
    std::vector<TWinControl*> focused;
    SetModalScript([&](TCustomForm& f) {
        Pump();
        focused.push_back(f.ActiveControl());
        EXPECT_EQ(f.ActiveControl()->Handle(), GetFocus());
        third->SetFocus();
        f.SetModalResult(mrOk);
    });
    read->ShowModal();
    read->ShowModal();
    read->OnShow = TNotifyEvent::FromFunction([&](TObject*) { third->SetFocus(); });
    read->ShowModal();
    EXPECT_EQ(focused, (std::vector<TWinControl*>{second, second, third}));
}

// A key the dialog takes (Tab moving the focus) types no character into
// either control, also where a character is a key to refuse; a key it
// leaves (Enter with no button to press, Tab into a control that wants it)
// still types its character.
TEST_F(FormsTest, AKeyTheDialogTakesTypesNoCharacter)
{
    TRecordingControl* a = nullptr;
    TRecordingControl* b = nullptr;
    TForm* form = MakeForm(&a, &b);
    std::vector<std::string> typed;
    for (TRecordingControl* control : {a, b})
        control->OnKeyPress = TKeyPressEvent::FromFunction([&typed, control](TObject*, char& key) {
            typed.push_back(std::string(control->Name()) + ":" + std::to_string(static_cast<int>(key)));
        });
    form->Show();
    a->SetFocus();
    Pump();
    Press(VK_TAB);
    EXPECT_TRUE(b->Focused());
    Press(VK_RETURN);
    b->dialogCode = DLGC_WANTTAB;
    Press(VK_TAB);
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(typed, (std::vector<std::string>{"B:13", "B:9"}));
}

TEST_F(FormsTest, KeyPreviewLetsTheFormSeeAndEatKeysFirst)
{
    TRecordingControl* a = nullptr;
    TForm* form = MakeForm(&a);
    std::vector<std::string> log;
    form->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, WORD& key, TShiftState) {
        log.push_back("form:" + std::to_string(key));
        if (key == 'X')
            key = 0;
    });
    a->OnKeyDown =
        TKeyEvent::FromFunction([&](TObject*, WORD& key, TShiftState) { log.push_back("a:" + std::to_string(key)); });
    a->OnKeyPress =
        TKeyPressEvent::FromFunction([&](TObject*, char& key) { log.push_back(std::string("press:") + key); });
    form->Show();
    a->SetFocus();
    Pump();
    Press('Y');
    EXPECT_EQ(log, (std::vector<std::string>{"a:89", "press:y"}));
    log.clear();
    form->SetKeyPreview(true);
    Press('Y');
    Press('X');
    EXPECT_EQ(log, (std::vector<std::string>{"form:89", "a:89", "press:y", "form:88", "press:x"}));
}

TEST_F(FormsTest, ActiveControlIsRememberedAcrossDeactivation)
{
    TRecordingControl* a = nullptr;
    TRecordingControl* b = nullptr;
    TForm* first = MakeForm(&a, &b);
    TForm* second = MakeForm();
    first->Show();
    b->SetFocus();
    Pump();
    int activations = 0;
    first->OnActivate = TNotifyEvent::FromFunction([&](TObject*) { ++activations; });
    second->Show();
    Pump();
    EXPECT_FALSE(first->Active());
    EXPECT_TRUE(second->Active());
    EventLog().clear();
    first->Show();
    Pump();
    EXPECT_TRUE(first->Active());
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(activations, 1);
    // Coming back is no focus change inside the form: no exit or enter.
    for (const std::string& e : EventLog())
        EXPECT_EQ(e.find(":exit"), std::string::npos) << e;
}

TEST_F(FormsTest, ApplicationEventsSeeEveryMessageInCreationOrderUntilHandled)
{
    TForm* form = MakeForm();
    form->Show();
    Pump();
    std::vector<std::string> log;
    auto make = [&](const char* name, bool handles) {
        auto* e = New<TApplicationEvents>(form);
        e->OnMessage = TMessageEvent::FromFunction([&log, name, handles](MSG& msg, bool& handled) {
            if (msg.message == WM_USER + 5) {
                log.push_back(name);
                handled = handles;
            }
        });
        return e;
    };
    make("first", false);
    TApplicationEvents* second = make("second", true);
    make("third", false);
    bool reached = false;
    TWndMethod saved = form->WindowProc();
    form->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER + 5)
            reached = true;
        saved(m);
    }));
    PostMessageA(form->Handle(), WM_USER + 5, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(reached);

    // Without the one that handles it, all see it and the window gets it.
    delete second;
    log.clear();
    PostMessageA(form->Handle(), WM_USER + 5, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(reached);
    form->SetWindowProc(saved);
}

TEST_F(FormsTest, ExceptionsFromHandlersGoToOnExceptionAndAbortIsSilent)
{
    TRecordingControl* a = nullptr;
    TForm* form = MakeForm(&a);
    form->Show();
    Pump();
    std::vector<std::string> seen;
    Application->OnException =
        TExceptionEvent::FromFunction([&](TObject*, Exception* e) { seen.push_back(e->Message()); });
    bool abort = false;
    a->OnClick = TNotifyEvent::FromFunction([&](TObject*) {
        if (abort)
            throw EAbort("quiet");
        throw EConvertError("'x' is not a valid integer value");
    });
    POINT p = ScreenPoint(a, 5, 5);
    Click(p.x, p.y);
    Application->ProcessMessages();
    abort = true;
    Click(p.x, p.y);
    Application->ProcessMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"'x' is not a valid integer value"}));

    // Without OnException the message box seam shows it.
    Application->OnException = nullptr;
    static std::vector<std::string> boxes;
    boxes.clear();
    SetMessageBoxHandler([](const AnsiString& text, const AnsiString&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    abort = false;
    Click(p.x, p.y);
    Application->ProcessMessages();
    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(boxes, (std::vector<std::string>{"'x' is not a valid integer value."}));
}

// A timer's error is reported where the timer fired, as a window
// procedure's is: it does not unwind into whoever was pumping messages, so a
// handler's ProcessMessages does not take it for its own, and a modal run
// goes on (the window's OnShow error it stands for was swallowed by such a
// handler, or ended the modal window it fired in).
TEST_F(FormsTest, ATimersErrorGoesToTheApplicationNotToWhoeverPumps)
{
    std::vector<std::string> seen;
    Application->OnException = TExceptionEvent::FromFunction([&](TObject* sender, Exception* e) {
        seen.push_back(std::string(e->Message()) + (dynamic_cast<TTimer*>(sender) != nullptr ? " (timer)" : ""));
    });
    auto* timer = New<TTimer>(Application);
    timer->SetInterval(100);
    timer->SetOnTimer(TNotifyEvent::FromFunction([](TObject*) { throw Exception("Lost connection"); }));

    bool escaped = false;
    try {
        clock.Advance(100);
        Application->ProcessMessages();
    } catch (...) {
        escaped = true;
    }
    EXPECT_FALSE(escaped);
    EXPECT_EQ(seen, (std::vector<std::string>{"Lost connection (timer)"}));

    TForm* form = MakeForm();
    SetModalScript([&](TCustomForm& f) {
        clock.Advance(100);
        Application->ProcessMessages();
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(seen.size(), 2u);
    delete timer;
}

// The wait for another thread's work: the windows paint and answer input
// meanwhile (here the work cannot end before the click and the paint were
// handled), an exception from a handler goes to the application and the
// wait goes on, the manual clock does not move; without input the clicks
// wait for the end; a terminating application ends the wait at once.
TEST_F(FormsTest, ProcessMessagesUntilHandlesInputAndPaintWhileAnotherThreadWorks)
{
    TRecordingControl* a = nullptr;
    TRecordingControl* b = nullptr;
    TForm* form = MakeForm(&a, &b);
    form->Show();
    Pump();
    std::vector<std::string> seen;
    Application->OnException =
        TExceptionEvent::FromFunction([&](TObject*, Exception* e) { seen.push_back(e->Message()); });
    std::atomic<bool> clicked{false};
    std::atomic<bool> ended{false};
    a->OnClick = TNotifyEvent::FromFunction([&](TObject*) { clicked = true; });
    b->OnClick = TNotifyEvent::FromFunction([&](TObject*) { throw EConvertError("'x' is not a valid integer value"); });
    std::atomic<bool> painted{false};
    form->OnPaint = TNotifyEvent::FromFunction([&](TObject*) { painted = true; });
    form->Invalidate();
    POINT pa = ScreenPoint(a, 5, 5);
    POINT pb = ScreenPoint(b, 5, 5);
    Click(pb.x, pb.y);
    Click(pa.x, pa.y);
    const std::uint64_t ticks = clock.Ticks();
    std::thread worker([&] {
        while (!clicked || !painted)
            std::this_thread::yield();
        ended = true;
        TApplication::WakeMessageWait();
    });
    const bool done = Application->ProcessMessagesUntil([&] { return ended.load(); });
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(painted);
    EXPECT_EQ(seen, (std::vector<std::string>{"'x' is not a valid integer value"}));
    EXPECT_EQ(clock.Ticks(), ticks);

    // Without input the clicks stay queued while the paint is handled; they
    // come after the wait.
    int clicks = 0;
    a->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    painted = false;
    ended = false;
    form->Invalidate();
    clock.Advance(1000);  // no double click
    Click(pa.x, pa.y);
    std::thread painter([&] {
        while (!painted)
            std::this_thread::yield();
        ended = true;
        TApplication::WakeMessageWait();
    });
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return ended.load(); }, false));
    painter.join();
    EXPECT_EQ(clicks, 0);
    Pump();
    EXPECT_EQ(clicks, 1);

    a->OnClick = TNotifyEvent::FromFunction([&](TObject*) { Application->Terminate(); });
    clock.Advance(1000);
    Click(pa.x, pa.y);
    EXPECT_FALSE(Application->ProcessMessagesUntil([] { return false; }));
    EXPECT_TRUE(Application->Terminated());
    Application->OnException = nullptr;
}

// A wake from another thread is never lost, however the waker and the
// waiting loop interleave. Here the waker is held between the two steps of
// its wake (its message and its signal) while a second, whole wake runs,
// until the loop has taken that wake's message and gone to sleep again
// with no wake pending: the wake the waker then finishes must still end the
// sleep, and the loop takes both messages. A wake that had signalled before
// its message was posted would leave the loop asleep for ever: a rescue
// wakes it after a bound that only catches that, and the test fails.
TEST_F(FormsTest, AWakeHeldBetweenItsStepsIsNotLost)
{
    Application->ProcessMessagesUntil([] { return true; });  // makes the wake window
    // With input let in and kept queued: the wait sleeps on the wake alike.
    for (const bool input : {true, false}) {
        SCOPED_TRACE(input ? "input let in" : "input kept queued");
        std::mutex lock;
        std::condition_variable changed;
        int sleeps = 0;  // the loop's sleeps with no wake pending
        int taken = 0;   // the wakes' messages the loop took
        int sleepsAtTake = 0;
        bool ended = false;
        std::atomic<bool> hold{true};
        Application->OnMessage = TMessageEvent::FromFunction([&](MSG& msg, bool&) {
            if (msg.message == WM_NULL && msg.hwnd == TApplication::WakeWindow()) {
                std::lock_guard<std::mutex> guard(lock);
                ++taken;
                sleepsAtTake = sleeps;
            }
        });
        TApplication::TWakeSteps steps;
        steps.sleeping = [&](bool pending) {
            if (pending)
                return;
            std::lock_guard<std::mutex> guard(lock);
            ++sleeps;
            changed.notify_all();
        };
        steps.between = [&] {
            if (!hold.exchange(false))
                return;  // the other wakes pass
            TApplication::WakeMessageWait();
            std::unique_lock<std::mutex> guard(lock);
            changed.wait(guard, [&] { return ended || (taken > 0 && sleeps > sleepsAtTake); });
        };
        TApplication::SetWakeSteps(steps);
        std::thread waker([&] {
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return sleeps > 0; });
            }
            TApplication::WakeMessageWait();
        });
        bool rescued = false;
        std::thread rescue([&] {
            std::unique_lock<std::mutex> guard(lock);
            if (changed.wait_for(guard, std::chrono::seconds(30), [&] { return ended; }))
                return;
            rescued = true;
            guard.unlock();
            TApplication::WakeMessageWait();
        });
        EXPECT_TRUE(Application->ProcessMessagesUntil(
            [&] {
                std::lock_guard<std::mutex> guard(lock);
                return taken >= 2;
            },
            input));
        {
            std::lock_guard<std::mutex> guard(lock);
            ended = true;
            changed.notify_all();
        }
        waker.join();
        rescue.join();
        TApplication::SetWakeSteps({});
        EXPECT_FALSE(rescued) << "a wake was lost: the loop slept on after it";
        Application->OnMessage = nullptr;
    }
}

// A wait that a modal run keeps from coming back (the run opened from a
// message it handled) has its work run from the loop that dispatches a
// wake's message: the run's own, or a wait opened inside the run without
// work of its own. Never from the wait's own loop, nor while a later wait
// with work of its own is under way; not inside itself (a wake during it
// runs it once more after it); what it raises goes to the application; once
// the wait is over, wakes run nothing.
TEST_F(FormsTest, AWaitsWorkRunsFromTheModalRunThatKeepsItFromComingBack)
{
    TRecordingControl* a = nullptr;
    TForm* form = MakeForm(&a);
    form->Show();
    Pump();
    TForm* dialog = MakeForm();
    std::vector<std::string> seen;
    Application->OnException =
        TExceptionEvent::FromFunction([&](TObject*, Exception* e) { seen.push_back(e->Message()); });
    // The wakes' own messages, as the loops take them (the work runs as they
    // are dispatched).
    int wakesTaken = 0;
    Application->OnMessage = TMessageEvent::FromFunction([&](MSG& msg, bool&) {
        if (msg.message == WM_NULL && msg.hwnd == TApplication::WakeWindow())
            ++wakesTaken;
    });
    const auto takeWake = [&](int count) {
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return wakesTaken == count; }));
    };
    int worked = 0;
    int inside = 0;
    int deepest = 0;
    const std::function<void()> work = [&] {
        ++worked;
        ++inside;
        deepest = std::max(deepest, inside);
        if (worked == 1) {
            --inside;
            throw EConvertError("'y' is not a valid integer value");
        }
        if (worked == 3) {
            // A wake inside the work: its message is taken here.
            TApplication::WakeMessageWait();
            Application->ProcessMessages();
        }
        --inside;
    };
    int workedAbove = 0;
    const std::function<void()> workAbove = [&] { ++workedAbove; };
    bool finished = false;
    a->OnClick = TNotifyEvent::FromFunction([&](TObject*) { EXPECT_EQ(dialog->ShowModal(), mrOk); });
    SetModalScript([&](TCustomForm& f) {
        // The wake the wait's own loop took ran nothing.
        EXPECT_EQ(wakesTaken, 1);
        EXPECT_EQ(worked, 0);
        // Woken from this thread, then from another: once each.
        TApplication::WakeMessageWait();
        takeWake(2);
        EXPECT_EQ(worked, 1);
        EXPECT_EQ(seen, (std::vector<std::string>{"'y' is not a valid integer value"}));
        std::thread waker([] { TApplication::WakeMessageWait(); });
        takeWake(3);
        waker.join();
        EXPECT_EQ(worked, 2);
        // A wait with work of its own takes the wakes over while it lasts.
        TApplication::WakeMessageWait();
        EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return wakesTaken == 4; }, true, workAbove));
        EXPECT_EQ(worked, 2);
        EXPECT_EQ(workedAbove, 0);
        // Not inside itself: the wake it made runs it once more after.
        TApplication::WakeMessageWait();
        takeWake(6);
        EXPECT_EQ(worked, 4);
        EXPECT_EQ(deepest, 1);
        finished = true;
        f.SetModalResult(mrOk);
    });
    TApplication::WakeMessageWait();
    const POINT pa = ScreenPoint(a, 5, 5);
    Click(pa.x, pa.y);
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return finished; }, true, work));
    EXPECT_EQ(worked, 4);
    TApplication::WakeMessageWait();
    Pump();
    EXPECT_EQ(worked, 4);
    EXPECT_EQ(workedAbove, 0);
    Application->OnMessage = nullptr;
    Application->OnException = nullptr;
}

// A click the user made before a wait's work runs (the work would open a
// box) is handled first, in its order: the loop that took it dispatches it
// before any work runs. Here the wake's message was taken by the wait's own
// loop, before the modal run that buries the wait began; the work runs once
// the run's loop has nothing else to do.
TEST_F(FormsTest, AClickTakenBeforeAWaitsWorkRunsIsHandledBeforeIt)
{
    TRecordingControl* a = nullptr;
    TForm* form = MakeForm(&a);
    form->Show();
    Pump();
    TRecordingControl* d = nullptr;
    TForm* dialog = MakeForm(&d);
    dialog->SetBounds(500, 400, 300, 200);
    dialog->HandleNeeded();
    std::vector<std::string> order;
    bool finished = false;
    const std::function<void()> work = [&] {
        order.push_back("work");
        finished = true;
        dialog->SetModalResult(mrOk);
    };
    a->OnClick = TNotifyEvent::FromFunction([&](TObject*) { dialog->ShowModal(); });
    d->OnClick = TNotifyEvent::FromFunction([&](TObject*) { order.push_back("click"); });
    // Taken first (posted), it wakes the wait, whose own loop takes the wake.
    const TWndMethod saved = form->WindowProc();
    form->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER)
            TApplication::WakeMessageWait();
        saved(m);
    }));
    PostMessageA(form->Handle(), WM_USER, 0, 0);
    const POINT pa = ScreenPoint(a, 5, 5);
    const POINT pd = ScreenPoint(d, 5, 5);
    Click(pa.x, pa.y);
    Click(pd.x, pd.y);
    EXPECT_TRUE(Application->ProcessMessagesUntil([&] { return finished; }, true, work));
    form->SetWindowProc(saved);
    EXPECT_EQ(order, (std::vector<std::string>{"click", "work"}));
}

TEST_F(FormsTest, TerminateEndsRunAndModalRuns)
{
    TForm* main = nullptr;
    Application->CreateForm(&main);
    main->SetBounds(10, 10, 200, 100);
    bool shown = false;
    main->OnShow = TNotifyEvent::FromFunction([&](TObject*) {
        shown = true;
        PostMessageA(main->Handle(), WM_USER, 0, 0);
    });
    TWndMethod saved = main->WindowProc();
    main->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == WM_USER)
            Application->Terminate();
        saved(m);
    }));
    EXPECT_EQ(Application->ExitCode(), 0);
    Application->Run();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->ExitCode(), 0);
    main->SetWindowProc(saved);
}

TEST_F(FormsTest, AProgramThatEndsOnAFailureKeepsItsExitCode)
{
    TForm* main = nullptr;
    Application->CreateForm(&main);
    main->OnShow = TNotifyEvent::FromFunction([&](TObject*) {
        Application->SetExitCode(4);
        Application->Terminate();
    });
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(Application->ExitCode(), 4);
}

TEST_F(FormsTest, FormsPlaceThemselvesAndKeepTheirState)
{
    TForm* form = MakeForm();
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, 200, 100);
    form->Show();
    EXPECT_EQ(form->Left(), (Screen->Width() - 200) / 2);
    EXPECT_EQ(form->Top(), (Screen->Height() - 100) / 2);

    // Client sizes follow the border.
    form->SetClientWidth(150);
    EXPECT_EQ(form->ClientWidth(), 150);
    EXPECT_GT(form->Width(), 150);
    form->SetBorderStyle(bsNone);
    EXPECT_EQ(form->ClientWidth(), form->Width());

    form->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(form->Handle()));
    form->SetWindowState(wsNormal);
    EXPECT_FALSE(IsZoomed(form->Handle()));

    // AlphaBlend makes the window layered with the value as its opacity.
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(0);
    BYTE alpha = 255;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 0);
    EXPECT_TRUE(flags & LWA_ALPHA);
    form->SetAlphaBlendValue(300);
    EXPECT_EQ(form->AlphaBlendValue(), 255);
}

// A form centred on the screen or the desktop is centred at every showing:
// dragged elsewhere, closed and shown again, it is back in the middle. A
// form placed by its form file keeps where it was left.
TEST_F(FormsTest, CentredFormsCentreAgainAtEveryShowing)
{
    struct TCase {
        TPosition position;
        bool centredAgain;
    };
    for (const TCase& c : {TCase{poScreenCenter, true}, TCase{poDesktopCenter, true}, TCase{poDesigned, false}}) {
        SCOPED_TRACE(static_cast<int>(c.position));
        TForm* form = MakeForm();
        form->SetBounds(30, 40, 200, 100);
        form->SetPosition(c.position);
        const POINT centre{(Screen->Width() - 200) / 2, (Screen->Height() - 100) / 2};
        for (int round = 0; round < 3; ++round) {
            form->Show();
            const POINT wanted = c.centredAgain ? centre : round == 0 ? POINT{30, 40} : POINT{5 + round, 7};
            EXPECT_EQ(form->Left(), wanted.x) << round;
            EXPECT_EQ(form->Top(), wanted.y) << round;
            // The user drags it by its title bar; the display reports the move.
            DisplayMovedWindow(form->Handle(), RECT{6 + round, 7, 206 + round, 107});
            EXPECT_EQ(form->Left(), 6 + round);
            form->Hide();
        }
        // Shown minimised (a form coming back from the tray), it comes back
        // where it was.
        form->SetWindowState(wsMinimized);
        form->Show();
        form->SetWindowState(wsNormal);
        EXPECT_EQ(form->Left(), 8);
        EXPECT_EQ(form->Top(), 7);
        delete form;
    }
}

// On a screen smaller than a window's design size, the window opens within
// the work area (here the screen less a panel along its top): a size that
// does not fit is cut to the work area's, a place partly outside is moved
// inside, a centred form is centred in the work area; a window that fits
// keeps its size. Shown maximised, it restores to the fitted bounds.
TEST_F(FormsTest, FormsOpenWithinTheWorkArea)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 30, 1024, 768}}});
    struct TCase {
        const char* name;
        TPosition position;
        RECT designed;
        RECT opened;
    };
    const TCase cases[] = {
        {"placed at 0,0, larger than the screen", poDesigned, {0, 0, 1308, 842}, {0, 30, 1024, 768}},
        {"centred, wider than the screen", poScreenCenter, {0, 0, 1318, 677}, {0, 60, 1024, 737}},
        {"centred on the desktop, fits", poDesktopCenter, {0, 0, 400, 300}, {312, 249, 712, 549}},
        {"placed over the panel", poDesigned, {10, 10, 310, 210}, {10, 30, 310, 230}},
        {"placed past the bottom-right corner", poDesigned, {900, 700, 1200, 900}, {724, 568, 1024, 768}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TForm* form = MakeForm();
        form->SetPosition(c.position);
        form->SetBoundsRect(c.designed);
        form->Show();
        EXPECT_EQ(form->BoundsRect(), c.opened);
        RECT shown{};
        GetWindowRect(form->Handle(), &shown);
        EXPECT_EQ(shown, c.opened);
        // Dragged partly off the screen and shown again: inside once more.
        DisplayMovedWindow(form->Handle(), RECT{-50, 600, -50 + form->Width(), 600 + form->Height()});
        form->Hide();
        form->Show();
        const RECT again = form->BoundsRect();
        EXPECT_GE(again.left, 0);
        EXPECT_GE(again.top, 30);
        EXPECT_LE(again.right, 1024);
        EXPECT_LE(again.bottom, 768);
        delete form;
    }

    // Opened maximised, the window fills the work area and restores to the
    // fitted bounds, not to its design size.
    TForm* form = MakeForm();
    form->SetBoundsRect({0, 0, 1308, 842});
    form->SetWindowState(wsMaximized);
    form->Show();
    EXPECT_TRUE(IsZoomed(form->Handle()));
    form->SetWindowState(wsNormal);
    EXPECT_FALSE(IsZoomed(form->Handle()));
    EXPECT_EQ(form->BoundsRect(), (RECT{0, 30, 1024, 768}));
    delete form;
}

// A dock that came after the program, which no display reports: a form
// shown from then on opens inside the work area the dock leaves (read again
// as it is placed, once), larger than it cut to it, and a maximise fills
// that work area; once the dock has gone, the next placement has the whole
// screen again.
TEST_F(FormsTest, FormsPlacedAfterADockCameKeepOutOfItsStrip)
{
    const RECT screen{0, 0, 1024, 768};
    display->SetMonitors({TMonitor{screen, screen}});
    display->ChangeMonitorsQuietly({TMonitor{screen, RECT{0, 0, 1024, 708}}});
    TForm* form = MakeForm();
    form->SetPosition(poScreenCenter);
    form->SetBoundsRect({0, 0, 800, 742});
    const int reads = display->MonitorReads();
    form->Show();
    EXPECT_EQ(display->MonitorReads(), reads + 1) << "the work area is read once as the form is placed";
    EXPECT_EQ(form->BoundsRect(), (RECT{112, 0, 912, 708}));

    // Maximised: the work area, the border beyond it.
    form->SetWindowState(wsMaximized);
    ASSERT_TRUE(IsZoomed(form->Handle()));
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    const int border = -r.left;
    EXPECT_EQ(r, (RECT{-border, -border, 1024 + border, 708 + border}));
    form->SetWindowState(wsNormal);

    // The dock gone: the whole screen again, at the next showing and the
    // next maximise.
    display->ChangeMonitorsQuietly({TMonitor{screen, screen}});
    form->Hide();
    form->SetBoundsRect({0, 0, 800, 742});
    form->Show();
    EXPECT_EQ(form->BoundsRect(), (RECT{112, 13, 912, 755}));
    form->SetWindowState(wsMaximized);
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(r, (RECT{-border, -border, 1024 + border, 768 + border}));
    delete form;
}

// With several monitors a form centred on the screen or the desktop opens
// on the monitor of the window the user works in (the active one, maximised
// or not), centred in that monitor's work area and kept off neither its
// left nor its top edge; with no window active, on the monitor of the shown
// main form.
TEST_F(FormsTest, ACentredFormOpensOnTheActiveWindowsMonitor)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 970}},
                          TMonitor{RECT{1600, 0, 3200, 1000}, RECT{1600, 30, 3200, 1000}},
                          TMonitor{RECT{-1280, 0, 0, 800}, RECT{-1280, 0, 0, 800}}});
    TForm* main = nullptr;
    Application->CreateForm(&main);
    ASSERT_EQ(Application->MainForm(), main);
    struct TCase {
        const char* name;
        RECT mainAt;
        bool maximised;
        bool active;
        TPosition position;
        RECT opened;
    };
    const TCase cases[] = {
        {"on the second monitor", {1700, 100, 2000, 300}, false, true, poScreenCenter, {2200, 365, 2600, 665}},
        {"centred on the desktop", {1700, 100, 2000, 300}, false, true, poDesktopCenter, {2200, 365, 2600, 665}},
        {"maximised on the second", {1700, 100, 2000, 300}, true, true, poDesktopCenter, {2200, 365, 2600, 665}},
        {"on the first", {100, 100, 400, 300}, false, true, poScreenCenter, {600, 335, 1000, 635}},
        {"on a monitor to the left", {-900, 100, -600, 300}, false, true, poDesktopCenter, {-840, 250, -440, 550}},
        {"none active: the main form's", {1700, 100, 2000, 300}, false, false, poScreenCenter, {2200, 365, 2600, 665}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        main->SetBoundsRect(c.mainAt);
        main->Show();
        if (c.maximised)
            main->SetWindowState(wsMaximized);
        if (!c.active)
            SetActiveWindow(nullptr);
        TForm* dialog = New<TForm>(Application);
        dialog->SetPosition(c.position);
        dialog->SetBounds(0, 0, 400, 300);
        dialog->Show();
        EXPECT_EQ(dialog->BoundsRect(), c.opened);
        delete dialog;
        main->SetWindowState(wsNormal);
        main->Hide();
    }
    delete main;
}

// One dialog made once and shown again, as the program's are: centred on
// the main form or its owner wherever that window is at each showing, on
// its monitor; with the main form hidden (in the tray) or minimised, on the
// active window's monitor, never across two monitors.
TEST_F(FormsTest, AFormCentredOnAnotherFormFollowsItAtEveryShowing)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 970}},
                          TMonitor{RECT{1600, 0, 3200, 1000}, RECT{1600, 30, 3200, 1000}}});
    TForm* main = nullptr;
    Application->CreateForm(&main);
    ASSERT_EQ(Application->MainForm(), main);
    TForm* owner = New<TForm>(Application);
    owner->SetBounds(200, 200, 600, 400);
    owner->Show();
    TForm* onMain = New<TForm>(Application);
    onMain->SetPosition(poMainFormCenter);
    onMain->SetBounds(0, 0, 400, 300);
    TForm* onOwner = New<TForm>(owner);
    onOwner->SetPosition(poOwnerFormCenter);
    onOwner->SetBounds(0, 0, 200, 100);
    struct TCase {
        const char* name;
        RECT mainAt;
        RECT ownerAt;
        const char* mainState;  // "shown", "hidden" or "minimised"
        RECT onMainAt;
        RECT onOwnerAt;
    };
    const TCase cases[] = {
        {"both on the first monitor",
         {100, 100, 900, 700},
         {200, 200, 600, 400},
         "shown",
         {300, 250, 700, 550},
         {300, 250, 500, 350}},
        {"both moved to the second",
         {1800, 100, 2600, 700},
         {2000, 300, 2400, 500},
         "shown",
         {2000, 250, 2400, 550},
         {2100, 350, 2300, 450}},
        {"back on the first",
         {100, 100, 900, 700},
         {200, 200, 600, 400},
         "shown",
         {300, 250, 700, 550},
         {300, 250, 500, 350}},
        {"the main form in the tray, the owner active on the second",
         {100, 100, 900, 700},
         {2000, 300, 2400, 500},
         "hidden",
         {2200, 365, 2600, 665},
         {2100, 350, 2300, 450}},
        {"the main form minimised, the owner hidden",
         {1800, 100, 2600, 700},
         {0, 0, 0, 0},
         "minimised",
         {2200, 365, 2600, 665},
         {2300, 465, 2500, 565}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        main->SetBoundsRect(c.mainAt);
        main->Show();
        if (IsRectEmpty(&c.ownerAt)) {
            owner->Hide();
        } else {
            owner->SetBoundsRect(c.ownerAt);
            owner->Show();
        }
        if (std::string(c.mainState) == "hidden")
            main->Hide();
        else if (std::string(c.mainState) == "minimised")
            main->SetWindowState(wsMinimized);
        if (!IsRectEmpty(&c.ownerAt))
            SetActiveWindow(owner->Handle());
        onMain->Show();
        EXPECT_EQ(onMain->BoundsRect(), c.onMainAt);
        // Dragged away before it closes: that place does not count.
        DisplayMovedWindow(onMain->Handle(), RECT{10, 10, 410, 310});
        onMain->Hide();
        onOwner->Show();
        EXPECT_EQ(onOwner->BoundsRect(), c.onOwnerAt);
        onOwner->Hide();
        main->SetWindowState(wsNormal);
    }
    delete onOwner;
    delete onMain;
    delete owner;
    delete main;
}

// Constraints keep a form from being made smaller than its minimum by code;
// a minimum larger than the work area gives way to the work area, so the
// form still opens within it. (A size the display gives is the form's size
// whatever its minimum: AFormGivenLessThanItsMinimumScrollsItsContent.)
TEST_F(FormsTest, AFormsMinimumHoldsWithinItsWorkArea)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 1024, 768}, RECT{0, 0, 1024, 728}}});
    TForm* form = MakeForm();
    form->Constraints()->SetMinWidth(600);
    form->Constraints()->SetMinHeight(400);
    form->SetBounds(50, 50, 700, 500);
    form->Show();
    form->SetBounds(50, 50, 100, 100);
    EXPECT_EQ(form->BoundsRect(), (RECT{50, 50, 650, 450}));
    RECT shown{};
    GetWindowRect(form->Handle(), &shown);
    EXPECT_EQ(shown, (RECT{50, 50, 650, 450}));

    // A minimum larger than the work area: the work area's size.
    form->Hide();
    form->Constraints()->SetMinWidth(1200);
    form->Constraints()->SetMinHeight(800);
    form->Show();
    EXPECT_EQ(form->BoundsRect(), (RECT{0, 0, 1024, 728}));
    form->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(form->BoundsRect(), (RECT{0, 0, 1024, 728}));

    // The work area grows (a larger screen): the minimum holds in full again.
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}}});
    form->Hide();
    form->Show();
    EXPECT_EQ(form->Width(), 1200);
    EXPECT_EQ(form->Height(), 800);
    delete form;
}

// On a work area smaller than a form's minimum the form opens at the work
// area's size and its content keeps the minimum's client area: scroll bars
// along the right and bottom edges reach what is cut off. On a larger work
// area the minimum holds in full and the bars go.
TEST_F(FormsTest, AFormSmallerThanItsMinimumScrollsItsContent)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}}});
    TForm* form = MakeForm();
    auto* content = New<TRecordingControl>(form);
    content->SetParent(form);
    content->SetAlign(alClient);
    form->SetPosition(poDesktopCenter);
    form->SetBounds(0, 0, 1100, 800);
    form->Constraints()->SetMinWidth(1000);
    form->Constraints()->SetMinHeight(700);
    form->Show();
    ASSERT_EQ(form->BoundsRect(), (RECT{0, 0, 800, 600}));
    const int frameWidth = form->Width() - form->ClientWidth();
    const int frameHeight = form->Height() - form->ClientHeight();
    auto bars = [&] {
        std::vector<TScrollBar*> found;
        for (int i = 0; i < form->ControlCount(); ++i)
            if (auto* bar = dynamic_cast<TScrollBar*>(form->Controls(i)))
                found.push_back(bar);
        return found;
    };
    std::vector<TScrollBar*> shown = bars();
    ASSERT_EQ(shown.size(), 2U);
    TScrollBar* horz = shown[0]->Kind() == sbHorizontal ? shown[0] : shown[1];
    TScrollBar* vert = horz == shown[0] ? shown[1] : shown[0];
    // The content at the minimum's client size, at the top-left.
    EXPECT_EQ(content->BoundsRect(), (RECT{0, 0, 1000 - frameWidth, 700 - frameHeight}));
    // The bars along the client's edges, above the content.
    EXPECT_EQ(horz->BoundsRect(), (RECT{0, form->ClientHeight() - 16, form->ClientWidth() - 16, form->ClientHeight()}));
    EXPECT_EQ(vert->BoundsRect(), (RECT{form->ClientWidth() - 16, 0, form->ClientWidth(), form->ClientHeight() - 16}));
    // Scrolled to the far ends, the content's right and bottom edges meet
    // the bars.
    horz->SetPosition(horz->Max());
    vert->SetPosition(vert->Max());
    EXPECT_EQ(content->Left() + content->Width(), form->ClientWidth() - 16);
    EXPECT_EQ(content->Top() + content->Height(), form->ClientHeight() - 16);
    // Dragged larger by the user: less to scroll; as large as the minimum:
    // no bars, the content fills the client area.
    DisplayMovedWindow(form->Handle(), RECT{0, 0, 1000, 700});
    EXPECT_TRUE(bars().empty());
    EXPECT_EQ(content->BoundsRect(), (RECT{0, 0, form->ClientWidth(), form->ClientHeight()}));

    // On a larger screen the form keeps its minimum and shows no bars.
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}}});
    form->Hide();
    form->Show();
    EXPECT_TRUE(bars().empty());
    EXPECT_EQ(content->Width(), form->ClientWidth());
    delete form;
}

// A minimise asked of a window manager (the form's own, as any window's):
// the form's state is what the window manager did. One that leaves the
// window as it is (a tiling one) leaves the form normal, shown and taking a
// click at once; one that iconifies it (its SC_MINIMIZE, later) minimises
// the form then.
TEST_F(FormsTest, AMinimiseAskedOfTheWindowManagerLeavesTheFormAsTheWindowManagerDoes)
{
    TRecordingControl* a = nullptr;
    TForm* form = MakeForm(&a);
    form->Show();
    Pump();
    int clicks = 0;
    a->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    display->SetAsksMinimized(true);
    for (const bool ownButton : {false, true}) {
        SCOPED_TRACE(ownButton ? "its button (SC_MINIMIZE)" : "WindowState");
        const int asked = display->Record(form->Handle())->minimizeAsks;
        if (ownButton)
            SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        else
            form->SetWindowState(wsMinimized);
        Pump();
        EXPECT_EQ(display->Record(form->Handle())->minimizeAsks, asked + 1);
        EXPECT_FALSE(IsIconic(form->Handle()));
        EXPECT_EQ(form->WindowState(), wsNormal);
        EXPECT_TRUE(form->Visible());
        clock.Advance(1000);  // no double click
        const POINT at = ScreenPoint(a, 5, 5);
        const int before = clicks;
        Click(at.x, at.y);
        Pump();
        EXPECT_EQ(clicks, before + 1) << "the window still on the screen takes a click";
    }
    // The window manager iconifies it: the display follows with the
    // command, which the window system carries out.
    display->SetAsksMinimized(false);
    PostMessageA(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(IsIconic(form->Handle()));
    EXPECT_EQ(form->WindowState(), wsMinimized);
    form->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(form->WindowState(), wsNormal);
    delete form;
}

// A minimised form keeps its controls where they are: nothing is laid out
// at its iconic size (a page laid out at that width, and again at the
// restore, cost seconds), and the restore, which gives back the size they
// fit, resizes none of them. A control shown while it is minimised takes
// its place at the restore.
TEST_F(FormsTest, AMinimisedFormKeepsItsControlsWhereTheyAre)
{
    TForm* form = MakeForm();
    auto* side = New<TPanel>(form);
    side->SetParent(form);
    side->SetAlign(alRight);
    side->SetWidth(60);
    auto* client = New<TPanel>(form);
    client->SetParent(form);
    client->SetAlign(alClient);
    auto* bottom = New<TPanel>(form);
    bottom->SetParent(form);
    bottom->SetVisible(false);
    bottom->SetAlign(alBottom);
    bottom->SetHeight(30);
    int resized = 0;
    client->OnResize = TNotifyEvent::FromFunction([&](TObject*) { ++resized; });
    form->Show();
    Pump();
    const RECT clientAt = client->BoundsRect();
    const RECT sideAt = side->BoundsRect();
    resized = 0;

    form->SetWindowState(wsMinimized);
    Pump();
    ASSERT_TRUE(IsIconic(form->Handle()));
    EXPECT_EQ(client->BoundsRect(), clientAt);
    EXPECT_EQ(side->BoundsRect(), sideAt);
    EXPECT_EQ(resized, 0);
    bottom->SetVisible(true);
    EXPECT_EQ(client->BoundsRect(), clientAt);

    form->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(side->BoundsRect(), (RECT{sideAt.left, sideAt.top, sideAt.right, sideAt.bottom - 30}));
    EXPECT_EQ(client->BoundsRect(), (RECT{clientAt.left, clientAt.top, clientAt.right, clientAt.bottom - 30}));
    EXPECT_EQ(bottom->Top(), clientAt.bottom - 30);
    EXPECT_EQ(resized, 1);
    delete form;
}

// A size the display gives a form below its minimum (a tiling window
// manager's tile, a resize on a server without a window manager) is the
// form's size: the form does not keep its minimum, and its content keeps the
// minimum's client area, reached by scroll bars along the right or bottom
// edge or both, as on a screen smaller than the minimum; a click on a bar
// scrolls and leaves the focus where it was. Given its minimum again, the
// bars go; a move keeps the size it was given.
TEST_F(FormsTest, AFormGivenLessThanItsMinimumScrollsItsContent)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 1600, 1000}, RECT{0, 0, 1600, 1000}}});
    TRecordingControl* focused = nullptr;
    TForm* form = MakeForm(&focused);
    auto* content = New<TRecordingControl>(form);
    content->SetParent(form);
    content->SetAlign(alClient);
    form->Constraints()->SetMinWidth(940);
    form->Constraints()->SetMinHeight(560);
    form->SetBounds(100, 80, 1000, 600);
    form->Show();
    focused->SetFocus();
    // A click on a bar's track beside the arrow at one end: a page (more
    // than the content scrolls) towards that end.
    auto clickTrack = [&](TScrollBar* bar, bool far) {
        const bool horizontal = bar->Kind() == sbHorizontal;
        const int length = horizontal ? bar->Width() : bar->Height();
        const int along = far ? length - 24 : 24;
        const POINT p = ScreenPoint(bar, horizontal ? along : 8, horizontal ? 8 : along);
        Click(p.x, p.y);
        Pump();
    };
    const int frameWidth = form->Width() - form->ClientWidth();
    const int frameHeight = form->Height() - form->ClientHeight();
    const RECT least{0, 0, 940 - frameWidth, 560 - frameHeight};
    struct TGiven {
        const char* name;
        RECT screen;
        bool horz;
        bool vert;
    };
    const TGiven cases[] = {
        {"a tile 800 wide", RECT{0, 0, 800, 1000}, true, false},
        {"a tile 489 high", RECT{0, 0, 1600, 489}, false, true},
        {"smaller both ways", RECT{10, 20, 610, 420}, true, true},
        {"moved, as small", RECT{200, 300, 800, 700}, true, true},
    };
    for (const TGiven& given : cases) {
        SCOPED_TRACE(given.name);
        DisplayMovedWindow(form->Handle(), given.screen);
        Application->ProcessMessages();
        EXPECT_EQ(form->BoundsRect(), given.screen);
        RECT shown{};
        GetWindowRect(form->Handle(), &shown);
        EXPECT_EQ(shown, given.screen);
        EXPECT_EQ(display->Record(form->Handle())->screen, given.screen);
        TScrollBar* horz = nullptr;
        TScrollBar* vert = nullptr;
        for (int i = 0; i < form->ControlCount(); ++i)
            if (auto* bar = dynamic_cast<TScrollBar*>(form->Controls(i)))
                (bar->Kind() == sbHorizontal ? horz : vert) = bar;
        ASSERT_EQ(horz != nullptr, given.horz);
        ASSERT_EQ(vert != nullptr, given.vert);
        const int right = form->ClientWidth() - (vert != nullptr ? vert->Width() : 0);
        const int bottom = form->ClientHeight() - (horz != nullptr ? horz->Height() : 0);
        // The content keeps the minimum's client area where it is cut, and
        // fills the client area beside the bar where it is not.
        EXPECT_EQ(content->Width(), given.horz ? least.right : right);
        EXPECT_EQ(content->Height(), given.vert ? least.bottom : bottom);
        // Scrolled to the far ends by clicks, every part of the content
        // comes into view: its right and bottom edges meet the bars. The
        // focus stays in the content.
        for (TScrollBar* bar : {horz, vert})
            if (bar != nullptr)
                clickTrack(bar, true);
        EXPECT_EQ(content->Left() + content->Width(), right);
        EXPECT_EQ(content->Top() + content->Height(), bottom);
        EXPECT_TRUE(focused->Focused());
        for (TScrollBar* bar : {horz, vert})
            if (bar != nullptr)
                clickTrack(bar, false);
        EXPECT_EQ(content->Left(), 0);
        EXPECT_EQ(content->Top(), 0);
        EXPECT_TRUE(focused->Focused());
    }

    DisplayMovedWindow(form->Handle(), RECT{200, 300, 1140, 860});
    Application->ProcessMessages();
    for (int i = 0; i < form->ControlCount(); ++i)
        EXPECT_EQ(dynamic_cast<TScrollBar*>(form->Controls(i)), nullptr);
    EXPECT_EQ(content->BoundsRect(), (RECT{0, 0, form->ClientWidth(), form->ClientHeight()}));
    delete form;
}

// A form smaller than its minimum whose client area holds one frame with
// bars along its top and bottom (a skin's frame: title bar, menu bar,
// status bar) keeps those bars in view: only the rest of the frame scrolls,
// under the bars, and the scroll bars sit between them. The frame's
// anchored controls keep their places in it.
TEST_F(FormsTest, AFramesBarsStayInViewWhileTheRestScrolls)
{
    display->SetMonitors({TMonitor{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 600}}});
    TForm* form = New<TForm>(Application);
    form->SetBounds(0, 0, 1100, 800);
    form->Constraints()->SetMinWidth(1000);
    form->Constraints()->SetMinHeight(700);
    auto* frame = New<TPanel>(form);
    frame->SetBevelOuter(bvNone);
    frame->SetParent(form);
    frame->SetAlign(alClient);
    auto bar = [&](TAlign align, int top, int height) {
        auto* b = New<TPanel>(form);
        b->SetParent(frame);
        b->SetBounds(0, top, 100, height);
        b->SetAlign(align);
        return b;
    };
    TPanel* title = bar(alTop, 0, 26);
    TPanel* menu = bar(alTop, 26, 22);
    TPanel* status = bar(alBottom, 500, 19);
    auto* content = New<TRecordingControl>(form);
    content->SetParent(frame);
    content->SetAlign(alClient);
    form->Show();
    ASSERT_EQ(form->BoundsRect(), (RECT{0, 0, 800, 600}));
    const int w = form->ClientWidth();
    const int h = form->ClientHeight();
    const int leastWidth = 1000 - (form->Width() - w);
    const int leastHeight = 700 - (form->Height() - h);
    // Where a control lies in the form's client area.
    auto inForm = [&](TControl* c) {
        const POINT at = c->ClientToScreen({0, 0});
        const POINT origin = form->ClientToScreen({0, 0});
        const int x = static_cast<int>(at.x - origin.x);
        const int y = static_cast<int>(at.y - origin.y);
        return RECT{x, y, x + c->Width(), y + c->Height()};
    };
    TScrollBar* horz = nullptr;
    TScrollBar* vert = nullptr;
    for (int i = 0; i < form->ControlCount(); ++i) {
        if (auto* b = dynamic_cast<TScrollBar*>(form->Controls(i)))
            (b->Kind() == sbHorizontal ? horz : vert) = b;
    }
    ASSERT_NE(horz, nullptr);
    ASSERT_NE(vert, nullptr);
    EXPECT_EQ(horz->BoundsRect(), (RECT{0, h - 19 - 16, w - 16, h - 19}));
    EXPECT_EQ(vert->BoundsRect(), (RECT{w - 16, 48, w, h - 19 - 16}));
    // A control anchored to the frame's bottom-right, placed while scrolled.
    auto* corner = New<TRecordingControl>(form);
    corner->SetParent(frame);
    corner->SetBounds(leastWidth - 60, leastHeight - 19 - 40, 50, 30);
    corner->SetAnchors({akRight, akBottom});
    form->Realign();
    const RECT cornerInFrame = corner->BoundsRect();
    // A child window's place in the frame's stacking, the top one 0.
    auto zIndex = [&](TWinControl* c) {
        int i = 0;
        for (HWND x = GetWindow(frame->Handle(), GW_CHILD); x != nullptr; x = GetWindow(x, GW_HWNDNEXT), ++i)
            if (x == c->Handle())
                return i;
        return -1;
    };

    struct TPosition {
        const char* name;
        bool far;
    };
    for (const TPosition& p : {TPosition{"at the start", false}, TPosition{"scrolled to the far ends", true}}) {
        SCOPED_TRACE(p.name);
        horz->SetPosition(p.far ? horz->Max() : 0);
        vert->SetPosition(p.far ? vert->Max() : 0);
        EXPECT_EQ(inForm(title), (RECT{0, 0, w, 26}));
        EXPECT_EQ(inForm(menu), (RECT{0, 26, w, 48}));
        EXPECT_EQ(inForm(status), (RECT{0, h - 19, w, h}));
        const RECT c = inForm(content);
        EXPECT_EQ(c.right - c.left, leastWidth);
        EXPECT_EQ(c.bottom - c.top, leastHeight - 48 - 19);
        EXPECT_EQ(p.far ? c.right : c.left, p.far ? w - 16 : 0);
        EXPECT_EQ(p.far ? c.bottom : c.top, p.far ? h - 19 - 16 : 48);
        EXPECT_EQ(corner->BoundsRect(), cornerInFrame);
        // The bars lie above what scrolls under them.
        for (TWinControl* b :
             {static_cast<TWinControl*>(title), static_cast<TWinControl*>(menu), static_cast<TWinControl*>(status)}) {
            EXPECT_LT(zIndex(b), zIndex(content));
            EXPECT_LT(zIndex(b), zIndex(corner));
        }
    }

    // As large as the minimum: no scroll bars, the frame fills the client
    // area and its anchored control keeps its place.
    DisplayMovedWindow(form->Handle(), RECT{0, 0, 1000, 700});
    for (int i = 0; i < form->ControlCount(); ++i)
        EXPECT_EQ(dynamic_cast<TScrollBar*>(form->Controls(i)), nullptr);
    EXPECT_EQ(frame->BoundsRect(), (RECT{0, 0, form->ClientWidth(), form->ClientHeight()}));
    EXPECT_EQ(inForm(status), (RECT{0, form->ClientHeight() - 19, form->ClientWidth(), form->ClientHeight()}));
    EXPECT_EQ(corner->BoundsRect(), cornerInFrame);
    delete form;
}

TEST_F(FormsTest, ScreenListsFormsAndCustomCursors)
{
    const int before = Screen->FormCount();
    TForm* form = MakeForm();
    EXPECT_EQ(Screen->FormCount(), before + 1);
    EXPECT_EQ(Screen->Forms(before), form);
    auto* module = New<TDataModule>(Application);
    EXPECT_EQ(Screen->DataModuleCount(), 1);
    delete module;
    EXPECT_EQ(Screen->DataModuleCount(), 0);
    delete form;
    EXPECT_EQ(Screen->FormCount(), before);

    EXPECT_GT(Screen->Width(), 0);
    EXPECT_GT(Screen->Height(), 0);
    const RECT work = Screen->WorkAreaRect();
    EXPECT_GT(work.right, work.left);
    EXPECT_EQ(Screen->PixelsPerInch(), 96);

    // A custom cursor under 2020, and the standard ones by number.
    EXPECT_EQ(Screen->Cursors(2020), nullptr);
    HCURSOR hand = LoadCursorA(0, IDC_HAND);
    Screen->SetCursors(2020, hand);
    EXPECT_EQ(Screen->Cursors(2020), hand);
    Screen->SetCursors(2020, nullptr);
    EXPECT_EQ(Screen->Cursors(2020), nullptr);
    EXPECT_EQ(Screen->Cursors(crHandPoint), hand);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_WAIT));
    Screen->SetCursor(crDefault);
}

TEST_F(FormsTest, DataModulesRunTheirCreationAndDestructionEvents)
{
    std::vector<std::string> log;
    auto* module = new TDataModule(Application);
    module->OnDestroy = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("destroy"); });
    delete module;
    EXPECT_EQ(log, (std::vector<std::string>{"destroy"}));
}

TEST_F(FormsTest, AnMdiFrameKnowsItsChildrenAndTheActiveOne)
{
    TForm* frame = nullptr;
    Application->CreateForm(&frame);
    frame->SetBounds(0, 0, 400, 300);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    ASSERT_NE(frame->ClientHandle(), nullptr);
    EXPECT_EQ(frame->MDIChildCount(), 0);
    TForm* first = New<TForm>(Application);
    first->SetFormStyle(fsMDIChild);
    first->SetBounds(0, 0, 150, 100);
    first->Show();
    TForm* second = New<TForm>(Application);
    second->SetFormStyle(fsMDIChild);
    second->SetBounds(20, 20, 150, 100);
    second->Show();
    Pump();
    EXPECT_EQ(GetParent(first->Handle()), frame->ClientHandle());
    EXPECT_EQ(frame->MDIChildCount(), 2);
    EXPECT_EQ(frame->ActiveMDIChild(), second);
    EXPECT_EQ(SendMessageA(frame->ClientHandle(), WM_MDIGETACTIVE, 0, 0), reinterpret_cast<LRESULT>(second->Handle()));
    // Activation tells the child that goes and the one that comes.
    std::vector<std::pair<HWND, std::pair<WPARAM, LPARAM>>> heard;
    for (TForm* child : {first, second}) {
        const TWndMethod saved = child->WindowProc();
        child->SetWindowProc(TWndMethod::FromFunction([&heard, child, saved](TMessage& m) {
            if (m.Msg == WM_MDIACTIVATE)
                heard.push_back({child->Handle(), {m.WParam, m.LParam}});
            saved(m);
        }));
    }
    SendMessageA(frame->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->Handle()), 0);
    EXPECT_EQ(frame->ActiveMDIChild(), first);
    const std::pair<WPARAM, LPARAM> change{reinterpret_cast<WPARAM>(second->Handle()),
                                           reinterpret_cast<LPARAM>(first->Handle())};
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(heard[0].first, second->Handle());
    EXPECT_EQ(heard[0].second, change);
    EXPECT_EQ(heard[1].first, first->Handle());
    EXPECT_EQ(heard[1].second, change);
    heard.clear();
    SendMessageA(frame->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first->Handle()), 0);
    EXPECT_TRUE(heard.empty()) << "the active child again: no change";
    frame->SetTileMode(tbVertical);
    frame->Tile();
    RECT client{};
    GetClientRect(frame->ClientHandle(), &client);
    EXPECT_EQ(first->Width() + second->Width(), client.right - client.right % 2);
}

// What a hook on an MDI client window heard.
std::vector<std::pair<UINT, WPARAM>> gClientHeard;
WNDPROC gClientSaved = nullptr;

LRESULT ClientHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MDITILE || msg == WM_MDICASCADE)
        gClientHeard.emplace_back(msg, wParam);
    return CallWindowProcA(gClientSaved, hwnd, msg, wParam, lParam);
}

TEST_F(FormsTest, TileAndCascadeGoThroughTheMdiClientAndLeaveMinimisedChildren)
{
    TForm* frame = nullptr;
    Application->CreateForm(&frame);
    frame->SetBounds(0, 0, 400, 300);
    frame->SetFormStyle(fsMDIForm);
    frame->Show();
    std::vector<TForm*> children;
    for (int i = 0; i < 3; ++i) {
        TForm* child = New<TForm>(Application);
        child->SetFormStyle(fsMDIChild);
        child->SetBounds(5 * i, 5 * i, 150, 100);
        child->Show();
        children.push_back(child);
    }
    Pump();
    ShowWindow(children[1]->Handle(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(children[1]->Handle()));
    const RECT iconic = children[1]->BoundsRect();
    HWND client = frame->ClientHandle();
    gClientHeard.clear();
    gClientSaved =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(client, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientHook)));
    RECT r{};
    GetClientRect(client, &r);

    struct Case {
        TTileMode mode;
        WPARAM how;
    };
    for (const Case c : {Case{tbHorizontal, MDITILE_HORIZONTAL}, Case{tbVertical, MDITILE_VERTICAL}}) {
        SCOPED_TRACE(c.how);
        gClientHeard.clear();
        frame->SetTileMode(c.mode);
        frame->Tile();
        ASSERT_EQ(gClientHeard.size(), 1U);
        EXPECT_EQ(gClientHeard[0], std::make_pair(WM_MDITILE, c.how));
        // Two children share the client; the minimised one stays put.
        int along = 0;
        for (TForm* child : {children[0], children[2]})
            along += c.mode == tbHorizontal ? child->Height() : child->Width();
        const int length = c.mode == tbHorizontal ? r.bottom : r.right;
        EXPECT_EQ(along, length - length % 2);
        const RECT now = children[1]->BoundsRect();
        EXPECT_TRUE(EqualRect(&iconic, &now) != FALSE);
    }
    gClientHeard.clear();
    frame->Cascade();
    ASSERT_EQ(gClientHeard.size(), 1U);
    EXPECT_EQ(gClientHeard[0].first, WM_MDICASCADE);
    EXPECT_EQ(children[0]->Width(), r.right * 2 / 3);
    EXPECT_EQ(children[2]->Left() - children[0]->Left(), children[2]->Top() - children[0]->Top());
    EXPECT_NE(children[2]->Left(), children[0]->Left());
    SetWindowLongPtr(client, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gClientSaved));
}

TEST_F(FormsTest, AnMdiChildNeedsAnMdiFrame)
{
    TForm* main = nullptr;
    Application->CreateForm(&main);
    TForm* child = New<TForm>(Application);
    child->SetFormStyle(fsMDIChild);
    EXPECT_THROW(child->Show(), EInvalidOperation);
}

TEST_F(FormsTest, TheHintFollowsTheControlUnderTheMouse)
{
    TRecordingControl* a = nullptr;
    TForm* form = MakeForm(&a);
    a->SetHint("Save|Saves the ticket");
    a->SetShowHint(true);
    form->Show();
    Pump();
    std::vector<std::string> hints;
    Application->OnHint = TNotifyEvent::FromFunction([&](TObject*) { hints.push_back(Application->Hint()); });
    // Idle without waiting, as a busy program would.
    Application->OnIdle = TIdleEvent::FromFunction([](TObject*, bool& done) { done = false; });
    POINT p = ScreenPoint(a, 5, 5);
    MouseMove(p.x, p.y);
    Application->ProcessMessages();
    Application->HandleMessage();
    EXPECT_EQ(hints, (std::vector<std::string>{"Saves the ticket"}));
    Application->ActivateHint(p);
    EXPECT_TRUE(Application->HintShowing());
    EXPECT_EQ(Application->HintShownText(), "Save");
    Application->CancelHint();
    EXPECT_FALSE(Application->HintShowing());
    EXPECT_EQ(Application->HintPause(), 500);
    EXPECT_EQ(Application->HintHidePause(), 2500);
}

TEST_F(FormsTest, OnPaintDrawsOnTheFormsCanvas)
{
    TForm* form = MakeForm();
    form->SetBorderStyle(bsNone);
    form->SetColor(clWhite);
    form->OnPaint = TNotifyEvent::FromFunction([&](TObject*) {
        form->Canvas()->Brush()->SetColor(clGreen);
        form->Canvas()->FillRect({5, 5, 15, 15});
    });
    form->Show();
    Pump();
    EXPECT_EQ(ClientPixel(form->Handle(), 5, 5), RGB(0, 128, 0));
    EXPECT_EQ(ClientPixel(form->Handle(), 15, 40), RGB(255, 255, 255));
}

TEST_F(FormsTest, AnExceptionFromOnDestroyGoesToTheApplication)
{
    std::vector<std::string> seen;
    Application->OnException =
        TExceptionEvent::FromFunction([&](TObject*, Exception* e) { seen.push_back(e->Message()); });
    TForm* form = MakeForm();
    form->OnDestroy = TNotifyEvent::FromFunction([](TObject*) { throw EInvalidOperation("late"); });
    auto* module = New<TDataModule>(Application);
    module->OnDestroy = TNotifyEvent::FromFunction([](TObject*) { throw EInvalidOperation("later"); });
    delete form;
    delete module;
    EXPECT_EQ(seen, (std::vector<std::string>{"late", "later"}));
}

TEST_F(FormsTest, AFormPlacedOnAnotherControlIsAChildWindow)
{
    TForm* host = MakeForm();
    host->Show();
    TForm* inner = New<TForm>(Application);
    inner->SetBorderStyle(bsSingle);
    inner->SetParent(host);
    inner->SetBounds(5, 5, 100, 50);
    inner->Show();
    Pump();
    ASSERT_TRUE(inner->HandleAllocated());
    EXPECT_EQ(GetParent(inner->Handle()), host->Handle());
    EXPECT_TRUE(GetWindowLongA(inner->Handle(), GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(inner->ClientWidth(), 100);
    EXPECT_TRUE(IsWindowVisible(inner->Handle()));
}

TEST_F(FormsTest, HidingTheFocusedControlPassesTheFocusOn)
{
    TRecordingControl* a = nullptr;
    TRecordingControl* b = nullptr;
    TForm* form = MakeForm(&a, &b);
    form->Show();
    a->SetFocus();
    Pump();
    a->SetVisible(false);
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(form->ActiveControl(), b);
}

TEST(FormsStartUp, InitRegistersTheFrameworkClassesAndShutdownTakesThemBack)
{
    EXPECT_EQ(GetClass("TPanel"), nullptr);
    FormsInit();
    FormsInit();  // counted
    EXPECT_NE(Application, nullptr);
    EXPECT_EQ(GetClass("TPanel"), TPanel::StaticClass());
    EXPECT_EQ(GetClass("TForm"), TForm::StaticClass());
    FormsShutdown();
    EXPECT_NE(Application, nullptr);
    FormsShutdown();
    EXPECT_EQ(Application, nullptr);
    EXPECT_EQ(Screen, nullptr);
    EXPECT_EQ(GetClass("TPanel"), nullptr);
}

namespace {

// Counts the colour-change notices it gets.
class TColourProbe : public TCustomControl {
    MG_CLASS(TColourProbe, TCustomControl)

    explicit TColourProbe(TComponent* owner) : TCustomControl(owner) {}
    static const TMessageMap& MessageMap()
    {
        static const TMessageMap map(&TCustomControl::MessageMap(),
                                     {OnMessage<&TColourProbe::CMSysColorChange>(CM_SYSCOLORCHANGE)});
        return map;
    }
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }
    int notices = 0;

private:
    void CMSysColorChange(TMessage& message)
    {
        ++notices;
        Inherited<TColourProbe>(message);
    }
};

}  // namespace

TEST_F(FormsTest, NewSystemColoursReachEveryControlOfEveryWindow)
{
    TForm* first = MakeForm();
    TForm* second = MakeForm();
    auto* panel = New<TPanel>(first);
    panel->SetParent(first);
    auto* nested = New<TColourProbe>(first);
    nested->SetParent(panel);
    auto* direct = New<TColourProbe>(second);
    direct->SetParent(second);
    first->Show();
    second->Show();
    (void)nested->Handle();
    (void)direct->Handle();

    const int index = COLOR_BTNFACE;
    const COLORREF previous = GetSysColor(index);
    const COLORREF grey = RGB(200, 200, 200);
    ASSERT_TRUE(SetSysColors(1, &index, &grey));
    EXPECT_EQ(nested->notices, 1);
    EXPECT_EQ(direct->notices, 1);
    // Setting nothing changes nothing and tells nobody.
    ASSERT_TRUE(SetSysColors(0, nullptr, nullptr));
    EXPECT_EQ(nested->notices, 1);
    ASSERT_TRUE(SetSysColors(1, &index, &previous));
    EXPECT_EQ(nested->notices, 2);
}

// A window ends by its buttons or its close box: Escape that no control and
// no cancel button takes leaves it open, in a modal run or not.
TEST_F(FormsTest, EscapeThatNoButtonTakesLeavesTheFormOpen)
{
    TRecordingControl* a = nullptr;
    TForm* form = MakeForm(&a);
    auto escape = [&](TCustomForm& f) {
        f.SetActiveControl(a);
        Key(VK_ESCAPE, false);
        Key(VK_ESCAPE, true);
    };
    // The run ends only by the script's default answer.
    SetModalScript(escape, mrAbort);
    EXPECT_EQ(form->ShowModal(), mrAbort);

    ClearModalScript();
    form->Show();
    a->SetFocus();
    Press(VK_ESCAPE);
    EXPECT_TRUE(form->Visible());
}
