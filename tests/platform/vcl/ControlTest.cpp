// TControl, TWinControl, TGraphicControl and TCustomControl: the message
// path, alignment and anchors, constraints, notifications, focus, input and
// the painting of windowless children.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"

#include <memory>

namespace {

// Shared by the probes and the hook, and never reset by them, so each test clears it before the
// calls it checks.
std::vector<std::string> dispatchLog;

// Each layer of the chain adds its own power of ten to Result, so the sum shows which layers ran.
// Derived adds 1, base adds 10 and the default handler adds 100, making 111 when all three run.
class TBaseProbe : public TCustomControl {
    MG_CLASS(TBaseProbe, TCustomControl)

    explicit TBaseProbe(TComponent* owner) : TCustomControl(owner) {}
    static const TMessageMap& MessageMap()
    {
        // The map is chained to TCustomControl's map, so messages it does not list are looked up
        // there.
        static const TMessageMap map(&TCustomControl::MessageMap(), {
                                                                        OnMessage<&TBaseProbe::WMUser>(WM_USER),
                                                                    });
        return map;
    }
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Answers only WM_USER and WM_USER + 1, logging "default" and adding 100. Every other message
    // goes to TCustomControl's default handler.
    void DefaultHandler(TMessage& message) override
    {
        if (message.Msg == WM_USER || message.Msg == WM_USER + 1) {
            dispatchLog.push_back("default");
            message.Result += 100;
            return;
        }
        TCustomControl::DefaultHandler(message);
    }

protected:
    // Logs and adds 10, then Inherited<TBaseProbe> passes the message on past this class's map. In
    // the tests that ends in DefaultHandler.
    void WMUser(TMessage& message)
    {
        dispatchLog.push_back("base");
        message.Result += 10;
        Inherited<TBaseProbe>(message);
    }
};

class TDerivedProbe : public TBaseProbe {
    MG_CLASS(TDerivedProbe, TBaseProbe)

    explicit TDerivedProbe(TComponent* owner) : TBaseProbe(owner) {}
    static const TMessageMap& MessageMap()
    {
        static const TMessageMap map(&TBaseProbe::MessageMap(), {
                                                                    OnMessage<&TDerivedProbe::WMUser>(WM_USER),
                                                                });
        return map;
    }
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // Only messages at or above WM_USER are logged, so the system messages the window gets do not
    // fill the log.
    void WndProc(TMessage& message) override
    {
        if (message.Msg >= WM_USER)
            dispatchLog.push_back("wndproc");
        TBaseProbe::WndProc(message);
    }

protected:
    // Adds 1, then Inherited<TDerivedProbe> continues into TBaseProbe::WMUser, the next handler
    // for WM_USER in the chain.
    void WMUser(TMessage& message)
    {
        dispatchLog.push_back("derived");
        message.Result += 1;
        Inherited<TDerivedProbe>(message);
    }
};

// A hook in the manner of a skin: it replaces WindowProc and passes the
// messages on to the procedure it saved.
class THook {
public:
    // saved_ is initialised from the current procedure before SetWindowProc replaces it. The new
    // procedure captures this, so the THook must stay alive while it is installed.
    explicit THook(TControl* control) : control_(control), saved_(control->WindowProc())
    {
        control->SetWindowProc(TWndMethod::FromFunction([this](TMessage& m) { Proc(m); }));
    }
    void Remove() { control_->SetWindowProc(saved_); }

private:
    // Every message is forwarded to the saved procedure, so the hook only watches and never
    // changes the result.
    void Proc(TMessage& message)
    {
        if (message.Msg >= WM_USER)
            dispatchLog.push_back("hook");
        saved_(message);
    }
    TControl* control_;
    TWndMethod saved_;
};

}  // namespace

TEST_F(ControlsTest, MessagesRunThroughTheHookWndProcTheMapsAndTheDefaultHandlerInOrder)
{
    dispatchLog.clear();
    auto probe = std::unique_ptr<TDerivedProbe>(New<TDerivedProbe>(nullptr));
    THook hook(probe.get());
    // 111 = 1 from derived + 10 from base + 100 from the default handler. The hook and the WndProc
    // override run first and add nothing.
    EXPECT_EQ(probe->Perform(WM_USER), 111);
    EXPECT_EQ(dispatchLog, (std::vector<std::string>{"hook", "wndproc", "derived", "base", "default"}));

    // A message no map handles goes straight to the default handler.
    dispatchLog.clear();
    // WM_USER + 1 has no map entry in either class, so only the default handler's 100 is added.
    EXPECT_EQ(probe->Perform(WM_USER + 1), 100);
    EXPECT_EQ(dispatchLog, (std::vector<std::string>{"hook", "wndproc", "default"}));

    // Removing the hook restores the procedure it saved.
    hook.Remove();
    // After Remove the hook's Proc no longer runs, so "hook" is missing from the log but the rest
    // of the order is unchanged.
    dispatchLog.clear();
    probe->Perform(WM_USER);
    EXPECT_EQ(dispatchLog, (std::vector<std::string>{"wndproc", "derived", "base", "default"}));
}

