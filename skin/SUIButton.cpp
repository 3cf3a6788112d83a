// Skinned push buttons: state machine, mouse and keys, the painting
// pipeline, and TsuiButton's face, glyph and caption.
#include "skin/SUIButton.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

#include <algorithm>

namespace {

// The picture of `bitmap` drawn through a one-image list masked (or not)
// with its top-left pixel, enabled or greyed: how the buttons draw their
// state pictures and glyphs.
void DrawThroughImageList(TCanvas* canvas, TBitmap* bitmap, int width, int height, bool masked, int x, int y, int index,
                          bool enabled)
{
    TImageList list(nullptr, width, height);
    if (masked)
        list.AddMasked(bitmap, bitmap->Canvas()->Pixels(0, 0));
    else
        list.Add(bitmap, nullptr);
    if (index < list.Count())
        list.Draw(canvas, x, y, index, enabled);
}

}  // namespace

// ============================================================================
// TsuiCustomButton
// ============================================================================

TsuiCustomButton::TsuiCustomButton(TComponent* owner) : TCustomControl(owner)
{
    TControlStyle style = ControlStyle();
    style >> csDoubleClicks >> csAcceptsControls;
    SetControlStyle(style);
    SetText("");
    SetTabStop(true);
    SetUIStyle(GetSUIFormStyle(owner));
}

TsuiCustomButton::~TsuiCustomButton() = default;

void TsuiCustomButton::Publish(TPublisher<TsuiCustomButton>& p)
{
    p.Property("Caption", &TsuiCustomButton::Caption, &TsuiCustomButton::SetCaption);
    p.Property("AutoSize", &TsuiCustomButton::AutoSize, &TsuiCustomButton::SetAutoSize).Default(false);
    p.Property("Cancel", &TsuiCustomButton::Cancel, &TsuiCustomButton::SetCancel).Default(false);
    p.Property("Default", &TsuiCustomButton::Default, &TsuiCustomButton::SetDefault).Default(false);
    p.Property("Transparent", &TsuiCustomButton::Transparent, &TsuiCustomButton::SetTransparent);
    p.Property("ModalResult", &TsuiCustomButton::ModalResult, &TsuiCustomButton::SetModalResult).Default(0);
    p.Property("FocusedRectMargin", &TsuiCustomButton::FocusedRectMargin, &TsuiCustomButton::SetFocusedRectMargin)
        .Default(2);
    p.Property("MouseContinuouslyDownInterval", &TsuiCustomButton::MouseContinuouslyDownInterval,
               &TsuiCustomButton::SetMouseContinuouslyDownInterval)
        .Default(100);
    p.Property("ResHandle", &TsuiCustomButton::ResHandle, &TsuiCustomButton::SetResHandle).Default(0);
    p.Property("UIStyle", &TsuiCustomButton::UIStyle, &TsuiCustomButton::SetUIStyle);
    p.Property("FileTheme", &TsuiCustomButton::FileTheme, &TsuiCustomButton::SetFileTheme);
    p.Property("OnMouseExit", &TsuiCustomButton::OnMouseExit);
    p.Property("OnMouseContinuouslyDown", &TsuiCustomButton::OnMouseContinuouslyDown);
}

const TMessageMap& TsuiCustomButton::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TsuiCustomButton::CMMouseEnter>(CM_MOUSEENTER),
                                     OnMessage<&TsuiCustomButton::CMMouseLeave>(CM_MOUSELEAVE),
                                     OnMessage<&TsuiCustomButton::CMDialogChar>(CM_DIALOGCHAR),
                                     OnMessage<&TsuiCustomButton::CMDialogKey>(CM_DIALOGKEY),
                                     OnMessage<&TsuiCustomButton::CMFocusChanged>(CM_FOCUSCHANGED),
                                     OnMessage<&TsuiCustomButton::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TsuiCustomButton::CMTextChanged>(CM_TEXTCHANGED),
                                     OnMessage<&TsuiCustomButton::WMKeyDown>(WM_KEYDOWN),
                                     OnMessage<&TsuiCustomButton::WMKeyUp>(WM_KEYUP),
                                     OnMessage<&TsuiCustomButton::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TsuiCustomButton::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TsuiCustomButton::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

