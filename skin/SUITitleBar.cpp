// The title bar of skinned windows.
//
// Contents: the window menu; buttons and sections; the title bar (theme,
// layout and painting, mouse, buttons' actions).
#include "skin/SUITitleBar.h"

#include "platform/classes/TypInfo.h"
#include "platform/gdi/DeviceText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Icon.h"
#include "platform/win/User.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"
#include "skin/Suiresdef.h"

#include <algorithm>

const TTypeInfo& EnumTypeInfo(TsuiTitleBarBtnType)
{
    // Names are listed in the enumerators' order, suiMax through suiCustom.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TsuiTitleBarBtnType", {"suiMax", "suiMin", "suiClose", "suiHelp", "suiControlBox", "suiCustom"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TsuiTitleBarAlign)
{
    // Names are listed in the enumerators' order, suiLeft through suiClient.
    static const TTypeInfo info = MakeEnumTypeInfo("TsuiTitleBarAlign", {"suiLeft", "suiRight", "suiClient"});
    return info;
}

namespace {

// The right-to-left layouts apply on a Middle-East locale only.
bool RightToLeft(const TControl* control)
{
    // Both conditions must hold: a right-to-left control on any other locale is laid out left to
    // right.
    return control->BiDiMode() == bdRightToLeft && FormatSettings().MiddleEast;
}

// Places a form on the work area widened by 2 pixels left, top and right and
// down to its last row, as a maximised skinned window lies.
void PlaceOnWorkArea(TCustomForm* form)
{
    const RECT area = GetWorkAreaRect();
    PlaceControl(form, RECT{area.left - 2, area.top - 2, area.right + 2, area.bottom});
}

}  // namespace

// ============================================================================
// The window menu
// ============================================================================

TsuiTitleBarPopupMenu::TsuiTitleBarPopupMenu(TComponent* owner) : TsuiPopupMenu(owner)
{
    // maManual keeps the framework from inserting accelerator characters into these fixed
    // captions.
    SetAutoHotkeys(maManual);
    // The third caption, "-", makes a separator; it gets no click handler, and Popup does not
    // touch items_[2].
    const char* captions[4] = {SUI_TITLE_MENUITEM_MINIMIZE, SUI_TITLE_MENUITEM_MAXIMIZE, "-", SUI_TITLE_MENUITEM_CLOSE};
    for (int i = 0; i < 4; ++i) {
        // Each item is owned by the menu and added in array order, so items_ indexes match menu
        // positions.
        items_[i] = New<TMenuItem>(this);
        items_[i]->SetCaption(captions[i]);
        Items()->Add(items_[i]);
    }
    items_[0]->SetOnClick(MakeEvent<&TsuiTitleBarPopupMenu::MinimizeClick>(this));
    items_[1]->SetOnClick(MakeEvent<&TsuiTitleBarPopupMenu::MaximizeClick>(this));
    items_[3]->SetOnClick(MakeEvent<&TsuiTitleBarPopupMenu::CloseClick>(this));
    MenuAdded();
}

void TsuiTitleBarPopupMenu::Popup(int x, int y)
{
    // Flags for minimise, maximise and close, set only from buttons that are shown; with no title
    // bar, all three items end up disabled.
    bool present[3] = {false, false, false};
    if (titleBar_ != nullptr) {
        for (int i = 0; i < titleBar_->Buttons()->Count(); ++i) {
            TsuiTitleBarButton* button = titleBar_->Buttons()->Items(i);
            if (!button->Shown())
                continue;
            if (button->ButtonType() == suiMin)
                present[0] = true;
            else if (button->ButtonType() == suiMax)
                present[1] = true;
            else if (button->ButtonType() == suiClose)
                present[2] = true;
        }
        // In a right-to-left layout the menu opens 176 pixels further right, the same shift
        // DoClick applies to a control-box menu.
        if (RightToLeft(titleBar_))
            x += 176;
    }
    // items_[3] is Close; the separator at items_[2] is skipped.
    items_[0]->SetEnabled(present[0]);
    items_[1]->SetEnabled(present[1]);
    items_[3]->SetEnabled(present[2]);
    TsuiPopupMenu::Popup(x, y);
}

void TsuiTitleBarPopupMenu::MinimizeClick(TObject*)
{
    if (titleBar_ == nullptr)
        return;
    // As the minimise button does, whether or not the title bar has one.
    for (int i = 0; i < titleBar_->Buttons()->Count(); ++i) {
        if (titleBar_->Buttons()->Items(i)->ButtonType() == suiMin) {
            titleBar_->Buttons()->Items(i)->DoClick();
            return;
        }
    }
}

void TsuiTitleBarPopupMenu::MaximizeClick(TObject*)
{
    if (titleBar_ == nullptr)
        return;
    // Unlike minimise, only shown maximise buttons count, and every one of them is clicked; with
    // none shown the item does nothing.
    for (int i = 0; i < titleBar_->Buttons()->Count(); ++i) {
        TsuiTitleBarButton* button = titleBar_->Buttons()->Items(i);
        if (button->Shown() && button->ButtonType() == suiMax)
            button->DoClick();
    }
}

void TsuiTitleBarPopupMenu::CloseClick(TObject*)
{
    if (titleBar_ != nullptr) {
        // Going through the form's Close lets the form's own close handling run.
        if (TCustomForm* form = titleBar_->ParentForm())
            form->Close();
    }
}

// ============================================================================
// Buttons and sections
// ============================================================================

TsuiTitleBarButton::TsuiTitleBarButton(TCollection* collection)
    : TCollectionItem(collection), picNormal_(std::make_unique<TPicture>()), picMouseOn_(std::make_unique<TPicture>()),
      picMouseDown_(std::make_unique<TPicture>())
{}

TsuiTitleBarButton::~TsuiTitleBarButton() = default;

void TsuiTitleBarButton::Publish(TPublisher<TsuiTitleBarButton>& p)
{
    // Every setter published here ends in Changed, directly or through SetUIStyle, so a value set
    // from a stream or an inspector repaints the title bar.
    p.Property("Visible", &TsuiTitleBarButton::Visible, &TsuiTitleBarButton::SetVisible).Default(true);
    p.Property("ButtonType", &TsuiTitleBarButton::ButtonType, &TsuiTitleBarButton::SetButtonType).Default(suiCustom);
    p.Property("Transparent", &TsuiTitleBarButton::Transparent, &TsuiTitleBarButton::SetTransparent).Default(false);
    p.Property("Top", &TsuiTitleBarButton::Top, &TsuiTitleBarButton::SetTop).Default(2);
    p.Property("UIStyle", &TsuiTitleBarButton::UIStyle, &TsuiTitleBarButton::SetUIStyle);
    p.Property("PicNormal", &TsuiTitleBarButton::PicNormal, &TsuiTitleBarButton::SetPicNormal);
    p.Property("PicMouseOn", &TsuiTitleBarButton::PicMouseOn, &TsuiTitleBarButton::SetPicMouseOn);
    p.Property("PicMouseDown", &TsuiTitleBarButton::PicMouseDown, &TsuiTitleBarButton::SetPicMouseDown);
    p.Property("ControlBoxMenu", &TsuiTitleBarButton::ControlBoxMenu, &TsuiTitleBarButton::SetControlBoxMenu);
}

void TsuiTitleBarButton::Assign(TPersistent* source)
{
    // A source of any other type goes to the base class's Assign.
    auto* other = dynamic_cast<TsuiTitleBarButton*>(source);
    if (other == nullptr) {
        TCollectionItem::Assign(source);
        return;
    }
    // Fields are copied directly, so SetButtonType's single-control-box check and SetUIStyle's
    // frame loading do not run. The control-box menu pointer is shared rather than duplicated, and
    // one Changed at the end repaints.
    visible_ = other->visible_;
    buttonType_ = other->buttonType_;
    transparent_ = other->transparent_;
    top_ = other->top_;
    uiStyle_ = other->uiStyle_;
    picNormal_->Assign(other->picNormal_.get());
    picMouseOn_->Assign(other->picMouseOn_.get());
    picMouseDown_->Assign(other->picMouseDown_.get());
    controlBoxMenu_ = other->controlBoxMenu_;
    Changed();
}

TsuiTitleBar* TsuiTitleBarButton::TitleBar() const
{
    // Null when the item sits in any other kind of collection or in none, so every caller checks
    // the result.
    auto* buttons = dynamic_cast<TsuiTitleBarButtons*>(Collection());
    return buttons != nullptr ? buttons->TitleBar() : nullptr;
}

void TsuiTitleBarButton::Changed()
{
    // Passing false reports a change to this item only, so the owning collection's Update gets
    // this item, and TsuiTitleBarButtons::Update repaints the bar.
    TCollectionItem::Changed(false);
}

void TsuiTitleBarButton::SetVisible(bool value)
{
    visible_ = value;
    Changed();
}

bool TsuiTitleBarButton::Shown() const
{
    if (!visible_)
        return false;
    const TsuiTitleBar* bar = TitleBar();
    const TCustomForm* form = bar != nullptr ? bar->ParentForm() : nullptr;
    // Without a title bar or a parent form, Visible is the only rule.
    if (form == nullptr)
        return true;
    const TBorderIcons icons = form->BorderIcons();
    // A borderless form (bsNone) never shows its system buttons, even when biSystemMenu is set.
    const bool systemMenu = icons.Contains(biSystemMenu) && form->BorderStyle() != bsNone;
    // Example: a bsDialog form with biSystemMenu and biMaximize shows close and control box but no
    // maximise button, because framed is false.
    const bool framed = form->BorderStyle() == bsSingle || form->BorderStyle() == bsSizeable;
    switch (buttonType_) {
    case suiMax: return systemMenu && framed && icons.Contains(biMaximize);
    case suiMin: return systemMenu && framed && icons.Contains(biMinimize);
    case suiClose:
    case suiControlBox: return systemMenu;
    case suiHelp:
    case suiCustom: break;
    }
    // Help and custom buttons depend on Visible alone.
    return true;
}

void TsuiTitleBarButton::SetButtonType(TsuiTitleBarBtnType value)
{
    // The check runs only when the type is changing to control box, and it looks at every other
    // button in the collection.
    if (value == suiControlBox && buttonType_ != suiControlBox && Collection() != nullptr) {
        for (int i = 0; i < Collection()->Count(); ++i) {
            auto* other = static_cast<TsuiTitleBarButton*>(Collection()->Items(i));
            if (other != this && other->buttonType_ == suiControlBox) {
                // When another button already has that type, a message is shown and this button
                // keeps its old type.
                MessageDlg("Sorry, only one button's ButtonType property can be \"suiControlBox\"", mtError, {mbOK});
                return;
            }
        }
    }
    buttonType_ = value;
    // Reapplying the current style loads the frames for the new type and resets Transparent and
    // Top from the theme.
    SetUIStyle(uiStyle_);
}

void TsuiTitleBarButton::SetTransparent(bool value)
{
    transparent_ = value;
    Changed();
}

void TsuiTitleBarButton::SetTop(int value)
{
    top_ = value;
    Changed();
}

void TsuiTitleBarButton::SetPicNormal(TPicture* value)
{
    picNormal_->Assign(value);
    Changed();
}

void TsuiTitleBarButton::SetPicMouseOn(TPicture* value)
{
    picMouseOn_->Assign(value);
    Changed();
}

void TsuiTitleBarButton::SetPicMouseDown(TPicture* value)
{
    picMouseDown_->Assign(value);
    Changed();
}

void TsuiTitleBarButton::SetControlBoxMenu(TPopupMenu* value)
{
    controlBoxMenu_ = value;
    Changed();
}

void TsuiTitleBarButton::LoadFrames(int first)
{
    TsuiTitleBar* bar = TitleBar();
    // The theme pointer is null when the button is not in a title bar.
    TsuiFileTheme* theme = bar != nullptr ? bar->FileTheme() : nullptr;
    // Frames first, first + 1 and first + 2 go to the normal, mouse-on and mouse-down pictures, so
    // each button type owns three consecutive frames of the 18-frame TitleBarButtonImage strip.
    TPicture* pictures[3] = {picNormal_.get(), picMouseOn_.get(), picMouseDown_.get()};
    // Frames of the strip of 18, which the theme cuts once.
    for (int i = 0; i < 3; ++i)
        SUIThemeBitmap(theme, uiStyle_, SUI_THEME::TitleBarButtonImage, pictures[i]->Bitmap(), 18, first + i);
}

void TsuiTitleBarButton::SetUIStyle(TsuiUIStyle value)
{
    uiStyle_ = value;
    TsuiTitleBar* bar = TitleBar();
    TsuiFileTheme* theme = bar != nullptr ? bar->FileTheme() : nullptr;
    // Frame runs: control box 1..3, help 4..6, maximise 7..9 or restore 10..12 (chosen in
    // ProcessMaxBtn), minimise 13..15, close 16..18.
    switch (buttonType_) {
    case suiControlBox: LoadFrames(1); break;
    case suiHelp: LoadFrames(4); break;
    case suiMax: ProcessMaxBtn(); break;
    case suiMin: LoadFrames(13); break;
    case suiClose: LoadFrames(16); break;
    case suiCustom: break;
    }
    // Custom buttons keep their own pictures, transparency and top. Every themed type takes both
    // values from the theme on each style change, so values set by hand are overwritten.
    if (buttonType_ != suiCustom) {
        transparent_ = SUIThemeBool(theme, value, SUI_THEME::TitleBarButtonTransparentBool);
        top_ = SUIThemeInt(theme, value, SUI_THEME::TitleBarButtonTopInt);
    }
    Changed();
}

void TsuiTitleBarButton::ProcessMaxBtn()
{
    // The bar calls this on every button, so it returns at once for anything but a maximise
    // button.
    if (buttonType_ != suiMax)
        return;
    TsuiTitleBar* bar = TitleBar();
    TCustomForm* form = bar != nullptr ? bar->ParentForm() : nullptr;
    // A maximised form shows the restore frames 10..12; otherwise, and with no form, the maximise
    // frames 7..9.
    LoadFrames(form != nullptr && form->WindowState() == wsMaximized ? 10 : 7);
}

void TsuiTitleBarButton::DoClick()
{
    TsuiTitleBar* bar = TitleBar();
    TCustomForm* form = bar != nullptr ? bar->ParentForm() : nullptr;
    // A non-null form means a non-null bar, which the cases below use.
    if (form == nullptr)
        return;
    switch (buttonType_) {
    case suiMax:
        if (form->WindowState() != wsMaximized) {
            form->SetWindowState(wsMaximized);
            // Not while a window manager decides (it may keep the window's
            // size, or maximise it later).
            if (!bar->InForm() && form->WindowState() == wsMaximized)
                PlaceOnWorkArea(form);
        } else {
            form->SetWindowState(wsNormal);
        }
        // Updates every maximise button's frames after the state change, so they show restore or
        // maximise to match the new state.
        bar->ProcessMaxBtn();
        break;
    case suiMin:
        // The main form minimises the whole application.
        if (Application != nullptr && form == Application->MainForm())
            SendMessage(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        else
            form->SetWindowState(wsMinimized);
        break;
    case suiClose: form->Close(); break;
    case suiControlBox:
        if (controlBoxMenu_ != nullptr) {
            // The menu opens at the bar's bottom-left corner, in screen coordinates.
            POINT at = bar->ClientToScreen({0, bar->Height()});
            if (RightToLeft(bar))
                at.x += 176;
            // A negative x is clamped to 0.
            controlBoxMenu_->Popup(std::max(0, static_cast<int>(at.x)), at.y);
        }
        break;
    case suiHelp:
    case suiCustom: break;
    }
}

// The title bar owns the collection, and titleBar_ keeps it so that item changes can repaint it.
TsuiTitleBarButtons::TsuiTitleBarButtons(TsuiTitleBar* titleBar)
    : TOwnedCollection(titleBar, TsuiTitleBarButton::StaticClass()), titleBar_(titleBar)
{}

void TsuiTitleBarButtons::Update(TCollectionItem* item)
{
    TOwnedCollection::Update(item);
    // Every button change ends in a repaint of the whole bar.
    titleBar_->Repaint();
}

TsuiTitleBarSection::TsuiTitleBarSection(TCollection* collection)
    : TCollectionItem(collection), picture_(std::make_unique<TPicture>())
{
    // The OnChange hook lets any change to the picture, including SetPicture's Assign and direct
    // edits to its bitmap, rerun AutoSize and repaint.
    picture_->OnChange = MakeEvent<&TsuiTitleBarSection::PictureChanged>(this);
}

TsuiTitleBarSection::~TsuiTitleBarSection() = default;

void TsuiTitleBarSection::Publish(TPublisher<TsuiTitleBarSection>& p)
{
    p.Property("Width", &TsuiTitleBarSection::Width, &TsuiTitleBarSection::SetWidth).Default(10);
    p.Property("Align", &TsuiTitleBarSection::Align, &TsuiTitleBarSection::SetAlign).Default(suiLeft);
    p.Property("Picture", &TsuiTitleBarSection::Picture, &TsuiTitleBarSection::SetPicture);
    // Stretch has no getter method, so the lambda reads the field directly.
    p.Property(
         "Stretch", [](TsuiTitleBarSection* s) { return s->stretch_; }, &TsuiTitleBarSection::SetStretch)
        .Default(false);
    p.Property("AutoSize", &TsuiTitleBarSection::AutoSize, &TsuiTitleBarSection::SetAutoSize).Default(false);
}

void TsuiTitleBarSection::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TsuiTitleBarSection*>(source);
    if (other == nullptr) {
        TCollectionItem::Assign(source);
        return;
    }
    // Fields are copied directly, so Align is copied without the single-client check, and one
    // Changed follows.
    width_ = other->width_;
    align_ = other->align_;
    picture_->Assign(other->picture_.get());
    stretch_ = other->stretch_;
    autoSize_ = other->autoSize_;
    Changed(false);
}

void TsuiTitleBarSection::SetWidth(int value)
{
    width_ = value;
    Changed(false);
}

void TsuiTitleBarSection::SetAlign(TsuiTitleBarAlign value)
{
    // As with the control-box button, only one section may be client-aligned; a second one gets a
    // message and keeps its old alignment.
    if (value == suiClient && align_ != suiClient && Collection() != nullptr) {
        for (int i = 0; i < Collection()->Count(); ++i) {
            auto* other = static_cast<TsuiTitleBarSection*>(Collection()->Items(i));
            if (other != this && other->align_ == suiClient) {
                MessageDlg("Sorry, only one section's Align property can be \"suiClient\"", mtError, {mbOK});
                return;
            }
        }
    }
    align_ = value;
    Changed(false);
}

void TsuiTitleBarSection::SetPicture(TPicture* value)
{
    // No Changed here: Assign fires the picture's OnChange, and PictureChanged resizes and
    // repaints.
    picture_->Assign(value);
}

void TsuiTitleBarSection::SetStretch(bool value)
{
    stretch_ = value;
    Changed(false);
}

void TsuiTitleBarSection::SetAutoSize(bool value)
{
    autoSize_ = value;
    // With no graphic loaded, the width stays as it was set.
    if (autoSize_ && picture_->Graphic() != nullptr)
        width_ = picture_->Width();
    Changed(false);
}

void TsuiTitleBarSection::PictureChanged(TObject*)
{
    // Runs on every picture change, so an auto-sized section follows its picture's new width.
    if (autoSize_ && picture_->Graphic() != nullptr)
        width_ = picture_->Width();
    Changed(false);
}

TsuiTitleBarSections::TsuiTitleBarSections(TsuiTitleBar* titleBar)
    : TOwnedCollection(titleBar, TsuiTitleBarSection::StaticClass()), titleBar_(titleBar)
{}

void TsuiTitleBarSections::Update(TCollectionItem* item)
{
    TOwnedCollection::Update(item);
    // Every section change ends in a repaint of the bar.
    titleBar_->Repaint();
}

// ============================================================================
// TsuiTitleBar: construction and theme
// ============================================================================

TsuiTitleBar::TsuiTitleBar(TComponent* owner)
    : TCustomPanel(owner), sections_(std::make_unique<TsuiTitleBarSections>(this)),
      buttons_(std::make_unique<TsuiTitleBarButtons>(this))
{
    TControlStyle style = ControlStyle();
    // Without csAcceptsControls the panel is not treated as a container for other controls.
    style >> csAcceptsControls;
    SetControlStyle(style);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
    // The menu is owned by the bar; Notification clears the pointer if the menu goes first, and
    // MouseUp checks for null.
    systemMenu_ = New<TsuiTitleBarPopupMenu>(this);
    systemMenu_->SetTitleBar(this);
    // Types are set on the field, which skips SetButtonType's check and frame loading; the
    // SetUIStyle at the end loads every button's frames. Collection order sets the layout: close
    // is rightmost, then maximise, then minimise, with the control box on the left.
    for (TsuiTitleBarBtnType type : {suiControlBox, suiClose, suiMax, suiMin})
        buttons_->Add()->buttonType_ = type;
    SetAlign(alTop);
    // The colour is a starting value only; SetUIStyle sets it again for the style chosen (black
    // for MacOS).
    Font()->SetColor(0x00FFFFFF);
    Font()->SetName("Tahoma");
    Font()->SetStyle({fsBold});
    // Adopts the style of the first TsuiForm on the owner form, or DeepBlue.
    SetUIStyle(GetSUIFormStyle(owner));
}

TsuiTitleBar::~TsuiTitleBar() = default;

void TsuiTitleBar::Publish(TPublisher<TsuiTitleBar>& p)
{
    p.Property("UIStyle", &TsuiTitleBar::UIStyle, &TsuiTitleBar::SetUIStyle);
    p.Property("FileTheme", &TsuiTitleBar::FileTheme, &TsuiTitleBar::SetFileTheme);
    p.Property("Sections", &TsuiTitleBar::Sections, &TsuiTitleBar::SetSections);
    p.Property("Buttons", &TsuiTitleBar::Buttons, &TsuiTitleBar::SetButtons);
    p.Property("AutoSize", &TsuiTitleBar::AutoSize, &TsuiTitleBar::SetAutoSize).Default(false);
    p.Property("ButtonInterval", &TsuiTitleBar::ButtonInterval, &TsuiTitleBar::SetButtonInterval).Default(0);
    p.Property("Caption", &TsuiTitleBar::Caption, &TsuiTitleBar::SetCaption);
    p.Property("FormActive", &TsuiTitleBar::FormActive, &TsuiTitleBar::SetActive).Default(true);
    p.Property("LeftBtnXOffset", &TsuiTitleBar::LeftBtnXOffset, &TsuiTitleBar::SetLeftBtnXOffset).Default(0);
    p.Property("RightBtnXOffset", &TsuiTitleBar::RightBtnXOffset, &TsuiTitleBar::SetRightBtnXOffset).Default(0);
    p.Property("RoundCorner", &TsuiTitleBar::RoundCorner, &TsuiTitleBar::SetRoundCorner);
    p.Property("RoundCornerBottom", &TsuiTitleBar::RoundCornerBottom, &TsuiTitleBar::SetRoundCornerBottom);
    p.Property("DrawAppIcon", &TsuiTitleBar::DrawAppIcon, &TsuiTitleBar::SetDrawAppIcon).Default(false);
    p.Property("Custom", &TsuiTitleBar::Custom, &TsuiTitleBar::SetCustom).Default(false);
}

const TMessageMap& TsuiTitleBar::MessageMap()
{
    // Chains to the panel's map, so unlisted messages keep the panel's handling; the three
    // non-client mouse messages share one handler.
    static const TMessageMap map(&TCustomPanel::MessageMap(),
                                 {
                                     OnMessage<&TsuiTitleBar::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TsuiTitleBar::CMMouseLeave>(CM_MOUSELEAVE),
                                     OnMessage<&TsuiTitleBar::CMFontChanged>(CM_FONTCHANGED),
                                     OnMessage<&TsuiTitleBar::WMNCMouse>(WM_NCLBUTTONDOWN),
                                     OnMessage<&TsuiTitleBar::WMNCMouse>(WM_NCLBUTTONUP),
                                     OnMessage<&TsuiTitleBar::WMNCMouse>(WM_NCMOUSEMOVE),
                                 });
    return map;
}

void TsuiTitleBar::SetUIStyle(TsuiUIStyle value)
{
    // The style is stored even for a custom bar, which reloads nothing.
    uiStyle_ = value;
    if (custom_)
        return;
    TsuiUIStyle effective = value;
    // effective starts as the requested style and is passed to UsingFileTheme, which may change
    // it; the result, file, records whether the file theme is in use.
    const bool file = UsingFileTheme(fileTheme_, value, effective);
    // Both helpers pass the current fileTheme_ and the requested style along with each element
    // index.
    auto theme = [this, value](int index, TBitmap* bitmap) { SUIThemeBitmap(fileTheme_, value, index, bitmap); };
    auto integer = [this, value](int index) { return SUIThemeInt(fileTheme_, value, index); };

    // BeginUpdate defers the collection's Update until all three sections exist, so the repaint
    // that follows sees a complete set; CanPaint needs exactly three.
    sections_->BeginUpdate();
    // Any user-defined sections are discarded. The order added here (left, right, client) is the
    // order GetLeftImage, GetRightImage and GetCenterImage read by index.
    sections_->Clear();
    TsuiTitleBarSection* left = sections_->Add();
    theme(SUI_THEME::TitleBarLeftImage, left->Picture()->Bitmap());
    // AutoSize is set after the picture is loaded, so the section takes the picture's width.
    left->SetAutoSize(true);
    TsuiTitleBarSection* right = sections_->Add();
    theme(SUI_THEME::TitleBarRightImage, right->Picture()->Bitmap());
    right->SetAutoSize(true);
    // Alignment is set on the field, without SetAlign's check or a Changed call.
    right->align_ = suiRight;
    TsuiTitleBarSection* client = sections_->Add();
    theme(SUI_THEME::TitleBarClientImage, client->Picture()->Bitmap());
    client->align_ = suiClient;
    sections_->EndUpdate();

    leftBtnXOffset_ = integer(SUI_THEME::TitleBarButtonLeftOffsetInt);
    rightBtnXOffset_ = integer(SUI_THEME::TitleBarButtonRightOffsetInt);
    TBitmap strip;
    theme(SUI_THEME::TitleBarButtonImage, &strip);
    buttonHeight_ = strip.Height();
    // Inside a form the buttons move up 3 pixels, matching the 3 pixels SetAutoSize trims from the
    // height. Example: WinXP's top of 5 becomes 2.
    buttonTop_ = integer(SUI_THEME::TitleBarButtonTopInt) - (InForm() ? 3 : 0);
    if (TCustomForm* form = ParentForm()) {
        // The theme's least width, unless the form's own file asks for more.
        const auto* frame = dynamic_cast<const TsuiFrameCommon*>(Parent());
        if (frame == nullptr)
            frame = dynamic_cast<const TsuiFrameCommon*>(Owner());
        const int formFile = frame != nullptr ? frame->FormFileMinWidth() : 0;
        // Example: WinXP's FormMinWidthInt is 150. A form file asking for 200 raises the minimum
        // to 200; with 0 it stays at 150.
        form->Constraints()->SetMinWidth(std::max(integer(SUI_THEME::FormMinWidthInt), formFile));
    }
    roundCorner_ = integer(SUI_THEME::FormRoundCornerInt);
    // The bottom corner comes only from a file theme; built-in styles use 0.
    roundCornerBottom_ = file ? integer(SUI_THEME::FormBottomRoundCornerInt) : 0;

    // Every button reloads its frames; custom buttons only repaint.
    for (int i = 0; i < buttons_->Count(); ++i)
        buttons_->Items(i)->SetUIStyle(value);
    systemMenu_->SetUIStyle(value);
    systemMenu_->SetFileTheme(fileTheme_);

    // Skipped while SetFileTheme reapplies the style, so a change of theme file alone leaves the
    // font colour as it is; SetTheme and direct style changes do set it.
    if (!applyingFileTheme_) {
        if (effective == MacOS) {
            Font()->SetColor(0x00000000);
        } else if (file) {
            TColor color = fileTheme_->GetColor(SUI_THEME::TitleBarFontColor);
            // A title font colour of -1 hands the choice to ControlFontColor: four particular
            // values of it choose black, and any other value white.
            if (color == -1) {
                const TColor marker = fileTheme_->GetColor(SUI_THEME::ControlFontColor);
                const bool dark = marker == 0x10000 || marker == 0x30000 || marker == 0x40000 || marker == 0x50000;
                color = dark ? 0x00000000 : 0x00FFFFFF;
            }
            Font()->SetColor(color);
        } else {
            Font()->SetColor(0x00FFFFFF);
        }
    }
    // Resizes the height to the newly loaded left picture.
    SetAutoSize(true);
    Repaint();
}

void TsuiTitleBar::SetFileTheme(TsuiFileTheme* value)
{
    SUIAssignFileTheme(this, fileTheme_, value);
    // The flag lasts for this one SetUIStyle call only.
    applyingFileTheme_ = true;
    SetUIStyle(uiStyle_);
    applyingFileTheme_ = false;
}

void TsuiTitleBar::SetTheme(TsuiFileTheme* fileTheme, TsuiUIStyle style)
{
    // Style and file theme change in one pass, without the flag, so the font colour follows the
    // style.
    SUIAssignFileTheme(this, fileTheme_, fileTheme);
    SetUIStyle(style);
}

void TsuiTitleBar::SetSections(TsuiTitleBarSections* value)
{
    // Copies the items of value into the bar's own collection; the bar keeps ownership of its
    // collection.
    sections_->Assign(value);
}

void TsuiTitleBar::SetButtons(TsuiTitleBarButtons* value)
{
    buttons_->Assign(value);
}

void TsuiTitleBar::SetAutoSize(bool value)
{
    autoSize_ = value;
    // With no sections there is no picture to size from, so AutoSize is forced off.
    if (sections_->Count() == 0) {
        autoSize_ = false;
        return;
    }
    // Example: a 30-pixel-high left picture gives a height of 30, or 27 inside a form.
    if (autoSize_)
        SetHeight(sections_->Items(0)->Picture()->Height() - (InForm() ? 3 : 0));
}

void TsuiTitleBar::SetButtonInterval(int value)
{
    buttonInterval_ = value;
    Repaint();
}

void TsuiTitleBar::SetCaption(const AnsiString& value)
{
    caption_ = value;
    Repaint();
}

void TsuiTitleBar::SetActive(bool value)
{
    formActive_ = value;
    Repaint();
}

void TsuiTitleBar::SetLeftBtnXOffset(int value)
{
    leftBtnXOffset_ = value;
    Repaint();
}

void TsuiTitleBar::SetRightBtnXOffset(int value)
{
    rightBtnXOffset_ = value;
    Repaint();
}

void TsuiTitleBar::SetDrawAppIcon(bool value)
{
    drawAppIcon_ = value;
    Repaint();
}

void TsuiTitleBar::ProcessMaxBtn()
{
    // A custom bar keeps its maximise button's pictures as they are.
    if (custom_)
        return;
    for (int i = 0; i < buttons_->Count(); ++i)
        buttons_->Items(i)->ProcessMaxBtn();
}

TBitmap* TsuiTitleBar::GetLeftImage() const
{
    // Index 0, 1 and 2 match the order SetUIStyle adds; user-defined sections may come in any
    // order.
    return sections_->Count() > 0 ? sections_->Items(0)->Picture()->Bitmap() : nullptr;
}

TBitmap* TsuiTitleBar::GetRightImage() const
{
    return sections_->Count() > 1 ? sections_->Items(1)->Picture()->Bitmap() : nullptr;
}

TBitmap* TsuiTitleBar::GetCenterImage() const
{
    return sections_->Count() > 2 ? sections_->Items(2)->Picture()->Bitmap() : nullptr;
}

bool TsuiTitleBar::CanPaint() const
{
    // DrawSectionsTo uses all three images without checking them, so it needs this test first.
    if (sections_->Count() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        TGraphic* graphic = sections_->Items(i)->Picture()->Graphic();
        if (graphic == nullptr || graphic->Empty())
            return false;
    }
    return true;
}

bool TsuiTitleBar::InForm() const
{
    // The bar counts as in a form when it sits directly on a TsuiForm or is owned by a
    // TsuiMDIForm.
    return (Parent() != nullptr && SUIInheritsFromName(Parent(), "TsuiForm")) ||
           (Owner() != nullptr && SUIInheritsFromName(Owner(), "TsuiMDIForm"));
}

bool TsuiTitleBar::InMDIForm() const
{
    // The MDI case also needs the bar to have a parent.
    return Owner() != nullptr && SUIInheritsFromName(Owner(), "TsuiMDIForm") && Parent() != nullptr;
}

TCustomForm* TsuiTitleBar::ParentForm() const
{
    return ::GetParentForm(this);
}

void TsuiTitleBar::Notification(TComponent* component, TOperation operation)
{
    // The base class runs first, so the panel handles its own references before the bar's are
    // cleared.
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == fileTheme_) {
        fileTheme_ = nullptr;
        // Losing the file theme drops the bar back to the built-in DeepBlue style.
        SetUIStyle(DeepBlue);
    }
    if (component == systemMenu_)
        systemMenu_ = nullptr;
    // Control-box menus are cleared so that DoClick never pops up a destroyed menu.
    for (int i = 0; i < buttons_->Count(); ++i) {
        if (buttons_->Items(i)->controlBoxMenu_ == component)
            buttons_->Items(i)->controlBoxMenu_ = nullptr;
    }
}

