// The signal administration window.
#include "forms/SignalAdminForm.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormAddTicket.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIForm.h"

TSignalAdminForm* SignalAdminForm = nullptr;

namespace {

// The unit name passed with every component lookup in this form.
constexpr const char* kSignalAdminFormUnit = "SignalAdminForm";

// The "Period" box's days by item: 1 Day, 7 Days, 14 Days, 1 Month, All Tickets.
constexpr int kPeriodDays[] = {1, 7, 14, 28, 84};

}  // namespace

TSignalAdminForm::TSignalAdminForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kSignalAdminFormUnit);
    stateCB = FormComponent<TsuiComboBox>(this, "stateCB", kSignalAdminFormUnit);
    durationCB = FormComponent<TsuiComboBox>(this, "durationCB", kSignalAdminFormUnit);
    suiDBGrid1 = FormComponent<TsuiDBGrid>(this, "suiDBGrid1", kSignalAdminFormUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kSignalAdminFormUnit);
    signalQuery = FormComponent<TMyQuery>(this, "signalQuery", kSignalAdminFormUnit);
    addButton = FormComponent<TsuiButton>(this, "addButton", kSignalAdminFormUnit);
    updateButton = FormComponent<TsuiButton>(this, "updateButton", kSignalAdminFormUnit);
    viewButton = FormComponent<TsuiButton>(this, "viewButton", kSignalAdminFormUnit);
    suiButton4 = FormComponent<TsuiButton>(this, "suiButton4", kSignalAdminFormUnit);
    ApplyMainWindowTheme(this);
    // serverDM can be null here. Both queries then get a null connection instead of the
    // constructor stopping.
    TMyConnection* connection = serverDM != nullptr ? serverDM->MyConnection : nullptr;
    signalQuery->SetConnection(connection);
    // A failed read leaves the previous rows in place, which RefreshSignals relies on when it
    // enables its buttons from what the list still holds.
    signalQuery->SetKeepsRows(true);
    // Created with an empty statement. signalQueryCalcFields sets its text before each look-up.
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", connection, "");
    // Bound to signalQuery so that the cached names belong to one read of the list and are asked
    // for again after the next read.
    names_ = std::make_unique<TListLookups>(signalQuery);
}

// Defined here rather than in the header so that the unique_ptr destroys TListLookups where that
// type is complete. The header only forward-declares it.
TSignalAdminForm::~TSignalAdminForm() = default;

void TSignalAdminForm::Publish(TPublisher<TSignalAdminForm>& p)
{
    // Each string must equal the handler name the form resource uses for that event.
    p.Method<&TSignalAdminForm::FormShow>("FormShow");
    p.Method<&TSignalAdminForm::stateCBChange>("stateCBChange");
    p.Method<&TSignalAdminForm::signalQueryCalcFields>("signalQueryCalcFields");
    p.Method<&TSignalAdminForm::addButtonClick>("addButtonClick");
    p.Method<&TSignalAdminForm::updateButtonClick>("updateButtonClick");
    p.Method<&TSignalAdminForm::viewButtonClick>("viewButtonClick");
    p.Method<&TSignalAdminForm::suiButton4Click>("suiButton4Click");
}

void TSignalAdminForm::FormShow(TObject*)
{
    // Item 4 lies outside the states 0..3 that RefreshSignals filters on, so the first list shows
    // every state. durationCB is left untouched.
    stateCB->SetItemIndex(4);
    RefreshSignals();
}

void TSignalAdminForm::stateCBChange(TObject*)
{
    RefreshSignals();
}

void TSignalAdminForm::RefreshSignals()
{
    // The item index picks the number of days. For example, item 2 gives 14, so the clause becomes
    // INTERVAL 14 DAY. An index out of 0..4, such as -1 with nothing chosen, falls back to item 0,
    // which is one day.
    const int period = durationCB->ItemIndex();
    const AnsiString periodText = CFormat(" AND t.last_update >= DATE_SUB( now(), INTERVAL %d DAY) ",
                                          kPeriodDays[period >= 0 && period < 5 ? period : 0]);
    const int state = stateCB->ItemIndex();
    AnsiString sql;
    // States 0..3 add "state=N" to the where clause; for example, item 1 lists only state 1. Any
    // other index, 4 or -1, leaves the state unfiltered, and only the period applies.
    if (state >= 0 && state <= 3)
        sql = CFormat("select t.*, s.name as 'strategy_name' from ticket_tbl as t, strategy_tbl as s where "
                      "t.strategy_id=s.strategy_id and state=%d %s order by state, creation_date",
                      state, periodText);
    else
        sql = CFormat("select t.*, s.name as 'strategy_name' from ticket_tbl as t, strategy_tbl as s where "
                      "t.strategy_id=s.strategy_id %s order by state, creation_date",
                      periodText);
    // A read that fails says so; the list keeps the rows it showed, and
    // the buttons follow what it shows.
    static_cast<void>(ReadListOrSay(signalQuery, "tickets", [&] { signalQuery->ReadAgain(sql); }));
    // The buttons follow whatever the list shows after the attempt, including rows it kept from an
    // earlier successful read.
    const bool rows = signalQuery->Active() && signalQuery->RecordCount() > 0;
    updateButton->SetEnabled(rows);
    viewButton->SetEnabled(rows);
}

