// Skinned check boxes and radio buttons: the box frame for each state, the
// size taken at paint, keys, exclusion by parent and group index, and when
// OnClick fires.
#include <gtest/gtest.h>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Panel.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

namespace {

// A pack whose check box and radio button pictures are four 3 x 3 frames:
// red (checked), green (unchecked), blue (checked, disabled), yellow
// (unchecked, disabled).
class SuiCheckBoxTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        // Each of the three rows holds twelve pixels, so the picture is a 12 x 3 strip cut into
        // four 3 x 3 frames in the order checked, unchecked, checked disabled, unchecked disabled.
        // The radio button gets the same strip, so one set of colours serves both controls.
        pack.pictures["CheckBoxImage"] = std::vector<std::string>(3, "rrrgggbbbyyy");
        pack.pictures["RadioButtonImage"] = std::vector<std::string>(3, "rrrgggbbbyyy");
        WriteTestPack(packFile.Name(), pack);
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 300, 200);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
    }

    // Creates a control of type T owned by the form, places it on the given parent at left 8 and
    // binds it to the test pack. The UI style is set only after the file theme, so FromThemeFile
    // has a theme to read from.
    template <typename T>
    T* Make(TWinControl* parent, const char* caption = "")
    {
        auto* box = New<T>(form);
        box->SetParent(parent);
        box->SetLeft(8);
        box->SetCaption(caption);
        box->SetFileTheme(theme);
        box->SetUIStyle(FromThemeFile);
        return box;
    }

    // Takes its name before SetUp runs, so the pack is written to a file that exists for the whole
    // fixture.
    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
};

// Records every OnClick sender in order, so a test can count the events and see which control
// fired each one.
struct TClicks : TObject {
    std::vector<TObject*> senders;
    void Clicked(TObject* sender) { senders.push_back(sender); }
};

}  // namespace

TEST_F(SuiCheckBoxTest, TheBoxShowsTheFrameOfItsState)
{
    struct Case {
        bool checked;
        bool enabled;
        TColor colour;
    };
    // Colours are in 0x00BBGGRR order, so red is 0x0000FF, blue is 0xFF0000 and yellow is
    // 0x00FFFF. The four cases cover every combination of checked and enabled.
    for (const Case c : {Case{true, true, 0x0000FF}, Case{false, true, 0x00FF00}, Case{true, false, 0xFF0000},
                         Case{false, false, 0x00FFFF}}) {
        auto* box = Make<TsuiCheckBox>(form);
        box->SetChecked(c.checked);
        box->SetEnabled(c.enabled);
        Paint(box);
        // The box sits at x = 1, centred on the height.
        const int by = (box->ClientHeight() - 3) / 2;
        // The box covers x = 1 to 3, so x = 2, y = by + 1 is its centre pixel. For a 17-pixel
        // client height, by = (17 - 3) / 2 = 7.
        EXPECT_EQ(PixelOf(box, 2, by + 1), c.colour) << c.checked << c.enabled;
        // Column 0 lies outside the box, so the frame colour must not spill into it.
        EXPECT_NE(PixelOf(box, 0, by + 1), c.colour) << c.checked << c.enabled;
        // Each case deletes its box, so the next box starts from a clean state.
        delete box;
    }
}

TEST_F(SuiCheckBoxTest, AutoSizeFitsTheBoxAndTheCaptionAtPaint)
{
    auto* box = Make<TsuiCheckBox>(form, "Remember me");
    // These are the sizes before any paint. Auto-size only takes effect when the control is
    // painted.
    EXPECT_EQ(box->Width(), 93);
    EXPECT_EQ(box->Height(), 17);
    Paint(box);
    TBitmap measure;
    measure.Canvas()->Font()->Assign(box->Font());
    const int line = measure.Canvas()->TextHeight("W");
    // The height is the caption's line height plus 2, with a floor of the box height 3, plus 4. A
    // 13-pixel line gives max(15, 3) + 4 = 19.
    EXPECT_EQ(box->Height(), std::max(line + 2, 3) + 4);
    // The width is the box (3) plus 8 plus the caption's text width.
    EXPECT_EQ(box->Width(), 3 + 8 + measure.Canvas()->TextWidth("Remember me"));

    auto* empty = Make<TsuiCheckBox>(form);
    Paint(empty);
    EXPECT_EQ(empty->Width(), 3 + 8) << "an empty caption: box width + 8";

    auto* fixed = Make<TsuiCheckBox>(form, "Remember me");
    fixed->SetAutoSize(false);
    Paint(fixed);
    // With AutoSize off, painting leaves the size the control had before any paint.
    EXPECT_EQ(fixed->Width(), 93);
    EXPECT_EQ(fixed->Height(), 17);
}

