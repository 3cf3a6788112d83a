// TDBFieldBinding: the field link every data-aware control shares.
#include "platform/vcl/DBFieldBinding.h"

#include "platform/db/Field.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/UserTypes.h"

namespace {

// How the dataset's FocusControl reaches a control: a windowed control that
// can take the focus takes it.
bool FocusDataControl(TComponent* control)
{
    // Answers false for a control that is not windowed or cannot take the focus.
    auto* winControl = dynamic_cast<TWinControl*>(control);
    if (winControl == nullptr || !winControl->CanFocus())
        return false;
    winControl->SetFocus();
    return true;
}

}  // namespace

TDBFieldBinding::TDBFieldBinding(TComponent* control) : control_(control)
{
    link_.SetControl(control);
    link_.SetVisualControl(true);
    // The dataset's FocusControl reaches this control through FocusDataControl.
    SetFocusControlProc(&FocusDataControl);
}

TDBFieldBinding::~TDBFieldBinding()
{
    // The handlers are cleared before the data source is dropped, so detaching fires nothing into
    // a control that is being destroyed.
    link_.OnDataChange = {};
    link_.OnEditingChange = {};
    link_.OnUpdateData = {};
    link_.OnActiveChange = {};
    SetDataSource(nullptr);
}

void TDBFieldBinding::SetDataSource(TDataSource* value)
{
    TDataSource* old = link_.DataSource();
    // The same source again changes nothing and leaves its free notification alone.
    if (value == old)
        return;
    // The old source stops notifying the control and the new one starts; when it is freed, the
    // control's Notification reaches the method below.
    if (old != nullptr)
        old->RemoveFreeNotification(control_);
    link_.SetDataSource(value);
    if (value != nullptr)
        value->FreeNotification(control_);
}

void TDBFieldBinding::Notification(TComponent* component, TOperation operation)
{
    // Only the removal of this link's own data source clears it.
    if (operation == opRemove && component != nullptr && component == link_.DataSource())
        SetDataSource(nullptr);
}

void TDBFieldBinding::UpdateRecordOnExit(TWinControl* control)
{
    try {
        link_.UpdateRecord();
    } catch (...) {
        if (control->CanFocus())
            control->SetFocus();
        // The focus goes back to the control first, then the same exception goes on to the caller.
        throw;
    }
}

bool TDBFieldBinding::EditKeyPress(char& key)
{
    const auto ch = static_cast<unsigned char>(key);
    if (ch == 27) {
        link_.Reset();
        key = 0;
        return true;
    }
    // Printable text, backspace, Ctrl+V (paste) and Ctrl+X (cut).
    const bool changes = ch >= 32 || ch == 8 || ch == 22 || ch == 24;
    if (changes && !link_.Edit())
        key = 0;
    // Only Escape answers true; the caller then selects all the text.
    return false;
}

void TDBFieldBinding::EditKeyDown(unsigned key, bool shift)
{
    // The result of Edit is ignored: these keys are never dropped, because the key itself is not
    // changed here.
    if (key == VK_DELETE || (key == VK_INSERT && shift))
        (void)link_.Edit();
}

bool DBUseRightToLeftAlignment(const TControl* control, const TField* field)
{
    if (control->BiDiMode() != bdRightToLeft)
        return false;
    // A field aligned right or centred keeps its alignment.
    return field == nullptr || field->Alignment() == taLeftJustify;
}

bool DataLinkExecuteAction(const TDataLink& link, TBasicAction* action)
{
    TDataSource* source = link.DataSource();
    // With no action, no data source, or an action that does not take the source as target,
    // nothing runs and the caller may try elsewhere.
    if (action == nullptr || source == nullptr || !action->HandlesTarget(source))
        return false;
    action->ExecuteTarget(source);
    return true;
}

bool DataLinkUpdateAction(const TDataLink& link, TBasicAction* action)
{
    TDataSource* source = link.DataSource();
    if (action == nullptr || source == nullptr || !action->HandlesTarget(source))
        return false;
    action->UpdateTarget(source);
    return true;
}
