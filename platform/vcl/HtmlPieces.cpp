// The rules that cut a page into pieces (see HtmlPieces.h).
#include "platform/vcl/HtmlPieces.h"

#include "platform/vcl/HtmlText.h"

#include <gumbo.h>
#include <litehtml/litehtml.h>

// The engine's element headers need the declarations litehtml.h brings first.
#include <litehtml/el_text.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace html {

namespace {

// What a stretch of the body is followed by for the test of where the
// reader stands: an element no page holds.
constexpr std::string_view EndMark = "<mg-piece-end></mg-piece-end>";

// Finds the first direct child element of `parent` with tag `tag`. It looks only one level down,
// so the body is found only as a child of the root element. It gives nullptr for a null parent or
// one that is not an element.
const GumboNode* ChildElement(const GumboNode* parent, GumboTag tag)
{
    if (parent == nullptr || parent->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    const GumboVector& children = parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            return child;
    }
    return nullptr;
}

// An element that changes the page as a whole wherever it stands.
bool ChangesThePage(const GumboNode* node)
{
    // Template nodes carry element data in the reader's tree, so they are searched like elements.
    // Text, comments and white space never change the page.
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return false;
    switch (node->v.element.tag) {
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_META: return true;
    default: break;
    }
    // A style or meta nested at any depth changes the page just as much, so the whole subtree is
    // searched. The cost grows with the subtree's size.
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        if (ChangesThePage(static_cast<const GumboNode*>(children.data[i])))
            return true;
    return false;
}

// Only the mark's start tag is compared. The reader keeps an unknown element's source text in
// original_tag, and EndMark.substr up to the first '>' is that start tag. A mark the reader
// foster-parented out of an open table stands where the table put it, not after the stretch, so it
// does not count.
bool IsEndMark(const GumboNode* node)
{
    if (node == nullptr || node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_UNKNOWN ||
        (node->parse_flags & GUMBO_INSERTION_FOSTER_PARENTED) != 0)
        return false;
    const GumboStringPiece& tag = node->v.element.original_tag;
    return std::string_view(tag.data, tag.length) == EndMark.substr(0, EndMark.find('>') + 1);
}

}  // namespace

TPieceEnd ReadStretch(std::string_view head, std::string_view stretch)
{
    // Start tags of the root and the body add their attributes to the
    // page's; a frame set replaces the body.
    for (std::string_view tag : {"<html", "<body", "<frameset"})
        if (FindTag(stretch, tag) != std::string_view::npos)
            return TPieceEnd::Whole;
    // The stretch is read after the head, so it starts in the state the head leaves the reader in.
    // The mark is put after it to see what the stretch left open.
    std::string text;
    text.reserve(head.size() + stretch.size() + EndMark.size());
    text.append(head).append(stretch).append(EndMark);
    // The reader's output points into `text`, so `text` must outlive it. It is destroyed below
    // before `text` goes out of scope.
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    // Open is the default. A read with no body, or a body whose last child is not the mark, keeps
    // it, and PieceEnd then widens the stretch.
    TPieceEnd end = TPieceEnd::Open;
    if (const GumboNode* body = ChildElement(output->root, GUMBO_TAG_BODY)) {
        const GumboVector& children = body->v.element.children;
        // The loop stops at the first child that makes the result Whole. Only the body's children
        // are searched here, each through its own subtree.
        for (unsigned i = 0; i < children.length && end != TPieceEnd::Whole; ++i)
            if (ChangesThePage(static_cast<const GumboNode*>(children.data[i])))
                end = TPieceEnd::Whole;
        // The mark is the body's last child where nothing was left open: an
        // open element would hold it, a formatting element to reopen would
        // wrap it, an open comment or tag would swallow it, and an open
        // table would put it in front of itself.
        if (end != TPieceEnd::Whole && children.length > 0 &&
            IsEndMark(static_cast<const GumboNode*>(children.data[children.length - 1])))
            end = TPieceEnd::Clean;
    }
    // The output is freed before the text checks below, which need only `stretch`.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    // A closed body (what follows is still read into it, but from another
    // state) and a CR that the next stretch's LF would pair with.
    if (end == TPieceEnd::Clean &&
        (FindTag(stretch, "</body") != std::string_view::npos || FindTag(stretch, "</html") != std::string_view::npos ||
         (!stretch.empty() && stretch.back() == '\r')))
        end = TPieceEnd::Open;
    // For example, a stretch ending in "<p>a</p>\r" reads Clean in the reader but is returned
    // Open, and so is one holding "</body>". PieceEnd then goes on to a later cut for both.
    return end;
}

