// The data-aware skinned check box and radio group over the people table:
// value lists, null and Boolean fields, writing back, buttons' values that
// fall back to the captions, and a refused value on exit that keeps the
// focus.
#include <gtest/gtest.h>

#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Form.h"
#include "skin/SUIDBCtrls.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/skin/SkinTest.h"

#include <string>
#include <vector>

namespace {

// Lets a test leave the control as the focus change would.
class TExitingDBCheckBox : public TsuiDBCheckBox {
public:
    using TsuiDBCheckBox::DoExit;
    using TsuiDBCheckBox::TsuiDBCheckBox;
};

// Exposes the protected DoExit so a test can run the group's exit check itself after moving the
// focus elsewhere, as ARefusedRadioValueOnExitFocusesTheSelectedButton does.
class TExitingDBRadioGroup : public TsuiDBRadioGroup {
public:
    using TsuiDBRadioGroup::DoExit;
    using TsuiDBRadioGroup::TsuiDBRadioGroup;
};

// Builds one form on which the check box and the radio group share a single data source over the
// open people table. Moving the people record therefore moves both controls. The group's OnChange
// appends every value it reports to changes.
class SuiDBCtrlsTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 300, 250);
        people = New<TPeopleDataSet>(form);
        source = New<TDataSource>(form);
        source->SetDataSet(people);
        people->Open();
        box = new TExitingDBCheckBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 120, 17);
        box->SetDataSource(source);
        group = new TExitingDBRadioGroup(form);
        group->SetParent(form);
        group->SetBounds(10, 40, 200, 120);
        group->SetDataSource(source);
        group->OnChange = TNotifyEvent::FromFunction([this](TObject*) { changes.push_back(group->Value()); });
        // The form is shown and messages are pumped before any test runs, so the windows exist
        // when a test presses keys, clicks or moves the focus.
        form->Show();
        Pump();
    }

    // Fills the group's Values when values is true and its Items otherwise. The list is local and
    // lives only for this call.
    void SetLines(const std::vector<std::string>& lines, bool values)
    {
        TStringList list;
        for (const auto& line : lines)
            list.Add(line);
        if (values)
            group->SetValues(&list);
        else
            group->SetItems(&list);
    }

    TForm* form = nullptr;
    TPeopleDataSet* people = nullptr;
    TDataSource* source = nullptr;
    TExitingDBCheckBox* box = nullptr;
    TExitingDBRadioGroup* group = nullptr;
    // The group's values, in the order OnChange reported them. Only
    // RadioValuesFallBackToTheCaptions reads it and clears it.
    std::vector<std::string> changes;
};

}  // namespace

TEST_F(SuiDBCtrlsTest, TheCheckBoxShowsBooleanAndNullFieldsWithoutGrey)
{
    EXPECT_TRUE(box->ControlStyle().Contains(csReplicatable));
    EXPECT_EQ(box->ValueChecked(), "True");
    EXPECT_EQ(box->ValueUnchecked(), "False");
    // With no data field bound, nothing is read, so the box stays unchecked.
    EXPECT_FALSE(box->Checked()) << "no field";
    box->SetDataField("Active");
    EXPECT_TRUE(box->Checked());
    people->Next();
    EXPECT_FALSE(box->Checked());
    people->Edit();
    people->FieldByName("Active")->Clear();
    // Clearing the field in edit state leaves it null. The box then reports plain cbUnchecked
    // rather than the grey state.
    EXPECT_EQ(box->FieldState(), cbUnchecked) << "null shows unchecked";
    // Cancel restores the record and returns the table to browse.
    people->Cancel();
    // The box answers CM_GETDATALINK with a pointer to its field link in the message result. That
    // link's field is the Active field bound above.
    EXPECT_EQ(reinterpret_cast<TFieldDataLink*>(box->Perform(CM_GETDATALINK, 0, 0))->Field(),
              people->FieldByName("Active"));
}

// Both value lists are separated by semicolons and matched without regard to case. Going down the
// records, "Ann" matches "ann" and "bob" matches "BOB", so both are checked. "Cleo" matches the
// unchecked list. "Dan" matches neither list and still shows unchecked.
TEST_F(SuiDBCtrlsTest, TheCheckBoxMatchesAnyItemOfItsValueListInAnyCase)
{
    box->SetDataField("Name");
    struct Case {
        const char* name;
        bool checked;
    };
    box->SetValueChecked("ann;BOB");
    box->SetValueUnchecked("cleo;x");
    for (const Case c : {Case{"Ann", true}, Case{"bob", true}, Case{"Cleo", false}, Case{"Dan", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box->Checked(), c.checked);
        people->Next();
    }
    // Checking writes the first item; unchecking the first of the other list.
    people->Last();
    // The last record is Eve, which is in neither list, so the box starts unchecked. Space then
    // checks it and puts the table into edit.
    box->SetFocus();
    Press(VK_SPACE);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    // The written value is the first item exactly as typed in ValueChecked, "ann", not the
    // matching casing of any record.
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "ann");
    // The second space unchecks the box and writes "cleo", the first item of ValueUnchecked.
    Press(VK_SPACE);
    people->Post();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "cleo");
}

