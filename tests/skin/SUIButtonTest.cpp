// Skinned push buttons: state pictures from built-in and file themes, the
// theme's transparency, mouse, keys, default and cancel, the repeat timer,
// glyphs, captions and the size taken from the theme.
#include <gtest/gtest.h>

#include "platform/rtl/Paths.h"
#include "platform/vcl/ActionList.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Timer.h"
#include "platform/win/User.h"
#include "skin/SUIButton.h"
#include "skin/SUIMgr.h"
#include "skin/Suipublic.h"
#include "tests/skin/SkinTest.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A pack whose button picture is three 5 x 5 frames: red, green, blue.
class SuiButtonTest : public SkinControlTest {
protected:
    // The pack has one picture of five rows of fifteen letters, which is three 5 by 5 frames side
    // by side; it is written to a temporary file that the file theme then loads.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        TTestPack pack;
        pack.pictures["ButtonImage"] = std::vector<std::string>(5, "rrrrrgggggbbbbb");
        WriteTestPack(packFile.Name(), pack);
        // The form owns the theme, so the theme is freed with the form unless a test deletes it
        // first.
        form = New<TForm>(Application);
        form->SetBounds(10, 10, 200, 120);
        theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
    }

    TsuiButton* MakeButton(const char* name = "B")
    {
        auto* button = New<TsuiButton>(form);
        button->SetName(name);
        button->SetParent(form);
        button->SetBounds(8, 8, 16, 10);
        button->SetFileTheme(theme);
        // FromThemeFile makes the button take its pictures from the attached pack.
        button->SetUIStyle(FromThemeFile);
        return button;
    }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
    TsuiFileTheme* theme = nullptr;
};

// Counts the events it is hooked to; each handler ignores the sender it is given.
struct TClickCounter : TObject {
    int clicks = 0;
    int repeats = 0;
    int exits = 0;
    void Clicked(TObject*) { ++clicks; }
    void Repeated(TObject*) { ++repeats; }
    void Exited(TObject*) { ++exits; }
};

}  // namespace

TEST_F(SuiButtonTest, EachStateShowsItsFrameOfTheButtonPicture)
{
    TsuiButton* button = MakeButton();
    form->Show();
    Pump();
    // A COLORREF keeps red in its low byte, so 0x0000FF is the red first frame, 0x00FF00 the green
    // second and 0xFF0000 the blue third.
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF) << "normal: frame 1";
    MouseMove(button, 5, 5);
    EXPECT_TRUE(button->MouseIn());
    EXPECT_EQ(PixelOf(button, 1, 1), 0x00FF00) << "mouse over: frame 2";
    MouseDown(button, 5, 5);
    EXPECT_TRUE(button->IsMouseDown());
    EXPECT_EQ(PixelOf(button, 1, 1), 0xFF0000) << "pressed: frame 3";
    MouseUp(button, 5, 5);
    EXPECT_FALSE(button->IsMouseDown());
    button->SetEnabled(false);
    EXPECT_EQ(PixelOf(button, 1, 1), 0x0000FF) << "disabled: frame 1";
}

TEST_F(SuiButtonTest, ABuiltInStyleDrawsItsOwnPicture)
{
    TsuiButton* button = MakeButton();
    button->SetUIStyle(WinXP);
    // The button is opaque, so the pixel read back comes from its own picture and not from what is
    // behind it.
    button->SetTransparent(false);
    TBitmap frame;
    GetInsideThemeBitmap(WinXP, SUI_THEME::ButtonImage, &frame, 3, 1);
    // The corners of the face keep the picture's own pixels.
    ASSERT_NE(frame.Canvas()->Pixels(2, 2), SUITransparentColor);
    EXPECT_EQ(PixelOf(button, 2, 2), frame.Canvas()->Pixels(2, 2));
}

