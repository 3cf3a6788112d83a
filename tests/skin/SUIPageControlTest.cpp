// The page control: pages joining, leaving and moving with their indexes
// and the active page; the order of the show and hide events; hiding tabs
// with the active page at each position; the page order a form file gives;
// the focus on the first child of a shown page; the keys that turn the pages.
#include <gtest/gtest.h>

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "skin/SUIButton.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIPageControl.h"
#include "tests/skin/SkinTest.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Names = std::vector<AnsiString>;

class SuiPageControlTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 400, 300);
        pages = New<TsuiPageControl>(form);
        pages->SetName("Pages");
        pages->SetParent(form);
        pages->SetBounds(0, 0, 300, 200);
    }

    TsuiTabSheet* AddPage(const AnsiString& caption)
    {
        auto* page = New<TsuiTabSheet>(form);
        page->SetCaption(caption);
        page->SetPageControl(pages);
        return page;
    }
    std::vector<AnsiString> Captions() const
    {
        std::vector<AnsiString> captions;
        for (int i = 0; i < pages->Tabs()->Count(); ++i)
            captions.push_back(pages->Tabs()->Strings(i));
        return captions;
    }
    void ExpectNumbered() const
    {
        for (int i = 0; i < pages->GetPageCount(); ++i)
            EXPECT_EQ(pages->GetPage(i)->PageIndex(), i);
    }

    TForm* form = nullptr;
    TsuiPageControl* pages = nullptr;
};

TEST_F(SuiPageControlTest, ANewPageControlHasNoTabsAndNoPage)
{
    EXPECT_EQ(pages->Tabs()->Count(), 0);
    EXPECT_EQ(pages->GetPageCount(), 0);
    EXPECT_EQ(pages->ActivePage(), nullptr);
    EXPECT_EQ(pages->GetActivePageIndex(), 0);
    EXPECT_EQ(pages->GetPage(0), nullptr);
    auto* loose = New<TsuiTabSheet>(form);
    EXPECT_EQ(loose->PageIndex(), -1);
    EXPECT_EQ(loose->Align(), alClient);
    // Outside a page control the sheet keeps its own flag and index.
    loose->SetTabVisible(false);
    EXPECT_FALSE(loose->TabVisible());
    loose->SetPageIndex(3);
    EXPECT_EQ(loose->PageIndex(), -1);
}

TEST_F(SuiPageControlTest, InsertRemoveAndMoveRenumberAndActivate)
{
    TsuiTabSheet* a = AddPage("A");
    TsuiTabSheet* b = AddPage("B");
    TsuiTabSheet* c = AddPage("C");
    TsuiTabSheet* d = AddPage("D");
    TsuiTabSheet* e = AddPage("E");
    EXPECT_EQ(pages->GetPageCount(), 5);
    EXPECT_EQ(Captions(), (Names{"A", "B", "C", "D", "E"}));
    ExpectNumbered();
    // Each new page is activated; the others stay behind it, disabled.
    EXPECT_EQ(pages->ActivePage(), e);
    EXPECT_EQ(pages->TabIndex(), 4);
    EXPECT_TRUE(e->Enabled());
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(a->Visible());
    EXPECT_EQ(b->PageControl(), pages);

    // Out-of-range indexes are ignored.
    EXPECT_EQ(pages->GetPage(-1), nullptr);
    EXPECT_EQ(pages->GetPage(5), nullptr);
    pages->SetActivePageIndex(-1);
    pages->SetActivePageIndex(5);
    EXPECT_EQ(pages->ActivePage(), e);
    pages->SetActivePageIndex(1);
    EXPECT_EQ(pages->ActivePage(), b);
    EXPECT_EQ(pages->GetActivePageIndex(), 1);

    // Removing page 3 of 5 activates page 2.
    c->SetParent(nullptr);
    EXPECT_EQ(pages->GetPageCount(), 4);
    EXPECT_EQ(Captions(), (Names{"A", "B", "D", "E"}));
    ExpectNumbered();
    EXPECT_EQ(pages->ActivePage(), b);
    EXPECT_EQ(pages->TabIndex(), 1);

    // Moving: the list, the captions and the active page follow.
    e->SetPageIndex(0);
    EXPECT_EQ(e->PageIndex(), 0);
    EXPECT_EQ(Captions(), (Names{"E", "A", "B", "D"}));
    ExpectNumbered();
    EXPECT_EQ(pages->ActivePage(), e);
    d->SetPageIndex(9);
    EXPECT_EQ(d->PageIndex(), 3);
    EXPECT_EQ(Captions(), (Names{"E", "A", "B", "D"}));

    // A caption change reaches the strip.
    a->SetCaption("Alpha");
    EXPECT_EQ(Captions(), (Names{"E", "Alpha", "B", "D"}));

    // Removing the first page leaves none active; a freed page leaves too.
    e->SetParent(nullptr);
    EXPECT_EQ(pages->ActivePage(), nullptr);
    delete d;
    EXPECT_EQ(Captions(), (Names{"Alpha", "B"}));
    ExpectNumbered();
    delete c;
    delete e;
}

