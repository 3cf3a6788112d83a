// TCppWebBrowser: the web-browser control. It shows a page from a file
// (a Windows-style path or a file:// address) or from an http address, laid
// out and painted by THtmlView into the control's window, with scroll bars
// that keep and obey their state. The program writes its pages as files and
// points a browser at them; some pages are fetched from outside sites.
//
// Loading is asynchronous: Navigate and Refresh only record what to load and
// post a message to the control; when the loop takes it, the page is read,
// laid out and painted, then OnProgressChange and OnDocumentComplete fire.
// A control that does not show (on a tab not chosen, covered by others)
// lays the page out only when it shows or is asked about the page.
// Several navigations before the loop turns load only the last one. A page
// read again that only grew (the chat room's page) lays out only what it
// gained (see THtmlView), so showing its next line costs the same however
// long it is. A page is laid out as far as the window shows it (a room
// switched to opens at its top, one screen laid out, however long the
// room, and so does a new width); the rest is laid out when a scroll, a
// selection or a question needs it, never while the loop idles, the
// vertical scroll bar sized by the page's estimated height until then; its
// end, when that is shown first (End, the chat scrolled to its last line),
// is laid out apart and the middle when the reader or a question reaches
// it, the window kept on what it shows when the two meet (see
// THtmlView::LayOutEnd). Of a long page's file only the start is read
// first; the rest is read as a page that grew when a scroll or a question
// reaches it.
//
// Text on the page is selected as in a browser: a drag selects from the
// press to the mouse, a double click a word, a triple click a paragraph,
// Shift+click extends the selection, Ctrl+A selects everything, and a click
// elsewhere clears it. Ctrl+C, Ctrl+Insert and WM_COPY put the selected text
// on the clipboard (lines end in CR LF). The selection survives scrolling
// and a refresh that keeps the text it covers (the chat page, which only
// grows); any other load clears it. A press that ends a drag selection does
// not follow the link under it; a click does.
//
// Document access is the part of the platform's HTML document interfaces
// the program uses: Document() -> Body() -> innerHTML, innerText,
// scrollHeight and scrollTop. Without a page, Document() raises
// EWebBrowserError. Page scripts do not run here: the calls that would run
// them answer E_NOTIMPL and leave the page alone.
//
// http addresses are fetched through the installed TWebFetcher; without one
// (the default) an http page fails to load and shows the control's error page
// (or the program's words for it, UnavailableText).
//
// Ownership: the control owns its view and its document objects; the
// fetcher installed with SetWebFetcher is owned by the platform until
// replaced.
//
// Contents: TWebFetcher | EWebBrowserError | THtmlElement, THtmlDocument |
// TCppWebBrowser
#pragma once

#include "platform/classes/Interface.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/HtmlView.h"
#include "platform/vcl/PageFileReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TCppWebBrowser;

// --- The http seam ------------------------------------------------------------------
class TWebFetcher {
public:
    virtual ~TWebFetcher() = default;
    // Reads the resource at `url` (an http or https address) into `body`;
    // false with a reason in `error` when it cannot be had.
    virtual bool Fetch(const AnsiString& url, std::string& body, AnsiString& error) = 0;
};

// Installs the fetcher every browser uses and returns the one it replaces
// (nullptr: no http transport; every http fetch fails).
std::unique_ptr<TWebFetcher> SetWebFetcher(std::unique_ptr<TWebFetcher> fetcher);

struct TCurlLibrary;
// The real transport: a GET through libcurl's easy interface, loaded on the
// first fetch (platform/net/Curl.h: the program folder's copy first, then the
// system's). Redirects are followed; an HTTP status of 400 or more is a
// failure naming the status. The program installs it at start-up.
class TCurlWebFetcher : public TWebFetcher {
public:
    TCurlWebFetcher();
    ~TCurlWebFetcher() override;
    bool Fetch(const AnsiString& url, std::string& body, AnsiString& error) override;

private:
    std::unique_ptr<TCurlLibrary> library_;  // loaded on first use; owned
};
[[nodiscard]] TWebFetcher* CurrentWebFetcher();

