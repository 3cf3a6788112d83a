// Skinned panels: the picture panels and the themed, collapsible panel.
//
// Contents: TsuiCustomPanel and TsuiImagePanel; TsuiPanel (theme, painting,
// collapse and expand).
#include "skin/SUIImagePanel.h"

#include "platform/classes/Resources.h"
#include "platform/classes/TypInfo.h"
#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"

// Provides the skinned panels. TsuiCustomPanel keeps a picture whose every change runs
// PictureChanged: auto-size and transparency are applied, then the panel is cleared and repainted.
// Its Paint composes everything in an off-screen bitmap (the picture in its draw style or a colour
// fill, then the caption) and copies it to the window in one BitBlt, while background erasing is
// answered as done. TsuiPanel is a themed panel with a title bar taken from the theme's side-bar
// picture, a caption and a collapse button. fullHeight_ holds the expanded height while the real
// height shrinks: Push shrinks the panel to the title in 15-pixel steps and hides its visible
// children, and Pop shows them again and grows the panel back. animating_ guards both runs against
// nesting, because messages are processed between steps.
const TTypeInfo& EnumTypeInfo(TsuiDrawStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TsuiDrawStyle", {"suiNormal", "suiStretch", "suiTile"});
    return info;
}

// ============================================================================
// TsuiCustomPanel, TsuiImagePanel
// ============================================================================

TsuiCustomPanel::TsuiCustomPanel(TComponent* owner) : TCustomPanel(owner), picture_(std::make_unique<TPicture>())
{
    Assert(picture_ != nullptr, "The panel has no picture", "SUIImagePanel");
    // Every Assign or load of the picture reaches PictureChanged through this hook.
    picture_->OnChange = MakeEvent<&TsuiCustomPanel::PictureChanged>(this);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    Repaint();
}

TsuiCustomPanel::~TsuiCustomPanel() = default;

const TMessageMap& TsuiCustomPanel::MessageMap()
{
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiCustomPanel::WMEraseBkgnd>(WM_ERASEBKGND),
                                 });
    return map;
}

void TsuiCustomPanel::SetPicture(TPicture* value)
{
    picture_->Assign(value);
    ClearPanel();
    Repaint();
}

void TsuiCustomPanel::SetDrawStyle(TsuiDrawStyle value)
{
    drawStyle_ = value;
    ClearPanel();
    Repaint();
}

void TsuiCustomPanel::SetTransparent(bool value)
{
    transparent_ = value;
    // Only an existing graphic is changed here; a graphic loaded later gets the flag through
    // PictureChanged.
    if (picture_->Graphic() != nullptr)
        ApplyTransparent();
    Repaint();
}

void TsuiCustomPanel::SetAutoSize(bool value)
{
    autoSize_ = value;
    if (picture_->Graphic() != nullptr)
        ApplyAutoSize();
}

void TsuiCustomPanel::SetCaptionPosX(int value)
{
    captionPosX_ = value;
    Repaint();
}

void TsuiCustomPanel::SetCaptionPosY(int value)
{
    captionPosY_ = value;
    Repaint();
}

void TsuiCustomPanel::ApplyAutoSize()
{
    if (!autoSize_)
        return;
    const TAlign align = Align();
    // Width follows the picture unless the alignment fixes it, and height the same: an alTop panel
    // with a 200 x 50 picture becomes 50 high and keeps its width.
    if (align != alTop && align != alBottom && align != alClient)
        SetWidth(picture_->Width());
    if (align != alLeft && align != alRight && align != alClient)
        SetHeight(picture_->Height());
}

void TsuiCustomPanel::ApplyTransparent()
{
    TGraphic* graphic = picture_->Graphic();
    if (graphic != nullptr && graphic->Transparent() != transparent_)
        graphic->SetTransparent(transparent_);
}

void TsuiCustomPanel::PictureChanged(TObject*)
{
    if (picture_->Graphic() != nullptr) {
        if (autoSize_)
            ApplyAutoSize();
        ApplyTransparent();
    }
    ClearPanel();
    Repaint();
}

