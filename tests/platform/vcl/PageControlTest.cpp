// Tab controls and page controls: tabs laid out from their captions, pages
// switched by click, arrows and Ctrl+Tab with the change events, refusal in
// OnChanging, sheets joining, leaving and hiding their tabs.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/TabControl.h"
#include "platform/vcl/ToolBar.h"

namespace {

// Each test starts with a shown form whose page control holds three sheets. Every sheet carries
// one focusable recording control as its first child. The sheets' show and hide events and the
// control's changing and change events all add to one shared log, so a test can check both which
// events fire and their order.
class PageControlTest : public ControlsTest {
protected:
    // The log is cleared as the last step, so each test sees only the events its own actions cause
    // and none from building and showing the form.
    void SetUp() override
    {
        ControlsTest::SetUp();
        // FormsInit is paired with FormsShutdown in TearDown. The two run in the reverse order of
        // the base fixture's SetUp and TearDown.
        FormsInit();
        form = New<TForm>(Application);
        form->SetBounds(100, 100, 320, 240);
        pages = New<TPageControl>(form);
        pages->SetName("Pages");
        pages->SetBounds(10, 10, 280, 180);
        pages->SetParent(form);
        // The first caption carries an ampersand hotkey marker. The show and hide handlers pass
        // each caption through StripHotkey, so the log reads "General" and not "&General".
        for (const char* caption : {"&General", "Advanced", "Sounds"}) {
            auto* sheet = New<TTabSheet>(form);
            sheet->SetCaption(caption);
            // SetPageControl is the call that makes the sheet a page. Running it in caption order
            // gives page 0 General, page 1 Advanced and page 2 Sounds, which every test's indices
            // assume.
            sheet->SetPageControl(pages);
            sheet->OnShow = TNotifyEvent::FromFunction(
                [this](TObject* s) { log.push_back("show " + StripHotkey(static_cast<TControl*>(s)->Caption())); });
            sheet->OnHide = TNotifyEvent::FromFunction(
                [this](TObject* s) { log.push_back("hide " + StripHotkey(static_cast<TControl*>(s)->Caption())); });
            // This control becomes each sheet's Controls(0), the control the Ctrl+Tab tests expect
            // to get the focus after a page turn.
            auto* inner = New<TRecordingControl>(form);
            inner->SetBounds(5, 5, 50, 20);
            inner->SetTabStop(true);
            inner->SetParent(sheet);
        }
        // The handler logs the index from before the switch, then answers with allowChange. When
        // allowChange is false the switch stops after this one entry, with no hide, show or change
        // entries.
        pages->OnChanging = TTabChangingEvent::FromFunction([this](TObject*, bool& allow) {
            log.push_back("changing from " + std::to_string(pages->TabIndex()));
            allow = allowChange;
        });
        // TabIndex is read after the switch here, so this entry names the new page. Clicking tab 2
        // from page 0, for example, logs "changing from 0" and then "change to 2".
        pages->OnChange = TNotifyEvent::FromFunction(
            [this](TObject*) { log.push_back("change to " + std::to_string(pages->TabIndex())); });
        form->Show();
        Pump();
        log.clear();
    }
    void TearDown() override
    {
        FormsShutdown();
        ControlsTest::TearDown();
    }

    // Clicks the centre of tab index's rectangle, converted from the page control's client
    // coordinates to the screen. It then pumps messages so that all resulting events are in the
    // log before the caller checks it.
    void ClickTab(int index)
    {
        const RECT r = pages->TabRect(index);
        const POINT p = ScreenPoint(pages, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Click(p.x, p.y);
        Pump();
    }

    TForm* form = nullptr;
    TPageControl* pages = nullptr;
    std::vector<std::string> log;
    // Starts true, so page switches go through unless a test sets it false before acting.
    bool allowChange = true;
};

}  // namespace

TEST_F(PageControlTest, SheetsBecomeTabsInOrderAndTheFirstIsShown)
{
    ASSERT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->Tabs()->Strings(1), "Advanced");
    EXPECT_EQ(pages->ActivePage(), pages->Pages(0));
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    EXPECT_TRUE(pages->Pages(0)->Visible());
    EXPECT_FALSE(pages->Pages(1)->Visible());