TEST_F(SuiPageControlTest, AClickHidesTheOldPageThenShowsTheNewOneThenTellsTheControl)
{
    TsuiTabSheet* a = AddPage("One");
    TsuiTabSheet* b = AddPage("Two");
    pages->SetActivePageIndex(0);
    form->Show();
    Pump();
    std::vector<std::string> log;
    a->OnHide = TNotifyEvent::FromFunction([&](TObject* s) { log.push_back(s == a ? "hide One" : "hide ?"); });
    a->OnShow = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("show One"); });
    b->OnHide = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("hide Two"); });
    b->OnShow = TNotifyEvent::FromFunction([&](TObject* s) { log.push_back(s == b ? "show Two" : "show ?"); });
    pages->OnTabActive =
        TTabActiveNotify::FromFunction([&](TObject*, int i) { log.push_back("tab active " + std::to_string(i)); });
    pages->OnChange = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("change"); });

    TsuiTabControlTopPanel* strip = pages->TopPanel();
    const int x = strip->LeftMargin() + strip->TabWidth(0) + 3;
    MouseDown(strip, x, 4);
    MouseUp(strip, x, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"hide One", "show Two", "tab active 1", "change"}));
    EXPECT_EQ(pages->ActivePage(), b);
    // The old page stays visible behind, disabled.
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(b->Enabled());

    // From code: once each as well.
    log.clear();
    pages->SetActivePageIndex(0);
    EXPECT_EQ(log, (std::vector<std::string>{"hide Two", "show One", "tab active 0", "change"}));
}

TEST_F(SuiPageControlTest, HidingTheActiveTabActivatesTheNearestShownPage)
{
    struct Case {
        int active;
        std::vector<int> hiddenBefore;
        int expected;
    };
    // Before it first, else after it; nowhere to go changes nothing.
    const Case cases[] = {
        {0, {}, 1}, {2, {}, 1}, {4, {}, 3}, {2, {1}, 0}, {2, {0, 1}, 3}, {0, {1, 2, 3, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.active));
        std::vector<TsuiTabSheet*> sheets;
        for (int i = 0; i < 5; ++i)
            sheets.push_back(AddPage("P" + std::to_string(i)));
        for (int i : c.hiddenBefore)
            sheets[i]->SetTabVisible(false);
        pages->SetActivePageIndex(c.active);
        ASSERT_EQ(pages->ActivePage(), sheets[c.active]);
        sheets[c.active]->SetTabVisible(false);
        EXPECT_FALSE(sheets[c.active]->TabVisible());
        EXPECT_FALSE(pages->TopPanel()->TabShown(c.active));
        EXPECT_EQ(pages->ActivePage(), sheets[c.expected]);
        for (TsuiTabSheet* sheet : sheets)
            delete sheet;
        EXPECT_EQ(pages->GetPageCount(), 0);
    }
}

TEST_F(SuiPageControlTest, HiddenTabsFollowTheirPagesThroughMovesAndRemovals)
{
    TsuiTabSheet* a = AddPage("A");
    TsuiTabSheet* b = AddPage("B");
    TsuiTabSheet* c = AddPage("C");
    b->SetTabVisible(false);
    c->SetPageIndex(0);  // C A B
    EXPECT_FALSE(b->TabVisible());
    EXPECT_TRUE(pages->TopPanel()->TabShown(0));
    EXPECT_FALSE(pages->TopPanel()->TabShown(2));
    a->SetParent(nullptr);  // C B
    EXPECT_FALSE(pages->TopPanel()->TabShown(1));
    EXPECT_TRUE(c->TabVisible());
    // A page joining where a hidden one was shows its own flag.
    b->SetParent(nullptr);
    TsuiTabSheet* d = AddPage("D");
    EXPECT_EQ(d->PageIndex(), 1);
    EXPECT_TRUE(d->TabVisible());
}

