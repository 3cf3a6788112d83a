// TWinControl: a control with a window of its own. It makes the window on
// demand (CreateParams -> CreateWnd -> CreateWindowHandle), keeps the child
// controls in z-order and in tab order, aligns and anchors them, moves the
// focus among them, paints its children without windows during its own
// WM_PAINT, and passes what no handler takes to the window class's own
// procedure (DefaultHandler).
//
// How a window meets its control: every window the framework makes belongs
// to a class registered under the control's class name whose procedure looks
// the control up by handle and calls its WindowProc; the class's "saved"
// procedure (DefWindowProc unless CreateParams names another) is what
// DefaultHandler calls. The handle exists from CreateHandle to DestroyHandle
// (or until the window system destroys the window, WM_NCDESTROY); making a
// control's handle makes those of its windowed children.
//
// Focus: the top-level control (normally the form) keeps the focused control
// of its window tree; when the focus moves inside that tree, CM_EXIT goes to
// the controls left (innermost first) and CM_ENTER to those entered
// (outermost first), then CM_FOCUSCHANGED is broadcast with the new control.
//
// Ownership: a parent destroys the child controls still in its list when it
// is destroyed.
//
// Contents: TCreateParams | TWinControl
#pragma once

#include "platform/vcl/Control.h"

#include <optional>
#include <vector>

// What CreateWnd makes the window from (CreateParams fills it).
struct TCreateParams {
    AnsiString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    WNDCLASSA WindowClass{};
    // The class the window is registered under (the control's class name).
    AnsiString WinClassName;
};

using TTabOrder = int;

