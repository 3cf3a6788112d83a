// Check and radio groups: the item buttons kept in step with Items, their
// arrangement in columns (right to left too), ItemIndex, the focus, and when
// OnClick fires.
#include <gtest/gtest.h>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"
#include "skin/SUIRadioGroup.h"
#include "tests/skin/SkinTest.h"

namespace {

// Every group is made on one 400 x 300 form named Root.
class SuiGroupTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetName("Root");
        form->SetBounds(10, 10, 400, 300);
    }

    // Builds either group kind with a fixed font height of 11. The layout numbers in the tests
    // depend on it: items start at 11 + TopMargin 8 = 19.
    template <typename T>
    T* MakeGroup(int items)
    {
        auto* group = New<T>(form);
        group->SetParent(form);
        group->Font()->SetHeight(-11);
        for (int i = 0; i < items; ++i)
            group->Items()->Add("Item " + std::to_string(i));
        return group;
    }

    TForm* form = nullptr;
};

// Records each OnClick sender in order, so the tests can count the calls and check who fired them.
struct TClicks : TObject {
    std::vector<TObject*> senders;
    void Clicked(TObject* sender) { senders.push_back(sender); }
};

// A radio group that refuses changes by click.
class TLockedRadioGroup : public TsuiRadioGroup {
    // Its CanModify returns false, which blocks changes by clicking, while SetItemIndex from code
    // still works.
    MG_CLASS(TLockedRadioGroup, TsuiRadioGroup)
    using TsuiRadioGroup::TsuiRadioGroup;
    bool CanModify() override { return false; }
};

}  // namespace

// A new radio group has one column, a top margin of 8, no selected item and no buttons.
TEST_F(SuiGroupTest, NewGroupDefaults)
{
    auto* group = New<TsuiRadioGroup>(form);
    EXPECT_EQ(group->Columns(), 1);
    EXPECT_EQ(group->TopMargin(), 8);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_TRUE(group->TabStop());
    EXPECT_TRUE(group->ParentColor());
    EXPECT_EQ(group->ButtonCount(), 0);
    EXPECT_EQ(group->FontColor(), GetInsideThemeColor(group->UIStyle(), SUI_THEME::ControlFontColor));
}

// Font height 11: the items start at GetClient's top (11) + TopMargin (8) =
// 19 and end at the height - 2.
TEST_F(SuiGroupTest, ItemsRunDownTheColumns)
{
    struct Case {
        int items;
        int columns;
        int width;
        int height;
        std::vector<POINT> expected;
    };
    // Column width is (Width - 10) / columns. For 7 in 3 at width 185 that is 175 / 3 = 58, giving
    // left edges 8, 66 and 124. For 5 in 2 it is 87, so 8 and 95, with three rows of 28. Two rows
    // in 84 pixels are 42 apart: 19 and 61.
    const std::vector<Case> cases = {
        // Seven in three columns: three rows of (103 - 19) / 3 = 28.
        {7, 3, 185, 105, {{8, 19}, {8, 47}, {8, 75}, {66, 19}, {66, 47}, {66, 75}, {124, 19}}},
        // No column count: one column of seven rows of 84 / 7 = 12.
        {7, 0, 185, 105, {{8, 19}, {8, 31}, {8, 43}, {8, 55}, {8, 67}, {8, 79}, {8, 91}}},
        {2, 1, 100, 105, {{8, 19}, {8, 61}}},
        {5, 2, 185, 105, {{8, 19}, {8, 47}, {8, 75}, {95, 19}, {95, 47}}},
        // 80 pixels in three rows: 26 each, the 2 left over split above.
        {3, 1, 185, 101, {{8, 20}, {8, 46}, {8, 72}}},
        {1, 4, 185, 105, {{8, 19}}},
    };
    for (const Case& c : cases) {
        // Each case builds and frees its own group, so no layout carries over.
        auto* group = MakeGroup<TsuiCheckGroup>(0);
        group->SetBounds(0, 0, c.width, c.height);
        // The columns are set before the items, so each added item triggers the arrangement.
        group->SetColumns(c.columns);
        for (int i = 0; i < c.items; ++i)
            group->Items()->Add("x");
        ASSERT_EQ(group->ButtonCount(), c.items);
        for (int i = 0; i < c.items; ++i) {
            const POINT at{group->Buttons(i)->Left(), group->Buttons(i)->Top()};
            EXPECT_EQ(at, c.expected[static_cast<std::size_t>(i)])
                << c.items << " items, " << c.columns << " columns, item " << i;
        }

        // Right to left: each button's right edge at Width - column x
        // column width - 8.
        group->SetBiDiMode(bdRightToLeft);
        // Setting TopMargin to its own value lays the buttons out again after the BiDi change; the
        // checks below rely on that.
        group->SetTopMargin(group->TopMargin());
        // Zero columns count as one. The rows are the items divided by the columns, rounded up.
        const int columns = std::max(c.columns, 1);
        const int rows = (c.items + columns - 1) / columns;
        for (int i = 0; i < c.items; ++i) {
            TsuiCheckBox* button = group->Buttons(i);
            // For 7 items in 3 columns at width 185, item 3 sits in column 1: 185 - 1 x 58 - 8 =
            // 119. The rows keep their left-to-right tops.
            EXPECT_EQ(button->Left() + button->Width(), c.width - (i / rows) * ((c.width - 10) / columns) - 8) << i;
            EXPECT_EQ(button->Top(), c.expected[static_cast<std::size_t>(i)].y);
        }
        delete group;
    }
}

