// The skinned frame of an MDI parent form.
//
// Contents: construction and removal | theme | properties | menus and the
// window list | control buttons | the two window procedures | tile and
// cascade | border and region.
#include "skin/SUIMDIForm.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationEvents.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Screen.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"
#include "skin/Suiresdef.h"

#include <algorithm>
#include <map>

namespace {

// Caption bits removed from the frame window, so the system draws no caption and the skinned title
// bar takes its place.
constexpr LONG_PTR kMDICaptionBits = WS_CAPTION;
// SetWindowPos flags that only make the system recompute the frame after a style change, without
// moving, sizing, reordering or activating the window.
constexpr UINT kMDIFrameChanged = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE;
// The framework's message after a form's window was made again.
constexpr UINT CM_CAPTIONCHECK = 0xB033;

// Maps each subclassed MDI client window to its frame; the one static client procedure finds its
// frame through this map.
std::map<HWND, TsuiMDIForm*>& ClientFrames()
{
    static std::map<HWND, TsuiMDIForm*> frames;
    return frames;
}

}  // namespace

// The MDI client's procedure: the saved one first, then the frame's hook.
struct TsuiMDIClientHook {
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // A window with no entry, such as one already detached, gets the default procedure.
        const auto it = ClientFrames().find(hwnd);
        if (it == ClientFrames().end())
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        TsuiMDIForm* frame = it->second;
        // The client's saved procedure runs first, so tiling, cascading and menu refreshes are
        // already done when ClientMessage reacts; ClientMessage is skipped once detached_ is set.
        const LRESULT result = CallWindowProcA(frame->savedClientProc_, hwnd, msg, wParam, lParam);
        if (!frame->detached_)
            frame->ClientMessage(msg);
        return result;
    }
};

// ============================================================================
// Construction and removal
// ============================================================================

TsuiMDIForm::TsuiMDIForm(TComponent* owner) : TComponent(owner)
{
    // The owner must be a form; any other owner makes the constructor throw.
    form_ = dynamic_cast<TCustomForm*>(owner);
    if (form_ == nullptr)
        throw Exception("Sorry, TsuiMDIForm must be placed on a form");
    working_ = true;
    form_->Constraints()->SetMinHeight(50);
    form_->Constraints()->SetMinWidth(125);
    // The form's own main menu is taken away; the skinned menu bar shows Menu instead.
    form_->SetMenu<TMainMenu>(nullptr);
    // Borderless, single and tool window styles become bsDialog; the other styles are kept.
    if (form_->BorderStyle() == bsNone || form_->BorderStyle() == bsSingle || form_->BorderStyle() == bsToolWindow)
        form_->SetBorderStyle(bsDialog);
    form_->SetBorderWidth(0);

    // The menu panel is created before the title bar; both align alTop, and the title bar is later
    // put back at top 0 so it stays above the menu.
    CreateMenuBar();
    titleBar_ = new TsuiTitleBar(this);
    titleBar_->SetParent(form_);
    titleBar_->SetBounds(0, 0, form_->ClientWidth(), titleBar_->Height());
    titleBar_->SetAlign(alTop);
    titleBar_->SetCaption(form_->Caption());
    titleBar_->OnResize = MakeEvent<&TsuiMDIForm::OnTitleBarResize>(this);
    UpdateMenu();
    SetUIStyle(DeepBlue);
    form_->SetAutoScroll(false);

    // Handle() creates the window if it has none, so the caption bits can be stripped from its
    // style.
    HWND h = form_->Handle();
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~kMDICaptionBits);
    // The form's message handler is saved and replaced by NewParentWndProc.
    savedWndProc_ = form_->WindowProc();
    form_->SetWindowProc(MakeEvent<&TsuiMDIForm::NewParentWndProc>(this));
    client_ = form_->ClientHandle();
    // The client is entered in the map before its procedure is swapped, so the hook can find this
    // frame.
    if (client_ != nullptr) {
        ClientFrames()[client_] = this;
        savedClientProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(client_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TsuiMDIClientHook::Proc)));
    }
    // No owner: the unique_ptr alone frees it, and the destructor resets it after Detach.
    appEvents_ = std::make_unique<TApplicationEvents>(nullptr);
    appEvents_->OnMessage = MakeEvent<&TsuiMDIForm::OnApplicationMessage>(static_cast<TsuiFrameCommon*>(this));
    // SWP_FRAMECHANGED makes the stripped caption take effect at once.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, kMDIFrameChanged);
}

