/*
 * Implements the skin test helpers: a headless display and window system started and stopped
 * around each test, with SkinControlTest adding the forms layer on top and shutting it down first.
 * Bitmaps convert to and from rows of colour letters, and Code and Decode turn a colour into a
 * pixel position and back. Keyboard and mouse input is queued through the Win32 input calls and
 * only takes effect when Pump dispatches the queue by hand. Controls are painted for checks by
 * sending WM_PAINT with a bitmap's DC, so no visible screen is needed.
 */
#include "tests/skin/SkinTest.h"

#include "SkinTestPaths.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"
#include "platform/win/Display.h"
#include "platform/win/HeadlessDisplay.h"
#include "platform/win/User.h"
#include "skin/SUIThemeFile.h"
#include "skin/SkinInit.h"

namespace {

// Built once on first use; colours are TColor values laid out 0x00BBGGRR, so 'r' 0x0000FF is red
// and 'b' 0xFF0000 is blue.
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
    // Each pixel is compared with every entry; no two entries share a colour, so at most one
    // matches, and a colour outside the table stays '?'.
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::string row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Canvas()->Pixels(x, y);
            char letter = '?';
            for (const auto& [l, colour] : Letters())
                if (colour == c)
                    letter = l;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

void FromRows(TBitmap& bitmap, const std::vector<std::string>& rows)
{
    // The width comes from the first row; a letter missing from Letters makes at() throw
    // std::out_of_range.
    bitmap.SetSize(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Canvas()->SetPixels(x, y,
                                       Letters().at(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
}

TColor Code(int x, int y)
{
    // Example: Code(2, 3) = 0x070000 | (36 << 8) | 12 = 0x07240C. Above x 42 or y 21, the value
    // overflows its byte into the next component.
    return (7 << 16) | ((y * 12) << 8) | (x * 6);
}

POINT Decode(TColor color)
{
    // Anything whose blue is not 7, or whose red or green is not a multiple of 6 or 12, is
    // rejected: 0x07240C gives (2, 3), while white, with blue 255, gives (-1, -1).
    const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    if (b != 7 || r % 6 != 0 || g % 12 != 0)
        return POINT{-1, -1};
    return POINT{r / 6, g / 12};
}

void MakeCoded(TBitmap& bitmap, int width, int height)
{
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.Canvas()->SetPixels(x, y, Code(x, y));
}

std::string ReadAll(const AnsiString& path)
{
    TFileStream file(path, fmOpenRead);
    // The buffer is sized from the file first, so an empty file yields an empty string.
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(bytes.data(), file.Size());
    return bytes;
}

void WriteAll(const AnsiString& path, const std::string& bytes)
{
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void WriteTestPack(const AnsiString& path, const TTestPack& pack)
{
    // Every TTempFile is kept alive in `files` until after writer.Save, since AddFile is given
    // only the file names.
    std::vector<std::unique_ptr<TTempFile>> files;
    TsuiThemeFileWriter writer(path);
    for (const auto& [key, rows] : pack.pictures) {
        files.push_back(std::make_unique<TTempFile>("bmp"));
        TBitmap picture;
        FromRows(picture, rows);
        picture.SaveToFile(files.back()->Name());
        writer.AddFile(key, files.back()->Name());
    }
    for (const auto& [key, value] : pack.integers)
        writer.AddInteger(key, value);
    for (const auto& [key, value] : pack.booleans)
        writer.AddBool(key, value);
    writer.Save();
}

void SkinControlTest::SetUp()
{
    SkinWindowTest::SetUp();
    // Forms start after the window system is up; TearDown shuts them down before the window
    // system, in reverse order.
    FormsInit();
}

void SkinControlTest::TearDown()
{
    FormsShutdown();
    SkinWindowTest::TearDown();
}

void SkinControlTest::RepaintMarginAlone(TWinControl* control)
{
    // Example: Top 10, Height 30 and BorderWidth 2 give a band over the parent's rows 38 to 40
    // across the control's width, in the parent's client coordinates.
    const int bottom = control->Top() + control->Height();
    const RECT band{control->Left(), bottom - control->BorderWidth(), control->Left() + control->Width(), bottom};
    RedrawWindow(control->Parent()->Handle(), &band, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Pump();
}

void SkinControlTest::Pump()
{
    MSG m;
    // Drains only what is queued now; WM_QUIT ends the loop without being dispatched.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT)
            break;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void SkinControlTest::Key(BYTE vk, bool up)
{
    // The event is only queued; nothing reaches a window until Pump runs.
    keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0);
}

void SkinControlTest::Press(BYTE vk)
{
    Key(vk, false);
    Pump();
    Key(vk, true);
    Pump();
}

void SkinControlTest::MouseDown(TControl* control, int x, int y)
{
    // SetCursorPos needs screen coordinates, and mouse_event with no move flag acts at the
    // cursor's current position, which is why the cursor is placed first.
    const POINT p = control->ClientToScreen({x, y});
    SetCursorPos(p.x, p.y);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump();
}

void SkinControlTest::MouseUp(TControl* control, int x, int y)
{
    const POINT p = control->ClientToScreen({x, y});
    SetCursorPos(p.x, p.y);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump();
}

void SkinControlTest::DropAndEscape(TControl* button)
{
    // The two Escape pairs are queued without pumping, so the first Pump inside MouseUp dispatches
    // them before the button is released.
    MouseDown(button, 5, 5);
    // The first Escape closes the drop-down and leaves its button selected
    // on the bar, the second leaves the bar.
    for (int i = 0; i < 2; ++i) {
        Key(VK_ESCAPE, false);
        Key(VK_ESCAPE, true);
    }
    MouseUp(button, 5, 5);
    Pump();
}

void SkinControlTest::MouseMove(TControl* control, int x, int y)
{
    const POINT p = control->ClientToScreen({x, y});
    SetCursorPos(p.x, p.y);
    Pump();
}

namespace {

// The control's WM_PAINT on the bitmap's DC, as its parent paints it.
void PaintInto(TControl* control, TBitmap& target)
{
    // WM_PAINT carries the bitmap's DC in WPARAM, so the control draws into that DC.
    target.SetSize(control->Width(), control->Height());
    HDC dc = target.Canvas()->Handle();
    control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

}  // namespace

COLORREF ShotPixel(HDC shot, TCustomForm* window, TControl* control, int x, int y)
{
    // The screenshot's origin is the window's top-left corner, frame included, so the screen point
    // is shifted by the window rectangle.
    const POINT p = control->ClientToScreen({x, y});
    RECT rect{};
    GetWindowRect(window->Handle(), &rect);
    return GetPixel(shot, p.x - rect.left, p.y - rect.top);
}

std::vector<std::string> SkinControlTest::Paint(TControl* control)
{
    TBitmap target;
    PaintInto(control, target);
    return Rows(target);
}

TColor SkinControlTest::PixelOf(TControl* control, int x, int y)
{
    TBitmap target;
    PaintInto(control, target);
    return target.Canvas()->Pixels(x, y);
}

const char* BrantorThemeFile()
{
    // Comes from SkinTestPaths.h, which only this file includes.
    return MG_BRANTOR_SUI;
}
