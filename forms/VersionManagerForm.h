// The version manager: every patch of the patch database's version_tbl,
// with publishing and withdrawing the selected one and the upload window
// for a new one. The version check reads the same table.
#pragma once

#include "platform/vcl/Form.h"

class TDataSource;
class TMyQuery;
class TsuiButton;
class TsuiDBGrid;
class TsuiForm;

class TVersionManagerForm : public TForm {
    MG_CLASS(TVersionManagerForm, TForm)

    explicit TVersionManagerForm(TComponent* owner);
    static void Publish(TPublisher<TVersionManagerForm>& p);

    // Connects the patch database and reads the list.
    void FormShow(TObject* sender);
    // Add: the upload window, then the list again.
    void suiButton1Click(TObject* sender);
    // Disable and Enable: the selected version's active flag.
    void suiButton2Click(TObject* sender);
    void suiButton4Click(TObject* sender);
    // Close.
    void suiButton3Click(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    TsuiForm* suiForm1 = nullptr;
    TsuiDBGrid* suiDBGrid1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TMyQuery* versionQuery = nullptr;
    TMyQuery* miscQuery = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiButton* suiButton3 = nullptr;
    TsuiButton* suiButton4 = nullptr;

private:
    void SetActive(int active, const char* message);
};

// The application's instance.
extern TVersionManagerForm* VersionManagerForm;
