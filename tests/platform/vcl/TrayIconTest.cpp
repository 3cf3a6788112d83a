// The tray icon in the notification area: hint and image shown (and handed
// to the display), animation on the clock, restore on a double click, the
// pop-up menu on the right button's release, the clicks the display reports,
// the desktop's area appearing and going away; and the media player over the
// sound seam.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/services/Sound.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/MediaPlayer.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/HeadlessDisplay.h"
#include "tests/platform/vcl/VclTest.h"

#include <filesystem>
#include <fstream>

namespace {

class TrayIconTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        FormsInit();
        MenusInit();
        TimerInit();
        Application->CreateForm(&form);
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        images = New<TImageList>(form);
        for (COLORREF colour : {kRed, kBlue}) {
            TBitmap bitmap;
            MakeBitmap(bitmap, 16, 16, colour);
            images->Add(&bitmap, nullptr);
        }
        menu = New<TPopupMenu>(form);
        for (const char* caption : {"&Restore", "-", "E&xit"}) {
            auto* item = New<TMenuItem>(form);
            item->SetCaption(caption);
            item->SetOnClick(TNotifyEvent::FromFunction(
                [this](TObject* sender) { log.push_back(StripHotkey(static_cast<TMenuItem*>(sender)->Caption())); }));
            menu->Items()->Add(item);
        }
        tray = New<TTrayIcon>(form);
        tray->SetHint("Marrowgate");
        tray->SetIcons(images);
        tray->SetPopupMenu(menu);
        tray->OnMinimize = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("minimize"); });
        tray->OnRestore = TNotifyEvent::FromFunction([this](TObject*) { log.push_back("restore"); });
        Pump();
    }
    void TearDown() override
    {
        FormsShutdown();
        ControlsTest::TearDown();
    }

    [[nodiscard]] const TTrayAreaIcon* Shown() const
    {
        for (const TTrayAreaIcon& icon : TrayAreaIcons())
            if (icon.Window == tray->Handle())
                return &icon;
        return nullptr;
    }
    // The icon as the display was told of it.
    [[nodiscard]] const TTrayAreaIcon* OnDisplay() const
    {
        for (const TTrayAreaIcon& icon : display->TrayIcons())
            if (icon.Window == tray->Handle())
                return &icon;
        return nullptr;
    }
    // A click as the display reports it, at a screen point and a time.
    void DisplayClick(int button, POINT at, DWORD time)
    {
        DisplayTrayMouse(tray->Handle(), 1, button, true, at, time);
        DisplayTrayMouse(tray->Handle(), 1, button, false, at, time + 40);
    }

    TForm* form = nullptr;
    TImageList* images = nullptr;
    TPopupMenu* menu = nullptr;
    TTrayIcon* tray = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TrayIconTest, TheAreaShowsTheHintAndTheChosenImage)
{
    const TTrayAreaIcon* icon = Shown();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Tip, "Marrowgate");
    ASSERT_EQ(icon->Pixels.size(), 256u);
    EXPECT_EQ(icon->Pixels[0], 0xFFFF0000u);
    tray->SetIconIndex(1);
    EXPECT_EQ(Shown()->Pixels[0], 0xFF0000FFu);
    tray->SetVisible(false);
    EXPECT_EQ(Shown(), nullptr);
    tray->SetVisible(true);
    EXPECT_NE(Shown(), nullptr);
    delete tray;
    EXPECT_TRUE(TrayAreaIcons().empty());
}

TEST_F(TrayIconTest, AnimationStepsThroughTheImagesOnTheClock)
{
    tray->SetAnimateInterval(500);
    tray->SetAnimate(true);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(500);
        Pump();
        seen.push_back(tray->IconIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1}));
    tray->SetAnimate(false);
    clock.Advance(2000);
    Pump();
    EXPECT_EQ(tray->IconIndex(), 1);
}

