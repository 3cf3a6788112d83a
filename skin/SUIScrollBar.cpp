// The skinned scroll bar: its parts' places, the theme pictures, the slider
// built from three pieces, and the line buttons' repeat.
#include "skin/SUIScrollBar.h"

#include "platform/classes/TypInfo.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIButton.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"
#include "skin/SUITrackBar.h"
#include "skin/Suipublic.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

TsuiScrollBar::TsuiScrollBar(TComponent* owner)
    : TCustomPanel(owner), sliderHead_(std::make_unique<TBitmap>()), sliderMiddle_(std::make_unique<TBitmap>()),
      sliderTail_(std::make_unique<TBitmap>())
{
    TControlStyle style = ControlStyle();
    // Other controls cannot be placed on the bar; its only children are the parts built below.
    style >> csAcceptsControls;
    SetControlStyle(style);
    // Held true while the parts are built, so that size changes such as the SetHeight below cannot
    // place half-made parts; placing happens once, at the end.
    placing_ = true;
    track_ = new TsuiScrollTrackBar(this);
    track_->SetParent(this);
    track_->SetShowTick(false);
    track_->SetTabStop(false);
    track_->SetTransparent(false);
    track_->SetMax(100);
    incButton_ = new TsuiImageButton(this);
    decButton_ = new TsuiImageButton(this);
    // Holding either button fires its repeat handler at the interval set below, stepping the track
    // by SmallChange.
    incButton_->OnMouseContinuouslyDown = MakeEvent<&TsuiScrollBar::IncRepeat>(this);
    decButton_->OnMouseContinuouslyDown = MakeEvent<&TsuiScrollBar::DecRepeat>(this);
    for (TsuiImageButton* button : {incButton_, decButton_}) {
        button->SetParent(this);
        button->SetMouseContinuouslyDownInterval(100);
        button->SetTabStop(false);
    }
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetHeight(185);
    placing_ = false;
    // The style, taken from the owning form, loads the pictures that give the buttons their sizes;
    // only then can the parts be placed.
    SetUIStyle(GetSUIFormStyle(owner));
    PlaceTrackBarAndButton();
}

TsuiScrollBar::~TsuiScrollBar()
{
    delete incButton_;
    delete decButton_;
    delete track_;
}

void TsuiScrollBar::Publish(TPublisher<TsuiScrollBar>& p)
{
    p.Property("Orientation", &TsuiScrollBar::Orientation, &TsuiScrollBar::SetOrientation).Default(suiHorizontal);
    p.Property("UIStyle", &TsuiScrollBar::UIStyle, &TsuiScrollBar::SetUIStyle);
    p.Property("FileTheme", &TsuiScrollBar::FileTheme, &TsuiScrollBar::SetFileTheme);
    p.Property("Min", &TsuiScrollBar::Min, &TsuiScrollBar::SetMin).Default(0);
    p.Property("Max", &TsuiScrollBar::Max, &TsuiScrollBar::SetMax).Default(100);
    p.Property("Position", &TsuiScrollBar::Position, &TsuiScrollBar::SetPosition).Default(0);
    p.Property("PageSize", &TsuiScrollBar::PageSize, &TsuiScrollBar::SetPageSize).Default(2);
    p.Property("LargeChange", &TsuiScrollBar::LargeChange, &TsuiScrollBar::SetLargeChange).Default(2);
    p.Property("SmallChange", &TsuiScrollBar::SmallChange, &TsuiScrollBar::SetSmallChange).Default(1);
    p.Property("LineButton", &TsuiScrollBar::LineButton, &TsuiScrollBar::SetLineButton).Default(0);
    p.Property("OnChange", &TsuiScrollBar::GetOnChange, &TsuiScrollBar::SetOnChange);
}

const TMessageMap& TsuiScrollBar::MessageMap()
{
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiScrollBar::CMColorChanged>(CM_COLORCHANGED),
                                     OnMessage<&TsuiScrollBar::CMVisibleChanged>(CM_VISIBLECHANGED),
                                     OnMessage<&TsuiScrollBar::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiScrollBar::WMSize>(WM_SIZE),
                                 });
    return map;
}

// --- The track's values -------------------------------------------------------------

int TsuiScrollBar::Min() const
{
    return track_->Min();
}

void TsuiScrollBar::SetMin(int value)
{
    track_->SetMin(value);
}

int TsuiScrollBar::Max() const
{
    return track_->Max();
}

void TsuiScrollBar::SetMax(int value)
{
    track_->SetMax(value);
}

int TsuiScrollBar::Position() const
{
    return track_->Position();
}

void TsuiScrollBar::SetPosition(int value)
{
    // The track is left alone when the value is unchanged.
    if (value != track_->Position())
        track_->SetPosition(value);
}

int TsuiScrollBar::PageSize() const
{
    return track_->PageSize();
}