TEST_F(SuiGroupTest, NegativeColumnsAndMarginsAreIgnored)
{
    auto* group = MakeGroup<TsuiCheckGroup>(2);
    // Both negative values are dropped, so the defaults of 1 column and margin 8 remain.
    group->SetColumns(-1);
    group->SetTopMargin(-3);
    EXPECT_EQ(group->Columns(), 1);
    EXPECT_EQ(group->TopMargin(), 8);
    group->SetTopMargin(20);
    // 11 + 20 = 31.
    EXPECT_EQ(group->Buttons(0)->Top(), 31);
    group->SetHeight(200);
    // Height 200 gives a bottom of 198. Two rows share 198 - 31 = 167, so the second item starts
    // at 31 + 83 = 114.
    EXPECT_EQ(group->Buttons(1)->Top(), 31 + (198 - 31) / 2) << "a resize arranges again";
}

TEST_F(SuiGroupTest, ItemsAddRemoveAndRenameButtons)
{
    auto* group = MakeGroup<TsuiCheckGroup>(3);
    ASSERT_EQ(group->ButtonCount(), 3);
    TsuiCheckBox* first = group->Buttons(0);
    TsuiCheckBox* second = group->Buttons(1);
    EXPECT_EQ(first->Caption(), "Item 0");
    EXPECT_EQ(first->Parent(), group);
    // The group owns and parents its buttons, and they are not Tab stops themselves.
    EXPECT_EQ(first->Owner(), group);
    EXPECT_FALSE(first->TabStop());
    EXPECT_TRUE(first->ParentColor());
    EXPECT_TRUE(first->AutoSize());

    // Renaming an item changes the caption of the existing button instead of replacing it.
    group->Items()->Put(1, "Renamed");
    EXPECT_EQ(group->Buttons(1), second);
    EXPECT_EQ(second->Caption(), "Renamed");
    EXPECT_EQ(first->Caption(), "Item 0");

    // Removing the first item frees the last button; the others take the
    // captions that remain.
    const int owned = group->ComponentCount();
    // The group frees one button, the last one. Its component count drops by one, and the
    // remaining buttons shift up through the captions.
    group->Items()->Delete(0);
    ASSERT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->ComponentCount(), owned - 1);
    EXPECT_EQ(group->Buttons(0), first);
    EXPECT_EQ(group->Buttons(1), second);
    EXPECT_EQ(first->Caption(), "Renamed");
    EXPECT_EQ(second->Caption(), "Item 2");
    group->Items()->Clear();
    EXPECT_EQ(group->ButtonCount(), 0);
    // Clearing the items also removes every child control.
    EXPECT_EQ(group->ControlCount(), 0);
}

