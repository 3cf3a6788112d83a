// The lot-size windows on a temporary local store: the conversions and the
// broker check as tables, the value column, Apply of both configuration
// windows with the rows they write, and the rate feed served by the
// command-server double on loopback (good, cut off, empty, unknown code).
#include "forms/FormConfigureAllLotsize.h"
#include "forms/FormConfigureLotsize.h"
#include "forms/FormLotsizeAdmin.h"

#include "app/local_DM.h"
#include "data/local/Query.h"
#include "platform/db/Field.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Label.h"
#include "platform/win/Beeper.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "tests/app/Keystrokes.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class LotsizeFormsTest : public TProgramTest {
protected:
    void SetUp() override
    {
        TProgramTest::SetUp();
        // A skipped or fatally failed base setup returns here, so no windows are created and no
        // feed host is set for a test that will not run.
        if (IsSkipped() || HasFatalFailure())
            return;
        Create();
        // The feed comes from the double's host.
        setenv("MG_RATE_FEED_HOST", Server().HostText().c_str(), 1);
    }

    void TearDown() override
    {
        // The environment is process-wide, so the host is removed to keep it from reaching later
        // tests, including the dead-port value that one test sets over it.
        unsetenv("MG_RATE_FEED_HOST");
        TProgramTest::TearDown();
    }

    // Each value is spliced into the SQL as a quoted literal, so rate and lotsize arrive as text:
    // "" gives an empty rate and "n/a" a non-number. The fixed last_update of 1234567890 is the
    // stamp that TheValueColumn formats.
    static void AddRow(const char* symbol, const char* rate, const char* lotsize)
    {
        LocalSql(CFormat("insert into lotsize_tbl (currency_symbol, currency_name, euro_exchange_rate, lotsize, "
                         "last_update) values ('%s', 'name', '%s', '%s', 1234567890)",
                         symbol, rate, lotsize));
    }

    // The rows as "symbol rate lotsize", in table order.
    static std::vector<std::string> Table()
    {
        // Every helper shares the data module's miscQuery. It is closed before its SQL is replaced
        // and closed again after reading, so the next user finds it closed.
        TQuery* query = localDM->miscQuery;
        query->Close();
        query->SQL()->SetText("select * from lotsize_tbl");
        query->Open();
        std::vector<std::string> rows;
        // There is no "order by", so the rows come back in the order the store gives them, and
        // every expected vector lists them in that order.
        for (; !query->Eof(); query->Next())
            rows.push_back(query->FieldByName("currency_symbol")->AsString() + " " +
                           query->FieldByName("euro_exchange_rate")->AsString() + " " +
                           query->FieldByName("lotsize")->AsString());
        query->Close();
        return rows;
    }

    static int IdOf(const char* symbol)
    {
        TQuery* query = localDM->miscQuery;
        query->Close();
        query->SQL()->SetText(CFormat("select lotsize_id from lotsize_tbl where currency_symbol='%s'", symbol));
        query->Open();
        // This reads the first matching row only; the single-currency window is then opened on
        // that id.
        const int id = query->FieldByName("lotsize_id")->AsInteger();
        query->Close();
        return id;
    }

    // The administration window shown; `script` runs once the first fetch
    // (if any) has loaded.
    void ShowAdmin(std::function<void()> script)
    {
        // The hook runs once the modal loop has started. ProcessMessages first lets a fetch begun
        // at opening be handled, so the script sees the table after it. The script is moved in
        // because the hook outlives this call.
        OnModal[LotsizeAdminForm] = [script = std::move(script)] {
            Application->ProcessMessages();
            script();
        };
        LotsizeAdminForm->ShowModal();
    }

    // A feed of these items ("code|title rest|rate").
    static std::string Feed(const std::vector<std::string>& items)
    {
        std::string feed = "<?xml version=\"1.0\"?><rss><channel><title>Euro rates</title>\n";
        for (const std::string& item : items) {
            // For "USD - US Dollar|1.3456|", `bar` is 15 and `second` is 22. The title becomes
            // "USD - US Dollar" and the description becomes "1 Euro = 1.3456 USD", using the first
            // three characters as the code. Anything after the second bar is ignored.
            const std::size_t bar = item.find('|');
            const std::size_t second = item.find('|', bar + 1);
            feed += "<item><title>" + item.substr(0, bar) +
                    "</title><description>1 Euro = " + item.substr(bar + 1, second - bar - 1) + " " +
                    item.substr(0, 3) + "</description></item>\n";
        }
        return feed + "</channel></rss>\n";
    }
};

