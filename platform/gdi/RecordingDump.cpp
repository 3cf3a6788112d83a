// The text dump of recorded calls: one line per call, with the platform's
// constant names where a number is one of them, so that a test states the
// expected drawing in the words of the code that drew it.
#include <cstring>
#include <map>

#include "platform/gdi/EmfFile.h"
#include "platform/gdi/Recording.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

namespace {

using TNames = std::map<LONG, const char*>;

// At least six hex digits are printed, so the COLORREF for red prints as 0x0000FF. Larger values
// print more digits.
std::string Hex(DWORD value)
{
    return CFormat("0x%06X", value);
}

// An unknown value prints as its decimal number. For example, SetBkMode with 5 prints "5".
std::string Named(const TNames& names, LONG value)
{
    const auto found = names.find(value);
    return found != names.end() ? std::string(found->second) : std::to_string(value);
}

// Each table is built once, on first use, and shared by every later dump.
const TNames& Rop2Names()
{
    static const TNames names{
        {R2_BLACK, "R2_BLACK"},
        {R2_NOTMERGEPEN, "R2_NOTMERGEPEN"},
        {R2_MASKNOTPEN, "R2_MASKNOTPEN"},
        {R2_NOTCOPYPEN, "R2_NOTCOPYPEN"},
        {R2_MASKPENNOT, "R2_MASKPENNOT"},
        {R2_NOT, "R2_NOT"},
        {R2_XORPEN, "R2_XORPEN"},
        {R2_NOTMASKPEN, "R2_NOTMASKPEN"},
        {R2_MASKPEN, "R2_MASKPEN"},
        {R2_NOTXORPEN, "R2_NOTXORPEN"},
        {R2_NOP, "R2_NOP"},
        {R2_MERGENOTPEN, "R2_MERGENOTPEN"},
        {R2_COPYPEN, "R2_COPYPEN"},
        {R2_MERGEPENNOT, "R2_MERGEPENNOT"},
        {R2_MERGEPEN, "R2_MERGEPEN"},
        {R2_WHITE, "R2_WHITE"},
    };
    return names;
}

// ROP codes are DWORDs. They are keyed as LONG because the recorded arguments they are matched
// against are LONG values from TGdiCall::Args.
const TNames& Rop3Names()
{
    static const TNames names{
        {static_cast<LONG>(SRCCOPY), "SRCCOPY"},         {static_cast<LONG>(SRCPAINT), "SRCPAINT"},
        {static_cast<LONG>(SRCAND), "SRCAND"},           {static_cast<LONG>(SRCINVERT), "SRCINVERT"},
        {static_cast<LONG>(SRCERASE), "SRCERASE"},       {static_cast<LONG>(NOTSRCCOPY), "NOTSRCCOPY"},
        {static_cast<LONG>(NOTSRCERASE), "NOTSRCERASE"}, {static_cast<LONG>(MERGECOPY), "MERGECOPY"},
        {static_cast<LONG>(MERGEPAINT), "MERGEPAINT"},   {static_cast<LONG>(PATCOPY), "PATCOPY"},
        {static_cast<LONG>(PATPAINT), "PATPAINT"},       {static_cast<LONG>(PATINVERT), "PATINVERT"},
        {static_cast<LONG>(DSTINVERT), "DSTINVERT"},     {static_cast<LONG>(BLACKNESS), "BLACKNESS"},
        {static_cast<LONG>(WHITENESS), "WHITENESS"},
    };
    return names;
}

// These are keyed by GetStockObject number, the value TGdiObjectInfo::Stock keeps. The same table
// serves pens, brushes, fonts and the palette.
const TNames& StockNames()
{
    static const TNames names{
        {WHITE_BRUSH, "WHITE_BRUSH"},
        {LTGRAY_BRUSH, "LTGRAY_BRUSH"},
        {GRAY_BRUSH, "GRAY_BRUSH"},
        {DKGRAY_BRUSH, "DKGRAY_BRUSH"},
        {BLACK_BRUSH, "BLACK_BRUSH"},
        {NULL_BRUSH, "NULL_BRUSH"},
        {WHITE_PEN, "WHITE_PEN"},
        {BLACK_PEN, "BLACK_PEN"},
        {NULL_PEN, "NULL_PEN"},
        {OEM_FIXED_FONT, "OEM_FIXED_FONT"},
        {ANSI_FIXED_FONT, "ANSI_FIXED_FONT"},
        {ANSI_VAR_FONT, "ANSI_VAR_FONT"},
        {SYSTEM_FONT, "SYSTEM_FONT"},
        {DEVICE_DEFAULT_FONT, "DEVICE_DEFAULT_FONT"},
        {DEFAULT_PALETTE, "DEFAULT_PALETTE"},
        {SYSTEM_FIXED_FONT, "SYSTEM_FIXED_FONT"},
        {DEFAULT_GUI_FONT, "DEFAULT_GUI_FONT"},
        {DC_BRUSH, "DC_BRUSH"},
        {DC_PEN, "DC_PEN"},
    };
    return names;
}

// The low bits select the kind; a kind past PS_ALTERNATE prints as a number. For an extended pen,
// the type is prefixed, and end cap and join are added only when they are not the zero round
// defaults. So PS_GEOMETRIC with PS_DASH and PS_ENDCAP_FLAT prints
// "PS_GEOMETRIC|PS_DASH|PS_ENDCAP_FLAT".
std::string PenStyle(DWORD style, bool extended)
{
    static const char* const kinds[] = {"PS_SOLID", "PS_DASH",        "PS_DOT",       "PS_DASHDOT",  "PS_DASHDOTDOT",
                                        "PS_NULL",  "PS_INSIDEFRAME", "PS_USERSTYLE", "PS_ALTERNATE"};
    const DWORD kind = style & PS_STYLE_MASK;
    std::string text = kind <= PS_ALTERNATE ? kinds[kind] : std::to_string(kind);
    if (!extended)
        return text;
    text = ((style & PS_TYPE_MASK) == PS_GEOMETRIC ? "PS_GEOMETRIC|" : "PS_COSMETIC|") + text;
    switch (style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: text += "|PS_ENDCAP_SQUARE"; break;
    case PS_ENDCAP_FLAT: text += "|PS_ENDCAP_FLAT"; break;
    default: break;
    }
    switch (style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: text += "|PS_JOIN_BEVEL"; break;
    case PS_JOIN_MITER: text += "|PS_JOIN_MITER"; break;
    default: break;
    }
    return text;
}

// Quotes, backslashes and the common control characters get C escapes, and other bytes below 0x20
// become \xNN. Bytes from 0x80 up pass through, so UTF-8 text stays readable. For example, a, tab,
// b prints as "a\tb".
std::string Quoted(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += CFormat("\\x%02X", static_cast<unsigned char>(c));
            else
                out += c;
        }
    }
    return out + "\"";
}