// --- Properties ------------------------------------------------------------------

void TsuiCustomButton::SetCaption(const AnsiString& value)
{
    caption_ = value;
    if (Text() != value)
        SetText(value);
    CaptionChanged();
    Repaint();
}

void TsuiCustomButton::SetAutoSize(bool value)
{
    autoSize_ = value;
    AutoSizeChanged();
    Repaint();
}

void TsuiCustomButton::SetDefault(bool value)
{
    default_ = value;
    if (!HandleAllocated())
        return;
    if (TCustomForm* form = GetParentForm())
        form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
}

void TsuiCustomButton::SetTransparent(bool value)
{
    transparent_ = value;
    TransparentChanged();
    Repaint();
}

void TsuiCustomButton::SetFocusedRectMargin(int value)
{
    focusedRectMargin_ = value;
    Repaint();
}

void TsuiCustomButton::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    UIStyleChanged();
    Repaint();
}

void TsuiCustomButton::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiCustomButton::SetEnabled(bool value)
{
    TCustomControl::SetEnabled(value);
    EnableChanged();
    Repaint();
}

void TsuiCustomButton::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// --- Theme ------------------------------------------------------------------------

void TsuiCustomButton::PaintButton(int themeIndex, int frameCount, int frameIndex, TBitmap* bitmap)
{
    SUIThemeBitmap(fileTheme_, uiStyle_, themeIndex, bitmap, frameCount, frameIndex);
}

void TsuiCustomButton::PaintButtonNormal(TBitmap* bitmap)
{
    PaintButton(SUI_THEME::ButtonImage, 3, 1, bitmap);
}

void TsuiCustomButton::PaintButtonMouseOn(TBitmap* bitmap)
{
    PaintButton(SUI_THEME::ButtonImage, 3, 2, bitmap);
}

void TsuiCustomButton::PaintButtonMouseDown(TBitmap* bitmap)
{
    PaintButton(SUI_THEME::ButtonImage, 3, 3, bitmap);
}

void TsuiCustomButton::PaintButtonDisabled(TBitmap* bitmap)
{
    PaintButton(SUI_THEME::ButtonImage, 3, 1, bitmap);
}

// The size comes from the built-in picture of the style: an autosized
// button keeps the proportions of the built-in face even under a file theme.
void TsuiCustomButton::AutoSizeChanged()
{
    if (!autoSize_)
        return;
    TBitmap strip;
    if (!GetInsideThemePictureName(uiStyle_, SUI_THEME::ButtonImage).empty())
        GetInsideThemeBitmap(uiStyle_, SUI_THEME::ButtonImage, &strip, 0);
    const int height = strip.Height() == 0 ? 21 : strip.Height();
    const int width = strip.Width() == 0 ? 74 : strip.Width();
    SetHeight(height);
    SetWidth(width / 3);
}

void TsuiCustomButton::FontChanged()
{
    Canvas()->Font()->Assign(Font());
}

void TsuiCustomButton::TransparentChanged()
{
    picTransparent_ = transparent_;
}

// --- Painting -----------------------------------------------------------------------

void TsuiCustomButton::Paint()
{
    auto face = std::make_unique<TBitmap>();
    if (!Enabled())
        PaintButtonDisabled(face.get());
    else if (mouseDown_)
        PaintButtonMouseDown(face.get());
    else if (mouseIn_)
        PaintButtonMouseOn(face.get());
    else
        PaintButtonNormal(face.get());
    face->SetTransparent(picTransparent_);

    TBitmap buffer;
    buffer.SetSize(Width(), Height());
    const RECT client = ClientRect();
    if (transparent_) {
        TWinControl* parent = Parent();
        const bool parentIsReference = parent != nullptr && (SUIInheritsFromName(parent, "TTabSheet") ||
                                                             SUIInheritsFromName(parent, "TsuiDBNavigator") ||
                                                             SUIInheritsFromName(parent, "TsuiToolBar"));
        DoTrans(buffer.Canvas(), parentIsReference ? static_cast<TControl*>(parent) : this);
    } else {
        buffer.Canvas()->Brush()->SetColor(Color());
        buffer.Canvas()->Brush()->SetStyle(bsSolid);
        buffer.Canvas()->FillRect(client);
    }

    PaintPic(buffer.Canvas(), face.get());
    face.reset();

    if (Focused() && TabStop())
        PaintFocus(buffer.Canvas());

    buffer.Canvas()->Font()->Assign(Font());
    Canvas()->Font()->Assign(Font());
    if (!Trim(caption_).empty())
        PaintText(buffer.Canvas(), caption_);

    Canvas()->CopyRect(client, buffer.Canvas(), client);
}

