// Loads arbitrary bytes as a page, lays it out at two widths and paints it,
// selects its text in every way a reader can and paints the selection; then
// grows the page from its first half to the whole. The contract: never
// crash, never hang. The body finder and the address
// resolver see the same bytes.
#include <cstddef>
#include <cstdint>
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
    return 0;
}
