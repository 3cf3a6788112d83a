// The HTML view's text and address helpers (see HtmlText.h) and the ones
// the browser control shares (see HtmlView.h).
#include "platform/vcl/HtmlText.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/HtmlView.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace html {

namespace {

// Where the run of ASCII from `from` ends: eight bytes at a time, as a
// page is mostly ASCII.
std::size_t AsciiEnd(std::string_view text, std::size_t from)
{
    // A word is left to the byte loop below as soon as any of its eight bytes has its high bit
    // set, so that loop can stop at the exact first byte at or above 0x80. For "abcdefg\xC3", the
    // first word holds 0xC3, and the result is 7.
    constexpr std::uint64_t high = 0x8080808080808080ULL;
    while (from + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + from, 8);
        if ((word & high) != 0)
            break;
        from += 8;
    }
    // The loop checks the tail shorter than eight bytes, or the word that held a high byte, one
    // byte at a time.
    while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80)
        ++from;
    return from;
}

bool ValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    // Each pass skips a run of ASCII, then checks one lead byte and its continuation bytes. Only
    // the lead byte's range and the 10xxxxxx form of each follower are tested: C0, C1 and bytes
    // above F4 fail as leads.
    while ((i = AsciiEnd(text, i)) < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // A sequence cut off by the end of the text fails. For example, E2 with only one byte
        // after it gives i + 2 >= size, so the result is false.
        if (i + static_cast<std::size_t>(follow) >= text.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

char LowerAscii(char c)
{
    // Only A–Z are folded, so a byte above 0x7F matches only itself. `what` must therefore already
    // be lower-case.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first position of `what` (lower-case ASCII) in `text`, any case.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0)
{
    if (what.empty() || text.size() < what.size())
        return std::string_view::npos;
    // The scan is plain and starts at `from`. An empty `what`, or one longer than the text, is
    // never found, and a `from` past the end finds nothing.
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && LowerAscii(text[i + k]) == what[k])
            ++k;
        if (k == what.size())
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // Cutting the text to the prefix's length leaves position 0 as the only possible match. An
    // empty prefix, or a text shorter than the prefix, gives false.
    return FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t from)
{
    // A match whose next character could continue the name, as in "<bodyguard", is skipped, and
    // the search resumes one byte later. A match that ends the text is taken, as a tag cut off
    // there.
    for (std::size_t at = FindNoCase(text, tag, from); at != std::string_view::npos;
         at = FindNoCase(text, tag, at + 1)) {
        const std::size_t end = at + tag.size();
        if (end >= text.size())
            return at;
        const char next = text[end];
        if (next == '>' || next == '/' || std::isspace(static_cast<unsigned char>(next)) != 0)
            return at;
    }
    return std::string_view::npos;
}

namespace {

// The scheme of an address ("http", "file" ...), or empty. A single letter
// before the colon is a drive, not a scheme.
std::string_view SchemeOf(std::string_view url)
{
    std::size_t i = 0;
    while (i < url.size() &&
           (std::isalnum(static_cast<unsigned char>(url[i])) != 0 || url[i] == '+' || url[i] == '-' || url[i] == '.'))
        ++i;
    if (i < 2 || i >= url.size() || url[i] != ':' || std::isalpha(static_cast<unsigned char>(url[0])) == 0)
        return {};
    return url.substr(0, i);
}

// The character set a page declares in its head ("charset=..." of a meta
// tag), lower-case; empty when it declares none.
std::string DeclaredCharset(std::string_view bytes)
{
    // Only the first 2048 bytes are searched; DecodeAdded compares against the same bound. The
    // first "charset=" there decides, and the quotes or spaces after it are skipped, so
    // `charset="UTF-8"` gives "utf-8".
    const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 2048));
    const std::size_t at = FindNoCase(head, "charset=");
    if (at == std::string_view::npos)
        return {};
    std::size_t i = at + 8;
    while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' '))
        ++i;
    std::string name;
    while (i < head.size() &&
           (std::isalnum(static_cast<unsigned char>(head[i])) != 0 || head[i] == '-' || head[i] == '_'))
        name += LowerAscii(head[i++]);
    return name;
}

bool AllAscii(std::string_view text)
{
    return AsciiEnd(text, 0) == text.size();
}

// The UTF-8 of each Windows-1252 byte above ASCII, as the code page's
// converter reads it (a byte is a character whatever stands around it).
struct THighHalf {
    std::array<std::array<char, 4>, 128> utf8{};
    std::array<std::uint8_t, 128> length{};
};

