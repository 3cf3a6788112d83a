// The skin drawing routines probed pixel by pixel on small bitmaps, window
// regions from bitmaps, and the small helpers.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/DynLib.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Graphic.h"
#include "platform/win/User.h"
#include "skin/Suipublic.h"
#include "tests/skin/SkinTest.h"

namespace {

// Where the pixel at (x, y) of `bitmap` came from in a coded source.
POINT From(TBitmap& bitmap, int x, int y)
{
    // Pixels that were never drawn from a coded source, such as a white background, decode to (-1,
    // -1).
    return Decode(bitmap.Canvas()->Pixels(x, y));
}

bool Same(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// A white canvas of w x h.
void White(TBitmap& bitmap, int w, int h)
{
    // The whole bitmap is filled, so anything a routine leaves undrawn reads back as '.'.
    bitmap.SetSize(w, h);
    bitmap.Canvas()->Brush()->SetColor(0xFFFFFF);
    bitmap.Canvas()->FillRect(RECT{0, 0, w, h});
}

}  // namespace

// --- SpitBitmap -------------------------------------------------------------------------

TEST(SpitBitmap, CutsTheNumberedFrameFromTheStrip)
{
    TBitmap strip;
    // 222 / 6 * 6 = 222: six frames of 37 columns, 21 rows high. Frame 1 is columns 0 to 36, so
    // frame numbers start at 1.
    MakeCoded(strip, 222 / 6 * 6, 21);
    // Columns beyond 36 cannot be coded in one byte of red; check by position.
    TBitmap frame;
    SpitBitmap(&strip, &frame, 6, 1);
    EXPECT_EQ(frame.Width(), 37);
    EXPECT_EQ(frame.Height(), 21);
    EXPECT_TRUE(Same(From(frame, 36, 20), POINT{36, 20}));

    TBitmap wide;
    // Only the second 37-column block (x / 37 == 1, columns 37 to 73) is coded, shifted so that a
    // correct cut reads back its own frame coordinates; the other blocks are white and decode to
    // (-1, -1).
    wide.SetSize(222, 21);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 222; ++x)
            wide.Canvas()->SetPixels(x, y, x / 37 == 1 ? Code(x - 37, y) : 0xFFFFFF);
    SpitBitmap(&wide, &frame, 6, 2);
    ASSERT_EQ(frame.Width(), 37);
    EXPECT_TRUE(Same(From(frame, 0, 0), POINT{0, 0}));
    EXPECT_TRUE(Same(From(frame, 36, 20), POINT{36, 20}));
}

TEST(SpitBitmap, AnEmptySourceGivesAnEmptyFrame)
{
    TBitmap empty;
    TBitmap frame;
    frame.SetSize(4, 4);
    // The frame was 4 x 4 before the call; an empty source leaves it empty rather than untouched.
    SpitBitmap(&empty, &frame, 3, 1);
    EXPECT_TRUE(frame.Empty());
    TBitmap narrow;
    narrow.SetSize(2, 5);
    SpitBitmap(&narrow, &frame, 3, 1);  // frames of 0 columns
    EXPECT_EQ(frame.Width(), 0);
}

TEST(SpitBitmap, TheSourceMayBeTheDestination)
{
    TBitmap strip;
    FromRows(strip, {"rrgg", "rrgg"});
    // Splitting "rrgg" into two frames of 2 columns, frame 2 is "gg", and it must come out right
    // even though the result replaces the source it is cut from.
    SpitBitmap(&strip, &strip, 2, 2);
    EXPECT_EQ(Rows(strip), (std::vector<std::string>{"gg", "gg"}));
}

// --- SpitDraw ------------------------------------------------------------------------------