TEST_F(LotsizeFormsTest, Conversions)
{
    // ZER has a zero rate and BAD has no number. Together with the missing XYZ, these give the
    // three ways EuroRate returns NaN, while EUR needs no row and is 1.
    AddRow("USD", "1.25", "0");
    AddRow("GBP", "0.8", "0");
    AddRow("ZER", "0", "0");
    AddRow("BAD", "n/a", "0");
    TConfigureLotsizeForm& convert = *ConfigureLotsizeForm;
    EXPECT_EQ(convert.EuroRate("EUR"), 1.0);
    EXPECT_EQ(convert.EuroRate("USD"), 1.25);
    for (const char* none : {"XYZ", "ZER", "BAD"})
        EXPECT_TRUE(std::isnan(convert.EuroRate(none))) << none;
    // 10 USD at 1.25 is 8 euros, and 8 euros at 0.8 is 6.4 pounds. An empty code on either side
    // gives 0 rather than NaN, but a zero rate on either side gives NaN.
    EXPECT_DOUBLE_EQ(convert.ConvertCurrency("USD", "GBP", 10.0), 6.4);
    EXPECT_EQ(convert.ConvertCurrency("", "GBP", 10.0), 0.0);
    EXPECT_EQ(convert.ConvertCurrency("USD", "", 10.0), 0.0);
    EXPECT_TRUE(std::isnan(convert.ConvertCurrency("USD", "ZER", 10.0)));
    EXPECT_TRUE(std::isnan(convert.ConvertCurrency("ZER", "USD", 10.0)));
    // One lot's pip is worth 10 in USD but 1000 in JPY, so 0.5 JPY lots are 500.
    EXPECT_EQ(TConfigureLotsizeForm::LotsToPipValue("USD", 1.0), 10.0);
    EXPECT_EQ(TConfigureLotsizeForm::LotsToPipValue("JPY", 0.5), 500.0);
    struct Case {
        const char* currency;
        int granularity;
        double amount;
        double lots;
    };
    // Granularity 1 gives whole lots, 2 one decimal, 3 two decimals. For 12.5 USD, 1.25 lots
    // become 1.0, 1.3 and 1.25. For 25 JPY, 0.025 lots become 0.0 at 2 and 0.03 at 3.
    const Case cases[] = {{"JPY", 2, 25.0, 0.0}, {"JPY", 3, 25.0, 0.03}, {"USD", 3, 12.5, 1.25},
                          {"USD", 1, 12.5, 1.0}, {"USD", 2, 12.5, 1.3},  {"GBP", 1, 16.0, 2.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TConfigureLotsizeForm::PipValueToLots(c.currency, c.granularity, c.amount), c.lots)
            << c.currency << " " << c.granularity;
}

TEST_F(LotsizeFormsTest, TheBrokerCheckJudgesTheNumber)
{
    struct Case {
        const char* granularity;
        const char* text;
        bool fits;
    };
    // Trailing zeros still fit ("1.00" at 1, "3.50" at 2), while one digit too many does not
    // ("1.5" at 1, "0.015" at 3). A granularity of "NULL" accepts any number.
    const Case cases[] = {{"1", "2", true},      {"1", "10", true},    {"1", "1.00", true},    {"1", "1.5", false},
                          {"2", "0.1", true},    {"2", "0.15", false}, {"2", "3.50", true},    {"3", "0.01", true},
                          {"3", "0.015", false}, {"3", "1.25", true},  {"NULL", "0.123", true}};
    for (const Case& c : cases) {
        localDM->SetLocalResource("BrokerLotSize", c.granularity);
        ConfigureLotsizeForm->lotsizeEdit->SetText(c.text);
        EXPECT_EQ(ConfigureLotsizeForm->LotsizeFitsBroker(), c.fits) << c.granularity << " " << c.text;
    }
}

// 10 USD per pip are 8 euros and 6.40 pounds; a row without a rate shows no
// value at all.
TEST_F(LotsizeFormsTest, TheValueColumn)
{
    AddRow("USD", "1.25", "1");
    AddRow("EUR", "1", "0");
    AddRow("GBP", "0.8", "0.5");
    AddRow("XXX", "0", "1");
    // The local currency picks both the value column's title and the currency its values are
    // converted into.
    localDM->SetLocalResource("LocalCurrency", "GBP");
    ShowAdmin([] {
        EXPECT_EQ(LotsizeAdminForm->DBGRID->Columns()->Items(4)->Title()->Caption(), "Lot Value (GBP)");
        TQuery* query = LotsizeAdminForm->lotsizeQuery;
        std::vector<std::string> values;
        for (query->First(); !query->Eof(); query->Next())
            values.push_back(query->FieldByName("calc_lot_value")->AsString());
        // USD at 1 lot is 10 USD, which is 8 euros or 6.40 pounds. EUR at 0 lots is 0.00. GBP at
        // 0.5 lots is 5.00 pounds. XXX at rate 0 shows an empty value.
        EXPECT_EQ(values, (std::vector<std::string>{"6.40", "0.00", "5.00", ""}));
        query->First();
        // The first row's stamp is AddRow's 1234567890, shown as a date only.
        EXPECT_EQ(query->FieldByName("calc_last_update")->AsString(),
                  FormatDateTime("dd/mm/yyyy", FileDateToDateTime(1234567890)));
        // The table already has rows here and no fetch is pending. The empty-table opening in
        // TheFeedFillsAndUpdatesTheTable reports 1 instead.
        EXPECT_EQ(LotsizeAdminForm->PendingOperation(), 0);
        LotsizeAdminForm->closeButton->Click();
    });
    EXPECT_EQ(LotsizeAdminForm->ModalResult(), mrOk);
}

TEST_F(LotsizeFormsTest, TheSingleCurrencyWindow)
{
    AddRow("EUR", "1", "0");
    AddRow("USD", "1.25", "0");
    AddRow("JPY", "125", "0");
    localDM->SetLocalResource("LocalCurrency", "JPY");
    // Granularity 2 allows one decimal, which is why the lot box's mask is "0.0".
    localDM->SetLocalResource("BrokerLotSize", "2");
    TConfigureLotsizeForm& form = *ConfigureLotsizeForm;
    OnModal[ConfigureLotsizeForm] = [&] {
        EXPECT_EQ(form.currencyEdit->Text(), "JPY");
        EXPECT_EQ(form.lotLabel->Caption(), "LotSize (JPY)");
        EXPECT_EQ(form.currencyCB->Text(), "JPY");
        EXPECT_EQ(form.lotsizeEdit->Mask(), "0.0");
        EXPECT_EQ(form.positionEdit->Text(), "0.000000");
        // 25 yen per pip at mini lots: 0.025 lots, written 0.0.
        form.positionEdit->SetText("25");
        form.positionEditExit(nullptr);
        EXPECT_EQ(form.lotsizeEdit->Text(), "0.00");
        // 11 euros per pip are 1375 yen, 1.375 lots, written 1.4.
        form.currencyCB->SetItemIndex(0);
        form.currencyCBChange(nullptr);
        form.positionEdit->SetText("11");
        form.positionEditExit(nullptr);
        EXPECT_EQ(form.lotsizeEdit->Text(), "1.40");
        // 1.25 lots are 10 euros per pip, but not mini lots.
        form.lotsizeEdit->SetText("1.25");
        form.lotsizeEditExit(nullptr);
        EXPECT_EQ(form.positionEdit->Text(), "10.000000");
        // This first Apply, with 1.25 lots, fails the broker check at granularity 2. The window
        // stays open, and this is the single dialog expected below.
        form.ApplyButton->Click();
        EXPECT_TRUE(form.Visible());
        form.lotsizeEdit->SetText("1.2");
        form.ApplyButton->Click();
    };
    form.ShowForLotsize(IdOf("JPY"));
    EXPECT_EQ(form.ModalResult(), mrOk);
    // Only the JPY row changes, and its lot size is written with two decimals.
    EXPECT_EQ(Table(), (std::vector<std::string>{"EUR 1 0", "USD 1.25 0", "JPY 125 1.20"}));
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|The Lot size entered is not compatible with your\n"
                                                  "broker.  Please go back and and change the lot size."});
}

