// The start-up: the thirty objects in their order with their globals, the
// main window after construction (session fields, hidden administration,
// the theme under a folder with blanks, the tray icon), and an exception in
// a constructor, which ends the program with its message on stderr.
#include "app/Startup.h"
#include "app/MainFormSrc.h"
#include "app/local_DM.h"
#include "app/login.h"
#include "app/newUser.h"
#include "app/server_DM.h"
#include "chart/engine/TeCanvas.h"
#include "forms/DisclaimerForm.h"
#include "forms/FormSupport.h"
#include "forms/StatusForm.h"
#include "forms/SystemSettingsForm.h"
#include "forms/subscribeForm.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/services/Sound.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIForm.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPageControl.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace {

// The class names in the order the creation observer reports them and the order Application lists
// its components. There are 30 entries, and both the count and the per-index checks below rely on
// this list.
const std::vector<std::string> kCreationOrder = {"TMainForm",
                                                 "TLoginForm",
                                                 "TlocalDM",
                                                 "TserverDM",
                                                 "TNewUserForm",
                                                 "TUserAdminForm",
                                                 "TAddUserForm",
                                                 "TAddCurrencyForm",
                                                 "TCurrencyAdminForm",
                                                 "TAdminAddCurrencyForm",
                                                 "TSignalAdminForm",
                                                 "TAddTicketForm",
                                                 "TsubscribeForm",
                                                 "TUserPreferencesForm",
                                                 "TVersionManagerForm",
                                                 "TUploadPatchForm",
                                                 "TWaitForm",
                                                 "TDisclaimerForm",
                                                 "TContactForm",
                                                 "TRulesForm",
                                                 "TAboutForm",
                                                 "TStrategyAdminForm",
                                                 "TAddStrategyForm",
                                                 "TLotsizeAdminForm",
                                                 "TConfigureLotsizeForm",
                                                 "TConfigureAllLotsizeForm",
                                                 "TViewLogForm",
                                                 "TStatusForm",
                                                 "TBroadcastEmailForm",
                                                 "TSystemSettingsForm"};

class StartupTest : public TProgramTest {
protected:
    // The observer is cleared before the base teardown because test lambdas capture a finished
    // test's locals by reference. A later creation must not call into them.
    void TearDown() override
    {
        SetCreationObserver(nullptr);
        TProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(StartupTest, CreatesTheThirtyObjectsInOrderEachGlobalSetFirst)
{
    std::vector<std::string> created;
    // The observer receives each class name as its object is created, before the next one starts.
    SetCreationObserver([&](const char* className) { created.emplace_back(className); });
    Create();
    EXPECT_EQ(created, kCreationOrder);
    EXPECT_EQ(Application->Title(), "Marrowgate");
    // Each global holds its object, and the application owns them all.
    const std::vector<TComponent*> objects = {MainForm,      LoginForm,      localDM,    serverDM,          NewUserForm,
                                              subscribeForm, DisclaimerForm, StatusForm, SystemSettingsForm};
    // Only the nine objects with a global shown here are checked for a value and for Application
    // as owner; the remaining 21 are covered by the class-name check below.
    for (TComponent* object : objects) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Owner(), Application);
    }
    EXPECT_EQ(Application->ComponentCount(), 30);
    // Index i of Application's components matches kCreationOrder[i], so the application lists its
    // components in creation order: index 0 is TMainForm and index 29 is TSystemSettingsForm.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(Application->Components(i)->ClassName(), kCreationOrder[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Application->MainForm(), MainForm);
    // The main window's constructor wrote the program folder through its
    // global, which was already set.
    EXPECT_EQ(MainForm->programFolder, folder.string() + "/");

    // Stopping frees them all and clears the globals.
    StopProgram();
    // After StopProgram the globals read null; they are compared as void pointers so that pointers
    // of different types fit in one list.
    for (const void* global : {static_cast<const void*>(MainForm), static_cast<const void*>(localDM),
                               static_cast<const void*>(serverDM), static_cast<const void*>(SystemSettingsForm)})
        EXPECT_EQ(global, nullptr);
    // The program is started again on a fresh headless display, as the chart test also does after
    // StopProgram, so the fixture ends with a running program.
    SetDisplay(std::make_unique<THeadlessDisplay>());
    StartProgram();
}