    // Tabs sit side by side in one row at the top; the sheets fill the body.
    const RECT t0 = pages->TabRect(0);
    const RECT t1 = pages->TabRect(1);
    // Matching edges mean the tabs touch with no gap. The next checks place the display area at or
    // below the tabs and size the active sheet to that area.
    EXPECT_EQ(t0.right, t1.left);
    EXPECT_EQ(t0.top, t1.top);
    EXPECT_GT(t1.right - t1.left, 0);
    const RECT body = pages->DisplayRect();
    EXPECT_GE(body.top, t0.bottom);
    EXPECT_EQ(pages->Pages(0)->BoundsRect().top, body.top);
    EXPECT_EQ(pages->Pages(0)->Width(), body.right - body.left);
    // IndexOfTabAt takes page-control coordinates. A point just inside tab 1 finds index 1, and
    // the same x inside the body finds no tab and gives -1.
    EXPECT_EQ(pages->IndexOfTabAt(t1.left + 1, t1.top + 1), 1);
    EXPECT_EQ(pages->IndexOfTabAt(t1.left + 1, body.top + 5), -1);
}

TEST_F(PageControlTest, AClickOnATabSwitchesThePageWithTheChangeEvents)
{
    ClickTab(2);
    EXPECT_EQ(pages->ActivePage(), pages->Pages(2));
    // The order is fixed: OnChanging first, then the old sheet hides, then the new one shows, and
    // OnChange comes last. A mouse switch also leaves the page control itself focused.
    EXPECT_EQ(log, (std::vector<std::string>{"changing from 0", "hide General", "show Sounds", "change to 2"}));
    EXPECT_TRUE(pages->Pages(2)->Visible());
    EXPECT_FALSE(pages->Pages(0)->Visible());
    EXPECT_TRUE(pages->Focused());

    // A click on the active tab changes nothing.
    log.clear();
    // A click on the tab that is already active does not even ask OnChanging.
    ClickTab(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(PageControlTest, OnChangingCanRefuseTheChange)
{
    allowChange = false;
    // allowChange is false here, so only the OnChanging entry is logged and page 0 stays shown.
    ClickTab(1);
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"changing from 0"});
    EXPECT_TRUE(pages->Pages(0)->Visible());
}

TEST_F(PageControlTest, ArrowsAndCtrlTabTurnThePages)
{
    pages->SetFocus();
    // The right arrow moves from page 0 to page 1. Two left arrows then go 1 to 0 and wrap from 0
    // to the last page, 2.
    Press(VK_RIGHT);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    Press(VK_LEFT);
    Press(VK_LEFT);
    EXPECT_EQ(pages->ActivePageIndex(), 2) << "the left arrow wraps round to the last tab";

    // Ctrl+Tab works from a control on the page; Ctrl+Shift+Tab goes back.
    auto* inner = static_cast<TWinControl*>(pages->Pages(2)->Controls(0));
    inner->SetFocus();
    log.clear();
    // The false and true calls hold Control down around the Tab press. Tab is pressed while focus
    // is on the recording control inside page 2, not on the tabs.
    Key(VK_CONTROL, false);
    Press(VK_TAB);
    Key(VK_CONTROL, true);
    Pump();
    // Forward from the last page wraps round to page 0, and the log shows the full event sequence
    // from a keyboard switch.
    EXPECT_EQ(pages->ActivePageIndex(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"changing from 2", "hide Sounds", "show General", "change to 0"}));
    // The focus left the hidden page for the new page's first control.
    EXPECT_EQ(form->FocusedControl(), pages->Pages(0)->Controls(0));

    // Shift is pressed inside Control and released first. From page 0 the backward turn wraps to
    // page 2.
    Key(VK_CONTROL, false);
    Key(VK_SHIFT, false);
    Press(VK_TAB);
    Key(VK_SHIFT, true);
    Key(VK_CONTROL, true);
    Pump();
    EXPECT_EQ(pages->ActivePageIndex(), 2);
}