TEST(SpitDraw, KeepsTheCornersAndStretchesTheMiddleBands)
{
    TBitmap source;
    MakeCoded(source, 37, 21);
    TBitmap target;
    White(target, 37, 21);
    SpitDraw(&source, target.Canvas(), RECT{0, 0, 37, 21}, false);

    struct TProbe {
        const char* piece;
        int x, y;
        POINT from;
    };
    // At the source's own size the pieces read from these source areas: the top corners from rows
    // 0 to 9, the left ones from columns 0 to 17 (16 at the bottom), the right ones from 20 to 36,
    // the bottom corners from rows 12 to 20, the top edge from columns 18 and 19, and the centre
    // from row 10.
    const TProbe probes[] = {
        {"top-left corner", 0, 0, {0, 0}},
        {"top-left corner", 17, 9, {17, 9}},
        {"bottom-left corner", 0, 12, {0, 12}},
        {"bottom-left corner", 16, 20, {16, 20}},
        {"top-right corner", 20, 0, {20, 0}},
        {"top-right corner", 36, 9, {36, 9}},
        {"bottom-right corner", 20, 12, {20, 12}},
        {"bottom-right corner", 36, 20, {36, 20}},
        {"left edge: row 10 twice", 0, 10, {0, 10}},
        {"left edge: row 10 twice", 16, 11, {16, 10}},
        {"right edge: row 11 twice", 20, 10, {20, 11}},
        {"right edge: row 11 twice", 36, 11, {36, 11}},
        {"top edge", 18, 0, {18, 0}},
        {"top edge", 19, 9, {19, 9}},
        {"centre", 18, 10, {18, 10}},
        {"centre", 19, 10, {19, 10}},
        // The bottom edge starts one row up and one column left, over the
        // left edge and the bottom-left corner.
        {"bottom edge over the left edge", 17, 11, {18, 11}},
        {"bottom edge over the bottom-left corner", 17, 20, {18, 20}},
        {"bottom edge", 19, 20, {19, 20}},
    };
    for (const TProbe& p : probes) {
        SCOPED_TRACE(std::string(p.piece) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        const POINT got = From(target, p.x, p.y);
        EXPECT_EQ(got.x, p.from.x);
        EXPECT_EQ(got.y, p.from.y);
    }
}

TEST(SpitDraw, CutsCornersToHalfASmallerTargetFromTheOuterSides)
{
    TBitmap source;
    MakeCoded(source, 37, 21);
    TBitmap target;
    White(target, 10, 6);
    SpitDraw(&source, target.Canvas(), RECT{0, 0, 10, 6}, false);
    // The top-left corner keeps its source pixels up to (4, 2), so it covers 5 x 3, the upper-left
    // half of 10 x 6; the right corners are one column narrower and the bottom ones one row lower.
    EXPECT_TRUE(Same(From(target, 0, 0), POINT{0, 0}));
    EXPECT_TRUE(Same(From(target, 4, 2), POINT{4, 2}));
    // Bottom-right: 4 x 2 from the source's bottom-right corner.
    EXPECT_TRUE(Same(From(target, 6, 4), POINT{33, 19}));
    EXPECT_TRUE(Same(From(target, 9, 5), POINT{36, 20}));
    // Top-right: 4 x 3 at (6, 0) from columns 33..36.
    EXPECT_TRUE(Same(From(target, 6, 0), POINT{33, 0}));
    // Bottom-left: 5 x 2 at (0, 4) from rows 19 and 20.
    EXPECT_TRUE(Same(From(target, 0, 4), POINT{0, 19}));
}

TEST(SpitDraw, MasksTheCornersOnlyWhenAskedAndTheBandsAlways)
{
    // 5 x 5: magenta corners and a magenta centre, green elsewhere.
    const std::vector<std::string> rows = {"mgggm", "ggggg", "ggmgg", "ggggg", "mgggm"};
    TBitmap source;
    FromRows(source, rows);
    TBitmap opaque;
    White(opaque, 5, 5);
    SpitDraw(&source, opaque.Canvas(), RECT{0, 0, 5, 5}, false);
    TBitmap masked;
    White(masked, 5, 5);
    SpitDraw(&source, masked.Canvas(), RECT{0, 0, 5, 5}, true);
    // Without masking the magenta corner is copied as is; with masking the white beneath shows
    // through.
    EXPECT_EQ(opaque.Canvas()->Pixels(0, 0), 0xFF00FF);
    EXPECT_EQ(masked.Canvas()->Pixels(0, 0), 0xFFFFFF);
    // The centre band is drawn with magenta transparency either way.
    EXPECT_EQ(opaque.Canvas()->Pixels(2, 2), 0xFFFFFF);
    EXPECT_EQ(masked.Canvas()->Pixels(2, 2), 0xFFFFFF);
}

// --- SpitDrawHorizontal ----------------------------------------------------------------

TEST(SpitDrawHorizontal, KeepsTheEndsAndStretchesTheMiddleThird)
{
    TBitmap source;
    // 30 columns: 10 red, 10 green, 10 blue. Into 100 columns, the ends keep their 10 and the
    // green middle stretches to 80.
    FromRows(source, {std::string(10, 'r') + std::string(10, 'g') + std::string(10, 'b')});
    TBitmap target;
    White(target, 100, 1);
    SpitDrawHorizontal(&source, target.Canvas(), RECT{0, 0, 100, 1}, false, true);
    EXPECT_EQ(Rows(target)[0], std::string(10, 'r') + std::string(80, 'g') + std::string(10, 'b'));

    TBitmap narrow;
    White(narrow, 8, 1);
    SpitDrawHorizontal(&source, narrow.Canvas(), RECT{1, 0, 7, 1}, false, true);
    // The rectangle is 6 wide, narrower than the two 10-column ends, and all of it shows red from
    // the left end; columns 0 and 7 lie outside it and stay white.
    EXPECT_EQ(Rows(narrow)[0], ".rrrrrr.");
}

TEST(SpitDrawHorizontal, MasksMagentaOrTheSampledColourAtTheEnds)
{
    TBitmap source;
    FromRows(source, {"ymggbb", "rrggbb"});
    TBitmap target;
    White(target, 10, 2);
    SpitDrawHorizontal(&source, target.Canvas(), RECT{0, 0, 10, 2}, false, true);
    // The 6-column source splits into ends of 2, so the 10-wide target gets 2, 6 and 2. With
    // (false, true) the magenta at (1, 0) is dropped; with (true, false) the red sampled from the
    // bottom-left is dropped, so row 1's "rr" turns white and the magenta stays.
    EXPECT_EQ(Rows(target), (std::vector<std::string>{"y.ggggggbb", "rrggggggbb"}));
    White(target, 10, 2);
    SpitDrawHorizontal(&source, target.Canvas(), RECT{0, 0, 10, 2}, true, false);  // bottom-left: red
    EXPECT_EQ(Rows(target), (std::vector<std::string>{"ymggggggbb", "..ggggggbb"}));
}

// --- TileDraw and the turns ----------------------------------------------------------------

TEST(TileDraw, TilesFromTheCanvasOriginPastTheRectangle)
{
    TPicture picture;
    FromRows(*picture.Bitmap(), {"rg", "by"});
    TBitmap target;
    White(target, 6, 5);
    // The 2 x 2 tile fills the whole 6 x 5 target, starting at the canvas's origin, though the
    // rectangle is only 3 x 3.
    TileDraw(target.Canvas(), &picture, RECT{0, 0, 3, 3});
    EXPECT_EQ(Rows(target), (std::vector<std::string>{"rgrgrg", "bybyby", "rgrgrg", "bybyby", "rgrgrg"}));
    TPicture empty;
    // There is no expectation here: an empty picture only has to return.
    TileDraw(target.Canvas(), &empty, RECT{0, 0, 3, 3});
}

TEST(RoundPicture, TurnsTheBitmapInPlace)
{
    const std::vector<std::string> sample = {"rgb", "ym#"};
    struct TCase {
        const char* name;
        void (*turn)(TBitmap*);
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {"a quarter counter-clockwise", RoundPicture, {"b#", "gm", "ry"}},
        {"a half", RoundPicture2, {"#my", "bgr"}},
        {"a quarter clockwise", RoundPicture3, {"yr", "mg", "#b"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        FromRows(bitmap, sample);
        c.turn(&bitmap);
        EXPECT_EQ(Rows(bitmap), c.expected);
    }
}

// --- Regions ------------------------------------------------------------------------------------

TEST(CreateBitmapRegion, CoversTheOpaquePixelsButNeverTheLastColumn)
{
    TBitmap opaque;
    FromRows(opaque, {"rrrr", "rrrr", "rrrr"});
    HRGN region = CreateBitmapRegion(&opaque, 0xFF00FF);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    // The opaque 4 x 3 bitmap gives a box only 3 wide, leaving column 3 out.
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 3);
    DeleteObject(region);

    TBitmap shaped;
    FromRows(shaped, {"mrrmr", "rmrrm", "mmmmm"});
    region = CreateBitmapRegion(&shaped, 0xFF00FF);
    // Column 4 is never in the region, even where it is red, and row 2 is all magenta, so none of
    // it is.
    const char* expected[] = {".##..", "#.##.", "....."};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(PtInRegion(region, x, y) != FALSE, expected[y][x] == '#');
        }
    DeleteObject(region);
}

// --- Helpers ------------------------------------------------------------------------------------

TEST(InRect, CountsAllFourEdges)
{
    const RECT r{1, 2, 5, 7};
    // Right and bottom count as inside: (5, 7) is in, while (0, 2) and (5, 8) each lie one step
    // outside an edge.
    EXPECT_TRUE(InRect(POINT{5, 7}, r));
    EXPECT_TRUE(InRect(1, 2, r));
    EXPECT_FALSE(InRect(0, 2, r));
    EXPECT_FALSE(InRect(5, 8, r));
    EXPECT_EQ(PCharToStr(nullptr), "");
    EXPECT_EQ(PCharToStr("text"), "text");
    EXPECT_TRUE(IsWinXP());
}

namespace {

// The fakes succeed without filling their structures; the tests check only the return values.
BOOL FakeScrollBarInfo(HWND, LONG, SCROLLBARINFO*)
{
    return TRUE;
}

BOOL FakeComboBoxInfo(HWND, COMBOBOXINFO*)
{
    return TRUE;
}

BOOL FakeAnimateWindow(HWND, DWORD, DWORD)
{
    return TRUE;
}

// The user32 entries for the scope: those given, none other.
class TUser32Entries {
public:
    // SUIFreeUser32 runs before the entries change, here and in the destructor, and all three
    // entries are unregistered before only those asked for are registered.
    TUser32Entries(bool scrollBar, bool comboBox, bool animate)
    {
        SUIFreeUser32();
        for (const char* name : {"GetScrollBarInfo", "GetComboBoxInfo", "AnimateWindow"})
            UnregisterBuiltinEntry("User32.dll", name);
        if (scrollBar)
            RegisterBuiltinEntry("User32.dll", "GetScrollBarInfo", reinterpret_cast<void*>(&FakeScrollBarInfo));
        if (comboBox)
            RegisterBuiltinEntry("User32.dll", "GetComboBoxInfo", reinterpret_cast<void*>(&FakeComboBoxInfo));
        if (animate)
            RegisterBuiltinEntry("User32.dll", "AnimateWindow", reinterpret_cast<void*>(&FakeAnimateWindow));
    }
    // Leaves none of the three entries registered for the tests that follow.
    ~TUser32Entries()
    {
        SUIFreeUser32();
        for (const char* name : {"GetScrollBarInfo", "GetComboBoxInfo", "AnimateWindow"})
            UnregisterBuiltinEntry("User32.dll", name);
    }
    TUser32Entries(const TUser32Entries&) = delete;
    TUser32Entries& operator=(const TUser32Entries&) = delete;
};

}  // namespace

TEST(SUIUser32, CallsTheEntriesThatExist)
{
    const TUser32Entries entries(true, true, true);
    SCROLLBARINFO scroll;
    COMBOBOXINFO combo;
    // With every entry registered, each wrapper answers the fake's TRUE.
    EXPECT_TRUE(SUIGetScrollBarInfo(nullptr, 0, &scroll));
    EXPECT_TRUE(SUIGetComboBoxInfo(nullptr, &combo));
    EXPECT_TRUE(SUIAnimateWindow(nullptr, 200, 0x40008));
}

TEST(SUIUser32, AMissingScrollBarEntrySilencesTheComboBoxOneToo)
{
    const TUser32Entries entries(false, true, true);
    SCROLLBARINFO scroll;
    COMBOBOXINFO combo;
    // The combo-box entry is registered here, yet its wrapper answers FALSE once the scroll-bar
    // one is missing, while the animate wrapper is unaffected.
    EXPECT_FALSE(SUIGetScrollBarInfo(nullptr, 0, &scroll));
    EXPECT_FALSE(SUIGetComboBoxInfo(nullptr, &combo));
    EXPECT_TRUE(SUIAnimateWindow(nullptr, 200, 0x40008));
}

TEST(SUIUser32, AMissingAnimateEntryAnswersFalse)
{
    const TUser32Entries entries(true, true, false);
    EXPECT_FALSE(SUIAnimateWindow(nullptr, 200, 0x40008));
    SCROLLBARINFO scroll;
    EXPECT_TRUE(SUIGetScrollBarInfo(nullptr, 0, &scroll));
}

// --- Controls ---------------------------------------------------------------------------------

namespace {

// A container that paints itself red with a blue pixel at (5, 5), and
// records the background and paint messages it gets with a DC.
class TPaintedParent : public TCustomControl {
    MG_CLASS(TPaintedParent, TCustomControl)

    using TCustomControl::TCustomControl;

    // Counts WM_ERASEBKGND messages that carry a DC.
    int erased = 0;

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(0x0000FF);
        Canvas()->FillRect(RECT{0, 0, Width(), Height()});
        Canvas()->SetPixels(5, 5, 0xFF0000);
    }
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_ERASEBKGND && message.WParam != 0)
            ++erased;
        TCustomControl::WndProc(message);
    }
};

}  // namespace