// A text scan with no reader. It answers true for any '<' followed by one of the names, in any
// case, and then by the text's end, '>', '/' or white space. It does this even inside a comment or
// script text, so true means only "maybe". End tags never match, since '/' is not a first letter
// in the list.
bool MayChangeThePage(std::string_view stretch)
{
    // The tags ChangesThePage names, with those ReadStretch finds by text.
    // A page's length of tags goes by, so a name is compared only where
    // its first letter stands.
    static constexpr std::string_view names[] = {"style", "link", "title", "base", "meta", "html", "body", "frameset"};
    // Lowers ASCII letters only; any other byte is compared as it stands.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t at = stretch.find('<'); at != std::string_view::npos; at = stretch.find('<', at + 1)) {
        const std::string_view tag = stretch.substr(at + 1);
        // A '<' as the last byte has no name after it, and no later '<' can follow, so the scan
        // ends with false.
        if (tag.empty())
            return false;
        // Only the first letters of the listed names pass: s, l, t, b, m, h and f. Most tags are
        // skipped after one comparison.
        const char first = lower(tag[0]);
        if (first != 's' && first != 'l' && first != 't' && first != 'b' && first != 'm' && first != 'h' &&
            first != 'f')
            continue;
        // Two names can share a first letter ("base" and "body"), so every name with that letter
        // is tried.
        for (const std::string_view name : names) {
            if (name[0] != first)
                continue;
            std::size_t i = 1;
            while (i < name.size() && i < tag.size() && lower(tag[i]) == name[i])
                ++i;
            // For example, "<Body class=x>" passes "body" at i=4 with a blank after it. "<bodyx>"
            // fails on 'x', and "<b>" fails both names starting with 'b'.
            if (i == name.size() && (i == tag.size() || tag[i] == '>' || tag[i] == '/' ||
                                     std::isspace(static_cast<unsigned char>(tag[i])) != 0))
                return true;
        }
    }
    return false;
}

// Gives the source offset just past the body's start tag, when the reader takes that tag as the
// body's own and the head leaves nothing open. Otherwise it gives 0. It reads the source up to
// that '>' plus the end mark.
std::size_t HeadEnd(std::string_view source)
{
    const std::size_t open = FindTag(source, "<body");
    if (open == std::string_view::npos)
        return 0;
    const std::size_t close = source.find('>', open);
    if (close == std::string_view::npos)
        return 0;
    const std::string_view head = source.substr(0, close + 1);
    std::string text(head);
    text.append(EndMark);
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    const GumboNode* body = ChildElement(output->root, GUMBO_TAG_BODY);
    // original_tag points into the text that was read. Data equal to text.data()+open means the
    // body was opened by the tag FindTag found, not made up by the reader earlier. The mark being
    // the body's only child means nothing from the head is still open around it.
    const bool own = body != nullptr && body->v.element.original_tag.data == text.data() + open &&
                     body->v.element.children.length == 1 &&
                     IsEndMark(static_cast<const GumboNode*>(body->v.element.children.data[0]));
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return own ? close + 1 : 0;
}

bool MayBeCut(std::string_view source, std::size_t headEnd)
{
    if (headEnd == 0 || !HeadSelectorsKeepToAncestors(source.substr(0, headEnd)))
        return false;
    // Reading the body costs what its length costs, so it is read only
    // where its text may hold a tag that changes the page as a whole.
    const std::string_view body = source.substr(headEnd);
    // The whole body is read only when the cheap scan found a possible name. Both Open and Clean
    // allow cutting; only Whole forbids it.
    return !MayChangeThePage(body) || ReadStretch(source.substr(0, headEnd), body) != TPieceEnd::Whole;
}

