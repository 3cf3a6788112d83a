// TDBGrid: the data-aware grid. Its rows are the records of a dataset seen
// through a data link, its columns the dataset's fields (TColumn items).
//
// Rows. The grid asks the link for as many record buffers as rows fit under
// the title row, and shows the link's window of records: the data row r
// (counted under the titles) is the link's record r, and the current row is
// the link's ActiveRecord. Moving the current row moves the dataset (Next,
// Prior, MoveBy, First, Last); the grid itself never scrolls vertically.
// The vertical scroll bar reflects records: for a sequenced dataset its
// range is 1..RecordCount with a page of 1 and the position RecNo (so a bar
// position is a record number); otherwise it is 0..4 with 0 at the first
// record, 4 at the last and 2 between. WM_VSCROLL moves the dataset.
//
// Columns. Without columns of its own (State csDefault) the grid builds one
// column per visible field whenever the dataset's layout changes; columns
// added by code or read from a form file are kept (csCustomized). A column
// whose field the dataset does not have stays empty. With dgColumnResize a
// title's edge drags the column's Width; the default columns built for a
// field again (the dataset reopened) keep the width dragged on its column.
//
// Cells. DrawCell draws the title row (column titles in TitleFont), the
// indicator column (the current record's mark) and the data cells; for a
// data cell it makes the cell's record the link's active record for the
// duration, runs DefaultDrawColumnCell when DefaultDrawing, then
// OnDrawColumnCell. All of it draws on the brush the grid (or an override of
// DrawCell) chose.
//
// Editing (dgEditing). The in-place editor shows the field's Text; the first
// keystroke puts the dataset into edit mode through the link; the text goes
// into the field when the editor is left, on Enter, or when the dataset asks
// the controls for their values (UpdateRecord before Post). Escape cancels
// the record's edit. Moving to another record posts it (the dataset's own
// CheckBrowseMode).
//
// Ownership: the grid owns its link, columns and title font; each column
// owns its title.
//
// Contents: options | TColumnTitle | TColumn | TDBGridColumns | TDBGrid
#pragma once

#include "platform/classes/Alignment.h"
#include "platform/classes/Collection.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/Grid.h"

#include <memory>
#include <utility>
#include <vector>

class TDBGrid;
class TGridDataLink;
class TColumn;

// ===== Options =============================================================

enum TDBGridOption {
    dgEditing,
    dgAlwaysShowEditor,
    dgTitles,
    dgIndicator,
    dgColumnResize,
    dgColLines,
    dgRowLines,
    dgTabs,
    dgRowSelect,
    dgAlwaysShowSelection,
    dgConfirmDelete,
    dgCancelOnExit,
    dgMultiSelect
};
const TTypeInfo& EnumTypeInfo(TDBGridOption);
using TDBGridOptions = TSet<TDBGridOption>;

inline constexpr TDBGridOptions DefaultDBGridOptions{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                                                     dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};

enum TDBGridColumnsState { csDefault, csCustomized };

using TDrawColumnCellEvent =
    TDelegate<void(TObject* Sender, const RECT& Rect, int DataCol, TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = TDelegate<void(TColumn* Column)>;

// ===== TColumnTitle ========================================================

class TColumnTitle : public TPersistent {
    MG_CLASS(TColumnTitle, TPersistent)

    explicit TColumnTitle(TColumn* column) : column_(column) {}
    static void Publish(TPublisher<TColumnTitle>& p);
    void Assign(TPersistent* source) override;
    [[nodiscard]] TPersistent* GetOwner() override;

    // The text given, else the field's DisplayLabel, else the FieldName.
    [[nodiscard]] AnsiString Caption() const;
    void SetCaption(const AnsiString& value);
    [[nodiscard]] bool IsCaptionStored() const { return captionSet_; }
    [[nodiscard]] TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

private:
    TColumn* column_;
    AnsiString caption_;
    bool captionSet_ = false;
    TAlignment alignment_ = taLeftJustify;
};

// ===== TColumn =============================================================

class TColumn : public TCollectionItem {
    MG_CLASS(TColumn, TCollectionItem)

    explicit TColumn(TCollection* collection);
    ~TColumn() override;

    static void Publish(TPublisher<TColumn>& p);
    void Assign(TPersistent* source) override;
    [[nodiscard]] AnsiString GetDisplayName() override;

    [[nodiscard]] TDBGrid* Grid() const;
    [[nodiscard]] const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& value);
    // The dataset's field of that name, or nullptr (closed, or no such field).
    [[nodiscard]] TField* Field() const;
    [[nodiscard]] TColumnTitle* Title() const { return title_.get(); }
    void SetTitle(TColumnTitle* value) { title_->Assign(value); }
    // The width given, else one fitting the field's DisplayWidth, else 64.
    [[nodiscard]] int Width() const;
    void SetWidth(int value);
    [[nodiscard]] bool IsWidthStored() const { return widthSet_; }
    // The alignment given, else the field's.
    [[nodiscard]] TAlignment Alignment() const;
    void SetAlignment(TAlignment value);
    [[nodiscard]] bool IsAlignmentStored() const { return alignmentSet_; }
    [[nodiscard]] bool Visible() const { return visible_; }
    void SetVisible(bool value);
    [[nodiscard]] bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }

private:
    friend class TColumnTitle;
    friend class TDBGrid;
    AnsiString fieldName_;
    std::unique_ptr<TColumnTitle> title_;
    int width_ = 64;
    bool widthSet_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentSet_ = false;
    bool visible_ = true;
    bool readOnly_ = false;
};

// ===== TDBGridColumns ======================================================

class TDBGridColumns : public TCollection {
    MG_CLASS(TDBGridColumns, TCollection)

    explicit TDBGridColumns(TDBGrid* grid);

    [[nodiscard]] TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
    // nullptr for an item still being made (the collection announces it from
    // its base constructor).
    [[nodiscard]] TColumn* Items(int index) const { return dynamic_cast<TColumn*>(TCollection::Items(index)); }
    [[nodiscard]] TColumn* operator[](int index) const { return Items(index); }
    [[nodiscard]] TPersistent* GetOwner() override;
    [[nodiscard]] TDBGrid* Grid() const { return grid_; }
    // csDefault: built by the grid from the fields; csCustomized: given.
    // Setting csDefault drops the given columns and builds the defaults.
    [[nodiscard]] TDBGridColumnsState State() const { return state_; }
    void SetState(TDBGridColumnsState value);

protected:
    void Update(TCollectionItem* item) override;
    void Added(TCollectionItem* item) override;

private:
    friend class TDBGrid;
    TDBGrid* grid_;
    TDBGridColumnsState state_ = csDefault;
    bool building_ = false;
};

// ===== TDBGrid =============================================================

class TDBGrid : public TCustomGrid {
    MG_CLASS(TDBGrid, TCustomGrid)

    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    static void Publish(TPublisher<TDBGrid>& p);
    static const TMessageMap& MessageMap();
    [[nodiscard]] const TMessageMap& GetMessageMap() const override { return MessageMap(); }

    [[nodiscard]] TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    [[nodiscard]] TDataSet* DataSet() const;
    [[nodiscard]] TGridDataLink* DataLink() const { return dataLink_.get(); }
    [[nodiscard]] TDBGridColumns* Columns() const { return columns_.get(); }
    void SetColumns(TDBGridColumns* value) { columns_->Assign(value); }
    [[nodiscard]] TDBGridOptions Options() const { return dbOptions_; }
    void SetOptions(TDBGridOptions value);
    [[nodiscard]] TFont* TitleFont() const { return titleFont_.get(); }
    void SetTitleFont(TFont* value);
    [[nodiscard]] bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);

    // The visible columns, in order; SelectedIndex is the current one.
    [[nodiscard]] int FieldCount() const { return static_cast<int>(visibleColumns_.size()); }
    [[nodiscard]] TField* Fields(int index) const;
    [[nodiscard]] int SelectedIndex() const;
    void SetSelectedIndex(int value);
    [[nodiscard]] TField* SelectedField() const;
    [[nodiscard]] TColumn* SelectedColumn() const;

    // Writes a cell the way the grid does (field text, column alignment).
    void DefaultDrawColumnCell(const RECT& rect, int dataCol, TColumn* column, TGridDrawState state);
    // Builds the columns and rows again from the columns and the dataset.
    void LayoutChanged();

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

    [[nodiscard]] TDrawColumnCellEvent GetOnDrawColumnCell() const { return OnDrawColumnCell; }
    void SetOnDrawColumnCell(const TDrawColumnCellEvent& e) { OnDrawColumnCell = e; }
    [[nodiscard]] TDBGridClickEvent GetOnCellClick() const { return OnCellClick; }
    void SetOnCellClick(const TDBGridClickEvent& e) { OnCellClick = e; }
    [[nodiscard]] TDBGridClickEvent GetOnTitleClick() const { return OnTitleClick; }
    void SetOnTitleClick(const TDBGridClickEvent& e) { OnTitleClick = e; }
    [[nodiscard]] TNotifyEvent GetOnColEnter() const { return OnColEnter; }
    void SetOnColEnter(const TNotifyEvent& e) { OnColEnter = e; }
    [[nodiscard]] TNotifyEvent GetOnColExit() const { return OnColExit; }
    void SetOnColExit(const TNotifyEvent& e) { OnColExit = e; }

    void KeyDown(WORD& key, TShiftState shift) override;

