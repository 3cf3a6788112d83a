// The skinned track bar: value and slider place, theme pictures, painting
// with ticks, dragging, paging and keys; the scroll bar's track.
#include "skin/SUITrackBar.h"

#include "platform/classes/TypInfo.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// a + b, held within the integers: a step past either end stops there.
int Add(int a, int b)
{
    // The sum is taken in 64 bits and clamped, so Add(INT32_MAX, 1) gives INT32_MAX instead of
    // wrapping. Every key and page step goes through this.
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

}  // namespace

TsuiTrackBar::TsuiTrackBar(TComponent* owner)
    : TCustomPanel(owner), barImage_(std::make_unique<TPicture>()), barBuffer_(std::make_unique<TBitmap>())
{
    TControlStyle style = ControlStyle();
    // Without csAcceptsControls the bar cannot become the parent of dropped controls; its only
    // child is the slider made below.
    style >> csAcceptsControls;
    SetControlStyle(style);
    SetBevelOuter(bvNone);
    slider_ = new TsuiImagePanel(this);
    slider_->SetParent(this);
    // Presses on the slider start a drag, and the bar's mouse events receive the position shifted
    // into the bar's coordinates.
    slider_->OnMouseDown = MakeEvent<&TsuiTrackBar::SliderMouseDown>(this);
    slider_->OnMouseUp = MakeEvent<&TsuiTrackBar::SliderMouseUp>(this);
    SetParentColor(true);
    SetTabStop(true);
    uiStyle_ = GetSUIFormStyle(owner);
    // Only MacOS starts transparent; the field is set directly, with no repaint.
    if (uiStyle_ == MacOS)
        transparent_ = true;
    // This loads the theme pictures, sizes the bar to them and places the slider.
    UpdateControl();
}

TsuiTrackBar::~TsuiTrackBar()
{
    // The paging timer goes first, so no tick can run PageTowards while the slider is being
    // deleted.
    pageTimer_.reset();
    delete slider_;
    slider_ = nullptr;
}

void TsuiTrackBar::Publish(TPublisher<TsuiTrackBar>& p)
{
    p.Property("Orientation", &TsuiTrackBar::Orientation, &TsuiTrackBar::SetOrientation).Default(suiHorizontal);
    p.Property("UIStyle", &TsuiTrackBar::UIStyle, &TsuiTrackBar::SetUIStyle);
    p.Property("FileTheme", &TsuiTrackBar::FileTheme, &TsuiTrackBar::SetFileTheme);
    p.Property("BarImage", &TsuiTrackBar::BarImage, &TsuiTrackBar::SetBarImage);
    p.Property("SliderImage", &TsuiTrackBar::SliderImage, &TsuiTrackBar::SetSliderImage);
    p.Property("Min", &TsuiTrackBar::Min, &TsuiTrackBar::SetMin).Default(0);
    p.Property("Max", &TsuiTrackBar::Max, &TsuiTrackBar::SetMax).Default(10);
    p.Property("Position", &TsuiTrackBar::Position, &TsuiTrackBar::SetPosition).Default(0);
    p.Property("PageSize", &TsuiTrackBar::PageSize, &TsuiTrackBar::SetPageSize).Default(2);
    p.Property("LineSize", &TsuiTrackBar::LineSize, &TsuiTrackBar::SetLineSize).Default(1);
    p.Property("ShowTick", &TsuiTrackBar::ShowTick, &TsuiTrackBar::SetShowTick).Default(true);
    p.Property("Transparent", &TsuiTrackBar::Transparent, &TsuiTrackBar::SetTransparent).Default(false);
    p.Property("Frequency", &TsuiTrackBar::Frequency, &TsuiTrackBar::SetFrequency).Default(1);
    p.Property("OnChange", &TsuiTrackBar::OnChange);
}

const TMessageMap& TsuiTrackBar::MessageMap()
{
    // The map chains to the panel's map, so any message not listed here keeps the panel's
    // handling.
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiTrackBar::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiTrackBar::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TsuiTrackBar::CMFocusChanged>(CM_FOCUSCHANGED),
                                 });
    return map;
}

// --- Values -------------------------------------------------------------------------

