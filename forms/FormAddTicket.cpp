// The ticket entry window and the routines that write tickets.
//
// Contents
//   1. Construction
//   2. Opening the window
//   3. Loading a ticket
//   4. Prices and pips
//   5. Expiry, validation and the buttons
//   6. Writing tickets
#include "forms/FormAddTicket.h"

#include "app/MainFormSrc.h"
#include "app/Utils.h"
#include "app/local_DM.h"
#include "app/server_DM.h"
#include "data/local/Query.h"
#include "data/mysql/MyAccess.h"
#include "forms/FormSupport.h"
#include "platform/classes/Reader.h"
#include "platform/db/Field.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RestoreOnExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DateTimePicker.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/EditBalloon.h"
#include "platform/vcl/Label.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIForm.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMemo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

// The global instance pointer, null until the application creates the window.
TAddTicketForm* AddTicketForm = nullptr;

namespace {

// The unit name given to each FormComponent lookup in the constructor.
constexpr const char* kFormAddTicketUnit = "FormAddTicket";
// The location texts that AddTicket's and UpdateTicket's LogEvent calls carry.
constexpr const char* kAddLocation = "TAddTicketForm::AddTicket";
constexpr const char* kUpdateLocation = "TAddTicketForm::UpdateTicket";
// The starting statement of both window queries. Every later use runs its own statement.
constexpr const char* kPairQuery = "select * from currency_pair_tbl where active=1";

// The integer an item of a combo box carries.
int ItemNumber(TsuiComboBox* box, int index)
{
    // The item's object slot holds the integer itself, stored by NumberObject, rather than a real
    // object. Casting back through intptr_t recovers the number; the pointer is never
    // dereferenced.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(box->Items()->Objects(index)));
}

TObject* NumberObject(int value)
{
    // The reverse of ItemNumber: packs an integer into an item's object slot, as the currency
    // items' decimal places and the strategy items' ids are stored.
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value));
}

// The selected item's text; empty without a selection.
AnsiString SelectedText(TsuiComboBox* box)
{
    const int index = box->ItemIndex();
    // Returns the item's text, not the box's edit text.
    return index < 0 ? AnsiString() : box->Items()->Strings(index);
}

// The first item whose text is exactly `text`; -1 when none is.
int ExactIndex(TsuiComboBox* box, const AnsiString& text)
{
    // Exact text comparison. LoadTicket uses it to find the stored pair and trade type.
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (box->Items()->Strings(i) == text)
            return i;
    return -1;
}

// Day/month/year hour:minute:second of a date part and a time part, without
// leading zeros; a part that does not decode gives the zero text.
AnsiString DateTimeText(TDateTime date, TDateTime time)
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Both parts must decode, or the zero text is returned.
    if (!DecodeDateParts(date, year, month, day) || !DecodeTimeParts(time, hour, minute, second))
        return "00/00/0000 00:00:00";
    // Day 5, month 3 and 9:07:03 give "5/3/<year> 9:7:3". The zeros are dropped, and the day comes
    // first.
    return CFormat("%d/%d/%d %d:%d:%d", day, month, year, hour, minute, second);
}

// A trade type code "0".."5" as its name; any other text unchanged.
AnsiString TradeTypeText(const AnsiString& tradeType)
{
    // Only a single digit 0 to 5 is translated; "3" becomes TradeTypeName(3). A name such as the
    // one typeCB shows passes unchanged.
    if (tradeType.size() == 1 && tradeType[0] >= '0' && tradeType[0] <= '5')
        return TradeTypeName(tradeType[0] - '0');
    return tradeType;
}

// An active pair: its currency_pair_id (-1 when the name is no active
// pair) and the decimal places its prices are written with.
struct TActivePair {
    // The defaults apply to a default-constructed pair: no id and 4 places.
    int id = -1;
    int decimals = 4;
};

TActivePair ActivePair(TMyQuery* query, const AnsiString& currencyPair)
{
    // The pair is looked up by name among active pairs only. An inactive pair gets id -1, and both
    // writers refuse it.
    RunStatement(query,
                 "select currency_pair_id, decimal_places from currency_pair_tbl where name=\"" +
                     SqlText(currencyPair) + "\" and active=1",
                 true);
    // With no active row, the decimals come from PairPriceDecimals given 0 as the stored places.
    if (query->RecordCount() == 0)
        return {-1, PairPriceDecimals(currencyPair, 0)};
    return {query->FieldByName("currency_pair_id")->AsInteger(),
            PairPriceDecimals(currencyPair, query->FieldByName("decimal_places")->AsInteger())};
}

// What an update of a ticket writes, and the time of the last change: the
// window's save writes only while these are as the window loaded them.
const TRowStamp& TicketStamp()
{
    // A function-local static shared by LoadTicket's select and the held Update in UpdateTicket.
    // last_update is in the list, so every save that sets it also changes the stamp.
    static const TRowStamp stamp("ticket_tbl", "ticket_id",
                                 {"user_id", "currency_pair_id", "state", "trade_type", "entry_price", "target_price1",
                                  "target_price2", "target_price3", "stop_loss_price", "expiry_date", "last_update",
                                  "target_count", "external_mt4_bar_id", "entry_date", "exit_date", "exit_price"});
    return stamp;
}

void PauseForTimers()
{
    // Lets pending window messages, such as timer events, run, and then waits 50 ms.
    Application->ProcessMessages();
    CurrentClock().Sleep(50);
}

// Date and time parts of a stored date text; false when they make no valid
// date or time.
bool TryDateText(const AnsiString& text, TDateTime& date, TDateTime& time)
{
    // The date and the time must both encode. A text with a valid date but an invalid time gives
    // false.
    return TryEncodeDate(DateTextYear(text), DateTextMonth(text), DateTextDay(text), date) &&
           TryEncodeTime(DateTextHour(text), DateTextMinute(text), DateTextSecond(text), 0, time);
}

}  // namespace

// --- 1. Construction -------------------------------------------------------------------------

TAddTicketForm::TAddTicketForm(TComponent* owner) : TForm(owner)
{
    InitComponentFromResource(this);
    suiForm1 = FormComponent<TsuiForm>(this, "suiForm1", kFormAddTicketUnit);
    mainForm = FormComponent<TsuiImagePanel>(this, "mainForm", kFormAddTicketUnit);
    strategyCB = FormComponent<TsuiComboBox>(this, "strategyCB", kFormAddTicketUnit);
    currencyCB = FormComponent<TsuiComboBox>(this, "currencyCB", kFormAddTicketUnit);
    stateCB = FormComponent<TsuiComboBox>(this, "stateCB", kFormAddTicketUnit);
    typeCB = FormComponent<TsuiComboBox>(this, "typeCB", kFormAddTicketUnit);
    orderMemo = FormComponent<TsuiMemo>(this, "orderMemo", kFormAddTicketUnit);
    entryEdit = FormComponent<TsuiNumberEdit>(this, "entryEdit", kFormAddTicketUnit);
    targetEdit = FormComponent<TsuiNumberEdit>(this, "targetEdit", kFormAddTicketUnit);
    target2Edit = FormComponent<TsuiNumberEdit>(this, "target2Edit", kFormAddTicketUnit);
    target3Edit = FormComponent<TsuiNumberEdit>(this, "target3Edit", kFormAddTicketUnit);
    slEdit = FormComponent<TsuiNumberEdit>(this, "slEdit", kFormAddTicketUnit);
    targetPipsEdit = FormComponent<TsuiSpinEdit>(this, "targetPipsEdit", kFormAddTicketUnit);
    target2PipsEdit = FormComponent<TsuiSpinEdit>(this, "target2PipsEdit", kFormAddTicketUnit);
    target3PipsEdit = FormComponent<TsuiSpinEdit>(this, "target3PipsEdit", kFormAddTicketUnit);
    slPipsEdit = FormComponent<TsuiSpinEdit>(this, "slPipsEdit", kFormAddTicketUnit);
    tp1CB = FormComponent<TsuiCheckBox>(this, "tp1CB", kFormAddTicketUnit);
    tp2CB = FormComponent<TsuiCheckBox>(this, "tp2CB", kFormAddTicketUnit);
    tp3CB = FormComponent<TsuiCheckBox>(this, "tp3CB", kFormAddTicketUnit);
    pendingPanel = FormComponent<TsuiPanel>(this, "pendingPanel", kFormAddTicketUnit);
    dateDT = FormComponent<TDateTimePicker>(this, "dateDT", kFormAddTicketUnit);
    timeDT = FormComponent<TDateTimePicker>(this, "timeDT", kFormAddTicketUnit);
    rb1 = FormComponent<TsuiRadioButton>(this, "rb1", kFormAddTicketUnit);
    rb2 = FormComponent<TsuiRadioButton>(this, "rb2", kFormAddTicketUnit);
    rb3 = FormComponent<TsuiRadioButton>(this, "rb3", kFormAddTicketUnit);
    rb4 = FormComponent<TsuiRadioButton>(this, "rb4", kFormAddTicketUnit);
    livePanel = FormComponent<TsuiPanel>(this, "livePanel", kFormAddTicketUnit);
    entryDateDT = FormComponent<TDateTimePicker>(this, "entryDateDT", kFormAddTicketUnit);
    entryTimeDT = FormComponent<TDateTimePicker>(this, "entryTimeDT", kFormAddTicketUnit);
    exitPanel = FormComponent<TsuiPanel>(this, "exitPanel", kFormAddTicketUnit);
    entryDateLabel = FormComponent<TLabel>(this, "entryDateLabel", kFormAddTicketUnit);
    entryTimeLabel = FormComponent<TLabel>(this, "entryTimeLabel", kFormAddTicketUnit);
    exitDateDT = FormComponent<TDateTimePicker>(this, "exitDateDT", kFormAddTicketUnit);
    exitTimeDT = FormComponent<TDateTimePicker>(this, "exitTimeDT", kFormAddTicketUnit);
    exitPriceEdit = FormComponent<TsuiNumberEdit>(this, "exitPriceEdit", kFormAddTicketUnit);
    liveTradeCB = FormComponent<TsuiCheckBox>(this, "liveTradeCB", kFormAddTicketUnit);
    okButton = FormComponent<TsuiButton>(this, "okButton", kFormAddTicketUnit);
    cancelButton = FormComponent<TsuiButton>(this, "cancelButton", kFormAddTicketUnit);
    closeButton = FormComponent<TsuiButton>(this, "closeButton", kFormAddTicketUnit);
    // Leaving OK clears the flag a price box set when it was left for OK. The flag then never
    // carries over to a later press that does not come from that leaving.
    okButton->OnExit = MakeEvent<&TAddTicketForm::OkButtonLeft>(this);
    // Only the three target pips boxes refuse the minus key; the stop loss pips box has no such
    // handler.
    for (TsuiSpinEdit* pips : {targetPipsEdit, target2PipsEdit, target3PipsEdit})
        pips->OnKeyPress = MakeEvent<&TAddTicketForm::TargetPipsKeyPress>(this);
    ApplyMainWindowTheme(this);
    // With serverDM not yet created, both queries get a null connection.
    TMyConnection* connection = serverDM != nullptr ? serverDM->MyConnection : nullptr;
    miscQuery = TserverDM::NewWindowQuery(this, "miscQuery", connection, kPairQuery);
    // Two queries, so that FillStrategyCombo's use of miscQuery2 never moves the record miscQuery
    // is on.
    miscQuery2 = TserverDM::NewWindowQuery(this, "miscQuery2", connection, kPairQuery);
}

