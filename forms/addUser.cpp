// The user editor.
#include "forms/addUser.h"

#include "app/login.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/AddCurrency.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/DateTimePicker.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Label.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIDialog.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"

TAddUserForm* AddUserForm = nullptr;

namespace {

constexpr const char* kAddUserUnit = "addUser";

// `column="value", ` for the user row's statements.
AnsiString Assignment(const char* column, const AnsiString& value)
{
    return CFormat("%s=\"%s\", ", column, SqlText(value));
}

// The listed subscription whose expiry the editor shows: the user's first
// active one (by id) of a pair that is there.
constexpr const char* kShownSubscription =
    "s.user_id=%s and s.currency_pair_id=c.currency_pair_id and s.status=1 order by s.subscribed_service_id";

// What the editor's Update writes of a user, and the expiry it shows, which
// Update writes to every listed subscription when the administrator picked
// another date; less last_update, which every login moves too: a save
// writes only while these are as the editor loaded them.
const TRowStamp& UserStamp()
{
    static const AnsiString expiry =
        "(select s.expiry_date from subscribed_service_tbl as s, currency_pair_tbl as c where " +
        CFormat(kShownSubscription, "user_tbl.user_id") + " limit 1)";
    static const TRowStamp stamp("user_tbl", "user_id",
                                 {"password", "forename", "surname", "email", "account_status", "user_type",
                                  "mg_enabled", "mt4_enabled", expiry.c_str()},
                                 {"last_update"});
    return stamp;
}

// What Create's messages call its save.
TSaveName CreateName()
{
    return {"The new account", "created"};
}

}  // namespace

TAddUserForm::TAddUserForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kAddUserUnit);
    suiPanel1 = FormComponent<TsuiPanel>(this, "suiPanel1", kAddUserUnit);
    usernameEdit = FormComponent<TsuiEdit>(this, "usernameEdit", kAddUserUnit);
    passwordEdit = FormComponent<TsuiEdit>(this, "passwordEdit", kAddUserUnit);
    passwordEdit2 = FormComponent<TsuiEdit>(this, "passwordEdit2", kAddUserUnit);
    forenameEdit = FormComponent<TsuiEdit>(this, "forenameEdit", kAddUserUnit);
    surnameEdit = FormComponent<TsuiEdit>(this, "surnameEdit", kAddUserUnit);
    emailEdit = FormComponent<TsuiEdit>(this, "emailEdit", kAddUserUnit);
    statusEdit = FormComponent<TsuiComboBox>(this, "statusEdit", kAddUserUnit);
    typeEdit = FormComponent<TsuiComboBox>(this, "typeEdit", kAddUserUnit);
    countLabel = FormComponent<TLabel>(this, "countLabel", kAddUserUnit);
    dateLabel = FormComponent<TLabel>(this, "dateLabel", kAddUserUnit);
    suiPanel3 = FormComponent<TsuiPanel>(this, "suiPanel3", kAddUserUnit);
    mg_enabledCB = FormComponent<TsuiComboBox>(this, "mg_enabledCB", kAddUserUnit);
    mt4_enabledCB = FormComponent<TsuiComboBox>(this, "mt4_enabledCB", kAddUserUnit);
    suiPanel2 = FormComponent<TsuiPanel>(this, "suiPanel2", kAddUserUnit);
    expireyDT = FormComponent<TDateTimePicker>(this, "expireyDT", kAddUserUnit);
    suiDBGrid1 = FormComponent<TsuiDBGrid>(this, "suiDBGrid1", kAddUserUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kAddUserUnit);
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", kAddUserUnit);
    suiButton3 = FormComponent<TsuiButton>(this, "suiButton3", kAddUserUnit);
    okButton = FormComponent<TsuiButton>(this, "okButton", kAddUserUnit);
    closeButton = FormComponent<TsuiButton>(this, "closeButton", kAddUserUnit);
    cancelButton = FormComponent<TsuiButton>(this, "cancelButton", kAddUserUnit);
    messageDialog = FormComponent<TsuiMessageDialog>(this, "messageDialog", kAddUserUnit);
    currQuery = TserverDM::NewWindowQuery(this, "currQuery", serverDM->MyConnection, "");
    // The list of pairs stays as shown when the database goes away (a
    // failed Update, a failed read): the next press reads it again.
    currQuery->SetKeepsRows(true);
    DataSource1->SetDataSet(currQuery);
    ApplyMainWindowTheme(this);
}