TEST_F(ControlsTest, WindowMessagesReachTheControlThroughItsWindow)
{
    dispatchLog.clear();
    auto probe = std::unique_ptr<TDerivedProbe>(New<TDerivedProbe>(nullptr));
    probe->SetBounds(10, 10, 100, 50);
    HWND hwnd = probe->Handle();
    ASSERT_NE(hwnd, nullptr);
    // The window is registered under its control's class name and maps back to the control, and
    // SendMessage through it runs the same chain to 111.
    EXPECT_EQ(FindControl(hwnd), probe.get());
    char name[64];
    GetClassNameA(hwnd, name, sizeof name);
    EXPECT_STREQ(name, "TDerivedProbe");
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 0, 0), 111);
    // The window goes with the control.
    probe.reset();
    // Destroying the control destroys its window and removes the entry FindControl used.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(FindControl(hwnd), nullptr);
}

namespace {

// Records its bounds as its move and size handlers see them.
class TBoundsProbe : public TCustomControl {
    MG_CLASS(TBoundsProbe, TCustomControl)

    explicit TBoundsProbe(TComponent* owner) : TCustomControl(owner) {}
    static const TMessageMap& MessageMap()
    {
        static const TMessageMap map(&TCustomControl::MessageMap(), {
                                                                        OnMessage<&TBoundsProbe::WMMoveOrSize>(WM_MOVE),
                                                                        OnMessage<&TBoundsProbe::WMMoveOrSize>(WM_SIZE),
                                                                    });
        return map;
    }
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // The bounds are recorded after the inherited handler has run. The test checks that they are
    // already the new values.
    void WMMoveOrSize(TMessage& message)
    {
        Inherited<TBoundsProbe>(message);
        seen.push_back({Left(), Top(), Width(), Height()});
    }

    // One {Left, Top, Width, Height} entry for each WM_MOVE or WM_SIZE the control handles.
    std::vector<std::vector<int>> seen;
};

}  // namespace