// Document access without a document.
class EWebBrowserError : public Exception {
    using Exception::Exception;
};

// --- Document access -----------------------------------------------------------------
// The body of the shown page (the element interfaces the program asks of it).
class THtmlElement {
public:
    // The source text between the body tags as the page has it; the whole
    // text when the page has no body tag (a feed fetched as a page).
    [[nodiscard]] WideString InnerHTML() const;
    // The body's text without tags.
    [[nodiscard]] WideString InnerText() const;
    // The laid-out height of the page in pixels.
    [[nodiscard]] int ScrollHeight() const;
    [[nodiscard]] int ScrollWidth() const;
    [[nodiscard]] int ScrollTop() const;
    // Clamped to [0, ScrollHeight - client height] (0 when the page fits).
    void SetScrollTop(int value);
    [[nodiscard]] int ClientHeight() const;
    [[nodiscard]] int ClientWidth() const;

private:
    friend class TCppWebBrowser;
    friend class THtmlDocument;
    explicit THtmlElement(TCppWebBrowser* browser) : browser_(browser) {}
    TCppWebBrowser* browser_;
};

// The shown page (the document interface the program asks of the control).
class THtmlDocument {
public:
    [[nodiscard]] THtmlElement* Body() { return &body_; }
    [[nodiscard]] WideString Title() const;
    [[nodiscard]] WideString Url() const;
    // Page scripts are not available: both answer E_NOTIMPL, leave `result`
    // empty (when given) and change nothing.
    HRESULT ExecScript(const WideString& code, const WideString& language, Variant* result = nullptr);
    HRESULT CallScript(const WideString& function, const std::vector<Variant>& arguments, Variant* result = nullptr);

private:
    friend class TCppWebBrowser;
    explicit THtmlDocument(TCppWebBrowser* browser) : browser_(browser), body_(browser) {}
    TCppWebBrowser* browser_;
    THtmlElement body_;
};

// --- The control -------------------------------------------------------------------------
// pDisp is the browser itself (there are no frames); URL holds the address
// as a wide string.
using TWebBrowserDocumentComplete = TDelegate<void(TObject* Sender, TObject* pDisp, Variant* URL)>;
using TWebBrowserProgressChange = TDelegate<void(TObject* Sender, int Progress, int ProgressMax)>;

// The refresh levels of Refresh2.
inline constexpr int REFRESH_NORMAL = 0;
inline constexpr int REFRESH_IFEXPIRED = 1;
inline constexpr int REFRESH_COMPLETELY = 3;

class TCppWebBrowser : public TCustomControl, private THtmlViewHost {
    MG_CLASS(TCppWebBrowser, TCustomControl)

    // 100 x 50, white, a sunken frame and a vertical scroll bar.
    explicit TCppWebBrowser(TComponent* owner);
    ~TCppWebBrowser() override;