void TsuiCustomPanel::ClearPanel()
{
    // Without a window handle there is nothing to clear; the next Paint draws the whole area
    // anyway.
    if (!HandleAllocated())
        return;
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TsuiCustomPanel::Resize()
{
    inherited::Resize();
    Repaint();
}

void TsuiCustomPanel::Paint()
{
    const RECT client = ClientRect();
    // All drawing goes to this buffer of the client size, and the window receives only the
    // finished picture at the BitBlt below.
    TBitmap buffer;
    buffer.SetSize(client.right, client.bottom);
    TCanvas* canvas = buffer.Canvas();
    // When transparent, DoTrans draws into the buffer first, and the colour fill below is skipped,
    // so what it drew stays wherever no picture covers it.
    if (transparent_)
        DoTrans(canvas, this);

    TGraphic* graphic = picture_->Graphic();
    if (graphic != nullptr && !graphic->Empty()) {
        switch (drawStyle_) {
        case suiStretch: canvas->StretchDraw(client, graphic); break;
        case suiTile: TileDraw(canvas, picture_.get(), client); break;
        case suiNormal: canvas->Draw(0, 0, graphic); break;
        }
    } else if (!transparent_) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(client);
    }

    canvas->Brush()->SetStyle(bsClear);
    const AnsiString& text = Caption();
    // Blank or all-space text draws nothing.
    if (!Trim(text).empty()) {
        canvas->Font()->Assign(Font());
        // If either position is -1, the caption is laid out by Alignment and centred vertically in
        // the client area; otherwise both coordinates are used as given.
        if (captionPosX_ == -1 || captionPosY_ == -1) {
            UINT format = DT_VCENTER | DT_SINGLELINE;
            switch (Alignment()) {
            case taLeftJustify: format |= DT_LEFT; break;
            case taRightJustify: format |= DT_RIGHT; break;
            case taCenter: format |= DT_CENTER; break;
            }
            RECT r = client;
            DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, format);
        } else {
            canvas->TextOut(captionPosX_, captionPosY_, text);
        }
    }

    BitBlt(Canvas()->Handle(), 0, 0, client.right, client.bottom, canvas->Handle(), 0, 0, SRCCOPY);
}

void TsuiCustomPanel::WMEraseBkgnd(TMessage& message)
{
    // Result 1 reports the background as erased, so nothing is filled between paints and Paint
    // covers the area alone.
    message.Result = 1;
}

TsuiImagePanel::TsuiImagePanel(TComponent* owner) : TsuiCustomPanel(owner) {}

void TsuiImagePanel::Publish(TPublisher<TsuiImagePanel>& p)
{
    p.Property("Picture", &TsuiImagePanel::Picture, &TsuiImagePanel::SetPicture);
    p.Property("DrawStyle", &TsuiImagePanel::DrawStyle, &TsuiImagePanel::SetDrawStyle).Default(suiNormal);
    p.Property("Transparent", &TsuiImagePanel::Transparent, &TsuiImagePanel::SetTransparent).Default(false);
    p.Property("AutoSize", &TsuiImagePanel::AutoSize, &TsuiImagePanel::SetAutoSize).Default(false);
}

// ============================================================================
// TsuiPanel
// ============================================================================

TsuiPanel::TsuiPanel(TComponent* owner) : TCustomPanel(owner), titleBitmap_(std::make_unique<TBitmap>())
{
    SetWidth(100);
    // Calls the control's own height setter, skipping this class's override, which would also
    // record fullHeight_.
    TControl::SetHeight(100);
    SetUIStyle(GetSUIFormStyle(owner));
}

TsuiPanel::~TsuiPanel() = default;

void TsuiPanel::Publish(TPublisher<TsuiPanel>& p)
{
    p.Property("UIStyle", &TsuiPanel::UIStyle, &TsuiPanel::SetUIStyle);
    p.Property("FileTheme", &TsuiPanel::FileTheme, &TsuiPanel::SetFileTheme);
    p.Color("BorderColor", &TsuiPanel::BorderColor, &TsuiPanel::SetBorderColor);
    p.Color("CaptionFontColor", &TsuiPanel::CaptionFontColor, &TsuiPanel::SetCaptionFontColor);
    p.Property("ShowButton", &TsuiPanel::ShowButton, &TsuiPanel::SetShowButton).Default(true);
    // The stored Height is the expanded height from fullHeight_, not the collapsed one.
    p.Property("Height", &TsuiPanel::FullHeight, &TsuiPanel::SetHeight);
    p.Property("OnPush", &TsuiPanel::OnPush);
    p.Property("OnPop", &TsuiPanel::OnPop);
}

