// The data-aware list box and combo box, and the lookup list and combo over
// a second dataset: each shows the current record's value among its choices
// and writes the user's choice back.
#include "tests/platform/vcl/DataControlsTest.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/DBListBox.h"
#include "platform/vcl/DBLookupControls.h"

namespace {

// Code integer, Title string: the ranks a person's ID stands for.
class TRanksDataSet : public TVectorDataSet {
    MG_CLASS(TRanksDataSet, TVectorDataSet)

    explicit TRanksDataSet(TComponent* owner) : TVectorDataSet(owner)
    {
        AddDef("Code", ftInteger);
        AddDef("Title", ftString, 20);
        // The rows are not in code order, so a choice's position in the list is not its key: Third
        // comes first and has code 3.
        AddRow({3, "Third"});
        AddRow({1, "First"});
        AddRow({2, "Second"});
    }
};

class DBListControlsTest : public DataControlsTest {
protected:
    void SetUp() override
    {
        DataControlsTest::SetUp();
        ranks = New<TRanksDataSet>(form);
        rankSource = New<TDataSource>(form);
        rankSource->SetDataSet(ranks);
        ranks->Open();
    }

    TRanksDataSet* ranks = nullptr;
    TDataSource* rankSource = nullptr;
};

TEST_F(DBListControlsTest, ListBoxSelectsTheFieldsTextAndAClickWritesIt)
{
    auto* list = New<TDBListBox>(form);
    list->SetParent(form);
    list->SetBounds(10, 10, 120, 80);
    for (const char* name : {"Ann", "bob", "Cleo", "Zoe"})
        list->Items()->Add(name);
    list->SetDataSource(source);
    list->SetDataField("Name");
    // The current record is Ann, the first item.
    EXPECT_EQ(list->ItemIndex(), 0);
    people->MoveBy(3);  // Dan: not a choice
    EXPECT_EQ(list->ItemIndex(), -1);
    people->First();
    const RECT item = list->ItemRect(3);
    // Clicks item 3, Zoe, on the first record; the click puts the dataset into edit mode, and
    // posting stores the name in row 0.
    ClickOn(list, item.left + 5, item.top + 3);
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Zoe");
}

TEST_F(DBListControlsTest, ComboBoxChoosesTheFieldsTextAndTheUsersChoiceIsWritten)
{
    auto* combo = New<TDBComboBox>(form);
    combo->SetParent(form);
    combo->SetBounds(10, 10, 120, 21);
    combo->SetStyle(csDropDownList);
    for (const char* name : {"Ann", "bob", "Cleo"})
        combo->Items()->Add(name);
    int changes = 0;
    combo->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    combo->SetDataSource(source);
    combo->SetDataField("Name");
    // The dataset's first record, Ann, is item 0 among the combo's choices.
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), "Ann");
    people->Next();
    EXPECT_EQ(combo->Text(), "bob");
    EXPECT_EQ(changes, 0);  // shown from the record: no change event
    combo->SetFocus();
    Pump();
    // In the focused drop-down list, Down picks the item after bob; this user choice fires
    // OnChange once and puts the record into edit mode.
    Press(VK_DOWN);
    EXPECT_EQ(combo->Text(), "Cleo");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    // Row 1 is bob's record, which the choice changed.
    EXPECT_EQ(people->Stored(1, "Name").AsString(), "Cleo");
}

TEST_F(DBListControlsTest, ComboBoxWithAnEditShowsValuesThatAreNoChoice)
{
    auto* combo = New<TDBComboBox>(form);
    combo->SetParent(form);
    combo->SetBounds(10, 10, 120, 21);
    combo->Items()->Add("Ann");
    combo->SetDataSource(source);
    combo->SetDataField("Name");
    people->Next();
    // With an edit part the combo shows bob as text even though bob matches no item.
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "bob");
}

