// The HTML view's own rules, without a window: tables keep the width they
// are given while their cells' fixed widths give way, the laid-out text is
// selected, painted and copied as a reader expects, a page laid out in
// pieces shows what it shows laid out whole, and the rules that cut it
// (read alone, they are pure) and its pieces' bookkeeping; a table of
// results with a row changed anywhere shows what the new page read afresh
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/HtmlPieceList.h"
#include "platform/vcl/HtmlPieces.h"
#include "platform/vcl/HtmlStyle.h"
#include "platform/vcl/HtmlView.h"

namespace {

// Each character of the test face takes 6 pixels and a line 13; its ink is
// a box from the cell's first column that leaves its last one blank.
constexpr int Char = 6;

// Cells without padding unless `style` says otherwise.
std::string Page(const std::string& body, const std::string& style = "td { padding: 0; }")
{
    return std::string("<html><head><style>body { margin: 0; font-family: '") + TestFontFaceName +
           "'; font-size: 13px; } " + style + "</style></head><body>" + body + "</body></html>";
}

std::unique_ptr<THtmlView> View(const std::string& body, int width = 300,
                                const std::string& style = "td { padding: 0; }")
{
    auto view = std::make_unique<THtmlView>(nullptr);
    view->SetDefaultFont(TestFontFaceName, 13);
    view->SetViewport(width, 200);
    view->Load(Page(body, style), "/pages/test.html");
    return view;
}

// The view painted on white, `width` x 120.
class TPainting {
public:
    explicit TPainting(THtmlView& view, int width = 300)
    {
        bitmap_.SetPixelFormat(pf24bit);
        bitmap_.SetSize(width, 120);
        bitmap_.Canvas()->Brush()->SetColor(clWhite);
        bitmap_.Canvas()->FillRect(RECT{0, 0, width, 120});
        view.Draw(bitmap_.Canvas()->Handle(), 0, 0, RECT{0, 0, width, 120});
    }

    [[nodiscard]] COLORREF Pixel(int x, int y) { return static_cast<COLORREF>(bitmap_.Canvas()->Pixels(x, y)); }

    // Where the characters drawn in black on line `line` begin: one entry
    // per stretch of ink columns, at the start of its character cell.
    [[nodiscard]] std::vector<int> Characters(int line)
    {
        std::vector<int> starts;
        bool inInk = false;
        for (int x = 0; x < bitmap_.Width(); ++x) {
            bool ink = false;
            for (int y = line * 13; y < line * 13 + 13 && !ink; ++y)
                ink = Pixel(x, y) == RGB(0, 0, 0);
            if (ink && !inInk)
                starts.push_back(x);
            inInk = ink;
        }
        return starts;
    }

private:
    TBitmap bitmap_;
};

std::string Text(const THtmlView& view)
{
    return WideToAnsi(view.SelectedText());
}

}  // namespace

// --- Tables keep their width ------------------------------------------------------------------------

