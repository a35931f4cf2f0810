/*
 * Shows a grid of text cells through Qt's table view, using a small model that reads texts
 * straight from the grid. Grid row 0 becomes the horizontal header and grid row r becomes view row
 * r - 1, so indexes shift by one wherever the two meet. Written texts lie in one row-major vector;
 * unwritten cells ask the cell source. Changes of shape go through the model's reset or row
 * insertion, so the view learns of them, while single writes raise a change signal unless an
 * update is open.
 */
#include "platform/StringGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <new>

class TStringGrid::Model : public QAbstractTableModel {
public:
    explicit Model(TStringGrid* g) : QAbstractTableModel(g), g(g) {}
    // m_rows counts the header row and never falls below 1, so this is never negative.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : g->m_rows - 1; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : g->m_cols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return g->Cells(index.column(), index.row() + 1);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole || o != Qt::Horizontal)
            return {};
        return g->Cells(section, 0);
    }
    void Reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    // Rows added at the end, to count rows in all (the header row included).
    void Grow(int count)
    {
        // Qt wants the first and last new view row: growing from 5 to 8 grid rows inserts view
        // rows 4 to 6. The count may change only after this call.
        beginInsertRows({}, g->m_rows - 1, count - 2);
        g->m_rows = count;
        endInsertRows();
    }
    void CellChanged(int col, int row)
    {
        if (row == 0)
            emit headerDataChanged(Qt::Horizontal, col, col);
        else
            emit dataChanged(index(row - 1, col), index(row - 1, col));
    }

private:
    TStringGrid* g;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), m_model(new Model(this))
{
    setModel(m_model);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    connect(this, &QTableView::clicked, this, [this] {
        if (OnClick)
            OnClick();
    });
    // setModel brings a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // Keyboard moves; a mouse press raises clicked() above.
        if (!m_programmatic && hasFocus() && !(QApplication::mouseButtons() & Qt::LeftButton) && OnClick)
            OnClick();
    });
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::RowStep = 1 << 22;

// Divides without a remainder, because m_cells is always sized in whole rows.
size_t TStringGrid::StoredRows() const { return m_cells.size() / size_t(m_cols); }

// Moves the texts to the new row width: going from 5 to 3 columns, the cell at column 2, row 4
// moves from index 22 to 14. Texts in removed columns are lost. m_cols changes last, since
// StoredRows and the old index both need the old width.
void TStringGrid::SetColCount(int n)
{
    n = std::max(1, n);
    m_model->Reset([&] {
        const size_t stored = StoredRows();
        std::vector<QString> cells(size_t(n) * stored);
        for (size_t r = 0; r < stored; ++r)
            for (int c = 0; c < std::min(n, m_cols); ++c)
                cells[r * size_t(n) + size_t(c)] = std::move(m_cells[r * size_t(m_cols) + size_t(c)]);
        m_cells = std::move(cells);
        m_cols = n;
    });
}

void TStringGrid::SetRowCount(int n)
{
    n = std::max(1, n);   // the header row alone is a valid grid
    if (n == m_rows)
        return;
    if (n > m_rows)
        EnsureRoomForRows(n);
    m_model->Reset([&] {
        // Texts past the new end are dropped, so rows added again later start unwritten.
        if (StoredRows() > size_t(n)) {
            m_cells.resize(size_t(n) * size_t(m_cols));
            m_cells.shrink_to_fit();
        }
        m_rows = n;
    });
}

void TStringGrid::EnsureRoomForRows(int n) const
{
    // The view keeps a record of every row, and Qt does not survive running out of memory
    // for them: whether they fit is asked first, and a list that would not fails here as an
    // allocation fails, with the grid as it was.
    constexpr size_t kViewBytesPerRow = 16;  // twice what the header keeps per row
    const std::unique_ptr<char[]> room(new (std::nothrow) char[size_t(n) * kViewBytesPerRow]);
    if (!room)
        throw std::bad_alloc();
}