TEST_F(SuiPageControlTest, FindingTheNextAndPreviousShownPages)
{
    std::vector<TsuiTabSheet*> sheets;
    for (int i = 0; i < 4; ++i)
        sheets.push_back(AddPage("P" + std::to_string(i)));
    sheets[2]->SetTabVisible(false);
    EXPECT_EQ(pages->FindNextVisiblePage(1), 3);
    EXPECT_EQ(pages->FindNextVisiblePage(3), 0);
    EXPECT_EQ(pages->FindPrevVisiblePage(3), 1);
    EXPECT_EQ(pages->FindPrevVisiblePage(0), 3);
    EXPECT_EQ(pages->FindNextPage(sheets[1], true), sheets[3]);
    pages->SetActivePageIndex(3);
    pages->SelectNextPage(true);
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    pages->SelectNextPage(false);
    EXPECT_EQ(pages->ActivePage(), sheets[3]);
    EXPECT_EQ(pages->GetCurPage(), sheets[3]);
}

TEST_F(SuiPageControlTest, AShownPageGivesTheFocusToItsFirstChild)
{
    TsuiTabSheet* a = AddPage("One");
    TsuiTabSheet* b = AddPage("Two");
    auto* edit = New<TEdit>(form);
    edit->SetParent(b);
    auto* other = New<TEdit>(form);
    other->SetParent(a);
    pages->SetActivePageIndex(0);
    form->Show();
    Pump();
    form->SetActiveControl(other);
    TsuiTabControlTopPanel* strip = pages->TopPanel();
    const int x = strip->LeftMargin() + strip->TabWidth(0) + 3;
    MouseDown(strip, x, 4);
    MouseUp(strip, x, 4);
    EXPECT_EQ(pages->ActivePage(), b);
    EXPECT_EQ(form->ActiveControl(), edit);
}

TEST_F(SuiPageControlTest, AFormFileShowsThePagesInItsPagesOrder)
{
    const char* text = R"(object Root: TForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object Book: TsuiPageControl
    Left = 0
    Top = 0
    Width = 300
    Height = 200
    Pages = (
      Third
      First
      Second)
    ActivePage = First
    object First: TsuiTabSheet
      PageIndex = 2
      Caption = 'First'
      PageControl = Book
    end
    object Second: TsuiTabSheet
      PageIndex = 0
      Caption = 'Second'
      TabVisible = False
      PageControl = Book
    end
    object Third: TsuiTabSheet
      PageIndex = 1
      Caption = 'Third'
      PageControl = Book
    end
  end
end
)";
    TMemoryStream input;
    input.Write(text, static_cast<std::int64_t>(std::strlen(text)));
    input.SetPosition(0);
    TMemoryStream binary;
    ObjectTextToBinary(input, binary);
    binary.SetPosition(0);
    auto* root = New<TForm>(Application);
    ReadComponentFromStream(binary, root);
    auto* book = dynamic_cast<TsuiPageControl*>(root->FindComponent("Book"));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 3);
    EXPECT_EQ(book->GetPage(0)->Name(), "Third");
    EXPECT_EQ(book->GetPage(1)->Name(), "First");
    EXPECT_EQ(book->GetPage(2)->Name(), "Second");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(book->GetPage(i)->PageIndex(), i);
    EXPECT_EQ(book->Tabs()->Strings(0), "Third");
    EXPECT_EQ(book->Tabs()->Strings(2), "Second");
    // The shown flags follow the pages to their places.
    EXPECT_TRUE(book->TopPanel()->TabShown(0));
    EXPECT_FALSE(book->TopPanel()->TabShown(2));
    EXPECT_FALSE(book->GetPage(2)->TabVisible());
    EXPECT_EQ(book->ActivePage(), root->FindComponent("First"));

    // Written back, the pages keep their order.
    TMemoryStream again;
    WriteComponentToStream(again, root);
    again.SetPosition(0);
    auto* copy = New<TForm>(Application);
    ReadComponentFromStream(again, copy);
    auto* book2 = dynamic_cast<TsuiPageControl*>(copy->FindComponent("Book"));
    ASSERT_NE(book2, nullptr);
    ASSERT_EQ(book2->GetPageCount(), 3);
    EXPECT_EQ(book2->GetPage(0)->Name(), "Third");
    EXPECT_EQ(book2->GetPage(2)->Name(), "Second");
    EXPECT_EQ(book2->GetPage(0)->PageControl(), book2);
}

}  // namespace