TEST_F(SuiButtonTest, TransparencyFollowsTheThemeAndOverridesAStoredValue)
{
    // A button created on the form starts with the skinned frame's style: MacOS gives a
    // transparent button, and DeepBlue an opaque one.
    auto* frame = New<skintest::TsuiForm>(form);
    frame->SetParent(form);
    frame->style = MacOS;
    auto* onMac = New<TsuiButton>(form);
    EXPECT_EQ(onMac->UIStyle(), MacOS);
    EXPECT_TRUE(onMac->Transparent());
    EXPECT_TRUE(onMac->PicTransparent());
    frame->style = DeepBlue;
    auto* onBlue = New<TsuiButton>(form);
    EXPECT_FALSE(onBlue->Transparent());

    // A stored true does not survive a style change: Protein makes the button opaque, and
    // BlueGlass transparent again.
    onBlue->SetTransparent(true);
    onBlue->SetUIStyle(Protein);
    EXPECT_FALSE(onBlue->Transparent());
    onBlue->SetUIStyle(BlueGlass);
    EXPECT_TRUE(onBlue->Transparent());
}

TEST_F(SuiButtonTest, RemovingTheFileThemeSwitchesToDeepBlue)
{
    TsuiButton* button = MakeButton();
    EXPECT_EQ(button->FileTheme(), theme);
    // Deleting the theme clears the button's reference to it and drops the style to DeepBlue; the
    // fixture's pointer is cleared as well, so nothing uses the freed object.
    delete theme;
    theme = nullptr;
    EXPECT_EQ(button->FileTheme(), nullptr);
    EXPECT_EQ(button->UIStyle(), DeepBlue);
}

TEST_F(SuiButtonTest, SpaceShowsThePressedLookAndReleasingItClicks)
{
    TsuiButton* button = MakeButton();
    TClickCounter counter;
    button->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&counter));
    form->Show();
    button->SetFocus();
    Pump();
    // Space down gives the pressed look, the blue third frame, without a click; the click comes
    // with the key-up.
    Key(VK_SPACE, false);
    Pump();
    EXPECT_TRUE(button->IsMouseDown());
    EXPECT_EQ(PixelOf(button, 1, 1), 0xFF0000);
    EXPECT_EQ(counter.clicks, 0);
    Key(VK_SPACE, true);
    Pump();
    EXPECT_FALSE(button->IsMouseDown());
    EXPECT_EQ(counter.clicks, 1);
}

// Enter on the focused button clicks it once, at the key-down (the window's
// dialog key), with no pressed look left for the release to click again.
TEST_F(SuiButtonTest, EnterOnTheFocusedButtonClicksItOnce)
{
    TsuiButton* button = MakeButton();
    TClickCounter counter;
    button->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&counter));
    form->Show();
    button->SetFocus();
    Pump();
    Key(VK_RETURN, false);
    Pump();
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_FALSE(button->IsMouseDown());
    Key(VK_RETURN, true);
    Pump();
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(SuiButtonTest, EnterClicksTheActiveButtonAndEscapeTheCancelButton)
{
    TsuiButton* ok = MakeButton("Ok");
    TsuiButton* cancel = MakeButton("Cancel");
    cancel->SetLeft(40);
    TClickCounter okCount;
    TClickCounter cancelCount;
    ok->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&okCount));
    cancel->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&cancelCount));
    cancel->SetCancel(true);
    form->Show();
    ok->SetDefault(true);
    // Setting Default on a shown button makes it Active at once.
    EXPECT_TRUE(ok->Active());
    EXPECT_FALSE(cancel->Active());

    // Enter goes to the active button only; with Alt held, nothing happens.
    EXPECT_EQ(cancel->Perform(CM_DIALOGKEY, VK_RETURN, 0), 0);
    // 0x20000000 is bit 29 of the key data, the Alt-held flag of Windows keyboard messages; with
    // it set, the active button declines Enter.
    EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_RETURN, 0x20000000), 0);
    EXPECT_EQ(okCount.clicks, 0);
    // A return of 1 means the button took the key and clicked; 0 leaves the key to other controls.
    EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
    EXPECT_EQ(okCount.clicks, 1);
    // Escape goes to the Cancel button whether or not it is active.
    EXPECT_EQ(cancel->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 1);
    EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_ESCAPE, 0), 0);
    EXPECT_EQ(cancelCount.clicks, 1);

    // Focus on the other skinned button makes it the active one.
    cancel->SetFocus();
    Pump();
    EXPECT_TRUE(cancel->Active());
    EXPECT_FALSE(ok->Active());
}

