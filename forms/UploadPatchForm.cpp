// The patch upload window.
#include "forms/UploadPatchForm.h"

#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormSupport.h"
#include "forms/WaitForm.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"

#include <memory>

TUploadPatchForm* UploadPatchForm = nullptr;

namespace {

constexpr const char* kUploadPatchFormUnit = "UploadPatchForm";

}  // namespace

// The controls are bound by name from the form's resource. miscQuery is built here on the patch
// connection. When serverDM does not exist yet, the query gets no connection.
TUploadPatchForm::TUploadPatchForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kUploadPatchFormUnit);
    majorEdit = FormComponent<TsuiSpinEdit>(this, "majorEdit", kUploadPatchFormUnit);
    minorEdit = FormComponent<TsuiSpinEdit>(this, "minorEdit", kUploadPatchFormUnit);
    fileEdit = FormComponent<TsuiEdit>(this, "fileEdit", kUploadPatchFormUnit);
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", kUploadPatchFormUnit);
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", kUploadPatchFormUnit);
    suiButton3 = FormComponent<TsuiButton>(this, "suiButton3", kUploadPatchFormUnit);
    OpenDialog1 = FormComponent<TOpenDialog>(this, "OpenDialog1", kUploadPatchFormUnit);
    ApplyMainWindowTheme(this);
    miscQuery =
        TserverDM::NewWindowQuery(this, "miscQuery", serverDM != nullptr ? serverDM->patchConnection : nullptr, "");
}

void TUploadPatchForm::Publish(TPublisher<TUploadPatchForm>& p)
{
    p.Method<&TUploadPatchForm::FormShow>("FormShow");
    p.Method<&TUploadPatchForm::suiButton1Click>("suiButton1Click");
    p.Method<&TUploadPatchForm::suiButton2Click>("suiButton2Click");
    p.Method<&TUploadPatchForm::suiButton3Click>("suiButton3Click");
    p.Method<&TUploadPatchForm::FormClose>("FormClose");
}

void TUploadPatchForm::FormShow(TObject*)
{
    // The query may still be open from the last show or upload, so it is closed before its SQL is
    // replaced.
    miscQuery->Close();
    // The highest version: 2.0 above 1.90 above 1.81.
    miscQuery->SQL()->SetText(
        "select major_version, minor_version from version_tbl order by major_version desc, minor_version desc limit 1");
    miscQuery->Open();
    if (miscQuery->RecordCount() > 0) {
        majorEdit->SetValue(miscQuery->FieldByName("major_version")->AsInteger());
        // The proposal keeps the highest major number and adds one to its minor. For example, 1.90
        // stored gives 1.91, and 2.0 stored gives 2.1.
        minorEdit->SetValue(miscQuery->FieldByName("minor_version")->AsInteger() + 1);
    } else {
        majorEdit->SetValue(0);
        minorEdit->SetValue(1);
    }
    fileEdit->SetText("");
}

void TUploadPatchForm::suiButton2Click(TObject*)
{
    // A cancelled dialog leaves the file box as it was.
    if (OpenDialog1->Execute())
        fileEdit->SetText(OpenDialog1->FileName());
}

void TUploadPatchForm::suiButton1Click(TObject*)
{
    // Only an empty box is caught here. A path that cannot be opened fails inside the try and gets
    // the failure message.
    if (fileEdit->Text().empty()) {
        ShowMessage("Please specify patch file.");
        return;
    }
    // The wait window goes up before the file is read. It is hidden on both the failure and the
    // success path.
    WaitForm->ShowWait("Please wait while uploading patch...");
    try {
        // The unique_ptr releases the file if building or loading the statement throws.
        std::unique_ptr<TFileStream> file = std::make_unique<TFileStream>(fileEdit->Text(), fmOpenRead);
        miscQuery->Close();
        // The version comes from the two spin edits and the author from the logged-in user. The
        // row is inserted with active=1, and the file's bytes are bound to :ABlobField.
        miscQuery->SQL()->SetText(CFormat("insert into version_tbl ( major_version, minor_version, username, active, "
                                          "patch_exe, creation_date ) values ( %d, %d, \"%s\", 1, :ABlobField, now() )",
                                          majorEdit->GetValue(), minorEdit->GetValue(), SqlText(MainForm->username)));
        miscQuery->ParamByName("ABlobField")->LoadFromStream(*file, ftBlob);
        // The file is closed once its bytes are in the parameter, before the insert is sent.
        file.reset();
        miscQuery->Execute();
    } catch (const Exception&) {
        // A file that cannot be read, or an insert the server refuses: the
        // window stays open for another try.
        WaitForm->Hide();
        Application->MessageBox("Failed to add patch to the database.", "Patch Upload Failure", MB_OK);
        return;
    }
    WaitForm->Hide();
    // The window closes with OK only after the insert has run.
    SetModalResult(mrOk);
}

void TUploadPatchForm::suiButton3Click(TObject*)
{
    SetModalResult(mrCancel);
}

void TUploadPatchForm::FormClose(TObject*, TCloseAction&)
{
    // The query is closed with the window so it holds nothing between shows.
    miscQuery->Close();
}
