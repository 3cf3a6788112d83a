// The user editor's currency-pair picker.
#include "forms/AddCurrency.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIForm.h"

TAddCurrencyForm* AddCurrencyForm = nullptr;

namespace {

constexpr const char* kAddCurrencyUnit = "AddCurrency";

}  // namespace

TAddCurrencyForm::TAddCurrencyForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kAddCurrencyUnit);
    infoGrid = FormComponent<TsuiDBGrid>(this, "infoGrid", kAddCurrencyUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kAddCurrencyUnit);
    okButton = FormComponent<TsuiButton>(this, "okButton", kAddCurrencyUnit);
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", kAddCurrencyUnit);
    currQuery = TserverDM::NewWindowQuery(this, "currQuery", serverDM->MyConnection, "");
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", serverDM->MyConnection, "");
    DataSource1->SetDataSet(currQuery);
    ApplyMainWindowTheme(this);
}

void TAddCurrencyForm::Publish(TPublisher<TAddCurrencyForm>& p)
{
    p.Method<&TAddCurrencyForm::okButtonClick>("okButtonClick");
    p.Method<&TAddCurrencyForm::suiButton2Click>("suiButton2Click");
    p.Method<&TAddCurrencyForm::FormShow>("FormShow");
}

void TAddCurrencyForm::ShowForUser(int id, TWrite write)
{
    userId_ = id;
    RunStatement(miscQuery, "select * from currency_pair_tbl where active=1 ", true);
    bool candidates = false;
    if (!miscQuery->IsEmpty()) {
        AnsiString sql = "select * from currency_pair_tbl where ";
        for (; !miscQuery->Eof(); miscQuery->Next()) {
            const AnsiString pair = miscQuery->FieldByName("currency_pair_id")->AsString();
            RunStatement(currQuery,
                         "select * from subscribed_service_tbl where currency_pair_id=" + pair +
                             CFormat(" and user_id=%d and status=1", id),
                         true);
            if (!currQuery->IsEmpty())
                continue;
            if (candidates)
                sql += " OR ";
            sql += " currency_pair_id=" + pair;
            candidates = true;
        }
        if (!candidates)
            sql += " currency_pair_id=-1";
        RunStatement(currQuery, sql, true);
    } else {
        RunStatement(currQuery, "select * from currency_pair_tbl", true);
        candidates = true;
    }
    if (!candidates) {
        ShowMessage("This user has all currency pairs currently assigned.");
        return;
    }
    write_ = std::move(write);
    failedPair_.clear();
    ShowModal();
    write_ = TWrite();
}

void TAddCurrencyForm::okButtonClick(TObject*)
{
    const AnsiString failedPair = failedPair_;
    failedPair_.clear();
    // Nothing to add without a selected candidate (nor a pair an Add that
    // failed had chosen).
    if ((!currQuery->Active() || currQuery->IsEmpty()) && failedPair.empty()) {
        SetModalResult(mrCancel);
        return;
    }
    AnsiString pair = failedPair;
    bool chosen = true;
    // The database away or refusing: the picker says so and stays open.
    const bool added = SaveOrSay({"The currency pair", "added to the account"}, [&] {
        if (!currQuery->Active()) {
            currQuery->Open();
            // Gone from the candidates since: the list is shown to choose again.
            chosen = currQuery->Locate("currency_pair_id", Variant(failedPair), TLocateOptions{});
            if (!chosen)
                return;
        }
        pair = currQuery->FieldByName("currency_pair_id")->AsString();
        const AnsiString insert = CFormat("insert into subscribed_service_tbl set user_id=%d, currency_pair_id=%s, "
                                          "status=1, transaction_id=-1, creation_date=now()",
                                          userId_, pair);
        if (write_)
            write_(miscQuery, insert);
        else
            RunStatement(miscQuery, insert, false);
    });
    if (!added) {
        failedPair_ = pair;
        return;
    }
    if (!chosen)
        return;
    SetModalResult(mrOk);
    miscQuery->Close();
    currQuery->Close();
}

void TAddCurrencyForm::suiButton2Click(TObject*)
{
    SetModalResult(mrCancel);
}

void TAddCurrencyForm::FormShow(TObject*)
{
    serverDM->CheckConnection();
}
