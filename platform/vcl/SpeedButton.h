// TSpeedButton: a button without a window (tool bars). With a GroupIndex it
// stays down when clicked and the other buttons of its group (same parent,
// same index) come up; AllowAllUp lets a down button come up again. Flat
// buttons show their frame only while the mouse is over them or they are
// down. A glyph bitmap may hold up to four images (up, disabled, down,
// exclusive) side by side.
//
// Ownership: the button owns its glyph.
#pragma once

#include "platform/vcl/GraphicControl.h"

#include <memory>

class TBitmap;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
const TTypeInfo& EnumTypeInfo(TButtonLayout);

class TSpeedButton : public TGraphicControl {
    MG_CLASS(TSpeedButton, TGraphicControl)

    // 23 x 22.
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    static void Publish(TPublisher<TSpeedButton>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    void Click() override;

    [[nodiscard]] int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    // Only a button with a GroupIndex stays down; setting Down brings the
    // rest of its group up.
    [[nodiscard]] bool Down() const { return down_; }
    void SetDown(bool value);
    [[nodiscard]] bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);
    [[nodiscard]] bool Flat() const { return flat_; }
    void SetFlat(bool value);
    [[nodiscard]] TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* value);
    [[nodiscard]] int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    [[nodiscard]] TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    [[nodiscard]] int Margin() const { return margin_; }
    void SetMargin(int value);
    [[nodiscard]] int Spacing() const { return spacing_; }
    void SetSpacing(int value);
    // Whether the mouse is over the button (flat buttons raise then).
    [[nodiscard]] bool MouseInControl() const { return mouseInControl_; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    void CMMouseEnter(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void CMButtonPressed(TMessage& message);
    void CMDialogChar(TMessage& message);
    void CMEnabledChanged(TMessage& message);

private:
    enum TState { bsUp, bsDisabled, bsDown, bsExclusive };
    void UpdateExclusive();
    void GlyphChanged(TObject* sender);

    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool flat_ = false;
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TState state_ = bsUp;
    bool dragging_ = false;
    bool mouseInControl_ = false;
};
