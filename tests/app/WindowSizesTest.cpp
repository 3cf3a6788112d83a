// The windows that can use more room follow their size, as their form files
// set it up (anchors and alignment): at their least size, at the size they
// open with, on a 1366 x 768 screen less a panel and on a 1920 x 1080 one,
// every control lies whole inside its parent and so inside the window,
// no two controls side by side overlap, and each control keeps the edges
// its table names (the chat view follows the window's right and bottom
// edges less its margins, the buttons keep to the corner, the order pages
// fill their tab below the selectors). Pictures of each window at each size
// go to the folder MG_SHOT_DIR names.
#include "app/MainFormSrc.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Screen.h"
#include "platform/win/HeadlessDisplay.h"
#include "skin/SUIButton.h"
#include "skin/SUIPageControl.h"
#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Which distances of a control stay as they were at the form file's size:
// its left and top, and its gaps to the parent's right and bottom edges.
// "LTRB" keeps all four, so the control grows both ways.
struct TEdges {
    const char* control;
    const char* kept;
};

struct TWindowCase {
    const char* form;
    int minWidth;
    int minHeight;
    std::vector<TEdges> edges;
    // Each of these at least this wide and high at the least size.
    std::vector<std::pair<const char*, SIZE>> useful;
    // The pages pictured at each size (none: the window as it is).
    std::vector<const char*> pictured;
};

struct TPlace {
    RECT bounds{};
    SIZE parent{};
};

class WindowSizesTest : public TCreatedProgramTest {
protected:
    void SetUp() override
    {
        TCreatedProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AcceptDisclaimerBefore();
        LoginAs("testadmin", "adminpass1");
    }

