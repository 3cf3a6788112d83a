// Skinned buttons:
// - TsuiCustomButton, the base of every skinned push button (its state
//   machine, mouse and keys, default and cancel handling, the repeat timer
//   and a painting pipeline whose steps are virtual), and TsuiButton, which
//   draws its face from the theme's three-frame "ButtonImage" stretched to
//   its size and adds a glyph in four layouts;
// - TsuiImageButton (four user pictures, one per state), TsuiControlButton
//   (a chosen frame of a chosen theme element) and TsuiArrowButton (a
//   themed face with a small triangle), on the same base;
// - TsuiToolBarSpeedButton, a plain panel with a glyph and a hover frame;
// - TsuiCheckBox and TsuiRadioButton: owner-drawn check boxes keeping their
//   own checked state, the box a frame of "CheckBoxImage" /
//   "RadioButtonImage". A check box toggles on the release of Space or
//   Enter.
//
// Contents: TsuiCustomButton | TsuiButton | TsuiImageButton |
// TsuiControlButton | TsuiArrowButton | TsuiToolBarSpeedButton |
// TsuiCheckBox | TsuiRadioButton
//
// States: Normal, MouseOn (the mouse is over it), Down (held by the left
// button, Space or Enter) and Disabled; Down wins over MouseOn. A double
// click arrives as two clicks.
#pragma once

#include "platform/vcl/CheckBox.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/SpeedButton.h"
#include "skin/SUIThemes.h"

#include <memory>

class TBitmap;
class TCanvas;
class TPicture;
class TTimer;
class TsuiFileTheme;

// ============================================================================
// TsuiCustomButton
// ============================================================================

// Ownership: owns the repeat timer while the left button is held; FileTheme
// is a weak reference, cleared (with the style falling back to DeepBlue)
// when that component goes.
class TsuiCustomButton : public TCustomControl {
    MG_CLASS(TsuiCustomButton, TCustomControl)

    explicit TsuiCustomButton(TComponent* owner);
    ~TsuiCustomButton() override;

