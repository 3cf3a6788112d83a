// TCustomGrid, TDrawGrid and the in-place editor: a windowed control that
// shows a table of cells and leaves what is in them to its descendants.
//
// Layout. Cells are ColCount x RowCount; the first FixedCols columns and
// FixedRows rows stay in place, the others scroll (LeftCol, TopRow are the
// first scrolled column and row in view). Each cell is ColWidths[c] wide and
// RowHeights[r] high, followed by a grid line of GridLineWidth pixels on its
// right and bottom when the options draw lines there. Client coordinates of
// a cell come from CellRect; MouseToCell answers the reverse.
//
// Painting. Paint walks the visible cells; for each it chooses the canvas
// brush and font (fixed colour, the highlight for selected cells, the
// control's colour otherwise), fills the cell when DefaultDrawing, and calls
// the virtual DrawCell(col, row, rect, state), which draws on that brush: an
// override that changes the brush before calling the inherited DrawCell keeps
// its colour. Then the grid lines and the focus rectangle.
//
// Current cell and selection. Col/Row is the current cell; Selection spans
// it and the anchor (the whole row with goRowSelect). Keys and the mouse move
// it through MoveColRow, which asks SelectCell first and scrolls it into view.
//
// Scroll bars carry the window system's real state: the vertical bar's range
// is the scrolled rows (position = TopRow - FixedRows), the horizontal bar's
// the scrolled columns; WM_VSCROLL/WM_HSCROLL move TopRow/LeftCol. A
// descendant that scrolls something else (the data grid scrolls records)
// overrides UpdateScrollRange and ScrollMessage.
//
// Column sizing. With goColSizing a press within three pixels of the line
// after a scrolled column, in the fixed rows, drags that edge: the column's
// width follows the mouse (never under 2 pixels) and ColWidthsChanged tells
// a descendant. Over such an edge the cursor is the sizing one (crHSplit).
//
// Editing. With goEditing, F2, Enter or a typed character shows the in-place
// editor (a TCustomEdit child window) over the current cell with GetEditText;
// leaving the cell or hiding the editor hands its text to SetEditText.
//
// Ownership: the grid owns its in-place editor (made on first use).
//
// Contents: types | TInplaceEdit | TCustomGrid | TDrawGrid
#pragma once

#include "platform/rtl/Exception.h"
#include "platform/vcl/CustomControl.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"

#include <vector>

class TCustomGrid;

// ===== Types ===============================================================

class EInvalidGridOperation : public Exception {
    using Exception::Exception;
};

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
const TTypeInfo& EnumTypeInfo(TGridOption);
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag>;

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// Inclusive cell bounds.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

using TDrawCellEvent = TDelegate<void(TObject* Sender, int ACol, int ARow, const RECT& Rect, TGridDrawState State)>;
using TSelectCellEvent = TDelegate<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = TDelegate<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
using TSetEditEvent = TDelegate<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)>;

// ===== TInplaceEdit ========================================================

// The editor the grid shows over its current cell. Navigation keys it does
// not use itself (up, down, page keys, Tab, Enter, Escape) go to the grid.
class TInplaceEdit : public TCustomEdit {
    MG_CLASS(TInplaceEdit, TCustomEdit)

    explicit TInplaceEdit(TComponent* owner);

    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TCustomGrid* Grid() const { return grid_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void Change() override;

    void WMGetDlgCode(TMessage& message);

private:
    friend class TCustomGrid;
    TCustomGrid* grid_ = nullptr;
};

// ===== TCustomGrid =========================================================

class TCustomGrid : public TCustomControl {
    MG_CLASS(TCustomGrid, TCustomControl)

