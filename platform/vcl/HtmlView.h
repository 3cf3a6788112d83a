// THtmlView: one HTML page parsed, laid out and painted through the drawing
// layer. It is the engine under the web-browser control: the control owns a
// view, feeds it the page's bytes and its address, lays it out at the width
// of its client area and asks it to paint with the document scrolled by an
// offset. The HTML and CSS engine behind it (litehtml) stays inside the
// view's own files (HtmlContainer.h and the Html*.h it includes, which no
// other code includes); text goes through the drawing layer's fonts,
// pictures through the framework's graphic classes (every format TPicture
// knows by extension), backgrounds and borders through plain GDI fills.
//
// Tables keep the width they are given: cells' fixed widths give way when
// they cannot all fit (see TTableElement in HtmlStyle.h).
//
// Text can be selected as a reader selects it: from one place in the page's
// words to another (a drag), a word, a paragraph or everything; the view
// paints the selected part in the selection colours and gives its text.
//
// A page the program grows by appending to it (the chat room's page) costs
// the same to show at its thousandth block as at its first: the view lays a
// page out in pieces where that gives the picture of the page laid out
// whole (see "The page in pieces" in HtmlPieces.h), keeps of each piece
// only what it draws, its text and its links, and when the same page is
// loaded again having only grown, lays out only what was added. Pages it
// cannot cut are laid out whole, as one document of the engine kept live.
//
// A page in pieces is laid out from its top as far as it is shown: a load
// lays out the first screen (the viewport's height), a scroll what it
// shows (LayOutShown), Draw what it paints, and what answers about the
// whole page (its size, its text, Select All) the rest; nothing else lays
// it out, and a caller sizes its scroll bar by EstimatedHeight until then.
// A room of a thousand cards opens at about the cost of one of ten. Shown
// at its end before that (End pressed), the page's end is laid out apart
// and the middle waits (LayOutEnd), so the end costs a screen too; so does
// a new width, which keeps the reader's place (SetViewport), and a
// selection outlives the parts laid out apart that it was made on.
//
// A long table's columns take their widths from the rows whose text makes
// them the widest; a row reached later that needs more (a larger font or a
// picture in a cell) widens its column for every row, the rows laid out
// before laid out again. Whatever lays out as the page is reached may do
// that (a scroll, Draw, the page's size, a new viewport): the picture
// already shown then changes from the top, which TakeRepaintFrom tells.
//
// A page may come in UTF-8 (with or without a byte-order mark) or in
// Windows-1252, the text the program writes (HtmlBytesToUtf8 decides). Style sheets and pictures the page names are
// asked of the host by their resolved address; a host that cannot give them
// leaves the page without them.
//
// Ownership: the view owns the document (or the pieces), its fonts and its decoded pictures;
// the host outlives the view. GUI thread only.
#pragma once

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Strings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace html {
class THtmlContainer;
}  // namespace html

// What a view asks of the control that shows it.
class THtmlViewHost {
public:
    // The bytes at a resolved address (a file path or an http address); false
    // when they cannot be had.
    virtual bool LoadResource(const AnsiString& url, std::string& bytes) = 0;
    // The user clicked a link; `url` is resolved against the page's address.
    virtual void AnchorClicked(const AnsiString& url) = 0;

protected:
    ~THtmlViewHost() = default;
};

class THtmlView {
public:
    // `host` may be null: then nothing outside the page loads and links do nothing.
    explicit THtmlView(THtmlViewHost* host);
    ~THtmlView();
    THtmlView(const THtmlView&) = delete;
    THtmlView& operator=(const THtmlView&) = delete;

    // The face and pixel size of text no style sheet sizes (a browser's
    // "Times New Roman" at 16 pixels unless changed). Takes effect at the next Load.
    void SetDefaultFont(const AnsiString& face, int pixelSize);

