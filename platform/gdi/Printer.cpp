// Printing (Printer.h): printer DCs, the installed print device, the PDF
// device over cairo and the recording device for tests.
#include "platform/gdi/Printer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstring>

#include "platform/gdi/RecordHook.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

using namespace gdi;

// ===== Geometry ============================================================

TPageGeometry PageGeometry(const TPrinterSetup& setup)
{
    // Converts 0.1 mm to pixels at 254 tenths per inch. A4 width 2100 at 600 dpi gives 1,260,000 /
    // 254 = 4960.6, which rounds to 4961; the height 2970 gives 7016.
    const auto pixels = [](int tenths, int dpi) {
        return static_cast<LONG>(std::lround(static_cast<double>(tenths) * dpi / 254.0));
    };
    const bool landscape = setup.Orientation == DMORIENT_LANDSCAPE;
    // Landscape swaps the portrait sheet's sides; the margin applies to all four edges either way.
    const int width = landscape ? setup.PaperHeight : setup.PaperWidth;
    const int height = landscape ? setup.PaperWidth : setup.PaperHeight;
    TPageGeometry g;
    g.Physical = SIZE{pixels(width, setup.DpiX), pixels(height, setup.DpiY)};
    g.Offset = POINT{pixels(setup.Margin, setup.DpiX), pixels(setup.Margin, setup.DpiY)};
    // The printable area is at least 1 x 1 pixel, so a margin wider than half the sheet still
    // gives a nonempty DC.
    g.Printable =
        SIZE{std::max<LONG>(1, g.Physical.cx - 2 * g.Offset.x), std::max<LONG>(1, g.Physical.cy - 2 * g.Offset.y)};
    return g;
}

// ===== The installed printer ===============================================

namespace {

std::shared_ptr<TPrintDevice>& Installed()
{
    // Allocated once and never deleted, so the installed device is not destroyed by static
    // destructors at exit.
    static auto* device = new std::shared_ptr<TPrintDevice>();
    return *device;
}

}  // namespace

void InstallPrinter(std::shared_ptr<TPrintDevice> device)
{
    // DCs already made keep their own reference to the device they were created with.
    Installed() = std::move(device);
}

std::shared_ptr<TPrintDevice> InstalledPrinter()
{
    return Installed();
}

