// TWinControl: the window behind a control, its children, alignment, focus,
// keys and the painting of windowless children.
//
// Contents: the window procedure | life | the window | children |
// alignment | geometry | focus | painting | keys | mouse routing | handlers
#include "platform/vcl/WinControl.h"

#include "platform/classes/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Screen.h"
#include "platform/win/User.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

// Used below to set the control under the mouse as it moves, and to clear it when that control's
// window goes or when the control leaves its parent.
void SetMouseControl(TControl* control);
// Called from WndProc when the window loses the mouse capture while the capture control is this
// control or one of its children.
void ForgetCaptureControl();

namespace {

// The controls of the windows the framework made, by handle.
std::unordered_map<HWND, TWinControl*>& WindowControls()
{
    // A single map for every window, built on first use. A handle is added when its first message
    // reaches ControlWindowProc, or when CreateWindowEx returns. ClearHandle removes it.
    static std::unordered_map<HWND, TWinControl*> controls;
    return controls;
}

// The control whose window is being made: its first messages arrive before
// CreateWindowEx returns the handle.
TWinControl* gCreatingControl = nullptr;
// When set, ControlWindowProc calls this hook instead of rethrowing an exception that escaped a
// message handler.
TWindowProcExceptionHook gExceptionHook = nullptr;
// WndProc offers each message to this hook first. If the hook returns true, the message goes no
// further.
TMenuMessageHook gMenuMessageHook = nullptr;

bool IsMouseMessage(UINT msg)
{
    // WM_MOUSEWHEEL falls inside the mouse range, but its position is in screen coordinates. It is
    // left out so that WndProc's hit testing only sees client coordinates.
    return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL;
}

LPARAM MakePointParam(int x, int y)
{
    // Packs x into the low word and y into the high word, each cut to 16 bits, as Win32 mouse
    // messages carry them. For example, x=5, y=3 gives 0x00030005, and x=-1 gives a low word of
    // 0xFFFF, which reads back as -1 when sign-extended.
    return static_cast<LPARAM>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                               static_cast<std::uint16_t>(x));
}

}  // namespace

TWinControl* FindControl(HWND hwnd)
{
    // Returns null for windows the framework did not make, and for windows whose handle
    // ClearHandle has already dropped.
    auto& map = WindowControls();
    auto it = map.find(hwnd);
    return it != map.end() ? it->second : nullptr;
}

void SetWindowProcExceptionHook(TWindowProcExceptionHook hook)
{
    gExceptionHook = hook;
}

void SetMenuMessageHook(TMenuMessageHook hook)
{
    gMenuMessageHook = hook;
}

TControl* FindDragTarget(POINT screenPos, bool allowDisabled)
{
    // WindowFromPoint gives the window under the point, which may be a window of another class
    // inside a control. The loop below climbs to the nearest window that has a control.
    HWND hwnd = WindowFromPoint(screenPos);
    TWinControl* control = nullptr;
    // A window of another kind inside a control: take the nearest control.
    while (hwnd != nullptr && (control = FindControl(hwnd)) == nullptr)
        hwnd = GetParent(hwnd);
    if (control == nullptr)
        return nullptr;
    // The position is turned into the found control's client coordinates so that its windowless
    // children can be hit-tested. A child there is preferred to the window itself.
    POINT client = control->ScreenToClient(screenPos);
    if (TControl* child = control->ControlAtPos(client, allowDisabled))
        return child;
    return control;
}

// ===== The window procedure ================================================

LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The first messages of a new window (WM_NCCREATE and the like) arrive inside CreateWindowEx,
    // before the handle has been stored. The map has no entry yet, so the control being made
    // claims this window.
    TWinControl* control = FindControl(hwnd);
    if (control == nullptr && gCreatingControl != nullptr) {
        control = gCreatingControl;
        // The pointer is cleared at once, so only the first window that sends a message during the
        // creation is bound to that control.
        gCreatingControl = nullptr;
        control->handle_ = hwnd;
        WindowControls()[hwnd] = control;
    }
    // Windows of a framework class that have no control here are left to the default procedure.
    if (control == nullptr)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Result starts at 0. That is what is returned when no handler sets it.
    TMessage message{msg, wParam, lParam, 0};
    // A copy: the handler may free the control (Release), and with it the
    // procedure being run.
    const TWndMethod proc = control->WindowProc();
    // A handler's exception must not leave the control registered under a destroyed window. On
    // WM_NCDESTROY the handle is dropped before the exception is passed on or given to the hook.
    try {
        proc(message);
    } catch (...) {
        if (msg == WM_NCDESTROY)
            control->ClearHandle();
        // Without a hook, the exception propagates out through the window procedure. With a hook,
        // the hook deals with it, and whatever Result holds is returned.
        if (gExceptionHook == nullptr)
            throw;
        gExceptionHook();
    }
    // WM_NCDESTROY is the last message a window gets. After it, the handle is dropped from the map
    // and from the control, so later calls see a windowless control.
    if (msg == WM_NCDESTROY)
        control->ClearHandle();
    return message.Result;
}

// ===== Life ================================================================

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl()
{
    // The children still listed go with their parent.
    while (!controls_.empty()) {
        // Children are deleted from the last to the first. Each one is taken out of the lists
        // first, and its parent_ is cleared before delete, so that nothing it does while being
        // destroyed finds it still listed here.
        TControl* child = controls_.back();
        controls_.pop_back();
        std::erase(tabList_, child);
        child->parent_ = nullptr;
        delete child;
    }
    // brush_ is the cached background brush that WMEraseBkgnd makes and keeps.
    if (brush_ != nullptr)
        DeleteObject(brush_);
}

void TWinControl::BeforeDestruction()
{
    // The window goes while the control is whole, so its last messages
    // (WM_DESTROY, WM_NCDESTROY) reach every override.
    if (handle_ != nullptr)
        DestroyHandle();
    TControl::BeforeDestruction();
}