// The keys of the platform's page controls: Ctrl+Tab and Ctrl+Shift+Tab from
// an edit, a check box and a combo box turn the pages (passing a hidden
// tab, asking OnChanging) and the focus lands on the new page's first box;
// a page control on a page turns its own pages while the focus is in it;
// the strip is a Tab stop, after the page's boxes, whose arrows turn the
// pages and keep the focus.
TEST_F(SuiPageControlTest, CtrlTabAndTheStripsArrowsTurnThePages)
{
    TsuiTabSheet* a = AddPage("One");
    TsuiTabSheet* b = AddPage("Two");
    TsuiTabSheet* hidden = AddPage("Hidden");
    TsuiTabSheet* d = AddPage("Four");
    hidden->SetTabVisible(false);
    const auto box = [](auto* control, TsuiTabSheet* page, int y) {
        control->SetParent(page);
        control->SetBounds(10, y, 100, 21);
        return control;
    };
    auto* edit = box(New<TsuiEdit>(form), a, 10);
    auto* check = box(New<TsuiCheckBox>(form), a, 40);
    auto* combo = box(New<TsuiComboBox>(form), a, 70);
    auto* firstOfB = box(New<TsuiEdit>(form), b, 10);
    box(New<TsuiEdit>(form), hidden, 10);
    auto* firstOfD = box(New<TsuiEdit>(form), d, 10);
    std::vector<std::string> log;
    bool allow = true;
    pages->OnChanging = TTabChangingEvent::FromFunction([&](TObject*, bool& allowed) {
        log.push_back("changing from " + std::to_string(pages->GetActivePageIndex()));
        allowed = allow;
    });
    pages->SetActivePageIndex(0);
    form->Show();
    Pump();
    const auto ctrlTab = [](bool back) {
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
        TsuiTabSheet* shown;
        TWinControl* focused;
    };
    const TCase cases[] = {
        {"from an edit", edit, false, b, firstOfB},
        {"from a check box", check, true, d, firstOfD},  // wraps round
        {"from a combo box", combo, false, b, firstOfB},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        pages->SetActivePage(a);
        form->SetActiveControl(c.from);
        Pump();
        log.clear();
        ctrlTab(c.back);
        EXPECT_EQ(pages->ActivePage(), c.shown);
        EXPECT_EQ(form->ActiveControl(), c.focused);
        EXPECT_EQ(log, std::vector<std::string>{"changing from 0"});
    }
    // From the last shown page, the hidden one is passed.
    ctrlTab(false);
    EXPECT_EQ(pages->ActivePage(), d);
    EXPECT_EQ(form->ActiveControl(), firstOfD);

    // Refused in OnChanging: the page and the focus stay.
    allow = false;
    ctrlTab(false);
    EXPECT_EQ(pages->ActivePage(), d);
    EXPECT_EQ(form->ActiveControl(), firstOfD);
    allow = true;

    // Tab from the page's last box reaches the strip (the last stop of the
    // page control); its arrows turn the pages and the focus stays on it.
    TsuiTabControlTopPanel* strip = pages->TopPanel();
    Press(VK_TAB);
    ASSERT_EQ(form->ActiveControl(), strip);
    Press(VK_RIGHT);
    EXPECT_EQ(pages->ActivePage(), a);
    EXPECT_EQ(form->ActiveControl(), strip);
    Press(VK_LEFT);
    EXPECT_EQ(pages->ActivePage(), d) << "the hidden page is passed";
    EXPECT_EQ(form->ActiveControl(), strip);
    // Shift+Tab goes back to the page's last box.
    Key(VK_SHIFT, false);
    Press(VK_TAB);
    Key(VK_SHIFT, true);
    Pump();
    EXPECT_EQ(form->ActiveControl(), firstOfD);
}

TEST_F(SuiPageControlTest, APageControlOnAPageTurnsItsOwnPagesWhileItHoldsTheFocus)
{
    TsuiTabSheet* a = AddPage("One");
    TsuiTabSheet* b = AddPage("Two");
    auto* inner = New<TsuiPageControl>(form);
    inner->SetParent(a);
    inner->SetBounds(5, 5, 250, 120);
    TsuiTabSheet* innerPages[2] = {};
    TsuiEdit* innerBoxes[2] = {};
    for (int i = 0; i < 2; ++i) {
        innerPages[i] = New<TsuiTabSheet>(form);
        innerPages[i]->SetCaption(i == 0 ? "Inner one" : "Inner two");
        innerPages[i]->SetPageControl(inner);
        innerBoxes[i] = New<TsuiEdit>(form);
        innerBoxes[i]->SetParent(innerPages[i]);
    }
    auto* outerBox = New<TsuiEdit>(form);
    outerBox->SetParent(b);
    pages->SetActivePage(a);
    inner->SetActivePageIndex(0);
    form->Show();
    Pump();
    form->SetActiveControl(innerBoxes[0]);
    Pump();
    Key(VK_CONTROL, false);
    Press(VK_TAB);
    Key(VK_CONTROL, true);
    Pump();
    EXPECT_EQ(pages->ActivePage(), a);
    EXPECT_EQ(inner->ActivePage(), innerPages[1]);
    EXPECT_EQ(form->ActiveControl(), innerBoxes[1]);
}
