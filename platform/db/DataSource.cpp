// Data sources and data links: passing a dataset's data events on to the
// controls and details that follow it.
#include "platform/db/DataSource.h"

#include "platform/db/DBConsts.h"
#include "platform/db/DatabaseError.h"

#include <algorithm>

namespace {

// Null until SetFocusControlProc installs a hook. While it is null, TFieldDataLink::FocusControl
// never clears the field it is given.
TFocusControlProc gFocusControlProc = nullptr;

}  // namespace

// A single hook shared by every TFieldDataLink. Setting it again replaces it for all of them.
void SetFocusControlProc(TFocusControlProc proc)
{
    gFocusControlProc = proc;
}

// ============================================================================
// TDataSource
// ============================================================================

void TDataSource::Publish(TPublisher<TDataSource>& p)
{
    // AutoEdit and Enabled default to true, matching the initial values of autoEdit_ and enabled_.
    p.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
    p.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
    p.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
    p.Property("OnDataChange", &TDataSource::GetOnDataChange, &TDataSource::SetOnDataChange);
    p.Property("OnStateChange", &TDataSource::GetOnStateChange, &TDataSource::SetOnStateChange);
    p.Property("OnUpdateData", &TDataSource::GetOnUpdateData, &TDataSource::SetOnUpdateData);
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource()
{
    // Also reached for a source destroyed without BeforeDestruction, so the links and the dataset
    // are let go either way.
    DetachLinks();
}

void TDataSource::BeforeDestruction()
{
    // Destroying comes first: SetState, reached as the dataset is dropped, returns right after
    // notifying the links once csDestroying is set.
    Destroying();
    DetachLinks();
    TComponent::BeforeDestruction();
}

void TDataSource::DetachLinks()
{
    // Cleared first so no state handler runs while the source is torn down.
    OnStateChange = nullptr;
    if (dataSet_ != nullptr)
        SetDataSet(nullptr);
    // Taking the back each time lets RemoveDataLink erase from the end. Each removed link sees
    // dsInactive and goes inactive.
    while (!dataLinks_.empty())
        RemoveDataLink(dataLinks_.back());
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    // Setting the same dataset again changes nothing and re-registers nothing.
    if (dataSet == dataSet_)
        return;
    // Example: this source feeds D1, and D1 is the master of D2 through D2's source. Setting D2
    // here would close a loop, so it raises.
    if (IsLinkedTo(dataSet))
        DatabaseError(SCircularDataLink, this);
    // dataSet_ is not written in this method. Leaving the old dataset comes before joining the new
    // one.
    if (dataSet_ != nullptr) {
        dataSet_->RemoveFreeNotification(this);
        dataSet_->RemoveDataSource(this);
    }
    if (dataSet != nullptr) {
        dataSet->FreeNotification(this);
        dataSet->AddDataSource(this);
    }
}

void TDataSource::SetEnabled(bool value)
{
    // There is no equality check, but SetState ignores an unchanged state, so re-setting the same
    // value notifies nothing.
    enabled_ = value;
    UpdateState();
}

void TDataSource::Edit()
{
    // state_ is dsBrowse only when enabled with a dataset, so dataSet_ is non-null here. In
    // dsInactive or dsEdit nothing happens.
    if (autoEdit_ && state_ == dsBrowse)
        dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* dataSet)
{
    // Walks the chain dataset → its master source → that source's dataset until a dataset has no
    // source. A null dataSet gives false.
    while (dataSet != nullptr) {
        TDataSource* source = dataSet->GetDataSource();
        if (source == nullptr)
            break;
        if (source == this)
            return true;
        dataSet = source->DataSet();
    }
    return false;
}

void TDataSource::Notification(TComponent* component, TOperation operation)
{
    // Leaves a dataset that is being freed, then lets the base class do its own removal handling.
    if (operation == opRemove && component == dataSet_ && dataSet_ != nullptr)
        dataSet_->RemoveDataSource(this);
    TComponent::Notification(component, operation);
}

void TDataSource::UpdateState()
{
    // Disabled or without a dataset, the state is dsInactive whatever the dataset's state.
    SetState(enabled_ && dataSet_ != nullptr ? dataSet_->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState value)
{
    if (state_ == value)
        return;
    // The prior state goes to the links as info. Example: enabling with an open dataset goes
    // dsInactive→dsBrowse: links activate, OnStateChange runs, then OnDataChange(nullptr) because
    // data appeared.
    const TDataSetState prior = state_;
    state_ = value;
    NotifyDataLinks(deUpdateState, static_cast<std::intptr_t>(prior));
    if (HasState(csDestroying))
        return;
    if (OnStateChange.Assigned())
        OnStateChange(this);
    if (prior == dsInactive && OnDataChange.Assigned())
        OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info)
{
    // The new state reaches the links through SetState, not through NotifyDataLinks here.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    // An inactive source drops every other event, so its links hear none of them.
    if (state_ == dsInactive)
        return;
    NotifyDataLinks(event, info);
    switch (event) {
    case deFieldChange:
        if (OnDataChange.Assigned())
            OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange.Assigned())
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData.Assigned())
            OnUpdateData(this);
        break;
    default: break;
    }
}

