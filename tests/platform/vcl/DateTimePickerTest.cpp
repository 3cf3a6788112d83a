// The date-and-time picker: code writes keep the exact value and stay quiet,
// the user's keys and calendar picks change one part and report it, and the
// box paints its text and button.
#include "platform/vcl/DateTimePicker.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "tests/platform/vcl/ControlsTest.h"

#include <cmath>

namespace {

class DateTimePickerTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        FormsInit();
        form = New<TForm>(Application);
        form->SetBounds(100, 100, 300, 200);
        picker = New<TDateTimePicker>(form);
        picker->SetParent(form);
        picker->SetBounds(10, 10, 186, 21);
        picker->OnChange = TNotifyEvent::FromFunction([this](TObject*) { ++changes; });
    }
    void TearDown() override
    {
        FormsShutdown();
        ControlsTest::TearDown();
    }
    void ShowFocused()
    {
        form->Show();
        picker->SetFocus();
        Pump();
    }

    TForm* form = nullptr;
    TDateTimePicker* picker = nullptr;
    int changes = 0;
};

}  // namespace

TEST_F(DateTimePickerTest, CodeWritesStoreTheExactValueWithoutReportingIt)
{
    const TDateTime value = EncodeDateTime(2026, 12, 7, 23, 50, 17, 250) + 1e-9;
    picker->SetDateTime(value);
    EXPECT_EQ(picker->DateTime(), value);
    EXPECT_EQ(picker->Text(), "07/12/2026");
    picker->SetKind(dtkTime);
    EXPECT_EQ(picker->Text(), "23:50:17");
    EXPECT_EQ(picker->DateTime(), value);
    // The parts: writing one keeps the other.
    EXPECT_EQ(picker->Date(), EncodeDate(2026, 12, 7));
    picker->SetDate(EncodeDateTime(2027, 1, 31, 4, 0, 0, 0));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", picker->DateTime()), "2027-01-31 23:50:17.250");
    picker->SetTime(EncodeDateTime(2000, 5, 5, 9, 5, 0, 0));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", picker->DateTime()), "2027-01-31 09:05:00.000");
    EXPECT_EQ(changes, 0);
}

TEST_F(DateTimePickerTest, ACalendarPickKeepsTheTimeAndReportsTheChange)
{
    picker->SetDateTime(EncodeDateTime(2026, 12, 10, 14, 30, 45, 0));
    std::vector<std::string> events;
    picker->OnDropDown = TNotifyEvent::FromFunction([&](TObject*) { events.emplace_back("drop"); });
    picker->OnCloseUp = TNotifyEvent::FromFunction([&](TObject*) { events.emplace_back("close"); });
    ShowFocused();
    // The button opens the calendar.
    const RECT button = picker->ButtonRect();
    POINT p = ScreenPoint(picker, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_FALSE(picker->PickDate(2026, 2, 30));
    EXPECT_TRUE(picker->DroppedDown());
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
        picker->SetKind(c.kind == dtkDate ? dtkTime : dtkDate);
        picker->SetKind(c.kind);  // back to the first field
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
    EXPECT_EQ(ClientPixel(hwnd, 176, 4), ColorToRGB(clBtnFace));
    // Some of the text is drawn in the text colour.
    bool inked = false;
    for (int x = 2; x < 80 && !inked; ++x)
        for (int y = 2; y < 19 && !inked; ++y)
            inked = ClientPixel(hwnd, x, y) == ColorToRGB(clWindowText);
    EXPECT_TRUE(inked);
    // A form file makes the class.
    EXPECT_EQ(FindClass("TDateTimePicker"), TDateTimePicker::StaticClass());
}
