// Skinned panels: picture panels (draw styles, size, transparency, caption)
// and the themed panel (theme colours, layout, collapse and expand).
#include <gtest/gtest.h>

#include "platform/classes/TypInfo.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/Label.h"
#include "platform/win/User.h"
#include "skin/SUIEdit.h"
#include "skin/SUIImagePanel.h"
#include "skin/SUIMgr.h"
#include "tests/skin/SkinTest.h"

#include <vector>

namespace {

class SuiPanelTest : public SkinControlTest {
protected:
    // The red form colour is what a transparent panel shows through, as 'r' in the painted rows.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        form = New<TForm>(Application);
        form->SetBounds(0, 0, 300, 200);
        form->SetColor(clRed);
    }

    // A file theme whose caption bar is 21 pixels high and whose font
    // colour element holds `fontColor`.
    TsuiFileTheme* MakeTheme(int fontColor)
    {
        TTestPack pack;
        // The caption bar is 21 rows of 3 green pixels, stretched across the panel; the border
        // colour below appears as 'b' in the painted rows.
        pack.pictures["SideChannelBarImage"] = std::vector<std::string>(21, "ggg");
        pack.integers["ControlBorderColor"] = 0x00FF0000;
        pack.integers["ControlFontColor"] = fontColor;
        WriteTestPack(packFile.Name(), pack);
        // Every call rewrites the same pack file, so a theme reads the values of the call that
        // made it.
        auto* theme = New<TsuiFileTheme>(form);
        theme->SetThemeFile(packFile.Name());
        return theme;
    }

    TsuiPanel* MakePanel(TsuiFileTheme* theme)
    {
        auto* panel = New<TsuiPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 100, 100);
        panel->SetFileTheme(theme);
        // The file theme is given before the style: as
        // AFileThemeGivenToABuiltInStyleChangesNothing shows, the theme's colours only take effect
        // once the style is FromThemeFile.
        panel->SetUIStyle(FromThemeFile);
        return panel;
    }

    TTempFile packFile{"sui"};
    TForm* form = nullptr;
};

// Records the panel's height at every OnResize and counts OnPush and OnPop events;
// TClickDuringAnimation builds on it.
struct THeightLog : TObject {
    std::vector<int> heights;
    int pushes = 0;
    int pops = 0;
    // The sender is the panel whose resize is being reported.
    void Resized(TObject* sender) { heights.push_back(static_cast<TControl*>(sender)->Height()); }
    void Pushed(TObject*) { ++pushes; }
    void Popped(TObject*) { ++pops; }
};

// What the screen shows at a client point of the control.
COLORREF OnScreen(TControl* control, int x, int y)
{
    // Reads the real screen pixel, so the form must be shown and nothing may cover the point; the
    // whole-screen DC is released before returning.
    const POINT p = control->ClientToScreen({x, y});
    HDC screen = GetDC(nullptr);
    const COLORREF color = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return color;
}

void Picture(TPicture* picture, const std::vector<std::string>& rows)
{
    TBitmap bitmap;
    FromRows(bitmap, rows);
    picture->Assign(&bitmap);
}

}  // namespace

// --- Picture panels ---------------------------------------------------------------

TEST_F(SuiPanelTest, DrawStylesPlaceThePicture)
{
    auto* panel = New<TsuiImagePanel>(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 4, 2);
    panel->SetColor(clWhite);
    // A 2 x 2 picture in a 4 x 2 panel: drawn normally it leaves columns 2..3 white, tiled it
    // repeats once, stretched each column is doubled.
    Picture(panel->Picture(), {"rg", "by"});
    EXPECT_EQ(Paint(panel), (std::vector<std::string>{"rg..", "by.."})) << "normal: at its size";
    panel->SetDrawStyle(suiTile);
    EXPECT_EQ(Paint(panel), (std::vector<std::string>{"rgrg", "byby"}));
    panel->SetDrawStyle(suiStretch);
    EXPECT_EQ(Paint(panel), (std::vector<std::string>{"rrgg", "bbyy"}));
}

