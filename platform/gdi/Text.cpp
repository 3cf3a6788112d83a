// TextOut, ExtTextOut, text extents, font metrics and text outlines. The 8-bit
// and wide forms share one template each; DrawText is in TextDraw.cpp.

#include "platform/gdi/Text.h"

#include "platform/gdi/TextPaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// Laying out a run
// ---------------------------------------------------------------------------

// The glyphs of a text with their pen offsets. `dx` gives the advance of each
// unit (a character of two units advances by the sum of both).
template <typename Text>
TTextRun LayOut(TFontFace& face, Text text, int characterExtra, const int* dx)
{
    TTextRun run;
    run.glyphs.reserve(text.size());
    int pen = 0;
    // `index` counts text units. NextCodePoint moves it past the whole character, so a surrogate
    // pair takes two units but gets one glyph.
    std::size_t index = 0;
    while (index < text.size()) {
        const std::size_t start = index;
        const char32_t codePoint = NextCodePoint(text, index);
        // Each glyph's offset is the pen position before its own advance. Advances 7 and 8 with a
        // character extra of 1 give offsets 0 and 8 and a width of 17.
        run.glyphs.push_back({codePoint, pen});
        long long advance = 0;
        // With dx, the advance is the sum over the character's units and the character extra is
        // not added. Without dx, it is the font advance plus the extra.
        if (dx) {
            for (std::size_t unit = start; unit < index; ++unit) {
                advance += dx[unit];
            }
        } else {
            advance = face.Glyph(codePoint).advance + static_cast<long long>(characterExtra);
        }
        // The sum is done in long long and clamped, so a long run or large dx entries cannot
        // overflow int.
        pen = ClampCoordinate(pen + advance);
    }
    run.width = pen;
    return run;
}

// Where the pen starts, in device coordinates, for a run of the given width
// placed by the state's alignment at the logical reference point; also moves
// the current position for TA_UPDATECP.
struct TPenStart {
    double x;
    double y;
};

TPenStart PlaceRun(TTextState& state, const TFontFace& face, int x, int y, int width)
{
    const unsigned align = state.textAlign;
    TTextPoint reference{x, y};
    // With TA_UPDATECP the x and y arguments are ignored and the run starts from the current
    // position.
    if (align & TA_UPDATECP) {
        reference = state.currentPosition;
    }
    int along = 0;
    // Masking with TA_CENTER selects the horizontal field, since its bits include TA_RIGHT's.
    // TA_LEFT falls to the default and starts at the reference. For a width of 40 and TA_CENTER,
    // the start is 20 before the reference.
    switch (align & TA_CENTER) {
    case TA_RIGHT: along = -width; break;
    case TA_CENTER: along = -(width / 2); break;
    default: break;
    }
    const TFontMetrics& m = face.Metrics();
    int down = 0;
    // TA_BASELINE likewise covers TA_BOTTOM's bit. For the default top alignment the baseline lies
    // one ascent below the reference; for TA_BOTTOM it lies one descent above it.
    switch (align & TA_BASELINE) {
    case TA_BASELINE: down = 0; break;
    case TA_BOTTOM: down = -m.descent; break;
    default: down = m.ascent; break;
    }
    const double cos = face.Cos();
    const double sin = face.Sin();
    const double refX = reference.x + state.origin.x;
    const double refY = reference.y + state.origin.y;
    // The along offset runs on the turned baseline (cos, -sin), and the down offset at right
    // angles to it (sin, cos), with y growing downward. With no escapement cos is 1 and sin is 0,
    // so the pen is (refX + along, refY + down).
    const TPenStart pen{refX + along * cos + down * sin, refY - along * sin + down * cos};
    if (align & TA_UPDATECP) {
        int move = 0;
        switch (align & TA_CENTER) {
        case TA_RIGHT: move = -width; break;
        case TA_CENTER: move = 0; break;
        default: move = width; break;
        }
        // The current position stays logical, without the origin. It moves along the turned
        // baseline by the full width, backward for TA_RIGHT.
        state.currentPosition.x = ClampCoordinate(reference.x + std::llround(move * cos));
        state.currentPosition.y = ClampCoordinate(reference.y - std::llround(move * sin));
    }
    return pen;
}