void TAddTicketForm::Publish(TPublisher<TAddTicketForm>& p)
{
    p.Method<&TAddTicketForm::FormShow>("FormShow");
    p.Method<&TAddTicketForm::currencyCBChange>("currencyCBChange");
    p.Method<&TAddTicketForm::stateCBChange>("stateCBChange");
    p.Method<&TAddTicketForm::typeCBChange>("typeCBChange");
    p.Method<&TAddTicketForm::entryEditExit>("entryEditExit");
    p.Method<&TAddTicketForm::targetEditExit>("targetEditExit");
    p.Method<&TAddTicketForm::target2EditExit>("target2EditExit");
    p.Method<&TAddTicketForm::target3EditExit>("target3EditExit");
    p.Method<&TAddTicketForm::slEditExit>("slEditExit");
    p.Method<&TAddTicketForm::targetPipsEditChange>("targetPipsEditChange");
    p.Method<&TAddTicketForm::target2PipsEditChange>("target2PipsEditChange");
    p.Method<&TAddTicketForm::target3PipsEditChange>("target3PipsEditChange");
    p.Method<&TAddTicketForm::slPipsEditChange>("slPipsEditChange");
    p.Method<&TAddTicketForm::rb1Click>("rb1Click");
    p.Method<&TAddTicketForm::rb2Click>("rb2Click");
    p.Method<&TAddTicketForm::rb3Click>("rb3Click");
    p.Method<&TAddTicketForm::rb4Click>("rb4Click");
    p.Method<&TAddTicketForm::okButtonClick>("okButtonClick");
    p.Method<&TAddTicketForm::cancelButtonClick>("cancelButtonClick");
    p.Method<&TAddTicketForm::closeButtonClick>("closeButtonClick");
}

// --- 2. Opening the window -------------------------------------------------------------------

namespace {

void FillStates(TsuiComboBox* box, bool all)
{
    // Each item's index is its state code: 0 Pending, 1 Live, 2 Deleted, 3 Completed. Adding
    // offers only 0 and 1.
    box->Items()->Clear();
    box->Items()->Add("Pending");
    box->Items()->Add("Live");
    if (all) {
        box->Items()->Add("Deleted");
        box->Items()->Add("Completed");
    }
    // The first state is selected each time the list is refilled.
    box->SetItemIndex(0);
}

}  // namespace

void TAddTicketForm::ShowAddTicket()
{
    // The short list is used because a new ticket can only be Pending or Live.
    FillStates(stateCB, false);
    InitialiseTicketForm();
    suiForm1->SetCaption("Add Ticket");
    okButton->SetCaption("Add Ticket");
    okButton->SetVisible(true);
    cancelButton->SetVisible(true);
    closeButton->SetVisible(false);
    mainForm->SetEnabled(true);
    // -1 selects the first active strategy.
    FillStrategyCombo(-1);
    ShowModal();
}

void TAddTicketForm::ReloadTicket(int id)
{
    // The full list is used, so a loaded Deleted or Completed state has an item to select.
    FillStates(stateCB, true);
    InitialiseTicketForm();
    LoadTicket(id);
    // Runs again after LoadTicket, because the loaded state picks the panel.
    ShowStatePanel();
}

void TAddTicketForm::ShowUpdateTicket(int id)
{
    ReloadTicket(id);
    suiForm1->SetCaption("Update Ticket");
    okButton->SetCaption("Update Ticket");
    okButton->SetVisible(true);
    cancelButton->SetVisible(true);
    closeButton->SetVisible(false);
    mainForm->SetEnabled(true);
    ShowOrderMeaning();
    ShowModal();
}

void TAddTicketForm::ShowViewTicket(int id)
{
    ReloadTicket(id);
    suiForm1->SetCaption("View Ticket");
    okButton->SetVisible(false);
    cancelButton->SetVisible(false);
    closeButton->SetVisible(true);
    // Disabling the image panel makes every input read-only in view mode.
    mainForm->SetEnabled(false);
    ShowOrderMeaning();
    ShowModal();
}

void TAddTicketForm::InitialiseTicketForm()
{
    // Pairs come in creation order, and each item carries the pair's decimal places in its object
    // slot.
    RunStatement(miscQuery,
                 "select currency_pair_id, name, decimal_places from currency_pair_tbl where active=1 "
                 "order by creation_date",
                 true);
    currencyCB->Items()->Clear();
    for (; !miscQuery->Eof(); miscQuery->Next())
        currencyCB->Items()->AddObject(miscQuery->FieldByName("name")->AsString(),
                                       NumberObject(miscQuery->FieldByName("decimal_places")->AsInteger()));
    // With no active pairs, the selection is -1, and SetCurrencyDecimals falls back to 4 places
    // with pipFactor 0.
    currencyCB->SetItemIndex(currencyCB->Items()->Count() > 0 ? 0 : -1);
    stateCB->SetItemIndex(0);
    typeCB->SetItemIndex(0);
    SetCurrencyDecimals();
    const TDateTime now = Now();
    // The date pickers take the date alone; the time pickers take the full current moment.
    for (TDateTimePicker* date : {dateDT, entryDateDT, exitDateDT})
        date->SetDateTime(DateOf(now));
    for (TDateTimePicker* time : {timeDT, entryTimeDT, exitTimeDT})
        time->SetDateTime(now);
    // A new ticket starts as a live trade, which takes AddTicket's broadcast path.
    liveTradeCB->SetChecked(true);
    ShowStatePanel();
    rb1->SetChecked(true);
}

void TAddTicketForm::SetCurrencyDecimals()
{
    AnsiString mask = "0.0000";
    // pipFactor 0 stands for "no pair selected". Every pips computation in this file returns early
    // on it.
    pipFactor = 0;
    priceDecimals = 4;
    const int index = currencyCB->ItemIndex();
    if (index >= 0) {
        // Decimal places outside 1..6 are taken as they come, within 0..10.
        int places = ItemNumber(currencyCB, index);
        // The stored places are clamped into 0..10: 12 becomes 10 and -1 becomes 0.
        places = places < 0 ? 0 : places > 10 ? 10 : places;
        // 5 places give the mask "0.00000", and 0 places give "0".
        mask = places == 0 ? AnsiString("0") : "0." + AnsiString(static_cast<std::size_t>(places), '0');
        pipFactor = 1;
        // pipFactor becomes 10 to the power of places, so 4 places give 10000.
        for (int i = 0; i < places; ++i)
            pipFactor *= 10;
        priceDecimals = places;
    }
    // Every price box is reset to the zero mask and every pips box to 0. Changing the pair
    // therefore clears the prices already typed.
    for (TsuiNumberEdit* edit : {entryEdit, targetEdit, target2Edit, target3Edit, slEdit, exitPriceEdit}) {
        edit->SetMask(mask);
        edit->SetText(mask);
    }
    for (TsuiSpinEdit* pips : {targetPipsEdit, target2PipsEdit, target3PipsEdit, slPipsEdit})
        ShowPips(pips, 0);
}

void TAddTicketForm::ShowStatePanel()
{
    pendingPanel->SetVisible(false);
    livePanel->SetVisible(false);
    exitPanel->SetVisible(false);
    // State 0 shows the expiry panel, 1 the entry date panel and 3 the exit panel. Deleted (2) and
    // no selection (-1) show none.
    switch (stateCB->ItemIndex()) {
    case 0: pendingPanel->SetVisible(true); break;
    case 1: livePanel->SetVisible(true); break;
    case 3: exitPanel->SetVisible(true); break;
    default: break;
    }
    ShowOrderMeaning();
}

