// TCustomGrid, TDrawGrid and TInplaceEdit: layout, painting, the current
// cell, scroll bars and the in-place editor.
//
// Contents: types | TInplaceEdit | TCustomGrid: sizes, layout, painting,
// moving, scroll bars, editing, input | TDrawGrid
#include "platform/vcl/Grid.h"

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ControlWindow.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

#include <algorithm>

// ===== Types ===============================================================

const TTypeInfo& EnumTypeInfo(TGridOption)
{
    // Built once, on the first call, and kept for later calls; each name sits at its option's
    // ordinal position in the list, so a stream's "Options" set is read and written by these
    // names.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TGridOption", {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                        "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving", "goEditing",
                        "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking"});
    return info;
}

namespace {

// A drag makes no column narrower: a width of one pixel or none would leave
// an edge that cannot be told from its neighbour's.
constexpr int kMinDraggedColWidth = 2;

// True for a rectangle with no width or no height. That includes the RECT{} that CellRect returns
// for a cell out of view, so callers use it to tell "not shown" from a real cell.
bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

// ===== TInplaceEdit ========================================================

TInplaceEdit::TInplaceEdit(TComponent* owner) : TCustomEdit(owner)
{
    // The editor starts hidden, borderless and out of the tab order; ShowEditor and UpdateEditor
    // place it over the current cell and show it, and the grid moves focus into it itself.
    SetBorderStyle(bsNone);
    SetParentColor(false);
    SetVisible(false);
    SetTabStop(false);
}

const TMessageMap& TInplaceEdit::MessageMap()
{
    // Chains to the edit's own map and adds only WM_GETDLGCODE, so every other message keeps its
    // TCustomEdit handling.
    static const TMessageMap map(&TCustomEdit::MessageMap(), {
                                                                 OnMessage<&TInplaceEdit::WMGetDlgCode>(WM_GETDLGCODE),
                                                             });
    return map;
}

void TInplaceEdit::CreateParams(TCreateParams& params)
{
    TCustomEdit::CreateParams(params);
    // With ES_AUTOHSCROLL, text wider than the cell scrolls inside the editor instead of stopping
    // at the cell's right edge.
    params.Style |= ES_AUTOHSCROLL;
}

void TInplaceEdit::WMGetDlgCode(TMessage& message)
{
    // The base result comes first and the grid's needs are added to it. Arrows, characters and all
    // keys are wanted, so Enter and Escape reach KeyDown instead of the dialog manager. Tab is
    // wanted only while the grid keeps Tab for stepping between cells.
    Inherited<TInplaceEdit>(message);
    message.Result |= DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    if (grid_ != nullptr && grid_->KeepsTab())
        message.Result |= DLGC_WANTTAB;
}

void TInplaceEdit::KeyDown(WORD& key, TShiftState shift)
{
    // The edit's own handling, and with it any OnKeyDown handler, runs first. Keys that move
    // between cells or end an edit then go to the grid, and zeroing the key keeps the edit from
    // acting on them as well. Left, Right, Home and End are not in the list, so they still move
    // the caret inside the text.
    TCustomEdit::KeyDown(key, shift);
    if (grid_ == nullptr)
        return;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_F2:
        grid_->KeyDown(key, shift);
        key = 0;
        break;
    case VK_TAB:
        // Tab reaches the grid only with goTabs; without it the key stays with the edit and its
        // default handling.
        if (grid_->Options().Contains(goTabs)) {
            grid_->KeyDown(key, shift);
            key = 0;
        }
        break;
    default: break;
    }
}

void TInplaceEdit::KeyPress(char& key)
{
    // Enter, Escape and Tab were handled as keys; as characters they would
    // only beep or land in the text.
    if (key == '\r' || key == '\x1b' || key == '\t') {
        key = 0;
        return;
    }
    // Printable characters that CanEditAcceptKey rejects become 0 before the edit sees them, so
    // they never reach the text.
    if (grid_ != nullptr && key >= ' ' && !grid_->CanEditAcceptKey(key))
        key = 0;
    TCustomEdit::KeyPress(key);
}

void TInplaceEdit::Change()
{
    TCustomEdit::Change();
    // EditChanged fires only for a user's change. While ResetEditText writes the cell's text it
    // clears editorMode_, so that write does not reach EditChanged, and an unmodified edit does
    // not either.
    if (grid_ != nullptr && grid_->editorMode_ && Modified())
        grid_->EditChanged();
}

// ===== TCustomGrid: construction ===========================================