template <typename Text>
bool ExtTextOutImpl(const TTextTarget& target, TTextState& state, int x, int y, unsigned options, const TTextRect* rect,
                    Text text, const int* dx)
{
    // This failure, like a missing face, returns before anything is filled or the current position
    // moves.
    if (!IsUsableTarget(target)) {
        return false;
    }
    TFontFace* face = FaceOfState(state);
    if (!face) {
        return false;
    }
    const TClipList deviceClip = TargetClip(target);
    TTextRect deviceRect{};
    // ETO_OPAQUE and ETO_CLIPPED act only when a rectangle is given.
    if (rect) {
        deviceRect = DeviceRect(*rect, state.origin);
        if (options & ETO_OPAQUE) {
            FillTextRect(target, deviceClip, deviceRect, state.backgroundColor);
        }
    }
    // Layout and placement come before the empty-text check, so the opaque fill above still
    // happens and TA_UPDATECP is handled alike. Empty text has width 0 and leaves the position
    // where it was.
    const TTextRun run = LayOut(*face, text, state.characterExtra, dx);
    const TPenStart pen = PlaceRun(state, *face, x, y, run.width);
    if (text.empty()) {
        return true;
    }
    const TClipList clip = rect && (options & ETO_CLIPPED) ? IntersectClip(deviceClip, deviceRect) : deviceClip;
    // Underline and strike-out come from the font's creation description. A state without a font
    // reads the stock system font's description.
    const LOGFONTA description = FontDescription(state.font ? state.font : GetStockFont(SYSTEM_FONT));
    TRunStyle style;
    style.textColor = state.textColor;
    style.backgroundColor = state.backgroundColor;
    // This per-cell fill in OPAQUE mode is separate from the ETO_OPAQUE rectangle fill done above.
    style.opaqueCell = state.backgroundMode == OPAQUE;
    style.underline = description.lfUnderline != 0;
    style.strikeOut = description.lfStrikeOut != 0;
    PaintRun(target, clip, *face, run, pen.x, pen.y, style);
    return true;
}

template <typename Text>
bool MeasureExImpl(const TTextState& state, Text text, int maxExtent, int* fit, int* partialExtents, TTextSize* size)
{
    TFontFace* face = FaceOfState(state);
    if (!face) {
        return false;
    }
    int width = 0;
    int fitted = 0;
    bool fitting = true;
    std::size_t index = 0;
    while (index < text.size()) {
        const std::size_t start = index;
        width = ClampCoordinate(width + static_cast<long long>(face->Glyph(NextCodePoint(text, index)).advance) +
                                state.characterExtra);
        // Once one character passes maxExtent, no later one counts, even if a negative character
        // extra brings the width back under. Advances 5, 6 and 7 with no extra and maxExtent 11
        // give extents 5, 11 and 18 and a fit of 2.
        if (fitting && width > maxExtent) {
            fitting = false;
        }
        // Every unit of a character gets that character's end extent and counts toward the fit, so
        // a surrogate pair adds 2.
        for (std::size_t unit = start; unit < index; ++unit) {
            if (partialExtents) {
                partialExtents[unit] = width;
            }
            if (fitting) {
                ++fitted;
            }
        }
    }
    if (fit) {
        *fit = fitted;
    }
    if (size) {
        *size = text.empty() ? TTextSize{0, 0} : TTextSize{width, face->Metrics().height};
    }
    // Returns true whichever outputs are null; it is false only when no face is found.
    return true;
}

template <typename Text>
void OutlineImpl(TTextState& state, int x, int y, Text text, TTextOutlineSink& sink, const int* dx)
{
    TFontFace* face = FaceOfState(state);
    if (!face) {
        return;
    }
    const TTextRun run = LayOut(*face, text, state.characterExtra, dx);
    const TPenStart pen = PlaceRun(state, *face, x, y, run.width);
    for (const TPlacedGlyph& placed : run.glyphs) {
        // Each outline starts at the pen start moved by its offset along the turned baseline, the
        // same places ExtTextOut paints. No target or clip is involved.
        face->Outline(placed.codePoint, pen.x + placed.offset * face->Cos(), pen.y - placed.offset * face->Sin(), sink);
    }
}

// ---------------------------------------------------------------------------
// Metrics
// ---------------------------------------------------------------------------