// Keys into the lot size: a comma where the decimal point belongs is the
// point, a minus beeps and stays out; the lot size saved is the one shown.
TEST_F(LotsizeFormsTest, ALotSizeTypedWithACommaIsSavedAsShown)
{
    AddRow("EUR", "1", "0");
    AddRow("JPY", "125", "0");
    localDM->SetLocalResource("LocalCurrency", "JPY");
    localDM->SetLocalResource("BrokerLotSize", "2");
    auto recording = std::make_unique<TRecordingBeeper>();
    // `beeper` refers into the object handed over by SetBeeper, so its beeps are read before
    // SetBeeper replaces it at the end.
    TRecordingBeeper& beeper = *recording;
    SetBeeper(std::move(recording));
    TConfigureLotsizeForm& form = *ConfigureLotsizeForm;
    std::string shown;
    OnModal[ConfigureLotsizeForm] = [&] {
        // The focus is set and the messages are handled before the keystrokes are queued, so the
        // keys land in the lot box.
        form.lotsizeEdit->SetFocus();
        Application->ProcessMessages();
        QueueCharacters("-1,2");
        Application->ProcessMessages();
        shown = form.lotsizeEdit->Text();
        form.ApplyButton->Click();
    };
    form.ShowForLotsize(IdOf("JPY"));
    EXPECT_EQ(shown, "1.2");
    // The one beep is the refused minus. The comma is taken as the point without a beep.
    EXPECT_EQ(beeper.Beeps().size(), 1U);
    EXPECT_EQ(Table(), (std::vector<std::string>{"EUR 1 0", "JPY 125 1.20"}));
    SetBeeper(nullptr);
}