TEST_F(TrayIconTest, MinimizeHidesTheMainFormAndADoubleClickRestoresIt)
{
    tray->Minimize();
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(TrayAreaMouse(tray->Handle(), 1, WM_LBUTTONDOWN));
    TrayAreaMouse(tray->Handle(), 1, WM_LBUTTONUP);
    EXPECT_FALSE(form->Visible()) << "a single click does not restore";
    TrayAreaMouse(tray->Handle(), 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(log, (std::vector<std::string>{"minimize", "restore"}));
    EXPECT_FALSE(TrayAreaMouse(tray->Handle(), 2, WM_LBUTTONDBLCLK));
}

TEST_F(TrayIconTest, TheRightButtonsReleasePopsUpTheMenu)
{
    SetCursorPos(500, 400);
    // The menu's loop takes the keys queued before the release: the third
    // row (after the separator) is "Exit".
    Key(VK_UP, false);
    Key(VK_UP, true);
    Key(VK_RETURN, false);
    Key(VK_RETURN, true);
    TrayAreaMouse(tray->Handle(), 1, WM_RBUTTONDOWN);
    EXPECT_TRUE(log.empty()) << "not on the press";
    TrayAreaMouse(tray->Handle(), 1, WM_RBUTTONUP);
    Pump();
    EXPECT_EQ(log, std::vector<std::string>{"Exit"});
    EXPECT_EQ(menu->PopupComponent(), tray);
    EXPECT_EQ(menu->PopupPoint().x, 500);
}

TEST_F(TrayIconTest, TheMediaPlayerPlaysWaveFilesThroughTheSoundPlayer)
{
    auto recorder = std::make_unique<TRecordingSoundPlayer>();
    TRecordingSoundPlayer* calls = recorder.get();
    SetSoundPlayer(std::move(recorder));
    const auto folder = std::filesystem::temp_directory_path() / ("mg_media_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string wave = (folder / "message.wav").string();
    std::ofstream(wave, std::ios::binary).write("RIFF\x24\0\0\0WAVEfmt ", 16);
    const std::string bogus = (folder / "bogus.wav").string();
    std::ofstream(bogus, std::ios::binary) << "MThd";

    auto* player = New<TMediaPlayer>(form);
    player->SetVisible(false);
    player->SetParent(form);
    EXPECT_EQ(ExpectMessage([&] { player->Play(); }), "The media player is not open");
    player->SetFileName(wave);
    player->Open();
    player->Play();
    EXPECT_EQ(player->Mode(), mpPlaying);
    player->Stop();
    EXPECT_EQ(player->Mode(), mpStopped);
    player->SetFileName(bogus);
    EXPECT_EQ(ExpectMessage([&] { player->Open(); }), "Cannot play the file " + bogus + ": it is no wave file");
    player->SetFileName((folder / "missing.wav").string());
    EXPECT_THROW(player->Open(), EMCIDeviceError);
    EXPECT_EQ(calls->Calls(), (std::vector<std::string>{"play " + wave, "stop"}));
    SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
    std::filesystem::remove_all(folder);
}

TEST_F(TrayIconTest, MinimisingTheFormTakesItToTheTray)
{
    form->SetWindowState(wsMinimized);
    Pump();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(log, std::vector<std::string>{"minimize"});
    TrayAreaMouse(tray->Handle(), 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), wsNormal);

    // Without MinimizeToTray the form just minimises; without the icon the
    // form's chained procedure goes on working.
    log.clear();
    tray->SetMinimizeToTray(false);
    form->SetWindowState(wsMinimized);
    Pump();
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(log.empty());
    form->SetWindowState(wsNormal);
    delete tray;
    form->SetWindowState(wsMinimized);
    Pump();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_TRUE(log.empty());
}

TEST_F(TrayIconTest, WhereTheUserCannotReachTheAreaTheFormStaysMinimisedInPlace)
{
    // A real desktop with no bridge to its notification area: hiding the
    // form there would leave the user nothing to bring it back with.
    auto& headless = dynamic_cast<THeadlessDisplay&>(CurrentDisplay());
    headless.SetNotificationArea(false);
    const RECT before = form->BoundsRect();
    form->SetWindowState(wsMinimized);
    Pump();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_TRUE(log.empty());
    // The desktop restores it (a task bar, a window manager) through the
    // system command, back where it was.
    SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_EQ(form->WindowState(), wsNormal);
    const RECT after = form->BoundsRect();
    EXPECT_TRUE(EqualRect(&after, &before));
    headless.SetNotificationArea(true);
}

// Under a window manager that decides whether a window is minimised (the
// display asks it): the form goes into the tray only while the user can
// reach the area and its icon is shown there, minimised by the window
// system at once; otherwise its minimise, as another form's always, is
// asked of the window manager, and the form stays shown and normal until
// the window manager iconifies it.
TEST_F(TrayIconTest, OnlyTheIconsFormGoesIntoTheTrayAndOnlyWhereItsIconCanBeSeen)
{
    auto& headless = dynamic_cast<THeadlessDisplay&>(CurrentDisplay());
    headless.SetAsksMinimized(true);
    TForm* other = New<TForm>(Application);
    other->SetBounds(500, 100, 300, 200);
    other->Show();
    Pump();

    SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(log, std::vector<std::string>{"minimize"});
    EXPECT_EQ(headless.Record(form->Handle())->minimizeAsks, 0);
    tray->Restore();
    Pump();
    log.clear();

    // Another form: asked, it stays as it is.
    SendMessageA(other->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(other->Visible());
    EXPECT_EQ(other->WindowState(), wsNormal);
    EXPECT_EQ(headless.Record(other->Handle())->minimizeAsks, 1);

    // The area out of reach, or the icon not shown: the icon's form too.
    for (const bool reachable : {false, true}) {
        SCOPED_TRACE(reachable ? "the icon not shown" : "the area out of reach");
        headless.SetNotificationArea(reachable);
        tray->SetVisible(reachable ? false : true);
        Pump();
        const int asked = headless.Record(form->Handle())->minimizeAsks;
        form->SetWindowState(wsMinimized);
        Pump();
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(form->WindowState(), wsNormal);
        EXPECT_EQ(headless.Record(form->Handle())->minimizeAsks, asked + 1);
        EXPECT_TRUE(log.empty());
    }
    tray->SetVisible(true);
    headless.SetAsksMinimized(false);
    delete other;
}

TEST_F(TrayIconTest, TheDisplayShowsTheIconAndItsImageFollowsTheIconIndex)
{
    const TTrayAreaIcon* icon = OnDisplay();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Tip, "Marrowgate");
    EXPECT_EQ(icon->CallbackMessage, TTrayIcon::CallbackMessage());
    EXPECT_EQ(icon->Width, 16);
    EXPECT_EQ(icon->Height, 16);
    ASSERT_EQ(icon->Pixels.size(), 256u);
    EXPECT_EQ(icon->Pixels[0], 0xFFFF0000u);
    // The animation reaches the display on every step.
    tray->SetAnimateInterval(500);
    tray->SetAnimate(true);
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(500);
        Pump();
        seen.push_back(OnDisplay()->Pixels[0]);
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}));
    tray->SetAnimate(false);
    tray->SetHint("Marrowgate: a new ticket");
    EXPECT_EQ(OnDisplay()->Tip, "Marrowgate: a new ticket");
    tray->SetVisible(false);
    EXPECT_EQ(OnDisplay(), nullptr);
    tray->SetVisible(true);
    EXPECT_NE(OnDisplay(), nullptr);
    delete tray;
    EXPECT_TRUE(display->TrayIcons().empty());
}