TEST_F(StartupTest, TheMainWindowStartsWithNobodyLoggedInAndItsDesignValues)
{
    Create();
    TMainForm& m = *MainForm;
    EXPECT_EQ(m.username, "");
    EXPECT_EQ(m.password, "");
    EXPECT_EQ(m.sessionId, "");
    EXPECT_EQ(m.userId, "");
    EXPECT_FALSE(m.loggedIn);
    EXPECT_EQ(m.userType, 0);
    EXPECT_TRUE(m.chatPagePath.empty());
    EXPECT_EQ(m.statusText, "");
    EXPECT_FALSE(m.reconnected);
    // The twenty room slots all start with no lines and no last sender.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(m.roomLineCount[static_cast<std::size_t>(i)], 0);
        EXPECT_EQ(m.roomLastSender[static_cast<std::size_t>(i)], "");
    }
    EXPECT_FALSE(m.windowShown);
    EXPECT_EQ(m.trayTickCount, 0);
    EXPECT_EQ(m.mt4Enabled, 0);
    EXPECT_EQ(m.mgEnabled, 0);
    EXPECT_FALSE(m.usersListed || m.ticketsListed || m.strategiesListed);
    EXPECT_FALSE(m.initialising || m.exitRequested || m.connected);

    EXPECT_EQ(m.Caption(), "Marrowgate (Version 0.1a)");
    EXPECT_EQ(m.ClientWidth(), 1300);
    // The skinned frame draws its title bar where the caption was: the
    // designed area and the caption's rows.
    EXPECT_GE(m.ClientHeight(), 784);
    // The height may grow by at most the system caption height plus 2. For example, with a
    // 23-pixel caption the accepted range is 784 to 809.
    EXPECT_LE(m.ClientHeight(), 784 + GetSystemMetrics(SM_CYCAPTION) + 2);
    EXPECT_EQ(m.Position(), poDesktopCenter);
    EXPECT_TRUE(m.AlphaBlend());
    EXPECT_EQ(m.AlphaBlendValue(), 0);
    // Each of the six timers is built disabled and keeps its design interval, for example
    // MessageTimer at 2500 ms and disconnectTimer at 25000 ms; the timer's name is streamed into
    // any failure.
    const std::vector<std::pair<TTimer*, unsigned>> timers = {{m.MessageTimer, 2500U},      {m.chatTimer, 200U},
                                                              {m.disconnectTimer, 25000U},  {m.trayTimer, 500U},
                                                              {m.AutomatedStrategy, 1000U}, {m.ExitTimer, 500U}};
    for (const auto& [timer, interval] : timers) {
        EXPECT_FALSE(timer->Enabled()) << timer->Name();
        EXPECT_EQ(timer->Interval(), interval) << timer->Name();
    }
    const std::vector<std::string> pages = {
        "Discussion",       "Pending Orders", "Live Orders",      "Completed Orders",
        "Cancelled Orders", "Performance",    "Real Time Charts", "Log"};
    ASSERT_EQ(m.PagesControl->GetPageCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m.PagesControl->GetPage(i)->Caption(), pages[static_cast<std::size_t>(i)]);
    // The order and performance selectors as designed.
    const auto combo = [&](const char* name) { return FormComponent<TsuiComboBox>(&m, name, "test"); };
    for (const char* name :
         {"pendingStrategyTypeCB", "liveStrategyTypeCB", "completedStrategyTypeCB", "cancelledStrategyTypeCB",
          "resultsStrategyTypeCB", "drawdownStrategyTypeCB", "equityStrategyTypeCB"}) {
        // Items()->Text() puts CRLF after every item, the last included, and the double blanks are
        // part of the designed captions.
        EXPECT_EQ(combo(name)->Items()->Text(), "Live  (Approved )\r\nBeta  (Under Review )\r\n") << name;
        EXPECT_EQ(combo(name)->ItemIndex(), 0) << name;
    }
    for (const char* name : {"pendingStrategyCB", "liveStrategyCB", "completedStrategyCB", "cancelledStrategyCB"})
        EXPECT_EQ(combo(name)->Text(), "All Strategies") << name;
    EXPECT_EQ(combo("dateCB")->Text(), "7 days");
    EXPECT_EQ(combo("liveDateCB")->Text(), "1 month");
    // liveDateCB shows "1 month" and holds nine choices in all.
    EXPECT_EQ(combo("liveDateCB")->Items()->Count(), 9);
    EXPECT_EQ(combo("resultsPeriodCB")->Items()->Text(), "Weekly Results\r\nMonthly Results\r\nYearly Results\r\n");
    EXPECT_EQ(combo("drawdownPeriodCB")->Items()->Text(), "Monthly Results\r\nYearly Results\r\n");
    auto* chartPages = FormComponent<TsuiPageControl>(&m, "ChartPC", "test");
    ASSERT_EQ(chartPages->GetPageCount(), 3);
    EXPECT_EQ(chartPages->GetPage(0)->Caption(), "Results");
    EXPECT_EQ(chartPages->GetPage(1)->Caption(), "Drawdown");
    EXPECT_EQ(chartPages->GetPage(2)->Caption(), "Equity Curve");
    // The third page, Equity Curve, is the one active after construction.
    EXPECT_EQ(chartPages->ActivePage(), chartPages->GetPage(2));
    EXPECT_EQ(FormComponent<TLabel>(&m, "totalLabel", "test")->Caption(), "0 pips");
    EXPECT_EQ(FormComponent<TLabel>(&m, "percentageLabel", "test")->Caption(), "0");
    // The browsers are only looked up by name here, to show they exist.
    for (const char* name : {"pendingBrowser", "liveBrowser", "completedBrowser", "deletedBrowser"})
        EXPECT_NE(m.FindComponent(name), nullptr) << name;
    EXPECT_EQ(m.TrayIcon1->Hint(), "Marrowgate");
    EXPECT_TRUE(m.TrayIcon1->MinimizeToTray());
    EXPECT_TRUE(m.TrayIcon1->Visible());
    EXPECT_EQ(m.TrayIcon1->PopupMenu(), m.PopupMenu1);
    EXPECT_EQ(m.TrayIcon1->AnimateInterval(), 500U);
}

