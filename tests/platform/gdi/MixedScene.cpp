/*
 * Draws a fixed 64 x 48 test scene through many GDI calls, so the same picture can be drawn
 * directly and through a recording and then compared. DrawMixedScene paints the background and
 * frame, then runs the helpers in a fixed order, and each helper draws over what the earlier ones
 * left. TSceneSources holds the blit sources: two test canvases and an 8 x 8 monochrome bitmap
 * selected into its own memory DC. TUse scopes a selected object: on scope exit it selects the
 * previous object back and deletes its own. Most helpers put back the modes they change, so the
 * next helper starts from the same DC state.
 */
#include "tests/platform/gdi/MixedScene.h"

#include <cstring>
#include <vector>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Font.h"

TSceneSources::TSceneSources()
{
    color.Noise(7);
    rgb.Noise(11);
    // A checker of 0 and 1 bits, rows of 16 bits.
    const std::uint16_t rows[8] = {0x55AA, 0xAA55, 0x55AA, 0xAA55, 0xFF00, 0x00FF, 0xF00F, 0x0FF0};
    // A monochrome bitmap's rows are padded to 16 bits, so each uint16 supplies one row and only 8
    // of its bits are shown.
    monoBitmap = CreateBitmap(8, 8, 1, 1, rows);
    mono = CreateCompatibleDC(nullptr);
    // The old bitmap is kept because the destructor must select it back before the bitmap can be
    // deleted.
    monoPrevious = SelectObject(mono, monoBitmap);
}

TSceneSources::~TSceneSources()
{
    // Deselect before deleting: GDI does not delete a bitmap that is still selected into a DC.
    SelectObject(mono, monoPrevious);
    DeleteDC(mono);
    DeleteObject(monoBitmap);
}

namespace {

// Selects an object and, at the end of the scope, the previous one back and
// deletes the object.
class TUse {
public:
    TUse(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
    ~TUse()
    {
        SelectObject(dc_, previous_);
        DeleteObject(object_);
    }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
};

void Lines(HDC dc)
{
    {
        TUse pen(dc, CreatePen(PS_DASH, 1, kBlue));
        // In the default OPAQUE mode, the gaps of a dashed pen are filled with the background
        // colour, so yellow shows between the dashes.
        SetBkColor(dc, kYellow);
        MoveToEx(dc, 2, 2, nullptr);
        LineTo(dc, 61, 6);
        LineTo(dc, 30, 21);
    }
    {
        LOGBRUSH lb{BS_SOLID, kRed, 0};
        // A geometric pen is needed for end caps and joins to take effect, which matters for this
        // 3-pixel-wide polyline.
        TUse pen(dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 3, &lb, 0, nullptr));
        const POINT points[] = {{5, 40}, {15, 31}, {25, 43}, {35, 29}};
        Polyline(dc, points, 4);
    }
    {
        TUse pen(dc, CreatePen(PS_DOT, 0, RGB(90, 40, 10)));
        // Transparent mode leaves what lies under the gaps between the dots.
        SetBkMode(dc, TRANSPARENT);
        const POINT bezier[] = {{2, 46}, {20, 30}, {40, 50}, {62, 38}};
        PolyBezier(dc, bezier, 4);
        SetBkMode(dc, OPAQUE);
    }
}

void Shapes(HDC dc, const TSceneSources& s)
{
    {
        TUse brush(dc, CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0)));
        Rectangle(dc, 40, 8, 61, 21);
        Ellipse(dc, 4, 8, 21, 23);
        SetBkMode(dc, TRANSPARENT);
        RoundRect(dc, 22, 22, 41, 35, 7, 5);
        SetBkMode(dc, OPAQUE);
    }
    {
        // With a monochrome pattern brush, 0 bits take the text colour and 1 bits take the
        // background colour, so both are set before the Pie and reset afterwards.
        TUse brush(dc, CreatePatternBrush(s.monoBitmap));
        SetTextColor(dc, RGB(128, 0, 128));
        SetBkColor(dc, RGB(200, 255, 200));
        Pie(dc, 44, 24, 62, 42, 62, 33, 53, 24);
        SetTextColor(dc, kBlack);
    }
    {
        // The null pen leaves the chord without an outline.
        TUse pen(dc, GetStockObject(NULL_PEN));
        TUse brush(dc, CreateSolidBrush(RGB(30, 60, 200)));
        Chord(dc, 24, 36, 44, 47, 24, 42, 44, 42);
    }
    Arc(dc, 2, 24, 20, 40, 20, 32, 2, 32);
    {
        TUse brush(dc, CreateSolidBrush(RGB(250, 160, 0)));
        // WINDING also fills the centre pentagon of the self-crossing star, which ALTERNATE would
        // leave empty.
        SetPolyFillMode(dc, WINDING);
        const POINT star[] = {{30, 2}, {34, 16}, {22, 7}, {38, 7}, {26, 16}};
        Polygon(dc, star, 5);
        SetPolyFillMode(dc, ALTERNATE);
        const POINT two[] = {{46, 26}, {52, 26}, {49, 32}, {54, 36}, {60, 36}, {57, 30}};
        const int counts[] = {3, 3};
        // The counts split the six points into two triangles of three points each.
        PolyPolygon(dc, two, counts, 2);
    }
    // XOR drawn over what is there.
    {
        TUse pen(dc, CreatePen(PS_SOLID, 1, RGB(255, 0, 255)));
        // The ROP2 applies to both the pen and the brush of the Rectangle, so both are combined
        // with the pixels already there.
        SetROP2(dc, R2_XORPEN);
        MoveToEx(dc, 0, 47, nullptr);
        LineTo(dc, 63, 0);
        Rectangle(dc, 10, 10, 30, 30);
        SetROP2(dc, R2_COPYPEN);
    }
    // The stock DC brush in two colours.
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, RGB(10, 200, 200));
    Rectangle(dc, 56, 0, 64, 6);
    SetDCBrushColor(dc, RGB(200, 10, 10));
    Rectangle(dc, 58, 2, 62, 5);
    SelectObject(dc, previous);
}