// A handler of the move and size messages reads the new bounds, not the
// ones before the change.
TEST_F(ControlsTest, MoveAndSizeHandlersSeeTheNewBounds)
{
    auto parent = std::unique_ptr<TCustomControl>(New<TCustomControl>(nullptr));
    parent->SetBounds(0, 0, 300, 200);
    parent->HandleNeeded();
    auto* probe = New<TBoundsProbe>(parent.get());
    probe->SetParent(parent.get());
    probe->SetBounds(10, 10, 100, 50);
    probe->HandleNeeded();
    // Entries from creating and placing the window are dropped, so only the move under test is
    // checked.
    probe->seen.clear();
    probe->SetBounds(30, 40, 120, 60);
    ASSERT_FALSE(probe->seen.empty());
    for (const std::vector<int>& bounds : probe->seen)
        EXPECT_EQ(bounds, (std::vector<int>{30, 40, 120, 60}));
    probe->seen.clear();
    // Moving the window directly through Win32 also updates the control's bounds. SWP_NOSIZE keeps
    // the size at 120x60.
    SetWindowPos(probe->Handle(), nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_FALSE(probe->seen.empty());
    EXPECT_EQ(probe->seen.back(), (std::vector<int>{5, 6, 120, 60}));
}

// In a 200x100 parent, top takes y 0..10 and bottom takes y 80..100, both at full width. left (30
// wide) and right (40 wide, so 160..200) fill the height between, 10..80. client gets the rest:
// 30..160 by 10..80.
TEST_F(ControlsTest, AlignedChildrenShareTheClientAreaInAlignmentOrder)
{
    auto parent = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    parent->SetBounds(0, 0, 200, 100);
    auto add = [&](TAlign align, int w, int h) {
        TRecordingControl* c = New<TRecordingControl>(parent.get());
        c->SetBounds(0, 0, w, h);
        c->SetParent(parent.get());
        c->SetAlign(align);
        return c;
    };
    TRecordingControl* client = add(alClient, 5, 5);
    TRecordingControl* top = add(alTop, 5, 10);
    TRecordingControl* bottom = add(alBottom, 5, 20);
    TRecordingControl* left = add(alLeft, 30, 5);
    TRecordingControl* right = add(alRight, 40, 5);
    auto bounds = [](TControl* c) {
        const RECT r = c->BoundsRect();
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };
    EXPECT_EQ(bounds(top), (std::vector<int>{0, 0, 200, 10}));
    EXPECT_EQ(bounds(bottom), (std::vector<int>{0, 80, 200, 100}));
    EXPECT_EQ(bounds(left), (std::vector<int>{0, 10, 30, 80}));
    EXPECT_EQ(bounds(right), (std::vector<int>{160, 10, 200, 80}));
    EXPECT_EQ(bounds(client), (std::vector<int>{30, 10, 160, 80}));

    // Growing the parent re-aligns them.
    parent->SetBounds(0, 0, 300, 200);
    // At 300x200, bottom moves to 180..200 and right to 260..300. The top and left strips keep
    // their sizes, and client grows to 30..260 by 10..180.
    EXPECT_EQ(bounds(bottom), (std::vector<int>{0, 180, 300, 200}));
    EXPECT_EQ(bounds(right), (std::vector<int>{260, 10, 300, 180}));
    EXPECT_EQ(bounds(client), (std::vector<int>{30, 10, 260, 180}));

    // A second top control placed below the first stays below it; a hidden
    // one gives its strip back.
    TRecordingControl* top2 = add(alTop, 5, 15);
    // top2 asks for a top below top's strip, so it is stacked after top at y 10..25. Hiding top
    // lets top2 move up to 0..15, and client now starts at 15.
    top2->SetTop(50);
    parent->Realign();
    EXPECT_EQ(bounds(top2), (std::vector<int>{0, 10, 300, 25}));
    top->SetVisible(false);
    EXPECT_EQ(bounds(top2), (std::vector<int>{0, 0, 300, 15}));
    EXPECT_EQ(bounds(client), (std::vector<int>{30, 15, 260, 180}));
}

TEST_F(ControlsTest, AnchorsKeepTheirDistancesWhenTheParentResizes)
{
    auto parent = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    parent->SetBounds(0, 0, 200, 100);
    struct Case {
        const char* name;
        TAnchors anchors;
        // Each case places the child at (10, 20) with size 50x20 in a 200x100 parent, then grows
        // the parent to 300x150.
        std::vector<int> expected;  // left, top, right, bottom after growing by (100, 50)
    };
    const Case cases[] = {
        {"left top", {akLeft, akTop}, {10, 20, 60, 40}},
        {"left right", {akLeft, akTop, akRight}, {10, 20, 160, 40}},
        {"right only", {akTop, akRight}, {110, 20, 160, 40}},
        {"all four", {akLeft, akTop, akRight, akBottom}, {10, 20, 160, 90}},
        {"right bottom", {akRight, akBottom}, {110, 70, 160, 90}},
        {"none: centred", {}, {60, 45, 110, 65}},
    };
    // With akRight the child keeps its right distance of 140, so its right edge goes from 60 to
    // 160. With no anchors it keeps its centre's place in proportion and moves by half the growth:
    // 10+50 = 60 across and 20+25 = 45 down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->SetBounds(0, 0, 200, 100);
        auto* child = New<TRecordingControl>(parent.get());
        child->SetParent(parent.get());
        child->SetBounds(10, 20, 50, 20);
        child->SetAnchors(c.anchors);
        parent->SetBounds(0, 0, 300, 150);
        const RECT r = child->BoundsRect();
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), c.expected);
        // Each case's child is deleted before the next, so each case starts with one child.
        delete child;
    }
}

