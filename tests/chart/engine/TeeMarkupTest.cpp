// The markup painter over a canvas with fixed metrics: a text is as wide as
// its length times the point size and twice the point size high.
#include "chart/engine/TeeMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/engine/TeCanvas.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"
#include "tests/chart/engine/ChartEngineTest.h"

namespace {

// One TextOut call, together with the font state at the moment it drew.
struct TRun {
    int X;
    int Y;
    std::string Text;
    int Size;
    bool Bold;
    bool Italic;
    TColor Color;
    std::string Name;
};

struct TDrawnLine {
    int X0, Y0, X1, Y1;
    TColor Color;
};

// Records text, lines and rectangles instead of drawing them, and gives text fixed metrics. The
// using declarations keep the base class overloads of each overridden name visible; otherwise the
// overrides would hide them.
class TSpyCanvas : public TTeeCanvas3D {
public:
    using TTeeCanvas::TextOut;
    void TextOut(int x, int y, const AnsiString& text) override
    {
        const TFontStyles style = Font()->Style();
        Runs.push_back({x, y, text, Font()->Size(), style.Contains(fsBold), style.Contains(fsItalic), Font()->Color(),
                        Font()->Name()});
    }
    using TTeeCanvas::TextWidth;
    // For example, "abc" at size 10 is 30 wide, and any text at size 10 is 20 high.
    int TextWidth(const AnsiString& text) override { return static_cast<int>(text.size()) * Font()->Size(); }
    using TTeeCanvas::TextHeight;
    int TextHeight(const AnsiString&) override { return 2 * Font()->Size(); }
    using TTeeCanvas::Line;
    // The pen colour is captured when the line is drawn, because the painter may change it
    // afterwards.
    void Line(int x0, int y0, int x1, int y1) override { Lines.push_back({x0, y0, x1, y1, Pen()->Color()}); }
    using TTeeCanvas3D::Rectangle;
    // Only the last rectangle's pen and brush colours are kept.
    void Rectangle(int left, int top, int right, int bottom) override
    {
        Rects.push_back(TRect{left, top, right, bottom});
        RectPen = Pen()->Color();
        RectBrush = Brush()->Color();
    }

    std::vector<TRun> Runs;
    std::vector<TDrawnLine> Lines;
    std::vector<TRect> Rects;
    TColor RectPen = 0;
    TColor RectBrush = 0;
};

class TeeMarkupTest : public ::testing::Test {
protected:
    // The markup painter is set up before each test and shut down after it. Buffering is turned
    // off so each draw call reaches the spy's overrides directly. The font is reset to Arial 10,
    // black and plain, which every expected position and size below assumes.
    void SetUp() override
    {
        TeeMarkupInit();
        dc_ = CreateRecordingDC(400, 300);
        target_.SetHandle(dc_);
        canvas_.SetUseBuffer(false);
        (void)canvas_.InitWindow(&target_, nullptr, clWhite, false, TRect{0, 0, 400, 300});
        canvas_.Font()->SetName("Arial");
        canvas_.Font()->SetSize(10);
        canvas_.Font()->SetColor(clBlack);
        canvas_.Font()->SetStyle({});
    }
    void TearDown() override
    {
        // The handle is detached from the canvas before the DC is deleted, so target_ never holds
        // a deleted DC.
        target_.SetHandle(nullptr);
        DeleteDC(dc_);
        TeeMarkupDone();
    }

