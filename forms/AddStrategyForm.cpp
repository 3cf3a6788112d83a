// The strategy window.
#include "forms/AddStrategyForm.h"

#include "app/MainFormSrc.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Panel.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIMemo.h"

// The global instance pointer; the header declares it extern, and it stays null until the
// application creates the window.
TAddStrategyForm* AddStrategyForm = nullptr;

namespace {

// The unit name that every FormComponent lookup in the constructor is given, along with the
// component's own name.
constexpr const char* kAddStrategyFormUnit = "AddStrategyForm";

// What Update writes of a strategy: a save writes only while these are as
// the window loaded them.
const TRowStamp& StrategyStamp()
{
    // A function-local static, built on the first call and then shared by ReadStrategy's select
    // and updateButtonClick's Update. The eight columns listed are the eight the update statement
    // sets, so a change on the server to any column this window writes refuses the save.
    static const TRowStamp stamp(
        "strategy_tbl", "strategy_id",
        {"name", "description", "type", "status", "isBeta", "mt4_enabled", "isAutomated", "datafeed_file"});
    return stamp;
}

}  // namespace

TAddStrategyForm::TAddStrategyForm(TComponent* owner) : TForm(owner)
{
    // The components are bound only after the form resource is loaded, because each FormComponent
    // call looks up a component by name on this form.
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kAddStrategyFormUnit);
    strategyPanel = FormComponent<TPanel>(this, "strategyPanel", kAddStrategyFormUnit);
    nameEdit = FormComponent<TsuiEdit>(this, "nameEdit", kAddStrategyFormUnit);
    descriptionMemo = FormComponent<TsuiMemo>(this, "descriptionMemo", kAddStrategyFormUnit);
    typeCB = FormComponent<TsuiComboBox>(this, "typeCB", kAddStrategyFormUnit);
    statusCB = FormComponent<TsuiComboBox>(this, "statusCB", kAddStrategyFormUnit);
    betaCB = FormComponent<TsuiComboBox>(this, "betaCB", kAddStrategyFormUnit);
    mt4CB = FormComponent<TsuiComboBox>(this, "mt4CB", kAddStrategyFormUnit);
    automatedCB = FormComponent<TsuiCheckBox>(this, "automatedCB", kAddStrategyFormUnit);
    datafeedEdit = FormComponent<TsuiEdit>(this, "datafeedEdit", kAddStrategyFormUnit);
    browseButton = FormComponent<TsuiButton>(this, "browseButton", kAddStrategyFormUnit);
    addButton = FormComponent<TsuiButton>(this, "addButton", kAddStrategyFormUnit);
    cancelButton = FormComponent<TsuiButton>(this, "cancelButton", kAddStrategyFormUnit);
    closeButton = FormComponent<TsuiButton>(this, "closeButton", kAddStrategyFormUnit);
    updateButton = FormComponent<TsuiButton>(this, "updateButton", kAddStrategyFormUnit);
    OpenDialog1 = FormComponent<TOpenDialog>(this, "OpenDialog1", kAddStrategyFormUnit);
    // The theme is applied after every field is bound.
    ApplyMainWindowTheme(this);
    // With serverDM not yet created, the query is given a null connection. The default select is
    // only a starting statement: every later use runs its own statement through RunStatement.
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", serverDM != nullptr ? serverDM->MyConnection : nullptr,
                                          "select * from strategy_tbl");
}

// Each handler is registered under the name it carries here. A handler left out of this list
// cannot be reached by that name.
void TAddStrategyForm::Publish(TPublisher<TAddStrategyForm>& p)
{
    p.Method<&TAddStrategyForm::FormShow>("FormShow");
    p.Method<&TAddStrategyForm::addButtonClick>("addButtonClick");
    p.Method<&TAddStrategyForm::updateButtonClick>("updateButtonClick");
    p.Method<&TAddStrategyForm::cancelButtonClick>("cancelButtonClick");
    p.Method<&TAddStrategyForm::closeButtonClick>("closeButtonClick");
    p.Method<&TAddStrategyForm::automatedCBClick>("automatedCBClick");
    p.Method<&TAddStrategyForm::browseButtonClick>("browseButtonClick");
}

void TAddStrategyForm::ShowAddStrategy()
{
    // The id -1 is never read in mode 0: LoadStrategy is not called, so strategyId keeps whatever
    // the last loaded strategy set.
    ShowStrategy(0, -1);
}

