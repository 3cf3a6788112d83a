// The skinned form frame and its menu bar.
//
// Contents: the menu bar; construction, theme and properties; menus; the
// window procedure and the application's messages; painting and region;
// the menu bar's painting.
#include "skin/SUIForm.h"

#include "platform/classes/TypInfo.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ApplicationEvents.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/win/User.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"
#include "skin/Suimenu.h"
#include "skin/Suipublic.h"

#include <algorithm>

namespace {

// Shared by every frame of the process: size messages seen while a form
// that started maximised was not maximised yet, and whether an MDI child
// shows maximised.
int gMaximisedSizeCount = 0;
// Set when an MDI child's content has been scrolled up for a maximised show, and also by the
// start-maximised handling. WM_SIZE clears it on the way back, so across all frames each scroll
// happens once per direction.
bool gMDIChildMaximised = false;

// The caption style bits. They are cleared while the frame draws its own title bar and set again
// when the frame releases the form.
constexpr LONG_PTR CaptionBits = WS_CAPTION;
// SetWindowPos flags that keep position, size, z-order and activation. The system only recomputes
// and repaints the non-client area, which brings a new WM_NCCALCSIZE.
constexpr UINT FrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;

// The form's main MDI client window, or none.
HWND MDIClient()
{
    // Null when there is no application object or no main form yet. Otherwise it is the main
    // form's client handle, which the MDI messages below are sent to.
    TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
    return main != nullptr ? main->ClientHandle() : nullptr;
}

// Leaves the brush solid in the given colour, so a caller that draws text after a fill must set
// bsClear again itself.
void Fill(TCanvas* canvas, const RECT& rect, TColor color)
{
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(color);
    canvas->FillRect(rect);
}

}  // namespace

// ============================================================================
// The menu bar
// ============================================================================

TsuiMenuBar::TsuiMenuBar(TComponent* owner) : TToolBar(owner) {}

// Hooks OnPopup only on insertion, and only for popup menus this bar owns. Removals and other
// components just get the toolbar's own handling.
void TsuiMenuBar::Notification(TComponent* component, TOperation operation)
{
    TToolBar::Notification(component, operation);
    if (operation != opInsert || component->Owner() != this)
        return;
    // Replaces whatever OnPopup handler the popup had before.
    if (auto* popup = dynamic_cast<TPopupMenu*>(component))
        popup->SetOnPopup(MakeEvent<&TsuiMenuBar::OnMenuPopup>(this));
}

// Each of the bar's popups takes the AutoHotkeys setting of the frame's menu as it opens. Without
// a frame of the common type, or without a menu, it keeps its own setting.
void TsuiMenuBar::OnMenuPopup(TObject* sender)
{
    auto* popup = dynamic_cast<TPopupMenu*>(sender);
    auto* frame = dynamic_cast<TsuiFrameCommon*>(frame_);
    if (popup != nullptr && frame != nullptr && frame->Menu() != nullptr)
        popup->SetAutoHotkeys(frame->Menu()->AutoHotkeys());
}

// ============================================================================
// The frames' common parts
// ============================================================================

TsuiFrameCommon::TsuiFrameCommon() = default;

TsuiFrameCommon::~TsuiFrameCommon() = default;

// Fills the frame's own fields (style, border colour and width, left border picture, bottom strip
// height) and returns the colours and corners the caller hands to the panel and title bar. When a
// file theme applies, all of them are read from it; otherwise they come from the built-in tables
// for the effective style.
TsuiFrameCommon::TFrameTheme TsuiFrameCommon::ReadFrameTheme(TsuiUIStyle style)
{
    uiStyle_ = style;
    TFrameTheme theme{};
    TsuiUIStyle effective = style;
    // effective starts as style and goes to UsingFileTheme by reference; the built-in branch reads
    // its values with whatever it holds afterwards.
    if (UsingFileTheme(fileTheme_, style, effective)) {
        borderColor_ = fileTheme_->GetColor(SUI_THEME::FormBorderColor);
        frameBorderWidth_ = fileTheme_->GetInt(SUI_THEME::FormBorderWidthInt);
        theme.color = fileTheme_->GetColor(SUI_THEME::FormBackgroundColor);
        theme.menuBarColor = fileTheme_->GetColor(SUI_THEME::MenuMenuBarColor);
        // A pack without its own menu bar colour returns -1. The pack's ControlFontColor then
        // picks one of two fixed colours when it holds one of the two marker values tested, and
        // the form background otherwise.
        if (theme.menuBarColor == -1) {
            const TColor marker = fileTheme_->GetColor(SUI_THEME::ControlFontColor);
            theme.menuBarColor = marker == 0x20000 ? 0x00AC5B3B : marker == 0x30000 ? 0x00996733 : theme.color;
        }
        theme.roundCorner = fileTheme_->GetInt(SUI_THEME::FormRoundCornerInt);
        theme.roundCornerBottom = fileTheme_->GetInt(SUI_THEME::FormBottomRoundCornerInt);
        // The picture is kept, after RoundPicture2, only when it has both a width and a height. A
        // non-null leftBorder_ is what switches the client-area calculation and the border
        // painting to the picture layout.
        auto picture = std::make_unique<TBitmap>();
        fileTheme_->GetBitmap(SUI_THEME::FormLeftBorderImage, picture.get());
        if (picture->Width() > 0 && picture->Height() > 0) {
            RoundPicture2(picture.get());
            leftBorder_ = std::move(picture);
        } else {
            leftBorder_.reset();
        }
        // Read only for its height, which becomes the bottom inset of the client area.
        // PaintFrameBorder loads the picture again to draw it.
        TBitmap bottom;
        fileTheme_->GetBitmap(SUI_THEME::FormBottomBorderImage, &bottom);
        bottomBorderHeight_ = bottom.Height();
    } else {
        // Built-in styles have no picture borders, no bottom strip, a menu bar in the background
        // colour and square bottom corners.
        leftBorder_.reset();
        bottomBorderHeight_ = 0;
        borderColor_ = GetInsideThemeColor(effective, SUI_THEME::FormBorderColor);
        frameBorderWidth_ = GetInsideThemeInt(effective, SUI_THEME::FormBorderWidthInt);
        theme.color = GetInsideThemeColor(effective, SUI_THEME::FormBackgroundColor);
        theme.menuBarColor = theme.color;
        theme.roundCorner = GetInsideThemeInt(effective, SUI_THEME::FormRoundCornerInt);
        theme.roundCornerBottom = 0;
    }
    return theme;
}

// Proposes the client area for WM_NCCALCSIZE: the whole window, less the side pictures (each
// narrowed by two pixels) and bottomInset rows at the bottom. For example, a 6-pixel picture with
// x = 100 and cx = 400 gives client left 104 and right 496.
void TsuiFrameCommon::CalcFrameClientRect(TMessage& message, int bottomInset) const
{
    // With WParam 0 the LParam is a plain rectangle, which is left as it is.
    if (message.WParam == 0) {
        message.Result = 0;
        return;
    }
    auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(message.LParam);
    // The proposed window position; without one, the proposed rectangle.
    RECT client = params->rgrc[0];
    if (params->lppos != nullptr) {
        const WINDOWPOS& pos = *params->lppos;
        client = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    }
    const int x = client.left;
    const int y = client.top;
    const int cx = client.right - client.left;
    const int cy = client.bottom - client.top;
    if (leftBorder_ != nullptr) {
        const int l = leftBorder_->Width();
        client.left = x + l - 2;
        client.right = x + cx - l + 2;
    }
    client.bottom = y + cy - bottomInset;
    params->rgrc[0] = client;
    // The same rectangle is given as the valid area and returned with WVR_VALIDRECTS.
    params->rgrc[1] = client;
    message.Result = WVR_VALIDRECTS;
}

// With no title bar the frame counts it as visible, but not custom and without the icon; the
// setters below do nothing without one.
bool TsuiFrameCommon::TitleBarVisible() const
{
    return titleBar_ == nullptr || titleBar_->Visible();
}

