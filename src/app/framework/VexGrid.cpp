/*
 * Wraps QTableWidget in grid coordinates that add the horizontal header as row 0, so grid row r is
 * table row r-1 while columns match. SetGridSize gives every cell an item and styles column 0 as
 * fixed. ItemAt routes row 0 to the header items. The selection helpers shift rows by one and drop
 * column 0. The edit() override can veto a user's start of editing through beginEdit_, and the
 * delegate trims the edited text and emits CellEdited in grid rows.
 */
#include "app/framework/VexGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace kv {

namespace {
constexpr int kRowPadding = 8;  // px above and below a row's text together
}

// Hands the edited text on trimmed, as the grid's own edit-end notification.
class VexGridDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the grid, so Qt deletes it with the grid; grid_ lets it emit the
    // grid's own signal.
    explicit VexGridDelegate(CVexGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        // An editor that is not a QLineEdit gets the default handling and emits no CellEdited.
        if (!line) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        const QString text = CVexGrid::TrimBlanksAndTabs(line->text());
        model->setData(index, text, Qt::EditRole);
        // The model is written before the signal, so listeners read the trimmed text from the
        // cell. Adding 1 turns the table row into a grid row.
        emit grid_->CellEdited(index.row() + 1, index.column(), text);
    }

private:
    CVexGrid* grid_;
};

CVexGrid::CVexGrid(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new VexGridDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    // Rows as high as the text needs, whatever the style's default.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
    // Table rows shift by one into grid rows, and a double click on the header reports row 0.
    connect(this, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { emit CellDoubleClicked(r + 1, c); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int c) { emit CellDoubleClicked(0, c); });
}

namespace {

// A cell of the fixed first column: looks like a header, takes no selection and no edit.
QTableWidgetItem* FixedCell(const QPalette& palette) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    item->setBackground(palette.button());
    item->setForeground(palette.buttonText());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

void CVexGrid::SetGridSize(int rows, int columns) {
    const int oldRows = rowCount(), oldColumns = columnCount();
    // rows counts the header row, so SetGridSize(5, 3) makes 4 table rows. Values of 1 or less
    // give none.
    setRowCount(std::max(rows - 1, 0));
    setColumnCount(std::max(columns, 0));
    // Every cell holds an item, so that an empty row can be edited like a filled one.
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            // Existing items keep their text and colours. Only new cells get items, and column 0
            // gets a fixed cell.
            if (r < oldRows && c < oldColumns && item(r, c)) continue;
            setItem(r, c, c == 0 ? FixedCell(palette()) : new QTableWidgetItem);
        }
    }
    // Header items are created so that ItemAt(0, c), and through it SetCellText on row 0, finds an
    // item to write.
    for (int c = 0; c < columnCount(); ++c)
        if (!horizontalHeaderItem(c)) setHorizontalHeaderItem(c, new QTableWidgetItem);
    // Keyboard focus starts on the first data cell, not on a fixed one.
    if (rowCount() > 0 && columnCount() > 1 && currentColumn() < 1)
        setCurrentCell(0, 1, QItemSelectionModel::NoUpdate);
}

void CVexGrid::SetGridColumnWidth(int column, int pixels) {
    setColumnWidth(column, pixels);
}

int CVexGrid::GridColumnWidth(int column) const {
    return columnWidth(column);
}

QTableWidgetItem* CVexGrid::ItemAt(int row, int column) const {
    // row may equal rowCount() because grid rows run one past table rows: with 4 table rows, grid
    // rows 0 to 4 are valid.
    if (row < 0 || column < 0 || row > rowCount() || column >= columnCount()) return nullptr;
    if (row == 0) return horizontalHeaderItem(column);
    return item(row - 1, column);
}

void CVexGrid::SetCellText(int row, int column, const QString& text) {
    if (QTableWidgetItem* it = ItemAt(row, column)) it->setText(text);
}

QString CVexGrid::CellText(int row, int column) const {
    const QTableWidgetItem* it = ItemAt(row, column);
    return it ? it->text() : QString();
}

void CVexGrid::SetCellBackground(int row, int column, const QColor& color) {
    if (QTableWidgetItem* it = ItemAt(row, column)) it->setBackground(color);
}

QColor CVexGrid::CellBackground(int row, int column) const {
    const QTableWidgetItem* it = ItemAt(row, column);
    return it ? it->background().color() : QColor();
}

CVexGrid::CellRange CVexGrid::SelectedCellRange() const {
    CellRange range;
    for (const QTableWidgetSelectionRange& s : selectedRanges()) {
        // Table rows become grid rows. A range lying wholly in column 0 ends with right < left and
        // is dropped.
        const int top = s.topRow() + 1, bottom = s.bottomRow() + 1;
        // The fixed first column takes no selection of its own.
        const int left = std::max(s.leftColumn(), 1), right = s.rightColumn();
        if (right < left) continue;
        if (!range.IsValid()) {
            range = {top, bottom, left, right};
            continue;
        }
        // Several ranges merge into their bounding box, so unselected cells between them count
        // too: rows 2-3 and 6-7 give 2 to 7.
        range.FirstRow = std::min(range.FirstRow, top);
        range.LastRow = std::max(range.LastRow, bottom);
        range.FirstColumn = std::min(range.FirstColumn, left);
        range.LastColumn = std::max(range.LastColumn, right);
    }
    return range;
}

bool CVexGrid::IsCellSelected(int row, int column) const {
    // The header row and the fixed column never count as selected.
    if (row < 1 || column < 1) return false;
    const QTableWidgetItem* it = item(row - 1, column);
    return it && it->isSelected();
}

void CVexGrid::SelectCellRange(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    clearSelection();
    // The arguments are grid coordinates: only rows shift, columns are used as given.
    const QTableWidgetSelectionRange range(firstRow - 1, firstColumn, lastRow - 1, lastColumn);
    setRangeSelected(range, true);
    // NoUpdate moves the current cell without replacing the selection just set.
    if (QTableWidgetItem* it = item(firstRow - 1, firstColumn))
        setCurrentItem(it, QItemSelectionModel::NoUpdate);
}

QString CVexGrid::TrimBlanksAndTabs(const QString& text) {
    // Only spaces and tabs are stripped, not newlines or other whitespace. An all-blank text gives
    // an empty string.
    qsizetype first = 0, last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

bool CVexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only a user's start of editing asks the dialog; the view also calls edit() merely to
    // check whether an editor is open.
    const bool starting =
        trigger != QAbstractItemView::NoEditTriggers && (editTriggers() & trigger);
    // A refused start returns false, so no editor opens. index.row() + 1 is the grid row passed to
    // the filter.
    if (starting && index.isValid() && beginEdit_ && !beginEdit_(index.row() + 1, index.column()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

}  // namespace kv