TEST(HtmlViewTable, FixedCellWidthsGiveWayToTheTablesWidthButNotBelowTheirContent)
{
    // A small box that gives an empty cell a content width.
    const std::string cap = "<div style='width: 7px; height: 4px'></div>";
    struct Case {
        const char* name;
        std::string body;
        int contentWidth;
        std::vector<int> characters;  // where the first line's characters begin
    };
    const Case cases[] = {
        {"a filler cell takes what the others leave in a table of the view's width",
         "<table width=100% cellspacing=0><tr><td width=10000></td><td>AB</td><td width=30>C</td></tr></table>",
         300,
         {282, 288, 294}},
        {"the chat page's line: the time stamp at the right edge",
         "<TABLE width=100% border=0 cellpadding=0 cellspacing=0><TR><TD class='back_line' width=10000></TD>"
         "<TD width=7>" +
             cap + "</TD><TD class='back_body' width=65 align=center>10:00</TD><TD width=7>" + cap +
             "</TD></TR></TABLE>",
         300,
         {263, 269, 275, 281, 287}},
        {"fixed cells share a table's fixed width in proportion to what they ask",
         "<table width=200 cellspacing=0><tr><td width=300>A</td><td width=100>B</td></tr></table>",
         300,
         {0, 150}},
        {"a table without a width keeps to the width its container offers",
         "<table cellspacing=0><tr><td width=10000></td><td>AB</td></tr></table>",
         300,
         {288, 294}},
        {"spacing between the cells stays",
         "<table width=100% cellspacing=4><tr><td width=10000></td><td>AB</td></tr></table>",
         300,
         {284, 290}},
        {"a table inside a shrunk cell keeps to that cell",
         "<table width=100% cellspacing=0><tr><td width=10000></td><td width=60><table width=100% cellspacing=0>"
         "<tr><td width=500>X</td></tr></table></td></tr></table>",
         300,
         {294}},
        {"a cell that names a width past any integer takes what the others leave, as a filler does",
         "<table width=100% cellspacing=0><tr><td width=77777777777777777777777777777></td>"
         "<td>AB</td><td width=30>C</td></tr></table>",
         300,
         {282, 288, 294}},
        {"a table whose cells fit is laid out as before",
         "<table width=100% cellspacing=0><tr><td width=60>A</td><td width=60>B</td></tr></table>",
         300,
         {0, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = View(c.body);
        EXPECT_EQ(view->ContentWidth(), c.contentWidth);
        EXPECT_EQ(TPainting(*view).Characters(0), c.characters);
    }
}

TEST(HtmlViewTable, LengthsAreLaidOutAsTheirUnitsSayAndHeldWithinWhatAPageCouldHold)
{
    // At 96 pixels an inch and the page's 13-pixel font. The engine lays out
    // whole pixels: an em's half pixel rounds up, a pixel's fraction goes,
    // and a centimetre or millimetre is counted in whole points (2.5cm is
    // 70pt, 93 pixels).
    struct Case {
        const char* style;
        int pixels;                   // the column's width beside one without (and a block's, when valid)
        std::optional<int> squeezed;  // its share of a table of 100 beside a column that wants 100
        bool valid;
    };
    const Case cases[] = {
        {"width: 19px", 19, 15, true},
        {"width: 19.5px", 19, 16, true},  // the fraction counts in the share: 100 * 19.5 / 119.5
        {"width: 1.5em", 20, 16, true},
        {"font-size: 26px; width: 1.5em", 39, 28, true},  // the cell's own font
        {"width: 10em", 130, 57, true},                   // 56.5, and the widest takes the pixel left
        {"width: 0.5in", 48, 32, true},
        {"width: 1.5in", 144, 60, true},
        {"width: 2.5cm", 93, 48, true},
        {"width: 25mm", 93, 48, true},
        {"width: 12pt", 16, 13, true},
        {"width: 50%", 150, std::nullopt, true},
        // Past what a page could hold: held at the most pixels, so the
        // other column keeps only its content's width.
        {"width: 77777777777777777777777777777px", 294, 94, false},
        // The engine turns a size past the integers in these units into one
        // below 0 itself; below 0, NaN and infinity are taken as no width.
        {"width: 99999999999em", Char, 0, false},
        {"width: 99999999999999999999999cm", Char, 0, false},
        {"width: 99999999999999999999999%", Char, std::nullopt, false},
        {"width: -3em", Char, 0, false},
        {"width: nanpx", Char, 0, false},
        {"width: infpx", Char, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const std::string style = c.style;
        auto alone = View("<table cellspacing=0><tr><td style='" + style + "'>A</td><td>B</td></tr></table>");
        const std::vector<int> characters = TPainting(*alone).Characters(0);
        ASSERT_EQ(characters.size(), 2U);
        EXPECT_EQ(characters[1], c.pixels);
        EXPECT_EQ(alone->ContentWidth(), 300);

        auto squeezed = View("<table width=100 cellspacing=0><tr><td style='" + style +
                             "'></td><td style='width: 100px'>B</td></tr></table>");
        if (c.squeezed)
            EXPECT_EQ(TPainting(*squeezed).Characters(0), std::vector<int>{*c.squeezed});
        EXPECT_EQ(squeezed->ContentWidth(), 300);

        auto block = View("<div style='height: 3px; background: black; " + style + "'></div>");
        TPainting painting(*block);
        int width = 0;
        while (width < 300 && painting.Pixel(width, 1) == RGB(0, 0, 0))
            ++width;
        if (c.valid)
            EXPECT_EQ(width, c.pixels);
        EXPECT_EQ(block->ContentWidth(), 300);
    }
}

TEST(HtmlViewTable, ContentThatCannotBreakStillWidensTheTable)
{
    // 60 characters in the filler: its content needs 360 pixels.
    auto view = View("<table width=100% cellspacing=0><tr><td width=10000>" + std::string(60, 'W') +
                     "</td><td width=30>C</td>"
                     "</tr></table>");
    EXPECT_EQ(view->ContentWidth(), 366);
    const std::vector<int> characters = TPainting(*view, 400).Characters(0);
    ASSERT_EQ(characters.size(), 61u);
    EXPECT_EQ(characters.back(), 360);
}

TEST(HtmlViewTable, TheSameLayoutAtEveryWidth)
{
    // Laid out narrower, wider and back: the fixed widths the page names
    // are where each layout starts.
    auto view = View("<table width=100% cellspacing=0><tr><td width=10000></td><td>AB</td></tr></table>");
    for (const int width : {120, 600, 300}) {
        SCOPED_TRACE(width);
        view->SetViewport(width, 200);
        EXPECT_EQ(view->ContentWidth(), width);
        EXPECT_EQ(TPainting(*view, 600).Characters(0), (std::vector<int>{width - 12, width - 6}));
    }
}

TEST(HtmlViewTable, TheEnginesRoundingDoesNotPushATableOfTheViewsWidthPastIt)
{
    // Widths at which the engine's rounded shares of the three columns add
    // up to one pixel more than the table has.
    for (const int width : {128, 191, 317}) {
        SCOPED_TRACE(width);
        auto view = View(
            "<table width=100% cellspacing=0><tr><td>A B</td><td>AA BBBB</td><td>AAA BBB</td></tr></table>", width);
        EXPECT_EQ(view->ContentWidth(), width);
        EXPECT_EQ(TPainting(*view, 400).Characters(0).front(), 0);
    }
}

TEST(HtmlViewTable, TablesInMoreThanFiveTablesAreShownEmptyAndThePageStillLoads)
{
    // Forty tables one in another, by their tags or by the page's style,
    // each naming its depth before the next: the engine alone would lay
    // the innermost out three to the fortieth times.
    struct TNesting {
        const char* name;
        const char* open;
    };
    const TNesting nestings[] = {
        {"table tags", "<table><tr><td>"},
        {"styled as tables",
         "<div style='display: table'><div style='display: table-row'><div style='display: table-cell'>"},
    };
    for (const TNesting& nesting : nestings) {
        SCOPED_TRACE(nesting.name);
        std::string body;
        for (int depth = 1; depth <= 40; ++depth)
            body += nesting.open + ("[" + std::to_string(depth) + "] ");
        auto view = View(body);
        (void)view->SelectAll();
        const std::string text = Text(*view);
        for (int depth = 1; depth <= html::MostTablesAround + 1; ++depth)
            EXPECT_NE(text.find("[" + std::to_string(depth) + "]"), std::string::npos) << depth << " in " << text;
        EXPECT_EQ(text.find("[" + std::to_string(html::MostTablesAround + 2) + "]"), std::string::npos) << text;
        EXPECT_GT(view->ContentHeight(), 0);
    }
}

TEST(HtmlViewTable, ABorderAttributeFramesTheCellsUnlessItIsZero)
{
    const COLORREF frame = RGB(0x80, 0x80, 0x80);
    for (const char* border : {"0", "1"}) {
        SCOPED_TRACE(border);
        auto view =
            View(std::string("<table border=") + border + " cellspacing=0><tr><td>A</td><td>B</td></tr></table>");
        TPainting painting(*view);
        int framed = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                framed += painting.Pixel(x, y) == frame ? 1 : 0;
        if (*border == '0') {
            EXPECT_EQ(framed, 0);
            EXPECT_EQ(painting.Characters(0), (std::vector<int>{0, Char}));
        } else {
            EXPECT_GT(framed, 4 * Char);
        }
    }
}

TEST(HtmlViewTable, CellpaddingPadsTheTablesOwnCellsUnlessThePagesStyleSaysOtherwise)
{
    struct Case {
        const char* name;
        const char* body;
        const char* style;
        int character;  // where the first character begins
    };
    const Case cases[] = {
        {"cellpadding=5", "<table cellpadding=5 cellspacing=0><tr><td>A</td></tr></table>", "", 5},
        {"cellpadding=0", "<table cellpadding=0 cellspacing=0><tr><td>A</td></tr></table>", "", 0},
        {"no cellpadding: the default's pixel", "<table cellspacing=0><tr><td>A</td></tr></table>", "", 1},
        {"a header cell", "<table cellpadding=4 cellspacing=0><tr><th>A</th></tr></table>", "", 4},
        {"the page's style wins", "<table cellpadding=5 cellspacing=0><tr><td>A</td></tr></table>",
         "td { padding: 2px; }", 2},
        {"a table inside keeps its own",
         "<table cellpadding=5 cellspacing=0><tr><td><table cellspacing=0><tr><td>X"
         "</td></tr></table></td></tr></table>",
         "", 6},
        {"a value that is no number", "<table cellpadding=x cellspacing=0><tr><td>A</td></tr></table>", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = View(c.body, 300, c.style);
        const std::vector<int> characters = TPainting(*view).Characters(0);
        ASSERT_EQ(characters.size(), 1u);
        EXPECT_EQ(characters[0], c.character);
    }
}

// --- Selection ---------------------------------------------------------------------------------------

namespace {

// Lines of 13 pixels: 0 "Hello world", 1 "second line", 2 the cells "cell
// one" and "two", 3 and 4 "x" and "y" (a <br> between), 5 "a&nbsp;b".
const char* const SelectionPage = "<div>Hello world</div><div>second line</div>"
                                  "<table cellspacing=0><tr><td>cell one</td><td>two</td></tr></table>"
                                  "<div>x<br>y</div><div>a&nbsp;b</div>";

int Line(int line)
{
    return line * 13 + 6;
}

}  // namespace

TEST(HtmlViewSelection, ADragSelectsFromThePressToTheNearestGapBetweenCharacters)
{
    struct Case {
        const char* name;
        POINT from;
        POINT to;
        const char* text;
    };
    const Case cases[] = {
        {"a word", {0, Line(0)}, {5 * Char, Line(0)}, "Hello"},
        {"from inside a word into the next", {2 * Char + 1, Line(0)}, {8 * Char - 1, Line(0)}, "llo wo"},
        {"backwards", {8 * Char - 1, Line(0)}, {2 * Char + 1, Line(0)}, "llo wo"},
        {"past the end of the line", {0, Line(0)}, {250, Line(0)}, "Hello world"},
        {"into the next block", {Char, Line(0)}, {3 * Char, Line(1)}, "ello world\nsec"},
        {"across the cells of a row", {0, Line(2)}, {11 * Char, Line(2)}, "cell one\ttwo"},
        {"over a line break", {0, Line(3)}, {Char, Line(4)}, "x\ny"},
        {"a no-break space copies as a blank", {0, Line(5)}, {3 * Char, Line(5)}, "a b"},
        {"nothing between the same gap", {3 * Char, Line(0)}, {3 * Char + 2, Line(0)}, ""},
    };
    auto view = View(SelectionPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->SelectFrom(c.from.x, c.from.y);
        EXPECT_FALSE(view->HasSelection());
        view->SelectTo(c.to.x, c.to.y);
        EXPECT_EQ(Text(*view), c.text);
        EXPECT_EQ(view->HasSelection(), *c.text != '\0');
    }
}

TEST(HtmlViewSelection, ADoubleClickSelectsTheWordOrTheMarksOrTheBlankUnderIt)
{
    // "Hello, world don't 12:34" from x = 0, 6 pixels a character.
    struct Case {
        int character;
        const char* text;
    };
    const Case cases[] = {
        {1, "Hello"}, {5, ","}, {6, " "}, {9, "world"}, {16, "don't"}, {19, "12"}, {21, ":"}, {23, "34"},
    };
    auto view = View("<div>Hello, world don't 12:34</div>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(view->SelectWord(c.character * Char + 3, Line(0)));
        EXPECT_EQ(Text(*view), c.text);
    }
}

TEST(HtmlViewSelection, ATripleClickSelectsTheBlockAndCtrlASelectsEverything)
{
    auto view = View(SelectionPage);
    view->SelectParagraph(20, Line(1));
    EXPECT_EQ(Text(*view), "second line");
    view->SelectParagraph(2, Line(2));
    EXPECT_EQ(Text(*view), "cell one");
    view->SelectAll();
    EXPECT_EQ(Text(*view), "Hello world\nsecond line\ncell one\ttwo\nx\ny\na b");
    EXPECT_TRUE(view->ClearSelection());
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(Text(*view), "");
    EXPECT_FALSE(view->ClearSelection());
}

TEST(HtmlViewSelection, TheSelectedTextIsPaintedInTheSelectionColours)
{
    const COLORREF back = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    auto view = View(SelectionPage);
    // "lo wo": from the gap after "Hel" to the one after "wo".
    view->SelectFrom(3 * Char, Line(0));
    view->SelectTo(8 * Char, Line(0));
    TPainting painting(*view);
    for (int x = 0; x < 12 * Char; ++x) {
        SCOPED_TRACE(x);
        const bool selected = x >= 3 * Char && x < 8 * Char;
        const bool ink = x % Char != Char - 1 && (x < 5 * Char || x >= 6 * Char) && x < 11 * Char;
        for (const int y : {0, 6, 12}) {
            const COLORREF pixel = painting.Pixel(x, y);
            if (selected)
                EXPECT_TRUE(pixel == back || (pixel == fore && ink)) << y;
            else
                EXPECT_TRUE(pixel == RGB(255, 255, 255) || (pixel == RGB(0, 0, 0) && ink)) << y;
        }
    }
    // The highlight runs the line's height, the second line stays as it was.
    EXPECT_EQ(painting.Pixel(3 * Char, 0), back);
    EXPECT_EQ(painting.Pixel(3 * Char, 12), back);
    EXPECT_EQ(painting.Pixel(3 * Char + 2, 6), fore);
    EXPECT_EQ(painting.Pixel(3 * Char, 13), RGB(255, 255, 255));
    EXPECT_EQ(painting.Pixel(2 * Char + 2, 6), RGB(0, 0, 0));
}

TEST(HtmlViewSelection, AReloadKeepsTheSelectionOnlyWhereItsTextStillIs)
{
    auto view = View("<div>first line</div>");
    view->SelectWord(3, Line(0));
    ASSERT_EQ(Text(*view), "first");
    // The page grew (as the chat page does): kept when asked.
    view->Load(Page("<div>first line</div><div>and more</div>"), "/pages/test.html", true);
    EXPECT_EQ(Text(*view), "first");
    // A new layout at another width keeps it too.
    view->SetViewport(200, 200);
    EXPECT_EQ(Text(*view), "first");
    // The text under it changed: dropped.
    view->Load(Page("<div>other line</div>"), "/pages/test.html", true);
    EXPECT_FALSE(view->HasSelection());
    // Not asked to keep it: dropped.
    view->SelectWord(3, Line(0));
    view->Load(Page("<div>other line</div>"), "/pages/test.html");
    EXPECT_FALSE(view->HasSelection());
    // A page without text has nothing to select.
    view->Load(Page(""), "/pages/test.html");
    EXPECT_FALSE(view->SelectAll());
    EXPECT_FALSE(view->SelectWord(5, 5));
    EXPECT_EQ(Text(*view), "");
}

// --- A page in pieces --------------------------------------------------------------------------------

namespace {

// A room's page as the program grows it: a head with its style sheet, the
// body's start tag, then blocks appended one by one (the body never closed).
const std::string RoomHead =
    std::string("<html>\r\n<head>\r\n<STYLE>\r\nbody { font-family: '") + TestFontFaceName +
    "'; font-size: 13px; }\r\ntd.back_body { background-color: #C0D0E0; }\r\n"
    "td.back_line { background-color: #E0E0C0; }\r\ntd.member {font-size: 13px}\r\n</STYLE>\r\n</head>\r\n"
    "<body bgcolor='white'>\r\n";
// The head as the view takes it: up to the end of the body's start tag.
const std::size_t RoomHeadSize = RoomHead.size() - 2;

// The blocks of a room: a member's first line (a heading table and the
// message, then a <BR>), the short block of the same member's next line,
// the program's own line and a ticket card with a frame.
std::string RoomBlock(int n)
{
    const std::string message = "line " + std::to_string(n) + std::string(static_cast<std::size_t>(n * 7 % 60), 'w');
    switch (n % 4) {
    case 0:
        return "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\r\n<TR>\r\n<TD width=7>&nbsp</TD>"
               "<TD class='back_body' width='100%'>\t<TABLE border=0 cellpadding=0 cellspacing=0 width=100%>\r\n"
               "\t<TR>\r\n\t\t<TD class='member' align=left width=50%><font color='#660099'><B>alice</B> says:"
               "</font></TD>\r\n\t\t<TD class='member' align=right width=50%>10:00</TD>\r\n\t</TR>\r\n\t</TABLE>\r\n"
               "</TD>\r\n</TR>\r\n<TR>\r\n\t<TD class='member' colspan=2><TABLE border=0 align=center width=100%>"
               "<TR><TD class='member'>" +
               message + "</TD></TR></TABLE></TD>\r\n    <TD>&nbsp</TD>\r\n</TR>\r\n</TABLE>\r\n<BR>\r\n";
    case 1:
        return "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\r\n<TR>\r\n<TD class='back_line' "
               "width=10000></TD>\r\n<TD class='back_body' width=65 align=center><font style=\"font-size: 10px\">"
               "10:01<font></TD>\r\n</TR>\r\n</TABLE>\r\n<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\r\n"
               "\t <TR><TD class='member'><TABLE border=0 align=center width=100%><TR><TD class='member'>" +
               message + "</TD></TR></TABLE></TD></TR>\r\n</TABLE>\r\n";
    case 2:
        return "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\r\n\t <TR><TD class='member'><TABLE border=0 "
               "align=center width=100%><TR><TD class='member'><I><font color=blue>" +
               message + "</font></I></TD></TR></TABLE></TD></TR>\r\n</TABLE>\r\n";
    default:
        return "<TABLE width=100% border=0 cellpadding=0 cellspacing=0>\r\n<TR><TD>\r\n<TABLE width=100% border=0 "
               "cellpadding=3 cellspacing=0 style=\"border: 1px solid #1d5e2c; background: #e0f2e3;\">\r\n"
               "<TR><TD colspan=2 style=\"background: #1d5e2c; color: #ffffff;\"><B>Order Now Live: " +
               message + "</B></TD></TR>\r\n<TR><TD>Ticket</TD><TD><B>" + std::to_string(n) +
               "</B></TD></TR>\r\n</TABLE>\r\n</TD></TR>\r\n</TABLE>\r\n<BR>\r\n";
    }
}

// A view of `width` x 120 that lays pages out in pieces, or whole.
std::unique_ptr<THtmlView> PageView(bool whole, int width = 300)
{
    auto view = std::make_unique<THtmlView>(nullptr);
    view->SetDefaultFont(TestFontFaceName, 13);
    view->SetOneDocument(whole);
    view->SetViewport(width, 120);
    return view;
}

// A picture: its rows' blue, green and red bytes, top down.
struct TViewPicture {
    std::string bytes;
    bool operator==(const TViewPicture&) const = default;
};

// What a failed comparison prints of it: its size and how much is not white.
void PrintTo(const TViewPicture& picture, std::ostream* out)
{
    const auto white = std::count(picture.bytes.begin(), picture.bytes.end(), '\xFF');
    *out << "a picture of " << picture.bytes.size() / 3 << " pixels, " << picture.bytes.size() - white
         << " bytes not white";
}

// The view's picture, `width` x 120, the page scrolled down by `scroll`
// (copied a row at a time, as this unoptimised code reads thousands).
TViewPicture Picture(THtmlView& view, int scroll, int width = 300)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, 120);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(RECT{0, 0, width, 120});
    view.Draw(bitmap.Canvas()->Handle(), 0, -scroll, RECT{0, 0, width, 120});
    TViewPicture picture;
    picture.bytes.reserve(static_cast<std::size_t>(width) * 3 * 120);
    for (int y = 0; y < 120; ++y)
        picture.bytes.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), static_cast<std::size_t>(width) * 3);
    return picture;
}

// A picture of nothing but white.
bool AllWhite(const TViewPicture& picture)
{
    return picture.bytes.find_first_not_of('\xFF') == std::string::npos;
}

// The page in `view` shows what `whole`, the same page laid out whole,
// shows: its size, its text, and its picture at the top, in the middle and
// at the end.
void ExpectTheSamePage(THtmlView& view, THtmlView& laidOutWhole, int width = 300)
{
    THtmlView* whole = &laidOutWhole;
    ASSERT_EQ(view.ContentHeight(), whole->ContentHeight());
    EXPECT_EQ(view.ContentWidth(), whole->ContentWidth());
    EXPECT_EQ(WideToAnsi(view.BodyText()), WideToAnsi(whole->BodyText()));
    view.SelectAll();
    whole->SelectAll();
    EXPECT_EQ(Text(view), Text(*whole));
    view.ClearSelection();
    whole->ClearSelection();
    const int end = std::max(whole->ContentHeight() - 120, 0);
    for (const int scroll : {0, end / 2 + 3, end}) {
        SCOPED_TRACE("scrolled down " + std::to_string(scroll));
        const std::string expected = Picture(*whole, scroll, width).bytes;
        const std::string actual = Picture(view, scroll, width).bytes;
        if (actual == expected)
            continue;
        const auto differs = std::mismatch(actual.begin(), actual.end(), expected.begin());
        if (differs.first != actual.end()) {
            const auto at = static_cast<int>(differs.first - actual.begin()) / 3;
            const auto colour = [at](const std::string& picture) {
                const auto byte = [&](int n) { return static_cast<unsigned char>(picture[3 * at + n]); };
                return RGB(byte(2), byte(1), byte(0));
            };
            ADD_FAILURE() << "pixel (" << at % width << ", " << at / width << ") is " << std::hex << colour(actual)
                          << ", laid out whole " << colour(expected);
        }
    }
}

// The same against `page` laid out whole here.
void ExpectThePageLaidOutWhole(THtmlView& view, const std::string& page, int width = 300)
{
    auto whole = PageView(true, width);
    whole->Load(page, "/pages/room.html");
    ExpectTheSamePage(view, *whole, width);
}

}  // namespace