void TAddTicketForm::ShowOrderMeaning()
{
    static const char* const kMeanings[] = {
        "A BUY market order in which the broker is to execute the order at the best price currently available.",
        "A SELL market order in which the broker is to execute the order at the best price currently available.",
        "An order to a broker to BUY a specified quantity of a security at or below the specified entry price.",
        "An order to a broker to SELL a specified quantity of a security at or above the specified entry price.",
        "A BUY order which is to be held until the market price rises to a specified stop price, at which point it "
        "becomes a BUY market order.",
        "A SELL order which is to be held until the market price drops to a specified stop price, at which point it "
        "becomes a SELL market order.",
    };
    const int type = typeCB->ItemIndex();
    // Six meanings, in typeCB's order. They alternate BUY and SELL, which matches LongOrder's
    // even-index rule.
    orderMemo->SetText(type >= 0 && type < 6 ? kMeanings[type] : "");
}

void TAddTicketForm::FillStrategyCombo(int strategyId)
{
    RunStatement(miscQuery2, "select name, strategy_id from strategy_tbl where status=1", true);
    strategyCB->Items()->Clear();
    // With -1, the first item is selected. With an id, nothing is selected until that id is found.
    int selected = strategyId == -1 ? 0 : -1;
    for (; !miscQuery2->Eof(); miscQuery2->Next()) {
        const int id = miscQuery2->FieldByName("strategy_id")->AsInteger();
        const int index = strategyCB->Items()->AddObject(miscQuery2->FieldByName("name")->AsString(), NumberObject(id));
        if (id == strategyId && strategyId != -1)
            selected = index;
    }
    // A ticket of a strategy disabled since keeps its own.
    if (selected < 0 && strategyId != -1) {
        RunStatement(miscQuery2, CFormat("select name from strategy_tbl where strategy_id=%ld", strategyId), true);
        if (miscQuery2->RecordCount() > 0)
            selected =
                strategyCB->Items()->AddObject(miscQuery2->FieldByName("name")->AsString(), NumberObject(strategyId));
    }
    // With no strategies at all, the selection 0 is not below a count of 0, so the box ends with
    // no selection.
    strategyCB->SetItemIndex(selected < strategyCB->Items()->Count() ? selected : -1);
}

// --- 3. Loading a ticket ---------------------------------------------------------------------

void TAddTicketForm::LoadTicket(int id)
{
    // ticketId is set even when the row is missing, so the messages and a save name this ticket.
    ticketId = id;
    // Clearing the stamp means a missing row leaves none. The update then reports NotLoaded
    // instead of holding to an earlier ticket.
    loadedStamp_.clear();
    // The row's stamp comes with the row, so the two cannot disagree.
    RunStatement(miscQuery,
                 CFormat("select t.*, c.name as 'currency_pair', c.decimal_places as 'decimal_places', %s from "
                         "ticket_tbl as t, currency_pair_tbl as c  where t.currency_pair_id=c.currency_pair_id and "
                         "ticket_id=%ld",
                         TicketStamp().Column("t."), id),
                 true);
    // No row: the boxes keep InitialiseTicketForm's values, and no stamp is held.
    if (miscQuery->RecordCount() == 0)
        return;
    loadedStamp_ = TRowStamp::Read(miscQuery);
    // Every column is read here, before any step that changes the boxes or runs a statement, so
    // the later steps depend only on these locals.
    const auto text = [this](const char* name) { return miscQuery->FieldByName(name)->AsString(); };
    const int strategyId = miscQuery->FieldByName("strategy_id")->AsInteger();
    const AnsiString pair = text("currency_pair");
    const int places = miscQuery->FieldByName("decimal_places")->AsInteger();
    const int state = miscQuery->FieldByName("state")->AsInteger();
    // The type is uppercased because ExactIndex compares exactly. An unmatched type leaves typeCB
    // at the 0 set by InitialiseTicketForm.
    const AnsiString tradeType = UpperCase(text("trade_type"));
    const AnsiString prices[5] = {text("entry_price"), text("target_price1"), text("target_price2"),
                                  text("target_price3"), text("stop_loss_price")};
    const AnsiString expiry = text("expiry_date");
    const AnsiString entry = text("entry_date");
    const AnsiString exit = text("exit_date");
    AnsiString exitPrice = text("exit_price");
    const int targetCount = miscQuery->FieldByName("target_count")->AsInteger();

    FillStrategyCombo(strategyId);

    // The join covers inactive pairs too, so the stored pair's name is known even when the list
    // lacks it.
    int pairIndex = ExactIndex(currencyCB, pair);
    // A pair made inactive since keeps its own place, not the last pair's.
    if (pairIndex < 0)
        pairIndex = currencyCB->Items()->AddObject(pair, NumberObject(places));
    // The index is set before SetCurrencyDecimals, which reads the selected item's places.
    currencyCB->SetItemIndex(pairIndex);
    // This resets every price box to the mask, which is why the stored prices are written after
    // it.
    SetCurrencyDecimals();

    // A state with no item in the list gives no selection, and then no panel is shown.
    stateCB->SetItemIndex(state >= 0 && state < stateCB->Items()->Count() ? state : -1);
    const int typeIndex = ExactIndex(typeCB, tradeType);
    if (typeIndex >= 0)
        typeCB->SetItemIndex(typeIndex);

    TsuiNumberEdit* const edits[5] = {entryEdit, targetEdit, target2Edit, target3Edit, slEdit};
    // The prices are shown as stored, without rounding to the pair's places.
    for (int i = 0; i < 5; ++i)
        edits[i]->SetText(prices[i]);

    // An expiry that makes no date ends the loading with the conversion error.
    dateDT->SetDateTime(EncodeDate(DateTextYear(expiry), DateTextMonth(expiry), DateTextDay(expiry)));
    // The same conversion error applies to an expiry time that makes no time.
    timeDT->SetDateTime(EncodeTime(DateTextHour(expiry), DateTextMinute(expiry), DateTextSecond(expiry), 0));

    TDateTime date = 0;
    TDateTime time = 0;
    // Records whether a valid entry date was stored. ValidateTicket refuses Completed without one.
    // A missing date is shown as now.
    hasEntryDate = TryDateText(entry, date, time);
    if (!hasEntryDate)
        date = time = Now();
    entryDateDT->SetDateTime(date);
    entryTimeDT->SetDateTime(time);
    if (!TryDateText(exit, date, time))
        date = time = Now();
    exitDateDT->SetDateTime(date);
    exitTimeDT->SetDateTime(time);
    // The labels show the entry picker's values as read-only text.
    entryDateLabel->SetCaption(FormatDateTime("dd/mm/yyyy", entryDateDT->DateTime()));
    entryTimeLabel->SetCaption(FormatDateTime("hh:nn:ss", entryTimeDT->DateTime()));

    // An empty exit price is shown as "0.0000" whatever the pair's places.
    if (exitPrice.empty())
        exitPrice = "0.0000";
    exitPriceEdit->SetText(exitPrice);

    // A target_count of 2 ticks the first two boxes. A count of 0 or above 3 ticks none.
    tp1CB->SetChecked(targetCount >= 1 && targetCount <= 3);
    tp2CB->SetChecked(targetCount >= 2 && targetCount <= 3);
    tp3CB->SetChecked(targetCount == 3);

    // The prices stay as stored: the pips boxes show their distances from
    // the entry (below 0 for a price on the wrong side, 0 for a target never
    // set) and move nothing. Nothing is placed at the pair's default
    // distances and nothing is refused here; OK says what is wrong with a
    // stored ticket.
    std::int64_t entryPoints = 0;
    // Pips are shown only with a pair selected and an entry that parses.
    if (pipFactor != 0 && PointsOf(entryEdit, entryPoints)) {
        // The sign makes a distance on the right side positive. Long entry 10000 and target 10050
        // give 50; short entry 10000 and target 9950 give -1 × -50 = 50.
        const std::int64_t sign = LongOrder() ? 1 : -1;
        for (int n = 0; n < 3; ++n) {
            std::int64_t target = 0;
            if (PointsOf(TargetEdit(n), target))
                ShowPips(TargetPipsEdit(n), target == 0 ? 0 : sign * (target - entryPoints));
        }
        // The stop loss pips are shown from the same loaded prices.
        StopLossPips();
    }
    ShowOrderMeaning();
}

// --- 4. Prices and pips ----------------------------------------------------------------------

bool TAddTicketForm::LongOrder() const
{
    // Indexes 0, 2 and 4 are the BUY types. With no selection, -1 % 2 is -1, so the order is taken
    // as short.
    return typeCB->ItemIndex() % 2 == 0;
}

TsuiNumberEdit* TAddTicketForm::TargetEdit(int n) const
{
    TsuiNumberEdit* const edits[3] = {targetEdit, target2Edit, target3Edit};
    // n must be 0, 1 or 2; it is not checked.
    return edits[n];
}

TsuiSpinEdit* TAddTicketForm::TargetPipsEdit(int n) const
{
    TsuiSpinEdit* const edits[3] = {targetPipsEdit, target2PipsEdit, target3PipsEdit};
    return edits[n];
}

// Prices are worked in whole points of the pair's decimal places (a pip is
// one point), from the texts the boxes show: no binary fraction comes
// between what is typed, what is shown, what is compared and what is saved.
bool TAddTicketForm::PointsOf(TsuiNumberEdit* edit, std::int64_t& points) const
{
    // Gives the box's text as an integer count of points at priceDecimals places; "1.2345" at 4
    // places is 12345. Returns false for a text that is no price.
    return RoundedPricePoints(edit->Text(), priceDecimals, points);
}

