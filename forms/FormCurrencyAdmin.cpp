// The currency-pair list window.
#include "forms/FormCurrencyAdmin.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormAdminAddCurency.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIForm.h"

TCurrencyAdminForm* CurrencyAdminForm = nullptr;

namespace {

constexpr const char* kFormCurrencyAdminUnit = "FormCurrencyAdmin";

}  // namespace

// Loads the form resource first: every FormComponent lookup below finds its component by name
// among those it created, under this unit's name.
TCurrencyAdminForm::TCurrencyAdminForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormCurrencyAdminUnit);
    suiDBGrid1 = FormComponent<TsuiDBGrid>(this, "suiDBGrid1", kFormCurrencyAdminUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kFormCurrencyAdminUnit);
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", kFormCurrencyAdminUnit);
    suiButton3 = FormComponent<TsuiButton>(this, "suiButton3", kFormCurrencyAdminUnit);
    suiButton4 = FormComponent<TsuiButton>(this, "suiButton4", kFormCurrencyAdminUnit);
    suiButton5 = FormComponent<TsuiButton>(this, "suiButton5", kFormCurrencyAdminUnit);
    suiButton6 = FormComponent<TsuiButton>(this, "suiButton6", kFormCurrencyAdminUnit);
    suiButton7 = FormComponent<TsuiButton>(this, "suiButton7", kFormCurrencyAdminUnit);
    // Descending on active puts the enabled pairs (any nonzero flag) above the disabled ones.
    currencyQuery = TserverDM::NewWindowQuery(this, "currencyQuery", serverDM->MyConnection,
                                              "select * from currency_pair_tbl order by active desc");
    // Bound before the first open, so the calc_active text is filled for every row read.
    currencyQuery->OnCalcFields = TDataSetNotifyEvent::Bind<&TCurrencyAdminForm::currencyQueryCalcFields>(this);
    // The query keeps its rows when a read fails, which is what lets RefreshList and the Said
    // outcome of SetActive leave the grid as it was.
    currencyQuery->SetKeepsRows(true);
    DataSource1->SetDataSet(currencyQuery);
    ApplyMainWindowTheme(this);
}

void TCurrencyAdminForm::Publish(TPublisher<TCurrencyAdminForm>& p)
{
    // Published by name so that the events in the form resource can bind to these handlers.
    p.Method<&TCurrencyAdminForm::FormShow>("FormShow");
    p.Method<&TCurrencyAdminForm::suiButton2Click>("suiButton2Click");
    p.Method<&TCurrencyAdminForm::suiButton3Click>("suiButton3Click");
    p.Method<&TCurrencyAdminForm::suiButton4Click>("suiButton4Click");
    p.Method<&TCurrencyAdminForm::suiButton5Click>("suiButton5Click");
    p.Method<&TCurrencyAdminForm::suiButton6Click>("suiButton6Click");
    p.Method<&TCurrencyAdminForm::suiButton7Click>("suiButton7Click");
}

void TCurrencyAdminForm::FormShow(TObject*)
{
    // Opened (its fields made at the first showing), or, still open from
    // the last showing, refreshed.
    static_cast<void>(ReadListOrSay(currencyQuery, "currency pairs", [this] {
        // AddCalculatedTextFields returns at once when the query already has fields, so only the
        // first showing builds the 20-character calc_active column; ReadAgain then opens or
        // refreshes.
        AddCalculatedTextFields(currencyQuery, {{"calc_active", 20}});
        currencyQuery->ReadAgain();
    }));
}

void TCurrencyAdminForm::RefreshList()
{
    // The list keeps its rows when the read fails, and says so; its
    // connection closed under it, the read makes the link again.
    static_cast<void>(ReadListOrSay(currencyQuery, "currency pairs", [this] { currencyQuery->ReadAgain(); }));
}

void TCurrencyAdminForm::currencyQueryCalcFields(TDataSet* dataset)
{
    const bool disabled = dataset->FieldByName("active")->AsInteger() == 0;
    dataset->FieldByName("calc_active")->SetAsString(disabled ? "Disabled" : "Enabled");
}

int TCurrencyAdminForm::SelectedId() const
{
    // 0 stands for "no selection", which SetActive tests for.
    if (!currencyQuery->Active() || currencyQuery->IsEmpty())
        return 0;
    return currencyQuery->FieldByName("currency_pair_id")->AsInteger();
}

void TCurrencyAdminForm::suiButton2Click(TObject*)
{
    AdminAddCurrencyForm->AddCurrencyPair();
    // Read again after the editor returns, so an added pair appears in the grid.
    RefreshList();
}

void TCurrencyAdminForm::suiButton3Click(TObject*)
{
    // The same guard as SelectedId, so the editor is never handed id 0.
    if (!currencyQuery->Active() || currencyQuery->IsEmpty())
        return;
    AdminAddCurrencyForm->EditCurrencyPair(SelectedId());
    RefreshList();
}

void TCurrencyAdminForm::suiButton4Click(TObject*)
{
    if (!currencyQuery->Active() || currencyQuery->IsEmpty())
        return;
    AdminAddCurrencyForm->ViewCurrencyPair(SelectedId());
    RefreshList();
}

void TCurrencyAdminForm::SetActive(int active, const char* done)
{
    const int id = SelectedId();
    // No pair chosen (an empty list): nothing to change.
    if (id == 0)
        return;
    // For example, active 0 and id 7 give "update currency_pair_tbl set active=0 where
    // currency_pair_id=7".
    const AnsiString sql = CFormat("update currency_pair_tbl set active=%d where currency_pair_id=%ld", active, id);
    // Read before any refresh can move or empty the current row, so every message names the pair
    // that was sent.
    const AnsiString pair = currencyQuery->FieldByName("name")->AsString();
    // Made when the statement touched a row; Gone when it touched none, already said; Refused when
    // the failure is not the database's own, or a refusal the caller words itself; Said when the
    // failure has already been shown.
    switch (ExecuteStatusChange(sql, "The currency pair " + pair, active != 0 ? "enabled" : "disabled")) {
    case TStatusChange::Made: break;
    // Said; the list is read again without the pair.
    case TStatusChange::Gone: RefreshList(); return;
    case TStatusChange::Refused:
        ShowMessage("Failed to set currency sttaus - SQL failed.");
        RefreshList();
        return;
    // The database away: said; the list keeps its rows for the next press.
    case TStatusChange::Said: return;
    }
    // Refreshed before the confirmation, so the grid behind the message already shows the new
    // status.
    RefreshList();
    ShowMessage(done);
}

void TCurrencyAdminForm::suiButton5Click(TObject*)
{
    SetActive(0, "Currenct Pair Disabled");
}

void TCurrencyAdminForm::suiButton6Click(TObject*)
{
    SetActive(1, "Currenct Pair Enabled");
}

void TCurrencyAdminForm::suiButton7Click(TObject*)
{
    // Ends the window's modal showing with mrOk.
    SetModalResult(mrOk);
}