TCustomGrid::TCustomGrid(TComponent* owner) : TCustomControl(owner)
{
    // The current cell, the anchor and the top-left cell start at (1, 1), the first cell after one
    // fixed column and one fixed row. Widths and heights get one default entry per initial column
    // and row.
    controlStyle_ = {csCaptureMouse, csOpaque, csDoubleClicks, csClickEvents};
    options_ = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    tabStopByDefault_ = true;
    SetTabStop(true);
    current_ = anchor_ = topLeft_ = {1, 1};
    colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
    rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::Publish(TPublisher<TCustomGrid>& p)
{
    // A property whose value equals its Default here is left out when a form is streamed.
    p.Property("BorderStyle", &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle).Default(bsSingle);
    p.Color("FixedColor", &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor).Default(clBtnFace);
    p.Property("DefaultDrawing", &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).Default(true);
}

const TMessageMap& TCustomGrid::MessageMap()
{
    // Grid messages are added on top of TCustomControl's map; any message not listed falls through
    // to the base map.
    static const TMessageMap map(&TCustomControl::MessageMap(),
                                 {
                                     OnMessage<&TCustomGrid::WMGetDlgCode>(WM_GETDLGCODE),
                                     OnMessage<&TCustomGrid::WMVScroll>(WM_VSCROLL),
                                     OnMessage<&TCustomGrid::WMHScroll>(WM_HSCROLL),
                                     OnMessage<&TCustomGrid::WMSetFocus>(WM_SETFOCUS),
                                     OnMessage<&TCustomGrid::WMKillFocus>(WM_KILLFOCUS),
                                     OnMessage<&TCustomGrid::WMEraseBkgnd>(WM_ERASEBKGND),
                                     OnMessage<&TCustomGrid::WMSetCursor>(WM_SETCURSOR),
                                     OnMessage<&TCustomGrid::WMCaptureChanged>(WM_CAPTURECHANGED),
                                     OnMessage<&TCustomGrid::CMFontChanged>(CM_FONTCHANGED),
                                 });
    return map;
}

// ===== TCustomGrid: sizes ==================================================

void TCustomGrid::SetColCount(int value)
{
    // At least one column is kept. If the new count would not exceed the fixed columns, the fixed
    // count drops to one less than the count, keeping the rule SetFixedCols enforces. Example: 3
    // fixed columns, SetColCount(2) gives 1 fixed column.
    value = std::max(value, 1);
    if (value <= fixedCols_)
        fixedCols_ = value - 1;
    ChangeSize(value, rowCount_);
}

void TCustomGrid::SetRowCount(int value)
{
    // Same rule as SetColCount, for rows: at least one row, and the fixed rows stay fewer than the
    // rows.
    value = std::max(value, 1);
    if (value <= fixedRows_)
        fixedRows_ = value - 1;
    ChangeSize(colCount_, value);
}

// Nothing happens when neither count changes. An open editor is closed first, which writes its
// modified text back while the old sizes still hold. resize keeps the existing widths and heights
// and gives new columns and rows the defaults.
void TCustomGrid::ChangeSize(int colCount, int rowCount)
{
    if (colCount == colCount_ && rowCount == rowCount_)
        return;
    if (editorMode_)
        HideEditor();
    const int oldCols = colCount_;
    const int oldRows = rowCount_;
    colCount_ = colCount;
    rowCount_ = rowCount;
    colWidths_.resize(static_cast<size_t>(colCount_), defaultColWidth_);
    rowHeights_.resize(static_cast<size_t>(rowCount_), defaultRowHeight_);
    auto clampCoord = [this](TGridCoord& c) {
        // The lower bound is min(fixed, count - 1) so that it can never exceed the upper bound,
        // which std::clamp requires. The three coordinates end up inside the new counts.
        c.X = std::clamp(c.X, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
        c.Y = std::clamp(c.Y, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
    };
    clampCoord(current_);
    clampCoord(anchor_);
    clampCoord(topLeft_);
    // After clamping, the top-left cell may still be past the last scroll position. Capping it at
    // MaxFirst leaves no blank space after the last column or row.
    topLeft_.X = std::min(topLeft_.X, MaxFirst(true));
    topLeft_.Y = std::min(topLeft_.Y, MaxFirst(false));
    // SizeChanged receives the old counts; the new ones are already stored in colCount_ and
    // rowCount_.
    SizeChanged(oldCols, oldRows);
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedCols(int value)
{
    // Negative values count as 0. At least one scrolling column must remain, otherwise this
    // throws. The current cell, the anchor and the top-left cell are then moved out of the fixed
    // area if they fall inside it.
    value = std::max(value, 0);
    if (value >= colCount_)
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    if (value == fixedCols_)
        return;
    fixedCols_ = value;
    current_.X = std::max(current_.X, fixedCols_);
    anchor_.X = std::max(anchor_.X, fixedCols_);
    topLeft_.X = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, MaxFirst(true)));
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int value)
{
    // Same as SetFixedCols, for rows: it throws unless at least one scrolling row remains, and it
    // moves the row coordinates out of the fixed area.
    value = std::max(value, 0);
    if (value >= rowCount_)
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    if (value == fixedRows_)
        return;
    fixedRows_ = value;
    current_.Y = std::max(current_.Y, fixedRows_);
    anchor_.Y = std::max(anchor_.Y, fixedRows_);
    topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, MaxFirst(false)));
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    // Every column gets the new default width, so widths set per column are discarded. A negative
    // value counts as 0.
    defaultColWidth_ = std::max(value, 0);
    colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
    UpdateScrollRange();
    UpdateEditor();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    // Every row gets the new default height, so heights set per row are discarded. SizeChanged is
    // called with the unchanged counts.
    defaultRowHeight_ = std::max(value, 0);
    rowHeights_.assign(static_cast<size_t>(rowCount_), defaultRowHeight_);
    SizeChanged(colCount_, rowCount_);
    UpdateScrollRange();
    UpdateEditor();
    Invalidate();
}

int TCustomGrid::ColWidths(int index) const
{
    // An index out of range reads as the default width instead of throwing, unlike SetColWidths.
    if (index < 0 || index >= colCount_)
        return defaultColWidth_;
    return colWidths_[static_cast<size_t>(index)];
}

void TCustomGrid::SetColWidths(int index, int value)
{
    if (index < 0 || index >= colCount_)
        throw EListError(Format("List index out of bounds (%d)", index));
    // A negative width is stored as 0, which leaves the column's span empty, so Paint skips it.
    colWidths_[static_cast<size_t>(index)] = std::max(value, 0);
    UpdateScrollRange();
    UpdateEditor();
    Invalidate();
}

int TCustomGrid::RowHeights(int index) const
{
    // An index out of range reads as the default height, unlike SetRowHeights, which throws.
    if (index < 0 || index >= rowCount_)
        return defaultRowHeight_;
    return rowHeights_[static_cast<size_t>(index)];
}