TEST_F(StartupTest, AMemberSeesNoAdministrationAfterConstruction)
{
    Create();
    TMainForm& m = *MainForm;
    // Eleven menu items are hidden from a member; with the log tab they make the twelve things the
    // next test expects an administrator to see.
    const std::vector<TMenuItem*> hidden = {
        m.SignalManager1,  m.UserManager1,     m.SystemSettings1,        m.CurrencyManager1, m.N1,           m.N3,
        m.VersionManager1, m.StrategyManager1, m.DeleteAllLocalTickets1, m.BroadcastEmail1,  m.RefreshMT4EA1};
    for (TMenuItem* item : hidden)
        EXPECT_FALSE(item->Visible()) << item->Name();
    EXPECT_FALSE(m.logTB->TabVisible());
    // These items and the seven tabs stay visible for every user.
    for (TMenuItem* item : {m.Exit1, m.UserPreferences1, m.N4, m.N5, m.Rules1, m.ContactUs1, m.N2, m.About1})
        EXPECT_TRUE(item->Visible()) << item->Name();
    for (TsuiTabSheet* sheet :
         {m.discussionTB, m.pendingTB, m.liveTB, m.completedTB, m.deletedTB, m.performanceTB, m.chartsTB})
        EXPECT_TRUE(sheet->TabVisible()) << sheet->Name();
}