TsuiMDIForm::~TsuiMDIForm()
{
    // The client procedure is restored first, then the message hook goes, and last the window list
    // items are deleted.
    Detach();
    appEvents_.reset();
    ClearWindowMenu();
}

void TsuiMDIForm::Detach()
{
    // Repeated calls do nothing.
    if (detached_)
        return;
    if (client_ != nullptr) {
        // The saved procedure is put back only on a client window that still exists.
        if (IsWindow(client_) && savedClientProc_ != nullptr)
            SetWindowLongPtr(client_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(savedClientProc_));
        ClientFrames().erase(client_);
        client_ = nullptr;
    }
    ReleaseForm();
}

void TsuiMDIForm::CreateMenuBar()
{
    topPanel_ = new TPanel(this);
    topPanel_->SetBevelInner(bvNone);
    topPanel_->SetBevelOuter(bvNone);
    topPanel_->SetCaption("");
    topPanel_->SetParent(form_);
    topPanel_->SetAlign(alTop);
    // The panel stays hidden until UpdateMenu finds a menu to show.
    topPanel_->SetVisible(false);
    menuBar_ = new TsuiMenuBar(this);
    menuBar_->SetFrame(this);
    menuBar_->SetParent(topPanel_);
    menuBar_->SetFlat(true);
    menuBar_->SetEdgeBorders({});
    menuBar_->SetShowCaptions(true);
    menuBar_->SetAutoSize(true);
    auto* common = static_cast<TsuiFrameCommon*>(this);
    menuBar_->OnCustomDraw = MakeEvent<&TsuiMDIForm::DrawMenuBar>(common);
    // At design time there is no custom button drawing and there are no MDI control buttons.
    if (HasState(csDesigning))
        return;
    menuBar_->OnCustomDrawButton = MakeEvent<&TsuiMDIForm::DrawButton>(common);
    TBitmap strip;
    strip.LoadFromResourceName(HInstance, "MDI_CONTROL_BUTTON");
    // Each button takes the i-th of the three glyphs in the strip and sits anchored at the right.
    // Example: a panel 400 wide puts them at 380, 362 and 344. Its tag equals its array index,
    // which OnControlButtonClick switches on.
    for (int i = 0; i < 3; ++i) {
        auto* button = new TsuiToolBarSpeedButton(this);
        button->SetParent(topPanel_);
        button->SetAnchors({akTop, akRight});
        button->SetTop(1);
        button->SetLeft(topPanel_->Width() - 20 - 18 * i);
        TBitmap glyph;
        SpitBitmap(&strip, &glyph, 3, i + 1);
        button->SetGlyph(&glyph);
        button->SetTag(i);
        button->SetVisible(false);
        button->BringToFront();
        button->SetOnClick(MakeEvent<&TsuiMDIForm::OnControlButtonClick>(this));
        controlButtons_[i] = button;
    }
}

void TsuiMDIForm::Loaded()
{
    // Menu may have been set while loading, so the bar is built again once loading ends.
    TComponent::Loaded();
    UpdateMenu();
}

void TsuiMDIForm::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opInsert) {
        // Each insertion puts the title bar back at top 0, so it stays above alTop controls added
        // later.
        if (titleBar_ != nullptr && component != titleBar_ && !detached_)
            titleBar_->SetTop(0);
        return;
    }
    // Removing this component detaches the frame from its client and form.
    if (component == this) {
        Detach();
        return;
    }
    if (component == menu_) {
        menu_ = nullptr;
        UpdateMenu();
    }
    if (component == shownMenu_)
        shownMenu_ = nullptr;
    if (component == menuBar_)
        menuBar_ = nullptr;
    if (component == titleBar_)
        titleBar_ = nullptr;
    if (component == topPanel_)
        topPanel_ = nullptr;
    for (auto*& button : controlButtons_) {
        if (component == button)
            button = nullptr;
    }
    // The item is dropped from the list, so ClearWindowMenu never deletes it a second time.
    std::erase(windowItems_, component);
    if (component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        // A form going down takes its theme with it: nothing to show again.
        if (!HasState(csDestroying) && !form_->HasState(csDestroying))
            SetUIStyle(DeepBlue);
    }
}

// ============================================================================
// Theme
// ============================================================================