void TAddTicketForm::ShowPoints(TsuiNumberEdit* edit, std::int64_t points)
{
    // The reverse of PointsOf: 12345 at 4 places is shown as "1.2345".
    edit->SetText(PointsPrice(points, priceDecimals));
}

void TAddTicketForm::ShowPips(TsuiSpinEdit* box, std::int64_t pips)
{
    // While the flag is set, the pips boxes' change handlers return without moving a price back.
    // TRestoreOnExit restores the previous value even if SetText throws.
    const TRestoreOnExit endOfPlacing(placingPips_);
    placingPips_ = true;
    // The pips boxes' change handlers see the flag while this runs.
    box->SetText(IntToStr(pips));
}

void TAddTicketForm::RoundTyped(TsuiNumberEdit* edit)
{
    // With no pair selected, the text is left as typed.
    if (pipFactor == 0)
        return;
    const AnsiString text = edit->Text();
    // What the box itself takes for 0 once it is left.
    if (text.empty() || text == "-") {
        ShowPoints(edit, 0);
        return;
    }
    std::int64_t points = 0;
    // A text that is no price stays as typed; ValidateTicket names it at OK.
    if (!RoundedPricePoints(text, priceDecimals, points))
        return;
    const AnsiString rounded = PointsPrice(points, priceDecimals);
    // The box is written only when rounding changed its text.
    if (rounded != text)
        edit->SetText(rounded);
}

void TAddTicketForm::TargetFromPips(int n)
{
    TsuiSpinEdit* pips = TargetPipsEdit(n);
    std::int64_t entry = 0;
    // Does nothing while pips are being placed, or with an empty box, no pair, or an entry that
    // does not parse.
    if (placingPips_ || pips->Text().empty() || pipFactor == 0 || !PointsOf(entryEdit, entry))
        return;
    const std::int64_t distance = pips->GetValue();
    // A long order adds the distance and a short one subtracts it: short entry 10000 with 30 pips
    // gives 9970.
    ShowPoints(TargetEdit(n), LongOrder() ? entry + distance : entry - distance);
}

namespace {

const char* const kTargetLabels[3] = {"Target Price 1", "Target Price 2", "Target Price 3"};

// The values a refusal compared, as the window shows them, under its text:
// a blank line, then "label: value" a line.
AnsiString Compared(const std::vector<std::pair<const char*, AnsiString>>& values)
{
    // The leading "\n" with the first line's "\n" leaves one blank line under the message.
    AnsiString text = "\n";
    for (const auto& [label, value] : values)
        text += "\n" + AnsiString(label) + ": " + value;
    return text;
}

}  // namespace

bool TAddTicketForm::PipsFromTarget(int n)
{
    // With no pair, the price is accepted, so OK is not stopped.
    if (pipFactor == 0)
        return true;
    TsuiNumberEdit* edit = TargetEdit(n);
    // The target is rounded to the pair's places before any comparison.
    RoundTyped(edit);
    std::int64_t entry = 0;
    std::int64_t target = 0;
    // A price that does not parse is left to ValidateTicket, so OK is not stopped here.
    if (!PointsOf(entryEdit, entry) || !PointsOf(edit, target))
        return true;
    const bool isLong = LongOrder();
    // A target on the wrong side is refused, but one at the entry passes with 0 pips;
    // ValidateTicket refuses that case.
    if (isLong ? target < entry : target > entry) {
        ShowMessage((isLong ? AnsiString("ERROR: The target price can not be less than the entry\nwhen creating a "
                                         "LONG order.  Please fix and try again.")
                            : AnsiString("ERROR: The target price can not be more than the entry\nwhen creating a "
                                         "SHORT order.  Please fix and try again.")) +
                    Compared({{kTargetLabels[n], edit->Text()}, {"Entry Price", entryEdit->Text()}}));
        // The target box is rewritten from its pips box, which puts the previous distance back.
        TargetFromPips(n);
        // false makes LeftAsShown false, which stops OK.
        return false;
    }
    // The pips box shows the distance as a positive number on the right side.
    ShowPips(TargetPipsEdit(n), isLong ? target - entry : entry - target);
    return true;
}

void TAddTicketForm::StopLossPips()
{
    std::int64_t entry = 0;
    std::int64_t stop = 0;
    if (pipFactor == 0 || !PointsOf(entryEdit, entry) || !PointsOf(slEdit, stop))
        return;
    // Long entry 10000 and stop 9980 give 20. A stop on the wrong side shows a negative distance.
    ShowPips(slPipsEdit, LongOrder() ? entry - stop : stop - entry);
}

void TAddTicketForm::currencyCBChange(TObject*)
{
    // This resets every price and pips box (see SetCurrencyDecimals).
    SetCurrencyDecimals();
}

void TAddTicketForm::stateCBChange(TObject*)
{
    ShowStatePanel();
}

void TAddTicketForm::typeCBChange(TObject*)
{
    ShowOrderMeaning();
}

void TAddTicketForm::entryEditExit(TObject*)
{
    // The entry is the only box whose leaving can move other prices (PlaceFromEntry).
    PriceLeft(entryEdit);
}

void TAddTicketForm::PlaceFromEntry()
{
    // First the entry as it will be shown; everything below follows from it.
    RoundTyped(entryEdit);
    // The defaults are read again each time the entry is left. When no row is found,
    // defaultTargetPips keep the values they already had.
    RunStatement(miscQuery,
                 "select currency_pair_id, tp1, tp2, tp3 from currency_pair_tbl where active=1 and name=\"" +
                     SqlText(SelectedText(currencyCB)) + "\"",
                 true);
    if (miscQuery->RecordCount() > 0) {
        defaultTargetPips[0] = miscQuery->FieldByName("tp1")->AsFloat();
        defaultTargetPips[1] = miscQuery->FieldByName("tp2")->AsFloat();
        defaultTargetPips[2] = miscQuery->FieldByName("tp3")->AsFloat();
    }
    // The entry's own rounding above happens whether or not anything follows from it.
    std::int64_t entry = 0;
    // Nothing follows from an entry that is no price above 0; OK says why.
    if (pipFactor == 0 || !PointsOf(entryEdit, entry) || entry <= 0)
        return;
    const bool isLong = LongOrder();
    const std::int64_t sign = isLong ? 1 : -1;
    // Target 1 unset, at the entry or past it places all three targets at
    // the pair's default distances; else a target still unset takes its own.
    std::int64_t target = 0;
    // Long entry 10000 with target 1 at 9990 replaces all three targets. Target 1 at 10040 keeps
    // it and fills only targets still at 0.
    const bool placeAll = !PointsOf(targetEdit, target) || target == 0 || (isLong ? target <= entry : target >= entry);
    for (int n = 0; n < 3; ++n) {
        std::int64_t placed = 0;
        // The default distances are floats rounded to whole pips: tp1 25.0 puts a long target at
        // 10025.
        if (placeAll || !PointsOf(TargetEdit(n), placed) || placed == 0)
            ShowPoints(TargetEdit(n), entry + sign * std::llround(defaultTargetPips[n]));
    }
    // An unset stop loss, or one past the entry, is put at the entry.
    std::int64_t stop = 0;
    // A stop put at the entry is refused by ValidateTicket (it must be strictly on the loss side),
    // so the administrator has to move it.
    if (!PointsOf(slEdit, stop) || stop == 0 || (isLong ? stop > entry : stop < entry))
        ShowPoints(slEdit, entry);
    // The pips boxes are brought in line with the targets just placed.
    for (int n = 0; n < 3; ++n)
        PipsFromTarget(n);
    StopLossPips();
}

void TAddTicketForm::targetEditExit(TObject*)
{
    PriceLeft(targetEdit);
}

void TAddTicketForm::target2EditExit(TObject*)
{
    PriceLeft(target2Edit);
}

void TAddTicketForm::target3EditExit(TObject*)
{
    PriceLeft(target3Edit);
}

// Also the exit price's handler.
void TAddTicketForm::slEditExit(TObject* sender)
{
    // Compares the sender, because the exit price box shares this handler.
    PriceLeft(sender == exitPriceEdit ? exitPriceEdit : slEdit);
}

bool TAddTicketForm::LeavePrice(TsuiNumberEdit* edit)
{
    // Leaving the entry never refuses anything; it may move other prices.
    if (edit == entryEdit) {
        PlaceFromEntry();
        return true;
    }
    // Only a refused target makes this return false.
    for (int n = 0; n < 3; ++n)
        if (edit == TargetEdit(n))
            return PipsFromTarget(n);
    // The stop loss, or the exit price, which is rounded as it is left and
    // plays no role in the stop loss's pips.
    RoundTyped(edit);
    // The stop loss pips are shown again, whichever of the two boxes was left.
    StopLossPips();
    return true;
}

// A price box is left for OK when OK is what takes the focus: a click on
// it, or Enter (the marked button takes the focus before it acts). The
// leaving and OK are one action: the box's own price is rounded to the
// pair's places and OK goes on with it. OK stops only where the leaving
// refused a price or moved another one (the targets placed from an entry):
// no ticket is saved after a refusal, nor with prices the administrator
// has not seen.
void TAddTicketForm::PriceLeft(TsuiNumberEdit* edit)
{
    // By the time a box's exit runs, ActiveControl already names the control that takes the focus.
    const bool forOk = ActiveControl() == okButton;
    // The flag is set only when OK is taking the focus and the leaving changed something; in every
    // other case it is cleared.
    leftForOkWithChange_ = !LeftAsShown(edit) && forOk;
}