void TCustomGrid::SetRowHeights(int index, int value)
{
    if (index < 0 || index >= rowCount_)
        throw EListError(Format("List index out of bounds (%d)", index));
    rowHeights_[static_cast<size_t>(index)] = std::max(value, 0);
    UpdateScrollRange();
    UpdateEditor();
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(int value)
{
    // A width of 0 removes every line, because LineAfter then returns 0 for each cell.
    value = std::max(value, 0);
    if (value == gridLineWidth_)
        return;
    gridLineWidth_ = value;
    UpdateScrollRange();
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions value)
{
    if (value == options_)
        return;
    // Clearing goEditing closes an open editor and writes its text back. Turning on goRowSelect
    // collapses the anchor onto the current cell, so the selection becomes the current row.
    options_ = value;
    if (!options_.Contains(goEditing) && editorMode_)
        HideEditor();
    if (options_.Contains(goRowSelect))
        anchor_ = current_;
    Invalidate();
    // The editor is shown only once the window exists; before that CanEditShow would refuse
    // anyway.
    if (options_.Contains(goAlwaysShowEditor) && HandleAllocated())
        ShowEditor();
}

void TCustomGrid::SetFixedColor(TColor value)
{
    if (value == fixedColor_)
        return;
    fixedColor_ = value;
    Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle value)
{
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    // Scroll bars are window styles that CreateParams sets, so a change takes effect only through
    // a new window.
    RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TFormBorderStyle value)
{
    SetControlBorderStyle(*this, borderStyle_, value);
}

// ===== TCustomGrid: layout =================================================

int TCustomGrid::Extent(bool cols, int index) const
{
    // Picks a width or a height, so the layout helpers below serve both axes with one body.
    return cols ? ColWidths(index) : RowHeights(index);
}

// Gives the pixels of the line after cell index. Fixed cells follow the goFixed...Line option, the
// others the plain line option. Example: gridLineWidth_ 1 with goFixedVertLine on and goVertLine
// off gives 1 after fixed column 0 and 0 after column 3.
int TCustomGrid::LineAfter(bool cols, int index) const
{
    const int fixed = cols ? fixedCols_ : fixedRows_;
    const TGridOption fixedLine = cols ? goFixedVertLine : goFixedHorzLine;
    const TGridOption line = cols ? goVertLine : goHorzLine;
    return options_.Contains(index < fixed ? fixedLine : line) ? gridLineWidth_ : 0;
}

// Gives the pixels the fixed cells take, each with its trailing line. Example: 1 fixed column 64
// wide with 1-pixel lines gives 65.
int TCustomGrid::FixedExtent(bool cols) const
{
    const int fixed = cols ? fixedCols_ : fixedRows_;
    int total = 0;
    for (int i = 0; i < fixed; ++i)
        total += Extent(cols, i) + LineAfter(cols, i);
    return total;
}

int TCustomGrid::ClientExtent(bool cols)
{
    const RECT r = ClientRect();
    return cols ? r.right - r.left : r.bottom - r.top;
}

int TCustomGrid::MaxFirst(bool cols)
{
    const int count = cols ? colCount_ : rowCount_;
    const int fixed = cols ? fixedCols_ : fixedRows_;
    const int room = ClientExtent(cols) - FixedExtent(cols);
    int used = 0;
    int first = count;
    while (first > fixed) {
        const int size = Extent(cols, first - 1);
        if (used + size > room && first < count)
            break;
        used += size + LineAfter(cols, first - 1);
        --first;
    }
    return std::max(std::min(first, count - 1), fixed);
}

int TCustomGrid::VisibleColCount()
{
    // Counts the columns from the left column that fit whole in the room; the line after a column
    // counts toward the next one's fit. At least 1 is returned, even when the first column is
    // wider than the room.
    const int room = ClientExtent(true) - FixedExtent(true);
    int used = 0;
    int n = 0;
    for (int i = topLeft_.X; i < colCount_; ++i) {
        if (used + ColWidths(i) > room)
            break;
        used += ColWidths(i) + LineAfter(true, i);
        ++n;
    }
    return std::max(n, 1);
}

int TCustomGrid::VisibleRowCount()
{
    // Same count as VisibleColCount, for rows from the top row, with a minimum of 1.
    const int room = ClientExtent(false) - FixedExtent(false);
    int used = 0;
    int n = 0;
    for (int i = topLeft_.Y; i < rowCount_; ++i) {
        if (used + RowHeights(i) > room)
            break;
        used += RowHeights(i) + LineAfter(false, i);
        ++n;
    }
    return std::max(n, 1);
}

RECT TCustomGrid::CellRect(int col, int row)
{
    // Looks the cell up among the spans now in view. A cell scrolled past, or beyond the client
    // area, gives RECT{}. A partly visible last cell gets its full rectangle, which may reach past
    // the client edge.
    auto find = [](const std::vector<Span>& spans, int index) -> const Span* {
        for (const Span& span : spans)
            if (span.index == index)
                return &span;
        return nullptr;
    };
    const std::vector<Span> cols = SpansInView(true);
    const std::vector<Span> rows = SpansInView(false);
    const Span* c = find(cols, col);
    const Span* r = find(rows, row);
    if (c == nullptr || r == nullptr)
        return RECT{};
    return RECT{c->start, r->start, c->end, r->end};
}

void TCustomGrid::MouseToCell(int x, int y, int& col, int& row)
{
    // The fixed cells come first, then the cells from the top-left one; the scrolled-off cells in
    // between are skipped. Each cell's hit range includes its trailing line, so a click on a line
    // picks the cell before it.
    auto find = [this](bool cols, int pos) {
        const int count = cols ? colCount_ : rowCount_;
        const int fixed = cols ? fixedCols_ : fixedRows_;
        const int first = cols ? topLeft_.X : topLeft_.Y;
        if (pos < 0)
            return -1;
        int at = 0;
        for (int i = 0; i < count; ++i) {
            if (i >= fixed && i < first)
                continue;
            const int size = Extent(cols, i) + LineAfter(cols, i);
            if (pos < at + size)
                return i;
            at += size;
        }
        return -1;
    };
    col = find(true, x);
    row = find(false, y);
    // A miss on either axis, whether left of or above 0 or past the last cell, reports both as -1.
    if (col < 0 || row < 0)
        col = row = -1;
}

TGridCoord TCustomGrid::MouseCoord(int x, int y)
{
    TGridCoord c;
    MouseToCell(x, y, c.X, c.Y);
    return c;
}

// ===== TCustomGrid: painting ===============================================

bool TCustomGrid::InSelection(int col, int row) const
{
    // The bounds are inclusive, and with goRowSelect the selection spans all scrolling columns.
    const TGridRect s = Selection();
    return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

// Builds the [start, end) pixel spans from the client's left or top edge: the fixed cells, then
// the cells from the first scrolling one shown. The loop stops once a span starts at or past the
// room, so the last span may stick out. Example: fixed column 0 of width 64 with a 1-pixel line
// gives {0, 0, 64}, and the next span starts at 65.
std::vector<TCustomGrid::Span> TCustomGrid::SpansInView(bool cols)
{
    std::vector<Span> spans;
    const int count = cols ? colCount_ : rowCount_;
    const int fixed = cols ? fixedCols_ : fixedRows_;
    const int first = cols ? topLeft_.X : topLeft_.Y;
    const int room = ClientExtent(cols);
    int pos = 0;
    for (int i = 0; i < count && pos < room; ++i) {
        if (i >= fixed && i < first)
            continue;
        const int end = pos + Extent(cols, i);
        spans.push_back({i, pos, end});
        pos = end + LineAfter(cols, i);
    }
    return spans;
}

void TCustomGrid::Paint()
{
    TCanvas* canvas = Canvas();
    const RECT client = ClientRect();
    // The grid counts as focused while its editor has the focus, so the focused cell keeps its
    // focus state during an edit.
    const bool focused = Focused() || (inplaceEdit_ != nullptr && inplaceEdit_->Focused());
    const bool editorShown = editorMode_ && inplaceEdit_ != nullptr && inplaceEdit_->Visible();
    const std::vector<Span> cols = SpansInView(true);
    const std::vector<Span> rows = SpansInView(false);
    for (const Span& row : rows) {
        for (const Span& col : cols) {
            const RECT rect{col.start, row.start, col.end, row.end};
            if (IsEmpty(rect))
                continue;
            TGridDrawState state;
            // Fixed cells get only gdFixed and the fixed colour; focus and selection flags go only
            // to scrolling cells.
            const bool fixed = col.index < fixedCols_ || row.index < fixedRows_;
            if (fixed)
                state << gdFixed;
            else {
                if (focused && col.index == current_.X && row.index == current_.Y)
                    state << gdFocused;
                if (InSelection(col.index, row.index))
                    state << gdSelected;
            }
            // The font and brush are reset for each cell, because a previous DrawCell or highlight
            // may have left other colours on the canvas.
            canvas->Font()->Assign(Font());
            canvas->Brush()->SetStyle(bsSolid);
            if (fixed)
                canvas->Brush()->SetColor(fixedColor_);
            else if (HighlightCell(col.index, row.index, state)) {
                canvas->Brush()->SetColor(clHighlight);
                canvas->Font()->SetColor(clHighlightText);
            } else
                canvas->Brush()->SetColor(Color());
            // With defaultDrawing_ off, DrawCell gets the cell unfilled and must paint it itself;
            // the brush is still set up for it.
            if (defaultDrawing_)
                canvas->FillRect(rect);
            DrawCell(col.index, row.index, rect, state);
            if (defaultDrawing_ && fixed && Ctl3D()) {
                // A raised edge: light top and left inside the cell.
                canvas->Pen()->SetColor(clBtnHighlight);
                canvas->Polyline(
                    {POINT{rect.left, rect.bottom - 1}, POINT{rect.left, rect.top}, POINT{rect.right, rect.top}});
            }
            // No focus rectangle is drawn while the editor covers the cell, or when whole rows are
            // selected, since the highlight already marks the row.
            if (defaultDrawing_ && state.Contains(gdFocused) && !editorShown && !options_.Contains(goRowSelect))
                canvas->DrawFocusRect(rect);
        }
    }
    // The right and bottom edges of the drawn area include the trailing line of the last column
    // and row shown.
    const int right = cols.empty() ? 0 : cols.back().end + LineAfter(true, cols.back().index);
    const int bottom = rows.empty() ? 0 : rows.back().end + LineAfter(false, rows.back().index);
    DrawLines(cols, rows, right, bottom);
    // What no cell covers.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    // The strip right of the last column is filled over the full height. The strip below the last
    // row stops at that column edge, so the two fills never overlap. Because WMEraseBkgnd skips
    // erasing, these fills cover the pixels no cell does.
    if (right < client.right)
        canvas->FillRect(RECT{right, 0, client.right, client.bottom});
    if (bottom < client.bottom)
        canvas->FillRect(RECT{0, bottom, std::min(right, static_cast<int>(client.right)), client.bottom});
}

void TCustomGrid::DrawLines(const std::vector<Span>& cols, const std::vector<Span>& rows, int right, int bottom)
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    // Gets the rectangle's right and bottom as r and b, and skips empty rectangles.
    auto fill = [canvas](TColor color, int left, int top, int r, int b) {
        if (r <= left || b <= top)
            return;
        canvas->Brush()->SetColor(color);
        canvas->FillRect(RECT{left, top, r, b});
    };
    // Lines beside fixed cells are the fixed lines (in the shadow colour),
    // the others the grid's lines (silver); each strip is split where the
    // fixed rows or columns end.
    const int fixedBottom = FixedExtent(false);
    const int fixedRight = FixedExtent(true);
    const bool fixedVert = options_.Contains(goFixedVertLine);
    const bool fixedHorz = options_.Contains(goFixedHorzLine);
    // The line after a fixed column runs the whole height in the shadow colour. After a scrolling
    // column, the part beside the fixed rows follows goFixedVertLine and the part below follows
    // goVertLine.
    for (const Span& col : cols) {
        const int width = LineAfter(true, col.index);
        if (width == 0)
            continue;
        const int x = col.end;
        if (col.index < fixedCols_)
            fill(clBtnShadow, x, 0, x + width, bottom);
        else {
            if (fixedVert)
                fill(clBtnShadow, x, 0, x + width, std::min(fixedBottom, bottom));
            if (options_.Contains(goVertLine))
                fill(clSilver, x, fixedBottom, x + width, bottom);
        }
    }
    // Rows mirror the columns: the line after a fixed row spans the whole width, and the line
    // after a scrolling row is split at fixedRight.
    for (const Span& row : rows) {
        const int width = LineAfter(false, row.index);
        if (width == 0)
            continue;
        const int y = row.end;
        if (row.index < fixedRows_)
            fill(clBtnShadow, 0, y, right, y + width);
        else {
            if (fixedHorz)
                fill(clBtnShadow, 0, y, std::min(fixedRight, right), y + width);
            if (options_.Contains(goHorzLine))
                fill(clSilver, fixedRight, y, right, y + width);
        }
    }
}

// Does nothing; the cell keeps only the fill Paint gave it unless a subclass draws.
void TCustomGrid::DrawCell(int, int, const RECT&, TGridDrawState) {}

bool TCustomGrid::HighlightCell(int, int, TGridDrawState state)
{
    // Selected cells are highlighted, except the focused cell. The focused cell is highlighted too
    // when goDrawFocusSelected or goRowSelect is set; the set intersection is non-empty exactly
    // then.
    return state.Contains(gdSelected) &&
           (!state.Contains(gdFocused) || !(options_ * TGridOptions{goDrawFocusSelected, goRowSelect}).Empty());
}

// Out of view, or before the window exists, nothing is invalidated. The rectangle grows by the
// line width to cover the cell's trailing lines. FALSE skips erasing, since Paint fills the area.
void TCustomGrid::InvalidateCell(int col, int row)
{
    if (!HandleAllocated())
        return;
    RECT r = CellRect(col, row);
    if (IsEmpty(r))
        return;
    r.right += gridLineWidth_;
    r.bottom += gridLineWidth_;
    InvalidateRect(Handle(), &r, FALSE);
}

void TCustomGrid::InvalidateRow(int row)
{
    if (!HandleAllocated())
        return;
    const RECT client = ClientRect();
    // The row's vertical extent comes from its first visible cell: column 0 if there are fixed
    // columns, else the left column. The rectangle is then widened to the whole client width.
    RECT r = CellRect(fixedCols_ > 0 ? 0 : topLeft_.X, row);
    if (IsEmpty(r))
        return;
    r.left = 0;
    r.right = client.right;
    r.bottom += gridLineWidth_;
    InvalidateRect(Handle(), &r, FALSE);
}

void TCustomGrid::InvalidateCol(int col)
{
    if (!HandleAllocated())
        return;
    const RECT client = ClientRect();
    // Same as InvalidateRow, turned: the column's horizontal extent comes from its first visible
    // cell, and the rectangle is widened to the full client height.
    RECT r = CellRect(col, fixedRows_ > 0 ? 0 : topLeft_.Y);
    if (IsEmpty(r))
        return;
    r.top = 0;
    r.bottom = client.bottom;
    r.right += gridLineWidth_;
    InvalidateRect(Handle(), &r, FALSE);
}

// ===== TCustomGrid: moving =================================================

TGridRect TCustomGrid::Selection() const
{
    // The normalized rectangle between the current cell and the anchor; either may be the larger.
    TGridRect s;
    s.Left = std::min(current_.X, anchor_.X);
    s.Right = std::max(current_.X, anchor_.X);
    s.Top = std::min(current_.Y, anchor_.Y);
    s.Bottom = std::max(current_.Y, anchor_.Y);
    if (options_.Contains(goRowSelect)) {
        s.Left = fixedCols_;
        s.Right = colCount_ - 1;
    }
    return s;
}

void TCustomGrid::SetSelection(const TGridRect& value)
{
    // The anchor goes to the top-left corner and the current cell moves to the bottom-right one
    // without moving the anchor. MoveColRow still collapses the anchor when goRangeSelect is off
    // or goRowSelect is on.
    anchor_ = {value.Left, value.Top};
    MoveColRow(value.Right, value.Bottom, false, true);
}

bool TCustomGrid::SelectCell(int, int)
{
    // Every cell can be selected here; TDrawGrid asks OnSelectCell.
    return true;
}

void TCustomGrid::SetCol(int value)
{
    // Moving the anchor with the current cell collapses any range to the new cell.
    if (value != current_.X)
        MoveColRow(value, current_.Y, true, true);
}

void TCustomGrid::SetRow(int value)
{
    if (value != current_.Y)
        MoveColRow(current_.X, value, true, true);
}

void TCustomGrid::MoveColRow(int col, int row, bool moveAnchor, bool show)
{
    // Targets are clamped into the scrolling area, so moves past any end stop at the edge cell.
    // SelectCell can veto the move, which then changes nothing.
    col = std::clamp(col, std::min(fixedCols_, colCount_ - 1), colCount_ - 1);
    row = std::clamp(row, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
    if (!SelectCell(col, row))
        return;
    // Leaving the cell closes the editor, which writes its modified text back before the current
    // cell changes.
    if (editorMode_ && (col != current_.X || row != current_.Y))
        HideEditor();
    // The old selection's rows are drawn again without the highlight.
    const TGridRect old = Selection();
    for (int r = old.Top; r <= old.Bottom; ++r)
        InvalidateRow(r);
    current_ = {col, row};
    // The anchor stays put only while a range is being extended under goRangeSelect. Row selection
    // always collapses it.
    if (moveAnchor || !options_.Contains(goRangeSelect) || options_.Contains(goRowSelect))
        anchor_ = current_;
    const TGridRect now = Selection();
    for (int r = now.Top; r <= now.Bottom; ++r)
        InvalidateRow(r);
    if (show)
        ClampInView();
    // With goAlwaysShowEditor the editor reopens on the new cell, but only while the grid has the
    // focus.
    if (options_.Contains(goAlwaysShowEditor) && Focused())
        ShowEditor();
}

void TCustomGrid::ClampInView()
{
    auto firstToShow = [this](bool cols, int index, int first) {
        const int fixed = cols ? fixedCols_ : fixedRows_;
        if (index < fixed)
            return first;
        if (index < first)
            return index;
        const int room = ClientExtent(cols) - FixedExtent(cols);
        int used = 0;
        for (int i = first; i <= index; ++i)
            used += Extent(cols, i) + LineAfter(cols, i);
        while (first < index && used - LineAfter(cols, index) > room) {
            used -= Extent(cols, first) + LineAfter(cols, first);
            ++first;
        }
        return first;
    };
    const int left = firstToShow(true, current_.X, topLeft_.X);
    const int top = firstToShow(false, current_.Y, topLeft_.Y);
    if (left != topLeft_.X)
        SetFirst(true, left);
    if (top != topLeft_.Y)
        SetFirst(false, top);
}

void TCustomGrid::SetLeftCol(int value)
{
    SetFirst(true, value);
}

void TCustomGrid::SetTopRow(int value)
{
    SetFirst(false, value);
}

void TCustomGrid::SetFirst(bool cols, int value)
{
    const int fixed = cols ? fixedCols_ : fixedRows_;
    // The value is clamped between the fixed count and the last scroll position; the outer max
    // keeps the bounds ordered for std::clamp.
    value = std::clamp(value, fixed, std::max(fixed, MaxFirst(cols)));
    int& first = cols ? topLeft_.X : topLeft_.Y;
    if (value == first)
        return;
    first = value;
    // OnTopLeftChanged fires before the scroll bar update and the repaint.
    TopLeftChanged();
    UpdateScrollRange();
    Invalidate();
    UpdateEditor();
}

void TCustomGrid::TopLeftChanged()
{
    // The event fires only when a handler is assigned.
    if (OnTopLeftChanged.Assigned())
        OnTopLeftChanged(this);
}

// ===== TCustomGrid: scroll bars ============================================

void TCustomGrid::UpdateScrollRange()
{
    // Before the window exists there is no bar to set. updatingScroll_ makes a nested call return
    // at once while SetScrollInfo runs, since showing or hiding a bar changes the client size.
    if (!HandleAllocated() || updatingScroll_)
        return;
    updatingScroll_ = true;
    auto set = [this](int bar, bool cols) {
        const int fixed = cols ? fixedCols_ : fixedRows_;
        const int count = cols ? colCount_ : rowCount_;
        const int first = cols ? topLeft_.X : topLeft_.Y;
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = 0;
        // Positions count only scrolling cells, from 0 to count - fixed - 1. Example: 5 columns
        // with 1 fixed gives range 0..3, and left column 3 gives position 2.
        si.nMax = std::max(0, count - fixed - 1);
        si.nPage = static_cast<UINT>(cols ? VisibleColCount() : VisibleRowCount());
        // Everything fits: a page wider than the range hides the bar.
        if (MaxFirst(cols) <= fixed)
            si.nPage = static_cast<UINT>(si.nMax + 1);
        si.nPos = first - fixed;
        SetScrollInfo(Handle(), bar, &si, TRUE);
    };
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        set(SB_VERT, false);
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        set(SB_HORZ, true);
    updatingScroll_ = false;
}

void TCustomGrid::ScrollMessage(int bar, int code, int thumb)
{
    // The thumb position is relative to the first scrolling cell, so fixed is added back. Every
    // target goes through SetFirst, which clamps it.
    const bool cols = bar == SB_HORZ;
    const int fixed = cols ? fixedCols_ : fixedRows_;
    const int first = cols ? topLeft_.X : topLeft_.Y;
    const int page = cols ? VisibleColCount() : VisibleRowCount();
    switch (code) {
    case SB_LINEUP: SetFirst(cols, first - 1); break;
    case SB_LINEDOWN: SetFirst(cols, first + 1); break;
    case SB_PAGEUP: SetFirst(cols, first - page); break;
    case SB_PAGEDOWN: SetFirst(cols, first + page); break;
    case SB_THUMBTRACK:
        // Without goThumbTracking the grid moves only on SB_THUMBPOSITION, when the thumb is
        // released.
        if (!options_.Contains(goThumbTracking))
            break;
        SetFirst(cols, fixed + thumb);
        break;
    case SB_THUMBPOSITION: SetFirst(cols, fixed + thumb); break;
    case SB_TOP: SetFirst(cols, fixed); break;
    case SB_BOTTOM: SetFirst(cols, MaxFirst(cols)); break;
    default: break;
    }
}

void TCustomGrid::WMVScroll(TMessage& message)
{
    ScrollMessage(SB_VERT, message.WParamLo(), ScrollThumbPosition(this, SB_VERT, message));
    // A result of 0 marks the message handled.
    message.Result = 0;
}

void TCustomGrid::WMHScroll(TMessage& message)
{
    ScrollMessage(SB_HORZ, message.WParamLo(), ScrollThumbPosition(this, SB_HORZ, message));
    message.Result = 0;
}

bool TCustomGrid::DoMouseWheelDown(TShiftState shift, POINT mousePos)
{
    // Unless an event took it, a notch down moves one row down.
    if (TCustomControl::DoMouseWheelDown(shift, mousePos))
        return true;
    // The wheel moves the current cell as the arrow keys do, so the view follows the cell instead
    // of scrolling alone. The notch counts as handled either way.
    WORD key = VK_DOWN;
    KeyDown(key, {});
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState shift, POINT mousePos)
{
    if (TCustomControl::DoMouseWheelUp(shift, mousePos))
        return true;
    WORD key = VK_UP;
    KeyDown(key, {});
    return true;
}

// ===== TCustomGrid: editing ================================================

bool TCustomGrid::CanEditShow()
{
    // The editor can open only for a scrolling cell, with goEditing on, goRowSelect off and a
    // window.
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && current_.X >= fixedCols_ &&
           current_.Y >= fixedRows_ && HandleAllocated();
}

void TCustomGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TCustomGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    if (inplaceEdit_ == nullptr) {
        // The editor is made on first use, with the grid as owner and parent. Notification clears
        // the pointer if the editor is removed.
        inplaceEdit_ = New<TInplaceEdit>(this);
        inplaceEdit_->grid_ = this;
        inplaceEdit_->SetParent(this);
    }
    // The cell's text is loaded only on the step into edit mode. A repeated call keeps what the
    // user typed and only repositions the editor.
    const bool wasShown = editorMode_;
    editorMode_ = true;
    if (!wasShown)
        ResetEditText();
    UpdateEditor();
    // The focus goes to the editor only if the grid has it.
    if (Focused())
        inplaceEdit_->SetFocus();
}

void TCustomGrid::ResetEditText()
{
    if (inplaceEdit_ == nullptr)
        return;
    const bool mode = editorMode_;
    editorMode_ = false;  // the text written now is no user change
    // The editor takes the grid's font. Clearing Modified and selecting all makes the first
    // keystroke replace the cell's text.
    inplaceEdit_->SetFont(Font());
    inplaceEdit_->SetText(GetEditText(current_.X, current_.Y));
    inplaceEdit_->SetModified(false);
    inplaceEdit_->SelectAll();
    editorMode_ = mode;
}

void TCustomGrid::UpdateEditor()
{
    if (!editorMode_ || inplaceEdit_ == nullptr)
        return;
    // A current cell scrolled out of view hides the editor, but editor mode stays on. SetFirst
    // calls this again, so the editor reappears when the cell is back in view.
    const RECT r = CellRect(current_.X, current_.Y);
    if (IsEmpty(r)) {
        inplaceEdit_->SetVisible(false);
        return;
    }
    inplaceEdit_->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    inplaceEdit_->SetVisible(true);
}

void TCustomGrid::HideEditor()
{
    // hidingEditor_ stops reentry while the text is written back and the focus is moved, since
    // WMSetFocus checks it. If SetEditText throws, the flag is reset and the editor stays open in
    // edit mode.
    if (!editorMode_ || hidingEditor_)
        return;
    hidingEditor_ = true;
    try {
        UpdateText();
    } catch (...) {
        hidingEditor_ = false;
        throw;
    }
    const bool hadFocus = inplaceEdit_ != nullptr && inplaceEdit_->Focused();
    editorMode_ = false;
    if (inplaceEdit_ != nullptr)
        inplaceEdit_->SetVisible(false);
    // The focus returns to the grid only if the editor had it.
    if (hadFocus && CanFocus())
        SetFocus();
    hidingEditor_ = false;
    // The cell is repainted to show the text just written.
    InvalidateCell(current_.X, current_.Y);
}

void TCustomGrid::UpdateText()
{
    // Only modified text is written back. Clearing Modified afterwards keeps a second call from
    // writing it again.
    if (editorMode_ && inplaceEdit_ != nullptr && inplaceEdit_->Modified()) {
        SetEditText(current_.X, current_.Y, inplaceEdit_->Text());
        inplaceEdit_->SetModified(false);
    }
}

// ===== TCustomGrid: input ==================================================

void TCustomGrid::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // Scroll bars and the border are window styles. A single border becomes a client edge with
    // Ctl3D and a plain WS_BORDER without it.
    params.Style |= WS_TABSTOP;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
        params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
        params.Style |= WS_HSCROLL;
    if (borderStyle_ == bsSingle) {
        if (Ctl3D())
            params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            params.Style |= WS_BORDER;
    }
}

