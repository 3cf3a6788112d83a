// TControl: the base of every visible control. Bounds, alignment, anchors
// and size constraints; visibility, enabling, colour, font and caption with
// their parent-inherited forms; control style and state flags; invalidation;
// mouse events and hints; and the message path every control shares:
//
//     Perform / window -> WindowProc (a swappable delegate, WndProc by default)
//                      -> WndProc (virtual) -> Dispatch
//                      -> the class's message map, then its ancestors' maps
//                      -> DefaultHandler (virtual)
//
// A message map is a static table per class from message numbers to handler
// methods. A class with handlers declares
//
//     static const TMessageMap& MessageMap();
//     const TMessageMap& GetMessageMap() const override { return MessageMap(); }
//
// and builds its table with OnMessage<&TThis::Handler>(WM_X) entries, the
// parent table being inherited::MessageMap(). A handler passes a message on
// to the ancestors' handling with Inherited<TThis>(message), which ends in
// DefaultHandler when no ancestor handles it.
//
// Ownership: a control belongs to its owner (TComponent); its parent, a
// TWinControl, lists it in Controls[] and destroys it when the parent is
// destroyed first. The control owns its Font and Constraints.
//
// Contents: types | TSizeConstraints | TMessageMap | TControl
#pragma once

#include "platform/classes/Color.h"
#include "platform/classes/Component.h"
#include "platform/classes/Cursor.h"
#include "platform/classes/Event.h"
#include "platform/classes/Set.h"
#include "platform/classes/TypInfo.h"
#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/ControlMessages.h"

#include <initializer_list>
#include <memory>
#include <vector>

class TFont;
class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;
class TDragObject;

// ===== Types ===============================================================

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
const TTypeInfo& EnumTypeInfo(TAlign);

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
const TTypeInfo& EnumTypeInfo(TAnchorKind);
using TAnchors = TSet<TAnchorKind>;
inline constexpr TAnchors AnchorAlign[] = {
    {akLeft, akTop},                     // alNone
    {akLeft, akTop, akRight},            // alTop
    {akLeft, akRight, akBottom},         // alBottom
    {akLeft, akTop, akBottom},           // alLeft
    {akRight, akTop, akBottom},          // alRight
    {akLeft, akTop, akRight, akBottom},  // alClient
    {akLeft, akTop},                     // alCustom
};

enum TControlStyleFlag {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground
};
using TControlStyle = TSet<TControlStyleFlag>;

enum TControlStateFlag {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking
};
using TControlState = TSet<TControlStateFlag>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
const TTypeInfo& EnumTypeInfo(TMouseButton);

enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
const TTypeInfo& EnumTypeInfo(TShiftStateFlag);
using TShiftState = TSet<TShiftStateFlag>;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
const TTypeInfo& EnumTypeInfo(TBiDiMode);

