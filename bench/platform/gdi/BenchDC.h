// A 32-bit DIB section selected into a memory DC: the drawing target of the
// drawing benchmarks.
#pragma once

#include "platform/gdi/Gdi.h"

class TBenchDC {
public:
    TBenchDC(int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc, bitmap);
    }
    ~TBenchDC()
    {
        SelectObject(dc, old_);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    TBenchDC(const TBenchDC&) = delete;
    TBenchDC& operator=(const TBenchDC&) = delete;

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;

private:
    HGDIOBJ old_ = nullptr;
};