template <typename Metrics>
bool FillTextMetrics(HFONT font, Metrics* out)
{
    HFONT handle = font ? font : GetStockFont(SYSTEM_FONT);
    TFontFace* face = RealizedFace(handle);
    // A null output fails even when the font is valid.
    if (!face || !out) {
        return false;
    }
    const TFontMetrics& m = face->Metrics();
    const LOGFONTA description = FontDescription(handle);
    Metrics result{};
    result.tmHeight = m.height;
    result.tmAscent = m.ascent;
    result.tmDescent = m.descent;
    result.tmInternalLeading = m.internalLeading;
    result.tmExternalLeading = m.externalLeading;
    result.tmAveCharWidth = m.aveCharWidth;
    result.tmMaxCharWidth = m.maxCharWidth;
    result.tmWeight = m.weight;
    result.tmOverhang = 0;
    result.tmDigitizedAspectX = 96;
    result.tmDigitizedAspectY = 96;
    result.tmItalic = m.italic ? 255 : 0;
    result.tmUnderlined = description.lfUnderline ? 255 : 0;
    result.tmStruckOut = description.lfStrikeOut ? 255 : 0;
    // The family comes from the top nibble of the description; the pitch bits are rebuilt from the
    // realized face.
    int pitchAndFamily = description.lfPitchAndFamily & 0xF0;
    // Following GDI's meaning of TMPF_FIXED_PITCH, the bit is set for variable-pitch faces.
    if (!m.fixedPitch) {
        pitchAndFamily |= TMPF_FIXED_PITCH;
    }
    pitchAndFamily |= TMPF_VECTOR;
    if (m.trueType) {
        pitchAndFamily |= TMPF_TRUETYPE;
    }
    result.tmPitchAndFamily = static_cast<std::uint8_t>(pitchAndFamily);
    // DEFAULT_CHARSET is reported as ANSI_CHARSET; any other set is passed through.
    result.tmCharSet = description.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : description.lfCharSet;
    // The 8-bit structure has one-byte character fields and gets a fixed range. The wide structure
    // takes the face's own range.
    if constexpr (sizeof(result.tmFirstChar) == 1) {
        result.tmFirstChar = 0x1E;
        result.tmLastChar = 0xFF;
        result.tmDefaultChar = 0x1F;
        result.tmBreakChar = 0x20;
    } else {
        result.tmFirstChar = m.firstChar;
        result.tmLastChar = m.lastChar;
        result.tmDefaultChar = m.defaultChar;
        result.tmBreakChar = m.breakChar;
    }
    *out = result;
    return true;
}

template <typename Fill>
bool ForEachChar(HFONT font, unsigned first, unsigned last, bool ansi, Fill fill)
{
    TFontFace* face = RealizedFace(font ? font : GetStockFont(SYSTEM_FONT));
    // The 8-bit form allows codes up to 0xFF because each is looked up in the Windows-1252 table.
    // The wide form allows single UTF-16 units only. On failure nothing is written.
    if (!face || first > last || (ansi && last > 0xFF) || last > 0xFFFF) {
        return false;
    }
    for (unsigned code = first; code <= last; ++code) {
        const char32_t codePoint = ansi ? AnsiToUnicodeTable()[code] : code;
        // The output index is code - first, so the buffer needs last - first + 1 entries. First
        // 0x41 and last 0x43 fill entries 0 to 2.
        fill(code - first, face->Glyph(codePoint));
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Public entry points
// ---------------------------------------------------------------------------

bool TextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, std::string_view text)
{
    // TextOut is ExtTextOut with no options, rectangle or dx.
    return ExtTextOutImpl(target, state, x, y, 0, nullptr, text, nullptr);
}

bool TextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, std::u16string_view text)
{
    return ExtTextOutImpl(target, state, x, y, 0, nullptr, text, nullptr);
}

bool ExtTextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, unsigned options,
                        const TTextRect* rect, std::string_view text, const int* dx)
{
    return ExtTextOutImpl(target, state, x, y, options, rect, text, dx);
}

bool ExtTextOutOnTarget(const TTextTarget& target, TTextState& state, int x, int y, unsigned options,
                        const TTextRect* rect, std::u16string_view text, const int* dx)
{
    return ExtTextOutImpl(target, state, x, y, options, rect, text, dx);
}

TTextSize MeasureText(const TTextState& state, std::string_view text)
{
    TTextSize size;
    MeasureExImpl(state, text, 0, nullptr, nullptr, &size);
    return size;
}