void TsuiCustomButton::PaintPic(TCanvas* canvas, TBitmap* bitmap)
{
    if (bitmap->Width() == 0 || bitmap->Height() == 0)
        return;
    DrawThroughImageList(canvas, bitmap, bitmap->Width(), bitmap->Height(), picTransparent_, 0, 0, 0, Enabled());
}

void TsuiCustomButton::PaintText(TCanvas* canvas, const AnsiString& text)
{
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    if (boldCaption_) {
        TFontStyles style = canvas->Font()->Style();
        style << fsBold;
        canvas->Font()->SetStyle(style);
    }

    // Each drawing measures the text in the rectangle and centres it there.
    auto draw = [&](RECT r) {
        RECT measured = r;
        HDC dc = canvas->Handle();
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        OffsetRect(&measured, ((r.right - r.left) - (measured.right - measured.left)) / 2,
                   ((r.bottom - r.top) - (measured.bottom - measured.top)) / 2);
        DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &measured,
                  DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS);
    };

    RECT r = ClientRect();
    if (!Enabled()) {
        canvas->Font()->SetColor(clWhite);
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        draw(shadow);
        canvas->Font()->SetColor(static_cast<TColor>(0x00808080));
    }
    if (mouseDown_)
        OffsetRect(&r, 1, 1);
    draw(r);
    boldCaption_ = false;
}

void TsuiCustomButton::PaintFocus(TCanvas* canvas)
{
    canvas->Brush()->SetStyle(bsSolid);
    const RECT r{focusedRectMargin_, focusedRectMargin_, ClientWidth() - focusedRectMargin_,
                 ClientHeight() - focusedRectMargin_};
    canvas->DrawFocusRect(r);
}

// --- Mouse, keys and focus -----------------------------------------------------------

void TsuiCustomButton::FreeRepeatTimer()
{
    repeatTimer_.reset();
}

void TsuiCustomButton::RepeatTimerTick(TObject*)
{
    if (OnMouseContinuouslyDown.Assigned())
        OnMouseContinuouslyDown(this);
}

void TsuiCustomButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        mouseDown_ = true;
        if (repeatTimer_ == nullptr) {
            repeatTimer_ = std::make_unique<TTimer>(nullptr);
            repeatTimer_->SetInterval(static_cast<unsigned>(std::max(repeatInterval_, 0)));
            repeatTimer_->SetOnTimer(MakeEvent<&TsuiCustomButton::RepeatTimerTick>(this));
            repeatTimer_->SetEnabled(true);
        }
        if (TabStop() && CanFocus() && Enabled() && Visible())
            SetFocus();
        Repaint();
    }
    inherited::MouseDown(button, shift, x, y);
}

void TsuiCustomButton::MouseMove(TShiftState shift, int x, int y)
{
    inherited::MouseMove(shift, x, y);
    if (x < 0 || y < 0 || x > Width() || y > Height()) {
        mouseIn_ = false;
        mouseDown_ = false;
        Repaint();
    }
}

void TsuiCustomButton::CMMouseEnter(TMessage& message)
{
    if (ComponentState().Contains(csDesigning)) {
        Inherited<TsuiCustomButton>(message);
        return;
    }
    mouseIn_ = true;
    Repaint();
    // The control's own handling fires OnMouseEnter.
    Inherited<TsuiCustomButton>(message);
}

