// The currency-pair editor: adds a pair to the signal database's
// currency_pair_tbl, edits one (its name fixed) or shows one read-only.
// The list window opens it; its mode is the caption of the OK button
// ("Add" or "Update"; hidden when only looking).
#pragma once

#include "platform/vcl/Form.h"

class TMyQuery;
class TsuiButton;
class TsuiComboBox;
class TsuiEdit;
class TsuiForm;
class TsuiImagePanel;
class TsuiNumberEdit;

class TAdminAddCurrencyForm : public TForm {
    MG_CLASS(TAdminAddCurrencyForm, TForm)

    explicit TAdminAddCurrencyForm(TComponent* owner);
    static void Publish(TPublisher<TAdminAddCurrencyForm>& p);

    // The three modes, each shown modally.
    void AddCurrencyPair();
    void EditCurrencyPair(int id);
    void ViewCurrencyPair(int id);
    // The row of the kept id into the controls; false (nothing loaded) when
    // it is gone.
    bool LoadCurrencyPair();

    // "Add": a new name inserted, without blanks at either end, unless a
    // pair's name equals it apart from case and blanks; "Update": the kept
    // pair rewritten, unless it changed on the server since the window loaded
    // it (then it is shown as it is now). A value the program cannot use (see
    // RefusedValue) is named in a message and nothing is written; the window
    // stays open.
    void okButtonClick(TObject* sender);
    void cancelButtonClick(TObject* sender);
    void closeButtonClick(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    [[nodiscard]] int PairId() const { return pairId_; }

    TsuiForm* suiForm1 = nullptr;
    TsuiImagePanel* dataPanel = nullptr;
    TsuiEdit* currencyEdit = nullptr;
    TsuiComboBox* statusCB = nullptr;
    TsuiNumberEdit* costEdit = nullptr;
    TsuiComboBox* precisionCB = nullptr;
    TsuiNumberEdit* avgWinningSignalsEdit = nullptr;
    TsuiNumberEdit* avgLosingSignalsEdit = nullptr;
    TsuiNumberEdit* avgPipsEdit = nullptr;
    TsuiNumberEdit* avgDrawdownEdit = nullptr;
    TsuiNumberEdit* tp1Edit = nullptr;
    TsuiNumberEdit* tp2Edit = nullptr;
    TsuiNumberEdit* tp3Edit = nullptr;
    TsuiButton* okButton = nullptr;
    TsuiButton* closeButton = nullptr;
    TsuiButton* cancelButton = nullptr;
    TMyQuery* miscQuery = nullptr;

private:
    // Window and frame caption.
    void SetCaptions(const AnsiString& caption);
    // Why the values shown cannot be saved, or "" when they can: a name
    // (when `withName`) that is empty, blank or too long for its column, a
    // precision other than 1 to 6, a cost or statistic that is not a number,
    // a default target that is not a whole number.
    [[nodiscard]] AnsiString RefusedValue(bool withName) const;
    // Edit and view: LoadCurrencyPair, raising when the pair is gone, so that
    // the window does not open.
    void LoadOrRaise();
    // After a refused Update: the pair as it is now, and when it changed.
    void OfferServerPair();

    int pairId_ = 0;
    // The stamp of the row the window loaded (see TRowStamp).
    AnsiString loadedStamp_;
};

// The application's instance.
extern TAdminAddCurrencyForm* AdminAddCurrencyForm;