void TsuiMDIForm::SetUIStyle(TsuiUIStyle value)
{
    // Colour, menu bar colour and both corner radii come from the theme, overwriting custom values
    // set before.
    const TFrameTheme theme = ReadFrameTheme(value);
    color_ = theme.color;
    SetMenuBarColor(theme.menuBarColor);
    roundCorner_ = theme.roundCorner;
    roundCornerBottom_ = theme.roundCornerBottom;
    // Only a skinned main menu takes the style and file theme.
    if (auto* menu = dynamic_cast<TsuiMainMenu*>(menu_)) {
        menu->SetUIStyle(value);
        menu->SetFileTheme(fileTheme_);
    }
    if (titleBar_ != nullptr) {
        titleBar_->SetTheme(fileTheme_, value);
        titleBar_->SetRoundCorner(roundCorner_);
        titleBar_->SetRoundCornerBottom(roundCornerBottom_);
    }
    PaintBorder();
}

void TsuiMDIForm::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiMDIForm::SetMenuBarColor(TColor value)
{
    menuBarColor_ = value;
    // The menu bar colour also fills the panel and the control buttons behind the menu.
    if (topPanel_ != nullptr)
        topPanel_->SetColor(value);
    if (menuBar_ != nullptr)
        menuBar_->SetColor(value);
    for (auto* button : controlButtons_) {
        if (button != nullptr)
            button->SetColor(value);
    }
}

void TsuiMDIForm::SetBorderColor(TColor value)
{
    borderColor_ = value;
    PaintBorder();
}

void TsuiMDIForm::SetRoundCorner(int value)
{
    roundCorner_ = value;
    if (titleBar_ != nullptr)
        titleBar_->SetRoundCorner(value);
    // The window region is cut again with the new radius.
    RegionWindow();
}

void TsuiMDIForm::SetRoundCornerBottom(int value)
{
    roundCornerBottom_ = value;
    if (titleBar_ != nullptr)
        titleBar_->SetRoundCornerBottom(value);
    RegionWindow();
}

// ============================================================================
// Properties
// ============================================================================

void TsuiMDIForm::Publish(TPublisher<TsuiMDIForm>& p)
{
    p.Property("UIStyle", &TsuiMDIForm::UIStyle, &TsuiMDIForm::SetUIStyle).Default(DeepBlue);
    p.Property("FileTheme", &TsuiMDIForm::FileTheme, &TsuiMDIForm::SetFileTheme);
    p.Property("Menu", &TsuiMDIForm::Menu, &TsuiMDIForm::SetMenu);
    p.Color("MenuBarColor", &TsuiMDIForm::MenuBarColor, &TsuiMDIForm::SetMenuBarColor);
    p.Color("BorderColor", &TsuiMDIForm::BorderColor, &TsuiMDIForm::SetBorderColor);
    p.Property("Caption", &TsuiMDIForm::Caption, &TsuiMDIForm::SetCaption);
    p.Property("TitleBarDrawAppIcon", &TsuiMDIForm::TitleBarDrawAppIcon, &TsuiMDIForm::SetTitleBarDrawAppIcon)
        .Default(false);
    p.Property("TitleBarCustom", &TsuiMDIForm::TitleBarCustom, &TsuiMDIForm::SetTitleBarCustom).Default(false);
    p.Property("TitleBarVisible", &TsuiMDIForm::TitleBarVisible, &TsuiMDIForm::SetTitleBarVisible).Default(true);
    p.Property("TitleBarButtons", &TsuiMDIForm::TitleBarButtons, &TsuiMDIForm::SetTitleBarButtons);
    p.Property("TitleBarSections", &TsuiMDIForm::TitleBarSections, &TsuiMDIForm::SetTitleBarSections);
    p.Property("TitleBarDrawChildCaptions", &TsuiMDIForm::TitleBarDrawChildCaptions,
               &TsuiMDIForm::SetTitleBarDrawChildCaptions)
        .Default(true);
    p.Property("TitleBarDrawChildMenus", &TsuiMDIForm::TitleBarDrawChildMenus, &TsuiMDIForm::SetTitleBarDrawChildMenus)
        .Default(true);
    p.Property("RoundCorner", &TsuiMDIForm::RoundCorner, &TsuiMDIForm::SetRoundCorner);
    p.Property("RoundCornerBottom", &TsuiMDIForm::RoundCornerBottom, &TsuiMDIForm::SetRoundCornerBottom);
}

const AnsiString& TsuiMDIForm::Caption() const
{
    return form_->Caption();
}

