// The colour button, the flat combo box and the colour dialog routines of
// the chart canvas unit, on a headless display: the swatch the button
// paints, a click answered by a scripted colour dialog, the linked property,
// and the flat frame of the combo box until it is hovered or focused.
#include "chart/engine/TeCanvas.h"

#include "tests/support/HeadlessForms.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Panel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that builds one 300 by 200 form per test; `Pump`, `ClientPixel` and the scripted
// `dialogs` used below come from `HeadlessFormsTest`.
class TeCanvasControlsTest : public HeadlessFormsTest {
protected:
    // The base `SetUp` runs first so that `Application` exists before the form is created with it
    // as owner.
    void SetUp() override
    {
        HeadlessFormsTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(100, 100, 300, 200);
    }

    // Creates a `T` with the form as owner and parent, then moves it to the given client position;
    // size is left at the control's own default.
    template <class T>
    T* Place(int left, int top)
    {
        auto* control = New<T>(form);
        control->SetParent(form);
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }
    // `Pump` after `Show` lets the pending paint messages run, so pixels read afterwards show the
    // painted state.
    void ShowForm()
    {
        form->Show();
        Pump();
    }
    // Builds one scripted dialog reply: `result` is the modal result (`mrOk` or `mrCancel`) and
    // `color` is what the dialog hands back.
    static TDialogAnswer ColorAnswer(int result, TColor color)
    {
        TDialogAnswer answer;
        answer.result = result;
        answer.color = color;
        return answer;
    }

    TForm* form = nullptr;
};

}  // namespace

// Default size 75 by 25 puts the swatch at x 56..69 (right edge 75 - 6, width 13) and y 7..19;
// right and bottom are exclusive.
TEST_F(TeCanvasControlsTest, TheColourButtonPaintsItsSwatchAtTheRightEnd)
{
    auto* button = Place<TButtonColor>(10, 10);
    EXPECT_EQ(button->Width(), 75);
    EXPECT_EQ(button->Height(), 25);
    const TRect box = button->SymbolRectangle();
    EXPECT_EQ(box.left, 56);
    EXPECT_EQ(box.top, 7);
    EXPECT_EQ(box.right, 69);
    EXPECT_EQ(box.bottom, 19);
    button->SetSymbolColor(clRed);
    ShowForm();
    // `clBtnFace` is a system colour, so it is turned into RGB before being compared with a read
    // pixel.
    const COLORREF face = ColorToRGB(clBtnFace);
    EXPECT_EQ(ClientPixel(button, 62, 13), RGB(255, 0, 0));
    // (56, 10) is on the swatch's left edge and (68, 18) on its last column and row, so both hit
    // the black frame.
    EXPECT_EQ(ClientPixel(button, 56, 10), RGB(0, 0, 0));  // the outline
    EXPECT_EQ(ClientPixel(button, 68, 18), RGB(0, 0, 0));
    EXPECT_EQ(ClientPixel(button, 62, 20), face);  // below the box

    // Disabled, the swatch loses its outline.
    button->SetEnabled(false);
    // After the repaint the former outline pixel is red, so the disabled swatch fills the whole
    // box.
    Pump();
    EXPECT_EQ(ClientPixel(button, 56, 10), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(button, 62, 13), RGB(255, 0, 0));

    // clNone shows no swatch at all.
    button->SetEnabled(true);
    button->SetSymbolColor(clNone);
    // `Repaint` plus `Pump` makes the box area redraw before it is read.
    button->Repaint();
    Pump();
    EXPECT_EQ(ClientPixel(button, 62, 13), face);
    EXPECT_EQ(ClientPixel(button, 56, 10), face);
}

