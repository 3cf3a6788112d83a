// TCustomLabel and TLabel: text without a window. "&X" marks an accelerator
// that gives the focus to FocusControl ("&&" shows "&"); AutoSize fits the
// bounds to the text (with WordWrap the width stays and the height grows
// downwards); a transparent label leaves its parent's background.
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/vcl/GraphicControl.h"

class TWinControl;

enum TTextLayout { tlTop, tlCenter, tlBottom };
const TTypeInfo& EnumTypeInfo(TTextLayout);

class TCustomLabel : public TGraphicControl {
    MG_CLASS(TCustomLabel, TGraphicControl)

    explicit TCustomLabel(TComponent* owner);

    static void Publish(TPublisher<TCustomLabel>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    [[nodiscard]] bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    [[nodiscard]] bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
    void SetTransparent(bool value);
    [[nodiscard]] TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    [[nodiscard]] bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    [[nodiscard]] TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* value);

protected:
    void Paint() override;
    // Fits the bounds to the text when AutoSize is on.
    void AdjustBounds();
    // The DrawText format of the caption.
    [[nodiscard]] UINT TextFormat() const;
    // Draws (or with DT_CALCRECT measures) the caption in `rect`.
    void DoDrawText(HDC dc, RECT& rect, UINT flags);

    void CMTextChanged(TMessage& message);
    void CMFontChanged(TMessage& message);
    void CMDialogChar(TMessage& message);

private:
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    TTextLayout layout_ = tlTop;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
    MG_CLASS(TLabel, TCustomLabel)

    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};