const TMessageMap& TsuiPanel::MessageMap()
{
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiPanel::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiPanel::CMControlListChange>(CM_CONTROLLISTCHANGE),
                                 });
    return map;
}

// --- Theme ------------------------------------------------------------------------

void TsuiPanel::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    // While SetFileTheme re-applies the style, only FromThemeFile is carried out; any other style
    // is stored but not applied.
    if (applyingFileTheme_ && value != FromThemeFile)
        return;
    SetColor(clWhite);
    TsuiUIStyle effective = value;
    // The pack supplies the title picture and colours when it is in use; otherwise the built-in
    // style in `effective` does.
    if (UsingFileTheme(fileTheme_, value, effective)) {
        fileTheme_->GetBitmap(SUI_THEME::SideChannelBarImage, titleBitmap_.get());
        borderColor_ = fileTheme_->GetColor(SUI_THEME::ControlBorderColor);
        // The pack's font colour only says whether the theme is light or
        // dark: a few known values ask for black, every other for white.
        const TColor font = fileTheme_->GetColor(SUI_THEME::ControlFontColor);
        switch (font) {
        case 0x00020000:
        case 0x00040000:
        case 0x00030000:
        case 0x00050000:
        case 0x007A5316:
        case 0x0022630F: captionFontColor_ = clBlack; break;
        default: captionFontColor_ = clWhite; break;
        }
    } else {
        GetInsideThemeBitmap(effective, SUI_THEME::SideChannelBarImage, titleBitmap_.get());
        borderColor_ = GetInsideThemeColor(effective, SUI_THEME::ControlBorderColor);
        captionFontColor_ =
            effective == MacOS ? clBlack : GetInsideThemeColor(effective, SUI_THEME::MenuSelectedFontColor);
    }
    // Through the height setter twice, so the children are laid out again
    // under the new caption bar.
    const int full = fullHeight_;
    // While collapsed and not designing, SetHeight only records fullHeight_, so the visible height
    // stays at the title.
    SetHeight(full - 1);
    SetHeight(full);
    Repaint();
}

void TsuiPanel::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    // The flag makes SetUIStyle ignore built-in styles during this one call and is cleared right
    // after.
    applyingFileTheme_ = true;
    SetUIStyle(uiStyle_);
    applyingFileTheme_ = false;
}

void TsuiPanel::SetBorderColor(TColor value)
{
    borderColor_ = value;
    Repaint();
}

void TsuiPanel::SetCaptionFontColor(TColor value)
{
    captionFontColor_ = value;
    Repaint();
}

void TsuiPanel::SetShowButton(bool value)
{
    showButton_ = value;
    Repaint();
}

void TsuiPanel::SetHeight(int value)
{
    // fullHeight_ always takes the value; a collapsed panel at run time reaches it only when Pop
    // grows it.
    fullHeight_ = value;
    if (ComponentState().Contains(csDesigning) || expanded_)
        TControl::SetHeight(value);
}

void TsuiPanel::Notification(TComponent* component, TOperation operation)
{
    inherited::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_ && fileTheme_ != nullptr) {
        fileTheme_ = nullptr;
        // The children are restyled here because SetUIStyle does not touch them.
        ContainerApplyUIStyle(this, DeepBlue, nullptr);
        SetUIStyle(DeepBlue);
    }
}

// --- Layout -------------------------------------------------------------------------

int TsuiPanel::TitleHeight() const
{
    // The title picture's height; 0 for an empty picture, in which case Push collapses to 20
    // instead.
    return titleBitmap_->Height();
}

