// TsuiMainMenu: a form's main menu drawn in the theme's menu colours. It
// never shows in the platform's menu bar: the form's skinned frame shows its
// top-level items in a menu bar of its own, and the drop-down items are
// drawn here (Suimenu.h).
#pragma once

#include "platform/vcl/Menus.h"
#include "skin/Suimenu.h"

// What a skinned frame that shows a main menu does for it.
class TsuiMenuFrame {
public:
    // Builds the menu bar's buttons from the menu's top-level items again.
    virtual void UpdateMenu() = 0;
    // Copies the top-level items' captions and enabled states to the buttons.
    virtual void UpdateTopMenu() = 0;
    // Takes the menu's font again and repaints the menu bar.
    virtual void RepaintMenuBar() = 0;

protected:
    ~TsuiMenuFrame() = default;
};

// Ownership: owns its check-mark list; FileTheme and the frame are weak
// (the frame sets and clears itself).
class TsuiMainMenu : public TMainMenu {
    MG_CLASS(TsuiMainMenu, TMainMenu)

    explicit TsuiMainMenu(TComponent* owner);
    ~TsuiMainMenu() override;
    // Takes the menu off its owner form's platform menu bar.
    void AfterConstruction() override;
    static void Publish(TPublisher<TsuiMainMenu>& p);

    [[nodiscard]] TsuiMenuLook& Look() { return look_; }
    [[nodiscard]] const TsuiMenuLook& Look() const { return look_; }
    [[nodiscard]] TsuiUIStyle UIStyle() const { return look_.uiStyle; }
    void SetUIStyle(TsuiUIStyle style);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* fileTheme);
    // Always stored.
    void SetHeight(int value) { look_.menuItemHeight = value; }
    // Ignored while the style is MacOS.
    void SetSeparatorHeight(int value);
    // Stores and has the frame repaint its menu bar.
    void SetUseSystemFont(bool value);

    // None while the images are the menu's own check marks; setting none
    // brings the check marks back.
    [[nodiscard]] TCustomImageList* GetImages() const;
    void SetImages(TCustomImageList* images);
    [[nodiscard]] TCustomImageList* CheckMarks() const { return checkMarks_; }

    [[nodiscard]] TsuiMenuFrame* Frame() const { return frame_; }
    void SetFrame(TsuiMenuFrame* frame) { frame_ = frame; }

    // Gives every item, recursively, the menu's handlers; then the frame
    // builds its menu bar again.
    void MenuAdded();
    void MeasureItem(TObject* sender, TCanvas* canvas, int& width, int& height);
    void DrawItem(TObject* sender, TCanvas* canvas, const RECT& rect, bool selected);

    void Notification(TComponent* component, TOperation operation) override;
    // The frame refreshes its top menu after every change.
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;

protected:
    void Loaded() override;

private:
    TsuiMenuLook look_;
    TsuiFileTheme* fileTheme_ = nullptr;
    TCustomImageList* checkMarks_ = nullptr;
    TsuiMenuFrame* frame_ = nullptr;
};
