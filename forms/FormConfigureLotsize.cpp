// The single-currency lot-size window and the lot-size conversions.
#include "forms/FormConfigureLotsize.h"

#include "app/Utils.h"
#include "app/local_DM.h"
#include "data/local/Query.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Label.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"

#include <cmath>

// Starts null. The all-currency window converts through this instance, so it must exist before
// that window's conversions run.
TConfigureLotsizeForm* ConfigureLotsizeForm = nullptr;

namespace {

constexpr const char* kFormConfigureLotsizeUnit = "FormConfigureLotsize";

// A number written with `format` and read back, as the window's texts do.
double Rounded(const char* format, double value)
{
    // For example, "%.1f" of 2.46 gives "2.5", which reads back as 2.5; text that does not parse
    // gives 0.
    return StrToFloatDef(CFormat(format, value), 0.0);
}

}  // namespace

AnsiString ConvertedText(const char* format, double amount)
{
    // NaN or infinity gives an empty text, which the windows show instead of a number and
    // ApplyButtonClick reads as a missing rate.
    return std::isfinite(amount) ? CFormat(format, amount) : AnsiString();
}

void SelectLocalCurrency(TsuiComboBox* box)
{
    const int found = box->Items()->IndexOf(localDM->GetLocalResource("LocalCurrency"));
    // Selects the saved local currency when it is listed; otherwise the last item, or no selection
    // (index -1) when the list is empty.
    box->SetItemIndex(found >= 0 ? found : box->Items()->Count() - 1);
}

void FillCurrencies(TQuery* query, TsuiComboBox* box)
{
    // The query is left open at its end; callers close it.
    query->Close();
    query->SQL()->SetText("select * from lotsize_tbl");
    query->Open();
    box->Items()->Clear();
    for (; !query->Eof(); query->Next())
        box->Items()->Add(query->FieldByName("currency_symbol")->AsString());
}

TConfigureLotsizeForm::TConfigureLotsizeForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormConfigureLotsizeUnit);
    currencyEdit = FormComponent<TsuiEdit>(this, "currencyEdit", kFormConfigureLotsizeUnit);
    positionEdit = FormComponent<TsuiNumberEdit>(this, "positionEdit", kFormConfigureLotsizeUnit);
    currencyCB = FormComponent<TsuiComboBox>(this, "currencyCB", kFormConfigureLotsizeUnit);
    lotsizeEdit = FormComponent<TsuiNumberEdit>(this, "lotsizeEdit", kFormConfigureLotsizeUnit);
    lotLabel = FormComponent<TLabel>(this, "lotLabel", kFormConfigureLotsizeUnit);
    ApplyButton = FormComponent<TsuiButton>(this, "ApplyButton", kFormConfigureLotsizeUnit);
    closeButton = FormComponent<TsuiButton>(this, "closeButton", kFormConfigureLotsizeUnit);
    miscQuery = New<TQuery>(this);
    miscQuery->SetName("miscQuery");
    miscQuery->SetDatabaseName("local_db");
    ApplyMainWindowTheme(this);
}

void TConfigureLotsizeForm::Publish(TPublisher<TConfigureLotsizeForm>& p)
{
    p.Method<&TConfigureLotsizeForm::positionEditExit>("positionEditExit");
    p.Method<&TConfigureLotsizeForm::lotsizeEditExit>("lotsizeEditExit");
    p.Method<&TConfigureLotsizeForm::currencyCBChange>("currencyCBChange");
    p.Method<&TConfigureLotsizeForm::ApplyButtonClick>("ApplyButtonClick");
    p.Method<&TConfigureLotsizeForm::closeButtonClick>("closeButtonClick");
}

// --- Conversions ---------------------------------------------------------------------------