// The anchors keep their distances to the parent's client edges whatever
// the parent's own insets (a panel's bevels): a bevelled panel at its own
// size leaves its anchored controls, windowed and windowless, where they
// were, and moves them by exactly what it grew.
TEST_F(ControlsTest, AnchorsInsideABevelledPanelKeepTheirDistances)
{
    struct Case {
        const char* name;
        TBevelCut outer, inner;
        int bevelWidth;
    };
    const Case cases[] = {
        {"no bevel", bvNone, bvNone, 1},
        {"raised", bvRaised, bvNone, 1},
        {"two bevels of 2", bvRaised, bvLowered, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Across the bevel cases the expected bounds are identical, so the panel's insets do not
        // enter the distances kept.
        auto panel = std::unique_ptr<TPanel>(New<TPanel>(nullptr));
        panel->SetBevelOuter(c.outer);
        panel->SetBevelInner(c.inner);
        panel->SetBevelWidth(c.bevelWidth);
        panel->SetBounds(0, 0, 200, 100);
        auto* grower = New<TRecordingControl>(panel.get());
        grower->SetParent(panel.get());
        grower->SetBounds(10, 20, 150, 50);
        grower->SetAnchors({akLeft, akTop, akRight, akBottom});
        auto* corner = New<TRecordingGraphic>(panel.get());
        corner->SetParent(panel.get());
        corner->SetBounds(170, 80, 20, 10);
        corner->SetAnchors({akRight, akBottom});
        auto bounds = [](TControl* control) {
            const RECT r = control->BoundsRect();
            return std::vector<int>{r.left, r.top, r.right, r.bottom};
        };
        // Realign lays the children out at the panel's own size first. The checks then show the
        // children did not move.
        panel->Realign();
        EXPECT_EQ(bounds(grower), (std::vector<int>{10, 20, 160, 70}));
        EXPECT_EQ(bounds(corner), (std::vector<int>{170, 80, 190, 90}));
        panel->SetBounds(0, 0, 300, 150);
        // grower is anchored on all four sides and stretches by the growth of 100 and 50. corner
        // is anchored right and bottom and moves by the same amounts: 170 to 270 and 80 to 130.
        EXPECT_EQ(bounds(grower), (std::vector<int>{10, 20, 260, 120}));
        EXPECT_EQ(bounds(corner), (std::vector<int>{270, 130, 290, 140}));
        panel->SetBounds(0, 0, 200, 100);
        // Shrinking back gives exactly the first bounds, so nothing is lost from rounding or
        // insets.
        EXPECT_EQ(bounds(grower), (std::vector<int>{10, 20, 160, 70}));
        EXPECT_EQ(bounds(corner), (std::vector<int>{170, 80, 190, 90}));
    }
}

// While a control holds the anchors inside it, the anchored controls at any
// depth keep their bounds whatever the sizes do; released, they take their
// anchors against the sizes of then and follow from there.
TEST_F(ControlsTest, HeldAnchorsKeepTheBoundsUntilReleased)
{
    auto outer = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    outer->SetBounds(0, 0, 200, 100);
    auto* inner = New<TRecordingControl>(outer.get());
    inner->SetParent(outer.get());
    // inner fills outer and holds child two levels down, so the held anchors reach controls at any
    // depth.
    inner->SetAlign(alClient);
    auto* child = New<TRecordingControl>(inner);
    child->SetParent(inner);
    child->SetBounds(10, 20, 150, 60);
    child->SetAnchors({akLeft, akTop, akRight, akBottom});
    auto bounds = [&] {
        const RECT r = child->BoundsRect();
        return std::vector<int>{r.left, r.top, r.right, r.bottom};
    };

    outer->HoldAnchors();
    outer->HoldAnchors();  // holds nest
    outer->SetBounds(0, 0, 120, 70);
    EXPECT_EQ(bounds(), (std::vector<int>{10, 20, 160, 80}));
    outer->SetBounds(0, 0, 230, 130);
    // Holds nest: after one of the two releases the hold is still in force for inner, and child
    // keeps 10,20,160,80.
    outer->ReleaseAnchors();
    EXPECT_TRUE(inner->AnchorsHeld());
    outer->SetBounds(0, 0, 250, 140);
    EXPECT_EQ(bounds(), (std::vector<int>{10, 20, 160, 80}));

    // The last release: the distances of now (90 to the right, 60 to the
    // bottom) are kept from here on, both ways.
    outer->ReleaseAnchors();
    EXPECT_FALSE(inner->AnchorsHeld());
    outer->SetBounds(0, 0, 300, 200);
    // Released at 250x140, the kept distances are 250-160 = 90 and 140-80 = 60. At 300x200 the
    // right edge becomes 210 and the bottom 140, and back at 250x140 they return to 160 and 80.
    EXPECT_EQ(bounds(), (std::vector<int>{10, 20, 210, 140}));
    outer->SetBounds(0, 0, 250, 140);
    EXPECT_EQ(bounds(), (std::vector<int>{10, 20, 160, 80}));
}

// A control is never put inside itself, at any depth: the parents would
// make a loop, and a font change would go round it until the stack ran out.
TEST_F(ControlsTest, AControlCannotBecomeTheChildOfItselfOrOfItsChildren)
{
    auto outer = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    auto* inner = New<TRecordingControl>(outer.get());
    inner->SetParent(outer.get());
    auto* leaf = New<TRecordingControl>(outer.get());
    leaf->SetParent(inner);
    for (TWinControl* below :
         {static_cast<TWinControl*>(outer.get()), static_cast<TWinControl*>(inner), static_cast<TWinControl*>(leaf)}) {
        // outer is tried as the parent of itself, its child and its grandchild. Each attempt
        // throws, and outer stays without a parent.
        EXPECT_THROW(outer->SetParent(below), EInvalidOperation);
        EXPECT_EQ(outer->Parent(), nullptr);
    }
    EXPECT_THROW(inner->SetParent(leaf), EInvalidOperation);
    EXPECT_EQ(inner->Parent(), outer.get());
    EXPECT_EQ(leaf->Parent(), inner);
    // The font change must still travel down the two real levels to leaf and stop there.
    outer->Font()->SetSize(outer->Font()->Size() + 2);
    EXPECT_EQ(leaf->Font()->Size(), outer->Font()->Size());
}

TEST_F(ControlsTest, ConstraintsClampEverySize)
{
    auto c = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    c->Constraints()->SetMinWidth(40);
    c->Constraints()->SetMaxWidth(100);
    c->Constraints()->SetMinHeight(10);
    c->SetBounds(0, 0, 20, 5);
    // The requested size of 20x5 is raised to the minimums of 40x10.
    EXPECT_EQ(c->Width(), 40);
    EXPECT_EQ(c->Height(), 10);
    c->SetWidth(500);
    EXPECT_EQ(c->Width(), 100);
    // A new limit applies at once.
    c->Constraints()->SetMaxWidth(60);
    // Lowering the maximum shrinks the present width of 100 to 60 without another SetBounds.
    EXPECT_EQ(c->Width(), 60);
    // An aligned child is clamped too.
    auto parent = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    parent->SetBounds(0, 0, 300, 300);
    c->SetParent(parent.get());
    c->SetAlign(alClient);
    EXPECT_EQ(c->Width(), 60);
    // alClient would give 300x300, but the width keeps its limit of 60. Height has no maximum, so
    // it takes 300.
    EXPECT_EQ(c->Height(), 300);
    // c was made with no owner, and parent, declared later, is destroyed first. Detaching here
    // means c is no longer its child at that point.
    c->SetParent(nullptr);
}

TEST_F(ControlsTest, PropertyChangesSendTheirNotifications)
{
    auto parent = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    parent->SetName("Parent");
    auto* child = New<TRecordingControl>(parent.get());
    child->SetName("Child");
    child->SetParent(parent.get());
    auto* graphic = New<TRecordingGraphic>(parent.get());
    graphic->SetParent(parent.get());

    child->SetText("Hello");
    child->SetText("Hello");  // unchanged: no notification
    // The log holds "Name:event" entries. Setting the same text a second time adds none.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"Child:textchanged"}));

    // A text written through the window arrives as CM_TEXTCHANGED too.
    HWND childWindow = child->Handle();
    EventLog().clear();
    SetWindowTextA(childWindow, "Bye");
    EXPECT_EQ(child->Text(), "Bye");
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"Child:textchanged"}));

    // Fonts and colours flow to children that take their parent's.
    parent->Font()->SetColor(clRed);
    // child still takes its parent's font, so the new colour reaches it and the windowless graphic
    // alike.
    EXPECT_TRUE(child->ParentFont());
    EXPECT_EQ(child->Font()->Color(), clRed);
    EXPECT_EQ(graphic->Font()->Color(), clRed);
    child->Font()->SetSize(14);
    // Setting the child's own font size clears ParentFont. Later parent colours then reach only
    // graphic, so child stays red and graphic turns blue.
    EXPECT_FALSE(child->ParentFont());
    parent->Font()->SetColor(clBlue);
    EXPECT_EQ(child->Font()->Color(), clRed);
    EXPECT_EQ(graphic->Font()->Color(), clBlue);

    graphic->SetParentColor(true);
    parent->SetColor(clYellow);
    // Only graphic has ParentColor set, so only graphic follows the parent's new colour.
    EXPECT_EQ(graphic->Color(), clYellow);
    EXPECT_NE(child->Color(), clYellow);

    // Enabling and visibility reach the window.
    child->SetEnabled(false);
    // Handle() is called after the change, so the check reads the live window's enabled state and
    // style bits.
    EXPECT_FALSE(IsWindowEnabled(child->Handle()));
    child->SetVisible(false);
    EXPECT_FALSE(GetWindowLongA(child->Handle(), GWL_STYLE) & WS_VISIBLE);
}

