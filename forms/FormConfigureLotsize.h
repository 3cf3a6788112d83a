// The lot size of one currency, entered as lots or as the money per pip
// the user wants in a currency of his choice, through the euro exchange
// rates of the local lotsize_tbl. The unit also owns the conversions that
// the lot-size administration and the all-currency window use.
//
// A rate that is missing, zero or unreadable means that no conversion is
// possible: the conversions answer NaN, the fields that would show one stay
// empty, and Apply is refused with a message.
#pragma once

#include "platform/vcl/Form.h"

class TLabel;
class TQuery;
class TsuiButton;
class TsuiComboBox;
class TsuiEdit;
class TsuiForm;
class TsuiNumberEdit;

// The message of an Apply that needs a conversion no rate allows.
inline constexpr const char* kNoExchangeRate =
    "No exchange rate is known for this currency.  Please refresh\nthe exchange rates and try again.";

class TConfigureLotsizeForm : public TForm {
    MG_CLASS(TConfigureLotsizeForm, TForm)

    explicit TConfigureLotsizeForm(TComponent* owner);
    static void Publish(TPublisher<TConfigureLotsizeForm>& p);

    // --- Conversions -----------------------------------------------------------------
    // Units of the currency per euro: 1 for "EUR", else the row's rate; NaN
    // when the row is missing or its rate is zero or unreadable.
    [[nodiscard]] double EuroRate(const AnsiString& currency);
    // 0 when either currency is empty; else amount / rate(from) x rate(to),
    // NaN when a rate is missing.
    [[nodiscard]] double ConvertCurrency(const AnsiString& from, const AnsiString& to, double amount);
    // lots x the currency's pip factor, to six decimals.
    [[nodiscard]] static double LotsToPipValue(const AnsiString& currency, double lots);
    // amount / the pip factor, to the granularity's decimals (1: none,
    // 2: one, 3: two).
    [[nodiscard]] static double PipValueToLots(const AnsiString& currency, int granularity, double amount);
    // The lot-size text names a number of lots the broker trades: whole
    // lots at granularity 1, tenths at 2, hundredths at 3.
    [[nodiscard]] bool LotsizeFitsBroker();

    // --- The window --------------------------------------------------------------------
    // Fills the window for the row and shows it modally.
    void ShowForLotsize(int lotsizeId);
    void LoadLotsize();
    void positionEditExit(TObject* sender);
    void lotsizeEditExit(TObject* sender);
    void currencyCBChange(TObject* sender);
    // Stores the lot size when the broker trades it.
    void ApplyButtonClick(TObject* sender);
    void closeButtonClick(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiEdit* currencyEdit = nullptr;
    TsuiNumberEdit* positionEdit = nullptr;
    TsuiComboBox* currencyCB = nullptr;
    TsuiNumberEdit* lotsizeEdit = nullptr;
    TLabel* lotLabel = nullptr;
    TsuiButton* ApplyButton = nullptr;
    TsuiButton* closeButton = nullptr;
    TQuery* miscQuery = nullptr;

private:
    int lotsizeId_ = 0;
    int granularity_ = 0;
    AnsiString rowCurrency_;
    AnsiString positionCurrency_;
};

// "%f" of a converted amount; empty when there was no conversion.
[[nodiscard]] AnsiString ConvertedText(const char* format, double amount);
// Selects the first item equal to the local currency setting, else the last.
void SelectLocalCurrency(TsuiComboBox* box);
// The currency symbols of lotsize_tbl in table order into the box.
void FillCurrencies(TQuery* query, TsuiComboBox* box);

// The application's instance.
extern TConfigureLotsizeForm* ConfigureLotsizeForm;
