// TDBGrid, its columns and its data link.
//
// Contents: options | TColumnTitle | TColumn | TDBGridColumns | TDBGrid:
// construction, columns and rows, drawing, moving, scroll bar, editing,
// input, link events | TGridDataLink
#include "platform/vcl/DBGrid.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/GraphicsObjects.h"
#include "platform/win/User.h"

#include <algorithm>
#include <utility>

// ===== Options =============================================================

const TTypeInfo& EnumTypeInfo(TDBGridOption)
{
    // The thirteen names are given in the order of TDBGridOption's members, so they are matched to
    // the values by position.
    static const TTypeInfo info = MakeEnumTypeInfo(
        "TDBGridOption",
        {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines", "dgRowLines",
         "dgTabs", "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect"});
    return info;
}

// ===== TColumnTitle ========================================================

void TColumnTitle::Publish(TPublisher<TColumnTitle>& p)
{
    p.Property("Alignment", &TColumnTitle::Alignment, &TColumnTitle::SetAlignment).Default(taLeftJustify);
    p.Property("Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption).Stored([](TColumnTitle* t) {
        return t->IsCaptionStored();
    });
}

void TColumnTitle::Assign(TPersistent* source)
{
    // The captionSet_ flag is copied with the text, so a caption that followed its field keeps
    // following it.
    if (auto* other = dynamic_cast<TColumnTitle*>(source)) {
        caption_ = other->caption_;
        captionSet_ = other->captionSet_;
        alignment_ = other->alignment_;
        // A title not yet attached to a column has nothing to notify.
        if (column_ != nullptr)
            column_->Changed(false);
        return;
    }
    TPersistent::Assign(source);
}

TPersistent* TColumnTitle::GetOwner()
{
    return column_;
}

AnsiString TColumnTitle::Caption() const
{
    // Resolution order: the set caption, then the field's DisplayLabel, then the bare field name,
    // then empty.
    if (captionSet_)
        return caption_;
    if (column_ != nullptr) {
        if (TField* field = column_->Field())
            return field->DisplayLabel();
        return column_->FieldName();
    }
    return {};
}

void TColumnTitle::SetCaption(const AnsiString& value)
{
    caption_ = value;
    // Setting any value, even the one shown, fixes the caption so it no longer follows the field.
    captionSet_ = true;
    if (column_ != nullptr)
        column_->Changed(false);
}

void TColumnTitle::SetAlignment(TAlignment value)
{
    // An unchanged alignment raises no change and so no new layout.
    if (value == alignment_)
        return;
    alignment_ = value;
    if (column_ != nullptr)
        column_->Changed(false);
}

// ===== TColumn =============================================================

TColumn::TColumn(TCollection* collection) : TCollectionItem(collection), title_(std::make_unique<TColumnTitle>(this))
{
    // The collection announced the item before it was a column.
    if (collection != nullptr)
        Changed(true);
}

TColumn::~TColumn() = default;

void TColumn::Publish(TPublisher<TColumn>& p)
{
    p.Property("Alignment", &TColumn::Alignment, &TColumn::SetAlignment).Stored([](TColumn* c) {
        return c->IsAlignmentStored();
    });
    p.Property("FieldName", &TColumn::FieldName, &TColumn::SetFieldName);
    p.Property("ReadOnly", &TColumn::ReadOnly, &TColumn::SetReadOnly).Default(false);
    p.Property("Title", &TColumn::Title, &TColumn::SetTitle);
    p.Property("Width", &TColumn::Width, &TColumn::SetWidth).Stored([](TColumn* c) { return c->IsWidthStored(); });
    p.Property("Visible", &TColumn::Visible, &TColumn::SetVisible).Default(true);
}

void TColumn::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TColumn*>(source)) {
        // The Set flags go with the values, so a width or alignment derived from the field stays
        // derived.
        fieldName_ = other->fieldName_;
        title_->Assign(other->title_.get());
        width_ = other->width_;
        widthSet_ = other->widthSet_;
        alignment_ = other->alignment_;
        alignmentSet_ = other->alignmentSet_;
        visible_ = other->visible_;
        readOnly_ = other->readOnly_;
        // Changed(false) here; only SetVisible, which can change the set of visible columns,
        // passes true.
        Changed(false);
        return;
    }
    TCollectionItem::Assign(source);
}

AnsiString TColumn::GetDisplayName()
{
    // A column with no field name falls back to the collection's display name.
    return fieldName_.empty() ? TCollectionItem::GetDisplayName() : fieldName_;
}

TDBGrid* TColumn::Grid() const
{
    // A column outside a TDBGridColumns has no grid, and so no field, width or alignment from one.
    auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
    return columns != nullptr ? columns->Grid() : nullptr;
}

void TColumn::SetFieldName(const AnsiString& value)
{
    if (value == fieldName_)
        return;
    fieldName_ = value;
    Changed(false);
}

