// The FreeType back end of realised fonts: an installed face at one pixel size,
// hinted and rendered aliased (monochrome), with bold and italic synthesised
// when the file lacks them and glyphs turned by the escapement.
//
// Metrics follow the platform's rules for outline fonts: a negative LOGFONT
// height is the em size in pixels; a positive one is the cell height, shared
// between ascent and descent in the proportion of the face's Windows ascent
// and descent; the internal leading is what the cell has beyond the em.

#include "platform/gdi/FontFace.h"
#include "platform/gdi/FontMapping.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

// The one FreeType library of the process and the face files opened so far.
// Faces stay open for the rest of the run: the program uses a handful. The
// library is never torn down, because realised fonts held by other statics may
// still release their sizes at exit.
class TFreeTypeLibrary {
public:
    static TFreeTypeLibrary& Instance()
    {
        static auto* library = new TFreeTypeLibrary;
        return *library;
    }

    // The face of a file, opened on first use; nullptr when it cannot be read.
    FT_Face Face(const std::string& file, int index)
    {
        if (!library_) {
            return nullptr;
        }
        auto key = std::make_pair(file, index);
        auto found = faces_.find(key);
        if (found != faces_.end()) {
            return found->second;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file.c_str(), index, &face) != 0) {
            face = nullptr;
        } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        faces_.emplace(std::move(key), face);
        return face;
    }

    TFreeTypeLibrary(const TFreeTypeLibrary&) = delete;
    TFreeTypeLibrary& operator=(const TFreeTypeLibrary&) = delete;

private:
    TFreeTypeLibrary()
    {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
        }
    }
    FT_Library library_ = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
};

int RoundToInt(double value)
{
    return static_cast<int>(std::lround(value));
}

int CeilToInt(double value)
{
    return static_cast<int>(std::ceil(value - 1e-9));
}

class TFreeTypeFace final : public TFontFace {
public:
    TFreeTypeFace(FT_Face face, const TFontMatch& match, const TFontRequest& request)
        : TFontFace(request.escapement), face_(face)
    {
        family_ = match.family;
        syntheticBold_ = match.syntheticBold;
        syntheticItalic_ = match.syntheticItalic;
        FT_New_Size(face_, &size_);
        FT_Activate_Size(size_);

        const double unitsPerEm = face_->units_per_EM;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        double winAscent = face_->ascender;
        double winDescent = -face_->descender;
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
        }
        const double winHeight = std::max(1.0, winAscent + winDescent);

        TFontMetrics& m = metrics_;
        // A height of 0 means the default size: 13 pixels to the em, 10 points
        // on the 96 ppi screen.
        const int height = request.height == 0 ? -13 : std::clamp(request.height, -4096, 4096);
        int ppem = 0;
        if (height < 0) {
            ppem = -height;
            m.ascent = CeilToInt(winAscent * ppem / unitsPerEm);
            m.descent = CeilToInt(winDescent * ppem / unitsPerEm);
        } else {
            ppem = std::max(1, RoundToInt(height * unitsPerEm / winHeight));
            m.ascent = RoundToInt(height * winAscent / winHeight);
            m.descent = height - m.ascent;
        }
        m.height = m.ascent + m.descent;
        m.internalLeading = std::max(0, m.height - ppem);
        const double scale = ppem / unitsPerEm;