void TDataSource::NotifyDataLinks(TDataEvent event, std::intptr_t info)
{
    // Links that are not controls (details) first, since they may move the
    // data the controls then show; each group last link first. A link that
    // leaves during the round is not called.
    const std::vector<TDataLink*> links = dataLinks_;
    // Example: links [A control, B detail, C control] are called B, C, A. Iterating a copy keeps
    // the loop valid when handlers add or remove links; added links wait for the next event.
    for (const bool visual : {false, true}) {
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            TDataLink* link = *it;
            if (link->VisualControl() != visual)
                continue;
            if (std::find(dataLinks_.begin(), dataLinks_.end(), link) == dataLinks_.end())
                continue;
            link->DataEvent(event, info);
        }
    }
}

void TDataSource::AddDataLink(TDataLink* link)
{
    // SetDataSource only calls this after its equality check. The link is listed and pointed here
    // before UpdateBufferCount runs, then UpdateState activates it if the source is active.
    dataLinks_.push_back(link);
    link->dataSource_ = this;
    if (dataSet_ != nullptr)
        dataSet_->UpdateBufferCount();
    link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link)
{
    // dataSource_ is cleared before UpdateState, so the link sees dsInactive, resets firstRecord_
    // and gets ActiveChanged.
    link->dataSource_ = nullptr;
    dataLinks_.erase(std::remove(dataLinks_.begin(), dataLinks_.end(), link), dataLinks_.end());
    link->UpdateState();
    if (dataSet_ != nullptr)
        dataSet_->UpdateBufferCount();
}