TField* TColumn::Field() const
{
    TDBGrid* grid = Grid();
    // No grid or no field name gives no field.
    if (grid == nullptr || fieldName_.empty())
        return nullptr;
    TDataSet* dataSet = grid->DataSet();
    // A dataset without a field list gives no field.
    if (dataSet == nullptr || dataSet->Fields() == nullptr)
        return nullptr;
    return dataSet->FindField(fieldName_);
}

int TColumn::Width() const
{
    // A width set by code, a form file or a drag wins over the measured one.
    if (widthSet_)
        return width_;
    TDBGrid* grid = Grid();
    TField* field = Field();
    // Without a window handle the canvas cannot measure text, so the width falls back to 64.
    if (grid == nullptr || field == nullptr || !grid->HandleAllocated())
        return 64;
    // As wide as the field's display width in the grid's font, or the title.
    TCanvas* canvas = grid->Canvas();
    // The grid's canvas font is switched as a side effect. Example: DisplayWidth 10 and a "0" of 7
    // pixels give 74, a 40-pixel caption gives 44, and the width is 74.
    canvas->Font()->Assign(grid->Font());
    const int text = field->DisplayWidth() * canvas->TextWidth("0") + 4;
    canvas->Font()->Assign(grid->TitleFont());
    const int title = canvas->TextWidth(title_->Caption()) + 4;
    return std::max(text, title);
}

void TColumn::SetWidth(int value)
{
    // A negative width clamps to 0, and the width then counts as set.
    width_ = std::max(value, 0);
    widthSet_ = true;
    Changed(false);
}

TAlignment TColumn::Alignment() const
{
    // Same order as the width: the set value, then the field's, then left-justified.
    if (alignmentSet_)
        return alignment_;
    if (TField* field = Field())
        return field->Alignment();
    return taLeftJustify;
}

void TColumn::SetAlignment(TAlignment value)
{
    alignment_ = value;
    alignmentSet_ = true;
    Changed(false);
}

void TColumn::SetVisible(bool value)
{
    if (value == visible_)
        return;
    visible_ = value;
    // Changed(true), since hiding or showing a column changes which columns the grid lays out.
    Changed(true);
}

// ===== TDBGridColumns ======================================================

TDBGridColumns::TDBGridColumns(TDBGrid* grid) : TCollection(TColumn::StaticClass()), grid_(grid) {}

TPersistent* TDBGridColumns::GetOwner()
{
    return grid_;
}

void TDBGridColumns::SetState(TDBGridColumnsState value)
{
    // Setting the same state does nothing.
    if (value == state_)
        return;
    state_ = value;
    // Back to default: every column is dropped, and LayoutChanged builds the default ones from the
    // fields. building_ keeps each deletion from laying the grid out again.
    if (value == csDefault) {
        building_ = true;
        Clear();
        building_ = false;
        grid_->LayoutChanged();
    }
}

void TDBGridColumns::Added(TCollectionItem* item)
{
    // Columns added while building (the default ones), or once customized, change nothing here.
    if (building_ || state_ == csCustomized)
        return;
    // The first column given by code or a form file replaces the default ones.
    state_ = csCustomized;
    building_ = true;
    // Deleting from the end keeps the lower indexes valid; the new item alone survives.
    for (int i = Count() - 1; i >= 0; --i)
        if (TCollection::Items(i) != item)
            Delete(i);
    building_ = false;
}

void TDBGridColumns::Update(TCollectionItem* item)
{
    // While building, the per-item layout is skipped; the builder lays out once at the end.
    TCollection::Update(item);
    if (!building_ && grid_ != nullptr)
        grid_->LayoutChanged();
}

// ===== TDBGrid: construction ===============================================

TDBGrid::TDBGrid(TComponent* owner)
    : TCustomGrid(owner), dataLink_(std::make_unique<TGridDataLink>(this)),
      columns_(std::make_unique<TDBGridColumns>(this)), titleFont_(std::make_unique<TFont>())
{
    // A change to the title font lays the grid out again, since the title height comes from it.
    titleFont_->OnChange = MakeEvent<&TDBGrid::TitleFontChanged>(this);
    SetBounds(Left(), Top(), 320, 120);
    // The grid options are derived from the initial dbOptions_ before the sizes are set.
    UpdateGridOptions();
    SetDefaultRowHeight(18);
    SetColCount(2);
    SetRowCount(2);
    SetFixedCols(1);
    SetFixedRows(1);
    // Two columns and two rows, one fixed of each: an 11-pixel indicator column and one data
    // column, a title row and one record row.
    SetColWidths(0, 11);
}

TDBGrid::~TDBGrid()
{
    dataLink_->Detach();
    dataLink_->SetDataSource(nullptr);
}

