// TsuiForm: the skinned frame of a form. Placed once on a form, it is a
// panel over the whole client area that removes the window's caption,
// paints a border and a thin top strip over the window's edges, carries the
// title bar (SUITitleBar.h) at its top and the main menu in a menu bar of
// its own (TsuiMenuBar) below it, cuts the window to a region with rounded
// corners and hooks the form's window procedure and the application's
// message loop for its whole life.
//
// The window's client rectangle is computed by the frame (WM_NCCALCSIZE)
// and then by the window's own frame style, whose 3- or 4-pixel frame
// leaves room for the top strip the frame paints from the title pictures.
//
// Contents: the menu bar; the frame (construction and theme, menus,
// window procedure, painting and region, keys).
#pragma once

#include "platform/vcl/Panel.h"
#include "platform/vcl/ToolBar.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUITitleBar.h"

#include <memory>

class TApplicationEvents;
class TBitmap;
class TCustomForm;
class TMainMenu;
class TsuiFileTheme;

// ============================================================================
// TsuiMenuBar
// ============================================================================

// The tool bar that shows a frame's main menu: a button per top-level item.
// The drop-down a button opens takes the automatic hot-key setting of the
// frame's menu.
class TsuiMenuBar : public TToolBar {
    MG_CLASS(TsuiMenuBar, TToolBar)

    explicit TsuiMenuBar(TComponent* owner);

    // The TsuiForm (or MDI frame) that shows its menu here.
    [[nodiscard]] TComponent* Frame() const { return frame_; }
    void SetFrame(TComponent* frame) { frame_ = frame; }

    void Notification(TComponent* component, TOperation operation) override;

private:
    void OnMenuPopup(TObject* sender);

    TComponent* frame_ = nullptr;
};

// Cuts the form's window to the frames' shape: the upper half a rectangle
// with corners rounded by `roundCorner`, the lower half by
// `roundCornerBottom`.
void RegionFormWindow(TCustomForm* form, int roundCorner, int roundCornerBottom);

// ============================================================================
// TsuiForm
// ============================================================================

// Ownership: owns the title bar, the menu bar, the left border picture and
// the application-events object. Menu, FormPanel and FileTheme are weak
// references cleared when those components go.
class TsuiForm : public TCustomPanel, public TsuiMenuFrame {
    MG_CLASS(TsuiForm, TCustomPanel)