void TsuiTrackBar::SetMin(int value)
{
    if (value == min_)
        return;
    // Min never exceeds Max. SetMin(20) with Max 10 gives Min 10, and the position is pulled up
    // into the range.
    min_ = std::min(value, max_);
    if (min_ > position_)
        position_ = min_;
    // This fires OnChange if the pull moved the position.
    UpdateSlider();
}

void TsuiTrackBar::SetMax(int value)
{
    if (value == max_)
        return;
    max_ = std::max(value, min_);
    if (max_ < position_)
        position_ = max_;
    UpdateSlider();
}

void TsuiTrackBar::SetPosition(int value)
{
    // std::clamp needs min_ <= max_, which SetMin and SetMax keep.
    position_ = std::clamp(value, min_, max_);
    UpdateSlider();
}

void TsuiTrackBar::SetPageSize(int value)
{
    // A value outside 0..Max is ignored and the old size stays. With Max 10, SetPageSize(12) keeps
    // the previous page size.
    if (value >= 0 && value <= max_)
        pageSize_ = value;
}

void TsuiTrackBar::SetLineSize(int value)
{
    if (value >= 0 && value <= max_)
        lineSize_ = value;
}

void TsuiTrackBar::SetShowTick(bool value)
{
    showTick_ = value;
    Repaint();
}

void TsuiTrackBar::SetTransparent(bool value)
{
    transparent_ = value;
    Repaint();
}

void TsuiTrackBar::SetFrequency(int value)
{
    frequency_ = value;
    Repaint();
}

int TsuiTrackBar::SliderLength() const
{
    return orientation_ == suiHorizontal ? slider_->Width() : slider_->Height();
}

int TsuiTrackBar::BarLength() const
{
    return orientation_ == suiHorizontal ? Width() : Height();
}

// Products in 64 bits: a wide range times a length must not overflow.
POINT TsuiTrackBar::SliderPosFromPosition() const
{
    const std::int64_t span = static_cast<std::int64_t>(max_) - min_;
    const std::int64_t done = static_cast<std::int64_t>(position_) - min_;
    const auto along = [&](int length, int sliderLength) {
        // The travel is the bar length minus the slider length. Example: range 0..10, position 5,
        // width 200, slider 20 gives 180*5/10 = 90. An empty range keeps the slider at the start.
        return span == 0 ? 0 : static_cast<int>((length - sliderLength) * done / span);
    };
    if (orientation_ == suiHorizontal)
        return {along(Width(), slider_->Width()), std::max(Height() - slider_->Height(), 0) / 2};
    return {std::max(Width() - slider_->Width(), 0) / 2, along(Height(), slider_->Height())};
}

int TsuiTrackBar::PositionFromSliderPos(int x, int y) const
{
    const int length = BarLength();
    const int sliderLength = SliderLength();
    // When the slider fills the bar there is no travel, so every point maps to Min.
    if (sliderLength == length)
        return min_;
    const int at = orientation_ == suiHorizontal ? x : y;
    const double span = static_cast<double>(max_) - min_;
    // Rounded to the nearest integer, halves to even.
    const double value = std::nearbyint((at - sliderLength / 2) * span / (length - sliderLength));
    return static_cast<int>(std::clamp<double>(min_ + value, INT32_MIN, INT32_MAX));
}

void TsuiTrackBar::PlaceSlider()
{
    const POINT at = SliderPosFromPosition();
    slider_->SetLeft(at.x);
    slider_->SetTop(at.y);
}

void TsuiTrackBar::UpdateSlider()
{
    // The slider is placed and painted before OnChange runs. lastChange_ keeps the signed step, so
    // moving from 3 to 7 stores 4.
    PlaceSlider();
    Repaint();
    if (position_ != lastPosition_) {
        lastChange_ = position_ - lastPosition_;
        lastPosition_ = position_;
        if (OnChange.Assigned())
            OnChange(this);
    }
}

// --- Theme and look -----------------------------------------------------------------

void TsuiTrackBar::SetOrientation(TsuiProgressBarOrientation value)
{
    if (value == orientation_)
        return;
    orientation_ = value;
    // The other orientation uses a different slider picture and a rebuilt bar buffer, so
    // everything is redone.
    UpdateControl();
}

void TsuiTrackBar::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    UpdateControl();
    // MacOS forces transparency on; the other styles leave the current setting as it is.
    if (value == MacOS)
        SetTransparent(true);
}

