/*
 * Shows the quality-control report for the whole survey: editable tolerances, a summary text, and
 * a table with a bold survey row above one row per line. Fill asks the document for a fresh report
 * from model_.Thresholds each time. Recompute and the disable button first pass the fields through
 * ReadFields, and disabling changes the document at once before the table is refilled. The dialog
 * closes only through Close, so RunQualityControlDialog reports true whatever happened inside it.
 */
#include "app/dialogs/QcReportDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/dialogs/DialogParts.h"
#include "app/framework/MessageBoxes.h"
#include "document/KelvorateDoc.h"

namespace kv {

namespace {

// Pairs a label with the QcThresholds member its box edits, so that one loop can build and bind
// every box.
struct Field {
    const char* Label;
    double QcThresholds::*Value;
};
const Field kFields[] = {
    {"4th Difference (nT):", &QcThresholds::FourthDifferenceNt},
    {"Diurnal over 15 s (nT):", &QcThresholds::Diurnal15sNt},
    {"Diurnal over 60 s (nT):", &QcThresholds::Diurnal60sNt},
    {"Line Spacing (%):", &QcThresholds::SpacingPercent},
    {"Height Deviation (m):", &QcThresholds::HeightDeviationM},
    {"Height Dev. Longer than (m):", &QcThresholds::HeightMinLengthM},
    {"Speed Min. (m/s):", &QcThresholds::SpeedMinMps},
    {"Speed Max. (m/s):", &QcThresholds::SpeedMaxMps},
};
// Eight fields fill columns of four. Field 5, for example, goes to row 1 with its label in grid
// column 3 and its box in column 4, leaving column 2 as a spacer.
constexpr int kFieldRows = 4;

// Same order as the table headers from 4th Diff. to Speed.
const QcCheck QcFigures::*const kChecks[] = {&QcFigures::FourthDifference, &QcFigures::Diurnal15s,
                                             &QcFigures::Diurnal60s,       &QcFigures::LineSpacing,
                                             &QcFigures::Height,           &QcFigures::Speed};

// Out of tolerance / checked, and the longest stretch out of tolerance; "-" where the check has
// nothing to look at (no base station, a line without neighbours).
QString Cell(const QcCheck& c) {
    // For example, 3 of 120 readings out with a longest stretch of 12.34 m gives "3 / 120  (12.3
    // m)", and no reading out of tolerance gives "0 / 120".
    if (c.Readings == 0) return QStringLiteral("-");
    if (c.OutOfSpec == 0) return QStringLiteral("0 / %1").arg(c.Readings);
    return QStringLiteral("%1 / %2  (%3 m)")
        .arg(c.OutOfSpec)
        .arg(c.Readings)
        .arg(c.LongestM, 0, 'f', 1);
}

}  // namespace

// model_ is a copy whose thresholds and apply-to choice the fields edit; doc is kept by reference
// for recomputing and disabling.
CQcReportDlg::CQcReportDlg(CKelvorateDoc& doc, const QualityControlModel& model, QWidget* parent)
    : QDialog(parent), doc_(doc), model_(model) {
    setWindowTitle(tr("Quality Control"));
    setObjectName(QStringLiteral("qcReport"));
    auto* tolerances = new QGroupBox(tr("Tolerances"), this);
    auto* grid = new QGridLayout(tolerances);
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        QLineEdit* edit = NumberEdit(this, QStringLiteral("qcField%1").arg(i));
        // Binds the box to the member inside model_.Thresholds that the table entry picks.
        fields_.BindReal(edit, &(model_.Thresholds.*kFields[i].Value), kQcThresholdRange);
        const int row = static_cast<int>(i) % kFieldRows,
                  col = static_cast<int>(i) / kFieldRows * 3;
        grid->addWidget(new QLabel(tr(kFields[i].Label), this), row, col);
        grid->addWidget(edit, row, col + 1);
    }
    // Column 2 stays empty between the two label-value pairs and gets a 24 px minimum width.
    grid->setColumnMinimumWidth(2, 24);
    // The report covers the whole survey; the choice says where the disabling acts.
    QButtonGroup* applyTo = nullptr;
    QGroupBox* applyBox = RadioGroup(this, tr("Disable Readings in"),
                                     {tr("Current Acquisition"), tr("All Acquisitions")}, &applyTo,
                                     QStringLiteral("applyTo"));
    fields_.BindRadio(applyTo, &model_.ApplyTo);
    auto* top = new QHBoxLayout;
    top->addWidget(tolerances);
    top->addWidget(applyBox);
    top->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("qcSummary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("qcTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    layout->addWidget(table_, 1);

    // There is no accept path: Close emits rejected, which closes the dialog, and any disabling
    // has already been applied to the document.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* run = CommandButton(this, tr("Recompute"), QStringLiteral("qcRecompute"));
    QPushButton* disable =
        CommandButton(this, tr("Disable Readings Out of Tolerance"), QStringLiteral("qcDisable"));
    buttons->addButton(run, QDialogButtonBox::ActionRole);
    buttons->addButton(disable, QDialogButtonBox::ActionRole);
    // The table is refilled only when the tolerances are read without complaint.
    connect(run, &QPushButton::clicked, this, [this] {
        if (ReadFields()) Fill();
    });
    connect(disable, &QPushButton::clicked, this, [this] { DisableOutOfTolerance(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    fields_.Load();
    // The first fill uses the thresholds the model was opened with.
    Fill();
    resize(1040, 600);
}

bool CQcReportDlg::ReadFields() {
    if (!fields_.Save()) return false;
    // An empty string from CheckQcThresholds means the thresholds are accepted; any other text is
    // shown and the action stops.
    const std::string refused = CheckQcThresholds(model_.Thresholds);
    if (refused.empty()) return true;
    ShowMessage(this, QString::fromStdString(refused));
    return false;
}

void CQcReportDlg::Fill() {
    // The report is computed anew from the document on each call.
    const QcReport r = doc_.QualityControl(model_.Thresholds);
    summary_->setText(
        tr("Fourth difference in its unnormalised form M(i-2) - 4M(i-1) + 6M(i) - 4M(i+1) + "
           "M(i+2) (some tools divide it by 16). Nominal line spacing %1 m. Each check: readings "
           "out of tolerance / readings checked, and the longest stretch out of tolerance.")
            .arg(r.NominalSpacingM, 0, 'f', 1));
    const QStringList headers = {tr("Line"),         tr("Acquisition"),  tr("Readings"),
                                 tr("4th Diff."),    tr("Diurnal 15 s"), tr("Diurnal 60 s"),
                                 tr("Line Spacing"), tr("Height"),       tr("Speed")};
    // clear drops the header labels along with the items, so the labels are set again below.
    table_->clear();
    table_->setColumnCount(static_cast<int>(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    // Row 0 is the survey total, and line i goes to row i + 1.
    table_->setRowCount(static_cast<int>(r.Lines.size()) + 1);
    auto fillRow = [&](int row, const QString& name, const QString& acq, const QcFigures& f) {
        QStringList cells = {name, acq, QString::number(f.Readings)};
        for (auto member : kChecks) cells << Cell(f.*member);
        for (int k = 0; k < cells.size(); ++k) {
            auto* item = new QTableWidgetItem(cells[k]);
            // Columns from Readings onwards hold numbers and are right-aligned.
            if (k >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row == 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table_->setItem(row, k, item);
        }
    };
    fillRow(0, tr("Survey"), QString(), r.Survey);
    for (std::size_t i = 0; i < r.Lines.size(); ++i) {
        // Each report entry carries the index of its line in doc_.Survey.Lines.
        const SurveyLine& line = doc_.Survey.Lines[static_cast<std::size_t>(r.Lines[i].Line)];
        // A line without an acquisition gets an empty Acquisition cell.
        const CMagAcq* acq = LineAcquisition(doc_.Survey, line);
        fillRow(static_cast<int>(i) + 1, QString::fromStdString(line.Name),
                acq ? QString::fromStdString(acq->Name) : QString(), r.Lines[i].Figures);
    }
    table_->resizeColumnsToContents();
    // Only the Acquisition column stretches to take the spare width.
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void CQcReportDlg::DisableOutOfTolerance() {
    if (!ReadFields()) return;
    // The returned count is shown, then the table is refilled.
    const long long n = ApplyQualityControlDisable(doc_, model_);
    ShowMessage(this, tr("%1 readings out of tolerance disabled.").arg(n));
    Fill();
}

bool RunQualityControlDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<QualityControlModel> model = OpenQualityControl(doc);
    if (!model) return false;
    CQcReportDlg dialog(doc, *model, parent);
    // The result of exec is ignored; true only means the report could be opened, and false comes
    // only from a missing model.
    dialog.exec();
    return true;
}

}  // namespace kv
