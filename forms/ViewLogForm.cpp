// The log viewer.
#include "forms/ViewLogForm.h"

#include "data/local/Query.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/db/Params.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"

TViewLogForm* ViewLogForm = nullptr;

namespace {

constexpr const char* kViewLogFormUnit = "ViewLogForm";

// The viewer's name of an event type; nullptr for a type it has no name for.
const char* EventTypeText(std::int64_t type)
{
    // Event types 0 to 4 have names. Any other value yields nullptr.
    switch (type) {
    case 0: return "Undefined";
    case 1: return "Trade Message";
    case 2: return "Information Message";
    case 3: return "Warning Message";
    case 4: return "Error Message";
    default: return nullptr;
    }
}

}  // namespace

TViewLogForm::TViewLogForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kViewLogFormUnit);
    typeEdit = FormComponent<TsuiEdit>(this, "typeEdit", kViewLogFormUnit);
    locationEdit = FormComponent<TsuiEdit>(this, "locationEdit", kViewLogFormUnit);
    messageEdit = FormComponent<TsuiMemo>(this, "messageEdit", kViewLogFormUnit);
    timestampEdit = FormComponent<TsuiEdit>(this, "timestampEdit", kViewLogFormUnit);
    suiButton1 = FormComponent<TsuiButton>(this, "suiButton1", kViewLogFormUnit);
    ApplyMainWindowTheme(this);
    // The log query is created here rather than bound from the resource, and it reads the local
    // store.
    logQuery = New<TQuery>(this);
    logQuery->SetName("logQuery");
    logQuery->SetDatabaseName("local_db");
}

void TViewLogForm::Publish(TPublisher<TViewLogForm>& p)
{
    p.Method<&TViewLogForm::suiButton1Click>("suiButton1Click");
}

void TViewLogForm::ShowLogRecord(std::int64_t logId)
{
    // A query left open from an earlier entry is closed before its SQL and parameter change.
    logQuery->Close();
    logQuery->SQL()->SetText("select * from log_tbl where log_id=:id");
    // The id is bound as a 64-bit value, matching the log_id it is given.
    logQuery->ParamByName("id")->SetAsLargeInt(logId);
    logQuery->Open();
    if (logQuery->IsEmpty()) {
        // The query is closed before the message, and no window opens.
        logQuery->Close();
        ShowMessage("Record Not Found!");
        return;
    }
    if (const char* type = EventTypeText(logQuery->FieldByName("event_type")->AsLargeInt()))
        typeEdit->SetText(type);
    locationEdit->SetText(logQuery->FieldByName("location")->AsString());
    messageEdit->SetText(logQuery->FieldByName("description")->AsString());
    timestampEdit->SetText(logQuery->FieldByName("creation_date")->AsString());
    // The values are already copied into the boxes, so the query is closed before the modal window
    // takes over.
    logQuery->Close();
    ShowModal();
}

void TViewLogForm::suiButton1Click(TObject*)
{
    SetModalResult(mrOk);
}