bool TAddTicketForm::LeftAsShown(TsuiNumberEdit* edit)
{
    // Joins all six price texts with "|", so any price moved by the leaving changes the result.
    const auto shown = [this] {
        AnsiString prices;
        for (TsuiNumberEdit* price : {entryEdit, targetEdit, target2Edit, target3Edit, slEdit, exitPriceEdit})
            prices += price->Text() + "|";
        return prices;
    };
    // The box's own rounding is seen with the action that left it.
    RoundTyped(edit);
    // The snapshot is taken after the box's own rounding, so that rounding alone never counts as a
    // change.
    const AnsiString before = shown();
    // A refusal short-circuits to false without a second snapshot.
    return LeavePrice(edit) && shown() == before;
}

void TAddTicketForm::OkButtonLeft(TObject*)
{
    // OK has lost the focus, so no pending press is stopped by an earlier leaving.
    leftForOkWithChange_ = false;
}

void TAddTicketForm::TargetPipsKeyPress(TObject* sender, char& key)
{
    if (key != '-')
        return;
    // Zeroing the key drops the character, so the box never receives it.
    key = '\0';
    MessageBeep(0);
    if (auto* box = dynamic_cast<TsuiSpinEdit*>(sender))
        box->ShowBalloonTip(TEditBalloon::kRefusedTitle, "You can only type a number of 0 or more here.");
}

void TAddTicketForm::targetPipsEditChange(TObject*)
{
    // Target 1's pips box changed: the target price follows, unless pips are being placed.
    TargetFromPips(0);
}

void TAddTicketForm::target2PipsEditChange(TObject*)
{
    TargetFromPips(1);
}

void TAddTicketForm::target3PipsEditChange(TObject*)
{
    TargetFromPips(2);
}

void TAddTicketForm::slPipsEditChange(TObject*)
{
    std::int64_t entry = 0;
    // The same guards as TargetFromPips.
    if (placingPips_ || slPipsEdit->Text().empty() || pipFactor == 0 || !PointsOf(entryEdit, entry))
        return;
    const std::int64_t distance = slPipsEdit->GetValue();
    // A long stop is placed below the entry and a short one above: long 10000 with 20 pips gives
    // 9980.
    ShowPoints(slEdit, LongOrder() ? entry - distance : entry + distance);
}

// --- 5. Expiry, validation and the buttons ---------------------------------------------------

void TAddTicketForm::rb1Click(TObject*)
{
    // The expiry becomes the current moment.
    const TDateTime now = Now();
    dateDT->SetDateTime(DateOf(now));
    timeDT->SetDateTime(now);
}

void TAddTicketForm::SetExpiryIn(int minutes)
{
    // The date stays today's even when the minutes cross midnight.
    const TDateTime now = Now();
    dateDT->SetDateTime(now);
    // Minutes are a fraction of a day: 15 minutes add 15 / 1440 of a day.
    timeDT->SetDateTime(now + minutes / 1440.0);
}

void TAddTicketForm::rb2Click(TObject*)
{
    SetExpiryIn(5);
}

void TAddTicketForm::rb3Click(TObject*)
{
    SetExpiryIn(10);
}

void TAddTicketForm::rb4Click(TObject*)
{
    SetExpiryIn(15);
}

int TAddTicketForm::ValidateTicket()
{
    // Shows the text and returns -1. Every check returns at its first failure, so only one refusal
    // is shown per press.
    const auto refuse = [](const AnsiString& text) {
        ShowMessage(text);
        return -1;
    };
    // The state index decides which prices are used (exit only for 3) and whether the expiry is
    // checked (only for 0).
    const int state = stateCB->ItemIndex();
    const bool isLong = LongOrder();
    // Every check reads the prices as the boxes show them, in whole points
    // of the pair's decimal places, and a refusal names what it compared.
    struct TPrice {
        const char* label;
        TsuiNumberEdit* edit;
        bool used;  // written with the ticket and checked
        std::int64_t points;
    };
    // The entry, target 1 and stop are always used. Targets 2 and 3 are used only when ticked, and
    // the exit price only in Completed.
    TPrice prices[] = {
        {"Entry Price", entryEdit, true, 0},
        {"Target Price 1", targetEdit, true, 0},
        {"Target Price 2", target2Edit, tp2CB->Checked(), 0},
        {"Target Price 3", target3Edit, tp3CB->Checked(), 0},
        {"Stop Loss", slEdit, true, 0},
        {"Exit Price", exitPriceEdit, state == 3, 0},
    };
    // A used price that does not parse is refused before any comparison. Unused prices keep 0
    // points.
    for (TPrice& price : prices)
        if (price.used && !PointsOf(price.edit, price.points))
            return refuse("The " + AnsiString(price.label) + " \"" + price.edit->Text() +
                          "\" is not a price.  Please ensure you have set all values.");
    const auto shown = [](const TPrice& price) {
        return std::pair<const char*, AnsiString>{price.label, price.edit->Text()};
    };
    const TPrice& entry = prices[0];
    const TPrice& target1 = prices[1];
    const TPrice& target2 = prices[2];
    const TPrice& target3 = prices[3];
    const TPrice& stop = prices[4];
    const TPrice& exit = prices[5];
    const AnsiString mainPrices = Compared({shown(entry), shown(target1), shown(stop)});
    // A zero check comes before the below-zero check, so "0" in one box and "-1" in another
    // reports the zero.
    if (entry.points == 0 || target1.points == 0 || stop.points == 0)
        return refuse("The system has detected that either the Entry Price or Target Price\nor Stop Loss is set to 0.  "
                      "Please ensure you have set all values." +
                      mainPrices);
    if (entry.points < 0 || target1.points < 0 || stop.points < 0 || (target2.used && target2.points < 0) ||
        (target3.used && target3.points < 0)) {
        std::vector<std::pair<const char*, AnsiString>> values = {shown(entry), shown(target1)};
        for (const TPrice* price : {&target2, &target3})
            if (price->used)
                values.push_back(shown(*price));
        values.push_back(shown(stop));
        return refuse("The system has detected that either the Entry Price or Target Price\nor Stop Loss is below 0.  "
                      "Please ensure you have set all values." +
                      Compared(values));
    }
    // Completed requires the valid entry date that LoadTicket found.
    if (state == 3 && !hasEntryDate)
        return refuse("You can not put this ticket into the COMPLETED state because it was never\nin the LIVE state - "
                      "therefore this ticket was never traded!  IF you want to\nremove this ticket set it to DELETED.");
    const AnsiString targetAndEntry = Compared({shown(target1), shown(entry)});
    if (isLong && target1.points < entry.points)
        return refuse("You are creating a LONG order, but the target price\nis less than the entry price.  The target "
                      "price must\nbe higher than the entry price.  Please go back and\nfix the problem." +
                      targetAndEntry);
    if (!isLong && target1.points > entry.points)
        return refuse("You are creating a SHORT order, but the target price\nis more than the entry price.  The "
                      "target price must\nbe less than the entry price.  Please go back and\nfix the problem." +
                      targetAndEntry);
    // Equality is refused for long and short alike.
    if (target1.points == entry.points)
        return refuse(isLong ? "You are creating a LONG order, but the target price\nis the same as the entry price.  "
                               "The target price must\nbe higher than the entry price.  Please go back and\nfix the "
                               "problem." +
                                   targetAndEntry
                             : "You are creating a SHORT order, but the target price\nis the same as the entry "
                               "price.  The target price must\nbe less than the entry price.  Please go back and\nfix "
                               "the problem." +
                                   targetAndEntry);
    const AnsiString stopAndEntry = Compared({shown(stop), shown(entry)});
    // Long: a stop equal to the entry is refused along with one above it. Short: the same with the
    // sides swapped.
    if (isLong && stop.points >= entry.points)
        return refuse("You are creating a LONG order, but the stop loss\nis not less than the entry price.  The stop "
                      "loss must\nbe lower than the entry price.  Please go back and\nfix the problem." +
                      stopAndEntry);
    if (!isLong && stop.points <= entry.points)
        return refuse("You are creating a SHORT order, but the stop loss\nis not more than the entry price.  The stop "
                      "loss must\nbe higher than the entry price.  Please go back and\nfix the problem." +
                      stopAndEntry);
    // A pending ticket's expiry, in add and update mode alike.
    if (state == 0) {
        // The expiry compares date and time against the moment of this press.
        const TDateTime now = Now();
        const TDateTime today = DateOf(now);
        const TDateTime expiryDate = dateDT->DateTime();
        if ((expiryDate == today && TimeOf(timeDT->DateTime()) < TimeOf(now)) || expiryDate < today)
            return refuse("The expiry Date / Time is in the past - please update so it is in the future." +
                          Compared({{"Expiry", FormatDateTime("dd/mm/yyyy", expiryDate) + " " +
                                                   FormatDateTime("hh:nn:ss", timeDT->DateTime())},
                                    {"Now", FormatDateTime("dd/mm/yyyy hh:nn:ss", now)}}));
    }
    // Only neighbouring targets are compared: TP2 against TP1, and TP3 against TP2.
    if (isLong && target2.used && target2.points < target1.points)
        return refuse("You are creating a LONG order, but there is an issue with the\ntarget profit settings.  TP2 is "
                      "less than TP - please\nresolve the problem and try again." +
                      Compared({shown(target2), shown(target1)}));
    if (isLong && target3.used && target3.points < target2.points)
        return refuse("You are creating a LONG order, but there is an issue with the\ntarget profit settings.  TP3 is "
                      "less than TP2 - please\nresolve the problem and try again." +
                      Compared({shown(target3), shown(target2)}));
    if (!isLong && target2.used && target2.points > target1.points)
        return refuse("You are creating a SHORT order, but there is an issue with the\ntarget profit settings.  TP2 "
                      "is more than TP  - please\nresolve the problem and try again." +
                      Compared({shown(target2), shown(target1)}));
    if (!isLong && target3.used && target3.points > target2.points)
        return refuse("You are creating a SHORT order, but there is an issue with the\ntarget profit settings.  TP3 "
                      "is more than TP2  - please\nresolve the problem and try again." +
                      Compared({shown(target3), shown(target2)}));
    // The exit price matters only when the ticket is being completed.
    if (state == 3 && exit.points == 0)
        return refuse("You have not specified the exit price." + Compared({shown(exit)}));
    // 0 means every check passed.
    return 0;
}