void TAddStrategyForm::ShowStrategy(int mode, int id)
{
    // All boxes are reset on every opening because the one instance is reused. Without the reset,
    // a new strategy would start with the last strategy's text.
    nameEdit->SetText("");
    descriptionMemo->SetText("");
    typeCB->SetItemIndex(0);
    // The combo indexes are stored as the column values (see addButtonClick). A new strategy
    // therefore starts with type 0, status 1 and beta 1.
    statusCB->SetItemIndex(1);
    betaCB->SetItemIndex(1);
    automatedCB->SetChecked(false);
    automatedCB->SetEnabled(true);
    datafeedEdit->SetText("");
    datafeedEdit->SetEnabled(false);
    browseButton->SetEnabled(false);
    strategyPanel->SetEnabled(true);
    // Mode 0 shows Add and Cancel, mode 1 shows Update and Cancel, and mode 2 shows only Close.
    // Mode 2 also disables the panel, so every field becomes read-only.
    addButton->SetVisible(mode == 0);
    cancelButton->SetVisible(mode == 0 || mode == 1);
    updateButton->SetVisible(mode == 1);
    closeButton->SetVisible(mode == 2);
    if (mode == 2)
        strategyPanel->SetEnabled(false);
    // Loading comes after the reset, so the row's values overwrite the defaults. A row that is
    // gone throws out of here before ShowModal, and the window never appears.
    if (mode == 1 || mode == 2)
        LoadStrategy(id);
    // This blocks until a handler sets the modal result.
    ShowModal();
}

void TAddStrategyForm::LoadStrategy(int id)
{
    // The exception carries the id. It leaves ShowStrategy before ShowModal.
    if (!ReadStrategy(id))
        throw Exception(CFormat("Strategy %d is no longer on the server.", id));
}

bool TAddStrategyForm::ReadStrategy(int id)
{
    // The stamp is cleared first, so a row that is gone leaves an empty stamp rather than the
    // stamp of a strategy read earlier.
    loadedStamp_.clear();
    // The stamp column is read in the same select as the row, so both describe one moment of the
    // row.
    RunStatement(miscQuery,
                 CFormat("select *, %s from strategy_tbl where strategy_id=%ld", StrategyStamp().Column(), id), true);
    // strategyId is set even when no row comes back, so OfferServerStrategy's message and a later
    // Update refer to this id.
    strategyId = id;
    // A strategy removed since the list was read: the window does not open
    // with the boxes' starting values under its id.
    if (miscQuery->RecordCount() == 0)
        return false;
    loadedStamp_ = TRowStamp::Read(miscQuery);
    // Reads a column as an integer from the current record.
    const auto number = [this](const char* name) { return miscQuery->FieldByName(name)->AsInteger(); };
    nameEdit->SetText(miscQuery->FieldByName("name")->AsString());
    descriptionMemo->SetText(miscQuery->FieldByName("description")->AsString());
    // The stored integers are used directly as item indexes. This matches what add and update
    // write, which is each box's ItemIndex.
    typeCB->SetItemIndex(number("type"));
    statusCB->SetItemIndex(number("status"));
    betaCB->SetItemIndex(number("isBeta"));
    mt4CB->SetItemIndex(number("mt4_enabled"));
    automatedCB->SetChecked(number("isAutomated") != 0);
    datafeedEdit->SetText(miscQuery->FieldByName("datafeed_file")->AsString());
    // These follow the checkbox, as automatedCBClick does.
    datafeedEdit->SetEnabled(automatedCB->Checked());
    browseButton->SetEnabled(automatedCB->Checked());
    return true;
}