double TConfigureLotsizeForm::EuroRate(const AnsiString& currency)
{
    // EUR needs no lookup.
    if (currency == "EUR")
        return 1.0;
    miscQuery->Close();
    miscQuery->SQL()->SetText("select euro_exchange_rate from lotsize_tbl where currency_symbol=:currency");
    miscQuery->ParamByName("currency")->SetAsString(currency);
    miscQuery->Open();
    double rate = 0.0;
    const bool read =
        !miscQuery->Eof() && TryStrToFloat(miscQuery->FieldByName("euro_exchange_rate")->AsString(), rate);
    miscQuery->Close();
    // A missing row, an unreadable rate, infinity or zero all give NaN. NaN then carries through
    // every sum that uses it, so no division by zero occurs.
    return read && std::isfinite(rate) && rate != 0.0 ? rate : NAN;
}

double TConfigureLotsizeForm::ConvertCurrency(const AnsiString& from, const AnsiString& to, double amount)
{
    // An empty currency gives 0 rather than NaN.
    if (from.empty() || to.empty())
        return 0.0;
    // Converts via euros: with rates of 0.85 for GBP and 1.10 for USD, 10 GBP becomes 10 / 0.85 *
    // 1.10, about 12.94 USD.
    return amount / EuroRate(from) * EuroRate(to);
}

double TConfigureLotsizeForm::LotsToPipValue(const AnsiString& currency, double lots)
{
    // Rounded to six decimals, as "%f" writes.
    return Rounded("%f", lots * PipFactor(currency));
}

double TConfigureLotsizeForm::PipValueToLots(const AnsiString& currency, int granularity, double amount)
{
    // Granularity 1 rounds to whole lots and 2 to one decimal; 3, 0 or anything else rounds to
    // two.
    const char* format = granularity == 1 ? "%.0f" : granularity == 2 ? "%.1f" : "%.2f";
    return Rounded(format, amount / PipFactor(currency));
}

bool TConfigureLotsizeForm::LotsizeFitsBroker()
{
    const int granularity = StrToIntDef(localDM->GetLocalResource("BrokerLotSize"), 0);
    // A missing setting (0), or any value outside 1 to 3, accepts every lot size.
    if (granularity < 1 || granularity > 3)
        return true;
    // The number decides, not how it is written: "10" and "1.00" are whole
    // lots alike.
    const double scaled = StrToFloatDef(lotsizeEdit->Text(), 0.0) * std::pow(10.0, granularity - 1);
    return std::isfinite(scaled) && std::fabs(scaled - std::round(scaled)) < 1e-9;
}

// --- The window ----------------------------------------------------------------------------

void TConfigureLotsizeForm::ShowForLotsize(int lotsizeId)
{
    lotsizeId_ = lotsizeId;
    granularity_ = StrToIntDef(localDM->GetLocalResource("BrokerLotSize"), 0);
    // Uses the same mapping as PipValueToLots: 1 gives "0", 2 gives "0.0", and anything else gives
    // "0.00".
    lotsizeEdit->SetMask(granularity_ == 1 ? "0" : granularity_ == 2 ? "0.0" : "0.00");
    LoadLotsize();
    // LoadLotsize has just selected the local currency, and the position edit is shown in that
    // currency.
    positionCurrency_ = currencyCB->Text();
    ShowModal();
}

void TConfigureLotsizeForm::LoadLotsize()
{
    miscQuery->Close();
    miscQuery->SQL()->SetText("select * from lotsize_tbl");
    miscQuery->Open();
    currencyCB->Items()->Clear();
    AnsiString lotsize;
    // One pass fills the list and, for the row with the id, the name and lot size. If no row has
    // the id, both edits keep their earlier text and lotsize stays empty, meaning 0 lots below.
    for (; !miscQuery->Eof(); miscQuery->Next()) {
        const AnsiString symbol = miscQuery->FieldByName("currency_symbol")->AsString();
        currencyCB->Items()->Add(symbol);
        if (miscQuery->FieldByName("lotsize_id")->AsInteger() == lotsizeId_) {
            currencyEdit->SetText(symbol);
            lotsize = miscQuery->FieldByName("lotsize")->AsString();
            lotsizeEdit->SetText(lotsize);
        }
    }
    miscQuery->Close();
    // Runs after the list is complete, so the local currency can be found in it.
    SelectLocalCurrency(currencyCB);
    miscQuery->SQL()->SetText("select * from lotsize_tbl where lotsize_id=:id");
    miscQuery->ParamByName("id")->SetAsInteger(lotsizeId_);
    miscQuery->Open();
    // The row's currency comes from its own query and is empty when the id is gone.
    rowCurrency_ = miscQuery->Eof() ? AnsiString() : miscQuery->FieldByName("currency_symbol")->AsString();
    miscQuery->Close();
    lotLabel->SetCaption("LotSize (" + rowCurrency_ + ")");
    const double value = LotsToPipValue(rowCurrency_, StrToFloatDef(lotsize, 0.0));
    const double inEuros = ConvertCurrency(rowCurrency_, "EUR", value);
    // Converts lots to a pip value in the row's currency, then to euros, then to the selected
    // currency.
    positionEdit->SetText(ConvertedText("%f", ConvertCurrency("EUR", currencyCB->Text(), inEuros)));
}

