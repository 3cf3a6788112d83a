// Skinned group boxes: the frame with the caption set into its top border,
// the children's area, and the theme's border and font colours.
#include "skin/SUIGroupBox.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

#include <cstdlib>

// Draws a container whose caption is set into the top border line, with its children laid out
// below that caption. Paint fills the client area with the panel colour, or lets the picture panel
// paint when transparent. It then draws the border from just right of the corner round the box and
// back along the top to the caption's far end, and writes the caption over that gap. Style and
// theme changes go through UpdateUIStyle, which restyles the children and overwrites the border
// and font colours, so a BorderColor set by hand lasts only until the next style change.
TsuiCustomGroupBox::TsuiCustomGroupBox(TComponent* owner) : TsuiCustomPanel(owner)
{
    // The picture panel's Paint trims its text and draws nothing when the result is blank, so this
    // single blank never shows.
    SetText(" ");
    SetWidth(185);
    SetHeight(105);
    SetParentColor(true);
    SetTransparent(false);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiCustomGroupBox::Publish(TPublisher<TsuiCustomGroupBox>& p)
{
    p.Property("Caption", &TsuiCustomGroupBox::Caption, &TsuiCustomGroupBox::SetCaption);
    p.Color("BorderColor", &TsuiCustomGroupBox::BorderColor, &TsuiCustomGroupBox::SetBorderColor);
    p.Property("UIStyle", &TsuiCustomGroupBox::UIStyle, &TsuiCustomGroupBox::SetUIStyle);
    p.Property("FileTheme", &TsuiCustomGroupBox::FileTheme, &TsuiCustomGroupBox::SetFileTheme);
    p.Property("Picture", &TsuiCustomGroupBox::Picture, &TsuiCustomGroupBox::SetPicture);
    p.Property("DrawStyle", &TsuiCustomGroupBox::DrawStyle, &TsuiCustomGroupBox::SetDrawStyle).Default(suiNormal);
    p.Property("Transparent", &TsuiCustomGroupBox::Transparent, &TsuiCustomGroupBox::SetTransparent).Default(false);
    p.Property("AutoSize", &TsuiCustomGroupBox::AutoSize, &TsuiCustomGroupBox::SetAutoSize).Default(false);
}

const TMessageMap& TsuiCustomGroupBox::MessageMap()
{
    static const TMessageMap map(&TsuiCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiCustomGroupBox::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TsuiCustomGroupBox::CMFontChanged>(CM_FONTCHANGED),
                                 });
    return map;
}

void TsuiCustomGroupBox::SetCaption(const AnsiString& value)
{
    caption_ = value;
    Repaint();
}

void TsuiCustomGroupBox::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiCustomGroupBox::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    UpdateUIStyle(uiStyle_, fileTheme_);
}

void TsuiCustomGroupBox::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    // Re-applying the held style makes the new theme, or its absence, take effect.
    SetUIStyle(uiStyle_);
}

void TsuiCustomGroupBox::UpdateUIStyle(TsuiUIStyle style, TsuiFileTheme* fileTheme)
{
    ContainerApplyUIStyle(this, style, fileTheme);
    borderColor_ = SUIThemeColor(fileTheme, style, SUI_THEME::ControlBorderColor);
    Font()->SetColor(SUIThemeColor(fileTheme, style, SUI_THEME::ControlFontColor));
    Repaint();
}

void TsuiCustomGroupBox::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        // DeepBlue goes through UpdateUIStyle, which restyles the children as well.
        SetUIStyle(DeepBlue);
    }
}

int TsuiCustomGroupBox::FontLineHeight() const
{
    // Font heights may be negative (a character height), so the caption line uses the magnitude.
    return std::abs(Font()->Height());
}

RECT TsuiCustomGroupBox::GetClient()
{
    // Example: 185 x 105 with a font height of -11 gives {3, 11, 183, 103}.
    RECT r = ClientRect();
    r.left += 3;
    r.top += FontLineHeight();
    r.right -= 2;
    r.bottom -= 2;
    return r;
}

void TsuiCustomGroupBox::AdjustClientRect(RECT& rect)
{
    // Example: 185 x 105 with a font height of -11 gives {3, 16, 182, 102}, so children start 5
    // pixels below the caption line.
    rect = ClientRect();
    rect.left += 3;
    rect.right -= 3;
    rect.bottom -= 3;
    rect.top += FontLineHeight() + 5;
}

void TsuiCustomGroupBox::Paint()
{
    TCanvas* canvas = Canvas();
    const int h = FontLineHeight();
    if (!Transparent()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(ClientRect());
    } else {
        TsuiCustomPanel::Paint();
    }

    canvas->Font()->Assign(Font());
    const int captionWidth = caption_.empty() ? 0 : canvas->TextWidth(caption_);
    RECT r = ClientRect();
    // The top line runs through the caption's middle: a line height of 11 puts it at y 6.
    r.top += h / 2 + 1;
    canvas->Pen()->SetColor(borderColor_);
    // Mirrored only when the control is right-to-left and the locale settings mark a Middle East
    // system.
    const bool rightToLeft = BiDiMode() == bdRightToLeft && FormatSettings().MiddleEast;
    if (!rightToLeft) {
        canvas->MoveTo(r.left + 2, r.top);
        canvas->LineTo(r.left, r.top);
        canvas->LineTo(r.left, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.bottom - 1);
        canvas->LineTo(r.right - 1, r.top);
        // The pen ends at captionWidth + 6, leaving open the gap the caption fills from x 5: a
        // 40-pixel caption leaves x 2 to 46 open. With no caption the line closes at the corner.
        canvas->LineTo(caption_.empty() ? r.left : r.left + captionWidth + 6, r.top);
    } else {
        canvas->MoveTo(r.right - 3, r.top);
        canvas->LineTo(r.right - 1, r.top);
        canvas->LineTo(r.right - 1, r.bottom - 1);
        canvas->LineTo(r.left + 1, r.bottom - 1);
        canvas->LineTo(r.left + 1, r.top);
        // The mirrored gap runs from right - captionWidth - 7 to right - 3, where the caption is
        // written from Width() - 6 - captionWidth.
        canvas->LineTo(caption_.empty() ? r.right - 1 : r.right - captionWidth - 7, r.top);
    }

    if (!Enabled())
        canvas->Font()->SetColor(static_cast<TColor>(0x00808080));
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(rightToLeft ? Width() - 6 - captionWidth : 5, 0, caption_);
}

void TsuiCustomGroupBox::CMTextChanged(TMessage& message)
{
    Inherited<TsuiCustomGroupBox>(message);
    Repaint();
}

void TsuiCustomGroupBox::CMFontChanged(TMessage& message)
{
    Inherited<TsuiCustomGroupBox>(message);
    // Realign because AdjustClientRect places the children by the font's height.
    Realign();
    Repaint();
}
