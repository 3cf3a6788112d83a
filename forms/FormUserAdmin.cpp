// The user administration window.
#include "forms/FormUserAdmin.h"

#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormSupport.h"
#include "forms/addUser.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"

TUserAdminForm* UserAdminForm = nullptr;

namespace {

constexpr const char* kFormUserAdminUnit = "FormUserAdmin";

// The statement's ending for each "Order By" item but the last.
constexpr const char* kOrderTails[] = {
    "%\" order by username asc",
    "%\" order by user_id asc",
    "%\" order by forename, surname",
    "%\" order by account_status",
    "%\" order by login_count desc",
    "%\" order by creation_date asc",
    "%\" order by referrer_code asc",
    "%\" and mg_enabled=1 order by user_id asc",
    "%\" and mt4_enabled=1 order by user_id asc",
};
constexpr int kSubscriberSearch = 9;

const char* FlagText(int value)
{
    return value == 0 ? "Disabled" : value == 1 ? "Enabled" : "";
}

}  // namespace

// InitComponentFromResource must run first: it builds the components from the form file, and each
// FormComponent call below then finds one by name, asserting with this unit's name when it is
// absent. The theme is applied last, once every component, including the two queries made here,
// exists.
TUserAdminForm::TUserAdminForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormUserAdminUnit);
    suiPanel1 = FormComponent<TsuiPanel>(this, "suiPanel1", kFormUserAdminUnit);
    usernameEdit = FormComponent<TsuiEdit>(this, "usernameEdit", kFormUserAdminUnit);
    forenameEdit = FormComponent<TsuiEdit>(this, "forenameEdit", kFormUserAdminUnit);
    surnameEdit = FormComponent<TsuiEdit>(this, "surnameEdit", kFormUserAdminUnit);
    orderCB = FormComponent<TsuiComboBox>(this, "orderCB", kFormUserAdminUnit);
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", kFormUserAdminUnit);
    suiDBGrid1 = FormComponent<TsuiDBGrid>(this, "suiDBGrid1", kFormUserAdminUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kFormUserAdminUnit);
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", kFormUserAdminUnit);
    suiButton3 = FormComponent<TsuiButton>(this, "suiButton3", kFormUserAdminUnit);
    suiButton4 = FormComponent<TsuiButton>(this, "suiButton4", kFormUserAdminUnit);
    suiButton5 = FormComponent<TsuiButton>(this, "suiButton5", kFormUserAdminUnit);
    suiButton6 = FormComponent<TsuiButton>(this, "suiButton6", kFormUserAdminUnit);
    suiButton7 = FormComponent<TsuiButton>(this, "suiButton7", kFormUserAdminUnit);
    // This starting statement is the same one FormShow reads, so the list opens in name order.
    userQuery = TserverDM::NewWindowQuery(this, "userQuery", serverDM->MyConnection,
                                          "select * from user_tbl order by forename, surname");
    userQuery->OnCalcFields = TDataSetNotifyEvent::Bind<&TUserAdminForm::userQueryCalcFields>(this);
    // Keeping rows lets a failed read leave the list as it was; ReadListOrSay depends on this to
    // report the failure instead of raising it.
    userQuery->SetKeepsRows(true);
    // Built after userQuery because the lookup cache holds the list it serves and ties its cached
    // values to that list's reads.
    expiries_ = std::make_unique<TListLookups>(userQuery);
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", serverDM->MyConnection, "");
    DataSource1->SetDataSet(userQuery);
    ApplyMainWindowTheme(this);
}

// Registers each event handler under its own name, so the form file's event properties can bind to
// it.
void TUserAdminForm::Publish(TPublisher<TUserAdminForm>& p)
{
    p.Method<&TUserAdminForm::FormShow>("FormShow");
    p.Method<&TUserAdminForm::FormClose>("FormClose");
    p.Method<&TUserAdminForm::suiButton1Click>("suiButton1Click");
    p.Method<&TUserAdminForm::suiButton2Click>("suiButton2Click");
    p.Method<&TUserAdminForm::suiButton3Click>("suiButton3Click");
    p.Method<&TUserAdminForm::suiButton4Click>("suiButton4Click");
    p.Method<&TUserAdminForm::suiButton5Click>("suiButton5Click");
    p.Method<&TUserAdminForm::suiButton6Click>("suiButton6Click");
    p.Method<&TUserAdminForm::suiButton7Click>("suiButton7Click");
    p.Method<&TUserAdminForm::suiDBGrid1CellClick>("suiDBGrid1CellClick");
}