// ============================================================================
// TDataLink
// ============================================================================

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    // Going away quietly: no ActiveChanged or EditingChanged from here.
    active_ = false;
    // Flags are cleared before SetDataSource(nullptr), so SetActive and SetEditing find no change.
    // Clearing dataSourceFixed_ keeps SetDataSource from raising.
    editing_ = false;
    dataSourceFixed_ = false;
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* value)
{
    if (value == dataSource_)
        return;
    // The error is reported against the current source.
    if (dataSourceFixed_)
        DatabaseError(SDataSourceChange, dataSource_);
    // Moving between sources runs UpdateState twice, so ActiveChanged can fire on leaving and
    // again on joining.
    if (dataSource_ != nullptr)
        dataSource_->RemoveDataLink(this);
    if (value != nullptr)
        value->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const
{
    return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    UpdateState();
}

int TDataLink::ActiveRecord() const
{
    // Gives 0 without a source or a dataset, or in dsSetKey.
    if (dataSource_ == nullptr || dataSource_->State() == dsSetKey || DataSet() == nullptr)
        return 0;
    // Example: dataset activeRecord_ 7 with firstRecord_ 5 gives row 2.
    return DataSet()->activeRecord_ - firstRecord_;
}

void TDataLink::SetActiveRecord(int value)
{
    // The inverse of ActiveRecord: value 2 with firstRecord_ 5 sets the dataset's activeRecord_ to
    // 7. Ignored in dsSetKey.
    if (dataSource_ != nullptr && dataSource_->State() != dsSetKey && DataSet() != nullptr)
        DataSet()->activeRecord_ = value + firstRecord_;
}

void TDataLink::SetBufferCount(int value)
{
    if (value == bufferCount_)
        return;
    bufferCount_ = value;
    // An inactive link only stores the count; SetActive applies it through UpdateRange on
    // activation.
    if (active_) {
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

int TDataLink::RecordCount() const
{
    if (!active_ || DataSet() == nullptr)
        return 0;
    // Example: recordCount_ 10, firstRecord_ 8, bufferCount_ 5 gives 2. A window starting past the
    // records gives 0.
    return std::clamp(DataSet()->recordCount_ - firstRecord_, 0, bufferCount_);
}

bool TDataLink::Bof() const
{
    // Without a dataset, a link counts as both Bof and Eof.
    return DataSet() == nullptr || DataSet()->Bof();
}

bool TDataLink::Eof() const
{
    return DataSet() == nullptr || DataSet()->Eof();
}

bool TDataLink::Edit()
{
    if (!readOnly_ && dataSource_ != nullptr)
        dataSource_->Edit();
    // editing_ is true only if the dataset's state change came back through deUpdateState during
    // the call.
    return editing_;
}

void TDataLink::UpdateRecord()
{
    // While set, deFieldChange and deRecordChange caused by the control's own write do not call
    // RecordChanged back. It is reset before an exception is rethrown.
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

int TDataLink::MoveBy(int distance)
{
    return DataSet() != nullptr ? DataSet()->MoveBy(distance) : 0;
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info)
{
    // Handled even when inactive, since this event is what activates the link.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!active_)
        return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_)
            RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        // The link's window keeps its records while the dataset's buffers
        // slide by `info`; then it moves just enough to show the active one.
        int moved = 0;
        // Example: firstRecord_ 3, info 0, bufferCount_ 5, active 1. Then first is 3 and last is
        // 7; active is below first, so moved is -2, firstRecord_ becomes 1, and
        // DataSetScrolled(-2) is called. In dsSetKey the window stays and moved is 0.
        if (dataSource_->State() != dsSetKey) {
            const int active = DataSet()->activeRecord_;
            const int first = firstRecord_ + static_cast<int>(info);
            const int last = first + bufferCount_ - 1;
            if (active > last)
                moved = active - last;
            else if (active < first)
                moved = active - first;
            firstRecord_ = std::max(0, first + moved);
        }
        if (event == deDataSetChange)
            DataSetChanged();
        else if (event == deDataSetScroll)
            DataSetScrolled(moved);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    // info holds the address of a TField*, so an override's nullptr reaches the sender.
    case deFocusControl: FocusControl(*reinterpret_cast<TField**>(info)); break;
    default: break;
    }
}

void TDataLink::UpdateState()
{
    const TDataSetState state = dataSource_ != nullptr ? dataSource_->State() : dsInactive;
    SetActive(state != dsInactive);
    // Editing needs one of the dsEditModes states and a link that is not read-only.
    SetEditing(dsEditModes.Contains(state) && !readOnly_);
}

void TDataLink::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    // On activation the window is clamped around the active record; on deactivation it restarts at
    // 0.
    if (value)
        UpdateRange();
    else
        firstRecord_ = 0;
    ActiveChanged();
}

void TDataLink::SetEditing(bool value)
{
    if (value == editing_)
        return;
    editing_ = value;
    EditingChanged();
}

void TDataLink::UpdateRange()
{
    const TDataSet* dataSet = DataSet();
    if (dataSet == nullptr)
        return;
    // low keeps the active record inside the window, and high keeps the window within the
    // dataset's buffers. Example: dataset buffers 10, link 4, active 6 give low 3 and high 6, so
    // firstRecord_ 0 becomes 3. high is applied last and wins when low exceeds it.
    const int low = std::max(0, dataSet->activeRecord_ - bufferCount_ + 1);
    const int high = std::min(std::max(0, dataSet->bufferCount_ - bufferCount_), dataSet->activeRecord_);
    if (firstRecord_ < low)
        firstRecord_ = low;
    if (firstRecord_ > high)
        firstRecord_ = high;
}

// ============================================================================
// TFieldDataLink
// ============================================================================

void TFieldDataLink::SetFieldName(const AnsiString& value)
{
    if (value == fieldName_)
        return;
    fieldName_ = value;
    UpdateField();
}

bool TFieldDataLink::CanModify() const
{
    return !ReadOnly() && field_ != nullptr && field_->CanModify();
}

bool TFieldDataLink::Edit()
{
    // Without a modifiable field, dataSource_->Edit is not called and the current editing state is
    // returned.
    if (CanModify())
        TDataLink::Edit();
    return editing_;
}

void TFieldDataLink::ActiveChanged()
{
    // The field is looked up again on every open and close before OnActiveChange runs.
    UpdateField();
    if (OnActiveChange.Assigned())
        OnActiveChange(this);
}

void TFieldDataLink::EditingChanged()
{
    // This class keeps its own editing_, separate from the base's. Example: the dataset is in
    // dsEdit but the field cannot be modified, so the base is editing and this link is not.
    SetEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::FocusControl(TField*& field)
{
    // Focus is asked for only when the field is this link's field and a hook is installed. A true
    // answer nulls the caller's field.
    if (field != nullptr && field == field_ && control_ != nullptr && gFocusControlProc != nullptr &&
        gFocusControlProc(control_))
        field = nullptr;
}

void TFieldDataLink::LayoutChanged()
{
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field)
{
    // nullptr stands for the whole record, and another field's change is ignored. Showing the
    // value discards an unsaved edit by clearing modified_.
    if (field != nullptr && field != field_)
        return;
    if (OnDataChange.Assigned())
        OnDataChange(this);
    modified_ = false;
}

void TFieldDataLink::UpdateData()
{
    // The control is asked only after Modified(). Without a field the value is dropped, but
    // modified_ is still cleared.
    if (!modified_)
        return;
    if (field_ != nullptr && OnUpdateData.Assigned())
        OnUpdateData(this);
    modified_ = false;
}

void TFieldDataLink::SetField(TField* value)
{
    if (value == field_)
        return;
    // Editing is recomputed for the new field before its value is shown.
    field_ = value;
    EditingChanged();
    RecordChanged(nullptr);
}

void TFieldDataLink::SetEditing(bool value)
{
    if (value == editing_)
        return;
    editing_ = value;
    // Any start or end of editing discards the control's pending change.
    modified_ = false;
    if (OnEditingChange.Assigned())
        OnEditingChange(this);
}

void TFieldDataLink::UpdateField()
{
    if (!Active() || fieldName_.empty()) {
        SetField(nullptr);
        return;
    }
    // The field is looked up again every time: a reopened dataset has new
    // field objects.
    field_ = nullptr;
    TField* field = DataSet()->FindField(fieldName_);
    if (field == nullptr) {
        // With a control, the error is reported against it; otherwise the lookup falls to
        // FieldByName.
        if (control_ != nullptr)
            DatabaseErrorFmt(SFieldNotFound, {fieldName_}, control_);
        field = DataSet()->FieldByName(fieldName_);
    }
    SetField(field);
}
