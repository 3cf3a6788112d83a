// The strategy administration list.
#include "forms/StrategyAdminForm.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/AddStrategyForm.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIForm.h"

TStrategyAdminForm* StrategyAdminForm = nullptr;

namespace {

// The unit name passed with every component lookup in this form.
constexpr const char* kStrategyAdminFormUnit = "StrategyAdminForm";

}  // namespace

TStrategyAdminForm::TStrategyAdminForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kStrategyAdminFormUnit);
    suiDBGrid1 = FormComponent<TsuiDBGrid>(this, "suiDBGrid1", kStrategyAdminFormUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kStrategyAdminFormUnit);
    strategyQuery = FormComponent<TMyQuery>(this, "strategyQuery", kStrategyAdminFormUnit);
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", kStrategyAdminFormUnit);
    suiButton3 = FormComponent<TsuiButton>(this, "suiButton3", kStrategyAdminFormUnit);
    suiButton4 = FormComponent<TsuiButton>(this, "suiButton4", kStrategyAdminFormUnit);
    suiButton5 = FormComponent<TsuiButton>(this, "suiButton5", kStrategyAdminFormUnit);
    suiButton6 = FormComponent<TsuiButton>(this, "suiButton6", kStrategyAdminFormUnit);
    suiButton7 = FormComponent<TsuiButton>(this, "suiButton7", kStrategyAdminFormUnit);
    ApplyMainWindowTheme(this);
    // With no serverDM the query gets a null connection instead of the constructor stopping.
    strategyQuery->SetConnection(serverDM != nullptr ? serverDM->MyConnection : nullptr);
    // A failed read leaves the rows already shown, as RefreshList relies on.
    strategyQuery->SetKeepsRows(true);
}

void TStrategyAdminForm::Publish(TPublisher<TStrategyAdminForm>& p)
{
    p.Method<&TStrategyAdminForm::FormShow>("FormShow");
    p.Method<&TStrategyAdminForm::strategyQueryCalcFields>("strategyQueryCalcFields");
    p.Method<&TStrategyAdminForm::suiButton2Click>("suiButton2Click");
    p.Method<&TStrategyAdminForm::suiButton3Click>("suiButton3Click");
    p.Method<&TStrategyAdminForm::suiButton4Click>("suiButton4Click");
    p.Method<&TStrategyAdminForm::suiButton5Click>("suiButton5Click");
    p.Method<&TStrategyAdminForm::suiButton6Click>("suiButton6Click");
    p.Method<&TStrategyAdminForm::suiButton7Click>("suiButton7Click");
}

void TStrategyAdminForm::FormShow(TObject*)
{
    // Opened, or, still open from the last showing, refreshed.
    RefreshList();
}

void TStrategyAdminForm::RefreshList()
{
    // Reruns the query's current statement. The returned flag is dropped because a failure has
    // already been reported.
    static_cast<void>(ReadListOrSay(strategyQuery, "strategies", [this] { strategyQuery->ReadAgain(); }));
}

void TStrategyAdminForm::strategyQueryCalcFields(TDataSet* dataSet)
{
    const int type = dataSet->FieldByName("type")->AsInteger();
    // 0 shows Scalping and 1 shows Day Trading. Any other value, for example 2, shows Unknown.
    dataSet->FieldByName("calc_type")->SetAsString(type == 0 ? "Scalping" : type == 1 ? "Day Trading" : "Unknown");
}

void TStrategyAdminForm::suiButton2Click(TObject*)
{
    // The strategy window returns before the list is read again, so the list shows what it stored.
    AddStrategyForm->ShowAddStrategy();
    RefreshList();
}

void TStrategyAdminForm::suiButton3Click(TObject*)
{
    // The strategy_id is taken from the row the grid has selected.
    AddStrategyForm->ShowStrategy(1, strategyQuery->FieldByName("strategy_id")->AsInteger());
    RefreshList();
}

void TStrategyAdminForm::suiButton4Click(TObject*)
{
    AddStrategyForm->ShowStrategy(2, strategyQuery->FieldByName("strategy_id")->AsInteger());
    RefreshList();
}

void TStrategyAdminForm::SetStatus(int status, const char* message)
{
    // With no open list or no rows there is no strategy to change, and no statement is sent.
    if (!strategyQuery->Active() || strategyQuery->RecordCount() == 0)
        return;
    // For example, status 1 on strategy 7 gives "update strategy_tbl set status=1 where
    // strategy_id=7".
    const AnsiString sql = CFormat("update strategy_tbl set status=%d where strategy_id=%ld", status,
                                   strategyQuery->FieldByName("strategy_id")->AsInteger());
    // The database away or refusing: said; the list keeps its rows, and the
    // strategy chosen, for the next press. The strategy gone: said, and the
    // list read again without it.
    switch (ExecuteStatusChange(sql, "The strategy " + strategyQuery->FieldByName("name")->AsString(),
                                status != 0 ? "enabled" : "disabled", TRefusalWords::Said)) {
    // Only a change that was made goes on to the confirmation and the refresh below.
    case TStatusChange::Made: break;
    // The strategy no longer exists, so the list is read again without it and no confirmation is
    // shown.
    case TStatusChange::Gone: RefreshList(); return;
    case TStatusChange::Refused:
    // The outcome has already been reported, and the list is left as it was so the same row can be
    // pressed again.
    case TStatusChange::Said: return;
    }
    // The confirmation is shown before the list is read again to show the new status.
    ShowMessage(message);
    RefreshList();
}

void TStrategyAdminForm::suiButton5Click(TObject*)
{
    // Status 0 disables the selected strategy.
    SetStatus(0, "Strategy has been disabled");
}

void TStrategyAdminForm::suiButton6Click(TObject*)
{
    // Status 1 enables the selected strategy.
    SetStatus(1, "Strategy has been enabled");
}

void TStrategyAdminForm::suiButton7Click(TObject*)
{
    SetModalResult(mrOk);
    // The next FormShow opens the list again through RefreshList.
    strategyQuery->Close();
}
