// Skinned push buttons: TsuiCustomButton, the base of every skinned push
// button (its state machine, mouse and keys, default and cancel handling,
// the repeat timer and a painting pipeline whose steps are virtual), and
// TsuiButton, which draws its face from the theme's three-frame
// "ButtonImage" stretched to its size and adds a glyph in four layouts.
//
// States: Normal, MouseOn (the mouse is over it), Down (held by the left
// button, Space or Enter) and Disabled; Down wins over MouseOn. A double
// click arrives as two clicks.
#pragma once

#include "platform/vcl/CustomControl.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/SpeedButton.h"
#include "skin/SUIThemes.h"

#include <memory>

class TBitmap;
class TCanvas;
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
    // default one while the focus is on something that is no skinned button.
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
    bool picTransparent_ = false;
    std::unique_ptr<TTimer> repeatTimer_;
    int repeatInterval_ = 100;
    int focusedRectMargin_ = 2;
    bool active_ = false;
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
