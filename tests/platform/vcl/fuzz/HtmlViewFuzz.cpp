// Loads arbitrary bytes as a page, lays it out at two widths and paints it,
// selects its text in every way a reader can and paints the selection; then
// grows the page from its first half to the whole; and shows it, its body
// over again to 56 KB, at its middle before its top is laid out. The contract: never
// crash, never hang. The body finder and the address
// resolver see the same bytes.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi/Font.h"
#include "platform/vcl/HtmlView.h"
#include "tests/platform/vcl/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Pages come from files the program writes and from outside sites; very
    // large ones are slow to lay out, not wrong.
    if (size > 16384)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)HtmlBodySource(bytes);
    (void)ResolveHtmlUrl("http://site.test/a/b.html", AnsiString(bytes.substr(0, 64)));
    (void)FileUrlToPath(AnsiString(bytes.substr(0, 64)));

    THtmlView view(nullptr);
    view.SetDefaultFont(TestFontFaceName, 13);
    view.SetViewport(160, 120);
    view.Load(bytes, "/fuzz/page.html");
    view.Draw(FuzzTarget(), 0, -view.ContentHeight() / 2, RECT{0, 0, 160, 120});
    view.SetViewport(37, 120);
    view.Draw(FuzzTarget(), 0, 0, RECT{0, 0, 160, 120});
    (void)view.MouseMove(5, 5, 5, 5);
    (void)view.MouseDown(5, 5, 5, 5);
    (void)view.MouseUp(5, 5, 5, 5);
    (void)view.BodyText();
    (void)view.SelectFrom(3, 3);
    (void)view.SelectTo(30, 200);
    view.Draw(FuzzTarget(), 0, 0, RECT{0, 0, 160, 120});
    (void)view.SelectedText();
    (void)view.SelectWord(10, 8);
    (void)view.SelectedText();
    (void)view.SelectParagraph(20, 20);
    (void)view.SelectedText();
    (void)view.SelectAll();
    (void)view.SelectedText();
    view.Draw(FuzzTarget(), 0, -20, RECT{0, 0, 160, 120});
    // The same page again, keeping the selection.
    view.Load(bytes, "/fuzz/page.html", true);
    (void)view.SelectedText();

    // The page grown from its first half, as a page the program appends to
    // grows between two loads: laid out in pieces where it can be.
    THtmlView grown(nullptr);
    grown.SetDefaultFont(TestFontFaceName, 13);
    grown.SetViewport(160, 120);
    grown.Load(bytes.substr(0, size / 2), "/fuzz/page.html");
    (void)grown.SelectAll();
    grown.Load(bytes, "/fuzz/page.html", true);
    grown.Draw(FuzzTarget(), 0, -grown.ContentHeight() / 2, RECT{0, 0, 160, 120});
    (void)grown.SelectedText();
    (void)grown.BodyText();
    (void)grown.MouseMove(5, 5, 5, 5);
    (void)grown.MouseUp(5, 5, 5, 5);

    // The page with its body over again to 56 KB, long enough to be shown at
    // its middle by the estimate (the thumb dragged there) before its top
    // reaches it: a stretch laid out apart there, selected in, then the
    // end, then the rest laid out while the loop idles. A body that leaves
    // tables open would nest them as many times as deep, which the engine lays
    // out in a time that grows with the depth's power: not repeated.
    const std::size_t tag = bytes.find("<body");
    const std::size_t close = tag == std::string_view::npos ? tag : bytes.find('>', tag);
    const std::size_t body = close == std::string_view::npos ? 0 : close + 1;
    std::string lower(bytes.substr(body));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto count = [&lower](std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = lower.find(what); at != std::string::npos; at = lower.find(what, at + 1))
            ++n;
        return n;
    };
    if (count("<table") > count("</table"))
        return 0;
    // Nor one the view lays out whole, not in pieces: a tag in its body
    // that changes the page as a whole.
    for (const std::string_view tag : {"<style", "<link", "<title", "<base", "<meta", "<html", "<body", "<frameset"})
        if (count(tag) > 0)
            return 0;
    std::string longer(bytes);
    while (longer.size() < 57344 && body < bytes.size())
        longer.append(bytes.substr(body));
    THtmlView middle(nullptr);
    middle.SetDefaultFont(TestFontFaceName, 13);
    middle.SetViewport(160, 120);
    middle.Load(longer, "/fuzz/page.html");
    const int half = middle.EstimatedHeight() / 2;
    middle.LayOutShown(half, half + 120, true);
    middle.Draw(FuzzTarget(), 0, -half, RECT{0, 0, 160, 120});
    (void)middle.SelectFrom(3, half + 3);
    (void)middle.SelectTo(30, half + 100);
    middle.LayOutShown(half + 200, half + 320);
    middle.LayOutEnd(120);
    (void)middle.SelectedText();
    // Far enough for the top to meet the stretch.
    for (int turn = 0; turn < 8 && middle.LayOutMore(); ++turn) {
    }
    (void)middle.SelectedText();
    return 0;
}
