// The skinned main menu.
#include "skin/SUIMainMenu.h"

#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "skin/SUIMgr.h"

TsuiMainMenu::TsuiMainMenu(TComponent* owner) : TMainMenu(owner)
{
    // The menu always has an image list; GetImages hides the check-mark list from callers.
    checkMarks_ = SUICreateCheckMarkList(this);
    TMainMenu::SetImages(checkMarks_);
    // Owner drawing makes MeasureItem and DrawItem below do the measuring and painting.
    SetOwnerDraw(true);
    SetUIStyle(GetSUIFormStyle(owner));
}

TsuiMainMenu::~TsuiMainMenu()
{
    TMainMenu::SetImages(nullptr);
}

void TsuiMainMenu::AfterConstruction()
{
    TMainMenu::AfterConstruction();
    // The owner form's own menu is cleared, so it gets no native menu bar from this menu.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()))
        form->SetMenu<TMainMenu>(nullptr);
}

void TsuiMainMenu::Publish(TPublisher<TsuiMainMenu>& p)
{
    p.Property("Images", &TsuiMainMenu::GetImages, &TsuiMainMenu::SetImages);
    PublishSkinnedMenu(p);
}

void TsuiMainMenu::SetUIStyle(TsuiUIStyle style)
{
    look_.ApplyStyle(style, fileTheme_);
}

void TsuiMainMenu::SetFileTheme(TsuiFileTheme* fileTheme)
{
    SUIAssignFileTheme(this, fileTheme_, fileTheme);
    // The current style is applied again so that the new theme takes effect.
    SetUIStyle(look_.uiStyle);
}

void TsuiMainMenu::SetSeparatorHeight(int value)
{
    look_.StoreSeparatorHeight(value);
}

void TsuiMainMenu::SetUseSystemFont(bool value)
{
    look_.useSystemFont = value;
    if (frame_ != nullptr)
        frame_->RepaintMenuBar();
}

TCustomImageList* TsuiMainMenu::GetImages() const
{
    // After SetImages(nullptr), Images() holds the check marks but this returns nullptr.
    return Images() == checkMarks_ ? nullptr : Images();
}

void TsuiMainMenu::SetImages(TCustomImageList* images)
{
    TMainMenu::SetImages(images != nullptr ? images : checkMarks_);
}

void TsuiMainMenu::MenuAdded()
{
    // Each top-level item gets the handlers, and then the frame rebuilds its menu bar.
    for (int i = 0; i < Items()->Count(); ++i)
        SUIGiveMenuHandlers(this, Items()->Items(i));
    if (frame_ != nullptr)
        frame_->UpdateMenu();
}

void TsuiMainMenu::Loaded()
{
    TMainMenu::Loaded();
    MenuAdded();
}

void TsuiMainMenu::Notification(TComponent* component, TOperation operation)
{
    TMainMenu::Notification(component, operation);
    if (operation == opRemove && component == fileTheme_) {
        fileTheme_ = nullptr;
        // Without a file theme, the style falls back to DeepBlue.
        SetUIStyle(DeepBlue);
    }
    // The pointer is forgotten so that GetImages and SetImages do not use a freed list.
    if (operation == opRemove && component == checkMarks_)
        checkMarks_ = nullptr;
    if (operation == opInsert) {
        // Items inserted later get the handlers too.
        if (auto* item = dynamic_cast<TMenuItem*>(component))
            SUIGiveMenuHandlers(this, item);
    }
}

void TsuiMainMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild)
{
    TMainMenu::MenuChanged(sender, source, rebuild);
    // The frame's top menu is only updated when the owner is a form.
    if (frame_ != nullptr && dynamic_cast<TCustomForm*>(Owner()) != nullptr)
        frame_->UpdateTopMenu();
}

void TsuiMainMenu::MeasureItem(TObject* sender, TCanvas* canvas, int& width, int& height)
{
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        look_.MeasureItem(item, canvas, width, height);
}

void TsuiMainMenu::DrawItem(TObject* sender, TCanvas* canvas, const RECT& rect, bool selected)
{
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        look_.DrawItem(item, canvas, rect, selected, BiDiMode(), Images(), checkMarks_, fileTheme_);
}