using SkinControlsTest = SkinWindowTest;

TEST_F(SkinControlsTest, DoTransPaintsTheParentAsSeenBehindTheControl)
{
    auto parent = std::unique_ptr<TPaintedParent>(New<TPaintedParent>(nullptr));
    parent->SetBounds(0, 0, 20, 10);
    auto* child = New<skintest::TsuiWidget>(parent.get());
    child->SetBounds(4, 4, 3, 3);
    child->SetParent(parent.get());

    TBitmap behind;
    White(behind, 3, 3);
    // The parent is painted as if the child's (0, 0) were the parent's (4, 4), so the parent's
    // blue pixel at (5, 5) lands at (1, 1), and the parent gets exactly one erase with a DC.
    DoTrans(behind.Canvas(), child);
    EXPECT_EQ(Rows(behind), (std::vector<std::string>{"rrr", "rbr", "rrr"}));
    EXPECT_EQ(parent->erased, 1);
    // The canvas's origin and clip are back as they were.
    behind.Canvas()->SetPixels(0, 0, 0x00FF00);
    EXPECT_EQ(Rows(behind)[0], "grr");

    // Near the parent's edge only its client area is copied.
    child->SetBounds(18, 8, 3, 3);
    White(behind, 3, 3);
    DoTrans(behind.Canvas(), child);
    // The parent is only 20 x 10, so from (18, 8) just columns 18 and 19 of rows 8 and 9 exist;
    // the rest of the canvas stays white.
    EXPECT_EQ(Rows(behind), (std::vector<std::string>{"rr.", "rr.", "..."}));

    auto orphan = std::unique_ptr<skintest::TsuiWidget>(New<skintest::TsuiWidget>(nullptr));
    White(behind, 3, 3);
    // A control with no parent has nothing behind it, and the canvas is left white.
    DoTrans(behind.Canvas(), orphan.get());
    EXPECT_EQ(Rows(behind)[1], "...");
}