void TAddUserForm::Publish(TPublisher<TAddUserForm>& p)
{
    p.Method<&TAddUserForm::okButtonClick>("okButtonClick");
    p.Method<&TAddUserForm::cancelButtonClick>("cancelButtonClick");
    p.Method<&TAddUserForm::closeButtonClick>("closeButtonClick");
    p.Method<&TAddUserForm::suiButton1Click>("suiButton1Click");
    p.Method<&TAddUserForm::suiButton3Click>("suiButton3Click");
    p.Method<&TAddUserForm::FormShow>("FormShow");
}

// --- Modes -----------------------------------------------------------------------------

void TAddUserForm::ClearForm()
{
    for (TsuiEdit* edit : {usernameEdit, passwordEdit, passwordEdit2, forenameEdit, surnameEdit, emailEdit})
        edit->SetText("");
    statusEdit->SetItemIndex(1);
    typeEdit->SetItemIndex(0);
    countLabel->SetCaption("0");
    dateLabel->SetCaption("0");
    ShowDate(Now());
    shownExpiry_ = 0;
    mt4_enabledCB->SetItemIndex(0);
    mg_enabledCB->SetItemIndex(1);
    // Create mode holds its save to nothing.
    loadedStamp_.clear();
}

void TAddUserForm::AddUser()
{
    ClearForm();
    suiForm1->SetCaption("Add User Form");
    okButton->SetCaption("Create");
    RunStatement(currQuery,
                 CFormat("insert into user_tbl set username='__tmp_%d', creation_date=now()", RandomInt(100000)),
                 false);
    // The placeholder's own id: another client's insert in between cannot
    // hand this editor someone else's row.
    userId_ = static_cast<int>(currQuery->InsertId());
    placeholder_ = true;
    // Stopped before the editor is left (its list not read), the editor
    // removes the placeholder again; quietly, as the error that stopped it
    // is the one said.
    const TOnFailure removeAgain([this] {
        try {
            RemovePlaceholder();
        } catch (...) {
        }
    });
    RunStatement(currQuery,
                 "select * from subscribed_service_tbl as s, currency_pair_tbl as c where " +
                     CFormat(kShownSubscription, IntToStr(userId_)),
                 true);
    usernameEdit->SetEnabled(true);
    typeEdit->SetEnabled(true);
    okButton->SetVisible(true);
    cancelButton->SetVisible(true);
    closeButton->SetVisible(false);
    suiPanel1->SetEnabled(true);
    suiPanel2->SetEnabled(true);
    ShowDate(Now());
    ShowModal();
    // Left without Create by any other way than Cancel (the frame's close
    // button, Alt+F4): the placeholder goes as Cancel removes it.
    RemovePlaceholder();
}

bool TAddUserForm::LoadUser(int id, const AnsiString& caption)
{
    userId_ = id;
    ClearForm();
    suiForm1->SetCaption(caption);
    RunStatement(currQuery,
                 "select *, s.expiry_date as 'eDate' from subscribed_service_tbl as s, currency_pair_tbl as c where " +
                     CFormat(kShownSubscription, IntToStr(id)),
                 true);
    serverDM->CheckConnection();
    TMyQuery* user = serverDM->miscQuery;
    RunStatement(user, CFormat("select *, %s from user_tbl where user_id=%d", UserStamp().Column(), id), true);
    if (user->RecordCount() != 1) {
        ShowMessage("User record not found!");
        return false;
    }
    loadedStamp_ = TRowStamp::Read(user);
    const auto text = [user](const char* column) { return user->FieldByName(column)->AsString(); };
    const auto number = [user](const char* column) { return user->FieldByName(column)->AsInteger(); };
    usernameEdit->SetText(text("username"));
    passwordEdit->SetText(text("password"));
    passwordEdit2->SetText(text("password"));
    forenameEdit->SetText(text("forename"));
    surnameEdit->SetText(text("surname"));
    emailEdit->SetText(text("email"));
    statusEdit->SetItemIndex(number("account_status"));
    typeEdit->SetItemIndex(number("user_type"));
    countLabel->SetCaption(text("login_count"));
    dateLabel->SetCaption(text("creation_date"));
    mt4_enabledCB->SetItemIndex(number("mt4_enabled"));
    mg_enabledCB->SetItemIndex(number("mg_enabled"));
    return true;
}