bool TsuiFrameCommon::TitleBarCustom() const
{
    return titleBar_ != nullptr && titleBar_->Custom();
}

void TsuiFrameCommon::SetTitleBarCustom(bool value)
{
    if (titleBar_ != nullptr)
        titleBar_->SetCustom(value);
}

bool TsuiFrameCommon::TitleBarDrawAppIcon() const
{
    return titleBar_ != nullptr && titleBar_->DrawAppIcon();
}

void TsuiFrameCommon::SetTitleBarDrawAppIcon(bool value)
{
    if (titleBar_ != nullptr)
        titleBar_->SetDrawAppIcon(value);
}

TsuiTitleBarButtons* TsuiFrameCommon::TitleBarButtons() const
{
    return titleBar_ != nullptr ? titleBar_->Buttons() : nullptr;
}

// Assign copies the given collection into the title bar's own, so the caller keeps value.
void TsuiFrameCommon::SetTitleBarButtons(TsuiTitleBarButtons* value)
{
    if (titleBar_ != nullptr)
        titleBar_->Buttons()->Assign(value);
}

TsuiTitleBarSections* TsuiFrameCommon::TitleBarSections() const
{
    return titleBar_ != nullptr ? titleBar_->Sections() : nullptr;
}

void TsuiFrameCommon::SetTitleBarSections(TsuiTitleBarSections* value)
{
    if (titleBar_ != nullptr)
        titleBar_->Sections()->Assign(value);
}

// Zero when the title bar is hidden or missing, which moves the painting's title band and menu
// rows to the top.
int TsuiFrameCommon::GetTitleBarHeight() const
{
    return titleBar_ != nullptr && titleBar_->Visible() ? titleBar_->Height() : 0;
}

// Brings each menu bar button's caption and enabled state in line with its menu item; buttons
// without an item are skipped.
void TsuiFrameCommon::UpdateTopMenu()
{
    if (menuBar_ == nullptr)
        return;
    for (int i = 0; i < menuBar_->ButtonCount(); ++i) {
        TToolButton* button = menuBar_->Buttons(i);
        if (TMenuItem* item = button->MenuItem()) {
            button->SetCaption(item->Caption());
            button->SetEnabled(item->Enabled());
        }
    }
}

// The skinned menu's look sets the bar's font before the repaint, so the buttons draw with it.
void TsuiFrameCommon::RepaintMenuBar()
{
    if (menuBar_ == nullptr)
        return;
    if (auto* menu = dynamic_cast<TsuiMainMenu*>(PaintedMenu()))
        menu->Look().ApplyFont(menuBar_->Font());
    menuBar_->Repaint();
}

// The first stage of the frame's window procedure; true means the caller stops. A released frame
// passes everything on unchanged. WM_NCCALCSIZE is computed here and then still goes to the saved
// procedure. SUIWM_BORDERWIDTH is answered with the side picture's width (0 without one) and goes
// nowhere else. WM_NCPAINT is held back for the caller to paint.
bool TsuiFrameCommon::FrameMessageFirst(TMessage& message, int bottomInset)
{
    if (detached_) {
        savedWndProc_(message);
        return true;
    }
    if (message.Msg == WM_NCCALCSIZE) {
        CalcFrameClientRect(message, bottomInset);
    } else if (message.Msg == SUIWM_BORDERWIDTH) {
        message.Result = leftBorder_ != nullptr ? leftBorder_->Width() : 0;
        return true;
    }
    if (message.Msg != WM_NCPAINT)
        savedWndProc_(message);
    // Read after the saved procedure ran: if handling the message released the form, the caller
    // must not go on with the frame.
    return detached_;
}

// Stores and returns 1 when the painted menu takes the key as one of its shortcuts, and only while
// the form is the screen's active form and has the focus. It returns 0 otherwise, including for a
// released frame or when there is no menu.
LRESULT TsuiFrameCommon::ProcessKeyPress(TMessage& message)
{
    message.Result = 0;
    TMainMenu* menu = PaintedMenu();
    if (!working_ || detached_ || menu == nullptr)
        return 0;
    const bool active = Screen != nullptr && Screen->ActiveForm() == form_;
    if (FormHasFocus(form_) && active && menu->IsShortCut(static_cast<WORD>(message.WParam), message.LParam))
        message.Result = 1;
    return message.Result;
}

// Opens the menu bar on SC_KEYMENU with LParam 0, the menu key pressed without a character. The
// low four bits of WParam are masked off because the system uses them. A hidden menu bar leaves
// the message to the system.
void TsuiFrameCommon::KeyMenu(const TMessage& message)
{
    if (!working_ || detached_ || (message.WParam & 0xFFF0) != SC_KEYMENU || message.LParam != 0)
        return;
    if (menuBar_ != nullptr && menuBar_->Showing())
        menuBar_->EnterMenuLoop();
}

// Sees every message the application's event hook dispatches, for every frame of the process, so
// each check first narrows it down to this frame's form.
void TsuiFrameCommon::OnApplicationMessage(MSG& msg, bool& handled)
{
    if (!working_ || detached_)
        return;
    if (msg.message == WM_SYSCHAR && msg.wParam == 0x20) {
        // Alt+Space: the window menu of the one frame whose form is active.
        const bool active = Screen != nullptr && Screen->ActiveForm() == form_;
        if (!active || !FormHasFocus(form_) || titleBar_ == nullptr || titleBar_->SystemMenu() == nullptr)
            return;
        // The window menu opens at the main form's corner, below the title bar height; it uses
        // this form's corner only when there is no main form.
        TCustomForm* main = Application != nullptr ? Application->MainForm() : nullptr;
        TCustomForm* at = main != nullptr ? main : form_;
        handled = true;
        titleBar_->SystemMenu()->Popup(at->Left(), at->Top() + GetTitleBarHeight());
        return;
    }
    // Key downs go through the same shortcut test as in the window procedure; a taken key is
    // marked handled so the application does not dispatch it further.
    if (msg.message == WM_KEYDOWN) {
        TMessage message{msg.message, msg.wParam, msg.lParam, 0};
        if (ProcessKeyPress(message) == 1)
            handled = true;
    }
}

// Does nothing when the caption bits are already clear, so repeated creation messages cost no
// frame change.
void TsuiFrameCommon::StripCaption()
{
    HWND h = form_->Handle();
    const LONG_PTR style = GetWindowLong(h, GWL_STYLE);
    if ((style & CaptionBits) == 0)
        return;
    SetWindowLong(h, GWL_STYLE, style & ~CaptionBits);
    SetWindowPos(h, nullptr, 0, 0, 0, 0, FrameChanged);
    // The client area grew by the caption, the window did not: no size
    // message comes, so the frame and its neighbours are placed again here.
    form_->Realign();
}

// Marks the frame released first, so every message from here on goes straight to the saved
// procedure. A skinned menu is unlinked only while it still names this frame.
void TsuiFrameCommon::ReleaseForm()
{
    detached_ = true;
    if (auto* menu = dynamic_cast<TsuiMainMenu*>(menu_); menu != nullptr && menu->Frame() == this)
        menu->SetFrame(nullptr);
    // A form being destroyed keeps the frame's window procedure and gets no caption back.
    if (form_->HasState(csDestroying))
        return;
    // Otherwise the form gets its own window procedure back and, if it has a window, its caption,
    // with the frame recomputed.
    form_->SetWindowProc(savedWndProc_);
    if (form_->HandleAllocated()) {
        HWND h = form_->Handle();
        SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) | CaptionBits);
        SetWindowPos(h, nullptr, 0, 0, 0, 0, FrameChanged);
    }
}