TEST_F(SuiPanelTest, AutoSizeFollowsThePictureUnlessAligned)
{
    struct Case {
        const char* name;
        TAlign align;
        int width, height;
    };
    // For an aligned panel only the side the picture drives is checked against the table (height 2
    // for alTop, width 3 for alLeft); the other side must match the form's client size.
    for (const Case& c : {Case{"none", alNone, 3, 2}, Case{"top", alTop, 300, 2}, Case{"left", alLeft, 3, 200}}) {
        SCOPED_TRACE(c.name);
        auto* panel = New<TsuiImagePanel>(form);
        panel->SetParent(form);
        panel->SetAlign(c.align);
        panel->SetBounds(0, 0, 50, 50);
        panel->SetAutoSize(true);
        Picture(panel->Picture(), {"rgb", "rgb"});
        if (c.align != alNone) {
            // The aligned side keeps what the alignment gave it.
            EXPECT_EQ(c.align == alTop ? panel->Height() : panel->Width(), c.align == alTop ? c.height : c.width);
            EXPECT_EQ(c.align == alTop ? panel->Width() : panel->Height(),
                      c.align == alTop ? form->ClientWidth() : form->ClientHeight());
        } else {
            EXPECT_EQ(panel->Width(), c.width);
            EXPECT_EQ(panel->Height(), c.height);
        }
        // Each panel is deleted so the next case's aligned panel is not laid out next to it.
        delete panel;
    }
}

TEST_F(SuiPanelTest, ATransparentPanelWithoutPictureShowsItsParent)
{
    auto* panel = New<TsuiImagePanel>(form);
    panel->SetParent(form);
    panel->SetBounds(5, 5, 6, 3);
    panel->SetColor(clWhite);
    EXPECT_EQ(Paint(panel)[1], "......");
    panel->SetTransparent(true);
    EXPECT_EQ(Paint(panel)[1], "rrrrrr");
}

TEST_F(SuiPanelTest, TheCaptionIsCentredUnlessBothPositionsAreSet)
{
    auto* panel = New<TsuiImagePanel>(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 40, 20);
    panel->SetColor(clWhite);
    // A fixed test font, 8 pixels high, makes the ink positions predictable.
    panel->Font()->SetName("MG Test Fixed");
    panel->Font()->SetHeight(-8);
    panel->Font()->SetColor(clBlack);
    // Scans rows from the top and returns the first black pixel, or (-1, -1) when there is none.
    auto firstInk = [&] {
        const auto rows = Paint(panel);
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            const auto x = rows[static_cast<std::size_t>(y)].find('#');
            if (x != std::string::npos)
                return POINT{static_cast<int>(x), y};
        }
        return POINT{-1, -1};
    };
    panel->SetCaption("   ");
    EXPECT_EQ(firstInk().x, -1) << "a caption of blanks is not drawn";
    panel->SetCaption("ab");
    const POINT centred = firstInk();
    // Centred text in a 40-pixel panel starts well to the right of column 5.
    EXPECT_GT(centred.x, 5);
    panel->SetCaptionPosX(1);
    EXPECT_EQ(firstInk().x, centred.x) << "one position alone still centres";
    panel->SetCaptionPosY(2);
    const POINT placed = firstInk();
    EXPECT_EQ(placed.x, 1);
    // The text starts at the given Y or below it, since the glyph's ink may begin under the top of
    // the character cell.
    EXPECT_GE(placed.y, 2);
}

// --- The themed panel ----------------------------------------------------------------------