void TAddTicketForm::FormShow(TObject*)
{
    serverDM->CheckConnection();
}

bool TAddTicketForm::LeaveFocusedPrice()
{
    // Left for OK just now, with a price moved or refused.
    if (leftForOkWithChange_) {
        // The flag is used once, so the next press goes ahead.
        leftForOkWithChange_ = false;
        return false;
    }
    TWinControl* focused = ActiveControl();
    TsuiNumberEdit* const edits[] = {entryEdit, targetEdit, target2Edit, target3Edit, slEdit, exitPriceEdit};
    // Only the six price boxes are looked for; any other focused control lets OK go ahead.
    TsuiNumberEdit* const* edit = std::find(std::begin(edits), std::end(edits), focused);
    if (focused == nullptr || edit == std::end(edits))
        return true;
    // Still in a price box (OK pressed without taking the focus).
    return LeftAsShown(*edit);
}

void TAddTicketForm::okButtonClick(TObject*)
{
    // A leaving that refused or moved a price stops this press, so the administrator sees the
    // prices before the next one.
    if (!LeaveFocusedPrice())
        return;
    // ValidateTicket has already shown its refusal.
    if (ValidateTicket() == -1)
        return;
    // A ticket whose strategy is gone from the list cannot be written.
    if (strategyCB->ItemIndex() < 0) {
        ShowMessage("Please choose the strategy of this ticket.");
        return;
    }
    // tp3 alone gives 3 even without tp2, tp2 gives 2, and otherwise the count is 1.
    const int targetCount = tp3CB->Checked() ? 3 : tp2CB->Checked() ? 2 : 1;
    // The strategy id is read from the item's object slot, filled by FillStrategyCombo.
    const int strategyId = ItemNumber(strategyCB, strategyCB->ItemIndex());
    // The mode is told apart by OK's caption, which ShowAddTicket and ShowUpdateTicket set.
    if (okButton->Caption() == "Add Ticket") {
        LogEvent(kEventTrade, "TAddTicketForm::okButtonClick", "1235", "Manually adding a new ticket.", 0);
        // Reset before the save, because AddTicket sets it only on its live path.
        BroadcastFailed = false;
        // The database away or refusing: the window says so and stays as
        // filled in, for another press.
        bool added = false;
        if (!SaveOrSay({"The ticket", "added"}, [&] {
                // The external ids of -1 mark a manual ticket. AddTicket then skips its duplicate
                // check and posts automated=0.
                added = AddTicket(strategyId, SelectedText(strategyCB), Now(), SelectedText(currencyCB),
                                  dateDT->DateTime(), timeDT->DateTime(), entryDateDT->DateTime(),
                                  entryTimeDT->DateTime(), stateCB->ItemIndex(), SelectedText(typeCB),
                                  entryEdit->Text(), targetEdit->Text(), target2Edit->Text(), target3Edit->Text(),
                                  slEdit->Text(), targetCount, -1, -1, -1, liveTradeCB->Checked());
            }))
            return;
        // AddTicket has logged why.
        if (!added) {
            ShowMessage("The ticket could not be added - the event log tells why.");
            return;
        }
        // Only a live ticket whose post failed sets this flag.
        if (BroadcastFailed) {
            // Nobody was told of it: it is taken back, so that another try
            // adds it once. When even that fails it stays, and the window
            // closes, so that no second copy is made.
            bool withdrawn = true;
            // BroadcastTicketId is the row AddTicket just inserted.
            try {
                RunStatement(miscQuery, CFormat("delete from ticket_tbl where ticket_id=%ld", BroadcastTicketId),
                             false);
            } catch (const Exception&) {
                withdrawn = false;
            }
            if (withdrawn) {
                ShowMessage("The ticket was not added: the server cannot be reached.  Please try again when the "
                            "connection is back.");
                return;
            }
            ShowMessage("The ticket was stored, but the members were not told of it: the server cannot be reached.");
            SetModalResult(mrOk);
            // The window closes here, so no second press can add a copy.
            CloseQueries();
            return;
        }
        ShowMessage("Ticket Successfully Added");
    } else {
        LogEvent(kEventTrade, "TAddTicketForm::okButtonClick", "1262", "Manually updating an existing ticket.", 0);
        // Reset before the save, so a value from an earlier save is never read.
        BroadcastFailed = false;
        // Only the window's own save is held to the row it loaded, and the
        // stamp travels with this save alone: an automated strategy's update
        // run while this one waits is held to nothing.
        THeldSave save{loadedStamp_};
        bool updated = false;
        if (!SaveOrSay({CFormat("Ticket %d", ticketId), "updated"}, [&] {
                updated = UpdateTicket(ticketId, strategyId, Now(), SelectedText(currencyCB), dateDT->DateTime(),
                                       timeDT->DateTime(), entryDateDT->DateTime(), entryTimeDT->DateTime(),
                                       exitDateDT->DateTime(), exitTimeDT->DateTime(), stateCB->ItemIndex(),
                                       SelectedText(typeCB), entryEdit->Text(), exitPriceEdit->Text(),
                                       targetEdit->Text(), target2Edit->Text(), target3Edit->Text(), slEdit->Text(),
                                       targetCount, -1, -1, -1, liveTradeCB->Checked(), &save);
            }))
            return;
        // Checked before updated, because a refused save also returns false.
        if (save.outcome == TStampedSave::Changed) {
            OfferServerTicket();
            return;
        }
        // No ticket was loaded, so nothing was written.
        if (save.outcome == TStampedSave::NotLoaded) {
            ShowMessage(TRowStamp::NothingLoaded(CFormat("Ticket %d", ticketId)));
            return;
        }
        // UpdateTicket has logged why.
        if (!updated) {
            ShowMessage("The ticket could not be updated - the event log tells why.");
            return;
        }
        if (BroadcastFailed) {
            // The change is stored; Update again tells the members, and
            // holds to the row as this save wrote it.
            loadedStamp_ = save.written;
            ShowMessage("The ticket was updated, but the members were not told: the server cannot be reached.  "
                        "Please press Update again when the connection is back.");
            return;
        }
        // Shown only when the ticket was stored and, for a live ticket, the post succeeded.
        ShowMessage("Ticket Successfully Update");
    }
    SetModalResult(mrOk);
    CloseQueries();
}

void TAddTicketForm::OfferServerTicket()
{
    // The row tells when it changed and, by its user_id, who saved it.
    RunStatement(miscQuery,
                 CFormat("select t.last_update, u.username from ticket_tbl as t left join user_tbl as u "
                         "on u.user_id=t.user_id where t.ticket_id=%ld",
                         ticketId),
                 true);
    AnsiString change;
    if (miscQuery->RecordCount() > 0) {
        const AnsiString when = miscQuery->FieldByName("last_update")->AsString();
        const AnsiString who = miscQuery->FieldByName("username")->AsString();
        if (!when.empty() || !who.empty())
            change = " (" + (when.empty() ? AnsiString() : "at " + when) + (!when.empty() && !who.empty() ? ", " : "") +
                     (who.empty() ? AnsiString() : "by " + who) + ")";
    }
    ShowMessage(TRowStamp::Refusal(CFormat("Ticket %d", ticketId), "ticket", change));
    // Reloading shows the server's version and takes its stamp, so the next Update is held to it.
    // The window stays open.
    ReloadTicket(ticketId);
}

void TAddTicketForm::cancelButtonClick(TObject*)
{
    // Nothing is written, and the window closes.
    SetModalResult(mrOk);
}

void TAddTicketForm::closeButtonClick(TObject*)
{
    SetModalResult(mrOk);
}

void TAddTicketForm::CloseQueries()
{
    // Both window queries are closed once a save has completed.
    miscQuery->Close();
    miscQuery2->Close();
}

// --- 6. Writing tickets ----------------------------------------------------------------------