TTextSize MeasureText(const TTextState& state, std::u16string_view text)
{
    TTextSize size;
    MeasureExImpl(state, text, 0, nullptr, nullptr, &size);
    return size;
}

bool MeasureTextEx(const TTextState& state, std::string_view text, int maxExtent, int* fit, int* partialExtents,
                   TTextSize* size)
{
    return MeasureExImpl(state, text, maxExtent, fit, partialExtents, size);
}

bool MeasureTextEx(const TTextState& state, std::u16string_view text, int maxExtent, int* fit, int* partialExtents,
                   TTextSize* size)
{
    return MeasureExImpl(state, text, maxExtent, fit, partialExtents, size);
}

bool GetFontTextMetrics(HFONT font, TEXTMETRICA* metrics)
{
    return FillTextMetrics(font, metrics);
}

bool GetFontTextMetrics(HFONT font, TEXTMETRICW* metrics)
{
    return FillTextMetrics(font, metrics);
}

bool GetFontCharWidthsA(HFONT font, unsigned first, unsigned last, int* widths)
{
    // A null output array fails before the font is looked up.
    return widths &&
           ForEachChar(font, first, last, true, [&](unsigned i, const TGlyph& glyph) { widths[i] = glyph.advance; });
}

bool GetFontCharWidthsW(HFONT font, unsigned first, unsigned last, int* widths)
{
    return widths &&
           ForEachChar(font, first, last, false, [&](unsigned i, const TGlyph& glyph) { widths[i] = glyph.advance; });
}

namespace {

ABC AbcOf(const TGlyph& glyph)
{
    // B is clamped at 0 and C takes the rest, so A + B + C always equals the advance. Advance 10,
    // A 1 and B 7 give C 2; with B -3 the result is B 0 and C 9.
    return {glyph.abcA, static_cast<unsigned>(std::max(0, glyph.abcB)),
            glyph.advance - glyph.abcA - std::max(0, glyph.abcB)};
}

}  // namespace

bool GetFontCharABCWidthsA(HFONT font, unsigned first, unsigned last, ABC* widths)
{
    return widths &&
           ForEachChar(font, first, last, true, [&](unsigned i, const TGlyph& glyph) { widths[i] = AbcOf(glyph); });
}

bool GetFontCharABCWidthsW(HFONT font, unsigned first, unsigned last, ABC* widths)
{
    return widths &&
           ForEachChar(font, first, last, false, [&](unsigned i, const TGlyph& glyph) { widths[i] = AbcOf(glyph); });
}

AnsiString FontTextFace(HFONT font)
{
    HFONT handle = font ? font : GetStockFont(SYSTEM_FONT);
    if (!IsFontHandle(handle)) {
        return {};
    }
    const LOGFONTA description = FontDescription(handle);
    // The stored name need not end in a zero within LF_FACESIZE, so its length is bounded.
    AnsiString face(description.lfFaceName, strnlen(description.lfFaceName, LF_FACESIZE));
    // A font created with an empty name reports the family of its realized face, converted from
    // UTF-8.
    if (face.empty()) {
        if (TFontFace* realized = RealizedFace(handle)) {
            face = Utf8ToAnsi(realized->Family());
        }
    }
    return face;
}

int GetFontTextFace(HFONT font, int count, char* faceName)
{
    HFONT handle = font ? font : GetStockFont(SYSTEM_FONT);
    if (!IsFontHandle(handle)) {
        return 0;
    }
    const AnsiString face = FontTextFace(handle);
    // With no buffer, the size needed including the terminator is returned, whatever count is.
    if (!faceName) {
        return static_cast<int>(face.size()) + 1;
    }
    if (count <= 0) {
        return 0;
    }
    // Keeps at most count - 1 characters. Face "Arial" with count 4 copies "Ari" and returns 4.
    const std::size_t copied = std::min<std::size_t>(face.size(), static_cast<std::size_t>(count) - 1);
    std::memcpy(faceName, face.data(), copied);
    faceName[copied] = '\0';
    return static_cast<int>(copied) + 1;
}

void TextOutlineOnState(TTextState& state, int x, int y, std::string_view text, TTextOutlineSink& sink, const int* dx)
{
    OutlineImpl(state, x, y, text, sink, dx);
}

void TextOutlineOnState(TTextState& state, int x, int y, std::u16string_view text, TTextOutlineSink& sink,
                        const int* dx)
{
    OutlineImpl(state, x, y, text, sink, dx);
}
