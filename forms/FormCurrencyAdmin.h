// The currency pairs the service offers: listed with their status, cost and
// statistics from the signal database's currency_pair_tbl, enabled and
// disabled here, added, edited and looked at through the currency-pair
// editor. Everything goes straight to the server database.
#pragma once

#include "platform/vcl/Form.h"

class TDataSet;
class TDataSource;
class TMyQuery;
class TsuiButton;
class TsuiDBGrid;
class TsuiForm;

class TCurrencyAdminForm : public TForm {
    MG_CLASS(TCurrencyAdminForm, TForm)

    explicit TCurrencyAdminForm(TComponent* owner);
    static void Publish(TPublisher<TCurrencyAdminForm>& p);

    // Reads the list: opens it, or refreshes it when still open.
    void FormShow(TObject* sender);
    // "Disabled" for active 0, "Enabled" for any other value.
    void currencyQueryCalcFields(TDataSet* dataset);
    // Add, Edit and View through the editor, then the list refreshed; Edit
    // and View do nothing with an empty list.
    void suiButton2Click(TObject* sender);
    void suiButton3Click(TObject* sender);
    void suiButton4Click(TObject* sender);
    // Disable and Enable the selected pair.
    void suiButton5Click(TObject* sender);
    void suiButton6Click(TObject* sender);
    // Close: modal result 1.
    void suiButton7Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiDBGrid* suiDBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiButton* suiButton3 = nullptr;
    TsuiButton* suiButton4 = nullptr;
    TsuiButton* suiButton5 = nullptr;
    TsuiButton* suiButton6 = nullptr;
    TsuiButton* suiButton7 = nullptr;
    TMyQuery* currencyQuery = nullptr;

private:
    // Runs the list's statement again (opens it when it was closed); a read
    // that fails says so, and the list keeps the rows it showed.
    void RefreshList();
    // The selected pair's id (0 with an empty list).
    [[nodiscard]] int SelectedId() const;
    // Sets the selected pair's active flag; reports a failed statement.
    void SetActive(int active, const char* done);
};

// The application's instance.
extern TCurrencyAdminForm* CurrencyAdminForm;
