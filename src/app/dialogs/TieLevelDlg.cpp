/*
 * The tie-line leveling command in three steps. CTieLevelDlg edits a copy of the leveling model,
 * with the correction model and the levelled field held as radio indices. RunTieLevelDialog
 * applies that model to the document under the progress runner. CTieLevelReportDlg then shows the
 * result's mis-tie statistics and one table row per line. The report looks up line and acquisition
 * names in the document by each row's line index, so the result has to come from the same
 * document.
 */
#include "app/dialogs/TieLevelDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"
#include "document/KelvorateDoc.h"

namespace kv {

namespace {

// Count prints as an integer and the other three with three decimals, e.g. "Mis-ties before: 12
// crossovers, mean 0.500 nT, std 1.250 nT, RMS 1.346 nT".
QString Stats(const QString& when, const MistieStats& s) {
    return QObject::tr("Mis-ties %1: %2 crossovers, mean %3 nT, std %4 nT, RMS %5 nT")
        .arg(when)
        .arg(s.Count)
        .arg(s.Mean, 0, 'f', 3)
        .arg(s.Std, 0, 'f', 3)
        .arg(s.Rms, 0, 'f', 3);
}

// Constant, and any value the switch does not name, reach the final return.
QString ModelName(TieModel model) {
    switch (model) {
        case TieModel::Distance:
            return QObject::tr("constant and drift with distance along each line");
        case TieModel::Time:
            return QObject::tr("constant and drift with time along each line");
        case TieModel::Constant:
            break;
    }
    return QObject::tr("constant per line");
}

}  // namespace

CTieLevelDlg::CTieLevelDlg(const TieLevelModel& model, QWidget* parent)
    : CFieldDialog(parent, tr("Tie-Line Leveling")), model_(model) {
    QButtonGroup* models = nullptr;
    // BindRadio stores the checked button's id (0, 1, 2 in label order) in model_.Model, so
    // reordering these labels changes what each stored value means.
    QGroupBox* modelBox = RadioGroup(
        this, tr("Correction per Line"),
        {tr("Constant"), tr("Constant + Drift with Distance"), tr("Constant + Drift with Time")},
        &models, QStringLiteral("tieModel"));
    QButtonGroup* source = nullptr;
    // Same rule as above: the label order fixes the index stored in model_.Source.
    QGroupBox* sourceBox = RadioGroup(this, tr("Levelled Field"),
                                      {tr("Level Source of Each Acquisition"), tr("Raw Data"),
                                       tr("Flt. Data"), tr("Base Corr. Data")},
                                      &source, QStringLiteral("tieSource"));
    auto* note = new QLabel(
        tr("The lines are levelled against each other where they cross, by least squares on the "
           "mis-ties. Every crossing line's level correction is set (with a drift model, to its "
           "value at the middle of the line); the drift is kept beside the project."),
        this);
    note->setWordWrap(true);
    auto* groups = new QHBoxLayout;
    groups->addWidget(modelBox);
    groups->addWidget(sourceBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(note);
    layout->addWidget(OkCancelButtons());
    fields_.BindRadio(models, &model_.Model);
    fields_.BindRadio(source, &model_.Source);
    fields_.Load();
}

CTieLevelReportDlg::CTieLevelReportDlg(const CKelvorateDoc& doc, const TieLevelResult& r,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Tie-Line Leveling Report"));
    setObjectName(QStringLiteral("tieLevelReport"));
    auto* layout = new QVBoxLayout(this);
    auto* model = new QLabel(tr("Correction: %1; %2 cluster(s) of crossing lines, each with "
                                "constants summing to zero.")
                                 .arg(ModelName(r.Model))
                                 .arg(r.Clusters),
                             this);
    model->setObjectName(QStringLiteral("tieModelText"));
    auto* before = new QLabel(Stats(tr("before"), r.Before), this);
    before->setObjectName(QStringLiteral("tieBefore"));
    auto* after = new QLabel(Stats(tr("after"), r.After), this);
    after->setObjectName(QStringLiteral("tieAfter"));
    layout->addWidget(model);
    layout->addWidget(before);
    layout->addWidget(after);
    // With a drift model an extra rate column sits between Correction and RMS Before, so every
    // column after index 3 moves by one.
    const bool drift = r.Model != TieModel::Constant;
    const QString rate = r.Model == TieModel::Distance ? tr("Drift (nT/km)") : tr("Drift (nT/h)");
    QStringList headers = {tr("Line"), tr("Acquisition"), tr("Crossings"), tr("Correction (nT)")};
    if (drift) headers << rate;
    headers << tr("RMS Before (nT)") << tr("RMS After (nT)");
    auto* table =
        new QTableWidget(static_cast<int>(r.Lines.size()), static_cast<int>(headers.size()), this);
    table->setObjectName(QStringLiteral("tieLevelTable"));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    for (int i = 0; i < static_cast<int>(r.Lines.size()); ++i) {
        const TieLineCorrection& c = r.Lines[static_cast<std::size_t>(i)];
        // c.Line indexes the document's survey lines directly, with no bounds check here.
        const SurveyLine& line = doc.Survey.Lines[static_cast<std::size_t>(c.Line)];
        // When no acquisition is found, the Acquisition cell stays empty.
        const CMagAcq* acq = LineAcquisition(doc.Survey, line);
        QStringList cells = {QString::fromStdString(line.Name),
                             acq ? QString::fromStdString(acq->Name) : QString(),
                             QString::number(c.Crossings)};
        if (c.Crossings == 0) {
            // Nothing ties the line to the others: its level stays as it was.
            cells << QStringLiteral("-");
            if (drift) cells << QStringLiteral("-");
            cells << QStringLiteral("-") << QStringLiteral("-");
        } else {
            cells << QString::number(c.Coefficients[0], 'f', 3);
            if (drift) {
                // The scale brings the drift coefficient to the header's unit, per km or per hour:
                // a coefficient of 0.002 with the distance model shows as 2.000 nT/km.
                const double scale = r.Model == TieModel::Distance ? 1000.0 : 3600.0;
                cells << QString::number(c.Coefficients[1] * scale, 'f', 3);
            }
            cells << QString::number(c.RmsBefore, 'f', 3) << QString::number(c.RmsAfter, 'f', 3);
        }
        for (int k = 0; k < cells.size(); ++k) {
            auto* item = new QTableWidgetItem(cells[k]);
            // Columns from Crossings onwards hold numbers and are right-aligned; Line and
            // Acquisition stay left.
            if (k >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(i, k, item);
        }
    }
    table->resizeColumnsToContents();
    // After the columns fit their contents, the Acquisition column takes the spare width.
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 480);
}

// Returns true only when leveling ran and the report was shown. It returns false when there is no
// model, the dialog is cancelled, the progress run reports false, or the result carries an error.
bool RunTieLevelDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<TieLevelModel> model = OpenTieLevel(doc);
    // Without a model from OpenTieLevel the command ends before any dialog opens.
    if (!model) return false;
    CTieLevelDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    TieLevelResult result;
    // The lambda captures by reference and writes result, which is read only after the runner
    // returns.
    const bool ran = RunWithProgress(parent, QObject::tr("Leveling..."), [&](const ProgressFn& p) {
        result = ApplyTieLevel(doc, dialog.Model(), p);
    });
    if (!ran) return false;
    // A non-empty Error means the leveling was refused: the message replaces the report.
    if (!result.Error.empty()) {
        ShowMessage(parent, QString::fromStdString(result.Error));
        return false;
    }
    CTieLevelReportDlg report(doc, result, parent);
    report.exec();
    return true;
}

}  // namespace kv
