// Skinned buttons: the push button's state machine, mouse and keys and
// painting pipeline; TsuiButton's face, glyph and caption; the image,
// control, arrow and tool-bar speed buttons; the check box and radio button.
//
// Contents: TsuiCustomButton | TsuiButton | TsuiImageButton |
// TsuiControlButton | TsuiArrowButton | TsuiToolBarSpeedButton |
// TsuiCheckBox | TsuiRadioButton
#include "skin/SUIButton.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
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
    // The list is built afresh for each drawing, with pictures of width by height cut from
    // `bitmap`; an `index` at or past the list's count draws nothing instead of failing.
    TImageList list(nullptr, width, height);
    // A masked list takes the bitmap's top-left pixel as its transparent colour, so every pixel of
    // that colour is left out of the drawing.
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
    // Double clicks and child controls are taken out of the style the base control set up; the
    // radio button puts double clicks back in its own constructor.
    TControlStyle style = ControlStyle();
    style >> csDoubleClicks >> csAcceptsControls;
    SetControlStyle(style);
    SetText("");
    SetTabStop(true);
    // The style comes from the owner, so a button created on a skinned form starts with that
    // form's look.
    SetUIStyle(GetSUIFormStyle(owner));
}

TsuiCustomButton::~TsuiCustomButton() = default;

