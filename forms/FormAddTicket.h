// The ticket entry window and the two routines that write tickets.
//
// Administrators add a trade ticket here, update one or look at one read
// only; the signal administration window opens it in one of the three
// modes. While prices are typed the window keeps each target and the stop
// loss consistent with its pips box (distance from the entry price, by the
// pair's decimal places), in both directions. OK validates the ticket and
// hands it to AddTicket or UpdateTicket.
//
// AddTicket and UpdateTicket are also called without the window by the
// automated strategies. They write prices with the pair's decimal places,
// the server's ticket_tbl through the window's server query, the local ticket_tbl through the main window's
// local query, and post add-ticket or update-ticket for a broadcast ticket,
// so that the command server sends every login the notice. Every step goes
// to the event log.
//
// Created once at start and kept for the whole run; every opening
// re-initialises the inputs.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/vcl/Form.h"

#include <cstdint>

class TDateTimePicker;
struct THeldSave;
class TLabel;
class TMyQuery;
class TsuiButton;
class TsuiCheckBox;
class TsuiComboBox;
class TsuiForm;
class TsuiImagePanel;
class TsuiMemo;
class TsuiNumberEdit;
class TsuiPanel;
class TsuiRadioButton;
class TsuiSpinEdit;

class TAddTicketForm : public TForm {
    MG_CLASS(TAddTicketForm, TForm)

    explicit TAddTicketForm(TComponent* owner);
    static void Publish(TPublisher<TAddTicketForm>& p);

    // --- Entry points of the signal administration window -------------------
    // Each fills the window and runs it modally; every button ends it with OK.
    void ShowAddTicket();
    void ShowUpdateTicket(int ticketId);
    void ShowViewTicket(int ticketId);

    // --- Writing tickets ----------------------------------------------------
    // Creates a ticket: the server row, then the local row (historical
    // ticket) or the add-ticket post (live ticket). tradeType is a name or
    // its code "0".."5"; state 4 is written as LIVE; prices are texts. False
    // when refused (no local strategy row, no active pair, a data-feed ticket
    // already posted); the reason is in the event log or a message box.
    bool AddTicket(int strategyId, const AnsiString& strategyName, TDateTime lastUpdate, const AnsiString& currencyPair,
                   TDateTime expiryDate, TDateTime expiryTime, TDateTime entryDate, TDateTime entryTime, int state,
                   const AnsiString& tradeType, const AnsiString& entryPrice, const AnsiString& targetPrice1,
                   const AnsiString& targetPrice2, const AnsiString& targetPrice3, const AnsiString& stopLossPrice,
                   int targetCount, int externalTicketId, int externalMt4TicketId, int externalMt4BarId,
                   bool liveTrade);
    // Changes a ticket on the server and locally, and posts update-ticket
    // when the server row is a broadcast one. A targetPrice1 that is not
    // above "0" leaves the prices as they are. strategyId and liveTrade are
    // taken for symmetry with AddTicket and not used. False when the ticket
    // or the pair is not found (logged). With `held` (the window's Update
    // passes the stamp it loaded), the server update holds to that row:
    // when the ticket changed on the server since, or the window loaded
    // none, nothing is written or posted, the refusal is logged, `held`
    // says which and the result is false; a save that holds gets the stamp
    // of the row it wrote back in `held`. Without it (an automated
    // strategy's update) the row is written as it is.
    bool UpdateTicket(int ticketId, int strategyId, TDateTime lastUpdate, const AnsiString& currencyPair,
                      TDateTime expiryDate, TDateTime expiryTime, TDateTime entryDate, TDateTime entryTime,
                      TDateTime exitDate, TDateTime exitTime, int state, const AnsiString& tradeType,
                      const AnsiString& entryPrice, const AnsiString& exitPrice, const AnsiString& targetPrice1,
                      const AnsiString& targetPrice2, const AnsiString& targetPrice3, const AnsiString& stopLossPrice,
                      int targetCount, int externalTicketId, int externalMt4TicketId, int externalMt4BarId,
                      bool liveTrade, THeldSave* held = nullptr);
    // The decimal places both routines write the pair's prices with: the
    // active pair's decimal_places (PairPriceDecimals), read on the server.
    [[nodiscard]] int PriceDecimalsOf(const AnsiString& currencyPair);