        double averageWidth = os2 && os2->version != 0xFFFF ? os2->xAvgCharWidth : unitsPerEm / 2;
        if (averageWidth <= 0) {
            averageWidth = unitsPerEm / 2;
        }
        int xppem = ppem;
        if (request.width > 0) {
            xppem = std::max(1, RoundToInt(std::min(request.width, 4096) * unitsPerEm / averageWidth));
        }
        const double xscale = xppem / unitsPerEm;
        FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(xppem), static_cast<FT_UInt>(ppem));

        if (hhea) {
            const double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
            m.externalLeading = std::max(0, RoundToInt(gap * scale));
        }
        m.aveCharWidth = request.width > 0 ? request.width : std::max(1, RoundToInt(averageWidth * xscale));
        m.maxCharWidth = std::max(1, RoundToInt((face_->bbox.xMax - face_->bbox.xMin) * xscale));
        m.weight = request.weight;
        m.italic = request.italic;
        m.fixedPitch = FT_IS_FIXED_WIDTH(face_) != 0;
        m.trueType = true;
        if (syntheticBold_) {
            ++m.aveCharWidth;
            ++m.maxCharWidth;
        }

        // Underline: FreeType gives the centre of the stroke (y up).
        const int underlineThickness = std::max(1, RoundToInt(face_->underline_thickness * scale));
        const double underlineCentre = -face_->underline_position * scale;
        m.underlineThickness = underlineThickness;
        m.underlineTop = RoundToInt(underlineCentre - underlineThickness / 2.0);
        if (m.descent > underlineThickness) {
            m.underlineTop = std::clamp(m.underlineTop, 0, m.descent - underlineThickness);
        } else {
            m.underlineTop = 0;
        }
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            m.strikeoutThickness = std::max(1, RoundToInt(os2->yStrikeoutSize * scale));
            m.strikeoutTop = -RoundToInt(os2->yStrikeoutPosition * scale);
        } else {
            m.strikeoutThickness = underlineThickness;
            m.strikeoutTop = -RoundToInt(m.ascent * 0.3);
        }
        m.defaultChar = 0x1F;
        m.breakChar = 0x20;
    }

    ~TFreeTypeFace() override
    {
        if (size_) {
            FT_Done_Size(size_);
        }
    }

    void Outline(char32_t codePoint, double x, double y, TTextOutlineSink& sink) override
    {
        FT_GlyphSlot slot = Load(FT_Get_Char_Index(face_, codePoint));
        if (!slot || slot->format != FT_GLYPH_FORMAT_OUTLINE) {
            return;
        }
        Style(slot->outline, true);
        struct TContext {
            TTextOutlineSink& sink;
            double x;
            double y;
            bool open = false;
        } context{sink, x, y};
        static const FT_Outline_Funcs functions = {
            [](const FT_Vector* to, void* user) -> int {
                auto& c = *static_cast<TContext*>(user);
                if (c.open) {
                    c.sink.Close();
                }
                c.sink.MoveTo(c.x + to->x / 64.0, c.y - to->y / 64.0);
                c.open = true;
                return 0;
            },
            [](const FT_Vector* to, void* user) -> int {
                auto& c = *static_cast<TContext*>(user);
                c.sink.LineTo(c.x + to->x / 64.0, c.y - to->y / 64.0);
                return 0;
            },
            [](const FT_Vector* control, const FT_Vector* to, void* user) -> int {
                auto& c = *static_cast<TContext*>(user);
                c.sink.QuadTo(c.x + control->x / 64.0, c.y - control->y / 64.0, c.x + to->x / 64.0, c.y - to->y / 64.0);
                return 0;
            },
            [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) -> int {
                auto& c = *static_cast<TContext*>(user);
                c.sink.CubicTo(c.x + c1->x / 64.0, c.y - c1->y / 64.0, c.x + c2->x / 64.0, c.y - c2->y / 64.0,
                               c.x + to->x / 64.0, c.y - to->y / 64.0);
                return 0;
            },
            0,
            0,
        };
        FT_Outline_Decompose(&slot->outline, &functions, &context);
        if (context.open) {
            sink.Close();
        }
    }