void TDBGrid::Publish(TPublisher<TDBGrid>& p)
{
    p.Property("Columns", &TDBGrid::Columns, &TDBGrid::SetColumns).Stored([](TDBGrid* g) {
        // Columns are streamed only when customized; default columns are rebuilt from the fields.
        return g->Columns()->State() == csCustomized;
    });
    p.Property("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource);
    p.Property("Options", &TDBGrid::Options, &TDBGrid::SetOptions).Default(DefaultDBGridOptions);
    p.Property("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly).Default(false);
    p.Property("TitleFont", &TDBGrid::TitleFont, &TDBGrid::SetTitleFont);
    p.Property("OnCellClick", &TDBGrid::GetOnCellClick, &TDBGrid::SetOnCellClick);
    p.Property("OnColEnter", &TDBGrid::GetOnColEnter, &TDBGrid::SetOnColEnter);
    p.Property("OnColExit", &TDBGrid::GetOnColExit, &TDBGrid::SetOnColExit);
    p.Property("OnDrawColumnCell", &TDBGrid::GetOnDrawColumnCell, &TDBGrid::SetOnDrawColumnCell);
    p.Property("OnTitleClick", &TDBGrid::GetOnTitleClick, &TDBGrid::SetOnTitleClick);
}

const TMessageMap& TDBGrid::MessageMap()
{
    static const TMessageMap map(&TCustomGrid::MessageMap(), {
                                                                 OnMessage<&TDBGrid::CMFontChanged>(CM_FONTCHANGED),
                                                             });
    return map;
}

TDataSource* TDBGrid::DataSource() const
{
    return dataLink_->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* value)
{
    if (value == dataLink_->DataSource())
        return;
    // The free notifications follow the source, so a freed source clears itself through
    // Notification.
    if (TDataSource* old = dataLink_->DataSource())
        old->RemoveFreeNotification(this);
    dataLink_->SetDataSource(value);
    if (value != nullptr)
        value->FreeNotification(this);
    // Any new source, including none, rebuilds the columns and rows.
    LinkActiveChanged();
}

TDataSet* TDBGrid::DataSet() const
{
    return dataLink_->DataSet();
}

bool TDBGrid::LinkActive() const
{
    // Both are needed: the link can be active while DataSet still answers null.
    return dataLink_->Active() && DataSet() != nullptr;
}

void TDBGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomGrid::Notification(component, operation);
    // The null check covers notifications that arrive before the link exists.
    if (operation == opRemove && dataLink_ != nullptr && component == dataLink_->DataSource())
        SetDataSource(nullptr);
}

void TDBGrid::SetOptions(TDBGridOptions value)
{
    if (value == dbOptions_)
        return;
    dbOptions_ = value;
    UpdateGridOptions();
    LayoutChanged();
}

void TDBGrid::UpdateGridOptions()
{
    // The fixed lines are always on. Options with no grid counterpart are read from dbOptions_
    // directly; dgAlwaysShowSelection, for one, is read in HighlightCell.
    TGridOptions o{goFixedVertLine, goFixedHorzLine};
    if (dbOptions_.Contains(dgColLines))
        o << goVertLine;
    if (dbOptions_.Contains(dgRowLines))
        o << goHorzLine;
    if (dbOptions_.Contains(dgEditing))
        o << goEditing;
    if (dbOptions_.Contains(dgAlwaysShowEditor))
        o << goAlwaysShowEditor;
    if (dbOptions_.Contains(dgTabs))
        o << goTabs;
    if (dbOptions_.Contains(dgRowSelect))
        o << goRowSelect;
    if (dbOptions_.Contains(dgColumnResize))
        o << goColSizing;
    TCustomGrid::SetOptions(o);
}

void TDBGrid::SetTitleFont(TFont* value)
{
    // The font is copied into the grid's own, whose OnChange then lays the grid out.
    titleFont_->Assign(value);
}

void TDBGrid::TitleFontChanged(TObject*)
{
    LayoutChanged();
}

void TDBGrid::SetReadOnly(bool value)
{
    if (value == readOnly_)
        return;
    readOnly_ = value;
    // A grid that turns read-only closes an editor that is already open.
    if (readOnly_ && EditorMode())
        HideEditor();
}

void TDBGrid::CMFontChanged(TMessage& message)
{
    // Laid out after the base class has taken the new font, so rows are measured with it.
    Inherited<TDBGrid>(message);
    LayoutChanged();
}

void TDBGrid::CreateWnd()
{
    TCustomGrid::CreateWnd();
    // Measuring row heights and widths needs the handle that now exists.
    LayoutChanged();
}

void TDBGrid::Loaded()
{
    TCustomGrid::Loaded();
    // LayoutChanged is skipped while loading, so it runs once here when loading ends.
    LayoutChanged();
}

// ===== TDBGrid: columns and rows ===========================================

void TDBGrid::BuildDefaultColumns()
{
    // building_ keeps Added from marking the columns customized and Update from laying out per
    // column; BeginUpdate and EndUpdate batch the collection's notifications.
    columns_->building_ = true;
    columns_->BeginUpdate();
    columns_->Clear();
    if (LinkActive()) {
        // Fields marked invisible get no default column.
        for (TField* field : DataSet()->Fields()->List()) {
            if (!field->Visible())
                continue;
            TColumn* column = columns_->Add();
            column->fieldName_ = field->FieldName();
            // A width the user dragged for a field of the same name (any case) comes back when the
            // default columns are rebuilt.
            for (const auto& [name, width] : draggedWidths_) {
                if (SameText(name, column->fieldName_)) {
                    column->width_ = width;
                    column->widthSet_ = true;
                    break;
                }
            }
        }
    }
    columns_->EndUpdate();
    columns_->building_ = false;
}

void TDBGrid::LayoutChanged()
{
    // layoutLock_ stops re-entry: the SetColCount, SetColWidths and SetRowCount calls below raise
    // SizeChanged and ColWidthsChanged, which would lay out again. Nothing is laid out while
    // loading or destroying.
    if (layoutLock_ || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying))
        return;
    layoutLock_ = true;
    // The try releases the lock when anything below throws, so later layouts still run.
    try {
        if (columns_->State() == csDefault)
            BuildDefaultColumns();
        visibleColumns_.clear();
        for (int i = 0; i < columns_->Count(); ++i)
            if (TColumn* column = columns_->Items(i); column != nullptr && column->Visible())
                visibleColumns_.push_back(column);
        if (HandleAllocated()) {
            TCanvas* canvas = Canvas();
            canvas->Font()->Assign(Font());
            // Row heights come from the height of "Wg": plus 3 for records and plus 4 for titles.
            // A 13-pixel font gives rows of 16 and a title of 17.
            const int rowHeight = canvas->TextHeight("Wg") + 3;
            canvas->Font()->Assign(titleFont_.get());
            const int titleHeight = canvas->TextHeight("Wg") + 4;
            if (rowHeight != DefaultRowHeight())
                SetDefaultRowHeight(rowHeight);
            // Row 0 is the title row only when titles are shown.
            if (TitleOffset() > 0)
                SetRowHeights(0, titleHeight);
        }
        const int indicator = IndicatorOffset();
        // FixedCols drops to zero before ColCount changes and is set back after, so the column
        // count never falls below the fixed count in between.
        SetFixedCols(0);
        // There is always at least one data column: an indicator and 3 visible columns give 4
        // columns, and an indicator with none gives 2.
        SetColCount(indicator + std::max<int>(1, static_cast<int>(visibleColumns_.size())));
        SetFixedCols(indicator);
        if (indicator > 0)
            SetColWidths(0, 11);
        for (size_t i = 0; i < visibleColumns_.size(); ++i)
            SetColWidths(indicator + static_cast<int>(i), visibleColumns_[i]->Width());
        // The empty placeholder column gets the default width of 64.
        if (visibleColumns_.empty())
            SetColWidths(indicator, 64);
        UpdateRowCount();
    } catch (...) {
        layoutLock_ = false;
        throw;
    }
    layoutLock_ = false;
    // The repaint comes after the lock is released.
    Invalidate();
}

