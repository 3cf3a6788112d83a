// The pop-up notifier: its place, automatic and fixed; sliding in and out,
// or simply showing where sliding is not to be had; the stay time, with a
// tick count that wraps; hiding on a click and on the close cross.
#include <gtest/gtest.h>

#include "platform/rtl/DynLib.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"
#include "skin/SUIMSNPopForm.h"
#include "skin/Suipublic.h"
#include "tests/skin/SkinTest.h"

#include <vector>

namespace {

// What the stand-in AnimateWindow was asked.
std::vector<DWORD> gAnimations;

// Records the flags it is asked for, then shows the window without activating it or hides it at
// once, according to AW_HIDE; the duration is ignored and it always reports success.
BOOL RecordingAnimateWindow(HWND hwnd, DWORD, DWORD flags)
{
    gAnimations.push_back(flags);
    ShowWindow(hwnd, (flags & AW_HIDE) != 0 ? SW_HIDE : SW_SHOWNOACTIVATE);
    return TRUE;
}

// Fixture: a shown host form owns the notifier, which gets a title and a message. Each OnClose
// adds to `closes`, and the recorded animations are cleared at the end of SetUp, so only the
// test's own calls are recorded.
class SuiMSNPopFormTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 200, 150);
        form->Show();
        Pump();
        pop = New<TsuiMSNPopForm>(form);
        pop->SetTitle("Signal");
        pop->SetMessageText("EUR/USD buy at 1.0842");
        pop->OnClose = TNotifyEvent::FromFunction([this](TObject*) { ++closes; });
        gAnimations.clear();
    }
    void TearDown() override
    {
        // The real AnimateWindow is put back, so a later test does not see another test's entry.
        UseAnimateWindow(reinterpret_cast<void*>(&AnimateWindow));
        SkinControlTest::TearDown();
    }

    // The user32 AnimateWindow the notifier finds: `entry`, or none.
    static void UseAnimateWindow(void* entry)
    {
        // The user32 handle is freed and the entry unregistered first; with nullptr, no
        // AnimateWindow entry is left for the notifier to find.
        SUIFreeUser32();
        UnregisterBuiltinEntry("User32.dll", "AnimateWindow");
        if (entry != nullptr)
            RegisterBuiltinEntry("User32.dll", "AnimateWindow", entry);
    }

    // Asks Windows directly whether the pop-up window is visible.
    [[nodiscard]] bool Shown() const { return IsWindowVisible(pop->Window()->Handle()) != FALSE; }

    static RECT WorkArea()
    {
        RECT area{};
        // A failed lookup is reported but still returns an all-zero rectangle.
        EXPECT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
        return area;
    }

    TForm* form = nullptr;
    TsuiMSNPopForm* pop = nullptr;
    int closes = 0;
};

}  // namespace

