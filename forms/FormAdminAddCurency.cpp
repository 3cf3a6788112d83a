// The currency-pair editor.
#include "forms/FormAdminAddCurency.h"

#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"

#include <cstddef>
#include <utility>

// Starts null; the header declares it extern for the units that open this window.
TAdminAddCurrencyForm* AdminAddCurrencyForm = nullptr;

namespace {

// The unit name that FormComponent receives with each control name in the constructor.
constexpr const char* kFormAdminAddCurencyUnit = "FormAdminAddCurency";

// currency_pair_tbl.name holds at most this many characters.
constexpr std::size_t kNameLength = 255;

// What an update of a pair writes, and the time of its last change: a save
// writes only while these are as the window loaded them.
const TRowStamp& PairStamp()
{
    // Built once, on the first call, and shared by every later call. The columns are the ones the
    // Update statement writes, plus last_update, which that statement sets to now(). name and
    // creation_date are left out because an update never writes them.
    static const TRowStamp stamp("currency_pair_tbl", "currency_pair_id",
                                 {"active", "cost", "average_winning_signals_pcm", "average_losing_signals_pcm",
                                  "average_pips_pcm", "average_max_drawdown_pcm", "tp1", "tp2", "tp3", "decimal_places",
                                  "last_update"});
    return stamp;
}

// A pair name as the server compares names: in lower case, without blanks
// (spaces and tabs), so "EUR/USD" and " eur / usd " are one name.
AnsiString NameKeySql(const AnsiString& operand)
{
    // The operand is pasted in as SQL text, so a literal must arrive already quoted and escaped:
    // okButtonClick passes the SqlText of the name between double quotes. For the column name the
    // result is replace(replace(lower(name), ' ', ''), char(9), ''), where char(9) is the tab.
    return "replace(replace(lower(" + operand + "), ' ', ''), char(9), '')";
}

}  // namespace

TAdminAddCurrencyForm::TAdminAddCurrencyForm(TComponent* owner) : TForm(owner)
{
    // Runs before the lookups below, so the controls they fetch by name have already been built
    // from the resource.
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormAdminAddCurencyUnit);
    dataPanel = FormComponent<TsuiImagePanel>(this, "dataPanel", kFormAdminAddCurencyUnit);
    currencyEdit = FormComponent<TsuiEdit>(this, "currencyEdit", kFormAdminAddCurencyUnit);
    statusCB = FormComponent<TsuiComboBox>(this, "statusCB", kFormAdminAddCurencyUnit);
    costEdit = FormComponent<TsuiNumberEdit>(this, "costEdit", kFormAdminAddCurencyUnit);
    precisionCB = FormComponent<TsuiComboBox>(this, "precisionCB", kFormAdminAddCurencyUnit);
    avgWinningSignalsEdit = FormComponent<TsuiNumberEdit>(this, "avgWinningSignalsEdit", kFormAdminAddCurencyUnit);
    avgLosingSignalsEdit = FormComponent<TsuiNumberEdit>(this, "avgLosingSignalsEdit", kFormAdminAddCurencyUnit);
    avgPipsEdit = FormComponent<TsuiNumberEdit>(this, "avgPipsEdit", kFormAdminAddCurencyUnit);
    avgDrawdownEdit = FormComponent<TsuiNumberEdit>(this, "avgDrawdownEdit", kFormAdminAddCurencyUnit);
    tp1Edit = FormComponent<TsuiNumberEdit>(this, "tp1Edit", kFormAdminAddCurencyUnit);
    tp2Edit = FormComponent<TsuiNumberEdit>(this, "tp2Edit", kFormAdminAddCurencyUnit);
    tp3Edit = FormComponent<TsuiNumberEdit>(this, "tp3Edit", kFormAdminAddCurencyUnit);
    okButton = FormComponent<TsuiButton>(this, "okButton", kFormAdminAddCurencyUnit);
    closeButton = FormComponent<TsuiButton>(this, "closeButton", kFormAdminAddCurencyUnit);
    cancelButton = FormComponent<TsuiButton>(this, "cancelButton", kFormAdminAddCurencyUnit);
    // One query on the server connection, owned by the form. It serves the load, the duplicate
    // check, the insert and the stamped update in turn, and each use runs a new statement on it.
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", serverDM->MyConnection, "");
    ApplyMainWindowTheme(this);
}