void TAddUserForm::EditUser(int id)
{
    okButton->SetCaption("Update");
    if (!LoadUser(id, "Edit User Form"))
        return;
    usernameEdit->SetEnabled(false);
    typeEdit->SetEnabled(false);
    okButton->SetVisible(true);
    cancelButton->SetVisible(true);
    closeButton->SetVisible(false);
    suiPanel1->SetEnabled(true);
    suiPanel2->SetEnabled(true);
    ShowExpiryDate();
    ShowModal();
}

void TAddUserForm::ViewUser(int id)
{
    okButton->SetVisible(false);
    if (!LoadUser(id, "View User Form"))
        return;
    usernameEdit->SetEnabled(true);
    typeEdit->SetEnabled(true);
    okButton->SetVisible(false);
    cancelButton->SetVisible(false);
    closeButton->SetVisible(true);
    suiPanel1->SetEnabled(false);
    suiPanel2->SetEnabled(false);
    ShowExpiryDate();
    ShowModal();
}

void TAddUserForm::ShowExpiryDate()
{
    // Create mode's list reads no expiry: its pairs have none yet. The pair
    // the administrator chose stays chosen.
    shownExpiry_ = 0;
    VisitRows(currQuery, [this] {
        if (TField* expiry = currQuery->FindField("eDate"); expiry != nullptr && !expiry->IsNull())
            shownExpiry_ = expiry->AsDateTime();
        return false;
    });
    ShowDate(shownExpiry_ != 0 ? shownExpiry_ : Now());
}

void TAddUserForm::ShowDate(TDateTime value)
{
    expireyDT->SetDateTime(value);
    shownDate_ = expireyDT->Date();
}

bool TAddUserForm::DateChanged() const
{
    return !SameDate(expireyDT->Date(), shownDate_);
}

void TAddUserForm::FollowFirstExpiry()
{
    // A list the lost link closed shows no first pair: the date stays.
    if (currQuery->Active() && !DateChanged())
        ShowExpiryDate();
}

// --- Input checks ----------------------------------------------------------------------

int TAddUserForm::ValidateInput()
{
    AnsiString errors;
    if (usernameEdit->Text().size() < 6)
        errors += "o     Username must be at least 6 characters in length\n";
    if (passwordEdit->Text().size() < 6)
        errors += "o     Password must be at least 6 characters in length\n";
    if (passwordEdit2->Text() != passwordEdit->Text())
        errors += "o     Passwords do not match - please go back and try again\n";
    if (forenameEdit->Text().empty())
        errors += "o     Forename has not been provided\n";
    if (surnameEdit->Text().empty())
        errors += "o     Surname has not been provided\n";
    if (emailEdit->Text().empty())
        errors += "o     Email has not been provided\n";
    if (currQuery->IsEmpty())
        errors += "o     You have not assigned this user any currency pairs\n";
    TMyQuery* check = serverDM->miscQuery;
    RunStatement(check, "select username from user_tbl where username=\"" + SqlText(usernameEdit->Text()) + "\"", true);
    if (!check->IsEmpty())
        errors += "o     The username is already taken\n";
    if (errors.empty())
        return 0;
    ShowMessageDialog(messageDialog, suiStop, "Datta Input Error",
                      "Several input errors have been detected:\n\n" + errors + "\nPlease resolve and try again.");
    return -1;
}

// --- Create, Update, Cancel, Close -----------------------------------------------------