void TSignalAdminForm::signalQueryCalcFields(TDataSet* dataSet)
{
    // Once a read of the list: scrolling through it sends nothing, and the
    // rows it keeps while the server is away keep their names.
    const auto lookUp = [this](const AnsiString& sql, const char* column) {
        // The statement text is the cache key. The closure runs only when names_ has no value for
        // that text.
        return names_->Value(sql, [this, &sql, column] {
            // Closed before the new text is set, so each look-up reads its own rows and not the
            // previous one's.
            miscQuery->Close();
            miscQuery->SQL()->SetText(sql);
            miscQuery->Open();
            // A missing row gives an empty name rather than an error.
            return miscQuery->RecordCount() > 0 ? miscQuery->FieldByName(column)->AsString() : AnsiString();
        });
    };
    dataSet->FieldByName("calc_currency_pair")
        ->SetAsString(lookUp("select name from currency_pair_tbl where currency_pair_id=" +
                                 dataSet->FieldByName("currency_pair_id")->AsString(),
                             "name"));
    static const char* const kStates[] = {"PENDING", "LIVE", "DELETED", "COMPLETED"};
    const int state = dataSet->FieldByName("state")->AsInteger();
    // For example, state 3 shows COMPLETED, while 7 or -1 shows an empty string.
    dataSet->FieldByName("calc_state")->SetAsString(state >= 0 && state < 4 ? kStates[state] : "");
    dataSet->FieldByName("calc_author")
        ->SetAsString(lookUp(
            "select username from user_tbl where user_id=" + dataSet->FieldByName("user_id")->AsString(), "username"));
}

int TSignalAdminForm::SelectedTicketId()
{
    // 0 stands for no selection. RefreshSignalsAt then skips locating a row.
    return signalQuery->Active() && !signalQuery->IsEmpty() ? signalQuery->FieldByName("ticket_id")->AsInteger() : 0;
}

void TSignalAdminForm::RefreshSignalsAt(int ticketId)
{
    RefreshSignals();
    // The result is ignored, so a ticket the filters leave out of the list is not an error.
    if (ticketId != 0)
        static_cast<void>(signalQuery->Locate("ticket_id", ticketId, {}));
}

void TSignalAdminForm::addButtonClick(TObject*)
{
    // Both values are read before the modal entry window opens. For example, if the last added id
    // goes from 40 to 41, row 41 is selected; if nothing was added it stays at 40, and the earlier
    // selection comes back.
    const int selected = SelectedTicketId();
    const int lastAdded = AddTicketForm->LastAddedTicketId();
    AddTicketForm->ShowAddTicket();
    const int added = AddTicketForm->LastAddedTicketId();
    RefreshSignalsAt(added != lastAdded ? added : selected);
}

void TSignalAdminForm::updateButtonClick(TObject*)
{
    // Read before the entry window opens, because the refresh afterwards moves the cursor.
    const int ticket = SelectedTicketId();
    AddTicketForm->ShowUpdateTicket(ticket);
    RefreshSignalsAt(ticket);
}

void TSignalAdminForm::viewButtonClick(TObject*)
{
    // Only reachable with rows, since RefreshSignals disables this button on an empty list.
    AddTicketForm->ShowViewTicket(signalQuery->FieldByName("ticket_id")->AsInteger());
}

void TSignalAdminForm::suiButton4Click(TObject*)
{
    SetModalResult(mrOk);
    // Both queries are closed once the modal result is set. The next FormShow opens the list again
    // through RefreshSignals.
    signalQuery->Close();
    miscQuery->Close();
}