TEST_F(SuiCheckBoxTest, TheCaptionAndTheFocusSitBesideTheBox)
{
    auto* focused = Make<TsuiCheckBox>(form, "W");
    auto* other = Make<TsuiCheckBox>(form, "W");
    other->SetTop(40);
    for (TsuiCheckBox* box : {focused, other}) {
        box->Font()->SetColor(clBlack);
        box->SetColor(clWhite);
    }
    form->Show();
    Pump();
    focused->SetFocus();
    Pump();

    // The caption starts at x = box width + 4 = 7; the dotted focus
    // rectangle one pixel left of it.
    const std::vector<std::string> rows = Paint(other);
    // Finds the leftmost column that holds ink ('#') in any row of the unfocused box.
    int firstInk = -1;
    for (const std::string& row : rows) {
        const auto at = row.find('#');
        if (at != std::string::npos && (firstInk < 0 || static_cast<int>(at) < firstInk))
            firstInk = static_cast<int>(at);
        // Column 6 is where the focus rectangle is drawn. Without the focus it must stay blank in
        // every row.
        EXPECT_EQ(row[6], '.') << "no focus rectangle without the focus";
    }
    EXPECT_GE(firstInk, 7);
    // The range 7 to 9 leaves room for up to two blank columns before the first glyph's ink.
    EXPECT_LE(firstInk, 9);
    int dots = 0;
    for (const std::string& row : Paint(focused))
        dots += row[6] == '#' ? 1 : 0;
    // A dotted line marks only some pixels, so at least four inked rows in column 6 are taken as
    // the rectangle.
    EXPECT_GE(dots, 4);
}

TEST_F(SuiCheckBoxTest, ReleasingSpaceOrEnterTogglesACheckBoxButNotARadioButton)
{
    auto* box = Make<TsuiCheckBox>(form, "Check");
    auto* radio = Make<TsuiRadioButton>(form, "Radio");
    radio->SetTop(40);
    TClicks clicks;
    box->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);
    form->Show();
    Pump();
    box->SetFocus();
    Pump();
    // The key press alone must not change the state.
    Key(VK_SPACE, false);
    Pump();
    EXPECT_FALSE(box->Checked()) << "the key-up toggles";
    Key(VK_SPACE, true);
    Pump();
    EXPECT_TRUE(box->Checked());
    // Only the release toggles the box, and it fires exactly one OnClick, with the box as sender.
    ASSERT_EQ(clicks.senders.size(), 1u);
    EXPECT_EQ(clicks.senders[0], box);
    // Enter on key-up toggles the box as well. Sending the message straight to the control
    // bypasses the focus path.
    box->Perform(WM_KEYUP, VK_RETURN, 0);
    EXPECT_FALSE(box->Checked());
    box->SetEnabled(false);
    box->Perform(WM_KEYUP, VK_SPACE, 0);
    EXPECT_FALSE(box->Checked()) << "disabled";

    radio->SetFocus();
    Pump();
    radio->Perform(WM_KEYUP, VK_SPACE, 0);
    // On an unchecked radio button, releasing Space leaves it unchecked.
    EXPECT_FALSE(radio->Checked());
}

TEST_F(SuiCheckBoxTest, AMouseClickTogglesAndTakesTheFocus)
{
    auto* box = Make<TsuiCheckBox>(form, "Check");
    form->Show();
    Pump();
    // The point (3, 5) lies in the box's left area.
    MouseDown(box, 3, 5);
    MouseUp(box, 3, 5);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(box->Focused());
    MouseDown(box, 3, 5);
    MouseUp(box, 3, 5);
    // A second click toggles the box back.
    EXPECT_FALSE(box->Checked());
}

