/*
 * Wraps a DIB section selected into a memory DC, so tests can draw on it with ordinary GDI calls
 * and then read every pixel back. The constructor builds a top-down header, creates the DC and the
 * bitmap, selects the bitmap and fills it. The destructor puts the previous object back before it
 * deletes the DC and the bitmap. Readers go through GetBitmapScanLine one row at a time: At
 * decodes one pixel, Picture maps each pixel through a legend, and Raw packs each pixel into a
 * 32-bit value. Fill draws through the DC, while Noise writes scan-line bytes directly.
 */
#include "tests/platform/gdi/TestCanvas.h"

#include <cstring>

TTestCanvas::TTestCanvas(int w, int h, int depth, COLORREF fill) : width(w), height(h), bpp(depth)
{
    // Room for the header plus a 256-entry colour table, reinterpreted as BITMAPINFO below.
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    // A negative height asks for a top-down bitmap, so row 0 is the top of every picture.
    hdr.biHeight = -h;
    hdr.biBitCount = static_cast<WORD>(depth);
    std::memcpy(info.data(), &hdr, sizeof hdr);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    // The previous selection is kept so the destructor can put it back.
    previous_ = SelectObject(dc, bitmap);
    Fill(fill);
}

TTestCanvas::~TTestCanvas()
{
    // The previous object is reselected first, so the bitmap is no longer selected in the DC when
    // both are deleted.
    SelectObject(dc, previous_);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

const std::map<COLORREF, char>& TTestCanvas::DefaultLegend()
{
    // Built once on first use and shared by every canvas.
    static const std::map<COLORREF, char> legend{{kWhite, '.'}, {kBlack, '#'}, {kRed, 'r'},
                                                 {kGreen, 'g'}, {kBlue, 'b'},  {kYellow, 'y'}};
    return legend;
}

COLORREF TTestCanvas::At(int x, int y) const
{
    const BYTE* row = GetBitmapScanLine(bitmap, y);
    // Bytes are stored blue, green, red: 24-bit rows use 3 bytes per pixel, other depths 4, and
    // the fourth byte is ignored.
    if (bpp == 24)
        return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
}

std::vector<std::string> TTestCanvas::Picture(const std::map<COLORREF, char>& legend) const
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const auto it = legend.find(At(x, y));
            // Colours missing from the legend show as '?' so a stray shade stands out in a failing
            // picture.
            row += it != legend.end() ? it->second : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::uint32_t> TTestCanvas::Raw() const
{
    std::vector<std::uint32_t> out;
    for (int y = 0; y < height; ++y) {
        const BYTE* row = GetBitmapScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = 0;
            // 32-bit pixels are copied whole, fourth byte included. 24-bit pixels are packed from
            // their blue, green and red bytes, so bytes 0x10, 0x20, 0x30 give 0x302010.
            if (bpp == 32)
                std::memcpy(&v, row + 4 * x, 4);
            else
                v = row[3 * x] | (row[3 * x + 1] << 8) | (static_cast<std::uint32_t>(row[3 * x + 2]) << 16);
            out.push_back(v);
        }
    }
    return out;
}

void TTestCanvas::Fill(COLORREF color)
{
    // Drawn through the DC, so any clip and origin set on it apply.
    HBRUSH brush = CreateSolidBrush(color);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
}

void TTestCanvas::Noise(unsigned seed)
{
    // The + 1 keeps seed 0 from starting at state 0.
    std::uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        BYTE* row = GetBitmapScanLine(bitmap, y);
        // Writes width * bpp / 8 bytes per row (40 for width 10 at 32 bits). Each byte is the top
        // 8 bits of the next linear congruential state.
        for (int x = 0; x < width * bpp / 8; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = static_cast<BYTE>(state >> 24);
        }
    }
}