void TDBGrid::UpdateRowCount()
{
    const int title = TitleOffset();
    // Without titles, the fixed title row is dropped.
    if (TitleOffset() == 0 && FixedRows() > 0)
        SetFixedRows(0);
    // The rows that fit under the titles are the link's buffers.
    int fit = 1;
    if (HandleAllocated()) {
        const RECT client = ClientRect();
        // The title row and the line under it (fixed lines are always drawn).
        const int titleExtent = title > 0 ? RowHeights(0) + GridLineWidth() : 0;
        const int rowExtent = DefaultRowHeight() + (dbOptions_.Contains(dgRowLines) ? GridLineWidth() : 0);
        if (rowExtent > 0)
            fit = std::max(1, (static_cast<int>(client.bottom) - titleExtent) / rowExtent);
    }
    // The link buffers exactly the rows that fit, so the visible rows are its records.
    dataLink_->SetBufferCount(fit);
    // One row is kept even for an empty or inactive dataset.
    const int records = LinkActive() ? std::max(1, dataLink_->RecordCount()) : 1;
    if (RowCount() != title + records)
        SetRowCount(title + records);
    if (title > 0 && FixedRows() != title)
        SetFixedRows(title);
    // The grid never scrolls rows itself; the dataset scrolls, so the top row is always the first
    // record row.
    topLeft_.Y = title;
    UpdateActive();
    UpdateScrollRange();
}

