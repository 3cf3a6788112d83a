// The strategy window: one strategy of the signal database's strategy_tbl,
// added, edited or looked at (modes 0, 1 and 2). An automated strategy gets
// the path of the data-feed file its expert advisor writes.
#pragma once

#include "platform/vcl/Form.h"

class TMyQuery;
class TOpenDialog;
class TPanel;
class TsuiButton;
class TsuiCheckBox;
class TsuiComboBox;
class TsuiEdit;
class TsuiForm;
class TsuiMemo;

class TAddStrategyForm : public TForm {
    MG_CLASS(TAddStrategyForm, TForm)

    explicit TAddStrategyForm(TComponent* owner);
    static void Publish(TPublisher<TAddStrategyForm>& p);

    // Mode 0 with no strategy.
    void ShowAddStrategy();
    // Resets the boxes (MT4 Enabled keeps its last choice), shows the mode's
    // buttons, loads the strategy for modes 1 and 2, runs the window.
    void ShowStrategy(int mode, int strategyId);
    // The strategy's row into the boxes; raises when it is gone, so that
    // the window does not open.
    void LoadStrategy(int strategyId);
    // False (after its message) without a name; for an automated strategy
    // whose data-feed file does not exist, the answer to the warning (Yes
    // keeps the path).
    bool ValidateStrategy();

    void FormShow(TObject* sender);
    void addButtonClick(TObject* sender);
    void updateButtonClick(TObject* sender);
    void cancelButtonClick(TObject* sender);
    void closeButtonClick(TObject* sender);
    void automatedCBClick(TObject* sender);
    void browseButtonClick(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TPanel* strategyPanel = nullptr;
    TsuiEdit* nameEdit = nullptr;
    TsuiMemo* descriptionMemo = nullptr;
    TsuiComboBox* typeCB = nullptr;
    TsuiComboBox* statusCB = nullptr;
    TsuiComboBox* betaCB = nullptr;
    TsuiComboBox* mt4CB = nullptr;
    TsuiCheckBox* automatedCB = nullptr;
    TsuiEdit* datafeedEdit = nullptr;
    TsuiButton* browseButton = nullptr;
    TsuiButton* addButton = nullptr;
    TsuiButton* cancelButton = nullptr;
    TsuiButton* closeButton = nullptr;
    TsuiButton* updateButton = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    // On the signal database.
    TMyQuery* miscQuery = nullptr;
    // The strategy edited or viewed.
    int strategyId = -1;

private:
    // The strategy's row and its stamp into the boxes; false when it is gone.
    bool ReadStrategy(int strategyId);
    // After a refused Update (the strategy changed on the server since the
    // window loaded it): the strategy as the server holds it now, said so.
    void OfferServerStrategy();

    // The stamp of the row the window loaded (see TRowStamp); Update writes
    // only while the row still has it.
    AnsiString loadedStamp_;
};

// The application's instance.
extern TAddStrategyForm* AddStrategyForm;
