// The patch upload window: a new patch executable stored as a blob in the
// patch database's version_tbl with its version number, active at once.
#pragma once

#include "platform/vcl/Form.h"

class TMyQuery;
class TOpenDialog;
class TsuiButton;
class TsuiEdit;
class TsuiForm;
class TsuiSpinEdit;

class TUploadPatchForm : public TForm {
    MG_CLASS(TUploadPatchForm, TForm)

    explicit TUploadPatchForm(TComponent* owner);
    static void Publish(TPublisher<TUploadPatchForm>& p);

    // Proposes the version after the highest stored one (0.1 for none) and
    // empties the file.
    void FormShow(TObject* sender);
    // Browse.
    void suiButton2Click(TObject* sender);
    // Add: the upload behind the wait window; the window stays open with a
    // message when it fails.
    void suiButton1Click(TObject* sender);
    // Cancel.
    void suiButton3Click(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);

    TsuiForm* suiForm1 = nullptr;
    TsuiSpinEdit* majorEdit = nullptr;
    TsuiSpinEdit* minorEdit = nullptr;
    TsuiEdit* fileEdit = nullptr;
    TsuiButton* suiButton1 = nullptr;
    TsuiButton* suiButton2 = nullptr;
    TsuiButton* suiButton3 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    // On the patch database.
    TMyQuery* miscQuery = nullptr;
};

// The application's instance.
extern TUploadPatchForm* UploadPatchForm;
