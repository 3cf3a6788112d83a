// The month calendar: the weeks it shows, the user's keys and clicks moving
// the selection and the month with their events, the bounds, and its look
// (today framed in red, the selected day filled).
#include "platform/vcl/MonthCalendar.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/platform/vcl/EditControlsTest.h"

namespace {

std::string Iso(TDateTime day)
{
    return FormatDateTime("yyyy-mm-dd", day);
}

POINT Middle(const RECT& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class MonthCalendarTest : public EditControlsTest {
protected:
    void SetUp() override
    {
        EditControlsTest::SetUp();
        clock.SetUnixMillis(1796904000000);  // 2026-12-10 12:00 UTC: today is a Thursday
        calendar = New<TMonthCalendar>(form);
        calendar->SetParent(form);
        calendar->SetLeft(10);
        calendar->SetTop(10);
        calendar->OnChange =
            TNotifyEvent::FromFunction([this](TObject*) { log.push_back("change " + Iso(calendar->Date())); });
        calendar->OnClick =
            TNotifyEvent::FromFunction([this](TObject*) { log.push_back("click " + Iso(calendar->Date())); });
        form->Show();
        calendar->SetFocus();
        Pump();
    }
    void ClickAt(POINT client)
    {
        const POINT p = ScreenPoint(calendar, client.x, client.y);
        Click(p.x, p.y);
        Pump();
    }

    TMonthCalendar* calendar = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(MonthCalendarTest, ShowsSixWeeksFromMondayWithTheMonthBeforeInFront)
{
    // Today selected, its month shown, the size taken from the font.
    EXPECT_EQ(Iso(calendar->Date()), "2026-12-10");
    EXPECT_EQ(calendar->ShownYear(), 2026);
    EXPECT_EQ(calendar->ShownMonth(), 12);
    const SIZE size = calendar->MinimumSize();
    EXPECT_EQ(calendar->Width(), size.cx);
    EXPECT_EQ(calendar->Height(), size.cy);
    // December 2026 starts on a Tuesday: Monday 30 November comes first. A
    // month starting on a Monday (June 2026) still shows a week before it.
    struct Case {
        const char* shown;
        TCalDayOfWeek first;
        const char* firstCell;
        const char* lastCell;
    };
    const Case cases[] = {
        {"2026-12-15", dowLocaleDefault, "2026-11-30", "2027-01-10"},
        {"2026-06-15", dowMonday, "2026-05-25", "2026-07-05"},
        {"2026-12-15", dowSunday, "2026-11-29", "2027-01-09"},
        {"2026-02-15", dowSunday, "2026-01-25", "2026-03-07"},
    };
    TFormatSettings iso = FormatSettings();
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = '-';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        calendar->SetFirstDayOfWeek(c.first);
        calendar->SetDate(StrToDate(c.shown, iso));
        std::vector<TDateTime> shown;
        for (int i = -60; i <= 60; ++i)
            if (calendar->DayRect(calendar->Date() + i).right > 0)
                shown.push_back(calendar->Date() + i);
        ASSERT_EQ(shown.size(), 42u);
        EXPECT_EQ(Iso(shown.front()), c.firstCell);
        EXPECT_EQ(Iso(shown.back()), c.lastCell);
        // Week by week from the top left; the hit test finds the same days.
        const RECT first = calendar->DayRect(shown[0]);
        const RECT second = calendar->DayRect(shown[1]);
        const RECT nextWeek = calendar->DayRect(shown[7]);
        EXPECT_EQ(second.left, first.right);
        EXPECT_EQ(nextWeek.left, first.left);
        EXPECT_EQ(nextWeek.top, first.bottom);
        for (const TDateTime day : {shown[0], shown[20], shown[41]}) {
            TDateTime hit = 0;
            EXPECT_EQ(calendar->HitTestAt(Middle(calendar->DayRect(day)), &hit), TCalendarHit::Day);
            EXPECT_EQ(hit, day);
        }
    }
    EXPECT_EQ(calendar->HitTestAt(Middle(calendar->PrevButtonRect())), TCalendarHit::PrevButton);
    EXPECT_EQ(calendar->HitTestAt(Middle(calendar->NextButtonRect())), TCalendarHit::NextButton);
    EXPECT_EQ(calendar->HitTestAt({calendar->Width() / 2, 3}), TCalendarHit::Title);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(FindClass("TMonthCalendar"), TMonthCalendar::StaticClass());
}

TEST_F(MonthCalendarTest, KeysMoveTheSelectedDayAcrossMonths)
{
    struct Case {
        const char* from;
        BYTE key;
        bool ctrl;
        const char* to;
    };
    const Case cases[] = {
        {"2026-03-01", VK_LEFT, false, "2026-02-28"},  // a day back, into the month before
        {"2026-01-31", VK_RIGHT, false, "2026-02-01"},
        {"2026-12-03", VK_UP, false, "2026-11-26"},  // a week
        {"2026-12-29", VK_DOWN, false, "2027-01-05"},
        {"2026-03-31", VK_PRIOR, false, "2026-02-28"},  // a month, the day cut to its end
        {"2024-01-31", VK_NEXT, false, "2024-02-29"},
        {"2024-02-29", VK_NEXT, true, "2025-02-28"},  // a year
        {"2026-05-10", VK_PRIOR, true, "2025-05-10"},
        {"2026-12-17", VK_HOME, false, "2026-12-01"},
        {"2026-02-10", VK_END, false, "2026-02-28"},
    };
    TFormatSettings iso = FormatSettings();
    iso.ShortDateFormat = "yyyy-mm-dd";
    iso.DateSeparator = '-';
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " key " + std::to_string(c.key));
        calendar->SetDate(StrToDate(c.from, iso));
        log.clear();
        if (c.ctrl)
            PressWith(VK_CONTROL, c.key);
        else
            Press(c.key);
        EXPECT_EQ(Iso(calendar->Date()), c.to);
        const TDateTime to = StrToDate(c.to, iso);
        int y = 0;
        int m = 0;
        int d = 0;
        DecodeDate(to, y, m, d);
        EXPECT_EQ(calendar->ShownYear(), y);
        EXPECT_EQ(calendar->ShownMonth(), m);
        EXPECT_EQ(log, (std::vector<std::string>{"change " + std::string(c.to)}));
    }
}