TEST_F(SuiPanelTest, CollapsingAndExpandingGoIn15PixelSteps)
{
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    form->Show();
    Pump();
    THeightLog log;
    panel->SetOnResize(MakeEvent<&THeightLog::Resized>(&log));
    panel->OnPush = MakeEvent<&THeightLog::Pushed>(&log);
    panel->OnPop = MakeEvent<&THeightLog::Popped>(&log);
    panel->Push();
    // From 100 the height drops by 15 a step: 85, 70, 55, 40, 25; the next step would go under the
    // 21-pixel caption bar, so it stops at 21.
    EXPECT_EQ(log.heights, (std::vector<int>{85, 70, 55, 40, 25, 21}));
    EXPECT_TRUE(panel->Pushed());
    // FullHeight keeps the expanded height, 100, for Pop to return to.
    EXPECT_EQ(panel->FullHeight(), 100);
    EXPECT_EQ(log.pushes, 1);
    log.heights.clear();
    panel->Pop();
    // Expanding climbs from 21 in steps of 15 (36, 51, 66, 81, 96) and ends exactly at 100.
    EXPECT_EQ(log.heights, (std::vector<int>{36, 51, 66, 81, 96, 100}));
    EXPECT_FALSE(panel->Pushed());
    EXPECT_EQ(log.pops, 1);
}

TEST_F(SuiPanelTest, APanelAlignedToFillOrASideCannotBePushed)
{
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    for (TAlign align : {alClient, alLeft, alRight}) {
        panel->SetAlign(align);
        const int height = panel->Height();
        try {
            // Push must throw for each of these alignments, and the height and Pushed state stay
            // as they were.
            panel->Push();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Can't push when Align is alClient, alLeft or alRight.");
        }
        EXPECT_EQ(panel->Height(), height);
        EXPECT_FALSE(panel->Pushed());
    }
}

TEST_F(SuiPanelTest, TheCaptionButtonCollapsesAndExpands)
{
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    form->Show();
    Pump();
    // The button's hit rectangle: x 80..95, y 3..18 on a 21-pixel bar.
    MouseMove(panel, 85, 8);
    EXPECT_TRUE(panel->ButtonHot());
    MouseDown(panel, 85, 8);
    MouseUp(panel, 85, 8);
    EXPECT_TRUE(panel->Pushed());
    EXPECT_EQ(panel->Height(), 21);
    // y 9 is still inside the 3..18 hit range, so this second click expands the panel again.
    MouseMove(panel, 85, 9);
    MouseDown(panel, 85, 9);
    MouseUp(panel, 85, 9);
    EXPECT_FALSE(panel->Pushed());
    EXPECT_EQ(panel->Height(), 100);
    // x 20 lies outside the 80..95 range, so the button is no longer hot.
    MouseMove(panel, 20, 8);
    EXPECT_FALSE(panel->ButtonHot());
}

