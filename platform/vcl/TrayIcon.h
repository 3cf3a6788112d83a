// TTrayIcon: the program's icon in the notification area, with a hint, an
// image from an image list (animated on a timer when asked), a pop-up menu
// and the main form's minimising into it and restoring from it.
//
// The notification area is in-process (TrayArea): it lists the icons shown,
// with their window, callback message, hint and pixels, and turns a user's
// mouse action on an icon into the callback message to the icon's window,
// as the desktop's area would. A desktop bridge can show the same list
// later; nothing in the program needs one.
//
// Mouse: a double click restores the main form (RestoreOn imDoubleClick)
// and fires OnDblClick; the right button's release pops up PopupMenu
// (PopupMenuOn imRightClickUp) at the cursor.
//
// Minimising to the tray: with MinimizeToTray (the default) the form that
// owns the icon is watched (its WindowProc chained, the link outliving the
// icon); when the user minimises it, the icon runs Minimize on the next turn
// of the loop: the form hides and OnMinimize fires. On a desktop whose
// notification area the user cannot reach (TDisplay::HasNotificationArea),
// the form stays minimised where the desktop keeps minimised windows.
//
// Ownership: the icon owns its window, its timer and the icon image it
// shows; Icons and PopupMenu are the form's.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/vcl/Control.h"
#include "platform/win/UserTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TChangeLink;
class TCustomImageList;
class TPopupMenu;
class TTimer;

enum TTrayMouseAction { imNone, imClick, imDoubleClick, imMouseDown, imMouseUp, imLeftClickUp, imRightClickUp };
const TTypeInfo& EnumTypeInfo(TTrayMouseAction);

// ===== The notification area ===============================================

struct TTrayAreaIcon {
    HWND Window = nullptr;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    AnsiString Tip;
    int Width = 0;
    int Height = 0;
    // 0xAARRGGBB, top row first.
    std::vector<std::uint32_t> Pixels;
};

// The icons shown now, in the order they were added.
[[nodiscard]] const std::vector<TTrayAreaIcon>& TrayAreaIcons();
// Adds or replaces (by window and id) / removes an icon.
void TrayAreaShow(const TTrayAreaIcon& icon);
void TrayAreaRemove(HWND window, UINT id);
// A user's mouse action on an icon: the callback message (wParam the id,
// lParam the mouse message) sent to its window. False when no such icon.
bool TrayAreaMouse(HWND window, UINT id, UINT mouseMessage);

// ===== TTrayIcon ===========================================================

class TTrayIcon : public TComponent {
    MG_CLASS(TTrayIcon, TComponent)

    explicit TTrayIcon(TComponent* owner);
    ~TTrayIcon() override;

    static void Publish(TPublisher<TTrayIcon>& p);

    // Shown in the area.
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value);
    [[nodiscard]] const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& value);
    [[nodiscard]] TCustomImageList* Icons() const { return icons_; }
    void SetIcons(TCustomImageList* value);
    [[nodiscard]] int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int value);
    // Steps IconIndex through the images every AnimateInterval ms.
    [[nodiscard]] bool Animate() const { return animate_; }
    void SetAnimate(bool value);
    [[nodiscard]] unsigned AnimateInterval() const { return animateInterval_; }
    void SetAnimateInterval(unsigned value);
    [[nodiscard]] TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* value);
    [[nodiscard]] TTrayMouseAction RestoreOn() const { return restoreOn_; }
    void SetRestoreOn(TTrayMouseAction value) { restoreOn_ = value; }
    [[nodiscard]] TTrayMouseAction PopupMenuOn() const { return popupMenuOn_; }
    void SetPopupMenuOn(TTrayMouseAction value) { popupMenuOn_ = value; }
    [[nodiscard]] bool MinimizeToTray() const { return minimizeToTray_; }
    void SetMinimizeToTray(bool value) { minimizeToTray_ = value; }

    // Hides the main form (the icon stays) and fires OnMinimize.
    void Minimize();
    // Shows the main form again, in front, and fires OnRestore.
    void Restore();

    // The window the area sends the callback message to, and the message.
    [[nodiscard]] HWND Handle() const { return window_; }
    [[nodiscard]] static UINT CallbackMessage();

    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    [[nodiscard]] TNotifyEvent GetOnMinimize() const { return OnMinimize; }
    void SetOnMinimize(const TNotifyEvent& e) { OnMinimize = e; }
    [[nodiscard]] TNotifyEvent GetOnRestore() const { return OnRestore; }
    void SetOnRestore(const TNotifyEvent& e) { OnRestore = e; }
    [[nodiscard]] TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& e) { OnClick = e; }
    [[nodiscard]] TNotifyEvent GetOnDblClick() const { return OnDblClick; }
    void SetOnDblClick(const TNotifyEvent& e) { OnDblClick = e; }

    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

    // The callback message arrived (public for the window procedure).
    void HandleTrayMessage(UINT mouseMessage);
    // The watched form was minimised (public for the window procedure).
    void HandleFormMinimized();

private:
    struct TFormLink;
    void WatchOwnerForm();
    [[nodiscard]] bool EnsureWindow();
    void UpdateArea();
    void AnimateTick(TObject* sender);
    void IconsChanged(TObject* sender);
    void ShowPopup();

    HWND window_ = nullptr;
    bool visible_ = true;
    AnsiString hint_;
    TCustomImageList* icons_ = nullptr;
    std::unique_ptr<TChangeLink> iconsLink_;
    int iconIndex_ = 0;
    bool animate_ = false;
    unsigned animateInterval_ = 1000;
    TTimer* timer_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    TTrayMouseAction restoreOn_ = imDoubleClick;
    TTrayMouseAction popupMenuOn_ = imRightClickUp;
    bool minimizeToTray_ = true;
    std::shared_ptr<TFormLink> formLink_;
};
