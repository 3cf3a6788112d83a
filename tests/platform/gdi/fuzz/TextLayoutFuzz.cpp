// Fuzz target for text layout and output: DrawText with any flags, rectangle,
// character extra and text, then ExtTextOut of the same text with caller
// advances, on a small surface. Contract: never crash, never hang, never write
// outside the surface.
//
// Input: byte 0 picks the font, bytes 1..4 the DrawText format, bytes 5..6
// the rectangle width, byte 7 the character extra, byte 8 the escapement;
// the rest is the text (UTF-16 when bit 7 of byte 0 is set).

#include "platform/gdi/Font.h"
#include "platform/gdi/Text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9) {
        return 0;
    }
    const std::uint8_t fontByte = data[0];
    unsigned format = 0;
    std::memcpy(&format, data + 1, 4);
    const int width = static_cast<std::int16_t>(data[5] | (data[6] << 8));
    const int extra = static_cast<std::int8_t>(data[7]);
    const int escapement = data[8] * 15;
    const std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);

    const int height = (fontByte & 0x3F) - 32;
    HFONT font =
        CreateFontA(height, 0, escapement, escapement, (fontByte & 0x40) ? FW_BOLD : FW_NORMAL, 0, fontByte & 1,
                    fontByte & 2, DEFAULT_CHARSET, 0, 0, 0, 0, (fontByte & 0x04) ? "Arial" : TestFontFaceName);
    constexpr int SurfaceWidth = 64;
    constexpr int SurfaceHeight = 48;
    std::vector<std::uint8_t> bits(SurfaceWidth * 4 * SurfaceHeight, 0xFF);
    const TTextTarget target{bits.data(), SurfaceWidth, SurfaceHeight, SurfaceWidth * 4, 32, nullptr, 0};
    TTextState state;
    state.font = font;
    state.characterExtra = extra;
    state.backgroundMode = (fontByte & 0x08) ? OPAQUE : TRANSPARENT;
    state.textAlign = (fontByte & 0x10) ? (TA_RIGHT | TA_BASELINE) : TA_LEFT;

    TTextRect rect{2, 3, 2 + width, 40};
    TTextRect measured = rect;
    std::vector<int> dx(rest.size(), extra);
    if (fontByte & 0x80) {
        std::u16string wide(rest.size() / 2, u'\0');
        std::memcpy(wide.data(), rest.data(), wide.size() * 2);
        DrawTextOnTarget(nullptr, state, wide, measured, format | DT_CALCRECT);
        DrawTextOnTarget(&target, state, wide, rect, format & ~DT_CALCRECT);
        ExtTextOutOnTarget(target, state, 5, 20, ETO_CLIPPED | ETO_OPAQUE, &rect, wide, dx.data());
        (void)MeasureText(state, wide);
    } else {
        DrawTextOnTarget(nullptr, state, rest, measured, format | DT_CALCRECT);
        DrawTextOnTarget(&target, state, rest, rect, format & ~DT_CALCRECT);
        ExtTextOutOnTarget(target, state, 5, 20, ETO_CLIPPED | ETO_OPAQUE, &rect, rest, dx.data());
        (void)MeasureText(state, rest);
    }
    DestroyFont(font);
    return 0;
}