// Ctrl+Tab and Ctrl+Shift+Tab are dialog keys: an edit, a check box and a
// combo box on a page pass them to the page control, which turns the page
// and gives the focus to the new page's first control; a tab control inside
// a page turns its own tabs while the focus is in it; the page control is a
// Tab stop before the page's controls.
TEST_F(PageControlTest, CtrlTabTurnsThePagesFromTheControlsOnThem)
{
    // Three standard controls and a nested tab control are added to page 1, after its recording
    // control, so that control stays Controls(0).
    TTabSheet* second = pages->Pages(1);
    auto* edit = New<TEdit>(form);
    edit->SetBounds(5, 30, 80, 21);
    edit->SetParent(second);
    auto* check = New<TCheckBox>(form);
    check->SetBounds(5, 55, 80, 17);
    check->SetParent(second);
    auto* combo = New<TComboBox>(form);
    combo->SetBounds(5, 75, 80, 21);
    combo->SetParent(second);
    auto* inner = New<TTabControl>(form);
    inner->SetBounds(90, 30, 150, 80);
    inner->SetParent(second);
    for (const char* tab : {"One", "Two", "Three"})
        inner->Tabs()->Add(tab);
    inner->SetTabIndex(0);
    // Holds Control, and Shift as well when back is true, around one Tab press. It releases the
    // keys in reverse order, then pumps so that the page turn and focus move have finished.
    const auto ctrlTab = [this](bool back) {
        Key(VK_CONTROL, false);
        if (back)
            Key(VK_SHIFT, false);
        Press(VK_TAB);
        if (back)
            Key(VK_SHIFT, true);
        Key(VK_CONTROL, true);
        Pump();
    };

    struct TCase {
        const char* name;
        TWinControl* from;
        bool back;
        int page;  // shown after the key
    };
    // Every case starts on page 1. A forward turn lands on page 2 and a backward one on page 0.
    const TCase cases[] = {
        {"from an edit", edit, false, 2},
        {"from a check box", check, false, 2},
        {"from a combo box", combo, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the active page, because the previous case left another page showing.
        pages->SetActivePage(second);
        c.from->SetFocus();
        Pump();
        TWinControl* focused = form->FocusedControl();
        // For the combo box the focus may rest on an edit it contains, so a focused control inside
        // c.from is accepted too.
        ASSERT_TRUE(focused == c.from || c.from->ContainsControl(focused)) << "a combo box's edit has the focus";
        ctrlTab(c.back);
        EXPECT_EQ(pages->ActivePageIndex(), c.page);
        EXPECT_EQ(form->FocusedControl(), pages->Pages(c.page)->Controls(0)) << "the new page's first control";
    }

    // The inner tab control turns its own tabs, the page stays.
    pages->SetActivePage(second);
    inner->SetFocus();
    Pump();
    // With the focus in the nested tab control, Ctrl+Tab moves that control from tab 0 to 1 and
    // the page control keeps page 1. The two backward turns then go 1 to 0 and wrap from 0 to 2.
    ctrlTab(false);
    EXPECT_EQ(inner->TabIndex(), 1);
    EXPECT_EQ(pages->ActivePage(), second);
    ctrlTab(true);
    ctrlTab(true);
    EXPECT_EQ(inner->TabIndex(), 2) << "Ctrl+Shift+Tab wraps round";

    // Shift+Tab from the page's first control reaches the tabs, whose
    // arrows turn the pages and keep the focus.
    static_cast<TWinControl*>(second->Controls(0))->SetFocus();
    Pump();
    Key(VK_SHIFT, false);
    // From page 1's first control, Shift+Tab lands on the page control itself. This shows the page
    // control comes before the page's controls in tab order.
    Press(VK_TAB);
    Key(VK_SHIFT, true);
    Pump();
    EXPECT_EQ(form->FocusedControl(), pages);
    // With the page control focused, the right arrow turns from page 1 to 2 and the focus stays on
    // the page control.
    Press(VK_RIGHT);
    EXPECT_EQ(pages->ActivePageIndex(), 2);
    EXPECT_EQ(form->FocusedControl(), pages);
}

TEST_F(PageControlTest, ActivePageFromCodeFiresNoChangeEvents)
{
    // A page set from code still hides and shows sheets, but it asks no OnChanging and fires no
    // OnChange.
    pages->SetActivePage(pages->Pages(1));
    EXPECT_EQ(pages->TabIndex(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"hide General", "show Advanced"}));
    log.clear();
    // Indices 5, -1 and 7 lie outside the three pages. They leave page 1 active and log nothing,
    // while the valid SetTabIndex(2) after them does switch pages.
    pages->SetActivePageIndex(5);
    pages->SetActivePageIndex(-1);
    pages->SetTabIndex(7);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_TRUE(log.empty());
    pages->SetTabIndex(2);
    EXPECT_EQ(pages->ActivePage(), pages->Pages(2));
}