bool TAddStrategyForm::ValidateStrategy()
{
    // The name is the only required field; the description and the path may be empty.
    if (nameEdit->Text().empty()) {
        ShowMessage("You must provide a name for this strategy");
        return false;
    }
    // The expert advisor may not have written its file yet, so a path to
    // nothing is allowed, but only once the administrator has seen it.
    const AnsiString path = datafeedEdit->Text();
    // No question is asked when the strategy is not automated, when the path is empty, or when the
    // file exists. An automated strategy whose path names a missing file gets the warning.
    if (!automatedCB->Checked() || path.empty() || FileExists(path))
        return true;
    // Yes keeps the path and lets the save go on. No returns false, and the window stays as filled
    // in.
    return MessageDlg("The data feed file\n\n" + path +
                          "\n\ndoes not exist on this computer.  Keep this path?  Until the file is there, the "
                          "strategy's trades are not processed and the event log says so.",
                      mtWarning, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
}

void TAddStrategyForm::FormShow(TObject*)
{
    serverDM->CheckConnection();
}

void TAddStrategyForm::addButtonClick(TObject*)
{
    // Nothing is written unless validation passes.
    if (!ValidateStrategy())
        return;
    // Name, description and path go through the server's escaping, so they
    // are stored exactly as typed (a path's backslashes included). The
    // database away or refusing: the window says so and stays as filled in.
    const bool added = SaveOrSay({"The strategy " + nameEdit->Text(), "added"}, [this] {
        // The statement writes the combo indexes as the codes. creator_user_id is MainForm->userId
        // as a number, or -1 when that text is not one, and the server sets creation_date with
        // now().
        RunStatement(miscQuery,
                     CFormat("insert into strategy_tbl set name=\"%s\", description=\"%s\", type=%d, status=%d, "
                             "isBeta=%d, creator_user_id=%ld, mt4_enabled=%d, creation_date=now(), isAutomated=%d, "
                             "datafeed_file=\"%s\"",
                             SqlText(nameEdit->Text()), SqlText(descriptionMemo->Text()), typeCB->ItemIndex(),
                             statusCB->ItemIndex(), betaCB->ItemIndex(), StrToIntDef(MainForm->userId, -1),
                             mt4CB->ItemIndex(), automatedCB->Checked() ? 1 : 0, SqlText(datafeedEdit->Text())),
                     false);
    });
    // SaveOrSay has already shown its message, so the window simply stays open.
    if (!added)
        return;
    ShowMessage("Record Added");
    // Sets the OK result, which closes the modal window.
    SetModalResult(mrOk);
}

void TAddStrategyForm::updateButtonClick(TObject*)
{
    if (!ValidateStrategy())
        return;
    // The held save carries the stamp the window loaded into Update, and Update records the
    // outcome in it.
    THeldSave save{loadedStamp_};
    // The lambda captures by reference, so Update's outcome is visible in save afterwards.
    const bool ran = SaveOrSay({"The strategy " + nameEdit->Text(), "updated"}, [&] {
        StrategyStamp().Update(miscQuery,
                               CFormat("update strategy_tbl set name=\"%s\", description=\"%s\", type=%d, "
                                       "status=%d, isBeta=%d, mt4_enabled=%d, isAutomated=%d, datafeed_file=\"%s\"",
                                       SqlText(nameEdit->Text()), SqlText(descriptionMemo->Text()), typeCB->ItemIndex(),
                                       statusCB->ItemIndex(), betaCB->ItemIndex(), mt4CB->ItemIndex(),
                                       automatedCB->Checked() ? 1 : 0, SqlText(datafeedEdit->Text())),
                               strategyId, save);
    });
    // The statement did not run, and SaveOrSay has already said why.
    if (!ran)
        return;
    // No stamp was loaded, so nothing was written; the window stays open.
    if (save.outcome == TStampedSave::NotLoaded) {
        ShowMessage(TRowStamp::NothingLoaded("The strategy " + nameEdit->Text()));
        return;
    }
    // Someone changed the row after the window loaded it, so nothing was written.
    if (save.outcome == TStampedSave::Changed) {
        OfferServerStrategy();
        return;
    }
    ShowMessage("Record Updated");
    SetModalResult(mrOk);
    // The query is closed only after a successful update and in closeButtonClick.
    miscQuery->Close();
}

void TAddStrategyForm::OfferServerStrategy()
{
    // The name is kept before ReadStrategy overwrites the boxes with the server's values, so the
    // messages name what the administrator typed.
    const AnsiString name = nameEdit->Text();
    // The row was removed in the meantime, so the window closes with Cancel.
    if (!ReadStrategy(strategyId)) {
        ShowMessage("The strategy " + name + " is no longer on the server: your changes were not saved.");
        SetModalResult(mrCancel);
        return;
    }
    // The boxes now show the server's version, and loadedStamp_ holds its stamp. A second Update
    // is held to that stamp and redoes the edits on top of it.
    ShowMessage(TRowStamp::Refusal("The strategy " + name, "strategy"));
}

void TAddStrategyForm::cancelButtonClick(TObject*)
{
    // Nothing is written, and the window closes.
    SetModalResult(mrOk);
}

void TAddStrategyForm::closeButtonClick(TObject*)
{
    SetModalResult(mrOk);
    miscQuery->Close();
}

void TAddStrategyForm::automatedCBClick(TObject*)
{
    // The path text is only disabled, not cleared. A save writes the path box's text whatever the
    // checkbox says.
    datafeedEdit->SetEnabled(automatedCB->Checked());
    browseButton->SetEnabled(automatedCB->Checked());
}

void TAddStrategyForm::browseButtonClick(TObject*)
{
    // The filter string is made of description|pattern pairs. A chosen file replaces the path;
    // cancelling the dialog leaves the path as it was.
    OpenDialog1->SetFilter("Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV");
    if (OpenDialog1->Execute())
        datafeedEdit->SetText(OpenDialog1->FileName());
}
