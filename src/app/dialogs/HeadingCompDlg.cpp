/*
 * Edits a copy of the heading compensation settings and runs the compensation from them. The
 * dialog binds the term set, pass band, ridge parameter, target acquisitions and "Fit only" to the
 * copy. It checks the band on OK and keeps the lambda field disabled while cross-validation
 * chooses lambda. The run function opens the dialog, turns the accepted model into a request,
 * compensates through the progress runner and then shows either the report or the error.
 */
#include "app/dialogs/HeadingCompDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialogs/HeadingCompReportDlg.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"

namespace kv {

CHeadingCompDlg::CHeadingCompDlg(const HeadingCompensationModel& model, QWidget* parent)
    : CFieldDialog(parent, tr("Heading Compensation")), model_(model) {
    // RadioGroup sets this to the button group it creates; applyTo below is filled the same way.
    QButtonGroup* terms = nullptr;
    QGroupBox* termBox = RadioGroup(this, tr("Terms"),
                                    {tr("3 (permanent)"), tr("9 (permanent, induced)"),
                                     tr("16 (classical set)"), tr("18 (all, regularised)")},
                                    &terms, QStringLiteral("terms"));

    auto* band = new QGroupBox(tr("Pass Band of the Fit"), this);
    auto* bandForm = new QFormLayout(band);
    QLineEdit* low = NumberEdit(this, QStringLiteral("bandLow"));
    QLineEdit* high = NumberEdit(this, QStringLiteral("bandHigh"));
    bandForm->addRow(tr("Low (Hz):"), low);
    bandForm->addRow(tr("High (Hz):"), high);

    auto* ridge = new QGroupBox(tr("Ridge Parameter"), this);
    auto* ridgeForm = new QFormLayout(ridge);
    autoLambda_ = new QCheckBox(tr("Choose by Cross-Validation"), this);
    autoLambda_->setObjectName(QStringLiteral("autoLambda"));
    lambda_ = NumberEdit(this, QStringLiteral("lambda"));
    ridgeForm->addRow(autoLambda_);
    ridgeForm->addRow(tr("Lambda:"), lambda_);

    QButtonGroup* applyTo = nullptr;
    QGroupBox* applyBox = ApplyToGroup(this, &applyTo);
    auto* fitOnly = new QCheckBox(tr("Fit Only (Report, Change Nothing)"), this);
    fitOnly->setObjectName(QStringLiteral("fitOnly"));

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(termBox);
    left->addWidget(applyBox);
    auto* right = new QVBoxLayout;
    right->addWidget(band);
    right->addWidget(ridge);
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(fitOnly);
    layout->addWidget(OkCancelButtons());

    fields_.BindRadio(terms, &model_.TermSet);
    fields_.BindReal(low, &model_.BandLowHz, kCompensationBandRangeHz);
    fields_.BindReal(high, &model_.BandHighHz, kCompensationBandRangeHz);
    fields_.BindCheck(autoLambda_, &model_.AutoLambda);
    // The typed lambda is read and kept even while cross-validation chooses it.
    fields_.BindReal(lambda_, &model_.Lambda, kCompensationLambdaRange);
    fields_.BindRadio(applyTo, &model_.ApplyTo);
    fields_.BindCheck(fitOnly, &model_.FitOnly);
    fields_.Load();
    // Load runs before the toggled connection exists, so the lambda field's enabled state is set
    // by hand once here.
    FollowAutoLambda();
    connect(autoLambda_, &QCheckBox::toggled, this, &CHeadingCompDlg::FollowAutoLambda);
}

// Reads model_, so the typed band must already be stored there when this runs. Example: low 0.5 Hz
// with high 0.5 Hz is refused, since equal edges leave no band.
bool CHeadingCompDlg::OnOk() {
    if (model_.BandLowHz < model_.BandHighHz) return true;
    ShowMessage(this, tr("The low edge of the pass band must lie below its high edge."));
    return false;
}

void CHeadingCompDlg::FollowAutoLambda() {
    lambda_->setEnabled(!autoLambda_->isChecked());
}

bool RunHeadingCompensationDialog(CKelvorateDoc& doc, QWidget* parent) {
    CHeadingCompDlg dialog(OpenHeadingCompensation(doc), parent);
    // Cancelling leaves the document untouched and returns false.
    if (dialog.exec() != QDialog::Accepted) return false;
    const CompensationRequest request = CompensationRequestOf(dialog.Model());
    CompensationOutcome outcome;
    const bool ran = RunWithProgress(
        parent, QObject::tr("Compensating..."),
        [&](const ProgressFn& progress) { outcome = doc.CompensateCommand(request, progress); });
    // A run that did not complete counts as nothing compensated.
    if (!ran) return false;
    if (!outcome.Error.empty()) {
        ShowMessage(parent, QString::fromStdString(outcome.Error));
        return false;
    }
    // The report is shown even for "Fit only", where nothing is compensated and false is returned.
    CHeadingCompReportDlg report(
        outcome, CalibrationTrace(doc.Survey.HeadingCalRecords, outcome.Report), parent);
    report.exec();
    return !outcome.Compensated.empty();
}

bool RunUndoHeadingCompensation(CKelvorateDoc& doc, QWidget* parent) {
    const std::string error = doc.UndoCompensation();
    // An empty error string means the undo took place.
    if (error.empty()) return true;
    ShowMessage(parent, QString::fromStdString(error));
    return false;
}

}  // namespace kv