TEST_F(SuiCheckBoxTest, AnAcceleratorFocusesAndClicks)
{
    auto* box = Make<TsuiCheckBox>(form, "&Save");
    form->Show();
    Pump();
    // 'x' is not the caption's accelerator, so the control reports the character as not handled.
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 'x', 0), 0);
    // '&Save' marks S as the accelerator. The lower-case 's' still matches, and the control
    // returns 1 after clicking.
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 's', 0), 1);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(box->Focused());
    box->SetEnabled(false);
    // A disabled control rejects its own accelerator and keeps its state.
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, 's', 0), 0);
    EXPECT_TRUE(box->Checked());
}

TEST_F(SuiCheckBoxTest, CheckingARadioButtonUnchecksItsGroupOnItsParentOnly)
{
    auto* a = Make<TsuiRadioButton>(form, "A");
    auto* b = Make<TsuiRadioButton>(form, "B");
    auto* other = Make<TsuiRadioButton>(form, "Other group");
    // A different group index puts this button outside the exclusion of a and b.
    other->SetGroupIndex(1);
    auto* panel = New<TPanel>(form);
    panel->SetParent(form);
    // A radio button with the same group index but a different parent is also not excluded.
    auto* elsewhere = Make<TsuiRadioButton>(panel, "Elsewhere");
    auto* box = Make<TsuiCheckBox>(form, "A check box");
    b->SetChecked(true);
    other->SetChecked(true);
    elsewhere->SetChecked(true);
    // Every control starts checked except a, so the test can see which ones checking a clears.
    box->SetChecked(true);

    TClicks clicks;
    a->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);
    b->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);
    a->SetChecked(true);
    EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(other->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    EXPECT_TRUE(box->Checked());
    // b is unchecked by the exclusion, but only a's own change fires OnClick.
    ASSERT_EQ(clicks.senders.size(), 1u) << "unchecking fires nothing";
    EXPECT_EQ(clicks.senders[0], a);

    // A click on a checked radio button keeps it checked and fires nothing.
    a->Click();
    EXPECT_TRUE(a->Checked());
    EXPECT_EQ(clicks.senders.size(), 1u);
    // Clicking an unchecked radio button checks it, unchecks a and fires once.
    b->Click();
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(clicks.senders.size(), 2u);
}

TEST_F(SuiCheckBoxTest, NoEventForAnUnchangedValueOrWhileLoading)
{
    auto* box = Make<TsuiCheckBox>(form);
    auto* radio = Make<TsuiRadioButton>(form);
    TClicks clicks;
    box->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);
    radio->OnClick = MakeEvent<&TClicks::Clicked>(&clicks);
    // Writing the value the control already holds fires nothing.
    box->SetChecked(false);
    EXPECT_TRUE(clicks.senders.empty());

    // While csLoading is set, values are stored but OnClick is held back.
    box->IncludeState(csLoading);
    radio->IncludeState(csLoading);
    box->SetChecked(true);
    radio->SetChecked(true);
    EXPECT_TRUE(box->Checked());
    EXPECT_TRUE(radio->Checked());
    EXPECT_TRUE(clicks.senders.empty());
    box->ExcludeState(csLoading);
    radio->ExcludeState(csLoading);

    // Already true from the write during loading, so nothing fires.
    box->SetChecked(true);
    EXPECT_TRUE(clicks.senders.empty());
    box->SetChecked(false);
    EXPECT_EQ(clicks.senders.size(), 1u) << "writing Checked from code fires OnClick";
}

TEST_F(SuiCheckBoxTest, StateWritesHaveNoGreyState)
{
    auto* box = Make<TsuiCheckBox>(form);
    EXPECT_EQ(box->State(), cbUnchecked);
    box->SetState(cbChecked);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->State(), cbChecked);
    // cbGrayed is not kept. It is stored as unchecked.
    box->SetState(cbGrayed);
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(box->State(), cbUnchecked);
}

