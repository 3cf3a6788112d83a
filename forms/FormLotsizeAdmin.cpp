// The lot-size administration window and the rate feed's reader.
#include "forms/FormLotsizeAdmin.h"

#include "app/Deployment.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "data/local/Query.h"
#include "forms/FormConfigureAllLotsize.h"
#include "forms/FormConfigureLotsize.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIForm.h"

#include <cmath>

TLotsizeAdminForm* LotsizeAdminForm = nullptr;

namespace {

constexpr const char* kFormLotsizeAdminUnit = "FormLotsizeAdmin";
// Values of pending_: they tell browserDocumentComplete which work the loaded page is for; 0 means
// none.
constexpr int kFillTable = 1;
constexpr int kUpdateRates = 2;

}  // namespace

std::vector<TFeedRate> ParseRateFeed(std::string_view text)
{
    static constexpr std::string_view kItem = "<item><title>";
    static constexpr std::string_view kRate = "1 Euro = ";
    std::vector<TFeedRate> rates;
    std::size_t position = 0;
    for (;;) {
        const std::size_t item = text.find(kItem, position);
        if (item == std::string_view::npos)
            break;
        const std::size_t title = item + kItem.size();
        // Fewer than three characters after the marker leave no currency code, so reading stops;
        // title never passes the end, because find matched the whole marker.
        if (text.size() - title < 3)
            break;
        TFeedRate rate;
        rate.symbol = AnsiString(text.substr(title, 3));
        // The title runs to the next '<', or to the end of the text when there is none, so npos
        // never reaches substr.
        const std::size_t titleEnd = std::min(text.find('<', title), text.size());
        std::string_view name = text.substr(title + 3, titleEnd - (title + 3));
        // For example, "<item><title>USD - US Dollar</title>" gives symbol "USD" and name "US
        // Dollar" once the leading blanks, dashes and slashes are stripped.
        while (!name.empty() && (name.front() == ' ' || name.front() == '-' || name.front() == '/'))
            name.remove_prefix(1);
        rate.name = AnsiString(name);
        // Searched from just after the code, not within the title alone, so the rate may stand
        // later in the item; for example, "1 Euro = 1.0850 USD" gives rate "1.0850".
        const std::size_t found = text.find(kRate, title + 3);
        if (found == std::string_view::npos)
            break;
        const std::size_t start = found + kRate.size();
        const std::size_t end = std::min(text.find(' ', start), text.size());
        rate.rate = AnsiString(text.substr(start, end - start));
        rates.push_back(std::move(rate));
        // The next search starts at the '<' after the rate, or at the end of the text, where find
        // fails and the loop stops.
        position = std::min(text.find('<', end), text.size());
    }
    return rates;
}

TLotsizeAdminForm::TLotsizeAdminForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormLotsizeAdminUnit);
    DBGRID = FormComponent<TsuiDBGrid>(this, "DBGRID", kFormLotsizeAdminUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kFormLotsizeAdminUnit);
    refreshButton = FormComponent<TsuiButton>(this, "refreshButton", kFormLotsizeAdminUnit);
    configureButton = FormComponent<TsuiButton>(this, "configureButton", kFormLotsizeAdminUnit);
    configureAllButton = FormComponent<TsuiButton>(this, "configureAllButton", kFormLotsizeAdminUnit);
    closeButton = FormComponent<TsuiButton>(this, "closeButton", kFormLotsizeAdminUnit);
    browser = FormComponent<TCppWebBrowser>(this, "browser", kFormLotsizeAdminUnit);
    // Both queries use the local_db database; the grid shows lotsizeQuery, while the writes run
    // through miscQuery.
    lotsizeQuery = New<TQuery>(this);
    lotsizeQuery->SetName("lotsizeQuery");
    lotsizeQuery->SetDatabaseName("local_db");
    lotsizeQuery->OnCalcFields = TDataSetNotifyEvent::Bind<&TLotsizeAdminForm::lotsizeQueryCalcFields>(this);
    miscQuery = New<TQuery>(this);
    miscQuery->SetName("miscQuery");
    miscQuery->SetDatabaseName("local_db");
    DataSource1->SetDataSet(lotsizeQuery);
    ApplyMainWindowTheme(this);
}

void TLotsizeAdminForm::Publish(TPublisher<TLotsizeAdminForm>& p)
{
    p.Method<&TLotsizeAdminForm::FormShow>("FormShow");
    p.Method<&TLotsizeAdminForm::refreshButtonClick>("refreshButtonClick");
    p.Method<&TLotsizeAdminForm::browserDocumentComplete>("browserDocumentComplete");
    p.Method<&TLotsizeAdminForm::configureButtonClick>("configureButtonClick");
    p.Method<&TLotsizeAdminForm::configureAllButtonClick>("configureAllButtonClick");
    p.Method<&TLotsizeAdminForm::closeButtonClick>("closeButtonClick");
}