void TsuiCustomButton::CMMouseLeave(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    mouseIn_ = false;
    mouseDown_ = false;
    FreeRepeatTimer();
    Repaint();
    if (OnMouseExit.Assigned())
        OnMouseExit(this);
}

void TsuiCustomButton::Click()
{
    if (mouseDown_) {
        FreeRepeatTimer();
        mouseDown_ = false;
        Repaint();
    }
    if (Parent() != nullptr) {
        if (TCustomForm* form = GetParentForm())
            form->SetModalResult(modalResult_);
    }
    inherited::Click();
}

void TsuiCustomButton::WMKeyDown(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    const auto key = static_cast<WORD>(message.WParam);
    if ((key == VK_SPACE || key == VK_RETURN) && Focused() && Enabled()) {
        mouseDown_ = true;
        Repaint();
    }
}

void TsuiCustomButton::WMKeyUp(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    const auto key = static_cast<WORD>(message.WParam);
    if ((key == VK_SPACE || key == VK_RETURN) && Focused() && mouseDown_ && Enabled()) {
        mouseDown_ = false;
        Repaint();
        Click();
    }
}

void TsuiCustomButton::CMDialogChar(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    if (IsAccel(static_cast<char>(message.WParam), caption_) && Enabled()) {
        Click();
        message.Result = 1;
    } else {
        message.Result = 0;
    }
}