TEST_F(StartupTest, AnAdministratorSeesTheTwelveItemsAndConnectsWithHisOwnLogin)
{
    Create();
    TMainForm& m = *MainForm;
    // The database's own account is used, so the connections made for an administrator can
    // succeed.
    m.username = Db().user;
    m.password = Db().password;
    // Passing 1 shows the administrator items and log tab and, per the checks below, connects both
    // MyConnection and patchConnection and shows the disconnect label.
    m.ConfigureAccessRights(1);
    for (TMenuItem* item :
         {m.SignalManager1, m.UserManager1, m.SystemSettings1, m.CurrencyManager1, m.N1, m.N3, m.VersionManager1,
          m.StrategyManager1, m.DeleteAllLocalTickets1, m.BroadcastEmail1, m.RefreshMT4EA1})
        EXPECT_TRUE(item->Visible()) << item->Name();
    EXPECT_TRUE(m.logTB->TabVisible());
    EXPECT_TRUE(serverDM->MyConnection->Connected());
    EXPECT_TRUE(serverDM->patchConnection->Connected());
    EXPECT_TRUE(m.disconnectLabel->Visible());
    EXPECT_FALSE(Application->Terminated());

    // A login the database refuses ends the program with the message, and
    // the start-up there: the silent exception leaves for its caller.
    m.password = "not the password";
    // The connection is dropped first, so the second call has to log in again, this time with the
    // refused password.
    serverDM->MyConnection->Disconnect();
    EXPECT_THROW(m.ConfigureAccessRights(1), EAbort);
    EXPECT_TRUE(Application->Terminated());
    // A dialog is recorded as "title|text". Here the title is the application title and the text
    // is the refusal shown before the program ends.
    EXPECT_EQ(Dialogs(), std::vector<std::string>{
                             "Marrowgate|You do not have permission to connect to the server - please contact the "
                             "system administrator"});
}

TEST_F(StartupTest, TheThemeIsLoadedFromTheProgramFolderEvenWithBlanksInIt)
{
    Create();
    // The assert makes sure the folder really contains a blank, so a passing test shows the theme
    // is found in spite of it.
    ASSERT_NE(folder.string().find(' '), std::string::npos);
    // The separator is kept exactly as built, a '/' from the folder followed by a backslash before
    // the file name, and the file is still usable.
    EXPECT_EQ(MainForm->suiFileTheme1->ThemeFile(), folder.string() + "/\\brantor.sui");
    EXPECT_TRUE(MainForm->suiFileTheme1->CanUse());
}

TEST_F(StartupTest, AnExceptionInTheFifthConstructorStopsTheCreation)
{
    std::vector<std::string> created;
    // The observer throws on the fifth class name, TNewUserForm. The exception leaves Create, and
    // only the four earlier objects stay owned by Application.
    SetCreationObserver([&](const char* className) {
        created.emplace_back(className);
        if (created.size() == 5)
            throw Exception("the fifth object could not be made");
    });
    EXPECT_THROW(Create(), Exception);
    EXPECT_EQ(created.size(), 5U);
    EXPECT_EQ(Application->ComponentCount(), 4);
}

// The whole program as main runs it: the exception goes to stderr and the
// exit code is not 0.
TEST(RunMarrowgateTest, AnExceptionDuringStartUpWritesStderrAndExitsNonZero)
{
    // The process id keeps parallel runs apart, and the blank in the name makes the run go through
    // a folder with a space in it.
    const auto folder = std::filesystem::temp_directory_path() / ("mg run " + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    SetProgramFolder(folder.string() + "/");
    ::setenv("MG_DISPLAY", "headless", 1);
    int made = 0;
    SetCreationObserver([&](const char*) {
        if (++made == 5)
            throw Exception("no new-user window today");
    });
    testing::internal::CaptureStderr();
    const int status = RunMarrowgate();
    const std::string err = testing::internal::GetCapturedStderr();
    // This test has no fixture TearDown, so the observer, program folder and temporary folder are
    // reset right after the run, before any expectation is checked.
    SetCreationObserver(nullptr);
    SetProgramFolder("");
    std::filesystem::remove_all(folder);
    // The exit status only has to be non-zero, and the exception's text must appear somewhere in
    // the captured stderr.
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("no new-user window today"), std::string::npos) << err;
}