// ============================================================================
// TsuiTitleBar: layout and painting
// ============================================================================

int TsuiTitleBar::FrameBorderWidth() const
{
    if (!InForm())
        return 0;
    TCustomForm* form = ParentForm();
    // HandleAllocated is checked first, because reading Handle would create the form's window.
    if (form == nullptr || !form->HandleAllocated())
        return 0;
    // The width is whatever the form answers to SUIWM_BORDERWIDTH.
    return static_cast<int>(SendMessage(form->Handle(), SUIWM_BORDERWIDTH, 0, 0));
}

POINT TsuiTitleBar::CursorPoint() const
{
    POINT cursor{};
    // When the cursor or the bar's window is unavailable, a far-off point is returned so that no
    // button tests as hot.
    if (GetCursorPos(&cursor) == FALSE || !HandleAllocated())
        return {-100000, -100000};
    // ScreenToClient is not const, hence the cast; the bar is not changed by it.
    return const_cast<TsuiTitleBar*>(this)->ScreenToClient(cursor);
}

TsuiTitleBar::TLayout TsuiTitleBar::Layout(int width) const
{
    TLayout layout;
    // Every button gets a slot, so slot i is button i; hidden buttons keep an empty rectangle,
    // which ButtonAt and DrawButtons treat as absent.
    layout.buttons.assign(static_cast<size_t>(buttons_->Count()), RECT{0, 0, 0, 0});
    const int w = FrameBorderWidth();
    // Example: width 400, border 0 and WinXP's right offset of -2 start right at 398. A 20-pixel
    // close button then sits at 377..397, maximise at 356, and minimise at 335 with interval 0.
    int right = width + 1 + rightBtnXOffset_ + (w - 1);
    for (int i = 0; i < buttons_->Count(); ++i) {
        TsuiTitleBarButton* button = buttons_->Items(i);
        if (!button->Shown() || button->ButtonType() == suiControlBox)
            continue;
        const int pw = button->PicNormal()->Width();
        const int ph = button->PicNormal()->Height();
        right -= pw + 1 + buttonInterval_;
        // A button that the offsets push past the right edge is pulled back to end one pixel
        // inside it.
        if (right + pw > width)
            right = width - pw - 1;
        layout.buttons[static_cast<size_t>(i)] = {right, buttonTop_, right + pw, buttonTop_ + ph};
    }
    // Example: WinXP's left offset of 2 with border 0 starts left at 3; the result is never
    // negative.
    int left = std::max(0, leftBtnXOffset_ - (w - 1));
    for (int i = 0; i < buttons_->Count(); ++i) {
        TsuiTitleBarButton* button = buttons_->Items(i);
        if (!button->Shown() || button->ButtonType() != suiControlBox)
            continue;
        // With the application icon, the control box is a 16x16 slot 3 pixels in, and the caption
        // starts 21 pixels further right.
        if (drawAppIcon_) {
            layout.buttons[static_cast<size_t>(i)] = {left + 3, buttonTop_, left + 19, buttonTop_ + 16};
            left += 21;
        } else {
            const int pw = button->PicNormal()->Width();
            const int ph = button->PicNormal()->Height();
            layout.buttons[static_cast<size_t>(i)] = {left, buttonTop_ - 1, left + pw, buttonTop_ - 1 + ph};
            left += pw + 5;
        }
        // Only the first shown control box is placed.
        break;
    }
    // A zero start gives the caption a 6-pixel margin.
    if (left == 0)
        left = 6;
    layout.captionLeft = left;
    layout.captionRight = right;
    return layout;
}