// Only the five event handlers are published by name; the mode methods are called directly on the
// instance.
void TAdminAddCurrencyForm::Publish(TPublisher<TAdminAddCurrencyForm>& p)
{
    p.Method<&TAdminAddCurrencyForm::okButtonClick>("okButtonClick");
    p.Method<&TAdminAddCurrencyForm::cancelButtonClick>("cancelButtonClick");
    p.Method<&TAdminAddCurrencyForm::closeButtonClick>("closeButtonClick");
    p.Method<&TAdminAddCurrencyForm::FormShow>("FormShow");
    p.Method<&TAdminAddCurrencyForm::FormClose>("FormClose");
}

void TAdminAddCurrencyForm::SetCaptions(const AnsiString& caption)
{
    SetCaption(caption);
    suiForm1->SetCaption(caption);
}

// --- Modes -----------------------------------------------------------------------------

void TAdminAddCurrencyForm::AddCurrencyPair()
{
    // The window is reused across modes, so every control is reset here; otherwise an earlier Edit
    // or View would leave its pair's values in the fields.
    currencyEdit->SetText("");
    // The insert writes this item index as active, so a new pair starts at 1.
    statusCB->SetItemIndex(1);
    for (TsuiNumberEdit* edit : {costEdit, avgWinningSignalsEdit, avgLosingSignalsEdit, avgPipsEdit, avgDrawdownEdit})
        edit->SetText("0.00");
    for (TsuiNumberEdit* edit : {tp1Edit, tp2Edit, tp3Edit})
        edit->SetText("0");
    // LoadCurrencyPair maps decimal_places to index decimal_places - 1, so index 1 here stands for
    // 2 decimal places.
    precisionCB->SetItemIndex(1);
    dataPanel->SetEnabled(true);
    // Edit mode disables the name, so Add must turn it back on.
    currencyEdit->SetEnabled(true);
    SetCaptions("Add Currency Pair");
    // okButtonClick chooses what to do from this caption.
    okButton->SetCaption("Add");
    closeButton->SetVisible(false);
    okButton->SetVisible(true);
    cancelButton->SetVisible(true);
    ShowModal();
}

bool TAdminAddCurrencyForm::LoadCurrencyPair()
{
    // Cleared first so that, when the row is gone, no stamp of a previously loaded pair survives
    // for a later Update to compare against.
    loadedStamp_.clear();
    // The stamp column rides along with select *, so the values and their stamp come from one read
    // of the row.
    RunStatement(
        miscQuery,
        CFormat("select *, %s from currency_pair_tbl where currency_pair_id=%ld", PairStamp().Column(), pairId_), true);
    // No row for pairId_: the controls keep what they showed, and false tells the caller.
    if (miscQuery->IsEmpty())
        return false;
    loadedStamp_ = TRowStamp::Read(miscQuery);
    const auto text = [this](const char* name) { return miscQuery->FieldByName(name)->AsString(); };
    currencyEdit->SetText(text("name"));
    // active is used as the item index directly: 0 selects the first status item and 1 the second.
    statusCB->SetItemIndex(miscQuery->FieldByName("active")->AsInteger());
    costEdit->SetText(text("cost"));
    avgWinningSignalsEdit->SetText(text("average_winning_signals_pcm"));
    avgLosingSignalsEdit->SetText(text("average_losing_signals_pcm"));
    avgPipsEdit->SetText(text("average_pips_pcm"));
    avgDrawdownEdit->SetText(text("average_max_drawdown_pcm"));
    tp1Edit->SetText(text("tp1"));
    tp2Edit->SetText(text("tp2"));
    tp3Edit->SetText(text("tp3"));
    // Places 1 to 6 map to items 0 to 5; for example, decimal_places 4 selects index 3.
    precisionCB->SetItemIndex(miscQuery->FieldByName("decimal_places")->AsInteger() - 1);
    return true;
}

void TAdminAddCurrencyForm::LoadOrRaise()
{
    // A pair removed since the list was read: the window would show the
    // last pair's values under this one's id.
    if (!LoadCurrencyPair())
        throw Exception(CFormat("Currency pair %d is no longer on the server.", pairId_));
}

void TAdminAddCurrencyForm::EditCurrencyPair(int id)
{
    // Set before loading because LoadCurrencyPair reads the id from pairId_.
    pairId_ = id;
    LoadOrRaise();
    dataPanel->SetEnabled(true);
    SetCaptions("Edit Currency Pair");
    okButton->SetCaption("Update");
    closeButton->SetVisible(false);
    okButton->SetVisible(true);
    cancelButton->SetVisible(true);
    // The update statement writes no name, so the name stays fixed while editing.
    currencyEdit->SetEnabled(false);
    ShowModal();
}

