// TsuiTitleBar: the painted caption of a skinned window. It draws three
// title pictures (left end, right end, stretched middle), the caption
// shortened with "...", the application icon or a control-box button on
// the left and the minimise, maximise/restore, close, help and custom
// buttons on the right. It moves the window, maximises it on a double
// click, opens its window menu and acts on its form through the buttons.
//
// Inside a skinned frame (TsuiForm, or a TsuiMDIForm's top panel) the
// title bar sits 3 pixels below the window's top, which the frame paints
// from the same pictures; the frame's left border width comes from its
// answer to SUIWM_BORDERWIDTH.
//
// Contents: the window menu; buttons and sections; the title bar.
#pragma once

#include "platform/classes/Collection.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIPopupMenu.h"
#include "skin/SUIThemes.h"

#include <memory>
#include <vector>

class TBitmap;
class TFont;
class TPicture;
class TsuiFileTheme;
class TsuiTitleBar;

// The private message a skinned frame answers with its left border
// picture's width (0 without one).
inline constexpr UINT SUIWM_BORDERWIDTH = 0x26C3;

enum TsuiTitleBarBtnType : std::uint8_t { suiMax, suiMin, suiClose, suiHelp, suiControlBox, suiCustom };
const TTypeInfo& EnumTypeInfo(TsuiTitleBarBtnType);
enum TsuiTitleBarAlign : std::uint8_t { suiLeft, suiRight, suiClient };
const TTypeInfo& EnumTypeInfo(TsuiTitleBarAlign);

using TsuiTitleBarButtonClickEvent = TDelegate<void(TObject* Sender, int ButtonIndex)>;

// ============================================================================
// The window menu
// ============================================================================

// Minimize, Maximize/Restore, a separator and Close, acting on the title
// bar's form.
class TsuiTitleBarPopupMenu : public TsuiPopupMenu {
    MG_CLASS(TsuiTitleBarPopupMenu, TsuiPopupMenu)

    explicit TsuiTitleBarPopupMenu(TComponent* owner);

    [[nodiscard]] TsuiTitleBar* TitleBar() const { return titleBar_; }
    void SetTitleBar(TsuiTitleBar* titleBar) { titleBar_ = titleBar; }
    // Enables each item only when a visible button of its kind exists; a
    // right-to-left title bar on a Middle-East locale opens 176 pixels
    // further right.
    void Popup(int x, int y) override;

    [[nodiscard]] TMenuItem* MinimizeItem() const { return items_[0]; }
    [[nodiscard]] TMenuItem* MaximizeItem() const { return items_[1]; }
    [[nodiscard]] TMenuItem* CloseItem() const { return items_[3]; }

private:
    void MinimizeClick(TObject* sender);
    void MaximizeClick(TObject* sender);
    void CloseClick(TObject* sender);

    TsuiTitleBar* titleBar_ = nullptr;
    TMenuItem* items_[4] = {};
};

// ============================================================================
// Buttons and sections
// ============================================================================

// Ownership: owns its three pictures; ControlBoxMenu is weak.
class TsuiTitleBarButton : public TCollectionItem {
    MG_CLASS(TsuiTitleBarButton, TCollectionItem)

    explicit TsuiTitleBarButton(TCollection* collection);
    ~TsuiTitleBarButton() override;
    static void Publish(TPublisher<TsuiTitleBarButton>& p);
    void Assign(TPersistent* source) override;

    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value);
    // Visible, and offered by the form's border as the platform's caption
    // offers its buttons: minimise and maximise only on a single or sizeable
    // border with the system menu and that border icon, close and the
    // window menu with the system menu (a dialog has neither minimise nor
    // maximise). Only a shown button is drawn, pressed or reached by a
    // double click or the window menu.
    [[nodiscard]] bool Shown() const;
    [[nodiscard]] TsuiTitleBarBtnType ButtonType() const { return buttonType_; }
    // A second suiControlBox is refused with a message box.
    void SetButtonType(TsuiTitleBarBtnType value);
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    [[nodiscard]] int Top() const { return top_; }
    void SetTop(int value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Takes the type's three frames of the title bar button strip.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TPicture* PicNormal() const { return picNormal_.get(); }
    void SetPicNormal(TPicture* value);
    [[nodiscard]] TPicture* PicMouseOn() const { return picMouseOn_.get(); }
    void SetPicMouseOn(TPicture* value);
    [[nodiscard]] TPicture* PicMouseDown() const { return picMouseDown_.get(); }
    void SetPicMouseDown(TPicture* value);
    [[nodiscard]] TPopupMenu* ControlBoxMenu() const { return controlBoxMenu_; }
    void SetControlBoxMenu(TPopupMenu* value);

    // Acts on the title bar's form as the button's type says.
    void DoClick();
    // The maximise or the restore pictures, as the form is now (suiMax only).
    void ProcessMaxBtn();

    [[nodiscard]] TsuiTitleBar* TitleBar() const;

private:
    friend class TsuiTitleBar;
    void LoadFrames(int first);
    void Changed();

    bool visible_ = true;
    TsuiTitleBarBtnType buttonType_ = suiCustom;
    bool transparent_ = false;
    int top_ = 2;
    TsuiUIStyle uiStyle_ = DeepBlue;
    std::unique_ptr<TPicture> picNormal_;
    std::unique_ptr<TPicture> picMouseOn_;
    std::unique_ptr<TPicture> picMouseDown_;
    TPopupMenu* controlBoxMenu_ = nullptr;
};