int TsuiTitleBar::ButtonAt(int x, int y) const
{
    // Uses the bar's current width, so hit-testing matches what was painted.
    const TLayout layout = Layout(Width());
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        const RECT& r = layout.buttons[i];
        if (r.right > r.left && InRect(x, y, r))
            return static_cast<int>(i);
    }
    return -1;
}

AnsiString TsuiTitleBar::FitCaption(TCanvas* canvas, const AnsiString& caption, int available)
{
    // Example: if "Document" is too wide for 50 pixels, letters are dropped from the end until
    // something like "Docu..." fits.
    if (canvas->TextWidth(caption) <= available)
        return caption;
    // Characters go from the end until the rest and "..." fit; with none
    // left, "..." alone remains (drawn clipped to the free space).
    std::string text = caption.c_str();
    while (!text.empty() && canvas->TextWidth(AnsiString(text + "...")) > available)
        text.pop_back();
    return AnsiString(text + "...");
}

void TsuiTitleBar::Paint()
{
    // Painting goes to an off-screen bitmap that is copied in one Draw; with WMEraseBkgnd skipping
    // the erase, the bar is never blanked between frames.
    TBitmap buffer;
    buffer.SetSize(Width(), Height());
    // A clear brush lets text drawn later leave the section pictures showing behind it.
    buffer.Canvas()->Brush()->SetStyle(bsClear);
    buffer.Canvas()->Font()->Assign(Font());
    DrawSectionsTo(&buffer);
    DrawButtons(&buffer);
    Canvas()->Draw(0, 0, &buffer);
}

