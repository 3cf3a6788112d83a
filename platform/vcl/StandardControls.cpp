// Registration of the standard controls for form files.
#include "platform/vcl/StandardControls.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/CheckListBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/DBCheckBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/DBImage.h"
#include "platform/vcl/DBListBox.h"
#include "platform/vcl/DBLookupControls.h"
#include "platform/vcl/DBMemo.h"
#include "platform/vcl/DBRadioGroup.h"
#include "platform/vcl/DBText.h"
#include "platform/vcl/DateTimePicker.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/GroupBox.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/MonthCalendar.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/ProgressBar.h"
#include "platform/vcl/RadioButton.h"
#include "platform/vcl/RadioGroup.h"
#include "platform/vcl/ScrollBar.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/TabControl.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/TrackBar.h"

#include <vector>

namespace {

// Built once, on the first call, as a function-local static. Registration and unregistration
// therefore walk the same list in the same order, and a class added here is picked up by both
// functions. The list also holds item and page classes that are not stand-alone controls, such as
// TStatusPanel, TTabSheet, TToolButton and TListColumn, so form files can name those too.
const std::vector<TClass>& StandardClasses()
{
    static const std::vector<TClass> classes = {
        TPanel::StaticClass(), TLabel::StaticClass(), TImage::StaticClass(), TButton::StaticClass(),
        TSpeedButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(), TGroupBox::StaticClass(),
        TRadioGroup::StaticClass(), TProgressBar::StaticClass(), TStatusBar::StaticClass(), TStatusPanel::StaticClass(),
        TScrollBar::StaticClass(), TTrackBar::StaticClass(), TEdit::StaticClass(), TMaskEdit::StaticClass(),
        TDateTimePicker::StaticClass(), TMonthCalendar::StaticClass(), TMemo::StaticClass(), TComboBox::StaticClass(),
        TListBox::StaticClass(), TCheckListBox::StaticClass(),
        // Tabs, pages, tool bars and list views.
        TTabControl::StaticClass(), TPageControl::StaticClass(), TTabSheet::StaticClass(), TToolBar::StaticClass(),
        TToolButton::StaticClass(), TListView::StaticClass(), TListColumn::StaticClass(),
        // The web browser.
        TCppWebBrowser::StaticClass(),
        // Grids and the data-aware controls.
        TDrawGrid::StaticClass(), TDBGrid::StaticClass(), TDBEdit::StaticClass(), TDBMemo::StaticClass(),
        TDBText::StaticClass(), TDBCheckBox::StaticClass(), TDBRadioGroup::StaticClass(), TDBListBox::StaticClass(),
        TDBComboBox::StaticClass(), TDBLookupListBox::StaticClass(), TDBLookupComboBox::StaticClass(),
        TDBImage::StaticClass()};
    // The vector is a static, so the returned reference stays valid until program exit.
    return classes;
}

}  // namespace

// Registers every class in the list, in list order; per the header, FormsInit calls this before
// form files are read.
void RegisterStandardControls()
{
    // The list is iterated by value, but TClass values are only handles, so nothing is duplicated.
    for (TClass cls : StandardClasses())
        RegisterClass(cls);
}

// Mirrors RegisterStandardControls over the same static list, so exactly the classes registered
// there are removed again.
void UnregisterStandardControls()
{
    for (TClass cls : StandardClasses())
        UnRegisterClass(cls);
}