// Docking events: slots for form files and skinned controls (the program
// never docks, so they never fire).
using TDockDropEvent = TDelegate<void(TObject* Sender, TDragObject* Source, int X, int Y)>;
using TDockOverEvent =
    TDelegate<void(TObject* Sender, TDragObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TGetSiteInfoEvent =
    TDelegate<void(TObject* Sender, TControl* DockClient, RECT& InfluenceRect, POINT MousePos, bool& CanDock)>;
using TUnDockEvent = TDelegate<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

class TWinControl : public TControl {
    MG_CLASS(TWinControl, TControl)

    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    static void Publish(TPublisher<TWinControl>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void BeforeDestruction() override;

    // --- The window -----------------------------------------------------------
    // Makes the window (and the parents' first) when there is none.
    [[nodiscard]] HWND Handle();
    [[nodiscard]] bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { (void)Handle(); }
    // Destroys the window and makes it again from CreateParams, through
    // CM_RECREATEWND (a hook on WindowProc sees it pass).
    void RecreateWnd();
    // A window this control is a child of without a parent control.
    [[nodiscard]] HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND parent);

    // --- Children -----------------------------------------------------------------
    [[nodiscard]] int ControlCount() const { return static_cast<int>(controls_.size()); }
    // In z-order, bottom first. Raises EListError outside the list.
    [[nodiscard]] TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    [[nodiscard]] bool ContainsControl(const TControl* control) const;
    // The visible child under the client point: windowless ones only unless
    // `allowWinControls`; disabled ones only when `allowDisabled`.
    [[nodiscard]] TControl* ControlAtPos(POINT pos, bool allowDisabled, bool allowWinControls = false);
    // Sends the message to every child until one answers a non-zero Result.
    void Broadcast(TMessage& message);
    void NotifyControls(UINT msg);
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

    // --- Alignment --------------------------------------------------------------
    // Places the aligned children, then the anchored ones.
    void Realign();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    [[nodiscard]] bool AlignDisabled() const { return alignDisabled_ > 0; }
    // While held, the anchored controls inside this control keep their
    // bounds whatever the sizes around them do; ReleaseAnchors takes their
    // anchors against the sizes of then. (A skin's frame lays a form's
    // content out squeezed until the form has grown into the size its form
    // file gave the content, where the anchored bounds belong.)
    void HoldAnchors() { ++anchorHolds_; }
    void ReleaseAnchors();
    [[nodiscard]] bool AnchorsHeld() const;
    // Moves every child by (dx, dy) (contents scrolled by a skin's frame).
    void ScrollBy(int dx, int dy);
    // The part of this control its parent shows while the parent scrolls it
    // (a form smaller than its least size scrolls its frame, see
    // TCustomForm): the bars along this control's top and bottom (its
    // alTop and alBottom children) stay within `shown`, in this control's
    // client coordinates, above the rest; the rest is laid out over the
    // whole control short of `reserveRight` and `reserveBottom` (room for the
    // parent's scroll bars beside it). `barsTop` and `barsBottom` are the
    // bars' heights the parent placed its scroll bars by: bars that come to
    // take others have the parent realigned.
    struct TShownPart {
        RECT shown{};
        int reserveRight = 0;
        int reserveBottom = 0;
        int barsTop = 0;
        int barsBottom = 0;
    };
    // nullptr: the whole control shows. Takes effect at the next alignment.
    void SetShownPart(const TShownPart* part);
    [[nodiscard]] const TShownPart* ShownPart() const { return shownPart_.has_value() ? &*shownPart_ : nullptr; }
    // The heights of the visible bars along the top and along the bottom.
    void EdgeBars(int& top, int& bottom) const;
    // Brings a child into view; the default asks the parent to show this.
    virtual void ShowControl(TControl* control);
    [[nodiscard]] int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);

    // --- Geometry ----------------------------------------------------------------
    void SetBounds(int left, int top, int width, int height) override;
    [[nodiscard]] RECT ClientRect() override;
    [[nodiscard]] POINT ClientOrigin() override;
    void SetVisible(bool value) override;
    void SetEnabled(bool value) override;
    void SetParent(TWinControl* parent) override;

    // --- Focus and tab order -------------------------------------------------
    [[nodiscard]] bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // The position among the parent's tab list; -1 without a parent.
    [[nodiscard]] TTabOrder TabOrder() const;
    void SetTabOrder(TTabOrder value);
    // Visible and enabled up to the top-level control.
    [[nodiscard]] virtual bool CanFocus() const;
    [[nodiscard]] bool Focused() const;
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window"
    // when the control cannot take the focus.
    virtual void SetFocus();
    // The descendants in tab order (depth first).
    void GetTabOrderList(std::vector<TWinControl*>& list);
    [[nodiscard]] TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                               bool checkParent);
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    // The focused control of this top-level control's window tree.
    [[nodiscard]] TWinControl* FocusedControl() const { return focusedControl_; }
    // Records a focus change inside this tree (the top-level control only):
    // CM_EXIT, CM_ENTER, CM_FOCUSCHANGED.
    virtual void SetFocusedControl(TWinControl* control);
    // Forgets the focused control without a word to it (no CM_EXIT): the
    // top-level window was closed, and its controls lost the focus with it.
    void ForgetFocusedControl() { focusedControl_ = nullptr; }
    // Told (on the top-level control) which control is about to take the
    // focus through SetFocus, before the window system moves it.
    virtual void PrepareFocus(TWinControl*) {}
    // The form this control is (TCustomForm answers itself), or nullptr.
    [[nodiscard]] virtual TCustomForm* AsForm() { return nullptr; }
    // Whether this top-level control sees its children's keys first.
    [[nodiscard]] virtual bool KeyPreviewActive() const { return false; }
    [[nodiscard]] bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value) { ctl3D_ = value; }

    // --- Painting ----------------------------------------------------------------
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    // Paints the windowless children from `first` (nullptr: all) on `dc`.
    void PaintControls(HDC dc, TControl* first);
    void PaintHandler(HDC dc);

    // --- Events -----------------------------------------------------------------------
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TDockDropEvent OnDockDrop;
    TDockOverEvent OnDockOver;
    TGetSiteInfoEvent OnGetSiteInfo;
    TUnDockEvent OnUnDock;

    [[nodiscard]] TDockDropEvent GetOnDockDrop() const { return OnDockDrop; }
    void SetOnDockDrop(const TDockDropEvent& e) { OnDockDrop = e; }
    [[nodiscard]] TDockOverEvent GetOnDockOver() const { return OnDockOver; }
    void SetOnDockOver(const TDockOverEvent& e) { OnDockOver = e; }
    [[nodiscard]] TGetSiteInfoEvent GetOnGetSiteInfo() const { return OnGetSiteInfo; }
    void SetOnGetSiteInfo(const TGetSiteInfoEvent& e) { OnGetSiteInfo = e; }
    [[nodiscard]] TUnDockEvent GetOnUnDock() const { return OnUnDock; }
    void SetOnUnDock(const TUnDockEvent& e) { OnUnDock = e; }
    [[nodiscard]] TNotifyEvent GetOnEnter() const { return OnEnter; }
    void SetOnEnter(const TNotifyEvent& e) { OnEnter = e; }
    [[nodiscard]] TNotifyEvent GetOnExit() const { return OnExit; }
    void SetOnExit(const TNotifyEvent& e) { OnExit = e; }
    [[nodiscard]] TKeyEvent GetOnKeyDown() const { return OnKeyDown; }
    void SetOnKeyDown(const TKeyEvent& e) { OnKeyDown = e; }
    [[nodiscard]] TKeyPressEvent GetOnKeyPress() const { return OnKeyPress; }
    void SetOnKeyPress(const TKeyPressEvent& e) { OnKeyPress = e; }
    [[nodiscard]] TKeyEvent GetOnKeyUp() const { return OnKeyUp; }
    void SetOnKeyUp(const TKeyEvent& e) { OnKeyUp = e; }

    void Loaded() override;
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    [[nodiscard]] HDC AcquireCanvasDC() override;
    void ReleaseCanvasDC(HDC dc) override;

    // Key events: the form's preview first (KeyPreview), then the control's
    // own. True when the key was consumed (set to 0).
    bool DoKeyDown(TMessage& message);
    bool DoKeyPress(TMessage& message);
    bool DoKeyUp(TMessage& message);