// Places a maximised form on the work area widened by two pixels on the left, right and top: a
// work area of 0,0,1920,1040 gives -2,-2,1922,1040. placing_ stops the size message sent by
// SetBoundsRect from coming back in here.
void TsuiFrameCommon::PlaceOnWorkArea()
{
    const RECT area = GetWorkAreaRect();
    const RECT wanted{area.left - 2, area.top - 2, area.right + 2, area.bottom};
    const RECT now = form_->BoundsRect();
    if (EqualRect(&now, &wanted) || placing_)
        return;
    placing_ = true;
    form_->SetBoundsRect(wanted);
    placing_ = false;
}

void TsuiFrameCommon::DrawTopStrip(HDC dc, int left, int columns)
{
    // The first and last `columns` columns of the title pictures at the
    // window's edges (the left piece from x = left), and between them a
    // strip of the three pictures' top rows that lines up with what the
    // title bar shows below it.
    TCanvas canvas;
    canvas.SetHandle(dc);
    TBitmap* leftPicture = titleBar_->GetLeftImage();
    TBitmap* rightPicture = titleBar_->GetRightImage();
    TBitmap* centre = titleBar_->GetCenterImage();
    const int w = form_->Width();
    if (columns > 0) {
        canvas.CopyRect({left, 0, left + columns, 3}, leftPicture->Canvas(), {0, 0, columns, 3});
        const int rw = rightPicture->Width();
        // In the plain layout (left > 0) the right piece starts three pixels from the edge; in the
        // picture layout it covers the last `columns` columns. With a one-pixel border, columns is
        // 2, the left piece covers x 1..3 and the right piece w-3..w-1.
        const int rightX = left > 0 ? w - 3 : w - columns;
        // A right picture narrower than the piece is stretched to fill it instead.
        if (rw >= columns)
            canvas.CopyRect({rightX, 0, rightX + columns, 3}, rightPicture->Canvas(), {rw - columns, 0, rw, 3});
        else
            canvas.StretchDraw({rightX, 0, rightX + columns, 3}, rightPicture);
    }
    TBitmap strip;
    strip.SetSize(std::max(0, w - 5), 3);
    TCanvas* s = strip.Canvas();
    // The strip is w - 5 wide and drawn at x = 2. In window coordinates the left picture therefore
    // starts at 0 and the right one at w minus its width, as in PaintFrameGaps' band. The first
    // two and last three columns fall outside the strip and are covered by the pieces above.
    const int rightX = strip.Width() - rightPicture->Width() + 3;
    s->Draw(-2, 0, leftPicture);
    s->Draw(rightX, 0, rightPicture);
    // The centre picture is stretched between the other two; only its top three rows land in the
    // strip.
    s->StretchDraw({-2 + leftPicture->Width(), 0, rightX, centre->Height()}, centre);
    canvas.Draw(2, 0, &strip);
    // The canvas lets go of the DC, which stays the caller's.
    canvas.SetHandle(nullptr);
}

// Paints the window around the client rectangle, given in window coordinates. From row 3 down, the
// top and the sides beside the title bar get the title pictures or the frame colour. The rest of
// the sides and the bottom get the frame colour, and sideRows rows from sideTop at both sides get
// the menu bar colour. Rows 0 to 2 are left to the border painting.
void TsuiFrameCommon::PaintFrameGaps(HDC dc, const RECT& client, TColor color, int sideTop, int sideRows)
{
    TCanvas canvas;
    canvas.SetHandle(dc);
    const int w = form_->Width();
    const int h = form_->Height();
    const int t = GetTitleBarHeight();
    // The title band ends where the title bar ends inside the client, but never below the window.
    const int bandBottom = std::min(h, client.top + t);
    if (titleBar_ != nullptr && titleBar_->Visible() && titleBar_->CanPaint()) {
        // The title artwork across the window's width, lined up with the
        // title bar's own (which shows the pictures from their fourth row).
        TBitmap* left = titleBar_->GetLeftImage();
        TBitmap* right = titleBar_->GetRightImage();
        TBitmap* centre = titleBar_->GetCenterImage();
        TBitmap band;
        // At least one row, so a band with no height still gives a valid picture.
        band.SetSize(w, std::max(1, bandBottom));
        TCanvas* b = band.Canvas();
        const int rightX = w - right->Width();
        // Drawn three rows above the client top, so the band shows the same rows of the pictures
        // as the title bar beside it.
        const int y = client.top - 3;
        b->Draw(0, y, left);
        b->Draw(rightX, y, right);
        b->StretchDraw({left->Width(), y, rightX, y + centre->Height()}, centre);
        // Empty pieces are skipped, for example the top one when the client starts within the
        // first three rows.
        auto put = [&](const RECT& r) {
            if (r.right > r.left && r.bottom > r.top)
                canvas.CopyRect(r, b, r);
        };
        put({0, 3, w, client.top});
        put({0, client.top, client.left, bandBottom});
        put({client.right, client.top, w, bandBottom});
    } else {
        Fill(&canvas, {0, 3, w, client.top}, color);
        Fill(&canvas, {0, client.top, client.left, bandBottom}, color);
        Fill(&canvas, {client.right, client.top, w, bandBottom}, color);
    }
    // Below the title bar: the sides and the bottom in the frame's colour,
    // beside the menu bar in its colour.
    Fill(&canvas, {0, bandBottom, client.left, h}, color);
    Fill(&canvas, {client.right, bandBottom, w, h}, color);
    Fill(&canvas, {0, client.bottom, w, h}, color);
    // Only when a menu bar shows: its rows at the sides are repainted in its colour over the frame
    // colour just painted.
    if (sideRows > 0) {
        Fill(&canvas, {0, sideTop, client.left, sideTop + sideRows}, menuBarColor_);
        Fill(&canvas, {client.right, sideTop, w, sideTop + sideRows}, menuBarColor_);
    }
    canvas.SetHandle(nullptr);
}