TEST_F(TeCanvasControlsTest, AClickEditsTheColourThroughTheDialogAndFiresOnClickOnlyOnAChange)
{
    auto* button = Place<TButtonColor>(10, 10);
    button->SetSymbolColor(clRed);
    int clicks = 0;
    // The lambda counts `OnClick` calls, so the test can tell when the button reports a change.
    button->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++clicks; });
    ShowForm();

    // The reply is queued before `Click`, which opens the colour dialog and takes this answer.
    dialogs->Answer(ColorAnswer(mrOk, clBlue));
    button->Click();
    // One request of kind `Color`, seeded with the current colour `clRed`, shows the dialog opens
    // on the button's own colour.
    ASSERT_EQ(dialogs->Requests().size(), 1U);
    EXPECT_EQ(dialogs->Requests()[0].kind, TDialogKind::Color);
    EXPECT_EQ(dialogs->Requests()[0].color, clRed);
    EXPECT_EQ(button->SymbolColor(), clBlue);
    EXPECT_EQ(clicks, 1);
    Pump();
    EXPECT_EQ(ClientPixel(button, 62, 13), RGB(0, 0, 255));

    // The same colour again, or Cancel: nothing happens.
    dialogs->Answer(ColorAnswer(mrOk, clBlue));
    button->Click();
    dialogs->Answer(ColorAnswer(mrCancel, clGreen));
    button->Click();
    EXPECT_EQ(dialogs->Requests().size(), 3U);
    EXPECT_EQ(button->SymbolColor(), clBlue);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TeCanvasControlsTest, ALinkedPropertyIsShownAndSetAndForgottenWithItsComponent)
{
    auto* button = Place<TButtonColor>(10, 10);
    auto* panel = Place<TPanel>(10, 50);
    // A system colour is used on purpose so the next check sees it converted through `ColorToRGB`.
    panel->SetColor(clBtnFace);
    button->LinkProperty(panel, "Color");
    ASSERT_NE(button->LinkedProperty(), nullptr);
    // System colours show as what they stand for.
    EXPECT_EQ(button->GetSymbolColor(), static_cast<TColor>(ColorToRGB(clBtnFace)));

    dialogs->Answer(ColorAnswer(mrOk, clLime));
    // With a link, the chosen colour is written to the panel's `Color` property instead of the
    // button's own colour, whose default is `clBlack`.
    button->Click();
    EXPECT_EQ(panel->Color(), clLime);
    EXPECT_EQ(button->SymbolColor(), clBlack);  // the own colour is untouched

    // A callback answers before the link.
    button->GetColorProc = TDelegate<TColor()>::FromFunction([] { return static_cast<TColor>(clYellow); });
    EXPECT_EQ(button->GetSymbolColor(), clYellow);
    button->GetColorProc = TDelegate<TColor()>();

    // An empty name links none; a freed component unlinks itself.
    button->LinkProperty(panel, "");
    EXPECT_EQ(button->LinkedProperty(), nullptr);
    EXPECT_EQ(button->GetSymbolColor(), clBlack);
    button->LinkProperty(panel, "Color");
    // Deleting the linked panel clears `LinkedInstance`, so the button is not left pointing at a
    // freed component.
    delete panel;
    EXPECT_EQ(button->LinkedInstance(), nullptr);
    EXPECT_EQ(button->GetSymbolColor(), clBlack);
}

TEST_F(TeCanvasControlsTest, EditColorKeepsTheCustomColoursAndEditColorDialogReportsAChange)
{
    // `TeeCustomEditColors` is a global list; a count of 1 after `EditColor` shows the entry is
    // neither dropped nor duplicated.
    TeeCustomEditColors()->Add("ColorA=808022");
    dialogs->Answer(ColorAnswer(mrOk, clNavy));
    EXPECT_EQ(EditColor(form, clRed), clNavy);
    EXPECT_EQ(TeeCustomEditColors()->Count(), 1);
    EXPECT_EQ(form->ComponentCount(), 0);  // the dialog is freed

    TColor color = clRed;
    dialogs->Answer(ColorAnswer(mrCancel, clNavy));
    // `EditColorDialog` returns true only when the user confirms a different colour: Cancel and an
    // unchanged `clRed` both return false.
    EXPECT_FALSE(EditColorDialog(form, color));
    EXPECT_EQ(color, clRed);
    dialogs->Answer(ColorAnswer(mrOk, clRed));
    EXPECT_FALSE(EditColorDialog(form, color));
    dialogs->Answer(ColorAnswer(mrOk, clTeal));
    EXPECT_TRUE(EditColorDialog(form, color));
    EXPECT_EQ(color, clTeal);
    // The global list is cleared so later tests start without the custom entry.
    TeeCustomEditColors()->Clear();
}

