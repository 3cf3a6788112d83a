// TCustomForm: top-level windows, showing, modal runs, closing, activation.
//
// Contents: type information | seams | life | streaming | the window |
// showing | modal runs | closing | appearance | focus | menu | MDI | handlers
#include "platform/vcl/Form.h"

#include "platform/classes/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/win/User.h"

#include <algorithm>
#include <vector>

namespace {

TModalScript gModalScript;
// The answer a scripted modal run ends with once the script is done and no messages remain;
// mrCancel when no script is installed.
TModalResult gModalDefault = mrCancel;
bool gModalScriptInstalled = false;
// Both start null: with no menu hook MenuChanged only sends CM_MENUCHANGED, and with no cast
// SetMenuComponent rejects every non-null component.
TFormMenuHook gFormMenuHook = nullptr;
TMainMenuCast gMainMenuCast = nullptr;

constexpr const char* kMdiClientClass = "MDICLIENT";

// The parent of an MDI client is its frame window; the frame is null when that window belongs to
// no control or its control is not a form.
TCustomForm* FrameOfClient(HWND client)
{
    TWinControl* control = FindControl(GetParent(client));
    return control != nullptr ? control->AsForm() : nullptr;
}

// The children that take part in an arrangement: minimised ones keep their place.
std::vector<TCustomForm*> ArrangedChildren(const TCustomForm& frame)
{
    std::vector<TCustomForm*> children;
    for (int i = 0; i < frame.MDIChildCount(); ++i) {
        TCustomForm* f = frame.MDIChildren(i);
        // A child without a handle counts as not minimised and is arranged too.
        if (!f->HandleAllocated() || !IsIconic(f->Handle()))
            children.push_back(f);
    }
    return children;
}

// The client's own cascade: each child two thirds of the client, one caption
// further down and right than the one before.
void CascadeChildren(HWND client, const TCustomForm& frame)
{
    // With a caption height of 23 and a frame of 4 the step is 27, so the third child sits at (54,
    // 54); in a 900x600 client each child is 600x400.
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    RECT r{};
    GetClientRect(client, &r);
    int i = 0;
    for (TCustomForm* f : ArrangedChildren(frame)) {
        // GetClientRect gives left and top 0, so right and bottom are the client's width and
        // height.
        f->SetBounds(i * step, i * step, r.right * 2 / 3, r.bottom * 2 / 3);
        ++i;
    }
}

// The client's own tiling: equal rows (horizontal) or columns (vertical).
void TileChildren(HWND client, const TCustomForm& frame, bool horizontal)
{
    // Minimised children are left out, so they keep their place and take no row or column.
    const std::vector<TCustomForm*> children = ArrangedChildren(frame);
    const int count = static_cast<int>(children.size());
    if (count == 0)
        return;
    RECT r{};
    GetClientRect(client, &r);
    for (int i = 0; i < count; ++i) {
        if (horizontal) {
            // Integer division leaves the remainder unused: three rows in a 100-pixel-high client
            // are 33 pixels each and end at 99.
            const int h = r.bottom / count;
            children[static_cast<std::size_t>(i)]->SetBounds(0, i * h, r.right, h);
        } else {
            const int w = r.right / count;
            children[static_cast<std::size_t>(i)]->SetBounds(i * w, 0, w, r.bottom);
        }
    }
}

// The client window of an MDI frame: it answers the MDI messages for the
// frame's children.
LRESULT MdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Returns the handle of the topmost visible child form, or 0 when the client has no frame form
    // or the frame has no active child.
    case WM_MDIGETACTIVE:
        if (TCustomForm* frame = FrameOfClient(hwnd)) {
            TCustomForm* child = frame->ActiveMDIChild();
            return child != nullptr ? reinterpret_cast<LRESULT>(child->Handle()) : 0;
        }
        return 0;
    case WM_MDIACTIVATE:
        if (wParam != 0) {
            // The child that goes and the child that comes both hear of it:
            // wParam names the one deactivated, lParam the one activated.
            HWND activated = reinterpret_cast<HWND>(wParam);
            // The child active before is read before the z-order changes; ActiveMDIChild takes the
            // topmost visible child, so afterwards it would already give the new one.
            TCustomForm* frame = FrameOfClient(hwnd);
            TCustomForm* before = frame != nullptr ? frame->ActiveMDIChild() : nullptr;
            HWND deactivated = before != nullptr && before->HandleAllocated() ? before->Handle() : nullptr;
            // Raising the window to the top makes it the child that ActiveMDIChild reports from
            // now on.
            SetWindowPos(activated, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SetFocus(activated);
            // Activating the child that is already active notifies nobody. Otherwise both windows
            // get the same pair, and IsWindow skips a window destroyed in the meantime.
            if (deactivated != activated) {
                const auto from = reinterpret_cast<WPARAM>(deactivated);
                const auto to = reinterpret_cast<LPARAM>(activated);
                if (deactivated != nullptr && IsWindow(deactivated))
                    SendMessageA(deactivated, WM_MDIACTIVATE, from, to);
                if (IsWindow(activated))
                    SendMessageA(activated, WM_MDIACTIVATE, from, to);
            }
        }
        return 0;
    case WM_MDICASCADE:
        if (TCustomForm* frame = FrameOfClient(hwnd))
            CascadeChildren(hwnd, *frame);
        // Returns 1 whether or not a frame was found, the same as for WM_MDITILE.
        return 1;
    case WM_MDITILE:
        if (TCustomForm* frame = FrameOfClient(hwnd))
            TileChildren(hwnd, *frame, (wParam & MDITILE_HORIZONTAL) != 0);
        return 1;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void EnsureMdiClientClass()
{
    WNDCLASSA wc{};
    // The class is registered once per module instance; a later call finds it through
    // GetClassInfoA and returns at once.
    if (GetClassInfoA(HInstance, kMdiClientClass, &wc))
        return;
    wc.lpfnWndProc = MdiClientProc;
    wc.hInstance = HInstance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    // A class background may be given as a system colour index plus one instead of a real brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_APPWORKSPACE + 1));
    wc.lpszClassName = kMdiClientClass;
    RegisterClassA(&wc);
}

}  // namespace

// ===== Type information ====================================================

const TTypeInfo& EnumTypeInfo(TFormBorderStyle)
{
    // Built on the first call as a function-local static and shared by every later call.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TBorderIcon)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TFormStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TWindowState)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TPosition)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                       "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TCloseAction)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TCloseAction", {"caNone", "caHide", "caFree", "caMinimize"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TTileMode)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTileMode", {"tbHorizontal", "tbVertical"});
    return info;
}

void SetControlBorderStyle(TWinControl& control, TFormBorderStyle& field, TFormBorderStyle value)
{
    // Any value other than bsNone is stored as bsSingle, so bsSizeable ends up as bsSingle. An
    // unchanged result makes no new window, and CM_BORDERCHANGED follows the new window.
    if (value != bsNone)
        value = bsSingle;
    if (value == field)
        return;
    field = value;
    control.RecreateWnd();
    control.Perform(CM_BORDERCHANGED);
}

// ===== Seams ===============================================================

void SetModalScript(TModalScript script, TModalResult defaultResult)
{
    // Installing a script also sets the default answer; ClearModalScript puts mrCancel back. The
    // flag is separate from the callable, so an installed empty script still makes ShowModal take
    // the scripted loop.
    gModalScript = std::move(script);
    gModalDefault = defaultResult;
    gModalScriptInstalled = true;
}

void ClearModalScript()
{
    gModalScript = nullptr;
    gModalDefault = mrCancel;
    gModalScriptInstalled = false;
}

bool ModalScriptInstalled()
{
    return gModalScriptInstalled;
}

void SetFormMenuHook(TFormMenuHook hook)
{
    gFormMenuHook = hook;
}

void SetMainMenuCast(TMainMenuCast cast)
{
    gMainMenuCast = cast;
}

// A null control has no parent form.
TCustomForm* GetParentForm(const TControl* control)
{
    return control != nullptr ? control->GetParentForm() : nullptr;
}

// ===== Life ================================================================

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), icon_(std::make_unique<TIcon>()), canvas_(std::make_unique<TControlCanvas>())
{
    // A form starts hidden. It is shown through SetVisible, or through a streamed Visible that
    // Loaded turns into a showing.
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetVisibleFlag(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    SetParentShowHint(false);
    // The size a form has until something else sets its bounds.
    SetBounds(0, 0, 320, 240);
    canvas_->SetControl(this);
    // The Screen list is what ShowModal, MDIChildCount and MDIChildren scan; BeforeDestruction
    // takes the form out again.
    if (Screen != nullptr)
        Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    // Detaches the canvas from the form before the form's members go.
    canvas_->SetControl(nullptr);
}

void TCustomForm::AfterConstruction()
{
    TWinControl::AfterConstruction();
    // created_ is set before OnCreate runs. BeforeDestruction tests it, so OnDestroy runs only for
    // a form that got this far. showWhenCreated_ is set by Loaded when streaming finished before
    // construction did.
    created_ = true;
    DoCreate();
    if (showWhenCreated_) {
        showWhenCreated_ = false;
        SetVisible(true);
    }
}

void TCustomForm::BeforeDestruction()
{
    // OnDestroy sees the form whole, with its controls.
    if (created_) {
        created_ = false;
        // An exception from OnDestroy is handled here, and destruction goes on to the steps below.
        RunHandlingExceptions(this, [this] { DoDestroy(); });
    }
    if (Screen != nullptr)
        Screen->RemoveForm(this);
    // The menu component would otherwise still notify this form when it is freed.
    if (menuComponent_ != nullptr)
        menuComponent_->RemoveFreeNotification(this);
    TWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate()
{
    if (OnCreate.Assigned())
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy.Assigned())
        OnDestroy(this);
}

// ===== Streaming ===========================================================

void TCustomForm::Publish(TPublisher<TCustomForm>& p)
{
    p.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    p.Property("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).Default(false);
    p.Property("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue).Default(255);
    p.Property("AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll).Default(false);
    p.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    // Client width and height go through the form's own setters, which hold the values while the
    // form is loading and apply them in Loaded.
    p.Property("ClientHeight", &TCustomForm::FormClientHeight, &TCustomForm::SetFormClientHeight);
    p.Property("ClientWidth", &TCustomForm::FormClientWidth, &TCustomForm::SetFormClientWidth);
    p.Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    p.Property("Menu", &TCustomForm::MenuComponent, &TCustomForm::SetMenuComponent);
    p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    p.Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder);
    p.Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    p.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    p.Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
    p.Property("TileMode", &TCustomForm::TileMode, &TCustomForm::SetTileMode).Default(tbHorizontal);
    p.Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    p.Property("OnActivate", &TCustomForm::GetOnActivate, &TCustomForm::SetOnActivate);
    p.Property("OnClose", &TCustomForm::GetOnClose, &TCustomForm::SetOnClose);
    p.Property("OnCloseQuery", &TCustomForm::GetOnCloseQuery, &TCustomForm::SetOnCloseQuery);
    p.Property("OnCreate", &TCustomForm::GetOnCreate, &TCustomForm::SetOnCreate);
    p.Property("OnDeactivate", &TCustomForm::GetOnDeactivate, &TCustomForm::SetOnDeactivate);
    p.Property("OnDestroy", &TCustomForm::GetOnDestroy, &TCustomForm::SetOnDestroy);
    p.Property("OnHide", &TCustomForm::GetOnHide, &TCustomForm::SetOnHide);
    p.Property("OnPaint", &TCustomForm::GetOnPaint, &TCustomForm::SetOnPaint);
    p.Property("OnShow", &TCustomForm::GetOnShow, &TCustomForm::SetOnShow);
}

void TCustomForm::SetFormClientWidth(int value)
{
    // Kept in pendingClientWidth_ until Loaded, which applies it after the inherited Loaded has
    // run.
    if (HasState(csLoading))
        pendingClientWidth_ = value;
    else
        SetClientWidth(value);
}

void TCustomForm::SetFormClientHeight(int value)
{
    // The streamed height is also kept as designedClientHeight_.
    if (HasState(csLoading))
        pendingClientHeight_ = designedClientHeight_ = value;
    else
        SetClientHeight(value);
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    // -1 means nothing is pending. A form file with only ClientHeight = 300 keeps the current
    // client width and gets a client height of 300.
    if (pendingClientWidth_ >= 0 || pendingClientHeight_ >= 0) {
        SetClientSize(pendingClientWidth_ >= 0 ? pendingClientWidth_ : ClientWidth(),
                      pendingClientHeight_ >= 0 ? pendingClientHeight_ : ClientHeight());
        pendingClientWidth_ = -1;
        pendingClientHeight_ = -1;
    }
    // A form file that says Visible = True shows the form once it is whole:
    // after OnCreate when the form is being constructed.
    if (Visible()) {
        // Clearing the flag first makes SetVisible(true) see a change, so OnShow and
        // CM_VISIBLECHANGED run in full.
        SetVisibleFlag(false);
        if (created_)
            SetVisible(true);
        else
            showWhenCreated_ = true;
    }
}

void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // The components without a parent (timers, menus, data sets) come first.
    if (root == this) {
        // Only when this form is the root being streamed are its parentless components passed to
        // proc, ahead of those the inherited GetChildren lists.
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            if (!c->HasParent())
                proc(c);
        }
    }
    TWinControl::GetChildren(proc, root);
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    // Each pointer the form keeps to the removed component is cleared, so the form never uses a
    // component that is being freed.
    if (operation == opRemove) {
        if (component == menuComponent_) {
            menu_ = nullptr;
            menuComponent_ = nullptr;
        }
        if (component == windowMenu_)
            windowMenu_ = nullptr;
        if (component == activeControl_)
            activeControl_ = nullptr;
        if (component == designedActiveControl_)
            designedActiveControl_ = nullptr;
    }
    TWinControl::Notification(component, operation);
}

// ===== The window ==========================================================

bool TCustomForm::HasMenuBar() const
{
    // A menu on an MDI child does not count as a menu bar of the child.
    return menu_ != nullptr && formStyle_ != fsMDIChild;
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // Removes the child, popup, visible and clip-siblings bits. A form is a top-level window
    // without a parent, and it becomes visible only through ShowWindowNow.
    params.Style &= ~(WS_CHILD | WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS);
    params.Style |= WS_CLIPCHILDREN;
    params.WndParent = nullptr;
    switch (borderStyle_) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION;
        params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        params.Style |= WS_CAPTION;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    // WS_SYSMENU only with a border. Minimise and maximise boxes only for bsSingle and bsSizeable,
    // so dialogs and tool windows never get them.
    if (borderStyle_ != bsNone) {
        if (borderIcons_.Contains(biSystemMenu))
            params.Style |= WS_SYSMENU;
        if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
            if (borderIcons_.Contains(biMinimize))
                params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize))
                params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (formStyle_ == fsStayOnTop)
        params.ExStyle |= WS_EX_TOPMOST;
    // The layered bit is set at creation; UpdateLayered, run after CreateWnd, sets the alpha
    // value.
    if (alphaBlend_)
        params.ExStyle |= WS_EX_LAYERED;
    if (Parent() != nullptr) {
        // A form placed on another control is a child window there.
        params.Style =
            (params.Style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) |
            WS_CHILD | WS_CLIPSIBLINGS;
        params.ExStyle &= ~(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW);
        // Computing the parameters (ClientRect does) makes no windows.
        params.WndParent = Parent()->HandleAllocated() ? Parent()->Handle() : nullptr;
        if (Visible())
            params.Style |= WS_VISIBLE;
        return;
    }
    if (formStyle_ == fsMDIChild) {
        TCustomForm* frame = Application != nullptr ? Application->MainForm() : nullptr;
        // An MDI child needs the application's main form to be another form in fsMDIForm style;
        // otherwise creating its window throws EInvalidOperation.
        if (frame == nullptr || frame == this || frame->FormStyle() != fsMDIForm)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        params.Style = (params.Style & ~WS_POPUP) | WS_CHILD | WS_CLIPSIBLINGS;
        // The child goes into the frame's MDI client. Without a client it goes into the frame
        // window, and without a frame handle it has no parent.
        params.WndParent = frame->clientHandle_ != nullptr ? frame->clientHandle_
                           : frame->HandleAllocated()      ? frame->Handle()
                                                           : nullptr;
    }
}