TEST_F(ControlsTest, ClicksReachWindowedAndWindowlessChildren)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    top->SetName("Top");
    top->SetBounds(100, 100, 200, 100);
    auto* button = New<TRecordingControl>(top.get());
    button->SetName("Button");
    button->SetBounds(10, 10, 50, 20);
    button->SetParent(top.get());
    auto* graphic = New<TRecordingGraphic>(top.get());
    graphic->SetName("Graphic");
    graphic->SetBounds(100, 50, 30, 30);
    graphic->SetParent(top.get());
    int downX = -1;
    int downY = -1;
    graphic->OnMouseDown = TMouseEvent::FromFunction([&](TObject*, TMouseButton, TShiftState, int x, int y) {
        downX = x;
        downY = y;
    });
    top->HandleNeeded();
    ShowWindow(top->Handle(), SW_SHOW);
    Pump();
    EventLog().clear();

    // button has its own window and gets the click directly. graphic has none, so its parent
    // routes the click to it. OnMouseDown receives coordinates relative to graphic, which are
    // exactly 7 and 8.
    POINT p = ScreenPoint(button, 5, 5);
    Click(p.x, p.y);
    Pump();
    p = ScreenPoint(graphic, 7, 8);
    Click(p.x, p.y);
    Pump();
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"Button:click", "Graphic:click"}));
    EXPECT_EQ(downX, 7);
    EXPECT_EQ(downY, 8);

    // Pressed inside and released outside: no click.
    EventLog().clear();
    // The press captures the mouse to graphic. The release at x 50 lies outside its width of 30,
    // so no click is logged and the capture ends.
    p = ScreenPoint(graphic, 5, 5);
    MouseDown(p.x, p.y);
    Pump();
    EXPECT_EQ(CaptureControl(), graphic);
    p = ScreenPoint(graphic, 50, 5);
    MouseUp(p.x, p.y);
    Pump();
    EXPECT_TRUE(EventLog().empty());
    EXPECT_EQ(CaptureControl(), nullptr);

    // A disabled windowless control gets nothing.
    graphic->SetEnabled(false);
    // The disabled windowless control gets no click, and the EventLog stays empty for this click.
    p = ScreenPoint(graphic, 5, 5);
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(EventLog().empty());
}

