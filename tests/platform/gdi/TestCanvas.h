// A small 32-bit bitmap selected into a memory DC, for pixel-exact tests:
// pictures render every pixel as one character, so a test states the whole
// buffer, untouched pixels included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

class TTestCanvas {
public:
    explicit TTestCanvas(int width = 16, int height = 16, int bpp = 32, COLORREF fill = RGB(255, 255, 255));
    ~TTestCanvas();
    TTestCanvas(const TTestCanvas&) = delete;
    TTestCanvas& operator=(const TTestCanvas&) = delete;

    // One string per row; colours map through the legend ('?' when missing).
    // The default legend: white '.', black '#', red 'r', green 'g', blue 'b',
    // yellow 'y'.
    [[nodiscard]] std::vector<std::string> Picture(const std::map<COLORREF, char>& legend = DefaultLegend()) const;
    [[nodiscard]] COLORREF At(int x, int y) const;
    [[nodiscard]] std::vector<std::uint32_t> Raw() const;  // all pixels as stored (32-bit)
    void Fill(COLORREF color);
    // Fills with a fixed pseudo-random pattern of full 32-bit values.
    void Noise(unsigned seed);

    static const std::map<COLORREF, char>& DefaultLegend();

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    int width;
    int height;
    int bpp;

private:
    HGDIOBJ previous_ = nullptr;
};

// Selects an object for a scope and deletes it afterwards.
class TSelected {
public:
    TSelected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
    ~TSelected()
    {
        SelectObject(dc_, previous_);
        DeleteObject(object_);
    }
    TSelected(const TSelected&) = delete;
    TSelected& operator=(const TSelected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// Little-endian numbers written into a file's bytes at `at`.
inline void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}
inline void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x)
{
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}