TEST_F(TrayIconTest, TheDisplaysClicksOnTheIconRestoreTheFormAndOpenTheMenuAtThePointer)
{
    form->SetWindowState(wsMinimized);
    Pump();
    ASSERT_FALSE(form->Visible());
    DisplayClick(1, POINT{1000, 5}, 1000);
    Pump();
    EXPECT_FALSE(form->Visible()) << "a single click does not restore";
    DisplayClick(1, POINT{1000, 5}, 2000);
    DisplayClick(1, POINT{1000, 5}, 2200);
    Pump();
    EXPECT_TRUE(form->Visible()) << "a double click restores";
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(log, (std::vector<std::string>{"minimize", "restore"}));

    // The right button's release opens the menu where the pointer is; the
    // menu's loop takes the keys queued before it ("Exit", after the
    // separator).
    log.clear();
    Key(VK_UP, false);
    Key(VK_UP, true);
    Key(VK_RETURN, false);
    Key(VK_RETURN, true);
    DisplayClick(3, POINT{1010, 6}, 5000);
    Pump();
    EXPECT_EQ(log, std::vector<std::string>{"Exit"});
    EXPECT_EQ(menu->PopupPoint().x, 1010);
    EXPECT_EQ(menu->PopupPoint().y, 6);
}

TEST_F(TrayIconTest, TheAreaGoingAwayBringsBackTheFormHiddenInIt)
{
    // Hidden in the area, which then goes away: the form comes back.
    form->SetWindowState(wsMinimized);
    Pump();
    ASSERT_FALSE(form->Visible());
    display->SetNotificationArea(false);
    Pump();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(log, (std::vector<std::string>{"minimize", "restore"}));

    // Without an area the form minimises in place, and an area appearing
    // leaves it there.
    log.clear();
    form->SetWindowState(wsMinimized);
    Pump();
    display->SetNotificationArea(true);
    Pump();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), wsMinimized);
    SendMessageA(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();

    // The area going away and coming back while the form is shown changes
    // nothing; minimising then goes to the new area.
    display->SetNotificationArea(false);
    Pump();
    display->SetNotificationArea(true);
    Pump();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_TRUE(log.empty());
    form->SetWindowState(wsMinimized);
    Pump();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(log, std::vector<std::string>{"minimize"});
    tray->Restore();

    // The area going away between the minimising and the hiding: the form
    // stays minimised in place.
    log.clear();
    form->SetWindowState(wsMinimized);
    display->SetNotificationArea(false);
    Pump();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_TRUE(log.empty());
    display->SetNotificationArea(true);
    form->SetWindowState(wsNormal);
    Pump();

    // Shown again by other means while it was in the area: that is the
    // icon's restore, once; the area going away does not restore it a second
    // time.
    log.clear();
    tray->Minimize();
    form->Show();
    display->SetNotificationArea(false);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"minimize", "restore"}));
    display->SetNotificationArea(true);

    // The area going away and back before the program's next turn (a tray
    // run again at once, which holds the icon again by then): the form
    // stays in it, reachable through the icon.
    log.clear();
    form->SetWindowState(wsMinimized);
    Pump();
    ASSERT_FALSE(form->Visible());
    display->SetNotificationArea(false);
    display->SetNotificationArea(true);
    Pump();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(log, std::vector<std::string>{"minimize"});
    tray->Restore();
    Pump();
    EXPECT_TRUE(form->Visible());
}

