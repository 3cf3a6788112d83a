// TDBText: a label that shows a field's DisplayText of the current record
// (nothing without a field). It never edits.
#pragma once

#include "platform/vcl/DBFieldBinding.h"
#include "platform/vcl/Label.h"

class TDBText : public TCustomLabel {
    MG_CLASS(TDBText, TCustomLabel)

    // Not sized to its text and showing "&" as it stands.
    explicit TDBText(TComponent* owner);
    ~TDBText() override;

    static void Publish(TPublisher<TDBText>& p);

    [[nodiscard]] TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* value) { binding_.SetDataSource(value); }
    [[nodiscard]] const AnsiString& DataField() const { return binding_.DataField(); }
    void SetDataField(const AnsiString& value) { binding_.SetDataField(value); }
    [[nodiscard]] TField* Field() const { return binding_.Field(); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void DataChange(TObject* sender);

    TDBFieldBinding binding_;
};
