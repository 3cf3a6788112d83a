// The web-browser control: a page with a table, an image and text painted
// into the control; navigation to files, file addresses and http addresses
// through the fetcher seam; refresh; the document access the program uses;
// scroll state; link clicks; scripts reported as unavailable. And the
// address and text helpers the control relies on.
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

#include <cstdio>
#include <cstdlib>
#include <map>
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

    COLORREF Pixel(int x, int y) { return ClientPixel(browser->Handle(), x, y); }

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
    // 20 x 10: the left half opaque red, the right half transparent.
    Write("half.png", std::string("\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00"
                                  "\x14\x00\x00\x00\x0A\x08\x06\x00\x00\x00\xB4\x55\x7E\xE6\x00\x00\x00\x19"
                                  "\x49\x44\x41\x54\x78\xDA\x63\xF8\xCF\xC0\xF0\x9F\x18\xCC\x40\x2C\x18\x35"
                                  "\x70\xD4\xC0\xE1\x68\x20\x00\xD2\x78\xC7\x39\x99\x73\xA2\x45\x00\x00\x00"
                                  "\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
                                  82));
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
    browser->Refresh();
    Pump();
    EXPECT_EQ(completed.size(), 3u);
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
    Press(VK_NEXT);
    EXPECT_EQ(browser->ScrollTop(), browser->ClientHeight());
    // One notch of the wheel towards the user: three lines down.
    const POINT p = ScreenPoint(browser, 10, 10);
    SetCursorPos(p.x, p.y);
    mouse_event(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-120), 0);
    Pump();
    EXPECT_EQ(browser->ScrollTop(), browser->ClientHeight() + 60);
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