using TMouseEvent = TDelegate<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TDelegate<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TDelegate<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = TDelegate<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent =
    TDelegate<void(TObject* Sender, TShiftState Shift, int WheelDelta, POINT MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TDelegate<void(TObject* Sender, TShiftState Shift, POINT MousePos, bool& Handled)>;
using TWndMethod = TDelegate<void(TMessage& Message)>;

enum TDragMode { dmManual, dmAutomatic };
const TTypeInfo& EnumTypeInfo(TDragMode);
enum TDragKind { dkDrag, dkDock };
const TTypeInfo& EnumTypeInfo(TDragKind);
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// Drags and docking: the program starts neither, so these events are slots
// that form files and skinned controls publish; they never fire here.
using TDragOverEvent = TDelegate<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TDelegate<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TDelegate<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TDelegate<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TContextPopupEvent = TDelegate<void(TObject* Sender, POINT MousePos, bool& Handled)>;
using TCanResizeEvent = TDelegate<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TConstrainedResizeEvent =
    TDelegate<void(TObject* Sender, int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight)>;

// The shift state of key messages (from the key state) and of mouse
// messages (from their wParam MK_* flags).
[[nodiscard]] TShiftState KeysToShiftState(WPARAM keys);
[[nodiscard]] TShiftState KeyboardStateToShiftState();

// ===== TSizeConstraints ====================================================

// Minimum and maximum sizes; 0 means "no limit". A change re-applies the
// control's bounds.
class TSizeConstraints : public TPersistent {
    MG_CLASS(TSizeConstraints, TPersistent)

    explicit TSizeConstraints(TControl* control) : control_(control) {}
    static void Publish(TPublisher<TSizeConstraints>& p);
    void Assign(TPersistent* source) override;

    [[nodiscard]] int MinWidth() const { return minWidth_; }
    [[nodiscard]] int MinHeight() const { return minHeight_; }
    [[nodiscard]] int MaxWidth() const { return maxWidth_; }
    [[nodiscard]] int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int value);
    void SetMinHeight(int value);
    void SetMaxWidth(int value);
    void SetMaxHeight(int value);

    // Clamps a size to limits (a maximum of 0 is none); the minimum wins
    // where the two cross.
    static void Clamp(int& width, int& height, int minWidth, int minHeight, int maxWidth, int maxHeight);

    TNotifyEvent OnChange;

private:
    void Changed();

    TControl* control_;
    int minWidth_ = 0;
    int minHeight_ = 0;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
};

// ===== TMessageMap =========================================================

class TMessageMap {
public:
    using Handler = void (*)(TControl* self, TMessage& message);
    struct Entry {
        UINT Msg;
        Handler Call;
    };

    TMessageMap(const TMessageMap* parent, std::initializer_list<Entry> entries);

    [[nodiscard]] const TMessageMap* Parent() const { return parent_; }
    // This table's own handler of the message, or nullptr.
    [[nodiscard]] Handler Find(UINT msg) const;

private:
    const TMessageMap* parent_;
    std::vector<Entry> entries_;  // sorted by Msg
};

template <class M>
struct TMessageHandlerClass;
template <class C>
struct TMessageHandlerClass<void (C::*)(TMessage&)> {
    using Class = C;
};

// An entry of a message map: `Method` (a `void (TMessage&)` member of a
// control class) handles `msg`.
template <auto Method>
[[nodiscard]] TMessageMap::Entry OnMessage(UINT msg)
{
    using C = typename TMessageHandlerClass<decltype(Method)>::Class;
    return {msg, [](TControl* self, TMessage& message) { (static_cast<C*>(self)->*Method)(message); }};
}

// ===== TControl ============================================================

class TControl : public TComponent, public TControlCanvasOwner {
    MG_CLASS(TControl, TComponent)

    explicit TControl(TComponent* owner);
    ~TControl() override;

    static void Publish(TPublisher<TControl>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] virtual const TMessageMap& GetMessageMap() const { return MessageMap(); }