TEST_F(LotsizeFormsTest, TheAllCurrencyWindow)
{
    AddRow("EUR", "1", "0");
    AddRow("USD", "1.25", "0");
    localDM->SetLocalResource("LocalCurrency", "EUR");
    localDM->SetLocalResource("BrokerLotSize", "3");
    TConfigureAllLotsizeForm& form = *ConfigureAllLotsizeForm;
    OnModal[ConfigureAllLotsizeForm] = [&] {
        EXPECT_EQ(form.positionEdit->Text(), "0.000000");
        // The selector lists one item for each table row: EUR and USD.
        EXPECT_EQ(form.currencyCB->Items()->Count(), 2);
        // Both "-1" and "" are refused, each with its own dialog, and the window stays open for
        // the valid entry.
        for (const char* refused : {"-1", ""}) {
            form.positionEdit->SetText(refused);
            form.ApplyButton->Click();
        }
        form.positionEdit->SetText("10");
        form.ApplyButton->Click();
    };
    form.ShowAll();
    EXPECT_EQ(form.ModalResult(), mrOk);
    // A position of 10 euros per pip is 1.00 EUR lot. It is also 12.5 USD, which is 1.25 USD lots,
    // kept to two decimals at granularity 3.
    EXPECT_EQ(Table(), (std::vector<std::string>{"EUR 1 1.00", "USD 1.25 1.25"}));
    EXPECT_EQ(localDM->GetLocalResource("BetPositionSize"), "10.000000");
    const std::string invalid =
        "Marrowgate|The position size entered is not valid. Please go back and enter a valid value.";
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{invalid, invalid}));

    // The position is kept in euros and shown in the chosen currency; a
    // currency without a rate refuses the whole Apply.
    dialogs->Clear();
    localDM->SetLocalResource("LocalCurrency", "USD");
    AddRow("XXX", "", "0");
    OnModal[ConfigureAllLotsizeForm] = [&] {
        EXPECT_EQ(form.currencyCB->Text(), "USD");
        // The position stored in euros, 10, is shown in USD as 10 × 1.25 = 12.5.
        EXPECT_EQ(form.positionEdit->Text(), "12.500000");
        form.positionEdit->SetText("0");
        form.ApplyButton->Click();
        form.closeButton->Click();
    };
    form.ShowAll();
    // The refused Apply writes nothing, so the window ends through Close with mrCancel. XXX's
    // empty rate shows as the double space in "XXX  0".
    EXPECT_EQ(form.ModalResult(), mrCancel);
    EXPECT_EQ(Table(), (std::vector<std::string>{"EUR 1 1.00", "USD 1.25 1.25", "XXX  0"}));
    EXPECT_EQ(Dialogs(), std::vector<std::string>{std::string("Marrowgate|") + kNoExchangeRate});
}

