// The date-and-time picker: code writes keep the exact value and stay quiet,
// the user's keys, typed digits and calendar picks change one part and
// report it; the drop-down calendar opens and closes by every route; the box
// paints its text, its selected field and its button.
#include "platform/vcl/DateTimePicker.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/MonthCalendar.h"
#include "platform/win/Display.h"
#include "tests/platform/vcl/EditControlsTest.h"

#include <cmath>

namespace {

// Formats to whole seconds, so milliseconds are left out of every comparison built on it.
std::string Stamp(TDateTime value)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", value);
}

// Parses text of the form Stamp writes; only the date format and separator are replaced, and the
// rest comes from the current settings.
TDateTime FromStamp(const char* text)
{
    TFormatSettings s = FormatSettings();
    s.ShortDateFormat = "yyyy-mm-dd";
    s.DateSeparator = '-';
    return StrToDateTime(text, s);
}

POINT Middle(const RECT& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Gives each test a picker whose change, drop-down and close-up events are logged in order, with
// the value at each change, and a second picker that can take the focus away.
class DateTimePickerTest : public EditControlsTest {
protected:
    void SetUp() override
    {
        EditControlsTest::SetUp();
        clock.SetUnixMillis(1796904000000);  // 2026-12-10 12:00 UTC
        picker = New<TDateTimePicker>(form);
        picker->SetParent(form);
        picker->SetBounds(10, 10, 186, 21);
        picker->OnChange = TNotifyEvent::FromFunction([this](TObject*) {
            ++changes;
            events.push_back("change " + Stamp(picker->DateTime()));
        });
        picker->OnDropDown = TNotifyEvent::FromFunction([this](TObject*) { events.emplace_back("drop"); });
        picker->OnCloseUp = TNotifyEvent::FromFunction([this](TObject*) { events.emplace_back("close"); });
        // The second picker is placed well below the first, out of the way of its drop-down.
        other = New<TDateTimePicker>(form);
        other->SetParent(form);
        other->SetBounds(10, 200, 186, 21);
    }
    void ShowFocused()
    {
        form->Show();
        picker->SetFocus();
        Pump();
    }
    void ClickOn(TControl* control, POINT client)
    {
        const POINT p = ScreenPoint(control, client.x, client.y);
        Click(p.x, p.y);
        Pump();
    }
    // The picker's keys by name: a digit or the separator is typed, "Right",
    // "Left", "Up", "Down" and "Enter" are pressed.
    void Keys(const std::vector<std::string>& keys)
    {
        for (const std::string& key : keys) {
            if (key == "Right")
                Press(VK_RIGHT);
            else if (key == "Left")
                Press(VK_LEFT);
            else if (key == "Up")
                Press(VK_UP);
            else if (key == "Down")
                Press(VK_DOWN);
            else
                TypeText(key.c_str());
        }
    }

    TDateTimePicker* picker = nullptr;
    TDateTimePicker* other = nullptr;
    std::vector<std::string> events;
};

}  // namespace

TEST_F(DateTimePickerTest, CodeWritesStoreTheExactValueWithoutReportingIt)
{
    // A fraction of a day far smaller than a millisecond shows that code writes keep the value
    // exactly, without rounding.
    const TDateTime value = EncodeDateTime(2026, 12, 7, 23, 50, 17, 250) + 1e-9;
    picker->SetDateTime(value);
    EXPECT_EQ(picker->DateTime(), value);
    EXPECT_EQ(picker->Text(), "07/12/2026");
    // Changing the kind changes only the text shown; the value is untouched.
    picker->SetKind(dtkTime);
    EXPECT_EQ(picker->Text(), "23:50:17");
    EXPECT_EQ(picker->DateTime(), value);
    // The parts: writing one keeps the other.
    EXPECT_EQ(picker->Date(), EncodeDate(2026, 12, 7));
    // SetDate takes only the date part of its argument and keeps the stored time down to the
    // milliseconds.
    picker->SetDate(EncodeDateTime(2027, 1, 31, 4, 0, 0, 0));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", picker->DateTime()), "2027-01-31 23:50:17.250");
    // SetTime takes only the time part, including its zero milliseconds, and keeps the date.
    picker->SetTime(EncodeDateTime(2000, 5, 5, 9, 5, 0, 0));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", picker->DateTime()), "2027-01-31 09:05:00.000");
    EXPECT_EQ(changes, 0);
}