TEST(HtmlViewPieces, APageGrownBlockByBlockLaysOutOnlyEachNewBlockAndShowsThePageLaidOutWhole)
{
    auto view = PageView(false);
    std::string page = RoomHead;
    view->Load(page, "/pages/room.html");
    for (int n = 0; n < 48; ++n) {
        SCOPED_TRACE(n);
        const std::string block = RoomBlock(n);
        page += block;
        view->Load(page, "/pages/room.html", true);
        // The head (its style sheet) and the new block: nothing before it.
        EXPECT_EQ(view->LastLayoutBytes(), RoomHeadSize + block.size());
    }
    ExpectThePageLaidOutWhole(*view, page);
    // The same bytes again: nothing to lay out.
    view->Load(page, "/pages/room.html", true);
    EXPECT_EQ(view->LastLayoutBytes(), 0u);
    // Read whole (more than one piece's worth), then at another width.
    ASSERT_GT(page.size(), 16384u);
    auto fresh = PageView(false);
    fresh->Load(page, "/pages/room.html");
    ExpectThePageLaidOutWhole(*fresh, page);
    fresh->SetViewport(237, 120);
    ExpectThePageLaidOutWhole(*fresh, page, 237);
}

TEST(HtmlViewPieces, AStretchThatCannotStandAloneIsLaidOutWithThePieceBeforeIt)
{
    struct Case {
        const char* name;
        std::string first;  // appended first, then a block
    };
    const Case cases[] = {
        {"an element left open", "<div>open"},
        {"text at the body's level", "plain text\r\n"},
        {"a margin at the cut", "<p>a paragraph</p>\r\n"},
        {"a formatting element to reopen", "<p><b>bold</p>\r\n"},
        {"a comment left open", "<!-- a note\r\n"},
        {"a table left open", "<TABLE><TR><TD>cell"},
        {"a tag cut short", "<TABLE width=1"},
        {"a CR without its LF", "<BR>\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = PageView(false);
        std::string page = RoomHead + RoomBlock(0);
        view->Load(page, "/pages/room.html");
        page += c.first;
        view->Load(page, "/pages/room.html");
        const std::string block = RoomBlock(1);
        page += block;
        view->Load(page, "/pages/room.html");
        EXPECT_GT(view->LastLayoutBytes(), RoomHeadSize + block.size());
        ExpectThePageLaidOutWhole(*view, page);
        // And the next block stands alone again, unless the page is still open.
        const std::string next = RoomBlock(2);
        page += next;
        view->Load(page, "/pages/room.html");
        ExpectThePageLaidOutWhole(*view, page);
    }
}

TEST(HtmlViewPieces, APageThatCannotBeCutIsLaidOutWhole)
{
    struct Case {
        const char* name;
        std::string head;   // the page's head and the body's start tag
        std::string added;  // a stretch added to it
    };
    const std::string plainHead = "<html><head><style>body { margin: 4px; }</style></head><body>\r\n";
    const Case cases[] = {
        {"a style sheet added in the body", plainHead, "<style>td { color: #FF0000; }</style>\r\n"},
        {"the title added in the body", plainHead, "<title>Later</title>\r\n"},
        {"attributes added to the body", plainHead, "<body bgcolor='#FF0000'>\r\n"},
        {"a positioned element", plainHead, "<div style='position: relative; top: 30px'>moved</div>\r\n"},
        {"a float the body holds", plainHead, "<div><div style='float: right'>floating</div></div>\r\n"},
        {"a state selector", "<html><head><style>td:hover { color: #FF0000; }</style></head><body>\r\n", ""},
        {"a sibling selector", "<html><head><style>table + table { margin: 4px; }</style></head><body>\r\n", ""},
        {"the body's border", "<html><head><style>body { border: 2px solid #0000FF; }</style></head><body>\r\n", ""},
        {"the body's height", "<html><head><style>body { height: 500px; }</style></head><body>\r\n", ""},
        {"no body start tag", "<html><head></head>\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = PageView(false);
        std::string page = c.head + RoomBlock(0);
        view->Load(page, "/pages/room.html");
        page += c.added + RoomBlock(1);
        view->Load(page, "/pages/room.html", true);
        page += RoomBlock(2);
        view->Load(page, "/pages/room.html", true);
        EXPECT_EQ(view->LastLayoutBytes(), page.size());
        ExpectThePageLaidOutWhole(*view, page);
    }
}

TEST(HtmlViewPieces, BytesThatChangeHowTheEarlierTextReadsLayThePageOutAgain)
{
    // UTF-8 so far ("\xC3\xA9" is one letter); a byte that is no UTF-8
    // turns the whole page into Windows-1252 (two letters).
    auto view = PageView(false);
    std::string page = RoomHead + "<div>caf\xC3\xA9</div>\r\n";
    view->Load(page, "/pages/room.html");
    page += "<div>\xE9t\xE9</div>\r\n";
    view->Load(page, "/pages/room.html");
    // All of it again, four letters longer as UTF-8.
    EXPECT_EQ(view->LastLayoutBytes(), page.size() + 4);
    ExpectThePageLaidOutWhole(*view, page);
    // Plain ASCII before: only the new stretch is read, as Windows-1252.
    auto ascii = PageView(false);
    page = RoomHead + "<div>cafe</div>\r\n";
    ascii->Load(page, "/pages/room.html");
    const std::string added = "<div>\xE9t\xE9</div>\r\n";
    page += added;
    ascii->Load(page, "/pages/room.html");
    EXPECT_EQ(ascii->LastLayoutBytes(), RoomHeadSize + added.size() + 2);
    ExpectThePageLaidOutWhole(*ascii, page);
}

namespace {

class TLinkHost final : public THtmlViewHost {
public:
    bool LoadResource(const AnsiString&, std::string&) override { return false; }
    void AnchorClicked(const AnsiString& url) override { clicked.push_back(url); }
    std::vector<AnsiString> clicked;
};

}  // namespace

// A cursor is inherited: what an element names itself, else the one of the
// element around it, through any depth, and "inherit" takes that one too.
TEST(HtmlViewPieces, ACursorIsTheElementsOwnOrTheOneAroundIt)
{
    THtmlView view(nullptr);
    view.SetDefaultFont(TestFontFaceName, 13);
    view.SetViewport(300, 120);
    view.Load(RoomHead + "<div style='cursor: move'><span><b>moved</b></span> "
                         "<span style='cursor: text'>typed <i style='cursor: inherit'>too</i></span></div>\r\n"
                         "<div>plain</div>\r\n",
              "/pages/room.html");
    const struct {
        int x;
        int y;
        const char* cursor;
    } points[] = {
        {8 + Char, 14, "move"}, {8 + 7 * Char, 14, "text"}, {8 + 13 * Char, 14, "text"}, {8 + Char, 27, "auto"}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.cursor);
        view.MouseMove(p.x, p.y, p.x, p.y);
        EXPECT_EQ(view.CursorName(), p.cursor);
    }
}

TEST(HtmlViewPieces, LinksSelectionAndParagraphsReachAcrossThePieces)
{
    TLinkHost host;
    THtmlView view(&host);
    view.SetDefaultFont(TestFontFaceName, 13);
    view.SetViewport(300, 120);
    std::string page = RoomHead + "<div>first</div>\r\n";
    view.Load(page, "/pages/room.html");
    page += "<div><a href='next.html'>a link</a> after</div>\r\n";
    view.Load(page, "/pages/room.html");
    page += "<div>third</div>\r\n";
    view.Load(page, "/pages/room.html");
    ASSERT_EQ(view.LastLayoutBytes(), RoomHeadSize + 18u);
    // Lines: "first" at 8 (the body's margin), the link's at 21, "third" at 34.
    EXPECT_FALSE(view.MouseMove(8 + Char, 21 + 6, 8 + Char, 27));
    EXPECT_EQ(view.CursorName(), "pointer");
    EXPECT_FALSE(view.MouseDown(8 + Char, 27, 8 + Char, 27));
    EXPECT_FALSE(view.MouseUp(8 + Char, 27, 8 + Char, 27));
    ASSERT_EQ(host.clicked.size(), 1u);
    EXPECT_EQ(host.clicked[0], "/pages/next.html");
    // Not a link: the word after it.
    view.MouseMove(8 + 8 * Char, 27, 8 + 8 * Char, 27);
    EXPECT_EQ(view.CursorName(), "auto");
    view.MouseUp(8 + 8 * Char, 27, 8 + 8 * Char, 27);
    EXPECT_EQ(host.clicked.size(), 1u);
    // A drag from the first piece into the last.
    view.SelectFrom(8, 14);
    view.SelectTo(8 + 2 * Char, 40);
    EXPECT_EQ(Text(view), "first\na link after\nth");
    view.SelectParagraph(8 + Char, 27);
    EXPECT_EQ(Text(view), "a link after");
    EXPECT_EQ(WideToAnsi(view.BodyText()), "\nfirst\na link after\nthird\n");
}

TEST(HtmlViewPieces, ALongPageIsLaidOutAsFarAsItIsShownAndTheRestWhenItIsReached)
{
    std::string page = RoomHead;
    for (int n = 0; n < 160; ++n)
        page += RoomBlock(n);
    const std::string line = RoomBlock(160);
    auto whole = PageView(true);
    whole->Load(page, "/pages/room.html");
    const int middle = whole->ContentHeight() / 2;
    whole->SelectAll();
    const std::string all = Text(*whole);
    whole->SelectFrom(0, 0);
    whole->SelectTo(299, middle);
    const std::string toTheMiddle = Text(*whole);
    whole->ClearSelection();
    struct Case {
        const char* name;
        std::string added;  // appended (the page reloaded) before the rest is reached
        std::function<void(THtmlView&)> reach;
        int width = 300;
    };
    const Case cases[] = {
        {"painted at its middle", "",
         [&](THtmlView& view) { EXPECT_EQ(Picture(view, middle), Picture(*whole, middle)); }},
        {"all selected and copied", "",
         [&](THtmlView& view) {
             view.SelectAll();
             EXPECT_EQ(Text(view), all);
         }},
        {"its text asked for", "",
         [&](THtmlView& view) { EXPECT_EQ(WideToAnsi(view.BodyText()), WideToAnsi(whole->BodyText())); }},
        {"a drag to its middle", "",
         [&](THtmlView& view) {
             view.SelectFrom(0, 0);
             view.SelectTo(299, middle);
             EXPECT_EQ(Text(view), toTheMiddle);
         }},
        {"scrolled down a screen at a time", "",
         [&](THtmlView& view) {
             int screens = 0;
             for (int top = 0; !view.LaidOutWhole() && screens < 1000; top += 120, ++screens)
                 view.LayOutShown(top, top + 120);
             EXPECT_GT(screens, 2);
             EXPECT_TRUE(view.LaidOutWhole());
         }},
        {"a line appended first", line, [&](THtmlView& view) { EXPECT_FALSE(view.LaidOutWhole()); }},
        {"a style sheet appended", "<style>td { color: #FF0000; }</style>\r\n" + line,
         [&](THtmlView& view) { EXPECT_TRUE(view.LaidOutWhole()); }},
        {"laid out again at another width", "", [&](THtmlView& view) { view.SetViewport(237, 120); }, 237},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = PageView(false);
        view->Load(page, "/pages/room.html");
        // Its first screen: what the page laid out whole shows there.
        EXPECT_FALSE(view->LaidOutWhole());
        EXPECT_LT(view->LastLayoutBytes(), page.size() / 4);
        EXPECT_GT(view->EstimatedHeight(), 120);
        EXPECT_EQ(Picture(*view, 0), Picture(*whole, 0));
        if (!c.added.empty()) {
            view->Load(page + c.added, "/pages/room.html", true);
            EXPECT_EQ(view->LastLayoutBytes() == 0, c.added == line);
        }
        c.reach(*view);
        if (c.added.empty() && c.width == 300)
            ExpectTheSamePage(*view, *whole);
        else
            ExpectThePageLaidOutWhole(*view, page + c.added, c.width);
    }
}

TEST(HtmlViewPieces, ALongPageShownAtItsEndLaysOutAScreenOfItsEndAndTheMiddleLaterWithoutMovingWhatIsShown)
{
    std::string page = RoomHead;
    for (int n = 0; n < 300; ++n)
        page += RoomBlock(n);
    const std::string line = RoomBlock(300);
    auto whole = PageView(true);
    whole->Load(page, "/pages/room.html");
    auto grown = PageView(true);
    grown->Load(page + line, "/pages/room.html");
    // The whole page's picture `above` pixels over the view at its end.
    const auto end = [](THtmlView& view, int above) { return Picture(view, view.ContentHeight() - 120 - above); };
    whole->SelectAll();
    const std::string all = Text(*whole);
    const int wholeEnd = whole->ContentHeight() - 120;
    whole->SelectFrom(10, wholeEnd + 5);
    whole->SelectTo(200, wholeEnd + 100);
    const std::string dragged = Text(*whole);
    const TViewPicture draggedPicture = end(*whole, 0);
    whole->SelectTo(200, wholeEnd - 1000);
    const std::string draggedUp = Text(*whole);
    whole->SelectWord(40, wholeEnd + 60);
    const std::string word = Text(*whole);
    whole->ClearSelection();
    struct Case {
        const char* name;
        std::string added;  // appended (the page reloaded) while the middle waits
        // What the user does at the end; `scroll` is where the view stands.
        std::function<void(THtmlView&, int& scroll)> go;
        const std::string* selected = nullptr;  // what stays selected once the middle is laid out
    };
    const Case cases[] = {
        {"left alone", "", [](THtmlView&, int&) {}},
        {"scrolled up a few screens", "",
         [&](THtmlView& view, int& scroll) {
             const std::size_t before = view.LaidOutBytes();
             for (int above = 50; above <= 400; above += 50) {
                 SCOPED_TRACE(above);
                 EXPECT_EQ(Picture(view, scroll - above), end(*whole, above));
             }
             EXPECT_LT(view.LaidOutBytes() - before, page.size() / 8);
             scroll -= 400;
         }},
        {"a line appended", line,
         [&](THtmlView& view, int& scroll) {
             EXPECT_LT(view.LastLayoutBytes(), RoomHeadSize + 2 * line.size() + 8192);
             scroll = view.EstimatedHeight() - 120;
             EXPECT_EQ(Picture(view, scroll), end(*grown, 0));
         }},
        {"dragged across its last lines", "",
         [&](THtmlView& view, int& scroll) {
             // A press and a drag in the end cost what the screen costs:
             // the selection is made in the end's text, and shows and
             // copies as on the whole page.
             const std::size_t before = view.LaidOutBytes();
             view.SelectFrom(10, scroll + 5);
             EXPECT_EQ(view.LaidOutBytes(), before);
             view.SelectTo(200, scroll + 100);
             EXPECT_LT(view.LaidOutBytes() - before, page.size() / 8);
             EXPECT_FALSE(view.LaidOutWhole());
             EXPECT_EQ(Text(view), dragged);
             EXPECT_EQ(Picture(view, scroll), draggedPicture);
         },
         &dragged},
        {"a word double-clicked", "",
         [&](THtmlView& view, int& scroll) {
             const std::size_t before = view.LaidOutBytes();
             view.SelectWord(40, scroll + 60);
             EXPECT_EQ(view.LaidOutBytes(), before);
             EXPECT_EQ(Text(view), word);
         },
         &word},
        {"dragged, then scrolled up past a few screens", "",
         [&](THtmlView& view, int& scroll) {
             // More of the end laid out above keeps the selection.
             view.SelectFrom(10, scroll + 5);
             view.SelectTo(200, scroll + 100);
             (void)Picture(view, scroll - 400);
             EXPECT_FALSE(view.LaidOutWhole());
             EXPECT_EQ(Text(view), dragged);
             EXPECT_EQ(Picture(view, scroll), draggedPicture);
         },
         &dragged},
        {"dragged from its end out of it", "",
         [&](THtmlView& view, int& scroll) {
             // Out of the end the end is laid out on up to the point (not
             // the page to its end): the same selection, on to the point.
             const std::size_t before = view.LaidOutBytes();
             view.SelectFrom(10, scroll + 5);
             view.SelectTo(200, scroll + 100);
             view.SelectTo(200, scroll - 1000);
             EXPECT_FALSE(view.LaidOutWhole());
             EXPECT_LT(view.LaidOutBytes() - before, page.size() / 4);
             EXPECT_EQ(Text(view), draggedUp);
             int from = 0;
             EXPECT_EQ(view.TakeEndMove(from), 0);  // laid out up from its bottom, which stays
             view.SelectTo(200, scroll + 100);
             EXPECT_EQ(Text(view), dragged);
         },
         &dragged},
        {"all selected", "",
         [&](THtmlView& view, int& scroll) {
             view.SelectAll();
             EXPECT_EQ(Text(view), all);
             int from = 0;
             const int by = view.TakeEndMove(from);
             EXPECT_LE(from, scroll);
             scroll += by;
             view.ClearSelection();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = PageView(false);
        view->Load(page, "/pages/room.html");
        // Its end: about a screen of it laid out, what the whole page shows there.
        const std::size_t before = view->LaidOutBytes();
        view->LayOutEnd(120);
        EXPECT_LT(view->LaidOutBytes() - before, page.size() / 8);
        EXPECT_FALSE(view->LaidOutWhole());
        int scroll = view->EstimatedHeight() - 120;
        EXPECT_EQ(Picture(*view, scroll), end(*whole, 0));
        EXPECT_LT(view->LaidOutBytes() - before, page.size() / 8);
        if (!c.added.empty())
            view->Load(page + c.added, "/pages/room.html", true);
        c.go(*view, scroll);
        const TViewPicture shown = Picture(*view, scroll);
        // The middle laid out (the page's height asked): the end moves to where
        // the page truly ends, and shows the same there.
        view->LayOutTo(INT_MAX);
        int from = 0;
        const int by = view->TakeEndMove(from);
        if (scroll + 120 > from)
            scroll += by;
        EXPECT_EQ(view->EstimatedHeight(), (c.added.empty() ? *whole : *grown).ContentHeight());
        EXPECT_EQ(Picture(*view, scroll), shown);
        if (c.selected != nullptr)
            EXPECT_EQ(Text(*view), *c.selected);
        view->ClearSelection();
        ExpectTheSamePage(*view, c.added.empty() ? *whole : *grown);
    }
}

// A long page shown at a place of its estimated height far from its top and
// its end (the scroll bar's thumb dragged into the middle) lays out a
// stretch there apart, which scrolls, selects and takes lines added at the
// page's end at the cost of the screen; when the middle comes, the stretch
// moves to where it truly stands and shows the same there.
TEST(HtmlViewPieces, ALongPageShownInItsMiddleByTheEstimateLaysOutAStretchThereApart)
{
    std::string page = RoomHead;
    for (int n = 0; n < 600; ++n)
        page += RoomBlock(n);
    const std::string line = RoomBlock(600);
    auto whole = PageView(true);
    whole->Load(page, "/pages/room.html");
    auto grown = PageView(true);
    grown->Load(page + line, "/pages/room.html");
    struct Case {
        const char* name;
        std::string added;  // appended (the page reloaded) while the middle waits
        // What the user does in the stretch, from `scroll`; the places it
        // painted, to be painted the same once the middle has come.
        std::function<void(THtmlView&, int scroll, std::vector<int>& painted)> go;
        // Where its drag from (10, scroll + 5) ended, below `scroll` (0: none).
        int draggedTo = 0;
    };
    const Case cases[] = {
        {"left alone", "", [](THtmlView&, int, std::vector<int>&) {}},
        {"scrolled down and up a few screens", "",
         [&](THtmlView& view, int scroll, std::vector<int>& painted) {
             const std::size_t before = view.LaidOutBytes();
             for (int by = -300; by <= 300; by += 100)
                 painted.push_back(scroll + by);
             for (const int at : painted)
                 (void)Picture(view, at);
             EXPECT_LT(view.LaidOutBytes() - before, page.size() / 8);
         }},
        {"dragged over", "",
         [&](THtmlView& view, int scroll, std::vector<int>&) {
             const std::size_t before = view.LaidOutBytes();
             view.SelectFrom(10, scroll + 5);
             view.SelectTo(200, scroll + 100);
             EXPECT_EQ(view.LaidOutBytes(), before);
         },
         100},
        {"dragged out of it, down and then up", "",
         [&](THtmlView& view, int scroll, std::vector<int>&) {
             const std::size_t before = view.LaidOutBytes();
             view.SelectFrom(10, scroll + 5);
             view.SelectTo(200, scroll + 500);
             view.SelectTo(200, scroll - 300);
             EXPECT_LT(view.LaidOutBytes() - before, page.size() / 8);
             EXPECT_FALSE(view.LaidOutWhole());
         },
         -300},
        {"a line appended", line,
         [&](THtmlView& view, int, std::vector<int>&) {
             EXPECT_LT(view.LastLayoutBytes(), RoomHeadSize + 2 * line.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = PageView(false);
        view->Load(page, "/pages/room.html");
        const std::size_t before = view->LaidOutBytes();
        const int scroll = view->EstimatedHeight() / 2;
        view->LayOutShown(scroll, scroll + 120, true);
        EXPECT_LT(view->LaidOutBytes() - before, page.size() / 8);
        std::vector<int> painted{scroll};
        const TViewPicture first = Picture(*view, scroll);
        EXPECT_FALSE(AllWhite(first));
        if (!c.added.empty())
            view->Load(page + c.added, "/pages/room.html", true);
        c.go(*view, scroll, painted);
        std::vector<TViewPicture> shown;
        for (const int at : painted)
            shown.push_back(Picture(*view, at));
        const std::string selected = Text(*view);
        view->LayOutTo(INT_MAX);
        int from = 0;
        const int by = view->TakeEndMove(from);
        EXPECT_LE(from, scroll);
        for (std::size_t i = 0; i < painted.size(); ++i) {
            SCOPED_TRACE(painted[i]);
            EXPECT_EQ(Picture(*view, painted[i] + by), shown[i]);
        }
        if (c.draggedTo != 0) {
            // What the same drag selects on the page laid out whole, where
            // the stretch truly stands.
            whole->SelectFrom(10, scroll + 5 + by);
            whole->SelectTo(200, scroll + c.draggedTo + by);
            EXPECT_FALSE(selected.empty());
            EXPECT_EQ(selected, Text(*whole));
            whole->ClearSelection();
        }
        EXPECT_EQ(Text(*view), selected);
        view->ClearSelection();
        ExpectTheSamePage(*view, c.added.empty() ? *whole : *grown);
    }
    // Out of the stretch: End lays out the end instead (a stretch holding
    // a selection is laid out on down to it, and keeps it); Select All
    // and a drag out of it lay the page out to its end.
    for (const bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "End, a selection in the stretch" : "End");
        auto view = PageView(false);
        view->Load(page, "/pages/room.html");
        const int scroll = view->EstimatedHeight() / 2;
        view->LayOutShown(scroll, scroll + 120, true);
        if (selection) {
            view->SelectFrom(10, scroll + 5);
            view->SelectTo(200, scroll + 100);
        }
        const std::string selected = Text(*view);
        const std::size_t before = view->LaidOutBytes();
        view->LayOutEnd(120);
        if (!selection)
            EXPECT_LT(view->LaidOutBytes() - before, page.size() / 8);
        EXPECT_FALSE(view->LaidOutWhole());
        EXPECT_EQ(Picture(*view, view->EstimatedHeight() - 120), Picture(*whole, whole->ContentHeight() - 120));
        EXPECT_EQ(Text(*view), selected);
    }
    {
        SCOPED_TRACE("all selected");
        auto view = PageView(false);
        view->Load(page, "/pages/room.html");
        const int scroll = view->EstimatedHeight() / 2;
        view->LayOutShown(scroll, scroll + 120, true);
        view->SelectAll();
        whole->SelectAll();
        EXPECT_TRUE(view->LaidOutWhole());
        EXPECT_EQ(Text(*view), Text(*whole));
        whole->ClearSelection();
    }
}

// A page whose first screen tells little of its height: many one-line
// blocks then tall ones of few bytes, or the reverse, so that the estimate
// made from the top is many times too short or too tall. Shown at the
// middle of that estimate (the thumb dragged there) or at its end (End),
// what is laid out apart there shows what the page laid out whole shows
// where those bytes truly stand; a drag there selects what the same drag
// selects there; when the top meets it, it moves to that place without
// changing what is shown, and the page is the page laid out whole.
TEST(HtmlViewPieces, APageWhoseHeightTheTopMisjudgesShowsTheSameWhereverItIsShownApartAndWhenTheTopMeetsIt)
{
    std::string lines;
    for (int n = 0; n < 500; ++n)
        lines += RoomBlock(4 * n + 2);
    std::string tall;
    for (int n = 0; n < 100; ++n)
        tall += "<div style=\"height: " + std::to_string(300 + n % 7 * 50) + "px; background: #e0f2e3;\">tall " +
                std::to_string(n) + "</div>\r\n";
    const struct {
        const char* name;
        std::string page;
    } pages[] = {{"one-line blocks, then tall ones", RoomHead + lines + tall},
                 {"tall blocks, then one-line ones", RoomHead + tall + lines}};
    for (const auto& p : pages) {
        auto whole = PageView(true);
        whole->Load(p.page, "/pages/room.html");
        for (const bool atTheEnd : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (atTheEnd ? ", End" : ", the thumb dragged to the middle"));
            auto view = PageView(false);
            view->Load(p.page, "/pages/room.html");
            const int estimate = view->EstimatedHeight();
            // The estimate is far off: the test is of nothing otherwise.
            EXPECT_TRUE(estimate < whole->ContentHeight() / 2 || estimate > 2 * whole->ContentHeight())
                << estimate << " against " << whole->ContentHeight();
            int scroll = 0;
            if (atTheEnd) {
                view->LayOutEnd(120);
            } else {
                scroll = estimate / 2;
                view->LayOutShown(scroll, scroll + 120, true);
            }
            // As the browser holds its scroll within the estimate, which
            // what was laid out there corrected (a stretch that reaches the
            // page's end shows that end).
            scroll = atTheEnd ? view->EstimatedHeight() - 120 : std::min(scroll, view->EstimatedHeight() - 120);
            EXPECT_FALSE(view->LaidOutWhole());
            const TViewPicture first = Picture(*view, scroll);
            EXPECT_FALSE(AllWhite(first));
            view->SelectFrom(10, scroll + 5);
            view->SelectTo(200, scroll + 100);
            const std::string selected = Text(*view);
            const TViewPicture shown = Picture(*view, scroll);
            // The top lays out the rest and meets what was laid out apart.
            view->LayOutTo(INT_MAX);
            ASSERT_TRUE(view->LaidOutWhole());
            int from = 0;
            const int by = view->TakeEndMove(from);
            EXPECT_LE(from, scroll + 120);
            EXPECT_EQ(view->EstimatedHeight(), whole->ContentHeight());
            EXPECT_EQ(Picture(*view, scroll + by), shown);
            EXPECT_EQ(Text(*view), selected);
            // Where the shown bytes truly stand on the page laid out whole.
            whole->SelectFrom(10, scroll + by + 5);
            whole->SelectTo(200, scroll + by + 100);
            EXPECT_EQ(Text(*whole), selected);
            EXPECT_EQ(Picture(*whole, scroll + by), shown);
            whole->ClearSelection();
            view->ClearSelection();
            ExpectTheSamePage(*view, *whole);
        }
    }
}

// A selection made in the end laid out apart stays on its text when the
// page is read again: with a line added (the end takes it, nothing else
// is laid out) and with its first line changed (the page read anew).
TEST(HtmlViewPieces, ASelectionInTheEndStaysOnItsTextWhenThePageIsReadAgain)
{
    std::string page = RoomHead;
    for (int n = 0; n < 300; ++n)
        page += RoomBlock(n);
    const std::string line = RoomBlock(300);
    auto view = PageView(false);
    view->Load(page, "/pages/room.html");
    view->LayOutEnd(120);
    const int scroll = view->EstimatedHeight() - 120;
    view->SelectFrom(10, scroll + 5);
    view->SelectTo(200, scroll + 100);
    const std::string selected = Text(*view);
    ASSERT_FALSE(selected.empty());
    view->Load(page + line, "/pages/room.html", true);
    EXPECT_LT(view->LastLayoutBytes(), RoomHeadSize + 2 * line.size() + 8192);
    EXPECT_FALSE(view->LaidOutWhole());
    EXPECT_EQ(Text(*view), selected);
    // The page read anew keeps a selection where its text stands at the
    // same places, as it keeps one in the page's text.
    std::string changed = page + line;
    changed.replace(changed.find("line 0"), 6, "LINE 0");
    view->Load(changed, "/pages/room.html", true);
    EXPECT_EQ(Text(*view), selected);
}

// --- The piece bookkeeping -------------------------------------------------------------------

// A stretch that cannot stand alone is laid out again with the piece before
// it, as often as the page grows (a block left open): each time the pieces
// drop what the piece before held and what the refused stretch had, links
// included, so the page keeps only the links it shows.
TEST(HtmlPieceList, APieceDroppedOrTakenBackTakesItsLinksAndBoxesWithIt)
{
    html::THtmlPieceList pieces;
    // A piece at `top` with links to `hrefs`, each over a box of its own.
    const auto layOut = [&pieces](int top, const std::vector<AnsiString>& hrefs, bool readClean) {
        html::THtmlPieceList::TPiece piece;
        piece.top = top;
        piece.extent = 20;
        piece.width = 100;
        piece.readClean = readClean;
        pieces.Begin(piece);
        int x = 0;
        for (const AnsiString& href : hrefs) {
            pieces.AddRegion(litehtml::position(x, top, 10, 10), pieces.AddLink(href), "pointer");
            x += 10;
        }
        return piece;
    };
    pieces.Add(layOut(0, {"first.html"}, true));
    pieces.Add(layOut(20, {"open.html"}, false));
    for (int n = 0; n < 50; ++n) {
        SCOPED_TRACE(n);
        // The new stretch laid out alone, refused, and laid out with the
        // open piece instead.
        const html::THtmlPieceList::TPiece alone = layOut(40, {"alone.html"}, false);
        pieces.TakeBack(alone);
        pieces.DropLast();
        pieces.Add(layOut(20, {"open.html", "next.html"}, false));
        ASSERT_EQ(pieces.LinkCount(), 3u);
        ASSERT_EQ(pieces.RegionCount(), 3u);
        pieces.DropLast();
        pieces.Add(layOut(20, {"open.html"}, false));
        ASSERT_EQ(pieces.LinkCount(), 2u);
    }
    const html::THtmlPieceList::TRegion* region = pieces.RegionAt(5, 25);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(pieces.Link(region->link), "open.html");
    EXPECT_EQ(pieces.Cursor(region->cursor), "pointer");
    EXPECT_EQ(pieces.Height(), 40);
    pieces.Clear();
    EXPECT_EQ(pieces.LinkCount(), 0u);
    EXPECT_EQ(pieces.RegionAt(5, 25), nullptr);
}

// --- The rules that cut a page -------------------------------------------------------------

TEST(HtmlPieces, WhereTheHeadEndsAndWhereACutMayGo)
{
    const struct {
        const char* source;
        std::size_t headEnd;
    } heads[] = {
        {"<html><head></head><body>\r\n<div>x</div>", 25},
        {"<html><head><style>p {}</style></head><BODY class=room>", 55},
        {"<html><head></head>", 0},                   // no body start tag
        {"<html><body", 0},                           // the tag cut short
        {"<html><bodyguard>x</bodyguard><body>", 0},  // the body starts with the other element
        {"<html><head></head><p>x</p><body>", 0},     // the body started before its tag
    };
    for (const auto& c : heads) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(html::HeadEnd(c.source), c.headEnd);
    }
    const std::string_view source = "<div>a</div>\n<table>\n<tr><td>b\n<td>c\n</table>\n</div>\n<li>d\n<P>e";
    const std::size_t table = source.find("<table>");
    const std::size_t paragraph = source.find("<P>");
    const struct {
        std::size_t from;
        std::size_t cut;
    } cuts[] = {
        {0, table},
        {table - 1, table},
        // Past a table's rows and cells, end tags and a list's item.
        {table + 1, paragraph},
        {paragraph + 1, source.size()},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(html::NextCut(source, c.from), c.cut);
    }
}

TEST(HtmlPieces, AStretchReadsCleanOnlyWhenTheReaderStandsAsAfterTheBodysStartTag)
{
    const std::string head = "<html><head></head><body>";
    const struct {
        const char* stretch;
        html::TPieceEnd end;
    } cases[] = {
        {"<div>x</div>\r\n", html::TPieceEnd::Clean},
        {"<table><tr><td>x</td></tr></table>\r\n", html::TPieceEnd::Clean},
        {"", html::TPieceEnd::Clean},
        {"<div>open", html::TPieceEnd::Open},
        {"<p><b>bold</p>", html::TPieceEnd::Open},
        {"<!-- a note", html::TPieceEnd::Open},
        {"<table><tr><td>x", html::TPieceEnd::Open},
        {"<div class=", html::TPieceEnd::Open},
        {"<br>\r", html::TPieceEnd::Open},
        {"<div>x</div></body>", html::TPieceEnd::Open},
        {"<style>td { color: red; }</style>", html::TPieceEnd::Whole},
        {"<div><title>x</title></div>", html::TPieceEnd::Whole},
        {"<body bgcolor=red>", html::TPieceEnd::Whole},
        {"<frameset>", html::TPieceEnd::Whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stretch);
        EXPECT_EQ(html::ReadStretch(head, c.stretch), c.end);
        // The look at the tags finds every stretch the reader finds Whole.
        EXPECT_EQ(html::MayChangeThePage(c.stretch), c.end == html::TPieceEnd::Whole);
    }
    // It goes by the text alone: a tag's name in a comment counts, a
    // longer name or a word does not, and a tag cut short at the end does.
    const struct {
        const char* stretch;
        bool may;
    } looks[] = {
        {"<!-- <STYLE> -->", true},        {"<LINK rel=stylesheet href=a.css>", true},  {"<div>x</div><meta", true},
        {"<metadata>x</metadata>", false}, {"<div>style, title and base</div>", false}, {"<bas", false},
    };
    for (const auto& c : looks) {
        SCOPED_TRACE(c.stretch);
        EXPECT_EQ(html::MayChangeThePage(c.stretch), c.may);
    }
}

TEST(HtmlPieces, StyleSheetsThatPickElementsByTheirAncestorsAlone)
{
    const struct {
        const char* css;
        bool keeps;
    } cases[] = {
        {"td.member { font-size: 13px } body div > p { color: red; }", true},
        {"a { background: url(http://x/y.png) }", true},  // a colon inside the rule
        {"/* a:hover */ td {}", true},
        {"@import url(a.css); @charset 'utf-8'; td {}", true},
        {"@font-face { font-family: x; src: url(a:b) } td {}", true},
        {"@media screen { td { color: red } }", true},
        {"a:hover { color: red }", false},
        {"p::before { content: 'x' }", false},
        {"table + table { margin: 4px }", false},
        {"h1 ~ p {}", false},
        {"@media screen { td:first-child {} }", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.css);
        EXPECT_EQ(html::SelectorsKeepToAncestors(c.css), c.keeps);
    }
    EXPECT_TRUE(html::HeadSelectorsKeepToAncestors("<head><style>td {}</style><STYLE type=x>p {}</STYLE></head>"));
    EXPECT_FALSE(html::HeadSelectorsKeepToAncestors("<head><style>td {}</style><style>p:hover {}</style></head>"));
}

// What an element inherits comes from what the elements around it have
// now: a rule for the block under the mouse hides it, and the text in it
// goes and comes back with it.
TEST(HtmlStyle, AnElementInheritsWhatTheBlockAroundItHasNowNotWhatItHadWhenFirstStyled)
{
    auto view = View("<div class='h'><span><b>hover</b></span></div><div>other</div>", 300,
                     "div.h:hover { visibility: hidden; } b { font-weight: normal; }");
    const auto inked = [&] {
        TPainting painting(*view);
        int ink = 0;
        for (int x = 0; x < 5 * Char; ++x)
            for (int y = 0; y < 13; ++y)
                ink += painting.Pixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
        return ink > 0;
    };
    EXPECT_TRUE(inked());
    EXPECT_TRUE(view->MouseMove(Char, 6, Char, 6));
    EXPECT_FALSE(inked());
    EXPECT_TRUE(view->MouseMove(Char, 13 + 6, Char, 13 + 6));
    EXPECT_TRUE(inked());
    EXPECT_TRUE(view->MouseMove(2 * Char, 6, 2 * Char, 6));
    EXPECT_FALSE(inked());
}

// Variables the elements around an element name, each read by its own
// name (the engine names each in turn from the same place), and as the
// element that names it has it once styled, though it asked for the
// variable itself before it named it.
TEST(HtmlStyle, EachVariableAnElementReadsIsTheOneItNamesAsItsBlockHasIt)
{
    const auto colours = [](const std::string& body) {
        auto view = View(body);
        TPainting painting(*view);
        std::vector<COLORREF> seen;
        for (int x = 0; x < 2 * Char; ++x)
            for (int y = 0; y < 13; ++y)
                seen.push_back(painting.Pixel(x, y));
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        return seen;
    };
    EXPECT_EQ(colours("<div style='--ink: #ff0000; --paper: #0000ff'>"
                      "<span style='color: var(--ink); background-color: var(--paper)'>xx</span></div>"),
              (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255)}));
    EXPECT_EQ(colours("<div style='background-color: var(--the-ink-of-this-block); --the-ink-of-this-block: #ff0000'>"
                      "<span style='background-color: var(--the-ink-of-this-block)'>xx</span></div>"),
              (std::vector<COLORREF>{RGB(0, 0, 0), RGB(255, 0, 0)}));
}

TEST(HtmlStyle, ARuleReadOnceGivesWhatReadingItForEachElementGives)
{
    // Rules as they meet one element in the cascade's order; the element's
    // properties after them are the engine's own reading's, and again when
    // every rule is read a second time (from what was read the first).
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rules;  // text, base address
    } cases[] = {
        {"sheets of a table's cells",
         {{"display: table-cell; vertical-align: inherit; padding: 1px;", ""},
          {"border-style: solid; border-width: 1px; border-color: #808080;", ""},
          {"border-width: 0;", ""},
          {"font-size: 10px; color: #1c2a44; padding: 2px 4px; border-bottom: 1px solid #d6dce8;", ""}}},
        {"an important value stays",
         {{"color: red !important; padding-left: 3px", ""}, {"color: blue; padding: 1px !important", ""}}},
        {"a later important value wins",
         {{"color: blue", ""}, {"color: green; color: red !important; color: teal", ""}}},
        {"a shorthand after its longhands", {{"border-left-width: 5px; border: 2px dotted #00ff00", ""}}},
        {"the same text against two addresses",
         {{"background: url(a.png) no-repeat", "http://one/"}, {"background: url(a.png) no-repeat", "http://two/"}}},
        {"a variable, read each time", {{"color: var(--ink); padding-top: 2px", ""}}},
    };
    const char* properties[] = {"display",
                                "vertical-align",
                                "color",
                                "font-size",
                                "padding-left",
                                "padding-top",
                                "border-left-width",
                                "border-left-style",
                                "border-left-color",
                                "border-bottom-width",
                                "border-bottom-color",
                                "background-image",
                                "background-image-baseurl",
                                "background-repeat"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < 2; ++round) {
            litehtml::style engine;
            litehtml::style once;
            for (const auto& [text, base] : c.rules) {
                engine.add(text.c_str(), base.c_str(), nullptr);
                html::AddRuleStyle(once, text, base, nullptr);
            }
            for (const char* property : properties) {
                SCOPED_TRACE(property);
                const char* expected = engine.get_property(property);
                const char* got = once.get_property(property);
                ASSERT_EQ(expected == nullptr, got == nullptr);
                if (expected != nullptr)
                    EXPECT_STREQ(got, expected);
            }
        }
    }
}

