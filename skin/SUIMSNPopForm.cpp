// The pop-up notifier: the notice window (placing, sliding in and out, the
// stay timer, clicks and the close cross, painting) and its component.
#include "skin/SUIMSNPopForm.h"

#include "platform/classes/TypInfo.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"
#include "skin/Suipublic.h"

#include <algorithm>

namespace {

// AnimateWindow's flags: slide in from the bottom upwards; slide out from
// the top downwards.
constexpr DWORD kSlideIn = 0x40008;
constexpr DWORD kSlideOut = 0x50004;
// SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE.
constexpr UINT kTopMostFlags = 19;
// The close cross on the background picture.
constexpr RECT kCloseCross{162, 6, 175, 19};
constexpr TColor kNavy = 0x00800000;

RECT WorkArea()
{
    RECT area{};
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0) == FALSE)
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return area;
}

// Where the window stands by itself: 18 pixels in from the work area's
// right edge, on its bottom edge.
POINT AutomaticPlace(int width, int height)
{
    const RECT area = WorkArea();
    return {area.right - width - 18, area.bottom - height};
}

}  // namespace

// ===== TfrmMSNPopForm ===============================================================

TfrmMSNPopForm::TfrmMSNPopForm(TComponent* owner) : TForm(owner), background_(std::make_unique<TBitmap>())
{
    // A tool-window border style is set first, but CreateParams replaces the whole window style
    // with WS_POPUP | WS_CLIPCHILDREN, so the window ends up with no caption or border.
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetClientSize(195, 120);
    background_->LoadFromResourceName(HInstance, "MSNPOPFORM");
    // The window takes the background picture's size, not the 195×120 client size set above, so
    // the picture decides the final bounds.
    const int width = background_->Width();
    const int height = background_->Height();
    const POINT at = AutomaticPlace(width, height);
    SetBounds(at.x, at.y, width, height);
    // The labels are laid out after SetBounds, so their sizes follow the window's final client
    // size.
    lbl_title = new TLabel(this);
    lbl_title->SetParent(this);
    lbl_title->SetAutoSize(false);
    lbl_title->SetTransparent(true);
    lbl_title->SetBounds(10, 5, ClientWidth() - 30, 18);
    lbl_text = new TLabel(this);
    lbl_text->SetParent(this);
    lbl_text->SetAutoSize(false);
    lbl_text->SetAlignment(taCenter);
    lbl_text->SetWordWrap(true);
    lbl_text->SetTransparent(true);
    lbl_text->SetBounds(10, 40, ClientWidth() - 20, ClientHeight() - 50);
    // Over a label the form's own MouseDown sees no press, so both labels pass their presses on to
    // Press; without this neither the close cross nor click-hide would work over them.
    for (TLabel* label : {lbl_title, lbl_text})
        label->OnMouseDown = MakeEvent<&TfrmMSNPopForm::LabelMouseDown>(this);
    // The timer starts disabled and Popup enables it; at a 100 ms interval a 2000 ms stay ends
    // between 2000 and about 2100 ms after the show.
    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(100);
    Timer1->SetOnTimer(MakeEvent<&TfrmMSNPopForm::TimerTick>(this));
}

TfrmMSNPopForm::~TfrmMSNPopForm() = default;

const TMessageMap& TfrmMSNPopForm::MessageMap()
{
    // The map chains to TForm's, so only these two messages are handled here.
    static const TMessageMap map(&TForm::MessageMap(), {
                                                           OnMessage<&TfrmMSNPopForm::WMPrintClient>(WM_PRINTCLIENT),
                                                           OnMessage<&TfrmMSNPopForm::WMEraseBkgnd>(WM_ERASEBKGND),
                                                       });
    // WM_PRINTCLIENT lets the content be painted into a given device context, which a window being
    // animated is drawn through.
    return map;
}

// A bare pop-up owned by the desktop: no caption, no task-bar button.
void TfrmMSNPopForm::CreateParams(TCreateParams& params)
{
    inherited::CreateParams(params);
    params.Style = WS_POPUP | WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // Its parent is the desktop rather than the owning form, so the notice does not depend on the
    // application's own windows.
    params.WndParent = GetDesktopWindow();
}

