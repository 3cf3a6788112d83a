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
    // Both queries start with no SQL, and each statement is run later through RunStatement.
    currQuery = TserverDM::NewWindowQuery(this, "currQuery", serverDM->MyConnection, "");
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", serverDM->MyConnection, "");
    // The candidates stay as shown, the one chosen too, when an Add fails on
    // a lost link: the next Add takes it.
    currQuery->SetKeepsRows(true);
    // The grid shows currQuery, so after ReadCandidates it lists the candidates.
    DataSource1->SetDataSet(currQuery);
    ApplyMainWindowTheme(this);
}

void TAddCurrencyForm::Publish(TPublisher<TAddCurrencyForm>& p)
{
    p.Method<&TAddCurrencyForm::okButtonClick>("okButtonClick");
    p.Method<&TAddCurrencyForm::suiButton2Click>("suiButton2Click");
    p.Method<&TAddCurrencyForm::FormShow>("FormShow");
}

bool TAddCurrencyForm::ShowForUser(int id, TWrite write)
{
    // The id is kept for okButtonClick, which inserts the subscription for this user.
    userId_ = id;
    bool candidates = false;
    // The database away: the editor says so and stays as it was.
    if (!ReadOrSay({"The list of currency pairs to add", "read"}, [&] { candidates = ReadCandidates(id); }))
        return false;
    // The read succeeded but found no candidates: the user is told, and the picker is not shown.
    if (!candidates) {
        ShowMessage("This user has all currency pairs currently assigned.");
        return true;
    }
    // The write hook lives only for the modal show and is cleared afterwards, so a later show
    // without one runs the insert directly.
    write_ = std::move(write);
    ShowModal();
    write_ = TWrite();
    return true;
}

bool TAddCurrencyForm::ReadCandidates(int id)
{
    // When no pair is active, every pair is offered and the answer is true without checking
    // whether the table has rows.
    RunStatement(miscQuery, "select * from currency_pair_tbl where active=1 ", true);
    if (miscQuery->IsEmpty()) {
        RunStatement(currQuery, "select * from currency_pair_tbl", true);
        return true;
    }
    AnsiString sql = "select * from currency_pair_tbl where ";
    bool candidates = false;
    // Each active pair is checked for an active subscription of this user. currQuery serves as
    // scratch here and holds the candidate list only after the final statement.
    for (; !miscQuery->Eof(); miscQuery->Next()) {
        const AnsiString pair = miscQuery->FieldByName("currency_pair_id")->AsString();
        RunStatement(currQuery,
                     "select * from subscribed_service_tbl where currency_pair_id=" + pair +
                         CFormat(" and user_id=%d and status=1", id),
                     true);
        if (!currQuery->IsEmpty())
            continue;
        // Free pairs are joined with OR: pairs 3 and 7 give "where  currency_pair_id=3 OR
        // currency_pair_id=7".
        if (candidates)
            sql += " OR ";
        sql += " currency_pair_id=" + pair;
        candidates = true;
    }
    // With no free pair the where clause is still completed, so the final statement stays valid.
    if (!candidates)
        sql += " currency_pair_id=-1";
    RunStatement(currQuery, sql, true);
    return candidates;
}

void TAddCurrencyForm::okButtonClick(TObject*)
{
    // Nothing to add without a selected candidate.
    if (!currQuery->Active() || currQuery->IsEmpty()) {
        SetModalResult(mrCancel);
        return;
    }
    // The pair comes from the row currently selected in the grid. The subscription is written
    // active, with transaction_id -1.
    const AnsiString insert = CFormat("insert into subscribed_service_tbl set user_id=%d, currency_pair_id=%s, "
                                      "status=1, transaction_id=-1, creation_date=now()",
                                      userId_, currQuery->FieldByName("currency_pair_id")->AsString());
    // The database away or refusing: the picker says so and stays open on
    // the pair chosen.
    if (!SaveOrSay({"The currency pair " + currQuery->FieldByName("name")->AsString(), "added to the account"}, [&] {
            // A supplied hook runs the insert. Otherwise the insert runs directly on miscQuery.
            if (write_)
                write_(miscQuery, insert);
            else
                RunStatement(miscQuery, insert, false);
        }))
        return;
    // Both queries are closed only after a successful add, so a failed add keeps the chosen row
    // for the next try.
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
    // The connection is checked each time the picker is shown.
    serverDM->CheckConnection();
}