void TsuiTrackBar::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiTrackBar::SetBarImage(TPicture* value)
{
    // UpdateControl afterwards resizes the bar to the new picture's height.
    barImage_->Assign(value);
    UpdateControl();
}

TPicture* TsuiTrackBar::SliderImage() const
{
    return slider_->Picture();
}

void TsuiTrackBar::SetSliderImage(TPicture* value)
{
    slider_->Picture()->Assign(value);
    // Only a repaint follows, so the bar's size and the slider's place are recomputed on the next
    // UpdateControl or Resize.
    Repaint();
}

void TsuiTrackBar::UpdateControl()
{
    // Order matters: the pictures come first, SetSize reads their heights, then the slider is
    // placed within the new size.
    UpdatePicture();
    SetSize();
    UpdateSlider();
    Repaint();
}

void TsuiTrackBar::Resize()
{
    inherited::Resize();
    UpdateControl();
}

void TsuiTrackBar::UpdatePicture()
{
    // With a custom picture the theme pictures are not loaded; only the buffer is rebuilt from the
    // current bar image.
    if (CustomPicture()) {
        UpdateBarBuffer();
        return;
    }
    SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::TrackBarBarImage, barImage_->Bitmap());
    const int slider = orientation_ == suiHorizontal ? SUI_THEME::TrackBarSliderImage : SUI_THEME::TrackBarSliderVImage;
    SUIThemeBitmap(fileTheme_, uiStyle_, slider, slider_->Picture()->Bitmap());
    UpdateBarBuffer();
    slider_->SetTransparent(SliderTransparent());
    // AutoSize makes the slider take its picture's size, and SliderLength follows from that.
    slider_->SetAutoSize(true);
}

void TsuiTrackBar::UpdateBarBuffer()
{
    TGraphic* graphic = barImage_->Graphic();
    const int barHeight = graphic != nullptr ? graphic->Height() : 0;
    // The strip is the bar's length long and the bar picture's height thick; with no picture it is
    // zero rows high.
    barBuffer_->SetSize(std::max(BarLength(), 0), barHeight);
    TCanvas* canvas = barBuffer_->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    // The control colour fills whatever the bar picture leaves uncovered.
    canvas->FillRect(RECT{0, 0, barBuffer_->Width(), barBuffer_->Height()});
    if (graphic != nullptr && !graphic->Empty() && BarLength() > 0)
        SpitDrawHorizontal(barImage_->Bitmap(), canvas, RECT{0, 0, BarLength(), barHeight}, false, false);
    if (orientation_ == suiVertical)
        RoundPicture(barBuffer_.get());
}

void TsuiTrackBar::SetSize()
{
    TGraphic* graphic = barImage_->Graphic();
    const int barHeight = graphic != nullptr ? graphic->Height() : 0;
    // Only the cross size is set, to the larger of bar thickness and slider. The length stays as
    // the user sized it.
    if (orientation_ == suiHorizontal)
        SetHeight(std::max(barHeight, slider_->Height()));
    else
        SetWidth(std::max(barHeight, slider_->Width()));
    Repaint();
}

void TsuiTrackBar::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        // Removing the theme drops the control back to DeepBlue.
        SetUIStyle(DeepBlue);
    }
}

// --- Painting -----------------------------------------------------------------------

void TsuiTrackBar::Paint()
{
    const RECT client = ClientRect();
    // Every layer is drawn off-screen and copied once. Together with WMEraseBkgnd returning 1, the
    // screen only gets the finished picture.
    TBitmap buffer;
    buffer.SetSize(client.right, client.bottom);
    TCanvas* canvas = buffer.Canvas();
    if (transparent_) {
        DoTrans(canvas, this);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(client);
    }
    TGraphic* graphic = barImage_->Graphic();
    const int barHeight = graphic != nullptr ? graphic->Height() : 0;
    if (!barBuffer_->Empty()) {
        if (orientation_ == suiHorizontal)
            canvas->Draw(0, (client.bottom - barHeight) / 2, barBuffer_.get());
        else
            canvas->Draw((client.right - barHeight) / 2, 0, barBuffer_.get());
    }
    // The focus rectangle appears only for a focused tab stop, so the scroll track never shows
    // one.
    if (Focused() && TabStop()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->DrawFocusRect(client);
    }
    if (showTick_)
        PaintTick(canvas);
    // The slider is a child control that paints itself; it is not part of this buffer.
    Canvas()->Draw(0, 0, &buffer);
}