void TsuiTitleBar::DrawSectionsTo(TBitmap* bitmap)
{
    if (!CanPaint())
        return;
    POINT origin{0, 0};
    if (InForm()) {
        const int w = FrameBorderWidth();
        // Inside a form the sections start left of and above the bar's origin: by the form's
        // border width, or by 4 in an MDI form and 3 otherwise when that width is 0, and by 3
        // pixels upward, matching the 3 pixels trimmed from the height and button top.
        origin = {w != 0 ? -w : (InMDIForm() ? -4 : -3), -3};
    }
    TCanvas* canvas = bitmap->Canvas();
    TBitmap* left = GetLeftImage();
    TBitmap* right = GetRightImage();
    TBitmap* centre = GetCenterImage();
    // Subtracting origin.x mirrors the left overhang on the right: width 400, a 30-pixel right
    // image and origin.x -3 give 373, so the right image runs 3 pixels past the right edge.
    const int rightX = bitmap->Width() - right->Width() - origin.x;
    canvas->Draw(origin.x, origin.y, left);
    canvas->Draw(rightX, origin.y, right);
    // The centre picture is stretched across the gap between the left and right pictures, at its
    // own height.
    canvas->StretchDraw({origin.x + left->Width(), origin.y, rightX, origin.y + centre->Height()}, centre);
}