protected:
    std::uint32_t GlyphIndex(char32_t codePoint) override { return FT_Get_Char_Index(face_, codePoint); }

    void Measure(std::uint32_t glyphIndex, TGlyph& glyph) override
    {
        FT_GlyphSlot slot = Load(glyphIndex);
        if (!slot) {
            glyph.rendered = true;
            return;
        }
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.abcA = static_cast<int>(std::floor(slot->metrics.horiBearingX / 64.0));
        glyph.abcB =
            static_cast<int>(std::ceil((slot->metrics.horiBearingX + slot->metrics.width) / 64.0)) - glyph.abcA;
        if (syntheticBold_) {
            ++glyph.advance;
            if (glyph.abcB > 0) {
                ++glyph.abcB;
            }
        }
        if (!Drawable(slot)) {
            glyph.rendered = true;
            return;
        }
        // The styled outline's box in whole pixels (rows down from the
        // baseline), a pixel wider on every side for the rasteriser's
        // dropout pixels and two to the right for the bold's widening.
        Style(slot->outline, false);
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        glyph.left = static_cast<int>(FloorPixels(box.xMin)) - 1;
        glyph.right = static_cast<int>(-FloorPixels(-box.xMax)) + 2;
        glyph.top = static_cast<int>(FloorPixels(-box.yMax)) - 1;
        glyph.bottom = static_cast<int>(-FloorPixels(box.yMin)) + 1;
    }

    void Render(std::uint32_t glyphIndex, TGlyph& glyph) override
    {
        FT_GlyphSlot slot = Load(glyphIndex);
        if (!slot || !Drawable(slot)) {
            return;
        }
        Style(slot->outline, false);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
            return;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        // Synthesised bold at no escapement is the glyph drawn twice, one
        // pixel apart: every run grows one pixel to the right.
        const int widen = syntheticBold_ && Escapement() == 0 ? 1 : 0;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            const int y = static_cast<int>(row) - slot->bitmap_top;
            const auto set = [bits](unsigned c) { return (bits[c >> 3] & (0x80 >> (c & 7))) != 0; };
            // Whole bytes unset or set are passed at once: a large glyph's
            // rows are mostly runs of either.
            unsigned column = 0;
            while (column < bitmap.width) {
                while (column < bitmap.width && !set(column)) {
                    column += (column & 7) == 0 && bits[column >> 3] == 0 ? 8 : 1;
                }
                if (column >= bitmap.width) {
                    break;
                }
                const unsigned start = column;
                while (column < bitmap.width && set(column)) {
                    column += (column & 7) == 0 && column + 8 <= bitmap.width && bits[column >> 3] == 0xFF ? 8 : 1;
                }
                const int x0 = slot->bitmap_left + static_cast<int>(start);
                const int x1 = slot->bitmap_left + static_cast<int>(column) + widen;
                if (!glyph.spans.empty() && glyph.spans.back().y == y && glyph.spans.back().x1 >= x0) {
                    glyph.spans.back().x1 = static_cast<std::int16_t>(x1);
                } else {
                    glyph.spans.push_back(
                        {static_cast<std::int16_t>(y), static_cast<std::int16_t>(x0), static_cast<std::int16_t>(x1)});
                }
            }
        }
    }

private:
    static bool Drawable(FT_GlyphSlot slot)
    {
        return slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points != 0;
    }

    // 26.6 fixed point to whole pixels, rounded down.
    static FT_Pos FloorPixels(FT_Pos value) { return value >> 6; }

    FT_GlyphSlot Load(FT_UInt glyphIndex)
    {
        FT_Activate_Size(size_);
        if (FT_Load_Glyph(face_, glyphIndex, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) {
            return nullptr;
        }
        return face_->glyph;
    }

    // Slant, weight and escapement applied to a loaded outline. Bold is done
    // on the outline only where the bitmap cannot be widened along a row: for
    // turned glyphs and for outlines handed to paths.
    void Style(FT_Outline& outline, bool forOutline)
    {
        if (syntheticItalic_) {
            // About 12 degrees, sheared about the baseline.
            FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&outline, &shear);
        }
        if (syntheticBold_ && (Escapement() != 0 || forOutline)) {
            FT_Outline_EmboldenXY(&outline, 64, 0);
            FT_Outline_Translate(&outline, 32, 0);
        }
        if (Escapement() != 0) {
            const auto fixedCos = static_cast<FT_Fixed>(std::lround(Cos() * 65536.0));
            const auto fixedSin = static_cast<FT_Fixed>(std::lround(Sin() * 65536.0));
            FT_Matrix rotation = {fixedCos, -fixedSin, fixedSin, fixedCos};
            FT_Outline_Transform(&outline, &rotation);
        }
    }

    FT_Face face_;
    FT_Size size_ = nullptr;
    bool syntheticBold_ = false;
    bool syntheticItalic_ = false;
};

}  // namespace

std::shared_ptr<TFontFace> CreateFreeTypeFace(const TFontRequest& request)
{
    const TFontMatch& match = MatchFontFace(request.face, request.weight, request.italic, request.pitchAndFamily);
    if (!match.testFace) {
        if (FT_Face face = TFreeTypeLibrary::Instance().Face(match.file, match.faceIndex)) {
            return std::make_shared<TFreeTypeFace>(face, match, request);
        }
    }
    return CreateTestFace(request);
}