TEST_F(SuiMSNPopFormTest, DefaultsAndTheWindowTakeThePictureSize)
{
    EXPECT_EQ(pop->AnimateTime(), 400);
    EXPECT_EQ(pop->StayTime(), 2000);
    EXPECT_TRUE(pop->AutoPosition());
    EXPECT_FALSE(pop->ClickHide());
    EXPECT_EQ(pop->TitleFont()->Color(), static_cast<TColor>(0x00800000));
    EXPECT_EQ(pop->MessageFont()->Color(), static_cast<TColor>(0x00800000));
    TfrmMSNPopForm* window = pop->Window();
    // The window takes the picture's size of 200x120, and the labels below are placed relative to
    // that size.
    EXPECT_EQ(window->Width(), 200);
    EXPECT_EQ(window->Height(), 120);
    EXPECT_EQ(window->lbl_title->BoundsRect().left, 10);
    EXPECT_EQ(window->lbl_title->Top(), 5);
    EXPECT_EQ(window->lbl_title->Width(), 200 - 30);
    EXPECT_EQ(window->lbl_title->Height(), 18);
    EXPECT_EQ(window->lbl_text->Top(), 40);
    EXPECT_EQ(window->lbl_text->Width(), 200 - 20);
    EXPECT_EQ(window->lbl_text->Height(), 120 - 50);
    // The timer ticks every 100 ms and stays off until a pop-up.
    EXPECT_EQ(window->Timer1->Interval(), 100U);
    EXPECT_FALSE(window->Timer1->Enabled());
    const LONG style = GetWindowLongA(window->Handle(), GWL_STYLE);
    EXPECT_NE(style & WS_POPUP, 0);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongA(window->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(SuiMSNPopFormTest, ItStandsAtTheWorkAreasCornerOrWhereItIsTold)
{
    UseAnimateWindow(reinterpret_cast<void*>(&RecordingAnimateWindow));
    int shows = 0;
    pop->OnShow = TNotifyEvent::FromFunction([&shows](TObject*) { ++shows; });
    pop->Popup();
    const RECT area = WorkArea();
    // With automatic placement the window sits 18 pixels in from the work area's right edge, flush
    // with its bottom; for example, a 1920x1040 area puts it at (1702, 920).
    EXPECT_EQ(pop->Window()->Left(), area.right - 200 - 18);
    EXPECT_EQ(pop->Window()->Top(), area.bottom - 120);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(pop->Window()->lbl_title->Caption(), "Signal");
    EXPECT_EQ(pop->Window()->lbl_text->Caption(), "EUR/USD buy at 1.0842");
    pop->Close();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(closes, 1);
    // With AutoPosition off, the window goes exactly to PositionX and PositionY.
    pop->SetAutoPosition(false);
    pop->SetPositionX(33);
    pop->SetPositionY(44);
    pop->Popup();
    EXPECT_EQ(pop->Window()->Left(), 33);
    EXPECT_EQ(pop->Window()->Top(), 44);
    // Both times it slid in; the close slid out.
    EXPECT_EQ(gAnimations, (std::vector<DWORD>{0x40008, 0x50004, 0x40008}));
}

TEST_F(SuiMSNPopFormTest, ItShowsAndHidesWithoutSlidingWhenThatIsNotToBeHad)
{
    UseAnimateWindow(nullptr);
    // With no entry registered, SUIAnimateWindow reports failure, yet Popup and Close still show
    // and hide the window and record no animation.
    ASSERT_FALSE(SUIAnimateWindow(pop->Window()->Handle(), 10, 0x40008));
    pop->Popup();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(pop->Window()->Visible());
    EXPECT_EQ(pop->Window()->LastAnimation(), 0U);
    pop->Close();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(pop->Window()->Visible());
    EXPECT_EQ(closes, 1);
}

TEST_F(SuiMSNPopFormTest, TheStayTimeCountsFromTheShowInTimerSteps)
{
    UseAnimateWindow(reinterpret_cast<void*>(&RecordingAnimateWindow));
    pop->SetStayTime(1000);
    // The clock is moved on before the show so that the show tick is not zero.
    clock.Advance(5000);
    pop->Popup();
    for (int i = 0; i < 9; ++i) {
        clock.Advance(100);
        Pump();
    }
    // After nine 100 ms steps it is still up; the tenth step reaches the 1000 ms stay time and
    // hides it.
    EXPECT_TRUE(Shown()) << "900 ms";
    clock.Advance(100);
    Pump();
    EXPECT_FALSE(Shown()) << "1000 ms";
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(pop->Window()->Timer1->Enabled());
    EXPECT_EQ(gAnimations.back(), 0x50004U) << "a timed hide slides out";
    // A tick count that wraps after the show ends the stay.
    clock.SetTicks(0xFFFFFFC0ULL);
    pop->Popup();
    EXPECT_EQ(pop->Window()->ShowTick(), 0xFFFFFFC0U);
    clock.Advance(100);
    Pump();
    // Only one 100 ms step has passed, yet the window is hidden and `closes` reaches 2.
    EXPECT_FALSE(Shown());
    EXPECT_EQ(closes, 2);
}

TEST_F(SuiMSNPopFormTest, AClickHidesItOnlyWithClickHide)
{
    UseAnimateWindow(reinterpret_cast<void*>(&RecordingAnimateWindow));
    int titleClicks = 0;
    int textClicks = 0;
    pop->OnTitleClick = TNotifyEvent::FromFunction([&titleClicks](TObject*) { ++titleClicks; });
    pop->OnClick = TNotifyEvent::FromFunction([&textClicks](TObject*) { ++textClicks; });
    pop->Popup();
    Pump();
    TfrmMSNPopForm* window = pop->Window();
    // (5,30) lies left of and between the two labels, on the window itself; (20,10) is on the
    // title label and (50,60) on the message label. The three clicks fire OnTitleClick and OnClick
    // once each and do not hide the window.
    MouseDown(window, 5, 30);
    MouseUp(window, 5, 30);
    MouseDown(window, 20, 10);
    MouseUp(window, 20, 10);
    MouseDown(window, 50, 60);
    MouseUp(window, 50, 60);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(titleClicks, 1);
    EXPECT_EQ(textClicks, 1);
    pop->Close();
    // With ClickHide on, a click on the bare window hides it.
    pop->SetClickHide(true);
    pop->Popup();
    Pump();
    MouseDown(window, 5, 30);
    MouseUp(window, 5, 30);
    EXPECT_FALSE(Shown());
    pop->Popup();
    Pump();
    MouseDown(window, 50, 60);
    MouseUp(window, 50, 60);
    EXPECT_FALSE(Shown()) << "a click on the message is a click on the window";
    EXPECT_EQ(textClicks, 1) << "hidden at the press, the click never completes";
    EXPECT_EQ(closes, 3);
}

TEST_F(SuiMSNPopFormTest, TheCloseCrossHidesAtOnceWithoutSlidingOut)
{
    UseAnimateWindow(reinterpret_cast<void*>(&RecordingAnimateWindow));
    pop->Popup();
    Pump();
    gAnimations.clear();
    // (168,12) falls on the close cross, which hides the window straight away: no animation is
    // recorded, none is stored as the last one, and the timer stops.
    MouseDown(pop->Window(), 168, 12);
    MouseUp(pop->Window(), 168, 12);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(gAnimations.empty());
    EXPECT_EQ(pop->Window()->LastAnimation(), 0U);
    EXPECT_FALSE(pop->Window()->Timer1->Enabled());
    EXPECT_EQ(closes, 1);
    // The next hide slides again.
    pop->Popup();
    pop->Close();
    EXPECT_EQ(gAnimations.back(), 0x50004U);
    // Just outside the cross is no close.
    pop->Popup();
    Pump();
    // (177,12) is just outside the cross, so the window stays up.
    MouseDown(pop->Window(), 177, 12);
    MouseUp(pop->Window(), 177, 12);
    EXPECT_TRUE(Shown());
}