TEST_F(TeCanvasControlsTest, TheFlatComboIsADropDownListWithItsItemsAndObjects)
{
    // Defaults: height 21, item height 13, style `csDropDownList`; with nothing selected,
    // `CurrentItem` is empty and `SelectedObject` is null.
    auto* combo = Place<TComboFlat>(10, 10);
    EXPECT_EQ(combo->Height(), 21);
    EXPECT_EQ(combo->ItemHeight(), 13);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->CurrentItem(), "");
    EXPECT_EQ(combo->SelectedObject(), nullptr);
    combo->Add("one");
    // `AddObject` pairs the form pointer with item 1, which `SelectedObject` returns once that
    // item is selected.
    combo->Items()->AddObject("two", form);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->CurrentItem(), "two");
    EXPECT_EQ(combo->SelectedObject(), form);
    combo->SetItemIndex(-1);
    EXPECT_EQ(combo->CurrentItem(), "");

    // The list's width is stored only when it differs from the control's.
    const TPropInfo* prop = GetPropInfo(combo, "DropDownWidth");
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(combo->DropDownWidth(), combo->Width());
    EXPECT_FALSE(IsStoredProp(combo, *prop));
    combo->SetDropDownWidth(combo->Width() + 50);
    EXPECT_EQ(combo->DropDownWidth(), combo->Width() + 50);
    EXPECT_TRUE(IsStoredProp(combo, *prop));
}

TEST_F(TeCanvasControlsTest, TheFlatComboPaintsFlatUntilHoveredOrFocused)
{
    auto* combo = Place<TComboFlat>(10, 10);
    // A second combo gives focus somewhere to go, so the first can be unfocused without leaving
    // the form.
    auto* other = Place<TComboFlat>(10, 60);
    ShowForm();
    other->SetFocus();
    Pump();
    const int w = combo->ClientWidth();
    const int h = combo->ClientHeight();
    const COLORREF face = ColorToRGB(clBtnFace);
    const COLORREF window = ColorToRGB(clWindow);
    // Unfocused and not hovered, the frame's corners and edges are painted in the button-face
    // colour.
    EXPECT_EQ(ClientPixel(combo, 0, 0), face);
    EXPECT_EQ(ClientPixel(combo, 1, 1), face);
    EXPECT_EQ(ClientPixel(combo, w - 1, h - 1), face);
    EXPECT_EQ(ClientPixel(combo, w - 3, h / 2), window);                                // the line beside the button
    EXPECT_EQ(ClientPixel(combo, w - 3 - GetSystemMetrics(SM_CXSIZE), h / 2), window);  // the button's frame

    // Focused, the inherited frame shows.
    combo->SetFocus();
    Pump();
    EXPECT_NE(ClientPixel(combo, 0, 0), face);

    // Leaving it flattens it again; the mouse over it raises the frame.
    other->SetFocus();
    Pump();
    EXPECT_EQ(ClientPixel(combo, 0, 0), face);
    // The cursor is placed at the combo's centre in screen coordinates; moving it to (0, 0) lies
    // outside the form, which starts at (100, 100).
    const POINT p = combo->ClientToScreen({w / 2, h / 2});
    SetCursorPos(p.x, p.y);
    Pump();
    EXPECT_TRUE(combo->MouseInside());
    EXPECT_NE(ClientPixel(combo, 0, 0), face);
    SetCursorPos(0, 0);
    Pump();
    EXPECT_FALSE(combo->MouseInside());
    EXPECT_EQ(ClientPixel(combo, 0, 0), face);
}

TEST_F(TeCanvasControlsTest, TheControlsAreKnownToFormFilesAndSkipTheirDefaultSizes)
{
    // `GetClass` finds each name only if the class was registered for reading from form files.
    for (const char* name : {"TTeeButton", "TButtonColor", "TComboFlat"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(GetClass(name), nullptr);
    }
    auto* button = Place<TButtonColor>(10, 10);
    // At 75 by 25 the button's `Width` and `Height` are default values and so are not written; 90
    // differs from the default and is.
    EXPECT_TRUE(IsDefaultPropValue(button, *GetPropInfo(button, "Width")));
    EXPECT_TRUE(IsDefaultPropValue(button, *GetPropInfo(button, "Height")));
    button->SetWidth(90);
    EXPECT_FALSE(IsDefaultPropValue(button, *GetPropInfo(button, "Width")));
    auto* combo = Place<TComboFlat>(10, 60);
    // The combo's `csDropDownList` style and height 21 count as defaults too.
    EXPECT_TRUE(IsDefaultPropValue(combo, *GetPropInfo(combo, "Style")));
    EXPECT_TRUE(IsDefaultPropValue(combo, *GetPropInfo(combo, "Height")));
}