    static TCustomForm* Form(const char* name)
    {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->Name() == name)
                return Screen->Forms(i);
        return nullptr;
    }

    static TControl* Find(TWinControl* in, const char* name)
    {
        for (int i = 0; i < in->ControlCount(); ++i) {
            TControl* c = in->Controls(i);
            if (c->Name() == name)
                return c;
            if (auto* w = dynamic_cast<TWinControl*>(c))
                if (TControl* found = Find(w, name))
                    return found;
        }
        return nullptr;
    }

    static std::string Label(TControl* c)
    {
        return c->Name().empty() ? std::string(c->ClassName()) : std::string(c->Name());
    }

    static bool Overlap(const RECT& a, const RECT& b)
    {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }

    // Every control shown lies inside its parent's client area, and no two
    // shown siblings overlap unless the pair is one that shares its place.
    void CheckInside(TWinControl* parent, const std::string& where)
    {
        static const std::set<std::string> skipped = {
            "webPanel",  // the banner's strip, no higher than 0 until a banner loads
            "browser",   // the lot-size window's unseen page reader, off the screen
        };
        static const std::set<std::pair<std::string, std::string>> sharing = {
            {"CppWebBrowser1", "flickerPanel"},  // the snapshot covers the chat view
            {"TradingEnabledPanel", "TradingDisabledPanel"},
        };
        const RECT client = parent->ClientRect();
        std::vector<TControl*> shown;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (!c->Visible() || skipped.contains(std::string(c->Name())))
                continue;
            // The pages of a page control share their place; each is looked
            // at while it shows (CheckEveryPage).
            if (auto* page = dynamic_cast<TsuiTabSheet*>(c); page != nullptr && page->PageControl() != nullptr) {
                if (page == page->PageControl()->ActivePage())
                    CheckInside(page, where + "." + Label(c));
                continue;
            }
            const RECT r = c->BoundsRect();
            const std::string path = where + "." + Label(c);
            EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                        r.bottom <= client.bottom && r.right > r.left && r.bottom > r.top)
                << path << " [" << r.left << " " << r.top << " " << r.right << " " << r.bottom << "] in "
                << client.right << " x " << client.bottom;
            for (TControl* other : shown) {
                std::string a(other->Name());
                std::string b(c->Name());
                if (b < a)
                    std::swap(a, b);
                if (!sharing.contains({a, b}))
                    EXPECT_FALSE(Overlap(r, other->BoundsRect())) << path << " overlaps " << Label(other);
            }
            shown.push_back(c);
            if (auto* w = dynamic_cast<TWinControl*>(c))
                CheckInside(w, path);
        }
    }

    // Each page of each page control in turn, then the controls inside.
    void CheckEveryPage(TWinControl* parent, const std::string& where)
    {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* pages = dynamic_cast<TsuiPageControl*>(parent->Controls(i));
            if (pages == nullptr) {
                if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)); w != nullptr && w->Visible())
                    CheckEveryPage(w, where + "." + Label(w));
                continue;
            }
            TsuiTabSheet* was = pages->ActivePage();
            for (int p = 0; p < pages->GetPageCount(); ++p) {
                TsuiTabSheet* page = pages->GetPage(p);
                if (!page->TabVisible())
                    continue;
                pages->SetActivePage(page);
                Application->ProcessMessages();
                CheckInside(page, where + "." + Label(page));
                CheckEveryPage(page, where + "." + Label(page));
            }
            pages->SetActivePage(was);
        }
    }

    static TPlace Place(TControl* c)
    {
        const RECT parent = c->Parent()->ClientRect();
        return {c->BoundsRect(), {parent.right, parent.bottom}};
    }

    void Shot(TCustomForm* form, const std::string& size)
    {
        const char* dir = std::getenv("MG_SHOT_DIR");
        if (dir == nullptr)
            return;
        for (int i = 0; i < 5; ++i)
            Application->ProcessMessages();
        auto* display = dynamic_cast<THeadlessDisplay*>(&CurrentDisplay());
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(display->SaveScreenshot(form->Handle(),
                                            std::string(dir) + "/" + std::string(form->Name()) + "-" + size + ".png"));
    }

    // The window shown, then at each size: the least (asked for 1 x 1), the
    // size it opened with, 1366 x 728 and 1920 x 1080.
    void CheckSizes(const TWindowCase& w)
    {
        SCOPED_TRACE(w.form);
        TCustomForm* form = Form(w.form);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Constraints()->MinWidth(), w.minWidth);
        EXPECT_EQ(form->Constraints()->MinHeight(), w.minHeight);
        EXPECT_EQ(form->BorderStyle(), bsSizeable);
        form->Show();
        Application->ProcessMessages();
        const SIZE opened{form->Width(), form->Height()};
        std::map<std::string, TPlace> designed;
        for (const TEdges& e : w.edges) {
            TControl* c = Find(form, e.control);
            ASSERT_NE(c, nullptr) << e.control;
            designed[e.control] = Place(c);
        }
        struct Size {
            const char* name;
            SIZE size;
        };
        const Size sizes[] = {
            {"least", {1, 1}}, {"opened", opened}, {"1366x728", {1366, 728}}, {"1920x1080", {1920, 1080}}};
        for (const Size& s : sizes) {
            SCOPED_TRACE(s.name);
            form->SetBounds(0, 0, s.size.cx, s.size.cy);
            Application->ProcessMessages();
            if (s.size.cx == 1) {
                EXPECT_EQ(form->Width(), w.minWidth);
                EXPECT_EQ(form->Height(), w.minHeight);
            }
            CheckInside(form, w.form);
            CheckEveryPage(form, w.form);
            for (const TEdges& e : w.edges) {
                SCOPED_TRACE(e.control);
                TControl* c = Find(form, e.control);
                // A control on a page is placed once its page shows.
                if (auto* page = dynamic_cast<TsuiTabSheet*>(c->Parent()); page != nullptr && page->PageControl())
                    page->PageControl()->SetActivePage(page);
                Application->ProcessMessages();
                const TPlace was = designed[e.control];
                const TPlace now = Place(c);
                const std::string kept = e.kept;
                if (kept.find('L') != std::string::npos)
                    EXPECT_EQ(now.bounds.left, was.bounds.left);
                if (kept.find('T') != std::string::npos)
                    EXPECT_EQ(now.bounds.top, was.bounds.top);
                if (kept.find('R') != std::string::npos)
                    EXPECT_EQ(now.parent.cx - now.bounds.right, was.parent.cx - was.bounds.right);
                if (kept.find('B') != std::string::npos)
                    EXPECT_EQ(now.parent.cy - now.bounds.bottom, was.parent.cy - was.bounds.bottom);
                if (s.size.cx == 1)
                    for (const auto& [name, least] : w.useful)
                        if (std::string(name) == e.control) {
                            EXPECT_GE(c->Width(), least.cx);
                            EXPECT_GE(c->Height(), least.cy);
                        }
            }
            if (w.pictured.empty())
                Shot(form, s.name);
            for (const char* name : w.pictured) {
                auto* page = dynamic_cast<TsuiTabSheet*>(Find(form, name));
                ASSERT_NE(page, nullptr) << name;
                page->PageControl()->SetActivePage(page);
                Shot(form, std::string(s.name) + "-" + name);
            }
        }
        form->SetBounds(0, 0, opened.cx, opened.cy);
    }
};