// A second move inside graphic sends no second enter. Moving onto top's empty area sends leave,
// and leaving the window only clears MouseControl, so the log holds one enter and one leave.
TEST_F(ControlsTest, HoverSendsMouseEnterAndLeave)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    top->SetBounds(100, 100, 200, 100);
    auto* graphic = New<TRecordingGraphic>(top.get());
    graphic->SetBounds(10, 10, 30, 30);
    graphic->SetParent(top.get());
    std::vector<std::string> log;
    graphic->OnMouseEnter = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("enter"); });
    graphic->OnMouseLeave = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("leave"); });
    top->HandleNeeded();
    ShowWindow(top->Handle(), SW_SHOW);
    Pump();
    POINT p = ScreenPoint(graphic, 5, 5);
    MouseMove(p.x, p.y);
    Pump();
    MouseMove(p.x + 1, p.y);
    Pump();
    EXPECT_EQ(MouseControl(), graphic);
    p = ScreenPoint(top.get(), 150, 50);
    MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(MouseControl(), top.get());
    MouseMove(10, 10);  // off the window
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(MouseControl(), nullptr);
}

TEST_F(ControlsTest, FocusMovesSendExitEnterAndFocusChangedInOrder)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    top->SetName("Top");
    top->SetBounds(100, 100, 300, 200);
    auto* panel = New<TRecordingControl>(top.get());
    panel->SetName("Panel");
    panel->SetBounds(0, 0, 150, 100);
    panel->SetParent(top.get());
    auto make = [&](const char* name, TWinControl* parent, int x) {
        auto* c = New<TRecordingControl>(top.get());
        c->SetName(name);
        c->SetBounds(x, 10, 40, 20);
        c->SetTabStop(true);
        c->SetParent(parent);
        return c;
    };
    TRecordingControl* a = make("A", panel, 0);
    TRecordingControl* b = make("B", panel, 50);
    TRecordingControl* c = make("C", top.get(), 200);
    top->HandleNeeded();
    ShowWindow(top->Handle(), SW_SHOW);
    Pump();

    a->SetFocus();
    EXPECT_TRUE(a->Focused());
    EventLog().clear();
    b->SetFocus();
    // The old control exits before the new one enters. Then every control, from the top down, gets
    // focuschanged naming B.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"A:exit", "B:enter", "Top:focuschanged=B", "Panel:focuschanged=B",
                                                    "A:focuschanged=B", "B:focuschanged=B", "C:focuschanged=B"}));
    // Leaving the panel exits it too, innermost first.
    EventLog().clear();
    c->SetFocus();
    // Moving from B inside the panel to C outside it exits B, then Panel, before C enters.
    EXPECT_EQ(EventLog()[0], "B:exit");
    EXPECT_EQ(EventLog()[1], "Panel:exit");
    EXPECT_EQ(EventLog()[2], "C:enter");
    EXPECT_EQ(top->FocusedControl(), c);

    // Tab order: the panel's children first (A, B), then C; TabOrder moves them.
    EXPECT_EQ(top->FindNextControl(c, true, true, false), a);
    EXPECT_EQ(top->FindNextControl(a, true, true, false), b);
    EXPECT_EQ(top->FindNextControl(a, false, true, false), c);
    b->SetTabOrder(0);
    // Moving B to tab order 0 pushes A from 0 to 1, so forward from C now reaches B first.
    EXPECT_EQ(a->TabOrder(), 1);
    EXPECT_EQ(top->FindNextControl(c, true, true, false), b);
    // Controls that cannot take the focus are passed over.
    b->SetEnabled(false);
    // Disabled, B is skipped in the tab order, and SetFocus on it throws.
    EXPECT_EQ(top->FindNextControl(c, true, true, false), a);
    EXPECT_FALSE(b->CanFocus());
    EXPECT_THROW(b->SetFocus(), EInvalidOperation);
}

