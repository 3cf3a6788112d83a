// Printer DCs over the print-device seam: the recording printer of tests,
// the PDF printer, device capabilities and the "no printer" configuration.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "platform/gdi/DeviceText.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Printer.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Paths.h"

namespace {

// Installs a printer for one test and takes it away again.
class TInstalled {
public:
    // Installs the device for the lifetime of the object and clears it again on destruction, so
    // the next test starts with no printer. Copying is deleted so that the uninstall runs exactly
    // once.
    explicit TInstalled(std::shared_ptr<TPrintDevice> device) { InstallPrinter(std::move(device)); }
    ~TInstalled() { InstallPrinter(nullptr); }
    TInstalled(const TInstalled&) = delete;
    TInstalled& operator=(const TInstalled&) = delete;
};

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string, which
// the size checks in the PDF test then catch.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(NativePath(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A fresh folder under the temporary folder, removed with its files.
class TTempFolder {
public:
    TTempFolder()
    {
        // mkdtemp rewrites the six X characters in place. If it fails, path_ stays empty, and the
        // PDF test asserts against that before using the folder.
        std::string pattern = NativePath(TempFolder()) + "mgprint.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TTempFolder()
    {
        // Only files handed out by File() are deleted. rmdir does not remove a folder that still
        // has files in it, so any other file left there keeps the folder.
        for (const std::string& f : files_)
            (void)DeleteFile(f);
        rmdir(path_.c_str());
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    // Records the path for cleanup and returns it, whether or not the file exists yet. That is why
    // it can name files the printer writes later.
    std::string File(const std::string& name)
    {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }
    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// Counts the non-overlapping matches of the pattern in the text.
std::size_t Count(const std::string& text, const std::regex& pattern)
{
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

}  // namespace

TEST(Printer, WithoutAPrinterAskingForOneFails)
{
    // Clears any installed printer so this test does not depend on test order. Each
    // SetLastError(0) makes sure the error checked afterwards comes from the call in between.
    InstallPrinter(nullptr);
    SetLastError(0);
    EXPECT_EQ(CreatePrinterDC(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    TPrinterSetup setup;
    SetLastError(0);
    EXPECT_FALSE(GetPrinterSetup(setup));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_FALSE(SetPrinterOrientation(DMORIENT_LANDSCAPE));
}

TEST(Printer, DeviceCapabilitiesFollowTheSetup)
{
    TPrinterSetup setup;
    // The expected values below match a 600 dpi sheet of 210 x 297 mm. A 5 mm margin is 118
    // pixels, so HORZRES = 4961 - 2*118 = 4725 and VERTRES = 7016 - 236 = 6780. HORZSIZE is 210 -
    // 10 = 200 mm.
    setup.Margin = 50;  // 5 mm
    TInstalled printer(std::make_shared<TRecordingPrinter>(setup));
    HDC dc = CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    const struct {
        int index;
        int value;
    } caps[] = {
        {TECHNOLOGY, DT_RASPRINTER},
        {LOGPIXELSX, 600},
        {LOGPIXELSY, 600},
        {PHYSICALWIDTH, 4961},
        {PHYSICALHEIGHT, 7016},
        {PHYSICALOFFSETX, 118},
        {PHYSICALOFFSETY, 118},
        {HORZRES, 4725},
        {VERTRES, 6780},
        {HORZSIZE, 200},
        {VERTSIZE, 287},
    };
    for (const auto& c : caps) {
        // Tags any failure with the capability index being checked.
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value);
    }
    RECT box;
    // The clip box covers the printable area only, measured from its own corner.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 4725, 6780}));
    DeleteDC(dc);

    // Landscape turns the sheet for DCs made afterwards.
    ASSERT_TRUE(SetPrinterOrientation(DMORIENT_LANDSCAPE));
    TPrinterSetup now;
    ASSERT_TRUE(GetPrinterSetup(now));
    EXPECT_EQ(now.Orientation, DMORIENT_LANDSCAPE);
    dc = CreatePrinterDC();
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6780);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 4725);
    // 3 is neither portrait (1) nor landscape (2), so the setter rejects it.
    EXPECT_FALSE(SetPrinterOrientation(3));
    DeleteDC(dc);
}

TEST(Printer, TheRecordingPrinterKeepsTheDocumentAndTheCanvasCalls)
{
    auto fake = std::make_shared<TRecordingPrinter>();
    TInstalled printer(fake);
    HDC dc = CreatePrinterDC();
    DOCINFOA doc;
    doc.lpszDocName = "Chart1";
    // The DC only records while a document is open, which is why the log below starts with the
    // StartDoc note.
    Rectangle(dc, 0, 0, 1, 1);  // before the document: not part of it
    EXPECT_GT(StartDocA(dc, &doc), 0);
    EXPECT_EQ(StartPage(dc), 1);
    Rectangle(dc, 10, 10, 200, 100);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(StartPage(dc), 1);
    TextOutA(dc, 5, 5, "p2", 2);
    // With a page still open, EndDoc first emits EndPage, as the expected events show.
    EXPECT_EQ(EndDoc(dc), 1);  // ends the open page too
    EXPECT_EQ(fake->Events,
              (std::vector<std::string>{"StartDoc Chart1", "StartPage", "EndPage", "StartPage", "EndPage", "EndDoc"}));
    EXPECT_EQ(fake->Title, "Chart1");
    EXPECT_EQ(fake->Pages, 2);
    // Document events appear in the call log as Note entries, interleaved with the drawing calls
    // in the order they happened.
    EXPECT_EQ(DumpGdiCalls(fake->Log.Calls), "Note(\"StartDoc Chart1\")\n"
                                             "Note(\"StartPage\")\n"
                                             "Rectangle(10, 10, 200, 100)\n"
                                             "Note(\"EndPage\")\n"
                                             "Note(\"StartPage\")\n"
                                             "TextOutA(5, 5, \"p2\")\n"
                                             "Note(\"EndPage\")\n"
                                             "Note(\"EndDoc\")\n");
    // After the document the DC records no more.
    LineTo(dc, 1, 1);
    // Still the eight entries dumped above, so the LineTo was not appended.
    EXPECT_EQ(fake->Log.Calls.size(), 8U);
    DeleteDC(dc);
}

TEST(Printer, AbortingEndsTheDocumentAndDeletingTheDcAbortsIt)
{
    auto fake = std::make_shared<TRecordingPrinter>();
    TInstalled printer(fake);
    HDC dc = CreatePrinterDC();
    DOCINFOA doc;
    doc.lpszDocName = "A";
    ASSERT_GT(StartDocA(dc, &doc), 0);
    StartPage(dc);
    EXPECT_EQ(AbortDoc(dc), 1);
    // AbortDoc closed the document, so there is nothing left to end.
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // Deleting a DC while its document is open aborts that document, giving the final AbortDoc
    // event.
    DeleteDC(dc);
    EXPECT_EQ(fake->Events,
              (std::vector<std::string>{"StartDoc A", "StartPage", "AbortDoc", "StartDoc A", "AbortDoc"}));
}

TEST(Printer, CallsOutOfOrderFail)
{
    TInstalled printer(std::make_shared<TRecordingPrinter>());
    HDC dc = CreatePrinterDC();
    DOCINFOA doc;
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // A second StartDoc while a document is open fails, and so does StartPage while a page is
    // open.
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    ASSERT_EQ(StartPage(dc), 1);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), 1);
    HDC memory = CreateCompatibleDC(nullptr);
    // A memory DC is not a printer DC, so it cannot start a document.
    EXPECT_EQ(StartDocA(memory, &doc), SP_ERROR);
    DeleteDC(memory);
    DeleteDC(dc);
}

TEST(Printer, ThePdfPrinterWritesOnePdfPagePerPage)
{
    TTempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    TPrinterSetup setup;
    setup.PaperWidth = 1050;  // A6 at 100 dpi: 413 x 583 pixels
    setup.PaperHeight = 1480;
    setup.DpiX = setup.DpiY = 100;
    TInstalled printer(CreatePdfPrinter(setup, folder.Path()));
    HDC dc = CreatePrinterDC();
    DOCINFOA doc;
    doc.lpszDocName = "Sales: Q1/Q2";  // characters a file name cannot hold
    ASSERT_GT(StartDocA(dc, &doc), 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_EQ(StartPage(dc), 1);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 20, 20, 200 + page * 100, 100);
        // The page can be read back while drawing. (50,50) lies inside the black rectangle, and
        // (300,300) lies below it on the white page.
        EXPECT_EQ(GetPixel(dc, 50, 50), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(dc, 300, 300), RGB(255, 255, 255));
        ASSERT_EQ(EndPage(dc), 1);
    }
    ASSERT_EQ(EndDoc(dc), 1);
    // Each ':' and '/' in the document name is replaced by '_', so "Sales: Q1/Q2" becomes "Sales_
    // Q1_Q2.pdf".
    const std::string pdf = ReadFile(folder.File("Sales_ Q1_Q2.pdf"));
    ASSERT_GT(pdf.size(), 100U);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    // Searching only the last 10 bytes still allows a trailing line break after %%EOF.
    EXPECT_NE(pdf.find("%%EOF", pdf.size() - 10), std::string::npos);
    // Requiring a character other than 's' after /Page excludes the /Pages node, so the count is
    // one per page.
    EXPECT_EQ(Count(pdf, std::regex("/Type\\s*/Page[^s]")), 2U);
    EXPECT_EQ(Count(pdf, std::regex("/Count\\s+2\\b")), 1U);
    // The sheet of A6 in points, 105 mm x 148 mm.
    EXPECT_EQ(Count(pdf, std::regex("/MediaBox\\s*\\[\\s*0\\s+0\\s+297\\.\\d*\\s+419\\.\\d*\\s*\\]")), 2U);
    DeleteDC(dc);
}

TEST(Printer, ThePdfPrinterWritesToTheDocumentsOutputAndAbortingRemovesIt)
{
    TTempFolder folder;
    TInstalled printer(CreatePdfPrinter(TPrinterSetup{}, folder.Path()));
    const std::string output = folder.File("out.pdf");
    HDC dc = CreatePrinterDC();
    DOCINFOA doc;
    doc.lpszOutput = output.c_str();
    ASSERT_GT(StartDocA(dc, &doc), 0);
    // The file is created at StartDoc, under the path named in lpszOutput rather than one derived
    // from the document name.
    EXPECT_TRUE(FileExists(output));
    ASSERT_EQ(AbortDoc(dc), 1);
    EXPECT_FALSE(FileExists(output));

    doc.lpszOutput = "no such folder/out.pdf";
    // The relative folder does not exist, so the output cannot be created and StartDoc fails.
    EXPECT_EQ(StartDocA(dc, &doc), SP_ERROR);
    DeleteDC(dc);
}
