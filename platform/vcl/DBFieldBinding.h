// TDBFieldBinding: what every control that shows one field of a dataset
// shares. It owns the control's TFieldDataLink, carries the DataSource,
// DataField and ReadOnly properties the control publishes, drops the data
// source when that is freed, and writes the control's value into the record
// when the control loses the focus.
//
// The control sets the link's OnDataChange (show the field's value),
// OnUpdateData (put the shown value into the field) and, where it matters,
// OnEditingChange; it calls Link().Edit() before a change the user makes and
// Link().Modified() after it.
#pragma once

#include "platform/db/DataSource.h"

class TBasicAction;
class TControl;
class TWinControl;

// The right-to-left rule of data-aware controls: the control's own rule,
// and with a field only while the field is left-justified (a field aligned
// right or centred keeps its alignment).
[[nodiscard]] bool DBUseRightToLeftAlignment(const TControl* control, const TField* field);
// An action aimed at the link's data source: carried out (brought up to
// date) on it; true when the action takes the data source as its target.
bool DataLinkExecuteAction(const TDataLink& link, TBasicAction* action);
bool DataLinkUpdateAction(const TDataLink& link, TBasicAction* action);

class TDBFieldBinding {
public:
    // `control` is the owner of the binding (reported in field errors, given
    // the focus for deFocusControl).
    explicit TDBFieldBinding(TComponent* control);
    ~TDBFieldBinding();
    TDBFieldBinding(const TDBFieldBinding&) = delete;
    TDBFieldBinding& operator=(const TDBFieldBinding&) = delete;

    [[nodiscard]] TFieldDataLink& Link() { return link_; }
    [[nodiscard]] const TFieldDataLink& Link() const { return link_; }
    [[nodiscard]] TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* value);
    [[nodiscard]] const AnsiString& DataField() const { return link_.FieldName(); }
    void SetDataField(const AnsiString& value) { link_.SetFieldName(value); }
    [[nodiscard]] bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool value) { link_.SetReadOnly(value); }
    [[nodiscard]] TField* Field() const { return link_.Field(); }
    // Call from the control's Notification.
    void Notification(TComponent* component, TOperation operation);
    // For edits: a typed character that changes the text (printable,
    // backspace, paste, cut) first puts the record into edit mode, and is
    // dropped (zeroed) when the dataset refuses. Escape shows the field's
    // value again and answers true.
    bool EditKeyPress(char& key);
    // For edits: Delete and Shift+Insert change the text too.
    void EditKeyDown(unsigned key, bool shift);
    // Writes the value into the record; a value the field refuses keeps the
    // focus on the control and raises again.
    void UpdateRecordOnExit(TWinControl* control);

private:
    TComponent* control_;
    TFieldDataLink link_;
};

// Publishes a bound control's DataField, DataSource and (when it edits)
// ReadOnly, in that order.
template <class T>
void PublishFieldBinding(TPublisher<T>& p)
{
    p.Property("DataField", &T::DataField, &T::SetDataField);
    p.Property("DataSource", &T::DataSource, &T::SetDataSource);
    if constexpr (requires { &T::SetReadOnly; })
        p.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
}

// The members every control bound to one field has, over its binding:
// DataSource, DataField, ReadOnly and Field, and dropping a freed data
// source. `Base` is the control class extended; the control declares it as
// its parent in MG_CLASS (this layer has no class identity of its own).
template <class Base>
class TFieldBound : public Base {
public:
    explicit TFieldBound(TComponent* owner) : Base(owner), binding_(this) {}

    [[nodiscard]] TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* value) { binding_.SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const { return binding_.DataField(); }
    void SetDataField(const AnsiString& value) { binding_.SetDataField(value); }
    // The link's: a read-only control never puts the record into edit mode.
    [[nodiscard]] bool ReadOnly() const { return binding_.ReadOnly(); }
    void SetReadOnly(bool value) { binding_.SetReadOnly(value); }
    [[nodiscard]] TField* Field() const { return binding_.Field(); }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        Base::Notification(component, operation);
        binding_.Notification(component, operation);
    }

    TDBFieldBinding binding_;
};