const THighHalf& HighHalf()
{
    // The table is filled on first use by converting each of the 128 high bytes alone. Each
    // entry's length is clamped to the four bytes an entry holds.
    static const THighHalf table = [] {
        THighHalf made;
        for (std::size_t b = 0; b < made.utf8.size(); ++b) {
            const std::string one = AnsiToUtf8(std::string(1, static_cast<char>(0x80 + b)));
            made.length[b] = static_cast<std::uint8_t>(std::min<std::size_t>(one.size(), 4));
            std::copy_n(one.begin(), made.length[b], made.utf8[b].begin());
        }
        return made;
    }();
    return table;
}

// Windows-1252 `bytes` as UTF-8 into `text`: runs of ASCII copied as they
// are, a page being mostly ASCII.
void Western1252ToUtf8(std::string_view bytes, std::string& text)
{
    const THighHalf& high = HighHalf();
    text.clear();
    // Room is reserved for about one multi-byte character in sixteen bytes; append grows the
    // string past that when needed.
    text.reserve(bytes.size() + bytes.size() / 16);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t ascii = AsciiEnd(bytes, at);
        text.append(bytes.substr(at, ascii - at));
        if (ascii == bytes.size())
            break;
        // The table is indexed from 0x80, so byte 0xE9 reads entry 0x69.
        const std::size_t b = static_cast<unsigned char>(bytes[ascii]) - 0x80;
        text.append(high.utf8[b].data(), high.length[b]);
        at = ascii + 1;
    }
}

}  // namespace

TPageDecoding::TPageDecoding(std::string_view bytes) : charset_(DeclaredCharset(bytes))
{
    // A UTF-8 byte order mark outranks any declared charset, and a Western charset comes next.
    // Otherwise the default Utf8 stands unless non-ASCII bytes fail to form valid UTF-8, in which
    // case the page is read as Windows-1252.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        mode_ = TMode::Bom;
    else if (Western(charset_))
        mode_ = TMode::Western;
    // This is kept for DecodeAdded, which may still switch a page that is all ASCII so far to
    // Windows-1252.
    ascii_ = AllAscii(bytes);
    if (mode_ == TMode::Utf8 && !ascii_ && !ValidUtf8(bytes))
        mode_ = TMode::Latin;
}

void TPageDecoding::Decode(std::string_view bytes, std::string& text) const
{
    switch (mode_) {
    // The three mark bytes are dropped.
    case TMode::Bom: text.assign(bytes.substr(3)); return;
    case TMode::Utf8: text.assign(bytes); return;
    case TMode::Western:
    case TMode::Latin: break;
    }
    Western1252ToUtf8(bytes, text);
}

std::size_t TPageDecoding::BytesOf(std::string_view bytes, std::size_t size) const
{
    switch (mode_) {
    // The three mark bytes come before the text, so 10 bytes of text need 13 bytes of the page.
    case TMode::Bom: return std::min(bytes.size(), size + 3);
    case TMode::Utf8: return std::min(bytes.size(), size);
    case TMode::Western:
    case TMode::Latin: break;
    }
    // Each byte above ASCII is one character, of the length its UTF-8 has.
    const THighHalf& high = HighHalf();
    std::size_t at = 0;
    // The decoded length is summed until it reaches `size`; a character that crosses `size` counts
    // whole. For "a\xE9b" with é two bytes long, a size of 2 stops after 0xE9 at 3 text bytes and
    // returns 2.
    for (std::size_t text = 0; at < bytes.size() && text < size; ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        text += byte < 0x80 ? 1 : high.length[byte - 0x80];
    }
    return at;
}

bool TPageDecoding::DecodeAdded(std::string_view before, std::string_view added, std::string& text)
{
    // Only while the head is still shorter than 2048 bytes can the added bytes change the declared
    // charset. If it changes, the caller must decode the whole page again.
    if (before.size() < 2048) {
        std::string head(before);
        head.append(added.substr(0, 2048 - before.size()));
        if (DeclaredCharset(head) != charset_)
            return false;
    }
    switch (mode_) {
    case TMode::Bom: text.assign(added); return true;
    case TMode::Utf8:
        // Only the added bytes are checked, and ascii_ tracks whether everything so far is plain
        // ASCII.
        if (ValidUtf8(added)) {
            text.assign(added);
            ascii_ = ascii_ && AllAscii(added);
            return true;
        }
        // Plain ASCII reads the same either way.
        if (!ascii_)
            return false;
        mode_ = TMode::Latin;
        break;
    case TMode::Western:
    case TMode::Latin: break;
    }
    Western1252ToUtf8(added, text);
    return true;
}

