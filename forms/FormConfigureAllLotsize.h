// The lot sizes of every currency from one position size (the money per
// pip the user wants), entered in a currency of his choice and kept in
// euros as the local setting BetPositionSize.
#pragma once

#include "platform/vcl/Form.h"

class TQuery;
class TsuiButton;
class TsuiComboBox;
class TsuiForm;
class TsuiNumberEdit;

class TConfigureAllLotsizeForm : public TForm {
    MG_CLASS(TConfigureAllLotsizeForm, TForm)

    explicit TConfigureAllLotsizeForm(TComponent* owner);
    static void Publish(TPublisher<TConfigureAllLotsizeForm>& p);

    // Fills the window from the table and the last position size; shows it
    // modally.
    void ShowAll();
    void currencyCBChange(TObject* sender);
    // Every row's lot size from the position size, or a message and nothing
    // written.
    void ApplyButtonClick(TObject* sender);
    void closeButtonClick(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiNumberEdit* positionEdit = nullptr;
    TsuiComboBox* currencyCB = nullptr;
    TsuiButton* ApplyButton = nullptr;
    TsuiButton* closeButton = nullptr;
    TQuery* miscQuery = nullptr;

private:
    AnsiString positionCurrency_;
};

// The application's instance.
extern TConfigureAllLotsizeForm* ConfigureAllLotsizeForm;