class TsuiTitleBarButtons : public TOwnedCollection {
    MG_CLASS(TsuiTitleBarButtons, TOwnedCollection)

    explicit TsuiTitleBarButtons(TsuiTitleBar* titleBar);
    [[nodiscard]] TsuiTitleBarButton* Add() { return static_cast<TsuiTitleBarButton*>(TCollection::Add()); }
    [[nodiscard]] TsuiTitleBarButton* Items(int index) const
    {
        return static_cast<TsuiTitleBarButton*>(TCollection::Items(index));
    }
    [[nodiscard]] TsuiTitleBar* TitleBar() const { return titleBar_; }

protected:
    void Update(TCollectionItem* item) override;

private:
    TsuiTitleBar* titleBar_;
};

// Ownership: owns its picture.
class TsuiTitleBarSection : public TCollectionItem {
    MG_CLASS(TsuiTitleBarSection, TCollectionItem)

    explicit TsuiTitleBarSection(TCollection* collection);
    ~TsuiTitleBarSection() override;
    static void Publish(TPublisher<TsuiTitleBarSection>& p);
    void Assign(TPersistent* source) override;

    [[nodiscard]] int Width() const { return width_; }
    void SetWidth(int value);
    [[nodiscard]] TsuiTitleBarAlign Align() const { return align_; }
    // A second suiClient section is refused with a message box.
    void SetAlign(TsuiTitleBarAlign value);
    [[nodiscard]] TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* value);
    // A suiClient section always stretches.
    [[nodiscard]] bool Stretch() const { return stretch_ || align_ == suiClient; }
    void SetStretch(bool value);
    // The width follows the picture's.
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);

private:
    friend class TsuiTitleBar;
    void PictureChanged(TObject* sender);

    int width_ = 10;
    TsuiTitleBarAlign align_ = suiLeft;
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool autoSize_ = false;
};

class TsuiTitleBarSections : public TOwnedCollection {
    MG_CLASS(TsuiTitleBarSections, TOwnedCollection)

    explicit TsuiTitleBarSections(TsuiTitleBar* titleBar);
    [[nodiscard]] TsuiTitleBarSection* Add() { return static_cast<TsuiTitleBarSection*>(TCollection::Add()); }
    [[nodiscard]] TsuiTitleBarSection* Items(int index) const
    {
        return static_cast<TsuiTitleBarSection*>(TCollection::Items(index));
    }

protected:
    void Update(TCollectionItem* item) override;

private:
    TsuiTitleBar* titleBar_;
};

// ============================================================================
// TsuiTitleBar
// ============================================================================

// Ownership: owns its sections, buttons and window menu; FileTheme is weak
// (the style falls back to DeepBlue when it goes).
class TsuiTitleBar : public TCustomPanel {
    MG_CLASS(TsuiTitleBar, TCustomPanel)