void TDBGrid::UpdateActive()
{
    if (!LinkActive())
        return;
    // Buffer index to grid row: with a title row and active record 3, the row is 4.
    const int row = TitleOffset() + dataLink_->ActiveRecord();
    // The old and new rows are both repainted, and rows past RowCount are ignored.
    if (row != current_.Y && row < RowCount()) {
        InvalidateRow(current_.Y);
        current_.Y = row;
        anchor_.Y = row;
        InvalidateRow(current_.Y);
    }
}

void TDBGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    TCustomGrid::SizeChanged(oldColCount, oldRowCount);
    // A new height holds another number of rows.
    if (!layoutLock_ && HandleAllocated() && !ComponentState().Contains(csDestroying)) {
        layoutLock_ = true;
        UpdateRowCount();
        layoutLock_ = false;
    }
}

TColumn* TDBGrid::ColumnAt(int col) const
{
    // Grid column to visible-column index; the indicator column and columns past the last visible
    // one give null.
    const int index = col - IndicatorOffset();
    if (index < 0 || index >= static_cast<int>(visibleColumns_.size()))
        return nullptr;
    return visibleColumns_[static_cast<size_t>(index)];
}

TField* TDBGrid::Fields(int index) const
{
    // Indexes out of range give null rather than reading past visibleColumns_.
    if (index < 0 || index >= FieldCount())
        return nullptr;
    return visibleColumns_[static_cast<size_t>(index)]->Field();
}

int TDBGrid::SelectedIndex() const
{
    // Negative while the indicator column is current.
    return current_.X - IndicatorOffset();
}

void TDBGrid::SetSelectedIndex(int value)
{
    SetCol(value + IndicatorOffset());
}

TField* TDBGrid::SelectedField() const
{
    TColumn* column = SelectedColumn();
    return column != nullptr ? column->Field() : nullptr;
}

TColumn* TDBGrid::SelectedColumn() const
{
    return ColumnAt(current_.X);
}

// ===== TDBGrid: drawing ====================================================

void TDBGrid::DrawCell(int col, int row, const RECT& rect, TGridDrawState state)
{
    TCanvas* canvas = Canvas();
    const int title = TitleOffset();
    const int indicator = IndicatorOffset();
    // The indicator column only marks the active record's row.
    if (col < indicator) {
        if (row >= title && LinkActive() && row - title == dataLink_->ActiveRecord())
            DrawIndicator(rect);
        return;
    }
    TColumn* column = ColumnAt(col);
    if (row < title) {
        if (column == nullptr)
            return;
        canvas->Font()->Assign(titleFont_.get());
        const AnsiString text = column->Title()->Caption();
        const int width = canvas->TextWidth(text);
        // Text sits 2 pixels in from the left, 3 in from the right, or centred in the cell.
        int x = rect.left + 2;
        if (column->Title()->Alignment() == taRightJustify)
            x = rect.right - width - 3;
        else if (column->Title()->Alignment() == taCenter)
            x = rect.left + (rect.right - rect.left - width) / 2;
        canvas->TextRect(rect, x, rect.top + 2, text);
        return;
    }
    // Rows past the buffered records stay blank.
    if (!LinkActive() || row - title >= dataLink_->RecordCount())
        return;
    // The link's active record is pointed at this row's buffer so the fields read that row's
    // values, and it is put back after, also on an exception.
    const int saved = dataLink_->ActiveRecord();
    dataLink_->SetActiveRecord(row - title);
    try {
        const int dataCol = col - indicator;
        // Default drawing comes first and the event after, so the event can draw over it.
        if (DefaultDrawing() && column != nullptr)
            DefaultDrawColumnCell(rect, dataCol, column, state);
        DrawColumnCell(rect, dataCol, column, state);
    } catch (...) {
        dataLink_->SetActiveRecord(saved);
        throw;
    }
    dataLink_->SetActiveRecord(saved);
}

bool TDBGrid::HighlightCell(int col, int row, TGridDrawState state)
{
    // The selection shows only while the grid or its editor has the focus, unless
    // dgAlwaysShowSelection is set.
    const bool focused = Focused() || (InplaceEditor() != nullptr && InplaceEditor()->Focused()) ||
                         dbOptions_.Contains(dgAlwaysShowSelection);
    return focused && TCustomGrid::HighlightCell(col, row, state);
}

// Same placement as the titles, with the field's DisplayText in the grid's current canvas font.
void TDBGrid::DefaultDrawColumnCell(const RECT& rect, int, TColumn* column, TGridDrawState)
{
    TCanvas* canvas = Canvas();
    TField* field = column != nullptr ? column->Field() : nullptr;
    const AnsiString text = field != nullptr ? field->DisplayText() : AnsiString();
    const int width = canvas->TextWidth(text);
    int x = rect.left + 2;
    const TAlignment alignment = column != nullptr ? column->Alignment() : taLeftJustify;
    if (alignment == taRightJustify)
        x = rect.right - width - 3;
    else if (alignment == taCenter)
        x = rect.left + (rect.right - rect.left - width) / 2;
    canvas->TextRect(rect, x, rect.top + 2, text);
}