    explicit TsuiForm(TComponent* owner);
    ~TsuiForm() override;
    static void Publish(TPublisher<TsuiForm>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Theme ------------------------------------------------------------
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle style);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    // Applies the style again even for the theme already held.
    void SetFileTheme(TsuiFileTheme* fileTheme);
    [[nodiscard]] bool UIStyleAutoUpdateSub() const { return updateChildren_; }
    void SetUIStyleAutoUpdateSub(bool value) { updateChildren_ = value; }
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);
    // Hides the panel's non-client border width: the frame's own border.
    [[nodiscard]] int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    [[nodiscard]] TColor MenuBarColor() const { return menuBarColor_; }
    void SetMenuBarColor(TColor value);
    [[nodiscard]] int MenuBarHeight() const { return menuBarHeight_; }
    void SetMenuBarHeight(int value);
    // 0 while the title bar is hidden.
    [[nodiscard]] int RoundCorner() const;
    void SetRoundCorner(int value);
    [[nodiscard]] int RoundCornerBottom() const;
    void SetRoundCornerBottom(int value);
    [[nodiscard]] TBitmap* LeftBorderPicture() const { return leftBorder_.get(); }
    [[nodiscard]] int BottomBorderHeight() const { return bottomBorderHeight_; }

    // --- Title bar --------------------------------------------------------
    [[nodiscard]] TsuiTitleBar* TitleBar() const { return titleBar_; }
    [[nodiscard]] const AnsiString& Caption() const;
    // The title bar's caption and the form's text together.
    void SetCaption(const AnsiString& value);
    [[nodiscard]] bool TitleBarVisible() const;
    void SetTitleBarVisible(bool value);
    [[nodiscard]] bool TitleBarCustom() const;
    void SetTitleBarCustom(bool value);
    [[nodiscard]] bool TitleBarDrawAppIcon() const;
    void SetTitleBarDrawAppIcon(bool value);
    [[nodiscard]] TsuiTitleBarButtons* TitleBarButtons() const;
    void SetTitleBarButtons(TsuiTitleBarButtons* value);
    [[nodiscard]] TsuiTitleBarSections* TitleBarSections() const;
    void SetTitleBarSections(TsuiTitleBarSections* value);
    [[nodiscard]] TFont* TitleFont() const;
    void SetTitleFont(TFont* value);
    [[nodiscard]] TsuiTitleBarButtonClickEvent OnTitleBarCustomBtnsClick() const;
    void SetOnTitleBarCustomBtnsClick(const TsuiTitleBarButtonClickEvent& value);
    [[nodiscard]] TsuiTitleBarButtonClickEvent OnTitleBarHelpBtnClick() const;
    void SetOnTitleBarHelpBtnClick(const TsuiTitleBarButtonClickEvent& value);
    // The title bar's height while it shows, else 0.
    [[nodiscard]] int GetTitleBarHeight() const;

    // --- Menu -------------------------------------------------------------
    [[nodiscard]] TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    [[nodiscard]] TsuiMenuBar* MenuBar() const { return menuBar_; }
    void UpdateMenu() override;
    void UpdateTopMenu() override;
    void RepaintMenuBar() override;

    // --- Other ------------------------------------------------------------
    [[nodiscard]] TCustomPanel* FormPanel() const { return formPanel_; }
    // The frame itself is refused with an error box.
    void SetFormPanel(TCustomPanel* panel);
    [[nodiscard]] AnsiString Version() const { return "5.84"; }
    [[nodiscard]] TCustomForm* Form() const { return form_; }
    // False for a second frame on a form, which stays an inert panel.
    [[nodiscard]] bool Working() const { return working_; }
    [[nodiscard]] bool Detached() const { return detached_; }

    // Gives a key-down to the menu's shortcuts while the form is active and
    // has the focus; 1 when a shortcut fired.
    LRESULT ProcessKeyPress(TMessage& message);
    // Strips the caption bits again and has the window re-read its frame.
    void ReAssign();
    void PaintFormBorder();
    void RegionWindow();

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    void Resize() override;
    void WMEraseBkgnd(TMessage& message);

private:
    friend class TsuiMenuBar;
    void NewParentWndProc(TMessage& message);
    void OnApplicationMessage(MSG& msg, bool& handled);
    void CreateMenuBar();
    void DestroyMenuBar();
    void DrawButton(TToolBar* sender, TToolButton* button, TCustomDrawState state, bool& defaultDraw);
    void DrawMenuBar(TToolBar* sender, const RECT& rect, bool& defaultDraw);
    // The style and file theme the menu bar paints with.
    void MenuBarTheme(TsuiUIStyle& style, TsuiFileTheme*& fileTheme) const;
    // Restores the caption and the window procedure; the frame goes inert.
    void Detach();
    void StripCaption();
    [[nodiscard]] bool IsMDIChild() const;
    void DrawTopStrip(HDC dc, int left, int columns);

    TsuiTitleBar* titleBar_ = nullptr;
    TsuiMenuBar* menuBar_ = nullptr;
    TMainMenu* menu_ = nullptr;
    TWndMethod savedWndProc_;
    std::unique_ptr<TBitmap> leftBorder_;
    int bottomBorderHeight_ = 0;
    int borderStyleAtCreation_ = 0;
    TCustomForm* form_ = nullptr;
    TColor borderColor_ = 0;
    TCustomPanel* formPanel_ = nullptr;
    int borderWidth_ = 1;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TColor menuBarColor_ = 0;
    int menuBarHeight_ = 22;
    bool updateChildren_ = false;
    bool detached_ = false;
    bool working_ = false;
    std::unique_ptr<TApplicationEvents> appEvents_;
    RECT normalBounds_{};
    bool maximisedAtStart_ = false;
    bool titleBarWanted_ = true;
    bool internalTitleChange_ = false;
    // While the frame itself places a maximised form on the work area.
    bool placing_ = false;
};
