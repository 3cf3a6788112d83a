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
// TsuiFrameCommon
// ============================================================================

// What the form frame and the MDI frame (SUIMDIForm.h) share: the form they
// sit on, the title bar and menu bar they carry, the theme values of the
// window's border, the client rectangle they leave, the border and top strip
// they paint over the window's edges and the painting of the menu bar.
class TsuiFrameCommon : public TsuiMenuFrame {
public:
    [[nodiscard]] TCustomForm* Form() const { return form_; }
    [[nodiscard]] TsuiTitleBar* TitleBar() const { return titleBar_; }
    [[nodiscard]] TsuiMenuBar* MenuBar() const { return menuBar_; }
    [[nodiscard]] TMainMenu* Menu() const { return menu_; }
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    [[nodiscard]] int BorderWidth() const { return frameBorderWidth_; }
    [[nodiscard]] TColor MenuBarColor() const { return menuBarColor_; }
    [[nodiscard]] TBitmap* LeftBorderPicture() const { return leftBorder_.get(); }
    [[nodiscard]] int BottomBorderHeight() const { return bottomBorderHeight_; }
    [[nodiscard]] bool Detached() const { return detached_; }
    // The least size the form's own file gave it (0 for none): the frame
    // and its themes never take the form below it.
    [[nodiscard]] int FormFileMinWidth() const { return formFileMinWidth_; }
    [[nodiscard]] int FormFileMinHeight() const { return formFileMinHeight_; }

    // The title bar's properties, forwarded.
    [[nodiscard]] bool TitleBarVisible() const;
    [[nodiscard]] bool TitleBarCustom() const;
    void SetTitleBarCustom(bool value);
    [[nodiscard]] bool TitleBarDrawAppIcon() const;
    void SetTitleBarDrawAppIcon(bool value);
    [[nodiscard]] TsuiTitleBarButtons* TitleBarButtons() const;
    void SetTitleBarButtons(TsuiTitleBarButtons* value);
    [[nodiscard]] TsuiTitleBarSections* TitleBarSections() const;
    void SetTitleBarSections(TsuiTitleBarSections* value);
    // The title bar's height while it shows, else 0.
    [[nodiscard]] int GetTitleBarHeight() const;

    void UpdateTopMenu() override;
    void RepaintMenuBar() override;

    // Gives a key-down to the shortcuts of the menu the bar shows while the
    // form is active and has the focus; 1 when a shortcut fired.
    LRESULT ProcessKeyPress(TMessage& message);
    // WM_SYSCOMMAND SC_KEYMENU with no letter (Alt alone or F10): the menu
    // bar takes the keys, as the platform's menu bar would.
    void KeyMenu(const TMessage& message);
    // False for a frame that took no form (a second one on a form).
    [[nodiscard]] bool Working() const { return working_; }

protected:
    // The values a style gives the frame beyond those the base keeps.
    struct TFrameTheme {
        TColor color;         // element 15, the frame's background
        TColor menuBarColor;  // element 48 of a pack, a marker's colour or element 15
        int roundCorner;
        int roundCornerBottom;
    };

    TsuiFrameCommon();
    ~TsuiFrameCommon();

    // Takes the style's border colour and width, the pack's border pictures
    // (none for a built-in theme) and returns the rest.
    TFrameTheme ReadFrameTheme(TsuiUIStyle style);
    // The start both frames' window procedures share: only the saved
    // procedure while detached; the client rectangle (WM_NCCALCSIZE, the
    // bottom `bottomInset` above the window's); the border-width answer;
    // then every message but WM_NCPAINT to the saved procedure. True when
    // the message is done with.
    bool FrameMessageFirst(TMessage& message, int bottomInset);
    // WM_NCCALCSIZE: the client rectangle inside the border pictures.
    void CalcFrameClientRect(TMessage& message, int bottomInset) const;
    // Strips the caption bits again after the window regained them.
    void StripCaption();
    // The frame goes inert: the menu forgets it, the form gets its caption
    // and window procedure back.
    void ReleaseForm();
    // A maximised form covers the work area widened by 2 pixels left, top
    // and right (its border there off the screen) and reaches the work
    // area's last row with its bottom border: no row below it is left to
    // whatever lies under the window.
    void PlaceOnWorkArea();
    // The border and the top strip on the window, `color` inside the border,
    // the top corners smoothed for `roundCorner` 11.
    void PaintFrameBorder(TColor color, int roundCorner, bool designing);
    // The menu whose look (style, file theme, font) paints the menu bar.
    [[nodiscard]] virtual TMainMenu* PaintedMenu() const { return menu_; }
    // The application's messages: Alt+Space opens the title bar's window
    // menu of the active form's frame; key-downs go to ProcessKeyPress.
    void OnApplicationMessage(MSG& msg, bool& handled);
    // The menu bar's painters: the background and every button.
    void DrawMenuBar(TToolBar* sender, const RECT& rect, bool& defaultDraw);
    void DrawButton(TToolBar* sender, TToolButton* button, TCustomDrawState state, bool& defaultDraw);

