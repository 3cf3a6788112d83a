// The skinned progress bar: percentage, filled length, theme picture and
// colours, painting.
#include "skin/SUIProgressBar.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

#include <algorithm>
#include <cstdint>

const TTypeInfo& EnumTypeInfo(TsuiProgressBarOrientation)
{
    // The value names are in enum order, so suiHorizontal streams as 0 and suiVertical as 1.
    static const TTypeInfo info = MakeEnumTypeInfo("TsuiProgressBarOrientation", {"suiHorizontal", "suiVertical"});
    return info;
}

TsuiProgressBar::TsuiProgressBar(TComponent* owner) : TCustomPanel(owner), picture_(std::make_unique<TPicture>())
{
    TControlStyle style = ControlStyle();
    // csAcceptsControls is removed, so the bar takes no child controls.
    style >> csAcceptsControls;
    SetControlStyle(style);
    SetBevelOuter(bvNone);
    SetHeight(12);
    SetWidth(150);
    SetText("50%");
    SetUIStyle(GetSUIFormStyle(owner));
    // The caption is recomputed from the current range and position instead of keeping the literal
    // set above.
    UpdateProgress();
}

TsuiProgressBar::~TsuiProgressBar() = default;

void TsuiProgressBar::Publish(TPublisher<TsuiProgressBar>& p)
{
    p.Property("Min", &TsuiProgressBar::Min, &TsuiProgressBar::SetMin).Default(0);
    p.Property("Max", &TsuiProgressBar::Max, &TsuiProgressBar::SetMax).Default(100);
    p.Property("Position", &TsuiProgressBar::Position, &TsuiProgressBar::SetPosition).Default(50);
    p.Property("Orientation", &TsuiProgressBar::Orientation, &TsuiProgressBar::SetOrientation).Default(suiHorizontal);
    p.Property("UIStyle", &TsuiProgressBar::UIStyle, &TsuiProgressBar::SetUIStyle);
    p.Property("FileTheme", &TsuiProgressBar::FileTheme, &TsuiProgressBar::SetFileTheme);
    p.Color("Color", &TsuiProgressBar::Color, &TsuiProgressBar::SetColor);
    p.Color("BorderColor", &TsuiProgressBar::BorderColor, &TsuiProgressBar::SetBorderColor);
    p.Color("CaptionColor", &TsuiProgressBar::CaptionColor, &TsuiProgressBar::SetCaptionColor).Default(clBlack);
    p.Property("ShowCaption", &TsuiProgressBar::ShowCaption, &TsuiProgressBar::SetShowCaption).Default(true);
    p.Property("SmartShowCaption", &TsuiProgressBar::SmartShowCaption, &TsuiProgressBar::SetSmartShowCaption)
        .Default(false);
    p.Property("Picture", &TsuiProgressBar::Picture, &TsuiProgressBar::SetPicture);
}

const TMessageMap& TsuiProgressBar::MessageMap()
{
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiProgressBar::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

// --- Position -----------------------------------------------------------------------

void TsuiProgressBar::SetMin(int value)
{
    min_ = value;
    UpdateProgress();
}

void TsuiProgressBar::SetMax(int value)
{
    max_ = value;
    UpdateProgress();
}

void TsuiProgressBar::SetPosition(int value)
{
    position_ = value;
    UpdateProgress();
}

// The products are taken in 64 bits: a wide range times 100 (or a length)
// must not overflow before the division.
int TsuiProgressBar::Percent() const
{
    // An empty range gives 0% instead of a division by zero. Example: range 0 to 200, position 50
    // gives 25; the result truncates and is not clamped, so position 300 gives 150.
    if (max_ == min_)
        return 0;
    const std::int64_t done = static_cast<std::int64_t>(position_) - min_;
    return static_cast<int>(done * 100 / (static_cast<std::int64_t>(max_) - min_));
}

int TsuiProgressBar::FilledLength(int length) const
{
    // The length is clamped: an empty or reversed range, or a position at or below Min, gives 0,
    // and a position above Max gives the full length. Example: length 150, range 0 to 100,
    // position 50 gives 75.
    if (max_ <= min_ || position_ <= min_)
        return 0;
    if (position_ > max_)
        return length;
    const std::int64_t done = static_cast<std::int64_t>(position_) - min_;
    return static_cast<int>(done * length / (static_cast<std::int64_t>(max_) - min_));
}

void TsuiProgressBar::UpdateProgress()
{
    // Every change of Min, Max or Position refreshes the caption text and repaints.
    SetText(IntToStr(Percent()) + "%");
    Repaint();
}

// --- Theme and look -----------------------------------------------------------------

void TsuiProgressBar::SetOrientation(TsuiProgressBarOrientation value)
{
    orientation_ = value;
    UpdatePicture();
}

void TsuiProgressBar::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    UpdatePicture();
}

