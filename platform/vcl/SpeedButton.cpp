// TSpeedButton: pressing, groups, painting of the frame, glyph and caption.
#include "platform/vcl/SpeedButton.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/WinControl.h"

#include <algorithm>

const TTypeInfo& EnumTypeInfo(TButtonLayout)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
    // Names are listed in the same order as the enumerators.
    return info;
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>())
{
    controlStyle_ = {csCaptureMouse, csDoubleClicks};
    // The owned glyph reports changes back here, so a new bitmap updates NumGlyphs and repaints.
    glyph_->OnChange = MakeEvent<&TSpeedButton::GlyphChanged>(this);
    SetBounds(0, 0, 23, 22);
    SetParentFont(true);
}

TSpeedButton::~TSpeedButton()
{
    // Detaches the handler before the member bitmap is destroyed, so the bitmap holds no event
    // bound to this button afterwards.
    glyph_->OnChange = nullptr;
}

void TSpeedButton::Publish(TPublisher<TSpeedButton>& p)
{
    p.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    p.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    p.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
    p.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
    p.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    p.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    p.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    p.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    p.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
}

const TMessageMap& TSpeedButton::MessageMap()
{
    static const TMessageMap map(&TGraphicControl::MessageMap(),
                                 {
                                     OnMessage<&TSpeedButton::CMMouseEnter>(CM_MOUSEENTER),
                                     OnMessage<&TSpeedButton::CMMouseLeave>(CM_MOUSELEAVE),
                                     OnMessage<&TSpeedButton::CMButtonPressed>(CM_BUTTONPRESSED),
                                     OnMessage<&TSpeedButton::CMDialogChar>(CM_DIALOGCHAR),
                                     OnMessage<&TSpeedButton::CMEnabledChanged>(CM_ENABLEDCHANGED),
                                 });
    return map;
}

void TSpeedButton::Click()
{
    TGraphicControl::Click();
}

