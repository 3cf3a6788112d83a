// The data-aware edit, memo, label, check box and radio group over the
// people table: each follows the current record and writes back what the
// user changes.
#include "tests/platform/vcl/DataControlsTest.h"

#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/DBCheckBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/DBMemo.h"
#include "platform/vcl/DBNavigator.h"
#include "platform/vcl/DBRadioGroup.h"
#include "platform/vcl/DBText.h"

namespace {

// Fixture over the people table that adds one helper for making bound controls; the form, the data
// source and the dataset come from DataControlsTest.
class DBControlsTest : public DataControlsTest {
protected:
    // Bound makes a control owned and parented by the form at (10, top), 150 by 21, gives it the
    // source before the field name, and pumps messages so the control already shows the current
    // record when it is returned.
    template <class T>
    T* Bound(const char* field, int top)
    {
        auto* control = New<T>(form);
        control->SetParent(form);
        control->SetBounds(10, top, 150, 21);
        control->SetDataSource(source);
        control->SetDataField(field);
        Pump();
        return control;
    }
};

// The first record's name is expected as "Ann" and the second's as "bob"; closing the dataset must
// both empty the text and drop the edit's link to the field.
TEST_F(DBControlsTest, EditFollowsTheCurrentRecord)
{
    auto* edit = Bound<TDBEdit>("Name", 10);
    EXPECT_EQ(edit->Text(), "Ann");
    EXPECT_EQ(edit->Field(), people->FieldByName("Name"));
    EXPECT_EQ(edit->MaxLength(), 20);
    people->Next();
    EXPECT_EQ(edit->Text(), "bob");
    people->Close();
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Field(), nullptr);
}

// End puts the caret after "Ann", so typing "e" gives "Anne"; that first keystroke alone must put
// the dataset into dsEdit, and Post writes it to stored row 0.
TEST_F(DBControlsTest, TypingInAnEditEditsTheRecordAndPostingWritesIt)
{
    auto* edit = Bound<TDBEdit>("Name", 10);
    edit->SetFocus();
    Pump();
    Press(VK_END);
    TypeText("e");
    EXPECT_EQ(people->State(), dsEdit);
    EXPECT_EQ(edit->Text(), "Anne");
    people->Post();
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Anne");
}

// Moving focus to the other edit writes "Annx" into the field without posting, so the dataset is
// still in dsEdit afterwards.
TEST_F(DBControlsTest, LeavingAnEditPutsItsTextIntoTheField)
{
    auto* edit = Bound<TDBEdit>("Name", 10);
    auto* other = Bound<TDBEdit>("ID", 40);
    edit->SetFocus();
    Pump();
    Press(VK_END);
    TypeText("x");
    other->SetFocus();
    Pump();
    EXPECT_EQ(people->FieldByName("Name")->AsString(), "Annx");
    EXPECT_EQ(people->State(), dsEdit);
}

// Escape shows the field's value again, and since the typed "Zoe" never reached the field, posting
// keeps "Ann" in storage.
TEST_F(DBControlsTest, EscapeShowsTheFieldAgain)
{
    auto* edit = Bound<TDBEdit>("Name", 10);
    edit->SetFocus();
    Pump();
    TypeText("Zoe");
    EXPECT_EQ(edit->Text(), "Zoe");
    Press(VK_ESCAPE);
    EXPECT_EQ(edit->Text(), "Ann");
    people->Post();
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "Ann");
}

// The same edit is reused for both cases, and the second turns AutoEdit back on, so read-only
// alone has to block the change.
TEST_F(DBControlsTest, WithoutAutoEditOrWithReadOnlyTypingChangesNothing)
{
    auto* edit = Bound<TDBEdit>("Name", 10);
    struct Case {
        const char* name;
        bool autoEdit;
        bool readOnly;
    };
    // In each case typing "Q" must leave the dataset in dsBrowse and the text as "Ann".
    for (const Case& c : {Case{"no auto edit", false, false}, Case{"read-only", true, true}}) {
        SCOPED_TRACE(c.name);
        source->SetAutoEdit(c.autoEdit);
        edit->SetReadOnly(c.readOnly);
        edit->SetFocus();
        Pump();
        TypeText("Q");
        EXPECT_EQ(people->State(), dsBrowse);
        EXPECT_EQ(edit->Text(), "Ann");
    }
}

TEST_F(DBControlsTest, MemoShowsAndWritesTheWholeText)
{
    auto* memo = Bound<TDBMemo>("Notes", 10);
    EXPECT_EQ(memo->Text(), "first line");
    memo->SetFocus();
    Pump();
    // Ctrl+End moves to the end of the whole memo text, so "!" is appended after "first line".
    PressWith(VK_CONTROL, VK_END);
    TypeText("!");
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_EQ(people->Stored(0, "Notes").AsString(), "first line!");
    // The second record's notes are expected to be empty, so the memo is cleared when the record
    // changes.
    people->Next();
    EXPECT_EQ(memo->Text(), "");
}