void TsuiMDIForm::SetCaption(const AnsiString& value)
{
    form_->SetCaption(value);
    if (titleBar_ != nullptr)
        titleBar_->SetCaption(value);
}

void TsuiMDIForm::SetTitleBarVisible(bool value)
{
    if (titleBar_ != nullptr)
        titleBar_->SetVisible(value);
}

void TsuiMDIForm::SetTitleBarDrawChildMenus(bool value)
{
    drawChildMenus_ = value;
    UpdateMenu();
}

void TsuiMDIForm::SetMenu(TMainMenu* value)
{
    // The old skinned menu's frame is cleared only if it still points here.
    if (auto* old = dynamic_cast<TsuiMainMenu*>(menu_); old != nullptr && old->Frame() == this)
        old->SetFrame(nullptr);
    if (menu_ != nullptr)
        menu_->RemoveFreeNotification(this);
    menu_ = value;
    if (menu_ != nullptr) {
        // The free notification moves to the new menu, so its removal clears menu_ through
        // Notification.
        menu_->FreeNotification(this);
        if (auto* skinned = dynamic_cast<TsuiMainMenu*>(menu_)) {
            skinned->SetFrame(this);
            skinned->SetUIStyle(uiStyle_);
            skinned->SetFileTheme(fileTheme_);
        }
    }
    UpdateMenu();
}

// ============================================================================
// Menus and the window list
// ============================================================================

TsuiForm* TsuiMDIForm::GetActiveChildSUIForm() const
{
    // Returns the first TsuiForm component owned by the active MDI child, or null.
    TCustomForm* child = form_->ActiveMDIChild();
    if (child == nullptr)
        return nullptr;
    for (int i = 0; i < child->ComponentCount(); ++i) {
        if (auto* frame = dynamic_cast<TsuiForm*>(child->Components(i)))
            return frame;
    }
    return nullptr;
}

void TsuiMDIForm::UpdateMenu()
{
    if (menuBar_ == nullptr || topPanel_ == nullptr)
        return;
    TMainMenu* menu = menu_;
    TCustomForm* child = form_->ActiveMDIChild();
    // The active child's Menu comes first, then its TsuiForm's Menu, and otherwise the frame's own
    // menu_. This choice is made only when child menus are drawn and a title bar exists.
    if (drawChildMenus_ && titleBar_ != nullptr && child != nullptr) {
        if (child->Menu() != nullptr)
            menu = child->Menu();
        else if (TsuiForm* frame = GetActiveChildSUIForm(); frame != nullptr && frame->Menu() != nullptr)
            menu = frame->Menu();
    }
    // The notification is kept on menu_ and on the new menu; it is removed only from an earlier
    // shown menu that is neither of these.
    if (shownMenu_ != nullptr && shownMenu_ != menu_ && shownMenu_ != menu)
        shownMenu_->RemoveFreeNotification(this);
    shownMenu_ = menu;
    if (menu == nullptr) {
        menuBar_->SetVisible(false);
        topPanel_->SetVisible(false);
        return;
    }
    menu->FreeNotification(this);
    if (titleBar_ != nullptr)
        titleBar_->SetTop(0);
    if (auto* skinned = dynamic_cast<TsuiMainMenu*>(menu))
        skinned->Look().ApplyFont(menuBar_->Font());
    const int items = menu->Items()->Count();
    // Surplus buttons are deleted from index 0 and missing ones are appended; then button i is
    // bound to item i. Example: 5 buttons and 3 items leave 3.
    while (menuBar_->ButtonCount() > items)
        delete menuBar_->Buttons(0);
    while (menuBar_->ButtonCount() < items) {
        auto* button = new TToolButton(menuBar_);
        button->SetGrouped(true);
        button->SetAutoSize(true);
        button->SetParent(menuBar_);
    }
    for (int i = 0; i < items; ++i)
        menuBar_->Buttons(i)->SetMenuItem(menu->Items()->Items(i));
    menuBar_->SetVisible(true);
    topPanel_->SetVisible(true);
    // The panel's height and its minimum height follow the menu bar's auto-sized height.
    topPanel_->Constraints()->SetMinHeight(menuBar_->Height());
    topPanel_->SetHeight(menuBar_->Height());
    if (titleBar_ != nullptr)
        titleBar_->SetTop(0);
    UpdateWindowMenu();
}