AnsiString TAddUserForm::ListedSubscriptions()
{
    AnsiString condition;
    VisitRows(currQuery, [this, &condition] {
        condition += (condition.empty() ? "subscribed_service_id=" : " OR subscribed_service_id=") +
                     currQuery->FieldByName("subscribed_service_id")->AsString();
        return true;
    });
    return condition;
}

AnsiString TAddUserForm::ExpiryText() const
{
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(expireyDT->Date(), year, month, day);
    // The date shown as it was loaded: the stored time stays.
    if (shownExpiry_ != 0 && SameDate(shownExpiry_, expireyDT->Date())) {
        int hour = 0;
        int minute = 0;
        int second = 0;
        int milliSecond = 0;
        DecodeTime(shownExpiry_, hour, minute, second, milliSecond);
        return CFormat("%d-%d-%d %d:%d:%d", year, month, day, hour, minute, second);
    }
    return CFormat("%d-%d-%d 12:00:00", year, month, day);
}

void TAddUserForm::okButtonClick(TObject*)
{
    const AnsiString mode = okButton->Caption();
    const bool creating = mode == "Create";
    if (creating || mode == "Update") {
        // The database away or refusing: the window says so and stays as
        // filled in, for another press.
        bool saved = false;
        if (!SaveOrSay(creating ? CreateName() : TSaveName{"The account " + usernameEdit->Text(), "updated"},
                       [&] { saved = SaveUser(creating); }) ||
            !saved)
            return;
        if (creating)
            ShowMessageDialog(messageDialog, suiInformation, "Account Created", "User account successfully created");
        else
            ShowMessageDialog(messageDialog, suiInformation, "Account Updated", "User account successfully updated");
    }
    // Created: the row is the new user's now.
    placeholder_ = false;
    SetModalResult(mrOk);
    currQuery->Close();
}

bool TAddUserForm::SaveUser(bool creating)
{
    // The listed subscriptions the list kept through a lost database link
    // are read again before they are counted and written; a read that fails
    // keeps them, and the save says so.
    if (!currQuery->Active())
        currQuery->Open();
    else if (currQuery->RowsKept())
        currQuery->Refresh();
    if (creating && ValidateInput() == -1)
        return false;
    if (!creating)
        serverDM->CheckConnection();
    AnsiString sql = "update user_tbl set ";
    if (creating)
        sql += Assignment("username", usernameEdit->Text());
    sql += Assignment("password", passwordEdit->Text()) + Assignment("forename", forenameEdit->Text()) +
           Assignment("surname", surnameEdit->Text()) + Assignment("email", emailEdit->Text()) +
           Assignment("account_status", IntToStr(statusEdit->ItemIndex())) +
           Assignment("user_type", IntToStr(typeEdit->ItemIndex())) +
           Assignment("mg_enabled", IntToStr(mg_enabledCB->ItemIndex())) +
           Assignment("mt4_enabled", IntToStr(mt4_enabledCB->ItemIndex())) + "last_update=now()";
    // A date the administrator picked is the common end of every listed
    // subscription (Create's pairs have none yet). Otherwise each keeps the
    // end it has, and one without (a pair added without it) gets the date
    // shown.
    const AnsiString subscriptions = ListedSubscriptions();
    AnsiString expiry;
    if (!subscriptions.empty())
        expiry = "update subscribed_service_tbl set status=1, expiry_date='" + ExpiryText() + "' where " +
                 (creating || DateChanged() ? subscriptions : "expiry_date is null and (" + subscriptions + ")");
    if (creating)
        return CreateUser(sql, expiry);
    // The user's row and the expiry of its subscriptions are written
    // together, or not at all.
    THeldSave save{loadedStamp_};
    UserStamp().Update(serverDM->miscQuery, sql, userId_, save, expiry);
    if (save.outcome == TStampedSave::NotLoaded) {
        ShowMessage(TRowStamp::NothingLoaded("The account " + usernameEdit->Text()));
        return false;
    }
    if (save.outcome == TStampedSave::Changed) {
        OfferServerUser();
        return false;
    }
    return true;
}

