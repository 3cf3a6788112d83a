// Loads arbitrary bytes as a page, lays it out at two widths and paints it,
// selects its text in every way a reader can and paints the selection; then
// grows the page from its first half to the whole; and shows it, its body
// over again to 56 KB, at its middle before its top is laid out. The contract: never
// crash, never hang. The body finder and the address
// resolver see the same bytes.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gumbo.h>

#include "platform/gdi/Font.h"
#include "platform/vcl/HtmlView.h"
#include "tests/platform/vcl/fuzz/FuzzTarget.h"

namespace {

// How deep a page's elements and its tables within tables nest, as the
// engine's parser builds its tree.
struct TNesting {
    int elements = 0;
    int tables = 0;
};

TNesting Nesting(std::string_view page)
{
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    TNesting deepest;
    struct TAt {
        const GumboNode* node;
        TNesting nesting;
    };
    std::vector<TAt> left{{output->root, {1, 0}}};
    while (!left.empty()) {
        const TAt at = left.back();
        left.pop_back();
        deepest.elements = std::max(deepest.elements, at.nesting.elements);
        deepest.tables = std::max(deepest.tables, at.nesting.tables);
        const GumboVector& children = at.node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                left.push_back(
                    {child,
                     {at.nesting.elements + 1, at.nesting.tables + (child->v.element.tag == GUMBO_TAG_TABLE ? 1 : 0)}});
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Pages come from files the program writes and from outside sites; very
    // large ones are slow to lay out, not wrong.
    if (size > 16384)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // So are elements nested thousands deep: the engine looks a property up
    // through every element around the one it styles.
    const TNesting once = Nesting(bytes);
    if (once.elements > 512)
        return 0;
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
    // end, then the rest laid out (the whole page asked about). A body that leaves
    // an element open nests each copy inside the last one; the engine lays
    // out nested tables in a time that grows with the depth's power, and any
    // element in a time that grows with the depth's square: such a body is
    // not repeated. Whether it does is asked of the parser the engine uses,
    // since what closes a tag is its rules, not the text's look.
    const std::size_t tag = bytes.find("<body");
    const std::size_t close = tag == std::string_view::npos ? tag : bytes.find('>', tag);
    const std::size_t body = close == std::string_view::npos ? 0 : close + 1;
    if (body >= bytes.size())
        return 0;
    const TNesting twice = Nesting(std::string(bytes).append(bytes.substr(body)));
    const std::size_t copies = 57344 / (bytes.size() - body) + 1;
    if (twice.tables > once.tables || static_cast<std::size_t>(twice.elements - once.elements) * copies > 256)
        return 0;
    // Nor one the view lays out whole, not in pieces: a tag in its body
    // that changes the page as a whole.
    std::string lower(bytes.substr(body));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string_view tag : {"<style", "<link", "<title", "<base", "<meta", "<html", "<body", "<frameset"})
        if (lower.find(tag) != std::string::npos)
            return 0;
    std::string longer(bytes);
    while (longer.size() < 57344)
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
    // The top laid out to meet the stretch.
    middle.LayOutTo(INT_MAX);
    (void)middle.SelectedText();
    return 0;
}