// strnlen caps the scan at LF_FACESIZE, so a face name filling the whole array without a
// terminator is still read within bounds.
std::string FaceName(const LOGFONTA& font)
{
    const std::size_t length = strnlen(font.lfFaceName, LF_FACESIZE);
    return AnsiToUtf8(std::string_view(font.lfFaceName, length));
}

// The range stops at the end of the vector. A count reaching past the last point prints only the
// points that exist.
std::string Points(const std::vector<POINT>& points, std::size_t from, std::size_t count)
{
    std::string out = "[";
    for (std::size_t i = from; i < from + count && i < points.size(); ++i)
        out += CFormat("%s(%d,%d)", i == from ? "" : " ", points[i].x, points[i].y);
    return out + "]";
}

// An empty region prints as "{}". SelectClipRgn and ExtSelectClipRgn print "NULL" instead when no
// region was given.
std::string Rects(const std::vector<RECT>& rects)
{
    if (rects.empty())
        return "{}";
    std::string out = "{";
    for (std::size_t i = 0; i < rects.size(); ++i)
        out +=
            CFormat("%s(%d,%d,%d,%d)", i == 0 ? "" : " ", rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    return out + "}";
}

// Each value goes through Arg, so a missing argument prints as 0 rather than failing.
std::string Args(const TGdiCall& call, std::size_t from, std::size_t count)
{
    std::string out;
    for (std::size_t i = from; i < from + count; ++i)
        out += (i == from ? "" : ", ") + std::to_string(call.Arg(i));
    return out;
}

}  // namespace

