// The all-currency lot-size window.
#include "forms/FormConfigureAllLotsize.h"

#include "app/local_DM.h"
#include "data/local/Query.h"
#include "forms/FormConfigureLotsize.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"

#include <cmath>
#include <vector>

// Starts null; the header declares it extern.
TConfigureAllLotsizeForm* ConfigureAllLotsizeForm = nullptr;

namespace {

constexpr const char* kFormConfigureAllLotsizeUnit = "FormConfigureAllLotsize";

}  // namespace

TConfigureAllLotsizeForm::TConfigureAllLotsizeForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormConfigureAllLotsizeUnit);
    positionEdit = FormComponent<TsuiNumberEdit>(this, "positionEdit", kFormConfigureAllLotsizeUnit);
    currencyCB = FormComponent<TsuiComboBox>(this, "currencyCB", kFormConfigureAllLotsizeUnit);
    ApplyButton = FormComponent<TsuiButton>(this, "ApplyButton", kFormConfigureAllLotsizeUnit);
    closeButton = FormComponent<TsuiButton>(this, "closeButton", kFormConfigureAllLotsizeUnit);
    // A query on the local database, owned by the form, used for reading lotsize_tbl.
    miscQuery = New<TQuery>(this);
    miscQuery->SetName("miscQuery");
    miscQuery->SetDatabaseName("local_db");
    ApplyMainWindowTheme(this);
}

void TConfigureAllLotsizeForm::Publish(TPublisher<TConfigureAllLotsizeForm>& p)
{
    p.Method<&TConfigureAllLotsizeForm::currencyCBChange>("currencyCBChange");
    p.Method<&TConfigureAllLotsizeForm::ApplyButtonClick>("ApplyButtonClick");
    p.Method<&TConfigureAllLotsizeForm::closeButtonClick>("closeButtonClick");
}

void TConfigureAllLotsizeForm::ShowAll()
{
    FillCurrencies(miscQuery, currencyCB);
    // FillCurrencies leaves its query open, hence the Close.
    miscQuery->Close();
    SelectLocalCurrency(currencyCB);
    // BetPositionSize is kept in euros; a missing or unreadable setting reads as 0.
    const double euros = StrToFloatDef(localDM->GetLocalResource("BetPositionSize"), 0.0);
    // ConvertedText gives an empty text when the chosen currency has no usable rate.
    positionEdit->SetText(ConvertedText("%f", ConfigureLotsizeForm->ConvertCurrency("EUR", currencyCB->Text(), euros)));
    // Remembers the currency the shown amount is in, which currencyCBChange converts from.
    positionCurrency_ = currencyCB->Text();
    ShowModal();
}

void TConfigureAllLotsizeForm::currencyCBChange(TObject*)
{
    // Converts from the old currency to euros and then to the new one, so the amount keeps its
    // worth. An empty or unreadable text counts as 0.
    const double value = StrToFloatDef(positionEdit->Text(), 0.0);
    const double euros = ConfigureLotsizeForm->ConvertCurrency(positionCurrency_, "EUR", value);
    positionEdit->SetText(ConvertedText("%f", ConfigureLotsizeForm->ConvertCurrency("EUR", currencyCB->Text(), euros)));
    positionCurrency_ = currencyCB->Text();
}

void TConfigureAllLotsizeForm::ApplyButtonClick(TObject*)
{
    double value = 0.0;
    // Refuses text that is not a number, an infinite or NaN value, and anything below 0.
    if (!TryStrToFloat(positionEdit->Text(), value) || !std::isfinite(value) || value < 0) {
        ShowMessage("The position size entered is not valid. Please go back and enter a valid value.");
        return;
    }
    TConfigureLotsizeForm& convert = *ConfigureLotsizeForm;
    const double euros = convert.ConvertCurrency(currencyCB->Text(), "EUR", value);
    // Every row is worked out before anything is written: a currency
    // without a rate leaves the whole table as it was.
    const int granularity = StrToIntDef(localDM->GetLocalResource("BrokerLotSize"), 0);
    // The result is NaN when the entered currency has no usable rate.
    if (!std::isfinite(euros)) {
        ShowMessage(kNoExchangeRate);
        return;
    }
    struct TRow {
        int id;
        AnsiString symbol;
        double lots;
    };
    std::vector<TRow> rows;
    miscQuery->Close();
    miscQuery->SQL()->SetText("select * from lotsize_tbl");
    miscQuery->Open();
    // Ids and symbols are collected into rows first, so every lot size can be computed before the
    // first update runs.
    for (; !miscQuery->Eof(); miscQuery->Next())
        rows.push_back({miscQuery->FieldByName("lotsize_id")->AsInteger(),
                        miscQuery->FieldByName("currency_symbol")->AsString(), 0.0});
    miscQuery->Close();
    for (TRow& row : rows) {
        const double amount = convert.ConvertCurrency("EUR", row.symbol, euros);
        if (!std::isfinite(amount)) {
            ShowMessage(kNoExchangeRate);
            return;
        }
        // Rounded to the broker's granularity: 1 gives whole lots, 2 gives one decimal, and
        // anything else gives two.
        row.lots = TConfigureLotsizeForm::PipValueToLots(row.symbol, granularity, amount);
    }
    // Stored in euros, and only after every row has had a rate.
    localDM->SetLocalResource("BetPositionSize", CFormat("%f", euros));
    // The updates go through the local data module's query rather than this form's.
    TQuery* update = localDM->miscQuery;
    for (const TRow& row : rows) {
        update->Close();
        update->SQL()->SetText("update lotsize_tbl set lotsize=:lotsize where lotsize_id=:id");
        // For example, 1 lot at granularity 1 is written as "1.00".
        update->ParamByName("lotsize")->SetAsString(CFormat("%.2f", row.lots));
        update->ParamByName("id")->SetAsInteger(row.id);
        update->ExecSQL();
    }
    SetModalResult(mrOk);
}

void TConfigureAllLotsizeForm::closeButtonClick(TObject*)
{
    SetModalResult(mrCancel);
}