void TsuiScrollBar::SetPageSize(int value)
{
    track_->SetPageSize(value);
    // The slider's length follows PageSize, so its picture is rebuilt.
    UpdateSliderPic();
}

int TsuiScrollBar::LargeChange() const
{
    // LargeChange reads and writes the track's PageSize; unlike SetPageSize, setting it does not
    // rebuild the slider picture.
    return track_->PageSize();
}

void TsuiScrollBar::SetLargeChange(int value)
{
    track_->SetPageSize(value);
}

bool TsuiScrollBar::SliderVisible() const
{
    return track_->SliderVisible();
}

void TsuiScrollBar::SetSliderVisible(bool value)
{
    if (value != track_->SliderVisible())
        track_->SetSliderVisible(value);
}

int TsuiScrollBar::LastChange() const
{
    return track_->LastChange();
}

TNotifyEvent TsuiScrollBar::GetOnChange() const
{
    return track_->OnChange;
}

void TsuiScrollBar::SetOnChange(const TNotifyEvent& value)
{
    track_->OnChange = value;
}

// The track clamps: a held button at either end changes nothing.
void TsuiScrollBar::IncRepeat(TObject*)
{
    // Widened to 64 bits and clamped to the int range, so Position plus or minus SmallChange
    // cannot overflow before the track gets the value.
    const std::int64_t next = static_cast<std::int64_t>(track_->Position()) + smallChange_;
    track_->SetPosition(static_cast<int>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)));
}

void TsuiScrollBar::DecRepeat(TObject*)
{
    const std::int64_t next = static_cast<std::int64_t>(track_->Position()) - smallChange_;
    track_->SetPosition(static_cast<int>(std::clamp<std::int64_t>(next, INT32_MIN, INT32_MAX)));
}

// --- Parts and pictures -------------------------------------------------------------

int TsuiScrollBar::TrackLength() const
{
    return orientation_ == suiHorizontal ? track_->Width() : track_->Height();
}

void TsuiScrollBar::SetLineButton(int value)
{
    if (value == lineButton_)
        return;
    // The limit is the space between the two buttons; a longer fixed slider is refused. Values of
    // 0 or less let PageSize set the slider length instead.
    const int length = orientation_ == suiHorizontal ? Width() - incButton_->Width() - decButton_->Width()
                                                     : Height() - incButton_->Height() - decButton_->Height();
    if (value > length)
        return;
    lineButton_ = value;
    UpdateSliderPic();
}

void TsuiScrollBar::SetOrientation(TsuiProgressBarOrientation value)
{
    if (value == orientation_)
        return;
    orientation_ = value;
    UpdatePictures();
    PlaceTrackBarAndButton();
}

void TsuiScrollBar::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    track_->SetColor(Color());
    UpdatePictures();
    PlaceTrackBarAndButton();
}

void TsuiScrollBar::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiScrollBar::UpdatePictures()
{
    track_->BarImage()->Assign(nullptr);
    SetColor(SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ScrollBarBackgroundColor));
    TBitmap* pieces[] = {sliderHead_.get(), sliderMiddle_.get(), sliderTail_.get()};
    // Frames 1 to 3 of a three-frame strip become the slider's head, middle and tail.
    for (int i = 0; i < 3; ++i)
        SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::ScrollBarSliderImage, pieces[i], 3, i + 1);
    // The strip's six frames are drawn for a vertical bar: the decrement
    // button's three states, then the increment button's.
    TsuiImageButton* buttons[] = {decButton_, incButton_};
    for (int b = 0; b < 2; ++b) {
        for (int s = 0; s < 3; ++s) {
            TBitmap frame;
            SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::ScrollBarButtonImage, &frame, 6, b * 3 + s + 1);
            // A horizontal bar passes each button frame through RoundPicture; a vertical bar uses
            // the frame as it comes.
            if (orientation_ == suiHorizontal)
                RoundPicture(&frame);
            TPicture picture;
            picture.Assign(&frame);
            switch (s) {
            case 0: buttons[b]->SetPicNormal(&picture); break;
            case 1: buttons[b]->SetPicMouseOn(&picture); break;
            default: buttons[b]->SetPicMouseDown(&picture); break;
            }
        }
    }
    // The slider pieces go the other way: only a vertical bar passes them through RoundPicture3.
    if (orientation_ == suiVertical) {
        for (TBitmap* piece : pieces)
            RoundPicture3(piece);
    }
    // AutoSize lets each button take its picture's size, which PlaceTrackBarAndButton then reads.
    for (TsuiImageButton* button : buttons)
        button->SetAutoSize(true);
    Repaint();
}