std::vector<int> TsuiTrackBar::TickOffsets() const
{
    std::vector<int> offsets;
    if (max_ == min_)
        return offsets;
    const int sliderLength = SliderLength();
    const std::int64_t span = static_cast<std::int64_t>(max_) - min_;
    const auto offset = [&](std::int64_t value) {
        // Ticks run from half a slider in to the far end minus half a slider. Example: width 200,
        // slider 20, range 0..10 gives 10, 28, … up to 190.
        return static_cast<int>((value - min_) * (BarLength() - sliderLength) / span + sliderLength / 2);
    };
    offsets.push_back(offset(min_));
    // A frequency of 0 or less draws the end ticks only.
    if (frequency_ > 0) {
        // Stopping below Max avoids a duplicate end tick. Range 0..10 with frequency 3 gives ticks
        // at 0, 3, 6, 9 and 10.
        for (std::int64_t value = static_cast<std::int64_t>(min_) + frequency_; value < max_; value += frequency_)
            offsets.push_back(offset(value));
    }
    offsets.push_back(offset(max_));
    return offsets;
}

void TsuiTrackBar::PaintTick(TCanvas* canvas)
{
    const int width = Width();
    const int height = Height();
    for (const int at : TickOffsets()) {
        if (orientation_ == suiHorizontal) {
            // Horizontal ticks are 3 pixels along the bottom edge; vertical ticks mark both sides.
            // Both use the canvas's current pen.
            canvas->MoveTo(at, height - 3);
            canvas->LineTo(at, height);
        } else {
            canvas->MoveTo(0, at);
            canvas->LineTo(3, at);
            canvas->MoveTo(width - 3, at);
            canvas->LineTo(width, at);
        }
    }
}

void TsuiTrackBar::WMEraseBkgnd(TMessage& message)
{
    // Claiming the erase avoids a flash; Paint covers the whole client.
    message.Result = 1;
}

void TsuiTrackBar::WMGetDlgCode(TMessage& message)
{
    Inherited<TsuiTrackBar>(message);
    // Only arrow keys are requested, so they reach KeyDown instead of moving focus within the
    // dialog.
    message.Result = DLGC_WANTARROWS;
}

void TsuiTrackBar::CMFocusChanged(TMessage& message)
{
    Inherited<TsuiTrackBar>(message);
    // The repaint shows or hides the focus rectangle.
    Repaint();
}

// --- Mouse and keys -----------------------------------------------------------------

void TsuiTrackBar::SliderMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y)
{
    dragging_ = true;
    if (SUICanFocus() && CanFocus() && Enabled())
        SetFocus();
    // Capturing on the bar's own handle sends later moves to MouseMove in bar coordinates, even
    // off the slider.
    SetCapture(Handle());
    if (OnMouseDown.Assigned())
        OnMouseDown(this, button, shift, x + slider_->Left(), y + slider_->Top());
}

void TsuiTrackBar::SliderMouseUp(TObject*, TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp.Assigned())
        OnMouseUp(this, button, shift, x + slider_->Left(), y + slider_->Top());
}

void TsuiTrackBar::MouseMove(TShiftState shift, int x, int y)
{
    if (dragging_) {
        // During a drag only the slider moves; no repaint follows. OnChange runs before
        // lastPosition_ is updated.
        position_ = std::clamp(PositionFromSliderPos(x, y), min_, max_);
        PlaceSlider();
        if (position_ != lastPosition_) {
            lastChange_ = position_ - lastPosition_;
            if (OnChange.Assigned())
                OnChange(this);
            lastPosition_ = position_;
        }
    } else if (x < 0 || x > Width() || y < 0 || y > Height()) {
        pageTimer_.reset();
    }
    inherited::MouseMove(shift, x, y);
}