// --- A table of results changed in place ---------------------------------------------------------

namespace {

// A page of results as the program writes its order pages: a heading, then
// one table of a row per ticket, the newest first, in cells that do not
// wrap, written a tag a line and never closed.
const std::string ResultsHead =
    std::string("<html>\r\n<head>\r\n<style>\r\nbody { margin: 0; font-family: '") + TestFontFaceName +
    "'; font-size: 13px; }\r\nh1 { font-size: 13px; margin: 6px 8px; }\r\n"
    "table.results { border-collapse: collapse; width: 100%; }\r\n"
    "table.results th { color: #F0F4FA; background: #1C2A44; padding: 3px 4px; text-align: left; }\r\n"
    "td.data { padding: 2px 4px; border-bottom: 1px solid #D6DCE8; white-space: nowrap; }\r\n</style>\r\n"
    "</head>\r\n<body>\r\n<h1>Pending Orders</h1>\r\n"
    "<table class='results' border=0 cellpadding=0 cellspacing=0>\r\n"
    "<TR><TH>Ticket</TH><TH>Pair</TH><TH>Entry</TH><TH>Target</TH><TH>Pips</TH></TR>\r\n";

// The row of ticket `ticket`; `pair` in its second cell.
std::string ResultsRow(int ticket, const std::string& pair = "EURUSD")
{
    return "<TR>\r\n<TD class='data'>" + std::to_string(ticket) + "</TD>\r\n<TD class='data'>" + pair +
           "</TD>\r\n<TD class='data'>1." + std::to_string(2000 + ticket % 700) + "</TD>\r\n<TD class='data'>1." +
           std::to_string(2030 + ticket % 700) + "</TD>\r\n<TD class='data'>" + std::to_string(30 + ticket % 9) +
           "</TD>\r\n</TR>\r\n";
}

// The rows of the tickets from `newest` down to `oldest` (not its own).
std::vector<std::string> ResultsRows(int newest, int oldest)
{
    std::vector<std::string> rows;
    for (int ticket = newest; ticket > oldest; --ticket)
        rows.push_back(ResultsRow(ticket));
    return rows;
}

std::string ResultsPage(const std::vector<std::string>& rows)
{
    std::string page = ResultsHead;
    for (const std::string& row : rows)
        page += row;
    return page;
}

}  // namespace