bool TAddTicketForm::AddTicket(int strategyId, const AnsiString& strategyName, TDateTime lastUpdate,
                               const AnsiString& currencyPair, TDateTime expiryDate, TDateTime expiryTime,
                               TDateTime entryDate, TDateTime entryTime, int state, const AnsiString& tradeType,
                               const AnsiString& entryPrice, const AnsiString& targetPrice1,
                               const AnsiString& targetPrice2, const AnsiString& targetPrice3,
                               const AnsiString& stopLossPrice, int targetCount, int externalTicketId,
                               int externalMt4TicketId, int externalMt4BarId, bool liveTrade)
{
    // The strategy's beta_flag is read from the local database through localDM's query, not from
    // the server.
    TQuery* local = localDM->miscQuery;
    local->Close();
    local->SQL()->SetText(CFormat("select beta_flag from strategy_tbl where strategy_id=%ld", strategyId));
    local->Open();
    // No local row for the strategy: nothing is written on the server.
    if (local->RecordCount() == 0) {
        local->Close();
        ShowMessage("Unable to find strategy_tbl record - contact support");
        return false;
    }
    const int betaFlag = local->FieldByName("beta_flag")->AsInteger();
    local->Close();

    const AnsiString typeName = TradeTypeText(tradeType);
    // State 4 is stored as Live (1). The other states pass unchanged.
    const int serverState = state == 4 ? 1 : state;
    // An unknown or inactive pair is logged, and nothing is written.
    const TActivePair pair = ActivePair(miscQuery, currencyPair);
    const int pairId = pair.id;
    if (pairId < 0) {
        LogEvent(kEventError, kAddLocation, "608",
                 "Could not obtain current pair rec for currency [ " + currencyPair + "]", 0);
        return false;
    }
    // Every price is formatted to the pair's decimals before it is stored or posted.
    const AnsiString entry = FormatPriceDecimals(pair.decimals, entryPrice);
    const AnsiString target1 = FormatPriceDecimals(pair.decimals, targetPrice1);
    const AnsiString target2 = FormatPriceDecimals(pair.decimals, targetPrice2);
    const AnsiString target3 = FormatPriceDecimals(pair.decimals, targetPrice3);
    const AnsiString stop = FormatPriceDecimals(pair.decimals, stopLossPrice);

    // Both date texts use DateTimeText's day-first form without leading zeros.
    const AnsiString entryText = DateTimeText(entryDate, entryTime);
    const AnsiString expiryText = DateTimeText(expiryDate, expiryTime);
    const AnsiString lastUpdateText = "\"" + FormatDateTimeText(lastUpdate) + "\"";

    // The duplicate check runs only for automated tickets. A row with the same MT4 ticket id, bar
    // id and strategy makes this add a logged no-op that returns false.
    if (externalMt4BarId > 0 || externalTicketId > 0) {
        RunStatement(miscQuery,
                     CFormat("select ticket_id from ticket_tbl where external_mt4_ticket_id=%ld and "
                             "external_mt4_bar_id=%ld and strategy_id=%ld",
                             externalMt4TicketId, externalMt4BarId, strategyId),
                     true);
        if (miscQuery->RecordCount() > 0) {
            LogEvent(kEventError, kAddLocation, "658",
                     CFormat("TICKET DISCARDED: Add Ticket [automatedTicketId=%ld | MT4 Ticket ID=%ld] has already "
                             "been posted (this ticket already exists in the DB)",
                             externalTicketId, externalMt4TicketId),
                     0);
            return false;
        }
    }

    // The prices, type and expiry are quoted through SqlText. user_id is written from
    // MainForm->userId as it stands.
    AnsiString insert = CFormat(
        "insert into ticket_tbl set user_id=%s, currency_pair_id=%ld, state=%d, trade_type='%s', entry_price='%s', "
        "target_price1='%s', target_price2='%s', target_price3='%s', stop_loss_price='%s', expiry_date='%s', "
        "creation_date=now(), last_update=%s, strategy_id=%ld, target_count=%d, live_ticket=%d, "
        "external_ticket_id=%ld, external_mt4_ticket_id=%ld, external_mt4_bar_id=%ld",
        MainForm->userId, pairId, serverState, SqlText(typeName), SqlText(entry), SqlText(target1), SqlText(target2),
        SqlText(target3), SqlText(stop), SqlText(expiryText), lastUpdateText, strategyId, targetCount,
        liveTrade ? 1 : 0, externalTicketId, externalMt4TicketId, externalMt4BarId);
    // Only a Live ticket gets its entry date.
    if (serverState == 1)
        insert += ", entry_date=\"" + SqlText(entryText) + "\"";
    RunStatement(miscQuery, insert, false);
    // The id the insert made on this connection: another client's insert in
    // between cannot be taken for it.
    const AnsiString newId = IntToStr(miscQuery->InsertId());
    // Keeps the new id, or 0 when its text is not a number.
    lastAddedTicketId_ = StrToIntDef(newId, 0);

    LogEvent(kEventTrade, kAddLocation, "708",
             "Adding new ticket to Server:\n\n" +
                 CFormat("currency_pair_id=%ld, state=%d, trade_type='%s', entry_price=%s, target_price1=%s, "
                         "stop_loss_price=%s, live_ticket=%d, MT4 Ticket ID=%ld, MT4 Bar ID=%ld",
                         pairId, serverState, typeName, entry, target1, stop, liveTrade ? 1 : 0, externalMt4TicketId,
                         externalMt4BarId),
             1);
    LogEvent(kEventTrade, kAddLocation, "731", "Successfully created ticket on server [ " + newId + "]", 0);
    Application->ProcessMessages();

    // A ticket that is not a live trade is also stored in the local database and never posted, so
    // BroadcastFailed stays false.
    if (!liveTrade) {
        TQuery* query = MainForm->miscQuery;
        query->Close();
        // The local row stores its dates as file-date integers; creation_date and last_updated
        // both take lastUpdate. The state is written by name, and the exit price is empty.
        query->SQL()->SetText(CFormat(
            "insert into ticket_tbl (ticket_id, currency_pair, state, trade_type, entry_price, target_price1, "
            "target_price2, target_price3, stop_loss_price, expiry_date, creation_date, last_updated, entry_date, "
            "exit_date, exit_price, strategy_id, strategy_name, target_count, external_ticket_id, "
            "external_mt4_ticket_id, external_mt4_bar_id, live_ticket, beta_flag) values (:ticket_id, "
            ":currency_pair, :state, :trade_type, :entry_price, :target_price1, :target_price2, :target_price3, "
            ":stop_loss_price, %ld, %ld, %ld, %ld, 0, :exit_price, %ld, :strategy_name, %d, %ld, %ld, %ld, 0, %d)",
            DateTimeToFileDate(expiryDate), DateTimeToFileDate(lastUpdate), DateTimeToFileDate(lastUpdate),
            DateTimeToFileDate(entryDate), strategyId, targetCount, externalTicketId, externalMt4TicketId,
            externalMt4BarId, betaFlag));
        query->ParamByName("ticket_id")->SetAsInteger(StrToIntDef(newId, 0));
        query->ParamByName("currency_pair")->SetAsString(currencyPair);
        query->ParamByName("state")->SetAsString(TicketStateName(serverState));
        query->ParamByName("trade_type")->SetAsString(typeName);
        query->ParamByName("entry_price")->SetAsString(entry);
        query->ParamByName("target_price1")->SetAsString(target1);
        query->ParamByName("target_price2")->SetAsString(target2);
        query->ParamByName("target_price3")->SetAsString(target3);
        query->ParamByName("stop_loss_price")->SetAsString(stop);
        query->ParamByName("exit_price")->SetAsString("");
        query->ParamByName("strategy_name")->SetAsString(strategyName);
        query->ExecSQL();
        LogEvent(kEventTrade, kAddLocation, "788",
                 "Adding 'Historical' ticket to local database:\n\n" +
                     CFormat("Ticket ID=%s, Currency=%s, Ticket State=%s, Trade Type=%s, EP=%s, TP1=%s, SL=%s, "
                             "Strategy ID=%d, MT4 TicketID=%ld, MT4 Bar ID=%ld, Live Trade=%d)",
                             newId, currencyPair, TicketStateName(serverState), typeName, entry, target1, stop,
                             strategyId, externalMt4TicketId, externalMt4BarId, liveTrade ? 1 : 0),
                 1);
        // The historical path returns here, with no post.
        return true;
    }

    // Timer messages get to run before the post.
    PauseForTimers();
    // Set before the post, so that okButtonClick can delete this row when the post fails.
    BroadcastTicketId = StrToIntDef(newId, 0);
    // The post always says live_ticket=1, and automated=1 only when an external ticket id is
    // given.
    BroadcastFailed = !serverDM->PostCommand(
        serverDM->Endpoint,
        CFormat("username=%s&session_id=%s&currency_pair=%s&state=%d&trade_type=%s&entry=%s&target1=%s&target2=%s&"
                "target3=%s&sl=%s&trade=%s&expiry=%s&entry_date=%s&exit_date=0&strategy_id=%ld&strategy_name=%s&"
                "target_count=%d&automated=%s&live_ticket=%d&external_ticket_id=%ld&external_mt4_bar_id=%ld&"
                "external_mt4_ticket_id=%ld&command=add-ticket",
                MainForm->username, MainForm->sessionId, currencyPair, serverState, typeName, entry, target1, target2,
                target3, stop, newId, expiryText, entryText, strategyId, strategyName, targetCount,
                externalTicketId > 0 ? "1" : "0", 1, externalTicketId, externalMt4BarId, externalMt4TicketId));
    if (BroadcastFailed) {
        LogEvent(kEventError, kAddLocation, "909",
                 "New LIVE ticket [ " + newId + " ] not broadcast: the command server cannot be reached.", 0);
        // The row stays stored even though the post failed; the caller decides whether to take it
        // back.
        return true;
    }
    LogEvent(kEventTrade, kAddLocation, "909", "Broadcasting new LIVE ticket to all users on server.", 0);
    return true;
}

int TAddTicketForm::PriceDecimalsOf(const AnsiString& currencyPair)
{
    // Runs a statement on miscQuery, which moves that query off any record it was on.
    return ActivePair(miscQuery, currencyPair).decimals;
}