// Paints the whole non-client frame through the window DC. The gaps come first, then either the
// plain border (borderColor_, frameBorderWidth_ pixels wide) or the picture border, then the top
// strip when the title bar can paint. A minimised form is left alone outside design.
void TsuiFrameCommon::PaintFrameBorder(TColor color, int roundCorner, bool designing)
{
    // Nothing on a form on its way out: its window parts may be gone.
    if (detached_ || form_ == nullptr || form_->HasState(csDestroying) || !form_->HandleAllocated())
        return;
    if (form_->WindowState() == wsMinimized && !designing)
        return;
    HWND h = form_->Handle();
    HDC dc = GetWindowDC(h);
    if (dc == nullptr)
        return;
    TCanvas canvas;
    canvas.SetHandle(dc);
    const int w = form_->Width();
    const int hgt = form_->Height();
    const int bw = frameBorderWidth_;
    const int t = GetTitleBarHeight();
    const bool menuShown = menuBar_ != nullptr && menuBar_->Visible();
    // The menu bar's height when it shows, else 0, so no menu-coloured rows are painted.
    const int mh = menuShown ? menuBar_->Height() : 0;
    const bool paintable = titleBar_ != nullptr && titleBar_->Visible() && titleBar_->CanPaint();
    // The colour for the top rows of a picture frame without a title bar; it is used only there.
    const TColor sideColor = menuShown ? menuBarColor_ : color;

    // The client area in window coordinates: whatever of the frame the
    // border and the strip below leave gets its colours first.
    RECT window{};
    RECT client{};
    POINT origin{0, 0};
    GetWindowRect(h, &window);
    GetClientRect(h, &client);
    ClientToScreen(h, &origin);
    // The client rectangle moved into window coordinates: a window at (100, 50) whose client
    // origin is at (103, 53) gets its client rectangle shifted by (3, 3).
    OffsetRect(&client, origin.x - window.left, origin.y - window.top);
    // The menu rows at the sides start below the title bar, three rows lower in the plain layout.
    PaintFrameGaps(dc, client, color, leftBorder_ != nullptr ? t : t + 3, mh);

    // Plain layout: the border colour goes on the left, bottom and right edges. The top edge
    // belongs to the title bar or, without one, to the line drawn below.
    if (leftBorder_ == nullptr) {
        Fill(&canvas, {0, 0, bw, hgt}, borderColor_);
        Fill(&canvas, {0, hgt - bw, w, hgt}, borderColor_);
        Fill(&canvas, {w - bw, 0, w, hgt}, borderColor_);
        // A border thinner than 4 leaves the rest of a three-pixel band inside it. That band is
        // painted in the frame colour (3 - bw columns or rows, none when bw is 3), with the menu
        // bar colour beside the menu rows.
        if (bw < 4) {
            Fill(&canvas, {bw, t, 3, hgt - bw}, color);
            Fill(&canvas, {bw, hgt - 3, w - bw, hgt - bw}, color);
            Fill(&canvas, {w - 3, t, w - bw, hgt - bw}, color);
            if (menuShown) {
                Fill(&canvas, {bw, t + 3, 3, t + 3 + mh}, menuBarColor_);
                Fill(&canvas, {w - 3, t + 3, w - bw, t + 3 + mh}, menuBarColor_);
            }
            if (paintable) {
                // The DC goes to DrawTopStrip's own canvas and back, so the two canvases never
                // hold it at once.
                canvas.SetHandle(nullptr);
                DrawTopStrip(dc, bw, 3 - bw);
                canvas.SetHandle(dc);
                const int r = roundCorner;
                // The corner arcs are drawn only with a one-pixel border, a corner of 11, and
                // outside design. They are quarter circles in the border colour whose boxes, 2r
                // pixels across, reach one pixel past the window's top and sides.
                if (bw == 1 && r == 11 && !designing) {
                    canvas.Pen()->SetStyle(psSolid);
                    canvas.Pen()->SetWidth(1);
                    canvas.Pen()->SetColor(borderColor_);
                    canvas.Arc(w - 2 * r + 1, -1, w + 1, 2 * r - 1, w + 1, r - 1, w - r + 1, -1);
                    canvas.Arc(-1, -1, 2 * r - 1, 2 * r - 1, r - 1, -1, -1, r - 1);
                }
            }
        }
        // No visible title bar: a one-pixel top line in the border colour, and the two rows below
        // it in the frame colour.
        if (titleBar_ == nullptr || !titleBar_->Visible()) {
            Fill(&canvas, {0, 0, w, 1}, borderColor_);
            Fill(&canvas, {bw, 1, w - bw, 3}, color);
        }
    } else {
        // Picture layout: the bottom strip is drawn in pieces across the bottom b rows. Between
        // the title bar and that strip, the pack's left picture is stretched down the left side
        // and the rounded leftBorder_ down the right. One-pixel frame-colour lines edge the inner
        // side of both pictures and the row above the strip.
        const int l = leftBorder_->Width();
        const int b = bottomBorderHeight_;
        TBitmap bottom;
        SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::FormBottomBorderImage, &bottom);
        if (!bottom.Empty())
            SpitDrawHorizontal(&bottom, &canvas, {0, hgt - b, w, hgt}, false, false);
        TBitmap leftPicture;
        SUIThemeBitmap(fileTheme_, uiStyle_, SUI_THEME::FormLeftBorderImage, &leftPicture);
        if (!leftPicture.Empty())
            canvas.StretchDraw({0, t, l, hgt - b}, &leftPicture);
        canvas.StretchDraw({w - l, t, w, hgt - b}, leftBorder_.get());
        Fill(&canvas, {l, t, l + 1, hgt - b}, color);
        Fill(&canvas, {l + 1, hgt - b - 1, w - l - 1, hgt - b}, color);
        Fill(&canvas, {w - l - 1, t, w - l, hgt - b}, color);
        if (menuShown) {
            Fill(&canvas, {l, t, l + 1, t + mh}, menuBarColor_);
            Fill(&canvas, {w - l - 1, t, w - l, t + mh}, menuBarColor_);
        }
        if (paintable) {
            canvas.SetHandle(nullptr);
            DrawTopStrip(dc, 0, l + 2);
            canvas.SetHandle(dc);
        } else if (titleBar_ == nullptr || !titleBar_->Visible()) {
            // The top three rows between the pictures get the menu bar colour whenever a menu bar
            // exists, shown or not; otherwise they get sideColor, which is then the frame colour.
            Fill(&canvas, {l, 0, w - l, 3}, menuBar_ != nullptr ? menuBarColor_ : sideColor);
        }
    }
    canvas.SetHandle(nullptr);
    // Pairs with GetWindowDC above; every path after the DC was obtained reaches this line.
    ReleaseDC(h, dc);
}

// Sets the form's window region from two halves. The upper half is rounded by roundCorner with its
// lower corners squared off; the lower half is rounded by roundCornerBottom with its upper corners
// squared off, so only the outer corners are round. With w 400, h 300, r 10 and rb 0: m is 150,
// giving a rounded rectangle 0,0,401,151, squares 0..20 by 130..150 at both sides, and a plain
// rectangle 0,150,401,301.
void RegionFormWindow(TCustomForm* form, int roundCorner, int roundCornerBottom)
{
    const int w = form->Width();
    const int h = form->Height();
    const int r = roundCorner;
    // A negative bottom corner counts as none.
    const int rb = std::max(0, roundCornerBottom);
    const int m = h / 2;
    // One pixel past the width and height, because the region leaves out its right and bottom
    // edges.
    HRGN region = CreateRoundRectRgn(0, 0, w + 1, m + 1, r, r);
    // Each part is merged into the region and then deleted. The combined region is not deleted,
    // because the system owns it once SetWindowRgn takes it.
    auto add = [&region](HRGN part) {
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    };
    add(CreateRectRgn(0, m - 2 * r, 2 * r, m));
    add(CreateRectRgn(w - 2 * r, m - 2 * r, w, m));
    add(CreateRoundRectRgn(0, m, w + 1, h + 1, rb, rb));
    add(CreateRectRgn(0, m, 2 * rb, m + 2 * rb));
    add(CreateRectRgn(w - 2 * rb, m, w, m + 2 * rb));
    SetWindowRgn(form->Handle(), region, TRUE);
}

// For the menu bar, the skinned menu's style and theme win over the frame's.
void TsuiFrameCommon::MenuBarTheme(TsuiUIStyle& style, TsuiFileTheme*& fileTheme) const
{
    style = uiStyle_;
    fileTheme = fileTheme_;
    if (auto* menu = dynamic_cast<TsuiMainMenu*>(PaintedMenu())) {
        style = menu->UIStyle();
        fileTheme = menu->FileTheme();
    }
}

// Only the MacOS style paints the bar, stretching its resource picture over the whole bar. Other
// styles leave the bar's own colour, since defaultDraw stays as it came.
void TsuiFrameCommon::DrawMenuBar(TToolBar* sender, const RECT& rect, bool&)
{
    TsuiUIStyle style;
    TsuiFileTheme* fileTheme;
    MenuBarTheme(style, fileTheme);
    if (style != MacOS)
        return;
    TBitmap picture;
    picture.LoadFromResourceName(HInstance, "MACOS_MENU_BAR");
    sender->Canvas()->StretchDraw(rect, &picture);
}

