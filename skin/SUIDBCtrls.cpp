// The skinned data-aware controls.
//
// Contents: TsuiDBGrid
#include "skin/SUIDBCtrls.h"

#include "platform/classes/TypInfo.h"
#include "platform/vcl/Canvas.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

// ============================================================================
// TsuiDBGrid
// ============================================================================

TsuiDBGrid::TsuiDBGrid(TComponent* owner) : TDBGrid(owner)
{
    TControlStyle style = ControlStyle();
    style << csOpaque;
    SetControlStyle(style);
    SetBorderStyle(bsNone);
    SetBorderWidth(1);
    SetUIStyle(GetSUIFormStyle(owner));
    SetFocusedColor(clGreen);
    SetSelectedColor(clYellow);
}

void TsuiDBGrid::Publish(TPublisher<TsuiDBGrid>& p)
{
    // None has a default, so every one is written to the form file.
    p.Property("FileTheme", &TsuiDBGrid::FileTheme, &TsuiDBGrid::SetFileTheme);
    p.Property("UIStyle", &TsuiDBGrid::UIStyle, &TsuiDBGrid::SetUIStyle);
    p.Color("BorderColor", &TsuiDBGrid::BorderColor, &TsuiDBGrid::SetBorderColor);
    p.Color("FocusedColor", &TsuiDBGrid::FocusedColor, &TsuiDBGrid::SetFocusedColor);
    p.Color("SelectedColor", &TsuiDBGrid::SelectedColor, &TsuiDBGrid::SetSelectedColor);
    p.Color("FontColor", &TsuiDBGrid::FontColor, &TsuiDBGrid::SetFontColor);
    p.Color("TitleFontColor", &TsuiDBGrid::TitleFontColor, &TsuiDBGrid::SetTitleFontColor);
    p.Color("FixedBGColor", &TsuiDBGrid::FixedBGColor, &TsuiDBGrid::SetFixedBGColor);
    p.Color("BGColor", &TsuiDBGrid::BGColor, &TsuiDBGrid::SetBGColor);
}

const TMessageMap& TsuiDBGrid::MessageMap()
{
    static const TMessageMap map(&TDBGrid::MessageMap(), {
                                                             OnMessage<&TsuiDBGrid::WMEraseBkgnd>(WM_ERASEBKGND),
                                                         });
    return map;
}

void TsuiDBGrid::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    borderColor_ = SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBorderColor);
    SetFixedColor(SUIThemeColor(fileTheme_, value, SUI_THEME::MenuSelectedBackgroundColor));
    SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::ControlBackgroundColor));
    TitleFont()->SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::MenuSelectedFontColor));
    Font()->SetColor(SUIThemeColor(fileTheme_, value, SUI_THEME::MenuFontColor));
    if (Font()->Color() == static_cast<TColor>(0x00FFFFFF))
        Font()->SetColor(clBlack);
}

void TsuiDBGrid::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    SetUIStyle(uiStyle_);
}

void TsuiDBGrid::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiDBGrid::SetFocusedColor(TColor value)
{
    focusedColor_ = value;
    Repaint();
}

void TsuiDBGrid::SetSelectedColor(TColor value)
{
    selectedColor_ = value;
    Repaint();
}

TColor TsuiDBGrid::FontColor() const
{
    return Font()->Color();
}

void TsuiDBGrid::SetFontColor(TColor value)
{
    Font()->SetColor(value);
}

TColor TsuiDBGrid::TitleFontColor() const
{
    return TitleFont()->Color();
}

void TsuiDBGrid::SetTitleFontColor(TColor value)
{
    TitleFont()->SetColor(value);
}

void TsuiDBGrid::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
}

void TsuiDBGrid::Paint()
{
    inherited::Paint();
    if (HandleAllocated())
        DrawControlBorder(this, borderColor_, Color(), true);
}

// Data cells get the skin's background first; fixed cells keep the
// platform's. The cells of the -1 column or row are not drawn at all.
void TsuiDBGrid::DrawCell(int col, int row, const RECT& rect, TGridDrawState state)
{
    if (col == -1 || row == -1)
        return;
    if (!state.Contains(gdFixed)) {
        if (state.Contains(gdSelected))
            Canvas()->Brush()->SetColor(selectedColor_);
        if (state.Contains(gdFocused))
            Canvas()->Brush()->SetColor(focusedColor_);
        if (state.Empty())
            Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(rect);
    }
    inherited::DrawCell(col, row, rect, state);
}

// The whole grid is painted in place of the background.
void TsuiDBGrid::WMEraseBkgnd(TMessage& message)
{
    Paint();
    message.Result = 1;
}
