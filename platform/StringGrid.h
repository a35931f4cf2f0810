// String grid: our stand-in for the class library's grid of text cells. Row 0 is the fixed
// header row (shown as the column header); rows 1.. scroll. Cells are addressed (col, row)
// as the forms do, and the grid never reads or writes outside its rows and columns.
#pragma once

#include <QTableView>
#include <functional>
#include <vector>

class QAbstractTableModel;

struct TGridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    int ColCount() const { return m_cols; }
    void SetColCount(int n);
    int RowCount() const { return m_rows; }
    void SetRowCount(int n);   // at least the fixed row
    // The same for a list that may be millions of rows long: the view takes them a step at a
    // time, and between() runs between two steps (a window lets its events through there).
    // When it returns false the grid may be gone: nothing more is done, and false returned.
    bool SetRowCount(int n, const std::function<bool()>& between);
    // Rows the view takes in one step there: a few milliseconds of its work (tests make it small).
    static int RowStep;
    int FixedRows() const { return 1; }

    QString Cells(int col, int row) const;   // empty outside the grid
    void SetCells(int col, int row, const QString& text);

    // Texts of the scrolling rows made on demand: a cell that was never written asks the
    // source. The view asks only for the rows it shows, so a long list fills at once.
    using CellSource = std::function<QString(int col, int row)>;
    void SetCellSource(CellSource source);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);

    // The selected cells; a whole row when rows are selected whole.
    TGridRect Selection() const;
    void SetSelection(const TGridRect& r);   // does not raise OnClick
    int TopRow() const;                      // first scrolling row shown
    void SetTopRow(int row);
    int VisibleRowCount() const;             // scrolling rows that fit whole
    void Invalidate();
    // Many cell writes between these two refresh the view once, at the end.
    void BeginUpdate();
    void EndUpdate();

    // Raised when the user picks a cell with the mouse or the keyboard.
    std::function<void()> OnClick;

private:
    class Model;
    Model* m_model;
    int m_cols = 5;
    int m_rows = 5;
    bool m_programmatic = false;
    int m_updating = 0;
    friend class Model;
    // Row-major from row 0, up to the last row written: a list whose texts come from the
    // source stores none, however many rows it has. Null = not written.
    std::vector<QString> m_cells;
    size_t StoredRows() const;
    void EnsureRoomForRows(int n) const;
    CellSource m_source;
};