void TCustomForm::CreateWnd()
{
    TWinControl::CreateWnd();
    UpdateLayered();
    // The client is made once and sized to the frame's client area; WMSize keeps it that size
    // afterwards. DestroyWnd clears clientHandle_, so a recreated frame gets a new client.
    if (formStyle_ == fsMDIForm && clientHandle_ == nullptr) {
        EnsureMdiClientClass();
        const RECT r = ClientRect();
        clientHandle_ = CreateWindowExA(0, kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, r.right,
                                        r.bottom, Handle(), nullptr, HInstance, nullptr);
    }
    // A new window has no menu yet, so the menu is attached again after every CreateWnd.
    if (menu_ != nullptr)
        MenuChanged(true);
}

void TCustomForm::DestroyWnd()
{
    // The canvas's handle belongs to the window that is being destroyed.
    canvas_->FreeHandle();
    clientHandle_ = nullptr;  // goes with the frame window
    TWinControl::DestroyWnd();
}

void TCustomForm::PaintWindow(HDC dc)
{
    // The scope binds the canvas to the paint DC while Paint and OnPaint run, then unbinds it.
    TCanvasPaintScope scope(*canvas_, dc);
    Paint();
}

void TCustomForm::Paint()
{
    if (OnPaint.Assigned())
        OnPaint(this);
}