void TLotsizeAdminForm::ReopenTable()
{
    lotsizeQuery->Close();
    lotsizeQuery->SQL()->SetText("select * from lotsize_tbl");
    // Closed first so that the statement can be set; the fields, with the two calculated text
    // columns, are built only on the first call, because AddCalculatedTextFields returns once
    // fields exist.
    AddCalculatedTextFields(lotsizeQuery, {{"calc_lot_value", 16}, {"calc_last_update", 64}});
    lotsizeQuery->Open();
}

void TLotsizeAdminForm::FormShow(TObject*)
{
    // The window starts with its buttons on; with an empty table, the fetch below turns them off
    // again until the page has loaded.
    EnableActions();
    ReopenTable();
    if (lotsizeQuery->IsEmpty())
        RequestCurrencyList();
    // A missing or non-numeric BrokerLotSize gives 0.
    granularity_ = StrToIntDef(localDM->GetLocalResource("BrokerLotSize"), 0);
    localCurrency_ = localDM->GetLocalResource("LocalCurrency");
    DBGRID->Columns()->Items(4)->Title()->SetCaption("Lot Value (" + localCurrency_ + ")");
    // The local currency is only read after ReopenTable has opened the table and calculated its
    // rows, so this refresh calculates the values again, now in that currency.
    lotsizeQuery->Refresh();
}

// --- Fetching ------------------------------------------------------------------------------

void TLotsizeAdminForm::Fetch(int operation)
{
    // Set before navigating, so the completion handler knows which operation the page belongs to.
    pending_ = operation;
    browser->Navigate(RateFeedUrl());
    DisableActions();
}

void TLotsizeAdminForm::RequestCurrencyList()
{
    Fetch(kFillTable);
}

void TLotsizeAdminForm::refreshButtonClick(TObject*)
{
    Fetch(kUpdateRates);
}

void TLotsizeAdminForm::DisableActions()
{
    for (TsuiButton* button : {refreshButton, configureButton, configureAllButton})
        button->SetEnabled(false);
}

void TLotsizeAdminForm::EnableActions()
{
    for (TsuiButton* button : {refreshButton, configureButton, configureAllButton})
        button->SetEnabled(true);
}

void TLotsizeAdminForm::browserDocumentComplete(TObject*, TObject*, Variant*)
{
    // A feed that could not be fetched is said, naming what failed, rather
    // than read as a page without rates: the window would stand empty, or
    // with old rates, without a word.
    if (!browser->LoadError().empty() && (pending_ == kFillTable || pending_ == kUpdateRates)) {
        // Neither the fill nor the update will run, so the buttons come back here.
        EnableActions();
        ShowMessage("The exchange rates could not be fetched from " + RateFeedUrl() + ": " + browser->LoadError() +
                    ".");
        return;
    }
    AnsiString text;
    if (browser->HasDocument())
        text = WideToAnsi(browser->Document()->Body()->InnerHTML());
    // The upper-case PRE tags are removed, so the text reaching the parser holds the feed's own
    // markup.
    text = StringReplaceAll(StringReplaceAll(text, "<PRE>", ""), "</PRE>", "");
    if (pending_ == kFillTable)
        FillLotsizeTable(text);
    else if (pending_ == kUpdateRates)
        UpdateExchangeRates(text);
    else
        ShowMessage("COMMAND UNDEFINED!");
}

// --- The table -----------------------------------------------------------------------------