void TsuiPanel::AdjustClientRect(RECT& rect)
{
    rect = ClientRect();
    rect.left += 3;
    rect.right -= 3;
    rect.bottom -= 3;
    // The top is absolute: a 24-pixel title puts the children from y 27.
    rect.top = TitleHeight() + 3;
}

void TsuiPanel::Resize()
{
    inherited::Resize();
    // Only sizes taken while expanded and outside an animation become the expanded height, so the
    // animation's steps never overwrite it.
    if (!animating_ && expanded_)
        fullHeight_ = TControl::Height();
}

// --- Painting -----------------------------------------------------------------------

bool TsuiPanel::ButtonShown() const
{
    const TAlign align = Align();
    // These alignments fix the height, so the button is hidden for them, matching Push's refusal.
    return showButton_ && align != alClient && align != alLeft && align != alRight;
}

void TsuiPanel::DrawButton(TCanvas* canvas)
{
    TBitmap strip;
    strip.LoadFromResourceName(HInstance, "PANEL_BUTTON");
    // The strip holds four frames side by side: 1 and 2 are the expanded button normal and hot, 3
    // and 4 the collapsed one. A 64-wide strip gives 16-pixel frames.
    const int fw = strip.Width() / 4;
    const int bh = strip.Height();
    const int width = Width();
    RECT hit;
    hit.left = width - 1 - fw - 4;
    hit.top = (TitleHeight() - bh) / 2;
    hit.right = hit.left + fw;
    hit.bottom = hit.top + bh;
    POINT mouse{-1, -1};
    // If the cursor cannot be read, the point stays at (-1, -1), outside the button, and the
    // normal frame is drawn.
    if (GetCursorPos(&mouse))
        mouse = ScreenToClient(mouse);
    int frame = 0;
    if (!InRect(mouse, hit)) {
        frame = expanded_ ? 1 : 3;
        // buttonHot_ is set only here; MouseUp acts on the value from the last paint, which
        // MouseMove keeps current over the title bar.
        buttonHot_ = false;
    } else {
        frame = expanded_ ? 2 : 4;
        buttonHot_ = true;
    }
    TBitmap button;
    SpitBitmap(&strip, &button, 4, frame);
    // The picture's magenta corners are transparent, as in every theme picture.
    button.SetTransparentColor(SUITransparentColor);
    button.SetTransparent(true);
    canvas->Draw(width - fw - 4, (hit.bottom - bh) / 2 + 2, &button);
}

void TsuiPanel::PaintButton()
{
    if (ButtonShown())
        DrawButton(Canvas());
}

void TsuiPanel::Paint()
{
    const int width = Width();
    TBitmap buffer;
    buffer.SetSize(width, fullHeight_);
    TCanvas* canvas = buffer.Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->Pen()->SetColor(borderColor_);
    // One call draws the border in the pen colour and fills the inside with the panel colour.
    canvas->Rectangle(ClientRect());

    if (!titleBitmap_->Empty())
        canvas->StretchDraw(RECT{1, 0, width - 1, titleBitmap_->Height()}, titleBitmap_.get());

    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(captionFontColor_);
    const AnsiString& text = Caption();
    RECT bar{0, 0, width, TitleHeight()};
    if (BiDiMode() == bdRightToLeft && FormatSettings().MiddleEast) {
        // Right-to-left captions end 10 pixels from the right, 20 when showButton_ is set, to
        // clear the button.
        bar.right -= 10;
        if (showButton_)
            bar.right -= 10;
        DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &bar,
                  DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    } else {
        bar.left = 10;
        DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &bar, DT_VCENTER | DT_SINGLELINE);
    }

    if (ButtonShown())
        DrawButton(canvas);

    BitBlt(Canvas()->Handle(), 0, 0, width, fullHeight_, canvas->Handle(), 0, 0, SRCCOPY);
}

void TsuiPanel::WMEraseBkgnd(TMessage& message)
{
    message.Result = 1;
}

// --- Collapse and expand ---------------------------------------------------------------

void TsuiPanel::MouseMove(TShiftState shift, int x, int y)
{
    inherited::MouseMove(shift, x, y);
    // Only the button is repainted, so its hot frame follows the mouse without a full Paint.
    if (showButton_ && y < TitleHeight())
        PaintButton();
}

void TsuiPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    inherited::MouseUp(button, shift, x, y);
    // The animation processes messages between its steps: a click arriving
    // then would start a nested run and leave Expanded wrong.
    if (animating_)
        return;
    if (button == mbLeft && buttonHot_) {
        if (expanded_)
            Push();
        else
            Pop();
        Repaint();
    }
}

void TsuiPanel::StepHeight(int value)
{
    TControl::SetHeight(value);
    Refresh();
}

void TsuiPanel::CMControlListChange(TMessage& message)
{
    // A child leaving the list (WParam 0) is dropped from hiddenChildren_, so Pop does not show a
    // control that is no longer in the panel.
    if (message.WParam == 0)
        std::erase(hiddenChildren_, reinterpret_cast<TControl*>(message.LParam));
    Inherited<TsuiPanel>(message);
}

void TsuiPanel::HideChildren()
{
    // Only children visible now are recorded, so any child hidden before the collapse stays hidden
    // after Pop.
    hiddenChildren_.clear();
    for (int i = 0; i < ControlCount(); ++i) {
        if (Controls(i)->Visible())
            hiddenChildren_.push_back(Controls(i));
    }
    // The focus leaves the panel at once for the control after it, rather
    // than going from child to child as each one hides.
    if (HandleAllocated() && GetFocus() != nullptr && IsChild(Handle(), GetFocus())) {
        std::vector<TWinControl*> order;
        GetTabOrderList(order);
        TCustomForm* form = GetParentForm();
        if (!order.empty() && form != nullptr) {
            TWinControl* next = form->FindNextControl(order.back(), true, true, false);
            // The focus moves only to a control outside the panel; otherwise it is left where it
            // is.
            if (next != nullptr && !ContainsControl(next))
                next->SetFocus();
        }
    }
    for (TControl* child : hiddenChildren_)
        child->SetVisible(false);
}

void TsuiPanel::ShowHiddenChildren()
{
    // The list is moved out and emptied before any child is shown, so list-change messages raised
    // by SetVisible work on an empty list.
    const std::vector<TControl*> children = std::move(hiddenChildren_);
    hiddenChildren_.clear();
    for (TControl* child : children)
        child->SetVisible(true);
}

void TsuiPanel::Push()
{
    const TAlign align = Align();
    // The exception comes before any state changes.
    if (align == alClient || align == alLeft || align == alRight)
        throw Exception("Can't push when Align is alClient, alLeft or alRight.");
    // Processing messages between the steps may bring a second click on
    // the button; it waits for the running animation instead of nesting.
    if (animating_)
        return;
    const int target = TitleHeight() == 0 ? 20 : TitleHeight();
    animating_ = true;
    // Example: from 120 down to a 24-pixel title the steps are 105, 90, 75, 60, 45 and 30; then 15
    // is not above 24, so the last step goes to 24.
    while (TControl::Height() - 15 > target) {
        StepHeight(TControl::Height() - 15);
        if (Application != nullptr)
            Application->ProcessMessages();
    }
    StepHeight(target);
    // Children stay visible while the panel shrinks and are hidden only at the end.
    HideChildren();
    animating_ = false;
    // expanded_ changes only after the steps; during them animating_ alone keeps Resize from
    // recording heights.
    expanded_ = false;
    Repaint();
    if (OnPush.Assigned())
        OnPush(this);
}

void TsuiPanel::Pop()
{
    if (animating_)
        return;
    animating_ = true;
    // Children are shown first, so they appear as the panel opens.
    ShowHiddenChildren();
    // Example: from 24 back to a full height of 120 the steps are 39, 54, 69, 84, 99 and 114, then
    // 120 exactly.
    while (TControl::Height() + 15 < fullHeight_) {
        StepHeight(TControl::Height() + 15);
        if (Application != nullptr)
            Application->ProcessMessages();
    }
    StepHeight(fullHeight_);
    animating_ = false;
    expanded_ = true;
    Repaint();
    if (OnPop.Assigned())
        OnPop(this);
}