void TsuiTrackBar::PageTowards(int x, int y, int step)
{
    const POINT slider = SliderPosFromPosition();
    const int sliderAt = orientation_ == suiHorizontal ? slider.x : slider.y;
    const int mouseAt = orientation_ == suiHorizontal ? x : y;
    // Each step stops at the value under the cursor, so paging never overshoots. Example: position
    // 2, page 2, target 5 gives 4, then 5.
    const int target = PositionFromSliderPos(x, y);
    // The slider's leading edge is compared, not its centre; when it equals the mouse, nothing
    // moves.
    if (sliderAt < mouseAt)
        SetPosition(std::min(Add(position_, step), target));
    else if (sliderAt > mouseAt)
        SetPosition(std::max(Add(position_, -step), target));
}

void TsuiTrackBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        // The first page happens at once; the timer repeats it every 100 ms while the button is
        // held.
        PageTowards(x, y, pageSize_);
        if (pageTimer_ == nullptr) {
            // The timer has no owner and lives only in pageTimer_. It is dropped on mouse-up, on
            // leaving while not dragging, or in the destructor.
            pageTimer_ = std::make_unique<TTimer>(nullptr);
            pageTimer_->SetInterval(100);
            pageTimer_->SetOnTimer(MakeEvent<&TsuiTrackBar::PageTimerTick>(this));
            pageTimer_->SetEnabled(true);
        }
        if (SUICanFocus() && CanFocus() && Enabled())
            SetFocus();
    }
    inherited::MouseDown(button, shift, x, y);
}

void TsuiTrackBar::PageTimerTick(TObject*)
{
    POINT cursor{};
    if (GetCursorPos(&cursor) == FALSE)
        return;
    const POINT at = ScreenToClient(cursor);
    // Horizontal bars page three page sizes per tick, vertical bars one. A page size of 2 moves 6
    // horizontally.
    PageTowards(at.x, at.y, orientation_ == suiHorizontal ? Add(Add(pageSize_, pageSize_), pageSize_) : pageSize_);
}

void TsuiTrackBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Releasing the mouse ends both paging and dragging.
    pageTimer_.reset();
    dragging_ = false;
    ReleaseCapture();
    inherited::MouseUp(button, shift, x, y);
}

void TsuiTrackBar::KeyDown(WORD& key, TShiftState shift)
{
    // The inherited handling runs first, so an OnKeyDown handler that sets key to 0 cancels the
    // move.
    inherited::KeyDown(key, shift);
    switch (key) {
    case VK_PRIOR: SetPosition(Add(position_, -pageSize_)); break;
    case VK_NEXT: SetPosition(Add(position_, pageSize_)); break;
    case VK_END: SetPosition(max_); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_LEFT:
    // Up lowers the value like Left, and Down raises it like Right.
    case VK_UP: SetPosition(Add(position_, -lineSize_)); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(Add(position_, lineSize_)); break;
    default: break;
    }
}

// ===== TsuiScrollTrackBar ===========================================================

TsuiScrollTrackBar::TsuiScrollTrackBar(TComponent* owner) : TsuiTrackBar(owner)
{
    // Without tab stop the track takes no keyboard focus and draws no focus rectangle.
    SetTabStop(false);
    Slider()->SetTabStop(false);
    Slider()->SetControlStyle(ControlStyle());
    // The base constructor set the slider's transparency through its own
    // SliderTransparent; this track's is never transparent.
    Slider()->SetTransparent(SliderTransparent());
    // Its scroll bar gives it its pictures.
    BarImage()->Assign(nullptr);
    // The slider picture is emptied too; the scroll bar supplies both pictures.
    Slider()->Picture()->Assign(nullptr);
    // The buffer is rebuilt with no bar picture, which leaves it zero rows high.
    UpdateBarBuffer();
}

void TsuiScrollTrackBar::CreateParams(TCreateParams& params)
{
    inherited::CreateParams(params);
    // Clipping children keeps the bar's painting out of the slider's area.
    params.Style |= WS_CLIPCHILDREN;
}

bool TsuiScrollTrackBar::SliderVisible() const
{
    return Slider()->Visible();
}

void TsuiScrollTrackBar::SetSliderVisible(bool value)
{
    Slider()->SetVisible(value);
}

void TsuiScrollTrackBar::UpdateSliderSize()
{
    // Turning AutoSize off and on again makes the slider re-fit a picture assigned since the last
    // sizing.
    Slider()->SetAutoSize(false);
    Slider()->SetAutoSize(true);
}
