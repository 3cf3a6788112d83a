// Skinned combo boxes.
//
// Contents: TsuiComboLook | shared steps | TsuiCustomComboBox |
// TsuiDriveComboBox | TsuiFilterComboBox
#include "skin/SUIComboBox.h"

#include "platform/classes/TypInfo.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

// ============================================================================
// TsuiComboLook
// ============================================================================

void TsuiComboLook::ApplyStyle(TsuiUIStyle style)
{
    // The arrow is reset to black, so custom BorderColor, ButtonColor and ArrowColor values last
    // only until the next style or theme change.
    UIStyle = style;
    ArrowColor = clBlack;
    BorderColor = SUIThemeColor(FileTheme, style, SUI_THEME::ControlBorderColor);
    ButtonColor = SUIThemeColor(FileTheme, style, SUI_THEME::FormBackgroundColor);
}

void TsuiComboLook::DrawButton(TCustomComboBox* combo, bool skipSimple) const
{
    // Without a handle, or when the combo box information cannot be read, nothing is drawn.
    if (!combo->HandleAllocated())
        return;
    COMBOBOXINFO info{};
    info.cbSize = COMBOBOXINFO_SIZE32;
    if (!SUIGetComboBoxInfo(combo->Handle(), &info))
        return;
    // This check comes after the information query, so csSimple is skipped only when skipSimple is
    // set.
    if (skipSimple && combo->Style() == csSimple)
        return;

    // The canvas borrows the window's client device context. It is detached with
    // SetHandle(nullptr) before ReleaseDC, so it never holds a released context.
    HDC dc = GetDC(combo->Handle());
    TCanvas canvas;
    canvas.SetHandle(dc);

    // An outer one-pixel frame is drawn in BorderColor and, one pixel inside it, a second frame in
    // the control's own colour.
    RECT rect = combo->ClientRect();
    canvas.Brush()->SetColor(BorderColor);
    canvas.FrameRect(rect);
    canvas.Brush()->SetColor(combo->Color());
    InflateRect(&rect, -1, -1);
    canvas.FrameRect(rect);

    // The open list carries a frame of its own, on its own surface.
    if (combo->DroppedDown() && info.hwndList != nullptr) {
        // The window rectangle gives only the size; the frame is drawn from (0,0) in the list's
        // window context. For example, a list at (100,50)-(220,150) gets the frame {0,0,120,100}.
        RECT list{};
        GetWindowRect(info.hwndList, &list);
        HDC listDC = GetWindowDC(info.hwndList);
        TCanvas listCanvas;
        listCanvas.SetHandle(listDC);
        listCanvas.Brush()->SetColor(BorderColor);
        listCanvas.FrameRect({0, 0, list.right - list.left, list.bottom - list.top});
        listCanvas.SetHandle(nullptr);
        ReleaseDC(info.hwndList, listDC);
    }

    // Right-to-left layout needs both a right-to-left BiDiMode and the Middle East setting.
    const bool rightToLeft = combo->BiDiMode() == bdRightToLeft && FormatSettings().MiddleEast;
    DrawButtonFace(&canvas, info.rcButton, rightToLeft, combo->Enabled());

    canvas.SetHandle(nullptr);
    ReleaseDC(combo->Handle(), dc);
}

void TsuiComboLook::DrawButtonFace(TCanvas* canvas, const RECT& button, bool rightToLeft, bool enabled,
                                   int arrowRaise) const
{
    if (UIStyle == MacOS || UIStyle == WinXP) {
        TBitmap picture;
        // The picture is loaded from resources on every call and stretched to the button
        // rectangle.
        picture.LoadFromResourceName(HInstance, UIStyle == MacOS ? "MACOS_COMBOBOX_BUTTON" : "WINXP_COMBOBOX_BUTTON");
        canvas->StretchDraw(button, &picture);
    } else {
        canvas->Brush()->SetColor(ButtonColor);
        canvas->FillRect(button);
        canvas->Pen()->SetColor(BorderColor);
        // The divider sits on the button's left edge, or its right edge when right-to-left, on the
        // side facing the text.
        const int x = rightToLeft ? button.right : button.left;
        canvas->MoveTo(x, button.top - 1);
        canvas->LineTo(x, button.bottom + 1);
    }

    // The arrow is 6 wide, so subtracting 3 centres it. y is taken from the button's height alone.
    // Example: button {100,2,117,19} gives x = 8+100-3 = 105 and y = 8.
    const int x = (button.right - button.left) / 2 + button.left - 3;
    const int y = (button.bottom - button.top) / 2 - arrowRaise;
    if (UIStyle != WinXP)
        DrawArrow(canvas, x, y, enabled);
}

void TsuiComboLook::DrawArrow(TCanvas* canvas, int x, int y, bool enabled) const
{
    TColor color = ArrowColor;
    // When disabled, a white copy one pixel down and right is drawn first, then the grey arrow
    // over it.
    if (!enabled) {
        canvas->Brush()->SetColor(clWhite);
        canvas->Pen()->SetColor(clWhite);
        canvas->Polygon({POINT{x + 1, y + 1}, POINT{x + 7, y + 1}, POINT{x + 4, y + 4}});
        color = 0x00808080;
    }
    canvas->Brush()->SetColor(color);
    canvas->Pen()->SetColor(color);
    // The triangle points down: its top edge runs from x to x+6 and its tip is at (x+3, y+3).
    canvas->Polygon({POINT{x, y}, POINT{x + 6, y}, POINT{x + 3, y + 3}});
}

// ============================================================================
// Shared steps
// ============================================================================