bool GetPrinterSetup(TPrinterSetup& setup)
{
    if (Installed() == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    setup = Installed()->Setup;
    return true;
}

bool SetPrinterOrientation(int orientation)
{
    if (Installed() == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    // An unknown orientation fails without setting the last error, unlike a missing printer.
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
        return false;
    Installed()->Setup.Orientation = orientation;
    return true;
}

// ===== Printer DCs =========================================================

namespace {

// Job numbers count up from 1 across all printer DCs and are not reset.
int gLastJob = 0;

// Per-DC printer state. Its destructor aborts a document still open, which is how DeleteDC
// discards an unfinished job.
struct TPrinterExtra final : TDcExtra {
    std::shared_ptr<TPrintDevice> Device;
    bool InDocument = false;
    bool InPage = false;
    // Set only when StartDoc attached the device's recording, so Detach removes only a recorder
    // this code put there.
    bool Recording = false;  // the device's recording is attached

    ~TPrinterExtra() override
    {
        if (InDocument)
            Device->AbortDocument();
    }
};

TPrinterExtra* PrinterOf(TGdiDC* dc)
{
    // Non-printer DCs give nullptr, so the document calls return SP_ERROR on them.
    return dc != nullptr ? dynamic_cast<TPrinterExtra*>(dc->Extra.get()) : nullptr;
}

// The DC's device area and resolution from the printer's current setup.
void TakeSetup(TGdiDC& dc, const TPrinterSetup& setup)
{
    const TPageGeometry g = PageGeometry(setup);
    dc.LogPixels = setup.DpiX;
    dc.LogPixelsY = setup.DpiY;
    dc.PhysicalSize = g.Physical;
    dc.PhysicalOffset = g.Offset;
    dc.Extent = RECT{0, 0, g.Printable.cx, g.Printable.cy};
    // The extent becomes the printable area, so the clip must be rebuilt.
    dc.InvalidateClip();
}

// Notes a document event in the device's recording.
void Note(TPrinterExtra& printer, const std::string& text)
{
    // Does nothing for a device without a recording, such as the PDF printer.
    if (TGdiRecording* log = printer.Device->Recording(); log != nullptr)
        log->Note(text);
}

// The page's pixels leave the DC.
void DropPage(TGdiDC& dc)
{
    // The page's pixels belong to the device and may be freed when the page ends, so the DC must
    // stop pointing at them first.
    dc.HasSurface = false;
    dc.Surface = TSurfaceView{};
    dc.InvalidateClip();
}

void Detach(TGdiDC& dc, TPrinterExtra& printer)
{
    // The recorder is cleared only if it is still the device's recording; a recorder set on the DC
    // later is left in place.
    if (printer.Recording && dc.Recorder == printer.Device->Recording())
        dc.Recorder = nullptr;
    printer.Recording = false;
}

}  // namespace

HDC CreatePrinterDC()
{
    std::shared_ptr<TPrintDevice> device = Installed();
    if (device == nullptr) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    TGdiDC* dc = NewDeviceContext(OBJ_DC);
    dc->Technology = DT_RASPRINTER;
    auto extra = std::make_unique<TPrinterExtra>();
    extra->Device = std::move(device);
    TakeSetup(*dc, extra->Device->Setup);
    dc->Extra = std::move(extra);
    return dc;
}

int StartDocA(HDC handle, const DOCINFOA* info)
{
    TGdiDC* dc = DcOf(handle);
    TPrinterExtra* printer = PrinterOf(dc);
    // A second StartDoc on the same DC fails while a document is open.
    if (printer == nullptr || printer->InDocument)
        return SP_ERROR;
    const std::string title = info != nullptr && info->lpszDocName != nullptr ? info->lpszDocName : "";
    const std::string output = info != nullptr && info->lpszOutput != nullptr ? info->lpszOutput : "";
    if (!printer->Device->BeginDocument(title, output))
        return SP_ERROR;
    printer->InDocument = true;
    // A DC that already has its own recorder keeps it and does not get the device's recording.
    if (TGdiRecording* log = printer->Device->Recording(); log != nullptr && dc->Recorder == nullptr) {
        dc->Recorder = log;
        printer->Recording = true;
    }
    Note(*printer, "StartDoc " + title);
    return ++gLastJob;
}

int StartPage(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    TPrinterExtra* printer = PrinterOf(dc);
    if (printer == nullptr || !printer->InDocument || printer->InPage)
        return SP_ERROR;
    // The setup is read again for each page, so an orientation changed between pages applies to
    // the next page.
    const TPrinterSetup setup = printer->Device->Setup;
    TakeSetup(*dc, setup);
    TSurfaceView page;
    // On failure InPage stays false, although the DC has already taken the new setup.
    if (!printer->Device->BeginPage(setup, PageGeometry(setup), page))
        return SP_ERROR;
    printer->InPage = true;
    // A device that supplies no pixels leaves the DC without a surface, so calls are only
    // recorded.
    if (page.bits != nullptr) {
        dc->HasSurface = true;
        dc->Surface = page;
        dc->Origin = POINT{0, 0};
        dc->Visible.reset();
        dc->InvalidateClip();
    }
    Note(*printer, "StartPage");
    return 1;
}

int EndPage(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    TPrinterExtra* printer = PrinterOf(dc);
    if (printer == nullptr || !printer->InPage)
        return SP_ERROR;
    Note(*printer, "EndPage");
    // InPage is cleared and the pixels dropped before the device's own EndPage, so a failing
    // EndPage cannot be retried and EndDoc can still proceed.
    printer->InPage = false;
    DropPage(*dc);
    return printer->Device->EndPage() ? 1 : SP_ERROR;
}

int EndDoc(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    TPrinterExtra* printer = PrinterOf(dc);
    if (printer == nullptr || !printer->InDocument)
        return SP_ERROR;
    bool ok = true;
    if (printer->InPage)
        ok = EndPage(handle) > 0;
    Note(*printer, "EndDoc");
    Detach(*dc, *printer);
    printer->InDocument = false;
    // EndDocument is called even when the page already failed.
    ok = printer->Device->EndDocument() && ok;
    return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC handle)
{
    TGdiDC* dc = DcOf(handle);
    TPrinterExtra* printer = PrinterOf(dc);
    if (printer == nullptr || !printer->InDocument)
        return SP_ERROR;
    Note(*printer, "AbortDoc");
    Detach(*dc, *printer);
    // An open page is not ended on the device; AbortDocument alone discards it.
    printer->InPage = false;
    printer->InDocument = false;
    DropPage(*dc);
    printer->Device->AbortDocument();
    return 1;
}

// ===== The recording printer ===============================================

void TRecordingPrinter::Event(std::string text)
{
    Events.push_back(std::move(text));
}

bool TRecordingPrinter::Fails(const std::string& name)
{
    // One-shot: the named step fails once, and FailAt is then emptied.
    if (FailAt != name) {
        return false;
    }
    FailAt.clear();
    return true;
}

// Title and page count reset for each document; the output file is ignored.
bool TRecordingPrinter::BeginDocument(const std::string& title, const std::string&)
{
    Title = title;
    Pages = 0;
    Event("StartDoc " + title);
    return !Fails("StartDoc");
}

bool TRecordingPrinter::BeginPage(const TPrinterSetup&, const TPageGeometry&, TSurfaceView&)
{
    // The page is counted and logged even when this step is set to fail; `page` is left empty, so
    // nothing is rasterised.
    ++Pages;
    Event("StartPage");
    return !Fails("StartPage");
}

bool TRecordingPrinter::EndPage()
{
    Event("EndPage");
    return !Fails("EndPage");
}

bool TRecordingPrinter::EndDocument()
{
    Event("EndDoc");
    return !Fails("EndDoc");
}

void TRecordingPrinter::AbortDocument()
{
    Event("AbortDoc");
}

// ===== The PDF printer =====================================================

namespace {

// Writes one document at a time. pdf_ and page_ are cairo surfaces owned here, and Close releases
// them.
class TPdfPrinter final : public TPrintDevice {
public:
    TPdfPrinter(TPrinterSetup setup, std::string folder) : folder_(std::move(folder)) { Setup = std::move(setup); }
    ~TPdfPrinter() override { AbortDocument(); }

    bool BeginDocument(const std::string& title, const std::string& output) override
    {
        // Any document still open is aborted first, which deletes its file.
        AbortDocument();
        path_ = output.empty() ? IncludeTrailingPathDelimiter(folder_) + FileNameOf(title) + ".pdf" : output;
        // The first page's size; every page sets its own.
        pdf_ = cairo_pdf_surface_create(NativePath(path_).c_str(), 595.0, 842.0);
        if (cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS) {
            Close();
            return false;
        }
        if (!title.empty())
            cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, title.c_str());
        cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_CREATOR, "Marrowgate");
        return true;
    }

    bool BeginPage(const TPrinterSetup& setup, const TPageGeometry& geometry, TSurfaceView& page) override
    {
        // Only one page at a time, and only inside a document.
        if (pdf_ == nullptr || page_ != nullptr)
            return false;
        // The page's pixels belong to cairo, so the PDF can keep them for as
        // long as it needs.
        page_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, geometry.Printable.cx, geometry.Printable.cy);
        if (cairo_surface_status(page_) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(page_);
            page_ = nullptr;
            return false;
        }
        const int stride = cairo_image_surface_get_stride(page_);
        std::uint8_t* bits = cairo_image_surface_get_data(page_);
        // 0xFF in every byte paints the page white; stride times height covers row padding as
        // well.
        std::memset(bits, 0xFF, static_cast<std::size_t>(stride) * static_cast<std::size_t>(geometry.Printable.cy));
        page.bits = bits;
        page.width = geometry.Printable.cx;
        page.height = geometry.Printable.cy;
        page.stride = stride;
        page.bitsPerPixel = 32;
        // The setup and geometry are kept for EndPage, because the device's Setup can change
        // before the page ends.
        setup_ = setup;
        geometry_ = geometry;
        return true;
    }

    bool EndPage() override
    {
        if (pdf_ == nullptr || page_ == nullptr)
            return false;
        cairo_surface_mark_dirty(page_);
        // 72 points per inch: at 600 dpi one pixel is 0.12 pt, so 4961 px becomes 595.32 pt.
        const double toPointsX = 72.0 / setup_.DpiX;
        const double toPointsY = 72.0 / setup_.DpiY;
        // Each page gets its own sheet size, so a landscape page gets a turned sheet.
        cairo_pdf_surface_set_size(pdf_, geometry_.Physical.cx * toPointsX, geometry_.Physical.cy * toPointsY);
        cairo_t* cr = cairo_create(pdf_);
        cairo_scale(cr, toPointsX, toPointsY);
        // The offset is in pixels, before scaling, and places the image inside the margin.
        cairo_set_source_surface(cr, page_, geometry_.Offset.x, geometry_.Offset.y);
        // Pixels stay pixels: no smoothing when the page is shown.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_show_page(pdf_);
        cairo_surface_destroy(page_);
        page_ = nullptr;
        // A failure reported by cairo for the PDF surface fails the page.
        return cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS;
    }

    bool EndDocument() override
    {
        if (pdf_ == nullptr)
            return false;
        // A page still open is written out before the file is finished.
        if (page_ != nullptr)
            EndPage();
        cairo_surface_finish(pdf_);
        // The status after finishing tells whether the file was written.
        const bool ok = cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS;
        Close();
        return ok;
    }

    void AbortDocument() override
    {
        if (pdf_ == nullptr)
            return;
        Close();
        (void)DeleteFile(path_);
    }

private:
    // Replaces characters not allowed in file names, and control characters, with '_'. "Q1/Q2:
    // sales" becomes "Q1_Q2_ sales".
    static std::string FileNameOf(const std::string& title)
    {
        std::string name = title.empty() ? std::string("Document") : title;
        for (char& c : name)
            if (std::strchr("\\/:*?\"<>|", c) != nullptr || static_cast<unsigned char>(c) < 0x20)
                c = '_';
        return name;
    }

    // Nulls each pointer after destroying it, so repeated calls release nothing twice.
    void Close()
    {
        if (page_ != nullptr)
            cairo_surface_destroy(page_);
        page_ = nullptr;
        if (pdf_ != nullptr)
            cairo_surface_destroy(pdf_);
        pdf_ = nullptr;
    }

    std::string folder_;
    std::string path_;
    cairo_surface_t* pdf_ = nullptr;
    cairo_surface_t* page_ = nullptr;
    TPrinterSetup setup_;
    TPageGeometry geometry_;
};

}  // namespace

std::shared_ptr<TPrintDevice> CreatePdfPrinter(TPrinterSetup setup, std::string folder)
{
    return std::make_shared<TPdfPrinter>(std::move(setup), std::move(folder));
}
