// TStatusBar: panels, the simple text, owner drawing and the size grip.
#include "platform/vcl/StatusBar.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "platform/win/User.h"

#include <algorithm>

namespace {

// Side of the square size grip in the client area's bottom-right corner; GripRect, the hit test
// and the painted lines all depend on it.
constexpr int kGripSize = 15;

}  // namespace

// The names follow the enum's declaration order; the info object is built once on first use.
const TTypeInfo& EnumTypeInfo(TStatusPanelStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TStatusPanelStyle", {"psText", "psOwnerDraw"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TStatusPanelBevel)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TStatusPanelBevel", {"pbNone", "pbLowered", "pbRaised"});
    return info;
}

// ===== TStatusPanel ========================================================

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

// The declared defaults equal the member initializers in the header, so a change to either must be
// made to both.
void TStatusPanel::Publish(TPublisher<TStatusPanel>& p)
{
    p.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
    p.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
    p.Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
    p.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    p.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth);
}

// Copies all five fields from another panel and reports one change; any other kind of source goes
// to the base Assign.
void TStatusPanel::Assign(TPersistent* source)
{
    if (auto* panel = dynamic_cast<TStatusPanel*>(source)) {
        text_ = panel->text_;
        width_ = panel->width_;
        style_ = panel->style_;
        alignment_ = panel->alignment_;
        bevel_ = panel->bevel_;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

// Each setter returns early on an equal value, so an unchanged property causes no repaint.
void TStatusPanel::SetText(const AnsiString& value)
{
    if (value == text_)
        return;
    text_ = value;
    Changed(false);
}

void TStatusPanel::SetWidth(int value)
{
    if (value == width_)
        return;
    width_ = value;
    // Only Width passes true to Changed, because a new width moves the rectangle of every later
    // panel.
    Changed(true);
}

void TStatusPanel::SetStyle(TStatusPanelStyle value)
{
    if (value == style_)
        return;
    style_ = value;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel value)
{
    if (value == bevel_)
        return;
    bevel_ = value;
    Changed(false);
}

// ===== TStatusPanels =======================================================

TStatusPanels::TStatusPanels(TStatusBar* statusBar) : TCollection(TStatusPanel::StaticClass()), statusBar_(statusBar) {}

// The collection's owner is the bar, so the ownership chain of a panel leads up to the status bar.
TPersistent* TStatusPanels::GetOwner()
{
    return statusBar_;
}

// Ignores which item changed and repaints the whole bar, so any panel edit redraws every panel.
void TStatusPanels::Update(TCollectionItem*)
{
    statusBar_->Invalidate();
}

// ===== TStatusBar ==========================================================

TStatusBar::TStatusBar(TComponent* owner) : TCustomControl(owner), panels_(std::make_unique<TStatusPanels>(this))
{
    // csOpaque holds because Paint fills the whole client area before drawing anything.
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    // Zero width, 19 high; alBottom then stretches the width to the parent's.
    SetBounds(0, 0, 0, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::Publish(TPublisher<TStatusBar>& p)
{
    p.Property("AutoHint", &TStatusBar::AutoHint, &TStatusBar::SetAutoHint).Default(false);
    p.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
    p.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    p.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    p.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
    p.Property("UseSystemFont", &TStatusBar::UseSystemFont, &TStatusBar::SetUseSystemFont).Default(true);
    p.Property("OnDrawPanel", &TStatusBar::GetOnDrawPanel, &TStatusBar::SetOnDrawPanel);
}

const TMessageMap& TStatusBar::MessageMap()
{
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TStatusBar::WMNCHitTest>(WM_NCHITTEST),
                                     OnMessage<&TStatusBar::WMNCLButtonDown>(WM_NCLBUTTONDOWN),
                                     OnMessage<&TStatusBar::WMSetCursor>(WM_SETCURSOR),
                                 });
    return map;
}

void TStatusBar::SetPanels(TStatusPanels* value)
{
    // Copies the given panels into the bar's own collection; the bar never adopts the passed
    // object.
    panels_->Assign(value);
}

void TStatusBar::SetSimplePanel(bool value)
{
    if (value == simplePanel_)
        return;
    simplePanel_ = value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& value)
{
    if (value == simpleText_)
        return;
    simpleText_ = value;
    // The simple text is only visible in simple mode, so otherwise no repaint is needed.
    if (simplePanel_)
        Invalidate();
}

void TStatusBar::SetSizeGrip(bool value)
{
    if (value == sizeGrip_)
        return;
    sizeGrip_ = value;
    Invalidate();
}

// Walks the panels left to right. Each panel starts 2 pixels after the previous one's right edge
// and is clipped to the client's right. The last panel always runs to the right edge, whatever its
// Width. With client right 200 and widths 50, 80, 30 the panels are 0..50, 52..132 and 134..200.
// With right 100 and three widths of 80, the third gets 102..100, which Paint skips as empty. An
// index out of range yields an empty rectangle.
RECT TStatusBar::PanelRect(int index)
{
    const RECT c = ClientRect();
    int x = 0;
    for (int i = 0; i < panels_->Count(); ++i) {
        const int w = panels_->Items(i)->Width();
        const bool last = i == panels_->Count() - 1;
        const int right = last ? c.right : std::min(x + w, c.right);
        if (i == index)
            return {x, 2, right, c.bottom};
        x = right + 2;
    }
    return {0, 0, 0, 0};
}

// Stricter than GripShown: it also needs a parent form whose border style is sizeable or a size
// tool window. A grip can therefore be drawn on a fixed-border form without responding to the
// mouse.
bool TStatusBar::GripActive()
{
    if (!sizeGrip_)
        return false;
    TCustomForm* form = GetParentForm();
    if (form == nullptr || form->WindowState() == wsMaximized)
        return false;
    return form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin;
}

bool TStatusBar::GripShown()
{
    if (!sizeGrip_)
        return false;
    TCustomForm* form = GetParentForm();
    // Without a parent form the grip is still drawn.
    return form == nullptr || form->WindowState() != wsMaximized;
}

RECT TStatusBar::GripRect()
{
    // Depends only on sizeGrip_, not on the form's state; callers check GripShown or GripActive
    // first.
    if (!sizeGrip_)
        return {0, 0, 0, 0};
    const RECT c = ClientRect();
    return {c.right - kGripSize, c.bottom - kGripSize, c.right, c.bottom};
}

void TStatusBar::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const RECT& rect)
{
    // The default forwards to OnDrawPanel; without a handler an owner-draw panel shows only its
    // bevel.
    if (OnDrawPanel.Assigned())
        OnDrawPanel(this, panel, rect);
}

void TStatusBar::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT c = ClientRect();
    canvas->Brush()->SetColor(Color());
    // The whole client area is filled first; everything after draws over it.
    canvas->FillRect(c);
    canvas->Font()->Assign(Font());
    // Text is inset 2 pixels on each side, drawn on one line, vertically centred, and with
    // DT_NOPREFIX, so an '&' shows literally. The transparent background lets the fill show
    // through.
    auto drawText = [&](const AnsiString& text, RECT r, TAlignment alignment) {
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ColorToRGB(Font()->Color()));
        r.left += 2;
        r.right -= 2;
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        format |= alignment == taCenter ? DT_CENTER : alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    };
    // With no panels the control's Caption is shown, unless SimplePanel selects SimpleText; both
    // start 2 pixels down, like the panels.
    if (simplePanel_ || panels_->Count() == 0) {
        RECT r{0, 2, c.right, c.bottom};
        drawText(simplePanel_ ? simpleText_ : Caption(), r, taLeftJustify);
    } else {
        for (int i = 0; i < panels_->Count(); ++i) {
            TStatusPanel* panel = panels_->Items(i);
            RECT r = PanelRect(i);
            // Panels pushed past the right edge by PanelRect come back empty and are not drawn.
            if (r.right <= r.left)
                continue;
            if (panel->Bevel() != pbNone) {
                const bool lowered = panel->Bevel() == pbLowered;
                // Lowered and raised bevels differ only by swapping the shadow and highlight
                // colours.
                Frame3D(canvas, r, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, 1);
            }
            if (panel->Style() == psOwnerDraw) {
                // The handler draws on the same canvas, inside the bevel.
                const int saved = SaveDC(canvas->Handle());
                IntersectClipRect(canvas->Handle(), r.left, r.top, r.right, r.bottom);
                DrawPanel(panel, r);
                RestoreDC(canvas->Handle(), saved);
            } else {
                drawText(panel->Text(), r, panel->Alignment());
            }
        }
    }
    // The grip is drawn last, over the corner of the last panel.
    if (GripShown()) {
        // Three diagonal pairs of lines in the corner.
        const RECT g = GripRect();
        for (int i = 0; i < 3; ++i) {
            // o takes the values 2, 6 and 10. Each pass draws one highlight diagonal, then two
            // shadow diagonals shifted one pixel apart, from the bottom edge to the right edge.
            // For i = 0 the highlight runs from (right-3, bottom) to (right, bottom-3).
            const int o = 4 * i + 2;
            canvas->Pen()->SetColor(clBtnHighlight);
            canvas->MoveTo(g.right - o - 1, g.bottom);
            canvas->LineTo(g.right, g.bottom - o - 1);
            canvas->Pen()->SetColor(clBtnShadow);
            canvas->MoveTo(g.right - o, g.bottom);
            canvas->LineTo(g.right, g.bottom - o);
            canvas->MoveTo(g.right - o + 1, g.bottom);
            canvas->LineTo(g.right, g.bottom - o + 1);
        }
    }
}