TEST_F(ControlsTest, AParentPaintsItsWindowlessChildrenMovedAndClipped)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    top->SetBounds(100, 100, 100, 80);
    top->SetColor(clWhite);
    auto* graphic = New<TRecordingGraphic>(top.get());
    graphic->SetBounds(20, 30, 10, 5);
    graphic->fill = clRed;
    graphic->SetParent(top.get());
    top->HandleNeeded();
    ShowWindow(top->Handle(), SW_SHOW);
    Pump();
    HWND hwnd = top->Handle();
    // graphic covers client x 20..29 and y 30..34. Column 30, row 35 and column 19 are outside it
    // and stay the parent's white.
    EXPECT_EQ(ClientPixel(hwnd, 20, 30), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(hwnd, 29, 34), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(hwnd, 30, 34), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(hwnd, 20, 35), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(hwnd, 19, 30), RGB(255, 255, 255));

    // Moving it repaints both places.
    graphic->SetBounds(50, 10, 10, 5);
    // Moving the graphic invalidates both places: the old one is repainted white and the new one,
    // around (55, 12), red.
    Pump();
    EXPECT_EQ(ClientPixel(hwnd, 20, 30), RGB(255, 255, 255));
    EXPECT_EQ(ClientPixel(hwnd, 55, 12), RGB(255, 0, 0));

    // A windowless child drawing on its canvas outside a paint lands at its place.
    graphic->Canvas()->Brush()->SetColor(clBlue);
    // Canvas coordinates are the graphic's own, so (0, 0) lands at client (50, 10). The 200x200
    // fill is cut to graphic's 10x5, leaving client x 60 white. FreeDeviceContexts gives the DC
    // back before the pixels are read.
    graphic->Canvas()->FillRect({0, 0, 2, 2});
    graphic->Canvas()->FillRect({0, 0, 200, 200});  // clipped to the control
    TControlCanvas::FreeDeviceContexts();
    EXPECT_EQ(ClientPixel(hwnd, 50, 10), RGB(0, 0, 255));
    EXPECT_EQ(ClientPixel(hwnd, 60, 10), RGB(255, 255, 255));
}

TEST_F(ControlsTest, RecreatingTheWindowKeepsStateAndPassesThroughTheHook)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    top->SetBounds(10, 10, 100, 80);
    top->SetText("Caption");
    auto* child = New<TRecordingControl>(top.get());
    child->SetParent(top.get());
    child->SetBounds(5, 6, 20, 10);
    HWND old = top->Handle();
    HWND oldChild = child->Handle();
    std::vector<UINT> seen;
    TWndMethod saved = top->WindowProc();
    top->SetWindowProc(TWndMethod::FromFunction([&](TMessage& m) {
        if (m.Msg == CM_RECREATEWND || m.Msg == CM_BORDERCHANGED)
            seen.push_back(m.Msg);
        saved(m);
    }));
    // The old window and its child's window are destroyed and new ones made. The caption and the
    // child's offset of (5, 6) from the client origin come back.
    top->RecreateWnd();
    EXPECT_NE(top->Handle(), old);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_FALSE(IsWindow(oldChild));
    ASSERT_TRUE(child->HandleAllocated());
    char text[32];
    GetWindowTextA(top->Handle(), text, sizeof text);
    EXPECT_STREQ(text, "Caption");
    RECT r;
    GetWindowRect(child->Handle(), &r);
    POINT origin = top->ClientOrigin();
    EXPECT_EQ(r.left - origin.x, 5);
    EXPECT_EQ(r.top - origin.y, 6);

    // A border width is a margin outside the client area.
    top->SetBorderWidth(3);
    // A border width of 3 is taken on each side: 100 - 2*3 = 94.
    EXPECT_EQ(top->ClientWidth(), 100 - 6);
    EXPECT_EQ(seen, (std::vector<UINT>{0xB033, 0xB03A}));
    // The replacement procedure captures seen and saved by reference, and both end before top
    // does. Restoring here stops top from calling it after they are gone.
    top->SetWindowProc(saved);
}

TEST_F(ControlsTest, ScrollByMovesEveryChild)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    top->SetBounds(0, 0, 200, 100);
    auto* a = New<TRecordingControl>(top.get());
    a->SetParent(top.get());
    a->SetBounds(10, 20, 30, 10);
    a->SetAnchors({akLeft, akTop, akRight});
    auto* g = New<TRecordingGraphic>(top.get());
    g->SetParent(top.get());
    g->SetBounds(50, 60, 5, 5);
    top->ScrollBy(0, -16);
    // Each child moves up 16: a from 20 to 4 and g from 60 to 44.
    EXPECT_EQ(a->Top(), 4);
    EXPECT_EQ(g->Top(), 44);
    // The anchors still keep the distance from before the scroll.
    top->SetWidth(300);
    // The right distance from before the scroll, 200 - 40 = 160, is kept. At width 300 the right
    // edge is 140, so the width is 140 - 10 = 130.
    EXPECT_EQ(a->Width(), 130);
}