protected:
    // What form files leave out: classes that take the focus by default
    // (buttons, bars) say so in their constructors.
    bool tabStopByDefault_ = false;

    // --- Making the window ------------------------------------------------------
    virtual void CreateParams(TCreateParams& params);
    // Whether the window to be made has a menu bar (a form with a main
    // menu): the client rectangle of a control without a window leaves room
    // for one row of it.
    [[nodiscard]] virtual bool HasMenuBar() const { return false; }
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& params);
    virtual void DestroyWnd();
    void CreateHandle();
    void DestroyHandle();
    // Takes a registered class's procedure as the saved one (subclassing a
    // class the window system knows, such as "BUTTON").
    void CreateSubClass(TCreateParams& params, const char* className);

    // --- Layout -------------------------------------------------------------------
    virtual void AlignControls(TControl* control, RECT& rect);
    // The rectangle the children are aligned in; the default is ClientRect.
    virtual void AdjustClientRect(RECT& rect);
    void BoundsChanged(bool sizeChanged) override;

    // --- Painting and input overridables ------------------------------------------
    // Paints the window's own content on `dc` (the default paints nothing).
    virtual void PaintWindow(HDC dc);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();
    // Whether this control takes the dialog key itself (Tab, arrows, Enter,
    // Escape) instead of passing it to the form, from WM_GETDLGCODE.
    [[nodiscard]] bool WantsKey(WORD key);

    // Message handlers.
    void WMPaint(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
    void WMPrintClient(TMessage& message);
    void WMWindowPosChanged(TMessage& message);
    void WMNCCalcSize(TMessage& message);
    void WMNCPaint(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMKeyUp(TMessage& message);
    void WMChar(TMessage& message);
    void WMSysChar(TMessage& message);
    void WMSetText(TMessage& message);
    void WMSetCursor(TMessage& message);
    void WMMouseLeave(TMessage& message);
    void WMCommand(TMessage& message);
    void WMNotifyChild(TMessage& message);
    void CMRecreateWnd(TMessage& message);
    void CMBorderChanged(TMessage& message);
    void CMDialogKey(TMessage& message);
    void CMDialogChar(TMessage& message);
    // A top-level window hears of new system colours; its controls then
    // get CM_SYSCOLORCHANGE, passed down to theirs.
    void WMSysColorChange(TMessage& message);
    void CMSysColorChange(TMessage& message);
    void CMEnter(TMessage& message);
    void CMExit(TMessage& message);
    void CMFocusChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message);
    void CMVisibleChanged(TMessage& message);
    void CMFontChanged(TMessage& message);
    void CMColorChanged(TMessage& message);
    void CMShowHintChanged(TMessage& message);
    void CMBiDiModeChanged(TMessage& message);

private:
    friend class TControl;
    friend LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Mouse messages for windowless children (hover, capture, routing);
    // true when one took the message.
    bool RouteMouseMessage(TMessage& message);
    void UpdateBoundsFromWindow();
    void DoAnchors(const RECT& clientRect);
    // The client area the anchored children keep their distances to: all of
    // it, short of the room a shown part reserves.
    [[nodiscard]] RECT AnchorArea();
    // Puts the windows of the top and bottom bars above the other children.
    void RaiseEdgeBars();
    // Takes the anchors of every control inside this one against the sizes
    // of now.
    void TakeAnchors();
    void AlignChildren(TControl* control);
    // Puts the children read from a form file at the tab places the file
    // numbers (see SetTabOrder).
    void FixupTabList();
    void ForgetFocusIn(const TControl* control);
    [[nodiscard]] TWinControl* TopLevel();
    void ClearHandle();

    HWND handle_ = nullptr;
    HWND parentWindow_ = nullptr;
    WNDPROC defWndProc_ = nullptr;
    std::vector<TControl*> controls_;        // z-order, bottom first
    std::vector<TWinControl*> tabList_;      // tab order
    TWinControl* focusedControl_ = nullptr;  // top-level controls only
    int readTabOrder_ = -1;                  // TabOrder read, until placed
    int alignDisabled_ = 0;
    int anchorHolds_ = 0;
    bool aligning_ = false;
    bool alignPending_ = false;
    int borderWidth_ = 0;
    bool tabStop_ = false;
    bool ctl3D_ = true;
    HBRUSH brush_ = nullptr;
    TColor brushColor_ = clNone;
    std::optional<TShownPart> shownPart_;
};

// The procedure of every window the framework makes.
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// What happens to an exception escaping a message handler: the application
// installs its HandleException here; without one the exception propagates.
using TWindowProcExceptionHook = void (*)();
void SetWindowProcExceptionHook(TWindowProcExceptionHook hook);

// The menus unit's part in every windowed control's messages, before the
// message map: menu shortcuts of key-down messages, pop-up menus on
// WM_CONTEXTMENU, and the form's menu messages. True when it handled one.
using TMenuMessageHook = bool (*)(TWinControl* control, TMessage& message);
void SetMenuMessageHook(TMenuMessageHook hook);