TEST_F(SuiGroupTest, NewButtonsTakeTheGroupsTransparencyCursorAndFont)
{
    // Settings made before an item is added reach the new button too, and later changes reach
    // every button.
    auto* group = MakeGroup<TsuiCheckGroup>(1);
    group->SetTransparent(true);
    group->SetCursor(crHandPoint);
    group->Items()->Add("Added");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(group->Buttons(i)->Transparent()) << i;
        EXPECT_EQ(group->Buttons(i)->Cursor(), crHandPoint) << i;
    }
    group->SetTransparent(false);
    EXPECT_FALSE(group->Buttons(1)->Transparent());
    group->Font()->SetHeight(-15);
    EXPECT_EQ(group->Buttons(0)->Font()->Height(), -15);
    // FontColor writes through to the group's font and to each button's font.
    group->SetFontColor(clRed);
    EXPECT_EQ(group->Font()->Color(), clRed);
    EXPECT_EQ(group->Buttons(1)->Font()->Color(), clRed);
}

TEST_F(SuiGroupTest, CheckedAndItemEnabledByIndex)
{
    auto* group = MakeGroup<TsuiCheckGroup>(3);
    group->SetChecked(0, true);
    group->SetChecked(2, true);
    // Index 7 is outside the three items and changes nothing. Checked and ItemEnabled report false
    // for any index outside 0..2.
    group->SetChecked(7, true);
    EXPECT_TRUE(group->Checked(0));
    EXPECT_FALSE(group->Checked(1));
    EXPECT_TRUE(group->Checked(2)) << "check boxes do not exclude each other";
    EXPECT_FALSE(group->Checked(-1));
    EXPECT_FALSE(group->Checked(3));
    EXPECT_TRUE(group->ItemEnabled(1));
    group->SetItemEnabled(1, false);
    EXPECT_FALSE(group->ItemEnabled(1));
    EXPECT_FALSE(group->Buttons(1)->Enabled());
    EXPECT_FALSE(group->ItemEnabled(3));
}

TEST_F(SuiGroupTest, ItemIndexRules)
{
    auto* group = MakeGroup<TsuiRadioGroup>(3);
    EXPECT_EQ(group->ItemIndex(), -1);
    group->SetItemIndex(1);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_TRUE(group->Checked(1));
    // Indexes outside -1..Count-1 are ignored. -1 itself clears every button.
    group->SetItemIndex(5);
    EXPECT_EQ(group->ItemIndex(), 1) << "outside the items: ignored";
    group->SetItemIndex(-2);
    EXPECT_EQ(group->ItemIndex(), 1);
    group->SetItemIndex(2);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(group->Checked(1)) << "the radio buttons exclude each other";
    // A click on a button moves ItemIndex to it and unchecks the previous one.
    group->Buttons(0)->Click();
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_FALSE(group->Checked(2));
    group->SetItemIndex(-1);
    EXPECT_EQ(group->ItemIndex(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(group->Checked(i));
}

TEST_F(SuiGroupTest, ARadioGroupThatCannotModifyIgnoresClicks)
{
    auto* group = MakeGroup<TLockedRadioGroup>(2);
    // The click is refused by CanModify, so ItemIndex stays at -1.
    group->Buttons(1)->Click();
    EXPECT_EQ(group->ItemIndex(), -1);
    group->SetItemIndex(1);
    EXPECT_EQ(group->ItemIndex(), 1) << "code still may";
}

TEST_F(SuiGroupTest, ItemChangesFireTheGroupsOnClickButNotWhileLoading)
{
    auto* radio = MakeGroup<TsuiRadioGroup>(3);
    auto* check = MakeGroup<TsuiCheckGroup>(2);
    TClicks clicks;
    radio->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);
    check->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);

    // With csLoading set, neither group fires OnClick for item changes.
    radio->IncludeState(csLoading);
    check->IncludeState(csLoading);
    radio->SetItemIndex(1);
    check->SetChecked(0, true);
    EXPECT_TRUE(clicks.senders.empty());
    radio->ExcludeState(csLoading);
    check->ExcludeState(csLoading);

    // Moving from item 1 to item 2 fires once, for the newly checked item only. Setting the same
    // index again fires nothing.
    radio->SetItemIndex(2);
    ASSERT_EQ(clicks.senders.size(), 1u) << "the unchecked item fires nothing";
    EXPECT_EQ(clicks.senders[0], radio);
    radio->SetItemIndex(2);
    EXPECT_EQ(clicks.senders.size(), 1u) << "no change";
    check->SetChecked(0, false);
    ASSERT_EQ(clicks.senders.size(), 2u);
    EXPECT_EQ(clicks.senders[1], check);
    // A click on the group itself goes the same way.
    check->Click();
    EXPECT_EQ(clicks.senders.size(), 3u);
}