TEST_F(SuiButtonTest, AClickSetsTheFormsModalResult)
{
    TsuiButton* button = MakeButton();
    button->SetModalResult(mrOk);
    // Click passes the button's ModalResult on to its form.
    button->Click();
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(SuiButtonTest, AnAcceleratorClicksAnEnabledButton)
{
    TsuiButton* button = MakeButton();
    button->SetCaption("&Go");
    TClickCounter counter;
    button->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&counter));
    // The & marks g as the accelerator: 'g' clicks and returns 1, 'x' returns 0, and a disabled
    // button refuses 'g', so only one click counts.
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'g', 0), 1);
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'x', 0), 0);
    button->SetEnabled(false);
    EXPECT_EQ(button->Perform(CM_DIALOGCHAR, 'g', 0), 0);
    EXPECT_EQ(counter.clicks, 1);
}

TEST_F(SuiButtonTest, HoldingTheLeftButtonRepeatsUntilReleaseOrLeave)
{
    TsuiButton* button = MakeButton();
    TClickCounter counter;
    button->OnMouseContinuouslyDown = MakeEvent<&TClickCounter::Repeated>(&counter);
    button->OnMouseExit = MakeEvent<&TClickCounter::Exited>(&counter);
    button->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&counter));
    form->Show();
    Pump();
    // Pressing the left button starts the repeat timer; each 100 ms advance, the default interval,
    // followed by a pump fires it once.
    MouseDown(button, 5, 5);
    ASSERT_NE(button->RepeatTimer(), nullptr);
    for (int i = 0; i < 3; ++i) {
        clock.Advance(100);
        Pump();
    }
    EXPECT_EQ(counter.repeats, 3);
    // The release clicks once and stops the timer.
    MouseUp(button, 5, 5);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(button->RepeatTimer(), nullptr);

    MouseDown(button, 5, 5);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(counter.repeats, 4);
    // Point 150, 100 on the form is outside the button at 8, 8 of size 16 by 10, so the pointer
    // leaves: OnMouseExit runs, the timer stops, and 500 ms more adds no repeat.
    MouseMove(form, 150, 100);
    EXPECT_EQ(counter.exits, 1);
    EXPECT_EQ(button->RepeatTimer(), nullptr);
    clock.Advance(500);
    Pump();
    EXPECT_EQ(counter.repeats, 4);
}

TEST_F(SuiButtonTest, ANegativeRepeatIntervalIsUsedAsZero)
{
    TsuiButton* button = MakeButton();
    // The timer made on the next press gets an interval of 0 for this -5.
    button->SetMouseContinuouslyDownInterval(-5);
    form->Show();
    Pump();
    MouseDown(button, 5, 5);
    ASSERT_NE(button->RepeatTimer(), nullptr);
    EXPECT_EQ(button->RepeatTimer()->Interval(), 0u);
}

TEST_F(SuiButtonTest, ATwoFrameGlyphShowsItsSecondFrameWhenDisabled)
{
    TsuiButton* button = MakeButton();
    // The button is 20 by 12; the glyph is two 4 by 4 frames side by side, the first yellow and
    // the second cyan.
    button->SetBounds(8, 8, 20, 12);
    TBitmap glyph;
    // Each frame 4 x 4 with a magenta (transparent) top-left corner.
    FromRows(glyph, {"myyymccc", "yyyycccc", "yyyycccc", "yyyycccc"});
    button->SetGlyph(&glyph);
    // No caption: the glyph is centred (GX = (20 - (0 + 4 + 4)) / 2 = 6).
    EXPECT_EQ(PixelOf(button, 7, 5), 0x00FFFF);
    EXPECT_EQ(PixelOf(button, 6, 4), 0x0000FF) << "the masked corner shows the face";
    button->SetEnabled(false);
    // 0xFFFF00 is cyan in COLORREF order, the colour of the second frame.
    EXPECT_EQ(PixelOf(button, 7, 5), 0xFFFF00) << "second frame, in full colour";
}