// The label's caption must match the field's DisplayText, both before and after a display width is
// set, and must follow the move to the last record.
TEST_F(DBControlsTest, TextShowsTheDisplayText)
{
    auto* text = Bound<TDBText>("Salary", 10);
    people->FieldByName("Salary")->SetDisplayWidth(12);
    EXPECT_EQ(text->Caption(), people->FieldByName("Salary")->DisplayText());
    EXPECT_EQ(text->Caption(), "1500.5");
    people->Last();
    EXPECT_EQ(text->Caption(), "1200.25");
}

// The first record is active and the second is not; a click at (5, 8) inside the box unchecks it,
// starts the edit, and Post stores false.
TEST_F(DBControlsTest, CheckBoxShowsABooleanAndAClickWritesIt)
{
    auto* box = Bound<TDBCheckBox>("Active", 10);
    EXPECT_TRUE(box->Checked());
    people->Next();
    EXPECT_FALSE(box->Checked());
    people->First();
    ClickOn(box, 5, 8);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_FALSE(people->Stored(0, "Active").AsBoolean());
}

// ValueChecked holds several values separated by semicolons, and "Ann" matches "ann" regardless of
// case, so the box is checked; a name that matches neither list, like "Cleo", gives the grayed
// state.
TEST_F(DBControlsTest, CheckBoxOverTextMatchesItsValues)
{
    auto* box = Bound<TDBCheckBox>("Name", 10);
    box->SetValueChecked("ann;Anne");
    box->SetValueUnchecked("bob");
    struct Case {
        const char* name;
        TCheckBoxState state;
    };
    for (const Case& c : {Case{"Ann", cbChecked}, Case{"bob", cbUnchecked}, Case{"Cleo", cbGrayed}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box->State(), c.state);
        people->Next();
    }
    people->First();
    box->SetChecked(false);  // from code: not the user's change
    EXPECT_EQ(people->State(), dsBrowse);
    // Only the clicks count as the user's change, so they start the edit that Post then writes.
    ClickOn(box, 5, 8);
    ClickOn(box, 5, 8);
    people->Post();
    // Checked again: the first of the checked values.
    EXPECT_EQ(people->Stored(0, "Name").AsString(), "ann");
}

// A read-only box must stay checked after a click and must not move the dataset out of dsBrowse.
TEST_F(DBControlsTest, ReadOnlyCheckBoxIgnoresClicks)
{
    auto* box = Bound<TDBCheckBox>("Active", 10);
    box->SetReadOnly(true);
    ClickOn(box, 5, 8);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(people->State(), dsBrowse);
}

// Values pairs with Items by index, so ID 1 checks button 0 and ID 2 checks button 1.
TEST_F(DBControlsTest, RadioGroupChecksTheButtonOfTheFieldsValue)
{
    auto* group = New<TDBRadioGroup>(form);
    group->SetParent(form);
    group->SetBounds(10, 10, 150, 100);
    group->Items()->Add("One");
    group->Items()->Add("Two");
    group->Items()->Add("Three");
    group->Values()->Add("1");
    group->Values()->Add("2");
    group->Values()->Add("3");
    int changes = 0;
    group->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
    group->SetDataSource(source);
    group->SetDataField("ID");
    Pump();
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(group->Value(), "1");
    people->Next();
    EXPECT_EQ(group->ItemIndex(), 1);
    // From the second record, MoveBy(2) lands on ID 4, which no value matches: no button is
    // checked, yet Value still reports "4".
    people->MoveBy(2);  // ID 4: no button
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(group->Value(), "4");
    people->First();
    const int before = changes;
    // Clicking the third button must fire OnChange exactly once, set Value to "3", and put the
    // dataset into dsEdit, so Post stores the integer 3.
    ClickOn(group->Buttons(2), 5, 8);
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(group->Value(), "3");
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(people->State(), dsEdit);
    people->Post();
    EXPECT_EQ(people->Stored(0, "ID").AsInteger(), 3);
}

// With no Values list, the captions themselves are compared with the field's text, so "Ann" checks
// button 1.
TEST_F(DBControlsTest, RadioGroupWithoutValuesUsesTheCaptions)
{
    auto* group = New<TDBRadioGroup>(form);
    group->SetParent(form);
    group->SetBounds(10, 10, 150, 100);
    group->Items()->Add("bob");
    group->Items()->Add("Ann");
    group->SetDataSource(source);
    group->SetDataField("Name");
    Pump();
    EXPECT_EQ(group->ItemIndex(), 1);
    source->SetAutoEdit(false);
    ClickOn(group->Buttons(0), 5, 8);
    // The dataset would not edit: the field's button stays checked.
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(people->State(), dsBrowse);
}