// Grows from the header row alone, one step at a time. With n = 10 and a step of 4 the count goes
// 1, 5, 9, 10, and between() runs after 5 and after 9. It must return false once the grid is
// destroyed, because true lets the loop use the members again. On false with the grid alive, the
// rows added so far stay.
bool TStringGrid::SetRowCount(int n, const std::function<bool()>& between)
{
    n = std::max(1, n);
    const int step = std::max(1, RowStep);
    if (!between || n <= step) {
        SetRowCount(n);
        return true;
    }
    EnsureRoomForRows(n);
    // Emptied first, as a new row count empties the view, then filled step by step.
    m_model->Reset([&] {
        if (StoredRows() > size_t(n)) {
            m_cells.resize(size_t(n) * size_t(m_cols));
            m_cells.shrink_to_fit();
        }
        m_rows = 1;
    });
    // Not drawn meanwhile: each drawing would walk every row the view holds so far.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const QPointer<TStringGrid> alive(this);
    while (m_rows < n) {
        m_model->Grow(m_rows + std::min(n - m_rows, step));
        if (m_rows < n && !between()) {
            if (alive)  // the events may have taken the grid away
                setUpdatesEnabled(updates);
            return false;
        }
    }
    setUpdatesEnabled(updates);
    return true;
}

// A written text wins over the source. An empty but non-null text counts as written and hides the
// source; a null one does not. The header row never asks the source.
QString TStringGrid::Cells(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    const size_t at = size_t(row) * size_t(m_cols) + size_t(col);
    if (at < m_cells.size() && !m_cells[at].isNull())
        return m_cells[at];
    if (row >= 1 && m_source)
        return m_source(col, row);
    return m_cells.size() > at ? m_cells[at] : QString();
}

void TStringGrid::SetCellSource(CellSource source)
{
    m_model->Reset([&] { m_source = std::move(source); });
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    // Storage reaches only to the row written: with 5 columns, a first write in row 3 makes 20
    // cells, the untouched ones null.
    if (StoredRows() <= size_t(row))
        m_cells.resize((size_t(row) + 1) * size_t(m_cols));
    m_cells[size_t(row) * size_t(m_cols) + size_t(col)] = text;
    if (m_updating == 0)
        m_model->CellChanged(col, row);
}

int TStringGrid::ColWidths(int col) const { return columnWidth(col); }
void TStringGrid::SetColWidths(int col, int width) { setColumnWidth(col, width); }
void TStringGrid::SetDefaultColWidth(int width) { horizontalHeader()->setDefaultSectionSize(width); }
void TStringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(height);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

// Gives the span from the first to the last selected row, gaps included, widened to take in the
// current row: view rows 2 and 4 selected with 4 current give 3 to 5. With neither a selection nor
// a current cell it gives row 1.
TGridRect TStringGrid::Selection() const
{
    const QModelIndex cur = currentIndex();
    const int row = cur.isValid() ? cur.row() + 1 : 1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    int top = row, bottom = row;
    for (const QModelIndex& i : rows) {
        top = std::min(top, i.row() + 1);
        bottom = std::max(bottom, i.row() + 1);
    }
    if (!rows.isEmpty() && !cur.isValid())
        top = bottom = rows.first().row() + 1;
    return {0, top, m_cols - 1, bottom};
}

void TStringGrid::SetSelection(const TGridRect& r)
{
    if (r.Top < 1 || r.Top >= m_rows)
        return;
    m_programmatic = true;
    const QModelIndex top = m_model->index(r.Top - 1, std::clamp(r.Left, 0, m_cols - 1));
    const QModelIndex bottom = m_model->index(std::clamp(r.Bottom, r.Top, m_rows - 1) - 1, std::clamp(r.Right, 0, m_cols - 1));
    // Moves the current cell without touching the selection, which the next call replaces by whole
    // rows. The row-change signal arrives during this call, while m_programmatic holds OnClick
    // back.
    selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(top, bottom), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_programmatic = false;
}

int TStringGrid::TopRow() const
{
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

void TStringGrid::SetTopRow(int row)
{
    row = std::clamp(row, 1, std::max(1, m_rows - 1));
    verticalScrollBar()->setValue(row - 1);   // per-item scrolling: one step per row
}

// Counts the rows there is room for, not those that exist: 200 pixels at 18 per row give 11 even
// in a shorter list.
int TStringGrid::VisibleRowCount() const
{
    const int h = std::max(1, rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize());
    return std::max(0, viewport()->height() / h);
}

void TStringGrid::Invalidate() { viewport()->update(); }

void TStringGrid::BeginUpdate() { ++m_updating; }

// Pairs may nest: only the outermost end signals, and a surplus call does nothing.
void TStringGrid::EndUpdate()
{
    if (m_updating > 0 && --m_updating == 0) {
        emit m_model->headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
        if (m_rows > 1)
            emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_rows - 2, m_cols - 1));
    }
}

#include "moc_StringGrid.cpp"
