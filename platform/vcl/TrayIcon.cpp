// TTrayIcon.
#include "platform/vcl/TrayIcon.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Display.h"
#include "platform/win/User.h"

namespace {

constexpr const char* kWindowClass = "TTrayIconWindow";
constexpr UINT kCallbackMessage = WM_USER + 0x0C00;
// Posted to the icon's window when its form was minimised.
constexpr UINT kFormMinimizedMessage = WM_USER + 0x0C01;
// Posted to the icon's window when its form, hidden in the tray, was shown
// by another hand than the icon's restore.
constexpr UINT kFormShownMessage = WM_USER + 0x0C02;

// The icon's window hands the callback message to its component, whose
// address it keeps in GWLP_USERDATA.
LRESULT TrayWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kCallbackMessage || msg == kFormMinimizedMessage || msg == kFormShownMessage ||
        msg == TrayAreaChangedMessage()) {
        if (auto* icon = reinterpret_cast<TTrayIcon*>(GetWindowLongPtr(hwnd, GWLP_USERDATA))) {
            if (msg == kCallbackMessage)
                icon->HandleTrayMessage(static_cast<UINT>(lParam));
            else if (msg == kFormMinimizedMessage)
                icon->HandleFormMinimized();
            else if (msg == kFormShownMessage)
                icon->HandleFormShown();
            else
                icon->HandleAreaChanged();
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterTrayWindowClass()
{
    WNDCLASSA existing{};
    if (GetClassInfoA(0, kWindowClass, &existing))
        return;
    WNDCLASSA wc{};
    wc.lpfnWndProc = TrayWindowProc;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
}

}  // namespace

const TTypeInfo& EnumTypeInfo(TTrayMouseAction)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TTrayMouseAction", {"imNone", "imClick", "imDoubleClick", "imMouseDown", "imMouseUp",
                                              "imLeftClickUp", "imRightClickUp"});
    return info;
}

// ===== TTrayIcon ===========================================================

// What the watched form's chained WindowProc holds: the procedure it
// replaced and the icon, cleared when the icon goes (the form, or a skin
// that chained after it, may keep calling the link).
struct TTrayIcon::TFormLink {
    TTrayIcon* icon = nullptr;
    TWndMethod saved;
};

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner), iconsLink_(std::make_unique<TChangeLink>())
{
    iconsLink_->OnChange = MakeEvent<&TTrayIcon::IconsChanged>(this);
    WatchOwnerForm();
}

void TTrayIcon::WatchOwnerForm()
{
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (form == nullptr || HasState(csDesigning))
        return;
    formLink_ = std::make_shared<TFormLink>();
    formLink_->icon = this;
    formLink_->saved = form->WindowProc();
    form->SetWindowProc(TWndMethod::FromFunction([link = formLink_](TMessage& message) {
        // The window system asks whether the form, minimised, goes into the
        // area: only while its icon is shown there.
        if (message.Msg == TrayAreaHidesMinimizedMessage()) {
            message.Result = link->icon != nullptr && link->icon->minimizeToTray_ && link->icon->visible_ ? 1 : 0;
            return;
        }
        // The form hidden in the tray shown by another hand (the desktop's
        // restore: wmctrl -a, a pager, a task list): it is back as the icon's
        // own restore brings it back, or the program would go on taking it
        // for hidden.
        const bool shownWhileInTray =
            message.Msg == WM_SHOWWINDOW && message.WParam != 0 && link->icon != nullptr && link->icon->hiddenInTray_;
        link->saved(message);
        if (shownWhileInTray && link->icon != nullptr && link->icon->EnsureWindow()) {
            // The restore shows the form again, which it must not do inside
            // the show under way: the icon does it on the next turn.
            PostMessageA(link->icon->window_, kFormShownMessage, 0, 0);
        }
        if (message.Msg == WM_SIZE && message.WParam == SIZE_MINIMIZED && link->icon != nullptr &&
            link->icon->minimizeToTray_ && link->icon->visible_ && CurrentDisplay().HasNotificationArea() &&
            link->icon->EnsureWindow()) {
            // Hiding the form from inside its own minimising would nest one
            // show inside another: the icon does it on the next turn.
            PostMessageA(link->icon->window_, kFormMinimizedMessage, 0, 0);
        }
    }));
}

void TTrayIcon::HandleFormMinimized()
{
    // The area may have gone since the form was minimised.
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (minimizeToTray_ && visible_ && form != nullptr && form->WindowState() == wsMinimized &&
        CurrentDisplay().HasNotificationArea())
        Minimize();
}

