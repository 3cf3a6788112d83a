// The web-browser control: a page with a table, an image and text painted
// into the control; navigation to files, file addresses and http addresses
// through the fetcher seam; refresh; the document access the program uses;
// scroll state; link clicks; scripts reported as unavailable; text selected
// with the mouse and keys and copied. And the address and text helpers the
// control relies on.
#include "tests/platform/vcl/ControlsTest.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Interface.h"
#include "platform/classes/Reader.h"
#include "platform/classes/TextForm.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CppWebBrowser.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/vcl/HtmlView.h"
#include "platform/vcl/PageFileReader.h"
#include "platform/vcl/Panel.h"
#include "platform/win/Clipboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace {

// Serves http pages from a table and records what was asked.
class TFakeFetcher : public TWebFetcher {
public:
    explicit TFakeFetcher(std::map<AnsiString, std::string> pages) : pages_(std::move(pages)) {}
    bool Fetch(const AnsiString& url, std::string& body, AnsiString& error) override
    {
        requests.push_back(url);
        auto it = pages_.find(url);
        if (it == pages_.end()) {
            error = "404 Not Found";
            return false;
        }
        body = it->second;
        return true;
    }
    std::vector<AnsiString> requests;

private:
    std::map<AnsiString, std::string> pages_;
};

class CppWebBrowserTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        FormsInit();
        folder = TempFolder() + "mg_browser_" + IntToStr(static_cast<int>(getpid())) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        ForceDirectories(folder);
        form = New<TForm>(Application);
        form->SetBorderStyle(bsNone);
        form->SetBounds(10, 10, 300, 200);
        browser = New<TCppWebBrowser>(form);
        browser->SetParent(form);
        browser->SetBounds(0, 0, 300, 200);
        browser->SetDefaultFont(TestFontFaceName, 13);
        browser->OnDocumentComplete = TWebBrowserDocumentComplete::FromFunction(
            [this](TObject* sender, TObject* disp, Variant* url) { DocumentComplete(sender, disp, url); });
        form->Show();
        Pump();
    }
    void TearDown() override
    {
        (void)SetWebFetcher(nullptr);
        FormsShutdown();
        ControlsTest::TearDown();
        for (const AnsiString& file : files)
            DeleteFile(file);
        rmdir(NativePath(folder).c_str());
    }

    void DocumentComplete(TObject* sender, TObject* disp, Variant* url)
    {
        EXPECT_EQ(sender, browser);
        EXPECT_EQ(disp, browser);
        completed.push_back(WideToAnsi(url->AsWideString()));
    }

    // Writes a file into the test folder and returns its full name.
    AnsiString Write(const AnsiString& name, const std::string& bytes, bool append = false)
    {
        const AnsiString path = folder + name;
        FILE* f = std::fopen(NativePath(path).c_str(), append ? "ab" : "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files.push_back(path);
        return path;
    }

    // A bitmap file of one colour.
    AnsiString WriteBitmap(const AnsiString& name, int width, int height, TColor color)
    {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(width, height);
        bitmap.Canvas()->Brush()->SetColor(color);
        bitmap.Canvas()->FillRect(RECT{0, 0, width, height});
        const AnsiString path = folder + name;
        bitmap.SaveToFile(path);
        files.push_back(path);
        return path;
    }

    // A PNG picture of 20 x 10: the left half opaque red, the right half
    // transparent.
    static std::string HalfRedPng()
    {
        return std::string("\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00"
                           "\x14\x00\x00\x00\x0A\x08\x06\x00\x00\x00\xB4\x55\x7E\xE6\x00\x00\x00\x19"
                           "\x49\x44\x41\x54\x78\xDA\x63\xF8\xCF\xC0\xF0\x9F\x18\xCC\x40\x2C\x18\x35"
                           "\x70\xD4\xC0\xE1\x68\x20\x00\xD2\x78\xC7\x39\x99\x73\xA2\x45\x00\x00\x00"
                           "\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
                           82);
    }

    COLORREF Pixel(int x, int y) { return ClientPixel(browser->Handle(), x, y); }

    // The browser's client area as the screen holds it, or as a whole paint
    // of it draws it: rows of pixels.
    std::string Shot(bool screen)
    {
        TBitmap shot;
        shot.SetPixelFormat(pf24bit);
        shot.SetSize(browser->ClientWidth(), browser->ClientHeight());
        if (screen) {
            HDC dc = GetDC(browser->Handle());
            BitBlt(shot.Canvas()->Handle(), 0, 0, shot.Width(), shot.Height(), dc, 0, 0, SRCCOPY);
            ReleaseDC(browser->Handle(), dc);
        } else {
            browser->Perform(WM_PAINT, reinterpret_cast<WPARAM>(shot.Canvas()->Handle()), 0);
        }
        std::string rows;
        for (int y = 0; y < shot.Height(); ++y)
            rows.append(reinterpret_cast<const char*>(shot.ScanLine(y)), static_cast<std::size_t>(shot.Width()) * 3);
        return rows;
    }

    // The loop left alone with the clock running, until it has nothing to do.
    void Idle()
    {
        for (int turn = 0; turn < 1000; ++turn) {
            clock.Advance(10);
            if (Pump() == 0)
                break;
        }
    }

    // The loop left alone: it lays out nothing the window does not show (a
    // switch or a new width costs a screen). Then the rest laid out as a
    // question about the whole page lays it out (its height), and the loop
    // left alone again, which sizes the scroll bar for it.
    void IdleThenLayOutTheRest()
    {
        const std::size_t before = browser->LaidOutBytes();
        Idle();
        EXPECT_EQ(browser->LaidOutBytes(), before);
        (void)browser->ContentHeight();
        Idle();
    }

    // The page shown is `page` read whole: its body the file's, laid out
    // afresh from its top (a piece's worth at least, where a page that only
    // grew lays out what it gained).
    void ExpectReadWhole(const std::string& page)
    {
        EXPECT_GE(browser->LastLayoutBytes(), std::min<std::size_t>(page.size(), 8192));
        EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerHTML()), std::string(HtmlBodySource(page)));
    }

    [[nodiscard]] int ScrollMax()
    {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        GetScrollInfo(browser->Handle(), SB_VERT, &info);
        return info.nMax;
    }

    // The number of pixels of the colour inside [l, r) x [t, b) of the client area.
    int Count(COLORREF color, int l, int t, int r, int b)
    {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                n += Pixel(x, y) == color ? 1 : 0;
        return n;
    }

    AnsiString folder;
    std::vector<AnsiString> files;
    TForm* form = nullptr;
    TCppWebBrowser* browser = nullptr;
    std::vector<AnsiString> completed;
};

// Counts the paints (WM_PAINT) a browser takes while it lives.
struct TPaintCount {
    explicit TPaintCount(TCppWebBrowser* browser) : browser(browser), saved(browser->WindowProc())
    {
        browser->SetWindowProc(TWndMethod::FromFunction([this](TMessage& m) {
            if (m.Msg == WM_PAINT)
                ++paints;
            saved(m);
        }));
    }
    ~TPaintCount() { browser->SetWindowProc(saved); }
    TPaintCount(const TPaintCount&) = delete;
    TPaintCount& operator=(const TPaintCount&) = delete;

    TCppWebBrowser* browser;
    TWndMethod saved;
    int paints = 0;
};

// A form whose file holds a browser with its two events.
class TBrowserForm : public TForm {
    MG_CLASS(TBrowserForm, TForm)

    explicit TBrowserForm(TComponent* owner) : TForm(owner) {}
    static void Publish(TPublisher<TBrowserForm>& p)
    {
        p.Method<&TBrowserForm::BrowserDocumentComplete>("BrowserDocumentComplete");
        p.Method<&TBrowserForm::BrowserProgressChange>("BrowserProgressChange");
    }
    void BrowserDocumentComplete(TObject*, TObject*, Variant*) { ++completions; }
    void BrowserProgressChange(TObject*, int, int) { ++progress; }

    int completions = 0;
    int progress = 0;
};

const char* const BrowserFormText = "object BrowserForm: TBrowserForm\r\n"
                                    "  Left = 0\r\n"
                                    "  Top = 0\r\n"
                                    "  Width = 200\r\n"
                                    "  Height = 120\r\n"
                                    "  object Browser: TCppWebBrowser\r\n"
                                    "    Left = 4\r\n"
                                    "    Top = 6\r\n"
                                    "    Width = 150\r\n"
                                    "    Height = 80\r\n"
                                    "    TabOrder = 0\r\n"
                                    "    OnDocumentComplete = BrowserDocumentComplete\r\n"
                                    "    OnProgressChange = BrowserProgressChange\r\n"
                                    "  end\r\n"
                                    "end\r\n";

const std::string PageStyle = "<style>body { margin: 0; font-family: 'MG Test Fixed'; font-size: 13px; }</style>";

}  // namespace

TEST_F(CppWebBrowserTest, PaintsATableWithACellBackgroundAnImageAndText)
{
    WriteBitmap("red.bmp", 20, 10, clRed);
    const AnsiString page =
        Write("table.html", "<html><head>" + PageStyle +
                                "</head><body bgcolor='#FFFFE0'>"
                                "<table cellspacing=0 cellpadding=0><tr>"
                                "<td style='background-color: #00FF00; width: 60px; height: 30px'>AB</td>"
                                "<td><img src='red.bmp'></td>"
                                "</tr></table></body></html>");
    browser->Navigate(AnsiToWide(page));
    Pump();
    ASSERT_TRUE(browser->HasDocument());
    ASSERT_EQ(browser->LoadError(), "");

    // The cell's green beside its text, and the text's ink (black boxes of
    // the test face) at the cell's left, vertically centred in its 30 rows.
    EXPECT_EQ(Pixel(50, 3), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(50, 27), RGB(0, 255, 0));
    EXPECT_GT(Count(RGB(0, 0, 0), 0, 0, 12, 30), 40);
    EXPECT_EQ(Count(RGB(0, 0, 0), 0, 0, 12, 6), 0);
    // The picture: red pixels right of the cell, none beyond its 20 columns.
    EXPECT_EQ(Count(RGB(255, 0, 0), 60, 0, 90, 30), 200);
    EXPECT_EQ(Count(RGB(255, 0, 0), 90, 0, 120, 30), 0);
    EXPECT_EQ(Count(RGB(255, 0, 0), 0, 0, 60, 30), 0);
    // The body's colour fills the rest of the window.
    EXPECT_EQ(Pixel(200, 100), RGB(255, 255, 224));
}

TEST_F(CppWebBrowserTest, PngPicturesShowWithTheirTransparency)
{
    Write("half.png", HalfRedPng());
    const AnsiString page = Write("png.html", "<html><head>" + PageStyle +
                                                  "</head><body bgcolor='#FFFFE0'><img src='half.png'></body></html>");
    browser->Navigate(AnsiToWide(page));
    Pump();
    ASSERT_TRUE(browser->HasDocument());
    EXPECT_EQ(Count(RGB(255, 0, 0), 0, 0, 40, 20), 100);
    EXPECT_EQ(Count(RGB(255, 0, 0), 10, 0, 40, 20), 0);
    EXPECT_EQ(Pixel(15, 5), RGB(255, 255, 224));
}

TEST_F(CppWebBrowserTest, NavigationLoadsWhenTheLoopTurnsAndThenReportsCompletion)
{
    const AnsiString page = Write("a.html", "<html><body><p>Hello</p></body></html>");
    // Windows-style path with backslashes.
    AnsiString windowsPath = page;
    for (char& c : windowsPath)
        if (c == '/')
            c = '\\';
    browser->Navigate(AnsiToWide(windowsPath));
    EXPECT_TRUE(browser->Busy());
    EXPECT_FALSE(browser->HasDocument());
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(WideToAnsi(browser->LocationURL()), windowsPath);
    Pump();
    EXPECT_FALSE(browser->Busy());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0], windowsPath);
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerHTML()), "<p>Hello</p>");
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerText()), "Hello");

    // Two navigations before the loop turns load only the last.
    const AnsiString second = Write("b.html", "<html><body>Second</body></html>");
    browser->Navigate(AnsiToWide(page));
    browser->Navigate(AnsiToWide(second));
    Pump();
    EXPECT_EQ(completed.size(), 2u);
    EXPECT_EQ(browser->LoadCount(), 2);
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerHTML()), "Second");
}

TEST_F(CppWebBrowserTest, NavigatesToAFileAddress)
{
    const AnsiString page = Write("file url.html", "<html><body>By address</body></html>");
    AnsiString url = "file://" + page;
    url.replace(url.find(' '), 1, "%20");
    browser->Navigate(AnsiToWide(url));
    Pump();
    EXPECT_EQ(browser->LoadError(), "");
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerHTML()), "By address");
}