void TAdminAddCurrencyForm::ViewCurrencyPair(int id)
{
    pairId_ = id;
    // Re-enabled because Edit mode leaves the name disabled.
    currencyEdit->SetEnabled(true);
    LoadOrRaise();
    dataPanel->SetEnabled(false);
    SetCaptions("View Currency Pair");
    closeButton->SetVisible(true);
    okButton->SetVisible(false);
    cancelButton->SetVisible(false);
    ShowModal();
}

// --- Save ------------------------------------------------------------------------------

AnsiString TAdminAddCurrencyForm::RefusedValue(bool withName) const
{
    // Only Add checks the name, since Update never writes it.
    if (withName) {
        // Trimmed first, so a name made only of blanks counts as empty and the length measured is
        // that of the text Add will store.
        const AnsiString name = Trim(currencyEdit->Text());
        if (name.empty())
            return "Please enter the name of the currency pair.";
        // For example, 256 characters after trimming are refused, while 255 pass.
        if (name.size() > kNameLength)
            return CFormat("The name of the currency pair may hold at most %d characters.",
                           static_cast<int>(kNameLength));
    }
    int places = 0;
    // Read from the combo's text, not its index, because that text is what the save writes as
    // decimal_places. Text that is not a number is refused, as are 0 and 7.
    if (!TryStrToInt(precisionCB->Text(), places) || places < 1 || places > 6)
        return "Please choose the precision of the currency pair: 1 to 6 decimal places.";
    const std::pair<const TsuiNumberEdit*, const char*> numbers[] = {
        {costEdit, "Cost"},
        {avgWinningSignalsEdit, "Average Winning Signals PCM"},
        {avgLosingSignalsEdit, "Average Losing Signals PCM"},
        {avgPipsEdit, "Average Pips PCM"},
        {avgDrawdownEdit, "Average Drawdown PCM"}};
    double number = 0;
    // The parsed numbers are discarded: only their form is checked, and the save writes the edits'
    // texts.
    for (const auto& [edit, label] : numbers)
        if (!TryStrToFloat(edit->Text(), number))
            return CFormat("%s must be a number, for example 12.50.", label);
    const std::pair<const TsuiNumberEdit*, const char*> targets[] = {
        {tp1Edit, "Target Price 1 (Pips)"}, {tp2Edit, "Target Price 2 (Pips)"}, {tp3Edit, "Target Price 3 (Pips)"}};
    int pips = 0;
    // A target such as "30.5" fails TryStrToInt and is refused, while "30" passes.
    for (const auto& [edit, label] : targets)
        if (!TryStrToInt(edit->Text(), pips))
            return CFormat("%s must be a whole number, for example 30.", label);
    // Callers read an empty result as acceptance and test it with empty().
    return AnsiString();
}