void TsuiCustomButton::Publish(TPublisher<TsuiCustomButton>& p)
{
    // Caption, Transparent, UIStyle and FileTheme are registered with no default value; the rest
    // name the value each starts with.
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
    // The map is chained to TCustomControl's, so a message not listed here goes to the control's
    // own handling; it is built once, on the first call.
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
    // caption_ is set before SetText: the CM_TEXTCHANGED that SetText brings then finds caption_
    // equal to Text() and does not call SetCaption a second time.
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
    // Before the window exists, CreateWnd copies default_ into active_; after it, the form is made
    // to announce its current focus again, so every button on it runs CMFocusChanged and works out
    // active_ anew.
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
    // SetUIStyle is called with the unchanged style so UIStyleChanged and the repaint run against
    // the new theme.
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
    // When the assigned file theme is being freed, the pointer is dropped first and the button
    // falls back to the built-in DeepBlue style.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

// --- Theme ------------------------------------------------------------------------

void TsuiCustomButton::PaintButton(int themeIndex, int frameCount, int frameIndex, TBitmap* bitmap)
{
    // Takes frame `frameIndex` of a picture holding `frameCount` frames side by side, from the
    // file theme when one is set, else from the built-in `uiStyle_` picture.
    SUIThemeBitmap(fileTheme_, uiStyle_, themeIndex, bitmap, frameCount, frameIndex);
}

void TsuiCustomButton::PaintButtonNormal(TBitmap* bitmap)
{
    // The button picture holds three frames: 1 normal, 2 mouse over, 3 pressed.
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
    // The disabled face reuses frame 1; PaintPic greys it, since it draws with Enabled() false.
    PaintButton(SUI_THEME::ButtonImage, 3, 1, bitmap);
}

// The size comes from the built-in picture of the style: an autosized
// button keeps the proportions of the built-in face even under a file theme.
void TsuiCustomButton::AutoSizeChanged()
{
    // Example: with no built-in picture the strip stays empty, so the button becomes 21 high and
    // 74 / 3 = 24 wide; a 240 by 23 strip gives 80 by 23.
    if (!autoSize_)
        return;
    TBitmap strip;
    if (!GetInsideThemePictureName(uiStyle_, SUI_THEME::ButtonImage).empty())
        GetInsideThemeBitmap(uiStyle_, SUI_THEME::ButtonImage, &strip, 0);
    // A zero height or width means no built-in picture was loaded, and 21 and 74 stand in for it.
    const int height = strip.Height() == 0 ? 21 : strip.Height();
    const int width = strip.Width() == 0 ? 74 : strip.Width();
    SetHeight(height);
    // The strip holds three frames side by side, so one frame is a third of its width.
    SetWidth(width / 3);
}

void TsuiCustomButton::FontChanged()
{
    Canvas()->Font()->Assign(Font());
}

void TsuiCustomButton::TransparentChanged()
{
    // The face picture's transparency follows the Transparent property here; TsuiControlButton
    // sets picTransparent_ through its own PicTransparent property instead.
    picTransparent_ = transparent_;
}

// --- Painting -----------------------------------------------------------------------

void TsuiCustomButton::Paint()
{
    // The face is picked with disabled first, then pressed, then mouse over: a pressed button
    // under the mouse shows its pressed frame, a disabled one always its disabled frame.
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

    // Everything is drawn into an off-screen bitmap of the control's size and copied to the screen
    // in one step at the end: background, face, focus mark, caption.
    TBitmap buffer;
    buffer.SetSize(Width(), Height());
    const RECT client = ClientRect();
    if (transparent_) {
        TWinControl* parent = Parent();
        // On a tab sheet, a TsuiDBNavigator or a TsuiToolBar (or anything derived from them,
        // matched by class name) DoTrans is given the parent; elsewhere it is given the button
        // itself.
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

    // PaintFocus runs before PaintText: TsuiButton's PaintFocus may only set boldCaption_, which
    // PaintText reads and then clears.
    if (Focused() && TabStop())
        PaintFocus(buffer.Canvas());

    buffer.Canvas()->Font()->Assign(Font());
    Canvas()->Font()->Assign(Font());
    // A caption of spaces only draws no text at all.
    if (!Trim(caption_).empty())
        PaintText(buffer.Canvas(), caption_);

    Canvas()->CopyRect(client, buffer.Canvas(), client);
}

void TsuiCustomButton::PaintPic(TCanvas* canvas, TBitmap* bitmap)
{
    // An empty face, as when the theme has no picture for the style, leaves only the background
    // painted.
    if (bitmap->Width() == 0 || bitmap->Height() == 0)
        return;
    // Frame 0 of a one-frame list, at the top-left corner, greyed by the list when the button is
    // disabled.
    DrawThroughImageList(canvas, bitmap, bitmap->Width(), bitmap->Height(), picTransparent_, 0, 0, 0, Enabled());
}

void TsuiCustomButton::PaintText(TCanvas* canvas, const AnsiString& text)
{
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    // boldCaption_ is set during the same Paint by a focus that draws no rectangle, and cleared at
    // the end of this method so the next paint without the focus is plain again.
    if (boldCaption_) {
        TFontStyles style = canvas->Font()->Style();
        style << fsBold;
        canvas->Font()->SetStyle(style);
    }

    // Each drawing measures the text in the rectangle and centres it there.
    auto draw = [&](RECT r) {
        // DT_CALCRECT only measures: the rectangle keeps its top-left corner, is held to r's width
        // when lines wrap, and grows to the height of the wrapped text.
        RECT measured = r;
        HDC dc = canvas->Handle();
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        // Example: in r = 0,0,80,27 a caption measured 40 by 13 moves by (80 - 40) / 2 = 20 and
        // (27 - 13) / 2 = 7, to 20,7,60,20, where DT_CENTER centres each line.
        OffsetRect(&measured, ((r.right - r.left) - (measured.right - measured.left)) / 2,
                   ((r.bottom - r.top) - (measured.bottom - measured.top)) / 2);
        DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &measured,
                  DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS);
    };

    RECT r = ClientRect();
    // A disabled caption is drawn twice: a white copy one pixel down and right, then the caption
    // in the second colour over it, which leaves the white showing below and to the right of each
    // stroke.
    if (!Enabled()) {
        canvas->Font()->SetColor(clWhite);
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        draw(shadow);
        canvas->Font()->SetColor(static_cast<TColor>(0x00808080));
    }
    // A pressed button moves its caption one pixel down and right along with its pressed face.
    if (mouseDown_)
        OffsetRect(&r, 1, 1);
    draw(r);
    boldCaption_ = false;
}

void TsuiCustomButton::PaintFocus(TCanvas* canvas)
{
    canvas->Brush()->SetStyle(bsSolid);
    // The rectangle is inset by the margin on every side: margin 2 on an 80 by 27 button gives
    // 2,2,78,25.
    const RECT r{focusedRectMargin_, focusedRectMargin_, ClientWidth() - focusedRectMargin_,
                 ClientHeight() - focusedRectMargin_};
    canvas->DrawFocusRect(r);
}

// --- Mouse, keys and focus -----------------------------------------------------------

void TsuiCustomButton::FreeRepeatTimer()
{
    // Destroying the timer stops its ticks; the next left press makes a new one.
    repeatTimer_.reset();
}

void TsuiCustomButton::RepeatTimerTick(TObject*)
{
    // Each tick fires the handler, for as long as the timer lives.
    if (OnMouseContinuouslyDown.Assigned())
        OnMouseContinuouslyDown(this);
}

void TsuiCustomButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        mouseDown_ = true;
        // One timer at a time: a press while one still runs keeps it as it is; a negative interval
        // is taken as 0.
        if (repeatTimer_ == nullptr) {
            repeatTimer_ = std::make_unique<TTimer>(nullptr);
            repeatTimer_->SetInterval(static_cast<unsigned>(std::max(repeatInterval_, 0)));
            repeatTimer_->SetOnTimer(MakeEvent<&TsuiCustomButton::RepeatTimerTick>(this));
            repeatTimer_->SetEnabled(true);
        }
        // A press takes the focus only when the button can take it, so a disabled, hidden or
        // non-tab-stop button keeps the focus where it was.
        if (TabStop() && CanFocus() && Enabled() && Visible())
            SetFocus();
        Repaint();
    }
    inherited::MouseDown(button, shift, x, y);
}

void TsuiCustomButton::MouseMove(TShiftState shift, int x, int y)
{
    inherited::MouseMove(shift, x, y);
    // Moving out of the control's bounds with a button held drops both the hover and the pressed
    // look; x equal to Width() still counts as inside.
    if (x < 0 || y < 0 || x > Width() || y > Height()) {
        mouseIn_ = false;
        mouseDown_ = false;
        Repaint();
    }
}