// As in the program's editors: the panel inside a parent that lies away
// from the form's corner, in a form away from the screen's, holding a label
// and an edit that has the focus. Collapsed, the panel leaves its parent
// painted where it was, its children hidden (the focus passes on); expanded,
// it shows them again. Shown again while collapsed, the form shows it so.
TEST_F(SuiPanelTest, CollapsingHidesTheChildrenAndUncoversTheParent)
{
    form->SetBounds(150, 100, 300, 220);
    auto* back = New<TsuiImagePanel>(form);
    back->SetParent(form);
    back->SetBounds(4, 29, 280, 170);
    back->SetColor(clLime);
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    panel->SetParent(back);
    panel->SetBounds(6, 10, 200, 130);
    auto* label = New<TLabel>(form);
    label->SetParent(panel);
    label->SetBounds(12, 30, 100, 13);
    label->SetCaption("Average Pips PCM");
    label->SetTransparent(true);
    auto* edit = New<TsuiEdit>(form);
    edit->SetParent(panel);
    edit->SetBounds(120, 100, 60, 21);
    auto* after = New<TsuiEdit>(form);
    after->SetParent(back);
    after->SetBounds(220, 10, 50, 21);
    form->Show();
    Pump();
    edit->SetFocus();
    ASSERT_EQ(GetFocus(), edit->Handle());
    ASSERT_EQ(OnScreen(panel, 50, 60), clWhite);

    // Every row the panel left, across its label and its edit: the parent's.
    auto expectLeftToTheParent = [&](const char* when) {
        // Panel rows 21..129 at four columns, read through back's coordinates with the panel's (6,
        // 10) offset added: every one must show the lime parent.
        for (int y = 21; y < 130; ++y) {
            for (int x : {1, 20, 130, 198}) {
                ASSERT_EQ(OnScreen(back, 6 + x, 10 + y), clLime) << when << ": at " << x << "," << y;
            }
        }
    };
    THeightLog log;
    panel->SetOnResize(MakeEvent<&THeightLog::Resized>(&log));
    panel->Push();
    Pump();
    // From 130: 115, 100, 85, 70, 55, 40, 25, and then 21, the caption bar's height.
    EXPECT_EQ(log.heights, (std::vector<int>{115, 100, 85, 70, 55, 40, 25, 21}));
    EXPECT_FALSE(label->Visible());
    EXPECT_FALSE(edit->Visible());
    // With the edit hidden, the focus moves on to `after`, the edit that lies outside the panel.
    EXPECT_EQ(GetFocus(), after->Handle());
    expectLeftToTheParent("collapsed");

    // Hiding and showing the form must not undo the collapse or bring the hidden children back.
    form->Hide();
    Pump();
    form->Show();
    Pump();
    EXPECT_EQ(panel->Height(), 21);
    EXPECT_FALSE(edit->Visible());
    expectLeftToTheParent("shown again");

    log.heights.clear();
    panel->Pop();
    Pump();
    // From 21 in steps of 15 up to 126, then exactly 130, the stored height.
    EXPECT_EQ(log.heights, (std::vector<int>{36, 51, 66, 81, 96, 111, 126, 130}));
    EXPECT_TRUE(label->Visible());
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(OnScreen(panel, 50, 60), clWhite);
    // Row 129, the last, shows the border colour, so the bottom edge is redrawn where it was.
    EXPECT_EQ(OnScreen(panel, 0, 129), panel->BorderColor()) << "the bottom edge where it was";
    EXPECT_NE(OnScreen(panel, edit->Left(), edit->Top() + 10), clWhite) << "the edit's frame is shown";
    int ink = 0;
    // Counts the pixels in the label's box that are not white; more than 20 means its text was
    // drawn.
    for (int y = 0; y < label->Height(); ++y) {
        for (int x = 0; x < label->Width(); ++x)
            ink += OnScreen(panel, label->Left() + x, label->Top() + y) != clWhite ? 1 : 0;
    }
    EXPECT_GT(ink, 20) << "the label's text is shown";
    edit->SetFocus();
    EXPECT_EQ(GetFocus(), edit->Handle());
}

namespace {

// Clicks the caption button once, in the middle of the animation: the
// click waits in the queue for the animation's message processing.
struct TClickDuringAnimation : THeightLog {
    TsuiPanel* panel = nullptr;
    bool clicked = false;
    void Resized(TObject* sender)
    {
        THeightLog::Resized(sender);
        // Clicks only once, and only while the panel reports an animation in progress.
        if (clicked || !panel->Animating())
            return;
        clicked = true;
        const POINT p = panel->ClientToScreen({85, 8});
        SetCursorPos(p.x, p.y);
        // A real left click at the caption button (85, 8) is injected, so it waits in the message
        // queue until the animation processes messages.
        mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
        mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    }
};

}  // namespace

TEST_F(SuiPanelTest, ACaptionButtonClickDuringTheAnimationIsIgnored)
{
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    form->Show();
    Pump();
    TClickDuringAnimation log;
    log.panel = panel;
    panel->SetOnResize(MakeEvent<&TClickDuringAnimation::Resized>(&log));
    // Pushed and Popped are members of THeightLog, so the event is bound through the base-class
    // pointer.
    panel->OnPush = MakeEvent<&THeightLog::Pushed>(static_cast<THeightLog*>(&log));
    panel->OnPop = MakeEvent<&THeightLog::Popped>(static_cast<THeightLog*>(&log));
    MouseMove(panel, 85, 8);
    MouseDown(panel, 85, 8);
    MouseUp(panel, 85, 8);
    Pump();
    EXPECT_TRUE(log.clicked);
    // A single uninterrupted collapse and no pop show that the queued click had no effect.
    EXPECT_EQ(log.heights, (std::vector<int>{85, 70, 55, 40, 25, 21}));
    EXPECT_TRUE(panel->Pushed());
    EXPECT_EQ(log.pushes, 1);
    EXPECT_EQ(log.pops, 0);

    // Pop and Push from code wait for nothing either while it runs.
    log.clicked = false;
    log.heights.clear();
    panel->Pop();
    Pump();
    EXPECT_EQ(log.heights, (std::vector<int>{36, 51, 66, 81, 96, 100}));
    EXPECT_FALSE(panel->Pushed());
    EXPECT_EQ(log.pops, 1);
    EXPECT_EQ(log.pushes, 1);
}

