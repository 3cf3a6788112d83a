// The skinned single-line edits: the platform's edit (and mask edit) with a
// themed border painted over their 2-pixel margin after every paint and
// erase (an outer frame in the theme's control border colour, an inner one
// in the edit's own colour), a number edit that keeps a floating-point
// Value and its formatted text in step, a pair of skinned spin buttons, and
// an integer spin edit with a clamped range.
//
// Contents: TsuiEdit | TsuiMaskEdit | TsuiNumberEdit | TsuiSpinButtons |
// TsuiSpinEdit
#pragma once

#include "platform/vcl/Edit.h"
#include "platform/vcl/MaskEdit.h"
#include "skin/SUIThemes.h"

class TsuiArrowButton;
class TsuiFileTheme;

// ============================================================================
// TsuiEdit
// ============================================================================

// Ownership: FileTheme is a weak reference, cleared (with the style falling
// back to DeepBlue) when that component goes.
class TsuiEdit : public TCustomEdit {
    MG_CLASS(TsuiEdit, TCustomEdit)

    // No window border, a 2-pixel margin for the painted frames, the owner
    // form's style.
    explicit TsuiEdit(TComponent* owner);

    static void Publish(TPublisher<TsuiEdit>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    // Stores the style, takes BorderColor from the theme, runs
    // UIStyleChanged and repaints.
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    // Stores the file theme, then applies UIStyle again.
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // After every style change (the spin edit passes it to its buttons).
    virtual void UIStyleChanged() {}
    // Pasted text as the keys would type it: each character through the
    // OnKeyPress event, which may change it; false when the event drops one
    // (its handler gives the sign of that refusal).
    bool TypedAsKeys(AnsiString& text);

    // WM_PAINT, WM_ERASEBKGND and WM_NCPAINT: the control's own painting,
    // then its frames.
    void WMPaintFramed(TMessage& message);

private:
    TColor borderColor_ = clBlack;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};

// ============================================================================
// TsuiMaskEdit
// ============================================================================

// The same border and theme on the mask edit (the program's password
// fields). Ownership as TsuiEdit.
class TsuiMaskEdit : public TCustomMaskEdit {
    MG_CLASS(TsuiMaskEdit, TCustomMaskEdit)

    explicit TsuiMaskEdit(TComponent* owner);

    static void Publish(TPublisher<TsuiMaskEdit>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiUIStyle UIStyle() const { return uiStyle_; }
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const { return fileTheme_; }
    void SetFileTheme(TsuiFileTheme* value);
    [[nodiscard]] TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor value);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    // WM_PAINT, WM_ERASEBKGND and WM_NCPAINT: the control's own painting,
    // then its frames.
    void WMPaintFramed(TMessage& message);

private:
    TColor borderColor_ = clBlack;
    TsuiUIStyle uiStyle_ = DeepBlue;
    TsuiFileTheme* fileTheme_ = nullptr;
};

// ============================================================================
// TsuiNumberEdit
// ============================================================================

// A right-aligned edit of a floating-point Value shown through the
// FormatFloat pattern Mask with the locale's separators. Every text change
// parses the text back into Value; text that is no number goes back to the
// last value and the EConvertError goes on to the caller. A key is taken
// only when the text it leaves is a number as typed: digits, one decimal
// separator (when Mask has ".") and a leading minus (when Mask has "-"); a
// comma where the decimal separator belongs is that separator (the point
// of a locale whose separator is the comma). Any other key beeps and leaves
// the text as it was, never another number (Ctrl+A selects all at its
// key-down, as in every edit; Ctrl+C, Ctrl+V and Ctrl+X work the clipboard
// as Ctrl+Insert, Shift+Insert and Shift+Delete do). A paste is held to the
// same rule: what it would leave must be such a number, else it beeps and
// the text stays. Entering or clicking the edit selects the last
// AutoSelectSigns characters; with AutoSelectSigns 0 it selects the whole
// text, as every edit with AutoSelect does.
class TsuiNumberEdit : public TsuiEdit {
    MG_CLASS(TsuiNumberEdit, TsuiEdit)

    // Mask "0.00", Value 0 (text "0.00"), AutoSelectSigns 2.
    explicit TsuiNumberEdit(TComponent* owner);

    static void Publish(TPublisher<TsuiNumberEdit>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] const AnsiString& Mask() const { return mask_; }
    void SetMask(const AnsiString& value) { mask_ = value; }
    [[nodiscard]] double Value() const { return value_; }
    // Stores the value and shows it formatted by Mask.
    void SetValue(double value);
    // How many trailing characters entering (or clicking) selects.
    [[nodiscard]] int AutoSelectSigns() const { return autoSelectSigns_; }
    void SetAutoSelectSigns(int value) { autoSelectSigns_ = value; }

protected:
    void CreateParams(TCreateParams& params) override;
    // Parses the text into Value (unless it is empty or "-"), then OnChange.
    void Change() override;
    void TextChanged() override;
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    void Click() override;