void TfrmMSNPopForm::ShowNotice()
{
    HWND h = Handle();
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, kTopMostFlags);
    lastAnimation_ = kSlideIn;
    // Without sliding to be had the window simply shows.
    if (!SUIAnimateWindow(h, static_cast<DWORD>(std::max(animateTime, 0)), kSlideIn)) {
        lastAnimation_ = 0;
        ShowWindow(h, SW_SHOWNOACTIVATE);
    }
    // The window is shown through the API rather than through Visible, so the form's visible flag
    // is set by hand; HideNotice relies on it.
    SetVisibleFlag(true);
    InvalidateRect(h, nullptr, TRUE);
    Invalidate();
    // The stay time counts from this tick. Popup enables the timer only after this call.
    showTick_ = GetTickCount();
}

void TfrmMSNPopForm::HideNotice()
{
    // Returning here makes OnHidden (and so the component's OnClose) fire once per hide; a second
    // Close does nothing.
    if (!HandleAllocated() || !Visible())
        return;
    HWND h = Handle();
    lastAnimation_ = 0;
    if (closedByCross_) {
        // The flag is reset so that the next hide slides out again.
        closedByCross_ = false;
        ShowWindow(h, SW_HIDE);
    } else {
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, kTopMostFlags);
        lastAnimation_ = kSlideOut;
        if (!SUIAnimateWindow(h, static_cast<DWORD>(std::max(animateTime, 0)), kSlideOut)) {
            lastAnimation_ = 0;
            ShowWindow(h, SW_HIDE);
        }
        Invalidate();
    }
    SetVisibleFlag(false);
    if (OnHidden.Assigned())
        OnHidden(this);
}

// The stay time counts from the show, in steps of the timer; a tick count
// that wrapped since then ends it too.
void TfrmMSNPopForm::TimerTick(TObject*)
{
    const std::uint32_t now = GetTickCount();
    // With showTick_ 1000 and stayTime 2000, a tick at 3050 gives 2050 ≥ 2000 and hides the
    // window. If showTick_ is 4294967000 and the count wrapped to 300, then now < showTick_ and it
    // hides at once. A negative stay time counts as 0, so the first tick hides.
    if (now < showTick_ || now - showTick_ >= static_cast<std::uint32_t>(std::max(stayTime, 0))) {
        Timer1->SetEnabled(false);
        HideNotice();
    }
}

void TfrmMSNPopForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::MouseDown(button, shift, x, y);
    Press(button, x, y);
}

// The labels lie over most of the window (the title label over the close
// cross too): a press on one is a press on the window.
void TfrmMSNPopForm::LabelMouseDown(TObject* sender, TMouseButton button, TShiftState, int x, int y)
{
    auto* label = static_cast<TControl*>(sender);
    // This turns label coordinates into client coordinates: a press at (155, 3) on the title label
    // at (10, 5) becomes (165, 8), which is inside the cross.
    Press(button, x + label->Left(), y + label->Top());
}

void TfrmMSNPopForm::Press(TMouseButton button, int x, int y)
{
    // The cross's bounds are inclusive on all four sides, and only the left button counts there.
    if (button == mbLeft && x >= kCloseCross.left && x <= kCloseCross.right && y >= kCloseCross.top &&
        y <= kCloseCross.bottom) {
        closedByCross_ = true;
        Timer1->SetEnabled(false);
        HideNotice();
        return;
    }
    // With click-hide on, any other press, with any button, hides the window.
    if (clickHide) {
        Timer1->SetEnabled(false);
        HideNotice();
    }
}