// A notice rewrites the order page shown with one ticket's row added,
// changed or gone, anywhere in its one table: the view shows the new page
// as the same page read afresh shows it, the columns as wide as the
// widest cell of the new page makes them.
TEST(HtmlViewResults, ARowChangedAnywhereInTheTableShowsWhatTheNewPageReadAfreshShows)
{
    std::vector<std::string> rows;
    for (int ticket = 140; ticket > 100; --ticket)
        rows.push_back(ResultsRow(ticket, ticket == 110 ? "EURUSD (was GBPUSD)" : "EURUSD"));
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> change;
    };
    const Case cases[] = {
        {"a row added at the top", [](std::vector<std::string>& r) { r.insert(r.begin(), ResultsRow(141)); }},
        {"a row changed in the middle", [](std::vector<std::string>& r) { r[20] = ResultsRow(120, "USDJPY"); }},
        {"a row removed from the middle", [](std::vector<std::string>& r) { r.erase(r.begin() + 20); }},
        {"the top row removed", [](std::vector<std::string>& r) { r.erase(r.begin()); }},
        {"a wider cell widening its column",
         [](std::vector<std::string>& r) { r[25] = ResultsRow(115, "EURUSD, GBPUSD and USDCHF"); }},
        {"the widest cell gone, narrowing its column", [](std::vector<std::string>& r) { r.erase(r.begin() + 30); }},
        {"a row added at the end (the page only grew)",
         [](std::vector<std::string>& r) { r.push_back(ResultsRow(100)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = PageView(false, 400);
        view->Load(ResultsPage(rows), "/pages/pending.html");
        // Shown at its top and scrolled to its middle before the notice.
        (void)Picture(*view, 0, 400);
        (void)Picture(*view, view->ContentHeight() / 2, 400);
        std::vector<std::string> changed = rows;
        c.change(changed);
        const std::string page = ResultsPage(changed);
        // As the control reloads the page it shows, keeping its place.
        view->Load(page, "/pages/pending.html", true);
        ExpectThePageLaidOutWhole(*view, page, 400);
        // And the page read afresh in pieces shows the same.
        auto fresh = PageView(false, 400);
        fresh->Load(page, "/pages/pending.html");
        ExpectThePageLaidOutWhole(*fresh, page, 400);
    }
}

// The same on an order page of a busy week: its table is long enough that
// the view keeps it as it read it, and a notice's change of a row or two
// reads only those rows. Each change is checked against the new page read
// afresh and laid out whole, one after another on the same view (each
// reload builds on what the one before left), with the table left open
// as the program writes it and closed as other pages do.
TEST(HtmlViewResults, ALongTableReloadedWithAFewRowsChangedReadsOnlyThoseRows)
{
    // A row as the order pages write one, with a small table inside a cell
    // (its second, the row's cells as many as the others').
    const auto nested = [](int ticket) {
        std::string row = ResultsRow(ticket);
        const std::size_t second = row.find("<TD", row.find("</TD>"));
        row.replace(second, row.find("</TD>", second) + 5 - second,
                    "<TD class='data'><table border=0 cellpadding=0 cellspacing=0><tr><td>B</td><td>Buy</td>"
                    "</tr></table></TD>");
        return row;
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> change;
        bool readAlone;          // only the rows changed are read
        bool closedToo = false;  // tried on the table closed as well (the table's end is near)
    };
    const Case cases[] = {
        {"a row added at the top", [](auto& r) { r.insert(r.begin(), ResultsRow(500)); }, true, true},
        {"a row changed in the middle", [](auto& r) { r[110] = ResultsRow(310, "USDJPY"); }, true},
        {"a row removed from the middle", [](auto& r) { r.erase(r.begin() + 100); }, true},
        {"a wider cell widening its column", [](auto& r) { r[40] = ResultsRow(440, "EURUSD, GBPUSD and USDCHF"); },
         true},
        {"the widest cell gone, narrowing its column", [](auto& r) { r.erase(r.begin() + 40); }, true},
        {"a row with a table in a cell", [&](auto& r) { r[7] = nested(7); }, true},
        {"two rows added together",
         [](auto& r) {
             r.insert(r.begin() + 3, {ResultsRow(501), ResultsRow(502)});
         },
         true},
        {"the top row removed", [](auto& r) { r.erase(r.begin()); }, true},
        {"the last row removed", [](auto& r) { r.pop_back(); }, true, true},
        {"a row added at the end", [](auto& r) { r.push_back(ResultsRow(9)); }, true, true},
        {"two rows far apart changed", [](auto& r) { r[2] = ResultsRow(2, "USDCAD"), r[180] = ResultsRow(3); }, false},
        {"a row with text outside its cells, which the reader puts above the table",
         [](auto& r) { r[60] = "<TR>stray<TD class='data'>60</TD></TR>\r\n"; }, false},
        {"a row that opens a comment", [](auto& r) { r[80] = "<TR><TD class='data'>80</TD></TR><!--\r\n"; }, false},
        {"both rows written plainly again", [](auto& r) { r[60] = ResultsRow(60), r[80] = ResultsRow(80); }, false},
        {"a row in the same row again", [](auto& r) { r[90] = ResultsRow(90, "NZDUSD"); }, true},
    };
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "the table closed" : "the table left open");
        const auto pageOf = [closed](const std::vector<std::string>& rows) {
            return ResultsPage(rows) + (closed ? "</table>\r\n</body>\r\n</html>\r\n" : "");
        };
        std::vector<std::string> rows;
        for (int ticket = 320; ticket > 100; --ticket)
            rows.push_back(ResultsRow(ticket));
        auto view = PageView(false, 400);
        view->Load(pageOf(rows), "/pages/pending.html");
        ASSERT_GT(view->Bytes().size(), html::KeptPieceBytes);
        (void)Picture(*view, 0, 400);
        for (const Case& c : cases) {
            if (closed && !c.closedToo)
                continue;
            SCOPED_TRACE(c.name);
            c.change(rows);
            const std::string page = pageOf(rows);
            view->Load(page, "/pages/pending.html", true);
            if (c.readAlone)
                EXPECT_LT(view->LastLayoutBytes(), page.size() / 8);
            ExpectThePageLaidOutWhole(*view, page, 400);
        }
    }
}

