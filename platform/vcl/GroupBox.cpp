// TCustomGroupBox: the frame, its caption and the inset client area.
#include "platform/vcl/GroupBox.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "platform/win/User.h"

#include <algorithm>

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner)
{
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
    // Default size is 185 by 105 pixels at the origin, in the group box's face colour.
    SetBounds(0, 0, 185, 105);
    SetColor(clBtnFace);
}

const TMessageMap& TCustomGroupBox::MessageMap()
{
    // Built once and chained to the inherited map, so messages not listed here fall through to
    // TCustomControl's handlers.
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomGroupBox::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TCustomGroupBox::CMDialogChar>(CM_DIALOGCHAR),
                                 });
    return map;
}

int TCustomGroupBox::CaptionHeight()
{
    HDC dc = GetDC(nullptr);
    // Without a screen DC the font cannot be measured, so 13 pixels stands in for the caption
    // height.
    if (dc == nullptr)
        return 13;
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures: one character gives the selected font's line height without
    // drawing anything.
    DrawTextA(dc, "0", 1, &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return r.bottom - r.top;
}

void TCustomGroupBox::AdjustClientRect(RECT& rect)
{
    TCustomControl::AdjustClientRect(rect);
    rect.left += 2;
    // Children start below the caption line, with a 2-pixel margin on every side.
    rect.top += CaptionHeight() + 2;
    // The max calls stop the rectangle from inverting on a box smaller than its insets: with width
    // 3, left becomes 2 and right becomes max(2, 1) = 2.
    rect.right = std::max(rect.left, rect.right - 2);
    rect.bottom = std::max(rect.top, rect.bottom - 2);
}

void TCustomGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    const int h = CaptionHeight();
    // The frame's top edge sits at half the caption height, so its line runs through the caption's
    // middle.
    RECT frame{client.left, client.top + h / 2, client.right, client.bottom};
    Frame3D(canvas, frame, clBtnShadow, clBtnHighlight, 1);
    Frame3D(canvas, frame, clBtnHighlight, clBtnShadow, 1);
    const AnsiString& caption = Caption();
    if (caption.empty())
        return;
    canvas->Font()->Assign(Font());
    HDC dc = canvas->Handle();
    // Text starts 8 pixels in; the measuring call sets the right edge to the caption's width.
    RECT text{8, 0, 0, h};
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_CALCRECT);
    // The caption interrupts the frame on its own background.
    canvas->Brush()->SetColor(Color());
    // Erases one pixel more on each side, hiding the frame line behind the caption.
    canvas->FillRect({text.left - 1, 0, text.right + 1, h});
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_LEFT);
}

void TCustomGroupBox::CMTextChanged(TMessage& message)
{
    Inherited<TCustomGroupBox>(message);
    Invalidate();
    // Realign lays the children out again through AdjustClientRect.
    Realign();
}

void TCustomGroupBox::CMDialogChar(TMessage& message)
{
    // The accelerator moves the focus to the first control inside.
    if (IsAccel(static_cast<char>(message.WParam), Caption()) && CanFocus()) {
        if (TWinControl* first = FindNextControl(nullptr, true, true, false))
            first->SetFocus();
        // A result of 1 marks the key as handled, so the inherited handler is skipped.
        message.Result = 1;
        return;
    }
    Inherited<TCustomGroupBox>(message);
}
