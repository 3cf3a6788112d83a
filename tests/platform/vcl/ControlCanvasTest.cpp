// TControlCanvas: taking a control's DC on the first drawing call and giving
// it back.
#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/ControlCanvas.h"

namespace {

// A control whose "window" is a memory DC over a small bitmap.
class TFakeControl : public TControlCanvasOwner {
public:
    // The bitmap is a 4x4 DIB of 32 bits a pixel. The negative height makes it top-down, so row 0
    // is the top row of the bitmap.
    TFakeControl()
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = 4;
        info.bmiHeader.biHeight = -4;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    }
    ~TFakeControl() { DeleteObject(bitmap_); }
    TFakeControl(const TFakeControl&) = delete;
    TFakeControl& operator=(const TFakeControl&) = delete;

    // Counts every request, failed ones included. While available is false it returns null, so the
    // canvas's refusal can be tested. Each success makes a new memory DC and selects the bitmap
    // into it, keeping the object it replaced for ReleaseCanvasDC.
    HDC AcquireCanvasDC() override
    {
        ++acquired;
        if (!available)
            return nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        old_ = SelectObject(dc, bitmap_);
        return dc;
    }
    // Selects the saved object back before deleting the DC, so the bitmap is no longer selected
    // into a DC when that DC goes away.
    void ReleaseCanvasDC(HDC dc) override
    {
        ++released;
        SelectObject(dc, old_);
        DeleteDC(dc);
    }
    // A 32-bit DIB stores each pixel as blue, green, red, so the bytes at 4*x are read in reverse.
    // For example, a red pixel holds 0, 0, 255 and comes back as RGB(255, 0, 0).
    [[nodiscard]] COLORREF Pixel(int x, int y) const
    {
        const BYTE* row = GetBitmapScanLine(bitmap_, y);
        return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }

    int acquired = 0;
    int released = 0;
    bool available = true;

private:
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

// Binding a control takes no DC. The two fills share one acquisition, FreeHandle gives it back,
// the next fill acquires again, and unbinding releases that second DC.
TEST(TControlCanvas, TakesTheControlsDCWhenItFirstDrawsAndGivesItBack)
{
    TFakeControl control;
    TControlCanvas canvas;
    canvas.SetControl(&control);
    EXPECT_EQ(canvas.Control(), &control);
    EXPECT_EQ(control.acquired, 0);
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect(RECT{0, 0, 2, 2});
    canvas.FillRect(RECT{2, 2, 4, 4});
    EXPECT_EQ(control.acquired, 1);
    EXPECT_EQ(control.Pixel(1, 1), RGB(255, 0, 0));
    canvas.FreeHandle();
    EXPECT_EQ(control.released, 1);
    EXPECT_FALSE(canvas.HandleAllocated());
    // The next call takes a new DC, with the objects selected again.
    canvas.FillRect(RECT{0, 2, 1, 3});
    EXPECT_EQ(control.acquired, 2);
    EXPECT_EQ(control.Pixel(0, 2), RGB(255, 0, 0));
    canvas.SetControl(nullptr);
    EXPECT_EQ(control.released, 2);
}

TEST(TControlCanvas, IdleTimeGivesBackEveryUnlockedCanvasesDC)
{
    TFakeControl first;
    TFakeControl second;
    TControlCanvas a;
    TControlCanvas b;
    a.SetControl(&first);
    b.SetControl(&second);
    (void)a.Handle();
    (void)b.Handle();
    b.Lock();
    // Only the unlocked canvas a is freed. The locked b keeps its DC until it is unlocked and a
    // later idle pass frees it.
    TControlCanvas::FreeDeviceContexts();
    EXPECT_EQ(first.released, 1);
    EXPECT_EQ(second.released, 0);
    b.Unlock();
    TControlCanvas::FreeDeviceContexts();
    EXPECT_EQ(second.released, 1);
}

TEST(TControlCanvas, AControlWithoutADCCannotBeDrawnOn)
{
    TFakeControl control;
    control.available = false;
    TControlCanvas canvas;
    canvas.SetControl(&control);
    // A null DC from the control and a canvas with no control both end in EInvalidOperation,
    // whether drawing or asking for Handle.
    EXPECT_THROW(canvas.LineTo(1, 1), EInvalidOperation);
    TControlCanvas unbound;
    EXPECT_THROW((void)unbound.Handle(), EInvalidOperation);
}