// Draws every menu bar button itself, because defaultDraw is always cleared. The caption is
// centred on one line in the menu's font, over a themed highlight while the button is hot or
// selected.
void TsuiFrameCommon::DrawButton(TToolBar* sender, TToolButton* button, TCustomDrawState state, bool& defaultDraw)
{
    defaultDraw = false;
    TsuiUIStyle style;
    TsuiFileTheme* fileTheme;
    MenuBarTheme(style, fileTheme);
    TCanvas* canvas = sender->Canvas();
    canvas->Font()->Assign(sender->Font());
    if (auto* menu = dynamic_cast<TsuiMainMenu*>(PaintedMenu())) {
        menu->Look().ApplyFont(canvas->Font());
        // Unless the system font is used, the menu look's colour replaces the bar font's colour.
        if (!menu->Look().useSystemFont)
            canvas->Font()->SetColor(menu->Look().fontColor);
    }
    canvas->Brush()->SetStyle(bsClear);
    RECT r = button->BoundsRect();
    const AnsiString text = button->Caption();
    const UINT format = DT_CENTER | DT_SINGLELINE | DT_VCENTER;
    const bool selected = state.Contains(cdsSelected);
    const bool hot = state.Contains(cdsHot);
    if (selected || hot) {
        const TColor fontColor = SUIThemeColor(fileTheme, style, SUI_THEME::MenuSelectedFontColor);
        // MacOS highlights with a resource picture. The caption is drawn into a buffer over it, in
        // a rectangle two rows taller so the text sits a pixel lower, and the buffer is copied in
        // one draw.
        if (style == MacOS) {
            const int bw = r.right - r.left;
            const int bh = r.bottom - r.top;
            TBitmap buffer;
            buffer.SetSize(bw, bh);
            TBitmap picture;
            picture.LoadFromResourceName(HInstance, "MACOS_MENU_SELECT");
            buffer.Canvas()->StretchDraw({0, 0, bw, bh}, &picture);
            buffer.Canvas()->Font()->Assign(canvas->Font());
            buffer.Canvas()->Font()->SetColor(fontColor);
            buffer.Canvas()->Brush()->SetStyle(bsClear);
            RECT textRect{0, 0, bw, bh + 2};
            DrawTextA(buffer.Canvas()->Handle(), text.c_str(), static_cast<int>(text.size()), &textRect, format);
            canvas->Draw(r.left, r.top, &buffer);
            return;
        }
        // A selected button's highlight stops two pixels short on the right, and its caption moves
        // two pixels right; every caption moves two rows down.
        if (selected)
            r.right -= 2;
        Fill(canvas, r, SUIThemeColor(fileTheme, style, SUI_THEME::MenuSelectedBackgroundColor));
        canvas->Brush()->SetColor(SUIThemeColor(fileTheme, style, SUI_THEME::MenuSelectedBorderColor));
        canvas->FrameRect(r);
        if (selected)
            r.left += 2;
        r.top += 2;
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(fontColor);
    } else {
        r.top += 2;
        TColor color = SUIThemeColor(fileTheme, style, SUI_THEME::MenuFontColor);
        TsuiUIStyle effective = style;
        // A pack whose ControlFontColor is the second marker value ReadFrameTheme tests gets white
        // captions; disabled buttons are grey in either case.
        if (UsingFileTheme(fileTheme, style, effective) && fileTheme->GetColor(SUI_THEME::ControlFontColor) == 0x30000)
            color = 0x00FFFFFF;
        if (!button->Enabled())
            color = 0x00808080;
        canvas->Font()->SetColor(color);
    }
    DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, format);
}

// ============================================================================
// TsuiForm: construction, theme and properties
// ============================================================================

TsuiForm::TsuiForm(TComponent* owner) : TCustomPanel(owner)
{
    // Only a form owner gives the frame any work; with any other owner the panel stays idle with
    // working_ false.
    form_ = dynamic_cast<TCustomForm*>(owner);
    if (form_ == nullptr)
        return;
    // A form that already has a frame keeps it and this one stays idle. That is why the working
    // frame is placed on its form early, below.
    for (int i = 0; i < form_->ControlCount(); ++i) {
        if (dynamic_cast<TsuiForm*>(form_->Controls(i)) != nullptr)
            return;
    }
    working_ = true;
    // Until the form first shows and keeps its designed client area (see
    // KeepDesignedClientArea) the bars squeeze the content: the anchored
    // controls keep the bounds their form file gave them till then.
    if (!HasState(csDesigning) && !IsMDIChild()) {
        // Released in KeepDesignedClientArea, or by Detach if the frame lets go first.
        form_->HoldAnchors();
        contentAnchorsHeld_ = true;
    }

    // A form whose file asks for more room than the frame needs keeps it.
    formFileMinWidth_ = form_->Constraints()->MinWidth();
    // The form's minimum is raised to 125 by 50 unless its file asked for more; the panel gets
    // that minimum itself.
    formFileMinHeight_ = form_->Constraints()->MinHeight();
    form_->Constraints()->SetMinHeight(std::max(50, formFileMinHeight_));
    form_->Constraints()->SetMinWidth(std::max(125, formFileMinWidth_));
    Constraints()->SetMinHeight(50);
    Constraints()->SetMinWidth(125);
    form_->SetBorderWidth(0);

    // The bounds a form that starts maximised returns to, the first time WM_SIZE finds it not
    // maximised.
    normalBounds_ = form_->BoundsRect();
    maximisedAtStart_ = form_->WindowState() == wsMaximized;

    // The title bar is owned by this panel and placed inside it; the destructor deletes it.
    titleBar_ = New<TsuiTitleBar>(this);
    titleBar_->SetParent(this);
    menuBarColor_ = Color();
    menuBarHeight_ = 22;
    // The first style goes on before updateChildren_ is cleared and before the panel is placed on
    // the form.
    SetUIStyle(DeepBlue);
    updateChildren_ = false;

    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    TCustomPanel::SetBorderWidth(0);
    // On its form from the start, so that a second frame finds it.
    SetParent(form_);
    SetAlign(alClient);
    titleBar_->SetCaption(form_->Caption());
    titleBarWanted_ = true;
    SetText(" ");

    form_->SetScaled(false);
    // The form file's border style is kept for WM_NCHITTEST. bsNone, bsSingle and bsToolWindow
    // become bsDialog, while the sizeable styles stay.
    borderStyleAtCreation_ = form_->BorderStyle();
    if (form_->BorderStyle() == bsNone || form_->BorderStyle() == bsSingle || form_->BorderStyle() == bsToolWindow)
        form_->SetBorderStyle(bsDialog);
    form_->SetAutoScroll(false);

    // The form's procedure is saved before the frame's replaces it. The frame passes messages on
    // to it, and ReleaseForm puts it back.
    savedWndProc_ = form_->WindowProc();
    form_->SetWindowProc(MakeEvent<&TsuiForm::NewParentWndProc>(this));
    // The event hook has no owner: the frame holds it, and freeing it in the destructor ends the
    // application messages to this frame.
    appEvents_.reset(new TApplicationEvents(nullptr));
    appEvents_->OnMessage = MakeEvent<&TsuiForm::OnApplicationMessage>(static_cast<TsuiFrameCommon*>(this));
    // A form that already has a window loses its caption now; a window created later loses it in
    // the WM_CREATE handling.
    if (form_->HandleAllocated()) {
        HWND h = form_->Handle();
        SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~CaptionBits);
        SetWindowPos(h, nullptr, 0, 0, 0, 0, FrameChanged);
    }
}

TsuiForm::~TsuiForm()
{
    // Detach runs first, so the form has its procedure and caption back before the bars go.
    Detach();
    appEvents_.reset();
    delete menuBar_;
    menuBar_ = nullptr;
    delete titleBar_;
    titleBar_ = nullptr;
}