void TsuiCustomButton::CMDialogKey(TMessage& message)
{
    const auto key = static_cast<WORD>(message.WParam);
    const bool enter = key == VK_RETURN && active_;
    const bool escape = key == VK_ESCAPE && cancel_;
    if ((enter || escape) && KeyDataToShiftState(message.LParam).Empty() && CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    Inherited<TsuiCustomButton>(message);
}

void TsuiCustomButton::CMFocusChanged(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    if (dynamic_cast<TsuiButton*>(focused) != nullptr)
        active_ = focused == this;
    else
        active_ = default_;
    Repaint();
}

void TsuiCustomButton::CMFontChanged(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    FontChanged();
    Repaint();
}

void TsuiCustomButton::CMTextChanged(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    if (caption_ != Text())
        SetCaption(Text());
}

void TsuiCustomButton::WMSetFocus(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    Repaint();
}

void TsuiCustomButton::WMKillFocus(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    Repaint();
}

void TsuiCustomButton::WMEraseBkgnd(TMessage& message)
{
    // The pipeline paints every pixel; erasing first would only flicker.
    message.Result = 1;
}

void TsuiCustomButton::ActionChange(TObject* sender, bool checkDefaults)
{
    inherited::ActionChange(sender, checkDefaults);
    SetCaption(Text());
}

void TsuiCustomButton::CreateWnd()
{
    inherited::CreateWnd();
    active_ = default_;
}

// ============================================================================
// TsuiButton
// ============================================================================

TsuiButton::TsuiButton(TComponent* owner) : TsuiCustomButton(owner), glyph_(std::make_unique<TBitmap>())
{
    SetHeight(27);
    SetWidth(80);
    glyph_->OnChange = MakeEvent<&TsuiButton::GlyphChanged>(this);
    // The base constructor applied the style before this class's
    // UIStyleChanged existed; applying it again gives Transparent its
    // theme value.
    SetUIStyle(UIStyle());
}

void TsuiButton::GlyphChanged(TObject*)
{
    Repaint();
}

TsuiButton::~TsuiButton() = default;

void TsuiButton::Publish(TPublisher<TsuiButton>& p)
{
    p.Property("Glyph", &TsuiButton::Glyph, &TsuiButton::SetGlyph);
    p.Property("Layout", &TsuiButton::Layout, &TsuiButton::SetLayout).Default(blGlyphLeft);
    p.Property("Spacing", &TsuiButton::Spacing, &TsuiButton::SetSpacing).Default(4);
}

void TsuiButton::SetGlyph(TBitmap* value)
{
    glyph_->Assign(value);
    Repaint();
}

void TsuiButton::SetLayout(TButtonLayout value)
{
    layout_ = value;
    Repaint();
}

void TsuiButton::SetSpacing(int value)
{
    spacing_ = value;
    Repaint();
}

void TsuiButton::UIStyleChanged()
{
    SetTransparent(SUIThemeBool(FileTheme(), UIStyle(), SUI_THEME::ButtonTransparentBool));
}

void TsuiButton::PaintPic(TCanvas* canvas, TBitmap* bitmap)
{
    canvas->Font()->Assign(Font());
    SpitDraw(bitmap, canvas, ClientRect(), PicTransparent());
    if (glyph_->Empty() || glyph_->Width() == 0 || glyph_->Height() == 0)
        return;

    const int tw = canvas->TextWidth(Caption());
    const int th = canvas->TextHeight(Caption());
    int gw = glyph_->Width();
    const int gh = glyph_->Height();
    const bool twoFrames = gw == 2 * gh;
    if (twoFrames)
        gw = gh;

    const int w = Width();
    const int h = Height();
    const int s = spacing_;
    int gx = 0;
    int gy = 0;
    switch (layout_) {
    case blGlyphLeft:
        gx = (w - (tw + gw + s)) / 2;
        gy = (h - gh) / 2;
        textPos_ = {gx + gw + s, (h - th) / 2};
        break;
    case blGlyphRight:
        gx = (w + tw + s - gw) / 2;
        gy = (h - gh) / 2;
        textPos_ = {gx - tw - s, (h - th) / 2};
        break;
    case blGlyphTop:
        gx = (w - gw) / 2;
        gy = (h - (th + gh + s)) / 2;
        textPos_ = {(w - tw) / 2, gy + gh + s};
        break;
    case blGlyphBottom:
        gx = (w - gw) / 2;
        gy = (h + th + s - gh) / 2;
        textPos_ = {(w - tw) / 2, gy - th - s};
        break;
    }
    if (mouseDown_) {
        ++gx;
        ++gy;
    }

    if (twoFrames)
        DrawThroughImageList(canvas, glyph_.get(), gw, gh, true, gx, gy, Enabled() ? 0 : 1, true);
    else
        DrawThroughImageList(canvas, glyph_.get(), gw, gh, true, gx, gy, 0, Enabled());
}

void TsuiButton::PaintText(TCanvas* canvas, const AnsiString& text)
{
    if (glyph_->Empty() || glyph_->Width() == 0 || glyph_->Height() == 0) {
        TsuiCustomButton::PaintText(canvas, text);
        return;
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    if (boldCaption_) {
        TFontStyles style = canvas->Font()->Style();
        style << fsBold;
        canvas->Font()->SetStyle(style);
    }
    POINT pos = textPos_;
    if (!Enabled()) {
        canvas->Font()->SetColor(clWhite);
        RECT shadow{pos.x + 1, pos.y + 1, Width(), Height()};
        DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &shadow, DT_SINGLELINE);
        canvas->Font()->SetColor(static_cast<TColor>(0x00808080));
    }
    if (mouseDown_) {
        pos.x += 1;
        pos.y += 1;
    }
    RECT r{pos.x, pos.y, Width(), Height()};
    DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE);
    boldCaption_ = false;
}

void TsuiButton::ActionChange(TObject* sender, bool checkDefaults)
{
    inherited::ActionChange(sender, checkDefaults);
    auto* action = dynamic_cast<TCustomAction*>(sender);
    if (action == nullptr || !glyph_->Empty())
        return;
    TCustomImageList* images = action->Images();
    if (images == nullptr || action->ImageIndex() < 0 || action->ImageIndex() >= images->Count())
        return;
    images->GetBitmap(action->ImageIndex(), glyph_.get());
    Repaint();
}

void TsuiButton::PaintFocus(TCanvas* canvas)
{
    if (UIStyle() == MacOS || UIStyle() == BlueGlass) {
        boldCaption_ = true;
        return;
    }
    TsuiCustomButton::PaintFocus(canvas);
}
