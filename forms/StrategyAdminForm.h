// Strategy administration: the list of the service's trading strategies in
// the signal database's strategy_tbl. Administrators add, edit and view a
// strategy through the strategy window, and enable or disable the selected
// one here.
#pragma once

#include "platform/vcl/Form.h"

class TDataSet;
class TDataSource;
class TMyQuery;
class TsuiButton;
class TsuiDBGrid;
class TsuiForm;

class TStrategyAdminForm : public TForm {
    MG_CLASS(TStrategyAdminForm, TForm)

    explicit TStrategyAdminForm(TComponent* owner);
    static void Publish(TPublisher<TStrategyAdminForm>& p);

    // Reads the list: opens it, or refreshes it when still open.
    void FormShow(TObject* sender);
    // calc_type: the type's name.
    void strategyQueryCalcFields(TDataSet* dataSet);
    // Add, Edit, View: the strategy window, then the list again.
    void suiButton2Click(TObject* sender);
    void suiButton3Click(TObject* sender);
    void suiButton4Click(TObject* sender);
    // Disable, Enable: the selected strategy's status (nothing with an
    // empty list).
    void suiButton5Click(TObject* sender);
    void suiButton6Click(TObject* sender);
    // Close.
    void suiButton7Click(TObject* sender);

    TsuiForm* suiForm1 = nullptr;
    TsuiDBGrid* suiDBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TMyQuery* strategyQuery = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiButton* suiButton3 = nullptr;
    TsuiButton* suiButton4 = nullptr;
    TsuiButton* suiButton5 = nullptr;
    TsuiButton* suiButton6 = nullptr;
    TsuiButton* suiButton7 = nullptr;

private:
    void SetStatus(int status, const char* message);
    // Reads the list again (opens it when closed); a read that fails says
    // so, and the list keeps the rows it showed.
    void RefreshList();
};

// The application's instance.
extern TStrategyAdminForm* StrategyAdminForm;