TEST_F(CppWebBrowserTest, FetchesHttpPagesAndTheirPicturesThroughTheFetcher)
{
    // A bitmap's bytes to serve.
    const AnsiString bmp = WriteBitmap("blue.bmp", 4, 4, clBlue);
    TFileStream stream(bmp, fmOpenRead);
    std::string bmpBytes(static_cast<std::size_t>(stream.Size()), '\0');
    stream.ReadBuffer(bmpBytes.data(), stream.Size());

    const std::string feed = "<rss><channel><item><title>USD</title>1 Euro = 1.3456 </item></channel></rss>";
    auto fetcher = std::make_unique<TFakeFetcher>(std::map<AnsiString, std::string>{
        {"http://rates.test/EUR/rss.xml", feed},
        {"http://rates.test/pics/blue.bmp", bmpBytes},
        {"http://rates.test/EUR/page.html",
         "<html><head>" + PageStyle + "</head><body><img src='/pics/blue.bmp'></body></html>"},
    });
    TFakeFetcher* fake = fetcher.get();
    (void)SetWebFetcher(std::move(fetcher));

    browser->Navigate(WideString(u"http://rates.test/EUR/rss.xml"));
    Pump();
    ASSERT_EQ(fake->requests.size(), 1u);
    EXPECT_EQ(fake->requests[0], "http://rates.test/EUR/rss.xml");
    // No body tags: the body text is the whole feed.
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerHTML()), feed);
    ASSERT_EQ(completed.size(), 1u);

    browser->Navigate(WideString(u"http://rates.test/EUR/page.html"));
    Pump();
    ASSERT_EQ(fake->requests.size(), 3u);
    EXPECT_EQ(fake->requests[2], "http://rates.test/pics/blue.bmp");
    // The 4 x 4 picture sits on the first line's baseline.
    EXPECT_EQ(Count(RGB(0, 0, 255), 0, 0, 10, 13), 16);

    // A failed fetch shows the error page and still completes.
    browser->Navigate(WideString(u"http://rates.test/missing"));
    Pump();
    EXPECT_EQ(browser->LoadError(), "404 Not Found");
    EXPECT_EQ(completed.size(), 3u);
    EXPECT_EQ(WideToAnsi(browser->Document()->Title()), "The page cannot be displayed");
}

TEST_F(CppWebBrowserTest, HttpWithoutATransportFailsVisibly)
{
    browser->Navigate(WideString(u"http://rates.test/EUR/rss.xml"));
    Pump();
    EXPECT_EQ(browser->LoadError(), "No http transport is installed");
    ASSERT_EQ(completed.size(), 1u);
}

TEST_F(CppWebBrowserTest, RefreshReadsTheAppendedFileAndKeepsTheScrollPosition)
{
    std::string page = "<html><head>" + PageStyle + "</head><body>";
    for (int i = 0; i < 40; ++i)
        page += "<div>line " + std::to_string(i) + "</div>";
    const AnsiString path = Write("chat.html", page);
    browser->Navigate(AnsiToWide(path));
    Pump();
    const int height = browser->Document()->Body()->ScrollHeight();
    EXPECT_EQ(height, 40 * 13);
    browser->Document()->Body()->SetScrollTop(100);
    // The page files are appended between reloads, never closed.
    Write("chat.html", "<div>appended line</div>", true);
    browser->Refresh2(REFRESH_COMPLETELY);
    EXPECT_TRUE(completed.size() == 1u);
    Pump();
    EXPECT_EQ(completed.size(), 2u);
    EXPECT_EQ(browser->RefreshCount(), 1);
    EXPECT_EQ(browser->Document()->Body()->ScrollHeight(), 41 * 13);
    EXPECT_EQ(browser->Document()->Body()->ScrollTop(), 100);
    const AnsiString body = WideToAnsi(browser->Document()->Body()->InnerHTML());
    EXPECT_EQ(body.substr(body.size() - 24), "<div>appended line</div>");
    // Only the line it gained was laid out (under the page's head).
    const std::size_t head = ("<html><head>" + PageStyle + "</head><body>").size();
    EXPECT_EQ(browser->LastLayoutBytes(), head + 24);
    browser->Refresh();
    Pump();
    EXPECT_EQ(completed.size(), 3u);
    EXPECT_EQ(browser->LastLayoutBytes(), 0u);
    // A page rewritten whole is read whole.
    Write("chat.html", page + "<div>another line</div>");
    browser->Refresh();
    Pump();
    EXPECT_EQ(browser->LastLayoutBytes(), page.size() + 23);
    EXPECT_EQ(browser->Document()->Body()->ScrollHeight(), 41 * 13);
}

TEST_F(CppWebBrowserTest, ALongPageIsReadAgainOnlyPastWhatItShowedWhenItOnlyGrew)
{
    // More than one block of the comparison, with a line start now and then.
    std::string page = "<html><head>" + PageStyle + "</head><body>\r\n";
    for (int i = 0; i < 3000; ++i)
        page += "<div>the line " + std::to_string(i) + "</div>" + (i % 10 == 9 ? "\r\n" : "");
    ASSERT_GT(page.size(), 65536u);
    const AnsiString path = Write("long.html", page);
    browser->Navigate(AnsiToWide(path));
    Pump();
    Write("long.html", "<div>one more</div>\r\n", true);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    EXPECT_EQ(browser->Document()->Body()->ScrollHeight(), 3001 * 13);
    EXPECT_LT(browser->LastLayoutBytes(), 4096u);
    // A byte changed past the first block, the file as long as before and
    // longer: read and laid out whole (in pieces, each under the head).
    for (const std::string& added : {std::string("<div>one more</div>\r\n"), std::string("<div>one more</div>\r\nx")}) {
        std::string changed = page + added;
        changed[70000] = changed[70000] == '1' ? '2' : '1';
        Write("long.html", changed);
        browser->Refresh2(REFRESH_COMPLETELY);
        Pump();
        ExpectReadWhole(changed);
        page = changed.substr(0, page.size());
    }
    EXPECT_NE(WideToAnsi(browser->Document()->Body()->InnerText()).find("x"), std::string::npos);
}

TEST_F(CppWebBrowserTest, APageFileIsReadFromItsStartAndThenOnInParts)
{
    // A navigation reads a long file's start, and the rest is read as what
    // the page gained: each part ends after a tag's end, so that no tag and
    // no character is cut in two, and the parts make the file.
    struct Case {
        const char* name;
        std::string file;
        std::size_t first;
        std::string start;  // what the first read gives
    };
    const std::string wide = "\xC3\xA9";  // a character of two bytes
    const Case cases[] = {
        {"a file shorter than the start", "<p>short</p>", 64, "<p>short</p>"},
        {"cut after the last tag's end", "<p>a</p><p>b</p><p>c</p>", 12, "<p>a</p><p>"},
        {"a character of two bytes at the cut", "<p>" + wide + wide + wide + "</p><p>x</p>", 6, "<p>"},
        {"no tag's end in the start", "abcdefghij<p>", 5, "abcdefghij<p>"},
        {"a file of many parts", "<p>one</p><p>two</p><p>three</p><p>four</p>", 11, "<p>one</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AnsiString path = Write("parts.html", c.file);
        TPageFileReader reader;
        TPageFileReader::TRead read;
        AnsiString error;
        ASSERT_TRUE(reader.Read(path, false, {}, read, error, c.first));
        EXPECT_FALSE(read.grown);
        EXPECT_EQ(read.bytes, c.start);
        EXPECT_EQ(read.rest, c.file.size() - c.start.size());
        std::string shown = read.bytes;
        reader.Shown(path, std::move(read));
        for (int part = 0; reader.Unread() > 0 && part < 100; ++part) {
            read = {};
            ASSERT_TRUE(reader.Read(path, true, shown, read, error, c.first));
            EXPECT_TRUE(read.grown);
            EXPECT_TRUE(read.bytes.empty() || read.bytes.back() == '>' || read.rest == 0);
            shown += read.bytes;
            EXPECT_EQ(read.rest, c.file.size() - shown.size());
            reader.Shown(path, std::move(read));
        }
        EXPECT_EQ(shown, c.file);
    }
}

// A long page lays out its first screen; the loop left alone lays out
// nothing more, and paints nothing; the user's scroll lays out what it
// shows, a screen's worth; a question about the whole page (its height)
// lays out the rest.
TEST_F(CppWebBrowserTest, TheRestOfAPageIsLaidOutWhereTheUserGoesNotWhileTheLoopIdles)
{
    constexpr int Lines = 2000;  // past the 32 KB a navigation reads at once
    std::string body;
    for (int i = 0; i < Lines; ++i)
        body += "<div>line " + std::to_string(i) + " of a busy day in the room</div>\r\n";
    const std::string page = "<html><head>" + PageStyle + "</head><body>" + body + "</body></html>";
    const AnsiString path = Write("busy.html", page);
    TPaintCount painted(browser);
    browser->SetFocus();
    browser->Navigate(AnsiToWide(path));
    Pump();
    const std::size_t first = browser->LaidOutBytes();
    EXPECT_LT(first, page.size() / 4);
    painted.paints = 0;
    Idle();
    EXPECT_EQ(browser->LaidOutBytes(), first);
    EXPECT_EQ(painted.paints, 0);
    // Pages down past the first piece: about a screen more each.
    for (int n = 0; n < 12; ++n)
        Press(VK_NEXT);
    Pump();
    EXPECT_EQ(browser->ScrollTop(), 12 * browser->ClientHeight());
    EXPECT_GT(browser->LaidOutBytes(), first);
    EXPECT_LT(browser->LaidOutBytes(), page.size() / 2);
    EXPECT_EQ(Shot(true), Shot(false));
    const std::size_t shown = browser->LaidOutBytes();
    Idle();
    EXPECT_EQ(browser->LaidOutBytes(), shown);
    // Its height: the rest laid out, the scroll bar sized for it.
    EXPECT_EQ(browser->ContentHeight(), Lines * 13);
    Idle();
    EXPECT_EQ(ScrollMax() + 1, Lines * 13);
}

TEST_F(CppWebBrowserTest, APageOfOneLongTableIsLaidOutOnce)
{
    // An order page: one table longer than what a navigation reads first,
    // with no cut of the body between its rows. Laid out from the file's
    // start, it would be laid out again whole when the rest came; it is
    // read whole and laid out once, by pieces of its rows (each under the
    // page's head: a little more than its bytes, never twice as many), when
    // navigated to and when written anew and read again.
    const auto once = [](std::size_t laidOut, std::size_t bytes) {
        return laidOut >= bytes && laidOut < bytes * 3 / 2;
    };
    const auto pageOf = [](const char* word) {
        std::string page = "<html><head>" + PageStyle + "</head><body>\r\n<table>\r\n";
        for (int i = 0; i < 2000; ++i)
            page += "<tr><td>" + std::string(word) + " " + std::to_string(i) + "</td><td>1.2345</td></tr>\r\n";
        return page + "</table></body></html>";
    };
    std::string page = pageOf("order");
    ASSERT_GT(page.size(), 65536u);
    const AnsiString path = Write("orders.html", page);
    std::size_t before = browser->LaidOutBytes();
    browser->Navigate(AnsiToWide(path));
    Pump();
    EXPECT_PRED2(once, browser->LaidOutBytes() - before, page.size());
    ExpectReadWhole(page);
    page = pageOf("ticket");
    Write("orders.html", page);
    before = browser->LaidOutBytes();
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    EXPECT_PRED2(once, browser->LaidOutBytes() - before, page.size());
    ExpectReadWhole(page);
}

TEST_F(CppWebBrowserTest, AVeryLongPageWrittenAnewIsReadWhole)
{
    // Past the length up to which pages are compared whole: of this one,
    // read again from the same file, the head, the tail and pieces between
    // are compared.
    const std::string head = "<html><head>" + PageStyle + "</head><body>\r\n";
    const auto line = [](int i, const char* word) {
        return "<div>" + std::string(word) + " line " + std::to_string(i) + std::string(90, '.') + "</div>\r\n";
    };
    std::string page = head;
    for (int i = 0; i < 3000; ++i)
        page += line(i, "the");
    ASSERT_GT(page.size(), 300000u);
    const AnsiString path = Write("long.html", page);
    browser->Navigate(AnsiToWide(path));
    Pump();
    const int lineHeight = browser->Document()->Body()->ScrollHeight() / 3000;
    page += line(3000, "the");
    Write("long.html", line(3000, "the"), true);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    EXPECT_EQ(browser->Document()->Body()->ScrollHeight(), 3001 * lineHeight);
    EXPECT_LT(browser->LastLayoutBytes(), 4096u);
    // A line in the middle written longer, and a line more.
    std::string changed = page;
    const std::size_t middle = changed.find(line(1500, "the"));
    changed.replace(middle, line(1500, "the").size(), line(1500, "other"));
    changed += line(3001, "the");
    Write("long.html", changed);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    ExpectReadWhole(changed);
    EXPECT_NE(WideToAnsi(browser->Document()->Body()->InnerText()).find("other line 1500"), std::string::npos);
    // A file put in the page's place (as the order pages are deleted and
    // written again) is compared whole: a line in the middle changed, as
    // long as it was, and a line more.
    std::string replaced = changed;
    replaced.replace(replaced.find(line(1200, "the")), line(1200, "the").size(), line(1200, "new"));
    replaced += line(3002, "the");
    ASSERT_EQ(std::remove(NativePath(path).c_str()), 0);
    Write("long.html", replaced);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    ExpectReadWhole(replaced);
    EXPECT_NE(WideToAnsi(browser->Document()->Body()->InnerText()).find("new line 1200"), std::string::npos);
    // The page begun anew and grown past what it showed.
    std::string anew = head;
    for (int i = 0; i < 3100; ++i)
        anew += line(i, "new");
    Write("long.html", anew);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    ExpectReadWhole(anew);
    EXPECT_EQ(browser->Document()->Body()->ScrollHeight(), 3100 * lineHeight);
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerText()).find("the line"), std::string::npos);
}