TEST_F(SuiGroupTest, TheFocusGoesToTheFirstOrTheCheckedButton)
{
    auto* check = MakeGroup<TsuiCheckGroup>(3);
    auto* radio = MakeGroup<TsuiRadioGroup>(3);
    radio->SetTop(120);
    // The third radio group has no checked item, so the focus stays on the group itself.
    auto* empty = MakeGroup<TsuiRadioGroup>(2);
    empty->SetTop(240);
    form->Show();
    Pump();
    check->SetFocus();
    Pump();
    // A check group passes the focus to its first button. A radio group passes it to its checked
    // button.
    EXPECT_TRUE(check->Buttons(0)->Focused());

    radio->SetItemIndex(2);
    radio->SetFocus();
    Pump();
    EXPECT_TRUE(radio->Buttons(2)->Focused());

    empty->SetFocus();
    Pump();
    EXPECT_TRUE(empty->Focused()) << "no item checked: the group keeps the focus";
}

TEST_F(SuiGroupTest, FocusArrivingFromAnotherItemSelectsTheItem)
{
    auto* radio = MakeGroup<TsuiRadioGroup>(3);
    form->Show();
    radio->SetItemIndex(0);
    // Moving the focus from one item's button to another's changes ItemIndex to the second item.
    radio->Buttons(0)->SetFocus();
    Pump();
    radio->Buttons(1)->SetFocus();
    Pump();
    EXPECT_EQ(radio->ItemIndex(), 1);
}

TEST_F(SuiGroupTest, AGroupSurvivesAFormStream)
{
    TMemoryStream stream;
    {
        auto* group = MakeGroup<TsuiRadioGroup>(3);
        group->SetName("Group");
        group->SetColumns(2);
        group->SetItemIndex(2);
        WriteComponentToStream(stream, form);
        // The group is owned by the form, so it is freed with it. The group read back below is a
        // new object built only from the stream.
        delete form;
    }
    stream.SetPosition(0);
    form = New<TForm>(Application);
    ReadComponentFromStream(stream, form);
    auto* group = dynamic_cast<TsuiRadioGroup*>(form->FindComponent("Group"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Items()->Count(), 3);
    EXPECT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->Columns(), 2);
    EXPECT_EQ(group->ItemIndex(), 2);
}

TEST_F(SuiGroupTest, TheArrowKeysMoveTheSelectionThroughARadioGroup)
{
    auto* radio = MakeGroup<TsuiRadioGroup>(3);
    TClicks clicks;
    radio->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);
    radio->SetItemIndex(0);
    clicks.senders.clear();
    form->Show();
    radio->SetFocus();
    Pump();
    ASSERT_TRUE(radio->Buttons(0)->Focused()) << "the checked item";
    // Each arrow moves the focus and the selection together and fires OnClick once: down, down and
    // up give three calls.
    Press(VK_DOWN);
    EXPECT_TRUE(radio->Buttons(1)->Focused());
    EXPECT_EQ(radio->ItemIndex(), 1);
    EXPECT_EQ(clicks.senders.size(), 1u);
    Press(VK_DOWN);
    EXPECT_EQ(radio->ItemIndex(), 2);
    Press(VK_UP);
    EXPECT_EQ(radio->ItemIndex(), 1);
    EXPECT_EQ(clicks.senders.size(), 3u);
}