    HDC dc_ = nullptr;
    TCanvas target_;
    TSpyCanvas canvas_;
};

TEST_F(TeeMarkupTest, BoldRunStaysOnOneLineAndExtentSumsWidths)
{
    // Each letter is 10 wide at size 10, so the runs start at 5, 15 and 25 on one baseline. The
    // extent is 3 × 10 = 30 wide and one line of 2 × 10 = 20 high.
    HtmlTextOut(&canvas_, 5, 7, "a<B>b</B>c");
    ASSERT_EQ(canvas_.Runs.size(), 3u);
    EXPECT_EQ(canvas_.Runs[0].X, 5);
    EXPECT_EQ(canvas_.Runs[1].X, 15);
    EXPECT_EQ(canvas_.Runs[2].X, 25);
    for (const TRun& run : canvas_.Runs) {
        EXPECT_EQ(run.Y, 7);
    }
    EXPECT_FALSE(canvas_.Runs[0].Bold);
    EXPECT_TRUE(canvas_.Runs[1].Bold);
    EXPECT_FALSE(canvas_.Runs[2].Bold);
    const SIZE extent = HtmlTextExtent(&canvas_, "a<B>b</B>c");
    EXPECT_EQ(extent.cx, 30);
    EXPECT_EQ(extent.cy, 20);
}

TEST_F(TeeMarkupTest, SubAndSuperscriptMoveTheBaseline)
{
    // <SUB>: size 5, y + 10; </SUB>: size 10, y - 20. The run after it sits
    // on the current line (height 10 < line height 20: y + 20 - 20 - 1).
    HtmlTextOut(&canvas_, 0, 100, "<SUB>2</SUB>x");
    ASSERT_EQ(canvas_.Runs.size(), 2u);
    EXPECT_EQ(canvas_.Runs[0].Size, 5);
    EXPECT_EQ(canvas_.Runs[0].Y, 100 + 10 + (20 - 10 - 1));
    EXPECT_EQ(canvas_.Runs[1].Size, 10);
    EXPECT_EQ(canvas_.Runs[1].Y, 100 + 10 + 9 - 20);
    canvas_.Runs.clear();
    // The font is set back to size 10, so the superscript case starts from the same font as the
    // subscript one.
    canvas_.Font()->SetSize(10);
    HtmlTextOut(&canvas_, 0, 100, "<SUPER>2</SUPER>x");
    ASSERT_EQ(canvas_.Runs.size(), 2u);
    // The superscript run sits 5 above the start, then gets the same 9 line offset. The run after
    // it comes down 10 again.
    EXPECT_EQ(canvas_.Runs[0].Y, 100 - 5 + 9);
    EXPECT_EQ(canvas_.Runs[1].Y, 100 - 5 + 9 + 10);
}

TEST_F(TeeMarkupTest, FontTagChangesSizeAndColourUntilClosed)
{
    // size=+4 is added to the current 10, giving 14. The HTML colour is written red first, while
    // the expected TColor holds red in its low byte. Closing the tag brings back size 10, black
    // and Arial.
    HtmlTextOut(&canvas_, 0, 0, "<FONT size=+4 color=#FF0000>r</FONT>k");
    ASSERT_EQ(canvas_.Runs.size(), 2u);
    EXPECT_EQ(canvas_.Runs[0].Size, 14);
    EXPECT_EQ(canvas_.Runs[0].Color, 0x0000FF);
    EXPECT_EQ(canvas_.Runs[1].Size, 10);
    EXPECT_EQ(canvas_.Runs[1].Color, clBlack);
    EXPECT_EQ(canvas_.Runs[1].Name, "Arial");
}

TEST_F(TeeMarkupTest, FontAttributesByNameWeightAndColourNames)
{
    struct TCase {
        const char* Text;
        int Size;
        TColor Color;
        const char* Name;
        bool Bold;
        bool Italic;
    } const cases[] = {
        {"<FONT name=\"Courier New\" size=20>x</FONT>", 20, clBlack, "Courier New", false, false},
        {"<FONT family=Verdana color=blue>x</FONT>", 10, 0xFF0000, "Verdana", false, false},
        {"<FONT color= Lime >x</FONT>", 10, 0x00FF00, "Arial", false, false},
        {"<FONT color=clYellow size=-2>x</FONT>", 8, 0x00FFFF, "Arial", false, false},
        {"<FONT color=255>x</FONT>", 10, 0x0000FF, "Arial", false, false},
        {"<FONT weight=BOLD, ITALIC>x</FONT>", 10, clBlack, "Arial", true, true},
        {"<PRE>x</PRE>", 10, clBlack, "COURIER NEW", false, false},
        {"<H1>x</>", 48, clBlack, "Arial", false, false},
        {"<H6>x</>", 8, clBlack, "Arial", false, false},
        {"<BIG>x</>", 12, clBlack, "Arial", false, false},
        {"<SMALL>x", 8, clBlack, "Arial", false, false},
    };
    // The font is reset in each case, because tags that are never closed, such as <SMALL>, leave
    // their changes on the canvas font.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        canvas_.Runs.clear();
        canvas_.Font()->SetName("Arial");
        canvas_.Font()->SetSize(10);
        canvas_.Font()->SetColor(clBlack);
        canvas_.Font()->SetStyle({});
        HtmlTextOut(&canvas_, 0, 0, c.Text);
        ASSERT_EQ(canvas_.Runs.size(), 1u);
        EXPECT_EQ(canvas_.Runs[0].Size, c.Size);
        EXPECT_EQ(canvas_.Runs[0].Color, c.Color);
        EXPECT_EQ(canvas_.Runs[0].Name, c.Name);
        EXPECT_EQ(canvas_.Runs[0].Bold, c.Bold);
        EXPECT_EQ(canvas_.Runs[0].Italic, c.Italic);
    }
    // Closing restores every saved property.
    EXPECT_EQ(canvas_.Font()->Size(), 8);  // "<SMALL>" was never closed
    // Both the bold style and the colour that the tag set are undone by </FONT>.
    HtmlTextOut(&canvas_, 0, 0, "<FONT weight=BOLD color=red>x</FONT>");
    EXPECT_FALSE(canvas_.Font()->Style().Contains(fsBold));
    EXPECT_EQ(canvas_.Font()->Color(), clBlack);
}

