// Mask edits: without a mask an edit (the password fields), with one typing
// into the mask's places, blanks, literals, case, and the check on leaving.
#include "tests/platform/vcl/EditControlsTest.h"

#include "platform/vcl/MaskEdit.h"
#include "tests/platform/vcl/VclTest.h"

namespace {

class MaskEditTest : public EditControlsTest {
protected:
    TMaskEdit* MakeMaskEdit() { return MakeFocusedEdit<TMaskEdit>(); }
};

}  // namespace

TEST_F(MaskEditTest, WithoutAMaskItIsAPasswordEdit)
{
    TMaskEdit* edit = MakeMaskEdit();
    edit->SetPasswordChar('*');
    TypeText("pa55");
    EXPECT_EQ(edit->Text(), "pa55");
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(edit->IsMasked());
}

TEST_F(MaskEditTest, TypingFillsThePlacesAndSkipsTheLiterals)
{
    TMaskEdit* edit = MakeMaskEdit();
    edit->SetEditMask(">LL-00;1;_");
    EXPECT_EQ(edit->Text(), "__-__");
    edit->SetSelStart(0);
    TypeText("ab1");
    EXPECT_EQ(edit->Text(), "AB-1_");
    EXPECT_EQ(edit->SelStart(), 4);
    // A letter does not fit a digit place.
    TypeText("x");
    EXPECT_EQ(edit->Text(), "AB-1_");
    Press(VK_BACK);
    EXPECT_EQ(edit->Text(), "AB-__");
    EXPECT_EQ(edit->UnmaskedText(), "AB-");
    EXPECT_EQ(ExpectMessage([&] { edit->ValidateEdit(); }), "Invalid input value.  Use escape key to abandon changes");
    TypeText("42");
    EXPECT_EQ(edit->Text(), "AB-42");
    EXPECT_EQ(ExpectMessage([&] { edit->ValidateEdit(); }), "no error");
    // Without saved literals the dash stays out of the unmasked text.
    edit->SetEditMask("LL-00;0;_");
    EXPECT_EQ(edit->Text(), "AB-42");
    EXPECT_EQ(edit->UnmaskedText(), "AB42");
}