void TsuiCustomButton::CMMouseEnter(TMessage& message)
{
    // In the designer the hover look is never shown; the message is only passed on.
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
    // Leaving clears the hover and pressed looks and stops the repeat ticks before OnMouseExit
    // runs, so the handler sees the button back at rest.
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
    // A click that ends a press stops the repeat timer and paints the button raised before any
    // handler runs.
    if (mouseDown_) {
        FreeRepeatTimer();
        mouseDown_ = false;
        Repaint();
    }
    if (Parent() != nullptr) {
        // Each click sets the parent form's modal result to modalResult_, 0 included.
        if (TCustomForm* form = GetParentForm())
            form->SetModalResult(modalResult_);
    }
    inherited::Click();
}

void TsuiCustomButton::WMKeyDown(TMessage& message)
{
    // Reset before the inherited handling, during which the window's dialog-key processing may
    // send CM_DIALOGKEY and set it again for this same key.
    dialogKeyClicked_ = false;
    Inherited<TsuiCustomButton>(message);
    const auto key = static_cast<WORD>(message.WParam);
    // Enter that the window took as its dialog key has clicked the button
    // already; a pressed look now would click it again at the release.
    if ((key == VK_SPACE || (key == VK_RETURN && !dialogKeyClicked_)) && Focused() && Enabled()) {
        mouseDown_ = true;
        Repaint();
    }
}

void TsuiCustomButton::WMKeyUp(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    const auto key = static_cast<WORD>(message.WParam);
    // Only a key release after a press of the key on this button clicks it, since the press set
    // mouseDown_; a release without one does nothing.
    if ((key == VK_SPACE || key == VK_RETURN) && Focused() && mouseDown_ && Enabled()) {
        mouseDown_ = false;
        Repaint();
        Click();
    }
}