// ===== Showing =============================================================

bool TCustomForm::Showing() const
{
    // A form counts as showing exactly when its own Visible flag is set, whatever its parent does.
    return Visible();
}

void TCustomForm::SetVisible(bool value)
{
    // While loading, only the flag is stored; Loaded turns it into a real showing.
    if (HasState(csLoading)) {
        SetVisibleFlag(value);
        return;
    }
    if (value == Visible())
        return;
    if (value) {
        // OnShow sees the form visible, so it can choose the control that
        // takes the focus when the window shows.
        SetVisibleFlag(true);
        // If OnShow throws, the flag goes back to false and no CM_VISIBLECHANGED is sent, so the
        // window does not appear.
        try {
            DoShow();
        } catch (...) {
            SetVisibleFlag(false);
            throw;
        }
    } else {
        // OnHide runs while the form still counts as visible.
        DoHide();
        SetVisibleFlag(false);
    }
    // CM_VISIBLECHANGED does the window work: on showing it makes the handle, places the form and
    // shows it.
    Perform(CM_VISIBLECHANGED, value ? 1 : 0);
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

void TCustomForm::BringToFront()
{
    // Only a form with a handle that is visible is activated; Show calls this right after
    // SetVisible.
    if (HandleAllocated() && Visible())
        SetActiveWindow(Handle());
}

void TCustomForm::DoShow()
{
    if (OnShow.Assigned())
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide.Assigned())
        OnHide(this);
}

namespace {

// The work area of the monitor of the window the user works in: the active
// one, else the shown main form, else the form's own (a form not yet shown
// has no say). A form centred on the screen or the desktop opens there.
RECT ActiveWorkArea(TCustomForm& form)
{
    HWND from = GetActiveWindow();
    // The form itself does not count as the window the user works in, so a form shown again while
    // active looks to the main form instead.
    if (from != nullptr && form.HandleAllocated() && from == form.Handle())
        from = nullptr;
    TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    if (from == nullptr && main != nullptr && main != &form && main->HandleAllocated() &&
        IsWindowVisible(main->Handle()))
        from = main->Handle();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Without such a window, or without monitor information for it, the form's own monitor
    // decides.
    if (from == nullptr || !GetMonitorInfoA(MonitorFromWindow(from, MONITOR_DEFAULTTONEAREST), &info))
        return form.WorkArea();
    return info.rcWork;
}

}  // namespace