    // Parses the page (any bytes; malformed HTML is repaired, never refused)
    // with `url` as the address relative references resolve against. The
    // page is laid out at the viewport width. The selection is dropped,
    // unless `keepSelection` asks to keep it and the new page has the same
    // text at the same place in its words (a page that only grew).
    // The same address with the bytes shown and more after them lays out
    // only those (the pictures of the page are not read again then); with
    // the very bytes shown it changes nothing but the selection.
    // With `top` (the page y of the window's top, for a window that keeps
    // its place): a table of rows read again in place (an order page after
    // a notice) keeps the reader's place as a new width does (at the end,
    // the end; elsewhere the first line shown, moved with its rows), lays
    // out that screen first and sets `top` to where it now stands.
    void Load(std::string_view bytes, const AnsiString& url, bool keepSelection = false, int* top = nullptr);
    // The same, the page's text taking the memory of `bytes` where it can
    // (a page in UTF-8): `bytes` is left holding memory of the page it
    // replaces, for the caller's next read (its text unspecified), so a
    // megabyte page is neither copied nor given new memory.
    void Load(std::string&& bytes, const AnsiString& url, bool keepSelection = false, int* top = nullptr);
    // The page shown with `more` after its bytes, as Load would take the
    // whole (for a caller that knows the page only grew, and read only what
    // it gained).
    void LoadMore(std::string_view more, bool keepSelection = false);
    // Lays out ahead, a step a call, the page the next Load will give
    // (`bytes`, read whole from `url`) at the size `width` x `height`: an
    // order page's index of rows and its columns' widths first, then its
    // first screen, a piece of rows a step; the page read again with rows
    // changed (a notice) is read in place on what was laid out. The page
    // shown stays as it is. The next Load from that address at that width
    // shows what was laid out ahead, with nothing laid out then for the
    // same bytes (other bytes read in place on it), unless a selection of
    // the page shown asks to be kept. Nothing for a page without such a
    // table. True while steps are left.
    bool ReadAhead(std::string_view bytes, const AnsiString& url, int width, int height);
    // The page's bytes as given to Load (with what LoadMore added).
    [[nodiscard]] std::string_view Bytes() const;
    // Lays every page out whole, as one document, the engine's own way (the
    // picture a page in pieces must match; memory and time grow with the
    // page). Takes effect at the next Load.
    void SetOneDocument(bool whole);
    // How much of the page's source the last Load or new layout laid out,
    // in bytes (a piece is laid out with the page's head): 0 when nothing
    // changed. What is laid out later, as the page is reached, is not in it.
    [[nodiscard]] std::size_t LastLayoutBytes() const;
    // How much source all the layouts since the view was made took, in
    // bytes (pieces laid out again with the next included).
    [[nodiscard]] std::size_t LaidOutBytes() const;
    // Whether a page that begins with `start` (its bytes as read, more to
    // come) would be laid out from them with its first piece ending before
    // their end: false for a page laid out whole, or whose first piece runs
    // past them (one big table), which laid out from its start would be
    // laid out again whole when the rest came.
    [[nodiscard]] bool FirstPieceEndsIn(std::string_view start) const;
    // Whether bytes a page gained, `added`, hold a place to cut it: bytes
    // with none (the rows of an order page read after its header) are
    // read whole before they are laid out, as a start with none is.
    [[nodiscard]] bool AddedBytesHoldACut(std::string_view added) const;
    // Where the last Load, LoadMore or new layout changed the picture: the
    // page's y from which it is to be painted again (0 for a new page or
    // layout, or a selection that changed; INT_MAX when nothing changed; the
    // top of what was added for a page that only grew).
    [[nodiscard]] int ChangedFrom() const;
    // Drops the document.
    void Clear();
    [[nodiscard]] bool Loaded() const;
    // The page text as UTF-8, as it was parsed.
    [[nodiscard]] const std::string& Source() const;
    // The address the page was loaded from (or the one its <base> names).
    [[nodiscard]] const AnsiString& Url() const;