void TsuiMDIForm::ClearWindowMenu()
{
    std::vector<TMenuItem*> items;
    // Swapped out first: deleting an item owned by this frame reaches Notification, which erases
    // from windowItems_, now empty, rather than from the list being walked.
    items.swap(windowItems_);
    for (TMenuItem* item : items)
        delete item;
}

void TsuiMDIForm::UpdateWindowMenu()
{
    auto* windowMenu = dynamic_cast<TMenuItem*>(form_->WindowMenu());
    // The list is added only to the frame's own menu while it is shown, and only when the form has
    // a WindowMenu.
    if (windowMenu == nullptr || shownMenu_ != menu_ || menu_ == nullptr)
        return;
    ClearWindowMenu();
    auto add = [&](const AnsiString& caption, TCustomForm* child) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        if (child != nullptr) {
            item->SetTag(reinterpret_cast<std::intptr_t>(child));
            item->SetOnClick(MakeEvent<&TsuiMDIForm::OnWindowItemClick>(this));
        }
        windowMenu->Add(item);
        windowItems_.push_back(item);
    };
    // A separator, then one item per child that is not being destroyed, from the last index to the
    // first; each item's tag holds the child pointer.
    add("-", nullptr);
    for (int i = form_->MDIChildCount() - 1; i >= 0; --i) {
        TCustomForm* child = form_->MDIChildren(i);
        if (child != nullptr && !child->HasState(csDestroying))
            add(child->Caption(), child);
    }
}

void TsuiMDIForm::OnWindowItemClick(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (item == nullptr)
        return;
    // The pointer is used only if it is still one of the current children, so an item left by a
    // closed child does nothing.
    auto* child = reinterpret_cast<TCustomForm*>(item->Tag());
    for (int i = 0; i < form_->MDIChildCount(); ++i) {
        if (form_->MDIChildren(i) != child)
            continue;
        if (child->WindowState() == wsMinimized)
            child->SetWindowState(wsNormal);
        child->BringToFront();
        return;
    }
}

// ============================================================================
// Control buttons
// ============================================================================

void TsuiMDIForm::ShowControlButtons()
{
    // Shows only the frame buttons matching the active child's title bar buttons; none are hidden
    // here.
    TsuiForm* frame = GetActiveChildSUIForm();
    if (frame == nullptr || frame->TitleBarButtons() == nullptr)
        return;
    TsuiTitleBarButtons* buttons = frame->TitleBarButtons();
    for (int i = 0; i < buttons->Count(); ++i) {
        TsuiToolBarSpeedButton* button = nullptr;
        switch (buttons->Items(i)->ButtonType()) {
        case suiMin: button = controlButtons_[suiMDIMinimize]; break;
        case suiMax: button = controlButtons_[suiMDIRestore]; break;
        case suiClose: button = controlButtons_[suiMDIClose]; break;
        default: break;
        }
        if (button != nullptr)
            button->SetVisible(true);
    }
}

void TsuiMDIForm::HideControlButtons()
{
    for (auto* button : controlButtons_) {
        if (button != nullptr)
            button->SetVisible(false);
    }
}

void TsuiMDIForm::OnControlButtonClick(TObject* sender)
{
    auto* button = dynamic_cast<TComponent*>(sender);
    TCustomForm* child = form_->ActiveMDIChild();
    if (button == nullptr || child == nullptr)
        return;
    switch (button->Tag()) {
    case suiMDIMinimize: child->SetWindowState(wsMinimized); break;
    case suiMDIRestore: child->SetWindowState(wsNormal); break;
    case suiMDIClose: child->Close(); break;
    default: break;
    }
    // Pending messages are handled at once, so the state change takes effect before returning.
    if (Application != nullptr)
        Application->ProcessMessages();
}

// ============================================================================
// The two window procedures
// ============================================================================

void TsuiMDIForm::NewParentWndProc(TMessage& message)
{
    // The bottom always from the bottom picture's height, unlike the form
    // frame's rule by border width.
    if (FrameMessageFirst(message, bottomBorderHeight_ - 2))
        return;

    switch (message.Msg) {
    case WM_KEYDOWN: ProcessKeyPress(message); break;
    case WM_SYSCOMMAND: KeyMenu(message); break;
    case WM_NCPAINT: PaintBorder(); break;
    // The form's window was made again, so the caption bits are stripped once more.
    case CM_CAPTIONCHECK:
        if (form_->HandleAllocated())
            StripCaption();
        break;
    case WM_ACTIVATE:
        // A nonzero low word means the window was activated; zero means it was deactivated.
        if (titleBar_ != nullptr)
            titleBar_->SetActive(LOWORD(message.WParam) != 0);
        break;
    case WM_SIZE:
        // A maximised form at design time is left alone.
        if (form_->WindowState() == wsMaximized && HasState(csDesigning))
            break;
        if (form_->WindowState() == wsMaximized && form_->FormStyle() != fsMDIChild)
            PlaceOnWorkArea();
        PaintBorder();
        RegionWindow();
        break;
    default: break;
    }
}