TEST_F(DBListControlsTest, LookupComboShowsTheListFieldAndStoresTheKey)
{
    auto* combo = New<TDBLookupComboBox>(form);
    combo->SetParent(form);
    combo->SetBounds(10, 10, 120, 21);
    combo->SetListSource(rankSource);
    combo->SetKeyField("Code");
    combo->SetListField("Title");
    combo->SetDataSource(source);
    combo->SetDataField("ID");
    // The three choices are read from the ranks table in its own row order.
    EXPECT_EQ(combo->Items()->Count(), 3);
    // The first person's ID 1 is looked up by Code and shown as its Title.
    EXPECT_EQ(combo->Text(), "First");
    EXPECT_EQ(combo->KeyValue().AsInteger(), 1);
    people->Next();
    EXPECT_EQ(combo->Text(), "Second");
    // Record 2 + 2 is the fourth person, whose ID 4 has no rank, so the combo shows no item and
    // empty text.
    people->MoveBy(2);  // ID 4: no rank
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    people->First();
    // Reading the choices left the list dataset where it was.
    EXPECT_EQ(ranks->FieldByName("Code")->AsInteger(), 3);
    combo->SetFocus();
    Pump();
    Press(VK_UP);  // "Third" is the first choice, above "First"
    EXPECT_EQ(combo->Text(), "Third");
    EXPECT_EQ(combo->KeyValue().AsInteger(), 3);
    // Choosing in the lookup writes the chosen key, not its text, into the ID field.
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_EQ(people->Stored(0, "ID").AsInteger(), 3);
}

TEST_F(DBListControlsTest, LookupChoicesFollowTheListDataset)
{
    auto* combo = New<TDBLookupComboBox>(form);
    combo->SetParent(form);
    combo->SetListSource(rankSource);
    combo->SetKeyField("Code");
    combo->SetListField("Title");
    // With no data source the key is set directly, and its text is found in the list dataset.
    combo->SetKeyValue(2);
    EXPECT_EQ(combo->Text(), "Second");
    ranks->Close();
    // Closing the list dataset empties the choices.
    EXPECT_EQ(combo->Items()->Count(), 0);
    ranks->AddRow({4, "Fourth"});
    ranks->Open();
    // Reopening reloads them, including the added row, and the key set earlier still shows its
    // text.
    EXPECT_EQ(combo->Items()->Count(), 4);
    EXPECT_EQ(combo->Text(), "Second");
    combo->SetKeyValue(4);
    EXPECT_EQ(combo->Text(), "Fourth");
    // A null key selects no choice.
    combo->SetKeyValue(Variant::Null());
    EXPECT_EQ(combo->ItemIndex(), -1);
}

TEST_F(DBListControlsTest, LookupListBoxChoosesAKeyByItsText)
{
    auto* list = New<TDBLookupListBox>(form);
    list->SetParent(form);
    list->SetBounds(10, 10, 120, 80);
    list->SetListSource(rankSource);
    list->SetKeyField("Code");
    list->SetListField("Title");
    list->SetDataSource(source);
    list->SetDataField("ID");
    EXPECT_EQ(list->Items()->Strings(0), "Third");
    // ID 1 is the second row of the ranks table, so it is item 1.
    EXPECT_EQ(list->ItemIndex(), 1);
    people->Next();
    EXPECT_EQ(list->ItemIndex(), 2);
    const RECT item = list->ItemRect(0);
    // Item 0 is Third, so the click makes its code 3 the key; posting stores it as bob's ID in row
    // 1.
    ClickOn(list, item.left + 5, item.top + 3);
    EXPECT_EQ(list->KeyValue().AsInteger(), 3);
    people->Post();
    EXPECT_EQ(people->Stored(1, "ID").AsInteger(), 3);
}

TEST_F(DBListControlsTest, AMissingKeyFieldIsReported)
{
    auto* combo = New<TDBLookupComboBox>(form);
    combo->SetListSource(rankSource);
    combo->SetListField("Title");
    // DbErrorText runs the call and returns the database error's message, so the check expects the
    // bad key field to be refused with this text.
    EXPECT_EQ(DbErrorText([&] { combo->SetKeyField("Nope"); }), "Field 'Nope' not found");
    EXPECT_EQ(combo->Items()->Count(), 0);
}

}  // namespace