    // The visible area: the width the page is laid out in and the height
    // media queries and fixed boxes see. Lays the page out again when the
    // size changes. `top`, when given, is the page y at the window's top:
    // a page in pieces keeps the reader's place there (at the page's end,
    // the end; elsewhere the first line shown) and lays out that screen
    // first, apart where it is far from the top (see LayOutEnd), `top`
    // set to where the place now stands (INT_MAX: the page's end); the
    // rest is laid out as it is shown or asked about. A selection is
    // kept meanwhile (copying gives its text) and shown again when its part
    // is laid out.
    void SetViewport(int width, int height, int* top = nullptr);
    // The laid-out size of the page (0 x 0 without a document): the page is
    // laid out to its end first.
    [[nodiscard]] int ContentWidth() const;
    [[nodiscard]] int ContentHeight() const;

    // --- A page laid out as far as it is shown ------------------------------------
    // Whether the page is laid out to its end (a page laid out whole always is).
    [[nodiscard]] bool LaidOutWhole() const;
    // Lays the page out at least down to page y `bottom` (INT_MAX: to its end).
    void LayOutTo(int bottom);
    // Where what was laid out as the page was reached, since the last call,
    // changed the picture already shown (a row that widened a column: 0,
    // the whole page), as a page y to paint again from; INT_MAX: nowhere.
    // A caller that shows the page asks after each call that may lay out
    // (LayOutTo, LayOutShown, LayOutEnd, Draw, ContentWidth, ContentHeight,
    // SetViewport, Select All, BodyText) and paints again from there.
    [[nodiscard]] int TakeRepaintFrom();
    // The page's height laid out, and for the rest of its body the height
    // the bytes laid out had for as many bytes: ContentHeight once the page
    // is laid out to its end. The width is the width laid out.
    [[nodiscard]] int EstimatedHeight() const;
    [[nodiscard]] int EstimatedWidth() const;
    // The page loaded is the start of its file, which has `bytes` more
    // (until the next Load or LoadMore): EstimatedHeight counts them with
    // the rest of the body.
    void SetToCome(std::size_t bytes);

    // --- The end before the middle --------------------------------------------------
    // A long page shown at its end (End pressed, the chat scrolled to its
    // last line) before it is laid out that far has its end laid out apart:
    // `height` pixels of it at least (a screen), from a cut near the end
    // (the rest from the top when little is left between), placed at the
    // bottom of the page's estimated height. The middle is laid out from
    // the top as it is reached (LayOutShown, LayOutTo); when it reaches the end, the end
    // moves to where the page truly ends (TakeEndMove). Meanwhile the page
    // draws, points, grows and selects at its end (the selection goes to
    // the page's text when the middle reaches it); a selection dragged out
    // of the end lays the end out on up to the pointer; Select All, its text
    // and its size lay the page out to its end first.
    void LayOutEnd(int height);
    // Lays out what the page shows between page y `top` and `bottom`: from
    // the top down, or the end laid out apart further up or down, whichever
    // is nearer (Draw lays out so what it paints). A place of the page's
    // estimated height (the scroll bar's thumb dragged there:
    // `byEstimate`) far from both in a page read to its end is laid out
    // from the page's end up, or as a stretch of the middle apart, placed
    // where the estimate puts its bytes, which the end's move then corrects.
    void LayOutShown(int top, int bottom, bool byEstimate = false);
    // How far down the end laid out apart moved since the last call (0:
    // not at all), and from which page y, into `from`: everything at or
    // below it moved, so a caller showing it scrolls as far to show the same.
    [[nodiscard]] int TakeEndMove(int& from);

    // Paints the part of the page inside `clip` (device coordinates of `dc`)
    // with the page's top-left corner at (x, y), the selected text in the
    // selection colours (COLOR_HIGHLIGHTTEXT on COLOR_HIGHLIGHT). Paints
    // nothing without a document; the caller fills the background.
    void Draw(HDC dc, int x, int y, const RECT& clip);

