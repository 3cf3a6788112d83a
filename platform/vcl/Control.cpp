// TControl: geometry, state, the message path and mouse handling shared by
// every control.
//
// Contents: type information | message maps | TSizeConstraints | TControl
// (life, messages, geometry, layout, state, painting, mouse, streaming)
#include "platform/vcl/Control.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/ControlActionLink.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/User.h"

#include <algorithm>
#include <map>

namespace {

// Function-local static, so the registry exists before its first use regardless of static
// initialization order. It holds only the handles registered through SetCursorHandle.
std::map<TCursor, HCURSOR>& CustomCursors()
{
    static std::map<TCursor, HCURSOR> cursors;
    return cursors;
}

// Maps a framework cursor to a system cursor resource id, or to 0 when there is none. Several
// cursors share one resource: crHSplit and crSizeWE both give IDC_SIZEWE, and both drag cursors
// give the arrow.
int StandardCursorResource(TCursor cursor)
{
    switch (cursor) {
    case crArrow:
    case crDefault: return IDC_ARROW;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass:
    case crSQLWait: return IDC_WAIT;
    case crNoDrop:
    case crNo: return IDC_NO;
    case crHSplit: return IDC_SIZEWE;
    case crVSplit: return IDC_SIZENS;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    case crDrag:
    case crMultiDrag: return IDC_ARROW;
    default: return 0;
    }
}

// The control last passed to SetMouseControl, cleared again when that control is destroyed.
TControl* gMouseControl = nullptr;
// Converter installed by SetPopupMenuCast; SetPopupMenuComponent relies on it to turn a streamed
// component into a popup menu.
TPopupMenuCast gPopupMenuCast = nullptr;
// The framework's own record of which control holds the capture, kept beside the window system's
// capture.
TControl* gCaptureControl = nullptr;

}  // namespace

void SetPopupMenuCast(TPopupMenuCast cast)
{
    gPopupMenuCast = cast;
}

// Looks up a handle in three steps. A registered custom handle comes first, so it overrides even
// crNone and the standard cursors. Next, crNone gives null. Last, the standard resource is loaded,
// and a cursor with no resource also gives null.
HCURSOR CursorHandle(TCursor cursor)
{
    auto it = CustomCursors().find(cursor);
    if (it != CustomCursors().end())
        return it->second;
    if (cursor == crNone)
        return nullptr;
    const int id = StandardCursorResource(cursor);
    // LoadCursorA with a null instance loads a shared system cursor, which is not destroyed by the
    // caller.
    return id != 0 ? LoadCursorA(0, id) : nullptr;
}

// A null handle removes the registration, so CursorHandle falls back to the standard resource for
// that cursor.
void SetCursorHandle(TCursor cursor, HCURSOR handle)
{
    if (handle == nullptr)
        CustomCursors().erase(cursor);
    else
        CustomCursors()[cursor] = handle;
}

TControl* MouseControl()
{
    return gMouseControl;
}

TControl* CaptureControl()
{
    return gCaptureControl;
}

// Hover changes go through here: the old control hears CM_MOUSELEAVE, the
// new one CM_MOUSEENTER.
void SetMouseControl(TControl* control)
{
    // Setting the same control again sends no leave or enter messages.
    if (control == gMouseControl)
        return;
    TControl* old = gMouseControl;
    // The global is switched before CM_MOUSELEAVE goes out, so a leave handler that asks
    // MouseControl already sees the new control.
    gMouseControl = control;
    if (old != nullptr)
        old->Perform(CM_MOUSELEAVE);
    // A leave handler may itself call SetMouseControl. Re-checking the global keeps CM_MOUSEENTER
    // from going to a control that is no longer current.
    if (control != nullptr && gMouseControl == control)
        control->Perform(CM_MOUSEENTER);
}

// Forgets the framework capture without releasing the window system's.
void ForgetCaptureControl()
{
    // MouseCapture() returns false afterwards, but the window keeps any system capture it holds.
    gCaptureControl = nullptr;
}

// ===== Type information ====================================================

const TTypeInfo& EnumTypeInfo(TAlign)
{
    // Built on the first call and returned by reference for the rest of the process; the same
    // holds for the other EnumTypeInfo overloads below.
    static const TTypeInfo info =
        MakeEnumTypeInfo("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TAnchorKind)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TMouseButton)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TMouseButton", {"mbLeft", "mbRight", "mbMiddle"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TShiftStateFlag)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TShiftStateFlag", {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TDragMode)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TDragMode", {"dmManual", "dmAutomatic"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TDragKind)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TDragKind", {"dkDrag", "dkDock"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TBiDiMode)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TBiDiMode", {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
    return info;
}

// Shift, Ctrl and the three buttons come from the MK_ flags of a mouse message. Those flags carry
// no Alt bit, so Alt is read from GetKeyState, where a negative result means the key is down.
// ssDouble is never set here.
TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState s;
    if ((keys & MK_SHIFT) != 0)
        s << ssShift;
    if ((keys & MK_CONTROL) != 0)
        s << ssCtrl;
    if ((keys & MK_LBUTTON) != 0)
        s << ssLeft;
    if ((keys & MK_RBUTTON) != 0)
        s << ssRight;
    if ((keys & MK_MBUTTON) != 0)
        s << ssMiddle;
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

// Builds the same set from the live key state rather than from message flags, for callers that
// have no mouse message at hand.
TShiftState KeyboardStateToShiftState()
{
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    if (GetKeyState(VK_LBUTTON) < 0)
        s << ssLeft;
    if (GetKeyState(VK_RBUTTON) < 0)
        s << ssRight;
    if (GetKeyState(VK_MBUTTON) < 0)
        s << ssMiddle;
    return s;
}

// Only the first single '&' followed by a character counts, and "&&" stands for a literal
// ampersand. For "Save && E&xit" with ch 'x', the "&&" pair is skipped, then "&x" compares "X"
// with "X" and returns true. A trailing '&' is never examined, because the loop stops one short of
// the end.
bool IsAccel(char ch, const AnsiString& caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        // Skips the second ampersand too, so the character after "&&" can still start a real
        // hotkey.
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return UpperCase(AnsiString(1, caption[i + 1])) == UpperCase(AnsiString(1, ch));
    }
    return false;
}

// Each '&' is dropped and the character after it is kept as is. For "A&&B&c&": 'A' is kept, the
// first '&' drops itself and keeps the second '&', then 'B' is kept, "&c" keeps 'c', and the final
// lone '&' is dropped, giving "A&Bc".
AnsiString StripHotkey(const AnsiString& caption)
{
    AnsiString out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == '&')
            continue;
        out += caption[i];
    }
    return out;
}

