/*
 * Picture reads each pixel through the bitmap's canvas with PixelAt and maps it through a colour
 * legend to one character, giving one string per row. Near compares two colours channel by
 * channel. MakeBitmap sizes a bitmap and fills it solid with one colour. TTempPath builds a
 * temporary file name unique per process and per object and deletes that file when destroyed.
 * ExpectMessage runs an action and returns the message of the library Exception it raises.
 */
#include "tests/platform/vcl/VclTest.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"

const std::map<COLORREF, char>& DefaultLegend()
{
    // A function-local static, built on the first call and returned by reference, so every caller
    // shares one map.
    static const std::map<COLORREF, char> legend{{kWhite, '.'}, {kBlack, '#'},  {kRed, 'r'},    {kGreen, 'g'},
                                                 {kBlue, 'b'},  {kYellow, 'y'}, {kMagenta, 'm'}};
    return legend;
}

COLORREF PixelAt(TBitmap& bitmap, int x, int y)
{
    return static_cast<COLORREF>(bitmap.Canvas()->Pixels(x, y));
}

std::vector<std::string> Picture(TBitmap& bitmap, const std::map<COLORREF, char>& legend)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            const auto it = legend.find(PixelAt(bitmap, x, y));
            row += it != legend.end() ? it->second : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

::testing::AssertionResult Near(COLORREF actual, COLORREF expected, int tolerance)
{
    // The channel bytes promote to int before the subtraction, so a channel of 250 against 255
    // gives 5, within the default tolerance of 8.
    const int dr = std::abs(GetRValue(actual) - GetRValue(expected));
    const int dg = std::abs(GetGValue(actual) - GetGValue(expected));
    const int db = std::abs(GetBValue(actual) - GetBValue(expected));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance)
        return ::testing::AssertionSuccess();
    char text[64];
    std::snprintf(text, sizeof text, "got %06X, expected %06X", actual, expected);
    return ::testing::AssertionFailure() << text;
}

void MakeBitmap(TBitmap& bitmap, int width, int height, COLORREF fill)
{
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(static_cast<TColor>(fill));
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(RECT{0, 0, width, height});
}

TTempPath::TTempPath(const char* extension)
{
    static std::atomic<int> counter{0};
    // The process id keeps parallel runs apart and the atomic counter keeps objects in one process
    // apart, so the second path in process 42 ends "mg_vcl_test_42_1" plus the extension.
    name_ = TempFolder() + "mg_vcl_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + extension;
}

TTempPath::~TTempPath()
{
    DeleteFile(name_);
}

std::string ExpectMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "no error";
}