// A page reloaded notice after notice keeps its pieces of rows before
// each change and lays out again only those from the change on that are
// shown: it is never read afresh, and keeps no document of its rows, so its
// memory does not grow with the notices.
TEST(HtmlViewResults, ATableReloadedNoticeAfterNoticeIsNeverReadAfresh)
{
    std::vector<std::string> rows;
    for (int ticket = 320; ticket > 100; --ticket)
        rows.push_back(ResultsRow(ticket));
    auto view = PageView(false, 400);
    view->Load(ResultsPage(rows), "/pages/pending.html");
    std::vector<std::size_t> afresh;
    for (std::size_t notice = 0; notice <= html::MaxRowDocuments + 1; ++notice) {
        rows[notice % 7] = ResultsRow(1000 + static_cast<int>(notice));
        const std::string page = ResultsPage(rows);
        view->Load(page, "/pages/pending.html", true);
        if (view->LastLayoutBytes() > page.size() / 8)
            afresh.push_back(notice);
    }
    EXPECT_EQ(afresh, std::vector<std::size_t>{});
    ExpectThePageLaidOutWhole(*view, ResultsPage(rows), 400);
}

// An order page written in Windows-1252, as the program writes every page,
// with names beyond ASCII in its rows (a strategy "Trend Rïder" or "Größe",
// a pair "EUR / CHF Zürich"), costs what the same page in UTF-8 costs,
// whether it names its character set or not: laid out ahead while its
// control waits, it is read once (not again at every step) and a notice's
// rows are read in place on what was laid out ahead; shown, a notice's rows
// are read in place. Each time it shows what the page read afresh shows.
TEST(HtmlViewResults, APageInWindows1252CostsWhatThePageInUtf8Costs)
{
    std::string declared = ResultsHead;
    declared.insert(declared.find("<style>"),
                    "<meta http-equiv='Content-Type' content='text/html; charset=windows-1252'>");
    struct Case {
        const char* name;
        std::string head;
        std::vector<std::string> names;
    };
    // (A letter after an escape joined on: "\xEFd" would read as one escape.)
    const std::vector<std::string> utf8 = {std::string("Trend R\xC3\xAF") + "der",
                                           std::string("Gr\xC3\xB6\xC3\x9F") + "e",
                                           std::string("EUR / CHF Z\xC3\xBC") + "rich"};
    const std::vector<std::string> western = {std::string("Trend R\xEF") + "der", std::string("Gr\xF6\xDF") + "e",
                                              std::string("EUR / CHF Z\xFC") + "rich"};
    const Case cases[] = {
        {"in UTF-8", ResultsHead, utf8},
        {"in Windows-1252", ResultsHead, western},
        {"in Windows-1252, named in its head", declared, western},
    };
    constexpr int width = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = [&c](int ticket) { return ResultsRow(ticket, c.names[ticket % 3]); };
        std::vector<std::string> rows;
        for (int ticket = 320; ticket > 100; --ticket)
            rows.push_back(row(ticket));
        const auto pageOf = [&c](const std::vector<std::string>& r) {
            std::string page = c.head;
            for (const std::string& text : r)
                page += text;
            return page;
        };
        const std::string page = pageOf(rows);
        // Laid out ahead while the page shown is the header alone, a step
        // at a time until it asks for no more.
        THtmlView ahead(nullptr);
        ahead.SetDefaultFont(TestFontFaceName, 13);
        ahead.SetViewport(width, 120);
        ahead.Load(c.head, "/pages/pending.html");
        const auto readAhead = [&ahead](const std::string& bytes) {
            int steps = 0;
            while (steps < 100 && ahead.ReadAhead(bytes, "/pages/pending.html", width, 120))
                ++steps;
            return steps;
        };
        EXPECT_LT(readAhead(page), 10) << "the page read once, its first screen a piece a step";
        // A notice meanwhile: its rows read in place on what was laid out
        // ahead.
        std::vector<std::string> changed = rows;
        changed[1] = row(999);
        const std::string next = pageOf(changed);
        const std::size_t before = ahead.LaidOutBytes();
        EXPECT_LT(readAhead(next), 10);
        EXPECT_LT(ahead.LaidOutBytes() - before, page.size() / 8) << "the notice's rows read in place";
        ahead.Load(next, "/pages/pending.html");
        EXPECT_EQ(ahead.LastLayoutBytes(), 0u) << "shown as laid out ahead";
        ExpectThePageLaidOutWhole(ahead, next, width);
        // Shown, laid out to its end (its height asked), then notices on
        // it.
        auto view = PageView(false, width);
        view->Load(page, "/pages/pending.html");
        (void)Picture(*view, 0, width);
        view->LayOutTo(INT_MAX);
        const std::function<void()> notices[] = {
            [&] { rows[110] = row(998); },
            [&] { rows.insert(rows.begin(), row(997)); },
            [&] { rows.erase(rows.begin() + 50); },
        };
        for (const auto& notice : notices) {
            notice();
            const std::string shown = pageOf(rows);
            view->Load(shown, "/pages/pending.html", true);
            EXPECT_LT(view->LastLayoutBytes(), shown.size() / 8);
            EXPECT_TRUE(view->LaidOutWhole()) << "the notice's rows read in place, the rows after them kept";
            ExpectThePageLaidOutWhole(*view, shown, width);
        }
    }
}

