// Every window of the program against a small screen: what each opens at on
// a work area of 1024 x 768 less a task bar. A window whose design size does
// not fit opens cut to the work area, inside it; one that fits keeps its
// size, and one centred on the screen is centred in the work area.
#include "forms/AboutForm.h"
#include "forms/ContactForm.h"
#include "platform/vcl/Screen.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

class WorkAreaTest : public TCreatedProgramTest {
protected:
    // Shown and hidden again as a user opens and closes it, with the
    // program's own handlers of showing out of the way: only the window
    // system, the form and its frame place it.
    static RECT ShowAndHide(TCustomForm* form)
    {
        const TNotifyEvent onShow = form->OnShow;
        const TNotifyEvent onHide = form->OnHide;
        const TNotifyEvent onActivate = form->OnActivate;
        const TNotifyEvent onDeactivate = form->OnDeactivate;
        form->OnShow = {};
        form->OnHide = {};
        form->OnActivate = {};
        form->OnDeactivate = {};
        form->Show();
        RECT shown{};
        GetWindowRect(form->Handle(), &shown);
        form->Hide();
        form->OnShow = onShow;
        form->OnHide = onHide;
        form->OnActivate = onActivate;
        form->OnDeactivate = onDeactivate;
        return shown;
    }

    static void SetWorkArea(const RECT& screen, const RECT& work)
    {
        static_cast<THeadlessDisplay&>(CurrentDisplay()).SetMonitors({TMonitor{screen, work}});
    }
};

TEST_F(WorkAreaTest, EveryWindowOpensWithinASmallWorkArea)
{
    // The windows too large for the small work area, and in which way.
    struct TCut {
        bool width;
        bool height;
    };
    const std::map<std::string, TCut> cut = {
        {"MainForm", {true, true}},
        {"UserAdminForm", {true, false}},
        {"RulesForm", {false, true}},
    };

    // The size each window shows with where there is room for it.
    SetWorkArea({0, 0, 1920, 1200}, {0, 0, 1920, 1200});
    std::map<std::string, SIZE> designed;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        const RECT shown = ShowAndHide(form);
        designed[std::string(form->Name())] = SIZE{shown.right - shown.left, shown.bottom - shown.top};
    }

    const RECT work{0, 0, 1024, 728};
    SetWorkArea({0, 0, 1024, 768}, work);
    std::set<std::string> seenCut;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        const std::string name(form->Name());
        SCOPED_TRACE(name);
        const RECT shown = ShowAndHide(form);
        const SIZE design = designed[name];
        EXPECT_GE(shown.left, work.left);
        EXPECT_GE(shown.top, work.top);
        EXPECT_LE(shown.right, work.right);
        EXPECT_LE(shown.bottom, work.bottom);
        const auto found = cut.find(name);
        const bool cutWidth = found != cut.end() && found->second.width;
        const bool cutHeight = found != cut.end() && found->second.height;
        if (cutWidth || cutHeight)
            seenCut.insert(name);
        EXPECT_EQ(shown.right - shown.left, cutWidth ? work.right - work.left : design.cx);
        EXPECT_EQ(shown.bottom - shown.top, cutHeight ? work.bottom - work.top : design.cy);
        if (form->Position() == poScreenCenter || form->Position() == poDesktopCenter) {
            EXPECT_EQ(shown.left, (work.right - (shown.right - shown.left)) / 2);
            EXPECT_EQ(shown.top, (work.bottom - (shown.bottom - shown.top)) / 2);
        }
    }
    EXPECT_EQ(seenCut.size(), cut.size());
}