void TTrayIcon::HandleFormShown()
{
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    if (hiddenInTray_ && form != nullptr && form->Visible())
        Restore();
}

TTrayIcon::~TTrayIcon()
{
    if (formLink_ != nullptr)
        formLink_->icon = nullptr;
    if (icons_ != nullptr)
        icons_->UnRegisterChanges(iconsLink_.get());
    if (window_ != nullptr) {
        TrayAreaRemove(window_, 1);
        SetWindowLongPtr(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

void TTrayIcon::Publish(TPublisher<TTrayIcon>& p)
{
    p.Property("Animate", &TTrayIcon::Animate, &TTrayIcon::SetAnimate).Default(false);
    p.Property("AnimateInterval", &TTrayIcon::AnimateInterval, &TTrayIcon::SetAnimateInterval).Default(1000);
    p.Property("Hint", &TTrayIcon::Hint, &TTrayIcon::SetHint);
    p.Property("IconIndex", &TTrayIcon::IconIndex, &TTrayIcon::SetIconIndex).Default(0);
    p.Property("MinimizeToTray", &TTrayIcon::MinimizeToTray, &TTrayIcon::SetMinimizeToTray).Default(true);
    p.Property("Icons", &TTrayIcon::Icons, &TTrayIcon::SetIcons);
    p.Property("PopupMenu", &TTrayIcon::PopupMenu, &TTrayIcon::SetPopupMenu);
    p.Property("PopupMenuOn", &TTrayIcon::PopupMenuOn, &TTrayIcon::SetPopupMenuOn).Default(imRightClickUp);
    p.Property("RestoreOn", &TTrayIcon::RestoreOn, &TTrayIcon::SetRestoreOn).Default(imDoubleClick);
    p.Property("Visible", &TTrayIcon::Visible, &TTrayIcon::SetVisible).Default(true);
    p.Property("OnClick", &TTrayIcon::GetOnClick, &TTrayIcon::SetOnClick);
    p.Property("OnDblClick", &TTrayIcon::GetOnDblClick, &TTrayIcon::SetOnDblClick);
    p.Property("OnMinimize", &TTrayIcon::GetOnMinimize, &TTrayIcon::SetOnMinimize);
    p.Property("OnRestore", &TTrayIcon::GetOnRestore, &TTrayIcon::SetOnRestore);
}

UINT TTrayIcon::CallbackMessage()
{
    return kCallbackMessage;
}

void TTrayIcon::Loaded()
{
    TComponent::Loaded();
    SetAnimate(animate_);
    UpdateArea();
}

void TTrayIcon::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == popupMenu_)
        popupMenu_ = nullptr;
    if (component == icons_)
        SetIcons(nullptr);
    if (component == timer_)
        timer_ = nullptr;
}

// --- Properties -----------------------------------------------------------------

void TTrayIcon::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    UpdateArea();
}

void TTrayIcon::SetHint(const AnsiString& value)
{
    if (value == hint_)
        return;
    hint_ = value;
    UpdateArea();
}

void TTrayIcon::SetIcons(TCustomImageList* value)
{
    if (ChangeImageList(icons_, value, iconsLink_.get(), this))
        UpdateArea();
}

void TTrayIcon::IconsChanged(TObject*)
{
    UpdateArea();
}

void TTrayIcon::SetIconIndex(int value)
{
    if (value == iconIndex_)
        return;
    iconIndex_ = value;
    UpdateArea();
}

void TTrayIcon::SetAnimate(bool value)
{
    animate_ = value;
    if (HasState(csLoading) || HasState(csDesigning))
        return;
    if (animate_ && timer_ == nullptr) {
        timer_ = New<TTimer>(this);
        timer_->SetEnabled(false);
        timer_->SetOnTimer(MakeEvent<&TTrayIcon::AnimateTick>(this));
    }
    if (timer_ != nullptr) {
        timer_->SetInterval(animateInterval_);
        timer_->SetEnabled(animate_);
    }
}

void TTrayIcon::SetAnimateInterval(unsigned value)
{
    animateInterval_ = value;
    if (timer_ != nullptr)
        timer_->SetInterval(value);
}

void TTrayIcon::AnimateTick(TObject*)
{
    const int count = icons_ != nullptr ? icons_->Count() : 0;
    if (count > 0)
        SetIconIndex((iconIndex_ + 1) % count);
}