// ===== Message maps ========================================================

TMessageMap::TMessageMap(const TMessageMap* parent, std::initializer_list<Entry> entries)
    : parent_(parent), entries_(entries)
{
    // Sorting by message number lets Find binary-search, so entries may be listed in any order.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.Msg < b.Msg; });
}

// Searches only this map's own entries and returns null when the message is absent; walking the
// parent chain is left to DispatchFrom.
TMessageMap::Handler TMessageMap::Find(UINT msg) const
{
    auto it = std::lower_bound(entries_.begin(), entries_.end(), msg, [](const Entry& e, UINT m) { return e.Msg < m; });
    return it != entries_.end() && it->Msg == msg ? it->Call : nullptr;
}

// ===== TSizeConstraints ====================================================

void TSizeConstraints::Publish(TPublisher<TSizeConstraints>& p)
{
    // A default of 0 means no limit for each maximum and no floor for each minimum.
    p.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    p.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    p.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    p.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// Copies the four fields directly, without the setters' reconciliation, and raises a single
// Changed. Any other source type is passed to the base Assign.
void TSizeConstraints::Assign(TPersistent* source)
{
    if (auto* c = dynamic_cast<TSizeConstraints*>(source)) {
        minWidth_ = c->minWidth_;
        minHeight_ = c->minHeight_;
        maxWidth_ = c->maxWidth_;
        maxHeight_ = c->maxHeight_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

// A maximum below the minimum is raised to it, as is a minimum set above
// the maximum: the two never contradict each other.
void TSizeConstraints::SetMinWidth(int value)
{
    // Negative values are stored as 0. With maxWidth_ at 100, SetMinWidth(150) also raises the
    // maximum to 150. A maximum of 0 means unlimited and is left alone.
    value = std::max(value, 0);
    if (value == minWidth_)
        return;
    minWidth_ = value;
    if (maxWidth_ > 0 && maxWidth_ < minWidth_)
        maxWidth_ = minWidth_;
    Changed();
}

void TSizeConstraints::SetMinHeight(int value)
{
    value = std::max(value, 0);
    if (value == minHeight_)
        return;
    minHeight_ = value;
    if (maxHeight_ > 0 && maxHeight_ < minHeight_)
        maxHeight_ = minHeight_;
    Changed();
}

void TSizeConstraints::SetMaxWidth(int value)
{
    value = std::max(value, 0);
    if (value == maxWidth_)
        return;
    maxWidth_ = value;
    // Here the minimum gives way instead. With minWidth_ at 80, SetMaxWidth(50) lowers the minimum
    // to 50.
    if (maxWidth_ > 0 && maxWidth_ < minWidth_)
        minWidth_ = maxWidth_;
    Changed();
}

void TSizeConstraints::SetMaxHeight(int value)
{
    value = std::max(value, 0);
    if (value == maxHeight_)
        return;
    maxHeight_ = value;
    if (maxHeight_ > 0 && maxHeight_ < minHeight_)
        minHeight_ = maxHeight_;
    Changed();
}

// The maximum is applied before the minimum, so the minimum wins when the two conflict: width 300
// with max 200 and min 250 becomes 200, then 250. A maximum of 0 sets no upper bound.
void TSizeConstraints::Clamp(int& width, int& height, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    if (maxWidth > 0 && width > maxWidth)
        width = maxWidth;
    if (width < minWidth)
        width = minWidth;
    if (maxHeight > 0 && height > maxHeight)
        height = maxHeight;
    if (height < minHeight)
        height = minHeight;
}

// For a control's constraints, OnChange is wired to TControl::ConstraintsChanged by the TControl
// constructor.
void TSizeConstraints::Changed()
{
    if (OnChange.Assigned())
        OnChange(this);
}

// ===== TControl: life ======================================================

TControl::TControl(TComponent* owner)
    : TComponent(owner), constraints_(std::make_unique<TSizeConstraints>(this)), font_(std::make_unique<TFont>())
{
    // Perform always calls through windowProc_, so it starts on this control's WndProc;
    // SetWindowProc can replace it.
    windowProc_ = MakeEvent<&TControl::WndProc>(this);
    controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    // The font's change event lets FontChanged tell user edits from inherited copies.
    font_->OnChange = MakeEvent<&TControl::FontChanged>(this);
    constraints_->OnChange = MakeEvent<&TControl::ConstraintsChanged>(this);
}

TControl::~TControl()
{
    // BeforeDestruction left the parent; a parent dying first cleared parent_.
    if (gMouseControl == this)
        gMouseControl = nullptr;
    // Clears the globals without any window calls, so neither global can keep pointing at this
    // control once it is freed.
    if (gCaptureControl == this)
        gCaptureControl = nullptr;
}

void TControl::BeforeDestruction()
{
    // Cleared directly, not through SetMouseControl, so a control being destroyed gets no
    // CM_MOUSELEAVE.
    if (gMouseControl == this)
        gMouseControl = nullptr;
    // Unlike the destructor, this goes through SetMouseCapture and so also releases the window
    // system's capture.
    if (gCaptureControl == this)
        SetMouseCapture(false);
    // Leaves the parent's list before component teardown begins, so the parent no longer lays out
    // or paints this control.
    if (parent_ != nullptr)
        parent_->RemoveControl(this);
    TComponent::BeforeDestruction();
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    // When the popup menu's component is freed, both pointers are dropped together, so popupMenu_
    // never outlives its component.
    if (operation == opRemove && component != nullptr && component == popupMenuComponent_) {
        popupMenu_ = nullptr;
        popupMenuComponent_ = nullptr;
    }
    // When the action itself is freed, the link is reset; Action() is read before the reset so the
    // comparison can still be made.
    if (operation == opRemove && component != nullptr && actionLink_ != nullptr && component == Action())
        actionLink_.reset();
    TComponent::Notification(component, operation);
}

void TControl::SetPopupMenuSlot(TPopupMenu* menu, TComponent* component)
{
    // The free notification is withdrawn only from a different, previous component. The new
    // component is registered so that Notification can clear the slot when it is freed.
    if (popupMenuComponent_ != nullptr && popupMenuComponent_ != component)
        popupMenuComponent_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    popupMenuComponent_ = component;
    if (component != nullptr)
        component->FreeNotification(this);
}

void TControl::SetPopupMenuComponent(TComponent* component)
{
    // A non-null component needs an installed cast and must convert to a menu. Otherwise
    // EPropertyError is thrown and the slot is left unchanged; null clears it.
    if (component != nullptr && gPopupMenuCast == nullptr)
        throw EPropertyError("Invalid property value");
    TPopupMenu* menu = component != nullptr ? gPopupMenuCast(component) : nullptr;
    if (component != nullptr && menu == nullptr)
        throw EPropertyError("Invalid property value");
    SetPopupMenuSlot(menu, component);
}

void TControl::Publish(TPublisher<TControl>& p)
{
    p.Property("Left", &TControl::Left, &TControl::SetLeft);
    p.Property("Top", &TControl::Top, &TControl::SetTop);
    p.Property("Width", &TControl::Width, &TControl::SetWidth);
    p.Property("Height", &TControl::Height, &TControl::SetHeight);
    p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    // SetAlign resets Anchors to AnchorAlign[align], so Anchors is streamed only when it differs
    // from that derived value.
    p.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored([](TControl* c) {
        return c->Anchors() != AnchorAlign[c->Align()];
    });
    p.Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Default(bdLeftToRight);
    p.Property("Action", &TControl::Action, &TControl::SetAction);
    p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
    // A color taken from the parent is not streamed. Font and ShowHint below follow the same rule
    // with their own Parent flags.
    p.Color("Color", &TControl::Color, &TControl::SetColor).Stored([](TControl* c) { return !c->ParentColor(); });
    p.Property("Constraints", &TControl::Constraints);
    p.Cursor("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault);
    p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    p.Property("Font", &TControl::Font).Stored([](TControl* c) { return !c->ParentFont(); });
    p.Property("Hint", &TControl::Hint, &TControl::SetHint);
    // The default differs per instance, taken from parentColorByDefault_, so ParentColor is
    // written only when it departs from that control's own default.
    p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).InstanceDefault([](TControl* c) {
        return c->parentColorByDefault_;
    });
    p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    p.Property("PopupMenu", &TControl::PopupMenuComponent, &TControl::SetPopupMenuComponent);
    p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored([](TControl* c) {
        return !c->ParentShowHint();
    });
    p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    p.Property("OnClick", &TControl::GetOnClick, &TControl::SetOnClick);
    p.Property("OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick);
    p.Property("OnMouseDown", &TControl::GetOnMouseDown, &TControl::SetOnMouseDown);
    p.Property("OnMouseEnter", &TControl::GetOnMouseEnter, &TControl::SetOnMouseEnter);
    p.Property("OnMouseLeave", &TControl::GetOnMouseLeave, &TControl::SetOnMouseLeave);
    p.Property("OnMouseMove", &TControl::GetOnMouseMove, &TControl::SetOnMouseMove);
    p.Property("OnMouseUp", &TControl::GetOnMouseUp, &TControl::SetOnMouseUp);
    p.Property("OnResize", &TControl::GetOnResize, &TControl::SetOnResize);
    p.Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    p.Cursor("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(crDrag);
    p.Property("DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    p.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    p.Property("OnCanResize", &TControl::GetOnCanResize, &TControl::SetOnCanResize);
    p.Property("OnConstrainedResize", &TControl::GetOnConstrainedResize, &TControl::SetOnConstrainedResize);
    p.Property("OnContextPopup", &TControl::GetOnContextPopup, &TControl::SetOnContextPopup);
    p.Property("OnDragDrop", &TControl::GetOnDragDrop, &TControl::SetOnDragDrop);
    p.Property("OnDragOver", &TControl::GetOnDragOver, &TControl::SetOnDragOver);
    p.Property("OnEndDock", &TControl::GetOnEndDock, &TControl::SetOnEndDock);
    p.Property("OnEndDrag", &TControl::GetOnEndDrag, &TControl::SetOnEndDrag);
    p.Property("OnStartDock", &TControl::GetOnStartDock, &TControl::SetOnStartDock);
    p.Property("OnStartDrag", &TControl::GetOnStartDrag, &TControl::SetOnStartDrag);
}

// ===== TControl: messages ==================================================

const TMessageMap& TControl::MessageMap()
{
    // The root map has a null parent, so DispatchFrom ends its walk here and falls back to
    // DefaultHandler for anything not listed.
    static const TMessageMap map(nullptr, {
                                              OnMessage<&TControl::WMLButtonDown>(WM_LBUTTONDOWN),
                                              OnMessage<&TControl::WMLButtonUp>(WM_LBUTTONUP),
                                              OnMessage<&TControl::WMLButtonDblClk>(WM_LBUTTONDBLCLK),
                                              OnMessage<&TControl::WMRButtonDown>(WM_RBUTTONDOWN),
                                              OnMessage<&TControl::WMRButtonUp>(WM_RBUTTONUP),
                                              OnMessage<&TControl::WMMButtonDown>(WM_MBUTTONDOWN),
                                              OnMessage<&TControl::WMMButtonUp>(WM_MBUTTONUP),
                                              OnMessage<&TControl::WMMouseMove>(WM_MOUSEMOVE),
                                              OnMessage<&TControl::WMMouseWheel>(WM_MOUSEWHEEL),
                                              OnMessage<&TControl::CMMouseEnter>(CM_MOUSEENTER),
                                              OnMessage<&TControl::CMMouseLeave>(CM_MOUSELEAVE),
                                              OnMessage<&TControl::CMParentFontChanged>(CM_PARENTFONTCHANGED),
                                              OnMessage<&TControl::CMParentColorChanged>(CM_PARENTCOLORCHANGED),
                                              OnMessage<&TControl::CMParentShowHintChanged>(CM_PARENTSHOWHINTCHANGED),
                                              OnMessage<&TControl::CMFontChanged>(CM_FONTCHANGED),
                                              OnMessage<&TControl::CMColorChanged>(CM_COLORCHANGED),
                                              OnMessage<&TControl::CMVisibleChanged>(CM_VISIBLECHANGED),
                                              OnMessage<&TControl::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                              OnMessage<&TControl::CMTextChanged>(CM_TEXTCHANGED),
                                              OnMessage<&TControl::CMHitTest>(CM_HITTEST),
                                              OnMessage<&TControl::CMParentBiDiModeChanged>(CM_PARENTBIDIMODECHANGED),
                                          });
    return map;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Result starts at 0, so a handler that does not set it makes Perform return 0.
    TMessage message{msg, wParam, lParam, 0};
    // The call is synchronous and goes through windowProc_, so a replaced window procedure sees
    // messages sent with Perform too.
    windowProc_(message);
    return message.Result;
}

void TControl::SetWindowProc(const TWndMethod& proc)
{
    // An unassigned proc restores the default, so windowProc_ is never left empty.
    windowProc_ = proc.Assigned() ? proc : MakeEvent<&TControl::WndProc>(this);
}

void TControl::WndProc(TMessage& message)
{
    // Controls without csDoubleClicks see a second click as a click.
    if (!controlStyle_.Contains(csDoubleClicks)) {
        // The rewrite happens before dispatch, so the button-down handlers run as for a first
        // click, including capture and csClicked.
        if (message.Msg == WM_LBUTTONDBLCLK)
            message.Msg = WM_LBUTTONDOWN;
        else if (message.Msg == WM_RBUTTONDBLCLK)
            message.Msg = WM_RBUTTONDOWN;
        else if (message.Msg == WM_MBUTTONDBLCLK)
            message.Msg = WM_MBUTTONDOWN;
    }
    Dispatch(message);
}

void TControl::Dispatch(TMessage& message)
{
    DispatchFrom(&GetMessageMap(), message);
}

void TControl::DispatchFrom(const TMessageMap* map, TMessage& message)
{
    // Walks from the most specific map toward the root; the first matching handler runs and ends
    // dispatch. DefaultHandler runs only when no map in the chain has an entry.
    for (; map != nullptr; map = map->Parent()) {
        if (TMessageMap::Handler handler = map->Find(message.Msg)) {
            handler(this, message);
            return;
        }
    }
    DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage& message)
{
    switch (message.Msg) {
    // The length excludes the terminating zero.
    case WM_GETTEXTLENGTH: message.Result = static_cast<LRESULT>(text_.size()); break;
    case WM_GETTEXT:
        // WParam is the buffer size including the terminator, so at most WParam-1 characters are
        // copied. With text "Hello" and WParam 4, the buffer receives "Hel" and Result is 3. A
        // zero size or a null buffer leaves Result at 0.
        if (message.WParam > 0 && message.LParam != 0) {
            auto* buffer = reinterpret_cast<char*>(message.LParam);
            const std::size_t n = std::min<std::size_t>(text_.size(), message.WParam - 1);
            std::copy_n(text_.data(), n, buffer);
            buffer[n] = '\0';
            message.Result = static_cast<LRESULT>(n);
        }
        break;
    case WM_SETTEXT:
        // A null pointer clears the text. Going through SetText means TextChanged and
        // CM_TEXTCHANGED fire as for any other change.
        SetText(message.LParam != 0 ? AnsiString(reinterpret_cast<const char*>(message.LParam)) : AnsiString());
        message.Result = 1;
        break;
    default: break;
    }
}

// ===== TControl: geometry ==================================================

void TControl::SetParent(TWinControl* parent)
{
    // Re-parenting to the current parent is a no-op. This method never assigns parent_ itself;
    // that is left to RemoveControl and InsertControl.
    if (parent == parent_)
        return;
    // Nor one of its own children at any depth: the tree would become a
    // loop (a form stream can ask for it, by an inherited child's name).
    for (const TControl* up = parent; up != nullptr; up = up->Parent())
        if (up == this)
            throw EInvalidOperation("A control cannot have itself as its parent");
    // The control leaves its old parent before joining the new one, so it is never listed in two
    // parents at once.
    if (parent_ != nullptr)
        parent_->RemoveControl(this);
    if (parent != nullptr)
        parent->InsertControl(this);
}

void TControl::ApplySizeRules(int& width, int& height)
{
    // OnCanResize is asked only when the size really changes. A veto restores the current width
    // and height, but the limits below still apply to them.
    if ((width != width_ || height != height_) && OnCanResize.Assigned()) {
        int w = width;
        int h = height;
        bool resize = true;
        OnCanResize(this, w, h, resize);
        if (resize) {
            width = w;
            height = h;
        } else {
            width = width_;
            height = height_;
        }
    }
    int minW = 0;
    int minH = 0;
    int maxW = 0;
    int maxH = 0;
    SizeLimits(minW, minH, maxW, maxH);
    // The handler works on copies of the limits. Its limits are applied first and the Constraints'
    // limits last, so Constraints win: a request of 400 with a handler max of 300 and a constraint
    // max of 200 becomes 300, then 200.
    if (OnConstrainedResize.Assigned()) {
        int handlerMinW = minW;
        int handlerMinH = minH;
        int handlerMaxW = maxW;
        int handlerMaxH = maxH;
        OnConstrainedResize(this, handlerMinW, handlerMinH, handlerMaxW, handlerMaxH);
        TSizeConstraints::Clamp(width, height, handlerMinW, handlerMinH, handlerMaxW, handlerMaxH);
    }
    TSizeConstraints::Clamp(width, height, minW, minH, maxW, maxH);
}

void TControl::SizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    // All four values come straight from the Constraints object, where 0 means no limit.
    minWidth = constraints_->MinWidth();
    minHeight = constraints_->MinHeight();
    maxWidth = constraints_->MaxWidth();
    maxHeight = constraints_->MaxHeight();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // The rules run before the comparison, so a request clamped back to the current bounds changes
    // nothing and fires no events.
    ApplySizeRules(width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const bool sizeChanged = width != width_ || height != height_;
    // The old area is invalidated before the fields change and the new area after, so both get
    // repainted. Both calls pass visible_, not Showing().
    InvalidateControl(visible_, false);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    InvalidateControl(visible_, false);
    BoundsChanged(sizeChanged);
}

void TControl::BoundsChanged(bool sizeChanged)
{
    // While the parent is aligning, anchor distances are not re-recorded, so positions set by
    // alignment do not overwrite the stored anchor rules.
    if (parent_ == nullptr || !parent_->aligning_)
        UpdateAnchorRules();
    if (sizeChanged)
        Resize();
    // RequestAlign acts only for aligned controls.
    RequestAlign();
}

RECT TControl::ClientRect()
{
    // A plain control's client area is its whole size, starting at 0,0.
    return {0, 0, width_, height_};
}

void TControl::SetClientSize(int width, int height)
{
    const RECT client = ClientRect();
    // The difference between the bounds and the client area is added to the requested client size.
    // If width_ is 100 and client.right is 96, a client width of w gives a bounds width of w+4.
    SetBounds(left_, top_, width_ - client.right + width, height_ - client.bottom + height);
}

POINT TControl::ClientOrigin()
{
    // A control without a parent treats its own left and top as its screen origin; otherwise the
    // offsets are summed up the parent chain.
    if (parent_ == nullptr)
        return {left_, top_};
    POINT origin = parent_->ClientOrigin();
    return {origin.x + left_, origin.y + top_};
}

POINT TControl::ClientToScreen(POINT point)
{
    const POINT origin = ClientOrigin();
    return {point.x + origin.x, point.y + origin.y};
}

POINT TControl::ScreenToClient(POINT point)
{
    const POINT origin = ClientOrigin();
    return {point.x - origin.x, point.y - origin.y};
}

// ===== TControl: layout ====================================================

void TControl::SetAlign(TAlign value)
{
    if (value == align_)
        return;
    const TAlign old = align_;
    align_ = value;
    // Anchors are reset to the set the table gives for the new alignment, which replaces any
    // custom anchors.
    anchors_ = AnchorAlign[value];
    // Leaving an alignment keeps the bounds the alignment gave.
    if (old != alNone && value == alNone)
        UpdateAnchorRules();
    RequestAlign();
}

void TControl::SetAnchors(TAnchors value)
{
    if (value == anchors_)
        return;
    anchors_ = value;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules()
{
    // With no parent, while loading, or while the parent holds anchors, the rules are only marked
    // invalid, to be taken again later.
    if (parent_ == nullptr || HasState(csLoading) || parent_->AnchorsHeld()) {
        anchorRulesValid_ = false;
        return;
    }
    const RECT client = parent_->AnchorArea();
    const int pw = client.right - client.left;
    const int ph = client.bottom - client.top;
    // Both dimensions must be non-positive to skip; one positive side is enough to record the
    // rules.
    if (pw <= 0 && ph <= 0) {
        // The parent has no size yet: the rules are taken once it has one.
        anchorRulesValid_ = false;
        return;
    }
    anchorParentWidth_ = pw;
    anchorParentHeight_ = ph;
    // Stores distances to the parent's right and bottom edges. With pw 300, left_ 20 and width_
    // 100, anchorRight_ is 180.
    anchorRight_ = pw - (left_ + width_);
    anchorBottom_ = ph - (top_ + height_);
    anchorRulesValid_ = true;
}

void TControl::RequestAlign()
{
    // Only aligned controls ask the parent to realign, and this control is passed to
    // AlignChildren.
    if (parent_ != nullptr && align_ != alNone)
        parent_->AlignChildren(this);
}

void TControl::BringToFront()
{
    if (parent_ == nullptr)
        return;
    // The last entry in the parent's controls_ list is the topmost.
    auto& list = parent_->controls_;
    std::erase(list, this);
    list.push_back(this);
    // A windowed control with a handle reorders its window. Otherwise the control is drawn by its
    // parent and is only repainted.
    if (auto* w = dynamic_cast<TWinControl*>(this); w != nullptr && w->HandleAllocated())
        SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate();
    // Alignment is requested again after the list order has changed.
    if (align_ != alNone)
        RequestAlign();
}

void TControl::SendToBack()
{
    if (parent_ == nullptr)
        return;
    auto& list = parent_->controls_;
    std::erase(list, this);
    // Moving to the front of the list puts the control below its siblings.
    list.insert(list.begin(), this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w != nullptr && w->HandleAllocated())
        SetWindowPos(w->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    else
        Invalidate();
    if (align_ != alNone)
        RequestAlign();
}

// ===== TControl: state =====================================================

bool TControl::Showing() const
{
    // Visibility must hold all the way up the chain. A visible root counts as showing.
    if (!visible_)
        return false;
    return parent_ == nullptr || parent_->Showing();
}

void TControl::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    // WParam carries the new state as 1 or 0.
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
    if (parent_ != nullptr && align_ != alNone)
        RequestAlign();
}

void TControl::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value)
{
    // Even setting the current color ends inheritance from the parent.
    if (value == color_) {
        parentColor_ = false;
        return;
    }
    color_ = value;
    parentColor_ = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value)
{
    if (value == parentColor_)
        return;
    parentColor_ = value;
    // Turning inheritance off keeps the color the control already has.
    if (value)
        ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    // Nothing happens unless the control inherits, has a parent, and the parent's color actually
    // differs, so no needless repaint is caused.
    if (!parentColor_ || parent_ == nullptr || parent_->Color() == color_)
        return;
    color_ = parent_->Color();
    Perform(CM_COLORCHANGED);
}

void TControl::SetFont(TFont* value)
{
    font_->Assign(value);
}

void TControl::FontChanged(TObject*)
{
    // adoptingFont_ tells a copy from the parent apart from a user edit. Only a user edit ends
    // ParentFont.
    if (!adoptingFont_)
        parentFont_ = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool value)
{
    if (value == parentFont_)
        return;
    parentFont_ = value;
    if (value)
        ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!parentFont_ || parent_ == nullptr)
        return;
    // Assigning the font calls FontChanged, which sees the flag and keeps parentFont_ true while
    // still sending CM_FONTCHANGED.
    adoptingFont_ = true;
    try {
        font_->Assign(parent_->Font());
    } catch (...) {
        adoptingFont_ = false;
        throw;
    }
    adoptingFont_ = false;
}

void TControl::SetText(const AnsiString& value)
{
    if (value == text_)
        return;
    text_ = value;
    // The window text is updated before the TextChanged hook and CM_TEXTCHANGED run.
    if (auto* w = dynamic_cast<TWinControl*>(this); w != nullptr && w->HandleAllocated())
        SetWindowTextA(w->handle_, text_.c_str());
    TextChanged();
    Perform(CM_TEXTCHANGED);
}

// Updates the text and any window text, but calls no TextChanged and sends no CM_TEXTCHANGED.
void TControl::SetTextQuietly(const AnsiString& value)
{
    if (value == text_)
        return;
    text_ = value;
    if (auto* w = dynamic_cast<TWinControl*>(this); w != nullptr && w->HandleAllocated())
        SetWindowTextA(w->handle_, text_.c_str());
}

void TControl::SetCursor(TCursor value)
{
    if (value == cursor_)
        return;
    cursor_ = value;
    Perform(CM_CURSORCHANGED);
}

void TControl::SetShowHint(bool value)
{
    // Inheritance ends even when the value is unchanged. SetBiDiMode below follows the same rule.
    parentShowHint_ = false;
    if (value == showHint_)
        return;
    showHint_ = value;
    Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value)
{
    if (value == parentShowHint_)
        return;
    parentShowHint_ = value;
    // Turning inheritance on sends the parent-changed message to this control itself, which copies
    // the parent's value at once.
    if (value)
        Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode value)
{
    parentBiDiMode_ = false;
    if (value == biDiMode_)
        return;
    biDiMode_ = value;
    Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool value)
{
    if (value == parentBiDiMode_)
        return;
    parentBiDiMode_ = value;
    if (value)
        Perform(CM_PARENTBIDIMODECHANGED);
}

void TControl::CMParentBiDiModeChanged(TMessage&)
{
    // Copies the parent's mode only while inheriting and only when it differs, then announces the
    // change.
    if (parentBiDiMode_ && parent_ != nullptr && parent_->BiDiMode() != biDiMode_) {
        biDiMode_ = parent_->BiDiMode();
        Perform(CM_BIDIMODECHANGED);
    }
}

bool TControl::DoContextPopup(POINT mousePos)
{
    // Returns false unless OnContextPopup sets handled.
    bool handled = false;
    if (OnContextPopup.Assigned())
        OnContextPopup(this, mousePos, handled);
    return handled;
}

TCustomForm* TControl::GetParentForm() const
{
    const TControl* c = this;
    // Climbs to the root of the parent chain. The result is non-null only when that root is a
    // TWinControl whose AsForm returns a form; a windowless root gives null.
    while (c->parent_ != nullptr)
        c = c->parent_;
    auto* top = dynamic_cast<TWinControl*>(const_cast<TControl*>(c));
    return top != nullptr ? top->AsForm() : nullptr;
}

// Re-applies the current bounds so ApplySizeRules clamps them to the new limits. If the clamped
// size equals the current one, SetBounds returns early.
void TControl::ConstraintsChanged(TObject*)
{
    // SetBounds keeps the limits.
    SetBounds(left_, top_, width_, height_);
}

// ===== TControl: painting ==================================================

void TControl::InvalidateControl(bool isVisible, bool isOpaque)
{
    // A windowless control has no window of its own, so its bounds rectangle is invalidated in the
    // parent's window. An opaque control is not erased first.
    if (!isVisible || parent_ == nullptr || !parent_->HandleAllocated())
        return;
    const RECT r = BoundsRect();
    InvalidateRect(parent_->handle_, &r, isOpaque ? FALSE : TRUE);
}

void TControl::Invalidate()
{
    InvalidateControl(visible_, controlStyle_.Contains(csOpaque));
}

void TControl::Update()
{
    // Flushes pending paint on the parent's window, where this control is drawn.
    if (parent_ != nullptr)
        parent_->Update();
}

void TControl::Repaint()
{
    // The control's area is invalidated and the parent is updated at once, so the repaint happens
    // now rather than at the next paint cycle.
    if (!visible_ || parent_ == nullptr || !parent_->HandleAllocated())
        return;
    Invalidate();
    parent_->Update();
}

void TControl::PaintTo(HDC dc)
{
    // The DC state is saved and restored around the paint, so the clip set here does not leak to
    // the caller. The origin is not moved, so drawing lands where the DC's current origin puts it.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, width_, height_);
    // The DC travels in WParam of the WM_PAINT message.
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
}

HDC TControl::AcquireCanvasDC()
{
    if (parent_ == nullptr || !parent_->HandleAllocated())
        return nullptr;
    HDC dc = GetDC(parent_->handle_);
    if (dc == nullptr)
        return nullptr;
    // The parent's DC is shifted so that 0,0 is this control's top-left corner, then clipped to
    // its size. Pair each call with ReleaseCanvasDC; without a parent handle the result is null.
    SetViewportOrgEx(dc, left_, top_, nullptr);
    IntersectClipRect(dc, 0, 0, width_, height_);
    return dc;
}

void TControl::ReleaseCanvasDC(HDC dc)
{
    ReleaseDC(parent_ != nullptr ? parent_->handle_ : nullptr, dc);
}

// ===== TControl: mouse =====================================================

bool TControl::MouseCapture() const
{
    // Reflects only the framework's record, not the window system's capture.
    return gCaptureControl == this;
}

void TControl::SetMouseCapture(bool value)
{
    if (value == MouseCapture())
        return;
    // Releasing clears the framework record first, then the system capture.
    if (!value) {
        gCaptureControl = nullptr;
        ReleaseCapture();
        return;
    }
    // A windowed control captures on its own handle; a windowless one captures on its parent's
    // window.
    HWND window = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(this))
        window = w->Handle();
    else if (parent_ != nullptr)
        window = parent_->Handle();
    // Without a window no capture is taken, and MouseCapture() stays false.
    if (window == nullptr)
        return;
    SetCapture(window);
    gCaptureControl = this;
}

void TControl::Click()
{
    // OnClick of the control's own, unless it is its action's handler: then
    // the action executes (updated, only when enabled, its list first).
    TBasicAction* action = Action();
    // Tracing the three branches: with OnClick set to something other than the action's OnExecute,
    // OnClick runs. With an action and a link outside design time, the link executes. Otherwise
    // OnClick runs if assigned, for example when there is no action at all.
    if (OnClick.Assigned() && action != nullptr && !(OnClick == action->OnExecute()))
        OnClick(this);
    else if (actionLink_ != nullptr && action != nullptr && !HasState(csDesigning))
        actionLink_->Execute(this);
    else if (OnClick.Assigned())
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick.Assigned())
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown.Assigned())
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove.Assigned())
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp.Assigned())
        OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos)
{
    // OnMouseWheel is asked first. Only if it leaves handled false does the directional event
    // fire; a delta of 0 counts as upward.
    bool handled = false;
    if (OnMouseWheel.Assigned())
        OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    if (!handled)
        handled = wheelDelta < 0 ? DoMouseWheelDown(shift, mousePos) : DoMouseWheelUp(shift, mousePos);
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, POINT mousePos)
{
    bool handled = false;
    if (OnMouseWheelDown.Assigned())
        OnMouseWheelDown(this, shift, mousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, POINT mousePos)
{
    bool handled = false;
    if (OnMouseWheelUp.Assigned())
        OnMouseWheelUp(this, shift, mousePos, handled);
    return handled;
}

void TControl::Resize()
{
    if (OnResize.Assigned())
        OnResize(this);
}

bool TControl::HitTest(int x, int y)
{
    // The test is half-open: with width_ 50, x 49 hits and x 50 misses.
    return x >= 0 && y >= 0 && x < width_ && y < height_;
}

void TControl::DoMouseDown(TMessage& message, TMouseButton button, TShiftState shift)
{
    // The extra shift state, such as ssDouble from a double click, is merged with the key flags.
    // csNoStdEvents suppresses only the events, not capture or click tracking.
    if (!controlStyle_.Contains(csNoStdEvents))
        MouseDown(button, shift + KeysToShiftState(message.WParam), message.XPos(), message.YPos());
}

void TControl::DoMouseUp(TMessage& message, TMouseButton button)
{
    if (!controlStyle_.Contains(csNoStdEvents))
        MouseUp(button, KeysToShiftState(message.WParam), message.XPos(), message.YPos());
}

void TControl::WMLButtonDown(TMessage& message)
{
    // Capture makes the button-up arrive even when it is released outside the control.
    if (controlStyle_.Contains(csCaptureMouse))
        SetMouseCapture(true);
    // csClicked marks a press that may become a click when the button is released.
    if (controlStyle_.Contains(csClickEvents))
        controlState_ << csClicked;
    controlState_ << csLButtonDown;
    DoMouseDown(message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& message)
{
    // DblClick fires before the mouse-down event. csClicked is not set, so the release that
    // follows does not also produce a Click.
    if (controlStyle_.Contains(csCaptureMouse))
        SetMouseCapture(true);
    if (controlStyle_.Contains(csClickEvents))
        DblClick();
    DoMouseDown(message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& message)
{
    // Capture is released before Click, so a Click handler runs with the mouse already free.
    if (controlStyle_.Contains(csCaptureMouse))
        SetMouseCapture(false);
    controlState_ >> csLButtonDown;
    if (controlState_.Contains(csClicked)) {
        controlState_ >> csClicked;
        const RECT r = ClientRect();
        const int x = message.XPos();
        const int y = message.YPos();
        // The release must fall inside the client rectangle, half-open: with width 50, x 50 gives
        // no Click.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            Click();
    }
    DoMouseUp(message, mbLeft);
}

void TControl::WMRButtonDown(TMessage& message)
{
    DoMouseDown(message, mbRight, {});
}

void TControl::WMRButtonUp(TMessage& message)
{
    DoMouseUp(message, mbRight);
    // The window system turns the release into WM_CONTEXTMENU for windows;
    // a windowless control asks its parent's window, which finds it under
    // the point.
    if (dynamic_cast<TWinControl*>(this) != nullptr)
        DefaultHandler(message);
    else if (parent_ != nullptr && parent_->HandleAllocated()) {
        // The point is converted to screen coordinates, as WM_CONTEXTMENU expects. The WORD casts
        // keep negative coordinates as 16-bit values that the receiver can sign-extend back, and
        // WParam carries the parent's window handle.
        const POINT p = ClientToScreen(POINT{message.XPos(), message.YPos()});
        parent_->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(parent_->Handle()),
                         MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
}

void TControl::WMMButtonDown(TMessage& message)
{
    DoMouseDown(message, mbMiddle, {});
}

void TControl::WMMButtonUp(TMessage& message)
{
    DoMouseUp(message, mbMiddle);
}

void TControl::WMMouseMove(TMessage& message)
{
    if (!controlStyle_.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(message.WParam), message.XPos(), message.YPos());
}

void TControl::WMMouseWheel(TMessage& message)
{
    // The signed wheel delta sits in the high word and the key flags in the low word. For
    // WM_MOUSEWHEEL the position is in screen coordinates.
    const int delta = static_cast<short>(message.WParamHi());
    const POINT pos{message.XPos(), message.YPos()};
    // A handled wheel sets Result to 1; otherwise default processing runs.
    if (DoMouseWheel(KeysToShiftState(message.WParamLo()), delta, pos))
        message.Result = 1;
    else
        DefaultHandler(message);
}

void TControl::CMMouseEnter(TMessage&)
{
    if (OnMouseEnter.Assigned())
        OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage&)
{
    if (OnMouseLeave.Assigned())
        OnMouseLeave(this);
}

void TControl::CMParentFontChanged(TMessage&)
{
    ParentFontChanged();
}

void TControl::CMParentColorChanged(TMessage&)
{
    ParentColorChanged();
}

void TControl::CMParentShowHintChanged(TMessage&)
{
    if (parentShowHint_ && parent_ != nullptr && parent_->ShowHint() != showHint_) {
        showHint_ = parent_->ShowHint();
        Perform(CM_SHOWHINTCHANGED);
    }
}

void TControl::CMFontChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMColorChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage&)
{
    // The control is invalidated even when just hidden, so the area it occupied is redrawn. The
    // area is erased unless the control is now both visible and opaque.
    InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque));
}

void TControl::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMTextChanged(TMessage&)
{
    Invalidate();
}

void TControl::CMHitTest(TMessage& message)
{
    // The point is in the control's coordinates and is answered by the overridable HitTest.
    message.Result = HitTest(message.XPos(), message.YPos()) ? HTCLIENT : HTNOWHERE;
}

// ===== TControl: streaming =================================================

TComponent* TControl::GetParentComponent()
{
    // For streaming, the control's parent component is its parent control.
    return parent_;
}

void TControl::SetParentComponent(TComponent* parent)
{
    // A parent that is not a TWinControl is ignored, and the control keeps its current parent.
    if (auto* w = dynamic_cast<TWinControl*>(parent))
        SetParent(w);
}

void TControl::Loaded()
{
    // The base Loaded runs first, then the work deferred while loading is done: anchor rules are
    // taken, inherited font and color are copied, and alignment is requested.
    TComponent::Loaded();
    UpdateAnchorRules();
    if (parentFont_)
        ParentFontChanged();
    if (parentColor_)
        ParentColorChanged();
    RequestAlign();
}