TEST_F(CppWebBrowserTest, AGrowingPageAndItsScrollingLeaveOnTheScreenWhatAWholePaintShows)
{
    // The control paints only what a page that grew gained and what a
    // scroll uncovers; the screen must hold what painting it all would.
    const auto picture = [this](bool screen) { return Shot(screen); };
    const AnsiString path = Write("grow.html", "<html><head>" + PageStyle + "</head><body>\r\n");
    browser->Navigate(AnsiToWide(path));
    Pump();
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const char* colour = i % 3 == 0 ? "#C0D0E0" : i % 3 == 1 ? "#E0E0C0" : "#FFFFFF";
        Write("grow.html",
              std::string("<div style='background: ") + colour + "'>line " + std::to_string(i) + " " +
                  std::string(static_cast<std::size_t>(i * 7 % 40), 'w') + "</div>\r\n",
              true);
        browser->Refresh2(REFRESH_COMPLETELY);
        Pump();
        if (i % 2 == 1) {
            browser->Document()->Body()->SetScrollTop(1000000);
            Pump();
        }
        ASSERT_EQ(picture(true), picture(false));
    }
    ASSERT_GT(browser->ContentHeight(), browser->ClientHeight());
    // Up and down by a line, a page and back to the top.
    for (const WORD key : {VK_UP, VK_UP, VK_PRIOR, VK_DOWN, VK_HOME}) {
        SCOPED_TRACE(key);
        browser->SetFocus();
        Press(static_cast<BYTE>(key));
        Pump();
        ASSERT_EQ(picture(true), picture(false));
    }
}

TEST_F(CppWebBrowserTest, AHiddenBrowserReadsAndReportsItsPagesButLaysThemOutWhenItShows)
{
    const std::string head = "<html><head>" + PageStyle + "</head><body>";
    std::string page = head + "<div>first</div>\r\n";
    const AnsiString path = Write("hidden.html", page);
    browser->Navigate(AnsiToWide(path));
    Pump();
    browser->SetVisible(false);
    // Three refreshes while hidden: each read and reported, none laid out.
    for (const char* line : {"<div>second</div>\r\n", "<div>third</div>\r\n", "<div>fourth</div>\r\n"}) {
        Write("hidden.html", line, true);
        page += line;
        browser->Refresh2(REFRESH_COMPLETELY);
        Pump();
    }
    EXPECT_EQ(completed.size(), 4u);
    EXPECT_EQ(browser->LoadCount(), 4);
    EXPECT_FALSE(browser->Busy());
    // Shown: the lines the page gained, laid out at once, and painted.
    browser->SetVisible(true);
    Pump();
    EXPECT_EQ(browser->LastLayoutBytes(), head.size() + page.size() - (head + "<div>first</div>\r\n").size());
    EXPECT_EQ(browser->Document()->Body()->ScrollHeight(), 4 * 13);
    EXPECT_EQ(Count(RGB(0, 0, 0), 0, 39, 300, 52) > 0, true) << "the fourth line is painted";
    // Asked about while hidden: laid out then (a hidden page's text).
    browser->SetVisible(false);
    Write("hidden.html", "<div>fifth</div>\r\n", true);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    EXPECT_NE(WideToAnsi(browser->Document()->Body()->InnerText()).find("fifth"), std::string::npos);
    EXPECT_EQ(browser->ContentHeight(), 5 * 13);
    // Covered whole by a sibling, as a page behind the chosen one is: laid
    // out when it comes to the front.
    browser->SetVisible(true);
    TPanel* cover = New<TPanel>(form);
    cover->SetParent(form);
    cover->SetBounds(0, 0, 300, 200);
    Pump();
    Write("hidden.html", "<div>sixth</div>\r\n", true);
    browser->Refresh2(REFRESH_COMPLETELY);
    Write("hidden.html", "<div>seventh</div>\r\n", true);
    Pump();
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    browser->BringToFront();
    Pump();
    EXPECT_EQ(browser->LastLayoutBytes(),
              head.size() + std::string("<div>sixth</div>\r\n<div>seventh</div>\r\n").size());
    EXPECT_EQ(Count(RGB(0, 0, 0), 0, 78, 300, 91) > 0, true) << "the seventh line is painted";
}

// An order page written while its tab is not chosen is laid out ahead once
// the loop idles (its file read whole, its table of rows read, its columns'
// widths worked out and its first screen laid out a piece at a time), so
// that showing it lays out nothing: the picture is the one the page read at
// showing gives. A page written again after it was read ahead is the one
// shown.
TEST_F(CppWebBrowserTest, AnOrderPageWrittenWhileHiddenIsReadAheadAndShowsAsItWouldHave)
{
    const std::string head = "<html><head>" + PageStyle + "</head><body>";
    const auto pageOf = [&head](const char* word, int wide) {
        std::string page = head + "<h1>Orders</h1>\r\n<table border=0 cellpadding=0 cellspacing=0>\r\n";
        for (int i = 0; i < 2000; ++i)
            page += "<tr><td><img src='half.png'>" + std::string(word) + " " + std::to_string(i) + "</td><td>" +
                    std::string(i == wide ? 40 : 6, '8') + "</td></tr>\r\n";
        return page + "</table></body></html>";
    };
    const std::string none = head + "<h1>Orders</h1>\r\n";
    Write("half.png", HalfRedPng());
    const AnsiString path = Write("orders.html", none);
    browser->Navigate(AnsiToWide(path));
    Pump();
    // Hidden, the page written, and the loop left to idle `steps` times,
    // 50 ms each; then shown again.
    const auto writeHidden = [&](const std::string& page, int steps) {
        browser->SetVisible(false);
        Write("orders.html", page);
        browser->Refresh2(REFRESH_COMPLETELY);
        Pump();
        for (int step = 0; step < steps; ++step) {
            clock.Advance(50);
            Pump();
        }
    };
    const auto showAfterWriting = [&](const std::string& page, int steps) {
        writeHidden(page, steps);
        browser->SetVisible(true);
        Pump();
    };
    const std::string orders = pageOf("order", 1500);
    // The body shown is the file's (asked last: it lays the page out whole).
    const auto body = [this] { return WideToAnsi(browser->Document()->Body()->InnerHTML()); };
    showAfterWriting(orders, 0);
    const std::size_t atOnce = browser->LastLayoutBytes();
    const std::string picture = Shot(false);
    EXPECT_EQ(body(), std::string(HtmlBodySource(orders)));
    showAfterWriting(none, 0);
    showAfterWriting(orders, 100);
    EXPECT_GT(atOnce, 0u);
    EXPECT_EQ(browser->LastLayoutBytes(), 0u) << "the first screen was laid out ahead";
    EXPECT_TRUE(Shot(false) == picture) << "the page shown as read at showing";
    EXPECT_GT(Count(RGB(255, 0, 0), 0, 0, 40, 120), 0) << "the rows' pictures";
    EXPECT_EQ(body(), std::string(HtmlBodySource(orders)));
    // Shown after the first step, which read its index of rows and its
    // columns' widths: its first screen laid out at showing.
    showAfterWriting(none, 0);
    showAfterWriting(orders, 2);
    EXPECT_GT(browser->LastLayoutBytes(), 0u);
    EXPECT_LT(browser->LastLayoutBytes(), atOnce) << "the table's rows were read ahead";
    EXPECT_TRUE(Shot(false) == picture) << "the page shown, partly laid out ahead";
    // Read ahead, then written again with other rows, none as wide, and
    // shown before the loop idled: the new rows at their own widths.
    showAfterWriting(none, 0);
    const std::string tickets = pageOf("trade", -1);
    writeHidden(orders, 100);
    showAfterWriting(tickets, 0);
    const std::string shown = Shot(false);
    EXPECT_EQ(body(), std::string(HtmlBodySource(tickets)));
    showAfterWriting(none, 0);
    showAfterWriting(tickets, 0);
    EXPECT_TRUE(shown == Shot(false)) << "the page written last, at its own widths";
    EXPECT_TRUE(shown != picture);
    // Laid out ahead, then written again with a row changed (a notice):
    // read in place on what was laid out ahead, as the page shown would
    // read it. Shown once the loop idled, it lays out nothing; shown at
    // once, the change is read at showing. Either way the picture is the
    // one the page read at showing gives.
    // (Its text as wide: a row wider than the control would give it a
    // horizontal bar, and the page laid out again at its new height.)
    std::string changed = orders;
    changed.replace(changed.find("order 2<"), 8, "order 2nd<");
    showAfterWriting(none, 0);
    showAfterWriting(changed, 0);
    const std::string changedPicture = Shot(false);
    EXPECT_TRUE(changedPicture != picture);
    // What the page laid out ahead and shown costs, in bytes laid out.
    showAfterWriting(none, 0);
    std::size_t laidOut = browser->LaidOutBytes();
    showAfterWriting(orders, 100);
    const std::size_t aheadAlone = browser->LaidOutBytes() - laidOut;
    for (const int steps : {100, 0}) {
        showAfterWriting(none, 0);
        laidOut = browser->LaidOutBytes();
        writeHidden(orders, 100);
        showAfterWriting(changed, steps);
        if (steps > 0) {
            EXPECT_EQ(browser->LastLayoutBytes(), 0u) << "the change was read ahead";
            EXPECT_LT(browser->LaidOutBytes() - laidOut, 2 * aheadAlone)
                << "the change read in place, not the page laid out ahead again";
        }
        EXPECT_TRUE(Shot(false) == changedPicture) << "the page read again ahead, shown after " << steps << " steps";
        EXPECT_EQ(body(), std::string(HtmlBodySource(changed)));
    }
    // Laid out ahead, then the control made wider while it waits (the
    // window maximised on another tab): shown at its new width, as the
    // page read at showing is.
    showAfterWriting(none, 0);
    writeHidden(orders, 100);
    browser->SetBounds(browser->Left(), browser->Top(), browser->Width() + 60, browser->Height());
    Pump();
    browser->SetVisible(true);
    Pump();
    const std::string wider = Shot(false);
    EXPECT_GT(browser->LastLayoutBytes(), 0u) << "laid out again at the new width";
    showAfterWriting(none, 0);
    showAfterWriting(orders, 0);
    EXPECT_TRUE(wider == Shot(false)) << "the page laid out ahead, shown at the control's new width";
}

namespace {

// The pending order page as the program writes it (the pending page's
// header, then a row per ticket, newest first, a line a cell, CR LF), in
// Windows-1252 as every page the program writes: the strategies' and
// pairs' names as the server sent them, beyond ASCII too.
std::string BuildProgramOrderPage(int tickets)
{
    std::string page =
        "<html>\r\n<head>\r\n<title>Pending Orders</title>\r\n<style>\r\n"
        "body { margin: 0; font-family: Verdana, Arial, sans-serif; background: #ffffff; }\r\n"
        "h1 { font-size: 13px; color: #1c2a44; margin: 6px 8px; }\r\n"
        "table.results { border-collapse: collapse; width: 100%; }\r\n"
        "table.results th { font-size: 10px; color: #f0f4fa; background: #1c2a44; padding: 3px 4px; "
        "text-align: left; }\r\n"
        "td.data { font-size: 10px; color: #1c2a44; padding: 2px 4px; border-bottom: 1px solid #d6dce8; "
        "white-space: nowrap; }\r\n</style>\r\n</head>\r\n<body>\r\n<h1>Pending Orders</h1>\r\n"
        "<table class='results' border=0 cellpadding=0 cellspacing=0>\r\n"
        "<TR><TH>Ticket</TH><TH>Origin</TH><TH>Strategy</TH><TH>Pair</TH><TH>Direction</TH><TH>Entry</TH>"
        "<TH>Target 1</TH><TH>Pips</TH><TH>Target 2</TH><TH>Pips</TH><TH>Target 3</TH><TH>Pips</TH>"
        "<TH>Stop Loss</TH><TH>Pips</TH><TH>Expiry Time</TH></TR>";
    const char* const strategies[] = {("Trend R\xEF"
                                       "der"),
                                      ("Gr\xF6\xDF"
                                       "e"),
                                      "Range Keeper"};
    const char* const pairs[] = {("EUR / CHF Z\xFC"
                                  "rich"),
                                 "EURUSD", "GBPJPY"};
    for (int ticket = 1000 + tickets; ticket > 1000; --ticket) {
        const auto cell = [&page](const std::string& text) { page += "<TD class='data'>" + text + "</TD>\r\n"; };
        page += "<TR>\r\n";
        cell(std::to_string(ticket));
        cell("<img border=0 src='resources\\manual.png' alt='MANUAL TRADE'>");
        cell(strategies[ticket % 3]);
        cell(pairs[ticket % 3]);
        page += "<TD class='data' valign=center><table width=100% align=left border=0 cellpadding=0 "
                "cellspacing=0><TR><TD width=30><img border=0 src='resources\\up.png'></TD><TD class='data' "
                "align=center>BUY LIMIT ORDER</TD></TR></table></TD>\r\n";
        for (const char* text : {"1.2345", "1.2375", "30", "1.2405", "60", "-", "-", "1.2315", "30", "17:30:04"})
            cell(text);
        page += "</TR>\r\n";
    }
    return page;
}

// That page of `tickets` rows; `notice` changes the entry price of the
// ticket of that number, as a notice would. Each length is built once (a
// busy week asks for a thousand pages, and this code is unoptimised), and a
// notice changes that one cell of a copy.
std::string ProgramOrderPage(int tickets, int notice = -1)
{
    static std::map<int, std::string> built;
    const auto [at, fresh] = built.try_emplace(tickets);
    if (fresh)
        at->second = BuildProgramOrderPage(tickets);
    if (notice <= 1000 || notice > 1000 + tickets)
        return at->second;
    std::string page = at->second;
    const std::size_t row = page.find("<TD class='data'>" + std::to_string(notice) + "</TD>");
    const std::size_t entry = page.find("<TD class='data'>1.2345</TD>", row);
    if (row == std::string::npos || entry == std::string::npos)
        throw std::logic_error("no entry price for ticket " + std::to_string(notice));
    page[entry + std::strlen("<TD class='data'>1.234")] = '6';
    return page;
}

}  // namespace

