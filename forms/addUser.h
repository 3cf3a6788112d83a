// The user editor: creates a user account, edits one or shows one
// read-only, together with the user's active currency-pair subscriptions,
// which it lists, adds (through the picker), deletes and gives one common
// expiry date when the administrator picks one. It writes straight to the
// signal database as the administrator works: a new user's placeholder row
// exists from the moment the editor opens, and subscriptions change at once.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Form.h"

class TDataSource;
class TDateTimePicker;
class TLabel;
class TMyQuery;
class TsuiButton;
class TsuiComboBox;
class TsuiDBGrid;
class TsuiEdit;
class TsuiForm;
class TsuiMessageDialog;
class TsuiPanel;

class TAddUserForm : public TForm {
    MG_CLASS(TAddUserForm, TForm)

    explicit TAddUserForm(TComponent* owner);
    static void Publish(TPublisher<TAddUserForm>& p);

    // The three modes, each shown modally; a user whose row is gone is
    // reported and the editor not shown.
    void AddUser();
    void EditUser(int id);
    void ViewUser(int id);
    // The starting values of every control.
    void ClearForm();
    // The first listed subscription's expiry date into the date picker;
    // today's date when it has none or nothing is listed.
    void ShowExpiryDate();
    // 0 when the input is good; -1 after the dialog listing every failure.
    int ValidateInput();

    void okButtonClick(TObject* sender);
    void cancelButtonClick(TObject* sender);
    void closeButtonClick(TObject* sender);
    // Add Currency through the picker; Delete Currency at once.
    void suiButton1Click(TObject* sender);
    void suiButton3Click(TObject* sender);
    void FormShow(TObject* sender);

    [[nodiscard]] int UserId() const { return userId_; }

    TsuiForm* suiForm1 = nullptr;
    TsuiPanel* suiPanel1 = nullptr;
    TsuiEdit* usernameEdit = nullptr;
    TsuiEdit* passwordEdit = nullptr;
    TsuiEdit* passwordEdit2 = nullptr;
    TsuiEdit* forenameEdit = nullptr;
    TsuiEdit* surnameEdit = nullptr;
    TsuiEdit* emailEdit = nullptr;
    TsuiComboBox* statusEdit = nullptr;
    TsuiComboBox* typeEdit = nullptr;
    TLabel* countLabel = nullptr;
    TLabel* dateLabel = nullptr;
    TsuiPanel* suiPanel3 = nullptr;
    TsuiComboBox* mg_enabledCB = nullptr;
    TsuiComboBox* mt4_enabledCB = nullptr;
    TsuiPanel* suiPanel2 = nullptr;
    TDateTimePicker* expireyDT = nullptr;
    TsuiDBGrid* suiDBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiButton* suiButton3 = nullptr;
    TsuiButton* okButton = nullptr;
    TsuiButton* closeButton = nullptr;
    TsuiButton* cancelButton = nullptr;
    TsuiMessageDialog* messageDialog = nullptr;
    TMyQuery* currQuery = nullptr;

private:
    // Loads the user's row for edit and view; false when it is gone.
    bool LoadUser(int id, const AnsiString& caption);
    // The subscription condition of the listed rows ("" with none).
    [[nodiscard]] AnsiString ListedSubscriptions();
    // The date picker set by the editor (not the administrator's choice).
    void ShowDate(TDateTime value);
    // The administrator moved the picker off the date the editor put there.
    [[nodiscard]] bool DateChanged() const;
    // After Add and Delete Currency: the picker follows the first listed
    // pair as on opening, unless it holds the administrator's own date.
    void FollowFirstExpiry();
    // The expiry text of the picker's date, without leading zeros: at the
    // stored time while the date is the one shown, else at noon.
    [[nodiscard]] AnsiString ExpiryText() const;
    // Create and Update's writes; false when the save stopped short with a
    // message of its own (input refused, the row changed, gone or not
    // loaded).
    bool SaveUser(bool creating);
    // Create's writes: the placeholder row made the new user by `update`
    // (without its condition), then the listed subscriptions' `expiry`
    // (when any), together. False, said and the editor closed, when the
    // placeholder row is gone: nothing is written.
    bool CreateUser(const AnsiString& update, const AnsiString& expiry);
    // The listed subscriptions read again (opened again when a lost
    // database link closed them).
    void ShowSubscriptions();
    // Deletes the placeholder user of create mode, once.
    void RemovePlaceholder();
    // After a refused Update (the user changed on the server since the
    // editor loaded it): the user as the server holds it now, said so.
    void OfferServerUser();

    int userId_ = 0;
    // Create mode's placeholder row is on the server and not yet made the
    // new user by Create.
    bool placeholder_ = false;
    // The stamp of the user row the editor loaded (see TRowStamp), moved on
    // by the editor's own Add and Delete Currency; Update writes only while
    // the row still has it.
    AnsiString loadedStamp_;
    // The stored expiry the picker was given (0 when none was listed).
    TDateTime shownExpiry_ = 0;
    // The date the editor last put into the picker: Update writes the
    // picker's date over stored expiries only when it differs.
    TDateTime shownDate_ = 0;
};

// The application's instance.
extern TAddUserForm* AddUserForm;