void TsuiProgressBar::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiProgressBar::UpdatePicture()
{
    TBitmap* bitmap = picture_->Bitmap();
    // Each change of style, theme or orientation reloads the picture and overwrites any Color or
    // BorderColor set by hand with the theme's colours.
    SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::ProgressBarImage, bitmap);
    color_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ControlBackgroundColor);
    borderColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ControlBorderColor);
    if (orientation_ == suiVertical)
        RoundPicture(bitmap);
    Repaint();
}

void TsuiProgressBar::SetColor(TColor value)
{
    color_ = value;
    Repaint();
}

void TsuiProgressBar::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiProgressBar::SetCaptionColor(TColor value)
{
    captionColor_ = value;
    Repaint();
}

void TsuiProgressBar::SetShowCaption(bool value)
{
    showCaption_ = value;
    Repaint();
}

void TsuiProgressBar::SetSmartShowCaption(bool value)
{
    smartShowCaption_ = value;
    Repaint();
}

void TsuiProgressBar::SetPicture(TPicture* value)
{
    picture_->Assign(value);
    Repaint();
}

void TsuiProgressBar::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // When the theme component goes, the reference is dropped and the bar returns to DeepBlue.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// --- Painting -----------------------------------------------------------------------

void TsuiProgressBar::Paint()
{
    const RECT client = ClientRect();
    const int width = client.right;
    const int height = client.bottom;
    // The bar is drawn into an off-screen bitmap and copied to the screen in one step at the end.
    TBitmap buffer;
    buffer.SetSize(width, height);
    TCanvas* canvas = buffer.Canvas();
    TGraphic* graphic = picture_->Graphic();
    const bool withPicture = graphic != nullptr && !graphic->Empty();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color_);

    if (orientation_ == suiHorizontal) {
        // The inner area lies inside a 1-pixel frame. Example: width 151 at 50% gives
        // FilledLength(150) = 75, so the picture covers x 1 to 75 and the background from 75 to
        // 150; std::max keeps x at 1 or more at 0%.
        const int x = std::max(FilledLength(width - 1), 1);
        if (withPicture)
            canvas->StretchDraw(RECT{1, 1, x, height - 1}, graphic);
        canvas->Brush()->SetColor(color_);
        canvas->FillRect(RECT{x, 1, width - 1, height - 1});
    } else {
        // Vertical bars fill from the bottom. Example: height 13 at 50% gives FilledLength(12) = 6
        // and y = 12 - 6 = 6, so the picture covers rows 6 to 11 and the background rows 1 to 5.
        const int y = std::max((height - 1) - FilledLength(height - 1), 1);
        // The filled rows are Y .. height - 2. The picture is drawn upright
        // over exactly those rows: handing the drawing layer the rectangle
        // bottom side first (to mirror it) would leave the last row unpainted
        // where the layer normalises rectangles.
        if (withPicture)
            canvas->StretchDraw(RECT{1, y, width - 1, height - 1}, graphic);
        canvas->Brush()->SetColor(color_);
        canvas->FillRect(RECT{1, 1, width - 1, y});
        showCaption_ = false;
    }

    // With SmartShowCaption, the caption is hidden while Position equals Min; otherwise the text
    // is centred over the bar on a clear brush.
    if (showCaption_ && !(smartShowCaption_ && position_ == min_)) {
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(captionColor_);
        canvas->Brush()->SetStyle(bsClear);
        const AnsiString& text = Text();
        canvas->TextOut((width - canvas->TextWidth(text)) / 2, (height - canvas->TextHeight(text)) / 2, text);
    }

    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(borderColor_);
    // The frame is drawn last, so it lies over the picture and the caption.
    canvas->FrameRect(client);

    Canvas()->CopyRect(client, canvas, client);
}

void TsuiProgressBar::WMEraseBkgnd(TMessage& message)
{
    // Result 1 reports the background as erased; Paint copies the whole client rectangle from its
    // buffer anyway.
    message.Result = 1;
}