void TsuiForm::Publish(TPublisher<TsuiForm>& p)
{
    p.Property("TitleBarCustom", &TsuiForm::TitleBarCustom, &TsuiForm::SetTitleBarCustom).Default(false);
    p.Property("FileTheme", &TsuiForm::FileTheme, &TsuiForm::SetFileTheme);
    p.Property("UIStyle", &TsuiForm::UIStyle, &TsuiForm::SetUIStyle);
    p.Property("UIStyleAutoUpdateSub", &TsuiForm::UIStyleAutoUpdateSub, &TsuiForm::SetUIStyleAutoUpdateSub)
        .Default(false);
    p.Color("BorderColor", &TsuiForm::BorderColor, &TsuiForm::SetBorderColor);
    p.Property("BorderWidth", &TsuiForm::BorderWidth, &TsuiForm::SetBorderWidth);
    p.Property("TitleBarVisible", &TsuiForm::TitleBarVisible, &TsuiForm::SetTitleBarVisible).Default(true);
    p.Property("Caption", &TsuiForm::Caption, &TsuiForm::SetCaption);
    p.Property("FormPanel", &TsuiForm::FormPanel, &TsuiForm::SetFormPanel);
    p.Property("TitleBarButtons", &TsuiForm::TitleBarButtons, &TsuiForm::SetTitleBarButtons);
    p.Property("TitleBarSections", &TsuiForm::TitleBarSections, &TsuiForm::SetTitleBarSections);
    p.Property("TitleBarDrawAppIcon", &TsuiForm::TitleBarDrawAppIcon, &TsuiForm::SetTitleBarDrawAppIcon).Default(false);
    p.Property("Font", &TsuiForm::TitleFont, &TsuiForm::SetTitleFont);
    p.Property("Menu", &TsuiForm::Menu, &TsuiForm::SetMenu);
    p.Color("MenuBarColor", &TsuiForm::MenuBarColor, &TsuiForm::SetMenuBarColor);
    p.Property("MenuBarHeight", &TsuiForm::MenuBarHeight, &TsuiForm::SetMenuBarHeight).Default(22);
    p.Property("RoundCorner", &TsuiForm::RoundCorner, &TsuiForm::SetRoundCorner);
    p.Property("RoundCornerBottom", &TsuiForm::RoundCornerBottom, &TsuiForm::SetRoundCornerBottom);
    // Version is shown but is never written or stored in the form file.
    p.Property("Version", &TsuiForm::Version, [](TsuiForm*, const AnsiString&) {}).Stored([](TsuiForm*) {
        return false;
    });
    p.Property("OnTitleBarCustomBtnsClick", &TsuiForm::OnTitleBarCustomBtnsClick,
               &TsuiForm::SetOnTitleBarCustomBtnsClick);
    p.Property("OnTitleBarHelpBtnClick", &TsuiForm::OnTitleBarHelpBtnClick, &TsuiForm::SetOnTitleBarHelpBtnClick);
}

const TMessageMap& TsuiForm::MessageMap()
{
    // The panel's messages plus WM_ERASEBKGND, which is answered without erasing because Paint
    // covers the client area.
    static const TMessageMap map(&TCustomPanel::MessageMap(), {
                                                                  OnMessage<&TsuiForm::WMEraseBkgnd>(WM_ERASEBKGND),
                                                              });
    return map;
}

void TsuiForm::SetUIStyle(TsuiUIStyle style)
{
    // An idle frame only stores the style. A working one passes it to the form's frame, title bar,
    // skinned menu and, with updateChildren_, the child controls, then recomputes and repaints the
    // frame.
    if (!working_) {
        uiStyle_ = style;
        return;
    }
    // An MDI child is put back at these bounds after the style change.
    const RECT bounds = form_->BoundsRect();
    // This overwrites borderColor_ and frameBorderWidth_, so values from SetBorderColor and
    // SetBorderWidth hold only until the next style or theme change.
    const TFrameTheme theme = ReadFrameTheme(style);
    SetColor(theme.color);
    TsuiUIStyle effective = style;
    // A pack's menu bar colour is taken only while a menu bar shows.
    if (menuBar_ != nullptr || !UsingFileTheme(fileTheme_, style, effective))
        SetMenuBarColor(theme.menuBarColor);
    titleBar_->SetRoundCorner(theme.roundCorner);
    titleBar_->SetRoundCornerBottom(theme.roundCornerBottom);
    titleBar_->SetTheme(fileTheme_, style);
    if (auto* menu = dynamic_cast<TsuiMainMenu*>(menu_)) {
        menu->SetUIStyle(style);
        menu->SetFileTheme(fileTheme_);
    }
    if (updateChildren_)
        ContainerApplyUIStyle(this, style, fileTheme_);
    if (IsMDIChild())
        form_->SetBoundsRect(bounds);
    // The frame change makes the system ask for the client area again, which then follows the new
    // side and bottom pictures.
    if (form_->HandleAllocated())
        SetWindowPos(form_->Handle(), nullptr, 0, 0, 0, 0, FrameChanged);
    Repaint();
    PaintFormBorder();
}

void TsuiForm::SetFileTheme(TsuiFileTheme* fileTheme)
{
    SUIAssignFileTheme(this, fileTheme_, fileTheme);
    // The current style is applied again with the new theme.
    SetUIStyle(uiStyle_);
}

void TsuiForm::SetBorderColor(TColor value)
{
    borderColor_ = value;
    PaintFormBorder();
}

void TsuiForm::SetBorderWidth(int value)
{
    // Only repaints; the client area follows the new width at the next WM_NCCALCSIZE.
    frameBorderWidth_ = value;
    PaintFormBorder();
}

void TsuiForm::SetMenuBarColor(TColor value)
{
    menuBarColor_ = value;
    if (menuBar_ != nullptr)
        menuBar_->SetColor(value);
}

void TsuiForm::SetMenuBarHeight(int value)
{
    // Stored even without a menu bar, for CreateMenuBar to use; with a bar, the bar, its button
    // height and each button take it.
    menuBarHeight_ = value;
    if (menuBar_ == nullptr)
        return;
    menuBar_->SetHeight(value);
    menuBar_->SetButtonHeight(value);
    for (int i = 0; i < menuBar_->ButtonCount(); ++i)
        menuBar_->Buttons(i)->SetHeight(value);
}

int TsuiForm::RoundCorner() const
{
    // Zero while the title bar is hidden, so the region and the painted arcs have square corners
    // then. The setters still store the value in the hidden title bar.
    return titleBar_ != nullptr && titleBar_->Visible() ? titleBar_->RoundCorner() : 0;
}

void TsuiForm::SetRoundCorner(int value)
{
    if (titleBar_ != nullptr)
        titleBar_->SetRoundCorner(value);
    RegionWindow();
}

int TsuiForm::RoundCornerBottom() const
{
    return titleBar_ != nullptr && titleBar_->Visible() ? titleBar_->RoundCornerBottom() : 0;
}

void TsuiForm::SetRoundCornerBottom(int value)
{
    if (titleBar_ != nullptr)
        titleBar_->SetRoundCornerBottom(value);
    RegionWindow();
}

const AnsiString& TsuiForm::Caption() const
{
    // Static, so the returned reference stays valid when there is no title bar.
    static const AnsiString none;
    return titleBar_ != nullptr ? titleBar_->Caption() : none;
}

void TsuiForm::SetCaption(const AnsiString& value)
{
    if (titleBar_ != nullptr)
        titleBar_->SetCaption(value);
    if (form_ != nullptr)
        form_->SetCaption(value);
}

void TsuiForm::SetTitleBarVisible(bool value)
{
    // A change the frame makes itself (internalTitleChange_, set during MDI maximising) leaves
    // titleBarWanted_ alone, which is what a restore brings back.
    if (!internalTitleChange_)
        titleBarWanted_ = value;
    if (titleBar_ == nullptr)
        return;
    titleBar_->SetVisible(value);
    RegionWindow();
    PaintFormBorder();
}

TFont* TsuiForm::TitleFont() const
{
    // Without a title bar, the panel's own font stands in.
    return titleBar_ != nullptr ? titleBar_->Font() : TCustomPanel::Font();
}

void TsuiForm::SetTitleFont(TFont* value)
{
    if (titleBar_ != nullptr)
        titleBar_->Font()->Assign(value);
}

TsuiTitleBarButtonClickEvent TsuiForm::OnTitleBarCustomBtnsClick() const
{
    return titleBar_ != nullptr ? titleBar_->OnCustomBtnsClick : TsuiTitleBarButtonClickEvent();
}

void TsuiForm::SetOnTitleBarCustomBtnsClick(const TsuiTitleBarButtonClickEvent& value)
{
    if (titleBar_ != nullptr)
        titleBar_->OnCustomBtnsClick = value;
}