    explicit TsuiTitleBar(TComponent* owner);
    ~TsuiTitleBar() override;
    static void Publish(TPublisher<TsuiTitleBar>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    // The file theme and the style at once: the bar is themed once, where
    // SetFileTheme then SetUIStyle theme it twice.
    void SetTheme(TsuiFileTheme* fileTheme, TsuiUIStyle style);
    [[nodiscard]] TsuiTitleBarSections* Sections() const { return sections_.get(); }
    void SetSections(TsuiTitleBarSections* value);
    [[nodiscard]] TsuiTitleBarButtons* Buttons() const { return buttons_.get(); }
    void SetButtons(TsuiTitleBarButtons* value);
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    [[nodiscard]] int ButtonInterval() const { return buttonInterval_; }
    void SetButtonInterval(int value);
    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    [[nodiscard]] bool FormActive() const { return formActive_; }
    void SetActive(bool value);
    [[nodiscard]] int LeftBtnXOffset() const { return leftBtnXOffset_; }
    void SetLeftBtnXOffset(int value);
    [[nodiscard]] int RightBtnXOffset() const { return rightBtnXOffset_; }
    void SetRightBtnXOffset(int value);
    [[nodiscard]] int RoundCorner() const { return roundCorner_; }
    void SetRoundCorner(int value) { roundCorner_ = value; }
    [[nodiscard]] int RoundCornerBottom() const { return roundCornerBottom_; }
    void SetRoundCornerBottom(int value) { roundCornerBottom_ = value; }
    [[nodiscard]] bool DrawAppIcon() const { return drawAppIcon_; }
    void SetDrawAppIcon(bool value);
    [[nodiscard]] bool Custom() const { return custom_; }
    void SetCustom(bool value) { custom_ = value; }
    [[nodiscard]] TsuiTitleBarPopupMenu* SystemMenu() const { return systemMenu_; }
    [[nodiscard]] int ButtonTop() const { return buttonTop_; }
    [[nodiscard]] int ButtonHeight() const { return buttonHeight_; }
    // The button under the mouse when the title bar last looked; -1 for none.
    [[nodiscard]] int HotButton() const { return hotButton_; }
    [[nodiscard]] bool IsMouseDown() const { return mouseDown_; }

    TsuiTitleBarButtonClickEvent OnCustomBtnsClick;
    TsuiTitleBarButtonClickEvent OnHelpBtnClick;

    void ProcessMaxBtn();
    [[nodiscard]] TBitmap* GetLeftImage() const;
    [[nodiscard]] TBitmap* GetRightImage() const;
    [[nodiscard]] TBitmap* GetCenterImage() const;
    // Exactly three sections, each with a picture.
    [[nodiscard]] bool CanPaint() const;
    // The parent is a TsuiForm, or the owner a TsuiMDIForm.
    [[nodiscard]] bool InForm() const;
    [[nodiscard]] bool InMDIForm() const;
    // The form the title bar acts on.
    [[nodiscard]] TCustomForm* ParentForm() const;

    // Where each visible button lies now (index by collection order; empty
    // rectangles for hidden buttons), and the free space for the caption.
    struct TLayout {
        std::vector<RECT> buttons;
        int captionLeft = 0;
        int captionRight = 0;
    };
    [[nodiscard]] TLayout Layout(int width) const;
    // The caption as drawn in `available` pixels with the canvas's font.
    [[nodiscard]] static AnsiString FitCaption(TCanvas* canvas, const AnsiString& caption, int available);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    void DblClick() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void DrawSectionsTo(TBitmap* bitmap);
    virtual void DrawButtons(TBitmap* bitmap);

    void WMEraseBkgnd(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void CMFontChanged(TMessage& message);
    void WMNCMouse(TMessage& message);

private:
    friend class TsuiTitleBarButton;
    // The frame's left border width (the answer to SUIWM_BORDERWIDTH).
    [[nodiscard]] int FrameBorderWidth() const;
    [[nodiscard]] int ButtonAt(int x, int y) const;
    [[nodiscard]] POINT CursorPoint() const;

    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    std::unique_ptr<TsuiTitleBarSections> sections_;
    std::unique_ptr<TsuiTitleBarButtons> buttons_;
    bool autoSize_ = false;
    int buttonInterval_ = 0;
    AnsiString caption_;
    bool formActive_ = true;
    int leftBtnXOffset_ = 0;
    int rightBtnXOffset_ = 0;
    int roundCorner_ = 0;
    int roundCornerBottom_ = 0;
    bool drawAppIcon_ = false;
    bool applyingFileTheme_ = false;
    TsuiTitleBarPopupMenu* systemMenu_ = nullptr;
    bool custom_ = false;
    bool mouseDown_ = false;
    int hotButton_ = -1;
    int buttonHeight_ = 0;
    int buttonTop_ = 0;
};
