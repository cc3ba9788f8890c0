// The program's grid control on QTableWidget. Coordinates are those of the grid: row 0 is the
// fixed header row (the table's horizontal header) and column 0 the fixed first column (cells
// drawn like headers that can be neither selected nor edited); data cells start at (1, 1).
#pragma once

#include <QColor>
#include <QTableWidget>
#include <functional>

namespace kv {

class CVexGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit CVexGrid(QWidget* parent = nullptr);

    // Rows and columns including the fixed header row and fixed first column.
    void SetGridSize(int rows, int columns);
    int GridRows() const { return rowCount() + 1; }
    int GridColumns() const { return columnCount(); }
    // Removes every row but the header row.
    void RemoveAllRows() { SetGridSize(1, GridColumns()); }

    void SetGridColumnWidth(int column, int pixels);
    int GridColumnWidth(int column) const;
    void SetCellText(int row, int column, const QString& text);
    QString CellText(int row, int column) const;
    void SetCellBackground(int row, int column, const QColor& color);
    QColor CellBackground(int row, int column) const;

    // Asked when the user starts editing a cell; false refuses the edit.
    void SetBeginEditFilter(std::function<bool(int row, int column)> filter) {
        beginEdit_ = std::move(filter);
    }

    struct CellRange {
        int FirstRow = -1, LastRow = -1, FirstColumn = -1, LastColumn = -1;
        bool IsValid() const { return FirstRow >= 0 && FirstColumn >= 0; }
    };
    // The bounding range of the selected cells (invalid when nothing is selected).
    CellRange SelectedCellRange() const;
    bool IsCellSelected(int row, int column) const;
    // Selects the range (grid coordinates of data cells) instead of the current selection.
    void SelectCellRange(int firstRow, int firstColumn, int lastRow, int lastColumn);

    // Blanks and tabs removed from both ends, as an edited cell's text is handed on.
    static QString TrimBlanksAndTabs(const QString& text);

signals:
    // An edit ended; the cell already holds the trimmed text.
    void CellEdited(int row, int column, const QString& text);
    // A double click on a cell, header cells included (row 0 or column 0).
    void CellDoubleClicked(int row, int column);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class VexGridDelegate;
    QTableWidgetItem* ItemAt(int row, int column) const;
    std::function<bool(int, int)> beginEdit_;
};

}  // namespace kv
