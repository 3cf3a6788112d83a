// The user editor's currency-pair picker: offers the active pairs the user
// does not have yet and adds the chosen one as an active subscription.
#pragma once

#include "platform/vcl/Form.h"

#include <functional>

class TDataSource;
class TMyQuery;
class TsuiButton;
class TsuiDBGrid;
class TsuiForm;

class TAddCurrencyForm : public TForm {
    MG_CLASS(TAddCurrencyForm, TForm)

    explicit TAddCurrencyForm(TComponent* owner);
    static void Publish(TPublisher<TAddCurrencyForm>& p);

    // How Add runs its insert on the picker's query; by default as it is.
    // The user editor runs it so that its own write of the user's
    // subscriptions is not taken for someone else's.
    using TWrite = std::function<void(TMyQuery* query, const AnsiString& insert)>;

    // Fills the candidates and shows the picker modally, or says that the
    // user has every pair. A read the database's link or server stopped is
    // said ("The list of currency pairs to add was not read: ...") and
    // answered false: nothing was shown or changed.
    bool ShowForUser(int id, TWrite write = TWrite());
    // Add: the selected pair subscribed, modal result 1.
    void okButtonClick(TObject* sender);
    // Cancel: modal result 2.
    void suiButton2Click(TObject* sender);
    void FormShow(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiDBGrid* infoGrid = nullptr;
    TDataSource* DataSource1 = nullptr;
    TsuiButton* okButton = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TMyQuery* currQuery = nullptr;
    TMyQuery* miscQuery = nullptr;

private:
    // The active pairs the user does not have, into currQuery (every pair
    // when none is active); answers whether there is any.
    bool ReadCandidates(int id);

    int userId_ = 0;
    TWrite write_;
};

// The application's instance.
extern TAddCurrencyForm* AddCurrencyForm;