void TCustomForm::ApplyPosition()
{
    // Set before the switch, so every position is handled at the first showing. After that
    // CMVisibleChanged calls this again only for centred forms.
    positioned_ = true;
    int x = Left();
    int y = Top();
    auto centreOn = [&](const RECT& r) {
        // A work area (0,0)-(1920,1040) and an 800x600 form give x = 560 and y = 220.
        x = r.left + ((r.right - r.left) - Width()) / 2;
        y = r.top + ((r.bottom - r.top) - Height()) / 2;
    };
    // Over a form the user sees; one hidden (the main window in the tray)
    // or minimised is nowhere to centre on, nor is the whole desktop of
    // several monitors: then as a form centred on the screen.
    auto shownForm = [this](TCustomForm* over) {
        return over != nullptr && over != this && over->HandleAllocated() && IsWindowVisible(over->Handle()) &&
               !IsIconic(over->Handle());
    };
    switch (position_) {
    case poScreenCenter:
    // poDesktopCenter is handled exactly like poScreenCenter.
    case poDesktopCenter: centreOn(ActiveWorkArea(*this)); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* over = nullptr;
        if (position_ == poMainFormCenter)
            over = Application != nullptr ? Application->MainForm() : nullptr;
        else
            over = dynamic_cast<TCustomForm*>(Owner());
        centreOn(shownForm(over) ? over->BoundsRect() : ActiveWorkArea(*this));
        break;
    }
    // The other positions leave the bounds as they are. The form still counts as positioned.
    default: return;
    }
    // Never off the top-left of the work area it opens on.
    const RECT centred{x, y, x + Width(), y + Height()};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromRect(&centred, MONITOR_DEFAULTTONEAREST), &info)) {
        // Only the top-left is kept in: a 1200-pixel-high form in a 1040-pixel work area centres
        // at y = -80, is moved to 0, and its bottom runs over.
        x = std::max(x, static_cast<int>(info.rcWork.left));
        y = std::max(y, static_cast<int>(info.rcWork.top));
    }
    SetBounds(x, y, Width(), Height());
}

RECT TCustomForm::WorkArea() const
{
    const RECT bounds = BoundsRect();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // Without monitor information the primary screen's full size is used.
    if (!GetMonitorInfoA(MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST), &info))
        return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return info.rcWork;
}

bool TCustomForm::KeepsToWorkArea() const
{
    // Forms placed on another control, MDI children, and forms being designed are not kept inside
    // the work area.
    return Parent() == nullptr && formStyle_ != fsMDIChild && !HasState(csDesigning);
}

void TCustomForm::SizeLimits(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight)
{
    TWinControl::SizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    if (!KeepsToWorkArea())
        return;
    const RECT work = WorkArea();
    // The minimum size is lowered to the work area, so a large minimum never forces the form past
    // the screen. The maximum is left alone.
    minWidth = std::min(minWidth, static_cast<int>(work.right - work.left));
    minHeight = std::min(minHeight, static_cast<int>(work.bottom - work.top));
}

void TCustomForm::FitInWorkArea()
{
    // Minimised or maximised windows are sized by the system and left as they are.
    if (!KeepsToWorkArea() || !HandleAllocated() || IsIconic(Handle()) || IsZoomed(Handle()))
        return;
    const RECT work = WorkArea();
    const int width = std::min(Width(), static_cast<int>(work.right - work.left));
    const int height = std::min(Height(), static_cast<int>(work.bottom - work.top));
    // The width is at most the work width, so the clamp range is never empty. With a work area
    // 0..1920, an 800-wide form at left 1500 moves to 1120.
    const int left = std::clamp(Left(), static_cast<int>(work.left), static_cast<int>(work.right) - width);
    const int top = std::clamp(Top(), static_cast<int>(work.top), static_cast<int>(work.bottom) - height);
    // A form about to show maximised keeps that state: these are the bounds
    // it restores to.
    const TWindowState state = windowState_;
    SetBounds(left, top, width, height);
    // SetBounds can bring a WM_SIZE that WMSize turns into wsNormal; the saved state is put back.
    windowState_ = state;
}

void TCustomForm::ShowWindowNow()
{
    int command = SW_SHOWNORMAL;
    if (windowState_ == wsMaximized)
        command = SW_SHOWMAXIMIZED;
    else if (windowState_ == wsMinimized)
        command = SW_SHOWMINIMIZED;
    // These ShowWindow commands also activate the window.
    ShowWindow(Handle(), command);
}

void TCustomForm::CMVisibleChanged(TMessage& message)
{
    if (Visible()) {
        // The window made now reports the normal state in its first WM_SIZE;
        // the state asked for is the one it shows in.
        const TWindowState state = windowState_;
        HandleNeeded();
        windowState_ = state;
        // A centred form (on the screen, the desktop, the main form or its
        // owner) is centred again at every showing, where that window is
        // now (where it was dragged to last time does not count); the other
        // positions are taken once.
        const bool centred = position_ == poScreenCenter || position_ == poDesktopCenter ||
                             position_ == poMainFormCenter || position_ == poOwnerFormCenter;
        // The size first, so that a centred form is centred at the size it
        // shows with; then whatever Position did is kept inside the work area,
        // as the desktop has it now (read again: a dock may have come or gone
        // since).
        if (KeepsToWorkArea())
            ReadMonitorsAgain();
        FitInWorkArea();
        // At the first showing the position is always applied. Later showings re-centre only
        // centred forms in the normal state; a maximised or minimised form keeps its restore
        // bounds.
        if (!positioned_ || (centred && windowState_ == wsNormal))
            ApplyPosition();
        FitInWorkArea();
        ShowWindowNow();
    } else if (HandleAllocated()) {
        // A form that never had a handle has no window to hide.
        ShowWindow(Handle(), SW_HIDE);
    }
    // TWinControl's handling would show the window without activating it.
    Inherited<TWinControl>(message);
}

// ===== Modal runs ==========================================================

TModalResult TCustomForm::ShowModal()
{
    // A visible, disabled or already modal form, or an MDI child, cannot run modally.
    if (Visible() || !Enabled() || modal_ || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    if (GetCapture() != nullptr)
        ReleaseCapture();
    HWND activeBefore = GetActiveWindow();
    // The other forms take no input while this one runs.
    std::vector<HWND> disabled;
    if (Screen != nullptr) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            // Only windows that are visible and enabled now are disabled. finish re-enables
            // exactly these, so windows that were already disabled stay disabled.
            if (f == this || !f->HandleAllocated() || !IsWindowVisible(f->Handle()) || !IsWindowEnabled(f->Handle()))
                continue;
            disabled.push_back(f->Handle());
        }
    }
    for (HWND h : disabled)
        EnableWindow(h, FALSE);
    // mrNone means the run goes on. Any other value, such as the mrCancel that Close sets, asks
    // the loop to end.
    modal_ = true;
    modalResult_ = mrNone;
    if (Application != nullptr)
        Application->ModalStarted();
    // Runs on both the normal and the exceptional exit; IsWindow skips windows destroyed during
    // the run.
    auto finish = [&] {
        for (HWND h : disabled)
            if (IsWindow(h))
                EnableWindow(h, TRUE);
        modal_ = false;
        if (Application != nullptr)
            Application->ModalFinished();
    };
    try {
        Show();
        // Read once, so a script that clears itself during the run does not switch the loop to
        // real message handling.
        const bool scripted = gModalScriptInstalled;
        if (scripted && gModalScript) {
            TModalScript script = gModalScript;  // the script may run nested modal forms
            script(*this);
        }
        for (;;) {
            // CloseModal sets modalResult_ back to mrNone when OnCloseQuery refuses or OnClose
            // chooses caNone, and the loop then goes on.
            if (modalResult_ != mrNone) {
                // The end of the run is asked for: OnCloseQuery may refuse it.
                CloseModal();
                if (modalResult_ != mrNone)
                    break;
            }
            // The application terminating, or the form hidden some other way, ends the run with
            // mrCancel.
            if (Application == nullptr || Application->Terminated() || !Visible()) {
                modalResult_ = mrCancel;
                break;
            }
            if (!scripted) {
                Application->HandleMessage();
                continue;
            }
            MSG msg;
            // The scripted loop drains messages without waiting. False with no result yet means
            // the queue is empty.
            if (!Application->ProcessMessage(msg) && modalResult_ == mrNone) {
                // The script is done and nothing is left to happen: the
                // default answer ends the run, asked like any other.
                modalResult_ = gModalDefault;
                CloseModal();
                // Even a refused default answer ends a scripted run, so the script can never leave
                // it waiting.
                if (modalResult_ == mrNone)
                    modalResult_ = gModalDefault;
                break;
            }
        }
        // A released form is deleted by CM_RELEASE and is not hidden here.
        if (!releasing_)
            Hide();
        ForgetFocus();
    } catch (...) {
        finish();
        // On an exception the window is hidden directly rather than through Hide, so OnHide does
        // not run; the flag is then cleared by hand.
        if (HandleAllocated() && !releasing_)
            ShowWindow(Handle(), SW_HIDE);
        SetVisibleFlag(false);
        ForgetFocus();
        throw;
    }
    const TModalResult result = modalResult_;
    finish();
    // Activation goes back to the window that was active before, if it still exists and is
    // visible.
    if (activeBefore != nullptr && IsWindow(activeBefore) && IsWindowVisible(activeBefore))
        SetActiveWindow(activeBefore);
    return result;
}