void TTrayIcon::SetPopupMenu(TPopupMenu* value)
{
    if (value == popupMenu_)
        return;
    if (popupMenu_ != nullptr)
        popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = value;
    if (popupMenu_ != nullptr)
        popupMenu_->FreeNotification(this);
}

// --- The area -------------------------------------------------------------------

void TTrayIcon::UpdateArea()
{
    if (HasState(csLoading) || HasState(csDesigning) || HasState(csDestroying) || !WinStarted())
        return;
    if (window_ == nullptr && (!visible_ || !EnsureWindow()))
        return;
    if (!visible_) {
        TrayAreaRemove(window_, 1);
        return;
    }
    TTrayAreaIcon icon;
    icon.Window = window_;
    icon.Id = 1;
    icon.CallbackMessage = kCallbackMessage;
    // The area shows at most 63 characters of a hint.
    icon.Tip = hint_.substr(0, 63);
    if (icons_ != nullptr && iconIndex_ >= 0 && iconIndex_ < icons_->Count()) {
        icon.Width = icons_->Width();
        icon.Height = icons_->Height();
        icon.Pixels = icons_->GetPixels(iconIndex_);
    }
    TrayAreaShow(icon);
}

bool TTrayIcon::EnsureWindow()
{
    if (window_ == nullptr && WinStarted() && !HasState(csDestroying)) {
        RegisterTrayWindowClass();
        window_ = CreateWindowExA(0, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr);
        SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    return window_ != nullptr;
}

// --- Mouse and the main form ---------------------------------------------------------

void TTrayIcon::HandleTrayMessage(UINT mouseMessage)
{
    const TShiftState shift = KeyboardStateToShiftState();
    POINT p{};
    (void)GetCursorPos(&p);
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
        if (OnMouseDown.Assigned())
            OnMouseDown(this, mbLeft, shift, p.x, p.y);
        break;
    case WM_RBUTTONDOWN:
        if (OnMouseDown.Assigned())
            OnMouseDown(this, mbRight, shift, p.x, p.y);
        break;
    case WM_LBUTTONUP:
        if (OnMouseUp.Assigned())
            OnMouseUp(this, mbLeft, shift, p.x, p.y);
        if (OnClick.Assigned())
            OnClick(this);
        if (restoreOn_ == imClick || restoreOn_ == imLeftClickUp)
            Restore();
        if (popupMenuOn_ == imClick || popupMenuOn_ == imLeftClickUp)
            ShowPopup();
        break;
    case WM_RBUTTONUP:
        if (OnMouseUp.Assigned())
            OnMouseUp(this, mbRight, shift, p.x, p.y);
        if (restoreOn_ == imRightClickUp)
            Restore();
        if (popupMenuOn_ == imRightClickUp)
            ShowPopup();
        break;
    case WM_LBUTTONDBLCLK:
        if (OnDblClick.Assigned())
            OnDblClick(this);
        if (restoreOn_ == imDoubleClick)
            Restore();
        if (popupMenuOn_ == imDoubleClick)
            ShowPopup();
        break;
    default: break;
    }
}

void TTrayIcon::ShowPopup()
{
    if (popupMenu_ == nullptr || window_ == nullptr)
        return;
    POINT p{};
    (void)GetCursorPos(&p);
    // The menu's window must be in front, or a click elsewhere would not
    // close the menu.
    SetForegroundWindow(window_);
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(p.x, p.y);
    PostMessageA(window_, WM_NULL, 0, 0);
}

void TTrayIcon::Minimize()
{
    if (Application != nullptr && Application->MainForm() != nullptr) {
        Application->MainForm()->Hide();
        hiddenInTray_ = true;
    }
    if (OnMinimize.Assigned())
        OnMinimize(this);
}

void TTrayIcon::Restore()
{
    hiddenInTray_ = false;
    if (Application != nullptr) {
        if (TCustomForm* form = Application->MainForm()) {
            form->Show();
            if (form->WindowState() == wsMinimized)
                form->SetWindowState(wsNormal);
            form->BringToFront();
        }
    }
    if (OnRestore.Assigned())
        OnRestore(this);
}

void TTrayIcon::HandleAreaChanged()
{
    if (!hiddenInTray_ || CurrentDisplay().HasNotificationArea())
        return;
    // The area the form was hidden in is gone: nothing else could bring the
    // form back.
    TCustomForm* form = Application != nullptr ? Application->MainForm() : nullptr;
    if (form != nullptr && !form->Visible())
        Restore();
    else
        hiddenInTray_ = false;
}