// The first opening fills the table from the feed (the euro added at 1);
// Refresh Rates then takes the rates of a later page.
TEST_F(LotsizeFormsTest, TheFeedFillsAndUpdatesTheTable)
{
    // The table starts empty, so the first opening fetches this page.
    Server().ServeDocument("/EUR/rss.xml", Feed({"USD - US Dollar|1.3456|", "GBP - Pound Sterling|0.8612|"}));
    ShowAdmin([this] {
        EXPECT_EQ(LotsizeAdminForm->PendingOperation(), 1);
        EXPECT_TRUE(LotsizeAdminForm->refreshButton->Enabled());
        // The two feed items are written in feed order, and EUR is added after them at rate 1.
        EXPECT_EQ(Table(), (std::vector<std::string>{"USD 1.3456 0", "GBP 0.8612 0", "EUR 1 0"}));
        // The later page reorders the codes and adds CHF. Only the existing rows take new rates:
        // CHF is not added, and the row order is unchanged.
        Server().ServeDocument("/EUR/rss.xml", Feed({"GBP|0.9001|", "CHF|1.1|", "USD|1.4|"}));
        LotsizeAdminForm->refreshButtonClick(nullptr);
        // Both buttons stay disabled while the fetch is under way. Processing messages lets it
        // finish and gives them back.
        EXPECT_FALSE(LotsizeAdminForm->refreshButton->Enabled());
        EXPECT_FALSE(LotsizeAdminForm->configureButton->Enabled());
        Application->ProcessMessages();
        EXPECT_TRUE(LotsizeAdminForm->refreshButton->Enabled());
        EXPECT_EQ(Table(), (std::vector<std::string>{"USD 1.4 0", "GBP 0.9001 0", "EUR 1 0"}));
        LotsizeAdminForm->closeButton->Click();
    });
    EXPECT_EQ(LotsizeAdminForm->PendingOperation(), 0);
    EXPECT_EQ(Dialogs(), std::vector<std::string>{});
}