// A busy week on a member's client whose strategies and pairs have names
// beyond ASCII: the pending order page, written in Windows-1252 while its
// tab is not chosen, is rewritten at every notice, a thousand times, the
// loop idling now and then between them. The page is read ahead once the
// loop idles, and once it is, the control schedules no more work: the loop
// finds nothing to do within a few turns. Shown then, the page lays out
// nothing and shows what the page read at showing shows.
TEST_F(CppWebBrowserTest, AnOrderPageInWindows1252LeavesTheLoopIdleAfterABusyWeek)
{
    const std::string none = ProgramOrderPage(0);
    const AnsiString path = Write("pending-tickets.html", none);
    browser->SetBounds(0, 0, 900, 200);
    browser->Navigate(AnsiToWide(path));
    Pump();
    browser->SetVisible(false);
    // Turns of the loop, 10 ms apart, until one finds nothing to do (at
    // most `most`).
    const auto turnsUntilIdle = [this](int most) {
        int turns = 0;
        while (turns < most) {
            clock.Advance(10);
            ++turns;
            if (Pump() == 0)
                break;
        }
        return turns;
    };
    const auto write = [&](const std::string& page) {
        Write("pending-tickets.html", page);
        browser->Refresh2(REFRESH_COMPLETELY);
        Pump();
    };
    write(ProgramOrderPage(300));
    EXPECT_LT(turnsUntilIdle(200), 50) << "the page read ahead, then nothing more to do";
    // The week: a notice every 30 ms, the loop left to idle after every
    // tenth for a little more than the read-ahead's wait.
    std::string page;
    for (int notice = 0; notice < 1000; ++notice) {
        page = ProgramOrderPage(300, 1001 + notice % 300);
        write(page);
        clock.Advance(notice % 10 == 9 ? 150 : 30);
        Pump();
    }
    EXPECT_LT(turnsUntilIdle(200), 50) << "the last page read ahead, then nothing more to do";
    browser->SetVisible(true);
    Pump();
    EXPECT_EQ(browser->LastLayoutBytes(), 0u) << "the page shown as laid out ahead";
    const std::string shown = Shot(false);
    // The same page read at showing.
    browser->SetVisible(false);
    write(none);
    browser->SetVisible(true);
    Pump();
    write(page);
    EXPECT_GT(browser->LastLayoutBytes(), 0u);
    EXPECT_TRUE(Shot(false) == shown);
}

// A chat room's page that gets many lines a second, in another control,
// does not hold back the read-ahead of an order page waiting unshown.
TEST_F(CppWebBrowserTest, AnotherControlsPagesDoNotHoldBackTheReadAhead)
{
    TCppWebBrowser* chat = New<TCppWebBrowser>(form);
    chat->SetParent(form);
    chat->SetBounds(0, 0, 300, 100);
    chat->SetDefaultFont(TestFontFaceName, 13);
    const std::string head = "<html><head>" + PageStyle + "</head><body>\r\n";
    const AnsiString room = Write("room.html", head);
    chat->Navigate(AnsiToWide(room));
    const AnsiString path = Write("pending-tickets.html", ProgramOrderPage(0));
    browser->Navigate(AnsiToWide(path));
    Pump();
    browser->SetVisible(false);
    Write("pending-tickets.html", ProgramOrderPage(300));
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    // Twenty lines a second into the room for two seconds.
    for (int line = 0; line < 40; ++line) {
        clock.Advance(50);
        Write("room.html", "<div>line " + std::to_string(line) + "</div>\r\n", true);
        chat->Refresh2(REFRESH_COMPLETELY);
        Pump();
    }
    browser->SetVisible(true);
    Pump();
    EXPECT_EQ(browser->LastLayoutBytes(), 0u) << "the page was laid out ahead meanwhile";
}

// A page shown from its top, hidden (a tab not chosen), given a new size
// while hidden (the window maximised) and written anew meanwhile (a notice
// rewriting an order page) opens at its top when it shows, not at its end:
// the short page it was, wholly shown, was at its top.
TEST_F(CppWebBrowserTest, APageWrittenAnewWhileHiddenAndResizedOpensAtItsTop)
{
    const std::string head = "<html><head>" + PageStyle + "</head><body>";
    const AnsiString path = Write("resized.html", head + "<div>first</div>\r\n");
    browser->Navigate(AnsiToWide(path));
    Pump();
    browser->SetVisible(false);
    browser->SetBounds(browser->Left(), browser->Top(), browser->Width() + 40, browser->Height() + 20);
    Pump();
    std::string page = head;
    for (int n = 0; n < 400; ++n)
        page += "<div>line " + std::to_string(n) + "</div>\r\n";
    Write("resized.html", page);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    browser->SetVisible(true);
    Pump();
    EXPECT_EQ(browser->ScrollTop(), 0);
    EXPECT_GT(browser->ContentHeight(), browser->Height());
}

TEST_F(CppWebBrowserTest, ScrollTopIsClampedAndMovesTheScrollBar)
{
    const AnsiString path = Write("tall.html", "<html><head>" + PageStyle +
                                                   "</head><body><div style='height: 1000px'>x</div></body></html>");
    browser->Navigate(AnsiToWide(path));
    Pump();
    THtmlElement* body = browser->Document()->Body();
    ASSERT_EQ(body->ScrollHeight(), 1000);
    const int clientHeight = body->ClientHeight();
    EXPECT_EQ(clientHeight, browser->ClientHeight());
    // What the chat view does to reach the end.
    body->SetScrollTop(body->ScrollHeight() + 1000000000);
    EXPECT_EQ(body->ScrollTop(), 1000 - clientHeight);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(browser->Handle(), SB_VERT, &info));
    EXPECT_EQ(info.nPos, 1000 - clientHeight);
    EXPECT_EQ(info.nMax, 999);
    EXPECT_EQ(static_cast<int>(info.nPage), clientHeight);
    body->SetScrollTop(-5);
    EXPECT_EQ(body->ScrollTop(), 0);

    // The scroll bar's messages are obeyed.
    SendMessage(browser->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(body->ScrollTop(), 20);
    SendMessage(browser->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(body->ScrollTop(), 20 + clientHeight);
    SendMessage(browser->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(body->ScrollTop(), 1000 - clientHeight);
    EXPECT_EQ(GetScrollPos(browser->Handle(), SB_VERT), 1000 - clientHeight);
    SendMessage(browser->Handle(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(body->ScrollTop(), 0);
}

// An order page whose columns' widths come from the rows their text makes
// the widest, with a row further down wider than its text says (a larger
// font in a cell): the page is laid out as far as it is shown, and the
// row, once reached, widens its column for every row above it too. Reached
// by scrolling a line at a time (the arrow key, the bar's arrow), or by a
// question about the whole page (its height, its text), the window then shows what
// the page laid out whole and scrolled there at once shows: not the rows
// above at the old widths with the uncovered strip at the new ones.
TEST_F(CppWebBrowserTest, ARowThatWidensAColumnWhenReachedRepaintsTheWholeWindow)
{
    const std::string head =
        "<html><head><style>body { margin: 0; font-family: 'MG Test Fixed'; font-size: 13px; } "
        "td.data { padding: 2px 4px; white-space: nowrap; }</style></head><body>\r\n"
        "<table border=0 cellpadding=0 cellspacing=0>\r\n<TR><TH>Ticket</TH><TH>Pair</TH><TH>Entry</TH></TR>\r\n";
    const auto row = [](int ticket, const std::string& pair) {
        return "<TR>\r\n<TD class='data'>" + std::to_string(ticket) + "</TD>\r\n<TD class='data'>" + pair +
               "</TD>\r\n<TD class='data'>1." + std::to_string(2000 + ticket % 700) + "</TD>\r\n</TR>\r\n";
    };
    // (Rows wider by their text than the wide row's text, which come first
    // when the widths are read.)
    constexpr int Wide = 1150;  // a row past the first pieces laid out
    std::string rows;
    for (int ticket = 1300; ticket > 100; --ticket)
        rows += row(ticket, ticket == Wide      ? "<span style='font-size: 26px'>EURUSD, GBPUSD</span>"
                            : ticket % 100 == 0 ? "EURUSD, GBPUSD and USDCHF"
                                                : "EURUSD");
    const std::string page = head + rows + "</table></body></html>";
    const AnsiString scrolled = Write("scrolled.html", page);
    const AnsiString whole = Write("whole.html", page);
    // The picture of the page laid out whole, scrolled to `top` at once.
    const auto wholeAt = [&](int top) {
        browser->Navigate(AnsiToWide(whole));
        Pump();
        (void)browser->ContentHeight();
        browser->ScrollTo(0, top);
        Pump();
        return Shot(true);
    };
    // Down a line at a time until the wide row has gone up the window,
    // the window showing at each line what a whole paint of it draws.
    const auto lineByLine = [&](const std::function<void()>& line) {
        const int until = (1300 - Wide) * 20;  // (a row is 17 pixels high)
        for (int turn = 0; turn < 1000 && browser->ScrollTop() < until; ++turn) {
            line();
            Pump();
            ASSERT_TRUE(Shot(true) == Shot(false)) << "scrolled to " << browser->ScrollTop();
        }
    };
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"the arrow key",
         [&] {
             browser->SetFocus();
             lineByLine([&] { Press(VK_DOWN); });
         }},
        {"the scroll bar's arrow",
         [&] { lineByLine([&] { SendMessage(browser->Handle(), WM_VSCROLL, SB_LINEDOWN, 0); }); }},
        {"the page's height asked", [&] { (void)browser->Document()->Body()->ScrollHeight(); }},
        {"the page's text asked", [&] { (void)browser->Document()->Body()->InnerText(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser->Navigate(AnsiToWide(scrolled));
        Pump();
        const std::string before = Shot(true);
        c.reach();
        Pump();
        const int top = browser->ScrollTop();
        const std::string shown = Shot(true);
        EXPECT_TRUE(shown == Shot(false)) << "the window shows what a whole paint draws";
        EXPECT_TRUE(shown == wholeAt(top)) << "the window shows the page laid out whole, at " << top;
        if (top == 0)
            EXPECT_TRUE(shown != before) << "the column widened for the rows shown";
    }
}

TEST_F(CppWebBrowserTest, KeysAndTheWheelScrollTheFocusedPage)
{
    const AnsiString path = Write("keys.html", "<html><head>" + PageStyle +
                                                   "</head><body><div style='height: 1000px'>x</div></body></html>");
    browser->Navigate(AnsiToWide(path));
    Pump();
    const int last = 1000 - browser->ClientHeight();
    browser->SetFocus();
    Press(VK_DOWN);
    EXPECT_EQ(browser->ScrollTop(), 20);
    Press(VK_END);
    EXPECT_EQ(browser->ScrollTop(), last);
    Press(VK_UP);
    EXPECT_EQ(browser->ScrollTop(), last - 20);
    Press(VK_HOME);
    EXPECT_EQ(browser->ScrollTop(), 0);
    // With Ctrl too, as a browser has them.
    PressWith(VK_CONTROL, VK_END);
    EXPECT_EQ(browser->ScrollTop(), last);
    PressWith(VK_CONTROL, VK_HOME);
    EXPECT_EQ(browser->ScrollTop(), 0);
    Press(VK_NEXT);
    EXPECT_EQ(browser->ScrollTop(), browser->ClientHeight());
    // One notch of the wheel towards the user: three lines down.
    const POINT p = ScreenPoint(browser, 10, 10);
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-120), 0);
    Pump();
    EXPECT_EQ(browser->ScrollTop(), browser->ClientHeight() + 60);
}

// A page that Tab gives the keyboard to shows it with a focus rectangle
// along its edges, gone with the focus; a click into the page draws none
// over its text.
TEST_F(CppWebBrowserTest, APageTabbedIntoShowsTheFocus)
{
    const AnsiString path =
        Write("plain.html", "<html><head>" + PageStyle + "</head><body bgcolor='#FFFFFF'></body></html>");
    browser->Navigate(AnsiToWide(path));
    browser->SetBounds(0, 0, 300, 150);
    auto* other = New<TRecordingControl>(form);
    other->SetBounds(0, 160, 50, 20);
    other->SetTabStop(true);
    other->SetParent(form);
    Pump();
    const int width = browser->ClientWidth();
    const int height = browser->ClientHeight();
    const int all = 2 * (width + height);
    auto whiteOnEdges = [&] {
        return Count(RGB(255, 255, 255), 0, 0, width, 1) + Count(RGB(255, 255, 255), 0, height - 1, width, height) +
               Count(RGB(255, 255, 255), 0, 0, 1, height) + Count(RGB(255, 255, 255), width - 1, 0, width, height);
    };
    EXPECT_EQ(whiteOnEdges(), all);
    other->SetFocus();
    Pump();
    Press(VK_TAB);
    ASSERT_TRUE(browser->Focused());
    EXPECT_LT(whiteOnEdges(), all - 100);
    Press(VK_TAB);
    EXPECT_FALSE(browser->Focused());
    EXPECT_EQ(whiteOnEdges(), all);
    const POINT p = ScreenPoint(browser, 200, 100);
    Click(p.x, p.y);
    Pump();
    EXPECT_TRUE(browser->Focused());
    EXPECT_EQ(whiteOnEdges(), all);
}

// A scroll moves the pixels shown and paints only what it uncovers: the
// focus rectangle of a page tabbed into moves with them, and its old edges
// must not stay in the page as dotted lines.
TEST_F(CppWebBrowserTest, TheFocusRectangleOfAPageTabbedIntoStaysOnItsEdgesAsThePageScrolls)
{
    const AnsiString path =
        Write("blank.html", "<html><head>" + PageStyle +
                                "</head><body bgcolor='#FFFFFF'><div style='width: 2000px; height: 3000px'></div>"
                                "</body></html>");
    browser->Navigate(AnsiToWide(path));
    auto* other = New<TRecordingControl>(form);
    other->SetBounds(0, 0, 20, 20);
    other->SetTabStop(true);
    other->SetParent(form);
    browser->SetBounds(0, 30, 300, 150);
    Pump();
    other->SetFocus();
    Pump();
    Press(VK_TAB);
    ASSERT_TRUE(browser->Focused());
    Pump();
    const int width = browser->ClientWidth();
    const int height = browser->ClientHeight();
    const COLORREF white = RGB(255, 255, 255);
    auto dottedOnEdges = [&] {
        return 2 * (width + height) - (Count(white, 0, 0, width, 1) + Count(white, 0, height - 1, width, height) +
                                       Count(white, 0, 0, 1, height) + Count(white, width - 1, 0, width, height));
    };
    const int dotted = dottedOnEdges();
    ASSERT_GT(dotted, width);
    const POINT wheelAt = ScreenPoint(browser, 50, 50);
    // By a line, by three with the wheel, by amounts of either parity
    // (the rectangle's dots alternate), both ways and sideways.
    const struct {
        const char* what;
        std::function<void()> scroll;
    } steps[] = {
        {"down", [this] { Press(VK_DOWN); }},
        {"right", [this] { Press(VK_RIGHT); }},
        {"wheel",
         [wheelAt] {
             SetCursorPos(wheelAt.x, wheelAt.y);
             mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-120), 0);
         }},
        {"odd", [this] { browser->ScrollTo(browser->ScrollLeft() + 7, browser->ScrollTop() + 13); }},
        {"up", [this] { Press(VK_UP); }},
        {"left", [this] { Press(VK_LEFT); }},
        {"page down", [this] { Press(VK_NEXT); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = browser->ScrollTop() + browser->ScrollLeft();
        step.scroll();
        Pump();
        ASSERT_NE(browser->ScrollTop() + browser->ScrollLeft(), before);
        ASSERT_TRUE(browser->Focused());
        EXPECT_EQ(Count(white, 1, 1, width - 1, height - 1), (width - 2) * (height - 2));
        EXPECT_EQ(dottedOnEdges(), dotted);
    }
}

TEST_F(CppWebBrowserTest, ABrowserOutsideTheVisibleAreaStillLoads)
{
    // As a window that only fetches a feed places its browser.
    TForm* hidden = New<TForm>(Application);
    hidden->SetBounds(0, 0, 200, 100);
    auto* offscreen = New<TCppWebBrowser>(hidden);
    offscreen->SetParent(hidden);
    offscreen->SetBounds(-500, -500, 100, 50);
    int done = 0;
    offscreen->OnDocumentComplete =
        TWebBrowserDocumentComplete::FromFunction([&done](TObject*, TObject*, Variant*) { ++done; });
    offscreen->Navigate(AnsiToWide(Write("feed.xml", "<rss>a|b|1.0\r\n</rss>")));
    Pump();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(WideToAnsi(offscreen->Document()->Body()->InnerHTML()), "<rss>a|b|1.0\r\n</rss>");
}

TEST_F(CppWebBrowserTest, DocumentAccessWithoutAPageRaises)
{
    EXPECT_FALSE(browser->HasDocument());
    try {
        (void)browser->Document();
        FAIL() << "no exception";
    } catch (const EWebBrowserError& e) {
        EXPECT_EQ(e.Message(), "The browser has no document");
    }
}

TEST_F(CppWebBrowserTest, PageScriptsReportThatTheyAreNotAvailable)
{
    const AnsiString path =
        Write("s.html", "<html><body><script>function GetState() { return 1; }</script>Text</body></html>");
    browser->Navigate(AnsiToWide(path));
    Pump();
    Variant result(42);
    EXPECT_EQ(browser->Document()->ExecScript(u"GetState()", u"JavaScript", &result), E_NOTIMPL);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(browser->Document()->CallScript(u"SubmitForm", {}, nullptr), E_NOTIMPL);
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerText()), "Text");
}

TEST_F(CppWebBrowserTest, AMissingFileShowsTheErrorPageAndCompletes)
{
    browser->Navigate(AnsiToWide(folder + "none.html"));
    Pump();
    EXPECT_NE(browser->LoadError(), "");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_TRUE(browser->HasDocument());
    EXPECT_EQ(WideToAnsi(browser->LocationName()), "The page cannot be displayed");
}

// A browser given the program's words for a page that cannot be read shows
// them in its place, for a missing file and for a site that cannot be had;
// the reason stays in LoadError.
TEST_F(CppWebBrowserTest, APageThatCannotBeReadShowsTheProgramsWordsWhereItHasThem)
{
    browser->SetUnavailableText("The live charts cannot be reached.");
    for (const AnsiString& address : {AnsiString(folder + "none.html"), AnsiString("http://rates.test/charts.html")}) {
        SCOPED_TRACE(address);
        browser->Navigate(address);
        Pump();
        EXPECT_NE(browser->LoadError(), "");
        ASSERT_TRUE(browser->HasDocument());
        EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerText()), "The live charts cannot be reached.");
    }
}