TEST_F(SuiButtonTest, GlyphLayoutsPlaceTheCaption)
{
    TsuiButton* button = MakeButton();
    button->SetBounds(0, 0, 80, 27);
    // The test font is fixed at height -8, and the text size is measured on a probe canvas with
    // the same font, so the expected positions follow whatever metrics it has.
    button->Font()->SetName("MG Test Fixed");
    button->Font()->SetHeight(-8);
    button->SetCaption("ab");
    TBitmap glyph;
    FromRows(glyph, std::vector<std::string>(6, "yyyyyy"));
    button->SetGlyph(&glyph);
    TBitmap probe;
    probe.Canvas()->Font()->Assign(button->Font());
    const int tw = probe.Canvas()->TextWidth("ab");
    const int th = probe.Canvas()->TextHeight("ab");
    struct Case {
        const char* name;
        TButtonLayout layout;
        POINT expected;
    };
    // Glyph and caption are centred together, with the spacing of 4 between them; for example,
    // with tw = 12, gxLeft = (80 - 22) / 2 = 29 and the caption starts at 29 + 6 + 4 = 39.
    const int gxLeft = (80 - (tw + 6 + 4)) / 2;
    const int gyTop = (27 - (th + 6 + 4)) / 2;
    // In the right and bottom layouts the caption comes first, so its start is worked back from
    // the glyph's side; with tw = 12, (80 + 12 + 4 - 6) / 2 - 12 - 4 = 45 - 16 = 29.
    for (const Case& c : {Case{"left", blGlyphLeft, {gxLeft + 6 + 4, (27 - th) / 2}},
                          Case{"right", blGlyphRight, {(80 + tw + 4 - 6) / 2 - tw - 4, (27 - th) / 2}},
                          Case{"top", blGlyphTop, {(80 - tw) / 2, gyTop + 6 + 4}},
                          Case{"bottom", blGlyphBottom, {(80 - tw) / 2, (27 + th + 4 - 6) / 2 - th - 4}}}) {
        SCOPED_TRACE(c.name);
        button->SetLayout(c.layout);
        (void)Paint(button);
        EXPECT_EQ(button->TextPos().x, c.expected.x);
        EXPECT_EQ(button->TextPos().y, c.expected.y);
    }
}

TEST_F(SuiButtonTest, ADisabledCaptionIsGreyWithAWhiteShadow)
{
    TsuiButton* button = MakeButton();
    button->SetBounds(0, 0, 40, 20);
    button->Font()->SetName("MG Test Fixed");
    button->Font()->SetHeight(-8);
    button->SetCaption("x");
    button->SetEnabled(false);
    // Paint returns the painted rows as characters; the scan below looks for grey 0x808080 pixels.
    const auto rows = Paint(button);
    int greyRow = -1;
    int greyRight = -1;
    // The first row holding grey stops the outer loop, and greyRight ends at the rightmost grey
    // pixel of that row.
    for (int y = 0; y < 20 && greyRow < 0; ++y)
        for (int x = 0; x < 40; ++x)
            if (PixelOf(button, x, y) == 0x808080) {
                greyRow = y;
                greyRight = x;
            }
    ASSERT_GE(greyRow, 0) << "a grey caption";
    for (int x = greyRight; x < 40 && PixelOf(button, x, greyRow) == 0x808080; ++x)
        greyRight = x;
    // The white shadow is drawn one pixel right of and below the grey text, so the pixel diagonal
    // to the last grey one must be white.
    EXPECT_EQ(rows[static_cast<std::size_t>(greyRow + 1)][static_cast<std::size_t>(greyRight + 1)], '.')
        << "white one pixel right and down";
}

TEST_F(SuiButtonTest, ACaptionOfBlanksDrawsNoText)
{
    TsuiButton* button = MakeButton();
    button->Font()->SetName("MG Test Fixed");
    button->Font()->SetColor(clBlack);
    button->SetCaption("   ");
    // Every painted row is searched for '#', and a caption of three blanks must leave none.
    for (const auto& row : Paint(button))
        EXPECT_EQ(row.find('#'), std::string::npos) << row;
}

TEST_F(SuiButtonTest, AutoSizeTakesAThirdOfTheBuiltInPicture)
{
    TsuiButton* button = MakeButton();
    button->SetUIStyle(WinXP);
    TBitmap strip;
    GetInsideThemeBitmap(WinXP, SUI_THEME::ButtonImage, &strip);
    button->SetAutoSize(true);
    // The built-in picture holds three frames side by side, so the width is a third of it and the
    // height is all of it.
    EXPECT_EQ(button->Width(), strip.Width() / 3);
    EXPECT_EQ(button->Height(), strip.Height());
}

