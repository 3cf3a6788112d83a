// TFont, TPen and TBrush: properties, published tables and lazily made handles.
#include "platform/vcl/GraphicsObjects.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Numeric.h"
#include "platform/vcl/Bitmap.h"

// ===== Type information ====================================================

const TTypeInfo& EnumTypeInfo(TFontStyle)
{
    // Each type info is built once on first call, with names in enumerator order.
    static const TTypeInfo info = MakeEnumTypeInfo("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TFontPitch)
{
    static const TTypeInfo info = MakeEnumTypeInfo("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TPenStyle)
{
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TPenMode)
{
    // The names follow the same order as the kRop2 table in PenModeToRop2, so an enumerator's
    // value indexes both.
    static const TTypeInfo info =
        MakeEnumTypeInfo("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                      "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
                                      "pmMask", "pmNotMask", "pmXor", "pmNotXor"});
    return info;
}

const TTypeInfo& EnumTypeInfo(TBrushStyle)
{
    static const TTypeInfo info =
        MakeEnumTypeInfo("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                         "bsBDiagonal", "bsCross", "bsDiagCross"});
    return info;
}

namespace {

// Maps charset numbers to their identifiers for streaming in both directions; a number missing
// from the table has no identifier.
constexpr TIdentMapEntry kCharsets[] = {
    {0, "ANSI_CHARSET"},          {1, "DEFAULT_CHARSET"},      {2, "SYMBOL_CHARSET"},    {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"},    {129, "HANGEUL_CHARSET"},    {130, "JOHAB_CHARSET"},   {134, "GB2312_CHARSET"},
    {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},      {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"},
    {177, "HEBREW_CHARSET"},      {178, "ARABIC_CHARSET"},     {186, "BALTIC_CHARSET"},  {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"},        {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};

}  // namespace

bool CharsetToIdent(std::int32_t charset, AnsiString& ident)
{
    return IntToIdent(charset, ident, kCharsets);
}

bool IdentToCharset(std::string_view ident, std::int32_t& charset)
{
    return IdentToInt(ident, charset, kCharsets);
}

const TTypeInfo& CharsetTypeInfo()
{
    // The charset streams as an unsigned byte, converted through CharsetToIdent and IdentToCharset
    // so that known values appear by name.
    static const TTypeInfo info = MakeIntTypeInfo("TFontCharset", otUByte, &IdentToCharset, &CharsetToIdent);
    return info;
}

int PenModeToRop2(TPenMode mode)
{
    // The table is indexed by the TPenMode value: pmCopy, fifth in the names above, has index 4
    // and gives R2_COPYPEN.
    static constexpr int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                    R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                    R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                    R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    const auto index = static_cast<std::size_t>(mode);
    // A value outside the 16 entries falls back to R2_COPYPEN instead of reading past the table.
    return index < std::size(kRop2) ? kRop2[index] : R2_COPYPEN;
}

// ===== TGraphicsObject =====================================================

void TGraphicsObject::Changed()
{
    // Without a handler there is nothing to guard, so the lock is not taken.
    if (!OnChange.Assigned())
        return;
    if (OwnerCriticalSection != nullptr) {
        // The lock is held only for the handler call; lock_guard releases it even when the handler
        // throws.
        std::lock_guard lock(*OwnerCriticalSection);
        OnChange(this);
    } else {
        OnChange(this);
    }
}

// ===== TFont ===============================================================

TFont::TFont()
    : name_(FormatSettings().DefaultFontName), height_(FormatSettings().DefaultFontHeight),
      pixelsPerInch_(FormatSettings().PixelsPerInch)
{}

TFont::~TFont()
{
    // The font owns its handle, including one taken over through SetHandle, so the destructor
    // deletes it.
    FreeHandle();
}

void TFont::Publish(TPublisher<TFont>& p)
{
    p.Typed("Charset", CharsetTypeInfo(), &TFont::Charset, &TFont::SetCharset);
    p.Color("Color", &TFont::Color, &TFont::SetColor);
    p.Property("Height", &TFont::Height, &TFont::SetHeight);
    p.Property("Name", &TFont::Name, &TFont::SetName);
    p.Property("Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
    // Size and Height say the same; streams keep Height.
    p.Property("Size", &TFont::Size, &TFont::SetSize).Stored([](TFont*) { return false; });
    p.Property("Style", &TFont::Style, &TFont::SetStyle);
}

void TFont::Assign(TPersistent* source)
{
    auto* font = dynamic_cast<TFont*>(source);
    if (font == nullptr) {
        inherited::Assign(source);
        return;
    }
    if (font == this)
        return;
    name_ = font->name_;
    // Height is copied only at the same resolution. Otherwise it goes through points: a source
    // height of -12 at 96 ppi is 9 pt, which at 120 ppi becomes -MulDiv(9, 120, 72) = -15.
    height_ = font->pixelsPerInch_ == pixelsPerInch_ ? font->height_ : -MulDiv(font->Size(), pixelsPerInch_, 72);
    style_ = font->style_;
    color_ = font->color_;
    charset_ = font->charset_;
    pitch_ = font->pitch_;
    FreeHandle();
    Changed();
}

void TFont::SetName(const AnsiString& name)
{
    // An empty name is ignored, so the font always keeps a face name.
    if (name.empty() || name == name_)
        return;
    name_ = name;
    FreeHandle();
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == height_)
        return;
    height_ = height;
    FreeHandle();
    Changed();
}

int TFont::Size() const
{
    // A height of -16 at 96 ppi gives -MulDiv(-16, 72, 96) = 12 points.
    return -MulDiv(height_, 72, pixelsPerInch_);
}

void TFont::SetSize(int size)
{
    // 12 points at 120 ppi become a height of -MulDiv(12, 120, 72) = -20; MulDiv rounds instead of
    // truncating.
    SetHeight(-MulDiv(size, pixelsPerInch_, 72));
}

void TFont::SetStyle(TFontStyles style)
{
    if (style == style_)
        return;
    style_ = style;
    FreeHandle();
    Changed();
}

void TFont::SetColor(TColor color)
{
    // Colour is not part of LOGFONT, so the handle is kept and only OnChange fires.
    if (color == color_)
        return;
    color_ = color;
    Changed();
}

void TFont::SetCharset(TFontCharset charset)
{
    if (charset == charset_)
        return;
    charset_ = charset;
    FreeHandle();
    Changed();
}

void TFont::SetPitch(TFontPitch pitch)
{
    if (pitch == pitch_)
        return;
    pitch_ = pitch;
    FreeHandle();
    Changed();
}

void TFont::GetLogFont(LOGFONTA& font) const
{
    // Zeroing first leaves width, escapement and orientation at 0 and provides the face name's
    // terminator.
    std::memset(&font, 0, sizeof font);
    font.lfHeight = height_;
    font.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = style_.Contains(fsItalic) ? 1 : 0;
    font.lfUnderline = style_.Contains(fsUnderline) ? 1 : 0;
    font.lfStrikeOut = style_.Contains(fsStrikeOut) ? 1 : 0;
    font.lfCharSet = charset_;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = static_cast<std::uint8_t>(pitch_ == fpFixed      ? FIXED_PITCH
                                                      : pitch_ == fpVariable ? VARIABLE_PITCH
                                                                             : DEFAULT_PITCH);
    // At most LF_FACESIZE - 1 bytes are copied, so the zero written by memset still ends the face
    // name.
    const std::size_t n = std::min<std::size_t>(name_.size(), LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, name_.data(), n);
}

HFONT TFont::Handle()
{
    // The handle is made lazily and reused until a property change frees it.
    if (handle_ == nullptr) {
        LOGFONTA font;
        GetLogFont(font);
        handle_ = CreateFontIndirectA(&font);
        if (handle_ == nullptr)
            throw EOutOfResources("Out of system resources");
    }
    return handle_;
}

void TFont::SetHandle(HFONT font)
{
    // Re-setting the current handle does nothing. Otherwise the old handle is deleted, and a new
    // one is adopted and owned from then on. The properties are read back from it, while
    // pixelsPerInch_ stays as it was. Passing nullptr keeps the properties, so the next Handle()
    // builds a fresh font.
    if (font == handle_)
        return;
    FreeHandle();
    if (font != nullptr) {
        const LOGFONTA d = FontDescription(font);
        name_ = AnsiString(d.lfFaceName, strnlen(d.lfFaceName, LF_FACESIZE));
        height_ = d.lfHeight;
        style_ = TFontStyles{};
        // Only weights of FW_BOLD (700) or more count as bold; a 600 weight reads as normal.
        if (d.lfWeight >= FW_BOLD)
            style_.Include(fsBold);
        if (d.lfItalic != 0)
            style_.Include(fsItalic);
        if (d.lfUnderline != 0)
            style_.Include(fsUnderline);
        if (d.lfStrikeOut != 0)
            style_.Include(fsStrikeOut);
        charset_ = d.lfCharSet;
        // The low two bits of lfPitchAndFamily hold the pitch; the family bits above them are
        // ignored.
        const int pitch = d.lfPitchAndFamily & 3;
        pitch_ = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
        handle_ = font;
    }
    Changed();
}

void TFont::FreeHandle()
{
    // The handle is cleared even when there was none, so handle_ is nullptr after every call.
    if (handle_ != nullptr)
        DeleteObject(handle_);
    handle_ = nullptr;
}

// ===== TPen ================================================================

TPen::~TPen()
{
    FreeHandle();
}

void TPen::Publish(TPublisher<TPen>& p)
{
    // Defaults: a solid black pen of width 1 drawing in copy mode.
    p.Color("Color", &TPen::Color, &TPen::SetColor).Default(clBlack);
    p.Property("Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    p.Property("Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    p.Property("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TPen::Assign(TPersistent* source)
{
    auto* pen = dynamic_cast<TPen*>(source);
    if (pen == nullptr) {
        inherited::Assign(source);
        return;
    }
    if (pen == this)
        return;
    color_ = pen->color_;
    width_ = pen->width_;
    style_ = pen->style_;
    mode_ = pen->mode_;
    FreeHandle();
    Changed();
}

void TPen::SetColor(TColor color)
{
    if (color == color_)
        return;
    color_ = color;
    FreeHandle();
    Changed();
}

void TPen::SetWidth(int width)
{
    // A negative width is ignored and leaves the pen unchanged.
    if (width < 0 || width == width_)
        return;
    width_ = width;
    FreeHandle();
    Changed();
}

void TPen::SetStyle(TPenStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    FreeHandle();
    Changed();
}

void TPen::SetMode(TPenMode mode)
{
    if (mode == mode_)
        return;
    // The mode is applied to the DC as a ROP2, not built into the pen, so the handle is kept.
    mode_ = mode;
    Changed();
}

HPEN TPen::Handle()
{
    if (handle_ == nullptr) {
        // The TPenStyle value is passed straight through as the GDI pen style; psClear lines up
        // with PS_NULL and psInsideFrame with PS_INSIDEFRAME.
        handle_ = CreatePen(static_cast<int>(style_), width_, ColorToRGB(color_));
        if (handle_ == nullptr)
            throw EOutOfResources("Out of system resources");
    }
    return handle_;
}

void TPen::SetHandle(HPEN pen)
{
    if (pen == handle_)
        return;
    FreeHandle();
    if (pen != nullptr) {
        LOGPEN logPen;
        // A pen made by CreatePen describes itself as a LOGPEN of exactly that size; any other
        // result is treated as an extended pen.
        if (GetObject(pen, sizeof logPen, &logPen) == static_cast<int>(sizeof logPen)) {
            color_ = static_cast<TColor>(logPen.lopnColor);
            width_ = logPen.lopnWidth.x;
            // A style beyond PS_INSIDEFRAME has no TPenStyle, so the previous style is kept.
            if (logPen.lopnStyle <= PS_INSIDEFRAME)
                style_ = static_cast<TPenStyle>(logPen.lopnStyle);
        } else {
            // An extended pen's description holds its style entries too.
            std::vector<std::uint8_t> block(std::max<std::size_t>(
                sizeof(EXTLOGPEN), static_cast<std::size_t>(std::max(0, GetObject(pen, 0, nullptr)))));
            EXTLOGPEN ext;
            // The byte buffer is at least sizeof(EXTLOGPEN) so the fixed part can always be read.
            // It is copied into ext rather than cast, since the byte buffer need not be aligned
            // for EXTLOGPEN.
            if (GetObject(pen, static_cast<int>(block.size()), block.data()) > 0) {
                std::memcpy(&ext, block.data(), sizeof ext);
                color_ = static_cast<TColor>(ext.elpColor);
                width_ = static_cast<int>(ext.elpWidth);
                // PS_STYLE_MASK drops the end-cap, join and type bits, leaving the line style
                // alone.
                const DWORD style = ext.elpPenStyle & PS_STYLE_MASK;
                if (style <= PS_INSIDEFRAME)
                    style_ = static_cast<TPenStyle>(style);
            }
        }
        // The handle is adopted even when its description could not be read; the properties then
        // stay as they were.
        handle_ = pen;
    }
    Changed();
}

void TPen::FreeHandle()
{
    if (handle_ != nullptr)
        DeleteObject(handle_);
    handle_ = nullptr;
}

// ===== TBrush ==============================================================

TBrush::~TBrush()
{
    FreeHandle();
}

void TBrush::Publish(TPublisher<TBrush>& p)
{
    // Defaults: a solid white brush.
    p.Color("Color", &TBrush::Color, &TBrush::SetColor).Default(clWhite);
    p.Property("Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

void TBrush::Assign(TPersistent* source)
{
    auto* brush = dynamic_cast<TBrush*>(source);
    if (brush == nullptr) {
        inherited::Assign(source);
        return;
    }
    if (brush == this)
        return;
    color_ = brush->color_;
    style_ = brush->style_;
    bitmap_ = brush->bitmap_;
    FreeHandle();
    Changed();
}

void TBrush::SetColor(TColor color)
{
    // Setting a colour on a clear brush always makes it solid, even when the colour is unchanged.
    if (color == color_ && style_ != bsClear)
        return;
    color_ = color;
    if (style_ == bsClear)
        style_ = bsSolid;
    FreeHandle();
    Changed();
}

void TBrush::SetStyle(TBrushStyle style)
{
    if (style == style_)
        return;
    style_ = style;
    FreeHandle();
    Changed();
}

void TBrush::SetBitmap(TBitmap* bitmap)
{
    if (bitmap == bitmap_)
        return;
    bitmap_ = bitmap;
    FreeHandle();
    Changed();
}

HBRUSH TBrush::Handle()
{
    if (handle_ == nullptr) {
        LOGBRUSH logBrush;
        // A non-empty pattern bitmap takes precedence over both style and colour.
        if (bitmap_ != nullptr && !bitmap_->Empty()) {
            handle_ = CreatePatternBrush(bitmap_->Handle());
        } else if (style_ == bsClear) {
            // For a hollow brush only lbStyle matters, so the colour is not used.
            logBrush.lbStyle = BS_HOLLOW;
            handle_ = CreateBrushIndirect(&logBrush);
        } else if (style_ == bsSolid) {
            handle_ = CreateSolidBrush(ColorToRGB(color_));
        } else {
            // Hatch styles follow bsHorizontal in HS_ order: bsHorizontal gives 0 (HS_HORIZONTAL)
            // and bsDiagCross gives 5 (HS_DIAGCROSS).
            handle_ = CreateHatchBrush(static_cast<int>(style_) - static_cast<int>(bsHorizontal), ColorToRGB(color_));
        }
        if (handle_ == nullptr)
            throw EOutOfResources("Out of system resources");
    }
    return handle_;
}

void TBrush::SetHandle(HBRUSH brush)
{
    if (brush == handle_)
        return;
    FreeHandle();
    if (brush != nullptr) {
        LOGBRUSH logBrush;
        // A brush that cannot be described keeps its old colour and style but is still adopted. A
        // hatch index beyond HS_DIAGCROSS and any other style, including pattern brushes, read
        // back as bsSolid.
        if (GetObject(brush, sizeof logBrush, &logBrush) == static_cast<int>(sizeof logBrush)) {
            color_ = static_cast<TColor>(logBrush.lbColor);
            if (logBrush.lbStyle == BS_HOLLOW)
                style_ = bsClear;
            else if (logBrush.lbStyle == BS_HATCHED && logBrush.lbHatch <= HS_DIAGCROSS)
                style_ = static_cast<TBrushStyle>(bsHorizontal + static_cast<int>(logBrush.lbHatch));
            else
                style_ = bsSolid;
        }
        handle_ = brush;
    }
    Changed();
}

void TBrush::FreeHandle()
{
    // The brush owns any handle it holds, including one adopted through SetHandle, and deletes it
    // here.
    if (handle_ != nullptr)
        DeleteObject(handle_);
    handle_ = nullptr;
}