    // --- Messages ------------------------------------------------------------
    // Sends the message through WindowProc now and returns its Result.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    [[nodiscard]] const TWndMethod& WindowProc() const { return windowProc_; }
    // A hook that replaces the procedure keeps the old one and passes
    // messages to it; assigning an unassigned delegate restores WndProc.
    void SetWindowProc(const TWndMethod& proc);
    virtual void WndProc(TMessage& message);
    // The message maps, then DefaultHandler.
    void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    // --- Parent and geometry --------------------------------------------------
    [[nodiscard]] TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    [[nodiscard]] int Left() const { return left_; }
    [[nodiscard]] int Top() const { return top_; }
    [[nodiscard]] int Width() const { return width_; }
    [[nodiscard]] int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    // Applies the constraints, moves the control (its window too) and
    // realigns the parent and the children as needed.
    virtual void SetBounds(int left, int top, int width, int height);
    [[nodiscard]] RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    void SetBoundsRect(const RECT& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    [[nodiscard]] virtual RECT ClientRect();
    [[nodiscard]] int ClientWidth() { return ClientRect().right; }
    [[nodiscard]] int ClientHeight() { return ClientRect().bottom; }
    void SetClientWidth(int value) { SetClientSize(value, ClientHeight()); }
    void SetClientHeight(int value) { SetClientSize(ClientWidth(), value); }
    virtual void SetClientSize(int width, int height);
    [[nodiscard]] virtual POINT ClientOrigin();
    [[nodiscard]] POINT ClientToScreen(POINT point);
    [[nodiscard]] POINT ScreenToClient(POINT point);

    // --- Layout ---------------------------------------------------------------
    [[nodiscard]] TAlign Align() const { return align_; }
    void SetAlign(TAlign value);
    [[nodiscard]] TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors value);
    [[nodiscard]] TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* value) { constraints_->Assign(value); }
    // Asks the parent to realign its children.
    void RequestAlign();
    void BringToFront();
    void SendToBack();

    // --- State ------------------------------------------------------------------
    [[nodiscard]] bool Visible() const { return visible_; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible with every parent up to a top-level control that is visible.
    [[nodiscard]] virtual bool Showing() const;
    [[nodiscard]] bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool value);
    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor value);
    [[nodiscard]] bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    [[nodiscard]] TFont* Font() const { return font_.get(); }
    void SetFont(TFont* value);
    [[nodiscard]] bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);
    // Caption and Text are one value. A change sends CM_TEXTCHANGED.
    [[nodiscard]] const AnsiString& Caption() const { return text_; }
    void SetCaption(const AnsiString& value) { SetText(value); }
    [[nodiscard]] const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& value);
    [[nodiscard]] TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);
    [[nodiscard]] const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& value) { hint_ = value; }
    [[nodiscard]] bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value);
    [[nodiscard]] bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool value);
    // The pop-up menu shown on a right click. The menu type stays incomplete
    // here: the setter converts it where the menus unit is included, and the
    // slot is cleared when the menu is destroyed.
    [[nodiscard]] TPopupMenu* PopupMenu() const { return popupMenu_; }
    template <class M = TPopupMenu>
    void SetPopupMenu(M* value)
    {
        SetPopupMenuSlot(value, value);
    }
    void SetPopupMenuSlot(TPopupMenu* menu, TComponent* component);
    // The slot as a component, for form files ("PopupMenu = PopupMenu1"):
    // the menus unit's cast (SetPopupMenuCast) turns it into the menu.
    [[nodiscard]] TComponent* PopupMenuComponent() const { return popupMenuComponent_; }
    void SetPopupMenuComponent(TComponent* component);
    // The action the control follows (Caption, Enabled, Hint, Visible; a
    // click executes it), through a TControlActionLink (ControlActionLink.h,
    // where these are defined) that lives until the control or the action goes.
    [[nodiscard]] TBasicAction* Action() const;
    void SetAction(TBasicAction* value);
    [[nodiscard]] TControlActionLink* ActionLink() const { return actionLink_.get(); }
    // Lets the action update the control.
    virtual void InitiateAction();
    // Carries out (brings up to date) an action aimed at this control: true
    // when the action takes the control as its target.
    virtual bool ExecuteAction(TBasicAction* action);
    virtual bool UpdateAction(TBasicAction* action);
    [[nodiscard]] TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode value);
    // Whether text is aligned from the right: bdRightToLeft (data-aware
    // controls also look at their field).
    [[nodiscard]] virtual bool UseRightToLeftAlignment() const { return biDiMode_ == bdRightToLeft; }
    [[nodiscard]] bool IsRightToLeft() const { return biDiMode_ != bdLeftToRight; }
    [[nodiscard]] bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool value);
    [[nodiscard]] TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode value) { dragMode_ = value; }
    [[nodiscard]] TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind value) { dragKind_ = value; }
    [[nodiscard]] TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor value) { dragCursor_ = value; }

    [[nodiscard]] TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle value) { controlStyle_ = value; }
    [[nodiscard]] TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState value) { controlState_ = value; }

    // The form the control sits on (its top-level TCustomForm), or nullptr.
    [[nodiscard]] TCustomForm* GetParentForm() const;

    // --- Painting ---------------------------------------------------------------
    // Deferred: the area is painted when the loop next paints.
    virtual void Invalidate();
    // Paints what is invalid now.
    virtual void Update();
    // Invalidates and paints now.
    virtual void Repaint();
    void Refresh() { Repaint(); }

    // --- Mouse --------------------------------------------------------------------
    [[nodiscard]] bool MouseCapture() const;
    void SetMouseCapture(bool value);
    virtual void Click();
    virtual void DblClick();

    // --- Streaming ----------------------------------------------------------------
    [[nodiscard]] bool HasParent() override { return true; }
    [[nodiscard]] TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* parent) override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void BeforeDestruction() override;

    // --- The canvas seam -------------------------------------------------------------
    // A control without a window draws on its parent's window, moved to its
    // position and clipped to its bounds.
    [[nodiscard]] HDC AcquireCanvasDC() override;
    void ReleaseCanvasDC(HDC dc) override;

    // --- Events ---------------------------------------------------------------------
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;
    TCanResizeEvent OnCanResize;
    TConstrainedResizeEvent OnConstrainedResize;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDock;
    TEndDragEvent OnEndDock;

    // OnContextPopup for a right click or the menu key at a client point (-1,
    // -1 from the keyboard); true when the handler took it and no pop-up
    // menu should show.
    bool DoContextPopup(POINT mousePos);

    // Published accessors of the events (the property tables stream them).
    [[nodiscard]] TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& e) { OnClick = e; }
    [[nodiscard]] TNotifyEvent GetOnDblClick() const { return OnDblClick; }
    void SetOnDblClick(const TNotifyEvent& e) { OnDblClick = e; }
    [[nodiscard]] TMouseEvent GetOnMouseDown() const { return OnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& e) { OnMouseDown = e; }
    [[nodiscard]] TMouseMoveEvent GetOnMouseMove() const { return OnMouseMove; }
    void SetOnMouseMove(const TMouseMoveEvent& e) { OnMouseMove = e; }
    [[nodiscard]] TMouseEvent GetOnMouseUp() const { return OnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& e) { OnMouseUp = e; }
    [[nodiscard]] TNotifyEvent GetOnMouseEnter() const { return OnMouseEnter; }
    void SetOnMouseEnter(const TNotifyEvent& e) { OnMouseEnter = e; }
    [[nodiscard]] TNotifyEvent GetOnMouseLeave() const { return OnMouseLeave; }
    void SetOnMouseLeave(const TNotifyEvent& e) { OnMouseLeave = e; }
    [[nodiscard]] TNotifyEvent GetOnResize() const { return OnResize; }
    void SetOnResize(const TNotifyEvent& e) { OnResize = e; }
    [[nodiscard]] TContextPopupEvent GetOnContextPopup() const { return OnContextPopup; }
    void SetOnContextPopup(const TContextPopupEvent& e) { OnContextPopup = e; }
    [[nodiscard]] TCanResizeEvent GetOnCanResize() const { return OnCanResize; }
    void SetOnCanResize(const TCanResizeEvent& e) { OnCanResize = e; }
    [[nodiscard]] TConstrainedResizeEvent GetOnConstrainedResize() const { return OnConstrainedResize; }
    void SetOnConstrainedResize(const TConstrainedResizeEvent& e) { OnConstrainedResize = e; }
    [[nodiscard]] TDragOverEvent GetOnDragOver() const { return OnDragOver; }
    void SetOnDragOver(const TDragOverEvent& e) { OnDragOver = e; }
    [[nodiscard]] TDragDropEvent GetOnDragDrop() const { return OnDragDrop; }
    void SetOnDragDrop(const TDragDropEvent& e) { OnDragDrop = e; }
    [[nodiscard]] TStartDragEvent GetOnStartDrag() const { return OnStartDrag; }
    void SetOnStartDrag(const TStartDragEvent& e) { OnStartDrag = e; }
    [[nodiscard]] TEndDragEvent GetOnEndDrag() const { return OnEndDrag; }
    void SetOnEndDrag(const TEndDragEvent& e) { OnEndDrag = e; }
    [[nodiscard]] TStartDragEvent GetOnStartDock() const { return OnStartDock; }
    void SetOnStartDock(const TStartDragEvent& e) { OnStartDock = e; }
    [[nodiscard]] TEndDragEvent GetOnEndDock() const { return OnEndDock; }
    void SetOnEndDock(const TEndDragEvent& e) { OnEndDock = e; }