TEST_F(SuiButtonTest, CaptionAndControlTextStayTogether)
{
    TsuiButton* button = MakeButton();
    // SetCaption2 and SetText write the same string that Caption, Text and the published Caption
    // property read.
    button->SetCaption2("Edit");
    EXPECT_EQ(button->Text(), "Edit");
    button->SetText("View");
    EXPECT_EQ(button->Caption(), "View");
    EXPECT_EQ(GetStrProp(button, "Caption"), "View");
}

TEST_F(SuiButtonTest, NewButtonDefaults)
{
    auto* button = New<TsuiButton>(form);
    EXPECT_EQ(button->Width(), 80);
    EXPECT_EQ(button->Height(), 27);
    EXPECT_EQ(button->Spacing(), 4);
    EXPECT_EQ(button->FocusedRectMargin(), 2);
    EXPECT_EQ(button->MouseContinuouslyDownInterval(), 100);
    EXPECT_TRUE(button->TabStop());
    EXPECT_FALSE(button->ControlStyle().Contains(csDoubleClicks));
    EXPECT_FALSE(button->ControlStyle().Contains(csAcceptsControls));
    EXPECT_EQ(button->UIStyle(), DeepBlue);
    button->SetResHandle(7);
    EXPECT_EQ(button->ResHandle(), 0u);
}

TEST_F(SuiButtonTest, AnActionGivesItsCaptionAndAGlyphFromItsImages)
{
    auto* images = New<TImageList>(form);
    images->SetWidth(3);
    images->SetHeight(3);
    TBitmap picture;
    // One 3 by 3 yellow image sits at index 0 of the action list's images.
    FromRows(picture, {"yyy", "yyy", "yyy"});
    images->Add(&picture, nullptr);
    auto* list = New<TActionList>(form);
    list->SetImages(images);
    auto* action = New<TAction>(form);
    action->SetActionList(list);
    action->SetCaption("Go");
    action->SetImageIndex(0);

    TsuiButton* button = MakeButton();
    // Linking the action copies its caption and draws image 0 into the glyph.
    button->SetAction(action);
    EXPECT_EQ(button->Caption(), "Go");
    EXPECT_EQ(button->Glyph()->Width(), 3);
    EXPECT_EQ(button->Glyph()->Canvas()->Pixels(1, 1), 0x00FFFF);

    // A button with a glyph keeps it.
    TsuiButton* other = MakeButton("Other");
    TBitmap own;
    FromRows(own, {"cc", "cc"});
    other->SetGlyph(&own);
    // The second button already has its own 2 by 2 glyph, and after linking the action, now
    // pointing at image 5, its width is still 2.
    action->SetImageIndex(5);
    other->SetAction(action);
    EXPECT_EQ(other->Glyph()->Width(), 2);
}

TEST_F(SuiButtonTest, EnterFromTheKeyboardClicksTheActiveDefaultButCtrlEnterDoesNothing)
{
    auto* edit = New<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(8, 60, 80, 20);
    TsuiButton* ok = MakeButton("Ok");
    ok->SetDefault(true);
    TClickCounter counter;
    ok->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&counter));
    form->Show();
    edit->SetFocus();
    Pump();
    ASSERT_TRUE(edit->Focused());
    EXPECT_TRUE(ok->Active());

    // Enter pressed with Ctrl held clicks nothing; a plain Enter then clicks the default button
    // while the edit has the focus.
    Key(VK_CONTROL, false);
    Press(VK_RETURN);
    Key(VK_CONTROL, true);
    Pump();
    EXPECT_EQ(counter.clicks, 0) << "Ctrl+Enter";
    Press(VK_RETURN);
    EXPECT_EQ(counter.clicks, 1) << "Enter on the active default";

    // Escape clicks nothing without a Cancel button.
    Press(VK_ESCAPE);
    EXPECT_EQ(counter.clicks, 1);
    // Making the same button Cancel lets Escape click it too.
    ok->SetCancel(true);
    Press(VK_ESCAPE);
    EXPECT_EQ(counter.clicks, 2);
}