    // 5 x 5 cells of 64 x 24, one fixed row and column, lines everywhere.
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    static void Publish(TPublisher<TCustomGrid>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    // --- Cells ------------------------------------------------------------------
    [[nodiscard]] int ColCount() const { return colCount_; }
    void SetColCount(int value);
    [[nodiscard]] int RowCount() const { return rowCount_; }
    void SetRowCount(int value);
    [[nodiscard]] int FixedCols() const { return fixedCols_; }
    // Raises EInvalidGridOperation "Fixed column count must be less than
    // column count" when it would leave no scrolled column.
    void SetFixedCols(int value);
    [[nodiscard]] int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);
    [[nodiscard]] int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int value);
    [[nodiscard]] int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int value);
    [[nodiscard]] int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    [[nodiscard]] int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    [[nodiscard]] int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int value);
    [[nodiscard]] TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    // Tab moves between the cells (goTabs), except in a grid of whole rows
    // (goRowSelect), where it goes on to the window's next control. Past the
    // last cell (Shift+Tab: before the first) it leaves the grid too.
    [[nodiscard]] bool KeepsTab() const;

    // --- Look ---------------------------------------------------------------------
    [[nodiscard]] TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor value);
    [[nodiscard]] TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    // bsNone or bsSingle (a sunken frame).
    [[nodiscard]] TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    [[nodiscard]] bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value) { defaultDrawing_ = value; }

    // --- Position -----------------------------------------------------------------
    [[nodiscard]] int Col() const { return current_.X; }
    void SetCol(int value);
    [[nodiscard]] int Row() const { return current_.Y; }
    void SetRow(int value);
    [[nodiscard]] int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int value);
    [[nodiscard]] int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int value);
    [[nodiscard]] TGridRect Selection() const;
    void SetSelection(const TGridRect& value);
    // Scrolled columns / rows that fit wholly in the client area (at least 1).
    [[nodiscard]] int VisibleColCount();
    [[nodiscard]] int VisibleRowCount();
    // The cell's rectangle in client coordinates, empty when it is not in view.
    [[nodiscard]] RECT CellRect(int col, int row);
    // The cell under a client point; -1, -1 outside every cell.
    void MouseToCell(int x, int y, int& col, int& row);
    [[nodiscard]] TGridCoord MouseCoord(int x, int y);

    // --- Editing ------------------------------------------------------------------
    [[nodiscard]] bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    [[nodiscard]] TInplaceEdit* InplaceEditor() const { return inplaceEdit_; }

    // --- Events -------------------------------------------------------------------
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;

    [[nodiscard]] TSelectCellEvent GetOnSelectCell() const { return OnSelectCell; }
    void SetOnSelectCell(const TSelectCellEvent& e) { OnSelectCell = e; }
    [[nodiscard]] TNotifyEvent GetOnTopLeftChanged() const { return OnTopLeftChanged; }
    void SetOnTopLeftChanged(const TNotifyEvent& e) { OnTopLeftChanged = e; }

    // Public so that the in-place editor passes keys on.
    void KeyDown(WORD& key, TShiftState shift) override;