// A page laid out ahead, then the view given another default font or told
// to lay its pages out whole before it shows the page: what was laid out
// ahead is not what the page shows then, and the page shows what it shows
// read at showing (and the view keeps its font and mode for the pages after).
TEST(HtmlViewResults, WhatWasLaidOutAheadInAnotherFontOrModeIsNotWhatThePageShows)
{
    constexpr int width = 400;
    std::vector<std::string> rows = ResultsRows(320, 100);
    const std::string page = ResultsPage(rows);
    const std::string head = ResultsHead.substr(0, ResultsHead.find("<h1>"));
    struct Case {
        const char* name;
        std::function<void(THtmlView&)> change;
    };
    const Case cases[] = {
        {"another font size", [](THtmlView& v) { v.SetDefaultFont(TestFontFaceName, 20); }},
        {"laid out whole", [](THtmlView& v) { v.SetOneDocument(true); }},
    };
    // The page's style sheet names no font: the default one is its text's.
    const auto plainOf = [](std::string text) {
        const std::size_t font = text.find("font-family");
        return text.erase(font, text.find('}', font) - font);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plain = plainOf(page);
        THtmlView ahead(nullptr);
        ahead.SetDefaultFont(TestFontFaceName, 13);
        ahead.SetViewport(width, 120);
        ahead.Load(head, "/pages/pending.html");
        for (int step = 0; step < 100 && ahead.ReadAhead(plain, "/pages/pending.html", width, 120);)
            ++step;
        c.change(ahead);
        ahead.Load(plain, "/pages/pending.html");
        THtmlView fresh(nullptr);
        fresh.SetDefaultFont(TestFontFaceName, 13);
        fresh.SetViewport(width, 120);
        c.change(fresh);
        fresh.Load(plain, "/pages/pending.html");
        EXPECT_EQ(ahead.LaidOutWhole(), fresh.LaidOutWhole());
        ExpectTheSamePage(ahead, fresh, width);
        // The next page too.
        rows[3] = ResultsRow(999);
        const std::string next = plainOf(ResultsPage(rows));
        ahead.Load(next, "/pages/other.html");
        fresh.Load(next, "/pages/other.html");
        ExpectTheSamePage(ahead, fresh, width);
    }
}

