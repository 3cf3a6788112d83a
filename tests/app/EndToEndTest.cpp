// The program as a new user meets it, on the SDL2 display of a real
// (virtual) X server: RunMarrowgate starts everything, the disclaimer is
// accepted and the seeded member logs in by injected mouse clicks and keys,
// and the main window shows. Screenshots of the three windows are written
// to the working folder and must not be blank.
//
// CTest runs this under tests/with-xvfb as app.end_to_end_under_xvfb; without an X
// display it skips, and under Xvfb (MG_XVFB set) a display SDL2 cannot open
// is a failure.
#include "app/Deployment.h"
#include "app/MainFormSrc.h"
#include "app/Startup.h"
#include "app/login.h"
#include "app/server_DM.h"
#include "data/mysql/MyAccess.h"
#include "forms/DisclaimerForm.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngFile.h"
#include "platform/rtl/Paths.h"
#include "platform/services/Shell.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Display.h"
#include "platform/win/SdlDisplay.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIEdit.h"
#include "tests/app/Keystrokes.h"
#include "tests/app/ProgramFixture.h"
#include "tests/support/CommandDouble.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace {

// The number of different colours in a window's screenshot (0 when none
// could be taken), saved as `png` on the way.
int ColoursOf(TWinControl* window, const char* png)
{
    for (int i = 0; i < 20; ++i)
        Application->ProcessMessages();
    HBITMAP shot = CurrentDisplay().Screenshot(window->Handle());
    if (shot == nullptr)
        return 0;
    EXPECT_TRUE(SavePngFile(shot, png));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    BITMAP info{};
    GetObject(shot, sizeof info, &info);
    std::set<COLORREF> colours;
    for (int y = 0; y < info.bmHeight; y += 3)
        for (int x = 0; x < info.bmWidth; x += 3)
            colours.insert(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    return static_cast<int>(colours.size());
}

// A left click in the middle of a control, as the mouse would make it.
void Click(TControl* control)
{
    const POINT p = control->ClientToScreen({control->Width() / 2, control->Height() / 2});
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void Type(const char* text)
{
    QueueCharacters(text);
}

void PressEnter()
{
    keybd_event(VK_RETURN, 0, 0, 0);
    keybd_event(VK_RETURN, 0, KEYEVENTF_KEYUP, 0);
}

// Ends the test when it hangs: once the ceiling has passed before the test
// is over, it fails the test naming what it was waiting for, prints every
// thread's stack (with gdb, where installed) and ends the process, long
// before CTest's limit would end it with nothing said. The ceiling only
// catches a hang: on two loaded cores the login and the initialisation
// after it took nearly three minutes.
class THangWatch {
public:
    explicit THangWatch(std::chrono::seconds ceiling) : ceiling_(ceiling), thread_([this] { Run(); }) {}

    ~THangWatch()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            over_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    THangWatch(const THangWatch&) = delete;
    THangWatch& operator=(const THangWatch&) = delete;

    // What the test waits for from now on.
    void Awaiting(const char* what)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        awaiting_ = what;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, ceiling_, [this] { return over_; }))
            return;
        ADD_FAILURE() << "Gave up after " << ceiling_.count() << " s waiting for " << awaiting_
                      << "; the threads' stacks follow";
        std::fflush(stdout);
        const std::string gdb = "command -v gdb >/dev/null && gdb -p " + std::to_string(getpid()) +
                                " -batch -nx -ex 'thread apply all bt 40' 2>/dev/null | grep -a '^#\\|^Thread' >&2";
        // A child may read this process's stacks where ptrace is limited to ancestors.
        prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        static_cast<void>(std::system(gdb.c_str()));
        std::fflush(stderr);
        std::_Exit(1);
    }

    const std::chrono::seconds ceiling_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool over_ = false;
    std::string awaiting_ = "the program to start";
    std::thread thread_;
};

// Watches for the main window once the login is through, shoots it and
// ends the program. A tick stops its timer while it works: the shot runs
// the loop, and on a busy machine it outlasts the interval, so a tick due
// meanwhile would start another shot inside it, and that one another,
// and the loop would never get back to the program's end.
class TMainWindowWatch {
public:
    void Start(TTimer* timer, THangWatch& hang)
    {
        timer_ = timer;
        hang_ = &hang;
        timer_->SetInterval(200);
        timer_->SetOnTimer(TNotifyEvent::Bind<&TMainWindowWatch::Tick>(this));
        timer_->SetEnabled(true);
    }