TEST_F(PageControlTest, HidingTheActiveTabOrRemovingThePageMovesOn)
{
    // Hiding the active page's tab moves to the next page, 1. The hidden tab's rectangle has zero
    // width, and later tab indices close up, so page 2's tab index becomes 1.
    pages->Pages(0)->SetTabVisible(false);
    EXPECT_EQ(pages->ActivePageIndex(), 1);
    EXPECT_EQ(pages->TabRect(0).right - pages->TabRect(0).left, 0);
    EXPECT_EQ(pages->Pages(2)->TabIndex(), 1);
    // Searching forward from page 2 wraps round. When the third argument is true, the hidden page
    // 0 is skipped and the search gives page 1; when it is false, it gives page 0.
    EXPECT_EQ(pages->FindNextPage(pages->Pages(2), true, true), pages->Pages(1));
    EXPECT_EQ(pages->FindNextPage(pages->Pages(2), true, false), pages->Pages(0));

    TTabSheet* advanced = pages->Pages(1);
    // Deleting the active sheet drops it from the pages and the tabs. Pages(1) is now Sounds, and
    // Sounds becomes active.
    delete advanced;
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->ActivePage(), pages->Pages(1));
    EXPECT_EQ(pages->Tabs()->Count(), 2);

    // A sheet moved within the pages, and one leaving by its parent.
    TTabSheet* sounds = pages->Pages(1);
    // Moving a sheet's page index reorders the tab captions with it.
    sounds->SetPageIndex(0);
    EXPECT_EQ(pages->Pages(0), sounds);
    EXPECT_EQ(pages->Tabs()->Strings(0), "Sounds");
    // Leaving the page control sets the sheet's PageIndex to -1. The only page left is General,
    // whose tab was hidden above, so no page is active.
    sounds->SetPageControl(nullptr);
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(sounds->PageIndex(), -1);
    EXPECT_EQ(pages->ActivePage(), nullptr) << "the remaining page's tab is hidden";
    // Setting the page control as the parent joins the sheet as a page again, and with no other
    // visible page it becomes active.
    sounds->SetParent(pages);
    EXPECT_EQ(pages->ActivePage(), sounds);
}