TUserAdminForm::~TUserAdminForm() = default;

// The statement is built inside the guarded read, so a database failure while building it (the
// subscriber search opens miscQuery) is caught as well. The result is dropped because a failure
// has already been reported, or the list has kept its rows.
void TUserAdminForm::OpenList(const std::function<AnsiString()>& statement)
{
    static_cast<void>(ReadListOrSay(userQuery, "users", [&] {
        const AnsiString sql = statement();
        // The list has no fields only before its first read. The statement must be set before
        // AddCalculatedTextFields, which asks the server for that statement's columns. Later reads
        // skip this step, even after FormClose has closed the query.
        if (userQuery->FieldCount() == 0) {
            userQuery->SQL()->SetText(sql);
            AddCalculatedTextFields(userQuery, {{"calc_UserType", 64},
                                                {"calc_AccountStatus", 20},
                                                {"calc_mt4_enabled", 32},
                                                {"calc_mg_enabled", 32},
                                                {"calc_expirey_date", 46}});
        }
        userQuery->ReadAgain(sql);
    }));
}

void TUserAdminForm::FormShow(TObject*)
{
    // Opens the list in its default order and clears the three filter edits for a fresh search.
    OpenList([] { return AnsiString("select * from user_tbl order by forename, surname"); });
    usernameEdit->SetText("");
    forenameEdit->SetText("");
    surnameEdit->SetText("");
}

void TUserAdminForm::suiButton1Click(TObject*)
{
    OpenList([this] {
        // The statement stops inside the surname pattern. Every branch below closes that pattern
        // by appending text that begins with %".
        AnsiString sql = "select * from user_tbl where username like \"%" + SqlText(usernameEdit->Text()) +
                         "%\" and forename like \"%" + SqlText(forenameEdit->Text()) + "%\" and surname like \"%" +
                         SqlText(surnameEdit->Text());
        // For example, index 4 appends %" order by login_count desc, and index 9 runs the
        // subscriber search.
        const int index = orderCB->ItemIndex();
        if (index == kSubscriberSearch) {
            // Collects every user with an unexpired subscription of status 1. For ids 3 and 7 the
            // statement ends: %" and ( user_id=3 or  user_id=7) and account_status=1 order by
            // user_id.
            miscQuery->Close();
            miscQuery->SQL()->SetText(
                "select distinct(user_id) from subscribed_service_tbl where expiry_date >= now()  and status=1");
            miscQuery->Open();
            sql += "%\" and (";
            int count = 0;
            for (; !miscQuery->Eof(); miscQuery->Next(), ++count) {
                if (count > 0)
                    sql += " or ";
                sql += " user_id=" + miscQuery->FieldByName("user_id")->AsString();
            }
            // No current subscriber: a condition no account meets, so the
            // list is empty rather than the statement broken.
            if (count == 0)
                sql += " user_id=-1";
            sql += ") and account_status=1 order by user_id";
        } else if (index >= 0 && index < kSubscriberSearch) {
            sql += kOrderTails[index];
        }
        return sql;
    });
}

// Runs for each row whenever the dataset works out its calculated fields, which also happens while
// scrolling, so any server access is routed through the lookup cache.
void TUserAdminForm::userQueryCalcFields(TDataSet* dataset)
{
    // User type 0 shows as Member and 1 as Administrator. Any other value shows as Unknown, and
    // account_status is decoded the same way.
    const int type = dataset->FieldByName("user_type")->AsInteger();
    dataset->FieldByName("calc_UserType")->SetAsString(type == 0 ? "Member" : type == 1 ? "Administrator" : "Unknown");
    const int status = dataset->FieldByName("account_status")->AsInteger();
    dataset->FieldByName("calc_AccountStatus")
        ->SetAsString(status == 0   ? "Disabled"
                      : status == 1 ? "Enabled"
                                    : "Unknown");
    dataset->FieldByName("calc_mt4_enabled")->SetAsString(FlagText(dataset->FieldByName("mt4_enabled")->AsInteger()));
    dataset->FieldByName("calc_mg_enabled")->SetAsString(FlagText(dataset->FieldByName("mg_enabled")->AsInteger()));
    // Once a read of the list: scrolling through it sends nothing, and the
    // rows it keeps while the server is away keep their dates.
    const AnsiString sql =
        "select * from subscribed_service_tbl where user_id=" + dataset->FieldByName("user_id")->AsString() +
        " and status=1 order by expiry_date desc limit 1";
    // The statement text is the cache key, so each user_id is looked up once per read. The lookup
    // uses serverDM's own miscQuery, not the window's. Once a lookup has failed, or while the list
    // shows kept rows, an uncached date comes back empty; "Undefined" instead means the server had
    // no matching subscription.
    dataset->FieldByName("calc_expirey_date")->SetAsString(expiries_->Value(sql, [&sql] {
        serverDM->CheckConnection();
        TMyQuery* query = serverDM->miscQuery;
        query->Close();
        query->SQL()->SetText(sql);
        query->Open();
        if (query->IsEmpty())
            return AnsiString("Undefined");
        return FormatDateTime("dd/mm/yyyy hh:nn:ss", query->FieldByName("expiry_date")->AsDateTime());
    }));
}