TEST_F(SuiDBCtrlsTest, TheCheckBoxWritesABooleanAndStaysWhenTheRecordCannotBeEdited)
{
    box->SetDataField("Active");
    box->SetFocus();
    // The first record's Active is true, so space flips the box to false and starts the edit that
    // Post then writes as Boolean false.
    Press(VK_SPACE);
    EXPECT_FALSE(box->Checked());
    people->Post();
    EXPECT_FALSE(people->FieldByName("Active")->AsBoolean());
    box->SetReadOnly(true);
    // With the box read only, the same key is ignored. The box keeps its value and the table stays
    // in browse.
    Press(VK_SPACE);
    EXPECT_FALSE(box->Checked()) << "a read-only link refuses the edit";
    EXPECT_EQ(people->State(), dsBrowse);
}

TEST_F(SuiDBCtrlsTest, ARefusedValueOnExitKeepsTheFocus)
{
    // ID is numeric, so the text "not a number" cannot be stored in it. Pressing space still only
    // checks the box and enters edit. The value is refused only when the exit writes it.
    box->SetDataField("ID");
    box->SetValueChecked("not a number");
    box->SetFocus();
    Press(VK_SPACE);
    ASSERT_EQ(people->State(), dsEdit);
    // The focus moves to the group first, and then DoExit is run by hand, as a real focus change
    // would run it. The throw must pull the focus back to the box.
    group->SetFocus();
    EXPECT_ANY_THROW(box->DoExit());
    EXPECT_TRUE(box->Focused());
    // Cancel drops the pending edit so the table ends in browse.
    people->Cancel();
}