    static void Publish(TPublisher<TCppWebBrowser>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Navigation ------------------------------------------------------------------------
    // Loads `URL` (a path, a file:// or an http address) when the loop turns.
    void Navigate(const WideString& URL);
    void Navigate(const AnsiString& URL);
    // Loads the current address again (from disk or from the site), keeping
    // the scroll position as far as the new page allows. (It hides the
    // repaint-only Refresh of TControl, as the browser's own method does.)
    void Refresh();
    // Refresh at a level (REFRESH_NORMAL, REFRESH_IFEXPIRED,
    // REFRESH_COMPLETELY): there is no cache, so every level reads afresh.
    void Refresh2(int Level);
    // Stops a load that has not started.
    void Stop();
    // The address of the shown page (or of the one being loaded).
    [[nodiscard]] WideString LocationURL() const;
    [[nodiscard]] WideString LocationName() const;
    // True from Navigate/Refresh until the page has loaded.
    [[nodiscard]] bool Busy() const { return pending_; }

    // --- Document access ------------------------------------------------------------------
    // The shown page; raises EWebBrowserError "The browser has no document"
    // before a page has loaded.
    [[nodiscard]] THtmlDocument* Document();
    [[nodiscard]] bool HasDocument() const;

    // --- Scrolling ------------------------------------------------------------------------------
    [[nodiscard]] int ScrollLeft() const { return scrollX_; }
    [[nodiscard]] int ScrollTop() const { return scrollY_; }
    // Clamps to the page and moves the scroll bars. `byThumb`: y is the
    // scroll bar thumb's, a place of the page's estimated height.
    void ScrollTo(int x, int y, bool byThumb = false);
    [[nodiscard]] int ContentHeight() const;
    [[nodiscard]] int ContentWidth() const;

    // --- Selection --------------------------------------------------------------------------
    [[nodiscard]] bool HasSelection() const { return Page().HasSelection(); }
    // The selected text as it is copied (see THtmlView::SelectedText).
    [[nodiscard]] WideString SelectedText() const { return Page().SelectedText(); }
    void SelectAll();
    // Copies the selected text (Windows-1252, lines ending in CR LF); does
    // nothing without a selection.
    void CopyToClipboard();

    // --- Appearance --------------------------------------------------------------------------
    // Face and pixel size of text no page style sizes ("Times New Roman",
    // 16); used from the next load on.
    void SetDefaultFont(const AnsiString& face, int pixelSize);

    // What a page that cannot be read (a missing file, a site that does not
    // answer) shows in its place, in the user's words ("The live charts
    // cannot be reached."). Empty, the default: the control's own error
    // page, "The page cannot be displayed" with the address and the reason.
    // LoadError names the reason either way.
    [[nodiscard]] const AnsiString& UnavailableText() const { return unavailableText_; }
    void SetUnavailableText(const AnsiString& value) { unavailableText_ = value; }

    // --- What happened (for tests and diagnostics) ---------------------------------
    [[nodiscard]] int LoadCount() const { return loadCount_; }
    [[nodiscard]] int RefreshCount() const { return refreshCount_; }
    // The text of the last load failure; empty after a successful load.
    [[nodiscard]] const AnsiString& LoadError() const { return loadError_; }
    // How much of the page's source the last load laid out, in bytes: what
    // a page that only grew gained (with its head), 0 when it did not change.
    [[nodiscard]] std::size_t LastLayoutBytes() const { return Page().LastLayoutBytes(); }
    // How much source all its layouts took, in bytes.
    [[nodiscard]] std::size_t LaidOutBytes() const { return Page().LaidOutBytes(); }

    // --- Events --------------------------------------------------------------------------------
    TWebBrowserDocumentComplete OnDocumentComplete;
    TWebBrowserProgressChange OnProgressChange;

    [[nodiscard]] TWebBrowserDocumentComplete GetOnDocumentComplete() const { return OnDocumentComplete; }
    void SetOnDocumentComplete(const TWebBrowserDocumentComplete& e) { OnDocumentComplete = e; }
    [[nodiscard]] TWebBrowserProgressChange GetOnProgressChange() const { return OnProgressChange; }
    void SetOnProgressChange(const TWebBrowserProgressChange& e) { OnProgressChange = e; }

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, POINT mousePos) override;
    // Arrows, Page Up/Down, Home and End scroll the page; Ctrl+A selects
    // all, Ctrl+C and Ctrl+Insert copy.
    void KeyDown(WORD& key, TShiftState shift) override;

    void WMVScroll(TMessage& message);
    void WMHScroll(TMessage& message);
    void WMSetCursor(TMessage& message);
    void WMGetDlgCode(TMessage& message);
    void CMMouseLeave(TMessage& message);
    void CMLoadPage(TMessage& message);
    void WMCopy(TMessage& message);
    // The focus rectangle comes and goes with the focus.
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    // The layout timer: the scroll bars sized for a page laid out whole
    // when something asked about it (nothing is laid out or read while the
    // loop idles); the read-ahead timer (ReadAhead).
    void WMTimer(TMessage& message);

private:
    friend class THtmlElement;
    friend class THtmlDocument;

    bool LoadResource(const AnsiString& url, std::string& bytes) override;
    void AnchorClicked(const AnsiString& url) override;