TEST_F(CppWebBrowserTest, TheBlankPageIsEmpty)
{
    browser->Navigate(WideString(u"about:blank"));
    Pump();
    EXPECT_EQ(browser->LoadError(), "");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(browser->Document()->Body()->InnerHTML(), u"");
    EXPECT_EQ(browser->Document()->Body()->InnerText(), u"");
}

TEST_F(CppWebBrowserTest, ClickingALinkNavigatesToIt)
{
    Write("target.html", "<html><body>Target</body></html>");
    const AnsiString path = Write("links.html", "<html><head>" + PageStyle +
                                                    "</head><body><a href='target.html'>Go there</a></body></html>");
    browser->Navigate(AnsiToWide(path));
    Pump();
    const POINT p = ScreenPoint(browser, 3, 5);
    Click(p.x, p.y);
    Pump();
    Pump();
    EXPECT_EQ(WideToAnsi(browser->LocationURL()), folder + "target.html");
    EXPECT_EQ(WideToAnsi(browser->Document()->Body()->InnerText()), "Target");
}

TEST_F(CppWebBrowserTest, TheCursorIsAHandOverLinks)
{
    const AnsiString path = Write("hand.html", "<html><head>" + PageStyle +
                                                   "</head><body><a href='x.html'>Link</a><p>Text</p></body></html>");
    browser->Navigate(AnsiToWide(path));
    Pump();
    POINT p = ScreenPoint(browser, 3, 5);
    MouseMove(p.x, p.y);
    Pump();
    EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_HAND));
    p = ScreenPoint(browser, 3, 40);
    MouseMove(p.x, p.y);
    Pump();
    EXPECT_NE(GetCursor(), LoadCursor(0, IDC_HAND));
}

TEST_F(CppWebBrowserTest, TheBodyColourMayBeANamedColour)
{
    browser->Navigate(AnsiToWide(Write("named.html", "<html><body bgcolor=red></body></html>")));
    Pump();
    EXPECT_EQ(Pixel(150, 100), RGB(255, 0, 0));
}

TEST_F(CppWebBrowserTest, ANarrowerWindowLaysThePageOutAgain)
{
    const AnsiString path = Write("wrap.html", "<html><head>" + PageStyle + "</head><body>" + std::string(20, 'w') +
                                                   " " + std::string(20, 'w') + "</body></html>");
    browser->Navigate(AnsiToWide(path));
    Pump();
    EXPECT_EQ(browser->ContentHeight(), 13);
    browser->SetWidth(150);
    Pump();
    EXPECT_EQ(browser->ContentHeight(), 26);
}

TEST_F(CppWebBrowserTest, MalformedPagesLoadWithoutHarm)
{
    const char* pages[] = {"", "<", "<html><body><table><tr><td><td></table></tr><img src=>",
                           "<div style='width:-5px; font-size: 1e9px'>x</div>", "\xFF\xFE<\x00b\x00"};
    for (const char* text : pages) {
        SCOPED_TRACE(text);
        browser->Navigate(AnsiToWide(Write("bad.html", text)));
        Pump();
        EXPECT_TRUE(browser->HasDocument());
        browser->Repaint();
    }
}

TEST_F(CppWebBrowserTest, AFormFileMakesABrowserWithItsEvents)
{
    RegisterClass(TBrowserForm::StaticClass());
    TStringStream text(BrowserFormText);
    TMemoryStream binary;
    ObjectTextToBinary(text, binary);
    binary.SetPosition(0);
    auto* streamed = New<TBrowserForm>(Application);
    ReadComponentFromStream(binary, streamed);
    auto* streamedBrowser = dynamic_cast<TCppWebBrowser*>(streamed->FindComponent("Browser"));
    ASSERT_NE(streamedBrowser, nullptr);
    EXPECT_EQ(streamedBrowser->Parent(), streamed);
    EXPECT_EQ(streamedBrowser->Left(), 4);
    EXPECT_EQ(streamedBrowser->Width(), 150);
    streamed->Show();
    streamedBrowser->Navigate(AnsiToWide(Write("page.html", "<html><body>x</body></html>")));
    Pump();
    EXPECT_EQ(streamed->completions, 1);
    EXPECT_EQ(streamed->progress, 1);
    UnRegisterClass(TBrowserForm::StaticClass());
}

// --- Table width --------------------------------------------------------------------------

TEST_F(CppWebBrowserTest, AFillerCellLeavesTheTableAtTheWindowsWidthWithoutAHorizontalScrollRange)
{
    // The chat page's line: a filler of width=10000 beside the time stamp.
    browser->Navigate(AnsiToWide(Write(
        "filler.html",
        "<html><head>" + PageStyle +
            "<style>td { padding: 0; }</style></head><body><table width=100% border=0 cellpadding=0 cellspacing=0><tr>"
            "<td width=10000 style='background-color: #00FF00'></td>"
            "<td width=65 align=center>10:00:05</td></tr></table></body></html>")));
    Pump();
    const int width = browser->ClientWidth();
    EXPECT_EQ(browser->ContentWidth(), width);
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(browser->Handle(), SB_HORZ, &info));
    EXPECT_LE(info.nMax + 1, static_cast<int>(info.nPage));
    // The filler's green up to the time stamp, whose characters end at the
    // window's right edge (8 characters of 6 pixels, each with a blank last column).
    EXPECT_EQ(Pixel(width - 8 * 6 - 1, 5), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(width - 8 * 6, 5), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(width - 2, 5), RGB(0, 0, 0));
}

// --- Selection and copying -------------------------------------------------------------

namespace {

// Lines of 13 pixels: "Hello world", "second line", the cells "cell one"
// and "two".
const std::string SelectionBody = "<div>Hello world</div><div>second line</div>"
                                  "<table cellspacing=0><tr><td>cell one</td><td>two</td></tr></table>";

}  // namespace

class CppWebBrowserSelectionTest : public CppWebBrowserTest {
protected:
    void SetUp() override
    {
        CppWebBrowserTest::SetUp();
        auto store = std::make_unique<TMemoryClipboard>();
        clipboard = store.get();
        SetClipboardStore(std::move(store));
    }
    void TearDown() override
    {
        SetClipboardStore(nullptr);
        CppWebBrowserTest::TearDown();
    }

    void Show(const std::string& body)
    {
        browser->Navigate(AnsiToWide(Write("select.html", "<html><head>" + PageStyle +
                                                              "<style>td { padding: 0; }</style></head><body>" + body +
                                                              "</body></html>")));
        Pump();
    }

    // Presses and releases at client points of the browser, as a hand does;
    // the clock moves on first, so presses of two gestures never make a
    // double click (unless `idle` is false: then the loop's timers, the
    // layout's too, stay where they are).
    void Drag(POINT from, POINT to, bool idle = true)
    {
        if (idle)
            clock.Advance(1000);
        POINT p = ScreenPoint(browser, from.x, from.y);
        MouseMove(p.x, p.y);
        MouseDown(p.x, p.y);
        Pump();
        p = ScreenPoint(browser, to.x, to.y);
        MouseMove(p.x, p.y);
        Pump();
        MouseUp(p.x, p.y);
        Pump();
    }
    void Clicks(POINT at, int count)
    {
        clock.Advance(1000);
        const POINT p = ScreenPoint(browser, at.x, at.y);
        MouseMove(p.x, p.y);
        for (int i = 0; i < count; ++i)
            Click(p.x, p.y);
        Pump();
    }

    [[nodiscard]] AnsiString Copied()
    {
        AnsiString text;
        return clipboard->GetText(text) ? text : AnsiString("(nothing)");
    }

    // A busy room's page: lines of 13 pixels, many screens of them, in a
    // file longer than what a switch reads of it first (busy.html, `busy`),
    // beside a quiet room's (`quiet`); returns the busy page.
    static constexpr int BusyLines = 1500;
    std::string BusyRoom()
    {
        const std::string head = "<html><head>" + PageStyle + "</head><body>\r\n";
        std::string page = head;
        for (int i = 0; i < BusyLines; ++i)
            page += "<div>line " + std::to_string(i) + " of a busy day in the room</div>\r\n";
        quiet = Write("quiet.html", head + "<div>a quiet room</div>\r\n");
        busy = Write("busy.html", page);
        return page;
    }