void TDBGrid::DrawColumnCell(const RECT& rect, int dataCol, TColumn* column, TGridDrawState state)
{
    if (OnDrawColumnCell.Assigned())
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TDBGrid::DrawIndicator(const RECT& rect)
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clBlack);
    canvas->Pen()->SetColor(clBlack);
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    // The mark follows the dataset's state: an upright bar when editing, a plus when inserting, a
    // triangle otherwise.
    switch (DataSet()->State()) {
    case dsEdit:
        // An upright bar: the record is being edited.
        canvas->FillRect(RECT{cx - 1, cy - 4, cx + 1, cy + 5});
        break;
    case dsInsert:
        canvas->FillRect(RECT{cx - 3, cy - 1, cx + 4, cy + 1});
        canvas->FillRect(RECT{cx - 1, cy - 3, cx + 1, cy + 4});
        break;
    default:
        // A triangle pointing at the current record.
        canvas->Polygon({POINT{cx - 2, cy - 4}, POINT{cx + 2, cy}, POINT{cx - 2, cy + 4}});
        break;
    }
}

// ===== TDBGrid: moving =====================================================

bool TDBGrid::SelectCell(int col, int row)
{
    // OnColExit and then OnColEnter fire for any column change, even when the row change below is
    // not taken.
    if (col != current_.X) {
        if (OnColExit.Assigned())
            OnColExit(this);
        if (OnColEnter.Assigned())
            OnColEnter(this);
    }
    // inDataEvent_ stops a row change that the dataset itself caused from moving the dataset
    // again.
    if (LinkActive() && row != current_.Y && !inDataEvent_) {
        // The dataset moves; its scroll event puts the current row in place.
        const int target = row - TitleOffset();
        // A target past the buffered records moves nothing.
        if (target >= 0 && target < dataLink_->RecordCount())
            dataLink_->MoveBy(target - dataLink_->ActiveRecord());
        if (col != current_.X) {
            InvalidateRow(current_.Y);
            current_.X = anchor_.X = col;
            ClampInView();
        }
        // False keeps the grid from moving the row itself; the dataset's scroll event sets
        // current_.Y through UpdateActive.
        return false;
    }
    return true;
}

void TDBGrid::KeyDown(WORD& key, TShiftState shift)
{
    // With no active link, every key is the plain grid's.
    if (!LinkActive()) {
        TCustomGrid::KeyDown(key, shift);
        return;
    }
    TDataSet* dataSet = DataSet();
    const bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP: dataSet->Prior(); break;
    case VK_DOWN: dataSet->Next(); break;
    // Page keys move the dataset by the number of visible rows.
    case VK_PRIOR: dataSet->MoveBy(-VisibleRowCount()); break;
    case VK_NEXT: dataSet->MoveBy(VisibleRowCount()); break;
    case VK_HOME:
    case VK_END:
        // Home and End without Ctrl move along the columns as in the plain grid.
        if (!ctrl) {
            TCustomGrid::KeyDown(key, shift);
            return;
        }
        if (key == VK_HOME)
            dataSet->First();
        else
            dataSet->Last();
        break;
    case VK_TAB: {
        // Returning leaves the key set, so Tab reaches the form.
        if (!KeepsTab())
            return;
        // Cell by cell along the record, then on to the next record's first
        // cell (Shift: the previous record's last); past the last record
        // (before the first) the window's next control takes the focus.
        const bool back = shift.Contains(ssShift);
        const int first = IndicatorOffset();
        const int last = ColCount() - 1;
        // Example: data columns 1 to 3 at column 3: Tab tries MoveBy(1); at the last record it
        // answers 0 and the focus tabs out, otherwise column 1 of the next record becomes current.
        if (back ? Col() > first : Col() < last)
            SetCol(Col() + (back ? -1 : 1));
        else if (dataSet->MoveBy(back ? -1 : 1) == 0)
            TabOut(!back);
        else
            SetCol(back ? last : first);
        break;
    }
    case VK_ESCAPE: {
        // The typed text is dropped before the record's edit is. With
        // nothing to drop, Escape is the window's (a dialog's cancel).
        const bool editing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
        // Returning before the key is zeroed leaves Escape to the window.
        if (!editing && !EditorMode())
            return;
        if (EditorMode() && InplaceEditor() != nullptr)
            InplaceEditor()->SetModified(false);
        if (editing)
            dataSet->Cancel();
        if (EditorMode()) {
            ResetEditText();
            if (!dbOptions_.Contains(dgAlwaysShowEditor))
                HideEditor();
        }
        break;
    }
    default: TCustomGrid::KeyDown(key, shift); return;
    }
    // Every key handled here is consumed.
    key = 0;
}

// ===== TDBGrid: scroll bar =================================================