// With another program in front, a timer's focus on a control of the form
// only waits for the form's activation: the form is not activated or
// raised. The icon's double click and its menu's Restore, the user's own
// requests, still bring the form up, to that control.
TEST_F(TrayIconTest, InTheBackgroundAFocusWaitsButTheIconStillBringsTheFormUp)
{
    auto* edit = New<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 100, 20);
    auto* other = New<TEdit>(form);
    other->SetParent(form);
    other->SetBounds(10, 40, 100, 20);
    other->SetFocus();
    Pump();
    for (const bool fromMenu : {false, true}) {
        SCOPED_TRACE(fromMenu ? "the menu's Restore" : "a double click");
        DisplayActivated(nullptr, false);
        ASSERT_EQ(GetActiveWindow(), nullptr);
        edit->SetFocus();
        EXPECT_EQ(GetFocus(), nullptr);
        EXPECT_EQ(GetActiveWindow(), nullptr);
        EXPECT_EQ(display->Activations().back(), form->Handle()) << "from before";
        const std::size_t activations = display->Activations().size();
        EXPECT_EQ(display->AttentionRequests().back(), form->Handle());
        // The user comes back: the control has the focus.
        DisplayActivated(form->Handle(), true);
        EXPECT_EQ(GetFocus(), edit->Handle());
        EXPECT_EQ(display->Activations().size(), activations + 1);

        // Hidden in the tray while another program is in front.
        other->SetFocus();
        form->SetWindowState(wsMinimized);
        Pump();
        ASSERT_FALSE(form->Visible());
        DisplayActivated(nullptr, false);
        EXPECT_EQ(GetFocus(), nullptr);
        if (fromMenu) {
            menu->Items()->Items(0)->SetOnClick(TNotifyEvent::FromFunction([this](TObject*) { tray->Restore(); }));
            menu->Items()->Items(0)->Click();
        } else {
            TrayAreaMouse(tray->Handle(), 1, WM_LBUTTONDBLCLK);
        }
        Pump();
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(GetActiveWindow(), form->Handle());
        EXPECT_EQ(display->Activations().back(), form->Handle());
        EXPECT_EQ(GetFocus(), other->Handle());
    }
}