bool TPageDecoding::Western(const std::string& charset)
{
    return charset == "windows-1252" || charset == "iso-8859-1" || charset == "latin1" || charset == "cp1252" ||
           charset == "us-ascii";
}

}  // namespace html

using namespace html;

std::string HtmlBytesToUtf8(std::string_view bytes)
{
    std::string text;
    TPageDecoding(bytes).Decode(bytes, text);
    return text;
}

std::string_view HtmlBodySource(std::string_view source)
{
    // No <body returns the whole source, a <body without '>' returns nothing, and a missing </body
    // returns everything after the opening tag.
    const std::size_t open = FindTag(source, "<body");
    if (open == std::string_view::npos)
        return source;
    const std::size_t start = source.find('>', open);
    if (start == std::string_view::npos)
        return {};
    const std::size_t close = FindTag(source, "</body", start + 1);
    if (close == std::string_view::npos)
        return source.substr(start + 1);
    return source.substr(start + 1, close - start - 1);
}

bool IsHttpUrl(std::string_view url)
{
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

AnsiString FileUrlToPath(const AnsiString& url)
{
    // Any address that is not a file address is returned unchanged.
    if (!StartsWithNoCase(url, "file:"))
        return url;
    std::string_view rest = std::string_view(url).substr(5);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // "file:///C:/x" names a drive; "file:///home/x" an absolute path;
        // "file://localhost/x" a host we are.
        if (StartsWithNoCase(rest, "localhost/"))
            rest.remove_prefix(9);
        if (rest.size() >= 3 && rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) != 0 &&
            rest[2] == ':')
            rest.remove_prefix(1);
    }
    AnsiString path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // %XX is decoded only when two hex digits follow; "%4" at the end, or "%zz", is copied as
        // it stands.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const int hi = HexDigitValue(rest[i + 1]);
            const int lo = HexDigitValue(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                path += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        path += rest[i];
    }
    // Escaped bytes are UTF-8; the path is Windows-1252 like every path.
    return ValidUtf8(path) ? Utf8ToAnsi(path) : path;
}

AnsiString ResolveHtmlUrl(const AnsiString& base, const AnsiString& reference)
{
    std::string_view ref = reference;
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.front())) != 0)
        ref.remove_prefix(1);
    while (!ref.empty() && std::isspace(static_cast<unsigned char>(ref.back())) != 0)
        ref.remove_suffix(1);
    // An empty reference or one that is only a fragment resolves to nothing, and a reference with
    // a scheme stands as written.
    if (ref.empty() || ref.front() == '#')
        return {};
    if (!SchemeOf(ref).empty())
        return AnsiString(ref);
    if (IsHttpUrl(base)) {
        const std::size_t hostStart = base.find("//") + 2;
        std::size_t pathStart = base.find('/', hostStart);
        if (pathStart == std::string::npos)
            pathStart = base.size();
        if (ref.substr(0, 2) == "//")
            return base.substr(0, hostStart - 2) + AnsiString(ref);
        if (ref.front() == '/')
            return base.substr(0, pathStart) + AnsiString(ref);
        std::string_view basePath = std::string_view(base).substr(0, base.find_first_of("?#"));
        const std::size_t slash = basePath.rfind('/');
        if (slash == std::string_view::npos || slash < pathStart)
            return base.substr(0, pathStart) + "/" + AnsiString(ref);
        return AnsiString(basePath.substr(0, slash + 1)) + AnsiString(ref);
    }
    // Files: an absolute path or a drive stands; anything else is in the
    // folder of the page.
    if (ref.front() == '/' || ref.front() == '\\' ||
        (ref.size() >= 2 && ref[1] == ':' && std::isalpha(static_cast<unsigned char>(ref[0])) != 0))
        return AnsiString(ref);
    // For files, the query and fragment are dropped from the reference before it is joined to the
    // folder of the base's path.
    const std::string_view withoutQuery = std::string_view(ref).substr(0, ref.find_first_of("?#"));
    return ExtractFilePath(FileUrlToPath(base)) + AnsiString(withoutQuery);
}