void TsuiTitleBar::DrawButtons(TBitmap* bitmap)
{
    TCanvas* canvas = bitmap->Canvas();
    const TLayout layout = Layout(bitmap->Width());
    const POINT cursor = CursorPoint();
    // The hot button is recomputed on each paint from the cursor position, not taken from mouse
    // events.
    hotButton_ = -1;
    for (int i = 0; i < buttons_->Count(); ++i) {
        TsuiTitleBarButton* button = buttons_->Items(i);
        const RECT& r = layout.buttons[static_cast<size_t>(i)];
        if (!button->Shown())
            continue;
        const bool hot = r.right > r.left && InRect(cursor, r);
        if (hot)
            hotButton_ = i;
        // With the application icon, the control box draws the icon at 16x16 and none of its
        // pictures; without an icon the slot stays blank.
        if (button->ButtonType() == suiControlBox && drawAppIcon_) {
            TIcon* icon = Application != nullptr ? Application->Icon() : nullptr;
            if (icon != nullptr && !icon->Empty())
                canvas->StretchDraw({r.left, r.top, r.left + 16, r.top + 16}, icon);
            continue;
        }
        TPicture* picture = button->PicNormal();
        // The pressed picture needs both hover and a held button. A missing mouse-down or mouse-on
        // picture falls back to the next one, and finally to the normal picture.
        if (hot && mouseDown_ && button->PicMouseDown()->Graphic() != nullptr)
            picture = button->PicMouseDown();
        else if (hot && button->PicMouseOn()->Graphic() != nullptr)
            picture = button->PicMouseOn();
        if (picture->Graphic() == nullptr || picture->Graphic()->Empty())
            continue;
        // Copying into a separate bitmap lets Transparent be applied without changing the button's
        // own picture.
        TBitmap face;
        face.Assign(picture->Graphic());
        face.SetTransparent(button->Transparent());
        canvas->Draw(r.left, r.top, &face);
    }

    canvas->Font()->Assign(Font());
    if (!formActive_)
        canvas->Font()->SetColor(clInactiveCaption);
    canvas->Brush()->SetStyle(bsClear);
    const int available = layout.captionRight - layout.captionLeft;
    // No caption is drawn when the buttons leave no room for it.
    if (available <= 0)
        return;
    const AnsiString text = FitCaption(canvas, caption_, available);
    // Example: a button height of 21 and a 13-pixel text give (21 - 13) / 2 = 4 below buttonTop_,
    // which centres the text on the button row.
    const int y = (buttonHeight_ - canvas->TextHeight(text)) / 2 + buttonTop_;
    RECT clip{layout.captionLeft, 0, layout.captionRight, bitmap->Height()};
    if (RightToLeft(this)) {
        // Right-to-left captions end 10 pixels inside the free space; TextRect clips both layouts
        // to it.
        const int x = layout.captionRight - 10 - canvas->TextWidth(text);
        canvas->TextRect(clip, x, y, text);
    } else {
        canvas->TextRect(clip, layout.captionLeft, y, text);
    }
}

