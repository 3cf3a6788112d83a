// TPrinter: the framework's printer over the drawing layer's printer DC.
// One printer is known, the installed print device (platform/gdi/Printer.h);
// with none installed, starting a document raises EPrinter.
//
// A document is BeginDoc, drawing on Canvas, NewPage between pages, and
// EndDoc (or Abort). Used from the GUI thread only.
#pragma once

#include <memory>

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

class TCanvas;

class EPrinter : public Exception {
    using Exception::Exception;
};

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The job's title, given to the device at BeginDoc.
    AnsiString Title;

    // Starts a document and its first page; raises EPrinter "Printing in
    // progress" while a document is open, and "There is no default printer
    // currently selected" without a printer.
    void BeginDoc();
    // Ends the last page and the document; raises "Printer is not currently
    // printing" without one.
    void EndDoc();
    // Ends the page and starts the next one.
    void NewPage();
    // Drops the open document.
    void Abort();
    [[nodiscard]] bool Aborted() const { return aborted_; }
    [[nodiscard]] bool Printing() const { return printing_; }
    [[nodiscard]] int PageNumber() const { return pageNumber_; }

    [[nodiscard]] TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation value);
    // The printable area in printer pixels.
    [[nodiscard]] int PageWidth();
    [[nodiscard]] int PageHeight();

    // 0 for the installed printer, -1 when there is none.
    [[nodiscard]] int PrinterIndex() const;
    // -1 and 0 select the installed printer; anything else raises
    // EPrinter "Printer index out of range".
    void SetPrinterIndex(int value);

    // Draws on the printer DC (made on first use).
    [[nodiscard]] TCanvas* Canvas();

private:
    [[nodiscard]] HDC Dc();
    void CheckPrinting(bool value) const;

    std::unique_ptr<TCanvas> canvas_;
    HDC dc_ = nullptr;
    bool printing_ = false;
    bool aborted_ = false;
    int pageNumber_ = 0;
};

// The program's printer, made on first use.
[[nodiscard]] TPrinter* Printer();
