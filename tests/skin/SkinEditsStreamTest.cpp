// The skinned edits, combo box, check list box and data grid in form streams.
#include <gtest/gtest.h>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "skin/SUICheckListBox.h"
#include "skin/SUIComboBox.h"
#include "skin/SUIDBCtrls.h"
#include "skin/SUIEdit.h"
#include "tests/skin/SkinTest.h"

using SkinEditsStreamTest = SkinControlTest;

// Round-trips a number edit, a spin edit, a mask edit, a combo box, a check list box and a data
// grid through a form stream, then checks each property set before writing and some values the
// controls hold after loading that were never set here.
TEST_F(SkinEditsStreamTest, EditsListsAndTheGridSurviveAFormStream)
{
    TMemoryStream stream;
    {
        auto* form = New<TForm>(Application);
        form->SetName("Root");
        auto* price = New<TsuiNumberEdit>(form);
        price->SetName("Price");
        price->SetParent(form);
        price->SetMask("0.0");
        price->SetValue(2.5);
        price->SetAutoSelectSigns(1);
        auto* pips = New<TsuiSpinEdit>(form);
        pips->SetName("Pips");
        pips->SetParent(form);
        pips->SetMinValue(1);
        pips->SetMaxValue(10);
        pips->SetIncrement(2);
        pips->SetValue(5);
        pips->SetUIStyle(MacOS);
        auto* password = New<TsuiMaskEdit>(form);
        password->SetName("Password");
        password->SetParent(form);
        password->SetPasswordChar('*');
        auto* pairs = New<TsuiComboBox>(form);
        pairs->SetName("Pairs");
        pairs->SetParent(form);
        pairs->SetStyle(csDropDownList);
        pairs->Items()->Add("EURUSD");
        pairs->SetUIStyle(WinXP);
        auto* options = New<TsuiCheckListBox>(form);
        options->SetName("Options");
        options->SetParent(form);
        options->SetSelectedColor(clRed);
        auto* grid = New<TsuiDBGrid>(form);
        grid->SetName("Grid");
        grid->SetParent(form);
        grid->SetFocusedColor(clBlue);
        WriteComponentToStream(stream, form);
        delete form;
    }
    stream.SetPosition(0);
    auto* form = New<TForm>(Application);
    ReadComponentFromStream(stream, form);
    auto* price = dynamic_cast<TsuiNumberEdit*>(form->FindComponent("Price"));
    auto* pips = dynamic_cast<TsuiSpinEdit*>(form->FindComponent("Pips"));
    auto* password = dynamic_cast<TsuiMaskEdit*>(form->FindComponent("Password"));
    auto* pairs = dynamic_cast<TsuiComboBox*>(form->FindComponent("Pairs"));
    auto* options = dynamic_cast<TsuiCheckListBox*>(form->FindComponent("Options"));
    auto* grid = dynamic_cast<TsuiDBGrid*>(form->FindComponent("Grid"));
    ASSERT_TRUE(price && pips && password && pairs && options && grid);
    EXPECT_EQ(price->Mask(), "0.0");
    EXPECT_DOUBLE_EQ(price->Value(), 2.5);
    // The text is the value 2.5 formatted through the mask "0.0".
    EXPECT_EQ(price->Text(), "2.5");
    EXPECT_EQ(price->AutoSelectSigns(), 1);
    EXPECT_EQ(pips->MinValue(), 1);
    EXPECT_EQ(pips->MaxValue(), 10);
    EXPECT_EQ(pips->Increment(), 2);
    EXPECT_EQ(pips->GetValue(), 5);
    EXPECT_EQ(pips->UIStyle(), MacOS);
    // The style set on the spin edit also reaches the button it holds.
    EXPECT_EQ(pips->Button()->UIStyle(), MacOS);
    // Counts the TsuiSpinButtons among the edit's children; a count of two would mean loading
    // added a second set beside the edit's own.
    int spinButtons = 0;
    for (int i = 0; i < pips->ControlCount(); ++i)
        spinButtons += dynamic_cast<TsuiSpinButtons*>(pips->Controls(i)) != nullptr ? 1 : 0;
    EXPECT_EQ(spinButtons, 1) << "the spin buttons are the edit's own, never read from the stream";
    // The border style was never set on this edit before writing; bsNone is what it has once
    // loaded.
    EXPECT_EQ(password->BorderStyle(), bsNone);
    EXPECT_EQ(password->PasswordChar(), '*');
    EXPECT_EQ(pairs->Style(), csDropDownList);
    EXPECT_EQ(pairs->Items()->Count(), 1);
    EXPECT_EQ(pairs->UIStyle(), WinXP);
    EXPECT_EQ(options->SelectedColor(), clRed);
    // Neither this border width nor the grid's selected colour below was set before writing; they
    // are the values the loaded controls hold.
    EXPECT_EQ(options->BorderWidth(), 1);
    EXPECT_EQ(grid->FocusedColor(), clBlue);
    EXPECT_EQ(grid->SelectedColor(), clYellow);
}
