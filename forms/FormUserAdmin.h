// The service's user accounts: listed, searched and sorted straight from the
// signal database's user_tbl, with each user's type, status, permissions
// and latest active subscription expiry; accounts disabled and enabled here,
// and added, edited and looked at through the user editor.
#pragma once

#include "platform/vcl/Form.h"

#include <functional>
#include <memory>

class TDataSet;
class TListLookups;
class TDataSource;
class TMyQuery;
class TsuiButton;
class TsuiComboBox;
class TsuiDBGrid;
class TsuiEdit;
class TsuiForm;
class TsuiPanel;

class TUserAdminForm : public TForm {
    MG_CLASS(TUserAdminForm, TForm)

    explicit TUserAdminForm(TComponent* owner);
    ~TUserAdminForm() override;
    static void Publish(TPublisher<TUserAdminForm>& p);

    // The whole list by name; the search texts emptied.
    void FormShow(TObject* sender);
    // Search: the three texts anywhere in their columns, in the chosen order
    // (or the enabled accounts with a current subscription).
    void suiButton1Click(TObject* sender);
    // The type, status and permission texts and the latest active expiry.
    void userQueryCalcFields(TDataSet* dataset);
    // Add, Edit and View through the user editor, then the list refreshed.
    void suiButton2Click(TObject* sender);
    void suiButton3Click(TObject* sender);
    void suiButton4Click(TObject* sender);
    // Disable (never the own account) and Enable the selected account.
    void suiButton5Click(TObject* sender);
    void suiButton6Click(TObject* sender);
    // Close: modal result 1.
    void suiButton7Click(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void suiDBGrid1CellClick(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiPanel* suiPanel1 = nullptr;
    TsuiEdit* usernameEdit = nullptr;
    TsuiEdit* forenameEdit = nullptr;
    TsuiEdit* surnameEdit = nullptr;
    TsuiComboBox* orderCB = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiDBGrid* suiDBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiButton* suiButton3 = nullptr;
    TsuiButton* suiButton4 = nullptr;
    TsuiButton* suiButton5 = nullptr;
    TsuiButton* suiButton6 = nullptr;
    TsuiButton* suiButton7 = nullptr;
    TMyQuery* userQuery = nullptr;
    TMyQuery* miscQuery = nullptr;

private:
    // Reads the list with the statement `statement` makes (the list's
    // fields made at its first read). A read that fails says so, and the
    // list keeps the rows it showed.
    void OpenList(const std::function<AnsiString()>& statement);
    // Runs the list's statement again (opens it when it was closed); a read
    // that fails says so, and the list keeps its rows.
    void RefreshList();
    // The selected row's column (empty with an empty list).
    [[nodiscard]] AnsiString Selected(const char* column) const;
    // Sets the selected account's status and empties its session.
    void SetAccountStatus(int status, const char* done);

    // The latest expiry of each listed account, looked up once a read.
    std::unique_ptr<TListLookups> expiries_;
};

// The application's instance.
extern TUserAdminForm* UserAdminForm;
