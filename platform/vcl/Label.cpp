// TCustomLabel: measuring and drawing the caption, accelerators.
#include "platform/vcl/Label.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/User.h"

// TCustomLabel measures and draws its caption through DrawTextA, with TextFormat building one set
// of flags for both measuring and painting so that the measured size matches what is drawn.
// AdjustBounds resizes the control to the measured text when AutoSize is on. Setters, Loaded, text
// changes and font changes all call it, but it does nothing while the component is loading, so
// Loaded does the deferred sizing. Paint fills the background unless the label is transparent,
// then measures first for centred or bottom layouts. CMDialogChar hands focus to FocusControl when
// the caption's accelerator key is pressed.
const TTypeInfo& EnumTypeInfo(TTextLayout)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
    return info;
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner)
{
    // csOpaque present means not transparent; Transparent() is read from this style bit, and the
    // default size is 65 by 17.
    controlStyle_ = controlStyle_ + TControlStyle{csOpaque, csReplicatable};
    SetBounds(0, 0, 65, 17);
    SetParentColor(true);
    SetColor(clBtnFace);
    SetParentColor(true);
    parentColorByDefault_ = true;
}

void TCustomLabel::Publish(TPublisher<TCustomLabel>& p)
{
    p.Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment).Default(taLeftJustify);
    p.Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
    p.Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
    p.Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
    p.Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
    p.Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
    p.Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
}

const TMessageMap& TCustomLabel::MessageMap()
{
    static const TMessageMap map(&TGraphicControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomLabel::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TCustomLabel::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TCustomLabel::CMDialogChar>(CM_DIALOGCHAR),
                                 });
    return map;
}

void TCustomLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::Notification(TComponent* component, TOperation operation)
{
    // Clearing the pointer keeps CMDialogChar from using a destroyed control; it relies on the
    // FreeNotification that SetFocusControl registers.
    if (operation == opRemove && component == focusControl_)
        focusControl_ = nullptr;
    TGraphicControl::Notification(component, operation);
}

void TCustomLabel::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool value)
{
    if (value == wordWrap_)
        return;
    wordWrap_ = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value)
{
    if (value == Transparent())
        return;
    // Transparency has no field of its own: it is stored only as the absence of csOpaque in
    // controlStyle_.
    if (value)
        controlStyle_.Exclude(csOpaque);
    else
        controlStyle_.Include(csOpaque);
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value)
{
    if (value == layout_)
        return;
    layout_ = value;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value)
{
    if (value == showAccelChar_)
        return;
    showAccelChar_ = value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value)
{
    // The old control's free notification is removed first, so it no longer notifies this label
    // once it is replaced.
    if (focusControl_ != nullptr)
        focusControl_->RemoveFreeNotification(this);
    focusControl_ = value;
    if (value != nullptr)
        value->FreeNotification(this);
}

UINT TCustomLabel::TextFormat() const
{
    // Tabs are always expanded; without DT_NOPREFIX an '&' underlines the next character instead
    // of being drawn.
    UINT format = DT_EXPANDTABS;
    if (wordWrap_)
        format |= DT_WORDBREAK;
    if (!showAccelChar_)
        format |= DT_NOPREFIX;
    switch (alignment_) {
    case taLeftJustify: format |= DT_LEFT; break;
    case taRightJustify: format |= DT_RIGHT; break;
    case taCenter: format |= DT_CENTER; break;
    }
    return format;
}

void TCustomLabel::DoDrawText(HDC dc, RECT& rect, UINT flags)
{
    AnsiString text = Caption();
    // An empty caption (or a lone accelerator mark) still has a line's height.
    if (text.empty() || (showAccelChar_ && text == "&"))
        text += ' ';
    HGDIOBJ oldFont = SelectObject(dc, Font()->Handle());
    // With DT_CALCRECT, DrawTextA draws nothing and only widens or heightens rect to the text's
    // extent.
    if ((flags & DT_CALCRECT) != 0) {
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    } else if (!Enabled()) {
        // A disabled caption is drawn twice: a highlight copy one pixel down and right, then the
        // shadow colour at the true position, giving an embossed look.
        SetBkMode(dc, TRANSPARENT);
        RECT shifted{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
        SetTextColor(dc, ColorToRGB(clBtnHighlight));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shifted, flags);
        SetTextColor(dc, ColorToRGB(clBtnShadow));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Font()->Color()));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, flags);
    }
    // The previous font is selected back so the device context is left as it was found.
    SelectObject(dc, oldFont);
}

void TCustomLabel::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    if (!Transparent()) {
        canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(client);
    }
    RECT rect = client;
    const UINT format = TextFormat();
    if (layout_ != tlTop) {
        RECT measured = client;
        DoDrawText(canvas->Handle(), measured, format | DT_CALCRECT);
        const int h = measured.bottom - measured.top;
        // Vertical offset from the measured height, for example client bottom 40 and text height
        // 16 give 24 for tlBottom and 12 for tlCenter.
        const int offset = layout_ == tlBottom ? (client.bottom - h) : (client.bottom - h) / 2;
        rect.top += offset;
        rect.bottom = rect.top + h;
    }
    DoDrawText(canvas->Handle(), rect, format);
}

void TCustomLabel::AdjustBounds()
{
    if (!autoSize_ || HasState(csLoading))
        return;
    // A screen device context is used for measuring; if none is available the bounds stay
    // unchanged.
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return;
    // Without word wrap the width is effectively unbounded, so the measurement gives the
    // single-line width; with word wrap the current width fixes the line breaks and only the
    // height is measured.
    RECT rect{0, 0, wordWrap_ ? Width() : 0x7FFF, 0};
    DoDrawText(dc, rect, TextFormat() | DT_CALCRECT);
    ReleaseDC(nullptr, dc);
    int x = Left();
    // For example, a right-aligned label 65 wide whose text measures 40 moves right by 25.
    const int w = wordWrap_ ? Width() : rect.right - rect.left;
    // A right-aligned label keeps its right edge, a centred one its centre.
    if (!wordWrap_ && alignment_ == taRightJustify)
        x += Width() - w;
    else if (!wordWrap_ && alignment_ == taCenter)
        x += (Width() - w) / 2;
    SetBounds(x, Top(), w, rect.bottom - rect.top);
}

void TCustomLabel::CMTextChanged(TMessage& message)
{
    Invalidate();
    AdjustBounds();
    message.Result = 0;
}

void TCustomLabel::CMFontChanged(TMessage& message)
{
    // The base handler runs first, then the size is measured again with the new font.
    Inherited<TCustomLabel>(message);
    AdjustBounds();
}

void TCustomLabel::CMDialogChar(TMessage& message)
{
    // Every condition must hold; IsAccel compares the pressed character with the caption's
    // accelerator.
    if (focusControl_ != nullptr && Enabled() && showAccelChar_ &&
        IsAccel(static_cast<char>(message.WParam), Caption()) && focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        // Result 1 marks the key as handled; otherwise the message is left for other controls.
        message.Result = 1;
    }
}
