/*
 * Wraps one printer DC that Dc creates on first need and attaches to the canvas, raising EPrinter
 * when no printer is installed. BeginDoc throws away any existing DC and makes a new one before
 * starting the job. EndDoc, NewPage and Abort then act on that open job, with CheckPrinting
 * enforcing the order. Orientation goes to the device setup, and SetOrientation drops an idle DC
 * so the next one made picks up the change.
 */
#include "platform/vcl/Printers.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Printer.h"
#include "platform/vcl/Canvas.h"

TPrinter::TPrinter() : canvas_(std::make_unique<TCanvas>()) {}

TPrinter::~TPrinter()
{
    // The canvas is detached before DeleteDC so it never keeps a deleted handle.
    canvas_->SetHandle(nullptr);
    if (dc_ != nullptr) {
        DeleteDC(dc_);
    }
}

// With value true a document must be open; with false none may be.
void TPrinter::CheckPrinting(bool value) const
{
    if (printing_ != value) {
        throw EPrinter(value ? "Printer is not currently printing" : "Printing in progress");
    }
}

HDC TPrinter::Dc()
{
    if (dc_ == nullptr) {
        dc_ = CreatePrinterDC();
        if (dc_ == nullptr) {
            throw EPrinter("There is no default printer currently selected");
        }
        canvas_->SetHandle(dc_);
    }
    return dc_;
}

TCanvas* TPrinter::Canvas()
{
    (void)Dc();
    return canvas_.get();
}

void TPrinter::BeginDoc()
{
    CheckPrinting(false);
    // A fresh DC per document takes the printer's current setup.
    canvas_->SetHandle(nullptr);
    if (dc_ != nullptr) {
        DeleteDC(dc_);
        dc_ = nullptr;
    }
    const HDC dc = Dc();
    DOCINFOA info;
    info.lpszDocName = Title.c_str();
    // If either the document or its first page fails to start, the job is aborted and printing_
    // stays false.
    if (StartDocA(dc, &info) <= 0 || StartPage(dc) <= 0) {
        AbortDoc(dc);
        throw EPrinter("Printing failed");
    }
    printing_ = true;
    aborted_ = false;
    pageNumber_ = 1;
}

void TPrinter::EndDoc()
{
    CheckPrinting(true);
    // Cleared before ending, so even a failed end leaves no open document.
    printing_ = false;
    const bool ended = EndPage(dc_) > 0 && ::EndDoc(dc_) > 0;
    if (!ended) {
        AbortDoc(dc_);
        throw EPrinter("Printing failed");
    }
}

void TPrinter::NewPage()
{
    CheckPrinting(true);
    // Abort clears printing_ before the throw, so the caller need not end the document.
    if (EndPage(dc_) <= 0 || StartPage(dc_) <= 0) {
        Abort();
        throw EPrinter("Printing failed");
    }
    ++pageNumber_;
}

void TPrinter::Abort()
{
    CheckPrinting(true);
    AbortDoc(dc_);
    printing_ = false;
    aborted_ = true;
}

TPrinterOrientation TPrinter::Orientation() const
{
    TPrinterSetup setup;
    // If the setup cannot be read, the result is portrait.
    return GetPrinterSetup(setup) && setup.Orientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation value)
{
    if (!SetPrinterOrientation(value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT)) {
        throw EPrinter("There is no default printer currently selected");
    }
    // Outside a document the next measure takes the new sheet.
    if (!printing_ && dc_ != nullptr) {
        canvas_->SetHandle(nullptr);
        DeleteDC(dc_);
        dc_ = nullptr;
    }
}

int TPrinter::PageWidth()
{
    return GetDeviceCaps(Dc(), HORZRES);
}

int TPrinter::PageHeight()
{
    return GetDeviceCaps(Dc(), VERTRES);
}

int TPrinter::PrinterIndex() const
{
    // Only one printer is known, so the index is 0 or -1.
    return InstalledPrinter() != nullptr ? 0 : -1;
}

// Accepts 0 or -1 but changes nothing, since there is only the installed printer.
void TPrinter::SetPrinterIndex(int value)
{
    if (value != -1 && value != 0) {
        throw EPrinter("Printer index out of range");
    }
}

TPrinter* Printer()
{
    // Never destroyed: at exit the drawing layer's own state may be gone
    // before a static printer would give its DC back.
    static TPrinter* const printer = new TPrinter;
    return printer;
}