// The piece starting at `at` ends at the first cut at or after at+pieceBytes whose stretch reads
// Clean or Whole, or at the source's end. `read` tells the caller how that last stretch read. Each
// widening reads the stretch again from `at`, so one long open element costs reads that grow with
// its length.
std::size_t PieceEnd(std::string_view source, std::size_t headEnd, std::size_t at, std::size_t pieceBytes,
                     TPieceEnd& read)
{
    const std::string_view head = source.substr(0, headEnd);
    std::size_t end = NextCut(source, at + pieceBytes);
    read = ReadStretch(head, source.substr(at, end - at));
    while (read == TPieceEnd::Open && end < source.size()) {
        // Searches on from past the current cut, so each pass moves `end` forward. The loop ends
        // once a cut lands on source.size().
        end = NextCut(source, end + 1);
        read = ReadStretch(head, source.substr(at, end - at));
    }
    return end;
}

// A cut goes before a line starting with a start tag: '<' right after a newline, then a letter.
// End tags, comments and declarations are skipped. Table parts, list items and options are skipped
// too. The result is the '<' position, or source.size() when no line qualifies.
std::size_t NextCut(std::string_view source, std::size_t from)
{
    static constexpr std::string_view inner[] = {"<tr",  "<td",       "<th", "<tbody", "<thead", "<tfoot", "<caption",
                                                 "<col", "<colgroup", "<li", "<dt",    "<dd",    "<option"};
    for (std::size_t at = source.find("\n<", std::min(from, source.size())); at != std::string_view::npos;
         at = source.find("\n<", at + 1)) {
        const std::string_view tag = source.substr(at + 1);
        // Each name is compared only within a window of its length plus one character, so only the
        // tag at the line's start is matched, not one later on the line.
        if (tag.size() > 1 && std::isalpha(static_cast<unsigned char>(tag[1])) != 0 &&
            std::none_of(std::begin(inner), std::end(inner),
                         [tag](std::string_view name) { return FindTag(tag.substr(0, name.size() + 1), name) == 0; }))
            return at + 1;
    }
    return source.size();
}

// Strips comments, then walks the rules. At-rules without a block are skipped to their ';'. @media
// and @supports blocks are entered, and other at-rule blocks are skipped whole. Every remaining
// selector list must hold no '+', '~' or ':'. Those mark sibling combinators and pseudo-classes,
// and some of these, such as :last-child, depend on what follows an element. Empty CSS gives true.
bool SelectorsKeepToAncestors(std::string_view css)
{
    std::string text;
    text.reserve(css.size());
    for (std::size_t i = 0; i < css.size(); ++i) {
        if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            // An unclosed comment drops the rest of the text, so nothing after it is checked.
            if (end == std::string_view::npos)
                break;
            // The loop's ++i then steps past the comment's closing slash.
            i = end + 1;
            continue;
        }
        text += css[i];
    }
    // Skips a { } block (with blocks inside) from its opening brace.
    auto skipBlock = [&text](std::size_t open) {
        int depth = 0;
        for (std::size_t i = open; i < text.size(); ++i) {
            if (text[i] == '{')
                ++depth;
            else if (text[i] == '}' && --depth == 0)
                return i + 1;
        }
        return text.size();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        // A '}' here is the end of an entered @media or @supports block, passed over like blank
        // space.
        if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == '}' || c == ';') {
            ++at;
            continue;
        }
        const std::size_t brace = text.find('{', at);
        if (c == '@') {
            const std::size_t semicolon = text.find(';', at);
            // For example, "@import url(a.css);" has its ';' before any '{' and is skipped up to
            // and past the ';'.
            if (brace == std::string::npos || (semicolon != std::string::npos && semicolon < brace)) {
                at = semicolon == std::string::npos ? text.size() : semicolon + 1;
                continue;
            }
            const std::string_view rule = std::string_view(text).substr(at, brace - at);
            // The rules inside a media or supports block are read on.
            at = StartsWithNoCase(rule, "@media") || StartsWithNoCase(rule, "@supports") ? brace + 1 : skipBlock(brace);
            continue;
        }
        // Text with no '{' after it holds no more rules, so the answer stays true.
        if (brace == std::string::npos)
            break;
        const std::string_view selectors = std::string_view(text).substr(at, brace - at);
        // "ul > li, p a" passes, while "h1 + p" and "li:first-child" fail.
        if (selectors.find_first_of("+~:") != std::string_view::npos)
            return false;
        at = skipBlock(brace);
    }
    return true;
}

