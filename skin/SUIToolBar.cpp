// The skinned tool bar: theme colours and the custom drawing of its buttons.
#include "skin/SUIToolBar.h"

#include "platform/classes/TypInfo.h"
#include "platform/gdi/DeviceText.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

namespace {

// The caption with every "&" removed, as it is measured.
AnsiString WithoutAmpersands(AnsiString text)
{
    // Searching again from the start after each erase works because every earlier "&" is already
    // gone. "&&x" becomes "&x" and then "x", and an empty caption comes back empty.
    for (std::size_t at = text.find('&'); at != AnsiString::npos; at = text.find('&'))
        text.erase(at, 1);
    return text;
}

// Top-left in the rectangle, clipped to it, "&" underlining the next letter.
void DrawCaption(TCanvas* canvas, const AnsiString& caption, RECT rect)
{
    // A clear brush leaves the face colour that DrawFace has already painted behind the letters.
    canvas->Brush()->SetStyle(bsClear);
    DrawTextA(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &rect, 0);
}

}  // namespace

// The handler, told apart from the framework's own DrawButton.
constexpr auto kDrawButton =
    static_cast<void (TsuiToolBar::*)(TToolBar*, TToolButton*, TCustomDrawState, bool&)>(&TsuiToolBar::DrawButton);

TsuiToolBar::TsuiToolBar(TComponent* owner) : TToolBar(owner)
{
    // At design time only the bar handler is hooked, so the designer shows the framework's own
    // buttons.
    if (!ComponentState().Contains(csDesigning))
        OnCustomDrawButton = MakeEvent<kDrawButton>(this);
    OnCustomDraw = MakeEvent<&TsuiToolBar::DrawBar>(this);
    SetFlat(true);
    SetTransparent(false);
    // This runs last, after flat and opaque are set. It replaces the three field-default colours
    // with theme colours and turns transparency back on for MacOS and Protein.
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiToolBar::Publish(TPublisher<TsuiToolBar>& p)
{
    p.Property("FileTheme", &TsuiToolBar::FileTheme, &TsuiToolBar::SetFileTheme);
    p.Property("UIStyle", &TsuiToolBar::UIStyle, &TsuiToolBar::SetUIStyle);
    p.Color("ButtonColor", &TsuiToolBar::ButtonColor, &TsuiToolBar::SetButtonColor);
    p.Color("ButtonBorderColor", &TsuiToolBar::ButtonBorderColor, &TsuiToolBar::SetButtonBorderColor);
    p.Color("ButtonDownColor", &TsuiToolBar::ButtonDownColor, &TsuiToolBar::SetButtonDownColor);
}

void TsuiToolBar::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // All three colours are reloaded on every call, so a colour given earlier through a
    // button-colour setter is lost on the next style or theme change.
    buttonBorderColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ToolBarButtonBorderColor);
    buttonColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ToolBarButtonBackgroundColor);
    buttonDownColor_ = SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::ToolBarButtonDownBackgroundColor);
    SetTransparent(uiStyle_ == MacOS || uiStyle_ == Protein);
    SetEdgeInner(esNone);
    SetEdgeOuter(esNone);
    Repaint();
}

void TsuiToolBar::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    // Re-applying the current style reloads the three colours through the newly assigned theme.
    SetUIStyle(uiStyle_);
}

void TsuiToolBar::SetButtonColor(TColor value)
{
    buttonColor_ = value;
    Repaint();
}

void TsuiToolBar::SetButtonBorderColor(TColor value)
{
    buttonBorderColor_ = value;
    Repaint();
}

void TsuiToolBar::SetButtonDownColor(TColor value)
{
    buttonDownColor_ = value;
    Repaint();
}

void TsuiToolBar::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The null check stops the removal of a null component from matching an unset fileTheme_ and
    // resetting the style.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiToolBar::DrawBar(TToolBar* bar, const RECT&, bool&)
{
    // defaultDraw is left untouched, so the framework still draws the bar itself over the parent's
    // picture.
    if (Transparent())
        DoTrans(Canvas(), bar);
}