void TfrmMSNPopForm::PaintTo(HDC dc)
{
    const RECT client = ClientRect();
    // The picture is drawn into an off-screen bitmap of the client size, then copied in one
    // BitBlt, so the screen never shows a half-drawn frame.
    TBitmap buffer;
    buffer.SetSize(client.right, client.bottom);
    buffer.Canvas()->Draw(0, 0, background_.get());
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TfrmMSNPopForm::Paint()
{
    PaintTo(Canvas()->Handle());
}

void TfrmMSNPopForm::WMPrintClient(TMessage& message)
{
    // The device context to paint into arrives in WParam.
    PaintTo(reinterpret_cast<HDC>(message.WParam));
    message.Result = 0;
}

void TfrmMSNPopForm::WMEraseBkgnd(TMessage& message)
{
    // A nonzero result reports the background as erased; PaintTo covers the whole client, so
    // erasing would only flicker.
    message.Result = 1;
}

// ===== TsuiMSNPopForm ===============================================================

TsuiMSNPopForm::TsuiMSNPopForm(TComponent* owner)
    : TComponent(owner), titleFont_(std::make_unique<TFont>()), messageFont_(std::make_unique<TFont>())
{
    titleFont_->SetColor(kNavy);
    messageFont_->SetColor(kNavy);
    window_ = new TfrmMSNPopForm(this);
    // The labels' OnClick events are separate from the OnMouseDown set by the window, so both stay
    // in effect.
    window_->lbl_title->OnClick = MakeEvent<&TsuiMSNPopForm::TitleClicked>(this);
    window_->lbl_text->OnClick = MakeEvent<&TsuiMSNPopForm::TextClicked>(this);
    window_->OnHidden = MakeEvent<&TsuiMSNPopForm::WindowHidden>(this);
}

TsuiMSNPopForm::~TsuiMSNPopForm()
{
    delete window_;
    window_ = nullptr;
}

void TsuiMSNPopForm::Publish(TPublisher<TsuiMSNPopForm>& p)
{
    // These defaults are the same as the field initialisers in the class.
    p.Property("AnimateTime", &TsuiMSNPopForm::AnimateTime, &TsuiMSNPopForm::SetAnimateTime).Default(400);
    p.Property("StayTime", &TsuiMSNPopForm::StayTime, &TsuiMSNPopForm::SetStayTime).Default(2000);
    p.Property("PositionX", &TsuiMSNPopForm::PositionX, &TsuiMSNPopForm::SetPositionX).Default(0);
    p.Property("PositionY", &TsuiMSNPopForm::PositionY, &TsuiMSNPopForm::SetPositionY).Default(0);
    p.Property("AutoPosition", &TsuiMSNPopForm::AutoPosition, &TsuiMSNPopForm::SetAutoPosition).Default(true);
    p.Property("ClickHide", &TsuiMSNPopForm::ClickHide, &TsuiMSNPopForm::SetClickHide).Default(false);
    p.Property("Title", &TsuiMSNPopForm::Title, &TsuiMSNPopForm::SetTitle);
    p.Property("MessageText", &TsuiMSNPopForm::MessageText, &TsuiMSNPopForm::SetMessageText);
    p.Property("TitleFont", &TsuiMSNPopForm::TitleFont, &TsuiMSNPopForm::SetTitleFont);
    p.Property("MessageFont", &TsuiMSNPopForm::MessageFont, &TsuiMSNPopForm::SetMessageFont);
    p.Property("OnTitleClick", &TsuiMSNPopForm::OnTitleClick);
    p.Property("OnClick", &TsuiMSNPopForm::OnClick);
    p.Property("OnClose", &TsuiMSNPopForm::OnClose);
    p.Property("OnShow", &TsuiMSNPopForm::OnShow);
}

void TsuiMSNPopForm::SetTitleFont(TFont* value)
{
    // Assign copies the given font's settings into the owned font; the component keeps its own
    // object.
    titleFont_->Assign(value);
}

void TsuiMSNPopForm::SetMessageFont(TFont* value)
{
    messageFont_->Assign(value);
}

void TsuiMSNPopForm::Popup()
{
    // The settings are copied into the window on every Popup, so property changes made while a
    // notice shows only take effect at the next Popup.
    window_->animateTime = animateTime_;
    window_->stayTime = stayTime_;
    window_->clickHide = clickHide_;
    window_->lbl_title->SetCaption(title_);
    window_->lbl_title->Font()->Assign(titleFont_.get());
    window_->lbl_text->SetCaption(messageText_);
    window_->lbl_text->Font()->Assign(messageFont_.get());
    // OnShow runs before placing, so a handler can still change AutoPosition or PositionX and
    // PositionY for this notice.
    if (OnShow.Assigned())
        OnShow(this);
    if (autoPosition_) {
        // The window's current size is used, which the constructor took from the background
        // picture.
        const POINT at = AutomaticPlace(window_->Width(), window_->Height());
        window_->SetBounds(at.x, at.y, window_->Width(), window_->Height());
    } else {
        window_->SetBounds(positionX_, positionY_, window_->Width(), window_->Height());
    }
    window_->ShowNotice();
    window_->Timer1->SetEnabled(true);
}

void TsuiMSNPopForm::Close()
{
    // Stopping the timer first leaves no tick running for a hidden window.
    window_->Timer1->SetEnabled(false);
    window_->HideNotice();
}

void TsuiMSNPopForm::TitleClicked(TObject*)
{
    if (OnTitleClick.Assigned())
        OnTitleClick(this);
}

void TsuiMSNPopForm::TextClicked(TObject*)
{
    if (OnClick.Assigned())
        OnClick(this);
}

void TsuiMSNPopForm::WindowHidden(TObject*)
{
    // This fires for every hide: after the stay time, by the cross, by click-hide or by Close.
    if (OnClose.Assigned())
        OnClose(this);
}
