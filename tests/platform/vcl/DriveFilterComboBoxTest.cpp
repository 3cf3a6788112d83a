// The drive and filter lists: their items, Drive, Filter and Mask.
#include "tests/platform/vcl/EditControlsTest.h"

#include "platform/vcl/DriveComboBox.h"
#include "platform/vcl/FilterComboBox.h"

namespace {

using DriveFilterComboBoxTest = EditControlsTest;

}  // namespace

TEST_F(DriveFilterComboBoxTest, TheDriveListHoldsTheOneDriveChosen)
{
    // form comes from the EditControlsTest fixture.
    auto* drive = New<TDriveComboBox>(form);
    drive->SetParent(form);
    EXPECT_EQ(drive->Style(), csDropDownList);
    // The list holds a single entry, c:, selected, and Drive reports it as a lower-case letter.
    ASSERT_EQ(drive->Items()->Count(), 1);
    EXPECT_EQ(drive->Items()->Strings(0), "c:");
    EXPECT_EQ(drive->ItemIndex(), 0);
    EXPECT_EQ(drive->Drive(), 'c');
    // The upper-case 'C' still gives Drive 'c'. A letter with no matching entry leaves Drive as it
    // was.
    drive->SetDrive('C');
    EXPECT_EQ(drive->Drive(), 'c');
    drive->SetDrive('q');
    EXPECT_EQ(drive->Drive(), 'c') << "a letter that names no drive changes nothing";
}

TEST_F(DriveFilterComboBoxTest, TheFilterListShowsDescriptionsAndGivesTheChosenMask)
{
    auto* filter = New<TFilterComboBox>(form);
    filter->SetParent(form);
    EXPECT_EQ(filter->Style(), csDropDownList);
    // Until SetFilter is called, the filter is "All files (*.*)|*.*", so the only item's mask is
    // *.*.
    EXPECT_EQ(filter->Filter(), "All files (*.*)|*.*");
    EXPECT_EQ(filter->Mask(), "*.*");

    struct Case {
        const char* filter;
        std::vector<std::string> items;
        const char* firstMask;
    };
    // The filter is split on | into description/pattern pairs; descriptions become the items and
    // the first pattern is the mask. "No patterns" becomes one item with an empty mask, and an
    // empty filter gives no items, ItemIndex -1 and an empty mask.
    for (const Case& c :
         {Case{
              "Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV", {"Text files (*.txt)", "CSV Files (*.csv)"}, "*.TXT"},
          Case{"exe|*.exe", {"exe"}, "*.exe"}, Case{"No patterns", {"No patterns"}, ""}, Case{"", {}, ""}}) {
        filter->SetFilter(c.filter);
        ASSERT_EQ(filter->Items()->Count(), static_cast<int>(c.items.size())) << c.filter;
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(filter->Items()->Strings(static_cast<int>(i)), c.items[i]);
        // Setting a filter selects the first item whenever there is one.
        EXPECT_EQ(filter->ItemIndex(), c.items.empty() ? -1 : 0);
        EXPECT_EQ(filter->Mask(), c.firstMask);
    }
    filter->SetFilter("Text files (*.txt)|*.TXT|CSV Files (*.csv)|*.CSV");
    filter->SetItemIndex(1);
    // Mask follows ItemIndex: index 1 is the CSV pair, so its pattern comes back as *.CSV, with
    // its case kept.
    EXPECT_EQ(filter->Mask(), "*.CSV");
}
