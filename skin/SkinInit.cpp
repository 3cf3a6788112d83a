// Starting and ending the skin library.
#include "skin/SkinInit.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/vcl/JpegImage.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIDialog.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIGroupBox.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIListView.h"
#include "skin/SUIMDIForm.h"
#include "skin/SUIMSNPopForm.h"
#include "skin/SUIMainMenu.h"
#include "skin/SUIMemo.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPageControl.h"
#include "skin/SUIPopupMenu.h"
#include "skin/SUIProgressBar.h"
#include "skin/SUIRadioGroup.h"
#include "skin/SUIScrollBar.h"
#include "skin/SUIStatusBar.h"
#include "skin/SUIToolBar.h"
#include "skin/SUITrackBar.h"
#include "skin/Suipublic.h"

#include <vector>

// Generated from the pictures at build time (skin/CMakeLists.txt).
void RegisterSkinResources();
void UnRegisterSkinResources();

namespace {

// The skin library's components that form files name.
const std::vector<TClass>& SkinClasses()
{
    static const std::vector<TClass> classes = {TsuiFileTheme::StaticClass(),    TsuiBuiltInFileTheme::StaticClass(),
                                                TsuiThemeManager::StaticClass(), TsuiButton::StaticClass(),
                                                TsuiProgressBar::StaticClass(),  TsuiImagePanel::StaticClass(),
                                                TsuiPanel::StaticClass(),        TsuiMemo::StaticClass()};
    return classes;
}

// The small buttons, check boxes, radio buttons, groups and the status bar.
const std::vector<TClass>& SkinButtonAndGroupClasses()
{
    static const std::vector<TClass> classes = {TsuiImageButton::StaticClass(), TsuiControlButton::StaticClass(),
                                                TsuiArrowButton::StaticClass(), TsuiToolBarSpeedButton::StaticClass(),
                                                TsuiCheckBox::StaticClass(),    TsuiRadioButton::StaticClass(),
                                                TsuiGroupBox::StaticClass(),    TsuiCheckGroup::StaticClass(),
                                                TsuiRadioGroup::StaticClass(),  TsuiStatusBar::StaticClass()};
    return classes;
}

// The menus and the form frame, which form files name too.
const std::vector<TClass>& MenuAndFrameClasses()
{
    static const std::vector<TClass> classes = {TsuiPopupMenu::StaticClass(), TsuiMainMenu::StaticClass(),
                                                TsuiForm::StaticClass(), TsuiMDIForm::StaticClass()};
    return classes;
}

// The edits, combo boxes, check list box and data grid.
const std::vector<TClass>& SkinEditAndListClasses()
{
    static const std::vector<TClass> classes = {TsuiEdit::StaticClass(),          TsuiMaskEdit::StaticClass(),
                                                TsuiNumberEdit::StaticClass(),    TsuiSpinButtons::StaticClass(),
                                                TsuiSpinEdit::StaticClass(),      TsuiComboBox::StaticClass(),
                                                TsuiDriveComboBox::StaticClass(), TsuiFilterComboBox::StaticClass(),
                                                TsuiCheckListBox::StaticClass(),  TsuiDBGrid::StaticClass()};
    return classes;
}

// The skinned dialogs, the tab control and the page control.
const std::vector<TClass>& DialogAndPageClasses()
{
    static const std::vector<TClass> classes = {TsuiMessageDialog::StaticClass(),  TsuiInputDialog::StaticClass(),
                                                TsuiPasswordDialog::StaticClass(), TsuiTabControl::StaticClass(),
                                                TsuiPageControl::StaticClass(),    TsuiTabSheet::StaticClass()};
    return classes;
}

// The bars and the periphery: track bar, scroll bar, pop-up notifier, the
// data-aware check box, radio group, edit, image, memo, list boxes and combo
// boxes, the data navigator, the tool bar, the list view.
const std::vector<TClass>& PeripheryClasses()
{
    static const std::vector<TClass> classes = {
        TsuiTrackBar::StaticClass(),        TsuiScrollTrackBar::StaticClass(), TsuiScrollBar::StaticClass(),
        TsuiMSNPopForm::StaticClass(),      TsuiDBCheckBox::StaticClass(),     TsuiDBRadioGroup::StaticClass(),
        TsuiToolBar::StaticClass(),         TsuiDBNavigator::StaticClass(),    TsuiDBEdit::StaticClass(),
        TsuiDBImage::StaticClass(),         TsuiDBMemo::StaticClass(),         TsuiDBListBox::StaticClass(),
        TsuiDBLookupListBox::StaticClass(), TsuiDBComboBox::StaticClass(),     TsuiDBLookupComboBox::StaticClass(),
        TsuiListView::StaticClass()};
    return classes;
}

int& InitCount()
{
    static int count = 0;
    return count;
}

}  // namespace

void SkinInit()
{
    if (InitCount()++ > 0)
        return;
    RegisterSkinResources();
    // Picture panels in the forms hold JPEG pictures.
    JpegImageInit();
    SUIPopupMenuInit();
    for (TClass cls : SkinClasses())
        RegisterClass(cls);
    for (TClass cls : SkinButtonAndGroupClasses())
        RegisterClass(cls);
    for (TClass cls : MenuAndFrameClasses())
        RegisterClass(cls);
    for (TClass cls : SkinEditAndListClasses())
        RegisterClass(cls);
    for (TClass cls : DialogAndPageClasses())
        RegisterClass(cls);
    for (TClass cls : PeripheryClasses())
        RegisterClass(cls);
}

void SkinShutdown()
{
    if (InitCount() == 0 || --InitCount() > 0)
        return;
    for (TClass cls : SkinClasses())
        UnRegisterClass(cls);
    for (TClass cls : SkinButtonAndGroupClasses())
        UnRegisterClass(cls);
    for (TClass cls : MenuAndFrameClasses())
        UnRegisterClass(cls);
    for (TClass cls : SkinEditAndListClasses())
        UnRegisterClass(cls);
    for (TClass cls : DialogAndPageClasses())
        UnRegisterClass(cls);
    for (TClass cls : PeripheryClasses())
        UnRegisterClass(cls);
    SUIFreeUser32();
    SUIPopupMenuShutdown();
    JpegImageShutdown();
    UnRegisterSkinResources();
}