TEST_F(MonthCalendarTest, ClicksSelectDaysAndTheButtonsMoveTheMonth)
{
    calendar->SetDate(EncodeDate(2026, 12, 10));
    // The next and previous buttons move the month and the day with it.
    ClickAt(Middle(calendar->NextButtonRect()));
    EXPECT_EQ(Iso(calendar->Date()), "2027-01-10");
    EXPECT_EQ(calendar->ShownMonth(), 1);
    ClickAt(Middle(calendar->PrevButtonRect()));
    ClickAt(Middle(calendar->PrevButtonRect()));
    EXPECT_EQ(Iso(calendar->Date()), "2026-11-10");
    EXPECT_EQ(log, (std::vector<std::string>{"change 2027-01-10", "change 2026-12-10", "change 2026-11-10"}));
    log.clear();
    // A day of the month shown.
    ClickAt(Middle(calendar->DayRect(EncodeDate(2026, 11, 24))));
    EXPECT_EQ(log, (std::vector<std::string>{"change 2026-11-24", "click 2026-11-24"}));
    log.clear();
    // A grey day of the month after: that month shows.
    ClickAt(Middle(calendar->DayRect(EncodeDate(2026, 12, 2))));
    EXPECT_EQ(calendar->ShownMonth(), 12);
    EXPECT_EQ(log, (std::vector<std::string>{"change 2026-12-02", "click 2026-12-02"}));
    log.clear();
    // Clicking the selected day again clicks without a change.
    ClickAt(Middle(calendar->DayRect(EncodeDate(2026, 12, 2))));
    EXPECT_EQ(log, (std::vector<std::string>{"click 2026-12-02"}));
    log.clear();
    // The today line.
    calendar->SetDate(EncodeDate(2025, 3, 3));
    ClickAt(Middle(calendar->TodayRect()));
    EXPECT_EQ(log, (std::vector<std::string>{"change 2026-12-10", "click 2026-12-10"}));
    log.clear();
    // A press dragged over the month selects as it goes; the release clicks.
    const POINT from = ScreenPoint(calendar, Middle(calendar->DayRect(EncodeDate(2026, 12, 14))).x,
                                   Middle(calendar->DayRect(EncodeDate(2026, 12, 14))).y);
    const POINT to = ScreenPoint(calendar, Middle(calendar->DayRect(EncodeDate(2026, 12, 16))).x,
                                 Middle(calendar->DayRect(EncodeDate(2026, 12, 16))).y);
    MouseDown(from.x, from.y);
    Pump();
    MouseMove(to.x, to.y);
    Pump();
    MouseUp(to.x, to.y);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"change 2026-12-14", "change 2026-12-16", "click 2026-12-16"}));
    // The title and the headings choose nothing.
    log.clear();
    ClickAt({calendar->Width() / 2, 3});
    EXPECT_TRUE(log.empty());
}