void TLotsizeAdminForm::FillLotsizeTable(const AnsiString& text)
{
    // The old rows go only once the page has given new ones.
    std::vector<TFeedRate> rates = ParseRateFeed(text);
    // A page without items leaves the table as it was and the buttons back on.
    if (rates.empty()) {
        EnableActions();
        return;
    }
    if (std::none_of(rates.begin(), rates.end(), [](const TFeedRate& rate) { return rate.symbol == "EUR"; }))
        rates.push_back({"EUR", "Euro", "1"});
    closeButton->SetEnabled(false);
    // The buttons come back however the write ends: one that failed is said
    // (by the application's error box), and the window can be closed.
    const TFinally enableAgain([this] {
        closeButton->SetEnabled(true);
        EnableActions();
    });
    // A write that fails (the store full or locked) keeps the old rows.
    localDM->InTransaction([&] {
        miscQuery->Close();
        miscQuery->SQL()->SetText("delete from lotsize_tbl");
        miscQuery->ExecSQL();
        // One timestamp for every row, stored as the text of a file-date integer;
        // lotsizeQueryCalcFields turns it back into a date with FileDateToDateTime.
        const AnsiString now = IntToStr(DateTimeToFileDate(Now()));
        for (const TFeedRate& rate : rates) {
            miscQuery->SQL()->SetText("insert into lotsize_tbl (currency_symbol, currency_name, euro_exchange_rate, "
                                      "lotsize, last_update) values ( :symbol, :name, :rate, '0', :updated)");
            miscQuery->ParamByName("symbol")->SetAsString(rate.symbol);
            miscQuery->ParamByName("name")->SetAsString(rate.name);
            miscQuery->ParamByName("rate")->SetAsString(rate.rate);
            miscQuery->ParamByName("updated")->SetAsString(now);
            miscQuery->ExecSQL();
        }
    });
    // Runs only when the write succeeded; the grid then shows the new rows with their calculated
    // columns.
    ReopenTable();
}

void TLotsizeAdminForm::UpdateExchangeRates(const AnsiString& text)
{
    // With an empty table the message is shown, yet the update still runs, and every statement
    // then matches no row.
    if (lotsizeQuery->IsEmpty())
        ShowMessage("ERROR: Failed to obtain exchange rates");
    if (text.empty()) {
        EnableActions();
        return;
    }
    closeButton->SetEnabled(false);
    // As the fill: the buttons come back, and the rates are written together
    // or not at all.
    const TFinally enableAgain([this] {
        closeButton->SetEnabled(true);
        EnableActions();
    });
    localDM->InTransaction([&] {
        // Only rows already in the table change: a currency the table lacks matches no row and is
        // not added, and last_update keeps its old value.
        for (const TFeedRate& rate : ParseRateFeed(text)) {
            miscQuery->Close();
            miscQuery->SQL()->SetText("update lotsize_tbl set euro_exchange_rate=:rate where currency_symbol=:symbol");
            miscQuery->ParamByName("rate")->SetAsString(rate.rate);
            miscQuery->ParamByName("symbol")->SetAsString(rate.symbol);
            miscQuery->ExecSQL();
        }
    });
    ReopenTable();
}

void TLotsizeAdminForm::lotsizeQueryCalcFields(TDataSet* dataset)
{
    // The conversions come from the configuration window's instance, so it must exist before the
    // grid calculates any row.
    TConfigureLotsizeForm& convert = *ConfigureLotsizeForm;
    const AnsiString symbol = dataset->FieldByName("currency_symbol")->AsString();
    // An unreadable lot size counts as 0 lots.
    const double lots = StrToFloatDef(dataset->FieldByName("lotsize")->AsString(), 0.0);
    const double value = TConfigureLotsizeForm::LotsToPipValue(symbol, lots);
    // Currency to euro, then euro to local. A missing rate gives NaN, which ConvertedText shows as
    // empty, while an empty local currency makes ConvertCurrency answer 0, shown as "0.00".
    const double euros = convert.ConvertCurrency(symbol, "EUR", value);
    const double local = convert.ConvertCurrency("EUR", localCurrency_, euros);
    dataset->FieldByName("calc_lot_value")->SetAsString(ConvertedText("%0.2f", local));
    // An unreadable last_update counts as 0.
    const int updated = StrToIntDef(dataset->FieldByName("last_update")->AsString(), 0);
    AnsiString date;
    try {
        date = FormatDateTime("dd/mm/yyyy", FileDateToDateTime(updated));
    } catch (const EConvertError&) {
        // A row without a usable date shows none.
    }
    dataset->FieldByName("calc_last_update")->SetAsString(date);
}

// --- Buttons -------------------------------------------------------------------------------

void TLotsizeAdminForm::configureButtonClick(TObject*)
{
    if (lotsizeQuery->IsEmpty())
        return;
    // The table is reopened after the window closes, so the new lot size and its value show.
    ConfigureLotsizeForm->ShowForLotsize(lotsizeQuery->FieldByName("lotsize_id")->AsInteger());
    ReopenTable();
}

void TLotsizeAdminForm::configureAllButtonClick(TObject*)
{
    // Reopened for the same reason after the all-currency window.
    ConfigureAllLotsizeForm->ShowAll();
    ReopenTable();
}

void TLotsizeAdminForm::closeButtonClick(TObject*)
{
    SetModalResult(mrOk);
    // Cleared, so the window has no fetch marked pending.
    pending_ = 0;
}
