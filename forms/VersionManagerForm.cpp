// The version manager.
#include "forms/VersionManagerForm.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormSupport.h"
#include "forms/UploadPatchForm.h"
#include "platform/classes/Reader.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIForm.h"

TVersionManagerForm* VersionManagerForm = nullptr;

namespace {

constexpr const char* kVersionManagerFormUnit = "VersionManagerForm";

}  // namespace

// versionQuery comes from the resource, but its connection is set here to the patch connection, or
// to none when serverDM does not exist yet.
TVersionManagerForm::TVersionManagerForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kVersionManagerFormUnit);
    suiDBGrid1 = FormComponent<TsuiDBGrid>(this, "suiDBGrid1", kVersionManagerFormUnit);
    DataSource1 = FormComponent<TDataSource>(this, "DataSource1", kVersionManagerFormUnit);
    versionQuery = FormComponent<TMyQuery>(this, "versionQuery", kVersionManagerFormUnit);
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", kVersionManagerFormUnit);
    suiButton2 = FormComponent<TsuiButton>(this, "suiButton2", kVersionManagerFormUnit);
    suiButton3 = FormComponent<TsuiButton>(this, "suiButton3", kVersionManagerFormUnit);
    suiButton4 = FormComponent<TsuiButton>(this, "suiButton4", kVersionManagerFormUnit);
    ApplyMainWindowTheme(this);
    TMyConnection* connection = serverDM != nullptr ? serverDM->patchConnection : nullptr;
    versionQuery->SetConnection(connection);
    // Updates run on this separate query, so the list's dataset stays open on its selected row.
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", connection, "");
}

void TVersionManagerForm::Publish(TPublisher<TVersionManagerForm>& p)
{
    p.Method<&TVersionManagerForm::FormShow>("FormShow");
    p.Method<&TVersionManagerForm::suiButton1Click>("suiButton1Click");
    p.Method<&TVersionManagerForm::suiButton2Click>("suiButton2Click");
    p.Method<&TVersionManagerForm::suiButton3Click>("suiButton3Click");
    p.Method<&TVersionManagerForm::suiButton4Click>("suiButton4Click");
    p.Method<&TVersionManagerForm::FormClose>("FormClose");
}

void TVersionManagerForm::FormShow(TObject*)
{
    // The list's query uses the patch connection, so it is connected before the list is opened.
    serverDM->patchConnection->Connect();
    versionQuery->Open();
    versionQuery->Refresh();
}

void TVersionManagerForm::suiButton1Click(TObject*)
{
    UploadPatchForm->ShowModal();
    // The list is read again whatever the upload window returned, so a new patch shows up.
    versionQuery->Refresh();
}

// SetActive acts on the list's current row, which is the one selected in the grid. An empty list
// does nothing.
void TVersionManagerForm::SetActive(int active, const char* message)
{
    if (versionQuery->RecordCount() == 0)
        return;
    // The version's name is taken before Refresh re-reads the list, so the message names the row
    // that was updated.
    const AnsiString version = CFormat("The version %s.%s", versionQuery->FieldByName("major_version")->AsString(),
                                       versionQuery->FieldByName("minor_version")->AsString());
    miscQuery->Close();
    // For example, Disable on version_id 7 runs "update version_tbl set active=0 where
    // version_id=7".
    miscQuery->SQL()->SetText(CFormat("update version_tbl set active=%d where version_id=%ld", active,
                                      versionQuery->FieldByName("version_id")->AsInteger()));
    miscQuery->Execute();
    // Removed by another administrator since the list was read: said so,
    // and the list read again goes without it.
    const bool gone = miscQuery->RowsAffected() == 0;
    versionQuery->Refresh();
    // When a row was changed, the caller's text is shown. When no row was changed, the message
    // says which version could not be enabled or disabled.
    ShowMessage(gone ? GoneText({version, active != 0 ? "enabled" : "disabled"}) : AnsiString(message));
}

void TVersionManagerForm::suiButton2Click(TObject*)
{
    // Disable clears the flag with 0; Enable below sets it with 1.
    SetActive(0, "Disabled");
}

void TVersionManagerForm::suiButton4Click(TObject*)
{
    SetActive(1, "Enabled");
}

void TVersionManagerForm::suiButton3Click(TObject*)
{
    SetModalResult(mrOk);
}

void TVersionManagerForm::FormClose(TObject*, TCloseAction&)
{
    // Both queries are closed with the window.
    versionQuery->Close();
    miscQuery->Close();
}