    // Mouse over the page at page point (x, y), which is client point
    // (clientX, clientY). True when something on the page changed its look
    // (hover styles) and should be painted again. A click on a link reaches
    // the host's AnchorClicked from MouseUp, unless `followLinks` is false (a
    // press that ended a drag selection).
    bool MouseMove(int x, int y, int clientX, int clientY);
    bool MouseDown(int x, int y, int clientX, int clientY);
    bool MouseUp(int x, int y, int clientX, int clientY, bool followLinks = true);
    bool MouseLeave();
    // The CSS cursor name under the mouse ("auto", "pointer" over links ...).
    [[nodiscard]] const AnsiString& CursorName() const;

    // --- Selection -------------------------------------------------------------
    // A place in the text is the one nearest a page point: inside a word,
    // the gap between two characters nearest it; beside a line, that line's
    // nearer end. Each call answers whether the selection changed (the
    // caller paints again).
    // A press: an empty selection at the point (the old one is cleared).
    bool SelectFrom(int x, int y);
    // A drag or a Shift+click: the selection runs from where it started to
    // the point, either way.
    bool SelectTo(int x, int y);
    // A double click: the word under the point (a run of letters and digits,
    // or of other marks, or of blanks).
    bool SelectWord(int x, int y);
    // A triple click: the whole block of text (paragraph, cell) under the point.
    bool SelectParagraph(int x, int y);
    bool SelectAll();
    bool ClearSelection();
    [[nodiscard]] bool HasSelection() const;
    // The selected text as a reader copies it: the words with single blanks
    // between them, a tab between the cells of a table row and a line break
    // between other blocks and at each <br>. UTF-16; empty without a
    // selection.
    [[nodiscard]] WideString SelectedText() const;

    // The text of the page's body as laid out words (the innerText of the
    // body), UTF-16; empty without a document.
    [[nodiscard]] WideString BodyText() const;
    // The colour the page asks its canvas to have with <body bgcolor>, or
    // `fallback` when it names none (style-sheet backgrounds paint themselves).
    [[nodiscard]] COLORREF PageColor(COLORREF fallback) const;
    // The text of the page's <title>.
    [[nodiscard]] const AnsiString& Title() const;

private:
    std::unique_ptr<html::THtmlContainer> container_;
    // The page to come laid out ahead (ReadAhead): the whole state of a
    // page, kept apart from the one shown until a Load shows it.
    std::unique_ptr<html::THtmlContainer> ahead_;

    // Before a load of `bytes`: when the page laid out ahead is from their
    // address at the view's width and nothing of the page shown is to be
    // kept, it takes the place of the page shown, and true when it is of
    // these very bytes (false when the load is left to do on it: of other
    // bytes, or only its index of rows read); else it is let go.
    bool TakeReadAhead(std::string_view bytes, const AnsiString& url, bool keepSelection);
    // Lets go of what ReadAhead laid out.
    void DropReadAhead();
};

// --- Helpers the control shares -------------------------------------------------
// The page's bytes as UTF-8: after a UTF-8 byte-order mark the rest is
// UTF-8; a page whose meta tag declares windows-1252, iso-8859-1 (or
// us-ascii) is read as Windows-1252; otherwise valid UTF-8 is kept and
// anything else is read as Windows-1252.
[[nodiscard]] std::string HtmlBytesToUtf8(std::string_view bytes);
// The source text between the body's start and end tags (to the end when the
// page never closes its body); the whole text when there is no body tag (a
// feed fetched as a page).
[[nodiscard]] std::string_view HtmlBodySource(std::string_view source);
// `reference` resolved against the address `base`. Addresses with a scheme
// (http, https, file ...) and absolute paths stand as they are; http
// references resolve by the host and path of `base`, others against the
// folder of `base` as a file path. An empty text for a reference to a place
// in the same page ("#name").
[[nodiscard]] AnsiString ResolveHtmlUrl(const AnsiString& base, const AnsiString& reference);
// True for http and https addresses (any case).
[[nodiscard]] bool IsHttpUrl(std::string_view url);
// A file:// address as a file path (percent escapes decoded; "file:///C:/x"
// gives "C:/x"); any other text unchanged.
[[nodiscard]] AnsiString FileUrlToPath(const AnsiString& url);