TEST_F(SuiDBCtrlsTest, RadioValuesFallBackToTheCaptions)
{
    // The captions are Ann, Bob, Cleo and Dan, and the values are "" and "bob". Button 0's empty
    // value falls back to its caption "Ann". Button 1 takes "bob". Button 2 lies past the values
    // and takes its caption "Cleo". Index 9 lies past the items and gives "".
    SetLines({"Ann", "Bob", "Cleo", "Dan"}, false);
    SetLines({"", "bob"}, true);
    EXPECT_EQ(group->ButtonValue(0), "Ann") << "an empty line takes the caption";
    EXPECT_EQ(group->ButtonValue(1), "bob");
    EXPECT_EQ(group->ButtonValue(2), "Cleo") << "past the values the caption";
    EXPECT_EQ(group->ButtonValue(9), "");
    group->SetDataField("Name");
    struct Case {
        const char* name;
        int index;
    };
    // Each record selects the button whose value equals its Name. For example "bob" selects button
    // 1 by value even though the caption is "Bob". "Eve" matches no button, so ItemIndex is -1
    // while Value still shows "Eve".
    for (const Case c : {Case{"Ann", 0}, Case{"bob", 1}, Case{"Cleo", 2}, Case{"Dan", 3}, Case{"Eve", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(group->ItemIndex(), c.index);
        EXPECT_EQ(group->Value(), c.name);
        people->Next();
    }
    // Each record move ran OnChange once with the new value, including the unmatched "Eve".
    EXPECT_EQ(changes, (std::vector<std::string>{"Ann", "bob", "Cleo", "Dan", "Eve"}));
    changes.clear();
    // "Eve" is already the value, so setting it again reports no change.
    group->SetValue("Eve");
    EXPECT_TRUE(changes.empty()) << "the same value runs Change once";
    // "ann" differs from button 0's value "Ann" only in case. Unlike the check box's lists, the
    // group finds no match.
    group->SetValue("ann");
    EXPECT_EQ(group->ItemIndex(), -1) << "values compare with case";
}

TEST_F(SuiDBCtrlsTest, ChoosingAButtonWritesItsValue)
{
    SetLines({"Ann", "Bob", "Cleo"}, false);
    SetLines({"", "bob"}, true);
    group->SetDataField("Name");
    ASSERT_EQ(group->ItemIndex(), 0);
    // The click point is 4 pixels in from the left and halfway down the button, so it lands on the
    // button itself. The point is relative to the button, so the same point is reused for button 2
    // below.
    const POINT at{4, group->Buttons(1)->Height() / 2};
    MouseDown(group->Buttons(1), at.x, at.y);
    MouseUp(group->Buttons(1), at.x, at.y);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(group->Value(), "bob");
    // The click put the table into edit, and Post writes the chosen button's value "bob" rather
    // than its caption "Bob".
    ASSERT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "bob");
    // Read only: the click changes nothing.
    group->SetReadOnly(true);
    MouseDown(group->Buttons(2), at.x, at.y);
    MouseUp(group->Buttons(2), at.x, at.y);
    EXPECT_EQ(group->ItemIndex(), 1);
    // Since the earlier Post, nothing has started a new edit, so the table stays in browse.
    EXPECT_EQ(people->State(), dsBrowse);
}

TEST_F(SuiDBCtrlsTest, ARefusedRadioValueOnExitFocusesTheSelectedButton)
{
    // The captions serve as values here. The first record shows button 0, so its ID reads as "1".
    // "x" cannot be stored in the numeric ID.
    SetLines({"1", "2", "x"}, false);
    group->SetDataField("ID");
    ASSERT_EQ(group->ItemIndex(), 0);
    MouseDown(group->Buttons(2), 4, group->Buttons(2)->Height() / 2);
    MouseUp(group->Buttons(2), 4, group->Buttons(2)->Height() / 2);
    ASSERT_EQ(group->Value(), "x");
    ASSERT_EQ(people->State(), dsEdit);
    // The focus leaves for the box, and then the group's exit check runs. The refused "x" sends
    // the focus to button 2, the selected button, not to the group.
    box->SetFocus();
    EXPECT_ANY_THROW(group->DoExit());
    EXPECT_TRUE(group->Buttons(2)->Focused());
    people->Cancel();
}

namespace {

// Loads as a form file would: Items filled in place, then Loaded.
class TLoadingDBRadioGroup : public TsuiDBRadioGroup {
public:
    using TsuiDBRadioGroup::Loaded;
    using TsuiDBRadioGroup::TsuiDBRadioGroup;
};

// Takes the data source as its target and counts what it did there.
class TSourceAction : public TBasicAction {
public:
    using TBasicAction::TBasicAction;
    // Only a data source counts as a target, so the controls can only aim the action through their
    // link's data source.
    bool HandlesTarget(TObject* target) override { return dynamic_cast<TDataSource*>(target) != nullptr; }
    // Records each target instead of acting on it, so the test can see which object was reached.
    void ExecuteTarget(TObject* target) override { executed.push_back(target); }
    void UpdateTarget(TObject* target) override { updated.push_back(target); }

    std::vector<TObject*> executed;
    std::vector<TObject*> updated;
};

}  // namespace

TEST_F(SuiDBCtrlsTest, ItemsReadInPlaceShowTheFieldOnceLoaded)
{
    group->SetDataField("Name");
    auto* loading = new TLoadingDBRadioGroup(form);
    loading->SetDataSource(source);
    loading->SetDataField("Name");
    loading->Items()->Add("Cleo");
    loading->Items()->Add("Ann");
    EXPECT_EQ(loading->ItemIndex(), -1);
    loading->Loaded();
    EXPECT_EQ(loading->ItemIndex(), 1);
    EXPECT_EQ(loading->Value(), "Ann");
    // So do captions set later that name the value shown.
    SetLines({"x", "y", "Ann"}, false);
    EXPECT_EQ(group->ItemIndex(), 2);
}

// The box executes and the group updates the action by handing it their data source, and each call
// reports true. Once the box has no source, there is no target and ExecuteAction returns false.
TEST_F(SuiDBCtrlsTest, ActionsAimedAtTheDataSourceGoThroughTheLink)
{
    // The action has no owner and lives on the stack, so it ends with the test.
    TSourceAction action(nullptr);
    box->SetDataField("Active");
    EXPECT_TRUE(box->ExecuteAction(&action));
    EXPECT_TRUE(group->UpdateAction(&action));
    EXPECT_EQ(action.executed, std::vector<TObject*>{source});
    EXPECT_EQ(action.updated, std::vector<TObject*>{source});
    box->SetDataSource(nullptr);
    EXPECT_FALSE(box->ExecuteAction(&action)) << "no data source, nothing to aim at";
}

TEST_F(SuiDBCtrlsTest, RightToLeftAlignmentFollowsTheFieldsAlignment)
{
    box->SetDataField("Name");
    EXPECT_FALSE(box->UseRightToLeftAlignment());
    box->SetBiDiMode(bdRightToLeft);
    EXPECT_TRUE(box->UseRightToLeftAlignment());
    people->FieldByName("Name")->SetAlignment(taRightJustify);
    EXPECT_FALSE(box->UseRightToLeftAlignment()) << "a right-aligned field keeps its alignment";
    group->SetBiDiMode(bdRightToLeft);
    EXPECT_TRUE(group->UseRightToLeftAlignment()) << "the group's own rule";
}
