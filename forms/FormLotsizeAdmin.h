// The local lot-size table: one row per currency with its rate against the
// euro and the lot size the user trades in it, shown with the money one
// pip of that lot size is worth in the user's own currency. The rates come
// from an outside feed of euro exchange rates in RSS form (RateFeedUrl);
// the first opening with an empty table fills it from the same feed. The
// lot sizes are set through the two configuration windows.
#pragma once

#include "platform/vcl/Form.h"

#include <string_view>
#include <vector>

class TCppWebBrowser;
class TDataSet;
class TDataSource;
class TQuery;
class TsuiButton;
class TsuiDBGrid;
class TsuiForm;
class Variant;

// --- The feed --------------------------------------------------------------------------

// One item of the rate feed: the currency code that begins its title, the
// rest of the title, and the text after "1 Euro = " up to the next blank.
struct TFeedRate {
    AnsiString symbol;
    AnsiString name;
    AnsiString rate;
};

// The items of a feed page, in order. An item is "<item><title>", three
// characters of code, and later "1 Euro = " with the rate; reading stops at
// the first item without a code or a rate. Nothing past the end of the text
// is ever read, so a cut-off page gives the items before the cut.
[[nodiscard]] std::vector<TFeedRate> ParseRateFeed(std::string_view text);

// --- The window -------------------------------------------------------------------------

class TLotsizeAdminForm : public TForm {
    MG_CLASS(TLotsizeAdminForm, TForm)

    explicit TLotsizeAdminForm(TComponent* owner);
    static void Publish(TPublisher<TLotsizeAdminForm>& p);

    // The table shown (fetched first when it is empty) with the value
    // column titled by the local currency.
    void FormShow(TObject* sender);
    // Fetches the feed to fill the table (operation 1) or to update the
    // rates (operation 2); the action buttons are off until it has loaded.
    void RequestCurrencyList();
    void refreshButtonClick(TObject* sender);
    // The loaded page's text handed to the pending operation; a feed that
    // could not be fetched is reported instead, naming the failure.
    void browserDocumentComplete(TObject* sender, TObject* pDisp, Variant* url);
    // All rows replaced by the feed's currencies (and the euro at 1), each
    // with lot size "0"; a page without items changes nothing.
    void FillLotsizeTable(const AnsiString& text);
    // The rows' rates from the feed's items.
    void UpdateExchangeRates(const AnsiString& text);
    void DisableActions();
    void EnableActions();
    // The money per pip of the row's lot size in the local currency, and
    // the row's date.
    void lotsizeQueryCalcFields(TDataSet* dataset);
    void configureButtonClick(TObject* sender);
    void configureAllButtonClick(TObject* sender);
    void closeButtonClick(TObject* sender);

    [[nodiscard]] int PendingOperation() const { return pending_; }

    TsuiForm* suiForm1 = nullptr;
    TsuiDBGrid* DBGRID = nullptr;
    TDataSource* DataSource1 = nullptr;
    TsuiButton* refreshButton = nullptr;
    TsuiButton* configureButton = nullptr;
    TsuiButton* configureAllButton = nullptr;
    TsuiButton* closeButton = nullptr;
    TCppWebBrowser* browser = nullptr;
    TQuery* lotsizeQuery = nullptr;
    TQuery* miscQuery = nullptr;

private:
    void Fetch(int operation);
    void ReopenTable();

    int pending_ = 0;
    int granularity_ = 0;
    AnsiString localCurrency_;
};

// The application's instance.
extern TLotsizeAdminForm* LotsizeAdminForm;