void Clipping(HDC dc)
{
    // RestoreDC(-1) undoes both clip changes and the background mode set below.
    SaveDC(dc);
    IntersectClipRect(dc, 8, 4, 56, 44);
    HRGN hole = CreateEllipticRgn(20, 12, 44, 36);
    // RGN_DIFF cuts the ellipse out of the clip rectangle. The DC keeps its own copy of the
    // region, so the region can be deleted at once.
    ExtSelectClipRgn(dc, hole, RGN_DIFF);
    DeleteObject(hole);
    HBRUSH brush = CreateHatchBrush(HS_BDIAGONAL, kRed);
    const RECT r{0, 0, 64, 48};
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    RestoreDC(dc, -1);

    SaveClipRgn(dc);
    HRGN band = CreateRectRgn(0, 20, 64, 24);
    // The clip becomes only rows 20 to 23, so the full-scene InvertRect changes just those four
    // rows.
    SelectClipRgn(dc, band);
    DeleteObject(band);
    InvertRect(dc, &r);
    RestoreClipRgn(dc);
}

void Mapping(HDC dc)
{
    SaveDC(dc);
    SetViewportOrgEx(dc, 3, 5, nullptr);
    // A logical point maps to (x - 1 + 3, y - 1 + 5), so logical (0,0) lands on device (2,4).
    OffsetWindowOrgEx(dc, 1, 1, nullptr);
    Rectangle(dc, 0, 0, 6, 4);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    // This doubles the scale and keeps both origins. The ellipse (10,8)-(16,14) lands on device
    // (21,19)-(33,31).
    SetViewportExtEx(dc, 2, 2, nullptr);
    {
        TUse brush(dc, CreateSolidBrush(RGB(100, 100, 255)));
        Ellipse(dc, 10, 8, 16, 14);
    }
    {
        // A height of -8 logical units asks for 8-unit characters, which show 16 pixels tall at
        // this scale.
        TUse font(dc, CreateFontA(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TestFontFaceName));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 18, 2, "Zz", 2);
    }
    RestoreDC(dc, -1);
}

void Text(HDC dc)
{
    TUse font(dc, CreateFontA(-10, 0, 0, 0, FW_BOLD, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, TestFontFaceName));
    SetTextColor(dc, RGB(0, 0, 128));
    SetBkColor(dc, RGB(255, 255, 160));
    TextOutA(dc, 2, 24, "Chart", 5);
    const RECT box{30, 36, 63, 47};
    const INT dx[] = {5, 7, 5, 7};
    // ETO_OPAQUE fills the box with the background colour and ETO_CLIPPED keeps the glyphs inside
    // it. The dx values place the four characters at x 31, 36, 43 and 48.
    ExtTextOutW(dc, 31, 36, ETO_OPAQUE | ETO_CLIPPED, &box, u"Axis", 4, dx);
    SetBkMode(dc, TRANSPARENT);
    // (32,12) now marks the centre of the text's baseline.
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    SetTextCharacterExtra(dc, 1);
    TextOutA(dc, 32, 12, "mid", 3);
    SetTextCharacterExtra(dc, 0);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    RECT words{2, 2, 30, 30};
    // A length of -1 reads up to the terminating null. Without DT_NOPREFIX, the & is not drawn and
    // underlines the F.
    DrawTextA(dc, "&File two words", -1, &words, DT_WORDBREAK);
    SetBkMode(dc, OPAQUE);
}

