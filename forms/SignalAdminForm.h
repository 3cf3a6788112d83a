// The signal administration window: the tickets of the signal database with
// their strategy names, filtered by state and by the age of their last
// update. From here an administrator adds a ticket, updates the selected one
// or views it, each through the ticket entry window.
//
// Created once at start; each showing starts with every state listed and
// keeps the last period chosen.
#pragma once

#include "platform/vcl/Form.h"

#include <memory>

class TDataSet;
class TListLookups;
class TDataSource;
class TMyQuery;
class TsuiButton;
class TsuiComboBox;
class TsuiDBGrid;
class TsuiForm;

class TSignalAdminForm : public TForm {
    MG_CLASS(TSignalAdminForm, TForm)

    explicit TSignalAdminForm(TComponent* owner);
    ~TSignalAdminForm() override;
    static void Publish(TPublisher<TSignalAdminForm>& p);

    // Every state, then the list.
    void FormShow(TObject* sender);
    // Either filter changed: the list again.
    void stateCBChange(TObject* sender);
    // Builds and runs the list's statement; UpdateTicket and View Ticket are
    // usable only with a row to act on. A read that fails says so, and the
    // list keeps the rows (and the statement) it showed.
    void RefreshSignals();
    // The author, state name and pair name of a row, two look-ups per row,
    // each made once a read of the list.
    void signalQueryCalcFields(TDataSet* dataSet);
    // Add Ticket and UpdateTicket run the whole list again afterwards (the
    // buttons follow it) and leave the selection on the ticket just added or
    // updated, wherever the list's order has put it.
    void addButtonClick(TObject* sender);
    void updateButtonClick(TObject* sender);
    void viewButtonClick(TObject* sender);
    void suiButton4Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiComboBox* stateCB = nullptr;
    TsuiComboBox* durationCB = nullptr;
    TsuiDBGrid* suiDBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TMyQuery* signalQuery = nullptr;
    // The look-ups of the calculated fields.
    TMyQuery* miscQuery = nullptr;
    TsuiButton* addButton = nullptr;
    TsuiButton* updateButton = nullptr;
    TsuiButton* viewButton = nullptr;
    TsuiButton* suiButton4 = nullptr;

private:
    // The selected row's ticket_id; 0 with an empty list.
    [[nodiscard]] int SelectedTicketId();
    // The list again, with that ticket's row selected when it is listed.
    void RefreshSignalsAt(int ticketId);

    // The names of the listed tickets' pairs and authors.
    std::unique_ptr<TListLookups> names_;
};

// The application's instance.
extern TSignalAdminForm* SignalAdminForm;