void TStatusBar::WMNCHitTest(TMessage& message)
{
    // The base result comes first; only points it classes as client area can be turned into the
    // grip.
    Inherited<TStatusBar>(message);
    if (message.Result != HTCLIENT || !GripActive())
        return;
    // The message carries screen coordinates, while GripRect is in client coordinates.
    const POINT p = ScreenToClient({message.XPos(), message.YPos()});
    const RECT g = GripRect();
    if (p.x >= g.left && p.x < g.right && p.y >= g.top && p.y < g.bottom)
        message.Result = HTBOTTOMRIGHT;
}

void TStatusBar::WMNCLButtonDown(TMessage& message)
{
    // The grip sizes the form, not the bar.
    if (message.WParam == static_cast<WPARAM>(HTBOTTOMRIGHT) && GripActive()) {
        if (TCustomForm* form = GetParentForm()) {
            // A sizing system command is sent to the form with the original cursor position, so
            // the drag resizes the form rather than the bar.
            SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_SIZE + 8, message.LParam);
            return;
        }
    }
    Inherited<TStatusBar>(message);
}

void TStatusBar::WMSetCursor(TMessage& message)
{
    // The low word of lParam holds the hit-test code. WMNCHitTest only returns this code while
    // GripActive holds. A Result of 1 tells Windows the cursor has been set.
    if (message.LParamLo() == HTBOTTOMRIGHT) {
        ::SetCursor(LoadCursorA(0, IDC_SIZENWSE));
        message.Result = 1;
        return;
    }
    Inherited<TStatusBar>(message);
}