void Blits(HDC dc, const TSceneSources& s)
{
    BitBlt(dc, 1, 1, 8, 8, s.color.dc, 0, 0, SRCCOPY);
    SetTextColor(dc, kRed);
    SetBkColor(dc, kWhite);
    // In a monochrome-to-colour blit, 0 bits become the text colour (red) and 1 bits become the
    // background colour (white).
    BitBlt(dc, 50, 40, 8, 8, s.mono, 0, 0, SRCCOPY);
    SetTextColor(dc, kBlack);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 12, 40, 12, 6, s.rgb.dc, 0, 0, 6, 6, SRCINVERT);
    SetStretchBltMode(dc, COLORONCOLOR);
    // The negative destination width mirrors the 4 x 4 source horizontally while stretching it to
    // 8 x 8.
    StretchBlt(dc, 40, 1, -8, 8, s.color.dc, 2, 2, 4, 4, SRCCOPY);
    BLENDFUNCTION blend;
    blend.SourceConstantAlpha = 100;
    AlphaBlend(dc, 20, 28, 8, 8, s.color.dc, 0, 0, 8, 8, blend);
    // Every pixel that matches the rgb canvas's top-left pixel is left out.
    TransparentBlt(dc, 44, 28, 6, 6, s.rgb.dc, 0, 0, 6, 6, s.rgb.At(0, 0));
    {
        TUse brush(dc, CreateHatchBrush(HS_CROSS, kBlue));
        PatBlt(dc, 2, 30, 10, 6, PATINVERT);
    }
    // A little 24-bit DIB, bottom-up.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    // Each 3-pixel row takes 9 bytes and is padded to 12 to meet DIB row alignment.
    const std::uint8_t bits[2][12] = {{0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0},
                                      {255, 255, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0}};
    StretchDIBits(dc, 56, 20, 6, 4, 0, 0, 3, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
    // The same DIB is copied unscaled into rows 44 and 45 at the left edge.
    SetDIBitsToDevice(dc, 0, 44, 3, 2, 0, 0, 0, 2, bits, &info, DIB_RGB_COLORS);
}

void Regions(HDC dc)
{
    HRGN round = CreateRoundRectRgn(40, 34, 56, 46, 5, 5);
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 100));
    FillRgn(dc, round, brush);
    FrameRgn(dc, round, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 2);
    // Moving the region to (10,4)-(26,16) makes the inversion fall on a different part of the
    // scene from the filled copy.
    OffsetRgn(round, -30, -30);
    InvertRgn(dc, round);
    DeleteObject(brush);
    DeleteObject(round);
}

void PathsAndPixels(HDC dc)
{
    TUse pen(dc, CreatePen(PS_SOLID, 2, RGB(60, 0, 60)));
    TUse brush(dc, CreateSolidBrush(RGB(255, 220, 220)));
    // Between BeginPath and EndPath, the lines and the ellipse are only recorded.
    // StrokeAndFillPath then draws them with the 2-pixel pen and the pink brush, and uses up the
    // path.
    BeginPath(dc);
    MoveToEx(dc, 48, 10, nullptr);
    LineTo(dc, 60, 14);
    LineTo(dc, 50, 18);
    CloseFigure(dc);
    Ellipse(dc, 6, 12, 14, 20);
    EndPath(dc);
    StrokeAndFillPath(dc);
    for (int i = 0; i < 8; ++i)
        SetPixel(dc, 20 + i, 46, RGB(i * 30, 255 - i * 30, 0));
    SetPixelV(dc, 63, 47, kBlue);
    const RECT focus{14, 14, 26, 20};
    DrawFocusRect(dc, &focus);
    RECT check{46, 0, 60, 14};
    DrawFrameControl(dc, &check, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
}

}  // namespace

void DrawMixedScene(HDC dc, const TSceneSources& sources)
{
    const RECT all{0, 0, kSceneWidth, kSceneHeight};
    HBRUSH back = CreateSolidBrush(RGB(240, 240, 230));
    FillRect(dc, &all, back);
    DeleteObject(back);
    // A system colour index plus one stands in for that colour's brush in FrameRect.
    FrameRect(dc, &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNSHADOW + 1)));
    // Order matters: later helpers draw over earlier ones; Clipping, for example, inverts a band
    // across everything drawn before it.
    Lines(dc);
    Shapes(dc, sources);
    Clipping(dc);
    Mapping(dc);
    Text(dc);
    Blits(dc, sources);
    Regions(dc);
    PathsAndPixels(dc);
}