TEST_F(SuiPanelTest, ThePacksFontColourChoosesBlackOrWhite)
{
    struct Case {
        int font;
        TColor caption;
    };
    // Each pack font colour is paired with the caption colour it must produce; the last case gives
    // font colour 0 and expects white.
    for (const Case& c : {Case{0x007A5316, clBlack}, Case{0x00020000, clBlack}, Case{0x0022630F, clBlack},
                          Case{0x00123456, clWhite}, Case{0, clWhite}}) {
        SCOPED_TRACE(c.font);
        TsuiPanel* panel = MakePanel(MakeTheme(c.font));
        EXPECT_EQ(panel->CaptionFontColor(), c.caption);
        EXPECT_EQ(panel->BorderColor(), 0x00FF0000);
        EXPECT_EQ(panel->Color(), clWhite);
        // Whatever the font colour, the border comes from the pack, the panel colour is white and
        // the title bitmap is the pack's 21-row bar.
        EXPECT_EQ(panel->TitleBitmap()->Height(), 21);
    }
}

TEST_F(SuiPanelTest, BuiltInStylesTakeTheirOwnColours)
{
    auto* panel = New<TsuiPanel>(form);
    // The red colour set here is replaced by the MacOS style with white.
    panel->SetColor(clRed);
    panel->SetUIStyle(MacOS);
    EXPECT_EQ(panel->CaptionFontColor(), clBlack);
    EXPECT_EQ(panel->Color(), clWhite);
    panel->SetUIStyle(WinXP);
    EXPECT_EQ(panel->CaptionFontColor(), GetInsideThemeColor(WinXP, SUI_THEME::MenuSelectedFontColor));
    EXPECT_EQ(panel->BorderColor(), GetInsideThemeColor(WinXP, SUI_THEME::ControlBorderColor));
    // The height is still 100 after the style changes have laid the panel out again.
    EXPECT_EQ(panel->Height(), 100) << "the height survives the re-layout";
}

TEST_F(SuiPanelTest, ChildrenSitBelowTheCaptionBar)
{
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    auto* child = New<TsuiImagePanel>(form);
    child->SetParent(panel);
    child->SetAlign(alClient);
    // The 100 x 100 panel with a 3-pixel inset: left 3, top 21 + 3 = 24, width 100 - 6 = 94,
    // height 100 - 24 - 3 = 73.
    EXPECT_EQ(child->Left(), 3);
    EXPECT_EQ(child->Top(), 24);
    EXPECT_EQ(child->Width(), 94);
    EXPECT_EQ(child->Height(), 73);
}

TEST_F(SuiPanelTest, PaintingShowsBorderCaptionBarAndBackground)
{
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    // With the button hidden, nothing covers the caption bar's columns on the left.
    panel->SetShowButton(false);
    const auto rows = Paint(panel);
    EXPECT_EQ(rows[5].substr(0, 4), "bggg") << "the border, then the stretched caption bar";
    EXPECT_EQ(rows[50].substr(0, 4), "b...") << "the border, then white";
    // The bottom row is border colour across.
    EXPECT_EQ(rows[99].substr(0, 4), "bbbb");
}

