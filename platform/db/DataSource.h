// TDataSource and the data links: how data-aware controls and detail datasets
// follow a dataset.
//
// A dataset sends its data events to its data sources; a data source passes
// them to its links (TDataLink), first the links that are not controls
// (details, which may move), then the controls, each group last link first,
// and then raises its own OnDataChange or OnUpdateData. A data source's State
// is its dataset's state while it is Enabled, else dsInactive. A link asks for
// a number of buffers (BufferCount: a grid shows many rows), and sees its own
// window of the dataset's record buffers: ActiveRecord is the current row
// within it, FirstRecord (internal) where it starts in the dataset's window.
//
// What a link hears, as virtual calls: ActiveChanged when the dataset opens
// or closes (or the link gets another source), EditingChanged when editing
// starts or ends, RecordChanged(Field) when a field (or, with nullptr, the
// record) changed, DataSetChanged after a new window (First, Resync, ...),
// DataSetScrolled(Distance) after a move (by default DataSetChanged),
// LayoutChanged when the fields changed, UpdateData when the dataset wants the
// control's value (before Post), CheckBrowseMode before the dataset leaves
// its record.
//
// Ownership: nothing here owns a dataset, a source or a link. A data source
// tells its links when it goes away, and is told by its dataset.
#pragma once

#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"

#include <vector>

class TDataLink;

using TDataChangeEvent = TDelegate<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
    MG_CLASS(TDataSource, TComponent)

    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;
    void BeforeDestruction() override;
    static void Publish(TPublisher<TDataSource>& p);

    [[nodiscard]] TDataSet* DataSet() const { return dataSet_; }
    // Raises "Circular datalinks are not allowed" when `dataSet` follows this
    // source already.
    void SetDataSet(TDataSet* dataSet);
    [[nodiscard]] bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // Whether a control's edit may put the dataset into dsEdit.
    [[nodiscard]] bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool value) { autoEdit_ = value; }
    [[nodiscard]] TDataSetState State() const { return state_; }
    // Puts the dataset into dsEdit when AutoEdit and browsing.
    void Edit();
    // True when following `dataSet`'s master sources leads back here.
    [[nodiscard]] bool IsLinkedTo(TDataSet* dataSet);
    [[nodiscard]] const std::vector<TDataLink*>& DataLinks() const { return dataLinks_; }

    TNotifyEvent OnStateChange;
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnUpdateData;

    [[nodiscard]] const TNotifyEvent& GetOnStateChange() const { return OnStateChange; }
    void SetOnStateChange(const TNotifyEvent& e) { OnStateChange = e; }
    [[nodiscard]] const TDataChangeEvent& GetOnDataChange() const { return OnDataChange; }
    void SetOnDataChange(const TDataChangeEvent& e) { OnDataChange = e; }
    [[nodiscard]] const TNotifyEvent& GetOnUpdateData() const { return OnUpdateData; }
    void SetOnUpdateData(const TNotifyEvent& e) { OnUpdateData = e; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;

    void DataEvent(TDataEvent event, std::intptr_t info);
    void NotifyDataLinks(TDataEvent event, std::intptr_t info);
    void UpdateState();
    void SetState(TDataSetState value);
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void DetachLinks();

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> dataLinks_;
    TDataSetState state_ = dsInactive;
    bool enabled_ = true;
    bool autoEdit_ = true;
};

class TDataLink : public TPersistent {
    MG_CLASS(TDataLink, TPersistent)

    TDataLink();
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    [[nodiscard]] TDataSource* DataSource() const { return dataSource_; }
    // Raises "DataSource cannot be changed" while DataSourceFixed.
    void SetDataSource(TDataSource* value);
    [[nodiscard]] bool DataSourceFixed() const { return dataSourceFixed_; }
    void SetDataSourceFixed(bool value) { dataSourceFixed_ = value; }
    [[nodiscard]] TDataSet* DataSet() const;
    [[nodiscard]] bool Active() const { return active_; }
    [[nodiscard]] bool Editing() const { return editing_; }
    [[nodiscard]] bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    // True for links that belong to controls; they hear events after the
    // others.
    [[nodiscard]] bool VisualControl() const { return visualControl_; }
    void SetVisualControl(bool value) { visualControl_ = value; }
    // The current record's row in this link's window (0 in dsSetKey).
    // Setting it makes that row the dataset's active record until set back:
    // a grid reads each row so.
    [[nodiscard]] int ActiveRecord() const;
    void SetActiveRecord(int value);
    [[nodiscard]] int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int value);
    // Rows this link's window holds now.
    [[nodiscard]] int RecordCount() const;
    [[nodiscard]] bool Bof() const;
    [[nodiscard]] bool Eof() const;
    // Puts the dataset into dsEdit (through the source's AutoEdit) unless
    // read-only; answers Editing.
    virtual bool Edit();
    // Asks for the control's value (UpdateData) once.
    void UpdateRecord();
    int MoveBy(int distance);

protected:
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int) { DataSetChanged(); }
    virtual void EditingChanged() {}
    // Asks the link's control to take the focus when it shows `field`; an
    // override that does sets `field` to nullptr.
    virtual void FocusControl(TField*& field) { (void)field; }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField*) {}
    virtual void UpdateData() {}
    virtual void DataEvent(TDataEvent event, std::intptr_t info);
    [[nodiscard]] int FirstRecord() const { return firstRecord_; }

private:
    friend class TDataSource;
    friend class TDataSet;

    void UpdateState();
    void SetActive(bool value);
    void SetEditing(bool value);
    void UpdateRange();

    TDataSource* dataSource_ = nullptr;
    int firstRecord_ = 0;
    int bufferCount_ = 1;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;
    bool visualControl_ = false;
    bool dataSourceFixed_ = false;
};

// The control framework's answer to "give the focus to this control"; the
// component framework installs it (true: the control took the focus).
using TFocusControlProc = bool (*)(TComponent* control);
void SetFocusControlProc(TFocusControlProc proc);

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
    MG_CLASS(TFieldDataLink, TDataLink)

    TFieldDataLink() = default;

    [[nodiscard]] TField* Field() const { return field_; }
    [[nodiscard]] const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& value);
    // The control the link belongs to: "Field 'x' not found" errors are
    // reported for it.
    [[nodiscard]] TComponent* Control() const { return control_; }
    void SetControl(TComponent* value) { control_ = value; }
    // Not read-only, with a field that can be modified.
    [[nodiscard]] bool CanModify() const;
    [[nodiscard]] bool Editing() const { return editing_; }
    bool Edit() override;
    // The control changed its value: UpdateData will ask for it.
    void Modified() { modified_ = true; }
    // Shows the field's value again (RecordChanged(nullptr)).
    void Reset() { RecordChanged(nullptr); }

    TNotifyEvent OnDataChange, OnEditingChange, OnUpdateData, OnActiveChange;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField*& field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void SetField(TField* value);
    void SetEditing(bool value);
    void UpdateField();

    TField* field_ = nullptr;
    AnsiString fieldName_;
    TComponent* control_ = nullptr;
    bool editing_ = false;
    bool modified_ = false;
};

// The link through which a detail dataset follows its master.
class TDetailDataLink : public TDataLink {
    MG_CLASS(TDetailDataLink, TDataLink)

    TDetailDataLink() = default;
    [[nodiscard]] virtual TDataSet* DetailDataSet() { return nullptr; }
};