// The desktop brings back the form hidden in the tray (wmctrl -a maps its
// window, a task bar still lists it): the display posts the restore, and may
// report the keyboard on the window before or after the restore is carried
// out. Either way the form is shown as Show shows it, active, with the focus
// on the control that had it, which takes the keys typed; a click into
// another control takes the focus there. The restore is the icon's own, as
// its double click's: OnRestore fires once, and the icon no longer holds the
// form for hidden (an area going away brings nothing back twice).
TEST_F(TrayIconTest, TheDesktopsRestoreOfTheFormInTheTrayGivesTheKeysToItsControl)
{
    auto* first = New<TEdit>(form);
    first->SetParent(form);
    first->SetBounds(10, 10, 100, 20);
    auto* edit = New<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(10, 40, 100, 20);
    int shown = 0;
    form->OnShow = TNotifyEvent::FromFunction([&shown](TObject*) { ++shown; });
    for (const bool keysFirst : {true, false}) {
        SCOPED_TRACE(keysFirst ? "the keyboard reported before the restore" : "the restore first");
        edit->SetText("");
        edit->SetFocus();
        Pump();
        ASSERT_EQ(GetFocus(), edit->Handle());
        log.clear();
        form->SetWindowState(wsMinimized);
        Pump();
        ASSERT_FALSE(form->Visible());
        DisplayActivated(nullptr, false);  // the window withdrawn, the keys elsewhere
        shown = 0;

        if (keysFirst) {
            DisplayActivated(form->Handle(), true);
            EXPECT_NE(GetActiveWindow(), form->Handle()) << "active while hidden";
        }
        PostMessageA(form->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
        Pump();
        if (!keysFirst)
            DisplayActivated(form->Handle(), true);
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(log, std::vector<std::string>({"minimize", "restore"}));
        EXPECT_EQ(form->WindowState(), wsNormal);
        EXPECT_EQ(GetActiveWindow(), form->Handle());
        EXPECT_EQ(GetFocus(), edit->Handle());
        Press('K');
        EXPECT_EQ(edit->Text(), "k");
        // The user clicks into the other box and types there.
        const POINT at = ScreenPoint(first, 5, 5);
        Click(at.x, at.y);
        Pump();
        EXPECT_EQ(GetFocus(), first->Handle());
        first->SetText("");
        Press('J');
        EXPECT_EQ(first->Text(), "j");
    }
}
