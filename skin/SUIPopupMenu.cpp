// The skinned pop-up menu.
#include "skin/SUIPopupMenu.h"

#include "platform/vcl/ImageList.h"
#include "skin/SUIMgr.h"

#include <memory>

TsuiPopupMenu::TsuiPopupMenu(TComponent* owner) : TPopupMenu(owner)
{
    // Owner drawing routes each item's size and picture through MeasureItem and DrawItem; the
    // style starts as the owner form's style.
    SetOwnerDraw(true);
    SetUIStyle(GetSUIFormStyle(owner));
}

void TsuiPopupMenu::Publish(TPublisher<TsuiPopupMenu>& p)
{
    PublishSkinnedMenu(p);
}

namespace {

std::unique_ptr<TCustomImageList>& SharedCheckMarks()
{
    // One list for all menus in a function-local static: it is null until SUIPopupMenuInit and
    // after SUIPopupMenuShutdown, so CheckMarks can return null.
    static std::unique_ptr<TCustomImageList> list;
    return list;
}

}  // namespace

TCustomImageList* TsuiPopupMenu::CheckMarks()
{
    return SharedCheckMarks().get();
}

void SUIPopupMenuInit()
{
    SharedCheckMarks().reset(SUICreateCheckMarkList(nullptr));
}

void SUIPopupMenuShutdown()
{
    SharedCheckMarks().reset();
}

void TsuiPopupMenu::SetUIStyle(TsuiUIStyle style)
{
    look_.ApplyStyle(style, fileTheme_);
}

void TsuiPopupMenu::SetFileTheme(TsuiFileTheme* fileTheme)
{
    SUIAssignFileTheme(this, fileTheme_, fileTheme);
    // The current style is applied again so look_ takes up the new theme.
    SetUIStyle(look_.uiStyle);
}

void TsuiPopupMenu::SetHeight(int value)
{
    look_.StoreItemHeight(value);
}

void TsuiPopupMenu::SetSeparatorHeight(int value)
{
    look_.StoreSeparatorHeight(value);
}

void TsuiPopupMenu::MenuAdded()
{
    for (int i = 0; i < Items()->Count(); ++i)
        SUIGiveMenuHandlers(this, Items()->Items(i));
}

void TsuiPopupMenu::Loaded()
{
    TPopupMenu::Loaded();
    // Items read from the form file are given their handlers once loading has finished.
    MenuAdded();
}

void TsuiPopupMenu::Notification(TComponent* component, TOperation operation)
{
    TPopupMenu::Notification(component, operation);
    // When the theme component goes, the weak reference is dropped and the menu returns to
    // DeepBlue; a menu item inserted later gets its handlers at once.
    if (operation == opRemove && component == fileTheme_) {
        fileTheme_ = nullptr;
        SetUIStyle(DeepBlue);
    }
    if (operation == opInsert) {
        if (auto* item = dynamic_cast<TMenuItem*>(component))
            SUIGiveMenuHandlers(this, item);
    }
}

void TsuiPopupMenu::MeasureItem(TObject* sender, TCanvas* canvas, int& width, int& height)
{
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        look_.MeasureItem(item, canvas, width, height);
}

void TsuiPopupMenu::DrawItem(TObject* sender, TCanvas* canvas, const RECT& rect, bool selected)
{
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        look_.DrawItem(item, canvas, rect, selected, BiDiMode(), Images(), CheckMarks(), fileTheme_);
}