TEST_F(LotsizeFormsTest, CutOffEmptyAndUnknownFeeds)
{
    AddRow("USD", "1.25", "1");
    AddRow("GBP", "0.8", "1");
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::string> table;
    };
    const std::string good = Feed({"USD|1.5|", "GBP|0.75|"});
    // The cases run in turn on one table, so each one starts from what the previous left. Cutting
    // at "0.75" + 3 keeps "0.7", so GBP becomes 0.7 and then stays so. The later cases change
    // nothing and leave the lot sizes at 1.
    const Case cases[] = {
        {"cut in the second rate", good.substr(0, good.find("0.75") + 3), {"USD 1.5 1", "GBP 0.7 1"}},
        {"cut in the second code", good.substr(0, good.rfind("<item><title>") + 14), {"USD 1.5 1", "GBP 0.7 1"}},
        {"empty", "", {"USD 1.5 1", "GBP 0.7 1"}},
        {"unknown code", Feed({"XYZ|9|"}), {"USD 1.5 1", "GBP 0.7 1"}},
        {"no rates", "<rss><item><title>USD</title></item></rss>", {"USD 1.5 1", "GBP 0.7 1"}},
    };
    ShowAdmin([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Server().ServeDocument("/EUR/rss.xml", c.page);
            LotsizeAdminForm->refreshButtonClick(nullptr);
            Application->ProcessMessages();
            EXPECT_EQ(Table(), c.table);
            EXPECT_TRUE(LotsizeAdminForm->refreshButton->Enabled());
        }
    });
    // None of these pages leads to a dialog while the table has rows.
    EXPECT_TRUE(Dialogs().empty());
}

// With an empty table a failed first fill leaves it empty, and Refresh
// Rates says that it has no rates to update.
TEST_F(LotsizeFormsTest, AnEmptyTableAndAFeedWithoutItems)
{
    Server().ServeDocument("/EUR/rss.xml", "<rss></rss>");
    ShowAdmin([] {
        EXPECT_TRUE(Table().empty());
        LotsizeAdminForm->refreshButtonClick(nullptr);
        Application->ProcessMessages();
        EXPECT_TRUE(Table().empty());
    });
    // Only one box appears across the opening's fetch and the refresh together.
    EXPECT_EQ(Dialogs(), std::vector<std::string>{"Marrowgate|ERROR: Failed to obtain exchange rates"});
}

// A feed that cannot be fetched (its server stopped) is said, naming the
// failure, when the window opens and on Refresh Rates; the table keeps what
// it had and the buttons come back.
TEST_F(LotsizeFormsTest, AFeedThatCannotBeFetchedIsSaid)
{
    // DeadPort is a port with nothing listening, and it overrides the host set in SetUp.
    const std::string host = "127.0.0.1:" + std::to_string(DeadPort());
    setenv("MG_RATE_FEED_HOST", host.c_str(), 1);
    const std::string said =
        "Marrowgate|The exchange rates could not be fetched from http://" + host + "/EUR/rss.xml: ";
    ShowAdmin([&] {
        EXPECT_TRUE(Table().empty());
        EXPECT_TRUE(LotsizeAdminForm->refreshButton->Enabled());
        // The row is added after the failed first fetch, so the refresh's failure has something to
        // keep.
        AddRow("USD", "1.25", "1");
        LotsizeAdminForm->refreshButtonClick(nullptr);
        Application->ProcessMessages();
        EXPECT_TRUE(LotsizeAdminForm->configureButton->Enabled());
        EXPECT_EQ(Table(), std::vector<std::string>{"USD 1.25 1"});
    });
    const std::vector<std::string> shown = Dialogs();
    ASSERT_EQ(shown.size(), 2u);
    for (const std::string& text : shown) {
        // rfind at position 0 is a prefix test. The size check requires at least two characters
        // after the prefix, for the failure's own text.
        EXPECT_EQ(text.rfind(said, 0), 0u) << text;
        EXPECT_GT(text.size(), said.size() + 1) << text;
    }
}