TEST_F(PageControlTest, ATabControlKeepsItsTabsAndIndex)
{
    auto* tabs = New<TTabControl>(form);
    tabs->SetBounds(10, 10, 200, 100);
    tabs->SetParent(form);
    // An empty tab control has index -1, and the first tab added selects index 0.
    EXPECT_EQ(tabs->TabIndex(), -1);
    tabs->Tabs()->Add("One");
    tabs->Tabs()->Add("Two");
    EXPECT_EQ(tabs->TabIndex(), 0);
    int changes = 0;
    tabs->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    // A tab index set from code fires no OnChange.
    tabs->SetTabIndex(1);
    EXPECT_EQ(changes, 0);
    // Deleting the selected last tab moves the index back to 0. With one tab left, SelectNextTab
    // finds nowhere to go and returns false.
    tabs->Tabs()->Delete(1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_TRUE(tabs->SelectNextTab(true) == false);
    tabs->Tabs()->Add("Three");
    // With a second tab, SelectNextTab moves on and fires OnChange once; it is the first change
    // counted.
    EXPECT_TRUE(tabs->SelectNextTab(true));
    EXPECT_EQ(changes, 1);

    // Owner drawing is asked for every shown tab with its rectangle.
    std::vector<std::pair<int, bool>> drawn;
    // With owner drawing on, the repaint asks OnDrawTab once for each shown tab, in index order.
    // Only tab 1, the selected one, is passed as active.
    tabs->SetOwnerDraw(true);
    tabs->OnDrawTab = TDrawTabEvent::FromFunction(
        [&](TCustomTabControl*, int index, const RECT&, bool active) { drawn.emplace_back(index, active); });
    tabs->Repaint();
    EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
}

TEST_F(PageControlTest, PagesToolBarsAndListViewsComeFromAFormFile)
{
    // ActivePage names Second, a sheet declared later in the same text. So reading must resolve
    // that name only after the sheets exist.
    const std::string text = "object Streamed: TForm\r\n"
                             "  object Book: TPageControl\r\n"
                             "    Left = 0\r\n"
                             "    Top = 30\r\n"
                             "    Width = 300\r\n"
                             "    Height = 150\r\n"
                             "    ActivePage = Second\r\n"
                             "    object First: TTabSheet\r\n"
                             "      Caption = 'First'\r\n"
                             "    end\r\n"
                             "    object Second: TTabSheet\r\n"
                             "      Caption = 'Second'\r\n"
                             "      object Quotes: TListView\r\n"
                             "        Left = 0\r\n"
                             "        Top = 0\r\n"
                             "        Width = 200\r\n"
                             "        Height = 100\r\n"
                             "        Columns = <\r\n"
                             "          item\r\n"
                             "            Caption = 'Pair'\r\n"
                             "            Width = 90\r\n"
                             "          end\r\n"
                             "          item\r\n"
                             "            Alignment = taRightJustify\r\n"
                             "            Caption = 'Bid'\r\n"
                             "          end>\r\n"
                             "        RowSelect = True\r\n"
                             "        ViewStyle = vsReport\r\n"
                             "      end\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "  object Bar: TToolBar\r\n"
                             "    Left = 0\r\n"
                             "    Top = 0\r\n"
                             "    Width = 300\r\n"
                             "    Height = 29\r\n"
                             "    EdgeBorders = []\r\n"
                             "    Flat = True\r\n"
                             "    ShowCaptions = True\r\n"
                             "    object Go: TToolButton\r\n"
                             "      Left = 0\r\n"
                             "      Top = 0\r\n"
                             "      Caption = 'Go'\r\n"
                             "      Style = tbsDropDown\r\n"
                             "    end\r\n"
                             "  end\r\n"
                             "end\r\n";
    TStringStream textIn(text);
    TMemoryStream binary;
    // The text form is converted to the binary form. The stream is rewound to position 0 so the
    // reader starts at its beginning.
    ObjectTextToBinary(textIn, binary);
    binary.SetPosition(0);
    TForm* streamed = New<TForm>(Application);
    ReadComponentFromStream(binary, streamed);

    auto* book = dynamic_cast<TPageControl*>(streamed->FindComponent("Book"));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->PageCount(), 2);
    EXPECT_EQ(book->Pages(1)->Name(), "Second");
    EXPECT_EQ(book->ActivePage(), book->Pages(1));
    EXPECT_EQ(book->Tabs()->Strings(0), "First");
    auto* quotes = dynamic_cast<TListView*>(streamed->FindComponent("Quotes"));
    ASSERT_NE(quotes, nullptr);
    ASSERT_EQ(quotes->Columns()->Count(), 2);
    EXPECT_EQ(quotes->Columns()->Items(0)->Width(), 90);
    EXPECT_EQ(quotes->Columns()->Items(1)->Alignment(), taRightJustify);
    EXPECT_EQ(quotes->ViewStyle(), vsReport);
    EXPECT_TRUE(quotes->RowSelect());
    auto* bar = dynamic_cast<TToolBar*>(streamed->FindComponent("Bar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->ButtonCount(), 1);
    EXPECT_EQ(bar->Buttons(0)->Style(), tbsDropDown);
    EXPECT_TRUE(bar->Flat());
    EXPECT_TRUE(bar->EdgeBorders().Empty());

    // Written back, the form reads the same.
    TMemoryStream written;
    // The form is written out again, rewound, and turned back into text. The checks look for three
    // property values in that text, and the first prints the whole text if it fails.
    WriteComponentToStream(written, streamed);
    written.SetPosition(0);
    TStringStream textOut;
    ObjectBinaryToText(written, textOut);
    EXPECT_NE(textOut.DataString().find("ActivePage = Second"), std::string::npos) << textOut.DataString();
    EXPECT_NE(textOut.DataString().find("Style = tbsDropDown"), std::string::npos);
    EXPECT_NE(textOut.DataString().find("Caption = 'Bid'"), std::string::npos);
}
