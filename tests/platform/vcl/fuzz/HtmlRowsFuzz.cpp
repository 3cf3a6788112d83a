// A long table's page read again with arbitrary bytes in place of one of
// its rows, as a notice rewrites an order page, then with the row as it
// was: the view keeps its pieces of rows before the change and moves those
// after it where the bytes make rows alone (taken as written or read by the
// engine's reader), and reads the page afresh where they do not; so it
// does with its end (a selection in it) or a stretch of its middle laid
// out apart; and so it does with the page read ahead while its control did
// not show, then loaded. An input with bytes above ASCII is tried on a page
// whose rows have names beyond ASCII in Windows-1252, as the program writes
// its pages (read in place as a page in UTF-8 is). The contract: never
// crash, never hang, and the elements the rows were read in live as long as
// the table that took them.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/Font.h"
#include "platform/vcl/HtmlView.h"
#include "tests/platform/vcl/fuzz/FuzzTarget.h"

namespace {

// A row, its pair's name beyond ASCII in Windows-1252 (`western`).
std::string Row(int ticket, bool western = false)
{
    return "<TR>\r\n<TD class='data'>" + std::to_string(ticket) + "</TD>\r\n<TD class='data'>" +
           (western ? "EUR / CHF Z\xFCrich" : "EURUSD") + "</TD>\r\n" +
           "<TD class='data'><table border=0 cellpadding=0 cellspacing=0><tr><td>B</td><td>Buy</td></tr></table>" +
           "</TD>\r\n<TD class='data'>1.2" + std::to_string(ticket % 1000) + "</TD>\r\n</TR>\r\n";
}

// The page with `row` in the place of the sixth row: long enough for the
// view to keep its table.
std::string Page(std::string_view row, bool western = false)
{
    std::string page =
        "<html>\r\n<head>\r\n<style>\r\nbody { margin: 0; font-size: 13px; }\r\n"
        "table.results { border-collapse: collapse; width: 100%; }\r\n"
        "td.data { padding: 2px 4px; border-bottom: 1px solid #D6DCE8; white-space: nowrap; }\r\n</style>\r\n"
        "</head>\r\n<body>\r\n<h1>Pending Orders</h1>\r\n"
        "<table class='results' border=0 cellpadding=0 cellspacing=0>\r\n"
        "<TR><TH>Ticket</TH><TH>Pair</TH><TH>Direction</TH><TH>Entry</TH></TR>\r\n";
    for (int ticket = 1000; ticket > 800; --ticket)
        page += ticket == 995 ? std::string(row) : Row(ticket, western);
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool western = std::any_of(input.begin(), input.end(), [](char c) { return (c & 0x80) != 0; });
    static const std::string ascii = Page(Row(995));
    static const std::string named = Page(Row(995, true), true);
    const std::string& plain = western ? named : ascii;
    const auto made = [](const std::string& page) {
        auto* view = new THtmlView(nullptr);
        view->SetDefaultFont(TestFontFaceName, 13);
        view->SetViewport(160, 120);
        view->Load(page, "/fuzz/pending.html");
        return view;
    };
    static THtmlView* asciiView = made(ascii);
    static THtmlView* namedView = made(named);
    THtmlView* view = western ? namedView : asciiView;
    const std::string changed = Page(input, western);
    view->Load(changed, "/fuzz/pending.html", true);
    view->Draw(FuzzTarget(), 0, -view->ContentHeight() / 2, RECT{0, 0, 160, 120});
    (void)view->SelectAll();
    (void)view->SelectedText();
    view->Load(plain, "/fuzz/pending.html", true);
    view->Draw(FuzzTarget(), 0, -40, RECT{0, 0, 160, 120});
    (void)view->SelectedText();
    view->ClearSelection();
    // Shown at its end first (End pressed), the rows laid out apart there,
    // then in its middle by the estimate, each meeting the change (for
    // every other input: a view laid out afresh costs several).
    if (size % 2 == 0) {
        // Laid out ahead while its control did not show, over the page's
        // head alone, by as many steps as the input's size says, then
        // loaded (every other even input).
        if (size % 4 != 0)
            return 0;
        THtmlView ahead(nullptr);
        ahead.SetDefaultFont(TestFontFaceName, 13);
        ahead.SetViewport(160, 120);
        ahead.Load(plain.substr(0, plain.find("<TR>")), "/fuzz/pending.html");
        for (std::size_t step = 0; step <= size / 4 % 4 && ahead.ReadAhead(changed, "/fuzz/pending.html", 160, 120);)
            ++step;
        ahead.Load(changed, "/fuzz/pending.html");
        ahead.Draw(FuzzTarget(), 0, 0, RECT{0, 0, 160, 120});
        (void)ahead.SelectAll();
        (void)ahead.SelectedText();
        return 0;
    }
    THtmlView ended(nullptr);
    ended.SetDefaultFont(TestFontFaceName, 13);
    ended.SetViewport(160, 120);
    ended.Load(plain, "/fuzz/pending.html");
    ended.LayOutEnd(120);
    // A selection in the end, kept through the change.
    const int endTop = ended.EstimatedHeight() - 120;
    ended.SelectFrom(5, endTop + 20);
    ended.SelectTo(150, endTop + 100);
    ended.Load(changed, "/fuzz/pending.html", true);
    (void)ended.SelectedText();
    ended.Draw(FuzzTarget(), 0, 120 - ended.EstimatedHeight(), RECT{0, 0, 160, 120});
    const int half = ended.EstimatedHeight() / 2;
    ended.LayOutShown(half, half + 120, true);
    // Read again by a window that keeps its place there.
    int top = half;
    ended.Load(plain, "/fuzz/pending.html", true, &top);
    ended.Draw(FuzzTarget(), 0, -half, RECT{0, 0, 160, 120});
    ended.LayOutTo(INT_MAX);
    return 0;
}
