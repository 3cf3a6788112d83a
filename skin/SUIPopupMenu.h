// TsuiPopupMenu: a pop-up menu whose items are drawn in the theme's menu
// colours (Suimenu.h). All pop-up menus share one check-mark list.
#pragma once

#include "platform/vcl/Menus.h"
#include "skin/Suimenu.h"

// FileTheme is a weak reference, cleared when that component goes (the menu
// then draws in DeepBlue).
class TsuiPopupMenu : public TPopupMenu {
    MG_CLASS(TsuiPopupMenu, TPopupMenu)

    explicit TsuiPopupMenu(TComponent* owner);
    static void Publish(TPublisher<TsuiPopupMenu>& p);

    [[nodiscard]] TsuiMenuLook& Look() { return look_; }
    [[nodiscard]] const TsuiMenuLook& Look() const { return look_; }
    [[nodiscard]] TsuiUIStyle UIStyle() const { return look_.uiStyle; }
    void SetUIStyle(TsuiUIStyle style);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* fileTheme);
    // Both ignored while the style is MacOS.
    void SetHeight(int value);
    void SetSeparatorHeight(int value);
    void SetUseSystemFont(bool value) { look_.useSystemFont = value; }

    // Gives every item, recursively, the menu's draw and measure handlers.
    void MenuAdded();
    void MeasureItem(TObject* sender, TCanvas* canvas, int& width, int& height);
    void DrawItem(TObject* sender, TCanvas* canvas, const RECT& rect, bool selected);

    void Notification(TComponent* component, TOperation operation) override;

    // The check-mark list all pop-up menus share (none outside
    // SkinInit/SkinShutdown).
    [[nodiscard]] static TCustomImageList* CheckMarks();

protected:
    void Loaded() override;

private:
    TsuiMenuLook look_;
    TsuiFileTheme* fileTheme_ = nullptr;
};

// Makes and frees the shared check-mark list (SkinInit and SkinShutdown).
void SUIPopupMenuInit();
void SUIPopupMenuShutdown();