void TsuiCustomButton::CMDialogChar(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    // Clicks the button when the character is its caption's accelerator; Result 1 tells the sender
    // the character was used, 0 that it was not.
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
    // Enter belongs to the active button (see CMFocusChanged), Escape to any button with Cancel
    // set; either one with a shift key held goes on to the inherited handling.
    const bool enter = key == VK_RETURN && active_;
    const bool escape = key == VK_ESCAPE && cancel_;
    if ((enter || escape) && KeyDataToShiftState(message.LParam).Empty() && CanFocus()) {
        dialogKeyClicked_ = true;
        // Enter takes the focus as a click does, so the field left behind
        // finishes (its exit handling runs) before the button acts on it.
        if (enter && !Focused())
            SetFocus();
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
    // Focus on a TsuiButton makes that button the only active one; focus anywhere else, a
    // TsuiImageButton included, makes the default button active. Example: OK default and an edit
    // focused makes OK active; focus on a Cancel TsuiButton makes Cancel active and OK not.
    const bool active = dynamic_cast<TsuiButton*>(focused) != nullptr ? focused == this : default_;
    // Every control hears every move of the focus; a button whose state
    // stays looks the same (its own focus repaints it: WM_SETFOCUS and
    // WM_KILLFOCUS).
    if (active == active_)
        return;
    active_ = active;
    Repaint();
}

void TsuiCustomButton::CMFontChanged(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    // The screen canvas takes the new font too, and the button repaints with it.
    FontChanged();
    Repaint();
}

void TsuiCustomButton::CMTextChanged(TMessage& message)
{
    Inherited<TsuiCustomButton>(message);
    // Text changed from outside SetCaption (an action, or SetText called directly) is copied into
    // caption_; when SetCaption itself changed it the two already match.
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
    // An action sets Text; the caption follows it so the button paints the action's caption.
    SetCaption(Text());
}

void TsuiCustomButton::CreateWnd()
{
    inherited::CreateWnd();
    // No focus message has reached the new window yet, so the default button starts out active.
    active_ = default_;
}

// ============================================================================
// TsuiButton
// ============================================================================

TsuiButton::TsuiButton(TComponent* owner) : TsuiCustomButton(owner), glyph_(std::make_unique<TBitmap>())
{
    // A new button is 80 by 27.
    SetHeight(27);
    SetWidth(80);
    // Changes made to the glyph bitmap itself, not through SetGlyph, repaint the button through
    // its OnChange.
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
    // Transparency comes from the style's theme setting, so choosing a style overrides a
    // Transparent set before it.
    SetTransparent(SUIThemeBool(FileTheme(), UIStyle(), SUI_THEME::ButtonTransparentBool));
}

void TsuiButton::PaintPic(TCanvas* canvas, TBitmap* bitmap)
{
    canvas->Font()->Assign(Font());
    // SpitDraw draws the face over the client rectangle; the glyph and its layout follow only when
    // a glyph is set.
    SpitDraw(bitmap, canvas, ClientRect(), PicTransparent());
    if (glyph_->Empty() || glyph_->Width() == 0 || glyph_->Height() == 0)
        return;

    const int tw = canvas->TextWidth(Caption());
    const int th = canvas->TextHeight(Caption());
    int gw = glyph_->Width();
    const int gh = glyph_->Height();
    // A glyph twice as wide as it is high holds two frames, enabled then disabled, and each frame
    // is as wide as the glyph is high.
    const bool twoFrames = gw == 2 * gh;
    if (twoFrames)
        gw = gh;

    const int w = Width();
    const int h = Height();
    const int s = spacing_;
    int gx = 0;
    int gy = 0;
    // The glyph and caption are centred together as one block, spacing_ between them. Example for
    // blGlyphLeft: an 80 by 27 button, a 16 by 13 caption, a 16 by 16 glyph and spacing 4 give the
    // glyph at 22,5 and the caption at 42,7.
    switch (layout_) {
    case blGlyphLeft:
        gx = (w - (tw + gw + s)) / 2;
        gy = (h - gh) / 2;
        // textPos_ is kept for PaintText, which Paint calls after this method; it holds the
        // unpressed position, and PaintText adds the pressed offset itself.
        textPos_ = {gx + gw + s, (h - th) / 2};
        break;
    case blGlyphRight:
        // Mirror of the left layout: with the same numbers the glyph goes to (80 + 16 + 4 - 16) /
        // 2 = 42 and the caption to 42 - 16 - 4 = 22.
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

    // With two frames the disabled look is the glyph's own second frame, drawn without greying; a
    // single frame is greyed by the image list when the button is disabled.
    if (twoFrames)
        DrawThroughImageList(canvas, glyph_.get(), gw, gh, true, gx, gy, Enabled() ? 0 : 1, true);
    else
        DrawThroughImageList(canvas, glyph_.get(), gw, gh, true, gx, gy, 0, Enabled());
}

void TsuiButton::PaintText(TCanvas* canvas, const AnsiString& text)
{
    // Without a glyph there is no textPos_ to go by, and the base class's centred, wrapping
    // caption is drawn instead.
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
        // The caption is drawn on one line from textPos_ to the control's right and bottom edges,
        // with the same white copy one pixel off as the base class draws for a disabled button.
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
    // An action gives its image to the button only while the button has no glyph of its own, and
    // only an index within the action's image list.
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
    // The MacOS and BlueGlass styles show the focus with a bold caption instead of a dotted
    // rectangle; PaintText reads and clears the flag.
    if (UIStyle() == MacOS || UIStyle() == BlueGlass) {
        boldCaption_ = true;
        return;
    }
    TsuiCustomButton::PaintFocus(canvas);
}

// ============================================================================
// TsuiImageButton
// ============================================================================

TsuiImageButton::TsuiImageButton(TComponent* owner)
    : TsuiCustomButton(owner), picNormal_(std::make_unique<TPicture>()), picMouseOn_(std::make_unique<TPicture>()),
      picMouseDown_(std::make_unique<TPicture>()), picDisabled_(std::make_unique<TPicture>())
{}

TsuiImageButton::~TsuiImageButton() = default;

void TsuiImageButton::Publish(TPublisher<TsuiImageButton>& p)
{
    p.Property("PicNormal", &TsuiImageButton::PicNormal, &TsuiImageButton::SetPicNormal);
    p.Property("PicMouseOn", &TsuiImageButton::PicMouseOn, &TsuiImageButton::SetPicMouseOn);
    p.Property("PicMouseDown", &TsuiImageButton::PicMouseDown, &TsuiImageButton::SetPicMouseDown);
    p.Property("PicDisabled", &TsuiImageButton::PicDisabled, &TsuiImageButton::SetPicDisabled);
    p.Property("Stretch", &TsuiImageButton::Stretch, &TsuiImageButton::SetStretch).Default(false);
    p.Property("DrawFocused", &TsuiImageButton::DrawFocused, &TsuiImageButton::SetDrawFocused).Default(false);
    p.Property("UIStyle", &TsuiImageButton::PublishedUIStyle, &TsuiImageButton::SetUIStyle);
}

void TsuiImageButton::SetPicture(TPicture* target, TPicture* value)
{
    target->Assign(value);
    // Every picture change re-runs the autosizing, though the size only ever comes from PicNormal.
    AutoSizeChanged();
    Repaint();
}

void TsuiImageButton::SetPicNormal(TPicture* value)
{
    SetPicture(picNormal_.get(), value);
}

void TsuiImageButton::SetPicMouseOn(TPicture* value)
{
    SetPicture(picMouseOn_.get(), value);
}

void TsuiImageButton::SetPicMouseDown(TPicture* value)
{
    SetPicture(picMouseDown_.get(), value);
}

void TsuiImageButton::SetPicDisabled(TPicture* value)
{
    SetPicture(picDisabled_.get(), value);
}

void TsuiImageButton::SetStretch(bool value)
{
    stretch_ = value;
    Repaint();
}

void TsuiImageButton::SetDrawFocused(bool value)
{
    drawFocused_ = value;
    Repaint();
}

void TsuiImageButton::AutoSizeChanged()
{
    // Nothing is sized while the button has no parent, when AutoSize is off, or when there is no
    // normal picture.
    if (Parent() == nullptr || !AutoSize() || picNormal_->Graphic() == nullptr)
        return;
    SetHeight(picNormal_->Height());
    SetWidth(picNormal_->Width());
}

void TsuiImageButton::LoadState(TPicture* picture, TBitmap* bitmap)
{
    // A state with no picture of its own falls back to the normal one; when that is empty too the
    // bitmap is left as Paint made it, empty, and PaintPic draws nothing.
    if (picture->Graphic() == nullptr || picture->Graphic()->Empty())
        picture = picNormal_.get();
    if (picture->Graphic() != nullptr && !picture->Graphic()->Empty())
        bitmap->Assign(picture);
}

void TsuiImageButton::PaintButtonNormal(TBitmap* bitmap)
{
    LoadState(picNormal_.get(), bitmap);
}

void TsuiImageButton::PaintButtonMouseOn(TBitmap* bitmap)
{
    LoadState(picMouseOn_.get(), bitmap);
}

void TsuiImageButton::PaintButtonMouseDown(TBitmap* bitmap)
{
    LoadState(picMouseDown_.get(), bitmap);
}

void TsuiImageButton::PaintButtonDisabled(TBitmap* bitmap)
{
    LoadState(picDisabled_.get(), bitmap);
}

void TsuiImageButton::PaintPic(TCanvas* canvas, TBitmap* bitmap)
{
    if (bitmap->Width() == 0 || bitmap->Height() == 0)
        return;
    // The top-left pixel becomes the transparent colour; whether it is left out depends on the
    // transparency Paint set from picTransparent_.
    bitmap->SetTransparentColor(bitmap->Canvas()->Pixels(0, 0));
    // Stretched, the picture fills the whole control; otherwise it is drawn at its own size from
    // the top-left corner.
    if (stretch_)
        canvas->StretchDraw(RECT{0, 0, Width(), Height()}, bitmap);
    else
        canvas->Draw(0, 0, bitmap);
}

void TsuiImageButton::PaintFocus(TCanvas* canvas)
{
    // The dotted rectangle is drawn only when DrawFocused is set; with it off the image button
    // shows no focus.
    if (drawFocused_)
        TsuiCustomButton::PaintFocus(canvas);
}

// ============================================================================
// TsuiControlButton
// ============================================================================

TsuiControlButton::TsuiControlButton(TComponent* owner) : TsuiCustomButton(owner)
{
    // A control button is left out of tab order and starts in DeepBlue, not in its form's style.
    SetTabStop(false);
    SetUIStyle(DeepBlue);
}

void TsuiControlButton::Publish(TPublisher<TsuiControlButton>& p)
{
    p.Property("ThemeID", &TsuiControlButton::ThemeID, &TsuiControlButton::SetThemeID).Default(0);
    p.Property("PicIndex", &TsuiControlButton::PicIndex, &TsuiControlButton::SetPicIndex).Default(0);
    p.Property("PicCount", &TsuiControlButton::PicCount, &TsuiControlButton::SetPicCount).Default(0);
    p.Property("PicTransparent", &TsuiControlButton::PicTransparent, &TsuiControlButton::SetPicTransparent)
        .Default(false);
    p.Property("TabStop", &TsuiControlButton::TabStop, &TsuiControlButton::SetTabStop).Default(false);
}

void TsuiControlButton::SetThemeID(int value)
{
    themeID_ = value;
    Repaint();
}

void TsuiControlButton::SetPicIndex(int value)
{
    picIndex_ = value;
    Repaint();
}

void TsuiControlButton::SetPicCount(int value)
{
    picCount_ = value;
    Repaint();
}

void TsuiControlButton::SetPicTransparent(bool value)
{
    picTransparent_ = value;
    Repaint();
}

void TsuiControlButton::PaintButtonNormal(TBitmap* bitmap)
{
    // The frames come from picture themeID_ in picCount_ frames: normal, pressed and disabled show
    // picIndex_, mouse over picIndex_ + 1. Example: PicIndex 1 and PicCount 3 show frame 1, and
    // frame 2 under the mouse.
    PaintButton(themeID_, picCount_, picIndex_, bitmap);
    // The normal frame also resizes the button to its own size, when the theme gave one.
    if (bitmap->Width() != 0 && bitmap->Height() != 0)
        SetBounds(Left(), Top(), bitmap->Width(), bitmap->Height());
}

void TsuiControlButton::PaintButtonMouseOn(TBitmap* bitmap)
{
    PaintButton(themeID_, picCount_, picIndex_ + 1, bitmap);
}

void TsuiControlButton::PaintButtonMouseDown(TBitmap* bitmap)
{
    PaintButton(themeID_, picCount_, picIndex_, bitmap);
}

void TsuiControlButton::PaintButtonDisabled(TBitmap* bitmap)
{
    PaintButton(themeID_, picCount_, picIndex_, bitmap);
}

void TsuiControlButton::PaintPic(TCanvas* canvas, TBitmap* bitmap)
{
    if (bitmap->Width() == 0 || bitmap->Height() == 0)
        return;
    bitmap->SetTransparentColor(bitmap->Canvas()->Pixels(0, 0));
    canvas->Draw(0, 0, bitmap);
    // Every drawn face sets the button's size to the picture's, in whichever state it was drawn.
    SetBounds(Left(), Top(), bitmap->Width(), bitmap->Height());
}

// ============================================================================
// TsuiArrowButton
// ============================================================================

const TTypeInfo& EnumTypeInfo(TsuiArrowButtonType)
{
    // The names are listed in the order of the enum's values: suiUp, then suiDown.
    static const TTypeInfo info = MakeEnumTypeInfo("TsuiArrowButtonType", {"suiUp", "suiDown"});
    return info;
}

TsuiArrowButton::TsuiArrowButton(TComponent* owner) : TsuiCustomButton(owner)
{
    // The base constructor applied the style before this class's
    // UIStyleChanged existed.
    SetUIStyle(UIStyle());
}

void TsuiArrowButton::Publish(TPublisher<TsuiArrowButton>& p)
{
    p.Property("Arrow", &TsuiArrowButton::Arrow, &TsuiArrowButton::SetArrow).Default(suiUp);
}

void TsuiArrowButton::SetArrow(TsuiArrowButtonType value)
{
    arrow_ = value;
    Repaint();
}

void TsuiArrowButton::UIStyleChanged()
{
    SetTransparent(SUIThemeBool(FileTheme(), UIStyle(), SUI_THEME::ButtonTransparentBool));
}

void TsuiArrowButton::PaintPic(TCanvas* canvas, TBitmap* bitmap)
{
    SpitDraw(bitmap, canvas, ClientRect(), PicTransparent());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    canvas->Pen()->SetColor(clBlack);
    // The arrow is a triangle 7 pixels wide and 4 high, centred. Example: a 16 by 9 button gives x
    // = 5 and y = 3, so the up arrow's corners are 5,6, 8,3 and 11,6.
    const int x = (Width() - 6) / 2;
    const int y = (Height() - 3) / 2;
    if (arrow_ == suiUp) {
        const POINT up[3] = {{x, y + 3}, {x + 3, y}, {x + 6, y + 3}};
        canvas->Polygon(up);
    } else {
        const POINT down[3] = {{x, y}, {x + 3, y + 3}, {x + 6, y}};
        canvas->Polygon(down);
    }
}

// ============================================================================
// TsuiToolBarSpeedButton
// ============================================================================

TsuiToolBarSpeedButton::TsuiToolBarSpeedButton(TComponent* owner)
    : TCustomPanel(owner), glyph_(std::make_unique<TBitmap>())
{
    // A new speed button is 18 by 18.
    SetWidth(18);
    SetHeight(18);
}

TsuiToolBarSpeedButton::~TsuiToolBarSpeedButton() = default;

void TsuiToolBarSpeedButton::Publish(TPublisher<TsuiToolBarSpeedButton>& p)
{
    p.Property("Glyph", &TsuiToolBarSpeedButton::Glyph, &TsuiToolBarSpeedButton::SetGlyph);
}

const TMessageMap& TsuiToolBarSpeedButton::MessageMap()
{
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiToolBarSpeedButton::CMMouseEnter>(CM_MOUSEENTER),
                                     OnMessage<&TsuiToolBarSpeedButton::CMMouseLeave>(CM_MOUSELEAVE),
                                     OnMessage<&TsuiToolBarSpeedButton::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

void TsuiToolBarSpeedButton::SetGlyph(TBitmap* value)
{
    glyph_->Assign(value);
    Repaint();
}

void TsuiToolBarSpeedButton::CMMouseEnter(TMessage& message)
{
    Inherited<TsuiToolBarSpeedButton>(message);
    mouseIn_ = true;
    Repaint();
}

void TsuiToolBarSpeedButton::CMMouseLeave(TMessage& message)
{
    Inherited<TsuiToolBarSpeedButton>(message);
    mouseIn_ = false;
    Repaint();
}

void TsuiToolBarSpeedButton::WMEraseBkgnd(TMessage& message)
{
    message.Result = 1;
}

void TsuiToolBarSpeedButton::Paint()
{
    // The glyph is drawn transparent, one pixel in from the corner; the black frame under the
    // mouse appears only when there is a glyph.
    glyph_->SetTransparent(true);
    TBitmap buffer;
    buffer.SetSize(Width(), Height());
    TCanvas* canvas = buffer.Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    if (!glyph_->Empty()) {
        if (mouseIn_) {
            canvas->Brush()->SetColor(clBlack);
            canvas->FrameRect(ClientRect());
        }
        canvas->Draw(1, 1, glyph_.get());
    }
    // The buffer goes to the screen in one draw, so nothing flickers between fill and glyph.
    Canvas()->Draw(0, 0, &buffer);
}

// ============================================================================
// TsuiCheckBox
// ============================================================================

TsuiCheckBox::TsuiCheckBox(TComponent* owner) : TCustomControl(owner)
{
    SetHeight(17);
    SetWidth(93);
    TControlStyle style = ControlStyle();
    // Double clicks are taken out, as on the push button; the radio button puts them back.
    style >> csDoubleClicks;
    SetControlStyle(style);
    SetTabStop(true);
    SetUIStyle(GetSUIFormStyle(owner));
}

TsuiCheckBox::~TsuiCheckBox() = default;

void TsuiCheckBox::Publish(TPublisher<TsuiCheckBox>& p)
{
    p.Property("Checked", &TsuiCheckBox::Checked, &TsuiCheckBox::SetChecked).Default(false);
    p.Property("State", &TsuiCheckBox::State, &TsuiCheckBox::SetState).Default(cbUnchecked);
    p.Property("AutoSize", &TsuiCheckBox::AutoSize, &TsuiCheckBox::SetAutoSize).Default(true);
    p.Property("Transparent", &TsuiCheckBox::Transparent, &TsuiCheckBox::SetTransparent).Default(false);
    p.Property("UIStyle", &TsuiCheckBox::UIStyle, &TsuiCheckBox::SetUIStyle);
    p.Property("FileTheme", &TsuiCheckBox::FileTheme, &TsuiCheckBox::SetFileTheme);
    p.Property("TabStop", &TsuiCheckBox::TabStop, &TsuiCheckBox::SetTabStop).Default(true);
    p.Property("OnClick", &TsuiCheckBox::GetOnClick, &TsuiCheckBox::SetOnClick);
}

const TMessageMap& TsuiCheckBox::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TsuiCheckBox::WMKeyUp>(WM_KEYUP),
                                     OnMessage<&TsuiCheckBox::CMDialogChar>(CM_DIALOGCHAR),
                                     OnMessage<&TsuiCheckBox::CMRepaintAfter>(CM_FOCUSCHANGED),
                                     OnMessage<&TsuiCheckBox::CMRepaintAfter>(WM_SETFOCUS),
                                     OnMessage<&TsuiCheckBox::CMRepaintAfter>(WM_KILLFOCUS),
                                     OnMessage<&TsuiCheckBox::CMRepaintAfter>(CM_FONTCHANGED),
                                     OnMessage<&TsuiCheckBox::CMRepaintAfter>(CM_TEXTCHANGED),
                                     OnMessage<&TsuiCheckBox::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

void TsuiCheckBox::SetChecked(bool value)
{
    // Setting the value it already has does nothing, so OnClick fires only on a real change, after
    // the repaint.
    if (value == checked_)
        return;
    checked_ = value;
    Repaint();
    CheckStateChanged();
}

void TsuiCheckBox::SetAutoSize(bool value)
{
    autoSize_ = value;
    Repaint();
}

void TsuiCheckBox::SetTransparent(bool value)
{
    transparent_ = value;
    Repaint();
}

void TsuiCheckBox::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    Repaint();
}

void TsuiCheckBox::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiCheckBox::SetEnabled(bool value)
{
    inherited::SetEnabled(value);
    Repaint();
}

void TsuiCheckBox::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

bool TsuiCheckBox::NeedDrawFocus()
{
    return TabStop() && Focused();
}

void TsuiCheckBox::CheckStateChanged()
{
    // OnClick stays quiet while the component is loading, so a Checked read from a stream does not
    // fire it.
    if (!Loading() && OnClick.Assigned())
        OnClick(this);
}

void TsuiCheckBox::DoClick()
{
    Toggle();
    SetChecked(!checked_);
}

void TsuiCheckBox::Click()
{
    DoClick();
    inherited::Click();
}

void TsuiCheckBox::Paint()
{
    TBitmap buffer;
    TBitmap box;
    // The check box picture holds four frames: 1 checked, 2 unchecked, 3 checked disabled, 4
    // unchecked disabled.
    int frame = 0;
    if (checked_)
        frame = Enabled() ? 1 : 3;
    else
        frame = Enabled() ? 2 : 4;
    buffer.Canvas()->Font()->Assign(Font());
    SUIThemeBitmap(fileTheme_, uiStyle_, GetPicThemeIndex(), &box, 4, frame);
    box.SetTransparent(GetPicTransparent());

    const AnsiString caption = Caption();
    // The height of "W" in the control's font serves as the height of the caption's one line.
    const int lineHeight = buffer.Canvas()->TextHeight("W");
    // With AutoSize the control resizes inside Paint itself. Example: a 13 high line, a 13 by 13
    // box and a caption 50 wide give a height of max(15, 13) + 4 = 19 and a width of 13 + 8 + 50 =
    // 71.
    if (autoSize_) {
        SetHeight(std::max(lineHeight + 2, box.Height()) + 4);
        SetWidth(box.Width() + 8 + buffer.Canvas()->TextWidth(caption));
    }
    const int width = Width();
    const int height = Height();
    buffer.SetSize(width, height);
    TCanvas* canvas = buffer.Canvas();
    canvas->Font()->Assign(Font());

    if (transparent_) {
        TWinControl* parent = Parent();
        DoTrans(canvas,
                parent != nullptr && SUIInheritsFromName(parent, "TTabSheet") ? static_cast<TControl*>(parent) : this);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(RECT{0, 0, width, height});
    }
    canvas->Brush()->SetStyle(bsClear);

    // Caption and box are each centred vertically on their own height.
    const int ty = (ClientHeight() - lineHeight) / 2;
    const int by = (ClientHeight() - box.Height()) / 2;
    const int tx = box.Width() + 4;
    // Right to left needs both the control's BiDiMode and the MiddleEast format setting; then the
    // box sits 1 pixel from the right edge and the caption ends tx pixels from it, right aligned.
    const bool rightToLeft = BiDiMode() == bdRightToLeft && FormatSettings().MiddleEast;
    if (!rightToLeft) {
        if (!box.Empty())
            canvas->Draw(1, by, &box);
        RECT r{tx, ty, width, height};
        DrawTextA(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r, DT_SINGLELINE);
    } else {
        if (!box.Empty())
            canvas->Draw(width - box.Width() - 1, by, &box);
        RECT r{0, ty, width - tx, height};
        DrawTextA(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r, DT_SINGLELINE | DT_RIGHT);
    }

    if (NeedDrawFocus()) {
        canvas->Brush()->SetStyle(bsSolid);
        // The focus rectangle surrounds the caption only, starting one pixel before it and two
        // pixels taller than its line.
        if (!rightToLeft)
            canvas->DrawFocusRect(RECT{tx - 1, ty, width, ty + lineHeight + 2});
        else
            canvas->DrawFocusRect(RECT{0, ty, width - tx + 2, ty + lineHeight + 2});
    }
    Canvas()->Draw(0, 0, &buffer);
}

void TsuiCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::MouseDown(button, shift, x, y);
    // Only a left press on a control able to take the focus moves it here; a failure to move it is
    // swallowed, so the press goes on without the focus.
    if (button != mbLeft || !CanFocus() || !Enabled() || !Visible())
        return;
    try {
        SetFocus();
    } catch (const Exception&) {
        // A form that cannot take the focus now leaves it where it is.
    }
}

void TsuiCheckBox::WMKeyUp(TMessage& message)
{
    Inherited<TsuiCheckBox>(message);
    const auto key = static_cast<WORD>(message.WParam);
    // Space or Enter released while the control has the focus clicks it, when WantKeyUp agrees.
    if (WantKeyUp() && (key == VK_SPACE || key == VK_RETURN) && Focused() && Enabled()) {
        Repaint();
        Click();
    }
}

void TsuiCheckBox::CMDialogChar(TMessage& message)
{
    Inherited<TsuiCheckBox>(message);
    if (IsAccel(static_cast<char>(message.WParam), Caption()) && Enabled()) {
        // The accelerator moves the focus here first when it can; if that fails the click happens
        // all the same.
        if (CanFocus()) {
            try {
                SetFocus();
            } catch (const Exception&) {
                // Clicked all the same.
            }
        }
        Click();
        message.Result = 1;
    } else {
        message.Result = 0;
    }
}

void TsuiCheckBox::CMRepaintAfter(TMessage& message)
{
    Inherited<TsuiCheckBox>(message);
    Repaint();
}

void TsuiCheckBox::WMEraseBkgnd(TMessage& message)
{
    message.Result = 1;
}

// ============================================================================
// TsuiRadioButton
// ============================================================================

TsuiRadioButton::TsuiRadioButton(TComponent* owner) : TsuiCheckBox(owner)
{
    TControlStyle style = ControlStyle();
    // Radio buttons take double clicks again, which the check box constructor took out.
    style << csDoubleClicks;
    SetControlStyle(style);
}

void TsuiRadioButton::Publish(TPublisher<TsuiRadioButton>& p)
{
    p.Property("GroupIndex", &TsuiRadioButton::GroupIndex, &TsuiRadioButton::SetGroupIndex).Default(0);
}

const TMessageMap& TsuiRadioButton::MessageMap()
{
    static const TMessageMap map(&TsuiCheckBox::MessageMap(), {
                                                                  OnMessage<&TsuiRadioButton::WMSetFocus>(WM_SETFOCUS),
                                                              });
    return map;
}

void TsuiRadioButton::CheckStateChanged()
{
    // Only the turn to checked acts: the others in the group are unchecked first, then OnClick
    // fires; the unchecked buttons return here at once and fire nothing, so OnClick fires on the
    // newly checked button alone.
    if (!Checked())
        return;
    UnCheckGroup();
    if (!Loading() && OnClick.Assigned())
        OnClick(this);
}

void TsuiRadioButton::DoClick()
{
    // Clicking a radio button that is already checked does nothing; it can only be unchecked by
    // another button in its group.
    if (!Checked())
        SetChecked(true);
}

void TsuiRadioButton::UnCheckGroup()
{
    TWinControl* parent = Parent();
    if (parent == nullptr)
        return;
    // The group is the parent's radio buttons with the same GroupIndex; buttons on other parents
    // are never touched, whatever their index.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TsuiRadioButton*>(parent->Controls(i));
        if (other != nullptr && other != this && other->GroupIndex() == groupIndex_)
            other->SetChecked(false);
    }
}

void TsuiRadioButton::WMSetFocus(TMessage& message)
{
    Inherited<TsuiRadioButton>(message);
    // WM_SETFOCUS carries the window that lost the focus; no such window, or this button's own,
    // changes nothing.
    const auto previous = reinterpret_cast<HWND>(message.WParam);
    if (previous == nullptr || (HandleAllocated() && previous == Handle()))
        return;
    char name[64] = {};
    // Focus coming from a window of class TsuiRadioGroupButton clicks, and so checks, this button;
    // a longer class name is cut to fit the buffer and cannot match.
    if (GetClassNameA(previous, name, sizeof(name)) > 0 && std::string_view(name) == "TsuiRadioGroupButton")
        Click();
}