void TCustomForm::CloseModal()
{
    // The action starts as caNone, so a refused CloseQuery leaves modalResult_ at mrNone. OnClose
    // gets caHide as its default. caHide and caMinimize keep the result, and the loop hides the
    // form.
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone: modalResult_ = mrNone; break;
    case caFree: Release(); break;
    default: break;
    }
}

// ===== Closing =============================================================

bool TCustomForm::CloseQuery()
{
    // An MDI frame may close only if every child agrees; asking stops at the first refusal.
    if (formStyle_ == fsMDIForm) {
        for (int i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery())
                return false;
    }
    bool canClose = true;
    if (OnCloseQuery.Assigned())
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action)
{
    if (OnClose.Assigned())
        OnClose(this, action);
}

void TCustomForm::Close()
{
    // Inside a modal run, Close only asks the loop to end with mrCancel; the loop itself runs
    // OnCloseQuery and OnClose.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    // An MDI child minimises by default when it has a minimise box. Without one it stays open
    // unless OnClose chooses another action.
    if (formStyle_ == fsMDIChild)
        action = borderIcons_.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the application for every action except caNone, instead of
    // hiding, minimising or freeing it.
    if (Application != nullptr && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        ForgetFocus();
        break;
    case caMinimize: SetWindowState(wsMinimized); break;
    // caFree frees the form through Release.
    default: Release(); break;
    }
}

void TCustomForm::Release()
{
    // Repeated calls post a single CM_RELEASE.
    if (releasing_)
        return;
    releasing_ = true;
    // The form is deleted only when the posted message is handled, after the code now running has
    // returned.
    PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&)
{
    // The form deletes itself inside its own handler; nothing may use the object after this line.
    delete this;
}

void TCustomForm::WMClose(TMessage&)
{
    Close();
}

