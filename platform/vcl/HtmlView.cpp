// THtmlView: a litehtml document container painting through the drawing
// layer, the default style sheet, and the address and text helpers.
//
// Contents: text and address helpers | the default style sheet | the
// container (fonts, pictures, backgrounds, borders, clips, the rest of the
// engine's questions) | THtmlView
#include "platform/vcl/HtmlView.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/PngImage.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

// ===== Text and address helpers ================================================

namespace {

bool ValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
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
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first position of `what` (lower-case ASCII) in `text`, any case.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0)
{
    if (what.empty() || text.size() < what.size())
        return std::string_view::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && LowerAscii(text[i + k]) == what[k])
            ++k;
        if (k == what.size())
            return i;
    }
    return std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// A tag name ends at a blank, '>' or '/': "<body>" and "<body class=x>"
// but not "<bodyguard>".
std::size_t FindTag(std::string_view text, std::string_view tag, std::size_t from = 0)
{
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

}  // namespace

namespace {

// The character set a page declares in its head ("charset=..." of a meta
// tag), lower-case; empty when it declares none.
std::string DeclaredCharset(std::string_view bytes)
{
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

}  // namespace

std::string HtmlBytesToUtf8(std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    // A page that names a Western 8-bit set is read in it even when its
    // bytes happen to form UTF-8; otherwise valid UTF-8 stands.
    const std::string charset = DeclaredCharset(bytes);
    const bool western = charset == "windows-1252" || charset == "iso-8859-1" || charset == "latin1" ||
                         charset == "cp1252" || charset == "us-ascii";
    if (!western && ValidUtf8(bytes))
        return std::string(bytes);
    return AnsiToUtf8(bytes);
}

std::string_view HtmlBodySource(std::string_view source)
{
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
    const std::string_view withoutQuery = std::string_view(ref).substr(0, ref.find_first_of("?#"));
    return ExtractFilePath(FileUrlToPath(base)) + AnsiString(withoutQuery);
}

// ===== The default style sheet ==================================================

namespace {

// What a page looks like before its own styles: the usual defaults of HTML
// (block elements, headings, lists, tables with spacing, links underlined
// in blue, a body margin of 8 pixels).
constexpr const char* DefaultStyleSheet = R"css(
html { display: block; }
head, script, style, title, meta, link, base, noscript, template { display: none; }
body { display: block; margin: 8px; }
div, address, article, aside, footer, header, nav, section, main, figure, figcaption,
form, center, dd, dt, dl, blockquote, fieldset, legend, details, summary { display: block; }
p { display: block; margin-top: 1em; margin-bottom: 1em; }
dl { margin-top: 1em; margin-bottom: 1em; }
dd { margin-left: 40px; }
blockquote { margin: 1em 40px; }
center { text-align: center; }
h1 { display: block; font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { display: block; font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { display: block; font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { display: block; margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { display: block; font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { display: block; font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
hr { display: block; height: 0px; margin: 0.5em 0; border-style: solid; border-width: 1px; border-color: #808080; }
pre, xmp, listing, plaintext { display: block; white-space: pre; margin-top: 1em; margin-bottom: 1em; font-family: monospace; }
tt, code, kbd, samp { font-family: monospace; }
b, strong { font-weight: bold; }
i, cite, em, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
big { font-size: larger; }
small { font-size: smaller; }
sub { vertical-align: sub; font-size: smaller; }
sup { vertical-align: super; font-size: smaller; }
a[href] { color: #0000EE; text-decoration: underline; cursor: pointer; }
ul, menu, dir { display: block; list-style-type: disc; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ol { display: block; list-style-type: decimal; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
li { display: list-item; }
ul ul, ol ul { list-style-type: circle; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
table[border] { border-style: solid; border-color: #808080; }
table[border] td, table[border] th { border-style: solid; border-width: 1px; border-color: #808080; }
img { display: inline-block; }
br { display: block; }
input, button, select, textarea { display: inline-block; }
)css";

litehtml::context& SharedContext()
{
    static litehtml::context* context = [] {
        auto* made = new litehtml::context();
        made->load_master_stylesheet(DefaultStyleSheet);
        return made;
    }();
    return *context;
}

COLORREF ToColorRef(const litehtml::web_color& color)
{
    return RGB(color.red, color.green, color.blue);
}

RECT ToRect(const litehtml::position& pos)
{
    return RECT{pos.left(), pos.top(), pos.right(), pos.bottom()};
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The first family of a CSS font-family list, with the generic families
// mapped to the faces the drawing layer knows.
AnsiString FirstFamily(std::string_view families, const AnsiString& fallback)
{
    std::string_view first = families.substr(0, families.find(','));
    while (!first.empty() && (std::isspace(static_cast<unsigned char>(first.front())) != 0 || first.front() == '"' ||
                              first.front() == '\''))
        first.remove_prefix(1);
    while (!first.empty() &&
           (std::isspace(static_cast<unsigned char>(first.back())) != 0 || first.back() == '"' || first.back() == '\''))
        first.remove_suffix(1);
    if (first.empty())
        return fallback;
    const AnsiString family = Utf8ToAnsi(first);
    if (SameText(family, "serif"))
        return "Times New Roman";
    if (SameText(family, "sans-serif"))
        return "Arial";
    if (SameText(family, "monospace"))
        return "Courier New";
    return family;
}

}  // namespace

// ===== The container ==============================================================

class THtmlView::TContainer final : public litehtml::document_container {
public:
    explicit TContainer(THtmlViewHost* host) : host_(host) { measureDc_ = CreateCompatibleDC(nullptr); }
    ~TContainer()
    {
        document_.reset();
        DeleteDC(measureDc_);
    }
    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;

    // --- State the view reads and sets ------------------------------------------
    THtmlViewHost* host_;
    HDC measureDc_ = nullptr;
    litehtml::document::ptr document_;
    std::string source_;
    AnsiString url_;
    AnsiString title_;
    AnsiString cursor_ = "auto";
    AnsiString defaultFace_ = "Times New Roman";
    int defaultSize_ = 16;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    int laidOutWidth_ = -1;

    struct TPictureEntry {
        bool tried = false;
        std::unique_ptr<TBitmap> bitmap;  // nullptr when the picture did not load
        // The bitmap holds premultiplied alpha (a PNG picture): it is blended.
        bool alpha = false;
    };
    std::map<AnsiString, TPictureEntry> pictures_;

    struct TClip {
        litehtml::position pos;
        bool validX;
        bool validY;
    };
    std::vector<TClip> clips_;

    void Layout()
    {
        if (document_) {
            document_->render(std::max(viewWidth_, 1));
            laidOutWidth_ = viewWidth_;
        }
    }

    // --- Fonts ------------------------------------------------------------------------
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override
    {
        LOGFONTA description{};
        description.lfHeight = -std::max(size, 1);
        description.lfWeight = std::clamp(weight, 0, 1000);
        description.lfItalic = italic == litehtml::fontStyleItalic ? 1 : 0;
        description.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0 ? 1 : 0;
        description.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0 ? 1 : 0;
        const AnsiString face = FirstFamily(faceName != nullptr ? faceName : "", defaultFace_);
        const std::size_t length = std::min(face.size(), sizeof(description.lfFaceName) - 1);
        face.copy(description.lfFaceName, length);
        HFONT font = CreateFontIndirectA(&description);
        if (fm != nullptr) {
            TEXTMETRICA metrics{};
            GetFontTextMetrics(font, &metrics);
            fm->ascent = metrics.tmAscent;
            fm->descent = metrics.tmDescent;
            fm->height = metrics.tmHeight;
            fm->x_height = std::max(1, metrics.tmAscent / 2);
            fm->draw_spaces = description.lfUnderline != 0 || description.lfStrikeOut != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(font);
    }

    void delete_font(litehtml::uint_ptr hFont) override { DeleteObject(reinterpret_cast<HFONT>(hFont)); }

    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override
    {
        const WideString wide = Utf8ToWide(text != nullptr ? text : "");
        HGDIOBJ old = SelectObject(measureDc_, reinterpret_cast<HFONT>(hFont));
        SIZE size{};
        GetTextExtentPoint32W(measureDc_, wide.data(), static_cast<int>(wide.size()), &size);
        SelectObject(measureDc_, old);
        return size.cx;
    }

    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override
    {
        HDC dc = reinterpret_cast<HDC>(hdc);
        const WideString wide = Utf8ToWide(text != nullptr ? text : "");
        const int saved = ApplyClips(dc);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(hFont));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ToColorRef(color));
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutW(dc, pos.x, pos.y, wide.data(), static_cast<int>(wide.size()));
        SelectObject(dc, old);
        RestoreDC(dc, saved);
    }

    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return defaultSize_; }
    const litehtml::tchar_t* get_default_font_name() const override { return defaultFace_.c_str(); }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override
    {
        HDC dc = reinterpret_cast<HDC>(hdc);
        const int saved = ApplyClips(dc);
        const RECT box = ToRect(marker.pos);
        const COLORREF color = ToColorRef(marker.color);
        if (!marker.image.empty())
            DrawPicture(dc, Resolve(marker.image.c_str(), marker.baseurl), box);
        else if (marker.marker_type == litehtml::list_style_type_square)
            FillSolid(dc, box, color);
        else if (marker.marker_type == litehtml::list_style_type_disc ||
                 marker.marker_type == litehtml::list_style_type_circle) {
            HPEN pen = CreatePen(PS_SOLID, 1, color);
            HBRUSH brush = marker.marker_type == litehtml::list_style_type_disc ? CreateSolidBrush(color) : nullptr;
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush =
                SelectObject(dc, brush != nullptr ? static_cast<HGDIOBJ>(brush) : GetStockObject(NULL_BRUSH));
            Ellipse(dc, box.left, box.top, box.right, box.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            if (brush != nullptr)
                DeleteObject(brush);
        } else if (marker.marker_type != litehtml::list_style_type_none && marker.font != 0) {
            // Numbered and lettered lists: the number and a dot before the item.
            const std::u16string text = Utf8ToWide(std::to_string(marker.index) + ".");
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(marker.font));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, color);
            SetTextAlign(dc, TA_RIGHT | TA_TOP);
            TextOutW(dc, box.right, box.top, text.data(), static_cast<int>(text.size()));
            SetTextAlign(dc, TA_LEFT | TA_TOP);
            SelectObject(dc, old);
        }
        RestoreDC(dc, saved);
    }

    // --- Pictures -------------------------------------------------------------------
    AnsiString Resolve(const litehtml::tchar_t* src, const litehtml::tchar_t* baseUrl) const
    {
        const AnsiString base = baseUrl != nullptr && *baseUrl != 0 ? Utf8ToAnsi(baseUrl) : url_;
        return ResolveHtmlUrl(base, Utf8ToAnsi(src != nullptr ? src : ""));
    }

    TBitmap* Picture(const AnsiString& url)
    {
        if (url.empty())
            return nullptr;
        TPictureEntry& entry = pictures_[url];
        if (!entry.tried) {
            entry.tried = true;
            entry.bitmap = DecodePicture(url, entry.alpha);
        }
        return entry.bitmap.get();
    }

    std::unique_ptr<TBitmap> DecodePicture(const AnsiString& url, bool& alpha)
    {
        alpha = false;
        std::string bytes;
        if (host_ == nullptr || !host_->LoadResource(url, bytes) || bytes.empty())
            return nullptr;
        // The bytes say what they are; the address's extension decides the rest.
        AnsiString extension;
        if (bytes.compare(0, 2, "BM") == 0)
            extension = "bmp";
        else if (bytes.compare(0, 3, "\xFF\xD8\xFF") == 0)
            extension = "jpg";
        else if (bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0)
            extension = "png";
        else if (bytes.compare(0, 4, std::string("\0\0\1\0", 4)) == 0)
            extension = "ico";
        else
            extension = ExtractFileExt(url.substr(0, url.find_first_of("?#")));
        const TGraphicClass graphicClass = TPicture::FileFormatClass(extension);
        if (graphicClass == nullptr)
            return nullptr;
        try {
            std::unique_ptr<TObject> object(graphicClass->Create(nullptr));
            auto* graphic = dynamic_cast<TGraphic*>(object.get());
            if (graphic == nullptr)
                return nullptr;
            TMemoryStream stream;
            stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            stream.SetPosition(0);
            graphic->LoadFromStream(stream);
            const int width = graphic->Width();
            const int height = graphic->Height();
            // A picture larger than any screen is a damaged or hostile file.
            if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > (1 << 24))
                return nullptr;
            auto bitmap = std::make_unique<TBitmap>();
            // A PNG keeps its transparency: its own premultiplied pixels.
            if (auto* png = dynamic_cast<TPngImage*>(graphic); png != nullptr && png->Bitmap() != nullptr) {
                bitmap->Assign(png->Bitmap());
                alpha = true;
                return bitmap;
            }
            bitmap->SetSize(width, height);
            bitmap->Canvas()->Draw(0, 0, graphic);
            return bitmap;
        } catch (const Exception&) {
            return nullptr;
        }
    }

    // Draws the picture stretched over `box`.
    void DrawPicture(HDC dc, const AnsiString& url, const RECT& box)
    {
        TBitmap* bitmap = Picture(url);
        if (bitmap == nullptr || box.right <= box.left || box.bottom <= box.top)
            return;
        HDC source = bitmap->Canvas()->Handle();
        if (pictures_[url].alpha) {
            BLENDFUNCTION blend;
            blend.BlendOp = AC_SRC_OVER;
            blend.SourceConstantAlpha = 255;
            blend.AlphaFormat = AC_SRC_ALPHA;
            AlphaBlend(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, bitmap->Width(),
                       bitmap->Height(), blend);
            return;
        }
        if (box.right - box.left == bitmap->Width() && box.bottom - box.top == bitmap->Height())
            BitBlt(dc, box.left, box.top, bitmap->Width(), bitmap->Height(), source, 0, 0, SRCCOPY);
        else
            StretchBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, source, 0, 0, bitmap->Width(),
                       bitmap->Height(), SRCCOPY);
    }

    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) override
    {
        (void)Picture(Resolve(src, baseurl));
    }

    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override
    {
        TBitmap* bitmap = Picture(Resolve(src, baseurl));
        sz.width = bitmap != nullptr ? bitmap->Width() : 0;
        sz.height = bitmap != nullptr ? bitmap->Height() : 0;
    }

    // --- Backgrounds and borders ----------------------------------------------------
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override
    {
        HDC dc = reinterpret_cast<HDC>(hdc);
        const int saved = ApplyClips(dc);
        const RECT clip = ToRect(bg.clip_box);
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        if (bg.image.empty()) {
            if (bg.color.alpha != 0)
                FillSolid(dc, clip, ToColorRef(bg.color));
            RestoreDC(dc, saved);
            return;
        }
        if (bg.color.alpha != 0)
            FillSolid(dc, clip, ToColorRef(bg.color));
        const AnsiString url = Resolve(bg.image.c_str(), bg.baseurl.c_str());
        const int w = bg.image_size.width;
        const int h = bg.image_size.height;
        if (w > 0 && h > 0 && Picture(url) != nullptr) {
            // Tiles start at the picture's position and repeat over the clip box
            // along the axes the repeat mode names.
            const bool repeatX =
                bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
            const bool repeatY =
                bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
            int x0 = bg.position_x;
            int y0 = bg.position_y;
            if (repeatX)
                x0 -= ((x0 - clip.left + w - 1) / w) * w;
            if (repeatY)
                y0 -= ((y0 - clip.top + h - 1) / h) * h;
            const int x1 = repeatX ? clip.right : x0 + 1;
            const int y1 = repeatY ? clip.bottom : y0 + 1;
            // A bounded number of tiles: a one-pixel picture over a huge box
            // must not take forever.
            long tiles = 0;
            for (int y = y0; y < y1 && tiles < 100000; y += h)
                for (int x = x0; x < x1 && tiles < 100000; x += w, ++tiles)
                    DrawPicture(dc, url, RECT{x, y, x + w, y + h});
        }
        RestoreDC(dc, saved);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool) override
    {
        HDC dc = reinterpret_cast<HDC>(hdc);
        const int saved = ApplyClips(dc);
        const RECT box = ToRect(draw_pos);
        auto visible = [](const litehtml::border& b) {
            return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
                   b.color.alpha != 0;
        };
        // Every style is drawn solid; inset and outset shade their sides the
        // way a plain frame does (dark where light does not fall).
        auto shade = [](const litehtml::border& b, bool topLeft) {
            COLORREF color = ToColorRef(b.color);
            const bool darker = (b.style == litehtml::border_style_inset && topLeft) ||
                                (b.style == litehtml::border_style_outset && !topLeft);
            if (darker)
                color = RGB(GetRValue(color) / 2, GetGValue(color) / 2, GetBValue(color) / 2);
            return color;
        };
        if (visible(borders.top))
            FillSolid(dc, RECT{box.left, box.top, box.right, box.top + borders.top.width}, shade(borders.top, true));
        if (visible(borders.bottom))
            FillSolid(dc, RECT{box.left, box.bottom - borders.bottom.width, box.right, box.bottom},
                      shade(borders.bottom, false));
        if (visible(borders.left))
            FillSolid(dc, RECT{box.left, box.top, box.left + borders.left.width, box.bottom},
                      shade(borders.left, true));
        if (visible(borders.right))
            FillSolid(dc, RECT{box.right - borders.right.width, box.top, box.right, box.bottom},
                      shade(borders.right, false));
        RestoreDC(dc, saved);
    }

    // --- Clips --------------------------------------------------------------------------
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y) override
    {
        clips_.push_back(TClip{pos, valid_x, valid_y});
    }

    void del_clip() override
    {
        if (!clips_.empty())
            clips_.pop_back();
    }

    // Saves the DC and narrows its clip by the engine's clip boxes; the
    // caller restores the returned state.
    int ApplyClips(HDC dc)
    {
        const int saved = SaveDC(dc);
        for (const TClip& clip : clips_) {
            const int far = 1 << 26;
            IntersectClipRect(dc, clip.validX ? clip.pos.left() : -far, clip.validY ? clip.pos.top() : -far,
                              clip.validX ? clip.pos.right() : far, clip.validY ? clip.pos.bottom() : far);
        }
        return saved;
    }

    // --- The rest of the engine's questions ------------------------------------------
    void set_caption(const litehtml::tchar_t* caption) override
    {
        title_ = Utf8ToAnsi(caption != nullptr ? caption : "");
    }

    void set_base_url(const litehtml::tchar_t* base_url) override
    {
        if (base_url != nullptr && *base_url != 0) {
            const AnsiString resolved = ResolveHtmlUrl(url_, Utf8ToAnsi(base_url));
            if (!resolved.empty())
                url_ = resolved;
        }
    }

    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}

    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&) override
    {
        const AnsiString target = ResolveHtmlUrl(url_, Utf8ToAnsi(url != nullptr ? url : ""));
        if (host_ != nullptr && !target.empty())
            host_->AnchorClicked(target);
    }

    void set_cursor(const litehtml::tchar_t* cursor) override
    {
        cursor_ = cursor != nullptr ? AnsiString(cursor) : AnsiString("auto");
    }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override
    {
        // ASCII letters only: the pages are English.
        bool wordStart = true;
        for (char& c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (tt == litehtml::text_transform_uppercase && u < 0x80)
                c = static_cast<char>(std::toupper(u));
            else if (tt == litehtml::text_transform_lowercase && u < 0x80)
                c = static_cast<char>(std::tolower(u));
            else if (tt == litehtml::text_transform_capitalize && u < 0x80 && wordStart)
                c = static_cast<char>(std::toupper(u));
            wordStart = std::isspace(u) != 0;
        }
    }

    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override
    {
        const AnsiString base = baseurl.empty() ? url_ : Utf8ToAnsi(baseurl);
        const AnsiString target = ResolveHtmlUrl(base, Utf8ToAnsi(url));
        std::string bytes;
        if (target.empty() || host_ == nullptr || !host_->LoadResource(target, bytes))
            return;
        text = HtmlBytesToUtf8(bytes);
        baseurl = AnsiToUtf8(target);
    }

    void get_client_rect(litehtml::position& client) const override
    {
        client = litehtml::position(0, 0, viewWidth_, viewHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override
    {
        media.type = litehtml::media_type_screen;
        media.width = viewWidth_;
        media.height = viewHeight_;
        media.device_width = GetSystemMetricsForMedia(true);
        media.device_height = GetSystemMetricsForMedia(false);
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }

    static int GetSystemMetricsForMedia(bool width) { return width ? 1024 : 768; }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override
    {
        language = "en";
        culture.clear();
    }
};

// ===== THtmlView ===================================================================

THtmlView::THtmlView(THtmlViewHost* host) : container_(std::make_unique<TContainer>(host)) {}

THtmlView::~THtmlView() = default;

void THtmlView::SetDefaultFont(const AnsiString& face, int pixelSize)
{
    container_->defaultFace_ = face;
    container_->defaultSize_ = std::max(pixelSize, 1);
}

void THtmlView::Load(std::string_view bytes, const AnsiString& url)
{
    TContainer& c = *container_;
    c.document_.reset();
    c.pictures_.clear();
    c.clips_.clear();
    c.title_.clear();
    c.cursor_ = "auto";
    c.url_ = url;
    c.source_ = HtmlBytesToUtf8(bytes);
    c.document_ = litehtml::document::createFromUTF8(c.source_.c_str(), &c, &SharedContext());
    c.Layout();
}

void THtmlView::Clear()
{
    TContainer& c = *container_;
    c.document_.reset();
    c.pictures_.clear();
    c.clips_.clear();
    c.source_.clear();
    c.title_.clear();
    c.url_.clear();
}

bool THtmlView::Loaded() const
{
    return container_->document_ != nullptr;
}

const std::string& THtmlView::Source() const
{
    return container_->source_;
}

const AnsiString& THtmlView::Url() const
{
    return container_->url_;
}

void THtmlView::SetViewport(int width, int height)
{
    TContainer& c = *container_;
    width = std::max(width, 0);
    height = std::max(height, 0);
    const bool relayout = width != c.viewWidth_ || height != c.viewHeight_;
    c.viewWidth_ = width;
    c.viewHeight_ = height;
    if (relayout && c.document_) {
        c.document_->media_changed();
        c.Layout();
    }
}

int THtmlView::ContentWidth() const
{
    return container_->document_ ? container_->document_->width() : 0;
}

int THtmlView::ContentHeight() const
{
    return container_->document_ ? container_->document_->height() : 0;
}

void THtmlView::Draw(HDC dc, int x, int y, const RECT& clip)
{
    TContainer& c = *container_;
    if (!c.document_)
        return;
    // The engine draws in page coordinates shifted by (x, y); its clip is
    // in the same coordinates as the drawing.
    const litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    c.clips_.clear();
    c.document_->draw(reinterpret_cast<litehtml::uint_ptr>(dc), x, y, &area);
    c.clips_.clear();
    RestoreDC(dc, saved);
}

bool THtmlView::MouseMove(int x, int y, int clientX, int clientY)
{
    litehtml::position::vector boxes;
    return container_->document_ && container_->document_->on_mouse_over(x, y, clientX, clientY, boxes);
}

bool THtmlView::MouseDown(int x, int y, int clientX, int clientY)
{
    litehtml::position::vector boxes;
    return container_->document_ && container_->document_->on_lbutton_down(x, y, clientX, clientY, boxes);
}

bool THtmlView::MouseUp(int x, int y, int clientX, int clientY)
{
    // The click may navigate; the host only queues that, so the document
    // stays whole while it handles the click.
    litehtml::document::ptr keep = container_->document_;
    litehtml::position::vector boxes;
    return keep && keep->on_lbutton_up(x, y, clientX, clientY, boxes);
}

bool THtmlView::MouseLeave()
{
    litehtml::position::vector boxes;
    container_->cursor_ = "auto";
    return container_->document_ && container_->document_->on_mouse_leave(boxes);
}

const AnsiString& THtmlView::CursorName() const
{
    return container_->cursor_;
}

WideString THtmlView::BodyText() const
{
    const TContainer& c = *container_;
    if (!c.document_)
        return {};
    litehtml::element::ptr root = c.document_->root();
    if (!root)
        return {};
    litehtml::element::ptr body = root->select_one("body");
    litehtml::tstring text;
    (body ? body : root)->get_text(text);
    return Utf8ToWide(text);
}

COLORREF THtmlView::PageColor(COLORREF fallback) const
{
    TContainer& c = *container_;
    if (!c.document_ || !c.document_->root())
        return fallback;
    litehtml::element::ptr body = c.document_->root()->select_one("body");
    const char* value = body ? body->get_attr("bgcolor") : nullptr;
    if (value == nullptr || !litehtml::web_color::is_color(value))
        return fallback;
    return ToColorRef(litehtml::web_color::from_string(value, &c));
}

const AnsiString& THtmlView::Title() const
{
    return container_->title_;
}