// Checks each style element in the head. A style start tag with no '>' gives false. A style with
// no end tag is checked up to the head's end. Linked style sheets are not read here.
bool HeadSelectorsKeepToAncestors(std::string_view head)
{
    for (std::size_t open = FindTag(head, "<style"); open != std::string_view::npos;
         open = FindTag(head, "<style", open + 1)) {
        const std::size_t start = head.find('>', open);
        if (start == std::string_view::npos)
            return false;
        const std::size_t close = FindTag(head, "</style", start);
        if (!SelectorsKeepToAncestors(
                head.substr(start + 1, close == std::string_view::npos ? std::string_view::npos : close - start - 1)))
            return false;
    }
    return true;
}

namespace {

bool WhiteSpace(const GumboNode* node)
{
    return node->type == GUMBO_NODE_WHITESPACE;
}

// A node the reader moved out of a table to stand in front of it (foster parenting).
bool Moved(const GumboNode* node)
{
    return (node->parse_flags & GUMBO_INSERTION_FOSTER_PARENTED) != 0;
}

// The text of `node` and of all inside it.
void AppendText(const GumboNode* node, std::string& text)
{
    // The reader gives text nodes their text with character references already read. Comments and
    // other node types add nothing.
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE) {
        text += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        AppendText(static_cast<const GumboNode*>(children.data[i]), text);
}

// The texts of a row's cells; false for a cell spanning rows or columns.
bool ReadCells(const GumboNode* row, std::vector<std::string>& texts)
{
    // Only element children count as cells; text between cells is passed over. On false, `texts`
    // keeps the cells read before the spanning one.
    const GumboVector& children = row->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* cell = static_cast<const GumboNode*>(children.data[i]);
        if (cell->type != GUMBO_NODE_ELEMENT)
            continue;
        if (gumbo_get_attribute(&cell->v.element.attributes, "colspan") != nullptr ||
            gumbo_get_attribute(&cell->v.element.attributes, "rowspan") != nullptr)
            return false;
        AppendText(cell, texts.emplace_back());
    }
    return true;
}

}  // namespace

// Reads head plus stretch, where the stretch starts at source offset `at`. It succeeds only when
// the body's last element is a table whose start tag lies in the stretch, with no comment or
// foster-parented child. Nothing may have been moved in front of it, and its only part may be one
// tbody (or none) holding real rows. It fills the start tag's span, each row's start and a closing
// entry, all as source offsets.
bool ReadTableRows(std::string_view head, std::string_view stretch, std::size_t at, TTableRows& rows, TRowCells* texts)
{
    std::string text;
    text.reserve(head.size() + stretch.size());
    text.append(head).append(stretch);
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
    // The source offset of a place in the text read.
    const auto source = [&](std::size_t offset) { return offset - head.size() + at; };
    const auto read = [&]() -> bool {
        const GumboNode* body = ChildElement(output->root, GUMBO_TAG_BODY);
        if (body == nullptr)
            return false;
        const GumboVector& children = body->v.element.children;
        const GumboNode* table = nullptr;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            // `table` ends as the body's last element child. Any comment or moved node among the
            // children fails the read.
            if (Moved(child) || child->type == GUMBO_NODE_COMMENT)
                return false;
            if (child->type == GUMBO_NODE_ELEMENT)
                table = child;
        }
        // A reader-made table has an empty original_tag. A table whose start tag lies in the head
        // was not opened by the stretch.
        if (table == nullptr || table->v.element.tag != GUMBO_TAG_TABLE || table->v.element.original_tag.length == 0 ||
            table->v.element.start_pos.offset < head.size())
            return false;
        // What the reader moved out of the table stands before it, though
        // its text comes after the table's start tag.
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            const GumboSourcePosition& place =
                child->type == GUMBO_NODE_ELEMENT ? child->v.element.start_pos : child->v.text.start_pos;
            // The table's children sit inside it in the tree. A body child whose text starts after
            // the table's start tag must therefore have been moved out of it, and the rows'
            // offsets would no longer hold.
            if (child != table && place.offset >= table->v.element.start_pos.offset &&
                (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEXT))
                return false;
        }
        const GumboNode* group = nullptr;
        const GumboVector& parts = table->v.element.children;
        for (unsigned i = 0; i < parts.length; ++i) {
            const auto* part = static_cast<const GumboNode*>(parts.data[i]);
            if (WhiteSpace(part))
                continue;
            // A caption, head, foot, column group or second body, or stray text, among the table's
            // parts fails the read.
            if (group != nullptr || part->type != GUMBO_NODE_ELEMENT || part->v.element.tag != GUMBO_TAG_TBODY)
                return false;
            group = part;
        }
        rows.tag = source(table->v.element.start_pos.offset);
        rows.tagEnd = rows.tag + table->v.element.original_tag.length;
        rows.starts.clear();
        // `texts` is cleared together with the starts, so the row at index k has its cells at
        // index k.
        if (texts != nullptr)
            texts->clear();
        if (group != nullptr) {
            const GumboVector& cells = group->v.element.children;
            for (unsigned i = 0; i < cells.length; ++i) {
                const auto* row = static_cast<const GumboNode*>(cells.data[i]);
                if (WhiteSpace(row))
                    continue;
                // A row the reader made up (cells with no row's tag) has
                // no text of its own.
                if (row->type != GUMBO_NODE_ELEMENT || row->v.element.tag != GUMBO_TAG_TR ||
                    row->v.element.original_tag.length == 0)
                    return false;
                rows.starts.push_back(source(row->v.element.start_pos.offset));
                if (texts != nullptr && !ReadCells(row, texts->emplace_back()))
                    return false;
            }
        }
        // The rows end where the table does, or with the stretch.
        const GumboStringPiece& end = table->v.element.original_end_tag;
        // The end tag's data points into `text`, so its offset maps back through `source`. A table
        // still open at the stretch's end has its closing entry at the stretch's end.
        rows.starts.push_back(end.length > 0 ? source(end.data - text.data()) : at + stretch.size());
        return true;
    };
    // The lambda reads nodes of `output`, so it runs before the output is destroyed.
    const bool plain = read();
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return plain;
}