TEST_F(ControlsTest, ResizeEventsMayRefuseOrLimitASize)
{
    auto c = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    c->SetBounds(0, 0, 50, 20);
    bool allow = false;
    c->OnCanResize = TCanResizeEvent::FromFunction([&](TObject*, int& w, int&, bool& resize) {
        resize = allow;
        w += 1;
    });
    c->SetBounds(5, 5, 80, 30);
    // OnCanResize sets resize to allow. While it refuses, the move still happens but the size
    // stays 50x20.
    EXPECT_EQ(c->Left(), 5);  // moves, keeps its size
    EXPECT_EQ(c->Width(), 50);
    allow = true;
    c->SetBounds(5, 5, 80, 30);
    // Allowed, the handler's width, raised by 1, is used: 80 + 1 = 81.
    EXPECT_EQ(c->Width(), 81);
    c->OnConstrainedResize =
        TConstrainedResizeEvent::FromFunction([](TObject*, int&, int&, int& maxW, int&) { maxW = 60; });
    c->SetWidth(100);
    // OnConstrainedResize sets the maximum width to 60, so the request for 100 ends at 60.
    EXPECT_EQ(c->Width(), 60);
}

TEST_F(ControlsTest, ChildrenTakeTheirParentsTextDirection)
{
    auto parent = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    auto* child = New<TRecordingControl>(parent.get());
    child->SetParent(parent.get());
    auto* own = New<TRecordingControl>(parent.get());
    own->SetParent(parent.get());
    own->SetBiDiMode(bdLeftToRight);
    parent->SetBiDiMode(bdRightToLeft);
    // child still takes its parent's mode, so it turns right-to-left.
    EXPECT_EQ(child->BiDiMode(), bdRightToLeft);
    EXPECT_TRUE(child->UseRightToLeftAlignment());
    EXPECT_EQ(own->BiDiMode(), bdLeftToRight);
    // Setting own's mode explicitly cleared its ParentBiDiMode, so the parent's change does not
    // reach it.
    EXPECT_FALSE(own->ParentBiDiMode());
}

TEST_F(ControlsTest, FormFilesReachThePopupMenuSlotThroughTheMenusCast)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    auto* menu = New<TRecordingGraphic>(top.get());  // stands for a menu
    // Without the menus unit a form file cannot name a pop-up menu.
    EXPECT_THROW(SetObjectProp(top.get(), "PopupMenu", menu), EPropertyError);
    SetPopupMenuCast([](TComponent* c) { return reinterpret_cast<TPopupMenu*>(dynamic_cast<TRecordingGraphic*>(c)); });
    // Once a cast is set, the PopupMenu property accepts the component and keeps it.
    SetObjectProp(top.get(), "PopupMenu", menu);
    EXPECT_EQ(top->PopupMenuComponent(), menu);
    EXPECT_EQ(top->PopupMenu(), reinterpret_cast<TPopupMenu*>(menu));
    delete menu;
    // Deleting the component clears the slot to null.
    EXPECT_EQ(top->PopupMenu(), nullptr);
    // The cast is set back to null so it does not stay in effect after this test.
    SetPopupMenuCast(nullptr);
}

TEST_F(ControlsTest, DoubleClicksAndTheWheelReachTheirEvents)
{
    auto top = std::unique_ptr<TRecordingControl>(New<TRecordingControl>(nullptr));
    top->SetName("Top");
    top->SetBounds(100, 100, 200, 100);
    top->SetTabStop(true);
    std::vector<std::string> log;
    top->OnDblClick = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("dbl"); });
    top->OnMouseDown = TMouseEvent::FromFunction([&](TObject*, TMouseButton, TShiftState s, int, int) {
        log.push_back(s.Contains(ssDouble) ? "down2" : "down");
    });
    int wheel = 0;
    top->OnMouseWheel = TMouseWheelEvent::FromFunction([&](TObject*, TShiftState, int delta, POINT, bool& handled) {
        wheel += delta;
        handled = true;
    });
    top->HandleNeeded();
    ShowWindow(top->Handle(), SW_SHOW);
    Pump();
    EventLog().clear();
    POINT p = ScreenPoint(top.get(), 50, 50);
    Click(p.x, p.y);
    Click(p.x, p.y);
    Pump();
    // The second click at the same point gives OnDblClick, then a mouse-down with ssDouble. Only
    // the first click logs a click.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "dbl", "down2"}));
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"Top:click"}));
    // Without csDoubleClicks the second click is a click.
    log.clear();
    EventLog().clear();
    top->SetControlStyle(top->ControlStyle() - TControlStyle{csDoubleClicks});
    clock.Advance(1000);
    Click(p.x, p.y);
    Click(p.x, p.y);
    Pump();
    // Without csDoubleClicks both presses are plain mouse-downs and each one logs a click.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "down"}));
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"Top:click", "Top:click"}));
    top->SetFocus();
    // The wheel goes to the focused control. One notch back gives a delta of -WHEEL_DELTA, and the
    // handler marks it handled.
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA), 0);
    Pump();
    EXPECT_EQ(wheel, -WHEEL_DELTA);
}
