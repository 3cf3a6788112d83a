// Text runs: our aliased TextOut against cairo drawing the same text aliased
// (cairo_show_text, CAIRO_ANTIALIAS_NONE, full hinting) from the same font
// file at the same size, onto 32-bit buffers of the same size. Each iteration
// draws 40 lines of a chart-label sized run, flat and turned a quarter.

#include "platform/gdi/Font.h"
#include "platform/gdi/FontMapping.h"
#include "platform/gdi/Text.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Both surfaces are 640 x 480 pixels.
constexpr int Width = 640;
constexpr int Height = 480;
constexpr int Lines = 40;
// The em height in pixels. CreateFontA takes it negated, which asks for a character height, and
// cairo takes it as its font size.
constexpr int EmPixels = 13;
constexpr const char* Run = "Close 1.2345 High 1.2398 Low 1.2290 EUR/USD 14:35";

// A white buffer laid out with cairo's RGB24 stride, 2560 bytes for 640 pixels. Both sides draw
// into the same kind of buffer.
struct TSurface {
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, Width);
    std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(static_cast<std::size_t>(stride) * Height, 0xFF);

    // Pixels no longer white: both sides must draw about the same ink.
    double Inked() const
    {
        int count = 0;
        // The loop steps one 4-byte pixel at a time and ignores the fourth byte. The AND of the
        // three colour bytes equals 0xFF only when all three are 0xFF, so any darkened channel
        // counts the pixel as inked.
        for (std::size_t i = 0; i + 3 < bits.size(); i += 4) {
            count += (bits[i] & bits[i + 1] & bits[i + 2]) != 0xFF ? 1 : 0;
        }
        return count;
    }
};

// The escapement is given in tenths of a degree, so 900 is a quarter turn counter-clockwise. The
// same value is passed as the orientation, so the glyphs turn with the line.
void OursFlat(benchmark::State& state, int escapement)
{
    TSurface surface;
    const TTextTarget target{surface.bits.data(), Width, Height, surface.stride, 32, nullptr, 0};
    HFONT font = CreateFontA(-EmPixels, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                             NONANTIALIASED_QUALITY, 0, "Arial");
    TTextState text;
    text.font = font;
    // A transparent background mode draws only the glyph pixels and leaves the rest of each text
    // cell white.
    text.backgroundMode = TRANSPARENT;
    for (auto _ : state) {
        for (int line = 0; line < Lines; ++line) {
            if (escapement == 0) {
                TextOutOnTarget(target, text, 4, 4 + line * 11, Run);
            } else {
                TextOutOnTarget(target, text, 10 + line * 15, Height - 20, Run);
            }
        }
        benchmark::DoNotOptimize(surface.bits.data());
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    // Iterations draw over the same pixels, so the count is taken once after the loop.
    state.counters["inked"] = surface.Inked();
    DestroyFont(font);
}

void CairoFlat(benchmark::State& state, double angle)
{
    TSurface surface;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The font file is the one the font mapping gives for Arial at normal weight, not italic.
    const TFontMatch& match = MatchFontFace("Arial", FW_NORMAL, false, 0);
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, match.file.c_str(), match.faceIndex, &face) != 0) {
        // Without a font file the benchmark is reported as skipped rather than timed.
        state.SkipWithError("no font file");
        return;
    }
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(surface.bits.data(), CAIRO_FORMAT_RGB24, Width, Height, surface.stride);
    cairo_t* cr = cairo_create(image);
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, cairoFace);
    cairo_set_font_size(cr, EmPixels);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    // Full hinting with hinted metrics and no antialiasing keeps glyphs and advances on whole
    // pixels, like the aliased GDI side.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (auto _ : state) {
        for (int line = 0; line < Lines; ++line) {
            if (angle == 0) {
                // Cairo places text by its baseline while TextOut places it by its top, so 12
                // pixels down puts both on about the same line.
                cairo_move_to(cr, 4, 4 + line * 11 + 12);
                cairo_show_text(cr, Run);
            } else {
                cairo_save(cr);
                // Cairo's y axis points down, so rotating by −angle turns the run a quarter
                // counter-clockwise, as the positive escapement does on our side.
                cairo_translate(cr, 10 + line * 15 + 12, Height - 20);
                cairo_rotate(cr, -angle);
                cairo_move_to(cr, 0, 0);
                cairo_show_text(cr, Run);
                // save and restore keep each line's translation and rotation from adding up over
                // the loop.
                cairo_restore(cr);
            }
        }
        cairo_surface_flush(image);
        benchmark::DoNotOptimize(surface.bits.data());
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    state.counters["inked"] = surface.Inked();
    // Everything is released after the counters are set, in reverse order of creation.
    cairo_font_options_destroy(options);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_font_face_destroy(cairoFace);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_TextRun_Ours(benchmark::State& state)
{
    OursFlat(state, 0);
}
void BM_TextRun_Cairo(benchmark::State& state)
{
    CairoFlat(state, 0);
}
void BM_TextRunQuarterTurn_Ours(benchmark::State& state)
{
    OursFlat(state, 900);
}
void BM_TextRunQuarterTurn_Cairo(benchmark::State& state)
{
    CairoFlat(state, M_PI / 2);
}

// Measuring and word-breaking a dialog message, the layout work of a message box.
void BM_DrawTextCalcRect(benchmark::State& state)
{
    // The font is created once outside the loop, so only layout is timed.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    TTextState text;
    text.font = font;
    const char* message = "The connection to the signal server was lost.\r\nThe program will try again in 30 seconds; "
                          "press Retry to try now or Cancel to work offline.";
    for (auto _ : state) {
        // The rectangle is rebuilt on every iteration: 300 wide and 0 tall, so each call starts
        // from the same wrapping width.
        TTextRect rect{0, 0, 300, 0};
        // With DT_CALCRECT and a null target, the call only measures and breaks lines; nothing is
        // drawn.
        benchmark::DoNotOptimize(
            DrawTextOnTarget(nullptr, text, message, rect, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS));
    }
    DestroyFont(font);
}

}  // namespace

BENCHMARK(BM_TextRun_Ours);
BENCHMARK(BM_TextRun_Cairo);
BENCHMARK(BM_TextRunQuarterTurn_Ours);
BENCHMARK(BM_TextRunQuarterTurn_Cairo);
BENCHMARK(BM_DrawTextCalcRect);