protected:
    // --- Drawing ------------------------------------------------------------------
    void Paint() override;
    // Draws one cell on Canvas; the brush and font are already chosen.
    virtual void DrawCell(int col, int row, const RECT& rect, TGridDrawState state);
    // Whether a cell of that state gets the highlight colours: a selected
    // cell unless it is the focused one (which a focus rectangle marks),
    // except with goDrawFocusSelected or goRowSelect.
    [[nodiscard]] virtual bool HighlightCell(int col, int row, TGridDrawState state);

    // --- Moving -------------------------------------------------------------------
    // Whether the cell may become current (OnSelectCell in TDrawGrid).
    virtual bool SelectCell(int col, int row);
    // Tab past the grid's last cell (forward) or before its first: the
    // window's next or previous control takes the focus.
    void TabOut(bool forward);
    // Makes (col, row) current: hides the editor (handing its text over),
    // moves the anchor too unless extending, scrolls it into view.
    void MoveColRow(int col, int row, bool moveAnchor, bool show);
    // Scrolls so the current cell is in view.
    void ClampInView();
    virtual void TopLeftChanged();
    // The cell count changed (old counts given).
    virtual void SizeChanged(int oldColCount, int oldRowCount) { (void)oldColCount, (void)oldRowCount; }
    // The user dragged a column to another width.
    virtual void ColWidthsChanged() {}
    // Whether a column's edge is being dragged.
    [[nodiscard]] bool ColSizing() const { return sizingCol_ >= 0; }

    // --- Scroll bars --------------------------------------------------------------
    // Writes the bars' range, page and position from the grid.
    virtual void UpdateScrollRange();
    // Carries out a WM_VSCROLL (bar SB_VERT) or WM_HSCROLL (SB_HORZ).
    virtual void ScrollMessage(int bar, int code, int thumb);

    // --- Editing ------------------------------------------------------------------
    [[nodiscard]] virtual bool CanEditShow();
    // Asked on the editor's first change; false undoes the typing.
    [[nodiscard]] virtual bool CanEditModify() { return true; }
    [[nodiscard]] virtual bool CanEditAcceptKey(char key)
    {
        (void)key;
        return true;
    }
    [[nodiscard]] virtual AnsiString GetEditText(int col, int row)
    {
        (void)col, (void)row;
        return {};
    }
    virtual void SetEditText(int col, int row, const AnsiString& value) { (void)col, (void)row, (void)value; }
    // The editor's text changed.
    virtual void EditChanged() {}
    // Shows the editor over the current cell when CanEditShow.
    void ShowEditor();
    // Hands the text over and hides the editor.
    void HideEditor();
    // Hands the editor's text to SetEditText when the user changed it.
    void UpdateText();
    // Puts the editor over the current cell again (after a scroll or resize).
    void UpdateEditor();
    // Reads the cell's text into the editor again.
    void ResetEditText();

    // --- Invalidation -------------------------------------------------------------
    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid() { Invalidate(); }

    // --- Window -------------------------------------------------------------------
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void DoExit() override;
    void BoundsChanged(bool sizeChanged) override;
    void Notification(TComponent* component, TOperation operation) override;
    // A notch of the wheel moves the current row (the data grid: the record).
    bool DoMouseWheelDown(TShiftState shift, POINT mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, POINT mousePos) override;

    void WMGetDlgCode(TMessage& message);
    void WMVScroll(TMessage& message);
    void WMHScroll(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void WMEraseBkgnd(TMessage& message);
    void WMSetCursor(TMessage& message);
    void WMCaptureChanged(TMessage& message);
    void CMFontChanged(TMessage& message);

    // The current cell and the selection's other corner.
    TGridCoord current_;
    TGridCoord anchor_;
    TGridCoord topLeft_;

private:
    friend class TInplaceEdit;

    // A row or column in view: its index and where it starts and ends
    // (client coordinates, the line after it excluded).
    struct Span {
        int index;
        int start;
        int end;
    };
    // The cells in view along one axis, fixed ones first.
    [[nodiscard]] std::vector<Span> SpansInView(bool cols);
    [[nodiscard]] int Extent(bool cols, int index) const;
    [[nodiscard]] int LineAfter(bool cols, int index) const;
    // The last scrolled index that can be the first one in view.
    [[nodiscard]] int MaxFirst(bool cols);
    [[nodiscard]] int FixedExtent(bool cols) const;
    [[nodiscard]] int ClientExtent(bool cols);
    void SetFirst(bool cols, int value);
    void ChangeSize(int colCount, int rowCount);
    void DrawLines(const std::vector<Span>& cols, const std::vector<Span>& rows, int right, int bottom);
    [[nodiscard]] bool InSelection(int col, int row) const;
    // The scrolled column whose edge a press at the client point would drag,
    // or -1.
    [[nodiscard]] int ColEdgeAt(int x, int y);

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    TGridOptions options_;
    TColor fixedColor_ = clBtnFace;
    TScrollStyle scrollBars_ = ssBoth;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool defaultDrawing_ = true;
    bool editorMode_ = false;
    bool hidingEditor_ = false;
    bool updatingScroll_ = false;
    // The column whose edge is dragged (-1: none), and the edge's distance
    // from the mouse when the drag began.
    int sizingCol_ = -1;
    int sizingOffset_ = 0;
    TInplaceEdit* inplaceEdit_ = nullptr;
};

// ===== TDrawGrid ===========================================================

// A grid whose cells OnDrawCell paints, with the editing events.
class TDrawGrid : public TCustomGrid {
    MG_CLASS(TDrawGrid, TCustomGrid)

    explicit TDrawGrid(TComponent* owner) : TCustomGrid(owner) {}
    static void Publish(TPublisher<TDrawGrid>& p);

    TDrawCellEvent OnDrawCell;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;

    [[nodiscard]] TDrawCellEvent GetOnDrawCell() const { return OnDrawCell; }
    void SetOnDrawCell(const TDrawCellEvent& e) { OnDrawCell = e; }
    [[nodiscard]] TGetEditEvent GetOnGetEditText() const { return OnGetEditText; }
    void SetOnGetEditText(const TGetEditEvent& e) { OnGetEditText = e; }
    [[nodiscard]] TSetEditEvent GetOnSetEditText() const { return OnSetEditText; }
    void SetOnSetEditText(const TSetEditEvent& e) { OnSetEditText = e; }

protected:
    void DrawCell(int col, int row, const RECT& rect, TGridDrawState state) override;
    bool SelectCell(int col, int row) override;
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& value) override;
};
