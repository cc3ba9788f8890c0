/*
 * Shows the segments of an edit selection: read-only statistics, a gap-factor box, a read-only
 * segment table, and buttons to recalculate, to apply to chosen segments or to apply to all.
 * Recalculate saves the fields and hands the gap factor and line width to the callback, which
 * refills view_ before the statistics and table are redrawn. OK takes the chosen segments from the
 * table selection, while the all-button leaves chosen_ empty.
 */
#include "app/dialogs/LineEditSelDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/framework/MessageBoxes.h"
#include "app/framework/VexGrid.h"
#include "common/Text.h"
#include "processing/EditSelection.h"

namespace kv {

namespace {

// This matches the eight texts of each view row.
constexpr int kColumns = 8;
constexpr int kSpareRows = 8;
constexpr int kNumberColumnWidth = 40;  // px

// A number box that shows a value but cannot be typed in.
QLineEdit* ReadOnlyField(QWidget* parent, const QString& name) {
    QLineEdit* edit = NumberEdit(parent, name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CLineEditSelDlg::CLineEditSelDlg(const LineEditSelView& view, Recalculate recalculate,
                                 QWidget* parent)
    : CFieldDialog(parent, QString::fromStdString(view.WindowTitle)),
      view_(view),
      recalculate_(std::move(recalculate)),
      gapFactor_(view.GapFactor),
      lineWidth_(view.LineWidthM) {
    // Both arrays follow the order of statistics_ and of the values in FillStatistics.
    static const char* const kStatNames[] = {"medianSpace", "medianInterval", "medianAzimuth",
                                             "totalLength", "totalTime"};
    static const char* const kStatLabels[] = {
        "Medieum Record Space(m):", "Medieum Record Interval(sec):", "Medieum Azimuth(deg.):",
        "Total Line Length(m):", "Total Rec. Time(sec):"};
    // Two columns of label and value, three rows each.
    auto* stats = new QGridLayout;
    auto place = [this, stats](int i, const QString& label, QLineEdit* field) {
        // Indices 0 to 2 fill the first label-value pair of columns and 3 to 5 the second. For
        // example, index 4 lands in row 1, columns 2 and 3, and line width (index 5) lands in row
        // 2 of the second pair.
        const int row = i % 3, column = 2 * (i / 3);
        stats->addWidget(new QLabel(label, this), row, column);
        stats->addWidget(field, row, column + 1);
    };
    for (std::size_t i = 0; i < statistics_.size(); ++i) {
        statistics_[i] = ReadOnlyField(this, QString::fromLatin1(kStatNames[i]));
        place(static_cast<int>(i), tr(kStatLabels[i]), statistics_[i]);
    }
    auto* width = ReadOnlyField(this, QStringLiteral("lineWidth"));
    place(5, tr("Line Width(m):"), width);
    stats->setColumnStretch(1, 1);
    stats->setColumnStretch(3, 1);

    auto* gap = NumberEdit(this, QStringLiteral("gapFactor"));
    auto* gapRow = new QHBoxLayout;
    gapRow->addWidget(new QLabel(tr("Segement by the gap of "), this));
    gapRow->addWidget(gap);
    auto* gapTail = new QLabel(tr("times of medieum interval( >2 and  < 100 )"), this);
    gapTail->setWordWrap(true);
    gapRow->addWidget(gapTail, 1);

    table_ = new CVexGrid(this);
    table_->setObjectName(QStringLiteral("segmentTable"));
    // The refusing filter and NoEditTriggers together keep every cell read-only.
    table_->SetBeginEditFilter([](int, int) { return false; });
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* recalc = CommandButton(this, tr("Recalculate"), QStringLiteral("recalculate"));
    auto* all =
        CommandButton(this, QString::fromStdString(view.AllButtonText), QStringLiteral("applyAll"));
    connect(recalc, &QPushButton::clicked, this, &CLineEditSelDlg::RecalculateSegments);
    connect(all, &QPushButton::clicked, this, &CLineEditSelDlg::ApplyToAll);
    // The extra buttons get ActionRole, so they do not close the dialog by themselves.
    QDialogButtonBox* buttons = OkCancelButtons(QString::fromStdString(view.DefaultButtonText));
    buttons->addButton(all, QDialogButtonBox::ActionRole);
    buttons->addButton(recalc, QDialogButtonBox::ActionRole);

    auto* statsBox = new QGroupBox(this);
    statsBox->setLayout(stats);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(statsBox);
    layout->addLayout(gapRow);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);

    fields_.BindInt(gap, &gapFactor_, kGapFactorRange);
    // Line width is shown read-only but is still bound with its range, like the gap factor.
    fields_.BindReal(width, &lineWidth_, kSelectionWidthRange);
    fields_.Load();
    FillStatistics();
    FillTable();
    gap->setFocus();
    resize(std::max(sizeHint().width(), table_->horizontalHeader()->length() + 60), 480);
}

void CLineEditSelDlg::FillStatistics() {
    const double values[] = {view_.MedianSpacingM, view_.MedianIntervalS, view_.MedianAzimuthDeg,
                             view_.LengthM, view_.TotalTimeS};
    // Each value has its own number of decimals: a median interval of 0.2 shows as 0.20000 and an
    // azimuth of 45.26 as 45.3.
    const int decimals[] = {3, 5, 1, 1, 3};
    for (std::size_t i = 0; i < statistics_.size(); ++i)
        statistics_[i]->setText(QString::fromStdString(FormatFixed(values[i], decimals[i])));
}

void CLineEditSelDlg::FillTable() {
    static const char* const kHeaders[kColumns] = {
        "No. Seg",       "Seg Len(m)",    "Start Time",   "Total Time(sec)",
        "Med Azim(deg)", "Total Records", "Med Space(m)", "Med Interval(sec)"};
    const int segments = static_cast<int>(view_.Rows.size());
    // One header row, a row per segment and kSpareRows blank rows.
    table_->SetGridSize(segments + kSpareRows + 1, kColumns);
    for (int c = 0; c < kColumns; ++c) table_->SetCellText(0, c, tr(kHeaders[c]));
    for (int r = 1; r < table_->GridRows(); ++r)
        for (int c = 0; c < kColumns; ++c)
            table_->SetCellText(r, c,
                                r <= segments ? QString::fromStdString(
                                                    view_.Rows[std::size_t(r - 1)][std::size_t(c)])
                                              : QString());
    table_->resizeColumnsToContents();
    // The number column is kept at least 40 px wide even when its contents are narrower.
    table_->SetGridColumnWidth(0, std::max(kNumberColumnWidth, table_->GridColumnWidth(0)));
    // The longest segment starts selected across columns 1 to 7, the same columns ChosenFromTable
    // checks, so pressing OK without touching the table picks that segment. A LongestRow of -1, or
    // one past the last segment, selects nothing.
    if (view_.LongestRow >= 1 && view_.LongestRow <= segments)
        table_->SelectCellRange(view_.LongestRow, 1, view_.LongestRow, kColumns - 1);
}

void CLineEditSelDlg::RecalculateSegments() {
    // If the fields cannot be saved, nothing is recalculated.
    if (!fields_.Save()) return;
    // The callback rewrites view_ in place; without a callback the same view is simply redrawn.
    if (recalculate_) recalculate_(gapFactor_, lineWidth_, view_);
    FillStatistics();
    FillTable();
}

// A row counts once if any of its cells in columns 1 to 7 is selected; the number column is
// ignored. Rows go in as table rows, so cells picked in rows 2 and 4 give {2, 4}, and the segment
// count is passed along with them.
std::vector<int> CLineEditSelDlg::ChosenFromTable() const {
    std::vector<int> rows;
    for (int r = 1; r < table_->GridRows(); ++r)
        for (int c = 1; c < kColumns; ++c)
            if (table_->IsCellSelected(r, c)) {
                rows.push_back(r);
                break;
            }
    return kv::ChosenSegments(rows, static_cast<int>(view_.Rows.size()));
}

// An empty choice stands for all segments, so the user must confirm that before OK goes ahead.
bool CLineEditSelDlg::OnOk() {
    chosen_ = ChosenFromTable();
    if (!chosen_.empty()) return true;
    return AskYesNo(this, tr("Are You Going to Aplly All Segements?"), true);
}

void CLineEditSelDlg::ApplyToAll() {
    // The fields are saved first so that GapFactor() is current for the caller. chosen_ is then
    // cleared, since empty means all segments.
    if (!fields_.Save()) return;
    if (!AskYesNo(this, tr("Are You Going to Aplly All Segements?"), true)) return;
    chosen_.clear();
    // QDialog::accept is called by its qualified name, so the table selection is not read into
    // chosen_.
    QDialog::accept();
}

}  // namespace kv
