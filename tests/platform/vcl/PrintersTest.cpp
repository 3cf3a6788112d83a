// The framework's printer and clipboard over the recording print device and
// the in-memory clipboard store.
#include "platform/vcl/Printers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Printer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Clipboard.h"

namespace {

// Each test gets a fresh recording device at 100 dpi, installed as the printer, so the Events
// lists start empty and page sizes come out in whole pixels.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TPrinterSetup setup;
        setup.DpiX = 100;
        setup.DpiY = 100;
        device_ = std::make_shared<TRecordingPrinter>(setup);
        InstallPrinter(device_);
    }
    void TearDown() override
    {
        // Aborts a job a failing test left open, so the next test's BeginDoc does not raise
        // "Printing in progress".
        if (Printer()->Printing()) {
            Printer()->Abort();
        }
        (void)SetPrinterOrientation(DMORIENT_PORTRAIT);
        InstallPrinter(nullptr);
    }

    std::shared_ptr<TRecordingPrinter> device_;
};

TEST_F(PrinterTest, DocumentPagesAndTitleReachTheDevice)
{
    TPrinter* printer = Printer();
    printer->Title = "Equity";
    EXPECT_EQ(printer->PrinterIndex(), 0);
    printer->BeginDoc();
    EXPECT_TRUE(printer->Printing());
    EXPECT_EQ(printer->PageNumber(), 1);
    printer->Canvas()->Rectangle(0, 0, 10, 10);
    printer->NewPage();
    EXPECT_EQ(printer->PageNumber(), 2);
    printer->EndDoc();
    EXPECT_FALSE(printer->Printing());
    EXPECT_FALSE(printer->Aborted());
    // BeginDoc records StartDoc with the title and then the first StartPage; NewPage closes one
    // page and opens the next; EndDoc closes the last page and then the document.
    EXPECT_EQ(device_->Events,
              (std::vector<std::string>{"StartDoc Equity", "StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"}));
    EXPECT_EQ(device_->Title, "Equity");
}

TEST_F(PrinterTest, AbortAndMisuseRaise)
{
    TPrinter* printer = Printer();
    try {
        printer->EndDoc();
        ADD_FAILURE();
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "Printer is not currently printing");
    }
    printer->BeginDoc();
    try {
        printer->BeginDoc();
        ADD_FAILURE();
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "Printing in progress");
    }
    printer->Abort();
    EXPECT_TRUE(printer->Aborted());
    EXPECT_FALSE(printer->Printing());
    EXPECT_EQ(device_->Events.back(), "AbortDoc");
    // With one device installed only index 0 exists, so index 3 raises.
    EXPECT_THROW(printer->SetPrinterIndex(3), EPrinter);
    // Removing the device leaves no printer selected, so the index becomes -1 and starting a
    // document raises.
    InstallPrinter(nullptr);
    EXPECT_EQ(printer->PrinterIndex(), -1);
    try {
        printer->BeginDoc();
        ADD_FAILURE();
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "There is no default printer currently selected");
    }
}

TEST_F(PrinterTest, AFailingDeviceStepRaisesAndEndsTheJob)
{
    TPrinter* printer = Printer();
    // FailAt makes the device fail the named step; a failure at StartDoc or at StartPage leaves no
    // job running.
    for (const char* step : {"StartDoc", "StartPage"}) {
        device_->FailAt = step;
        EXPECT_THROW(printer->BeginDoc(), EPrinter) << step;
        EXPECT_FALSE(printer->Printing()) << step;
        // The recorder clears FailAt once it has failed, so each step fails only once.
        EXPECT_TRUE(device_->FailAt.empty());
    }
    printer->BeginDoc();
    device_->FailAt = "EndPage";
    // A page end that fails during NewPage aborts the whole job, which shows as AbortDoc on the
    // device.
    EXPECT_THROW(printer->NewPage(), EPrinter);
    EXPECT_FALSE(printer->Printing());
    EXPECT_EQ(device_->Events.back(), "AbortDoc");

    printer->BeginDoc();
    device_->FailAt = "EndDoc";
    // Even when EndDoc fails, the job is over afterwards, as the checks below show.
    try {
        printer->EndDoc();
        ADD_FAILURE();
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), "Printing failed");
    }
    EXPECT_FALSE(printer->Printing());
    // The device is ready for the next document.
    printer->BeginDoc();
    printer->EndDoc();
    EXPECT_EQ(device_->Events.back(), "EndDoc");
}

TEST_F(PrinterTest, OrientationTurnsThePage)
{
    TPrinter* printer = Printer();
    printer->SetOrientation(poPortrait);
    EXPECT_EQ(printer->Orientation(), poPortrait);
    const int width = printer->PageWidth();
    const int height = printer->PageHeight();
    // 210 mm is 210 / 25.4 * 100 = 826.8 pixels at 100 dpi, rounded to 827.
    EXPECT_EQ(width, 827);  // 210 mm at 100 dpi
    EXPECT_GT(height, width);
    printer->SetOrientation(poLandscape);
    EXPECT_EQ(printer->Orientation(), poLandscape);
    // Landscape swaps the two page sides.
    EXPECT_EQ(printer->PageWidth(), height);
    EXPECT_EQ(printer->PageHeight(), width);
}

TEST(ClipboardTest, AssignsTextBitmapsAndMetafiles)
{
    auto store = std::make_unique<TMemoryClipboard>();
    // Keeps a raw pointer so the test can inspect the store after ownership moves into
    // SetClipboardStore.
    TMemoryClipboard* memory = store.get();
    SetClipboardStore(std::move(store));
    Clipboard()->SetAsText("chart");
    EXPECT_EQ(Clipboard()->AsText(), "chart");

    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    bitmap.Canvas()->SetPixels(1, 1, 0x0000FF);
    Clipboard()->Assign(&bitmap);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    // Assigning the bitmap replaces the text put there earlier.
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    const HBITMAP copy = memory->GetBitmap();
    ASSERT_NE(copy, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObject(copy, sizeof(info), &info), 0);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    // The test deletes the bitmap handle it got from the store.
    DeleteObject(copy);

    TMetafile metafile;
    metafile.SetWidth(20);
    metafile.SetHeight(10);
    {
        TMetafileCanvas canvas(&metafile, nullptr);
        canvas.Rectangle(0, 0, 5, 5);
    }
    Clipboard()->Assign(&metafile);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(memory->GetData(CF_ENHMETAFILE, bytes));
    TMemoryStream saved;
    metafile.SaveToStream(saved);
    // The clipboard's enhanced-metafile data has the same size as the metafile's saved stream.
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(saved.Size()));
    EXPECT_THROW(Clipboard()->Assign(nullptr), EConvertError);
    // Removes the memory store so that later tests do not see this test's clipboard.
    SetClipboardStore(nullptr);
}

}  // namespace