void TConfigureLotsizeForm::positionEditExit(TObject*)
{
    // Reverses LoadLotsize's path: the shown amount goes to euros, then to the row's currency,
    // then to lots.
    const double value = StrToFloatDef(positionEdit->Text(), 0.0);
    const double inEuros = ConvertCurrency(positionCurrency_, "EUR", value);
    const double amount = ConvertCurrency("EUR", rowCurrency_, inEuros);
    // No rate leaves NaN, which blanks the lot size.
    const double lots = std::isfinite(amount) ? PipValueToLots(rowCurrency_, granularity_, amount) : NAN;
    // Shown with two decimals whatever the granularity; for example, 3 lots at granularity 1 show
    // as "3.00".
    lotsizeEdit->SetText(ConvertedText("%.2f", lots));
}

void TConfigureLotsizeForm::lotsizeEditExit(TObject*)
{
    // Goes the other way, using the currency in currencyEdit as the row's currency.
    const double lots = StrToFloatDef(lotsizeEdit->Text(), 0.0);
    const double value = LotsToPipValue(currencyEdit->Text(), lots);
    const double inEuros = ConvertCurrency(currencyEdit->Text(), "EUR", value);
    positionEdit->SetText(ConvertedText("%f", ConvertCurrency("EUR", positionCurrency_, inEuros)));
}

void TConfigureLotsizeForm::currencyCBChange(TObject*)
{
    const double value = StrToFloatDef(positionEdit->Text(), 0.0);
    const double inEuros = ConvertCurrency(positionCurrency_, "EUR", value);
    positionEdit->SetText(ConvertedText("%f", ConvertCurrency("EUR", currencyCB->Text(), inEuros)));
    // positionCurrency_ must be updated before positionEditExit, which converts from it.
    positionCurrency_ = currencyCB->Text();
    // Recomputes the lot size from the converted amount.
    positionEditExit(this);
}

void TConfigureLotsizeForm::ApplyButtonClick(TObject*)
{
    // An empty lot size is what a missing rate leaves behind.
    if (lotsizeEdit->Text().empty()) {
        ShowMessage(kNoExchangeRate);
        return;
    }
    if (!LotsizeFitsBroker()) {
        ShowMessage("The Lot size entered is not compatible with your\nbroker.  Please go back and and change the lot "
                    "size.");
        return;
    }
    miscQuery->Close();
    miscQuery->SQL()->SetText("update lotsize_tbl set lotsize=:lotsize where lotsize_id=:id");
    // The text is parsed and rewritten with two decimals; unreadable text is stored as 0.00.
    miscQuery->ParamByName("lotsize")->SetAsString(CFormat("%.2f", StrToFloatDef(lotsizeEdit->Text(), 0.0)));
    miscQuery->ParamByName("id")->SetAsInteger(lotsizeId_);
    miscQuery->ExecSQL();
    SetModalResult(mrOk);
}

void TConfigureLotsizeForm::closeButtonClick(TObject*)
{
    // Closes without writing.
    SetModalResult(mrCancel);
}