TEST_F(SuiPanelTest, RemovingTheFileThemeTurnsThePanelAndItsChildrenDeepBlue)
{
    TsuiFileTheme* theme = MakeTheme(0);
    TsuiPanel* panel = MakePanel(theme);
    auto* child = New<skintest::TsuiWidget>(form);
    child->SetParent(panel);
    child->style = FromThemeFile;
    child->fileTheme = theme;
    // Deleting the theme clears it from the panel and from the child, and both fall back to
    // DeepBlue.
    delete theme;
    EXPECT_EQ(panel->FileTheme(), nullptr);
    EXPECT_EQ(panel->UIStyle(), DeepBlue);
    EXPECT_EQ(child->style, DeepBlue);
    EXPECT_EQ(child->fileTheme, nullptr);
}

TEST_F(SuiPanelTest, TheCaptionSitsTenPixelsInFromItsSide)
{
    // Restores the format settings when the test ends, undoing the MiddleEast switch below.
    ScopedFormatSettings saved;
    TsuiPanel* panel = MakePanel(MakeTheme(0x007A5316));
    panel->SetCaption("W");
    panel->SetShowButton(false);
    // Black caption on the green caption bar: its first and last ink columns.
    auto inkColumns = [&]() {
        int first = -1;
        int last = -1;
        const auto rows = Paint(panel);
        for (std::size_t y = 0; y < 21; ++y) {
            const auto a = rows[y].find('#');
            const auto b = rows[y].find_last_of('#');
            if (a != std::string::npos) {
                first = first < 0 ? static_cast<int>(a) : std::min(first, static_cast<int>(a));
                last = std::max(last, static_cast<int>(b));
            }
        }
        return std::pair{first, last};
    };
    auto [first, last] = inkColumns();
    // Ink starts 10 pixels in, plus at most two columns of the glyph's own side bearing.
    EXPECT_GE(first, 10);
    EXPECT_LE(first, 12);

    FormatSettings().MiddleEast = true;
    panel->SetBiDiMode(bdRightToLeft);
    std::tie(first, last) = inkColumns();
    // Right to left, the text ends ten pixels before the 100-pixel panel's right side: columns
    // 87..89.
    EXPECT_LE(last, 89);
    EXPECT_GE(last, 87);
    panel->SetShowButton(true);
    std::tie(first, last) = inkColumns();
    // With the caption button shown, the text moves ten more pixels in: columns 77..79.
    EXPECT_LE(last, 79) << "ten more with the button";
    EXPECT_GE(last, 77);
}

TEST_F(SuiPanelTest, AFileThemeGivenToABuiltInStyleChangesNothing)
{
    TsuiFileTheme* theme = MakeTheme(0);
    auto* panel = New<TsuiPanel>(form);
    panel->SetParent(form);
    panel->SetUIStyle(WinXP);
    panel->SetBorderColor(clRed);
    panel->SetFileTheme(theme);
    EXPECT_EQ(panel->FileTheme(), theme);
    // Giving a file theme to a WinXP panel does not apply the style again, so the red border
    // stays.
    EXPECT_EQ(panel->BorderColor(), clRed) << "the style is not applied again";
    panel->SetUIStyle(FromThemeFile);
    // Only switching the style to FromThemeFile brings in the pack's border colour.
    EXPECT_EQ(panel->BorderColor(), 0x00FF0000);
}

TEST_F(SuiPanelTest, ACollapsedPanelStoresANewHeightForItsExpansion)
{
    TsuiPanel* panel = MakePanel(MakeTheme(0));
    form->Show();
    Pump();
    panel->Push();
    // While collapsed, SetHeight only stores 60 as FullHeight, and Pop then expands to it.
    panel->SetHeight(60);
    EXPECT_EQ(panel->Height(), 21) << "stays collapsed";
    EXPECT_EQ(panel->FullHeight(), 60);
    panel->Pop();
    EXPECT_EQ(panel->Height(), 60);
    panel->SetHeight(80);
    // Once expanded, a new height applies straight away, and the published Height property reads
    // the same 80.
    EXPECT_EQ(panel->Height(), 80) << "expanded: at once";
    EXPECT_EQ(GetOrdProp(panel, "Height"), 80);
}
