#include "tests/skin/SkinTest.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "skin/SkinInit.h"

namespace {

const std::map<char, TColor>& Letters()
{
    static const std::map<char, TColor> letters{{'.', 0xFFFFFF}, {'#', 0x000000}, {'m', 0xFF00FF}, {'r', 0x0000FF},
                                                {'g', 0x00FF00}, {'b', 0xFF0000}, {'y', 0x00FFFF}, {'c', 0xFFFF00}};
    return letters;
}

}  // namespace

TSkinScope::TSkinScope()
{
    SkinInit();
}

TSkinScope::~TSkinScope()
{
    SkinShutdown();
}

void SkinWindowTest::SetUp()
{
    SetDisplay(std::make_unique<THeadlessDisplay>());
    WinInit();
}

void SkinWindowTest::TearDown()
{
    WinShutdown();
}

std::vector<std::string> Rows(TBitmap& bitmap)
{
    std::vector<std::string> rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Canvas()->Pixels(x, y);
            char letter = '?';
            for (const auto& [l, colour] : Letters())
                if (colour == c) letter = l;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

void FromRows(TBitmap& bitmap, const std::vector<std::string>& rows)
{
    bitmap.SetSize(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Canvas()->SetPixels(x, y, Letters().at(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
}

TColor Code(int x, int y)
{
    return (7 << 16) | ((y * 12) << 8) | (x * 6);
}

POINT Decode(TColor color)
{
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    if (b != 7 || r % 6 != 0 || g % 12 != 0) return POINT{-1, -1};
    return POINT{r / 6, g / 12};
}

void MakeCoded(TBitmap& bitmap, int width, int height)
{
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.Canvas()->SetPixels(x, y, Code(x, y));
}

std::string ReadAll(const AnsiString& path)
{
    TFileStream file(path, fmOpenRead);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(bytes.data(), file.Size());
    return bytes;
}

void WriteAll(const AnsiString& path, const std::string& bytes)
{
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}