// ===== Appearance ==========================================================

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    // Unlike SetControlBorderStyle, every value is kept as given.
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    // While loading, the window is made later with the streamed style, so nothing is recreated
    // now.
    if (!HasState(csLoading))
        RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons value)
{
    if (value == borderIcons_)
        return;
    borderIcons_ = value;
    if (!HasState(csLoading))
        RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle value)
{
    if (value == formStyle_)
        return;
    const TFormStyle old = formStyle_;
    formStyle_ = value;
    if (HasState(csLoading) || !HandleAllocated())
        return;
    // Going to or from stay-on-top between the non-MDI styles changes only the z-order: fsNormal
    // to fsStayOnTop uses HWND_TOPMOST without a new window. Any change that involves an MDI style
    // recreates the window.
    if ((old == fsStayOnTop) != (value == fsStayOnTop) && old != fsMDIChild && value != fsMDIChild &&
        old != fsMDIForm && value != fsMDIForm) {
        SetWindowPos(Handle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState value)
{
    if (value == windowState_)
        return;
    windowState_ = value;
    // Without a shown window only the field changes; CMVisibleChanged shows the window in this
    // state later.
    if (!HandleAllocated() || !Visible())
        return;
    switch (value) {
    case wsMaximized: ShowWindow(Handle(), SW_SHOWMAXIMIZED); break;
    case wsMinimized: ShowWindow(Handle(), SW_MINIMIZE); break;
    case wsNormal: ShowWindow(Handle(), SW_RESTORE); break;
    }
    // A window manager asked to maximise, minimise or restore the window may
    // keep it as it is (a tiling one's tile, one that never iconifies), or do
    // it later (WM_SIZE): the form's state is the window's, so a window still
    // on the screen works as the shown one it is.
    if (HandleAllocated() && Visible())
        windowState_ = IsIconic(Handle()) != FALSE ? wsMinimized : IsZoomed(Handle()) != FALSE ? wsMaximized : wsNormal;
}

void TCustomForm::SetAlphaBlend(bool value)
{
    if (value == alphaBlend_)
        return;
    alphaBlend_ = value;
    UpdateLayered();
}

void TCustomForm::SetAlphaBlendValue(int value)
{
    // Values out of range are clamped: 300 becomes 255 and -5 becomes 0.
    value = std::clamp(value, 0, 255);
    if (value == alphaBlendValue_)
        return;
    alphaBlendValue_ = value;
    UpdateLayered();
}

void TCustomForm::UpdateLayered()
{
    if (!HandleAllocated())
        return;
    const LONG_PTR ex = GetWindowLongA(Handle(), GWL_EXSTYLE);
    // The layered bit is added only when it is missing, and the alpha is set every time. Turning
    // blending off removes the bit.
    if (alphaBlend_) {
        if ((ex & WS_EX_LAYERED) == 0)
            SetWindowLongA(Handle(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(Handle(), 0, static_cast<BYTE>(alphaBlendValue_), LWA_ALPHA);
    } else if ((ex & WS_EX_LAYERED) != 0) {
        SetWindowLongA(Handle(), GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    }
}

void TCustomForm::SetIcon(TIcon* value)
{
    // Copies the given icon into the form's own icon_; the form never takes value over.
    icon_->Assign(value);
}

// ===== Focus ===============================================================

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == activeControl_)
        return;
    // The control must be on this form and must not be the form itself. Outside loading it must
    // also be able to take the focus, or EInvalidOperation is thrown.
    if (control != nullptr &&
        (control == this || control->GetParentForm() != this || (!HasState(csLoading) && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    // The streamed choice is remembered as designedActiveControl_, which ForgetFocus returns to.
    if (HasState(csLoading))
        designedActiveControl_ = control;
    // The focus moves now only on an active form with a window; otherwise WMActivate focuses
    // activeControl_ later.
    if (control != nullptr && !HasState(csLoading) && active_ && HandleAllocated())
        ::SetFocus(control->Handle());
}

void TCustomForm::FocusControl(TWinControl* control)
{
    // Focuses the control at once when it can; otherwise only records it, with SetActiveControl's
    // checks.
    if (active_ && HandleAllocated() && control != nullptr && control->CanFocus())
        control->SetFocus();
    else
        SetActiveControl(control);
}

void TCustomForm::PrepareFocus(TWinControl* control)
{
    // Records the control without moving the focus; the form itself is never its own active
    // control.
    if (control != this)
        activeControl_ = control;
}

void TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (control != nullptr && control != this)
        activeControl_ = control;
    TWinControl::SetFocusedControl(control);
    // The screen hears of the change only when this form is the active one.
    if (Screen != nullptr && Screen->ActiveForm() == this)
        Screen->ActiveControlChanged();
}

void TCustomForm::ControlRemoved(const TControl* control)
{
    // Walks each kept control's parent chain, so removing a panel also clears an active edit that
    // lies inside it.
    for (TWinControl** kept : {&activeControl_, &designedActiveControl_}) {
        for (const TControl* c = *kept; c != nullptr; c = c->Parent()) {
            if (c == control) {
                *kept = nullptr;
                break;
            }
        }
    }
}

// Whatever had the focus when the form closed, it opens again at its first
// box: the control its form file names as active, else the first in tab
// order (SetFocusToActiveControl), as a dialog made anew would. A form that
// was only hidden (a main window in the tray) comes back as it was; OnShow,
// or a caller before the showing, may still choose another control.
void TCustomForm::ForgetFocus()
{
    activeControl_ = designedActiveControl_;
    ForgetFocusedControl();
}

void TCustomForm::SetFocusToActiveControl()
{
    TWinControl* c = activeControl_;
    // Falls back to the first control in tab order, then to the form's own window when no control
    // can take the focus.
    if (c == nullptr || !c->CanFocus())
        c = FindNextControl(nullptr, true, true, false);
    if (c != nullptr && c->CanFocus())
        ::SetFocus(c->Handle());
    else
        ::SetFocus(Handle());
}

void TCustomForm::Activate()
{
    if (OnActivate.Assigned())
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate.Assigned())
        OnDeactivate(this);
}

void TCustomForm::WMActivate(TMessage& message)
{
    // The default handling would give the focus to the form's own window.
    if (message.WParamLo() != WA_INACTIVE) {
        // WA_ACTIVE and WA_CLICKACTIVE are handled alike. The focus is placed before OnActivate
        // runs, so the handler sees it.
        active_ = true;
        if (Screen != nullptr)
            Screen->SetActiveForm(this);
        SetFocusToActiveControl();
        Activate();
    } else {
        active_ = false;
        Deactivate();
    }
}

void TCustomForm::CMDialogKey(TMessage& message)
{
    // The controls first: the cancel and default buttons answer here.
    Inherited<TCustomForm>(message);
    // A control, such as a default or cancel button, already took the key.
    if (message.Result != 0)
        return;
    const WORD key = static_cast<WORD>(message.WParam);
    // Keys pressed with Alt or Ctrl are left to others.
    if (GetKeyState(VK_MENU) < 0 || GetKeyState(VK_CONTROL) < 0)
        return;
    switch (key) {
    case VK_TAB:
        // Shift+Tab goes backwards; a result of 1 marks the key as used.
        SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
        message.Result = 1;
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // Arrows move among the controls in the active control's parent; the key is used only when
        // there is one.
        if (activeControl_ != nullptr && activeControl_->Parent() != nullptr) {
            activeControl_->Parent()->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN, false);
            message.Result = 1;
        }
        break;
    default: break;
    }
}

// ===== Menu ================================================================

void TCustomForm::SetMenuSlot(TMainMenu* menu, TComponent* component)
{
    // The free notification moves from the old component to the new one, so Notification clears
    // menu_ when the current menu component is freed.
    if (menuComponent_ != nullptr && menuComponent_ != component)
        menuComponent_->RemoveFreeNotification(this);
    menu_ = menu;
    menuComponent_ = component;
    if (component != nullptr)
        component->FreeNotification(this);
    // While loading, CreateWnd attaches the menu later.
    if (!HasState(csLoading))
        MenuChanged(true);
}

void TCustomForm::SetMenuComponent(TComponent* component)
{
    // The cast hook decides what counts as a main menu. A non-null component it rejects, or any
    // component when no hook is set, raises EPropertyError. Null clears the menu.
    TMainMenu* menu = component != nullptr && gMainMenuCast != nullptr ? gMainMenuCast(component) : nullptr;
    if (component != nullptr && menu == nullptr)
        throw EPropertyError("Invalid property value");
    SetMenuSlot(menu, component);
}

void TCustomForm::MenuChanged(bool rebuild)
{
    // CM_MENUCHANGED needs a window; the hook is told every time, also with a null menu.
    if (HandleAllocated())
        Perform(CM_MENUCHANGED, rebuild ? 1 : 0);
    if (gFormMenuHook != nullptr)
        gFormMenuHook(this, menu_);
}

// ===== MDI =================================================================

int TCustomForm::MDIChildCount() const
{
    // Counted afresh on each call by scanning all Screen forms for MDI children whose window
    // parent is this client; 0 for a form that is not an MDI frame.
    if (formStyle_ != fsMDIForm || clientHandle_ == nullptr || Screen == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f->FormStyle() == fsMDIChild && f->HandleAllocated() && GetParent(f->Handle()) == clientHandle_)
            ++n;
    }
    return n;
}

TCustomForm* TCustomForm::MDIChildren(int index) const
{
    if (Screen != nullptr && clientHandle_ != nullptr) {
        int n = 0;
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            // n++ == index counts the matching children. A negative or too large index falls
            // through to EListError.
            if (f->FormStyle() == fsMDIChild && f->HandleAllocated() && GetParent(f->Handle()) == clientHandle_ &&
                n++ == index)
                return f;
        }
    }
    throw EListError(Format("List index out of bounds (%d)", index));
}

TCustomForm* TCustomForm::ActiveMDIChild() const
{
    if (clientHandle_ == nullptr)
        return nullptr;
    // The top child window of the client area is the active child.
    for (HWND h = GetWindow(clientHandle_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        // Hidden children are skipped, so a hidden top child does not count as active.
        if (!IsWindowVisible(h))
            continue;
        if (TWinControl* c = FindControl(h); c != nullptr && c->AsForm() != nullptr)
            return c->AsForm();
    }
    return nullptr;
}

// Both arrangements are the client window's: a hook on it sees them.
void TCustomForm::Cascade()
{
    if (clientHandle_ != nullptr)
        SendMessageA(clientHandle_, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile()
{
    if (clientHandle_ != nullptr)
        SendMessageA(clientHandle_, WM_MDITILE, tileMode_ == tbHorizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
}

void TCustomForm::Next()
{
    TCustomForm* active = ActiveMDIChild();
    // Sending the active child to the bottom makes the next one the topmost, which ActiveMDIChild
    // then reports. With a single child nothing moves.
    if (active != nullptr && MDIChildCount() > 1)
        SetWindowPos(active->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::Previous()
{
    if (clientHandle_ == nullptr || MDIChildCount() < 2)
        return;
    // GW_HWNDLAST from the first child gives the bottom child; raising it undoes one Next.
    HWND last = GetWindow(GetWindow(clientHandle_, GW_CHILD), GW_HWNDLAST);
    if (last != nullptr)
        SetWindowPos(last, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ===== Handlers ============================================================

const TMessageMap& TCustomForm::MessageMap()
{
    // Messages not listed here go to TWinControl's map.
    static const TMessageMap map(&TWinControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomForm::WMActivate>(WM_ACTIVATE),
                                     OnMessage<&TCustomForm::WMClose>(WM_CLOSE),
                                     OnMessage<&TCustomForm::WMSize>(WM_SIZE),
                                     OnMessage<&TCustomForm::WMShowWindow>(WM_SHOWWINDOW),
                                     OnMessage<&TCustomForm::WMGetMinMaxInfo>(WM_GETMINMAXINFO),
                                     OnMessage<&TCustomForm::WMPaint>(WM_PAINT),
                                     OnMessage<&TCustomForm::CMVisibleChanged>(CM_VISIBLECHANGED),
                                     OnMessage<&TCustomForm::CMDialogKey>(CM_DIALOGKEY),
                                     OnMessage<&TCustomForm::CMRelease>(CM_RELEASE),
                                 });
    return map;
}

void TCustomForm::WMSize(TMessage& message)
{
    // The window's state follows WM_SIZE, so maximising or restoring by the user or the system
    // updates windowState_.
    switch (message.WParam) {
    case SIZE_MINIMIZED: windowState_ = wsMinimized; break;
    case SIZE_MAXIMIZED: windowState_ = wsMaximized; break;
    case SIZE_RESTORED: windowState_ = wsNormal; break;
    default: break;
    }
    Inherited<TCustomForm>(message);
    // A minimised window's client area says nothing about its content, so the scroll bars are left
    // as they are.
    if (message.WParam != SIZE_MINIMIZED)
        UpdateContentScroll();
    // The MDI client always fills the frame's client area.
    if (clientHandle_ != nullptr) {
        RECT r = ClientRect();
        MoveWindow(clientHandle_, 0, 0, r.right, r.bottom, TRUE);
    }
}

// The form's window shown by another hand than the form's own (a form hidden
// in the tray that the desktop restores: the display's WM_SYSCOMMAND, whose
// default handling shows the window): the form is shown from then on, as
// Show would have it, or none of its controls could take the focus again.
void TCustomForm::WMShowWindow(TMessage& message)
{
    // A nonzero WParam means the window is being shown; LParam 0 means a ShowWindow call rather
    // than a show caused by the parent. Nothing is done during destruction.
    if (message.WParam != 0 && message.LParam == 0 && !Visible() && !HasState(csDestroying)) {
        SetVisibleFlag(true);
        DoShow();
    }
    Inherited<TCustomForm>(message);
}

SIZE TCustomForm::ContentMinimum()
{
    if (!KeepsToWorkArea() || !HandleAllocated())
        return SIZE{0, 0};
    RECT client{};
    GetClientRect(Handle(), &client);
    // Frame size is the outer size minus the client size. With MinWidth 400, width 420 and client
    // width 404 the frame is 16, so the content needs at least 384.
    const int frameWidth = Width() - client.right;
    const int frameHeight = Height() - client.bottom;
    return SIZE{std::max(Constraints()->MinWidth() - frameWidth, 0),
                std::max(Constraints()->MinHeight() - frameHeight, 0)};
}

void TCustomForm::AdjustClientRect(RECT& rect)
{
    TWinControl::AdjustClientRect(rect);
    // Without content scroll bars the inherited rectangle stands.
    if (contentHorz_ == nullptr && contentVert_ == nullptr)
        return;
    const SIZE least = ContentMinimum();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int vbar = contentVert_ != nullptr ? contentVert_->Width() : 0;
    const int hbar = contentHorz_ != nullptr ? contentHorz_->Height() : 0;
    // The origin moves back by the scroll positions: scrolled 100 down, the content's top is at
    // -100.
    const int left = rect.left - (contentHorz_ != nullptr ? contentHorz_->Position() : 0);
    const int top = rect.top - (contentVert_ != nullptr ? contentVert_->Position() : 0);
    // A content frame keeps the room under the bars, which ShowFramePart reserves; otherwise the
    // bars take their room. Width 300, bar 17, least 400: 417 with a frame, 400 without.
    if (ContentFrame() != nullptr)
        rect = RECT{left, top, left + std::max(width, static_cast<int>(least.cx) + vbar),
                    top + std::max(height, static_cast<int>(least.cy) + hbar)};
    else
        rect = RECT{left, top, left + std::max(width - vbar, static_cast<int>(least.cx)),
                    top + std::max(height - hbar, static_cast<int>(least.cy))};
}

void TCustomForm::AlignControls(TControl* control, RECT& rect)
{
    TWinControl* frame = ContentFrame();
    // Without a single content frame the form aligns like any container.
    if (frame == nullptr) {
        TWinControl::AlignControls(control, rect);
        return;
    }
    if (contentHorz_ == nullptr && contentVert_ == nullptr) {
        // Without bars the frame's shown part is cleared, and the frame realigns only if one was
        // set before.
        const bool wasShownInPart = frame->ShownPart() != nullptr;
        frame->SetShownPart(nullptr);
        TWinControl::AlignControls(control, rect);
        if (wasShownInPart)
            frame->Realign();
        return;
    }
    // The frame learns which part is in view before aligning, so it can place its edge bars there.
    ShowFramePart(frame);
    TWinControl::AlignControls(control, rect);
    // Moved without a new size, the frame places its bars again itself.
    frame->Realign();
    int top = 0;
    int bottom = 0;
    frame->EdgeBars(top, bottom);
    // Unchanged edge-bar heights need no second pass.
    if (top == frame->ShownPart()->barsTop && bottom == frame->ShownPart()->barsBottom)
        return;
    // The bars took other heights at their width (a menu bar that wraps):
    // the scroll bars and the part in view follow.
    {
        // updatingScroll_ keeps UpdateContentScroll from running again while the bars are placed;
        // TRestoreOnExit puts back its earlier value.
        const TRestoreOnExit endOfUpdate(updatingScroll_);
        updatingScroll_ = true;
        PlaceContentBars();
    }
    ShowFramePart(frame);
    RECT again = ClientRect();
    AdjustClientRect(again);
    TWinControl::AlignControls(control, again);
    frame->Realign();
}

TWinControl* TCustomForm::ContentFrame() const
{
    TWinControl* frame = nullptr;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // The content frame is the one visible windowed control aligned alClient; any other
        // visible control besides the bars means there is none.
        if (c == contentHorz_ || c == contentVert_ || !c->Visible())
            continue;
        auto* w = dynamic_cast<TWinControl*>(c);
        if (w == nullptr || c->Align() != alClient || frame != nullptr)
            return nullptr;
        frame = w;
    }
    if (frame == nullptr)
        return nullptr;
    int top = 0;
    int bottom = 0;
    frame->EdgeBars(top, bottom);
    // The frame counts only if it has edge bars at its top or bottom.
    return top + bottom > 0 ? frame : nullptr;
}

void TCustomForm::ShowFramePart(TWinControl* frame)
{
    RECT client{};
    if (HandleAllocated())
        GetClientRect(Handle(), &client);
    TWinControl::TShownPart part;
    const int left = contentHorz_ != nullptr ? contentHorz_->Position() : 0;
    const int top = contentVert_ != nullptr ? contentVert_->Position() : 0;
    // The visible part in content coordinates: with a horizontal position of 100 and a 500-wide
    // client it spans 100 to 600.
    part.shown = RECT{left, top, left + client.right, top + client.bottom};
    part.reserveRight = contentVert_ != nullptr ? contentVert_->Width() : 0;
    part.reserveBottom = contentHorz_ != nullptr ? contentHorz_->Height() : 0;
    frame->EdgeBars(part.barsTop, part.barsBottom);
    frame->SetShownPart(&part);
}

void TCustomForm::UpdateContentScroll()
{
    // No bars are made or changed while bars are being placed, or while the form is loading or
    // being destroyed.
    if (updatingScroll_ || HasState(csDestroying) || HasState(csLoading))
        return;
    const SIZE least = ContentMinimum();
    RECT client{};
    if (HandleAllocated())
        GetClientRect(Handle(), &client);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int width = client.right;
    const int height = client.bottom;
    // A bar across one edge takes room from the other way too.
    bool horz = least.cx > width;
    bool vert = least.cy > height;
    // Two passes settle how the bars depend on each other. With a 500x400 client, least 490x420
    // and a 17-pixel bar, vert starts true, then horz gives 490 > 483 and is true, and vert stays
    // true.
    for (int pass = 0; pass < 2; ++pass) {
        horz = least.cx > width - (vert ? bar : 0);
        vert = least.cy > height - (horz ? bar : 0);
    }
    // Nothing to do when no bar is needed and none exists.
    if (!horz && !vert && contentHorz_ == nullptr && contentVert_ == nullptr)
        return;
    auto make = [&](TScrollBar*& scroll, bool wanted, TScrollBarKind kind) {
        if (!wanted) {
            // A bar no longer needed is deleted and nulled. An existing one is kept, so its
            // position survives.
            delete scroll;
            scroll = nullptr;
            return;
        }
        if (scroll != nullptr)
            return;
        // Made without an owner and parented to the form; it is deleted only here, in make. Its
        // OnChange realigns the content.
        scroll = new TScrollBar(nullptr);
        scroll->SetKind(kind);
        scroll->SetTabStop(false);
        scroll->OnChange = MakeEvent<&TCustomForm::ContentScrolled>(this);
        scroll->SetParent(this);
    };
    {
        const TRestoreOnExit endOfUpdate(updatingScroll_);
        updatingScroll_ = true;
        make(contentHorz_, horz, sbHorizontal);
        make(contentVert_, vert, sbVertical);
        PlaceContentBars();
    }
    // Realigns after updatingScroll_ is restored, so AlignControls works with the new bars.
    Realign();
}

void TCustomForm::PlaceContentBars()
{
    int top = 0;
    int bottom = 0;
    if (TWinControl* frame = ContentFrame())
        frame->EdgeBars(top, bottom);
    const SIZE least = ContentMinimum();
    RECT client{};
    if (HandleAllocated())
        GetClientRect(Handle(), &client);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int width = client.right - (contentVert_ != nullptr ? bar : 0);
    // The height leaves out the frame's bottom edge bars, so the horizontal bar sits above them.
    const int height = client.bottom - (contentHorz_ != nullptr ? bar : 0) - bottom;
    auto place = [&](TScrollBar* scroll, int length, int content, const RECT& at) {
        if (scroll == nullptr)
            return;
        // length is at least 1 and content at least length, so the top position content - length
        // is never negative. Length 400 and content 1000 give range 0..999, page 400, positions
        // 0..600.
        length = std::max(length, 1);
        content = std::max(content, length);
        scroll->SetBounds(at.left, at.top, at.right - at.left, std::max(0, static_cast<int>(at.bottom - at.top)));
        scroll->SetPageSize(0);
        // The position is clamped to the new range before the page size is set again.
        scroll->SetParams(std::clamp(scroll->Position(), 0, content - length), 0, content - 1);
        scroll->SetPageSize(length);
        scroll->SetSmallChange(16);
        // A large step is a page less 16 pixels, but never under 16.
        scroll->SetLargeChange(std::max(length - 16, 16));
        scroll->BringToFront();
    };
    place(contentHorz_, width, least.cx, RECT{0, height, width, height + bar});
    // The vertical bar starts below the top edge bars, and its content leaves out both edge-bar
    // heights.
    place(contentVert_, height - top, least.cy - top - bottom, RECT{width, top, width + bar, height});
}

void TCustomForm::ContentScrolled(TObject*)
{
    Realign();
}

void TCustomForm::WMGetMinMaxInfo(TMessage& message)
{
    // The user's drag of an edge stops at the form's limits.
    Inherited<TCustomForm>(message);
    // For WM_GETMINMAXINFO, LParam points to the MINMAXINFO filled by the inherited handling.
    auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    SizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    info->ptMinTrackSize.x = std::max(static_cast<int>(info->ptMinTrackSize.x), minWidth);
    info->ptMinTrackSize.y = std::max(static_cast<int>(info->ptMinTrackSize.y), minHeight);
    // A maximum applies only when the limit is positive, and it never goes below the minimum.
    if (maxWidth > 0)
        info->ptMaxTrackSize.x = std::max(std::min(static_cast<int>(info->ptMaxTrackSize.x), maxWidth), minWidth);
    if (maxHeight > 0)
        info->ptMaxTrackSize.y = std::max(std::min(static_cast<int>(info->ptMaxTrackSize.y), maxHeight), minHeight);
}

void TCustomForm::WMPaint(TMessage& message)
{
    // OnPaint makes the form paint itself like a custom control.
    if (!OnPaint.Assigned()) {
        Inherited<TCustomForm>(message);
        return;
    }
    // csCustomPaint is set only while the inherited handling runs and is cleared when the scope
    // ends.
    TControlStateScope custom(controlState_, csCustomPaint);
    Inherited<TCustomForm>(message);
}