// A write of the feed's rates that the store refuses part way (a row it
// will not take) is said by the error box; the table keeps what it had (the
// rows written before the refusal go again) and every button comes back,
// Close among them: the fill at the first opening, then Refresh Rates.
TEST_F(LotsizeFormsTest, AWriteTheStoreRefusesKeepsTheTableAndGivesTheButtonsBack)
{
    Server().ServeDocument("/EUR/rss.xml", Feed({"USD|1.5|", "GBP|0.75|"}));
    // The trigger aborts only the GBP insert, but the table stays empty, so the USD row written
    // before it does not remain.
    LocalSql("create trigger refuse_gbp before insert on lotsize_tbl when new.currency_symbol = 'GBP' "
             "begin select raise(abort, 'no GBP'); end");
    const auto buttonsBack = [] {
        for (const TsuiButton* button : {LotsizeAdminForm->refreshButton, LotsizeAdminForm->configureButton,
                                         LotsizeAdminForm->configureAllButton, LotsizeAdminForm->closeButton})
            EXPECT_TRUE(button->Enabled()) << button->Caption();
    };
    ShowAdmin([&] {
        // The fill, at the opening: the table stays empty.
        EXPECT_TRUE(Table().empty());
        buttonsBack();
        ASSERT_EQ(Dialogs().size(), 1u);
        EXPECT_NE(Dialogs()[0].find("no GBP"), std::string::npos) << Dialogs()[0];

        // For the refresh, the insert trigger is replaced by one on update, so the existing rows
        // can be added while GBP's update is refused.
        LocalSql("drop trigger refuse_gbp");
        AddRow("USD", "1.25", "1");
        AddRow("GBP", "0.8", "1");
        LocalSql("create trigger refuse_gbp before update on lotsize_tbl when new.currency_symbol = 'GBP' "
                 "begin select raise(abort, 'no GBP'); end");
        // The window's list shows the rows added.
        LotsizeAdminForm->lotsizeQuery->Close();
        LotsizeAdminForm->lotsizeQuery->Open();
        LotsizeAdminForm->refreshButtonClick(nullptr);
        Application->ProcessMessages();
        // USD's rate of 1.5 is not kept either. The refused GBP update leaves both rows with their
        // earlier rates.
        EXPECT_EQ(Table(), (std::vector<std::string>{"USD 1.25 1", "GBP 0.8 1"}));
        buttonsBack();
        const std::vector<std::string> said = Dialogs();
        ASSERT_EQ(said.size(), 2u) << said.back();
        EXPECT_NE(said[1].find("no GBP"), std::string::npos) << said[1];
        LotsizeAdminForm->closeButton->Click();
    });
    EXPECT_EQ(LotsizeAdminForm->ModalResult(), mrOk);
}

TEST(RateFeed, ItemsAreReadWithoutReadingPastTheText)
{
    struct Case {
        const char* page;
        std::vector<std::string> rates;  // "code|name|rate"
    };
    // The title's " - " separates the code from the name. The rate runs from "1 Euro = " to the
    // next blank or the end of the text: "160" ends the page, and "1 Euro = " with nothing after
    // it gives an empty rate. An item with no rate, or a title cut off before its end, yields
    // nothing.
    const Case cases[] = {
        {"<item><title>USD - US Dollar</title>1 Euro = 1.3456 USD<item><title>JPY</title>1 Euro = 160",
         {"USD|US Dollar|1.3456", "JPY||160"}},
        {"<item><title>USD</title>no rate here", {}},
        {"<item><title>US", {}},
        {"<item><title>CHF</title>1 Euro = ", {"CHF||"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> rates;
        for (const TFeedRate& rate : ParseRateFeed(c.page))
            rates.push_back(rate.symbol + "|" + rate.name + "|" + rate.rate);
        EXPECT_EQ(rates, c.rates) << c.page;
    }
}

}  // namespace