TEST_F(MonthCalendarTest, MinDateAndMaxDateKeepTheSelectionInside)
{
    calendar->SetMinDate(EncodeDate(2026, 12, 5));
    calendar->SetMaxDate(EncodeDateTime(2026, 12, 20, 18, 0, 0, 0));
    calendar->SetDate(EncodeDate(2026, 11, 1));
    EXPECT_EQ(Iso(calendar->Date()), "2026-12-05");
    calendar->SetDate(EncodeDate(2027, 1, 1));
    EXPECT_EQ(Iso(calendar->Date()), "2026-12-20");
    log.clear();
    // Keys stop at the bounds without a change; a day outside is not taken.
    Press(VK_DOWN);
    Press(VK_NEXT);
    EXPECT_EQ(Iso(calendar->Date()), "2026-12-20");
    ClickAt(Middle(calendar->DayRect(EncodeDate(2026, 12, 4))));
    EXPECT_EQ(Iso(calendar->Date()), "2026-12-20");
    EXPECT_TRUE(log.empty());
    Press(VK_HOME);
    EXPECT_EQ(Iso(calendar->Date()), "2026-12-05");
}

TEST_F(MonthCalendarTest, FramesTodayInRedAndFillsTheSelectedDay)
{
    calendar->SetDate(EncodeDate(2026, 12, 22));
    form->Update();
    const HWND hwnd = calendar->Handle();
    const RECT today = calendar->DayRect(EncodeDate(2026, 12, 10));
    const RECT selected = calendar->DayRect(EncodeDate(2026, 12, 22));
    const RECT plain = calendar->DayRect(EncodeDate(2026, 12, 23));
    // Today's cell has a red frame, its inside the window colour.
    EXPECT_EQ(ClientPixel(hwnd, today.left, (today.top + today.bottom) / 2), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(hwnd, today.right - 1, today.top), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(hwnd, today.left + 2, today.top + 2), ColorToRGB(clWindow));
    // The selected cell is filled with the highlight (its corner, clear of
    // the number and the focus frame).
    EXPECT_EQ(ClientPixel(hwnd, selected.left, selected.top), ColorToRGB(clHighlight));
    EXPECT_EQ(ClientPixel(hwnd, plain.left, plain.top), ColorToRGB(clWindow));
    // The title band and the today line's red box.
    EXPECT_EQ(ClientPixel(hwnd, 2, 2), ColorToRGB(clActiveCaption));
    const RECT line = calendar->TodayRect();
    EXPECT_EQ(ClientPixel(hwnd, line.left + 3, (line.top + line.bottom) / 2), RGB(255, 0, 0));
    // Without the circle and the line, neither shows.
    calendar->SetShowTodayCircle(false);
    calendar->SetShowToday(false);
    form->Update();
    EXPECT_EQ(ClientPixel(hwnd, today.left, (today.top + today.bottom) / 2), ColorToRGB(clWindow));
    EXPECT_EQ(calendar->TodayRect().bottom, 0);
    EXPECT_LT(calendar->MinimumSize().cy, calendar->Height());
}
