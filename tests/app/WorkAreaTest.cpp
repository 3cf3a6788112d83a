// Every window of the program against a small screen: what each opens at on
// a work area of 1024 x 768 less a task bar. A window whose design size does
// not fit opens cut to the work area, inside it; one that fits keeps its
// size, and one centred on the screen is centred in the work area.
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

}  // namespace