bool TAddUserForm::CreateUser(const AnsiString& update, const AnsiString& expiry)
{
    // The check comes first: a link it makes again would end the
    // transaction that holds the two writes together.
    serverDM->CheckConnection();
    TMyQuery* query = serverDM->miscQuery;
    TMyConnection* connection = query->Connection();
    // The placeholder row is the new user once its update matched it; its
    // lock then holds off its removal until the subscriptions are written.
    StartSaveTransaction(connection);
    bool gone = false;
    try {
        RunStatement(query, update + CFormat(" where user_id=%d", userId_), false);
        gone = query->RowsAffected() == 0;
        if (gone) {
            connection->Rollback();
        } else {
            if (!expiry.empty())
                RunStatement(query, expiry, false);
            connection->Commit();
        }
    } catch (...) {
        RollBackAfterError(connection);
        throw;
    }
    if (!gone)
        return true;
    // Removed by someone else since the editor made it: nothing is created,
    // and no subscription is written for a user who is not there.
    placeholder_ = false;
    ShowMessage(GoneText(CreateName()));
    SetModalResult(mrCancel);
    return false;
}

void TAddUserForm::OfferServerUser()
{
    const AnsiString name = usernameEdit->Text();
    // LoadUser says so itself when the user is gone.
    if (!LoadUser(userId_, suiForm1->Caption())) {
        SetModalResult(mrCancel);
        return;
    }
    ShowExpiryDate();
    ShowMessage(TRowStamp::Refusal("The account " + name, "account"));
}

void TAddUserForm::cancelButtonClick(TObject*)
{
    if (okButton->Caption() == "Create")
        RemovePlaceholder();
    SetModalResult(mrCancel);
}

void TAddUserForm::RemovePlaceholder()
{
    if (!placeholder_)
        return;
    RunStatement(currQuery, CFormat("delete from user_tbl where user_id=%d", userId_), false);
    placeholder_ = false;
}

void TAddUserForm::closeButtonClick(TObject*)
{
    SetModalResult(mrOk);
    currQuery->Close();
}

// --- Subscriptions ---------------------------------------------------------------------

// A pair added or deleted may be the first listed, whose expiry the stamp
// covers: the editor's expected stamp follows its own write (see
// TRowStamp::Follow), so Update takes it for no one else's.

void TAddUserForm::suiButton1Click(TObject*)
{
    // The candidates not read: said, and the list stays as it was.
    if (!AddCurrencyForm->ShowForUser(userId_, [this](TMyQuery* query, const AnsiString& insert) {
            UserStamp().Follow(query, insert, userId_, loadedStamp_);
        }))
        return;
    ShowSubscriptions();
    FollowFirstExpiry();
}

void TAddUserForm::suiButton3Click(TObject*)
{
    // A lost database link closed the list: it is shown again, to choose
    // from, rather than deleting a row nobody saw.
    if (!currQuery->Active()) {
        ShowSubscriptions();
        FollowFirstExpiry();
        return;
    }
    if (currQuery->IsEmpty())
        return;
    const AnsiString id = currQuery->FieldByName("subscribed_service_id")->AsString();
    // The database away or refusing: the window says so and stays as it
    // was, the pair chosen still chosen for the next press.
    const bool removed =
        SaveOrSay({"The currency pair " + currQuery->FieldByName("name")->AsString(), "removed from the account"}, [&] {
            UserStamp().Follow(serverDM->miscQuery,
                               "delete from subscribed_service_tbl where subscribed_service_id=" + id, userId_,
                               loadedStamp_);
        });
    // The list is read again once the removal is made: a failure of that
    // read says so alone.
    if (removed)
        ShowSubscriptions();
    FollowFirstExpiry();
}

void TAddUserForm::ShowSubscriptions()
{
    // The database away: the editor's own box says so; the window stays.
    static_cast<void>(ReadOrSay({"The list of currency pairs", "read again"}, [this] {
        if (currQuery->Active())
            currQuery->Refresh();
        else
            currQuery->Open();
    }));
}

void TAddUserForm::FormShow(TObject*)
{
    serverDM->CheckConnection();
}