namespace {

// Stock objects print by name. DC_PEN and DC_BRUSH also show the colour, which for a snapshot
// CaptureState replaced with the DC's pen or brush colour.
std::string Describe(const TGdiObjectInfo* info)
{
    if (info == nullptr)
        return "none";
    switch (info->Type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
        if (info->Stock >= 0)
            return "pen " + Named(StockNames(), info->Stock) + (info->Stock == DC_PEN ? " " + Hex(info->Color) : "");
        std::string text = CFormat("pen %s %d %s", PenStyle(info->Style, info->Type == OBJ_EXTPEN).c_str(), info->Width,
                                   Hex(info->Color).c_str());
        if (!info->StyleEntries.empty()) {
            text += " [";
            for (std::size_t i = 0; i < info->StyleEntries.size(); ++i)
                text += (i == 0 ? "" : " ") + std::to_string(info->StyleEntries[i]);
            text += "]";
        }
        return text;
    }
    case OBJ_BRUSH: {
        if (info->Stock >= 0)
            return "brush " + Named(StockNames(), info->Stock) +
                   (info->Stock == DC_BRUSH ? " " + Hex(info->Color) : "");
        // A brush given as a system colour prints its index and the colour it had, such as "brush
        // COLOR+5 0x...".
        if (info->SysColor >= 0)
            return CFormat("brush COLOR+%d %s", info->SysColor, Hex(info->Color).c_str());
        switch (info->Style) {
        case BS_SOLID: return "brush BS_SOLID " + Hex(info->Color);
        case BS_NULL: return "brush BS_NULL";
        case BS_HATCHED: {
            static const char* const hatches[] = {"HS_HORIZONTAL", "HS_VERTICAL", "HS_FDIAGONAL",
                                                  "HS_BDIAGONAL",  "HS_CROSS",    "HS_DIAGCROSS"};
            // Hatch values outside the six named styles print "?".
            const char* hatch = info->Hatch >= 0 && info->Hatch <= 5 ? hatches[info->Hatch] : "?";
            return CFormat("brush BS_HATCHED %s %s", hatch, Hex(info->Color).c_str());
        }
        // Every other style, including a DIB pattern already described as BS_PATTERN, prints its
        // pattern size. A 1-bit pattern gets " mono".
        default:
            return CFormat("brush BS_PATTERN %dx%d%s", info->PatternWidth, info->PatternHeight,
                           info->PatternMono ? " mono" : "");
        }
    }
    // Beyond face and height, only attributes that differ from the defaults are printed. Weights
    // FW_DONTCARE and FW_NORMAL are left out, so a bold italic Arial of height -12 prints "font
    // \"Arial\" -12 weight 700 italic".
    case OBJ_FONT: {
        if (info->Stock >= 0)
            return "font " + Named(StockNames(), info->Stock);
        const LOGFONTA& f = info->Font;
        std::string text = CFormat("font %s %d", Quoted(FaceName(f)).c_str(), f.lfHeight);
        if (f.lfWidth != 0)
            text += CFormat(" width %d", f.lfWidth);
        if (f.lfWeight != FW_DONTCARE && f.lfWeight != FW_NORMAL)
            text += CFormat(" weight %d", f.lfWeight);
        if (f.lfItalic != 0)
            text += " italic";
        if (f.lfUnderline != 0)
            text += " underline";
        if (f.lfStrikeOut != 0)
            text += " strikeout";
        if (f.lfEscapement != 0)
            text += CFormat(" escapement %d", f.lfEscapement);
        return text;
    }
    case OBJ_PAL:
        if (info->Stock >= 0)
            return "palette " + Named(StockNames(), info->Stock);
        return CFormat("palette %d entries", static_cast<int>(info->Palette.size()));
    case OBJ_BITMAP: return CFormat("bitmap %dx%dx%d", info->BitmapWidth, info->BitmapHeight, info->BitmapBitsPerPixel);
    default: return "object";
    }
}

// The source is given by size and bit depth only, never by its pixels.
std::string BitsText(const TGdiCall& call)
{
    if (call.Bits == nullptr)
        return "no source";
    const TGdiBits& b = *call.Bits;
    return CFormat("source %dx%dx%d%s", b.Width(), b.Height(), b.BitsPerPixel(), b.MonoDdb ? " mono" : "");
}

// WideText wins whenever it is not empty. An empty W string therefore falls back to Text and
// prints as "".
std::string TextOf(const TGdiCall& call)
{
    return Quoted(call.WideText.empty() ? AnsiToUtf8(call.Text) : WideToUtf8(call.WideText));
}