TEST_F(DateTimePickerTest, ACalendarPickKeepsTheTimeAndReportsTheChange)
{
    picker->SetDateTime(EncodeDateTime(2026, 12, 10, 14, 30, 45, 0));
    // Replacing the fixture's handler keeps change entries out of events, so the list checked
    // below holds only drops and closes.
    picker->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
    ShowFocused();
    // The button opens the calendar.
    const RECT button = picker->ButtonRect();
    POINT p = ScreenPoint(picker, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(picker->DroppedDown());
    // A day the month does not have is refused, and the calendar stays open.
    EXPECT_FALSE(picker->PickDate(2026, 2, 30));
    EXPECT_TRUE(picker->DroppedDown());
    // A valid pick closes the calendar, takes the date and keeps the box's time.
    EXPECT_TRUE(picker->PickDate(2027, 2, 28));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", picker->DateTime()), "2027-02-28 14:30:45");
    EXPECT_EQ(changes, 1);
    // F4 and Alt+Down open it, Escape closes it.
    Press(VK_F4);
    EXPECT_TRUE(picker->DroppedDown());
    Press(VK_ESCAPE);
    EXPECT_FALSE(picker->DroppedDown());
    PressWith(VK_MENU, VK_DOWN);
    EXPECT_TRUE(picker->DroppedDown());
    // The button, F4 and Alt+Down each open the calendar, and the pick and Escape each close it.
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "close", "drop", "close", "drop"}));
    // The time kind has no calendar.
    picker->SetKind(dtkTime);
    EXPECT_FALSE(picker->DroppedDown());
    Press(VK_F4);
    EXPECT_FALSE(picker->DroppedDown());
}

TEST_F(DateTimePickerTest, ArrowKeysStepTheSelectedFieldWithinItsRange)
{
    struct Case {
        TDateTimeKind kind;
        int field;  // Right presses from the first field
        BYTE key;
        const char* before;
        const char* after;
    };
    // Each step stays within its own field and never carries: minute 59 up gives 00 with the hour
    // kept, a month step cuts a day past the new month's end to its last day, and a year step does
    // the same for the 29th of February.
    const Case cases[] = {
        {dtkDate, 0, VK_UP, "2026-12-31 08:00:00", "2026-12-01 08:00:00"},  // the day wraps inside the month
        {dtkDate, 1, VK_UP, "2026-01-31 08:00:00", "2026-02-28 08:00:00"},  // the day is kept inside the month
        {dtkDate, 1, VK_DOWN, "2026-01-15 08:00:00", "2026-12-15 08:00:00"},
        {dtkDate, 2, VK_UP, "2024-02-29 08:00:00", "2025-02-28 08:00:00"},
        {dtkTime, 0, VK_DOWN, "2026-12-10 00:10:00", "2026-12-10 23:10:00"},  // the date stays
        {dtkTime, 1, VK_UP, "2026-12-10 23:59:00", "2026-12-10 23:00:00"},
        {dtkTime, 2, VK_UP, "2026-12-10 23:59:59", "2026-12-10 23:59:00"},
        {dtkTime, 4, VK_UP, "2026-12-10 23:59:59",
         "2026-12-10 23:00:59"},  // four Right presses come round to the minutes
    };
    ShowFocused();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Going through the other kind first makes the next SetKind a real change, even when the
        // previous case used the same kind.
        picker->SetKind(c.kind == dtkDate ? dtkTime : dtkDate);
        picker->SetKind(c.kind);  // back to the first field
        // The same parsing settings as FromStamp, built in place.
        picker->SetDateTime(StrToDateTime(c.before, [] {
            TFormatSettings s = FormatSettings();
            s.ShortDateFormat = "yyyy-mm-dd";
            s.DateSeparator = '-';
            return s;
        }()));
        for (int i = 0; i < c.field; ++i)
            Press(VK_RIGHT);
        const int before = changes;
        Press(c.key);
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", picker->DateTime()), c.after);
        // Each key press reports exactly one change.
        EXPECT_EQ(changes, before + 1);
    }
}