    void Tick(TObject*)
    {
        timer_->SetEnabled(false);
        if (MainForm == nullptr || !MainForm->loggedIn || !MainForm->Visible() || MainForm->AlphaBlend()) {
            timer_->SetEnabled(true);
            return;
        }
        mainColours = ColoursOf(MainForm, "end_to_end_main.png");
        mainShown = true;
        hang_->Awaiting("the program to end after the main window showed");
        Application->Terminate();
    }

    bool mainShown = false;
    int mainColours = 0;

private:
    TTimer* timer_ = nullptr;
    THangWatch* hang_ = nullptr;
};

class EndToEnd : public TCommandDoubleTest {
protected:
    EndToEnd() : TCommandDoubleTest(false) {}

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "No X display; CTest runs this test under tests/with-xvfb (app.end_to_end_under_xvfb)";
        TCommandDoubleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = MakeProgramFolder("mg end to end " + std::to_string(getpid()));
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        SetProcessLauncher(std::make_unique<TRecordingProcessLauncher>());
        std::string error;
        std::unique_ptr<TDisplay> sdl = CreateSdlDisplay(&error);
        if (!sdl) {
            if (std::getenv("MG_XVFB") != nullptr)
                FAIL() << "SDL2 could not open the virtual display: " << error;
            GTEST_SKIP() << "SDL2 cannot open the display: " << error;
        }
        SetDisplay(std::move(sdl));
    }

    void TearDown() override
    {
        SetCreationObserver(nullptr);
        ClearModalScript();
        SetProcessLauncher(nullptr);
        SetSoundPlayer(std::make_unique<TRecordingSoundPlayer>());
        SetProgramFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        TCommandDoubleTest::TearDown();
    }

    std::filesystem::path folder;
};

}  // namespace

TEST_F(EndToEnd, DisclaimerLoginAndTheMainWindow)
{
    TScopedDialogs dialogs;
    THangWatch hang(std::chrono::minutes(10));
    TMainWindowWatch watch;
    // Once the data modules exist, the server module goes to the double and
    // its databases, and the watch starts.
    SetCreationObserver([&](const char* className) {
        if (std::string(className) != "TNewUserForm")
            return;
        PointServerModuleAt(Double(), Db());
        watch.Start(New<TTimer>(Application), hang);
    });
    int disclaimerColours = 0;
    int loginColours = 0;
    hang.Awaiting("the disclaimer");
    SetModalScript([&](TCustomForm& form) {
        if (&form == DisclaimerForm) {
            disclaimerColours = ColoursOf(DisclaimerForm, "end_to_end_disclaimer.png");
            hang.Awaiting("the login window after the disclaimer's Accept");
            Click(DisclaimerForm->suiButton1);
        } else if (&form == LoginForm) {
            loginColours = ColoursOf(LoginForm, "end_to_end_login.png");
            hang.Awaiting("the main window after the login was typed and Enter pressed");
            Click(LoginForm->usernameEdit);
            Type("testmember");
            Click(LoginForm->passwordEdit);
            Type("memberpass1");
            PressEnter();
        }
    });

    const int status = RunMarrowgate();
    hang.Awaiting("the test's checks after the program ended");

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(watch.mainShown);
    EXPECT_GT(disclaimerColours, 2);
    EXPECT_GT(loginColours, 2);
    EXPECT_GT(watch.mainColours, 2);
    std::vector<std::string> bodies;
    for (const TDoubleRequest& request : Server().RequestLog())
        bodies.push_back(request.body);
    ASSERT_GE(bodies.size(), 2U);
    EXPECT_TRUE(bodies[0].starts_with("command=login&username=testmember&session_id=")) << bodies[0];
    EXPECT_TRUE(bodies[0].ends_with("&password=memberpass1&reconnect_flag=0")) << bodies[0];
    // The initialisation asks for the members first; the preferences follow
    // the login.
    EXPECT_TRUE(bodies[1].starts_with("username=testmember&session_id=")) << bodies[1];
    EXPECT_TRUE(bodies[1].ends_with("&command=list-users-logged-in")) << bodies[1];
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(),
                            [](const std::string& body) {
                                return body.starts_with("command=get-user-preferences&username=testmember&");
                            }),
              1);
    for (const TDialogRequest& request : dialogs->Requests())
        ADD_FAILURE() << "unexpected dialog: " << request.caption << ": " << request.text;
}