    // The busy room switched to from the quiet one, and the loop left a
    // turn of its timers (the rest of the file is read when the reader goes
    // past its start, not then).
    void SwitchToTheBusyRoom()
    {
        browser->Navigate(AnsiToWide(quiet));
        Pump();
        browser->Navigate(AnsiToWide(busy));
        Pump();
        clock.Advance(10);
        Pump();
    }

    // The scroll bar's thumb dragged to `position` (a scroll bar not
    // tracking tells its position as the thumb's).
    void ThumbTo(int position)
    {
        SetScrollPos(browser->Handle(), SB_VERT, position, FALSE);
        SendMessage(browser->Handle(), WM_VSCROLL, SB_THUMBTRACK, 0);
        SendMessage(browser->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
        Pump();
    }

    TMemoryClipboard* clipboard = nullptr;
    AnsiString quiet;
    AnsiString busy;
};

TEST_F(CppWebBrowserSelectionTest, ARoomSwitchedToShowsItsTopAtOnceAndTheRestWhereverTheUserGoes)
{
    constexpr int Lines = BusyLines;
    const std::string page = BusyRoom();
    struct Case {
        const char* name;
        std::function<void()> go;
        int lines;            // the page's lines after it
        int top;              // the scroll position after it (-1: the page's end)
        int aboveTheEnd = 0;  // with -1: so far above the end
    };
    const std::string added = "<div>a line added</div>\r\n";
    const int screen = browser->ClientHeight();
    const AnsiString last = "line 1499 of a busy day in the room";
    AnsiString asked;  // the page's text asked for right after the switch
    // The page's end shown right after the switch lays out about a screen
    // of it (the middle waits for the loop to idle), and the screen shows
    // what a whole paint does.
    const auto expectAScreensWorth = [&](std::size_t before) {
        EXPECT_LT(browser->LaidOutBytes() - before, page.size() / 8);
        EXPECT_EQ(Shot(true), Shot(false));
    };
    const Case cases[] = {
        {"the loop idles", [] {}, Lines, 0},
        {"a line added first",
         [&] {
             Write("busy.html", added, true);
             browser->Refresh2(REFRESH_COMPLETELY);
             Pump();
             EXPECT_EQ(browser->LastLayoutBytes(), 0u);
         },
         Lines + 1, 0},
        {"a line added and scrolled to as the chat view does",
         [&] {
             Write("busy.html", added, true);
             browser->Refresh2(REFRESH_COMPLETELY);
             Pump();
             THtmlElement* body = browser->Document()->Body();
             body->SetScrollTop(body->ScrollHeight() + 1000000000);
         },
         Lines + 1, -1},
        {"its text asked for",
         [&] {
             asked = WideToAnsi(browser->Document()->Body()->InnerText());
             EXPECT_NE(asked.find(last), std::string::npos);
         },
         Lines, 0},
        {"scrolled to its end as the chat view does",
         [&] {
             THtmlElement* body = browser->Document()->Body();
             body->SetScrollTop(body->ScrollHeight() + 1000000000);
         },
         Lines, -1},
        {"End pressed",
         [&] {
             const std::size_t before = browser->LaidOutBytes();
             browser->SetFocus();
             Press(VK_END);
             expectAScreensWorth(before);
         },
         Lines, -1},
        {"scrolled to its end as the chat view does now",
         [&] {
             const std::size_t before = browser->LaidOutBytes();
             browser->Document()->Body()->SetScrollTop(INT_MAX);
             Pump();
             expectAScreensWorth(before);
         },
         Lines, -1},
        {"End pressed, then a line added and scrolled to",
         [&] {
             const std::size_t before = browser->LaidOutBytes();
             browser->SetFocus();
             Press(VK_END);
             Write("busy.html", added, true);
             browser->Refresh2(REFRESH_COMPLETELY);
             Pump();
             browser->Document()->Body()->SetScrollTop(INT_MAX);
             Pump();
             expectAScreensWorth(before);
             EXPECT_GT(Count(RGB(0, 0, 0), 0, browser->ClientHeight() - 13, 300, browser->ClientHeight()), 0);
         },
         Lines + 1, -1},
        {"End pressed, then scrolled up line by line and page by page",
         [&] {
             const std::size_t before = browser->LaidOutBytes();
             browser->SetFocus();
             Press(VK_END);
             for (int i = 0; i < 10; ++i) {
                 Press(VK_UP);
                 EXPECT_EQ(Shot(true), Shot(false));
             }
             Press(VK_PRIOR);
             Press(VK_PRIOR);
             expectAScreensWorth(before);
         },
         Lines, -1, 10 * 20 + 2 * screen},
        {"End pressed, then its last lines dragged over and copied",
         [&] {
             // The selection is made in the end laid out apart: no wait
             // for the middle, and it stays on its lines when the middle comes.
             const std::size_t before = browser->LaidOutBytes();
             browser->SetFocus();
             Press(VK_END);
             const int bottom = browser->ClientHeight();
             Drag({0, bottom - 19}, {browser->ClientWidth() - 30, bottom - 6}, false);
             EXPECT_LT(browser->LaidOutBytes() - before, page.size() / 8);
             browser->CopyToClipboard();
             EXPECT_EQ(Copied(), "line 1498 of a busy day in the room\r\n" + last);
         },
         Lines, -1},
        {"a page down", [&] { SendMessage(browser->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0); }, Lines, screen},
        {"all selected and copied",
         [&] {
             browser->SelectAll();
             browser->CopyToClipboard();
             const AnsiString copied = Copied();
             EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), Lines - 1);
             ASSERT_GT(copied.size(), last.size());
             EXPECT_EQ(copied.substr(copied.size() - last.size()), last);
         },
         Lines, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("busy.html", page);
        browser->Navigate(AnsiToWide(quiet));
        Pump();
        browser->Navigate(AnsiToWide(busy));
        Pump();
        // Its top, painted, with only the first screen's piece laid out and
        // the scroll bar sized by an estimate.
        EXPECT_LT(browser->LastLayoutBytes(), page.size() / 2);
        EXPECT_EQ(browser->ScrollTop(), 0);
        EXPECT_GT(Count(RGB(0, 0, 0), 0, 0, 300, 13), 0);
        EXPECT_GT(ScrollMax(), browser->ClientHeight());
        EXPECT_EQ(Shot(true), Shot(false));
        c.go();
        Pump();
        const std::string shown = Shot(true);
        IdleThenLayOutTheRest();
        // The rest laid out: the scroll range is the page's, and the screen
        // shows what a whole paint does where the user went, as it did
        // before (an end laid out first stays in view as the middle comes).
        const int height = c.lines * 13;
        EXPECT_EQ(ScrollMax(), height - 1);
        EXPECT_EQ(browser->ContentHeight(), height);
        EXPECT_EQ(browser->ScrollTop(), c.top < 0 ? height - browser->ClientHeight() - c.aboveTheEnd : c.top);
        EXPECT_EQ(Shot(true), Shot(false));
        EXPECT_EQ(Shot(true), shown);
        // The text asked for was the whole page's.
        if (!asked.empty())
            EXPECT_EQ(asked, WideToAnsi(browser->Document()->Body()->InnerText()));
        asked.clear();
    }
}

// The thumb dragged far down right after the switch: the room lays out
// what is shown, from its end up near the end, as a stretch of its middle
// apart in the middle, not all that lies above it; the window keeps showing
// the same lines when the rest comes. A place set by the program is one of
// the page laid out: laid out from the top, it is where it truly stands.
TEST_F(CppWebBrowserSelectionTest, ARoomScrolledFarDownAtOnceLaysOutWhatIsShown)
{
    constexpr int Lines = BusyLines;
    constexpr int Height = Lines * 13;
    const std::string page = BusyRoom();
    const int screen = browser->ClientHeight();
    // The thumb let go only after the rest came and moved what was shown,
    // and the page with it: the page stays on the lines it showed, not
    // where the thumb was before they moved.
    struct Case {
        const char* name;
        int above;  // the window's top, so far above the estimated end
        bool thumb;
        bool letGo;
        std::size_t laid;  // at most so much of the page laid out
        bool read = true;  // the file read to its end before
    };
    const Case cases[] = {
        {"the thumb within a screen of the end", 100 + screen, true, false, page.size() / 8},
        {"the thumb a fifth above the end", Height / 5, true, false, page.size() / 3},
        {"the thumb in the middle", Height / 2, true, false, page.size() / 4},
        {"the thumb in the middle, let go after the rest came", Height / 2, true, true, page.size() / 4},
        {"the program's place in the middle", Height / 2, false, false, page.size()},
        {"the thumb in the middle before the file is read", Height / 2, true, false, page.size() / 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser->Navigate(AnsiToWide(quiet));
        Pump();
        browser->Navigate(AnsiToWide(busy));
        Pump();
        // One turn of the layout timer reads the rest of the file.
        if (c.read) {
            const std::size_t read = browser->LaidOutBytes();
            clock.Advance(10);
            Pump();
            EXPECT_EQ(browser->LaidOutBytes(), read);
        }
        const std::size_t before = browser->LaidOutBytes();
        const int target = ScrollMax() + 1 - c.above;
        if (c.thumb) {
            // A scroll bar not tracking tells its position as the thumb's.
            SetScrollPos(browser->Handle(), SB_VERT, target, FALSE);
            SendMessage(browser->Handle(), WM_VSCROLL, SB_THUMBTRACK, 0);
        } else {
            browser->Document()->Body()->SetScrollTop(target);
        }
        Pump();
        EXPECT_LE(browser->LaidOutBytes() - before, c.laid);  // from the top: half or more
        const std::string shown = Shot(true);
        EXPECT_EQ(shown, Shot(false));
        const int fromTheEnd = ScrollMax() + 1 - browser->ScrollTop();
        IdleThenLayOutTheRest();
        if (c.letGo) {
            SetScrollPos(browser->Handle(), SB_VERT, target, FALSE);
            SendMessage(browser->Handle(), WM_VSCROLL, SB_THUMBPOSITION, 0);
            SendMessage(browser->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
            Pump();
        }
        EXPECT_EQ(ScrollMax(), Height - 1);
        if (!c.thumb)
            EXPECT_EQ(browser->ScrollTop(), target);  // nothing moved
        else if (c.above <= 2 * screen)
            EXPECT_EQ(browser->ScrollTop(), Height - fromTheEnd);
        else  // where the estimate put the thumb's place
            EXPECT_NEAR(browser->ScrollTop(), target, Height / 20);
        EXPECT_EQ(Shot(true), shown);
        EXPECT_EQ(Shot(true), Shot(false));
    }
}

// A new width (a maximise, a restore, a resize, a tile) of a busy room,
// at its end and in its middle, right after the switch and laid out
// whole: the reader's place stays (the end, or the first line shown), the
// screen there is laid out first, at about the cost of a screen, and the
// rest (not while the loop idles: when the page is asked about as a whole)
// leaves the picture of the page laid out whole at the new width. A browser that does not show lays out at its
// new width only when it shows.
TEST_F(CppWebBrowserSelectionTest, ANewWidthKeepsTheReadersPlaceAndLaysOutThatScreenFirst)
{
    const std::string page = BusyRoom();
    enum TPlace { End, Thumb, LaidOutWhole };
    struct Case {
        const char* name;
        TPlace place;
        int from;  // the browser's width before and after
        int to;
        bool hidden = false;
    };
    const Case cases[] = {
        {"at the end, narrower", End, 300, 150},
        {"at the end, wider", End, 150, 300},
        {"the thumb in the middle, narrower", Thumb, 300, 150},
        {"the thumb in the middle, wider", Thumb, 150, 300},
        {"laid out whole, in the middle, narrower", LaidOutWhole, 300, 150},
        {"laid out whole, in the middle, wider", LaidOutWhole, 150, 300},
        {"the thumb in the middle, hidden meanwhile", Thumb, 300, 150, true},
    };
    // The paragraph under the window's top-left corner (or bottom-left):
    // a triple click copied, then a click that clears it (the clock moves
    // on with the clicks, and the layout timer lays out the rest).
    const auto lineAt = [&](int y) {
        clipboard->Clear();
        Clicks({2, y}, 3);
        browser->CopyToClipboard();
        Clicks({2, y}, 1);
        return Copied();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The room at the place, right after the switch; twice: the first
        // time to learn its first line.
        const auto goToThePlace = [&] {
            browser->SetWidth(c.from);
            SwitchToTheBusyRoom();
            if (c.place == End) {
                browser->SetFocus();
                Press(VK_END);
            } else if (c.place == Thumb) {
                ThumbTo(ScrollMax() / 2);
            } else {
                IdleThenLayOutTheRest();
                browser->Document()->Body()->SetScrollTop(ScrollMax() / 2 + 3);
            }
            Pump();
        };
        const int bottom = browser->ClientHeight() - 3;
        goToThePlace();
        const AnsiString first = c.place == End ? AnsiString("line 1499 of a busy day in the room") : lineAt(0);
        ASSERT_EQ(first.substr(0, 5), "line ");
        goToThePlace();
        const std::size_t before = browser->LaidOutBytes();
        if (c.hidden) {
            browser->SetVisible(false);
            browser->SetWidth(c.to);
            Pump();
            EXPECT_EQ(browser->LaidOutBytes(), before);
            browser->SetVisible(true);
        } else {
            browser->SetWidth(c.to);
        }
        Pump();
        // About a screen's worth laid out (laid out from the top, the
        // middle was half the room or more), the screen what a whole paint
        // shows.
        EXPECT_LT(browser->LaidOutBytes() - before, page.size() / 3);
        EXPECT_EQ(Shot(true), Shot(false));
        const std::string shown = Shot(true);
        // The rest laid out: the picture stays, at the reader's place, and
        // it is the page's laid out whole at the new width.
        IdleThenLayOutTheRest();
        const int top = browser->ScrollTop();
        EXPECT_EQ(ScrollMax() + 1, browser->ContentHeight());
        if (c.place == End)
            EXPECT_EQ(top, browser->ContentHeight() - browser->ClientHeight());
        const std::string settled = Shot(true);
        EXPECT_EQ(settled, shown);
        EXPECT_EQ(settled, Shot(false));
        EXPECT_EQ(lineAt(c.place == End ? bottom : 0), first);
        browser->Navigate(AnsiToWide(quiet));
        Pump();
        browser->Navigate(AnsiToWide(busy));
        Pump();
        Idle();
        browser->Document()->Body()->SetScrollTop(top);
        Pump();
        EXPECT_EQ(Shot(false), settled);
    }
}

// A room switched to, or a new width, lays out what the window shows and
// nothing else: the loop left alone lays out none of the rest (a room of
// thousands of blocks took seconds, at every switch and every new width)
// and paints nothing again, the picture not having changed. The whole
// page still answers: End shows its last line, Select All copies every
// line, its height is the page's, and the scroll bar follows once it was
// asked.
TEST_F(CppWebBrowserSelectionTest, ASwitchOrANewWidthLaysOutWhatIsShownAndTheLoopIdlesWithoutLayingOutOrPainting)
{
    const std::string page = BusyRoom();
    const AnsiString last = "line 1499 of a busy day in the room";
    struct Case {
        const char* name;
        std::function<void()> before;  // not counted
        std::function<void()> go;
    };
    const auto atTheEnd = [this](int width) {
        return [this, width] {
            browser->SetWidth(width);
            SwitchToTheBusyRoom();
            browser->Document()->Body()->SetScrollTop(INT_MAX);
            Pump();
        };
    };
    const auto width = [this](int to) { return [this, to] { browser->SetWidth(to); }; };
    const Case cases[] = {
        {"switched to", [] {}, [&] { SwitchToTheBusyRoom(); }},
        {"switched to and scrolled to its end as the chat view does", [] {},
         [&] {
             SwitchToTheBusyRoom();
             browser->Document()->Body()->SetScrollTop(INT_MAX);
         }},
        {"at the end, narrower", atTheEnd(300), width(150)},
        {"at the end, wider", atTheEnd(150), width(300)},
        {"the thumb in the middle, narrower",
         [&] {
             browser->SetWidth(300);
             SwitchToTheBusyRoom();
             ThumbTo(ScrollMax() / 2);
         },
         width(150)},
    };
    TPaintCount painted(browser);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser->SetWidth(300);
        browser->Navigate(AnsiToWide(quiet));
        Pump();
        Idle();
        c.before();
        const std::size_t start = browser->LaidOutBytes();
        c.go();
        Pump();
        // A screen or so laid out, and shown.
        const std::size_t shown = browser->LaidOutBytes();
        EXPECT_LT(shown - start, page.size() / 3);
        const std::string picture = Shot(true);
        EXPECT_EQ(picture, Shot(false));
        // The loop left alone: nothing more laid out, nothing painted again.
        painted.paints = 0;
        Idle();
        EXPECT_EQ(browser->LaidOutBytes(), shown);
        EXPECT_EQ(painted.paints, 0);
        EXPECT_EQ(Shot(true), picture);
        // The whole page answers: every line selected and copied (the page
        // laid out to its end for it), and the scroll bar's range is its
        // height once the loop turns.
        browser->SelectAll();
        browser->CopyToClipboard();
        const AnsiString copied = Copied();
        EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), BusyLines - 1);
        ASSERT_GT(copied.size(), last.size());
        EXPECT_EQ(copied.substr(copied.size() - last.size()), last);
        Idle();
        const int height = browser->ContentHeight();
        EXPECT_EQ(ScrollMax() + 1, height);
        // End shows the last line at the bottom.
        browser->SetFocus();
        Press(VK_END);
        Pump();
        EXPECT_EQ(browser->ScrollTop(), height - browser->ClientHeight());
        EXPECT_EQ(Shot(true), Shot(false));
    }
}