// Called after the client's own procedure has handled the message.
void TsuiMDIForm::ClientMessage(UINT msg)
{
    switch (msg) {
    case WM_MDIREFRESHMENU:
        UpdateMenu();
        if (titleBar_ != nullptr)
            titleBar_->Invalidate();
        break;
    case WM_MDIMAXIMIZE:
        ShowControlButtons();
        if (titleBar_ != nullptr)
            titleBar_->Invalidate();
        break;
    case WM_MDIRESTORE:
        HideControlButtons();
        if (titleBar_ != nullptr)
            titleBar_->Invalidate();
        break;
    case WM_MDITILE: Tile(); break;
    case WM_MDICASCADE: Cascade(); break;
    default: break;
    }
}

void TsuiMDIForm::OnTitleBarResize(TObject*)
{
    if (titleBar_ != nullptr)
        titleBar_->SetTop(0);
}

// ============================================================================
// Tile and cascade
// ============================================================================

void TsuiMDIForm::Tile()
{
    std::vector<TCustomForm*> children;
    bool someMinimised = false;
    // Minimised children are left out; if any exist, 25 pixels are kept free at the bottom.
    for (int i = 0; i < form_->MDIChildCount(); ++i) {
        TCustomForm* child = form_->MDIChildren(i);
        if (child->WindowState() == wsMinimized)
            someMinimised = true;
        else
            children.push_back(child);
    }
    const int n = static_cast<int>(children.size());
    if (n == 0)
        return;
    int taken = 0;
    // Visible top and bottom aligned controls, such as the title bar and menu panel, take height
    // from the tiling area.
    for (int i = 0; i < form_->ControlCount(); ++i) {
        TControl* control = form_->Controls(i);
        if (control->Visible() && (control->Align() == alTop || control->Align() == alBottom))
            taken += control->Height();
    }
    const RECT client = form_->ClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top - taken - (someMinimised ? 25 : 0);
    // Any mode but tbVertical stacks rows. Example: a client of 600 by 400, 45 pixels taken and 3
    // children gives h=118, and the children are placed last first at y 0, 116 and 232, each 596
    // by 116.
    if (form_->TileMode() != tbVertical) {
        const int h = height / n;
        int y = 0;
        for (int i = n - 1; i >= 0; --i) {
            children[static_cast<std::size_t>(i)]->SetBounds(0, y, width - 4, h - 2);
            y += h - 2;
        }
    } else {
        const int w = width / n;
        int x = 0;
        for (int i = n - 1; i >= 0; --i) {
            children[static_cast<std::size_t>(i)]->SetBounds(x, 0, w - 2, height - 4);
            x += w - 2;
        }
    }
}

void TsuiMDIForm::Cascade()
{
    const RECT client = form_->ClientRect();
    // Each child is 80% wide and 60% high of the client area, offset 22 pixels from the one
    // before, last index first. Example: 500 by 400 gives 400 by 240 at (0,0), (22,22) and so on;
    // minimised children are skipped.
    const int width = static_cast<int>(0.8 * (client.right - client.left));
    const int height = static_cast<int>(0.6 * (client.bottom - client.top));
    int at = 0;
    for (int i = form_->MDIChildCount() - 1; i >= 0; --i) {
        TCustomForm* child = form_->MDIChildren(i);
        if (child->WindowState() == wsMinimized)
            continue;
        child->SetBounds(at, at, width, height);
        at += 22;
    }
}

// ============================================================================
// Border and region
// ============================================================================

void TsuiMDIForm::PaintBorder()
{
    PaintFrameBorder(color_, roundCorner_, HasState(csDesigning));
}

void TsuiMDIForm::RegionWindow()
{
    // No region is cut after detaching, at design time or without a window.
    if (detached_ || HasState(csDesigning) || !form_->HandleAllocated())
        return;
    RegionFormWindow(form_, roundCorner_, roundCornerBottom_);
}