TEST_F(WindowSizesTest, TheMainWindowsContentFollowsItsSize)
{
    MainForm->Show();
    ASSERT_TRUE(MainForm->loggedIn);
    // The controls an administrator sees in a room where posting is open.
    for (TControl* c :
         {static_cast<TControl*>(MainForm->SendButton), static_cast<TControl*>(MainForm->ticketButton),
          static_cast<TControl*>(MainForm->broadcastButton), static_cast<TControl*>(MainForm->disconnectLabel),
          static_cast<TControl*>(MainForm->disconnectCount)})
        c->SetVisible(true);
    MainForm->pingLabel->SetCaption(" Last Update 00:00:00");
    MainForm->percentageLabel->SetCaption("100.00%");
    MainForm->totalLabel->SetCaption("-12345 pips");
    const TWindowCase main{
        "MainForm",
        940,
        560,
        {
            {"CppWebBrowser1", "LTRB"},
            {"flickerPanel", "LTRB"},
            {"membersPanel", "TRB"},
            {"topicEdit", "LB"},
            {"msgEdit", "LRB"},
            {"SendButton", "RB"},
            {"ticketButton", "RB"},
            {"broadcastButton", "RB"},
            {"disconnectLabel", "RB"},
            {"disconnectCount", "RB"},
            {"pingLabel", "RB"},
            {"countLabel", "RB"},
            {"TradingEnabledPanel", "RB"},
            {"TradingDisabledPanel", "RB"},
            {"pendingBrowser", "LTRB"},
            {"liveBrowser", "LTRB"},
            {"completedBrowser", "LTRB"},
            {"deletedBrowser", "LTRB"},
            {"percentageLabel", "LT"},
            {"Chart1", "LTRB"},
            {"Chart2", "LTRB"},
            {"Chart3", "LTRB"},
            {"chartBrowser", "LTRB"},
            {"suiDBGrid1", "LTRB"},
            {"resetLogButton", "LT"},
        },
        {{"CppWebBrowser1", {600, 250}},
         {"msgEdit", {450, 96}},
         {"pendingBrowser", {900, 400}},
         {"Chart1", {900, 350}},
         {"suiDBGrid1", {900, 400}}},
        {"discussionTB", "completedTB", "performanceTB"},
    };
    CheckSizes(main);
    // The order pages fill their tab below the selectors.
    for (TControl* browser :
         {static_cast<TControl*>(MainForm->pendingBrowser), static_cast<TControl*>(MainForm->liveBrowser),
          static_cast<TControl*>(MainForm->completedBrowser), static_cast<TControl*>(MainForm->deletedBrowser)}) {
        auto* page = dynamic_cast<TsuiTabSheet*>(browser->Parent());
        ASSERT_NE(page, nullptr);
        MainForm->PagesControl->SetActivePage(page);
        Application->ProcessMessages();
        const RECT r = browser->BoundsRect();
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.right, page->ClientWidth()) << Label(browser);
        EXPECT_EQ(r.bottom, page->ClientHeight()) << Label(browser);
    }
    MainForm->PagesControl->SetActivePage(MainForm->discussionTB);
    MainForm->loggedIn = false;
}

