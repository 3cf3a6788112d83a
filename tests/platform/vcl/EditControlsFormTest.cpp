// The edits, memo, combo box and list boxes read from a form file: their
// properties, Lines and Items come back.
#include "tests/platform/vcl/EditControlsTest.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/CheckListBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/MaskEdit.h"
#include "platform/vcl/Memo.h"

TEST_F(EditControlsTest, AFormFileMakesTheEditsMemoComboAndLists)
{
    // Each object block names a component and its class, and the nested blocks sit inside the
    // form's block. Lines.Strings and Items.Strings take a parenthesised list of quoted strings.
    TStringStream text("object TestForm: TForm\n"
                       "  Left = 0\n"
                       "  Top = 0\n"
                       "  Width = 400\n"
                       "  Height = 300\n"
                       "  object Price: TEdit\n"
                       "    Left = 8\n"
                       "    Top = 8\n"
                       "    Width = 100\n"
                       "    Height = 21\n"
                       "    MaxLength = 10\n"
                       "    CharCase = ecUpperCase\n"
                       "    Text = 'abc'\n"
                       "  end\n"
                       "  object Password: TMaskEdit\n"
                       "    Left = 8\n"
                       "    Top = 40\n"
                       "    PasswordChar = '*'\n"
                       "  end\n"
                       "  object Notes: TMemo\n"
                       "    Left = 8\n"
                       "    Top = 70\n"
                       "    Lines.Strings = (\n"
                       "      'one'\n"
                       "      'two')\n"
                       "    ScrollBars = ssVertical\n"
                       "    WordWrap = False\n"
                       "  end\n"
                       "  object Pairs: TComboBox\n"
                       "    Left = 200\n"
                       "    Top = 8\n"
                       "    Style = csDropDownList\n"
                       "    ItemHeight = 13\n"
                       "    Items.Strings = (\n"
                       "      'EURUSD'\n"
                       "      'GBPUSD')\n"
                       "    ItemIndex = 1\n"
                       "  end\n"
                       "  object Options: TCheckListBox\n"
                       "    Left = 200\n"
                       "    Top = 40\n"
                       "    Items.Strings = (\n"
                       "      'E-mail'\n"
                       "      'SMS')\n"
                       "  end\n"
                       "end\n");
    // ReadTextForm reads the components described in the text into the fixture's form and sets the
    // properties given for each.
    ReadTextForm(text, form);

    // dynamic_cast yields null if the name is missing or the class differs; the ASSERTs below stop
    // the test before any such pointer is used.
    auto* price = dynamic_cast<TEdit*>(form->FindComponent("Price"));
    auto* password = dynamic_cast<TMaskEdit*>(form->FindComponent("Password"));
    auto* notes = dynamic_cast<TMemo*>(form->FindComponent("Notes"));
    auto* pairs = dynamic_cast<TComboBox*>(form->FindComponent("Pairs"));
    auto* options = dynamic_cast<TCheckListBox*>(form->FindComponent("Options"));
    ASSERT_NE(price, nullptr);
    ASSERT_NE(password, nullptr);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(pairs, nullptr);
    ASSERT_NE(options, nullptr);
    // In the file, CharCase = ecUpperCase comes before Text = 'abc', and the text reads back as
    // ABC.
    EXPECT_EQ(price->Text(), "ABC");
    EXPECT_EQ(price->MaxLength(), 10);
    // The quoted '*' is read as a single character.
    EXPECT_EQ(password->PasswordChar(), '*');
    EXPECT_EQ(notes->Lines()->Count(), 2);
    EXPECT_EQ(notes->Lines()->Strings(1), "two");
    // ScrollBars and WordWrap take enum and boolean identifiers written bare, without quotes.
    EXPECT_EQ(notes->ScrollBars(), ssVertical);
    EXPECT_FALSE(notes->WordWrap());
    EXPECT_EQ(pairs->Style(), csDropDownList);
    EXPECT_EQ(pairs->Items()->Count(), 2);
    EXPECT_EQ(pairs->ItemIndex(), 1);
    // ItemIndex follows Items.Strings in the file; selecting index 1 makes Text the second pair,
    // GBPUSD.
    EXPECT_EQ(pairs->Text(), "GBPUSD");
    EXPECT_EQ(options->Items()->Strings(0), "E-mail");
    // Components read from the file end up parented to the form they were read into.
    EXPECT_EQ(pairs->Parent(), form);
}
