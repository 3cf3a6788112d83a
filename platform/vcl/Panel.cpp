// TCustomPanel: bevels, border and caption; Frame3D.
#include "platform/vcl/Panel.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

#include <algorithm>

const TTypeInfo& EnumTypeInfo(TBevelCut)
{
    // The names are listed in the order of the enumerators' values.
    static const TTypeInfo info = MakeEnumTypeInfo("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return info;
}

void Frame3D(TCanvas* canvas, RECT& rect, TColor topColor, TColor bottomColor, int width)
{
    // Each ring is one pixel wide; `width` sets how many rings are drawn.
    canvas->Pen()->SetWidth(1);
    // For example, width 2 on {0, 0, 10, 10} draws rings along 0..9 and 1..8 and leaves rect as
    // {2, 2, 8, 8}.
    for (int i = 0; i < width; ++i) {
        // Right and bottom move in first, so that they name the last pixel inside the rectangle,
        // where the lines are drawn.
        --rect.right;
        --rect.bottom;
        canvas->Pen()->SetColor(topColor);
        canvas->Polyline({POINT{rect.left, rect.bottom}, POINT{rect.left, rect.top}, POINT{rect.right, rect.top}});
        canvas->Pen()->SetColor(bottomColor);
        // The bottom line ends at left - 1 because GDI does not draw a line's last point, so the
        // corner pixel at rect.left is still painted.
        canvas->Polyline(
            {POINT{rect.right, rect.top}, POINT{rect.right, rect.bottom}, POINT{rect.left - 1, rect.bottom}});
        ++rect.left;
        ++rect.top;
    }
}

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                     csOpaque,          csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::Publish(TPublisher<TCustomPanel>& p)
{
    p.Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(taCenter);
    p.Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
    p.Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
    p.Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
    p.Property("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle).Default(bsNone);
    p.Property("DockSite", &TCustomPanel::DockSite, &TCustomPanel::SetDockSite).Default(false);
    p.Property("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(true);
    p.Property("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked).Default(false);
    p.Property("ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground).Default(false);
    p.Property("UseDockManager", &TCustomPanel::UseDockManager, &TCustomPanel::SetUseDockManager).Default(false);
    p.Property("WordWrap", &TCustomPanel::WordWrap, &TCustomPanel::SetWordWrap).Default(false);
}

void TCustomPanel::SetWordWrap(bool value)
{
    if (value == wordWrap_)
        return;
    wordWrap_ = value;
    Invalidate();
}

const TMessageMap& TCustomPanel::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomPanel::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TCustomPanel::WMWindowPosChanged>(WM_WINDOWPOSCHANGED),
                                 });
    return map;
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    if (value == bevelInner_)
        return;
    bevelInner_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    if (value == bevelOuter_)
        return;
    bevelOuter_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value)
{
    // A width below 1, such as 0 or -3, is stored as 1.
    value = std::max(value, 1);
    if (value == bevelWidth_)
        return;
    bevelWidth_ = value;
    // Realign lays the children out again, since AdjustClientRect takes the bevels' width off the
    // client area.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TFormBorderStyle value)
{
    SetControlBorderStyle(*this, borderStyle_, value);
}

void TCustomPanel::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // bsSingle becomes the window's own one-pixel frame, outside the client area.
    if (borderStyle_ == bsSingle)
        params.Style |= WS_BORDER;
}

int TCustomPanel::BevelsWidth() const
{
    // Starts from BorderWidth and adds each bevel that is drawn; with both bevels 2 wide and no
    // border, this is 4.
    int w = BorderWidth();
    if (bevelOuter_ != bvNone)
        w += bevelWidth_;
    if (bevelInner_ != bvNone)
        w += bevelWidth_;
    return w;
}

void TCustomPanel::AdjustClientRect(RECT& rect)
{
    TCustomControl::AdjustClientRect(rect);
    // The border is outside the client area already; the bevels are inside.
    int w = 0;
    if (bevelOuter_ != bvNone)
        w += bevelWidth_;
    if (bevelInner_ != bvNone)
        w += bevelWidth_;
    rect.left += w;
    rect.top += w;
    // The max stops the rectangle turning inside out. A client 10 pixels wide with two 3-pixel
    // bevels gives left 6 and right max(6, 4) = 6, an empty width.
    rect.right = std::max(rect.left, rect.right - w);
    rect.bottom = std::max(rect.top, rect.bottom - w);
}

void TCustomPanel::CMTextChanged(TMessage& message)
{
    Inherited<TCustomPanel>(message);
    // A new caption repaints the panel, since Paint draws the caption.
    Invalidate();
}

void TCustomPanel::WMWindowPosChanged(TMessage& message)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
    // Only a change of size matters here; a move alone keeps the picture, and without a window
    // handle there is nothing to invalidate.
    if (pos != nullptr && (pos->flags & SWP_NOSIZE) == 0 && HandleAllocated()) {
        // A caption is placed relative to the whole client area, so any caption forces a full
        // repaint, just as FullRepaint does.
        if (fullRepaint_ || !Caption().empty()) {
            // The caption sits in the middle and a picture the panel keeps
            // of itself is one of the old size: all of it is painted anew.
            Invalidate();
        } else if (const int bevels = BevelsWidth(); bevels > 0) {
            // The bevels along the right and bottom edges moved with them.
            RECT client{};
            GetClientRect(Handle(), &client);
            // The strips are one pixel wider than the bevels and lie along the new right and
            // bottom edges. With 2 pixels of bevels and a 100 x 50 client, the right strip spans x
            // 97 to 100. TRUE erases their background.
            const RECT right{client.right - bevels - 1, 0, client.right, client.bottom};
            const RECT bottom{0, client.bottom - bevels - 1, client.right, client.bottom};
            InvalidateRect(Handle(), &right, TRUE);
            InvalidateRect(Handle(), &bottom, TRUE);
        }
    }
    Inherited<TCustomPanel>(message);
}

void TCustomPanel::Paint()
{
    TCanvas* canvas = Canvas();
    RECT rect = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone)
            return;
        if (cut == bvSpace) {
            // bvSpace takes up a bevel's room but paints it in the panel's own colour.
            Frame3D(canvas, rect, Color(), Color(), bevelWidth_);
            return;
        }
        // A lowered bevel swaps the shadow and highlight colours of a raised one.
        const TColor light = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor dark = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(canvas, rect, light, dark, bevelWidth_);
    };
    // The border between the bevels is outside the client area (the window
    // paints it in the control's colour).
    bevel(bevelOuter_);
    // Outer before inner: each Frame3D call shrinks rect, so the inner bevel is drawn inside the
    // outer one.
    bevel(bevelInner_);
    canvas->Brush()->SetColor(Color());
    // Fills what the bevels left, the part of rect inside both.
    canvas->FillRect(rect);
    const AnsiString& caption = Caption();
    if (caption.empty())
        return;
    canvas->Font()->Assign(Font());
    // A clear brush draws the text with no background box over the fill.
    canvas->Brush()->SetStyle(bsClear);
    // DT_VCENTER works only with DT_SINGLELINE, so wrapped text is centred by hand below.
    UINT format = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    switch (alignment_) {
    case taLeftJustify: format |= DT_LEFT; break;
    case taRightJustify: format |= DT_RIGHT; break;
    case taCenter: format |= DT_CENTER; break;
    }
    HDC dc = canvas->Handle();
    if (wordWrap_) {
        // The wrapped lines' height, to centre them.
        RECT measured = rect;
        DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, format | DT_CALCRECT);
        const int spare = (rect.bottom - rect.top) - (measured.bottom - measured.top);
        if (spare > 0)
            rect.top += spare / 2;
    }
    if (!Enabled())
        SetTextColor(dc, ColorToRGB(clGrayText));
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &rect, format);
    // The brush style is set back to solid for whatever draws on the canvas next.
    canvas->Brush()->SetStyle(bsSolid);
}