void TWinControl::Publish(TPublisher<TWinControl>& p)
{
    p.Property("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
    p.Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Default(true);
    // -1 is also what TabOrder returns for a control that has no parent.
    p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    // The TabStop default is taken per instance, from tabStopByDefault_. A control whose class
    // starts with tab stops on therefore does not store true.
    p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).InstanceDefault([](TWinControl* c) {
        return c->tabStopByDefault_;
    });
    p.Property("OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter);
    p.Property("OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit);
    p.Property("OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown);
    p.Property("OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress);
    p.Property("OnKeyUp", &TWinControl::GetOnKeyUp, &TWinControl::SetOnKeyUp);
    p.Property("OnDockDrop", &TWinControl::GetOnDockDrop, &TWinControl::SetOnDockDrop);
    p.Property("OnDockOver", &TWinControl::GetOnDockOver, &TWinControl::SetOnDockOver);
    p.Property("OnGetSiteInfo", &TWinControl::GetOnGetSiteInfo, &TWinControl::SetOnGetSiteInfo);
    p.Property("OnUnDock", &TWinControl::GetOnUnDock, &TWinControl::SetOnUnDock);
}

// ===== The window ==========================================================

HWND TWinControl::Handle()
{
    // The window is made lazily, on the first call that needs the handle.
    if (handle_ == nullptr) {
        // The parent's window is made first. CreateHandle then makes the windows of all its
        // children, this control included, so handle_ is checked again afterwards.
        if (parent_ != nullptr)
            parent_->HandleNeeded();  // makes this window too
        // With no parent, or with a parent whose window already existed, this control makes its
        // own window.
        if (handle_ == nullptr)
            CreateHandle();
    }
    return handle_;
}

void TWinControl::CreateParams(TCreateParams& params)
{
    // The base values for every control. Subclasses override CreateParams, call it, and then
    // change styles, class or parent.
    params.Caption = Text();
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_.Contains(csAcceptsControls))
        params.Style |= WS_CLIPCHILDREN;
    if (Visible())
        params.Style |= WS_VISIBLE;
    if (!Enabled())
        params.Style |= WS_DISABLED;
    // With neither a parent control nor a host window, there is nothing to be a child of, so the
    // window becomes a top-level popup.
    if (parent_ == nullptr && parentWindow_ == nullptr)
        params.Style = (params.Style & ~WS_CHILD) | WS_POPUP;
    params.X = left_;
    params.Y = top_;
    params.Width = width_;
    params.Height = height_;
    params.WndParent = parent_ != nullptr ? parent_->handle_ : parentWindow_;
    params.WindowClass.style = CS_DBLCLKS;
    // The procedure given here is the one the control falls back on (defWndProc_ in CreateWnd). At
    // registration it is replaced by ControlWindowProc.
    params.WindowClass.lpfnWndProc = DefWindowProcA;
    params.WindowClass.hInstance = HInstance;
    params.WindowClass.hCursor = LoadCursorA(0, IDC_ARROW);
    params.WindowClass.hbrBackground = nullptr;
    // One window class per control class name. Each class registers its own the first time one of
    // its windows is made.
    params.WinClassName = ClassName();
}

void TWinControl::CreateSubClass(TCreateParams& params, const char* className)
{
    WNDCLASSA wc{};
    // The class is looked up in this module first, then among the system classes (such as the
    // standard controls). Its procedure becomes the fallback procedure. The name gets "." plus the
    // class name appended, so that registration makes a distinct class routed through
    // ControlWindowProc.
    if (GetClassInfoA(HInstance, className, &wc) || GetClassInfoA(0, className, &wc)) {
        params.WindowClass = wc;
        params.WinClassName = AnsiString(className) + "." + ClassName();
    }
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    // The procedure from the parameters is kept as defWndProc_. DefaultHandler passes unhandled
    // messages to it, which is how a subclassed system control keeps its behaviour.
    defWndProc_ = params.WindowClass.lpfnWndProc != nullptr ? params.WindowClass.lpfnWndProc : DefWindowProcA;
    WNDCLASSA existing{};
    // A class name is registered only once per module. A later change to WindowClass for a name
    // that is already registered therefore has no effect.
    if (!GetClassInfoA(HInstance, params.WinClassName.c_str(), &existing)) {
        WNDCLASSA wc = params.WindowClass;
        wc.lpfnWndProc = ControlWindowProc;
        wc.lpszClassName = params.WinClassName.c_str();
        wc.hInstance = HInstance;
        if (RegisterClassA(&wc) == 0)
            throw EOutOfResources(Format("Error creating window class %s", params.WinClassName));
    }
    // On failure, handle_ is still null after this call, and the check below turns that into an
    // exception.
    CreateWindowHandle(params);
    if (handle_ == nullptr)
        throw EOutOfResources(Format("Error creating window of %s", AnsiString(ClassName())));
}

void TWinControl::CreateWindowHandle(const TCreateParams& params)
{
    // Set so that ControlWindowProc can bind this control to the window on its first message,
    // before CreateWindowExA returns the handle.
    gCreatingControl = this;
    HWND hwnd =
        CreateWindowExA(params.ExStyle, params.WinClassName.c_str(), params.Caption.c_str(), params.Style, params.X,
                        params.Y, params.Width, params.Height, params.WndParent, nullptr, HInstance, params.Param);
    gCreatingControl = nullptr;
    // Normally ControlWindowProc has already stored the handle. This branch covers a window that
    // got no message through it during creation. On failure hwnd is null and handle_ stays null.
    if (hwnd != nullptr && handle_ == nullptr) {
        handle_ = hwnd;
        WindowControls()[hwnd] = this;
    }
}

void TWinControl::CreateHandle()
{
    // Calling CreateHandle again once the window exists does nothing.
    if (handle_ != nullptr)
        return;
    // csCreating marks the time CreateWnd runs. It is removed on both the normal and the throwing
    // path.
    controlState_ << csCreating;
    try {
        CreateWnd();
    } catch (...) {
        controlState_ >> csCreating;
        throw;
    }
    controlState_ >> csCreating;
    // The window may have another size than asked (frames, minimum sizes).
    UpdateBoundsFromWindow();
    // Children come after this window, because each child window needs this window's handle as its
    // parent.
    for (TControl* child : controls_) {
        if (auto* w = dynamic_cast<TWinControl*>(child); w != nullptr && w->handle_ == nullptr)
            w->CreateHandle();
    }
    // Windows made later sit on top: restack them as the list says.
    for (TControl* child : controls_) {
        // Each window is put on top in list order, so the last control in controls_ ends up
        // topmost. ControlAtPos also treats the end of the list as topmost.
        if (auto* w = dynamic_cast<TWinControl*>(child); w != nullptr && w->handle_ != nullptr)
            SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void TWinControl::DestroyWnd()
{
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY. ControlWindowProc clears the handle on the
    // latter.
    if (handle_ != nullptr)
        DestroyWindow(handle_);
}

void TWinControl::DestroyHandle()
{
    if (handle_ == nullptr)
        return;
    // csDestroyingHandle is set while the window is being destroyed, and removed on both the
    // normal and the throwing path.
    controlState_ << csDestroyingHandle;
    try {
        DestroyWnd();
    } catch (...) {
        controlState_ >> csDestroyingHandle;
        throw;
    }
    controlState_ >> csDestroyingHandle;
    // A window destroyed without its WM_NCDESTROY reaching us still lets go.
    if (handle_ != nullptr)
        ClearHandle();
}

void TWinControl::ClearHandle()
{
    // Erasing the entry means a late message for the old handle goes to DefWindowProcA in
    // ControlWindowProc.
    if (handle_ != nullptr)
        WindowControls().erase(handle_);
    handle_ = nullptr;
    // A control without a window must not remain the hover control.
    if (MouseControl() == this)
        SetMouseControl(nullptr);
}

void TWinControl::RecreateWnd()
{
    // The recreation goes through Perform as CM_RECREATEWND, so it passes this control's
    // WindowProc chain before it reaches CMRecreateWnd. A control without a window is left alone.
    if (handle_ != nullptr)
        Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&)
{
    if (handle_ == nullptr)
        return;
    TWinControl* top = TopLevel();
    // The focus is noted before DestroyHandle, because destroying the window takes the keyboard
    // focus away. It is given back only to the same control, and only if it has a window again.
    const bool hadFocus =
        top->focusedControl_ != nullptr && ContainsControl(top->focusedControl_) && top->focusedControl_->Focused();
    TWinControl* focused = top->focusedControl_;
    DestroyHandle();
    CreateHandle();
    if (hadFocus && focused != nullptr && focused->HandleAllocated())
        ::SetFocus(focused->handle_);
}

void TWinControl::SetParentWindow(HWND parent)
{
    // Only a control without a parent control can be hosted in a foreign window. Setting the same
    // host again does nothing.
    if (parent_ != nullptr || parent == parentWindow_)
        return;
    parentWindow_ = parent;
    if (handle_ != nullptr) {
        DestroyHandle();
        // Setting a null host leaves the control without a window until the next Handle call makes
        // a popup.
        if (parent != nullptr)
            CreateHandle();
    }
}

// ===== Children ============================================================

TControl* TWinControl::Controls(int index) const
{
    // Indices run from 0 to ControlCount()-1. Anything else throws EListError.
    if (index < 0 || index >= ControlCount())
        throw EListError(Format("List index out of bounds (%d)", index));
    return controls_[static_cast<std::size_t>(index)];
}

void TWinControl::InsertControl(TControl* control)
{
    // Inserting into the same parent again is a no-op. A control under another parent is first
    // removed from there, with all the effects of RemoveControl.
    if (control->parent_ == this)
        return;
    if (control->parent_ != nullptr)
        control->parent_->RemoveControl(control);
    // A new child goes to the end of controls_, and of tabList_ if it has a window. It is
    // therefore topmost and last in tab order.
    controls_.push_back(control);
    control->parent_ = this;
    auto* w = dynamic_cast<TWinControl*>(control);
    if (w != nullptr)
        tabList_.push_back(w);
    // The child picks up this parent's font and colour, and its hint and bidi mode when it follows
    // the parent's.
    control->ParentFontChanged();
    control->ParentColorChanged();
    if (control->ParentShowHint())
        control->Perform(CM_PARENTSHOWHINTCHANGED);
    if (control->ParentBiDiMode())
        control->Perform(CM_PARENTBIDIMODECHANGED);
    control->UpdateAnchorRules();
    // The child's window is moved under this window, or made, only when this control has a window
    // and neither side is loading. Otherwise a window the child already has is destroyed. It is
    // made again later, through Loaded, CMVisibleChanged or Handle.
    if (w != nullptr && handle_ != nullptr && !HasState(csLoading) && !w->HasState(csLoading)) {
        if (w->handle_ != nullptr)
            ::SetParent(w->handle_, handle_);
        else
            w->CreateHandle();
    } else if (w != nullptr && w->handle_ != nullptr) {
        w->DestroyHandle();
    }
    control->Invalidate();
    // WParam 1 marks an insertion. RemoveControl sends 0.
    Perform(CM_CONTROLLISTCHANGE, 1, reinterpret_cast<LPARAM>(control));
    if (control->Align() != alNone)
        AlignChildren(control);
}

void TWinControl::RemoveControl(TControl* control)
{
    if (control->parent_ != this)
        return;
    // Sent while the child is still in the list, so handlers can still see it.
    Perform(CM_CONTROLLISTCHANGE, 0, reinterpret_cast<LPARAM>(control));
    // Invalidated while still a child, so the area it covered gets repainted.
    control->Invalidate();
    // Focus and hover records may not point into the leaving control.
    ForgetFocusIn(control);
    if (MouseControl() == control)
        SetMouseControl(nullptr);
    if (auto* w = dynamic_cast<TWinControl*>(control); w != nullptr && w->handle_ != nullptr)
        w->DestroyHandle();
    std::erase(controls_, control);
    std::erase(tabList_, control);
    control->parent_ = nullptr;
    // An aligned child's strip is handed back to the others. This is skipped while this control is
    // being destroyed.
    if (control->Align() != alNone && !HasState(csDestroying))
        Realign();
}

// The focus records of the top-level control may not point into a subtree
// that leaves it.
void TWinControl::ForgetFocusIn(const TControl* control)
{
    // Walks up from the recorded focused control. If the walk reaches the removed control, the
    // focus was on it or inside it, and the record is cleared.
    TWinControl* top = TopLevel();
    if (top->focusedControl_ == nullptr)
        return;
    const TControl* c = top->focusedControl_;
    while (c != nullptr && c != control)
        c = c->parent_;
    if (c != nullptr)
        top->focusedControl_ = nullptr;
    if (TCustomForm* form = top->AsForm())
        form->ControlRemoved(control);
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    // A control counts as containing itself.
    for (const TControl* c = control; c != nullptr; c = c->parent_)
        if (c == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(POINT pos, bool allowDisabled, bool allowWinControls)
{
    // The list is searched from its end, so the topmost child wins where children overlap.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!allowWinControls && dynamic_cast<TWinControl*>(c) != nullptr)
            continue;
        if (!c->Visible() || (!allowDisabled && !c->Enabled()))
            continue;
        const RECT r = c->BoundsRect();
        if (pos.x < r.left || pos.x >= r.right || pos.y < r.top || pos.y >= r.bottom)
            continue;
        // CM_HITTEST receives the point relative to the child, so a child can refuse points inside
        // its bounds that are outside its shape. For example, a child at (10,20) tested at (15,25)
        // receives (5,5).
        if (c->Perform(CM_HITTEST, 0, MakePointParam(pos.x - r.left, pos.y - r.top)) != 0)
            return c;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage& message)
{
    // A copy: a handler may change the list.
    const std::vector<TControl*> children = controls_;
    // The loop runs over a copy. Children removed by an earlier handler are skipped, and children
    // added during the loop are not visited.
    for (TControl* child : children) {
        if (std::find(controls_.begin(), controls_.end(), child) == controls_.end())
            continue;
        child->WindowProc()(message);
        // The first child that sets a nonzero Result ends the broadcast. This is how one child
        // claims a dialog key or character.
        if (message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT msg)
{
    TMessage message{msg, 0, 0, 0};
    Broadcast(message);
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Only children owned by the given root are reported.
    for (TControl* child : controls_)
        if (child->Owner() == root)
            proc(child);
}

// ===== Alignment ===========================================================

TWinControl* TWinControl::TopLevel()
{
    TWinControl* c = this;
    while (c->parent_ != nullptr)
        c = c->parent_;
    return c;
}

void TWinControl::EnableAlign()
{
    // DisableAlign calls nest. Only the call that brings the count back to 0 realigns, and only if
    // an alignment was asked for meanwhile. For example, after two disables and one realign
    // request, the first enable does nothing and the second realigns.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignPending_)
        Realign();
}

void TWinControl::Realign()
{
    AlignChildren(nullptr);
}

void TWinControl::AlignChildren(TControl* control)
{
    // A minimised window keeps its controls where they are: its iconic size
    // is never shown, and its restore gives back the size they are laid out
    // at (laid out at the iconic size and again at the restore, the chat
    // view's page took seconds each way). The alignment is made once the
    // window has a size of its own again.
    if (alignDisabled_ > 0 || HasState(csLoading) || HasState(csDestroying) ||
        (handle_ != nullptr && IsIconic(handle_))) {
        alignPending_ = true;
        return;
    }
    // Children's SetBounds can come back here through BoundsChanged. Such nested calls are
    // dropped, without marking a pending alignment.
    if (aligning_)
        return;
    alignPending_ = false;
    RECT rect = ClientRect();
    // Subclasses override AdjustClientRect to take margins off the rectangle the strips are cut
    // from.
    AdjustClientRect(rect);
    aligning_ = true;
    // An exception from a child's layout must not leave aligning_ set, or every later alignment
    // would be skipped.
    try {
        AlignControls(control, rect);
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

void TWinControl::AdjustClientRect(RECT& rect)
{
    rect = ClientRect();
}

void TWinControl::AlignControls(TControl* control, RECT& rect)
{
    // Each alignment in turn takes its strip off the remaining rectangle;
    // among controls of one alignment the one nearest its edge goes first
    // (ties: the control being moved, then list order). Where only a part of
    // this control shows, the top and bottom bars are laid within that part
    // (and stay above the rest), while still taking their strips off the
    // whole.
    RECT bars = shownPart_ ? shownPart_->shown : rect;
    // The order is fixed: top strips take the full width first, bottom strips next, then left,
    // right, and the client area that remains.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        // The shown part's reserves come off once, just before the side strips. Top and bottom
        // bars therefore span the whole width, while left, right and client controls stop short of
        // the reserved right and bottom margins.
        if (align == alLeft && shownPart_) {
            rect.right -= shownPart_->reserveRight;
            rect.bottom -= shownPart_->reserveBottom;
        }
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == align && (c->Visible() || HasState(csDesigning)))
                list.push_back(c);
        // Sort keys put the control nearest its edge first. For alBottom and alRight the far edge
        // is negated: bottoms at 300 and 280 give keys -300 and -280, so the one reaching 300 goes
        // first and lands at the very bottom.
        auto key = [align](TControl* c) {
            switch (align) {
            case alTop: return c->Top();
            case alBottom: return -(c->Top() + c->Height());
            case alLeft: return c->Left();
            case alRight: return -(c->Left() + c->Width());
            default: return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
            const int ka = key(a);
            const int kb = key(b);
            if (ka != kb)
                return ka < kb;
            // On equal keys, the control being moved goes first. stable_sort keeps list order
            // otherwise.
            return a == control && b != control;
        });
        // Worked case: a client rectangle {0,0,400,300} with top bars of height 30 and then 20
        // places them at (0,0,400,30) and (0,30,400,20), leaving rect.top at 50 for the rest.
        for (TControl* c : list) {
            const int w = rect.right - rect.left;
            const int h = rect.bottom - rect.top;
            switch (align) {
            case alTop:
                c->SetBounds(bars.left, bars.top, bars.right - bars.left, c->Height());
                bars.top += c->Height();
                rect.top += c->Height();
                break;
            case alBottom:
                c->SetBounds(bars.left, bars.bottom - c->Height(), bars.right - bars.left, c->Height());
                bars.bottom -= c->Height();
                rect.bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(rect.left, rect.top, c->Width(), h);
                rect.left += c->Width();
                break;
            case alRight:
                c->SetBounds(rect.right - c->Width(), rect.top, c->Width(), h);
                rect.right -= c->Width();
                break;
            // Every alClient control gets the same remaining rectangle, so several of them
            // overlap.
            case alClient: c->SetBounds(rect.left, rect.top, w, h); break;
            default: break;
            }
        }
    }
    // The anchors keep distances to the client edges, as they were taken
    // (UpdateAnchorRules), not to the rectangle the insets leave.
    DoAnchors(AnchorArea());
    if (!shownPart_)
        return;
    // With a shown part, the top and bottom bars are raised above the other child windows.
    RaiseEdgeBars();
    int top = 0;
    int bottom = 0;
    EdgeBars(top, bottom);
    // If the bar heights differ from those recorded in the shown part, the parent lays out again,
    // presumably to fit the new bar heights.
    if (parent_ != nullptr && (top != shownPart_->barsTop || bottom != shownPart_->barsBottom))
        parent_->Realign();
}

void TWinControl::RaiseEdgeBars()
{
    // Without a window there is no window stacking to change.
    if (!HandleAllocated())
        return;
    std::vector<HWND> bars;
    for (TControl* c : controls_) {
        auto* bar = dynamic_cast<TWinControl*>(c);
        if (bar != nullptr && bar->HandleAllocated() && (c->Align() == alTop || c->Align() == alBottom))
            bars.push_back(bar->Handle());
    }
    // The bars below another window go above them all, in their order.
    std::vector<HWND> under;
    bool otherAbove = false;
    // GW_CHILD gives the topmost child, and GW_HWNDNEXT walks downward. A bar met after any
    // non-bar window is below it.
    for (HWND h = GetWindow(Handle(), GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        if (std::find(bars.begin(), bars.end(), h) == bars.end())
            otherAbove = true;
        else if (otherAbove)
            under.push_back(h);
    }
    // Placed on top in reverse, so the first bar collected ends topmost. For the stacking A
    // (other), B bar, C bar, the result is B, C, A.
    for (auto it = under.rbegin(); it != under.rend(); ++it)
        SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetShownPart(const TShownPart* part)
{
    // The part is copied, so the caller's object need not outlive the call. Null turns the
    // shown-part layout off.
    if (part != nullptr)
        shownPart_ = *part;
    else
        shownPart_.reset();
}

void TWinControl::EdgeBars(int& top, int& bottom) const
{
    top = 0;
    bottom = 0;
    // Only visible bars are counted. AlignControls also lays out invisible bars in design mode.
    for (const TControl* c : controls_) {
        if (!c->Visible())
            continue;
        if (c->Align() == alTop)
            top += c->Height();
        else if (c->Align() == alBottom)
            bottom += c->Height();
    }
}

RECT TWinControl::AnchorArea()
{
    RECT area = ClientRect();
    if (shownPart_) {
        // Clamped so that reserves larger than the client area give an empty area rather than a
        // negative one.
        area.right = std::max(area.left, area.right - shownPart_->reserveRight);
        area.bottom = std::max(area.top, area.bottom - shownPart_->reserveBottom);
    }
    return area;
}

void TWinControl::DoAnchors(const RECT& clientRect)
{
    // While any ancestor holds the anchors, nothing moves. ReleaseAnchors takes the rules again
    // from wherever the controls then stand.
    if (AnchorsHeld())
        return;  // the rules are taken anew at the release
    const int pw = clientRect.right - clientRect.left;
    const int ph = clientRect.bottom - clientRect.top;
    for (TControl* c : controls_) {
        if (c->Align() != alNone)
            continue;
        // A control without rules takes them now, from where it stands, and is not moved in this
        // pass.
        if (!c->anchorRulesValid_) {
            c->UpdateAnchorRules();
            continue;
        }
        const TAnchors a = c->Anchors();
        // Left and top anchoring is the default, and its position never depends on the parent's
        // size.
        if (a == TAnchors{akLeft, akTop})
            continue;
        int left = c->Left();
        int top = c->Top();
        int width = c->Width();
        int height = c->Height();
        // anchorRight_ is the distance kept from the right edge. For pw=500, left=10 and
        // anchorRight_=20, a control anchored on both sides gets width 470. With only the right
        // anchor and width 100, it gets left=380.
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft))
                width = pw - left - c->anchorRight_;
            else
                left = pw - c->anchorRight_ - width;
        } else if (!a.Contains(akLeft) && c->anchorParentWidth_ > 0) {
            // Neither side: the centre keeps its share of the width.
            const int centre = (pw - c->anchorParentWidth_) / 2;
            // The control moves by the smaller half of the growth since the rules were taken. For
            // anchorParentWidth_=400, pw=500, anchorRight_=50 and width=100, centre is 50 and left
            // is 500-50-100-50=300, against 250 before. A growth of 101 also moves it by 50.
            left = pw - c->anchorRight_ - width - ((pw - c->anchorParentWidth_) - centre);
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop))
                height = ph - top - c->anchorBottom_;
            else
                top = ph - c->anchorBottom_ - height;
        } else if (!a.Contains(akTop) && c->anchorParentHeight_ > 0) {
            const int centre = (ph - c->anchorParentHeight_) / 2;
            top = ph - c->anchorBottom_ - height - ((ph - c->anchorParentHeight_) - centre);
        }
        // Widths and heights that the anchors would make negative are clamped to 0.
        c->SetBounds(left, top, std::max(width, 0), std::max(height, 0));
    }
}

void TWinControl::ReleaseAnchors()
{
    // The subtree's rules are retaken only when this control's last hold is released and no
    // ancestor still holds. Positions changed during the hold then become the new baseline.
    if (anchorHolds_ > 0 && --anchorHolds_ == 0 && !AnchorsHeld())
        TakeAnchors();
}

bool TWinControl::AnchorsHeld() const
{
    for (const TWinControl* c = this; c != nullptr; c = c->parent_)
        if (c->anchorHolds_ > 0)
            return true;
    return false;
}

void TWinControl::TakeAnchors()
{
    for (TControl* c : controls_) {
        c->UpdateAnchorRules();
        if (auto* w = dynamic_cast<TWinControl*>(c))
            w->TakeAnchors();
    }
}

void TWinControl::ScrollBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // The children move as a whole; their anchors keep the old distances.
    DisableAlign();
    // aligning_ is set so that the children's moves do not trigger a realignment of this control.
    // The caller's value is restored afterwards.
    const bool wasAligning = aligning_;
    aligning_ = true;
    for (TControl* c : controls_)
        c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
    aligning_ = wasAligning;
    // The moves may have marked an alignment as pending. It is cancelled so that EnableAlign does
    // not lay the children back where they were.
    alignPending_ = false;
    EnableAlign();
    Invalidate();
}

void TWinControl::ShowControl(TControl* control)
{
    // The request climbs to the parent, passing this control in place of the child so that each
    // level shows its own child. A null request stays null.
    if (parent_ != nullptr)
        parent_->ShowControl(control != nullptr ? this : nullptr);
}

void TWinControl::SetBorderWidth(int value)
{
    // Negative widths are treated as 0. An unchanged width sends nothing.
    value = std::max(value, 0);
    if (value == borderWidth_)
        return;
    borderWidth_ = value;
    Perform(CM_BORDERCHANGED);
}

void TWinControl::CMBorderChanged(TMessage&)
{
    // SWP_FRAMECHANGED makes the window send WM_NCCALCSIZE again, where WMNCCalcSize takes the new
    // border off the client area.
    if (handle_ != nullptr)
        SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Realign();
    Invalidate();
}

// ===== Geometry ============================================================

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    if (handle_ == nullptr) {
        // Without a window, the base class just stores the bounds.
        TControl::SetBounds(left, top, width, height);
        return;
    }
    // Size rules are applied before the comparison, so a request that the rules reduce to the
    // current bounds makes no call.
    ApplySizeRules(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // The window tells us the result through WM_WINDOWPOSCHANGED.
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinControl::UpdateBoundsFromWindow()
{
    if (handle_ == nullptr)
        return;
    RECT r{};
    // GetWindowRect gives screen coordinates. A child's rectangle is mapped into its parent
    // window's client coordinates, while a top-level window keeps screen coordinates.
    GetWindowRect(handle_, &r);
    if (parent_ != nullptr || parentWindow_ != nullptr) {
        HWND parentHwnd = GetParent(handle_);
        POINT pts[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(nullptr, parentHwnd, pts, 2);
        r = {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    }
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (r.left == left_ && r.top == top_ && w == width_ && h == height_)
        return;
    // Only a change of size realigns the children (BoundsChanged). A pure move does not.
    const bool sizeChanged = w != width_ || h != height_;
    left_ = r.left;
    top_ = r.top;
    width_ = w;
    height_ = h;
    BoundsChanged(sizeChanged);
}

void TWinControl::BoundsChanged(bool sizeChanged)
{
    // Children depend on this control's size only, so a move alone leaves them where they are.
    if (sizeChanged)
        Realign();
    TControl::BoundsChanged(sizeChanged);
}

RECT TWinControl::ClientRect()
{
    if (handle_ != nullptr) {
        RECT r{};
        GetClientRect(handle_, &r);
        return r;
    }
    // Without a window: what the frame of the window to be made leaves.
    TCreateParams params;
    // AdjustWindowRectEx on an empty rectangle gives the frame's total thickness. For example,
    // width 200 with 4-pixel frames on each side and BorderWidth 2 gives 200-8-4=188 client
    // pixels. The result is clamped at 0.
    CreateParams(params);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, params.Style, HasMenuBar() ? TRUE : FALSE, params.ExStyle);
    const int w = width_ - (frame.right - frame.left) - 2 * borderWidth_;
    const int h = height_ - (frame.bottom - frame.top) - 2 * borderWidth_;
    return {0, 0, std::max(w, 0), std::max(h, 0)};
}

POINT TWinControl::ClientOrigin()
{
    // With a window, the real client origin on screen is used, which includes the frame.
    if (handle_ != nullptr) {
        POINT p{0, 0};
        ::ClientToScreen(handle_, &p);
        return p;
    }
    return TControl::ClientOrigin();
}

void TWinControl::SetVisible(bool value)
{
    TControl::SetVisible(value);
}

void TWinControl::SetEnabled(bool value)
{
    TControl::SetEnabled(value);
}

void TWinControl::SetParent(TWinControl* parent)
{
    TControl::SetParent(parent);
}

// ===== Focus ===============================================================

void TWinControl::SetTabStop(bool value)
{
    // An unchanged value sends no CM_TABSTOPCHANGED.
    if (value == tabStop_)
        return;
    tabStop_ = value;
    Perform(CM_TABSTOPCHANGED);
}

TTabOrder TWinControl::TabOrder() const
{
    if (parent_ == nullptr)
        return -1;
    // The tab order is the index in the parent's tabList_. It is -1 when the control is not there.
    const auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(TTabOrder value)
{
    // A number read from a form file is kept until every sibling is read:
    // taken at once, a number beyond the siblings read so far would be cut
    // to the end, and the order would depend on where the controls stand in
    // the file.
    if (HasState(csReading)) {
        // Loaded and the parent's FixupTabList use readTabOrder_ later.
        readTabOrder_ = value;
        return;
    }
    if (parent_ == nullptr)
        return;
    auto& list = parent_->tabList_;
    const int count = static_cast<int>(list.size());
    // Out-of-range values go to the end. count includes this control, so with 3 siblings in all, a
    // value of 7 becomes 2.
    if (value < 0 || value >= count)
        value = count - 1;
    std::erase(list, this);
    list.insert(list.begin() + value, this);
}

bool TWinControl::CanFocus() const
{
    // Every control up the parent chain must be visible and enabled. Whether a window exists is
    // not checked here.
    for (const TControl* c = this; c != nullptr; c = c->parent_)
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    return handle_ != nullptr && GetFocus() == handle_;
}

void TWinControl::SetFocus()
{
    // Focusing a control that cannot take the focus throws EInvalidOperation instead of doing
    // nothing.
    if (!CanFocus())
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    TWinControl* top = TopLevel();
    if (top->handle_ == nullptr || !IsWindowVisible(top->handle_)) {
        // The window tree is not on screen yet: remember the control, it
        // gets the focus when its window is activated.
        top->SetFocusedControl(this);
        return;
    }
    // Handle() in the next line makes the control's window if it has none yet. Its window tree is
    // already on screen at this point.
    top->PrepareFocus(this);
    ::SetFocus(Handle());
}

void TWinControl::FixupTabList()
{
    // The numbered children in the order of their numbers, each at its
    // number where the others (made by a constructor, or read without a
    // number) can fill the places before it; those keep their order.
    std::vector<TWinControl*> numbered;
    std::vector<TWinControl*> others;
    // Children with a number read from a form file are separated from those without one.
    for (TWinControl* c : tabList_)
        (c->readTabOrder_ >= 0 ? numbered : others).push_back(c);
    if (numbered.empty())
        return;
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->readTabOrder_ < b->readTabOrder_; });
    std::vector<TWinControl*> list;
    list.reserve(tabList_.size());
    auto other = others.begin();
    for (TWinControl* c : numbered) {
        // Worked case: numbered A(2) and B(0), others X and Y. B goes at 0. A needs two places
        // before it, so X fills place 1, then A. Y follows. The result is B, X, A, Y.
        while (static_cast<int>(list.size()) < c->readTabOrder_ && other != others.end())
            list.push_back(*other++);
        list.push_back(c);
        // The number is used up, so a later Loaded of the child does not place it again.
        c->readTabOrder_ = -1;
    }
    list.insert(list.end(), other, others.end());
    tabList_ = std::move(list);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list)
{
    // Depth first: each control is followed by its own descendants, before its next sibling.
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = static_cast<int>(list.size());
    auto it = std::find(list.begin(), list.end(), current);
    // When current is not in the list, the start is set so that the first step lands on the first
    // entry going forward (count-1 wraps to 0), or on the last entry going backward.
    int start = it == list.end() ? (goForward ? count - 1 : 0) : static_cast<int>(it - list.begin());
    int i = start;
    for (int n = 0; n < count; ++n) {
        // The index wraps. For example, with count 4 going forward, index 3 steps to 0. The loop
        // visits each entry at most once.
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* c = list[static_cast<std::size_t>(i)];
        // Arriving back at current ends the search without a result, so current is never returned.
        if (c == current)
            break;
        if ((!checkTabStop || c->TabStop()) && (!checkParent || c->parent_ == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    // A tab-stop search looks through the whole subtree. A search that ignores tab stops keeps to
    // direct children.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

void TWinControl::SetFocusedControl(TWinControl* control)
{
    // Setting the same control again fires no enter or exit.
    if (control == focusedControl_)
        return;
    TWinControl* old = focusedControl_;
    focusedControl_ = control;
    // Leave from the old control up to the common ancestor, enter from below
    // it down to the new one.
    std::vector<TWinControl*> newChain;
    // The new chain runs from the new control up to, but not including, this control.
    for (TWinControl* c = control; c != nullptr && c != this; c = c->parent_)
        newChain.push_back(c);
    auto inNewChain = [&](TWinControl* c) { return std::find(newChain.begin(), newChain.end(), c) != newChain.end(); };
    // Worked case: with old X and new Y both under P, newChain is [Y, P]. X receives CM_EXIT, and
    // the walk stops at P because P is shared.
    for (TWinControl* c = old; c != nullptr && c != this && !inNewChain(c); c = c->parent_) {
        c->Perform(CM_EXIT);
        if (focusedControl_ != control)
            return;  // a handler moved the focus on
    }
    std::vector<TWinControl*> oldChain;
    for (TWinControl* c = old; c != nullptr && c != this; c = c->parent_)
        oldChain.push_back(c);
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        // Ancestors common to both chains were never left, so they get no CM_ENTER. The entries
        // run from the outermost down to the new control.
        if (std::find(oldChain.begin(), oldChain.end(), *it) != oldChain.end())
            continue;
        (*it)->Perform(CM_ENTER);
        if (focusedControl_ != control)
            return;
    }
    // CM_FOCUSCHANGED goes through this control's own WindowProc, carrying the new control in
    // LParam. CMFocusChanged then broadcasts it to the children.
    TMessage message{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control), 0};
    WindowProc()(message);
}

void TWinControl::DoEnter()
{
    if (OnEnter.Assigned())
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit.Assigned())
        OnExit(this);
}

void TWinControl::CMEnter(TMessage&)
{
    DoEnter();
}

void TWinControl::CMExit(TMessage&)
{
    DoExit();
}

void TWinControl::CMFocusChanged(TMessage& message)
{
    Broadcast(message);
    // Result is set back to 0, whatever the children answered.
    message.Result = 0;
}

void TWinControl::WMSetFocus(TMessage& message)
{
    // Every way the window gets the keyboard focus, clicks included, updates the top level's
    // record, so CM_ENTER and CM_EXIT follow the real focus.
    TopLevel()->SetFocusedControl(this);
    Inherited<TWinControl>(message);
}

void TWinControl::WMKillFocus(TMessage& message)
{
    Inherited<TWinControl>(message);
}

// ===== Painting ============================================================

void TWinControl::Invalidate()
{
    // A csOpaque control paints all its pixels itself, so the background is not erased.
    if (handle_ != nullptr)
        InvalidateRect(handle_, nullptr, controlStyle_.Contains(csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update()
{
    if (handle_ != nullptr)
        UpdateWindow(handle_);
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc, TControl* first)
{
    // Painting can start at a given child, so that it and the children after it paint over the
    // earlier ones. If that child is not in the list, nothing is painted.
    auto it = controls_.begin();
    if (first != nullptr)
        it = std::find(controls_.begin(), controls_.end(), first);
    RECT clip{};
    // Children wholly outside the clip box are skipped. This happens only when the box could be
    // read and is not empty of region.
    const int clipKind = GetClipBox(dc, &clip);
    for (; it != controls_.end(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) != nullptr)
            continue;
        if (!c->Visible() && !HasState(csDesigning))
            continue;
        const RECT r = c->BoundsRect();
        if (clipKind != NULLREGION && clipKind != RGN_ERROR &&
            (r.right <= clip.left || r.left >= clip.right || r.bottom <= clip.top || r.top >= clip.bottom))
            continue;
        // Each child paints with the origin at its own top-left corner, clipped to its bounds. The
        // DC state is restored before the next child.
        const int saved = SaveDC(dc);
        OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
        IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
        // WM_PAINT carries the DC in WParam. A windowless child draws into the parent's DC.
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        RestoreDC(dc, saved);
    }
}

void TWinControl::PaintHandler(HDC dc)
{
    PaintWindow(dc);
    PaintControls(dc, nullptr);
}

void TWinControl::WMPaint(TMessage& message)
{
    bool hasGraphicChildren = false;
    for (TControl* c : controls_)
        if (dynamic_cast<TWinControl*>(c) == nullptr)
            hasGraphicChildren = true;
    // A window with no windowless children and no custom-paint request leaves painting to the
    // default procedure.
    if (!hasGraphicChildren && !controlState_.Contains(csCustomPaint)) {
        Inherited<TWinControl>(message);
        return;
    }
    // A DC given in WParam, as from WMPrintClient, is painted directly, without BeginPaint.
    if (message.WParam != 0) {
        PaintHandler(reinterpret_cast<HDC>(message.WParam));
        return;
    }
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(handle_, &ps);
    try {
        PaintHandler(dc);
    } catch (...) {
        EndPaint(handle_, &ps);
        throw;
    }
    EndPaint(handle_, &ps);
}

void TWinControl::WMEraseBkgnd(TMessage& message)
{
    // Result 1 tells the system the background is done. With clNone, or without a DC, nothing is
    // drawn.
    message.Result = 1;
    if (Color() == clNone || message.WParam == 0)
        return;
    // The brush is cached and made again only when the colour changes. The destructor deletes it.
    if (brush_ == nullptr || brushColor_ != Color()) {
        if (brush_ != nullptr)
            DeleteObject(brush_);
        brush_ = CreateSolidBrush(ColorToRGB(Color()));
        brushColor_ = Color();
    }
    const RECT r = ClientRect();
    FillRect(reinterpret_cast<HDC>(message.WParam), &r, brush_);
}

void TWinControl::WMPrintClient(TMessage& message)
{
    HDC dc = reinterpret_cast<HDC>(message.WParam);
    if (dc == nullptr)
        return;
    // Erases and then paints into the given DC. The csCustomPaint scope makes WMPaint use
    // PaintHandler even without windowless children. The scope restores the flag when it ends.
    Perform(WM_ERASEBKGND, message.WParam, 0);
    TControlStateScope custom(controlState_, csCustomPaint);
    Perform(WM_PAINT, message.WParam, 0);
}

HDC TWinControl::AcquireCanvasDC()
{
    // Returns null when there is no window. A DC obtained here is given back through
    // ReleaseCanvasDC.
    if (handle_ == nullptr)
        return nullptr;
    return GetDC(handle_);
}

void TWinControl::ReleaseCanvasDC(HDC dc)
{
    ReleaseDC(handle_, dc);
}

// ===== Keys ================================================================

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    if (OnKeyDown.Assigned())
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    if (OnKeyPress.Assigned())
        OnKeyPress(this, key);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    if (OnKeyUp.Assigned())
        OnKeyUp(this, key, shift);
}

bool TWinControl::DoKeyDown(TMessage& message)
{
    TWinControl* top = TopLevel();
    // A top level with key preview sees the key before the control. If it consumes the key, the
    // control gets no event.
    if (top != this && top->KeyPreviewActive() && top->DoKeyDown(message))
        return true;
    WORD key = static_cast<WORD>(message.WParam);
    if (!controlStyle_.Contains(csNoStdEvents)) {
        // The handler may change the key. Setting it to 0 marks it as handled, and the message
        // goes no further.
        KeyDown(key, KeyboardStateToShiftState());
        message.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& message)
{
    TWinControl* top = TopLevel();
    if (top != this && top->KeyPreviewActive() && top->DoKeyPress(message))
        return true;
    char ch = static_cast<char>(message.WParam);
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyPress(ch);
        // The character goes back through unsigned char, so a character above 127 does not become
        // a negative WParam. For example, char -23 is stored as 233.
        message.WParam = static_cast<unsigned char>(ch);
        if (ch == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& message)
{
    TWinControl* top = TopLevel();
    if (top != this && top->KeyPreviewActive() && top->DoKeyUp(message))
        return true;
    WORD key = static_cast<WORD>(message.WParam);
    if (!controlStyle_.Contains(csNoStdEvents)) {
        KeyUp(key, KeyboardStateToShiftState());
        message.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::WantsKey(WORD key)
{
    // WM_GETDLGCODE says which navigation keys the control wants. Keys not listed here are always
    // the control's.
    const LRESULT code = Perform(WM_GETDLGCODE);
    switch (key) {
    case VK_TAB: return (code & DLGC_WANTTAB) != 0;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return (code & DLGC_WANTARROWS) != 0;
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_EXECUTE:
    case VK_CANCEL: return (code & DLGC_WANTALLKEYS) != 0;
    default: return true;
    }
}

void TWinControl::WMKeyDown(TMessage& message)
{
    if (DoKeyDown(message))
        return;
    const WORD key = static_cast<WORD>(message.WParam);
    if (!WantsKey(key)) {
        // A key the dialog takes (Tab, Enter, Escape) types no character, as
        // a dialog's own loop never translates it: the character its
        // translation queued here is held back while the dialog acts (a
        // modal window that opens would deliver it to this control) and
        // dropped, or queued again when the dialog leaves the key.
        const HWND self = Handle();
        MSG queued{};
        // The character is removed only if its lParam matches the key message, which confirms that
        // it came from this key press. PM_NOREMOVE looks first, so nothing else is taken.
        const bool held = PeekMessageA(&queued, self, WM_CHAR, WM_CHAR, PM_NOREMOVE) != FALSE &&
                          queued.lParam == message.LParam &&
                          PeekMessageA(&queued, self, WM_CHAR, WM_CHAR, PM_REMOVE) != FALSE;
        // The form acted on the key, so its character is not delivered and the message ends.
        if (TopLevel()->Perform(CM_DIALOGKEY, key, message.LParam) != 0)
            return;
        // The form left the key alone, so the held character is posted back and typed as usual.
        if (held)
            PostMessageA(self, WM_CHAR, queued.wParam, queued.lParam);
    }
    Inherited<TWinControl>(message);
}

void TWinControl::WMKeyUp(TMessage& message)
{
    if (DoKeyUp(message))
        return;
    Inherited<TWinControl>(message);
}

void TWinControl::WMChar(TMessage& message)
{
    if (DoKeyPress(message))
        return;
    // A control that does not ask for characters gives the form a first chance at the character as
    // a dialog character, such as an accelerator.
    if ((Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0 &&
        TopLevel()->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0)
        return;
    Inherited<TWinControl>(message);
}

void TWinControl::WMSysChar(TMessage& message)
{
    // Alt+letter: an accelerator of a control on the form.
    if (message.WParam != VK_SPACE && TopLevel()->Perform(CM_DIALOGCHAR, message.WParam, message.LParam) != 0) {
        // Alt+Space is left to the default handling. Result 0 marks a character the form used.
        message.Result = 0;
        return;
    }
    Inherited<TWinControl>(message);
}

void TWinControl::CMDialogKey(TMessage& message)
{
    // The first child whose handler sets a nonzero Result takes the key.
    Broadcast(message);
}

void TWinControl::CMDialogChar(TMessage& message)
{
    Broadcast(message);
}

void TWinControl::WMSysColorChange(TMessage& message)
{
    // Turned into CM_SYSCOLORCHANGE, which CMSysColorChange broadcasts, so that windowless
    // children learn of it too.
    Perform(CM_SYSCOLORCHANGE, 0, 0);
    message.Result = 0;
}

void TWinControl::CMSysColorChange(TMessage& message)
{
    Broadcast(message);
}

// ===== Mouse routing =======================================================

bool TWinControl::RouteMouseMessage(TMessage& message)
{
    TControl* target = nullptr;
    TControl* capture = CaptureControl();
    // A windowless child that holds the capture gets every mouse message, even outside its bounds.
    if (capture != nullptr && capture != this && capture->parent_ == this &&
        dynamic_cast<TWinControl*>(capture) == nullptr) {
        target = capture;
    } else if (capture == nullptr || capture == this || capture->parent_ != this) {
        // Otherwise, hit testing picks the enabled windowless child under the point. When the
        // capture is on a child window of this control, no target is chosen and this control
        // handles the message.
        target = ControlAtPos({message.XPos(), message.YPos()}, false);
    }
    if (message.Msg == WM_MOUSEMOVE) {
        TControl* hover = target != nullptr ? target : this;
        // While another control holds the capture, the hover control stays as it is.
        if (capture == nullptr || capture == hover)
            SetMouseControl(hover);
        // TrackMouseEvent asks for WM_MOUSELEAVE, so the hover is cleared when the pointer leaves
        // the window.
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = handle_;
        TrackMouseEvent(&track);
    }
    if (target == nullptr)
        return false;
    // The point is made relative to the target. For example, (30,40) over a child at (10,20)
    // arrives as (20,20).
    const int x = message.XPos() - target->Left();
    const int y = message.YPos() - target->Top();
    message.Result = target->Perform(message.Msg, message.WParam, MakePointParam(x, y));
    return true;
}

void TWinControl::WMMouseLeave(TMessage& message)
{

    // Only a hover that is this control or one of its windowless children is cleared. A child with
    // its own window receives its own leave message.
    TControl* hover = MouseControl();
    if (hover == this || (hover != nullptr && hover->parent_ == this && dynamic_cast<TWinControl*>(hover) == nullptr))
        SetMouseControl(nullptr);
    Inherited<TWinControl>(message);
}

void TWinControl::WMSetCursor(TMessage& message)
{
    // A screen cursor (the wait cursor) overrides every control's own.
    if (Screen != nullptr && Screen->Cursor() != crDefault) {
        ::SetCursor(CursorHandle(Screen->Cursor()));
        // Result 1 stops the default procedure from setting the class cursor afterwards.
        message.Result = 1;
        return;
    }
    // Only over this window's own client area: the cursor of the windowless child under the
    // pointer is used, then this control's. If both are crDefault, or the handle cannot be had,
    // the default procedure sets the cursor.
    if (reinterpret_cast<HWND>(message.WParam) == handle_ && message.LParamLo() == HTCLIENT) {
        POINT pos{};
        (void)GetCursorPos(&pos);
        pos = ScreenToClient(pos);
        TControl* c = ControlAtPos(pos, false);
        if (c == nullptr)
            c = this;
        TCursor cursor = c->Cursor();
        if (cursor == crDefault)
            cursor = Cursor();
        if (cursor != crDefault) {
            if (HCURSOR h = CursorHandle(cursor)) {
                ::SetCursor(h);
                message.Result = 1;
                return;
            }
        }
    }
    Inherited<TWinControl>(message);
}

// ===== WndProc and the remaining handlers ==================================

void TWinControl::WndProc(TMessage& message)
{
    if (gMenuMessageHook != nullptr && gMenuMessageHook(this, message))
        return;
    if (IsMouseMessage(message.Msg) && handle_ != nullptr) {
        // The click gives the focus only when it does not land on a windowless child.
        if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) {
            // A click into a control that can take the focus gives it.
            if (tabStop_ && CanFocus() && !Focused() &&
                ControlAtPos({message.XPos(), message.YPos()}, false) == nullptr)
                ::SetFocus(handle_);
        }
        // A message routed to a windowless child ends here. This control's own handlers do not see
        // it.
        if (RouteMouseMessage(message))
            return;
    }
    if (message.Msg == WM_CAPTURECHANGED) {
        TControl* capture = CaptureControl();
        // The capture record is forgotten only when it belongs to this control or one of its
        // children.
        if (capture != nullptr && (capture == this || capture->parent_ == this))
            ForgetCaptureControl();
    }
    TControl::WndProc(message);
}

void TWinControl::DefaultHandler(TMessage& message)
{
    // Without a window there is no procedure to call, so the base class handles the message.
    if (handle_ == nullptr) {
        TControl::DefaultHandler(message);
        return;
    }
    // defWndProc_ holds the registered class's procedure, so a subclassed system control keeps its
    // own behaviour.
    message.Result = CallWindowProcA(defWndProc_ != nullptr ? defWndProc_ : DefWindowProcA, handle_, message.Msg,
                                     message.WParam, message.LParam);
}

const TMessageMap& TWinControl::MessageMap()
{
    // Built once and chained to TControl's map. Messages not listed here fall through to it. The
    // system key messages share the plain key handlers.
    static const TMessageMap map(&TControl::MessageMap(),
                                 {
                                     OnMessage<&TWinControl::WMPaint>(WM_PAINT),
                                     OnMessage<&TWinControl::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TWinControl::WMPrintClient>(WM_PRINTCLIENT),
                                     OnMessage<&TWinControl::WMWindowPosChanged>(WM_WINDOWPOSCHANGED),
                                     OnMessage<&TWinControl::WMNCCalcSize>(WM_NCCALCSIZE),
                                     OnMessage<&TWinControl::WMNCPaint>(WM_NCPAINT),
                                     OnMessage<&TWinControl::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TWinControl::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TWinControl::WMKeyDown>(WM_KEYDOWN),
                                     OnMessage<&TWinControl::WMKeyDown>(WM_SYSKEYDOWN),
                                     OnMessage<&TWinControl::WMKeyUp>(WM_KEYUP),
                                     OnMessage<&TWinControl::WMKeyUp>(WM_SYSKEYUP),
                                     OnMessage<&TWinControl::WMChar>(WM_CHAR),
                                     OnMessage<&TWinControl::WMSysChar>(WM_SYSCHAR),
                                     OnMessage<&TWinControl::WMSetText>(WM_SETTEXT),
                                     OnMessage<&TWinControl::WMSetCursor>(WM_SETCURSOR),
                                     OnMessage<&TWinControl::WMMouseLeave>(WM_MOUSELEAVE),
                                     OnMessage<&TWinControl::WMCommand>(WM_COMMAND),
                                     OnMessage<&TWinControl::WMNotifyChild>(WM_DRAWITEM),
                                     OnMessage<&TWinControl::WMNotifyChild>(WM_MEASUREITEM),
                                     OnMessage<&TWinControl::WMNotifyChild>(WM_DELETEITEM),
                                     OnMessage<&TWinControl::WMNotifyChild>(WM_HSCROLL),
                                     OnMessage<&TWinControl::WMNotifyChild>(WM_VSCROLL),
                                     OnMessage<&TWinControl::WMNotifyChild>(WM_PARENTNOTIFY),
                                     OnMessage<&TWinControl::CMRecreateWnd>(CM_RECREATEWND),
                                     OnMessage<&TWinControl::CMBorderChanged>(CM_BORDERCHANGED),
                                     OnMessage<&TWinControl::CMDialogKey>(CM_DIALOGKEY),
                                     OnMessage<&TWinControl::CMDialogChar>(CM_DIALOGCHAR),
                                     OnMessage<&TWinControl::WMSysColorChange>(WM_SYSCOLORCHANGE),
                                     OnMessage<&TWinControl::CMSysColorChange>(CM_SYSCOLORCHANGE),
                                     OnMessage<&TWinControl::CMEnter>(CM_ENTER),
                                     OnMessage<&TWinControl::CMExit>(CM_EXIT),
                                     OnMessage<&TWinControl::CMFocusChanged>(CM_FOCUSCHANGED),
                                     OnMessage<&TWinControl::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                     OnMessage<&TWinControl::CMVisibleChanged>(CM_VISIBLECHANGED),
                                     OnMessage<&TWinControl::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TWinControl::CMColorChanged>(CM_COLORCHANGED),
                                     OnMessage<&TWinControl::CMShowHintChanged>(CM_SHOWHINTCHANGED),
                                     OnMessage<&TWinControl::CMBiDiModeChanged>(CM_BIDIMODECHANGED),
                                 });
    return map;
}

void TWinControl::WMWindowPosChanged(TMessage& message)
{
    // The bounds first: the default handling sends WM_MOVE and WM_SIZE,
    // whose handlers read them.
    UpdateBoundsFromWindow();
    Inherited<TWinControl>(message);
    // The default handling's WM_MOVE and WM_SIZE handlers may have moved the window again, so the
    // bounds are read once more.
    UpdateBoundsFromWindow();
}

void TWinControl::WMNCCalcSize(TMessage& message)
{
    Inherited<TWinControl>(message);
    // With WParam nonzero, LParam points at NCCALCSIZE_PARAMS and rgrc[0] becomes the client
    // rectangle. Otherwise it points at a single RECT.
    if (borderWidth_ > 0 && message.LParam != 0) {
        // The border is a margin outside the client area that the control
        // (or a skin) paints itself.
        RECT& r = message.WParam != 0 ? reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam)->rgrc[0]
                                      : *reinterpret_cast<RECT*>(message.LParam);
        // For example, a 0..100 span with BorderWidth 3 becomes 3..97. A window narrower than
        // twice the border is clamped to an empty client area.
        r.left += borderWidth_;
        r.top += borderWidth_;
        r.right = std::max(r.left, r.right - borderWidth_);
        r.bottom = std::max(r.top, r.bottom - borderWidth_);
    }
}

void TWinControl::WMNCPaint(TMessage& message)
{
    Inherited<TWinControl>(message);
    if (borderWidth_ <= 0 || handle_ == nullptr)
        return;
    // The border margin takes the control's colour.
    RECT window{};
    GetWindowRect(handle_, &window);
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    RECT client{};
    GetClientRect(handle_, &client);
    // The client area's offset inside the window rectangle, which is where the window DC has its
    // origin.
    const int cx = origin.x - window.left;
    const int cy = origin.y - window.top;
    HDC dc = GetWindowDC(handle_);
    if (dc == nullptr)
        return;
    RECT outer{cx - borderWidth_, cy - borderWidth_, cx + client.right + borderWidth_,
               cy + client.bottom + borderWidth_};
    // The client area is excluded, so only the border margin around it is filled.
    ExcludeClipRect(dc, cx, cy, cx + client.right, cy + client.bottom);
    // A brush is made for each paint and deleted at once. It is separate from the cached brush_.
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color()));
    FillRect(dc, &outer, brush);
    DeleteObject(brush);
    ReleaseDC(handle_, dc);
}

void TWinControl::WMSetText(TMessage& message)
{
    Inherited<TWinControl>(message);
    // Keeps Text() in step when the window text is set from outside. The comparison stops SetText
    // from starting the exchange again.
    const AnsiString text = message.LParam != 0 ? AnsiString(reinterpret_cast<const char*>(message.LParam)) : "";
    if (text != Text())
        SetText(text);
}

// A child window's notification goes back to the child's control as CN_*.
void TWinControl::WMCommand(TMessage& message)
{
    // Notifications from controls carry the child's window in LParam. Menu and accelerator
    // commands carry 0 and go to the default handling.
    if (message.LParam != 0) {
        if (TWinControl* child = FindControl(reinterpret_cast<HWND>(message.LParam));
            child != nullptr && child != this) {
            message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
            return;
        }
    }
    Inherited<TWinControl>(message);
}

void TWinControl::WMNotifyChild(TMessage& message)
{
    HWND child = nullptr;
    switch (message.Msg) {
    case WM_DRAWITEM:
        if (message.LParam != 0)
            child = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)->hwndItem;
        break;
    case WM_DELETEITEM:
        if (message.LParam != 0)
            child = reinterpret_cast<const DELETEITEMSTRUCT*>(message.LParam)->hwndItem;
        break;
    // WM_MEASUREITEM carries no window handle. FindControl of null finds nothing, so it goes to
    // the default handling.
    case WM_MEASUREITEM: break;
    case WM_PARENTNOTIFY:
        // Only the create and destroy notices carry a child handle in LParam.
        if (message.WParamLo() == WM_CREATE || message.WParamLo() == WM_DESTROY)
            child = reinterpret_cast<HWND>(message.LParam);
        break;
    default: child = reinterpret_cast<HWND>(message.LParam); break;
    }
    if (TWinControl* control = FindControl(child); control != nullptr && control != this) {
        message.Result = control->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
        // WM_PARENTNOTIFY is reflected and also handled as usual. The other messages stop with the
        // child's answer.
        if (message.Msg != WM_PARENTNOTIFY)
            return;
    }
    Inherited<TWinControl>(message);
}

void TWinControl::CMEnabledChanged(TMessage& message)
{
    // The window's own enabled state follows Enabled().
    if (handle_ != nullptr)
        EnableWindow(handle_, Enabled() ? TRUE : FALSE);
    Inherited<TWinControl>(message);
}

void TWinControl::CMVisibleChanged(TMessage& message)
{
    // A control becoming visible gets its window here when its parent already has one.
    if (Visible() && handle_ == nullptr && parent_ != nullptr && parent_->handle_ != nullptr)
        CreateHandle();
    if (handle_ != nullptr) {
        // Hiding the control with the focus passes the focus on first.
        TWinControl* top = TopLevel();
        if (!Visible() && top != this && top->focusedControl_ != nullptr && ContainsControl(top->focusedControl_) &&
            GetFocus() != nullptr && (GetFocus() == handle_ || IsChild(handle_, GetFocus()))) {
            // The focus moves to the next tab-stop control after this one. Failing that, it goes
            // to the top-level window, never back into the hidden subtree.
            if (TWinControl* next = top->FindNextControl(this, true, true, false))
                next->SetFocus();
            else if (top->HandleAllocated())
                ::SetFocus(top->handle_);
        }
        // SW_SHOWNA shows the window without activating it.
        ShowWindow(handle_, Visible() ? SW_SHOWNA : SW_HIDE);
    }
    Inherited<TWinControl>(message);
}

void TWinControl::CMFontChanged(TMessage& message)
{
    Inherited<TWinControl>(message);
    // Children that follow the parent's font pick up the change through CM_PARENTFONTCHANGED.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& message)
{
    Inherited<TWinControl>(message);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage&)
{
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMBiDiModeChanged(TMessage& message)
{
    Inherited<TWinControl>(message);
    NotifyControls(CM_PARENTBIDIMODECHANGED);
    Invalidate();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // The parent is loaded first and places its children; a control read
    // into a parent that was not read with it takes its place now.
    FixupTabList();
    // A number kept while reading is applied now, since every sibling is in place. std::exchange
    // resets it, so it is not applied twice.
    if (readTabOrder_ >= 0)
        SetTabOrder(std::exchange(readTabOrder_, -1));
    // A control whose parent already has a window gets its own window now that loading is done.
    if (handle_ == nullptr && parent_ != nullptr && parent_->handle_ != nullptr)
        CreateHandle();
    // Lays out the children, which were placed while reading without alignment.
    Realign();
}