void TsuiToolBar::DrawButton(TToolBar*, TToolButton* button, TCustomDrawState state, bool& defaultDraw)
{
    TCanvas* canvas = Canvas();
    const RECT r = button->BoundsRect();
    const bool dropDown = button->Style() == tbsDropDown;
    // Hot images, when present, are used for every skinned face, including checked ones that are
    // not hot.
    TCustomImageList* images = HotImages() != nullptr ? HotImages() : Images();
    // Hot takes precedence. A hot button uses the down colour only while also selected, and a hot
    // checked button uses the normal colour.
    if (state.Contains(cdsHot)) {
        DrawFace(canvas, r, images, button->ImageIndex(), button->Caption(), dropDown, state.Contains(cdsSelected));
        if (dropDown) {
            // Half the button's height: the rectangle's top is not added.
            const int y = (r.bottom - r.top) / 2;
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(clBlack);
            canvas->Pen()->SetColor(clBlack);
            canvas->Polygon({POINT{r.right - 9, y}, POINT{r.right - 5, y}, POINT{r.right - 7, y + 2}});
            canvas->Polygon({POINT{r.right - 8, y}, POINT{r.right - 6, y}, POINT{r.right - 7, y + 1}});
            canvas->MoveTo(r.right - 14, r.top);
            canvas->LineTo(r.right - 14, r.bottom);
        }
        // Only hot, selected or checked buttons suppress the default drawing; any other state
        // keeps the framework's look.
        defaultDraw = false;
    } else if (state.Contains(cdsSelected) || state.Contains(cdsChecked)) {
        // Not hot but pressed or checked draws with the normal colour, because down is false here.
        DrawFace(canvas, r, images, button->ImageIndex(), button->Caption(), dropDown, false);
        defaultDraw = false;
    }
}

void TsuiToolBar::DrawFace(TCanvas* canvas, const RECT& r, TCustomImageList* images, int imageIndex,
                           const AnsiString& caption, bool dropDown, bool down)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(down ? buttonDownColor_ : buttonColor_);
    canvas->Pen()->SetColor(buttonBorderColor_);
    // The pen draws the border and the brush fills the face in a single call.
    canvas->Rectangle(r);
    // The 14-pixel arrow strip is left out, so centred content stays left of the separator.
    // Example: a 60-wide drop-down button gives 46, and a 20-wide caption starts at left + 13.
    const int available = r.right - r.left - (dropDown ? 14 : 0);
    // This is only evaluated in the centred layouts; "&" is removed because it shows as an
    // underline, not as a letter.
    const auto captionWidth = [&] { return canvas->TextWidth(WithoutAmpersands(caption)); };
    if (images == nullptr) {
        // With captions hidden and no images, only the coloured rectangle is drawn.
        if (!ShowCaptions())
            return;
        if (List())
            DrawCaption(canvas, caption, RECT{r.left + 8, r.top + 3, r.right, r.bottom});
        else
            DrawCaption(canvas, caption,
                        RECT{r.left + (available - captionWidth()) / 2, r.top + (down ? 5 : 4), r.right, r.bottom});
        return;
    }
    // In List mode the image sits at the left with the caption beside it; otherwise the image is
    // centred on top with the caption centred below.
    if (List())
        images->Draw(canvas, r.left + 5, r.top + 3, imageIndex, true);
    else
        images->Draw(canvas, r.left + (available - images->Width()) / 2, r.top + 3, imageIndex, true);
    if (!ShowCaptions())
        return;
    // The caption is centred against 16-pixel images. With 24-pixel images it sits (24-16)/2 = 4
    // lower, at top + 8; with 16-pixel images it sits at top + 4.
    if (List())
        DrawCaption(canvas, caption,
                    RECT{r.left + images->Width() + 7, r.top + 4 + (images->Height() - 16) / 2, r.right, r.bottom});
    else
        DrawCaption(canvas, caption,
                    RECT{r.left + (available - captionWidth()) / 2, r.top + images->Height() + 4, r.right, r.bottom});
}