    // --- The window's own steps ---------------------------------------------
    void InitialiseTicketForm();
    // Mask and pip factor from the selected pair; every price reset.
    void SetCurrencyDecimals();
    void ShowStatePanel();
    // The strategies that are enabled; selects `strategyId` (-1: the first).
    void FillStrategyCombo(int strategyId);
    void LoadTicket(int ticketId);
    // 0 valid, -1 refused (after its message).
    int ValidateTicket();
    void ShowOrderMeaning();

    // --- Handlers -----------------------------------------------------------
    void FormShow(TObject* sender);
    void currencyCBChange(TObject* sender);
    void stateCBChange(TObject* sender);
    void typeCBChange(TObject* sender);
    void entryEditExit(TObject* sender);
    void targetEditExit(TObject* sender);
    void target2EditExit(TObject* sender);
    void target3EditExit(TObject* sender);
    void slEditExit(TObject* sender);
    void targetPipsEditChange(TObject* sender);
    void target2PipsEditChange(TObject* sender);
    void target3PipsEditChange(TObject* sender);
    void slPipsEditChange(TObject* sender);
    void rb1Click(TObject* sender);
    void rb2Click(TObject* sender);
    void rb3Click(TObject* sender);
    void rb4Click(TObject* sender);
    void okButtonClick(TObject* sender);
    void cancelButtonClick(TObject* sender);
    void closeButtonClick(TObject* sender);

    // --- Components ---------------------------------------------------------
    TsuiForm* suiForm1 = nullptr;
    TsuiImagePanel* mainForm = nullptr;
    TsuiComboBox* strategyCB = nullptr;
    TsuiComboBox* currencyCB = nullptr;
    TsuiComboBox* stateCB = nullptr;
    TsuiComboBox* typeCB = nullptr;
    TsuiMemo* orderMemo = nullptr;
    TsuiNumberEdit* entryEdit = nullptr;
    TsuiNumberEdit* targetEdit = nullptr;
    TsuiNumberEdit* target2Edit = nullptr;
    TsuiNumberEdit* target3Edit = nullptr;
    TsuiNumberEdit* slEdit = nullptr;
    TsuiSpinEdit* targetPipsEdit = nullptr;
    TsuiSpinEdit* target2PipsEdit = nullptr;
    TsuiSpinEdit* target3PipsEdit = nullptr;
    TsuiSpinEdit* slPipsEdit = nullptr;
    TsuiCheckBox* tp1CB = nullptr;
    TsuiCheckBox* tp2CB = nullptr;
    TsuiCheckBox* tp3CB = nullptr;
    TsuiPanel* pendingPanel = nullptr;
    TDateTimePicker* dateDT = nullptr;
    TDateTimePicker* timeDT = nullptr;
    TsuiRadioButton* rb1 = nullptr;
    TsuiRadioButton* rb2 = nullptr;
    TsuiRadioButton* rb3 = nullptr;
    TsuiRadioButton* rb4 = nullptr;
    TsuiPanel* livePanel = nullptr;
    TDateTimePicker* entryDateDT = nullptr;
    TDateTimePicker* entryTimeDT = nullptr;
    TsuiPanel* exitPanel = nullptr;
    TLabel* entryDateLabel = nullptr;
    TLabel* entryTimeLabel = nullptr;
    TDateTimePicker* exitDateDT = nullptr;
    TDateTimePicker* exitTimeDT = nullptr;
    TsuiNumberEdit* exitPriceEdit = nullptr;
    TsuiCheckBox* liveTradeCB = nullptr;
    TsuiButton* okButton = nullptr;
    TsuiButton* cancelButton = nullptr;
    TsuiButton* closeButton = nullptr;
    // On the server data module's signal connection.
    TMyQuery* miscQuery = nullptr;
    TMyQuery* miscQuery2 = nullptr;