void TCustomGrid::CreateWnd()
{
    TCustomControl::CreateWnd();
    // The scroll bars are set up only now, because UpdateScrollRange does nothing until the handle
    // exists.
    UpdateScrollRange();
}

void TCustomGrid::BoundsChanged(bool sizeChanged)
{
    TCustomControl::BoundsChanged(sizeChanged);
    // A move without a resize changes no layout. After a resize, a larger client can lower
    // MaxFirst, so the top-left cell is clamped again to leave no blank space after the last cell.
    if (!sizeChanged)
        return;
    SizeChanged(colCount_, rowCount_);
    topLeft_.X = std::clamp(topLeft_.X, fixedCols_, std::max(fixedCols_, MaxFirst(true)));
    topLeft_.Y = std::clamp(topLeft_.Y, fixedRows_, std::max(fixedRows_, MaxFirst(false)));
    UpdateScrollRange();
    UpdateEditor();
}

void TCustomGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // An editor destroyed elsewhere leaves no pointer behind, and edit mode ends with it.
    if (operation == opRemove && component != nullptr && component == inplaceEdit_) {
        inplaceEdit_ = nullptr;
        editorMode_ = false;
    }
}

bool TCustomGrid::KeepsTab() const
{
    // Tab steps from cell to cell; a grid that selects whole rows is a list
    // of rows, and Tab, kept in it, would never leave it for the controls
    // after it (the administration windows' buttons).
    return options_.Contains(goTabs) && !options_.Contains(goRowSelect);
}