// ReadAgain without arguments repeats the statement the list last read, so the current filter and
// order stay in effect.
void TUserAdminForm::RefreshList()
{
    // The list keeps its rows when the read fails, and says so; its
    // connection closed under it, the read makes the link again.
    static_cast<void>(ReadListOrSay(userQuery, "users", [this] { userQuery->ReadAgain(); }));
}

// With no list open or no row, this answers an empty string. StrToIntDef then turns that into user
// id 0, and the self-disable check compares it with the signed-in username.
AnsiString TUserAdminForm::Selected(const char* column) const
{
    if (!userQuery->Active() || userQuery->IsEmpty())
        return AnsiString();
    return userQuery->FieldByName(column)->AsString();
}

// Besides the status, the update empties session_id, and it finds the account by username. A list
// that is read again after a change or refusal drops or updates the row. When the database is
// unreachable, the list keeps its rows for the next press.
void TUserAdminForm::SetAccountStatus(int status, const char* done)
{
    // No account chosen (an empty list): nothing to change.
    if (!userQuery->Active() || userQuery->IsEmpty())
        return;
    // Status 0 for jsmith gives: update user_tbl set session_id='', account_status=0 where
    // username='jsmith'.
    const AnsiString sql = CFormat("update user_tbl set session_id='', account_status=%d where username='%s'", status,
                                   SqlText(Selected("username")));
    switch (ExecuteStatusChange(sql, "The account " + Selected("username"), status != 0 ? "enabled" : "disabled")) {
    case TStatusChange::Made: break;
    // Said; the list is read again without the account.
    case TStatusChange::Gone: RefreshList(); return;
    case TStatusChange::Refused:
        ShowMessage("Failed to set user sttaus - SQL failed.");
        RefreshList();
        return;
    // The database away: said; the list keeps its rows for the next press.
    case TStatusChange::Said: return;
    }
    // Reads the list again before the confirmation, so the new status already shows when the
    // message appears.
    RefreshList();
    ShowMessage(done);
}

void TUserAdminForm::suiButton5Click(TObject*)
{
    // Only disabling is checked against the signed-in username; enabling needs no such check.
    if (Selected("username") == MainForm->username) {
        ShowMessage("You can not disable your own account!");
        return;
    }
    SetAccountStatus(0, "Account Disabled");
}

void TUserAdminForm::suiButton6Click(TObject*)
{
    SetAccountStatus(1, "Account Enabled");
}

void TUserAdminForm::suiButton2Click(TObject*)
{
    // Once AddUser returns, the list is read again so a new account appears in it.
    AddUserForm->AddUser();
    RefreshList();
}

void TUserAdminForm::suiButton3Click(TObject*)
{
    // The chosen row's user_id is passed as a number; with no row chosen it is 0.
    AddUserForm->EditUser(StrToIntDef(Selected("user_id"), 0));
    RefreshList();
}

void TUserAdminForm::suiButton4Click(TObject*)
{
    AddUserForm->ViewUser(StrToIntDef(Selected("user_id"), 0));
    RefreshList();
}

void TUserAdminForm::suiButton7Click(TObject*)
{
    // A nonzero modal result ends the window's modal showing.
    SetModalResult(mrOk);
}

void TUserAdminForm::FormClose(TObject*, TCloseAction&)
{
    // Closing the query keeps its persistent and calculated fields, so the next FormShow goes
    // straight to ReadAgain.
    userQuery->Close();
}

// Published for the grid's cell click event; it does nothing.
void TUserAdminForm::suiDBGrid1CellClick(TObject*) {}