protected:
    // The action changed: the control takes its values (with
    // `checkDefaults`, as while a form is read, only where it has its own
    // defaults still).
    virtual void ActionChange(TObject* sender, bool checkDefaults);
    // Dispatches from `map` upwards; the tail of Inherited.
    void DispatchFrom(const TMessageMap* map, TMessage& message);
    // The handling of the ancestors of C (C must have its own message map).
    template <class C>
    void Inherited(TMessage& message)
    {
        DispatchFrom(C::MessageMap().Parent(), message);
    }

    // Overridables of the events.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos);
    virtual bool DoMouseWheelDown(TShiftState shift, POINT mousePos);
    virtual bool DoMouseWheelUp(TShiftState shift, POINT mousePos);
    virtual void Resize();
    // Called after the size or position changed (window or not).
    virtual void BoundsChanged(bool sizeChanged);
    // Called when the text changed, before CM_TEXTCHANGED.
    virtual void TextChanged() {}
    // Replaces the text the way a user's typing does: the window's text
    // follows, but neither TextChanged nor CM_TEXTCHANGED runs (edits).
    void SetTextQuietly(const AnsiString& value);
    // Adopts the parent's font/colour/show-hint when the Parent* flag is on.
    void ParentFontChanged();
    void ParentColorChanged();

    // The size the control may take: OnCanResize may refuse a change,
    // OnConstrainedResize may narrow the limits, then the limits apply.
    void ApplySizeRules(int& width, int& height);
    // The limits of the control's size (0: no maximum): the Constraints'.
    virtual void SizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);

    // Records the distances the anchors keep, against the parent's current
    // client size.
    void UpdateAnchorRules();
    // Whether the control is hit at the client point (default: inside).
    [[nodiscard]] virtual bool HitTest(int x, int y);

    // Paints the control now on `dc` (its origin at the control's top-left).
    void PaintTo(HDC dc);

    // Message handlers.
    void WMLButtonDown(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMLButtonDblClk(TMessage& message);
    void WMRButtonDown(TMessage& message);
    void WMRButtonUp(TMessage& message);
    void WMMButtonDown(TMessage& message);
    void WMMButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMMouseWheel(TMessage& message);
    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void CMParentFontChanged(TMessage& message);
    void CMParentColorChanged(TMessage& message);
    void CMParentShowHintChanged(TMessage& message);
    void CMFontChanged(TMessage& message);
    void CMColorChanged(TMessage& message);
    void CMVisibleChanged(TMessage& message);
    void CMEnabledChanged(TMessage& message);
    void CMTextChanged(TMessage& message);
    void CMHitTest(TMessage& message);
    void CMParentBiDiModeChanged(TMessage& message);

    // Sets the flag without notifications (constructors of hidden controls).
    void SetVisibleFlag(bool value) { visible_ = value; }
    // What form files leave out: a class whose controls take the parent's
    // colour by default (labels) says so in its constructor.
    bool parentColorByDefault_ = false;

    TControlStyle controlStyle_;
    TControlState controlState_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TWinControl* parent_ = nullptr;

private:
    friend class TWinControl;

    void DoActionChange(TObject* sender);
    void FontChanged(TObject* sender);
    void ConstraintsChanged(TObject* sender);
    void DoMouseDown(TMessage& message, TMouseButton button, TShiftState shift);
    void DoMouseUp(TMessage& message, TMouseButton button);
    void InvalidateControl(bool isVisible, bool isOpaque);

    TWndMethod windowProc_;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    // What the anchors keep: the distances to the parent's right and bottom
    // client edges, and for controls anchored on neither side of an axis the
    // centre's position as a share of the parent's client size.
    int anchorRight_ = 0;
    int anchorBottom_ = 0;
    int anchorParentWidth_ = 0;
    int anchorParentHeight_ = 0;
    bool anchorRulesValid_ = false;
    std::unique_ptr<TSizeConstraints> constraints_;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool adoptingFont_ = false;
    AnsiString text_;
    TCursor cursor_ = crDefault;
    AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TPopupMenu* popupMenu_ = nullptr;
    TComponent* popupMenuComponent_ = nullptr;
    std::unique_ptr<TControlActionLink> actionLink_;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    TDragMode dragMode_ = dmManual;
    TDragKind dragKind_ = dkDrag;
    TCursor dragCursor_ = crDrag;
};