bool TAddTicketForm::UpdateTicket(int id, int, TDateTime lastUpdate, const AnsiString& currencyPair,
                                  TDateTime expiryDate, TDateTime expiryTime, TDateTime entryDate, TDateTime entryTime,
                                  TDateTime exitDate, TDateTime exitTime, int state, const AnsiString& tradeType,
                                  const AnsiString& entryPrice, const AnsiString& exitPrice,
                                  const AnsiString& targetPrice1, const AnsiString& targetPrice2,
                                  const AnsiString& targetPrice3, const AnsiString& stopLossPrice, int targetCount,
                                  int externalTicketId, int externalMt4TicketId, int externalMt4BarId, bool,
                                  THeldSave* held)
{
    // The same code-to-name translation AddTicket uses.
    const AnsiString typeName = TradeTypeText(tradeType);
    // With an MT4 bar id, the row must also match the MT4 ticket id.
    if (externalMt4BarId > 0)
        RunStatement(miscQuery,
                     CFormat("select live_ticket from ticket_tbl where ticket_id=%ld AND external_mt4_ticket_id=%ld",
                             id, externalMt4TicketId),
                     true);
    else
        RunStatement(miscQuery, CFormat("select live_ticket from ticket_tbl where ticket_id=%ld", id), true);
    if (miscQuery->RecordCount() == 0) {
        LogEvent(kEventError, kUpdateLocation, "953",
                 CFormat("Could not obtain record to update for ticket ID [ %ld ] - MT4 Ticket ID [ %ld ]", id,
                         externalMt4TicketId),
                 0);
        return false;
    }
    // Only a row stored as a live ticket is posted after the update.
    const bool broadcast = miscQuery->FieldByName("live_ticket")->AsInteger() != 0;

    // State 4 is stored as Live (1), as in AddTicket.
    const int serverState = state == 4 ? 1 : state;
    const TActivePair pair = ActivePair(miscQuery, currencyPair);
    const int pairId = pair.id;
    const int decimals = pair.decimals;
    // An unknown or inactive pair is logged, and nothing is written.
    if (pairId < 0) {
        LogEvent(kEventError, kUpdateLocation, "981",
                 "Could not obtain current pair rec for currency [ " + currencyPair + "]", 0);
        return false;
    }
    // Every price is formatted to the pair's decimals, the exit price included.
    const AnsiString entry = FormatPriceDecimals(decimals, entryPrice);
    const AnsiString target1 = FormatPriceDecimals(decimals, targetPrice1);
    const AnsiString target2 = FormatPriceDecimals(decimals, targetPrice2);
    const AnsiString target3 = FormatPriceDecimals(decimals, targetPrice3);
    const AnsiString stop = FormatPriceDecimals(decimals, stopLossPrice);
    const AnsiString exit = FormatPriceDecimals(decimals, exitPrice);

    const AnsiString expiryText = DateTimeText(expiryDate, expiryTime);
    const AnsiString entryText = DateTimeText(entryDate, entryTime);
    const AnsiString exitText = DateTimeText(exitDate, exitTime);
    const AnsiString lastUpdateText = "\"" + FormatDateTimeText(lastUpdate) + "\"";
    // The tail adds the entry date for Live and the exit date and price for Completed. For any
    // other state it is a single space.
    AnsiString tail = " ";
    if (serverState == 1)
        tail = ", entry_date=\"" + SqlText(entryText) + "\"";
    else if (serverState == 3)
        tail = ", exit_date=\"" + SqlText(exitText) + "\", exit_price=\"" + SqlText(exit) + "\"";

    const AnsiString logLine =
        CFormat("ticket_id=%ld, MT4 BAR ID=%ld, Last Update=%s", id, externalMt4BarId, lastUpdateText);
    // The text test: "0.0000" passes it, "0", "" and "-1" do not.
    const bool serverPrices = std::string(targetPrice1) > std::string("0");
    AnsiString update;
    // When target 1 passes the text test, every price is written. Otherwise the prices are left as
    // stored, and only the state, type, expiry and counts change.
    if (serverPrices)
        update = CFormat("update ticket_tbl set user_id=%s, currency_pair_id=%ld, state=%d, trade_type='%s', "
                         "entry_price='%s', target_price1='%s', target_price2='%s', target_price3='%s', "
                         "stop_loss_price='%s', expiry_date='%s', last_update=%s, target_count=%d, "
                         "external_mt4_bar_id=%ld %s",
                         MainForm->userId, pairId, serverState, SqlText(typeName), SqlText(entry), SqlText(target1),
                         SqlText(target2), SqlText(target3), SqlText(stop), SqlText(expiryText), lastUpdateText,
                         targetCount, externalMt4BarId, tail);
    else
        update = CFormat("update ticket_tbl set user_id=%s, currency_pair_id=%ld, state=%d, "
                         "trade_type='%s',  expiry_date='%s', last_update=%s, target_count=%d, "
                         "external_mt4_bar_id=%ld %s",
                         MainForm->userId, pairId, serverState, SqlText(typeName), SqlText(expiryText), lastUpdateText,
                         targetCount, externalMt4BarId, tail);
    // With no held save, the update is plain, by id only. okButtonClick always passes one.
    if (held == nullptr) {
        RunStatement(miscQuery, update + CFormat(" where ticket_id=%ld", id), false);
    } else {
        // Update writes only while the row still has the stamp the window loaded, and it records
        // the outcome in held.
        TicketStamp().Update(miscQuery, update, id, *held);
        if (held->outcome != TStampedSave::Saved) {
            // Someone saved the ticket since the window loaded it, or the
            // window loaded none: nothing is written here or locally, and
            // nobody is told of a change.
            LogEvent(
                kEventError, kUpdateLocation, "1084",
                held->outcome == TStampedSave::Changed
                    ? CFormat("UPDATE ticket [ %ld ] refused: it was changed on the server after it was loaded.", id)
                    : CFormat("UPDATE ticket [ %ld ] refused: the window loaded no ticket to update.", id),
                0);
            return false;
        }
    }
    // The log text depends on the same serverPrices test that chose the statement.
    if (serverPrices)
        LogEvent(kEventTrade, kUpdateLocation, "1056", "Adding Exit Trade ticket to Server:\n\n" + logLine, 1);
    else
        LogEvent(kEventTrade, kUpdateLocation, "1083", "Updating Existing Trade ticket on Server:\n\n" + logLine, 1);
    // Timer messages get to run before the local write.
    PauseForTimers();

    // The exit file date is written only for Completed; any other state writes 0.
    const std::int32_t exitFileDate = serverState == 3 ? DateTimeToFileDate(lastUpdate) : 0;
    // This is a numeric test, unlike serverPrices: "0.0000" gives 0 here, so the server row gets
    // the prices while the local row keeps its own.
    const bool withPrices = std::strtod(targetPrice1.c_str(), nullptr) > 0;
    TQuery* query = MainForm->miscQuery;
    query->Close();
    // The local row's creation_date and last_updated both take lastUpdate, written as file-date
    // integers.
    query->SQL()->SetText(
        CFormat("update ticket_tbl set state=:state, trade_type=:trade_type, %sexpiry_date=%ld, creation_date=%ld, "
                "last_updated=%ld, exit_date=%ld, exit_price=:exit_price, target_count=%d, external_mt4_bar_id=%ld "
                "where ticket_id=%ld",
                withPrices ? "entry_price=:entry_price, target_price1=:target_price1, target_price2=:target_price2, "
                             "target_price3=:target_price3, stop_loss_price=:stop_loss_price, "
                           : "",
                DateTimeToFileDate(expiryDate), DateTimeToFileDate(lastUpdate), DateTimeToFileDate(lastUpdate),
                exitFileDate, targetCount, externalMt4BarId, id));
    query->ParamByName("state")->SetAsString(TicketStateName(serverState));
    query->ParamByName("trade_type")->SetAsString(typeName);
    if (withPrices) {
        query->ParamByName("entry_price")->SetAsString(entry);
        query->ParamByName("target_price1")->SetAsString(target1);
        query->ParamByName("target_price2")->SetAsString(target2);
        query->ParamByName("target_price3")->SetAsString(target3);
        query->ParamByName("stop_loss_price")->SetAsString(stop);
    }
    // The exit price is written in either case.
    query->ParamByName("exit_price")->SetAsString(exit);
    query->ExecSQL();
    if (withPrices)
        LogEvent(kEventTrade, kUpdateLocation, "1130", "Updated Trade Ticket in local database:\n\n" + logLine, 1);
    else
        LogEvent(kEventTrade, kUpdateLocation, "1155", "Exiting Trade Ticket in local database:\n\n" + logLine, 1);

    // A ticket not stored as live is neither posted nor flagged, so BroadcastFailed keeps the
    // caller's value.
    if (!broadcast)
        return true;
    // The post carries only the id; automated is 1 when an external ticket id is given.
    const bool failed = !serverDM->PostCommand(
        serverDM->Endpoint, CFormat("command=update-ticket&username=%s&session_id=%s&ticket_id=%ld&automated=%d",
                                    MainForm->username, MainForm->sessionId, id, externalTicketId > 0 ? 1 : 0));
    // Timer messages get to run after the post.
    PauseForTimers();
    // Set after the last wait: an update run from it (an automated
    // strategy's) has read its own by then.
    BroadcastTicketId = id;
    BroadcastFailed = failed;
    if (BroadcastFailed) {
        LogEvent(kEventError, kUpdateLocation, "1209",
                 CFormat("UPDATE ticket [ %ld ] not broadcast: the command server cannot be reached.", id), 0);
        // The update is stored even when the post failed; okButtonClick then asks for another
        // Update.
        return true;
    }
    LogEvent(kEventTrade, kUpdateLocation, "1209", "Broadcasting UPDATE ticket to all users on server.", 0);
    return true;
}