TEST_F(DateTimePickerTest, PaintsItsTextOnTheWindowColour)
{
    picker->SetDateTime(EncodeDate(2026, 12, 7));
    ShowFocused();
    const HWND hwnd = picker->Handle();
    // The field inside the border is the window colour; the button is the
    // face colour.
    EXPECT_EQ(ClientPixel(hwnd, 150, 4), ColorToRGB(clWindow));
    // x 176 is within the button at the right of the 186-wide box.
    EXPECT_EQ(ClientPixel(hwnd, 176, 4), ColorToRGB(clBtnFace));
    // Some of the text is drawn in the text colour.
    bool inked = false;
    // Scans the text area for any pixel in the text colour, so no glyph position has to be known.
    for (int x = 2; x < 80 && !inked; ++x)
        for (int y = 2; y < 19 && !inked; ++y)
            inked = ClientPixel(hwnd, x, y) == ColorToRGB(clWindowText);
    EXPECT_TRUE(inked);
    // A form file makes the class.
    EXPECT_EQ(FindClass("TDateTimePicker"), TDateTimePicker::StaticClass());
}

TEST_F(DateTimePickerTest, TheCalendarDropsInAPopUpOfItsOwnShowingTheDate)
{
    picker->SetDateTime(EncodeDateTime(2027, 3, 18, 9, 15, 0, 0));
    ShowFocused();
    ClickOn(picker, Middle(picker->ButtonRect()));
    ASSERT_TRUE(picker->DroppedDown());
    TMonthCalendar* calendar = picker->CalendarControl();
    const HWND popup = calendar->Handle();
    EXPECT_TRUE(IsWindowVisible(popup));
    // A caption-less tool window above the others, under the box; the form
    // stays active and the box keeps the focus.
    const auto style = static_cast<DWORD>(GetWindowLongA(popup, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(popup, GWL_EXSTYLE));
    EXPECT_NE(style & WS_POPUP, 0u);
    EXPECT_NE(style & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
    EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0u);
    EXPECT_NE(exStyle & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(GetActiveWindow(), form->Handle());
    EXPECT_EQ(GetFocus(), picker->Handle());
    RECT box{};
    RECT drop{};
    GetWindowRect(picker->Handle(), &box);
    GetWindowRect(popup, &drop);
    // The pop-up starts at the box's left edge, directly under it.
    EXPECT_EQ(drop.left, box.left);
    EXPECT_EQ(drop.top, box.bottom);
    EXPECT_EQ(drop.right - drop.left, calendar->MinimumSize().cx + 2);
    // The box's month with its day selected; today framed.
    EXPECT_EQ(calendar->ShownYear(), 2027);
    EXPECT_EQ(calendar->ShownMonth(), 3);
    EXPECT_EQ(calendar->Date(), EncodeDate(2027, 3, 18));
    const RECT selected = calendar->DayRect(EncodeDate(2027, 3, 18));
    // The selected day's cell is painted in the highlight colour from its corner.
    EXPECT_EQ(ClientPixel(popup, selected.left, selected.top), ColorToRGB(clHighlight));
    // Opening reports only the drop; showing the box's date in the calendar is no change.
    EXPECT_EQ(events, (std::vector<std::string>{"drop"}));
}

TEST_F(DateTimePickerTest, EveryRouteOpensAndClosesTheCalendarWithoutAChange)
{
    picker->SetDateTime(EncodeDateTime(2026, 12, 10, 14, 30, 45, 0));
    ShowFocused();
    struct Route {
        const char* name;
        std::function<void()> act;
    };
    // Every way to open is paired with every way to close: 3 x 7 runs.
    const Route opens[] = {
        {"a click on the button", [this] { ClickOn(picker, Middle(picker->ButtonRect())); }},
        {"F4", [this] { Press(VK_F4); }},
        {"Alt+Down", [this] { PressWith(VK_MENU, VK_DOWN); }},
    };
    const Route closes[] = {
        {"Escape", [this] { Press(VK_ESCAPE); }},
        {"F4", [this] { Press(VK_F4); }},
        {"Alt+Up", [this] { PressWith(VK_MENU, VK_UP); }},
        {"a click on the button", [this] { ClickOn(picker, Middle(picker->ButtonRect())); }},
        {"a click outside",
         [this] {
             ClickOn(form, {300, 150});
         }},
        {"another program activated",
         [this] {
             // Reports the form's display as no longer active, as when another program comes to
             // the front.
             DisplayActivated(nullptr, false);
             Pump();
         }},
        {"the focus moved",
         [this] {
             other->SetFocus();
             Pump();
         }},
    };
    for (const Route& open : opens) {
        for (const Route& close : closes) {
            SCOPED_TRACE(std::string(open.name) + ", then " + close.name);
            // The previous pair may have left the form inactive, so it is activated again before
            // the next run.
            if (GetActiveWindow() != form->Handle())
                DisplayActivated(form->Handle(), true);
            picker->SetFocus();
            Pump();
            // Cleared per pair so that each run shows exactly one drop and one close.
            events.clear();
            open.act();
            ASSERT_TRUE(picker->DroppedDown());
            // The calendar's day moves, but only a pick changes the box.
            Press(VK_RIGHT);
            Press(VK_NEXT);
            // Right moves the calendar's day by one and Page Down by a month, away from the box's
            // day.
            EXPECT_EQ(picker->CalendarControl()->Date(), EncodeDate(2027, 1, 11));
            close.act();
            EXPECT_FALSE(picker->DroppedDown());
            EXPECT_FALSE(IsWindowVisible(picker->CalendarControl()->Handle()));
            // However the calendar closes, the box keeps its value unless a day was picked.
            EXPECT_EQ(Stamp(picker->DateTime()), "2026-12-10 14:30:45");
            EXPECT_EQ(events, (std::vector<std::string>{"drop", "close"}));
        }
    }
    // Escape with the calendar closed is the form's again: the box does not
    // take it.
    picker->SetFocus();
    Pump();
    EXPECT_EQ(SendMessageA(picker->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
    // Once the calendar is open the box asks for every key, so Escape reaches it and closes the
    // calendar.
    Press(VK_F4);
    EXPECT_NE(SendMessageA(picker->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
}

TEST_F(DateTimePickerTest, KeysInTheOpenCalendarMoveItsDayAndEnterPicksIt)
{
    struct Case {
        std::vector<BYTE> keys;
        const char* after;
        std::vector<std::string> events;
    };
    // Each case starts on the 10th: Right moves a day, Up and Down a week, Page Up and Page Down a
    // month, and Home and End go to the month's first and last day; Enter picks the day and Escape
    // closes without one. For example Down then Page Down gives the 17th of the next month, and
    // Up, Up, Left goes 15 days back.
    const Case cases[] = {
        {{VK_RIGHT, VK_RIGHT, VK_RETURN}, "2026-12-12 14:30:45", {"drop", "change 2026-12-12 14:30:45", "close"}},
        {{VK_DOWN, VK_NEXT, VK_RETURN}, "2027-01-17 14:30:45", {"drop", "change 2027-01-17 14:30:45", "close"}},
        {{VK_UP, VK_UP, VK_LEFT, VK_RETURN}, "2026-11-25 14:30:45", {"drop", "change 2026-11-25 14:30:45", "close"}},
        {{VK_PRIOR, VK_END, VK_RETURN}, "2026-11-30 14:30:45", {"drop", "change 2026-11-30 14:30:45", "close"}},
        {{VK_HOME, VK_RETURN}, "2026-12-01 14:30:45", {"drop", "change 2026-12-01 14:30:45", "close"}},
        // Back on the same day: a pick without a change.
        {{VK_LEFT, VK_RIGHT, VK_RETURN}, "2026-12-10 14:30:45", {"drop", "close"}},
        {{VK_PRIOR, VK_ESCAPE}, "2026-12-10 14:30:45", {"drop", "close"}},
    };
    ShowFocused();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        picker->SetDateTime(EncodeDateTime(2026, 12, 10, 14, 30, 45, 0));
        events.clear();
        Press(VK_F4);
        for (const BYTE key : c.keys)
            Press(key);
        // Both Enter and Escape close the calendar.
        EXPECT_FALSE(picker->DroppedDown());
        EXPECT_EQ(Stamp(picker->DateTime()), c.after);
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(DateTimePickerTest, AClickOnADayPicksItKeepingTheTime)
{
    picker->SetDateTime(EncodeDateTime(2026, 12, 10, 14, 30, 45, 0));
    ShowFocused();
    TMonthCalendar* calendar = picker->CalendarControl();
    // The month buttons keep the calendar open; a day picks and closes.
    ClickOn(picker, Middle(picker->ButtonRect()));
    // The next-month button only changes the month shown and leaves the calendar open.
    ClickOn(calendar, Middle(calendar->NextButtonRect()));
    ASSERT_TRUE(picker->DroppedDown());
    EXPECT_EQ(calendar->ShownMonth(), 1);
    ClickOn(calendar, Middle(calendar->DayRect(EncodeDate(2027, 1, 20))));
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(Stamp(picker->DateTime()), "2027-01-20 14:30:45");
    EXPECT_EQ(events, (std::vector<std::string>{"drop", "change 2027-01-20 14:30:45", "close"}));
    // The today line picks today.
    events.clear();
    ClickOn(picker, Middle(picker->ButtonRect()));
    // Today comes from the clock fixed in SetUp, and the box's time of day is kept.
    ClickOn(calendar, Middle(calendar->TodayRect()));
    EXPECT_EQ(Stamp(picker->DateTime()), "2026-12-10 14:30:45");
    // A press on the button held down into the calendar picks the day it is
    // released on.
    events.clear();
    const POINT button = ScreenPoint(picker, Middle(picker->ButtonRect()).x, Middle(picker->ButtonRect()).y);
    // The button is pressed and held; the calendar opens on the press, before any release.
    MouseDown(button.x, button.y);
    Pump();
    ASSERT_TRUE(picker->DroppedDown());
    const POINT day = ScreenPoint(calendar, Middle(calendar->DayRect(EncodeDate(2026, 12, 24))).x,
                                  Middle(calendar->DayRect(EncodeDate(2026, 12, 24))).y);
    MouseMove(day.x, day.y);
    Pump();
    MouseUp(day.x, day.y);
    Pump();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(Stamp(picker->DateTime()), "2026-12-24 14:30:45");
    // The release of the click that dropped it picks nothing.
    events.clear();
    // The press opens the calendar; its release on the button picks nothing, so only the drop is
    // logged.
    ClickOn(picker, Middle(picker->ButtonRect()));
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(events, (std::vector<std::string>{"drop"}));
}

TEST_F(DateTimePickerTest, TypedDigitsSetTheSelectedField)
{
    // A digit that makes a valid value is written at once and reported, a zero that makes none is
    // held, and once no further digit could keep the value in range the selection moves to the
    // next field. Hour 0 is valid, so 0 9 3 0 reports four changes, while day 0 is not, so 0 7
    // reports one, and 3 5 writes day 3, then finds no day 35 and starts again at 5.
    struct Case {
        const char* name;
        TDateTimeKind kind;
        const char* before;
        std::vector<std::string> keys;
        const char* after;
        int field;    // selected afterwards
        int changes;  // OnChange count
    };
    // A year takes up to four digits and is written once, when it is full or left, so 2 0 3 1
    // reports one change, and two digits left by an arrow become 1999 for 99 and 2027 for 27. A
    // separator key moves on to the next field, and a day or month past the end is cut to the last
    // valid one.
    const Case cases[] = {
        {"two digits of a day", dtkDate, "2026-12-10 08:00:00", {"2", "5"}, "2026-12-25 08:00:00", 1, 2},
        {"a leading zero", dtkDate, "2026-12-10 08:00:00", {"0", "7"}, "2026-12-07 08:00:00", 1, 1},
        {"a day no digit can follow", dtkDate, "2026-12-10 08:00:00", {"4"}, "2026-12-04 08:00:00", 1, 1},
        {"no day 35: the 5 starts again", dtkDate, "2026-12-10 08:00:00", {"3", "5"}, "2026-12-05 08:00:00", 1, 2},
        {"a day past the month's end", dtkDate, "2026-11-10 08:00:00", {"3", "1"}, "2026-11-30 08:00:00", 1, 2},
        {"a month cuts the day", dtkDate, "2026-01-31 08:00:00", {"Right", "0", "2"}, "2026-02-28 08:00:00", 2, 1},
        {"no month 13: March", dtkDate, "2026-01-15 08:00:00", {"Right", "1", "3"}, "2026-03-15 08:00:00", 2, 1},
        {"four digits of a year",
         dtkDate,
         "2026-01-15 08:00:00",
         {"Right", "Right", "2", "0", "3", "1"},
         "2031-01-15 08:00:00",
         2,
         1},
        {"a year after a date typed whole",
         dtkDate,
         "2026-01-15 08:00:00",
         {"1", "7", "0", "6", "2", "0", "2", "8"},
         "2028-06-17 08:00:00",
         2,
         4},
        {"two digits of a year, then Left",
         dtkDate,
         "2026-01-15 08:00:00",
         {"Right", "Right", "2", "7", "Left"},
         "2027-01-15 08:00:00",
         1,
         1},
        {"99 is in the last century",
         dtkDate,
         "2026-01-15 08:00:00",
         {"Right", "Right", "9", "9", "Right"},
         "1999-01-15 08:00:00",
         0,
         1},
        {"the separator moves on", dtkDate, "2026-12-10 08:00:00", {"2", "/", "3"}, "2026-03-02 08:00:00", 2, 2},
        {"Up ends the typing and steps", dtkDate, "2026-12-10 08:00:00", {"2", "Up"}, "2026-12-03 08:00:00", 0, 2},
        {"hours and minutes", dtkTime, "2026-12-10 08:05:09", {"0", "9", "3", "0"}, "2026-12-10 09:30:09", 2, 4},
        {"an hour no digit can follow", dtkTime, "2026-12-10 08:05:09", {"7", "4", "5"}, "2026-12-10 07:45:09", 2, 3},
        {"the separator in a time", dtkTime, "2026-12-10 08:05:09", {"1", ":", "1"}, "2026-12-10 01:01:09", 1, 2},
    };
    ShowFocused();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker->SetKind(c.kind == dtkDate ? dtkTime : dtkDate);
        picker->SetKind(c.kind);  // the first field
        picker->SetDateTime(FromStamp(c.before));
        // Reset after SetDateTime, so only the typed keys are counted.
        changes = 0;
        Keys(c.keys);
        EXPECT_EQ(Stamp(picker->DateTime()), c.after);
        EXPECT_EQ(picker->SelectedField(), c.field);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(DateTimePickerTest, TheSelectedFieldIsHighlightedAndAClickSelectsOne)
{
    picker->SetDateTime(EncodeDate(2026, 12, 7));
    ShowFocused();
    const HWND hwnd = picker->Handle();
    const std::vector<RECT> fields = picker->FieldRects();
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_LT(fields[0].right, fields[1].left);  // the separator between
    // A field counts as marked when its top-left pixel is in the highlight colour.
    auto marked = [&](int index) {
        return ClientPixel(hwnd, fields[index].left, fields[index].top) == ColorToRGB(clHighlight);
    };
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    Press(VK_RIGHT);
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
    // A click in the third field selects it, moving the mark there.
    ClickOn(picker, Middle(fields[2]));
    EXPECT_EQ(picker->SelectedField(), 2);
    EXPECT_TRUE(marked(2));
    // Without the focus nothing is marked.
    other->SetFocus();
    Pump();
    EXPECT_FALSE(marked(2));
    // Without the focus the field's corner shows the plain window colour.
    EXPECT_EQ(ClientPixel(hwnd, fields[2].left, fields[2].top), ColorToRGB(clWindow));
}

TEST_F(DateTimePickerTest, APickerFreedWithItsCalendarOpenLeavesNothingBehind)
{
    ShowFocused();
    Press(VK_F4);
    ASSERT_TRUE(picker->DroppedDown());
    const HWND popup = picker->CalendarControl()->Handle();
    // While open, the calendar pop-up holds the mouse capture.
    ASSERT_EQ(GetCapture(), popup);
    // Freeing the picker with the calendar open destroys the pop-up and releases the capture with
    // it.
    delete picker;
    picker = nullptr;
    Pump();
    EXPECT_FALSE(IsWindow(popup));
    EXPECT_EQ(GetCapture(), nullptr);
    // The mouse goes where it points again.
    ClickOn(other, {20, 10});
    EXPECT_EQ(GetFocus(), other->Handle());
}

TEST_F(DateTimePickerTest, TheTimeKindsUpAndDownHalvesStepTheSelectedField)
{
    picker->SetKind(dtkTime);
    picker->SetDateTime(FromStamp("2026-12-10 08:05:09"));
    ShowFocused();
    const RECT c = picker->ClientRect();
    // Ten pixels from the right edge is where the time kind's up and down halves are.
    const int x = c.right - 10;
    // A click in the upper half steps the selected field, the hour, up by one.
    ClickOn(picker, {x, 5});
    EXPECT_EQ(Stamp(picker->DateTime()), "2026-12-10 09:05:09");
    Press(VK_RIGHT);
    // After Right selects the minutes, the lower half steps them down by one, and neither click
    // opens a calendar.
    ClickOn(picker, {x, c.bottom - 5});
    EXPECT_EQ(Stamp(picker->DateTime()), "2026-12-10 09:04:09");
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(picker->DroppedDown());
}