// A selection in the end laid out apart, or in a stretch of the middle,
// and then the thumb dragged elsewhere: what lies between is not laid out
// for it, copying gives its text all the while, and it shows again when
// its lines are laid out again.
TEST_F(CppWebBrowserSelectionTest, ASelectionSurvivesJumpsOfTheThumbAndCostsNoLayoutBetween)
{
    const std::string page = BusyRoom();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const auto end = [&] {
        browser->SetFocus();
        Press(VK_END);
        Pump();
    };
    for (const bool inTheEnd : {true, false}) {
        SCOPED_TRACE(inTheEnd ? "selected in the end" : "selected in a stretch of the middle");
        SwitchToTheBusyRoom();
        const int middle = ScrollMax() / 2;
        const int bottom = browser->ClientHeight();
        if (inTheEnd) {
            end();
            Drag({0, bottom - 19}, {browser->ClientWidth() - 30, bottom - 6}, false);
        } else {
            ThumbTo(middle);
            Drag({0, 2}, {browser->ClientWidth() - 30, 15}, false);
        }
        browser->CopyToClipboard();
        const AnsiString selected = Copied();
        if (inTheEnd)
            EXPECT_EQ(selected, "line 1498 of a busy day in the room\r\nline 1499 of a busy day in the room");
        else
            EXPECT_TRUE(selected.substr(0, 5) == "line " && selected.find("\r\nline ") != std::string::npos)
                << selected;
        // Each jump lays out about a screen; copying gives the selection.
        const std::vector<std::pair<const char*, std::function<void()>>> jumps = {
            {"the thumb to a quarter", [&] { ThumbTo(middle / 2); }},
            {"the thumb to three quarters", [&] { ThumbTo(middle + middle / 2); }},
            {"the thumb to the bar's end", [&] { ThumbTo(ScrollMax() + 1 - browser->ClientHeight()); }},
            {"the thumb to the middle first", [&] { ThumbTo(middle); }},
            {"End", end},
            {"the thumb to the middle", [&] { ThumbTo(middle); }},
            {inTheEnd ? "End again" : "the thumb a quarter up again", [&] { inTheEnd ? end() : ThumbTo(middle / 2); }},
        };
        for (const auto& [name, jump] : jumps) {
            SCOPED_TRACE(name);
            const std::size_t before = browser->LaidOutBytes();
            jump();
            EXPECT_LT(browser->LaidOutBytes() - before, page.size() / 4);
            EXPECT_EQ(Shot(true), Shot(false));
            clipboard->Clear();
            PressWith(VK_CONTROL, 'C');
            EXPECT_EQ(Copied(), selected);
        }
        // Back at the end, it shows (a stretch's place by the thumb is the
        // estimate's, not where it was); and, the rest laid out, it is on
        // its lines (laid out whole, each line 13 pixels tall).
        if (inTheEnd)
            EXPECT_GT(Count(highlight, 0, 0, browser->ClientWidth(), bottom), 0);
        IdleThenLayOutTheRest();
        const int line = std::atoi(selected.c_str() + 5);
        browser->Document()->Body()->SetScrollTop((line - 1) * 13);
        Pump();
        const int at = line * 13 - browser->ScrollTop();  // the selected lines' top in the window
        const int width = browser->ClientWidth();
        EXPECT_GT(Count(highlight, 0, at, width, at + 26), 0);
        EXPECT_EQ(Count(highlight, 0, 0, width, at) + Count(highlight, 0, at + 26, width, bottom), 0);
        EXPECT_EQ(Shot(true), Shot(false));
        clipboard->Clear();
        PressWith(VK_CONTROL, 'C');
        EXPECT_EQ(Copied(), selected);
    }
}

// A selection in the end, or in a stretch of the middle, and then a new
// width: copying gives its text all the while, it shows on its lines at
// once, and the new width costs about a screen still.
// An order page shown at its end, a selection made there, and notices
// rewriting the page with a row added at its top (the file read again, as
// the program refreshes the page): the selection stays on its rows, and
// copying gives its text, with the columns as wide and wider.
TEST_F(CppWebBrowserSelectionTest, ASelectionInAnOrderPagesEndStaysThroughNotices)
{
    const std::string head =
        "<html><head><style>body { margin: 0; font-family: 'MG Test Fixed'; font-size: 13px; } "
        "td.data { padding: 2px 4px; white-space: nowrap; }</style></head><body>\r\n"
        "<table border=0 cellpadding=0 cellspacing=0>\r\n<TR><TH>Ticket</TH><TH>Pair</TH><TH>Entry</TH></TR>\r\n";
    const auto row = [](int ticket, const std::string& pair) {
        return "<TR>\r\n<TD class='data'>" + std::to_string(ticket) + "</TD>\r\n<TD class='data'>" + pair +
               "</TD>\r\n<TD class='data'>1." + std::to_string(2000 + ticket % 700) + "</TD>\r\n</TR>\r\n";
    };
    std::string rows;
    for (int ticket = 1300; ticket > 100; --ticket)
        rows += row(ticket, "EURUSD");
    const AnsiString path = Write("pending.html", head + rows);
    browser->Navigate(AnsiToWide(path));
    Pump();
    browser->SetFocus();
    Press(VK_END);
    Pump();
    const int bottom = browser->ClientHeight();
    Drag({0, bottom - 60}, {browser->ClientWidth() - 30, bottom - 20}, false);
    browser->CopyToClipboard();
    const AnsiString selected = Copied();
    ASSERT_NE(selected.find("\t"), std::string::npos) << selected;
    int ticket = 2000;
    const auto notices = [&](std::initializer_list<const char*> pairs) {
        for (const char* pair : pairs) {
            SCOPED_TRACE(pair);
            rows = row(++ticket, pair) + rows;
            Write("pending.html", head + rows);
            const std::size_t before = browser->LaidOutBytes();
            browser->Refresh2(REFRESH_COMPLETELY);
            Pump();
            EXPECT_LT(browser->LaidOutBytes() - before, (head + rows).size() / 8);
            clipboard->Clear();
            PressWith(VK_CONTROL, 'C');
            EXPECT_EQ(Copied(), selected);
        }
    };
    notices({"GBPUSD", "EURUSD, GBPUSD, USDCHF and AUDNZD"});
    // So once the loop has laid the whole page out, the selection in the
    // top's pieces then: the rows it is on move down with a notice, which
    // widens a column again; it shows there, the window laid out where it
    // is, not from the top.
    Idle();
    notices({"EURUSD, GBPUSD, USDCHF, AUDNZD and NZDJPY"});
    Idle();
    EXPECT_TRUE(Shot(true) == Shot(false));
    EXPECT_GT(Count(GetSysColor(COLOR_HIGHLIGHT), 0, 0, browser->ClientWidth(), browser->ClientHeight()), 0);
}

TEST_F(CppWebBrowserSelectionTest, ASelectionStaysOnItsLinesAcrossANewWidth)
{
    const std::string page = BusyRoom();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (const bool inTheEnd : {true, false}) {
        SCOPED_TRACE(inTheEnd ? "selected in the end" : "selected in a stretch of the middle");
        browser->SetWidth(300);
        SwitchToTheBusyRoom();
        const int bottom = browser->ClientHeight();
        if (inTheEnd) {
            browser->SetFocus();
            Press(VK_END);
            Pump();
            Drag({0, bottom - 19}, {browser->ClientWidth() - 30, bottom - 6}, false);
        } else {
            ThumbTo(ScrollMax() / 2);
            Drag({0, 2}, {browser->ClientWidth() - 30, 15}, false);
        }
        const AnsiString selected = WideToAnsi(browser->SelectedText());
        ASSERT_EQ(selected.substr(0, 5), "line ");
        const std::size_t before = browser->LaidOutBytes();
        browser->SetWidth(150);
        Pump();
        EXPECT_LT(browser->LaidOutBytes() - before, page.size() / 3);
        EXPECT_EQ(WideToAnsi(browser->SelectedText()), selected);
        EXPECT_GT(Count(highlight, 0, 0, browser->ClientWidth(), bottom), 0);
        EXPECT_EQ(Shot(true), Shot(false));
        Idle();
        EXPECT_EQ(WideToAnsi(browser->SelectedText()), selected);
        EXPECT_GT(Count(highlight, 0, 0, browser->ClientWidth(), bottom), 0);
        EXPECT_EQ(Shot(true), Shot(false));
    }
}

