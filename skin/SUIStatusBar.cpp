// The skinned status bar: theme colour, grip and sizing hit.
#include "skin/SUIStatusBar.h"

#include "platform/classes/TypInfo.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "skin/SUIMgr.h"

TsuiStatusBar::TsuiStatusBar(TComponent* owner) : TStatusBar(owner)
{
    // The style starts as the owning form's; SetUIStyle also sets the colour from it.
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiStatusBar::Publish(TPublisher<TsuiStatusBar>& p)
{
    p.Property("FileTheme", &TsuiStatusBar::FileTheme, &TsuiStatusBar::SetFileTheme);
    p.Property("UIStyle", &TsuiStatusBar::UIStyle, &TsuiStatusBar::SetUIStyle);
    p.Color("PanelColor", &TsuiStatusBar::PanelColor, &TsuiStatusBar::SetPanelColor);
}

const TMessageMap& TsuiStatusBar::MessageMap()
{
    static const TMessageMap map(&TStatusBar::MessageMap(), {
                                                                OnMessage<&TsuiStatusBar::WMNCHitTest>(WM_NCHITTEST),
                                                            });
    return map;
}

void TsuiStatusBar::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // The colour is read through fileTheme_, so SetFileTheme stores the theme before calling back
    // here.
    SetColor(SUIThemeColor(fileTheme_, uiStyle_, SUI_THEME::FormBackgroundColor));
    Repaint();
}

void TsuiStatusBar::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    // Applying the current style again picks up the new theme's colour.
    SetUIStyle(uiStyle_);
}

void TsuiStatusBar::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    // The null check keeps a removal from resetting the style when no theme was set.
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiStatusBar::Paint()
{
    inherited::Paint();
    TCustomForm* form = GetParentForm();
    // Only a sizeable form gets the grip area repainted; otherwise the inherited painting stands.
    if (form == nullptr || form->BorderStyle() != bsSizeable)
        return;
    TCanvas* canvas = Canvas();
    const int w = Width();
    const int h = Height();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    // A 15-by-15 square in the bottom-right corner, cleared in the bar's colour over the inherited
    // grip.
    canvas->FillRect(RECT{w - 16, h - 16, w - 1, h - 1});
    if (SizeGrip() && form->WindowState() != wsMaximized) {
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetColor(clInactiveCaption);
        // Four diagonals, each running from the bottom edge to the right edge, at 15, 11, 7 and 3
        // pixels from the corner.
        for (const int d : {15, 11, 7, 3}) {
            canvas->MoveTo(w - d, h - 1);
            canvas->LineTo(w - 1, h - d);
        }
    }
    // The column above that corner, down from row 3, is cleared as well when at least 4 rows
    // remain; e.g. a height of 22 fills rows 3 to 5.
    if (h - 16 > 3)
        canvas->FillRect(RECT{w - 16, 3, w - 1, h - 16});
}

void TsuiStatusBar::WMNCHitTest(TMessage& message)
{
    // A maximised form cannot be sized: the whole bar is client area, so
    // the grip gives no sizing hit and clicks still reach the bar.
    TCustomForm* form = GetParentForm();
    if (form != nullptr && form->WindowState() == wsMaximized) {
        message.Result = HTCLIENT;
        return;
    }
    Inherited<TsuiStatusBar>(message);
}