    // --- State --------------------------------------------------------------
    // Default distances of targets 1..3 for the pair, read when the entry
    // price is left.
    double defaultTargetPips[3] = {0, 0, 0};
    int ticketId = 0;
    // The loaded ticket has a valid entry date (it has been live).
    bool hasEntryDate = false;
    // 10 to the power of the pair's decimal places; 0 while no pair is
    // chosen, when the pips handlers do nothing.
    double pipFactor = 0;
    // The pair's decimal places: what a typed price is rounded to when its
    // box is left, and the scale of its pips (a pip is one unit of the last
    // place). 4 while no pair is chosen.
    int priceDecimals = 4;
    // Set by AddTicket and UpdateTicket when the ticket is on the server but
    // its add-ticket or update-ticket post did not reach the command server
    // (the members were not told), with the ticket's id; nothing is posted
    // again later on its own.
    bool BroadcastFailed = false;
    int BroadcastTicketId = 0;
    // The id of the last ticket AddTicket wrote to the server (0 before any).
    [[nodiscard]] int LastAddedTicketId() const { return lastAddedTicketId_; }

private:
    // BUY types (0, 2, 4) are long orders.
    [[nodiscard]] bool LongOrder() const;
    // The price shown in a box as whole points of the pair's decimal
    // places (the decimal text rounded half away from zero); false when the
    // text is no price.
    [[nodiscard]] bool PointsOf(TsuiNumberEdit* edit, std::int64_t& points) const;
    // Shows points of the pair's decimal places as the box's price.
    void ShowPoints(TsuiNumberEdit* edit, std::int64_t points);
    // A pips box shows a distance the window worked out; its change
    // handler then moves no price (the price is already there).
    void ShowPips(TsuiSpinEdit* box, std::int64_t pips);
    // A typed price brought to the pair's decimal places as it is left:
    // once, on its decimal text, before anything follows from it.
    void RoundTyped(TsuiNumberEdit* edit);
    // Target `n` (0..2) from its pips box; the box's empty text does nothing.
    void TargetFromPips(int n);
    // The pips box of target `n` from its price, after the typed price is
    // rounded; a target on the wrong side is refused (the message names
    // both prices as shown) and takes the price its own pips box gives:
    // false then.
    bool PipsFromTarget(int n);
    // The stop loss's pips box from the entry and the stop loss shown.
    void StopLossPips();
    // What leaving the entry does: the entry rounded, targets at the
    // pair's default distances where due, the stop loss pulled to the
    // entry where due, every pips box worked out.
    void PlaceFromEntry();
    // Run by OK before it checks anything. False when the price box just
    // left for OK (a click on OK or Enter gives it the focus) refused a
    // price or moved another price shown, or when a price box that still
    // has the focus, left now as Tab would leave it, does so: nothing is
    // saved then, so that what is saved is what was seen. The box's own
    // rounding stops nothing: it is shown as OK goes on.
    bool LeaveFocusedPrice();
    // What leaving a price box does (the five exit handlers' one routine);
    // false when the box refused its price.
    bool LeavePrice(TsuiNumberEdit* edit);
    // An exit handler: LeavePrice, noting for OK whether a box left for it
    // refused a price or moved another.
    void PriceLeft(TsuiNumberEdit* edit);
    // The box's price rounded, then LeavePrice; true when the box took its
    // price and no other price shown moved.
    bool LeftAsShown(TsuiNumberEdit* edit);
    void OkButtonLeft(TObject* sender);
    // A target's pips count its distance from the entry in the order's
    // favour: a minus, which would put the target on the wrong side, is
    // refused with a beep and a balloon at the box, typed or pasted, and
    // the boxes' least value of 0 (their form file's range) holds the spin
    // buttons and the arrow keys there. (The stop loss's pips may be below
    // 0: a stop loss past the entry.)
    void TargetPipsKeyPress(TObject* sender, char& key);
    [[nodiscard]] TsuiNumberEdit* TargetEdit(int n) const;
    [[nodiscard]] TsuiSpinEdit* TargetPipsEdit(int n) const;
    void SetExpiryIn(int minutes);
    // The update mode's filling: the states, the initial values, then the
    // ticket as the server holds it.
    void ReloadTicket(int id);
    // After a refused Update: says when and by whom the ticket changed and
    // shows it as it is now.
    void OfferServerTicket();
    void CloseQueries();

    int lastAddedTicketId_ = 0;
    // The stamp of the ticket LoadTicket read (empty when none was found),
    // which the window's Update holds to.
    AnsiString loadedStamp_;
    // Set while ShowPips writes a pips box.
    bool placingPips_ = false;
    // A price box was left for OK and that refused a price or moved another.
    bool leftForOkWithChange_ = false;
};

// The application's instance.
extern TAddTicketForm* AddTicketForm;