void TDBGrid::UpdateScrollRange()
{
    TCustomGrid::UpdateScrollRange();
    // The horizontal bar stays the base grid's.
    if (!HandleAllocated() || ScrollBars() == ssNone || ScrollBars() == ssHorizontal)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (LinkActive()) {
        TDataSet* dataSet = DataSet();
        // A sequenced dataset gets a true position from 1 to RecordCount. Any other gets five
        // steps from 0 to 4: 0 at the start, 4 at the end and 2 anywhere between.
        if (dataSet->IsSequenced()) {
            si.nMin = 1;
            si.nMax = std::max(1, dataSet->RecordCount());
            si.nPage = 1;
            si.nPos = std::max(1, dataSet->RecNo());
        } else {
            si.nMin = 0;
            si.nMax = 4;
            si.nPage = 0;
            si.nPos = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
        }
    }
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TDBGrid::ScrollMessage(int bar, int code, int thumb)
{
    // Horizontal scrolling, or any scrolling without a link, is left to the base grid.
    if (bar != SB_VERT || !LinkActive()) {
        TCustomGrid::ScrollMessage(bar, code, thumb);
        return;
    }
    TDataSet* dataSet = DataSet();
    switch (code) {
    case SB_LINEUP: dataSet->Prior(); break;
    case SB_LINEDOWN: dataSet->Next(); break;
    case SB_PAGEUP: dataSet->MoveBy(-VisibleRowCount()); break;
    case SB_PAGEDOWN: dataSet->MoveBy(VisibleRowCount()); break;
    case SB_TOP: dataSet->First(); break;
    case SB_BOTTOM: dataSet->Last(); break;
    case SB_THUMBPOSITION:
        if (dataSet->IsSequenced()) {
            const int count = dataSet->RecordCount();
            // The thumb is clamped, so 0 or 1 goes to the first record and anything at or past the
            // count goes to the last.
            if (thumb <= 1)
                dataSet->First();
            else if (thumb >= count)
                dataSet->Last();
            else
                dataSet->SetRecNo(thumb);
        } else if (thumb <= 0)
            dataSet->First();
        else if (thumb >= 4)
            dataSet->Last();
        break;
    default: break;
    }
    // The bar is set again afterwards, so the thumb shows where the dataset really is.
    UpdateScrollRange();
}

// ===== TDBGrid: editing ====================================================

bool TDBGrid::CanEditShow()
{
    // Every layer can refuse: the base grid, the grid's ReadOnly, the link's, the column's, and
    // finally the field's CanModify.
    if (!TCustomGrid::CanEditShow() || readOnly_ || !LinkActive() || dataLink_->ReadOnly())
        return false;
    TColumn* column = SelectedColumn();
    if (column == nullptr || column->ReadOnly())
        return false;
    TField* field = column->Field();
    return field != nullptr && field->CanModify();
}

bool TDBGrid::CanEditModify()
{
    if (readOnly_ || !LinkActive())
        return false;
    TField* field = SelectedField();
    if (field == nullptr || !field->CanModify())
        return false;
    // Edit answers false when the dataset refuses to enter edit mode.
    return dataLink_->Edit();
}

AnsiString TDBGrid::GetEditText(int, int)
{
    TField* field = SelectedField();
    return field != nullptr ? field->Text() : AnsiString();
}

void TDBGrid::SetEditText(int, int, const AnsiString& value)
{
    TField* field = SelectedField();
    if (field == nullptr)
        return;
    // When the dataset refuses to edit, the text is dropped without an error.
    if (!dataLink_->Editing() && !dataLink_->Edit())
        return;
    // Cleared so the next keystroke asks CanEditModify again.
    editModified_ = false;
    field->SetText(value);
}

void TDBGrid::EditChanged()
{
    // Only the first change of an edit asks the dataset; the flag is cleared when editing ends or
    // when the text is stored.
    if (editModified_)
        return;
    if (!CanEditModify()) {
        // The dataset refused: the keystroke is undone.
        ResetEditText();
        return;
    }
    editModified_ = true;
}

// ===== TDBGrid: input ======================================================

void TDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    mouseDownCell_ = MouseCoord(x, y);
    // A press below the last record selects no cell and only takes the focus.
    if (mouseDownCell_.Y >= TitleOffset() && LinkActive() &&
        mouseDownCell_.Y - TitleOffset() >= dataLink_->RecordCount()) {
        // Below the last record: nothing to select.
        mouseDownCell_ = {-1, -1};
        if (CanFocus() && !Focused())
            SetFocus();
        // TCustomControl's handler is called past TCustomGrid's, so the grid's cell selection does
        // not run.
        TCustomControl::MouseDown(button, shift, x, y);
        return;
    }
    TCustomGrid::MouseDown(button, shift, x, y);
    // A press that drags a title's edge clicks no title.
    if (ColSizing())
        mouseDownCell_ = {-1, -1};
}