// Lets a control canvas draw on a paint DC for the length of a scope: a DC
// the canvas had taken for drawing outside a paint is given back first, and
// the canvas is locked so FreeDeviceContexts leaves it alone.
class TCanvasPaintScope {
public:
    TCanvasPaintScope(TControlCanvas& canvas, HDC dc) : canvas_(canvas)
    {
        canvas_.FreeHandle();
        canvas_.Lock();
        canvas_.SetHandle(dc);
    }
    ~TCanvasPaintScope()
    {
        canvas_.SetHandle(nullptr);
        canvas_.Unlock();
    }
    TCanvasPaintScope(const TCanvasPaintScope&) = delete;
    TCanvasPaintScope& operator=(const TCanvasPaintScope&) = delete;

private:
    TControlCanvas& canvas_;
};

// Includes a control-state flag for the length of a scope (csCustomPaint
// while a control paints itself), leaving it as it was afterwards.
class TControlStateScope {
public:
    TControlStateScope(TControlState& state, TControlStateFlag flag)
        : state_(state), flag_(flag), had_(state.Contains(flag))
    {
        state_.Include(flag);
    }
    ~TControlStateScope()
    {
        if (!had_)
            state_.Exclude(flag_);
    }
    TControlStateScope(const TControlStateScope&) = delete;
    TControlStateScope& operator=(const TControlStateScope&) = delete;

private:
    TControlState& state_;
    TControlStateFlag flag_;
    bool had_;
};