std::string Body(const TGdiCall& call)
{
    static const TNames bkModes{{TRANSPARENT, "TRANSPARENT"}, {OPAQUE, "OPAQUE"}};
    static const TNames fillModes{{ALTERNATE, "ALTERNATE"}, {WINDING, "WINDING"}};
    static const TNames stretchModes{{BLACKONWHITE, "BLACKONWHITE"},
                                     {WHITEONBLACK, "WHITEONBLACK"},
                                     {COLORONCOLOR, "COLORONCOLOR"},
                                     {HALFTONE, "HALFTONE"}};
    static const TNames directions{{AD_COUNTERCLOCKWISE, "AD_COUNTERCLOCKWISE"}, {AD_CLOCKWISE, "AD_CLOCKWISE"}};
    static const TNames mapModes{{MM_TEXT, "MM_TEXT"}, {MM_ANISOTROPIC, "MM_ANISOTROPIC"}};
    static const TNames combine{
        {RGN_AND, "RGN_AND"}, {RGN_OR, "RGN_OR"}, {RGN_XOR, "RGN_XOR"}, {RGN_DIFF, "RGN_DIFF"}, {RGN_COPY, "RGN_COPY"}};
    // This is the first argument, or 0 when the call has none.
    const LONG a0 = call.Arg(0);
    switch (call.Op) {
    case TGdiOp::SelectObject: return Describe(call.Object.get());
    case TGdiOp::SelectPalette: return Describe(call.Object.get()) + (a0 != 0 ? ", TRUE" : ", FALSE");
    case TGdiOp::SetBkColor:
    case TGdiOp::SetTextColor:
    case TGdiOp::SetDCBrushColor:
    case TGdiOp::SetDCPenColor: return Hex(static_cast<DWORD>(a0));
    case TGdiOp::SetBkMode: return Named(bkModes, a0);
    case TGdiOp::SetROP2: return Named(Rop2Names(), a0);
    case TGdiOp::SetPolyFillMode: return Named(fillModes, a0);
    case TGdiOp::SetStretchBltMode: return Named(stretchModes, a0);
    case TGdiOp::SetArcDirection: return Named(directions, a0);
    case TGdiOp::SetMapMode: return Named(mapModes, a0);
    // The argument holds the float's bits, so memcpy reads them back as a float and %g prints it;
    // a limit of 10.0 prints "10".
    case TGdiOp::SetMiterLimit: {
        float limit = 0;
        std::memcpy(&limit, &a0, sizeof limit);
        return CFormat("%g", static_cast<double>(limit));
    }
    // The first argument flags whether a region was given.
    case TGdiOp::SelectClipRgn: return a0 != 0 ? Rects(call.Region) : "NULL";
    // The mode is the first argument and the region flag the second. The printed order puts the
    // region first.
    case TGdiOp::ExtSelectClipRgn: return (call.Arg(1) != 0 ? Rects(call.Region) : "NULL") + ", " + Named(combine, a0);
    case TGdiOp::SelectClipPath: return Named(combine, a0);
    case TGdiOp::Polyline:
    case TGdiOp::PolylineTo:
    case TGdiOp::PolyBezier:
    case TGdiOp::PolyBezierTo:
    case TGdiOp::Polygon: return Points(call.Points, 0, call.Points.size());
    case TGdiOp::PolyPolyline:
    // Points is split into figures by Counts, and a negative count takes no points. Counts {2, 3}
    // print two bracketed groups, of two points and then three, separated by a space.
    case TGdiOp::PolyPolygon: {
        std::string text;
        std::size_t from = 0;
        for (std::size_t i = 0; i < call.Counts.size(); ++i) {
            const auto n = static_cast<std::size_t>(call.Counts[i] < 0 ? 0 : call.Counts[i]);
            text += (i == 0 ? "" : " ") + Points(call.Points, from, n);
            from += n;
        }
        return text;
    }
    case TGdiOp::FillRect:
    case TGdiOp::FrameRect: return Args(call, 0, 4) + ", " + Describe(call.Object.get());
    case TGdiOp::FillRgn: return Rects(call.Region) + ", " + Describe(call.Object.get());
    // The region and brush come first, then the frame's width and height from arguments 0 and 1.
    case TGdiOp::FrameRgn: return Rects(call.Region) + ", " + Describe(call.Object.get()) + ", " + Args(call, 0, 2);
    case TGdiOp::PaintRgn:
    case TGdiOp::InvertRgn: return Rects(call.Region);
    case TGdiOp::SetPixel:
    case TGdiOp::SetPixelV: return Args(call, 0, 2) + ", " + Hex(static_cast<DWORD>(call.Arg(2)));
    case TGdiOp::PatBlt: return Args(call, 0, 4) + ", " + Named(Rop3Names(), call.Arg(4));
    case TGdiOp::BitBlt: return Args(call, 0, 6) + ", " + Named(Rop3Names(), call.Arg(6)) + ", " + BitsText(call);
    case TGdiOp::StretchBlt:
    case TGdiOp::StretchDIBits:
        return Args(call, 0, 8) + ", " + Named(Rop3Names(), call.Arg(8)) + ", " + BitsText(call);
    // The ninth argument packs the BLENDFUNCTION bytes. Its third byte is the constant alpha and
    // its fourth the alpha format, so 0x01FF0000 prints "alpha 255 per pixel".
    case TGdiOp::AlphaBlend: {
        const auto blend = static_cast<DWORD>(call.Arg(8));
        return Args(call, 0, 8) +
               CFormat(", alpha %u%s, ", (blend >> 16) & 0xFF,
                       ((blend >> 24) & AC_SRC_ALPHA) != 0 ? " per pixel" : "") +
               BitsText(call);
    }
    case TGdiOp::TransparentBlt:
        return Args(call, 0, 8) + ", " + Hex(static_cast<DWORD>(call.Arg(8))) + ", " + BitsText(call);
    case TGdiOp::SetDIBitsToDevice: return Args(call, 0, 8) + ", " + BitsText(call);
    case TGdiOp::TextOutA:
    case TGdiOp::TextOutW: return Args(call, 0, 2) + ", " + TextOf(call);
    case TGdiOp::ExtTextOutA:
    case TGdiOp::ExtTextOutW: {
        std::string text = Args(call, 0, 2) + CFormat(", 0x%X, ", static_cast<unsigned>(call.Arg(2)));
        // The clipping rectangle was recorded only when there are at least seven arguments;
        // otherwise "NULL" stands in its place.
        text += call.Args.size() >= 7 ? "(" + Args(call, 3, 4) + ")" : std::string("NULL");
        text += ", " + TextOf(call);
        if (!call.Dx.empty()) {
            text += ", dx [";
            for (std::size_t i = 0; i < call.Dx.size(); ++i)
                text += (i == 0 ? "" : " ") + std::to_string(call.Dx[i]);
            text += "]";
        }
        return text;
    }
    case TGdiOp::DrawTextA:
    case TGdiOp::DrawTextW:
        // The text comes first, then the rectangle, then the format flags in hex.
        return TextOf(call) + ", (" + Args(call, 0, 4) + CFormat("), 0x%X", static_cast<unsigned>(call.Arg(4)));
    case TGdiOp::PlayEnhMetaFile:
        // The picture's record count is shown, or 0 when no picture was kept.
        return Args(call, 0, 4) +
               CFormat(", %d records", call.Picture != nullptr ? static_cast<int>(call.Picture->Calls.size()) : 0);
    case TGdiOp::Note: return Quoted(call.Text);
    // The remaining operations print their arguments as numbers. SaveDC prints "SaveDC()" and
    // MoveToEx prints its x and y.
    default: return Args(call, 0, call.Args.size());
    }
}

