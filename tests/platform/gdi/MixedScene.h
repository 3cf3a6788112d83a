// A scene that uses a bit of everything the drawing layer records: fills,
// styled and wide lines, shapes with hatch and pattern brushes, ROP2, clipping
// by rectangles and regions, mapping (offsets and a scaling one), paths,
// text with the fixed test face, blits from 32-bit, 24-bit and monochrome
// sources, alpha blending, transparency, DIBs, regions and single pixels.
// Recording tests draw it once directly and once through a recording, and
// compare every pixel.
#pragma once

#include "tests/platform/gdi/TestCanvas.h"

// The blit sources the scene reads from; they live as long as this object.
class TSceneSources {
public:
    TSceneSources();
    ~TSceneSources();
    TSceneSources(const TSceneSources&) = delete;
    TSceneSources& operator=(const TSceneSources&) = delete;

    TTestCanvas color{8, 8, 32};
    TTestCanvas rgb{6, 6, 24};
    HDC mono = nullptr;  // a 1-bit device bitmap
    HBITMAP monoBitmap = nullptr;
    HGDIOBJ monoPrevious = nullptr;
};

// The scene fits 64 x 48 pixels; everything it makes it deletes again.
constexpr int kSceneWidth = 64;
constexpr int kSceneHeight = 48;
void DrawMixedScene(HDC dc, const TSceneSources& sources);