    // Queues a load of `url`; `keepScroll` for a refresh.
    void QueueLoad(const AnsiString& url, bool keepScroll);
    // Reads the queued page, lays it out if the control shows, then fires
    // the events.
    void LoadPending();
    // The page as laid out: a page read while the control did not show is
    // laid out first. Everything that paints, answers about or acts on the
    // page reaches it here; only loading and sizing use the view itself.
    [[nodiscard]] THtmlView& Page() const;
    // Lays out the page read while the control did not show, if there is one.
    void LayOutRead();
    struct TReadPage;
    // Reads `page` whole when laid out from its start it would be laid out
    // again whole when the rest came (see LayOutRead).
    void ReadWholeIfUncut(TReadPage& page);
    // While the control does not show, the page read is laid out ahead,
    // a step at each turn of the loop that finds it idle: the page read
    // whole when it will be, its table of rows, then its first screen a
    // piece at a time (THtmlView::ReadAhead). The first showing of an
    // order page of a busy week then lays out nothing.
    void ReadAhead();
    // The page, read to the end of its file first when only its start was
    // (what answers about the whole page: its text, its size, Select All).
    [[nodiscard]] THtmlView& WholePage() const;
    // Reads and loads the rest of a page read from its start only (its
    // start only, to the last tag's end in `first` bytes).
    void ReadRest(std::size_t first = SIZE_MAX);
    // The end of the page laid out apart moved to where it truly stands
    // (see THtmlView::TakeEndMove): the scroll position, when the window
    // shows the end, and the page y `y` (when given), when it lies there,
    // move as far, so the window shows the same.
    void FollowTheEnd(int* y = nullptr);
    // Paints again the part of the page from page y `changed` down (all of
    // it for 0 or less, nothing for INT_MAX).
    void InvalidateFrom(int changed);
    // Paints again what laying the page out as it is reached changed of
    // the picture shown (THtmlView::TakeRepaintFrom): after every call that
    // may lay out (a scroll, a paint, the page's size asked, a new size).
    void RepaintLaidOut();
    // Whether any of the control is on the screen.
    [[nodiscard]] bool OnScreen();
    // Lays the page out at the client width and sets the scroll bars (a
    // control that does not show, at a new size, only notes it: resized_).
    void UpdateLayout();
    // The same, whether the control shows or not.
    void FitToSize();
    void UpdateScrollBars();
    void Scroll(int bar, int code);
    [[nodiscard]] SIZE ViewSize();
    // (x, y) limited to the scroll range of the page in the window (`byThumb`
    // as for ScrollTo).
    [[nodiscard]] POINT ClampScroll(int x, int y, bool byThumb = false);

    std::unique_ptr<THtmlView> view_;
    std::unique_ptr<THtmlDocument> document_;
    std::unique_ptr<TReadPage> deferred_;  // read, waiting for the control to show
    std::uint32_t lastPageRead_ = 0;       // when it last read a page (GetTickCount)
    TPageFileReader pageFile_;             // reads the pages' files, knowing the shown one's
    AnsiString url_;
    AnsiString pendingUrl_;
    AnsiString loadError_;
    AnsiString unavailableText_;
    bool pending_ = false;
    bool keepScroll_ = false;
    bool updatingScrollBars_ = false;
    SIZE viewport_{};       // the size the page was last laid out for
    bool resized_ = false;  // the control took a new size while it did not show
    unsigned pendingToken_ = 0;
    int scrollX_ = 0;
    int scrollY_ = 0;
    // The vertical thumb is being dragged (its moves took the page along).
    bool thumbDragged_ = false;
    // The keyboard reached the page with Tab (its focus is shown), not with
    // a click in it or the activation of its window.
    bool tabbedInto_ = false;
    // A left press that may become a drag selection, where it was (client
    // coordinates), and whether the mouse has moved far enough to drag.
    bool selecting_ = false;
    bool dragging_ = false;
    POINT pressAt_{};
    // The last double click (message time and client point): a press soon
    // after it at the same place is a triple click.
    LONG doubleClickTime_ = 0;
    POINT doubleClickAt_{};
    bool doubleClicked_ = false;
    int loadCount_ = 0;
    int refreshCount_ = 0;
};