TEST_F(DBControlsTest, FreeingTheSourceUnbindsTheControls)
{
    auto* edit = Bound<TDBEdit>("Name", 10);
    auto* box = Bound<TDBCheckBox>("Active", 40);
    // Freeing the source must clear each bound control's DataSource and empty the edit; the
    // fixture's pointer is cleared because the object is gone.
    delete source;
    source = nullptr;
    EXPECT_EQ(edit->DataSource(), nullptr);
    EXPECT_EQ(box->DataSource(), nullptr);
    EXPECT_EQ(edit->Text(), "");
}

TEST_F(DBControlsTest, AMissingFieldIsReportedForTheControl)
{
    auto* edit = New<TDBEdit>(form);
    edit->SetName("NameEdit");
    edit->SetParent(form);
    edit->SetDataSource(source);
    // The error text starts with the control's name followed by the missing field's name.
    EXPECT_EQ(DbErrorText([&] { edit->SetDataField("Nope"); }), "NameEdit: Field 'Nope' not found");
}

}  // namespace

namespace {

// A form with a data source, a grid with its own columns and bound controls,
// written to a form stream and read back.
TEST_F(DBControlsTest, GridColumnsAndBindingsSurviveAFormStream)
{
    RegisterDbTestClasses();
    form->SetName("Written");
    source->SetName("Source1");
    auto* grid = New<TDBGrid>(form);
    grid->SetName("Grid1");
    grid->SetParent(form);
    grid->SetDataSource(source);
    // The option set gains dgRowSelect and loses dgEditing; both changes are checked again after
    // reading the form back.
    grid->SetOptions(grid->Options() + TDBGridOptions{dgRowSelect} - TDBGridOptions{dgEditing});
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName("Name");
    column->Title()->SetCaption("Trader");
    column->SetWidth(90);
    auto* box = Bound<TDBCheckBox>("Active", 100);
    box->SetName("Active1");
    box->SetValueChecked("Y");
    // The form is written in binary, then converted to text only so the property lines can be
    // searched.
    TMemoryStream binary;
    WriteComponentToStream(binary, form);
    binary.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(binary, text);
    // The text stream's buffer holds exactly Size() bytes, so the string is built from that
    // length.
    const std::string written(static_cast<const char*>(text.Memory()), static_cast<std::size_t>(text.Size()));
    EXPECT_NE(written.find("DataSource = Source1"), std::string::npos) << written;
    EXPECT_NE(written.find("Title.Caption = 'Trader'"), std::string::npos) << written;
    EXPECT_NE(written.find("dgRowSelect"), std::string::npos) << written;
    EXPECT_NE(written.find("ValueChecked = 'Y'"), std::string::npos) << written;
    // ValueUnchecked was left unchanged, and the test expects it not to appear in the stream at
    // all.
    EXPECT_EQ(written.find("ValueUnchecked"), std::string::npos) << written;

    // The binary stream is rewound and read into a fresh form with no owner, which unique_ptr
    // frees at the end of the test.
    binary.SetPosition(0);
    TForm* copy = New<TForm>(nullptr);
    std::unique_ptr<TForm> owned(copy);
    ReadComponentFromStream(binary, copy);
    auto* copiedGrid = dynamic_cast<TDBGrid*>(copy->FindComponent("Grid1"));
    ASSERT_NE(copiedGrid, nullptr);
    // The grid's DataSource must resolve by name to the copy's own Source1, not to the original
    // source.
    EXPECT_EQ(copiedGrid->DataSource(), copy->FindComponent("Source1"));
    // Reading the one column back must leave the column list customized, not rebuilt from the
    // dataset's fields.
    EXPECT_EQ(copiedGrid->Columns()->State(), csCustomized);
    ASSERT_EQ(copiedGrid->Columns()->Count(), 1);
    EXPECT_EQ(copiedGrid->Columns()->Items(0)->Title()->Caption(), "Trader");
    EXPECT_EQ(copiedGrid->Columns()->Items(0)->Width(), 90);
    EXPECT_TRUE(copiedGrid->Options().Contains(dgRowSelect));
    EXPECT_FALSE(copiedGrid->Options().Contains(dgEditing));
    auto* copiedBox = dynamic_cast<TDBCheckBox*>(copy->FindComponent("Active1"));
    ASSERT_NE(copiedBox, nullptr);
    EXPECT_EQ(copiedBox->DataField(), "Active");
    EXPECT_EQ(copiedBox->ValueChecked(), "Y");
}

}  // namespace

TEST(TNavigateBtn, AllTenButtonsAreStoredAs1023)
{
    // Ten buttons, one bit each, give 2^10 - 1 = 1023; the enum's type info must also give
    // nbRefresh its name.
    EXPECT_EQ(AllNavigateButtons.Bits(), 1023u);
    EXPECT_EQ(GetEnumName(EnumTypeInfo(nbRefresh), nbRefresh), "nbRefresh");
}