// Turns a component read from a form file into a pop-up menu (nullptr when
// it is none); the menus unit installs it.
using TPopupMenuCast = TPopupMenu* (*)(TComponent* component);
void SetPopupMenuCast(TPopupMenuCast cast);

// Whether `caption` marks `ch` as its accelerator ("&Save" for 's' or 'S';
// "&&" is a plain '&').
[[nodiscard]] bool IsAccel(char ch, const AnsiString& caption);
// The caption without its accelerator marks ("&&" becomes "&").
[[nodiscard]] AnsiString StripHotkey(const AnsiString& caption);

// The window system's cursor for a TCursor: the standard cursors, or the
// custom ones registered with SetCursorHandle (Screen->Cursors); nullptr
// when there is none.
[[nodiscard]] HCURSOR CursorHandle(TCursor cursor);
void SetCursorHandle(TCursor cursor, HCURSOR handle);

// The control that has the mouse over it (hover tracking), or nullptr.
[[nodiscard]] TControl* MouseControl();
// The control that holds the mouse capture through the framework, or nullptr.
[[nodiscard]] TControl* CaptureControl();
// The control of a window the framework made, or nullptr.
[[nodiscard]] TWinControl* FindControl(HWND hwnd);
// The control (windowed or not) at a screen point, or nullptr.
[[nodiscard]] TControl* FindDragTarget(POINT screenPos, bool allowDisabled);