    void WMPaste(TMessage& message);

private:
    // Selects the last AutoSelectSigns characters.
    void SelectSigns();
    // Whether text is one the key filter lets a user type: digits, one
    // decimal separator (Mask with "."), a leading minus (Mask with "-").
    [[nodiscard]] bool IsNumberText(const AnsiString& text) const;
    // The text typed or pasted with its one comma (the point, in a comma
    // locale) made the decimal separator, when Mask has one and the text
    // has none of its own.
    AnsiString& WithDecimalPoint(AnsiString& text) const;
    // A refused key or paste: the beep, and the balloon that names what the
    // edit takes (a number, whole or not, below 0 or not, by Mask).
    void Refuse();

    AnsiString mask_ = "0.00";
    double value_ = 0;
    int autoSelectSigns_ = 2;
};

// ============================================================================
// TsuiSpinButtons
// ============================================================================

// An up and a down arrow button stacked in one control, overlapping by a
// pixel; each repeats every 400 ms while held. The style and file theme
// live in the buttons. Ownership: owns both buttons.
class TsuiSpinButtons : public TWinControl {
    MG_CLASS(TsuiSpinButtons, TWinControl)

    // 20 x 25.
    explicit TsuiSpinButtons(TComponent* owner);

    static void Publish(TPublisher<TsuiSpinButtons>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiArrowButton* UpButton() const { return upButton_; }
    [[nodiscard]] TsuiArrowButton* DownButton() const { return downButton_; }

    // Read from the up button (DeepBlue and none without one), written to both.
    [[nodiscard]] TsuiUIStyle UIStyle() const;
    void SetUIStyle(TsuiUIStyle value);
    [[nodiscard]] TsuiFileTheme* FileTheme() const;
    void SetFileTheme(TsuiFileTheme* value);

    // Fired with the spin buttons as sender.
    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;
    [[nodiscard]] TNotifyEvent GetOnUpClick() const { return OnUpClick; }
    void SetOnUpClick(const TNotifyEvent& e) { OnUpClick = e; }
    [[nodiscard]] TNotifyEvent GetOnDownClick() const { return OnDownClick; }
    void SetOnDownClick(const TNotifyEvent& e) { OnDownClick = e; }

    // Lays the buttons out for the size first.
    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

    // At least 15 wide; the up button takes the upper half plus one pixel,
    // the down button the rest from one pixel above its end.
    void AdjustSize(int& width, int& height);

protected:
    // Clips the buttons out of its own painting, which would otherwise
    // cover them when it comes after theirs.
    void CreateParams(TCreateParams& params) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void WMSize(TMessage& message);

private:
    TsuiArrowButton* MakeButton(int arrow);
    void ButtonClick(TObject* sender);
    void FitToButtons();

    TsuiArrowButton* upButton_ = nullptr;
    TsuiArrowButton* downButton_ = nullptr;
};

// ============================================================================
// TsuiSpinEdit
// ============================================================================

// An integer edit with spin buttons inside its right edge. MinValue equal
// to MaxValue means no limit. Value is the text read as an integer
// (MinValue when it is none), so typing and pasting are held to integers:
// a key or a paste that would leave other text beeps, and the text stays.
// Ownership: owns its spin buttons.
class TsuiSpinEdit : public TsuiEdit {
    MG_CLASS(TsuiSpinEdit, TsuiEdit)

    // Text "0", Increment 1, EditorEnabled.
    explicit TsuiSpinEdit(TComponent* owner);
    ~TsuiSpinEdit() override;

    static void Publish(TPublisher<TsuiSpinEdit>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TsuiSpinButtons* Button() const { return button_; }
    [[nodiscard]] int MinValue() const { return minValue_; }
    void SetMinValue(int value) { minValue_ = value; }
    [[nodiscard]] int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value) { maxValue_ = value; }
    [[nodiscard]] int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }
    // False: only the buttons and the arrow keys change the text.
    [[nodiscard]] bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool value) { editorEnabled_ = value; }

    [[nodiscard]] int GetValue();
    // Shows CheckValue(value).
    void SetValue(int value);
    // The value clamped into MinValue .. MaxValue when they differ.
    [[nodiscard]] int CheckValue(int value) const;

    void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
    [[nodiscard]] virtual bool IsValidChar(char key);
    // One Increment up or down (computed wide, then clamped); a beep when
    // read-only.
    virtual void UpClick(TObject* sender);
    virtual void DownClick(TObject* sender);
    void UIStyleChanged() override;

    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    // Multi-line only so that its text can keep clear of the buttons: one
    // line of digits, Enter is the dialog's (it presses the default button).
    [[nodiscard]] bool WantsReturns() override { return false; }
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

    void CMEnter(TMessage& message);
    void CMExit(TMessage& message);
    void WMSize(TMessage& message);
    void WMCut(TMessage& message);
    void WMPaste(TMessage& message);

private:
    // Keeps the formatting rectangle clear of the buttons.
    void SetEditRect();
    void Step(std::int64_t delta);

    int minValue_ = 0;
    int maxValue_ = 0;
    int increment_ = 1;
    TsuiSpinButtons* button_ = nullptr;
    bool editorEnabled_ = true;
};