void TsuiScrollBar::PlaceTrackBarAndButton()
{
    // Re-entry guard: the SetBounds, SetHeight and SetWidth calls below resize the bar and would
    // come back here through Resize or WM_SIZE.
    if (placing_)
        return;
    placing_ = true;
    track_->SetOrientation(orientation_);
    const int width = Width();
    const int height = Height();
    // With no area, nothing is moved, but the slider picture is still rebuilt.
    if (width != 0 && height != 0) {
        if (orientation_ == suiHorizontal) {
            decButton_->SetBounds(0, 0, decButton_->Width(), decButton_->Height());
            // For example, a bar 200 wide with 16-pixel buttons puts the track at x = 16 with a
            // length of 200 - 16 - 16 = 168; the bar's height is then forced to the decrement
            // button's.
            track_->SetBounds(decButton_->Width(), 0, width - incButton_->Width() - decButton_->Width(),
                              decButton_->Height());
            incButton_->SetBounds(width - incButton_->Width(), 0, incButton_->Width(), incButton_->Height());
            SetHeight(decButton_->Height());
        } else {
            decButton_->SetBounds(0, 0, decButton_->Width(), decButton_->Height());
            // The vertical track is one pixel shorter than the gap between the buttons, and the
            // bar's width is forced to the decrement button's.
            track_->SetBounds(0, decButton_->Height(), decButton_->Width(),
                              height - incButton_->Height() - decButton_->Height() - 1);
            incButton_->SetBounds(0, height - incButton_->Height(), incButton_->Width(), incButton_->Height());
            SetWidth(decButton_->Width());
        }
    }
    placing_ = false;
    UpdateSliderPic();
}

void TsuiScrollBar::UpdateSliderPic()
{
    const bool vertical = orientation_ == suiVertical;
    const int thickness = vertical ? sliderHead_->Width() : sliderHead_->Height();
    int length = 0;
    // Without a fixed length the slider takes PageSize percent of the track, with values outside
    // 10..100 read as 10: the default PageSize of 2 on a 168-pixel track gives 168 * 10 / 100 =
    // 16. A fixed LineButton is used as given, but never below 18.
    if (lineButton_ <= 0) {
        int page = track_->PageSize();
        if (page < 10 || page > 100)
            page = 10;
        if (TrackLength() > 0)
            length = static_cast<int>(static_cast<std::int64_t>(TrackLength()) * page / 100);
    } else {
        length = std::max(lineButton_, 18);
    }
    // Nothing is built while the track has no length or the head picture has no thickness.
    if (length <= 0 || thickness <= 0)
        return;
    TBitmap slider;
    if (vertical)
        slider.SetSize(thickness, length);
    else
        slider.SetSize(length, thickness);
    TCanvas* canvas = slider.Canvas();
    const int head = vertical ? sliderHead_->Height() : sliderHead_->Width();
    const int tail = vertical ? sliderTail_->Height() : sliderTail_->Width();
    // The head goes at the start and the tail at the end, with the middle stretched over the space
    // between; a length shorter than head plus tail makes them overlap.
    canvas->Draw(0, 0, sliderHead_.get());
    if (vertical) {
        canvas->Draw(0, length - tail, sliderTail_.get());
        canvas->StretchDraw(RECT{0, head, thickness, length - tail}, sliderMiddle_.get());
    } else {
        canvas->Draw(length - tail, 0, sliderTail_.get());
        canvas->StretchDraw(RECT{head, 0, length - tail, thickness}, sliderMiddle_.get());
    }
    TPicture picture;
    picture.Assign(&slider);
    track_->SetSliderImage(&picture);
    // Once it has the new picture, the track works out its slider size from it.
    track_->UpdateSliderSize();
}

void TsuiScrollBar::CreateParams(TCreateParams& params)
{
    inherited::CreateParams(params);
    // WS_CLIPCHILDREN keeps the bar's own painting off its track and buttons.
    params.Style |= WS_CLIPCHILDREN;
}

void TsuiScrollBar::Resize()
{
    inherited::Resize();
    PlaceTrackBarAndButton();
}

void TsuiScrollBar::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // Only the removal of the theme component matters; the style then falls back to DeepBlue and
    // its pictures are loaded.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// --- Messages -----------------------------------------------------------------------

void TsuiScrollBar::CMColorChanged(TMessage& message)
{
    Inherited<TsuiScrollBar>(message);
    // The null test covers colour changes that arrive before the track exists.
    if (track_ != nullptr)
        track_->SetColor(Color());
}

void TsuiScrollBar::CMVisibleChanged(TMessage& message)
{
    Inherited<TsuiScrollBar>(message);
    // Each part's visibility follows the bar's.
    for (TControl* part : std::initializer_list<TControl*>{track_, incButton_, decButton_}) {
        if (part != nullptr)
            part->SetVisible(Visible());
    }
}

void TsuiScrollBar::WMEraseBkgnd(TMessage& message)
{
    // Reports the background as erased without drawing anything.
    message.Result = 1;
}

void TsuiScrollBar::WMSize(TMessage& message)
{
    Inherited<TsuiScrollBar>(message);
    PlaceTrackBarAndButton();
}