// Size steps that add up past the largest size a font tag can give stop at
// it (the sum overflowed).
TEST_F(TeeMarkupTest, FontSizeStepsPastTheLargestSizeStopThere)
{
    // Each text draws one run. The first text asks for the largest int directly. The second adds
    // three steps of 777777774, which is more than an int can hold, and must come out at the same
    // size as the first.
    for (const char* text :
         {"<FONT size=2147483647>x", "<FONT size=+777777774><FONT size=+777777774><FONT size=+777777774>x",
          "<FONT size=-777777774><FONT size=-777777774><FONT size=-777777774>x"}) {
        canvas_.Font()->SetSize(10);
        HtmlTextOut(&canvas_, 0, 0, text);
    }
    ASSERT_EQ(canvas_.Runs.size(), 3u);
    EXPECT_EQ(canvas_.Runs[1].Size, canvas_.Runs[0].Size);
}

TEST_F(TeeMarkupTest, ErrorsCarryTheirTexts)
{
    struct TCase {
        const char* Text;
        const char* Message;
    } const cases[] = {
        {"ab<B", "Missing > at <B"},
        {"a<B>b<FONT size=3", "Missing > at <FONT size=3"},
        {"<FONT weight=HEAVY>x", "Unknown field in FONT WEIGHT=HEAVY"},
        {"<FONT weight=BOLD, thin>x", "Unknown field in FONT WEIGHT=BOLD, thin"},
        {"<FONT face=Arial>x", "Unknown field in FONT: FACE"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            HtmlTextOut(&canvas_, 0, 0, c.Text);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    // HtmlTextExtent parses the same way as HtmlTextOut, and a dangling "<" makes it throw.
    EXPECT_THROW((void)HtmlTextExtent(&canvas_, "x<"), HtmlParserException);
}

TEST_F(TeeMarkupTest, EntitiesAndLineBreaks)
{
    // Each entity is decoded once, so "&amp;lt;" becomes the literal text "&lt;" and not "<".
    HtmlTextOut(&canvas_, 3, 4, "&lt;b&gt; &amp;&quot;&amp;lt;");
    ASSERT_EQ(canvas_.Runs.size(), 1u);
    EXPECT_EQ(canvas_.Runs[0].Text, "<b> &\"&lt;");
    canvas_.Runs.clear();
    // A run ending in a line break ends its line; the next run starts at the
    // left edge one font height lower.
    HtmlTextOut(&canvas_, 3, 4, "one\r\n<B>two");
    ASSERT_EQ(canvas_.Runs.size(), 2u);
    EXPECT_EQ(canvas_.Runs[0].Text, "one");
    EXPECT_EQ(canvas_.Runs[1].X, 3);
    // The second line starts one font height below the first: 4 + 20 = 24.
    EXPECT_EQ(canvas_.Runs[1].Y, 24);
    canvas_.Runs.clear();
    HtmlTextOut(&canvas_, 3, 4, "one<BR>two");
    ASSERT_EQ(canvas_.Runs.size(), 2u);
    EXPECT_EQ(canvas_.Runs[1].X, 3);
    EXPECT_EQ(canvas_.Runs[1].Y, 24);
    const SIZE extent = HtmlTextExtent(&canvas_, "one<BR>two");
    // Both lines are 3 × 10 wide, so the extent is 30 wide.
    EXPECT_EQ(extent.cx, 30);
    EXPECT_EQ(extent.cy, 20);
}

TEST_F(TeeMarkupTest, BareClosingTagClosesTheLastStyleOrFont)
{
    HtmlTextOut(&canvas_, 0, 0, "<B>x</>y");
    ASSERT_EQ(canvas_.Runs.size(), 2u);
    EXPECT_TRUE(canvas_.Runs[0].Bold);
    EXPECT_FALSE(canvas_.Runs[1].Bold);
    canvas_.Runs.clear();
    // With no open style and no font saved by the tag before it, "</" is text.
    HtmlTextOut(&canvas_, 0, 0, "a</>b");
    ASSERT_EQ(canvas_.Runs.size(), 3u);
    EXPECT_EQ(canvas_.Runs[1].Text, "</");
    // A text's stacks never reach the next text.
    canvas_.Runs.clear();
    // The <I> opened by the first call does not carry over to the second call, so there "</" is
    // plain text again.
    HtmlTextOut(&canvas_, 0, 0, "<I>a");
    HtmlTextOut(&canvas_, 0, 0, "</>b");
    EXPECT_EQ(canvas_.Runs.back().Text, "b");
    EXPECT_EQ(canvas_.Runs[1].Text, "</");
}

TEST_F(TeeMarkupTest, CentringAndRules)
{
    HtmlTextOut(&canvas_, 0, 0, "<CENTER>abcd</CENTER>");
    ASSERT_EQ(canvas_.Runs.size(), 1u);
    // "abcd" is 4 × 10 = 40 wide and is centred in the 400-wide window: 200 - 20 = 180.
    EXPECT_EQ(canvas_.Runs[0].X, 200 - 20);
    (void)HtmlTextExtent(&canvas_, "a<HR>b");
    ASSERT_EQ(canvas_.Lines.size(), 1u);
    EXPECT_EQ(canvas_.Lines[0].X0, 0);
    EXPECT_EQ(canvas_.Lines[0].X1, 100);
    EXPECT_EQ(canvas_.Lines[0].Y0, 0);
    EXPECT_EQ(canvas_.Lines[0].Color, 0x808080);
}

TEST_F(TeeMarkupTest, ImageWithoutHooksDrawsAPlaceholder)
{
    // Without image hooks, the painter draws a red-edged white box for the image at the text
    // position, 40 × 40 by default, with two lines across it. The first line ends at the box's
    // bottom-right corner.
    HtmlTextOut(&canvas_, 10, 20, "<IMG src=\"pic.png\">");
    ASSERT_EQ(canvas_.Rects.size(), 1u);
    EXPECT_EQ(canvas_.Rects[0], (TRect{10, 20, 50, 60}));
    EXPECT_EQ(canvas_.RectPen, clRed);
    EXPECT_EQ(canvas_.RectBrush, clWhite);
    ASSERT_EQ(canvas_.Lines.size(), 2u);
    EXPECT_EQ(canvas_.Lines[0].X1, 50);
    EXPECT_EQ(canvas_.Lines[0].Y1, 60);
    canvas_.Rects.clear();
    // width and height attributes set the size of the placeholder box.
    HtmlTextOut(&canvas_, 0, 0, "<IMG width=12 height=7 src=a.bmp>");
    ASSERT_EQ(canvas_.Rects.size(), 1u);
    EXPECT_EQ(canvas_.Rects[0], (TRect{0, 0, 12, 7}));
    canvas_.Rects.clear();
    // An image tag with no src draws nothing.
    HtmlTextOut(&canvas_, 0, 0, "<IMG width=12>");
    EXPECT_TRUE(canvas_.Rects.empty());
}

TEST_F(TeeMarkupTest, CanvasMarkupTextGoesThroughThePainter)
{
    // Markup text on the canvas goes through the markup painter only while the painter is set up.
    // After TeeMarkupDone the same call draws the tags as plain text.
    canvas_.TTeeCanvas::TextOut(0, 0, AnsiString("<B>x"), true);
    ASSERT_EQ(canvas_.Runs.size(), 1u);
    EXPECT_TRUE(canvas_.Runs[0].Bold);
    TeeMarkupDone();
    canvas_.Runs.clear();
    canvas_.TTeeCanvas::TextOut(0, 0, AnsiString("<B>x"), true);
    ASSERT_EQ(canvas_.Runs.size(), 1u);
    EXPECT_EQ(canvas_.Runs[0].Text, "<B>x");
}

}  // namespace
