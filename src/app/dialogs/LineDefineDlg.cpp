/*
 * Shows the survey lines of one acquisition, or of all of them, as an editable grid. Each edit,
 * button press or double-click becomes a document call, followed by Rebuild. Rebuild is the one
 * place the grid is filled: it recomputes displayed_ from the combo choice, and every handler
 * passes displayed_ on so that table rows are read against the list the grid was filled from.
 */
#include "app/dialogs/LineDefineDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/SetImgClrLvlDlg.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/VexGrid.h"

namespace kv {

namespace {

constexpr int kNumberColumnWidth = 40;  // px
constexpr int kNameColumnWidth = 150;   // px, "Acq. ID" and "Line ID"
// Column 0 holds the row numbers, so the acquisition ID is column 1.
constexpr int kAcqIdColumn = 1;

}  // namespace

// The model only seeds the combo items, its choice and the Remove Median box, and it is not kept.
// doc is held by reference and changed directly.
CLineDefineDlg::CLineDefineDlg(CKelvorateDoc& doc, const LineDefinitionModel& model,
                               QWidget* parent)
    : QDialog(parent), doc_(doc) {
    setWindowTitle(tr("Line Definition"));
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("lineList"));
    for (const std::string& item : model.ComboItems) combo_->addItem(QString::fromStdString(item));
    // The index is set before currentIndexChanged is connected below, so no Rebuild runs here; the
    // constructor calls Rebuild once itself.
    combo_->setCurrentIndex(model.Choice);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    table_ = new CVexGrid(this);
    table_->setObjectName(QStringLiteral("lineTable"));
    table_->SetBeginEditFilter([](int, int column) { return LineTableCellEditable(column); });
    connect(table_, &CVexGrid::CellEdited, this, &CLineDefineDlg::CellEdited);
    connect(table_, &CVexGrid::CellDoubleClicked, this, &CLineDefineDlg::CellDoubleClicked);

    auto* remove = CommandButton(this, tr("Delete"), QStringLiteral("delete"));
    auto* autoCalc =
        CommandButton(this, tr("Auto. Calc. Level Corr. Value"), QStringLiteral("autoCalc"));
    removeMedian_ = new QCheckBox(tr("Remove Median"), this);
    removeMedian_->setObjectName(QStringLiteral("removeMedian"));
    removeMedian_->setChecked(model.RemoveMedian);
    batch_ = CommandButton(this, tr("Batch Change Leveling..."), QStringLiteral("batchLeveling"));
    auto* exit = CommandButton(this, tr("Exit"), QStringLiteral("exit"));
    connect(remove, &QPushButton::clicked, this, &CLineDefineDlg::DeleteSelectedLines);
    connect(autoCalc, &QPushButton::clicked, this, &CLineDefineDlg::AutoCalcLevelCorrection);
    // Ticking or unticking Remove Median recomputes the corrections straight away instead of
    // waiting for the button.
    connect(removeMedian_, &QCheckBox::clicked, this, &CLineDefineDlg::AutoCalcLevelCorrection);
    connect(batch_, &QPushButton::clicked, this, &CLineDefineDlg::BatchChangeLeveling);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(combo_, &QComboBox::currentIndexChanged, this, &CLineDefineDlg::Rebuild);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Line List:"), this));
    top->addWidget(combo_);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(remove);
    buttons->addWidget(autoCalc);
    buttons->addWidget(removeMedian_);
    buttons->addWidget(batch_);
    buttons->addStretch();
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    Rebuild();
    // The dialog is made at least as wide as the whole table header plus 80 px, and starts 420 px
    // high.
    resize(std::max(sizeHint().width(), table_->horizontalHeader()->length() + 80), 420);
}

int CLineDefineDlg::Choice() const {
    return combo_->currentIndex();
}