void TSpeedButton::SetGroupIndex(int value)
{
    if (value == groupIndex_)
        return;
    groupIndex_ = value;
    // Announces the button to its new group, so siblings release if needed and copy its
    // AllowAllUp.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool value)
{
    // A button outside any group (index 0) can never stay down.
    if (groupIndex_ == 0)
        value = false;
    if (value == down_)
        return;
    // The only down button of a group without AllowAllUp stays down.
    if (down_ && !allowAllUp_ && !HasState(csLoading))
        return;
    down_ = value;
    if (value) {
        // A button already drawn pressed (bsDown) needs no extra repaint to look down.
        if (state_ == bsUp)
            Invalidate();
        state_ = bsExclusive;
    } else {
        state_ = bsUp;
        Repaint();
    }
    if (value)
        UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool value)
{
    if (value == allowAllUp_)
        return;
    allowAllUp_ = value;
    // The broadcast makes every button of the group take the same AllowAllUp.
    UpdateExclusive();
}

void TSpeedButton::SetFlat(bool value)
{
    if (value == flat_)
        return;
    flat_ = value;
    Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* value)
{
    glyph_->Assign(value);
}

void TSpeedButton::SetNumGlyphs(int value)
{
    // One to four images: up, disabled, down, exclusive.
    value = std::clamp(value, 1, 4);
    if (value == numGlyphs_)
        return;
    numGlyphs_ = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    if (value == layout_)
        return;
    layout_ = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value)
{
    // Values below -1 are ignored. At -1 Paint centers the content; at 0 or more it is placed that
    // many pixels from the edge.
    if (value == margin_ || value < -1)
        return;
    margin_ = value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int value)
{
    if (value == spacing_)
        return;
    spacing_ = value;
    Invalidate();
}

void TSpeedButton::GlyphChanged(TObject*)
{
    // A strip of equal squares holds that many images.
    if (glyph_->Width() > 0 && glyph_->Height() > 0 && glyph_->Width() % glyph_->Height() == 0) {
        const int n = glyph_->Width() / glyph_->Height();
        if (n >= 1 && n <= 4)
            numGlyphs_ = n;
    }
    Invalidate();
}

// Tells the other buttons of the group which one is down now.
void TSpeedButton::UpdateExclusive()
{
    // Ungrouped or unparented buttons have no siblings to tell.
    if (groupIndex_ == 0 || Parent() == nullptr)
        return;
    // The group travels in WParam and the sender in LParam, and only controls under the same
    // parent receive it.
    TMessage message{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
    Parent()->Broadcast(message);
}

void TSpeedButton::CMButtonPressed(TMessage& message)
{
    auto* sender = reinterpret_cast<TSpeedButton*>(message.LParam);
    // Ignores other groups and its own broadcast.
    if (static_cast<int>(message.WParam) != groupIndex_ || sender == this || sender == nullptr)
        return;
    // down_ is cleared directly rather than through SetDown. That bypasses the stay-down rule and
    // avoids a new broadcast.
    if (sender->Down() && down_) {
        down_ = false;
        state_ = bsUp;
        Invalidate();
    }
    // Every group member copies the sender's AllowAllUp, even when its own down state is
    // unchanged.
    allowAllUp_ = sender->AllowAllUp();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !Enabled())
        return;
    // A button that is already down keeps its look; dragging_ marks a press that MouseMove and
    // MouseUp follow.
    if (!down_) {
        state_ = bsDown;
        Invalidate();
    }
    dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (!dragging_)
        return;
    // While held, an up button looks pressed only while the pointer is inside it.
    const bool inside = x >= 0 && x < Width() && y >= 0 && y < Height();
    const TState pressed = down_ ? bsExclusive : bsUp;
    const TState wanted = inside ? bsDown : pressed;
    if (!down_ && wanted != state_) {
        state_ = wanted;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseUp(button, shift, x, y);
    if (!dragging_ || button != mbLeft)
        return;
    dragging_ = false;
    // Without a group, the button pops back up and clicks only when released inside. In a group,
    // releasing inside an up button puts it down and clicks. Releasing inside a down button raises
    // it and clicks only with AllowAllUp, and otherwise does nothing. Releasing outside restores
    // an up look.
    const bool inside = x >= 0 && x < Width() && y >= 0 && y < Height();
    if (groupIndex_ == 0) {
        state_ = bsUp;
        Invalidate();
        if (inside)
            Click();
        return;
    }
    if (inside) {
        // A group button toggles: down, or up again when all may be up.
        if (!down_) {
            SetDown(true);
            Click();
        } else if (allowAllUp_) {
            SetDown(false);
            Click();
        }
    } else if (!down_) {
        state_ = bsUp;
        Invalidate();
    }
}

void TSpeedButton::CMMouseEnter(TMessage& message)
{
    Inherited<TSpeedButton>(message);
    mouseInControl_ = true;
    // A flat button draws its frame only under the mouse, so it repaints on enter and leave.
    if (flat_ && Enabled())
        Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& message)
{
    Inherited<TSpeedButton>(message);
    mouseInControl_ = false;
    if (flat_ && Enabled())
        Invalidate();
}

void TSpeedButton::CMDialogChar(TMessage& message)
{
    // The character must be the caption's accelerator, and the button visible on a showing parent.
    // A result of 1 tells the sender the character was used.
    if (IsAccel(static_cast<char>(message.WParam), Caption()) && Enabled() && Visible() && Parent() != nullptr &&
        Parent()->Showing()) {
        Click();
        message.Result = 1;
    }
}

void TSpeedButton::CMEnabledChanged(TMessage& message)
{
    // The state is set before the inherited handling runs. A disabled button is always bsDisabled;
    // an enabled one is exclusive if down, otherwise up.
    state_ = Enabled() ? (down_ ? bsExclusive : bsUp) : bsDisabled;
    Inherited<TSpeedButton>(message);
}

void TSpeedButton::Paint()
{
    TCanvas* canvas = Canvas();
    RECT r = ClientRect();
    // The background takes the parent's color, or the button face color without a parent.
    canvas->Brush()->SetColor(Parent() != nullptr ? Parent()->Color() : clBtnFace);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    // Both a held press and a button that stays down draw sunken.
    const bool sunken = state_ == bsDown || state_ == bsExclusive;
    if (!flat_) {
        Frame3D(canvas, r, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : cl3DDkShadow, 1);
        if (!sunken) {
            RECT inner = r;
            Frame3D(canvas, inner, clBtnFace, clBtnShadow, 1);
        }
    } else if (sunken || (mouseInControl_ && Enabled())) {
        Frame3D(canvas, r, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : clBtnShadow, 1);
    }
    if (state_ == bsExclusive && !mouseInControl_) {
        // A button that stays down shows a lighter face.
        canvas->Brush()->SetColor(clBtnHighlight);
        canvas->FillRect({r.left, r.top, r.right, r.bottom});
    }
    // Pressed content is shifted one pixel right and down.
    const int offset = sunken ? 1 : 0;
    // The glyph of the state (up, disabled, down, exclusive) from the strip.
    int glyphW = 0;
    int glyphH = 0;
    if (!glyph_->Empty()) {
        // Each image is the strip's width divided by NumGlyphs, so 64 x 16 with 4 images gives 16
        // x 16.
        glyphW = glyph_->Width() / numGlyphs_;
        glyphH = glyph_->Height();
    }
    const AnsiString& caption = Caption();
    canvas->Font()->Assign(Font());
    SIZE textSize{0, 0};
    if (!caption.empty()) {
        RECT measured{0, 0, 0, 0};
        DrawTextA(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &measured,
                  DT_SINGLELINE | DT_CALCRECT);
        textSize = {measured.right, measured.bottom};
    }
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    // Spacing is added only when there are both a glyph and text.
    const int space = (glyphW > 0 && textSize.cx > 0) ? spacing_ : 0;
    const int totalW = horizontal ? glyphW + space + textSize.cx : std::max<int>(glyphW, textSize.cx);
    const int totalH = horizontal ? std::max<int>(glyphH, textSize.cy) : glyphH + space + textSize.cy;
    const int w = Width();
    const int h = Height();
    // A Margin of 0 or more fixes the distance from the left (glyph left or right) or from the top
    // (glyph top or bottom), and the other axis is centered. With Margin -1 both are centered: a
    // 16-pixel glyph with no caption on a 23-wide button starts at x = 3.
    int x = margin_ >= 0 && horizontal ? margin_ : (w - totalW) / 2;
    int y = margin_ >= 0 && !horizontal ? margin_ : (h - totalH) / 2;
    POINT glyphAt{x, y + (totalH - glyphH) / 2};
    POINT textAt{x + glyphW + space, y + (totalH - static_cast<int>(textSize.cy)) / 2};
    switch (layout_) {
    case blGlyphLeft: break;
    case blGlyphRight:
        textAt = {x, y + (totalH - static_cast<int>(textSize.cy)) / 2};
        glyphAt = {x + static_cast<int>(textSize.cx) + space, y + (totalH - glyphH) / 2};
        break;
    case blGlyphTop:
        glyphAt = {x + (totalW - glyphW) / 2, y};
        textAt = {x + (totalW - static_cast<int>(textSize.cx)) / 2, y + glyphH + space};
        break;
    case blGlyphBottom:
        textAt = {x + (totalW - static_cast<int>(textSize.cx)) / 2, y};
        glyphAt = {x + (totalW - glyphW) / 2, y + static_cast<int>(textSize.cy) + space};
        break;
    }
    if (glyphW > 0) {
        int index = 0;
        // The image index follows the state, falling back to the up image when the strip is too
        // short. With NumGlyphs 2, bsDown uses image 0.
        if (state_ == bsDisabled && numGlyphs_ > 1)
            index = 1;
        else if (state_ == bsDown && numGlyphs_ > 2)
            index = 2;
        else if (state_ == bsExclusive && numGlyphs_ > 3)
            index = 3;
        const RECT src{index * glyphW, 0, (index + 1) * glyphW, glyphH};
        const RECT dst{glyphAt.x + offset, glyphAt.y + offset, glyphAt.x + offset + glyphW,
                       glyphAt.y + offset + glyphH};
        canvas->CopyRect(dst, glyph_->Canvas(), src);
    }
    if (!caption.empty()) {
        HDC dc = canvas->Handle();
        // A transparent background lets the face show through the text, and grey is used when the
        // button is disabled.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(state_ == bsDisabled ? clGrayText : Font()->Color()));
        RECT text{textAt.x + offset, textAt.y + offset, textAt.x + offset + static_cast<int>(textSize.cx),
                  textAt.y + offset + static_cast<int>(textSize.cy)};
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_CENTER);
    }
}
