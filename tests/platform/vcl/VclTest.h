// Helpers of the graphics tests: pictures of bitmaps as text, the test
// resources, temporary files with an extension.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Strings.h"

class TBitmap;
class TObject;

// Generated at build time from the test pictures (mainicon.ico, test_bitmap.bmp...).
void RegisterVclTestResources();
void UnRegisterVclTestResources();

// Registers the test resources for a scope.
class TTestResources {
public:
    TTestResources() { RegisterVclTestResources(); }
    ~TTestResources() { UnRegisterVclTestResources(); }
    TTestResources(const TTestResources&) = delete;
    TTestResources& operator=(const TTestResources&) = delete;
};

// White '.', black '#', red 'r', green 'g', blue 'b', yellow 'y', magenta 'm'.
const std::map<COLORREF, char>& DefaultLegend();

// One string per row, one character per pixel ('?' for colours not in the legend).
std::vector<std::string> Picture(TBitmap& bitmap, const std::map<COLORREF, char>& legend = DefaultLegend());
// The pixel's RGB through the bitmap's canvas.
COLORREF PixelAt(TBitmap& bitmap, int x, int y);
// The message of the exception the action raises, or "no error".
std::string ExpectMessage(const std::function<void()>& action);
// Within `tolerance` levels in each channel (JPEG is lossy even at quality 100).
::testing::AssertionResult Near(COLORREF actual, COLORREF expected, int tolerance = 8);
// A bitmap of the size and format filled with one colour.
void MakeBitmap(TBitmap& bitmap, int width, int height, COLORREF fill);

// Counts the OnChange notifications of a picture, a font, a pen...
struct TChangeCounter {
    int count = 0;
    void Changed(TObject*) { ++count; }
};

// A file name in the temporary folder with the given extension; the file is
// deleted when the object goes.
class TTempPath {
public:
    explicit TTempPath(const char* extension);
    ~TTempPath();
    TTempPath(const TTempPath&) = delete;
    TTempPath& operator=(const TTempPath&) = delete;
    [[nodiscard]] const AnsiString& Name() const { return name_; }

private:
    AnsiString name_;
};

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);
inline constexpr COLORREF kMagenta = RGB(255, 0, 255);