// A page whose top tells little of its height (one-line blocks, then tall
// ones of few bytes, or the reverse): the thumb dragged into the middle of
// the estimate shows what the page shows there once laid out, End shows its
// end, and the rest laid out (asked about the whole page) leaves on the
// screen what was there, the bar sized by the page's true height; Ctrl+A copies the
// whole page's text.
TEST_F(CppWebBrowserSelectionTest, APageWhoseHeightTheTopMisjudgesKeepsWhatTheThumbAndEndShowedOnceLaidOut)
{
    const std::string head = "<html><head>" + PageStyle + "</head><body>\r\n";
    std::string lines;
    for (int i = 0; i < 1500; ++i)
        lines += "<div>line " + std::to_string(i) + " of a busy day in the room</div>\r\n";
    std::string tall;
    for (int i = 0; i < 60; ++i)
        tall += "<div style=\"height: " + std::to_string(400 + i % 5 * 100) + "px\">tall " + std::to_string(i) +
                "</div>\r\n";
    const struct {
        const char* name;
        std::string body;
    } pages[] = {{"one-line blocks, then tall ones", lines + tall}, {"tall blocks, then one-line ones", tall + lines}};
    for (const auto& p : pages) {
        // The page's true height, laid out whole.
        browser->Navigate(AnsiToWide(Write("whole.html", head + p.body)));
        Pump();
        IdleThenLayOutTheRest();
        const int height = ScrollMax() + 1;
        browser->SetFocus();
        PressWith(VK_CONTROL, 'A');
        PressWith(VK_CONTROL, 'C');
        const std::string text(Copied());
        EXPECT_NE(text.find("line 1499"), std::string::npos);
        EXPECT_NE(text.find("tall 59"), std::string::npos);
        for (const bool end : {false, true}) {
            SCOPED_TRACE(std::string(p.name) + (end ? ", End" : ", the thumb in the middle"));
            browser->Navigate(AnsiToWide(Write("quiet.html", head + "<div>a quiet room</div>\r\n")));
            Pump();
            browser->Navigate(AnsiToWide(Write("misjudged.html", head + p.body)));
            Pump();
            const int estimate = ScrollMax() + 1;
            EXPECT_TRUE(estimate < height / 2 || estimate > 2 * height) << estimate << " against " << height;
            if (end) {
                browser->SetFocus();
                Press(VK_END);
            } else {
                SetScrollPos(browser->Handle(), SB_VERT, estimate / 2, FALSE);
                SendMessage(browser->Handle(), WM_VSCROLL, SB_THUMBTRACK, 0);
            }
            Pump();
            const std::string shown = Shot(true);
            EXPECT_EQ(shown, Shot(false));
            IdleThenLayOutTheRest();
            EXPECT_EQ(ScrollMax() + 1, height);
            EXPECT_EQ(Shot(true), shown);
            EXPECT_EQ(Shot(true), Shot(false));
            if (end)
                EXPECT_EQ(browser->ScrollTop(), height - browser->ClientHeight());
            browser->SetFocus();
            PressWith(VK_CONTROL, 'A');
            PressWith(VK_CONTROL, 'C');
            EXPECT_EQ(std::string(Copied()), text);
        }
    }
}

TEST_F(CppWebBrowserSelectionTest, DragsClicksAndKeysSelectAndCtrlCCopiesTheText)
{
    enum TGesture { Dragged, DoubleClick, TripleClick, ShiftClick, CtrlA };
    struct Case {
        const char* name;
        TGesture gesture;
        POINT from;
        POINT to;
        const char* copied;
    };
    const Case cases[] = {
        {"a drag over a word", Dragged, {0, 6}, {30, 6}, "Hello"},
        {"a drag into the next block", Dragged, {6, 6}, {18, 19}, "ello world\r\nsec"},
        {"a drag back across the cells of a row", Dragged, {66, 32}, {0, 32}, "cell one\ttwo"},
        {"a drag out past the line's end", Dragged, {36, 6}, {250, 6}, "world"},
        {"a double click on a word", DoubleClick, {40, 6}, {}, "world"},
        {"a triple click on a paragraph", TripleClick, {20, 19}, {}, "second line"},
        {"Shift+click extends from the press", ShiftClick, {0, 6}, {66, 19}, "Hello world\r\nsecond line"},
        {"Ctrl+A selects everything", CtrlA, {}, {}, "Hello world\r\nsecond line\r\ncell one\ttwo"},
    };
    Show(SelectionBody);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard->Clear();
        switch (c.gesture) {
        case Dragged: Drag(c.from, c.to); break;
        case DoubleClick: Clicks(c.from, 2); break;
        case TripleClick: Clicks(c.from, 3); break;
        case ShiftClick: {
            Clicks(c.from, 1);
            const POINT p = ScreenPoint(browser, c.to.x, c.to.y);
            Key(VK_SHIFT, false);
            Click(p.x, p.y);
            Key(VK_SHIFT, true);
            Pump();
            break;
        }
        case CtrlA: PressWith(VK_CONTROL, 'A'); break;
        }
        EXPECT_TRUE(browser->Focused());
        PressWith(VK_CONTROL, 'C');
        EXPECT_EQ(Copied(), c.copied);
    }
    // Ctrl+Insert and WM_COPY copy too.
    Clicks({40, 6}, 2);
    clipboard->Clear();
    PressWith(VK_CONTROL, VK_INSERT);
    EXPECT_EQ(Copied(), "world");
    clipboard->Clear();
    browser->Perform(WM_COPY, 0, 0);
    EXPECT_EQ(Copied(), "world");
}

TEST_F(CppWebBrowserSelectionTest, AClickElsewhereClearsTheSelectionAndCopyingNothingLeavesTheClipboard)
{
    Show(SelectionBody);
    Clicks({40, 6}, 2);
    ASSERT_TRUE(browser->HasSelection());
    Clicks({20, 19}, 1);
    EXPECT_FALSE(browser->HasSelection());
    clipboard->SetText("kept");
    const int changes = clipboard->Changes();
    PressWith(VK_CONTROL, 'C');
    EXPECT_EQ(Copied(), "kept");
    EXPECT_EQ(clipboard->Changes(), changes);
    // A small slip of the hand while clicking selects nothing.
    Drag({20, 19}, {22, 20});
    EXPECT_FALSE(browser->HasSelection());
}

TEST_F(CppWebBrowserSelectionTest, TheSelectionIsPaintedInTheSelectionColours)
{
    Show(SelectionBody);
    Clicks({40, 6}, 2);  // "world", characters 6 to 10
    const COLORREF back = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    EXPECT_EQ(Pixel(36 + 5, 6), back);  // the blank last column of the "w"
    EXPECT_EQ(Pixel(36 + 2, 6), fore);
    EXPECT_EQ(Pixel(36 + 2, 0), back);
    EXPECT_EQ(Pixel(65, 12), back);
    EXPECT_EQ(Pixel(66, 6), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(35, 6), RGB(255, 255, 255));  // the blank before it is not selected
    EXPECT_EQ(Pixel(2, 6), RGB(0, 0, 0));
    // The highlight covers the word's cells and nothing else.
    const int highlighted = Count(back, 36, 0, 66, 13);
    EXPECT_EQ(highlighted + Count(fore, 36, 0, 66, 13), 5 * 6 * 13);
    EXPECT_EQ(Count(back, 0, 0, 100, 26), highlighted);
}

TEST_F(CppWebBrowserSelectionTest, TheSelectionSurvivesScrollingAndARefreshOfTheGrownPage)
{
    std::string tall = SelectionBody;
    for (int i = 0; i < 40; ++i)
        tall += "<div>line " + std::to_string(i) + "</div>";
    Show(tall);
    Clicks({40, 6}, 2);
    ASSERT_EQ(WideToAnsi(browser->SelectedText()), "world");
    browser->ScrollTo(0, 200);
    Pump();
    browser->ScrollTo(0, 0);
    Pump();
    EXPECT_EQ(WideToAnsi(browser->SelectedText()), "world");
    EXPECT_EQ(Pixel(36 + 5, 6), GetSysColor(COLOR_HIGHLIGHT));
    // The chat page grows and reloads: the selection stays.
    Write("select.html", "<div>appended</div>", true);
    browser->Refresh2(REFRESH_COMPLETELY);
    Pump();
    EXPECT_EQ(WideToAnsi(browser->SelectedText()), "world");
    // Another page clears it.
    browser->Navigate(AnsiToWide(Write("other.html", "<html><body>Hello world</body></html>")));
    Pump();
    EXPECT_FALSE(browser->HasSelection());
}

TEST_F(CppWebBrowserSelectionTest, ADragFromALinkSelectsWithoutFollowingItAndADragPastTheBottomScrolls)
{
    Write("target.html", "<html><body>Target</body></html>");
    std::string body = "<a href='target.html'>Go there now</a>";
    for (int i = 0; i < 40; ++i)
        body += "<div>line " + std::to_string(i) + "</div>";
    Show(body);
    const AnsiString page = WideToAnsi(browser->LocationURL());
    Drag({1, 6}, {48, 6});
    Pump();
    EXPECT_EQ(WideToAnsi(browser->LocationURL()), page);
    EXPECT_EQ(WideToAnsi(browser->SelectedText()), "Go there");
    // Dragging below the window scrolls the page and selects on.
    clock.Advance(1000);
    POINT p = ScreenPoint(browser, 1, 6);
    MouseMove(p.x, p.y);
    MouseDown(p.x, p.y);
    Pump();
    p = ScreenPoint(browser, 30, browser->ClientHeight() + 40);
    for (int i = 0; i < 3; ++i) {
        MouseMove(p.x, p.y + i);
        Pump();
    }
    MouseUp(p.x, p.y + 2);
    Pump();
    EXPECT_EQ(browser->ScrollTop(), 3 * 20);
    EXPECT_EQ(WideToAnsi(browser->LocationURL()), page);
    EXPECT_TRUE(WideToAnsi(browser->SelectedText()).starts_with("Go there now\nline 0\nline 1"));
}

// --- Helpers ------------------------------------------------------------------------------

TEST(HtmlView, ResolvesReferencesAgainstFilesAndSites)
{
    struct Case {
        const char* name;
        const char* base;
        const char* reference;
        const char* expected;
    };
    const Case cases[] = {
        {"file sibling", "/p/rooms/chat.html", "pic.bmp", "/p/rooms/pic.bmp"},
        {"windows base", "C:\\p\\chat.html", "pic.bmp", "C:\\p\\pic.bmp"},
        {"file address base", "file:///p/a.html", "b.html", "/p/b.html"},
        {"absolute path", "/p/a.html", "/q/b.html", "/q/b.html"},
        {"drive path", "/p/a.html", "D:\\q\\b.html", "D:\\q\\b.html"},
        {"same page", "/p/a.html", "#top", ""},
        {"full address", "/p/a.html", "http://x.test/a", "http://x.test/a"},
        {"site relative", "http://x.test/EUR/rss.xml", "a.bmp", "http://x.test/EUR/a.bmp"},
        {"site root", "http://x.test/EUR/rss.xml", "/a.bmp", "http://x.test/a.bmp"},
        {"site without path", "http://x.test", "a.bmp", "http://x.test/a.bmp"},
        {"scheme relative", "https://x.test/a/", "//y.test/b", "https://y.test/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveHtmlUrl(c.base, c.reference), c.expected);
    }
}

TEST(HtmlView, FindsTheBodySource)
{
    EXPECT_EQ(HtmlBodySource("<html><BODY class='x'>a<b>c</b></Body></html>"), "a<b>c</b>");
    EXPECT_EQ(HtmlBodySource("<html><body>never closed<p>"), "never closed<p>");
    EXPECT_EQ(HtmlBodySource("<rss>feed</rss>"), "<rss>feed</rss>");
    EXPECT_EQ(HtmlBodySource("<bodyguard>x</bodyguard>"), "<bodyguard>x</bodyguard>");
}

TEST(HtmlView, ReadsWindows1252AndUtf8Pages)
{
    EXPECT_EQ(HtmlBytesToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(HtmlBytesToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(HtmlBytesToUtf8("\xEF\xBB\xBFok"), "ok");
    EXPECT_EQ(HtmlBytesToUtf8("\x80"), "\xE2\x82\xAC");
    // A declared Western set wins over bytes that happen to be UTF-8.
    EXPECT_EQ(HtmlBytesToUtf8("<meta charset=\"ISO-8859-1\">\xC3\xA9"),
              "<meta charset=\"ISO-8859-1\">\xC3\x83\xC2\xA9");
    EXPECT_EQ(HtmlBytesToUtf8("<meta http-equiv='Content-Type' content='text/html; charset=utf-8'>\xC3\xA9"),
              "<meta http-equiv='Content-Type' content='text/html; charset=utf-8'>\xC3\xA9");
    // Every byte above ASCII, among ASCII runs of every length, reads as
    // the code page reads it.
    std::string every;
    for (int b = 0x80; b <= 0xFF; ++b)
        every += std::string(static_cast<std::size_t>(b % 19), 'a') + static_cast<char>(b);
    EXPECT_EQ(HtmlBytesToUtf8(every), AnsiToUtf8(every));
}

TEST(HtmlView, TurnsFileAddressesIntoPaths)
{
    EXPECT_EQ(FileUrlToPath("file:///C:/Program%20Files/a.html"), "C:/Program Files/a.html");
    EXPECT_EQ(FileUrlToPath("file:///home/a.html"), "/home/a.html");
    EXPECT_EQ(FileUrlToPath("file://localhost/home/a.html"), "/home/a.html");
    EXPECT_EQ(FileUrlToPath("C:\\a.html"), "C:\\a.html");
    EXPECT_TRUE(IsHttpUrl("HTTP://x"));
    EXPECT_FALSE(IsHttpUrl("file:///x"));
}

// The real transport against the command-server double the test command
// starts (an HTTP server on loopback).
TEST(CurlWebFetcher, FetchesOverHttpAndReportsFailures)
{
    const char* server = std::getenv("MG_TEST_COMMAND_SERVER");
    if (server == nullptr)
        GTEST_SKIP() << "no HTTP server on loopback: MG_TEST_COMMAND_SERVER is unset";
    TCurlWebFetcher fetcher;
    std::string body;
    AnsiString error;
    EXPECT_TRUE(fetcher.Fetch(AnsiString("http://") + server + "/__double/log", body, error)) << error;
    EXPECT_TRUE(error.empty());

    // Port 1 on loopback has nobody listening: libcurl's own words come back.
    body = "kept";
    error.clear();
    EXPECT_FALSE(fetcher.Fetch("http://127.0.0.1:1/", body, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(body, "kept");
}
