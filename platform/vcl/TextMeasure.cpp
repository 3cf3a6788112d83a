// Measuring text on a memory DC.
#include "platform/vcl/TextMeasure.h"

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/GraphicsObjects.h"

// Works without any window: the font is selected into a memory DC compatible with the screen, and
// the old object is put back before the DC is deleted.
SIZE TextExtentInFont(TFont* font, const AnsiString& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font->Handle());
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    // Empty text measures as zero high, so the font's full height stands in and an empty caption
    // still gets a row.
    if (text.empty()) {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        size.cy = tm.tmHeight;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return size;
}