// The columns' widths of a long table come from the rows their text makes
// the widest; a row further down whose cell is wider than its text says (a
// larger font inside it, a picture) must not overflow its column: once the
// rows are laid out (from the top as the whole page is asked about, or
// from the end first), the pieces show what the table laid out
// whole shows, and so after a notice.
TEST(HtmlViewResults, ARowWiderThanItsTextSaysWidensItsColumnForEveryRow)
{
    constexpr int width = 500;
    struct Case {
        const char* name;
        std::string cell;
    };
    const Case cases[] = {
        {"a larger font", "<span style='font-size: 26px'>EURUSD, GBPUSD</span>"},
        {"a picture", "<img src='missing.png' width=190 height=10>EURUSD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> rows;
        // (Many rows wider by their text than the row's text.)
        for (int ticket = 500; ticket > 100; --ticket)
            rows.push_back(ResultsRow(ticket, ticket % 50 == 0 ? "EURUSD, GBPUSD and CHF" : "EURUSD"));
        rows[300] = ResultsRow(200, c.cell);
        const std::string page = ResultsPage(rows);
        auto whole = PageView(true, width);
        whole->Load(page, "/pages/pending.html");
        const auto expectTheWholeTable = [&](THtmlView& view) {
            for (int scroll = 0; scroll < whole->ContentHeight(); scroll += 100) {
                SCOPED_TRACE("scrolled down " + std::to_string(scroll));
                ASSERT_TRUE(Picture(view, scroll, width) == Picture(*whole, scroll, width));
            }
            ExpectTheSamePage(view, *whole, width);
        };
        const auto rest = [](THtmlView& view) { view.LayOutTo(INT_MAX); };
        auto view = PageView(false, width);
        view->Load(page, "/pages/pending.html");
        (void)Picture(*view, 0, width);
        rest(*view);
        expectTheWholeTable(*view);
        auto ended = PageView(false, width);
        ended->Load(page, "/pages/pending.html");
        ended->LayOutEnd(120);
        (void)Picture(*ended, ended->EstimatedHeight() - 120, width);
        rest(*ended);
        expectTheWholeTable(*ended);
        // A notice at the top: the rows read in place keep the column.
        rows.insert(rows.begin(), ResultsRow(501));
        const std::string next = ResultsPage(rows);
        view->Load(next, "/pages/pending.html", true);
        rest(*view);
        whole->Load(next, "/pages/pending.html");
        expectTheWholeTable(*view);
    }
}

// An order page of a busy week: one long table whose columns' widths come
// from rows anywhere in it (a heading, a wide pair far down, a cell with a
// small table inside). It is laid out by pieces of rows, the first screen
// first: a fraction of its bytes, and what is laid out grows with what is
// shown. The pieces show what the table laid out whole shows: the same
// columns, the same picture at every place, the same height and text, and
// a selection dragged across many pieces copies the same text.
TEST(HtmlViewResults, ALongTableIsLaidOutByPiecesOfRowsFirstScreenFirstWithTheColumnsOfTheWholeTable)
{
    const auto row = [](int ticket) {
        std::string text = ResultsRow(ticket, ticket == 137 ? "EURUSD, GBPUSD and USDCHF" : "EURUSD");
        // Its last cell a small table.
        if (ticket % 5 == 0)
            text.replace(text.rfind("<TD"), text.rfind("</TR>") - text.rfind("<TD"),
                         "<TD class='data'><table width=100% border=0 cellpadding=0 cellspacing=0><tr><td "
                         "width=12>B</td><td class='data'>Buy</td></tr></table></TD>\r\n");
        return text;
    };
    std::vector<std::string> rows;
    for (int ticket = 500; ticket > 100; --ticket)
        rows.push_back(row(ticket));
    rows[0].replace(rows[0].find("<TR>"), 4, "<TR><!-- the newest -->");
    std::string page = ResultsPage(rows);
    for (const std::size_t width : {400, 640}) {
        SCOPED_TRACE("width " + std::to_string(width));
        auto view = PageView(false, static_cast<int>(width));
        view->Load(page, "/pages/pending.html");
        EXPECT_LT(view->LastLayoutBytes(), page.size() / 10) << "the first screen";
        EXPECT_FALSE(view->LaidOutWhole());
        // Scrolled down a little: a few rows more.
        (void)Picture(*view, 400, static_cast<int>(width));
        EXPECT_LT(view->LaidOutBytes(), page.size() / 5);
        EXPECT_FALSE(view->LaidOutWhole());
        auto whole = PageView(true, static_cast<int>(width));
        whole->Load(page, "/pages/pending.html");
        // A drag from the third row to the 300th, as the two views lay it
        // out (the view in pieces reaches the rows it crosses).
        for (THtmlView* v : {view.get(), whole.get()}) {
            v->SelectFrom(20, 60);
            v->SelectTo(120, 300 * 14);
        }
        EXPECT_EQ(Text(*view), Text(*whole));
        EXPECT_GT(Text(*view).size(), 200u * 20);
        view->ClearSelection();
        whole->ClearSelection();
        for (const int scroll : {0, 57, 1000, 2345, 4000}) {
            SCOPED_TRACE("scrolled down " + std::to_string(scroll));
            EXPECT_TRUE(Picture(*view, scroll, static_cast<int>(width)) ==
                        Picture(*whole, scroll, static_cast<int>(width)));
        }
        ExpectTheSamePage(*view, *whole, static_cast<int>(width));
        // Notices: a row in the middle changed, taller, then one added at
        // the top. Only the piece each is in is laid out again; those after
        // it move down, and the page shows what the new page laid out whole
        // shows.
        std::vector<std::string> changed = rows;
        const auto notice = [&](const std::function<void()>& change) {
            change();
            const std::string next = ResultsPage(changed);
            view->Load(next, "/pages/pending.html", true);
            EXPECT_LT(view->LastLayoutBytes(), page.size() / 10);
            EXPECT_TRUE(view->LaidOutWhole()) << "the rows after the change kept";
            ExpectThePageLaidOutWhole(*view, next, static_cast<int>(width));
        };
        notice([&] { changed[200] = row(300).replace(row(300).find("EURUSD"), 6, "EURUSD<br>GBPUSD"); });
        notice([&] { changed.insert(changed.begin(), row(501)); });
        // A new row at the top that widens its columns, then gone again: the
        // columns' widths change for every row. The pieces shown take their
        // rows from the documents they keep, laid out at the new widths:
        // what is read is the new row's piece and the rows the widths come
        // from, not the screen again; and the widths of before come back
        // unread.
        // (A taller window: its first screen holds many more rows than the
        // widths are read from.)
        auto tall = PageView(false, static_cast<int>(width));
        tall->SetViewport(static_cast<int>(width), 800);
        tall->Load(ResultsPage(changed), "/pages/pending.html");
        const std::size_t firstScreen = tall->LastLayoutBytes();
        const auto widening = [&](const std::function<void()>& change) {
            change();
            const std::string next = ResultsPage(changed);
            tall->Load(next, "/pages/pending.html", true);
            EXPECT_LT(tall->LastLayoutBytes(), firstScreen / 2);
            auto whole = PageView(true, static_cast<int>(width));
            whole->Load(next, "/pages/pending.html");
            for (const int scroll : {0, 57, 300}) {
                SCOPED_TRACE("scrolled down " + std::to_string(scroll));
                EXPECT_TRUE(Picture(*tall, scroll, static_cast<int>(width)) ==
                            Picture(*whole, scroll, static_cast<int>(width)));
            }
            ExpectTheSamePage(*tall, *whole, static_cast<int>(width));
        };
        const std::vector<std::string> before = changed;
        const std::string wide = ResultsRow(502, "EURUSD, GBPUSD, USDCHF and AUDNZD");
        widening([&] { changed.insert(changed.begin(), wide); });
        widening([&] { changed = before; });
    }
}

// An order page shown at its end (End pressed) or where the scroll bar's
// thumb is dragged lays out a screen of its rows there apart, with the
// columns of the whole table, not the rows above. Notices that change rows
// above it keep it: moved where the columns keep their widths, laid out
// again there where they do not. The rows between come when the whole
// page is asked about, and it then shows what it shows laid out whole.
TEST(HtmlViewResults, ALongTableShownAtItsEndOrInItsMiddleLaysOutThoseRowsApart)
{
    const int width = 400;
    std::vector<std::string> rows;
    for (int ticket = 1300; ticket > 100; --ticket)
        rows.push_back(ResultsRow(ticket, ticket == 137 ? "EURUSD, GBPUSD and USDCHF" : "EURUSD"));
    const std::string page = ResultsPage(rows);
    const auto end = [](THtmlView& view) { return Picture(view, view.ContentHeight() - 120, width); };
    const auto laidOutWhole = [](const std::string& bytes) {
        auto whole = PageView(true, width);
        whole->Load(bytes, "/pages/pending.html");
        return whole;
    };
    auto view = PageView(false, width);
    view->Load(page, "/pages/pending.html");
    std::size_t before = view->LaidOutBytes();
    view->LayOutEnd(120);
    EXPECT_LT(view->LaidOutBytes() - before, page.size() / 8);
    EXPECT_FALSE(view->LaidOutWhole());
    const int scroll = view->EstimatedHeight() - 120;
    EXPECT_TRUE(Picture(*view, scroll, width) == end(*laidOutWhole(page)));
    // Notices while the end is shown: a row added at the top, the columns
    // as wide; then one that widens a column.
    const std::string wide = ResultsRow(502, "EURUSD, GBPUSD, USDCHF and AUDNZD");
    std::string next;
    for (const std::string& added : {ResultsRow(501), wide}) {
        SCOPED_TRACE(added);
        rows.insert(rows.begin(), added);
        next = ResultsPage(rows);
        view->Load(next, "/pages/pending.html", true);
        EXPECT_LT(view->LastLayoutBytes(), page.size() / 8);
        EXPECT_FALSE(view->LaidOutWhole());
        EXPECT_TRUE(Picture(*view, scroll, width) == end(*laidOutWhole(next)));
    }
    // The thumb dragged to the middle: a screen there.
    before = view->LaidOutBytes();
    const int middle = view->EstimatedHeight() / 2;
    view->LayOutShown(middle, middle + 120, true);
    EXPECT_LT(view->LaidOutBytes() - before, page.size() / 8);
    EXPECT_FALSE(view->LaidOutWhole());
    // The rows between, the whole page asked about.
    view->LayOutTo(INT_MAX);
    ExpectThePageLaidOutWhole(*view, next, width);
}

// A selection in an order page's end (End pressed) stays on its text when
// notices change the rows above: one that keeps the columns' widths, one
// that widens a column. Neither lays out the rows between. So it does in
// the top's pieces once the rows between are laid out.
TEST(HtmlViewResults, ASelectionInATablesEndStaysOnItsTextThroughNotices)
{
    const int width = 400;
    std::vector<std::string> rows;
    for (int ticket = 1300; ticket > 100; --ticket)
        rows.push_back(ResultsRow(ticket));
    const std::string page = ResultsPage(rows);
    auto view = PageView(false, width);
    view->Load(page, "/pages/pending.html");
    view->LayOutEnd(120);
    const int scroll = view->EstimatedHeight() - 120;
    view->SelectFrom(10, scroll + 30);
    view->SelectTo(200, scroll + 80);
    const std::string selected = Text(*view);
    ASSERT_FALSE(selected.empty());
    const auto end = [&] { return Picture(*view, view->EstimatedHeight() - 120, width); };
    const auto shown = end();
    const std::string wide = ResultsRow(502, "EURUSD, GBPUSD, USDCHF and AUDNZD");
    for (const std::string& added : {ResultsRow(501), wide}) {
        SCOPED_TRACE(added);
        rows.insert(rows.begin(), added);
        view->Load(ResultsPage(rows), "/pages/pending.html", true);
        EXPECT_LT(view->LastLayoutBytes(), page.size() / 8);
        EXPECT_FALSE(view->LaidOutWhole());
        EXPECT_EQ(Text(*view), selected);
        // Shown, not only kept: the end looks as it did while the columns
        // keep their widths.
        if (added != wide)
            EXPECT_TRUE(end() == shown);
    }
    // And at their new widths it differs from the end without it.
    const auto after = end();
    // Once the rows between are laid out, a notice moves it down with its
    // rows in the top's pieces.
    view->LayOutTo(INT_MAX);
    rows.insert(rows.begin(), ResultsRow(503));
    view->Load(ResultsPage(rows), "/pages/pending.html", true);
    EXPECT_EQ(Text(*view), selected);
    EXPECT_TRUE(end() == after);
    view->ClearSelection();
    EXPECT_FALSE(end() == after);
}

// The program's order rows: a picture for the ticket's origin, and the
// direction's arrow and words in a table of their own in their cell.
std::string OrderRow(int ticket, const std::string& pair)
{
    std::string row = "<TR>\r\n<TD class='data'>" + std::to_string(ticket) + "</TD>\r\n";
    row += "<TD class='data'><img border=0 src='manual.png' alt='MANUAL TRADE'></TD>\r\n";
    row += "<TD class='data'>Trend Rider</TD>\r\n<TD class='data'>" + pair + "</TD>\r\n";
    row += "<TD class='data' valign=center><table width=100% align=left border=0 cellpadding=0 cellspacing=0><TR>"
           "<TD width=30><img border=0 src='up.png'></TD><TD class='data' align=center>BUY LIMIT ORDER</TD></TR>"
           "</table></TD>\r\n";
    for (const char* cell : {"1.2345", "1.2375", "30", "1.2405", "60", "-", "-", "1.2315", "30"})
        row += std::string("<TD class='data'>") + cell + "</TD>\r\n";
    return row + "<TD class='data'>" + std::to_string(10 + ticket % 13) + ":00:00</TD>\r\n</TR>\r\n";
}

// An order page of such rows under its fifteen headings.
std::string OrderPage(const std::vector<std::string>& rows)
{
    std::string page = ResultsHead.substr(0, ResultsHead.find("<TR>")) + "<TR>";
    for (const char* heading : {"Ticket", "Origin", "Strategy", "Pair", "Direction", "Entry", "Target 1", "Pips",
                                "Target 2", "Pips", "Target 3", "Pips", "Stop Loss", "Pips", "Expiry Time"})
        page += std::string("<TH>") + heading + "</TH>";
    page += "</TR>\r\n";
    for (const std::string& row : rows)
        page += row;
    return page;
}

// A selection near the end of an order page of the program's rows, laid
// out whole, then a notice whose row widens a column: the selection shows
// again on its rows where the window shows them, with the same text,
// though the rows' text is laid out in other lines at the new widths.
TEST(HtmlViewResults, ASelectionOnTheProgramsOrderRowsShowsAgainAfterANoticeThatWidensAColumn)
{
    const int width = 1000;
    const int height = 400;
    std::vector<std::string> rows;
    for (int ticket = 1400; ticket > 1000; --ticket)
        rows.push_back(OrderRow(ticket, "EURUSD"));
    auto view = PageView(false, width);
    view->SetViewport(width, height);
    view->Load(OrderPage(rows), "/pages/pending.html");
    view->LayOutTo(INT_MAX);
    const int scroll = view->EstimatedHeight() - height;
    view->SelectFrom(10, scroll + 250);
    view->SelectTo(300, scroll + 330);
    const std::string selected = Text(*view);
    ASSERT_NE(selected.find("BUY LIMIT ORDER"), std::string::npos) << selected;
    rows.insert(rows.begin(), OrderRow(1401, "EURUSD, GBPUSD, USDCHF and AUDNZD"));
    view->Load(OrderPage(rows), "/pages/pending.html", true);
    // The window kept where it was, one row above the end now (laid out
    // there from the top: the browser does that for a window not at the
    // end by the estimate).
    view->LayOutShown(scroll, scroll + height, false);
    EXPECT_EQ(Text(*view), selected);
    // The picture of the rows the selection is on, a row further down.
    const int down = view->ContentHeight() - height - scroll;
    const auto shown = Picture(*view, scroll + 240 + down, width);
    view->ClearSelection();
    EXPECT_FALSE(Picture(*view, scroll + 240 + down, width) == shown);
}

// A selection on an order page's headings, and a notice that takes the
// page's last ticket from it: the page left has no rows to read by pieces
// and is read afresh, and the selection stays on its text.
TEST(HtmlViewResults, ASelectionStaysOnItsTextWhenANoticeLeavesThePageNoRowsToReadByPieces)
{
    const int width = 1000;
    std::vector<std::string> rows;
    for (int ticket = 1400; ticket > 1300; --ticket)
        rows.push_back(OrderRow(ticket, "EURUSD"));
    auto view = PageView(false, width);
    view->Load(OrderPage(rows), "/pages/pending.html");
    ASSERT_FALSE(view->LaidOutWhole());
    // The headings' row, from "Ticket" on.
    view->SelectFrom(2, 25);
    view->SelectTo(400, 25);
    const std::string selected = Text(*view);
    ASSERT_EQ(selected.rfind("Ticket", 0), 0u) << selected;
    rows.clear();
    view->Load(OrderPage(rows), "/pages/pending.html", true);
    EXPECT_EQ(Text(*view), selected);
}

// A notice that widens a column of an order page laid out whole, read by
// a window in its middle or at its end: the window keeps its place (the
// rows it showed, moved down by the row added above; the end), and that
// screen is laid out at the new widths, not the rows above it.
TEST(HtmlViewResults, ANoticeThatWidensAColumnKeepsTheReadersPlaceAndLaysOutThatScreen)
{
    const int width = 400;
    const int height = 120;
    for (const bool atTheEnd : {false, true}) {
        SCOPED_TRACE(atTheEnd ? "at the end" : "in the middle");
        std::vector<std::string> rows;
        for (int ticket = 1300; ticket > 100; --ticket)
            rows.push_back(ResultsRow(ticket));
        const std::string page = ResultsPage(rows);
        auto view = PageView(false, width);
        view->Load(page, "/pages/pending.html");
        view->LayOutTo(INT_MAX);
        const int whole = view->ContentHeight();
        int top = atTheEnd ? whole - height : whole / 2;
        const int before = top;
        const std::string wide = ResultsRow(1301, "EURUSD, GBPUSD, USDCHF and AUDNZD");
        rows.insert(rows.begin(), wide);
        const std::string next = ResultsPage(rows);
        view->Load(next, "/pages/pending.html", true, &top);
        EXPECT_LT(view->LastLayoutBytes(), page.size() / 8);
        EXPECT_FALSE(view->LaidOutWhole());
        auto fresh = PageView(true, width);
        fresh->Load(next, "/pages/pending.html");
        const int row = fresh->ContentHeight() - whole;
        if (atTheEnd) {
            EXPECT_EQ(top, INT_MAX);
            top = view->EstimatedHeight() - height;
            EXPECT_TRUE(Picture(*view, top, width) == Picture(*fresh, fresh->ContentHeight() - height, width));
        } else {
            // Where the estimate puts those rows (a stretch laid out apart)
            // they show what the page shows a row further down.
            EXPECT_TRUE(Picture(*view, top, width) == Picture(*fresh, before + row, width));
        }
    }
}

TEST(HtmlPieces, ATableOfRowsAloneIsReadRowByRow)
{
    const std::string head = "<html><head></head><body>";
    const struct {
        const char* stretch;
        bool rows;
        std::vector<std::size_t> starts;  // in the stretch
    } cases[] = {
        {"<h1>x</h1>\r\n<table>\r\n<tr><td>a</td></tr>\r\n<TR><TD>b\r\n", true, {21, 42, 53}},
        {"<table><tbody><tr><td>a</td></tr></tbody></table>\r\n", true, {14, 41}},
        {"<table></table>", true, {7}},
        {"<table><tr><td>a<table><tr><td>b</td></tr></table></td></tr></table>", true, {7, 60}},
        {"<table><tr><td>a</td></tr></table><p>after</p>", false, {}},
        {"<table><thead><tr><th>a</th></tr></thead><tr><td>b</td></tr></table>", false, {}},
        {"<table><tr><td>a</td></tr>stray</table>", false, {}},
        {"<table><td>a</td></table>", false, {}},
        {"<table><tr><td>a</td></tr><!-- note --></table>", false, {}},
        {"<div>no table</div>", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stretch);
        html::TTableRows rows;
        ASSERT_EQ(html::ReadTableRows(head, c.stretch, 1000, rows), c.rows);
        if (!c.rows)
            continue;
        std::vector<std::size_t> starts;
        for (const std::size_t start : rows.starts)
            starts.push_back(start - 1000);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(std::string_view(c.stretch).substr(rows.tag - 1000, rows.tagEnd - rows.tag).substr(0, 6), "<table");
    }
}

// The rows of a long table taken as written read as the engine's reader
// reads them, or are left to it: never other rows, cells or texts.
TEST(HtmlPieces, RowsTakenAsWrittenAreTheRowsTheReaderReads)
{
    const std::string head = "<html><head></head><body>";
    const std::string rows = "<TR valign=center bgcolor='#BCF6BB'>\r\n<TD class='data'>1 &amp; 2</TD>\r\n"
                             "<TD class='data'><table width=100%><TR><TD width=30><img src='a>b'></TD><TD>Buy</TD>"
                             "</TR></table></TD>\r\n</TR>\r\n<tr><td>x</td><td>y<br>z</td></tr>\r\n";
    const struct {
        std::string body;
        bool plain;  // taken as written
    } cases[] = {
        {"<h1>x</h1>\r\n<table>\r\n" + rows, true},
        {"<table>\r\n" + rows + "</table>\r\n</body>\r\n</html>\r\n", true},
        {"<table>" + rows + "</table><p>after</p>", false},
        {"<table>" + rows + "<tr><td>a</td>stray</tr>", false},
        {"<table>" + rows + "<tr><td>a<!-- x --></td></tr>", false},
        {"<table>" + rows + "<tr><td>a</td></tr><!-- x -->", false},
        {"<table>" + rows + "<tr><td colspan=2>a</td></tr>", false},
        {"<table>" + rows + "<tr><td>a<td>b</td></tr>", false},
        {"<table>" + rows + "<tr><td>a</td><td>b", false},
        {"<table>" + rows + "<tr><td><script>x</script></td></tr>", false},
        {"<table>" + rows + "<tr><td title=it's>a</td></tr>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string source = head + c.body;
        html::TTableRows scanned;
        html::TRowCells scannedTexts;
        ASSERT_EQ(html::ScanTableRows(source, head.size(), scanned, scannedTexts), c.plain);
        if (!c.plain)
            continue;
        html::TTableRows read;
        html::TRowCells readTexts;
        ASSERT_TRUE(
            html::ReadTableRows(head, std::string_view(source).substr(head.size()), head.size(), read, &readTexts));
        EXPECT_EQ(scanned.tag, read.tag);
        EXPECT_EQ(scanned.tagEnd, read.tagEnd);
        EXPECT_EQ(scanned.starts, read.starts);
        EXPECT_EQ(scannedTexts, readTexts);
    }
}