// ============================================================================
// TsuiTitleBar: mouse
// ============================================================================

void TsuiTitleBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPanel::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // Set before the repaint so that the pressed picture shows.
    mouseDown_ = true;
    Repaint();
    TCustomForm* form = ParentForm();
    // A press anywhere but on a button of a non-maximised form starts a window drag: capture is
    // released and the form gets WM_NCLBUTTONDOWN with HTCAPTION, as if its own caption were
    // pressed. The flag is cleared first because the drag handles the release, not the bar.
    if (ButtonAt(x, y) < 0 && form != nullptr && form->WindowState() != wsMaximized) {
        mouseDown_ = false;
        ReleaseCapture();
        SendMessage(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
}

void TsuiTitleBar::MouseMove(TShiftState shift, int x, int y)
{
    TCustomPanel::MouseMove(shift, x, y);
    // Every move repaints, so the hover picture follows the cursor.
    Repaint();
}

void TsuiTitleBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPanel::MouseUp(button, shift, x, y);
    const int hot = ButtonAt(x, y);
    // A click needs a left press that began in the bar and a release over a shown button.
    if (mouseDown_ && button == mbLeft && hot >= 0) {
        TsuiTitleBarButton* pressed = buttons_->Items(hot);
        mouseDown_ = false;
        // A control box with its own menu goes through DoClick, which pops that menu up; without
        // one, the bar's window menu opens at the bar's bottom-left corner.
        if (pressed->ButtonType() == suiControlBox && pressed->ControlBoxMenu() == nullptr) {
            if (systemMenu_ != nullptr) {
                const POINT at = ClientToScreen({0, Height()});
                systemMenu_->Popup(at.x, at.y);
            }
        } else {
            pressed->DoClick();
            // The events fire after DoClick, which does nothing for these two types, and they
            // receive the button's index.
            if (pressed->ButtonType() == suiCustom && OnCustomBtnsClick)
                OnCustomBtnsClick(this, hot);
            else if (pressed->ButtonType() == suiHelp && OnHelpBtnClick)
                OnHelpBtnClick(this, hot);
        }
    }
    // Reset in every case, including releases away from any button.
    mouseDown_ = false;
    // A click may have closed the form and started destroying it, so no repaint is made then.
    if (!ComponentState().Contains(csDestroying))
        Repaint();
}