namespace {

bool IsBlank(char c)
{
    // HTML's ASCII white space: space, tab, LF, CR and FF.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `text` holds `word` (in small letters), in small or capital letters.
bool HoldsWord(std::string_view text, std::string_view word)
{
    // Only the text's letters are lowered, so `word` must already be in small letters. "COLSPAN=2"
    // holds "colspan", and so does a value such as title="rowspan", which makes ScanRows give up.
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [](char a, char b) { return AsciiLower(a) == b; }) != text.end();
}

// The tag at `at` (its '<'): its name in small letters, "/" before an end
// tag's, and where it ends (after its '>'); false for what is no plain tag
// (a comment, a declaration, a quote out of an attribute's value, a '<'
// inside).
bool PlainTag(std::string_view s, std::size_t at, std::string& name, std::size_t& end)
{
    // For example, <td class="a>b"> gives "td", with the quoted '>' passed over and `end` after
    // the final '>'. <a title=x"y"> fails, because its quote does not follow '='. "<!--" fails,
    // because '!' starts no name. <br/> gives "br".
    std::size_t i = at + 1;
    const bool close = i < s.size() && s[i] == '/';
    i += close ? 1 : 0;
    std::size_t n = i;
    while (n < s.size() && IsAsciiAlnum(s[n]))
        ++n;
    // The name must be followed by a blank, '>' or '/'; a name running to the text's end fails.
    if (n == i || n == s.size() || (!IsBlank(s[n]) && s[n] != '>' && s[n] != '/'))
        return false;
    name.assign(close ? "/" : "");
    for (std::size_t k = i; k < n; ++k)
        name += AsciiLower(s[k]);
    // Blanks are not recorded, so a quote after "= " still counts as a value's opening quote.
    char before = 0;  // the last character not blank outside a quote (a quote's own)
    for (std::size_t k = n; k < s.size(); ++k) {
        const char c = s[k];
        if (c == '"' || c == '\'') {
            if (before != '=')
                return false;
            // The value is passed over whole, to its closing quote.
            k = s.find(c, k + 1);
            // A value whose quote never closes makes the whole tag fail.
            if (k == std::string_view::npos)
                return false;
        } else if (c == '<') {
            return false;
        } else if (c == '>') {
            end = k + 1;
            return true;
        }
        if (!IsBlank(c))
            before = c;
    }
    // The text ended before the tag's '>', so there is no whole tag.
    return false;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Tags inside a cell that change how the text after them reads, or leave the
// table's body: such a row is read by the engine's reader. In order, for a
// binary search.
constexpr std::string_view kNotInAPlainCell[] = {
    "/body",    "/html",     "body",   "frameset", "head",  "html", "iframe",   "math",     "noembed", "noframes",
    "noscript", "plaintext", "script", "select",   "style", "svg",  "template", "textarea", "title",   "xmp"};
// The table's own parts, which end a cell in the reader.
constexpr std::string_view kTableParts[] = {"/caption", "/colgroup", "/tbody",  "/td",   "/tfoot",   "/th",
                                            "/thead",   "/tr",       "caption", "col",   "colgroup", "tbody",
                                            "td",       "tfoot",     "th",      "thead", "tr"};
// Listed finds a name by binary search, which needs both lists in order.
static_assert(std::is_sorted(std::begin(kNotInAPlainCell), std::end(kNotInAPlainCell)));
static_assert(std::is_sorted(std::begin(kTableParts), std::end(kTableParts)));

template <std::size_t N>
bool Listed(std::string_view name, const std::string_view (&names)[N])
{
    // Most tags in a cell are none of these: a look at the first letter
    // passes them over.
    const char first = name.size() > 1 && name[0] == '/' ? name[1] : name.empty() ? 0 : name[0];
    if (std::none_of(std::begin(names), std::end(names),
                     [first](std::string_view listed) { return (listed[0] == '/' ? listed[1] : listed[0]) == first; }))
        return false;
    return std::binary_search(std::begin(names), std::end(names), name);
}

// A cell's text for its width: the common character references read.
void AppendCellText(std::string_view raw, std::string& text)
{
    // Only these six references are read; "&nbsp;" becomes a plain space. Any other '&' is copied
    // as it stands. For example, "a&amp;b&copy;" gives "a&b&copy;".
    static constexpr std::pair<std::string_view, char> kNamed[] = {{"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
                                                                   {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
    for (std::size_t i = 0; i < raw.size();) {
        // With no '&' left, amp is the raw text's size, and the rest is copied whole.
        const std::size_t amp = std::min(raw.find('&', i), raw.size());
        text.append(raw.substr(i, amp - i));
        if (amp == raw.size())
            break;
        const std::string_view rest = raw.substr(amp);
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& pair) { return rest.starts_with(pair.first); });
        if (named != std::end(kNamed)) {
            text += named->second;
            i = amp + named->first.size();
        } else {
            text += '&';
            i = amp + 1;
        }
    }
}

// The rows from `at` (a row's start tag) on, in the plain form.
bool ScanRows(std::string_view s, std::size_t at, TTableRows& rows, TRowCells& texts)
{
    // Reads rows from a row's start tag as plain markup, without the reader. Between rows, only
    // blanks, "<tr" and "</table" are allowed. A row holds only blanks and td or th cells, each
    // closed by its own end tag. After "</table" come only blanks, "</body" and "</html". Anything
    // else, including an end tag left out, gives false.
    std::string name;
    std::size_t end = 0;
    std::size_t i = at;
    for (;;) {
        while (i < s.size() && IsBlank(s[i]))
            ++i;
        if (i == s.size()) {
            // The source ended between rows, so the rows' closing entry is the source's end.
            rows.starts.push_back(s.size());
            return true;
        }
        if (s[i] != '<' || !PlainTag(s, i, name, end))
            return false;
        if (name == "/table") {
            // The table's end tag is the closing entry.
            rows.starts.push_back(i);
            // Nothing after the table but white space and end tags.
            for (std::size_t k = end; k < s.size();) {
                if (IsBlank(s[k])) {
                    ++k;
                    continue;
                }
                // PlainTag writes its tag's end into `k`, which moves the scan on.
                if (s[k] != '<' || !PlainTag(s, k, name, k) || !OneOf(name, {"/body", "/html"}))
                    return false;
            }
            return true;
        }
        if (name != "tr")
            return false;
        rows.starts.push_back(i);
        // The row's cell list is added as its start is recorded, so starts and texts stay one to
        // one.
        std::vector<std::string>& cells = texts.emplace_back();
        for (i = end;;) {
            while (i < s.size() && IsBlank(s[i]))
                ++i;
            if (i == s.size() || s[i] != '<' || !PlainTag(s, i, name, end))
                return false;
            if (name == "/tr") {
                i = end;
                break;
            }
            if (name != "td" && name != "th")
                return false;
            const std::string_view closing = name == "td" ? "/td" : "/th";
            const std::string_view attributes = s.substr(i, end - i);
            // `attributes` is the whole start tag. A spanning cell, or any mention of the words in
            // it, ends the scan with false.
            if (HoldsWord(attributes, "colspan") || HoldsWord(attributes, "rowspan"))
                return false;
            std::string& text = cells.emplace_back();
            // The tables nested in the cell. While it is above 0, their rows and cells do not end
            // this cell.
            int depth = 0;  // the tables inside the cell
            for (std::size_t k = end;;) {
                const std::size_t tag = s.find('<', k);
                // A cell with no plain tag after its text, such as a comment or a '<' in its text,
                // fails.
                if (tag == std::string_view::npos || !PlainTag(s, tag, name, end))
                    return false;
                // Only text between tags is kept, so "<b>1</b>2" gives "12".
                AppendCellText(s.substr(k, tag - k), text);
                k = end;
                if (Listed(name, kNotInAPlainCell))
                    return false;
                if (name == "table") {
                    ++depth;
                } else if (name == "/table") {
                    // A "</table" with no nested table open would close the outer table while the
                    // cell is still open.
                    if (depth-- == 0)
                        return false;
                } else if (depth == 0) {
                    if (name == closing) {
                        i = end;
                        break;
                    }
                    // At depth 0, a cell or row tag before this cell's end tag fails: the reader
                    // would end the cell there.
                    if (Listed(name, kTableParts))
                        return false;
                }
            }
        }
    }
}

}  // namespace

// First reads a growing prefix of the body with the reader, to find the table and its first rows
// the way the engine would. It then scans all the rows from the first one with ScanRows. It
// succeeds only when the scan finds at least one row and agrees with the reader on the rows the
// prefix held whole.
bool ScanTableRows(std::string_view source, std::size_t headEnd, TTableRows& rows, TRowCells& texts)
{
    // The body up to its table's first rows, read by the engine's reader:
    // from a line's end a few kilobytes in, further each time that holds
    // no whole row.
    const std::string_view head = source.substr(0, headEnd);
    for (std::size_t want = 4096;; want *= 4) {
        // The prefix ends at a line's end past headEnd+want. With headEnd at 300, the first try
        // reads to the first newline at or after byte 4396, then 16384 bytes past headEnd, and so
        // on.
        const std::size_t line = source.find('\n', std::min(source.size(), headEnd + want));
        const std::size_t to = line == std::string_view::npos ? source.size() : line + 1;
        TTableRows first;
        if (ReadTableRows(head, source.substr(headEnd, to - headEnd), headEnd, first) && first.Count() >= 1) {
            rows.tag = first.tag;
            rows.tagEnd = first.tagEnd;
            rows.starts.clear();
            texts.clear();
            // The reader's starts except its last entry, which closes the prefix, must equal the
            // scan's first starts.
            return ScanRows(source, first.starts.front(), rows, texts) && rows.starts.size() >= 2 &&
                   std::equal(first.starts.begin(), first.starts.end() - 1, rows.starts.begin());
        }
        // The whole source was read without the table showing a row, so nothing is cut by rows.
        if (to == source.size())
            return false;
    }
}

// Finds the rows a reload changed, between `old` and the new `bytes`. The first changed row holds
// the first differing byte, and the changed run ends at the first row start on or after where the
// common suffix begins. Old rows [first, last) become bytes [from, to). It then reads the new rows
// with the following unchanged row to check they read as rows ending where that row starts.
bool ReadChangedRows(std::string_view old, std::string_view bytes, std::size_t headEnd, const TTableRows& table,
                     TRowChange& change, TRowCells* texts)
{
    const std::vector<std::size_t>& starts = table.starts;
    if (starts.empty())
        return false;
    const std::size_t most = std::min(old.size(), bytes.size());
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(most), bytes.begin()).first - old.begin());
    // A difference before the first row, in the head or the table's own tag, cannot be taken as a
    // change of rows.
    if (same < starts.front())
        return false;
    // For example, with starts {100, 150, 200, 260, 320} and the first difference at byte 170,
    // upper_bound gives index 2, so first is 1, the row at 150.
    const std::size_t first =
        static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), same) - starts.begin()) - 1;
    std::size_t tail = 0;
    // The suffix is kept from reaching back past starts[first] in the shorter text, so prefix and
    // suffix never overlap.
    while (tail < most - starts[first] && old[old.size() - 1 - tail] == bytes[bytes.size() - 1 - tail])
        ++tail;
    // Continuing: if old is 400 bytes with a 150-byte common suffix, the old difference ends at
    // 250, and lower_bound gives index 3 (260). Rows 1 and 2 are replaced.
    const auto last = static_cast<std::size_t>(
        std::lower_bound(starts.begin() + static_cast<std::ptrdiff_t>(first), starts.end(), old.size() - tail) -
        starts.begin());
    // The difference reaches past the rows' closing entry, so the change is not within the rows.
    if (last == starts.size())
        return false;
    const std::size_t from = starts[first];
    // starts[last] moved by the change in length. With new bytes 10 longer, `to` is 270.
    const std::size_t to = starts[last] + bytes.size() - old.size();
    const std::string_view head = old.substr(0, headEnd);
    const std::string_view tag = old.substr(table.tag, table.tagEnd - table.tag);
    // The old row after the changed ones, read with the new rows so that the reader ends the last
    // new row as the page does. It is empty when `last` is the closing entry.
    const std::string_view after =
        last < table.Count() ? old.substr(starts[last], starts[last + 1] - starts[last]) : std::string_view();
    change.text.clear();
    change.text.reserve(head.size() + tag.size() + to - from + after.size());
    change.text.append(head).append(tag).append(bytes.substr(from, to - from));
    TTableRows& added = change.added;
    // The new rows are read after head and table tag, with `at` set so the tag lands just before
    // `from` in the new source. The table's tag must sit there. The rows must end at to plus
    // after's length, and `after` must start exactly at `to`.
    if (!ReadTableRows(head, std::string(change.text, head.size()).append(after), from - tag.size(), added, texts) ||
        added.tag != from - tag.size() || added.tagEnd != from || added.starts.back() != to + after.size() ||
        (!after.empty() && (added.Count() == 0 || added.starts[added.Count() - 1] != to)))
        return false;
    // The row read from `after` is not a new row. Its entry comes off when there is one, and the
    // cell texts are cut to the starts that are left.
    added.starts.resize(added.Count() - (after.empty() ? 0 : 1));
    if (texts != nullptr)
        texts->resize(added.starts.size());
    change.first = first;
    change.last = last;
    change.from = from;
    change.to = to;
    return true;
}