void TAdminAddCurrencyForm::okButtonClick(TObject*)
{
    // The mode method sets this caption, and it is the mode. Any other caption skips the checks
    // and both branches and just closes with mrOk.
    const AnsiString mode = okButton->Caption();
    if (mode == "Add" || mode == "Update") {
        // The name is written only when a pair is added.
        const AnsiString refused = RefusedValue(mode == "Add");
        if (!refused.empty()) {
            ShowMessage(refused);
            return;
        }
    }
    // The values every mode writes, each escaped for its double quotes.
    const auto values = [this] {
        // Each value goes in as the edit's text inside double quotes, so the server does the
        // conversion; RefusedValue has already checked that each text parses.
        return CFormat("cost=\"%s\", average_winning_signals_pcm=\"%s\", average_losing_signals_pcm=\"%s\", "
                       "average_pips_pcm=\"%s\", average_max_drawdown_pcm=\"%s\"",
                       SqlText(costEdit->Text()), SqlText(avgWinningSignalsEdit->Text()),
                       SqlText(avgLosingSignalsEdit->Text()), SqlText(avgPipsEdit->Text()),
                       SqlText(avgDrawdownEdit->Text()));
    };
    const auto targets = [this] {
        // decimal_places takes the combo's text, for example "2", which is the same text
        // RefusedValue checked.
        return CFormat("tp1=\"%s\", tp2=\"%s\", tp3=\"%s\", decimal_places=\"%s\"", SqlText(tp1Edit->Text()),
                       SqlText(tp2Edit->Text()), SqlText(tp3Edit->Text()), SqlText(precisionCB->Text()));
    };
    if (mode == "Add") {
        // Blanks at either end go first, from what is shown as from what is
        // stored; a name that differs from a pair's only in case and
        // blanks is that pair.
        currencyEdit->SetText(Trim(currencyEdit->Text()));
        // Escaped once and reused in both comparisons of the check and in the insert.
        const AnsiString name = SqlText(currencyEdit->Text());
        // The database away or refusing: the window says so and stays as
        // filled in, for another press.
        bool exists = false;
        // When SaveOrSay returns false, the statement failed and its message was shown; returning
        // keeps the window open.
        if (!SaveOrSay({"The currency pair " + currencyEdit->Text(), "created"}, [&] {
                // A row matches when its name is like the typed one or has the same key: a stored
                // " eur / usd " and a typed "EUR/USD" both reduce to eur/usd.
                RunStatement(miscQuery,
                             "select * from currency_pair_tbl where name like \"" + name + "\" or " +
                                 NameKeySql("name") + "=" + NameKeySql("\"" + name + "\""),
                             true);
                // Captured by reference, so the outcome is still known after the lambda returns.
                exists = !miscQuery->IsEmpty();
                // The insert runs only when no row matched. active is the status item index, and
                // the server's now() fills both dates.
                if (!exists)
                    RunStatement(miscQuery,
                                 CFormat("insert into currency_pair_tbl set name=\"%s\", active=%d, %s, "
                                         "creation_date=now(), last_update=now(), %s",
                                         name, statusCB->ItemIndex(), values(), targets()),
                                 false);
            }))
            return;
        // A duplicate writes nothing and leaves the window open for a new name.
        if (exists) {
            ShowMessage("The currency pair that you are attempting to create\nalready exists.  Please change the name "
                        "and try again or\nselect the currency pair from the currency administration\ncontrol panel.");
            return;
        }
        ShowMessage("Currency Pair successfully created.");
    } else if (mode == "Update") {
        // The held save carries the stamp read at load time. Update records in save.outcome
        // whether the row was written, Changed on the server or NotLoaded.
        THeldSave save{loadedStamp_};
        if (!SaveOrSay({"The currency pair " + currencyEdit->Text(), "updated"}, [&] {
                PairStamp().Update(miscQuery,
                                   CFormat("update currency_pair_tbl set active=%d, %s, last_update=now(), %s",
                                           statusCB->ItemIndex(), values(), targets()),
                                   pairId_, save);
            }))
            return;
        // With no loaded stamp nothing is written, and the window stays open.
        if (save.outcome == TStampedSave::NotLoaded) {
            ShowMessage(TRowStamp::NothingLoaded("The currency pair " + currencyEdit->Text()));
            return;
        }
        // Another change reached the row after it was loaded, so the window now shows the server's
        // values instead of the user's.
        if (save.outcome == TStampedSave::Changed) {
            OfferServerPair();
            return;
        }
        // Success falls through to mrOk, which closes the modal window.
        ShowMessage("Currency Pair successfully update.");
    }
    SetModalResult(mrOk);
}

void TAdminAddCurrencyForm::OfferServerPair()
{
    // Taken before reloading, because LoadCurrencyPair overwrites the edit with the server's name.
    const AnsiString name = currencyEdit->Text();
    // Reloading also replaces loadedStamp_, so pressing Update again after re-entering changes is
    // checked against the row as it is now.
    if (!LoadCurrencyPair()) {
        ShowMessage("The currency pair " + name + " is no longer on the server: your changes were not saved.");
        // The pair is gone from the server, so the window closes as cancelled.
        SetModalResult(mrCancel);
        return;
    }
    // The message quotes the reloaded row's last_update as the time of the other change.
    ShowMessage(TRowStamp::Refusal("The currency pair " + name, "pair",
                                   " (at " + miscQuery->FieldByName("last_update")->AsString() + ")"));
}

void TAdminAddCurrencyForm::cancelButtonClick(TObject*)
{
    // Closes without saving.
    SetModalResult(mrCancel);
}

void TAdminAddCurrencyForm::closeButtonClick(TObject*)
{
    // The only button in view mode; it closes with mrOk.
    SetModalResult(mrOk);
}

void TAdminAddCurrencyForm::FormShow(TObject*)
{
    // Checks the server connection each time the window is shown, before the user can press a
    // button.
    serverDM->CheckConnection();
}

void TAdminAddCurrencyForm::FormClose(TObject*, TCloseAction&)
{
    // The shared query is closed whenever the window closes, so no result set stays open between
    // uses.
    miscQuery->Close();
}