TsuiTitleBarButtonClickEvent TsuiForm::OnTitleBarHelpBtnClick() const
{
    return titleBar_ != nullptr ? titleBar_->OnHelpBtnClick : TsuiTitleBarButtonClickEvent();
}

void TsuiForm::SetOnTitleBarHelpBtnClick(const TsuiTitleBarButtonClickEvent& value)
{
    if (titleBar_ != nullptr)
        titleBar_->OnHelpBtnClick = value;
}

void TsuiForm::SetFormPanel(TCustomPanel* panel)
{
    // The frame itself cannot be its own FormPanel: a message box refuses it and the old panel
    // stays.
    if (panel == this) {
        MessageDlg("Sorry, you can't select the Form assign to FormPanel property", mtError, {mbOK});
        return;
    }
    formPanel_ = panel;
    if (panel == nullptr)
        return;
    // The panel's removal clears formPanel_ in Notification. The panel fills the frame, with its
    // caption removed and, on a plain panel, its bevels and border too.
    panel->FreeNotification(this);
    panel->SetAlign(alClient);
    if (auto* image = dynamic_cast<TsuiImagePanel*>(panel)) {
        image->SetCaption("");
    } else if (auto* plain = dynamic_cast<TPanel*>(panel)) {
        plain->SetBevelInner(bvNone);
        plain->SetBevelOuter(bvNone);
        plain->SetBorderStyle(bsNone);
        plain->SetCaption("");
    }
}

void TsuiForm::Resize()
{
    TCustomPanel::Resize();
    // The title bar is aligned to the top again after every resize.
    if (titleBar_ != nullptr)
        titleBar_->SetAlign(alTop);
}

void TsuiForm::WMEraseBkgnd(TMessage& message)
{
    message.Result = 1;
}

void TsuiForm::Notification(TComponent* component, TOperation operation)
{
    // Removing the frame itself releases the form, and removing a linked component clears its
    // pointer. Losing the menu also removes the menu bar, and losing the file theme sets DeepBlue
    // on the frame and its children.
    TCustomPanel::Notification(component, operation);
    if (operation == opInsert && component == this)
        return;
    if (operation != opRemove)
        return;
    if (component == this) {
        Detach();
        return;
    }
    if (component == formPanel_)
        formPanel_ = nullptr;
    if (component == menu_) {
        menu_ = nullptr;
        DestroyMenuBar();
    }
    if (component == menuBar_)
        menuBar_ = nullptr;
    if (component == titleBar_)
        titleBar_ = nullptr;
    if (component == fileTheme_) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
        ContainerApplyUIStyle(this, DeepBlue, nullptr);
    }
}

void TsuiForm::Detach()
{
    // Releases the form once; later calls find detached_ set.
    if (working_ && !detached_) {
        ReleaseContentAnchors();
        ReleaseForm();
    }
}

bool TsuiForm::IsMDIChild() const
{
    return form_ != nullptr && form_->FormStyle() == fsMDIChild;
}

void TsuiForm::ReAssign()
{
    // Strips the caption again from the form window of a working, attached frame.
    if (!working_ || detached_ || !form_->HandleAllocated())
        return;
    HWND h = form_->Handle();
    SetWindowLong(h, GWL_STYLE, GetWindowLong(h, GWL_STYLE) & ~CaptionBits);
    SetWindowPos(h, nullptr, 0, 0, 0, 0, FrameChanged);
}

// ============================================================================
// Menus
// ============================================================================

void TsuiForm::SetMenu(TMainMenu* menu)
{
    // The old skinned menu is unlinked only while it still names this frame.
    if (auto* old = dynamic_cast<TsuiMainMenu*>(menu_); old != nullptr && old->Frame() == this)
        old->SetFrame(nullptr);
    if (menu_ != nullptr)
        menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_ == nullptr) {
        DestroyMenuBar();
        return;
    }
    menu_->FreeNotification(this);
    if (auto* skinned = dynamic_cast<TsuiMainMenu*>(menu_))
        skinned->SetFrame(this);
    // A frame that does not work its form only records the menu.
    if (!working_)
        return;
    CreateMenuBar();
    UpdateMenu();
    // The title bar goes back to the top, so it stays above the menu bar when both are
    // top-aligned.
    if (titleBar_ != nullptr)
        titleBar_->SetTop(0);
}

void TsuiForm::CreateMenuBar()
{
    // At most one menu bar, none for an MDI child, and none for an idle frame.
    if (menuBar_ != nullptr || IsMDIChild() || !working_)
        return;
    menuBar_ = New<TsuiMenuBar>(this);
    menuBar_->SetFrame(this);
    menuBar_->SetParent(this);
    menuBar_->SetFlat(true);
    menuBar_->SetEdgeBorders({});
    menuBar_->SetShowCaptions(true);
    menuBar_->SetHeight(menuBarHeight_);
    menuBar_->SetColor(menuBarColor_);
    menuBar_->SetWrapable(true);
    menuBar_->SetAutoSize(true);
    // The frame draws the buttons only outside design; the bar's own custom draw runs in both
    // cases.
    if (!HasState(csDesigning))
        menuBar_->OnCustomDrawButton = MakeEvent<&TsuiForm::DrawButton>(static_cast<TsuiFrameCommon*>(this));
    menuBar_->OnCustomDraw = MakeEvent<&TsuiForm::DrawMenuBar>(static_cast<TsuiFrameCommon*>(this));
    if (titleBar_ != nullptr)
        titleBar_->SetTop(0);
}

void TsuiForm::DestroyMenuBar()
{
    // An MDI child never gets a menu bar; menu_ is cleared in either case.
    if (!IsMDIChild()) {
        delete menuBar_;
        menuBar_ = nullptr;
    }
    menu_ = nullptr;
}

void TsuiForm::UpdateMenu()
{
    // Rebuilds the bar with one grouped, auto-sized button per top-level menu item, each linked to
    // its item. Without a menu the bar goes; without a bar nothing happens.
    if (menu_ == nullptr) {
        DestroyMenuBar();
        return;
    }
    if (menuBar_ == nullptr)
        return;
    // Auto size is off while the buttons are removed and added, and turned back on at the end,
    // when the bar sizes to the new buttons.
    menuBar_->SetAutoSize(false);
    RepaintMenuBar();
    // Buttons are deleted from the last one, so the remaining indexes stay valid.
    while (menuBar_->ButtonCount() > 0)
        delete menuBar_->Buttons(menuBar_->ButtonCount() - 1);
    for (int i = 0; i < menu_->Items()->Count(); ++i) {
        auto* button = New<TToolButton>(menuBar_);
        button->SetGrouped(true);
        button->SetAutoSize(true);
        button->SetParent(menuBar_);
        button->SetMenuItem(menu_->Items()->Items(i));
    }
    menuBar_->SetAutoSize(true);
}

// ============================================================================
// The window procedure and the application's messages
// ============================================================================

void TsuiForm::KeepDesignedClientArea()
{
    // The title bar and the menu bar this frame puts inside the window take
    // more than the system caption it removed: a form whose file gives its
    // client area keeps that area for its content by growing (once, as it
    // first shows), so nothing designed to fit is cut at the bottom.
    if (designedAreaKept_)
        return;
    // Set before the checks, so the adjustment is tried only once, even when the form does not
    // qualify.
    designedAreaKept_ = true;
    const int designed = form_->DesignedClientHeight();
    if (!HasState(csDesigning) && !IsMDIChild() && Align() == alClient && designed > 0 &&
        form_->WindowState() == wsNormal) {
        RECT area = ClientRect();
        AdjustClientRect(area);
        int content = area.bottom - area.top;
        for (TControl* bar : {static_cast<TControl*>(titleBar_), static_cast<TControl*>(menuBar_)})
            if (bar != nullptr && bar->Visible() && bar->Align() == alTop)
                content -= bar->Height();
        // For example, with a designed height of 300 and 270 rows left for the content after the
        // bars, the form grows by 30.
        if (content < designed)
            form_->SetHeight(form_->Height() + designed - content);
    }
    // The content has the area its form file gave it: the anchored controls
    // take their anchors here, and follow the sizes from now on.
    ReleaseContentAnchors();
}