void TCustomGrid::TabOut(bool forward)
{
    // Nothing happens when the grid has no parent form.
    if (TCustomForm* form = GetParentForm())
        form->SelectNext(this, forward, true);
}

void TCustomGrid::WMGetDlgCode(TMessage& message)
{
    // Replaces the result rather than adding to the base one. Arrows are always wanted, Tab only
    // while the grid keeps it, and characters only while editing is allowed.
    message.Result = DLGC_WANTARROWS;
    if (KeepsTab())
        message.Result |= DLGC_WANTTAB;
    if (options_.Contains(goEditing))
        message.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::WMSetFocus(TMessage& message)
{
    Inherited<TCustomGrid>(message);
    // The focused cell and its row are repainted to show the focus. A visible editor gets the
    // focus passed on, unless HideEditor is the one returning the focus to the grid.
    InvalidateCell(current_.X, current_.Y);
    InvalidateRow(current_.Y);
    if (editorMode_ && !hidingEditor_ && inplaceEdit_ != nullptr && inplaceEdit_->Visible())
        inplaceEdit_->SetFocus();
}

void TCustomGrid::WMKillFocus(TMessage& message)
{
    Inherited<TCustomGrid>(message);
    // The current row is repainted so its focus drawing goes away.
    InvalidateRow(current_.Y);
}

void TCustomGrid::WMEraseBkgnd(TMessage& message)
{
    // Paint covers every pixel.
    message.Result = 1;
}

// The editor follows the grid's font, and the cells are repainted in it.
void TCustomGrid::CMFontChanged(TMessage& message)
{
    Inherited<TCustomGrid>(message);
    if (inplaceEdit_ != nullptr)
        inplaceEdit_->SetFont(Font());
    Invalidate();
}

void TCustomGrid::DoExit()
{
    TCustomControl::DoExit();
    // Leaving the grid closes the editor and writes its text back, unless goAlwaysShowEditor keeps
    // it open.
    if (!options_.Contains(goAlwaysShowEditor))
        HideEditor();
}

void TCustomGrid::KeyDown(WORD& key, TShiftState shift)
{
    // The base handling, including any OnKeyDown handler, runs first; a handler that sets the key
    // to 0 stops the grid's handling. Shift extends the selection only with goRangeSelect.
    TCustomControl::KeyDown(key, shift);
    if (key == 0)
        return;
    const bool ctrl = shift.Contains(ssCtrl);
    const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
    int col = current_.X;
    int row = current_.Y;
    const int page = VisibleRowCount();
    switch (key) {
    case VK_UP: --row; break;
    case VK_DOWN: ++row; break;
    case VK_LEFT:
        // With whole rows selected there is no cell to step to, so Left and Right scroll the
        // columns instead.
        if (options_.Contains(goRowSelect)) {
            SetLeftCol(topLeft_.X - 1);
            key = 0;
            return;
        }
        --col;
        break;
    case VK_RIGHT:
        if (options_.Contains(goRowSelect)) {
            SetLeftCol(topLeft_.X + 1);
            key = 0;
            return;
        }
        ++col;
        break;
    case VK_PRIOR: row -= page; break;
    case VK_NEXT: row += page; break;
    case VK_HOME:
        // Ctrl+Home and Ctrl+End jump to the first scrolling row and the last row and keep the
        // column. Without Ctrl they jump to the first scrolling column and the last column.
        if (ctrl)
            row = fixedRows_;
        else
            col = fixedCols_;
        break;
    case VK_END:
        if (ctrl)
            row = rowCount_ - 1;
        else
            col = colCount_ - 1;
        break;
    case VK_TAB:
        if (!KeepsTab())
            return;
        // Tab wraps at row ends, and stepping past the first or last row hands the focus to the
        // next control. Example: 5 columns with 1 fixed, Tab at (4, 2) goes to (1, 3).
        if (shift.Contains(ssShift)) {
            if (--col < fixedCols_) {
                col = colCount_ - 1;
                --row;
            }
        } else if (++col >= colCount_) {
            col = fixedCols_;
            ++row;
        }
        if (row < fixedRows_ || row >= rowCount_) {
            TabOut(!shift.Contains(ssShift));
            key = 0;
            return;
        }
        break;
    case VK_F2:
        SetEditorMode(true);
        key = 0;
        return;
    case VK_RETURN:
        // Return writes the text back and keeps editing with the text selected; with no editor
        // open it opens one.
        if (editorMode_) {
            UpdateText();
            if (inplaceEdit_ != nullptr)
                inplaceEdit_->SelectAll();
        } else
            ShowEditor();
        key = 0;
        return;
    case VK_ESCAPE:
        // Escape puts the cell's text back in the editor and closes it unless it must stay shown.
        // The key is left as it was when no editor is open.
        if (editorMode_) {
            ResetEditText();
            if (!options_.Contains(goAlwaysShowEditor))
                HideEditor();
            key = 0;
        }
        return;
    // Other keys return without clearing the key, so they keep their default handling.
    default: return;
    }
    // MoveColRow clamps the target, so Up on the first scrolling row stays there.
    MoveColRow(col, row, !extend, true);
    key = 0;
}

void TCustomGrid::KeyPress(char& key)
{
    TCustomControl::KeyPress(key);
    // Control characters are ignored, and so is any character while the editor is open (it takes
    // its own keys) or while editing is off. The unsigned cast lets characters above 127 through.
    if (key == 0 || static_cast<unsigned char>(key) < ' ' || editorMode_ || !options_.Contains(goEditing))
        return;
    if (!CanEditAcceptKey(key))
        return;
    ShowEditor();
    if (editorMode_ && inplaceEdit_ != nullptr && inplaceEdit_->HandleAllocated()) {
        // The typed character replaces the cell's text, as if typed in the editor.
        SendMessage(inplaceEdit_->Handle(), WM_CHAR, static_cast<unsigned char>(key), 0);
        key = 0;
    }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // A click focuses the grid unless the grid or its editor already has the focus.
    if (CanFocus() && !Focused() && !(inplaceEdit_ != nullptr && inplaceEdit_->Focused()))
        SetFocus();
    // A left press on a column edge within the fixed rows starts a width drag. sizingOffset_ keeps
    // the edge at the same distance from the pointer. Example: cell left 65, width 64, x 128 gives
    // 1. Any other single left press sets sizingCol_ to -1.
    if (button == mbLeft && !shift.Contains(ssDouble) && (sizingCol_ = ColEdgeAt(x, y)) >= 0) {
        const RECT cell = CellRect(sizingCol_, 0);
        sizingOffset_ = cell.left + ColWidths(sizingCol_) - x;
    } else if (button == mbLeft) {
        int col = -1;
        int row = -1;
        MouseToCell(x, y, col, row);
        // Clicks on fixed cells leave the selection alone. A single click on the cell that is
        // already current opens the editor.
        if (col >= fixedCols_ && row >= fixedRows_) {
            const bool same = col == current_.X && row == current_.Y;
            const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
            MoveColRow(col, row, !extend, true);
            if (same && options_.Contains(goEditing) && !shift.Contains(ssDouble))
                ShowEditor();
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // Releasing the left button ends any width drag.
    if (button == mbLeft)
        sizingCol_ = -1;
    TCustomControl::MouseUp(button, shift, x, y);
}

void TCustomGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (sizingCol_ >= 0) {
        const RECT cell = CellRect(sizingCol_, 0);
        // The new width is the pointer plus the grab offset, less the cell's left edge, and at
        // least kMinDraggedColWidth. Example: left 65, offset 1, x 150 gives 86. Row 0 is fixed
        // whenever a drag can start, so the cell stays in view.
        const int width = std::max(x + sizingOffset_ - static_cast<int>(cell.left), kMinDraggedColWidth);
        if (!IsEmpty(cell) && width != ColWidths(sizingCol_)) {
            SetColWidths(sizingCol_, width);
            // ColWidthsChanged is called once for each new width.
            ColWidthsChanged();
        }
    }
    TCustomControl::MouseMove(shift, x, y);
}

int TCustomGrid::ColEdgeAt(int x, int y)
{
    // Edges can be grabbed only with goColSizing, and only within the band of fixed rows.
    if (!options_.Contains(goColSizing) || fixedRows_ == 0 || y < 0 || y >= FixedExtent(false))
        return -1;
    // Fixed columns, and columns whose edge lies past the client area, are skipped.
    const int room = ClientExtent(true);
    for (const Span& span : SpansInView(true)) {
        if (span.index < fixedCols_ || span.end > room)
            continue;
        // The hit zone is 3 pixels either side of the middle of the column's trailing line.
        // Example: end 129 with a 1-pixel line gives 126..132.
        const int line = span.end + LineAfter(true, span.index) / 2;
        if (x >= line - 3 && x <= line + 3)
            return span.index;
    }
    return -1;
}

void TCustomGrid::WMSetCursor(TMessage& message)
{
    // Only the grid's own window and its client area get the split cursor. The split cursor shows
    // during a drag or over a grabbable edge, and a result of 1 keeps the default cursor from
    // replacing it.
    if (reinterpret_cast<HWND>(message.WParam) == Handle() && message.LParamLo() == HTCLIENT) {
        POINT pos{};
        (void)GetCursorPos(&pos);
        pos = ScreenToClient(pos);
        if (sizingCol_ >= 0 || ColEdgeAt(pos.x, pos.y) >= 0) {
            ::SetCursor(CursorHandle(crHSplit));
            message.Result = 1;
            return;
        }
    }
    Inherited<TCustomGrid>(message);
}

void TCustomGrid::WMCaptureChanged(TMessage& message)
{
    // LParam is the window taking the capture; when that is another window, the width drag ends.
    if (reinterpret_cast<HWND>(message.LParam) != Handle())
        sizingCol_ = -1;
    Inherited<TCustomGrid>(message);
}

// ===== TDrawGrid ===========================================================

void TDrawGrid::Publish(TPublisher<TDrawGrid>& p)
{
    // These defaults must match what the grid starts with, since a property equal to its default
    // is left out of the stream.
    p.Property("ColCount", &TDrawGrid::ColCount, &TDrawGrid::SetColCount).Default(5);
    p.Property("DefaultColWidth", &TDrawGrid::DefaultColWidth, &TDrawGrid::SetDefaultColWidth).Default(64);
    p.Property("DefaultRowHeight", &TDrawGrid::DefaultRowHeight, &TDrawGrid::SetDefaultRowHeight).Default(24);
    p.Property("FixedCols", &TDrawGrid::FixedCols, &TDrawGrid::SetFixedCols).Default(1);
    p.Property("RowCount", &TDrawGrid::RowCount, &TDrawGrid::SetRowCount).Default(5);
    p.Property("FixedRows", &TDrawGrid::FixedRows, &TDrawGrid::SetFixedRows).Default(1);
    p.Property("GridLineWidth", &TDrawGrid::GridLineWidth, &TDrawGrid::SetGridLineWidth).Default(1);
    p.Property("Options", &TDrawGrid::Options, &TDrawGrid::SetOptions)
        .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    p.Property("ScrollBars", &TDrawGrid::ScrollBars, &TDrawGrid::SetScrollBars).Default(ssBoth);
    p.Property("OnDrawCell", &TDrawGrid::GetOnDrawCell, &TDrawGrid::SetOnDrawCell);
    p.Property("OnGetEditText", &TDrawGrid::GetOnGetEditText, &TDrawGrid::SetOnGetEditText);
    p.Property("OnSetEditText", &TDrawGrid::GetOnSetEditText, &TDrawGrid::SetOnSetEditText);
    p.Property("OnSelectCell", &TDrawGrid::GetOnSelectCell, &TDrawGrid::SetOnSelectCell);
    p.Property("OnTopLeftChanged", &TDrawGrid::GetOnTopLeftChanged, &TDrawGrid::SetOnTopLeftChanged);
}

void TDrawGrid::DrawCell(int col, int row, const RECT& rect, TGridDrawState state)
{
    // Without a handler the cell keeps only the background Paint gave it.
    if (OnDrawCell.Assigned())
        OnDrawCell(this, col, row, rect, state);
}

bool TDrawGrid::SelectCell(int col, int row)
{
    // A handler can clear canSelect to veto the move in MoveColRow.
    bool canSelect = true;
    if (OnSelectCell.Assigned())
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

AnsiString TDrawGrid::GetEditText(int col, int row)
{
    // Without a handler the editor opens with empty text.
    AnsiString value;
    if (OnGetEditText.Assigned())
        OnGetEditText(this, col, row, value);
    return value;
}

void TDrawGrid::SetEditText(int col, int row, const AnsiString& value)
{
    // Without a handler the edited text is dropped.
    if (OnSetEditText.Assigned())
        OnSetEditText(this, col, row, value);
}