// The fill mode appears only when it is WINDING, so ALTERNATE adds nothing to the line.
std::string StateText(const TGdiState& s)
{
    static const TNames bkModes{{TRANSPARENT, "TRANSPARENT"}, {OPAQUE, "OPAQUE"}};
    std::string text = Describe(s.Pen.get()) + " " + Describe(s.Brush.get()) + " " + Describe(s.Font.get());
    text += " text " + Hex(s.TextColor) + " bk " + Named(bkModes, s.BkMode) + " " + Hex(s.BkColor);
    text += " rop " + Named(Rop2Names(), s.Rop2);
    if (s.PolyFillMode == WINDING)
        text += " WINDING";
    text += CFormat(" align %u", s.TextAlign);
    text += " clip " + (s.Clipped ? Rects(s.Clip) : std::string("none"));
    return text;
}

}  // namespace

// The line has the form Name(body). The state is appended only when asked for and when the call
// carries a snapshot.
std::string DumpGdiCall(const TGdiCall& call, bool withState)
{
    std::string line = std::string(GdiOpName(call.Op)) + "(" + Body(call) + ")";
    if (withState && call.State != nullptr)
        line += " | " + StateText(*call.State);
    return line;
}

// With StateCalls off, only drawing calls and notes are kept. Each kept call ends with a newline,
// including the last.
std::string DumpGdiCalls(const std::vector<TGdiCall>& calls, TGdiDumpOptions options)
{
    std::string text;
    for (const TGdiCall& call : calls) {
        if (!options.StateCalls && !IsDrawingOp(call.Op) && call.Op != TGdiOp::Note)
            continue;
        text += DumpGdiCall(call, options.State);
        text += '\n';
    }
    return text;
}