bool TakesPart(const litehtml::element& child)
{
    // Comments, elements not displayed and white-space-only text are passed over.
    if (child.is_comment() || child.get_display() == litehtml::display_none)
        return false;
    return !(dynamic_cast<const litehtml::el_text*>(&child) != nullptr && child.is_white_space());
}

bool IsFlowBlock(const litehtml::element& child)
{
    // Counts only a non-text block or table that is not floated and is in normal flow.
    const litehtml::style_display display = child.get_display();
    return (display == litehtml::display_block || display == litehtml::display_table) &&
           child.get_float() == litehtml::float_none && child.in_normal_flow() &&
           dynamic_cast<const litehtml::el_text*>(&child) == nullptr;
}

bool StaysInItsPiece(const litehtml::element::ptr& element, bool bodyHoldsFloats)
{
    // Any element other than a statically positioned one, anywhere in the subtree, gives false.
    if (element->get_element_position() != litehtml::element_position_static)
        return false;
    if (bodyHoldsFloats && element->get_float() != litehtml::float_none)
        return false;
    // `holds` carries down whether the body holds floats at this depth. It is true for the body's
    // children and stays true until an element that holds its own floats. A float in a subtree
    // where it is still true gives false.
    const bool holds = element->is_body() || (bodyHoldsFloats && !element->is_floats_holder());
    const std::size_t children = element->get_children_count();
    for (std::size_t i = 0; i < children; ++i)
        if (!StaysInItsPiece(element->get_child(static_cast<int>(i)), holds))
            return false;
    return true;
}

bool FramesThePieces(litehtml::element& element)
{
    // True only for a plain block that is not floated, with visible overflow, no borders, no
    // background image, an automatic height and neither min-height nor max-height set.
    const litehtml::background* background = element.get_background(true);
    const litehtml::margins borders = element.get_borders();
    return element.get_display() == litehtml::display_block && element.get_float() == litehtml::float_none &&
           element.get_overflow() == litehtml::overflow_visible && borders.left == 0 && borders.top == 0 &&
           borders.right == 0 && borders.bottom == 0 && (background == nullptr || background->m_image.empty()) &&
           element.get_css_height().is_predefined() && element.get_style_property("min-height", false) == nullptr &&
           element.get_style_property("max-height", false) == nullptr;
}

}  // namespace html