void TsuiTitleBar::DblClick()
{
    TCustomPanel::DblClick();
    // A double-click has no coordinates, so the cursor position is read instead.
    const POINT cursor = CursorPoint();
    const int hot = ButtonAt(cursor.x, cursor.y);
    // A double-click on empty space toggles maximise through the first shown maximise button, one
    // on the control box closes the form, and one on any other button does nothing.
    if (hot < 0) {
        for (int i = 0; i < buttons_->Count(); ++i) {
            TsuiTitleBarButton* button = buttons_->Items(i);
            if (button->Shown() && button->ButtonType() == suiMax) {
                button->DoClick();
                break;
            }
        }
    } else if (buttons_->Items(hot)->ButtonType() == suiControlBox) {
        if (TCustomForm* form = ParentForm())
            form->Close();
    }
}

void TsuiTitleBar::WMEraseBkgnd(TMessage& message)
{
    // Reporting the background as erased skips the default fill; Paint covers the whole bar.
    message.Result = 1;
}

void TsuiTitleBar::CMMouseLeave(TMessage& message)
{
    Inherited<TsuiTitleBar>(message);
    // Repaints so that the hover picture is dropped once the mouse leaves.
    Repaint();
}

void TsuiTitleBar::CMFontChanged(TMessage& message)
{
    Inherited<TsuiTitleBar>(message);
    // Repaints so that the caption is drawn in the new font.
    Repaint();
}

void TsuiTitleBar::WMNCMouse(TMessage& message)
{
    TCustomForm* form = ParentForm();
    if (form == nullptr || !form->HandleAllocated()) {
        Inherited<TsuiTitleBar>(message);
        return;
    }
    // Forwards the message with its parameters to the form and returns the form's result; without
    // a form handle the panel's default handling runs.
    message.Result = SendMessage(form->Handle(), message.Msg, message.WParam, message.LParam);
}