    static void Publish(TPublisher<TsuiCustomButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // The caption: a copy kept beside the control's text. SetCaption2 is
    // the setter the program's windows call.
    [[nodiscard]] const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    void SetCaption2(const AnsiString& value) { SetCaption(value); }

    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    [[nodiscard]] bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    [[nodiscard]] bool Default() const { return default_; }
    void SetDefault(bool value);
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    [[nodiscard]] TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    [[nodiscard]] int FocusedRectMargin() const { return focusedRectMargin_; }
    void SetFocusedRectMargin(int value);
    [[nodiscard]] int MouseContinuouslyDownInterval() const { return repeatInterval_; }
    void SetMouseContinuouslyDownInterval(int value) { repeatInterval_ = value; }
    // Always 0; writes are ignored.
    [[nodiscard]] unsigned ResHandle() const { return 0; }
    void SetResHandle(unsigned) {}

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style, runs UIStyleChanged and repaints (also for the
    // value it already holds: that is how a theme is applied again).
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    // Stores the file theme, then applies UIStyle again.
    void SetFileTheme(TsuiFileTheme* value);

    // Whether Enter clicks this button now: it is the focused button, or the
    // default one while the focus is on something that is no skinned button
    // (Enter then moves the focus to it, as a click does, and clicks it).
    [[nodiscard]] bool Active() const { return active_; }
    [[nodiscard]] bool MouseIn() const { return mouseIn_; }
    [[nodiscard]] bool IsMouseDown() const { return mouseDown_; }
    [[nodiscard]] bool PicTransparent() const { return picTransparent_; }
    // The repeat timer, while the left button holds the button down.
    [[nodiscard]] TTimer* RepeatTimer() const { return repeatTimer_.get(); }

    void Click() override;
    void SetEnabled(bool value) override;
    void Notification(TComponent* component, TOperation operation) override;

    // OnMouseEnter is the control's own event, fired after the button has
    // taken its mouse-over look.
    TNotifyEvent OnMouseExit;
    TNotifyEvent OnMouseContinuouslyDown;

protected:
    // The pipeline: the state picture, the background (the parent's when
    // transparent, else Color), PaintPic, PaintFocus, PaintText, all in a
    // buffer copied onto the control in one step.
    void Paint() override;

    virtual void AutoSizeChanged();
    virtual void CaptionChanged() {}
    virtual void FontChanged();
    virtual void TransparentChanged();
    virtual void EnableChanged() {}
    virtual void UIStyleChanged() {}
    virtual void PaintPic(TCanvas* canvas, TBitmap* bitmap);
    virtual void PaintText(TCanvas* canvas, const AnsiString& text);
    virtual void PaintFocus(TCanvas* canvas);
    virtual void PaintButtonNormal(TBitmap* bitmap);
    virtual void PaintButtonMouseOn(TBitmap* bitmap);
    virtual void PaintButtonMouseDown(TBitmap* bitmap);
    virtual void PaintButtonDisabled(TBitmap* bitmap);

    // Frame `frameIndex` of `frameCount` of theme element `themeIndex`, read
    // by the theme lookup rule.
    void PaintButton(int themeIndex, int frameCount, int frameIndex, TBitmap* bitmap);

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void CreateWnd() override;
    // The action's caption becomes the button's caption.
    void ActionChange(TObject* sender, bool checkDefaults) override;

    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void CMDialogChar(TMessage& message);
    void CMDialogKey(TMessage& message);
    void CMFocusChanged(TMessage& message);
    void CMFontChanged(TMessage& message);
    void CMTextChanged(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMKeyUp(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMEraseBkgnd(TMessage& message);

    // Set by a focus painter that shows the focus as a bold caption; cleared
    // after every caption drawing.
    bool boldCaption_ = false;
    bool mouseIn_ = false;
    bool mouseDown_ = false;
    bool picTransparent_ = false;

private:
    void FreeRepeatTimer();
    void RepeatTimerTick(TObject* sender);

    bool autoSize_ = false;
    AnsiString caption_;
    bool cancel_ = false;
    bool default_ = false;
    bool transparent_ = false;
    TModalResult modalResult_ = mrNone;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    std::unique_ptr<TTimer> repeatTimer_;
    int repeatInterval_ = 100;
    int focusedRectMargin_ = 2;
    bool active_ = false;
    // Set when a dialog key clicked the button: Enter on the focused button
    // has clicked it at the key-down already.
    bool dialogKeyClicked_ = false;
};

// ============================================================================
// TsuiButton
// ============================================================================

// Ownership: owns its glyph.
class TsuiButton : public TsuiCustomButton {
    MG_CLASS(TsuiButton, TsuiCustomButton)

    // 80 x 27, spacing 4, an empty glyph.
    explicit TsuiButton(TComponent* owner);
    ~TsuiButton() override;

    static void Publish(TPublisher<TsuiButton>& p);

    // A glyph twice as wide as high holds two square frames: enabled and
    // disabled.
    [[nodiscard]] TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* value);
    [[nodiscard]] TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    [[nodiscard]] int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    // Where the caption went beside the glyph at the last paint.
    [[nodiscard]] POINT TextPos() const { return textPos_; }

protected:
    // Transparent follows the theme's "ButtonTransparentBool".
    void UIStyleChanged() override;
    void PaintPic(TCanvas* canvas, TBitmap* bitmap) override;
    void PaintText(TCanvas* canvas, const AnsiString& text) override;
    // MacOS and BlueGlass show the focus as a bold caption.
    void PaintFocus(TCanvas* canvas) override;
    // A button without a glyph takes the action's image from its list.
    void ActionChange(TObject* sender, bool checkDefaults) override;

private:
    void GlyphChanged(TObject* sender);

    std::unique_ptr<TBitmap> glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    POINT textPos_{0, 0};
    int spacing_ = 4;
};

// ============================================================================
// TsuiImageButton
// ============================================================================

// Ownership: owns its four pictures. A state without a picture shows
// PicNormal.
class TsuiImageButton : public TsuiCustomButton {
    MG_CLASS(TsuiImageButton, TsuiCustomButton)

    explicit TsuiImageButton(TComponent* owner);
    ~TsuiImageButton() override;

    static void Publish(TPublisher<TsuiImageButton>& p);

    [[nodiscard]] TPicture* PicNormal() const { return picNormal_.get(); }
    void SetPicNormal(TPicture* value);
    [[nodiscard]] TPicture* PicMouseOn() const { return picMouseOn_.get(); }
    void SetPicMouseOn(TPicture* value);
    [[nodiscard]] TPicture* PicMouseDown() const { return picMouseDown_.get(); }
    void SetPicMouseDown(TPicture* value);
    [[nodiscard]] TPicture* PicDisabled() const { return picDisabled_.get(); }
    void SetPicDisabled(TPicture* value);
    [[nodiscard]] bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    [[nodiscard]] bool DrawFocused() const { return drawFocused_; }
    void SetDrawFocused(bool value);
    // The published style always reads FromThemeFile: the pictures are the
    // user's, whatever the theme.
    [[nodiscard]] TsuiUIStyle PublishedUIStyle() const { return FromThemeFile; }

protected:
    // Takes PicNormal's size when the button has a parent.
    void AutoSizeChanged() override;
    void PaintPic(TCanvas* canvas, TBitmap* bitmap) override;
    void PaintFocus(TCanvas* canvas) override;
    void PaintButtonNormal(TBitmap* bitmap) override;
    void PaintButtonMouseOn(TBitmap* bitmap) override;
    void PaintButtonMouseDown(TBitmap* bitmap) override;
    void PaintButtonDisabled(TBitmap* bitmap) override;

private:
    void SetPicture(TPicture* target, TPicture* value);
    // `picture`, or PicNormal when it holds no graphic, into `bitmap`.
    void LoadState(TPicture* picture, TBitmap* bitmap);

    std::unique_ptr<TPicture> picNormal_;
    std::unique_ptr<TPicture> picMouseOn_;
    std::unique_ptr<TPicture> picMouseDown_;
    std::unique_ptr<TPicture> picDisabled_;
    bool stretch_ = false;
    bool drawFocused_ = false;
};

// ============================================================================
// TsuiControlButton
// ============================================================================

// Frame PicIndex (1-based) of PicCount of theme element ThemeID; the frame
// after it under the mouse. The button takes the frame's size.
class TsuiControlButton : public TsuiCustomButton {
    MG_CLASS(TsuiControlButton, TsuiCustomButton)

    // DeepBlue, no tab stop, all three numbers 0.
    explicit TsuiControlButton(TComponent* owner);

    static void Publish(TPublisher<TsuiControlButton>& p);

    [[nodiscard]] int ThemeID() const { return themeID_; }
    void SetThemeID(int value);
    [[nodiscard]] int PicIndex() const { return picIndex_; }
    void SetPicIndex(int value);
    [[nodiscard]] int PicCount() const { return picCount_; }
    void SetPicCount(int value);
    void SetPicTransparent(bool value);

protected:
    void PaintPic(TCanvas* canvas, TBitmap* bitmap) override;
    void PaintButtonNormal(TBitmap* bitmap) override;
    void PaintButtonMouseOn(TBitmap* bitmap) override;
    void PaintButtonMouseDown(TBitmap* bitmap) override;
    void PaintButtonDisabled(TBitmap* bitmap) override;

private:
    int picIndex_ = 0;
    int picCount_ = 0;
    int themeID_ = 0;
};

// ============================================================================
// TsuiArrowButton
// ============================================================================

enum TsuiArrowButtonType : std::uint8_t { suiUp, suiDown };
const TTypeInfo& EnumTypeInfo(TsuiArrowButtonType);

// The push button's themed face with a small black triangle in place of a
// caption.
class TsuiArrowButton : public TsuiCustomButton {
    MG_CLASS(TsuiArrowButton, TsuiCustomButton)

    explicit TsuiArrowButton(TComponent* owner);

    static void Publish(TPublisher<TsuiArrowButton>& p);

    [[nodiscard]] TsuiArrowButtonType Arrow() const { return arrow_; }
    void SetArrow(TsuiArrowButtonType value);

protected:
    // Transparent follows the theme's "ButtonTransparentBool".
    void UIStyleChanged() override;
    void PaintPic(TCanvas* canvas, TBitmap* bitmap) override;
    void PaintText(TCanvas*, const AnsiString&) override {}

private:
    TsuiArrowButtonType arrow_ = suiUp;
};

// ============================================================================
// TsuiToolBarSpeedButton
// ============================================================================

// An 18 x 18 panel showing its glyph at (1, 1), framed in black while the
// mouse is over it. Ownership: owns its glyph.
class TsuiToolBarSpeedButton : public TCustomPanel {
    MG_CLASS(TsuiToolBarSpeedButton, TCustomPanel)

    explicit TsuiToolBarSpeedButton(TComponent* owner);
    ~TsuiToolBarSpeedButton() override;

    static void Publish(TPublisher<TsuiToolBarSpeedButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* value);
    [[nodiscard]] bool MouseIn() const { return mouseIn_; }

protected:
    void Paint() override;
    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void WMEraseBkgnd(TMessage& message);

private:
    bool mouseIn_ = false;
    std::unique_ptr<TBitmap> glyph_;
};

// ============================================================================
// TsuiCheckBox, TsuiRadioButton
// ============================================================================

// A check box that keeps its own checked state. The published OnClick is
// its own event, fired when the checked state changes (never while the
// form is loading), not by the inherited click.
class TsuiCheckBox : public TCustomControl {
    MG_CLASS(TsuiCheckBox, TCustomControl)

    // 93 x 17, auto-sized at the first paint, unchecked.
    explicit TsuiCheckBox(TComponent* owner);
    ~TsuiCheckBox() override;

    static void Publish(TPublisher<TsuiCheckBox>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] bool Checked() const { return checked_; }
    // A change stores, repaints and runs CheckStateChanged; the same value
    // does nothing.
    void SetChecked(bool value);
    // No grey state: cbChecked checks, anything else clears.
    [[nodiscard]] TCheckBoxState State() const { return checked_ ? cbChecked : cbUnchecked; }
    void SetState(TCheckBoxState value) { SetChecked(value == cbChecked); }
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    [[nodiscard]] bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);

    void Click() override;
    void SetEnabled(bool value) override;
    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnClick;
    [[nodiscard]] TNotifyEvent GetOnClick() const { return OnClick; }
    void SetOnClick(const TNotifyEvent& e) { OnClick = e; }

protected:
    void Paint() override;

    [[nodiscard]] virtual bool NeedDrawFocus();
    [[nodiscard]] virtual bool GetPicTransparent() const { return false; }
    [[nodiscard]] virtual int GetPicThemeIndex() const { return SUI_THEME::CheckBoxImage; }
    virtual void CheckStateChanged();
    virtual void Toggle() {}
    virtual void DoClick();
    [[nodiscard]] virtual bool WantKeyUp() const { return true; }

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void WMKeyUp(TMessage& message);
    void CMDialogChar(TMessage& message);
    void CMRepaintAfter(TMessage& message);
    void WMEraseBkgnd(TMessage& message);

    [[nodiscard]] bool Loading() const { return ComponentState().Contains(csLoading); }

private:
    bool checked_ = false;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
    bool transparent_ = false;
    bool autoSize_ = true;
};

// A round check box that unchecks the radio buttons of its parent with the
// same GroupIndex when it is checked. A checked radio button stays checked
// when clicked, and the keys do not toggle it.
class TsuiRadioButton : public TsuiCheckBox {
    MG_CLASS(TsuiRadioButton, TsuiCheckBox)

    explicit TsuiRadioButton(TComponent* owner);

    static void Publish(TPublisher<TsuiRadioButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }

protected:
    [[nodiscard]] bool GetPicTransparent() const override { return true; }
    [[nodiscard]] int GetPicThemeIndex() const override { return SUI_THEME::RadioButtonImage; }
    void CheckStateChanged() override;
    void DoClick() override;
    [[nodiscard]] bool WantKeyUp() const override { return false; }
    void UnCheckGroup();
    // Focus arriving from another radio-group item selects this one, so
    // moving through a group with the keyboard selects the item reached.
    void WMSetFocus(TMessage& message);

private:
    int groupIndex_ = 0;
};