TEST_F(WindowSizesTest, TheAdministrationWindowsGridsUseTheRoom)
{
    LogInOnTheDouble("testadmin", "1-2-3-4", "adminpass1");
    MainForm->userId = "1";
    const TWindowCase cases[] = {
        {"UserAdminForm",
         830,
         420,
         {{"suiPanel1", "LTR"}, {"suiDBGrid1", "LTRB"}, {"buttonPanel", "LRB"}, {"suiButton7", "LT"}},
         {{"suiDBGrid1", {800, 150}}},
         {}},
        {"SignalAdminForm",
         660,
         380,
         {{"filterPanel", "LTR"}, {"suiDBGrid1", "LTRB"}, {"buttonPanel", "LRB"}},
         {{"suiDBGrid1", {600, 150}}},
         {}},
        {"CurrencyAdminForm",
         620,
         320,
         {{"suiDBGrid1", "LTRB"}, {"buttonPanel", "LRB"}, {"suiButton7", "LT"}},
         {{"suiDBGrid1", {600, 150}}},
         {}},
        {"StrategyAdminForm",
         660,
         340,
         {{"suiDBGrid1", "LTRB"}, {"suiButton2", "B"}, {"suiButton7", "B"}},
         {{"suiDBGrid1", {600, 150}}},
         {}},
        {"VersionManagerForm",
         440,
         300,
         {{"suiDBGrid1", "LTRB"}, {"suiButton1", "B"}, {"suiButton3", "B"}},
         {{"suiDBGrid1", {400, 150}}},
         {}},
        {"LotsizeAdminForm",
         520,
         320,
         {{"DBGRID", "LTRB"}, {"buttonPanel", "LRB"}, {"refreshButton", "LT"}, {"closeButton", "TR"}},
         {{"DBGRID", {500, 150}}},
         {}},
        {"ViewLogForm",
         440,
         340,
         {{"typeEdit", "LTR"}, {"messageEdit", "LTRB"}, {"timestampEdit", "LB"}, {"suiButton1", "B"}},
         {{"messageEdit", {280, 100}}},
         {}},
        {"RulesForm", 300, 240, {{"suiImagePanel1", "LTRB"}, {"suiButton2", "B"}}, {}, {}},
    };
    for (const TWindowCase& c : cases) {
        CheckSizes(c);
        Form(c.form)->Hide();
    }
}

}  // namespace

namespace {

// Every other window (the editors, Preferences, the pickers, the
// information windows, the login) cannot use more room: it keeps the dialog
// border, so the user does not size it.
TEST_F(WindowSizesTest, TheOtherWindowsKeepTheirSize)
{
    const std::set<std::string> sizeable = {
        "MainForm",           "UserAdminForm",    "SignalAdminForm", "CurrencyAdminForm", "StrategyAdminForm",
        "VersionManagerForm", "LotsizeAdminForm", "ViewLogForm",     "RulesForm",
    };
    std::set<std::string> seen;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        const std::string name(form->Name());
        SCOPED_TRACE(name);
        if (name.empty())
            continue;  // made in code, not from a form file
        if (sizeable.contains(name)) {
            seen.insert(name);
            EXPECT_EQ(form->BorderStyle(), bsSizeable);
            continue;
        }
        EXPECT_EQ(form->BorderStyle(), bsDialog);
        EXPECT_TRUE(form->Position() == poDesktopCenter || form->Position() == poScreenCenter ||
                    form->Position() == poMainFormCenter);
    }
    EXPECT_EQ(seen, sizeable);
}

}  // namespace