// A program that ends on a failure (the updater that would not start) ends
// with the application's exit code.
TEST(RunMarrowgateTest, AnswersTheApplicationsExitCode)
{
    const auto folder = std::filesystem::temp_directory_path() / ("mg exit " + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    SetProgramFolder(folder.string() + "/");
    ::setenv("MG_DISPLAY", "headless", 1);
    // TSystemSettingsForm is the last of the thirty objects. Setting exit code 4 and terminating
    // there lets the whole start-up finish before RunMarrowgate hands the code back.
    SetCreationObserver([](const char* className) {
        if (std::string_view(className) == "TSystemSettingsForm") {
            Application->SetExitCode(4);
            Application->Terminate();
        }
    });
    const int status = RunMarrowgate();
    SetCreationObserver(nullptr);
    SetProgramFolder("");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(status, 4);
}

TEST_F(StartupTest, TheChartMarkupAndFiltersStartAndStopWithTheProgram)
{
    // The program's start-up has run (the fixture): marks and titles draw
    // their markup, rotated gradients go through the rotate filter.
    EXPECT_NE(TeeHtmlTextOut, nullptr);
    EXPECT_NE(TeeGradientRotate, nullptr);
    StopProgram();
    EXPECT_EQ(TeeHtmlTextOut, nullptr);
    EXPECT_EQ(TeeGradientRotate, nullptr);
    SetDisplay(std::make_unique<THeadlessDisplay>());
    StartProgram();
    EXPECT_NE(TeeGradientRotate, nullptr);
}

TEST_F(StartupTest, TheSoundPlayersNoticeGoesToTheEventLogNotStderr)
{
    // The program's start-up has run (the fixture).
    std::vector<std::string> events;
    // The previous sink is kept so it can be put back before the expectations, leaving the event
    // log as the fixture had it.
    TEventLogSink previous =
        SetEventLogSink([&](int type, const AnsiString& location, const AnsiString& description, std::uint8_t) {
            events.push_back(std::to_string(type) + " " + location + " " + description);
        });
    testing::internal::CaptureStderr();
    SoundNotice("No audio device (no card); sounds are not played.");
    const std::string err = testing::internal::GetCapturedStderr();
    SetEventLogSink(std::move(previous));
    EXPECT_EQ(err, "");
    // A notice is logged as type 3 with the location "PlayWaveFile(0)", and nothing is written to
    // stderr.
    EXPECT_EQ(events, std::vector<std::string>{"3 PlayWaveFile(0) No audio device (no card); sounds are not played."});
}

TEST_F(StartupTest, EverySkinnedWindowShowsItsTitleBarAndMenuBarAboveItsControls)
{
    // A control the layout does not place (no alignment) stays where the
    // form file puts it: never over the frame's title bar or menu bar, which
    // could then be neither seen nor used to move the window.
    Create();
    int frames = 0;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (form->ComponentCount() == 0)
            continue;  // the empty window of its class that nothing shows
        TsuiForm* frame = nullptr;
        // The frame is the first direct child control that is a TsuiForm; a window without one is
        // reported and left out of the count.
        for (int c = 0; c < form->ControlCount() && frame == nullptr; ++c)
            frame = dynamic_cast<TsuiForm*>(form->Controls(c));
        if (frame == nullptr) {
            ADD_FAILURE() << form->ClassName() << " " << form->Name() << " has no skinned frame";
            continue;
        }
        ++frames;
        int barsBottom = 0;
        // barsBottom is the lowest bottom edge among the visible bars. For example, a title bar at
        // top 0 with height 24 and a menu bar at top 24 with height 20 give 44.
        for (TControl* bar : {static_cast<TControl*>(frame->TitleBar()), static_cast<TControl*>(frame->MenuBar())})
            if (bar != nullptr && bar->Visible())
                barsBottom = std::max(barsBottom, bar->Top() + bar->Height());
        EXPECT_GT(barsBottom, 0) << form->Name();
        for (int c = 0; c < frame->ControlCount(); ++c) {
            TControl* control = frame->Controls(c);
            // The bars themselves and any aligned control, which the layout places, are skipped.
            // Every other control must start at or below barsBottom.
            if (control == frame->TitleBar() || control == frame->MenuBar() || control->Align() != alNone)
                continue;
            EXPECT_GE(control->Top(), barsBottom) << form->Name() << "." << control->Name();
        }
    }
    EXPECT_EQ(frames, 27);  // one a form file
}