// Enter presses the shown, enabled default button, taking the focus to it as
// a click does: the field left behind finishes first (its OnExit runs before
// the button's OnClick). Of two default buttons that one window shows by
// turns, the shown one.
TEST_F(SuiButtonTest, EnterTakesTheFocusToTheShownEnabledDefaultButtonAndClicksIt)
{
    // Each case sets how the second default button appears; the first is always hidden, so only a
    // shown, enabled Update can be pressed.
    const struct {
        const char* name;
        bool visible;
        bool enabled;
        bool pressed;
    } cases[] = {
        {"shown and enabled", true, true, true},
        {"hidden", false, true, false},
        {"disabled", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto* edit = New<TEdit>(form);
        edit->SetParent(form);
        edit->SetBounds(8, 60, 80, 20);
        // Exit and click are logged in one list so that their order can be checked.
        edit->SetOnExit(TNotifyEvent::FromFunction([&log](TObject*) { log.push_back("exit"); }));
        TsuiButton* create = MakeButton("Create");
        TsuiButton* update = MakeButton("Update");
        update->SetLeft(100);
        // Both buttons are defaults, and each logs its caption when clicked.
        for (TsuiButton* button : {create, update}) {
            button->SetDefault(true);
            const std::string caption = button == create ? "Create" : "Update";
            button->SetOnClick(
                TNotifyEvent::FromFunction([&log, caption](TObject*) { log.push_back(caption + " clicked"); }));
        }
        create->SetVisible(false);
        update->SetVisible(c.visible);
        update->SetEnabled(c.enabled);
        form->Show();
        edit->SetFocus();
        Pump();
        Press(VK_RETURN);
        Pump();
        const std::vector<std::string> expected =
            c.pressed ? std::vector<std::string>{"exit", "Update clicked"} : std::vector<std::string>{};
        EXPECT_EQ(log, expected);
        // When Update is pressed, the focus has moved to it from the edit; otherwise the focus
        // stays in the edit.
        EXPECT_EQ(update->Focused(), c.pressed);
        EXPECT_EQ(edit->Focused(), !c.pressed);
        // Hides the form and frees this case's controls, so the next case starts without them.
        form->Hide();
        for (TControl* control : std::vector<TControl*>{edit, create, update})
            delete control;
    }
}

TEST_F(SuiButtonTest, ActiveFollowsTheFocusAndTheDefault)
{
    auto* edit = New<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(8, 60, 80, 20);
    TsuiButton* ok = MakeButton("Ok");
    TsuiButton* other = MakeButton("Other");
    other->SetLeft(40);
    form->Show();
    edit->SetFocus();
    Pump();
    EXPECT_FALSE(ok->Active());
    EXPECT_FALSE(other->Active());

    ok->SetDefault(true);
    EXPECT_TRUE(ok->Active()) << "the default while a non-button has the focus";
    // A focused button takes Active from the default; when the focus goes back to the edit, Active
    // returns to the default.
    other->SetFocus();
    Pump();
    EXPECT_FALSE(ok->Active());
    EXPECT_TRUE(other->Active()) << "the focused button";
    ok->SetFocus();
    Pump();
    EXPECT_TRUE(ok->Active());
    EXPECT_FALSE(other->Active());
    edit->SetFocus();
    Pump();
    EXPECT_TRUE(ok->Active());
    EXPECT_FALSE(other->Active());
    // Clearing Default while the edit has the focus leaves no button active.
    ok->SetDefault(false);
    EXPECT_FALSE(ok->Active());

    // A button whose window does not exist yet stores the value only; its
    // window starts with Active = Default.
    auto* late = New<TsuiButton>(form);
    late->SetDefault(true);
    EXPECT_FALSE(late->Active());
    late->SetParent(form);
    late->HandleNeeded();
    EXPECT_TRUE(late->Active());
}

TEST_F(SuiButtonTest, AnAltAcceleratorFromTheKeyboardClicksTheButton)
{
    auto* edit = New<TEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(8, 60, 80, 20);
    TsuiButton* button = MakeButton();
    button->SetCaption("&Go");
    TClickCounter counter;
    button->SetOnClick(MakeEvent<&TClickCounter::Clicked>(&counter));
    form->Show();
    edit->SetFocus();
    Pump();
    // Alt down, G pressed and released, then Alt up: the accelerator of "&Go" reaches the button
    // although the edit has the focus, while Alt+X matches nothing.
    Key(VK_MENU, false);
    Press('G');
    Key(VK_MENU, true);
    Pump();
    EXPECT_EQ(counter.clicks, 1);
    Key(VK_MENU, false);
    Press('X');
    Key(VK_MENU, true);
    Pump();
    EXPECT_EQ(counter.clicks, 1);
}