void TDBGrid::ColWidthsChanged()
{
    TCustomGrid::ColWidthsChanged();
    // The grid's widths are already the new ones: no new layout.
    const bool locked = layoutLock_;
    layoutLock_ = true;
    const int indicator = IndicatorOffset();
    for (size_t i = 0; i < visibleColumns_.size(); ++i) {
        TColumn* column = visibleColumns_[i];
        const int col = indicator + static_cast<int>(i);
        // Columns past ColCount or already at the grid's width are skipped.
        if (col >= ColCount() || ColWidths(col) == column->Width())
            continue;
        column->SetWidth(ColWidths(col));
        // Customized columns keep their width themselves; default columns are rebuilt, so their
        // width is also kept in draggedWidths_ by field name.
        if (columns_->State() != csDefault)
            continue;
        // Remembered for the default columns built again for the field.
        auto known = std::find_if(draggedWidths_.begin(), draggedWidths_.end(),
                                  [&](const auto& entry) { return SameText(entry.first, column->FieldName()); });
        if (known == draggedWidths_.end())
            draggedWidths_.emplace_back(column->FieldName(), column->Width());
        else
            known->second = column->Width();
    }
    layoutLock_ = locked;
}

void TDBGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    const TGridCoord cell = MouseCoord(x, y);
    TCustomGrid::MouseUp(button, shift, x, y);
    // A click counts only when the left button goes down and up on the same cell; a press reset to
    // -1 never matches.
    if (button != mbLeft || !(cell == mouseDownCell_) || cell.X < 0)
        return;
    TColumn* column = ColumnAt(cell.X);
    if (column == nullptr)
        return;
    // A click on the title row goes to OnTitleClick, any other row to OnCellClick.
    if (cell.Y < TitleOffset())
        TitleClick(column);
    else
        CellClick(column);
}

void TDBGrid::CellClick(TColumn* column)
{
    if (OnCellClick.Assigned())
        OnCellClick(column);
}

void TDBGrid::TitleClick(TColumn* column)
{
    if (OnTitleClick.Assigned())
        OnTitleClick(column);
}

// ===== TDBGrid: link events ================================================

void TDBGrid::LinkActiveChanged()
{
    // The editor closes, since the field it edits may no longer exist.
    if (EditorMode())
        HideEditor();
    LayoutChanged();
}

void TDBGrid::LinkDataChanged()
{
    // Data events during a layout are skipped; the layout already counts the rows.
    if (layoutLock_)
        return;
    // While inDataEvent_ is set, SelectCell lets row moves through without moving the dataset
    // again.
    inDataEvent_ = true;
    layoutLock_ = true;
    try {
        UpdateRowCount();
    } catch (...) {
        inDataEvent_ = false;
        layoutLock_ = false;
        throw;
    }
    layoutLock_ = false;
    inDataEvent_ = false;
    // The editor shows the new value unless the user has typed into it.
    if (EditorMode() && InplaceEditor() != nullptr && !InplaceEditor()->Modified())
        ResetEditText();
    Invalidate();
}

void TDBGrid::LinkEditingChanged()
{
    if (!dataLink_->Editing())
        editModified_ = false;
    // Column 0 is repainted, because the indicator's mark depends on the dataset's state.
    InvalidateCell(0, current_.Y);
}

void TDBGrid::LinkRecordChanged(TField* field)
{
    // A field's value changed elsewhere: the editor shows it, unless the
    // user is typing into it.
    if (EditorMode() && InplaceEditor() != nullptr && !InplaceEditor()->Modified() &&
        (field == nullptr || field == SelectedField()))
        ResetEditText();
    // The whole current row is repainted, since a changed field can show in any of its cells.
    InvalidateRow(current_.Y);
}

void TDBGrid::LinkUpdateData()
{
    // The dataset asks for the controls' values here, before Post.
    UpdateText();
}

// ===== TGridDataLink =======================================================

TGridDataLink::TGridDataLink(TDBGrid* grid) : grid_(grid)
{
    // Each callback below checks grid_ before passing the event on.
    SetVisualControl(true);
}

void TGridDataLink::ActiveChanged()
{
    if (grid_ != nullptr)
        grid_->LinkActiveChanged();
}

void TGridDataLink::DataSetChanged()
{
    if (grid_ != nullptr)
        grid_->LinkDataChanged();
}

void TGridDataLink::DataSetScrolled(int)
{
    if (grid_ != nullptr)
        grid_->LinkDataChanged();
}

void TGridDataLink::EditingChanged()
{
    if (grid_ != nullptr)
        grid_->LinkEditingChanged();
}

void TGridDataLink::LayoutChanged()
{
    if (grid_ != nullptr)
        grid_->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField* field)
{
    if (grid_ != nullptr)
        grid_->LinkRecordChanged(field);
}

void TGridDataLink::UpdateData()
{
    if (grid_ != nullptr)
        grid_->LinkUpdateData();
}