namespace {

void PrepareSkinnedCombo(TCustomComboBox& combo)
{
    // The control style is read, changed and written back.
    TControlStyle style = combo.ControlStyle();
    style << csOpaque;
    combo.SetControlStyle(style);
    combo.SetBorderWidth(0);
}

// Closing the list repaints the parent, which wipes the list's frame.
void RepaintParent(TControl& control)
{
    // A control without a parent has nothing to repaint.
    if (control.Parent() != nullptr)
        control.Parent()->Repaint();
}

bool QueryDroppedDown(TWinControl& combo)
{
    return combo.Perform(CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void ShowDropDown(TWinControl& combo, bool value)
{
    // TRUE in InvalidateRect requests an erase, so WMEraseBkgnd runs and draws the button again
    // after the list opens or closes.
    combo.Perform(CB_SHOWDROPDOWN, value ? TRUE : FALSE, 0);
    if (combo.HandleAllocated()) {
        RECT client = combo.ClientRect();
        InvalidateRect(combo.Handle(), &client, TRUE);
    }
}

}  // namespace

// ============================================================================
// TsuiCustomComboBox
// ============================================================================

TsuiCustomComboBox::TsuiCustomComboBox(TComponent* owner) : TsuiComboLooked<TCustomComboBox>(owner)
{
    // The control style is set first; SetUIStyle then reads the owner form's style, and its
    // Repaint uses the new colours.
    PrepareSkinnedCombo(*this);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiCustomComboBox::Publish(TPublisher<TsuiCustomComboBox>& p)
{
    PublishComboLook(p);
}

const TMessageMap& TsuiCustomComboBox::MessageMap()
{
    // The button is drawn after both the platform's painting and its background erase, so neither
    // can leave the button wiped.
    static const TMessageMap map(&TCustomComboBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiCustomComboBox::WMPaint>(WM_PAINT),
                                     OnMessage<&TsuiCustomComboBox::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

void TsuiCustomComboBox::CloseUp()
{
    // The platform's close handling runs first, then the parent repaint.
    inherited::CloseUp();
    RepaintParent(*this);
}

void TsuiCustomComboBox::WMPaint(TMessage& message)
{
    Inherited<TsuiCustomComboBox>(message);
    DrawButton();
}

void TsuiCustomComboBox::WMEraseBkgnd(TMessage& message)
{
    Inherited<TsuiCustomComboBox>(message);
    DrawButton();
}

// ============================================================================
// TsuiDriveComboBox
// ============================================================================

TsuiDriveComboBox::TsuiDriveComboBox(TComponent* owner) : TsuiComboLooked<TDriveComboBox>(owner)
{
    PrepareSkinnedCombo(*this);
    // The item height is fixed before the style is applied.
    SetItemHeight(15);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiDriveComboBox::Publish(TPublisher<TsuiDriveComboBox>& p)
{
    PublishComboLook(p);
    p.Property("DroppedDown", &TsuiDriveComboBox::GetDroppedDown, &TsuiDriveComboBox::SetDroppedDown);
}

const TMessageMap& TsuiDriveComboBox::MessageMap()
{
    static const TMessageMap map(&TDriveComboBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiDriveComboBox::WMPaint>(WM_PAINT),
                                     OnMessage<&TsuiDriveComboBox::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

bool TsuiDriveComboBox::GetDroppedDown()
{
    // The state is asked from the window each time rather than stored.
    return QueryDroppedDown(*this);
}

void TsuiDriveComboBox::SetDroppedDown(bool value)
{
    ShowDropDown(*this, value);
}

void TsuiDriveComboBox::CloseUp()
{
    RepaintParent(*this);
}

void TsuiDriveComboBox::WMPaint(TMessage& message)
{
    Inherited<TsuiDriveComboBox>(message);
    // DrawButton passes false here, so this control is painted even with csSimple.
    DrawButton();
}

void TsuiDriveComboBox::WMEraseBkgnd(TMessage& message)
{
    Inherited<TsuiDriveComboBox>(message);
    DrawButton();
}

// ============================================================================
// TsuiFilterComboBox
// ============================================================================

TsuiFilterComboBox::TsuiFilterComboBox(TComponent* owner) : TsuiComboLooked<TFilterComboBox>(owner)
{
    PrepareSkinnedCombo(*this);
    SetItemHeight(15);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiFilterComboBox::Publish(TPublisher<TsuiFilterComboBox>& p)
{
    PublishComboLook(p);
    p.Property("DroppedDown", &TsuiFilterComboBox::GetDroppedDown, &TsuiFilterComboBox::SetDroppedDown);
}

const TMessageMap& TsuiFilterComboBox::MessageMap()
{
    static const TMessageMap map(&TFilterComboBox::MessageMap(),
                                 {
                                     OnMessage<&TsuiFilterComboBox::WMPaint>(WM_PAINT),
                                     OnMessage<&TsuiFilterComboBox::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

bool TsuiFilterComboBox::GetDroppedDown()
{
    return QueryDroppedDown(*this);
}

void TsuiFilterComboBox::SetDroppedDown(bool value)
{
    ShowDropDown(*this, value);
}

void TsuiFilterComboBox::CloseUp()
{
    RepaintParent(*this);
}

void TsuiFilterComboBox::WMPaint(TMessage& message)
{
    Inherited<TsuiFilterComboBox>(message);
    DrawButton();
}

void TsuiFilterComboBox::WMEraseBkgnd(TMessage& message)
{
    Inherited<TsuiFilterComboBox>(message);
    DrawButton();
}