protected:
    void DrawCell(int col, int row, const RECT& rect, TGridDrawState state) override;
    // Selected cells are highlighted only while the grid (or its editor) has
    // the focus, unless dgAlwaysShowSelection.
    bool HighlightCell(int col, int row, TGridDrawState state) override;
    // Runs OnDrawColumnCell.
    virtual void DrawColumnCell(const RECT& rect, int dataCol, TColumn* column, TGridDrawState state);
    virtual void CellClick(TColumn* column);
    virtual void TitleClick(TColumn* column);
    bool SelectCell(int col, int row) override;
    void UpdateScrollRange() override;
    void ScrollMessage(int bar, int code, int thumb) override;
    bool CanEditShow() override;
    bool CanEditModify() override;
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& value) override;
    void EditChanged() override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    // A column dragged to another width: its Width follows.
    void ColWidthsChanged() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;
    void CreateWnd() override;
    void Loaded() override;

    void CMFontChanged(TMessage& message);

private:
    friend class TGridDataLink;
    friend class TDBGridColumns;
    friend class TColumn;

    [[nodiscard]] int TitleOffset() const { return dbOptions_.Contains(dgTitles) ? 1 : 0; }
    [[nodiscard]] int IndicatorOffset() const { return dbOptions_.Contains(dgIndicator) ? 1 : 0; }
    [[nodiscard]] TColumn* ColumnAt(int col) const;
    [[nodiscard]] bool LinkActive() const;
    void BuildDefaultColumns();
    // Asks the link for the rows that fit and shows its window.
    void UpdateRowCount();
    void UpdateActive();
    void UpdateGridOptions();
    void DrawIndicator(const RECT& rect);
    void TitleFontChanged(TObject* sender);

    // Link events.
    void LinkActiveChanged();
    void LinkDataChanged();
    void LinkEditingChanged();
    void LinkRecordChanged(TField* field);
    void LinkUpdateData();

    std::unique_ptr<TGridDataLink> dataLink_;
    std::unique_ptr<TDBGridColumns> columns_;
    std::unique_ptr<TFont> titleFont_;
    std::vector<TColumn*> visibleColumns_;
    TDBGridOptions dbOptions_ = DefaultDBGridOptions;
    TGridCoord mouseDownCell_{-1, -1};
    // Widths dragged on default columns, by field name.
    std::vector<std::pair<AnsiString, int>> draggedWidths_;
    bool readOnly_ = false;
    bool layoutLock_ = false;
    bool inDataEvent_ = false;
    bool editModified_ = false;
};

// The link through which the grid follows its dataset.
class TGridDataLink : public TDataLink {
    MG_CLASS(TGridDataLink, TDataLink)

    explicit TGridDataLink(TDBGrid* grid);
    [[nodiscard]] TDBGrid* Grid() const { return grid_; }
    // The grid is going: the link's events reach nothing from now on.
    void Detach() { grid_ = nullptr; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    TDBGrid* grid_;
};