void CLineDefineDlg::Rebuild() {
    displayed_ = DisplayedLines(doc_, Choice());
    const std::vector<LineTableRow> rows = LineTableRows(doc_.Survey, displayed_);
    static const char* const kHeaders[] = {
        "Acq. ID",      "Line ID",   "Start Rec.",    "End Rec.", "Leveling Correct Mag(nT)",
        "Line Azimuth", "Length(m)", "Median Mag(nT)"};
    // The grid has one header row, one row per displayed line and kLineTableEmptyRows blank rows.
    // With 5 lines, rows 1 to 5 hold the lines and the blanks follow. Header texts are offset by
    // one because kHeaders starts at column 1.
    table_->SetGridSize(static_cast<int>(rows.size()) + kLineTableEmptyRows + 1, kLineTableColumns);
    for (int c = 1; c < kLineTableColumns; ++c) table_->SetCellText(0, c, tr(kHeaders[c - 1]));
    for (int r = 1; r < table_->GridRows(); ++r) {
        // Blank rows are numbered too, and every cell is written, with blank rows getting empty
        // text.
        table_->SetCellText(r, 0, QString::number(r));
        const bool filled = r <= static_cast<int>(rows.size());
        for (int c = 1; c < kLineTableColumns; ++c)
            table_->SetCellText(
                r, c,
                filled ? QString::fromStdString(rows[static_cast<std::size_t>(r - 1)][c - 1])
                       : QString());
    }
    table_->SetGridColumnWidth(0, kNumberColumnWidth);
    for (int c = 1; c < kLineTableColumns; ++c) {
        if (c == kAcqIdColumn || c == kLineIdColumn)
            table_->SetGridColumnWidth(c, kNameColumnWidth);
        else
            table_->resizeColumnToContents(c);
    }
    // The batch button follows the Remove Median box and is rechecked on every rebuild.
    batch_->setEnabled(BatchLevelingEnabled(removeMedian_->isChecked()));
}

void CLineDefineDlg::CellEdited(int row, int column, const QString& text) {
    // The edit goes into the document at once, together with displayed_ as it was when the grid
    // was last filled.
    ApplyLineTableEdit(doc_, displayed_, row, column, text.toStdString());
    // The editor is still closing; the table is rebuilt once it is gone.
    QTimer::singleShot(0, this, &CLineDefineDlg::Rebuild);
}

void CLineDefineDlg::CellDoubleClicked(int row, int column) {
    // Double-clicking the header cell of the level-correction column is a shortcut to the batch
    // dialog.
    if (row == 0 && column == kLevelCorrectionColumn) BatchChangeLeveling();
}

void CLineDefineDlg::DeleteSelectedLines() {
    const CVexGrid::CellRange range = table_->SelectedCellRange();
    // Nothing happens without a selection, or when LineRowsDeletable refuses the selected rows;
    // only then is the user asked.
    if (!range.IsValid() || !LineRowsDeletable(displayed_, range.FirstRow, range.LastRow)) return;
    if (!AskYesNo(this, tr("Do You Want Delete Selected Line(s)?"), true)) return;
    DeleteLineRows(doc_, displayed_, range.FirstRow, range.LastRow);
    // Rebuild refills displayed_ and the grid from the document after the deletion.
    Rebuild();
}

void CLineDefineDlg::AutoCalcLevelCorrection() {
    // This acts on the whole document, not on displayed_. It is also reached from the Remove
    // Median box, so the box's new state is read here.
    AutoLevelLines(doc_, removeMedian_->isChecked());
    Rebuild();
}

void CLineDefineDlg::BatchChangeLeveling() {
    // The button's enable test is repeated here because the header double-click reaches this
    // method without the button.
    if (!BatchLevelingEnabled(removeMedian_->isChecked())) return;
    CSetImgClrLvlDlg values(OpenBatchLeveling(doc_, displayed_), this);
    if (values.exec() != QDialog::Accepted) return;
    // The grid is rebuilt only when the batch change reports that it was applied; a cancelled
    // dialog changes nothing.
    if (ApplyBatchLevelingModel(doc_, displayed_, values.Model())) Rebuild();
}

}  // namespace kv