void TsuiForm::ReleaseContentAnchors()
{
    // Once only; the anchors are released unless the form is being destroyed.
    if (!contentAnchorsHeld_)
        return;
    contentAnchorsHeld_ = false;
    if (!form_->HasState(csDestroying))  // a form going has nothing to follow
        form_->ReleaseAnchors();
}

// The frame's window procedure for the form. It first grows the form as it first shows, then runs
// the shared first stage, then handles the messages the frame takes after the saved procedure has
// run.
void TsuiForm::NewParentWndProc(TMessage& message)
{
    // The rows kept off the bottom of the client area: the bottom picture's height less two; else
    // none for a 3-pixel border; else the border width less two (a 5-pixel border keeps 3).
    const int bottomInset = bottomBorderHeight_ != 0 ? bottomBorderHeight_ - 2
                            : frameBorderWidth_ == 3 ? 0
                                                     : frameBorderWidth_ - 2;
    // CM_VISIBLECHANGED with WParam set: the form is about to show. The handle is made first so
    // the growth has a window to size.
    if (message.Msg == CM_VISIBLECHANGED && message.WParam != 0 && working_ && !detached_ && !HasState(csDesigning)) {
        // The form grows before it places itself, so that one centred on
        // the screen is centred at the size it shows with.
        form_->HandleNeeded();
        KeepDesignedClientArea();
    }
    if (FrameMessageFirst(message, bottomInset))
        return;

    switch (message.Msg) {
    case WM_MDIACTIVATE:
        // LParam names the child being activated. That child refreshes the main form's MDI menu
        // and gets an active title bar; the child losing activation gets an inactive one.
        if (reinterpret_cast<HWND>(message.LParam) == form_->Handle()) {
            if (HWND client = MDIClient())
                SendMessage(client, WM_MDIREFRESHMENU, reinterpret_cast<WPARAM>(form_->Handle()), 0);
            titleBar_->SetActive(true);
        } else {
            titleBar_->SetActive(false);
        }
        break;
    case WM_KEYDOWN: ProcessKeyPress(message); break;
    case WM_SYSCOMMAND: KeyMenu(message); break;
    case WM_SHOWWINDOW:
        // At each show or hide the form's own menu is cleared; the frame's menu bar stands in for
        // it.
        form_->SetMenu<TMainMenu>(nullptr);
        if (message.WParam != 0)
            KeepDesignedClientArea();
        break;
    case WM_DESTROY:
        if (IsMDIChild() && Application != nullptr && Application->MainForm() != nullptr) {
            // The last child going (the count may or may not hold this
            // form any more while its window goes).
            TCustomForm* main = Application->MainForm();
            int others = 0;
            for (int i = 0; i < main->MDIChildCount(); ++i)
                others += main->MDIChildren(i) != form_ ? 1 : 0;
            HWND client = MDIClient();
            if (others == 0)
                SendMessage(client, WM_MDIREFRESHMENU, reinterpret_cast<WPARAM>(form_->Handle()), 0);
            if (form_->WindowState() == wsMaximized)
                SendMessage(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(form_->Handle()), 0);
        }
        break;
    // The low word of WParam is nonzero for any kind of activation.
    case WM_ACTIVATE: titleBar_->SetActive(LOWORD(message.WParam) != 0); break;
    case WM_NCPAINT:
        // A minimised form's frame is left to the system; otherwise the frame paints it.
        if (form_->WindowState() == wsMinimized)
            savedWndProc_(message);
        else
            PaintFormBorder();
        break;
    case WM_CREATE:
    case CM_RECREATEWND:
    case CM_BORDERCHANGED:
    case CN_PARENTNOTIFY:
        // The window may have its caption back: after a re-creation, a
        // border change or its first creation.
        if (form_->HandleAllocated())
            StripCaption();
        break;
    case WM_SIZE: {
        // A maximised form in design is left as it is.
        if (form_->WindowState() == wsMaximized && HasState(csDesigning))
            break;
        // For a form that started maximised, the first size message that finds it not maximised
        // puts it back at its construction bounds and ends this handling. While it is maximised,
        // the process-wide count grows to 2, and from then on each such message sets it maximised
        // again.
        if (maximisedAtStart_) {
            if (form_->WindowState() != wsMaximized) {
                form_->SetBoundsRect(normalBounds_);
                maximisedAtStart_ = false;
            } else if (gMaximisedSizeCount == 2) {
                form_->SetWindowState(wsMaximized);
            } else {
                ++gMaximisedSizeCount;
            }
            gMDIChildMaximised = true;
        }
        if (form_->WindowState() == wsMaximized && !IsMDIChild())
            PlaceOnWorkArea();
        PaintFormBorder();
        titleBar_->ProcessMaxBtn();
        // A maximised MDI child hides its title bar and scrolls its content up by the title bar's
        // height less three, once. On restore it shows the title bar again if one is wanted and
        // scrolls back, also once.
        if (IsMDIChild()) {
            const int titleHeight = titleBar_->Height();
            if (form_->WindowState() == wsMaximized) {
                internalTitleChange_ = true;
                SetTitleBarVisible(false);
                internalTitleChange_ = false;
                if (!gMDIChildMaximised) {
                    ScrollBy(0, 3 - titleHeight);
                    gMDIChildMaximised = true;
                    SendMessage(MDIClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(form_->Handle()), 0);
                }
            } else {
                if (titleBarWanted_) {
                    internalTitleChange_ = true;
                    SetTitleBarVisible(true);
                    internalTitleChange_ = false;
                }
                if (gMDIChildMaximised) {
                    ScrollBy(0, titleHeight - 3);
                    gMDIChildMaximised = false;
                    titleBar_->ProcessMaxBtn();
                    SendMessage(MDIClient(), WM_MDIRESTORE, 0, 0);
                }
            }
        }
        RegionWindow();
        break;
    }
    case WM_NCHITTEST:
        // Runs after the saved procedure's hit test: an MDI child that was bsSingle reports its
        // sizing edges as plain border, so they cannot resize it.
        if (IsMDIChild() && borderStyleAtCreation_ == bsSingle && message.Result >= HTLEFT &&
            message.Result <= HTBOTTOMRIGHT)
            message.Result = HTBORDER;
        break;
    default: break;
    }
}

// ============================================================================
// Painting and region
// ============================================================================

void TsuiForm::PaintFormBorder()
{
    // Nothing for an idle frame; the border uses the panel's colour and the visible title bar's
    // corner.
    if (working_)
        PaintFrameBorder(Color(), RoundCorner(), HasState(csDesigning));
}

void TsuiForm::Paint()
{
    // MacOS and Protein tile a resource picture over the client area in a buffer and copy it in
    // one draw; the other styles fill with the panel's colour. Either way the frame border is
    // repainted afterwards.
    if (uiStyle_ == MacOS || uiStyle_ == Protein) {
        TPicture tile;
        tile.Bitmap()->LoadFromResourceName(HInstance,
                                            uiStyle_ == MacOS ? "MACOS_FORM_BACKGROUND" : "PROTEIN_FORM_BACKGROUND");
        TBitmap buffer;
        buffer.SetSize(Width(), Height());
        TileDraw(buffer.Canvas(), &tile, ClientRect());
        Canvas()->Draw(0, 0, &buffer);
    } else {
        Fill(Canvas(), ClientRect(), Color());
    }
    PaintFormBorder();
}

void TsuiForm::RegionWindow()
{
    // Skipped in design and before the form has a window; WM_SIZE calls it again at every size.
    if (!working_ || detached_ || HasState(csDesigning) || !form_->HandleAllocated())
        return;
    RegionFormWindow(form_, RoundCorner(), RoundCornerBottom());
}
