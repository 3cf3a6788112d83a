// TTrayIcon: the program's icon in the notification area, with a hint, an
// image from an image list (animated on a timer when asked), a pop-up menu
// and the main form's minimising into it and restoring from it.
//
// The notification area (platform/win/TrayArea.h) lists the icons shown,
// with their window, callback message, hint and pixels, and turns a user's
// mouse action on an icon into the callback message to the icon's window;
// the display shows them in the desktop's own area where there is one.
//
// Mouse: a double click restores the main form (RestoreOn imDoubleClick)
// and fires OnDblClick; the right button's release pops up PopupMenu
// (PopupMenuOn imRightClickUp) at the cursor.
//
// Minimising to the tray: with MinimizeToTray (the default) the form that
// owns the icon is watched (its WindowProc chained, the link outliving the
// icon); it tells the window system it goes into the area while the icon is
// shown (TrayAreaHidesMinimizedMessage), and when the user minimises it, the
// icon runs Minimize on the next turn of the loop: the form hides and
// OnMinimize fires. On a desktop whose notification area the user cannot
// reach (TDisplay::HasNotificationArea), or with the icon not shown, the
// form's minimise is the desktop's, as any window's is; when
// the area goes out of reach while the form is hidden in it (a display's
// tray gone, or no longer holding the icon), the icon restores the form on
// its next turn (nothing else could bring it back), unless the area is
// within reach again by then.
//
// Ownership: the icon owns its window, its timer and the icon image it
// shows; Icons and PopupMenu are the form's.
#pragma once

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/vcl/Control.h"
#include "platform/win/TrayArea.h"
#include "platform/win/UserTypes.h"

#include <memory>

class TChangeLink;
class TCustomImageList;
class TPopupMenu;
class TTimer;

enum TTrayMouseAction { imNone, imClick, imDoubleClick, imMouseDown, imMouseUp, imLeftClickUp, imRightClickUp };
const TTypeInfo& EnumTypeInfo(TTrayMouseAction);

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
    // The watched form, hidden in the tray, was shown by another hand (public
    // for the window procedure).
    void HandleFormShown();
    // The desktop's notification area appeared or went away (public for the
    // window procedure).
    void HandleAreaChanged();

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
    bool hiddenInTray_ = false;  // Minimize hid the main form, Restore has not shown it
    std::shared_ptr<TFormLink> formLink_;
};