// Maximised and restored on the small work area, the main window fills the
// work area and comes back to its fitted bounds.
TEST_F(WorkAreaTest, TheMainWindowMaximisesAndRestoresWithinTheWorkArea)
{
    const RECT work{0, 0, 1024, 728};
    SetWorkArea({0, 0, 1024, 768}, work);
    const RECT opened = ShowAndHide(MainForm);
    EXPECT_EQ(opened, work);
    MainForm->OnShow = {};
    MainForm->Show();
    MainForm->SetWindowState(wsMaximized);
    Application->ProcessMessages();
    RECT maximised{};
    GetWindowRect(MainForm->Handle(), &maximised);
    EXPECT_LE(maximised.left, work.left);
    EXPECT_GE(maximised.right, work.right);
    EXPECT_LE(maximised.bottom, work.bottom + 4);
    MainForm->SetWindowState(wsNormal);
    Application->ProcessMessages();
    RECT restored{};
    GetWindowRect(MainForm->Handle(), &restored);
    EXPECT_EQ(restored, work);
}

// On two monitors, About and Contact Us (made once, shown from the Help
// menu again and again) open centred over the main window on its monitor
// at each showing, after the main window moved from one monitor to the
// other and back, maximised there or not.
TEST_F(WorkAreaTest, AboutAndContactUsOpenOverTheMainWindowAtEveryShowing)
{
    static_cast<THeadlessDisplay&>(CurrentDisplay())
        .SetMonitors(
            {TMonitor{{0, 0, 1600, 1000}, {0, 0, 1600, 970}}, TMonitor{{1600, 0, 3200, 1000}, {1600, 0, 3200, 1000}}});
    MainForm->OnShow = {};
    MainForm->OnActivate = {};
    struct TDialog {
        TCustomForm* form;
        void (TMainForm::*open)(TObject*);
    };
    const TDialog dialogs[] = {{AboutForm, &TMainForm::About1Click}, {ContactForm, &TMainForm::ContactUs1Click}};
    struct TPlace {
        const char* name;
        RECT mainAt;
        bool maximised;
        RECT work;  // of the monitor it is on
    };
    const TPlace places[] = {
        {"on the second monitor", {1750, 60, 2750, 760}, false, {1600, 0, 3200, 1000}},
        {"back on the first", {100, 100, 1100, 800}, false, {0, 0, 1600, 970}},
        {"maximised on the second", {1750, 60, 2750, 760}, true, {1600, 0, 3200, 1000}},
        {"maximised on the first", {100, 100, 1100, 800}, true, {0, 0, 1600, 970}},
    };
    for (const TPlace& place : places) {
        SCOPED_TRACE(place.name);
        MainForm->SetWindowState(wsNormal);
        MainForm->SetBoundsRect(place.mainAt);
        MainForm->Show();
        if (place.maximised)
            MainForm->SetWindowState(wsMaximized);
        Application->ProcessMessages();
        RECT main{};
        GetWindowRect(MainForm->Handle(), &main);
        for (const TDialog& dialog : dialogs) {
            SCOPED_TRACE(std::string(dialog.form->Name()));
            RECT shown{};
            OnModal[dialog.form] = [&] {
                GetWindowRect(dialog.form->Handle(), &shown);
                // Dragged elsewhere before it closes: that place does not count.
                DisplayMovedWindow(dialog.form->Handle(),
                                   RECT{5, 5, 5 + (shown.right - shown.left), 5 + (shown.bottom - shown.top)});
                dialog.form->SetModalResult(mrCancel);
            };
            (MainForm->*dialog.open)(nullptr);
            const int width = shown.right - shown.left;
            const int height = shown.bottom - shown.top;
            EXPECT_EQ(shown.left, main.left + ((main.right - main.left) - width) / 2);
            EXPECT_EQ(shown.top, main.top + ((main.bottom - main.top) - height) / 2);
            EXPECT_GE(shown.left, place.work.left);
            EXPECT_GE(shown.top, place.work.top);
            EXPECT_LE(shown.right, place.work.right);
            EXPECT_LE(shown.bottom, place.work.bottom);
        }
    }
    MainForm->SetWindowState(wsNormal);
    MainForm->Hide();
}

}  // namespace
