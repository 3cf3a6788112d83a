// Printing: printer device contexts and the print devices their pages go to.
//
// A printer DC is drawn on like any DC, in the printer's pixels: its pages are
// rasterised by the drawing core at the printer's resolution (A4 at 600 dpi
// by default, so one page is about 4960 x 7020 pixels) and handed to the
// print device when the page ends. The device is the seam: the real one
// writes each document as a PDF file through cairo, one image per page; the
// recording one (for tests) rasterises nothing and logs the document events
// and every call made on the printer DC, in order. Start-up code installs one
// of them; with none installed there is no printer: CreatePrinterDC and
// GetPrinterSetup fail (GetLastError: ERROR_INVALID_PRINTER_NAME), so
// callers can fall back to the screen.
//
// The calls follow the platform: StartDoc, then StartPage ... EndPage for each
// page, then EndDoc (or AbortDoc). GetDeviceCaps answers HORZRES/VERTRES (the
// printable area in pixels), PHYSICALWIDTH/PHYSICALHEIGHT (the sheet),
// PHYSICALOFFSETX/Y (the unprintable border), LOGPIXELSX/Y, HORZSIZE/VERTSIZE
// and TECHNOLOGY (DT_RASPRINTER). A DC takes the installed printer's setup
// (paper, resolution, orientation) when it is made and again at every
// StartPage, so an orientation set between pages applies to the next one.
//
// Used from the GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Recording.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/WinTypes.h"

constexpr int DMORIENT_PORTRAIT = 1;
constexpr int DMORIENT_LANDSCAPE = 2;

// StartDoc, StartPage, EndPage and EndDoc report failure with this.
constexpr int SP_ERROR = -1;

constexpr unsigned ERROR_INVALID_PRINTER_NAME = 1801;

struct DOCINFOA {
    int cbSize = sizeof(DOCINFOA);
    const char* lpszDocName = nullptr;  // the job's title
    const char* lpszOutput = nullptr;   // a file to print to, or nullptr
    const char* lpszDatatype = nullptr;
    DWORD fwType = 0;
};

// A printer's paper, border and resolution. Lengths in 0.1 mm, as the
// platform's device modes give them, for the portrait sheet.
struct TPrinterSetup {
    std::string Name = "PDF";
    int PaperWidth = 2100;  // A4
    int PaperHeight = 2970;
    int Margin = 0;  // the unprintable border on each side
    int DpiX = 600;
    int DpiY = 600;
    int Orientation = DMORIENT_PORTRAIT;
};

// A setup's sheet in device pixels (landscape turns it).
struct TPageGeometry {
    SIZE Physical;   // the whole sheet
    POINT Offset;    // where the printable area starts on it
    SIZE Printable;  // the printable area: the DC's device area
};
[[nodiscard]] TPageGeometry PageGeometry(const TPrinterSetup& setup);

// Where printed pages go. The printer DC calls it in the order StartDoc,
// (BeginPage, EndPage)*, EndDocument, or AbortDocument at any point after
// BeginDocument; a false result fails the DC's call.
class TPrintDevice {
public:
    TPrintDevice() = default;
    TPrintDevice(const TPrintDevice&) = delete;
    TPrintDevice& operator=(const TPrintDevice&) = delete;
    virtual ~TPrintDevice() = default;

    virtual bool BeginDocument(const std::string& title, const std::string& output) = 0;
    // Fills `page` with the page's pixels: 32-bit, `pixels` in size, white,
    // owned by the device until EndPage. A device that wants no pixels leaves
    // `page` empty; the DC then draws nothing (and records on).
    virtual bool BeginPage(const TPrinterSetup& setup, const TPageGeometry& geometry, TSurfaceView& page) = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDocument() = 0;
    virtual void AbortDocument() = 0;
    // A recording that gets the calls made on the printer DC during a
    // document and notes of the document events; nullptr for none.
    [[nodiscard]] virtual TGdiRecording* Recording() { return nullptr; }

    TPrinterSetup Setup;
};

// PDF files through cairo: a document goes to its DOCINFO output file, or
// else to "<folder>/<title>.pdf" (characters that cannot be in a file name
// become "_"; an empty title is "Document"). Each page is one image at the
// printer's resolution on a sheet of the paper's size.
[[nodiscard]] std::shared_ptr<TPrintDevice> CreatePdfPrinter(TPrinterSetup setup, std::string folder);

// The printer of tests: no pixels; Events lists "StartDoc <title>",
// "StartPage", "EndPage", "EndDoc" and "AbortDoc"; Log holds the canvas calls
// with the same events as notes between them.
class TRecordingPrinter final : public TPrintDevice {
public:
    explicit TRecordingPrinter(TPrinterSetup setup = {}) { Setup = std::move(setup); }
    bool BeginDocument(const std::string& title, const std::string& output) override;
    bool BeginPage(const TPrinterSetup& setup, const TPageGeometry& geometry, TSurfaceView& page) override;
    bool EndPage() override;
    bool EndDocument() override;
    void AbortDocument() override;
    [[nodiscard]] TGdiRecording* Recording() override { return &Log; }

    std::vector<std::string> Events;
    TGdiRecording Log{true};
    std::string Title;
    int Pages = 0;
    // The next document step ("StartDoc", "StartPage", "EndPage" or
    // "EndDoc") that fails, as a printer out of paper would; it is still
    // logged, and FailAt is cleared. Empty: nothing fails.
    std::string FailAt;

private:
    void Event(std::string text);
    // Whether the step `name` is the one to fail (and forgets it then).
    [[nodiscard]] bool Fails(const std::string& name);
};

// The printer of the program; nullptr (the default) means none.
void InstallPrinter(std::shared_ptr<TPrintDevice> device);
[[nodiscard]] std::shared_ptr<TPrintDevice> InstalledPrinter();
// The installed printer's setup; false when there is no printer.
bool GetPrinterSetup(TPrinterSetup& setup);
// Sets the installed printer's orientation for DCs made, and pages started,
// from now on; false when there is no printer or the value is not one of
// DMORIENT_PORTRAIT and DMORIENT_LANDSCAPE.
bool SetPrinterOrientation(int orientation);

// A DC for the installed printer (DeleteDC aborts a document still open).
[[nodiscard]] HDC CreatePrinterDC();
// The job's number (> 0), or SP_ERROR.
int StartDocA(HDC dc, const DOCINFOA* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
// Ends a page still open first.
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