TEST_F(SuiCheckBoxTest, TheFirstStyleIsTheFormFramesAndARemovedThemeMeansDeepBlue)
{
    // A themed form frame on the parent sets the style that newly created check boxes and radio
    // buttons take.
    auto* frame = New<skintest::TsuiForm>(form);
    frame->SetParent(form);
    frame->style = Protein;
    auto* box = New<TsuiCheckBox>(form);
    auto* radio = New<TsuiRadioButton>(form);
    EXPECT_EQ(box->UIStyle(), Protein);
    EXPECT_EQ(radio->UIStyle(), Protein);
    EXPECT_TRUE(box->TabStop());
    EXPECT_TRUE(box->AutoSize());
    // Only the radio button accepts double clicks.
    EXPECT_FALSE(box->ControlStyle().Contains(csDoubleClicks));
    EXPECT_TRUE(radio->ControlStyle().Contains(csDoubleClicks));

    auto* themed = Make<TsuiRadioButton>(form);
    // Deleting the theme must clear the control's reference to it and drop the control to the
    // DeepBlue style.
    delete theme;
    theme = nullptr;
    EXPECT_EQ(themed->FileTheme(), nullptr);
    EXPECT_EQ(themed->UIStyle(), DeepBlue);
}

TEST_F(SuiCheckBoxTest, ABuiltInStyleDrawsItsOwnBox)
{
    auto* box = Make<TsuiCheckBox>(form);
    box->SetUIStyle(WinXP);
    box->SetChecked(true);
    TBitmap frame;
    // Loads the built-in WinXP check-box picture to compare against. The assert guards the centre
    // lookup from a missing or too-narrow picture.
    GetInsideThemeBitmap(WinXP, SUI_THEME::CheckBoxImage, &frame, 4, 1);
    ASSERT_GT(frame.Width(), 4);
    Paint(box);
    const int by = (box->ClientHeight() - frame.Height()) / 2;
    const int mid = frame.Height() / 2;
    // The box is drawn from x = 1, vertically centred, so the picture's centre pixel (mid, mid)
    // lands at (1 + mid, by + mid).
    EXPECT_EQ(PixelOf(box, 1 + mid, by + mid), frame.Canvas()->Pixels(mid, mid));
}

TEST_F(SuiCheckBoxTest, RightToLeftPutsTheBoxAtTheRight)
{
    ScopedFormatSettings saved;
    FormatSettings().MiddleEast = true;
    auto* box = Make<TsuiCheckBox>(form, "W");
    box->SetChecked(true);
    box->SetColor(clWhite);
    box->Font()->SetColor(clBlack);
    box->SetBiDiMode(bdRightToLeft);
    // The first paint applies auto-size. The second paint is the one examined at the final size.
    Paint(box);  // takes its size
    const std::vector<std::string> rows = Paint(box);
    const int w = box->Width();
    const auto by = static_cast<std::size_t>((box->ClientHeight() - 3) / 2);
    // The box from x = Width - 3 - 1, the caption right-aligned at Width - 7.
    EXPECT_EQ(rows[by + 1].substr(static_cast<std::size_t>(w - 5)), ".rrr.");
    // Column 1, where the box sits left-to-right, must now be empty.
    EXPECT_EQ(rows[by + 1][1], '.');
    int lastInk = -1;
    for (const std::string& row : rows) {
        const auto at = row.find_last_of('#');
        if (at != std::string::npos)
            lastInk = std::max(lastInk, static_cast<int>(at));
    }
    EXPECT_LE(lastInk, w - 7);
    // The caption's last ink must end at or just before Width - 7, with up to two blank columns
    // allowed.
    EXPECT_GE(lastInk, w - 9);

    // Without the Middle East locale, BiDiMode alone changes nothing.
    FormatSettings().MiddleEast = false;
    // With the locale flag off, the box returns to x = 1 to 3 on the left.
    EXPECT_EQ(Paint(box)[by + 1].substr(0, 5), ".rrr.");
}

TEST_F(SuiCheckBoxTest, ATransparentCheckBoxShowsItsParentsBackground)
{
    form->SetColor(clBlue);
    auto* box = Make<TsuiCheckBox>(form, "");
    box->SetColor(clWhite);
    form->Show();
    Pump();
    // An empty caption auto-sizes to 11 pixels, so this column is past the box, on the control's
    // own background.
    const int x = box->Width() - 2;
    EXPECT_EQ(PixelOf(box, x, 1), 0xFFFFFF);
    box->SetTransparent(true);
    // 0xFF0000 is blue in 0x00BBGGRR order, the form's colour seen through the transparent
    // control.
    EXPECT_EQ(PixelOf(box, x, 1), 0xFF0000);
}