TEST_F(SkinControlsTest, ContainerApplyUIStyleReachesDirectChildrenWithBothProperties)
{
    auto form = std::unique_ptr<TForm>(New<TForm>(nullptr));
    auto* panel = New<TPaintedParent>(form.get());
    panel->SetParent(form.get());
    auto* first = New<skintest::TsuiWidget>(form.get());
    first->SetParent(form.get());
    auto* inner = New<skintest::TsuiWidget>(form.get());
    inner->SetParent(panel);
    auto* plain = New<TPaintedParent>(form.get());
    plain->SetParent(form.get());
    auto theme = std::unique_ptr<TsuiFileTheme>(New<TsuiFileTheme>(nullptr));

    // Only the direct child of type skintest::TsuiWidget gets both the style and the theme, each
    // written once; the widget inside the panel is a grandchild and is left alone.
    ContainerApplyUIStyle(form.get(), Protein, theme.get());
    EXPECT_EQ(first->style, Protein);
    EXPECT_EQ(first->fileTheme, theme.get());
    EXPECT_EQ(first->themeWrites, 1);
    EXPECT_EQ(inner->styleWrites, 0);  // a grandchild
}

TEST_F(SkinControlsTest, TransparencyBordersAndPlacement)
{
    auto control = std::unique_ptr<TPaintedParent>(New<TPaintedParent>(nullptr));
    control->SetBounds(0, 0, 8, 6);
    TControlStyle style = control->ControlStyle();
    style.Include(csOpaque);
    control->SetControlStyle(style);
    // csOpaque is cleared from the control style, and the window gains WS_EX_TRANSPARENT.
    SetWinControlTransparent(control.get());
    EXPECT_FALSE(control->ControlStyle().Contains(csOpaque));
    EXPECT_NE(GetWindowLong(control->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);

    DrawControlBorder(control.get(), 0x00FF0000, 0x0000FF00, true);
    HDC dc = GetWindowDC(control->Handle());
    // On the 8 x 6 window the outer ring, at (0, 0) and (7, 5), takes the first colour, and the
    // ring inside it, at (1, 1) and (6, 4), takes the second.
    EXPECT_EQ(GetPixel(dc, 0, 0), 0x00FF0000u);
    EXPECT_EQ(GetPixel(dc, 7, 5), 0x00FF0000u);
    EXPECT_EQ(GetPixel(dc, 1, 1), 0x0000FF00u);
    EXPECT_EQ(GetPixel(dc, 6, 4), 0x0000FF00u);
    ReleaseDC(control->Handle(), dc);

    PlaceControl(control.get(), POINT{3, 4});
    EXPECT_EQ(control->Left(), 3);
    EXPECT_EQ(control->Width(), 8);
    // A point moves the control and keeps its size of 8; a rectangle sets all the bounds, with
    // right and bottom exclusive: {1, 2, 11, 22} gives 10 x 20.
    PlaceControl(control.get(), RECT{1, 2, 11, 22});
    EXPECT_EQ(control->Top(), 2);
    EXPECT_EQ(control->Width(), 10);
    EXPECT_EQ(control->Height(), 20);

    RECT area = GetWorkAreaRect();
    EXPECT_GT(area.right - area.left, 0);
}

namespace {

class SkinFormsTest : public SkinWindowTest {
protected:
    // The same start-up and shutdown order as SkinControlTest, but without a TSkinScope.
    void SetUp() override
    {
        SkinWindowTest::SetUp();
        FormsInit();
    }
    void TearDown() override
    {
        FormsShutdown();
        SkinWindowTest::TearDown();
    }
};

}  // namespace

TEST_F(SkinFormsTest, FormHasFocusFollowsTheActiveForm)
{
    TForm* lone = New<TForm>(Application);
    // The lone form was never shown or activated, and with no main form it is judged by its own
    // state.
    EXPECT_FALSE(FormHasFocus(lone));  // no main form: its own state
    EXPECT_FALSE(FormHasFocus(nullptr));

    TForm* main = nullptr;
    Application->CreateForm(&main);
    ASSERT_EQ(Application->MainForm(), main);
    main->SetBounds(10, 10, 200, 100);
    main->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(Application->Active());
    // Once the shown main form has made the application active, a null form also counts as
    // focused, while the inactive lone form does not.
    EXPECT_TRUE(FormHasFocus(main));
    EXPECT_TRUE(FormHasFocus(nullptr));
    EXPECT_FALSE(FormHasFocus(lone));

    lone->SetBounds(30, 30, 100, 80);
    lone->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(lone->Active());
    EXPECT_TRUE(FormHasFocus(lone));
    EXPECT_TRUE(FormHasFocus(main));  // the main form always counts while the program is active
}

TEST_F(SkinFormsTest, AnMDIMainFormAlwaysHasFocusItself)
{
    TForm* main = nullptr;
    Application->CreateForm(&main);
    main->SetFormStyle(fsMDIForm);
    // A main form with the MDI style counts as focused without being shown or activated.
    EXPECT_TRUE(FormHasFocus(main));
}

TEST_F(SkinFormsTest, TheWorkAreaIsTheMainFormsMonitors)
{
    RECT desktop{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &desktop, 0);
    // With no main form the work area matches the desktop's; creating a main form keeps its left
    // and bottom the same on the headless display.
    RECT area = GetWorkAreaRect();
    EXPECT_EQ(area.right, desktop.right);
    TForm* main = nullptr;
    Application->CreateForm(&main);
    area = GetWorkAreaRect();
    EXPECT_EQ(area.bottom, desktop.bottom);
    EXPECT_EQ(area.left, desktop.left);
}