    TCustomForm* form_ = nullptr;
    TsuiTitleBar* titleBar_ = nullptr;
    TsuiMenuBar* menuBar_ = nullptr;
    TMainMenu* menu_ = nullptr;
    TWndMethod savedWndProc_;
    std::unique_ptr<TBitmap> leftBorder_;
    int bottomBorderHeight_ = 0;
    TColor borderColor_ = 0;
    int frameBorderWidth_ = 1;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    TColor menuBarColor_ = 0;
    bool detached_ = false;
    int formFileMinWidth_ = 0;
    int formFileMinHeight_ = 0;
    // The frame hooked its form.
    bool working_ = false;
    std::unique_ptr<TApplicationEvents> appEvents_;

private:
    // While the frame itself places a maximised form on the work area.
    bool placing_ = false;

    void MenuBarTheme(TsuiUIStyle& style, TsuiFileTheme*& fileTheme) const;
    void DrawTopStrip(HDC dc, int left, int columns);
    // What the border and the top strip leave of the window's frame (the
    // rows between the top strip and the client area, the sides beside the
    // title bar, the inner ring of a sizeable window's thicker frame), in
    // the title artwork beside the title bar and in `color` below it, so no
    // pixel of an earlier size stays. `client` is the client area in window
    // coordinates; the side colours beside the menu bar run from `sideTop`
    // for `sideRows` rows.
    void PaintFrameGaps(HDC dc, const RECT& client, TColor color, int sideTop, int sideRows);
};

// ============================================================================
// TsuiForm
// ============================================================================

// Ownership: owns the title bar, the menu bar, the left border picture and
// the application-events object. Menu, FormPanel and FileTheme are weak
// references cleared when those components go.
class TsuiForm : public TCustomPanel, public TsuiFrameCommon {
    MG_CLASS(TsuiForm, TCustomPanel)

    explicit TsuiForm(TComponent* owner);
    ~TsuiForm() override;
    static void Publish(TPublisher<TsuiForm>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Theme ------------------------------------------------------------
    void SetUIStyle(TsuiUIStyle style);
    // Applies the style again even for the theme already held.
    void SetFileTheme(TsuiFileTheme* fileTheme);
    [[nodiscard]] bool UIStyleAutoUpdateSub() const { return updateChildren_; }
    void SetUIStyleAutoUpdateSub(bool value) { updateChildren_ = value; }
    void SetBorderColor(TColor value);
    // Hides the panel's non-client border width: the frame's own border.
    using TsuiFrameCommon::BorderWidth;
    void SetBorderWidth(int value);
    void SetMenuBarColor(TColor value);
    [[nodiscard]] int MenuBarHeight() const { return menuBarHeight_; }
    void SetMenuBarHeight(int value);
    // 0 while the title bar is hidden.
    [[nodiscard]] int RoundCorner() const;
    void SetRoundCorner(int value);
    [[nodiscard]] int RoundCornerBottom() const;
    void SetRoundCornerBottom(int value);

    // --- Title bar --------------------------------------------------------
    [[nodiscard]] const AnsiString& Caption() const;
    // The title bar's caption and the form's text together.
    void SetCaption(const AnsiString& value);
    void SetTitleBarVisible(bool value);
    [[nodiscard]] TFont* TitleFont() const;
    void SetTitleFont(TFont* value);
    [[nodiscard]] TsuiTitleBarButtonClickEvent OnTitleBarCustomBtnsClick() const;
    void SetOnTitleBarCustomBtnsClick(const TsuiTitleBarButtonClickEvent& value);
    [[nodiscard]] TsuiTitleBarButtonClickEvent OnTitleBarHelpBtnClick() const;
    void SetOnTitleBarHelpBtnClick(const TsuiTitleBarButtonClickEvent& value);

    // --- Menu -------------------------------------------------------------
    void SetMenu(TMainMenu* menu);
    void UpdateMenu() override;

    // --- Other ------------------------------------------------------------
    [[nodiscard]] TCustomPanel* FormPanel() const { return formPanel_; }
    // The frame itself is refused with an error box.
    void SetFormPanel(TCustomPanel* panel);
    [[nodiscard]] AnsiString Version() const { return "5.84"; }
    // False for a second frame on a form, which stays an inert panel.
    using TsuiFrameCommon::Working;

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
    void NewParentWndProc(TMessage& message);
    void KeepDesignedClientArea();
    // The anchored controls of the form, held since the frame was made,
    // follow the sizes from now on.
    void ReleaseContentAnchors();
    void CreateMenuBar();
    void DestroyMenuBar();
    // Restores the caption and the window procedure; the frame goes inert.
    void Detach();
    [[nodiscard]] bool IsMDIChild() const;

    int borderStyleAtCreation_ = 0;
    TCustomPanel* formPanel_ = nullptr;
    int menuBarHeight_ = 22;
    bool updateChildren_ = false;
    RECT normalBounds_{};
    bool maximisedAtStart_ = false;
    bool designedAreaKept_ = false;
    bool contentAnchorsHeld_ = false;
    bool titleBarWanted_ = true;
    bool internalTitleChange_ = false;
};
