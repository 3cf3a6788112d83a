/*
 * Parses markup text into tags and text runs, and either draws them on a chart canvas or only
 * measures them. Run cuts the text into tokens: each tag runs from "<" to ">", and each text run
 * goes up to the next "<". Token handles a leading line break, and Handle picks an action from the
 * upper-cased token. Layout tags move the position, font tags save and restore the canvas's own
 * font through the savedFonts stack, style tags switch font styles, and IMG draws a graphic
 * through the two hooks. Changes are made to the canvas's font object itself, so they remain after
 * the call. HtmlTextOut and HtmlTextExtent are the entry points, and TeeMarkupInit installs
 * HtmlTextOut as the canvas's TeeHtmlTextOut hook.
 */
#include "chart/engine/TeeMarkup.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/TeCanvas.h"
#include "platform/classes/Color.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphic.h"
#include "platform/vcl/GraphicsObjects.h"

// An IMG tag draws its graphic only when both hooks are set; if either is nullptr, DrawGraphic
// answers false and the placeholder box is drawn in its place.
TGraphicFileExtensionHook GraphicFileExtension = nullptr;
TGraphicDownloadHook GraphicDownload = nullptr;

namespace {

// The upper-cased style tags met ("<B>", "<I>"...) and the saved fonts as
// font tags. Process-wide: the painter is not re-entrant.
std::vector<AnsiString> styleTags;
// savedFonts is used as a stack: SaveFont pushes the current font as a FONT tag string, and
// RestoreFont pops the newest one and applies it, so nested font changes are undone in reverse
// order.
std::vector<AnsiString> savedFonts;

// The pen colour of the 100-pixel rule drawn for an HR tag.
constexpr TColor kRuleColor = 0x808080;
// The width and height, in pixels, of the placeholder box used when an image's size attribute is
// missing or reads as 0.
constexpr int kPlaceholderSize = 40;

bool StartsWith(const AnsiString& text, std::string_view prefix)
{
    // The comparison is byte for byte, so callers pass upper-cased text wherever the case of a tag
    // must not matter.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWithLineBreak(const AnsiString& text)
{
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

// "name=value name=value": the N-th name is the trimmed text before the N-th
// "="; its value runs to the last space before the next "=" (the last one
// takes the trimmed rest). Values stay as written.
struct TTagAttribute {
    AnsiString Name;  // upper-cased
    AnsiString Value;
};

// Example: "width=10 height=20" has signs at 5 and 15. The first value is "10 height" cut at its
// last space, giving "10", and the next name starts at 8, giving "HEIGHT" with value "20". Text
// with no "=" gives no attributes.
std::vector<TTagAttribute> SplitAttributes(const AnsiString& text)
{
    std::vector<std::size_t> signs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            signs.push_back(i);
        }
    }
    std::vector<TTagAttribute> result;
    std::size_t nameStart = 0;
    for (std::size_t n = 0; n < signs.size(); ++n) {
        TTagAttribute attribute;
        attribute.Name = UpperCase(Trim(std::string_view(text).substr(nameStart, signs[n] - nameStart)));
        const std::size_t valueStart = signs[n] + 1;
        if (n + 1 == signs.size()) {
            attribute.Value = Trim(std::string_view(text).substr(valueStart));
        } else {
            const std::string_view between = std::string_view(text).substr(valueStart, signs[n + 1] - valueStart);
            const std::size_t space = between.rfind(' ');
            // With no space between two signs, the value is empty and nameStart stays at the value
            // start, so the whole gap becomes part of the next name.
            const std::size_t length = space == std::string_view::npos ? 0 : space;
            attribute.Value = AnsiString(between.substr(0, length));
            nameStart = valueStart + length;
        }
        result.push_back(std::move(attribute));
    }
    return result;
}

AnsiString WithoutQuotes(const AnsiString& text)
{
    // Only a pair of double quotes at both ends is removed; single quotes and inner quotes stay as
    // they are.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

// Tries the listed colour names first (case and spaces ignored), then the "#" form, then hands the
// text to StringToColor; FontAsTag writes colours as decimal numbers, and those reach the last
// step.
TColor ParseColor(const AnsiString& value)
{
    const AnsiString name = UpperCase(Trim(value));
    static constexpr struct {
        const char* Name;
        TColor Color;
    } kNames[] = {{"BLACK", 0x000000}, {"RED", 0x0000FF},   {"BLUE", 0xFF0000}, {"YELLOW", 0x00FFFF},
                  {"WHITE", 0xFFFFFF}, {"GREEN", 0x008000}, {"LIME", 0x00FF00}};
    for (const auto& entry : kNames) {
        if (name == entry.Name) {
            return entry.Color;
        }
    }
    // Six hex digits are read as red, green and blue pairs and packed with red in the low byte, so
    // "#FF8000" gives {255, 128, 0} and 0x0080FF. Fewer than six digits, or a non-hex digit,
    // raises EConvertError; digits past the sixth are ignored.
    if (!value.empty() && value[0] == '#') {
        int rgb[3] = {0, 0, 0};
        for (int i = 0; i < 6; ++i) {
            const std::size_t at = 1 + static_cast<std::size_t>(i);
            const int digit = at < value.size() ? HexDigitValue(value[at]) : -1;
            if (digit < 0) {
                throw EConvertError("'" + value + "' is not a valid color value");
            }
            rgb[i / 2] = rgb[i / 2] * 16 + digit;
        }
        return static_cast<TColor>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
    }
    return StringToColor(value);
}

// Words must be separated by exactly ", ". "bold, italic" sets fsBold and fsItalic, while
// "bold,italic" is read as one unknown word and raises. "NORMAL" adds nothing.
TFontStyles ParseWeight(const AnsiString& value)
{
    TFontStyles style;
    const AnsiString upper = UpperCase(value);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = upper.find(", ", start);
        const AnsiString word = upper.substr(start, comma == AnsiString::npos ? AnsiString::npos : comma - start);
        if (word == "BOLD") {
            style << fsBold;
        } else if (word == "ITALIC") {
            style << fsItalic;
        } else if (word == "STRIKE") {
            style << fsStrikeOut;
        } else if (word == "UNDERLINE") {
            style << fsUnderline;
        } else if (word != "NORMAL") {
            throw Exception("Unknown field in FONT WEIGHT=" + value);
        }
        if (comma == AnsiString::npos) {
            return style;
        }
        start = comma + 2;
    }
}

// The attributes of a font tag, the tag without "<FONT " and ">".
void ApplyFontTag(TFont* font, const AnsiString& tag)
{
    // The seven cut characters are "<FONT " and ">", so a tag of seven characters or fewer has no
    // attributes to apply.
    const AnsiString inner = tag.size() > 7 ? tag.substr(6, tag.size() - 7) : AnsiString();
    for (const TTagAttribute& attribute : SplitAttributes(inner)) {
        if (attribute.Name == "NAME" || attribute.Name == "FAMILY") {
            font->SetName(WithoutQuotes(attribute.Value));
        } else if (attribute.Name == "SIZE") {
            if (!attribute.Value.empty() && (attribute.Value[0] == '+' || attribute.Value[0] == '-')) {
                // A step of any size stays a size: the sum is taken to the
                // range an absolute size has.
                const long long size = static_cast<long long>(font->Size()) + StrToInt(attribute.Value);
                font->SetSize(static_cast<int>(
                    std::clamp<long long>(size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
            } else {
                font->SetSize(StrToInt(attribute.Value));
            }
        } else if (attribute.Name == "COLOR") {
            font->SetColor(ParseColor(attribute.Value));
        } else if (attribute.Name == "WEIGHT") {
            font->SetStyle(ParseWeight(attribute.Value));
        } else {
            // An unknown attribute name raises, and the exception stops the painting or measuring
            // of the whole text.
            throw Exception("Unknown field in FONT: " + attribute.Name);
        }
    }
}

// Writes the font as a tag that ApplyFontTag can read back. The name is not quoted, yet a name
// with spaces survives because SplitAttributes cuts a value at the last space before the next "=":
// "name=Courier New color=0" gives "Courier New". With no styles set, the weight is written as
// NORMAL.
AnsiString FontAsTag(const TFont* font)
{
    static constexpr struct {
        TFontStyle Style;
        const char* Word;
    } kWords[] = {{fsBold, "BOLD"}, {fsItalic, "ITALIC"}, {fsUnderline, "UNDERLINE"}, {fsStrikeOut, "STRIKE"}};
    AnsiString weight;
    for (const auto& entry : kWords) {
        if (font->Style().Contains(entry.Style)) {
            weight += weight.empty() ? "" : ", ";
            weight += entry.Word;
        }
    }
    if (weight.empty()) {
        weight = "NORMAL";
    }
    return "<FONT size=" + std::to_string(font->Size()) + " name=" + font->Name() +
           " color=" + std::to_string(static_cast<std::int32_t>(font->Color())) + " weight=" + weight + ">";
}

class TMarkupParser {
public:
    // Both stacks are emptied here, so each parser starts with no saved fonts. The first line
    // height comes from the canvas's current font.
    TMarkupParser(TTeeCanvas* canvas, int x, int y, bool paint)
        : canvas_(canvas), font_(canvas->Font()), x_(x), y_(y), left_(x), paint_(paint)
    {
        styleTags.clear();
        savedFonts.clear();
        lineHeight_ = canvas_->GetFontHeight();
    }

    // Example: "a<B>b" gives the tokens "a", "<B>" and "b". A "<" with no later ">" raises
    // HtmlParserException carrying the rest of the text.
    void Run(const AnsiString& text)
    {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end;
            if (text[at] == '<') {
                const std::size_t close = text.find('>', at);
                if (close == AnsiString::npos) {
                    throw HtmlParserException("Missing > at " + text.substr(at));
                }
                end = close + 1;
            } else {
                end = text.find('<', at);
                if (end == AnsiString::npos) {
                    end = text.size();
                }
            }
            Token(text.substr(at, end - at));
            at = end;
        }
    }

    [[nodiscard]] SIZE Extent() const { return extent_; }

private:
    // savedNow_ is reset for every token, but it is copied to previousSaved_ only after a tag, so
    // "</>" knows whether the tag just before it saved a font, even when text lies between them.
    void Token(AnsiString token)
    {
        const bool isTag = !token.empty() && token[0] == '<';
        savedNow_ = false;
        // A token that starts with CR LF begins a new line: y moves down one font height, x goes
        // back to the left edge, and lineHeight_ 0 makes the next text run add a line height of
        // its own.
        if (StartsWith(token, "\r\n")) {
            y_ += canvas_->GetFontHeight();
            x_ = left_;
            lineHeight_ = 0;
            token.erase(0, 2);
        }
        Handle(token);
        if (isTag) {
            previousSaved_ = savedNow_;
        }
    }

    void Handle(const AnsiString& token)
    {
        const AnsiString upper = UpperCase(token);
        // BR and P only reset x and lineHeight_. The next text run then moves y down a full font
        // height, because lineHeight_ is 0.
        if (upper == "<BR>" || upper == "<P>") {
            x_ = left_;
            lineHeight_ = 0;
        } else if (upper == "<BIG>") {
            SaveFont();
            font_->SetSize(font_->Size() + 2);
        } else if (upper == "<SMALL>") {
            SaveFont();
            font_->SetSize(font_->Size() - 2);
        } else if (upper == "<SUB>") {
            SaveFont();
            font_->SetSize(font_->Size() / 2);
            y_ += canvas_->GetFontHeight();
        } else if (upper == "</SUB>") {
            RestoreFont();
            y_ -= canvas_->GetFontHeight();
        } else if (upper == "<SUPER>") {
            SaveFont();
            font_->SetSize(font_->Size() / 2);
            y_ -= canvas_->GetFontHeight() / 2;
        } else if (upper == "</SUPER>") {
            RestoreFont();
            y_ += canvas_->GetFontHeight() / 2;
        } else if (upper.size() == 4 && StartsWith(upper, "<H") && upper[2] >= '1' && upper[2] <= '6' &&
                   upper[3] == '>') {
            // H1 to H6 set 48, 36, 24, 18, 12 and 8 points, chosen by the digit. The size stays
            // until a restore pops the saved font.
            static constexpr int kSizes[] = {48, 36, 24, 18, 12, 8};
            SaveFont();
            font_->SetSize(kSizes[upper[2] - '1']);
        } else if (upper == "<PRE>") {
            SaveFont();
            ApplyFontTag(font_, "<FONT NAME=\"COURIER NEW\">");
        } else if (upper == "</PRE>") {
            RestoreFont();
        } else if (upper == "<CENTER>") {
            // While centring is on, each text run's x is set so that the run is centred between
            // the left and right of the canvas bounds.
            centre_ = true;
        } else if (upper == "</CENTER>") {
            centre_ = false;
        } else if (upper == "<B>" || upper == "<BOLD>" || upper == "<STRONG>") {
            AddStyle(fsBold, upper);
        } else if (upper == "<I>") {
            AddStyle(fsItalic, upper);
        } else if (upper == "<U>") {
            AddStyle(fsUnderline, upper);
        } else if (upper == "<STRIKE>") {
            AddStyle(fsStrikeOut, upper);
        } else if (upper == "</B>" || upper == "</BOLD>" || upper == "</STRONG>") {
            RemoveStyle(fsBold);
        } else if (upper == "</I>") {
            RemoveStyle(fsItalic);
        } else if (upper == "</U>") {
            RemoveStyle(fsUnderline);
        } else if (upper == "</STRIKE>") {
            RemoveStyle(fsStrikeOut);
        } else if (StartsWith(upper, "<FONT ")) {
            SaveFont();
            ApplyFontTag(font_, token);
        } else if (StartsWith(upper, "</FONT")) {
            RestoreFont();
        } else if (upper == "</>") {
            // Closes the latest change. If the tag just before saved a font, that font is
            // restored; otherwise the newest style tag is popped and handled in its closing form,
            // so "<B>" becomes "</B>".
            if (previousSaved_) {
                RestoreFont();
            } else {
                AnsiString open;
                if (!styleTags.empty()) {
                    open = styleTags.back();
                    styleTags.pop_back();
                }
                Handle("</" + (open.empty() ? open : open.substr(1)));
            }
        } else if (upper == "<HR>") {
            // The rule starts at the left edge of the current y and is always 100 pixels long; y
            // then moves down one font height.
            x_ = left_;
            TPen* pen = canvas_->Pen();
            pen->SetStyle(psSolid);
            pen->SetWidth(1);
            pen->SetColor(kRuleColor);
            canvas_->Line(x_, y_, x_ + 100, y_);
            y_ += canvas_->GetFontHeight();
        } else if (StartsWith(upper, "<IMG ")) {
            Image(token);
        } else {
            TextRun(token);
        }
    }

    void SaveFont()
    {
        savedFonts.push_back(FontAsTag(font_));
        savedNow_ = true;
    }

    void RestoreFont()
    {
        // Closing tags that have no saved font left do nothing.
        if (savedFonts.empty()) {
            return;
        }
        const AnsiString tag = savedFonts.back();
        savedFonts.pop_back();
        ApplyFontTag(font_, tag);
    }

    // Each opened style is also pushed onto styleTags for "</>". RemoveStyle leaves that stack as
    // it is.
    void AddStyle(TFontStyle style, const AnsiString& tag)
    {
        font_->SetStyle(font_->Style() + TFontStyles{style});
        styleTags.push_back(tag);
    }

    void RemoveStyle(TFontStyle style) { font_->SetStyle(font_->Style() - TFontStyles{style}); }

    void TextRun(AnsiString text)
    {
        // "&amp;" is replaced last, so "&amp;lt;" ends up as the literal text "&lt;" instead of
        // "<".
        text = StringReplace(text, "&lt;", "<", rfReplaceAll);
        text = StringReplace(text, "&gt;", ">", rfReplaceAll);
        text = StringReplace(text, "&amp;", "&", rfReplaceAll);
        text = StringReplace(text, "&quot;", "\"", rfReplaceAll);
        // A trailing CR LF is cut before measuring. After drawing, it starts a new line at the
        // left edge.
        const bool lineEnd = EndsWithLineBreak(text);
        if (lineEnd) {
            text.resize(text.size() - 2);
        }
        const int width = canvas_->TextWidth(text);
        const int height = canvas_->TextHeight(text);
        if (centre_) {
            const TRect& bounds = canvas_->Bounds();
            x_ = (bounds.left + bounds.right) / 2 - width / 2;
        }
        // The first run on a line moves y down one font height before it is drawn. A later,
        // shorter run on the same line moves y down by the difference less one: with lineHeight_
        // 20 and height 14, y moves down 5.
        if (lineHeight_ == 0) {
            lineHeight_ = canvas_->GetFontHeight();
            y_ += lineHeight_;
        } else if (height < lineHeight_) {
            y_ += lineHeight_ - height - 1;
        }
        if (paint_) {
            canvas_->TextOut(x_, y_, text);
        }
        // The extent keeps the furthest x reached and the tallest line height seen.
        x_ += width;
        extent_.cx = std::max<LONG>(extent_.cx, x_);
        lineHeight_ = std::max(lineHeight_, height);
        extent_.cy = std::max<LONG>(extent_.cy, lineHeight_);
        if (lineEnd) {
            lineHeight_ = 0;
            x_ = left_;
        }
    }

    // Example: `<IMG src="a.bmp" width=32>` gives SRC "\"a.bmp\"" and WIDTH 32, and the quotes are
    // stripped afterwards. Unknown attributes are ignored, and a tag with no SRC draws nothing.
    void Image(AnsiString tag)
    {
        if (StartsWith(tag, "\r\n")) {
            tag.erase(0, 2);
        }
        if (!tag.empty() && tag.back() == '>') {
            tag.pop_back();
        }
        int width = 0;
        int height = 0;
        AnsiString source;
        bool hasSource = false;
        for (const TTagAttribute& attribute : SplitAttributes(tag.substr(5))) {
            if (attribute.Name == "WIDTH") {
                width = ReadInteger(attribute.Value);
            } else if (attribute.Name == "HEIGHT") {
                height = ReadInteger(attribute.Value);
            } else if (attribute.Name == "SRC") {
                source = attribute.Value;
                hasSource = true;
            }
        }
        if (!hasSource) {
            return;
        }
        source = WithoutQuotes(Trim(source));
        if (!DrawGraphic(source, width, height)) {
            DrawPlaceholder(width == 0 ? kPlaceholderSize : width, height == 0 ? kPlaceholderSize : height);
        }
    }

    // A value that does not parse reads as 0, which then means the graphic's own size, or
    // kPlaceholderSize for the placeholder.
    static int ReadInteger(const AnsiString& value)
    {
        int result = 0;
        return TryStrToInt(Trim(value), result) ? result : 0;
    }

    // The extension hook picks the graphic class. The download hook must answer 0 and fill a
    // non-empty stream, and the created object must be a TGraphic. A requested size equal to the
    // graphic's own draws it unscaled; any other size stretches it. Any std::exception along the
    // way answers false.
    bool DrawGraphic(const AnsiString& source, int width, int height)
    {
        if (GraphicFileExtension == nullptr || GraphicDownload == nullptr) {
            return false;
        }
        try {
            const TClass graphicClass = GraphicFileExtension(UpperCase(ExtractFileExt(source)));
            if (graphicClass == nullptr) {
                return false;
            }
            TMemoryStream stream;
            if (GraphicDownload(source, stream) != 0 || stream.Size() == 0) {
                return false;
            }
            std::unique_ptr<TObject> object(graphicClass->Create(nullptr));
            auto* graphic = dynamic_cast<TGraphic*>(object.get());
            if (graphic == nullptr) {
                return false;
            }
            stream.SetPosition(0);
            graphic->LoadFromStream(stream);
            if (width == 0) {
                width = graphic->Width();
            }
            if (height == 0) {
                height = graphic->Height();
            }
            if (width == graphic->Width() && height == graphic->Height()) {
                canvas_->Draw(x_, y_, graphic);
            } else {
                canvas_->StretchDraw(TRect{x_, y_, x_ + width, y_ + height}, graphic);
            }
        } catch (const std::exception&) {
            return false;
        }
        // Only a drawn graphic advances x and y, each by the size it was drawn at.
        x_ += width;
        y_ += height;
        return true;
    }

    // A white box with a red border and both diagonals; it does not move the position.
    void DrawPlaceholder(int width, int height)
    {
        TBrush* brush = canvas_->Brush();
        brush->SetStyle(bsSolid);
        brush->SetColor(clWhite);
        TPen* pen = canvas_->Pen();
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetColor(clRed);
        canvas_->Rectangle(x_, y_, x_ + width, y_ + height);
        canvas_->Line(x_, y_, x_ + width, y_ + height);
        canvas_->Line(x_, y_ + height, x_ + width, y_);
    }

    TTeeCanvas* canvas_;
    TFont* font_;
    int x_;
    int y_;
    int left_;
    int lineHeight_ = 0;
    bool centre_ = false;
    bool previousSaved_ = false;
    bool savedNow_ = false;
    bool paint_;
    SIZE extent_{0, 0};
};

}  // namespace

// Draws with the canvas's font, which the markup leaves changed after the call.
void HtmlTextOut(TTeeCanvas* canvas, int x, int y, const AnsiString& text)
{
    TMarkupParser parser(canvas, x, y, true);
    parser.Run(text);
}

SIZE HtmlTextExtent(TTeeCanvas* canvas, const AnsiString& text)
{
    // Nothing is painted as text, but IMG and HR tags still draw on this canvas.
    TMarkupParser parser(canvas, 0, 0, false);
    parser.Run(text);
    return parser.Extent();
}

void TeeMarkupInit()
{
    TeeHtmlTextOut = &HtmlTextOut;
}

void TeeMarkupDone()
{
    // The hook is cleared only while it still points here, so a hook installed by other code stays
    // in place.
    if (TeeHtmlTextOut == &HtmlTextOut) {
        TeeHtmlTextOut = nullptr;
    }
    styleTags.clear();
    savedFonts.clear();
}
