/*
 * Builds the auto-line dialog on a copy of the settings, with the method radios, three thresholds
 * and the "Apply to" pair bound to that copy. Model() hands the edited copy back, with the apply
 * choice turned into the flag.
 */
#include "app/dialogs/AutoLineDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv {

CAutoLineDlg::CAutoLineDlg(const AutoLineSettings& model, QWidget* parent)
    : CFieldDialog(parent, tr("Auto Line Generation")),
      model_(model),
      applyTo_(model.ApplyToAll ? kApplyToAll : kApplyToCurrent) {
    QButtonGroup* method = nullptr;
    QGroupBox* methodBox =
        RadioGroup(this, tr("Auto Line Generation  By"),
                   {tr("Azimuth Diff."), tr("Reading Space"), tr("Azim && Space")}, &method,
                   QStringLiteral("method"));
    auto* azimuth = NumberEdit(this, QStringLiteral("azimuthDiff"));
    auto* minSpace = NumberEdit(this, QStringLiteral("minReadSpace"));
    auto* median = NumberEdit(this, QStringLiteral("medianReadSpace"));
    // The median is written here once and never bound, so it never goes back into the model.
    median->setReadOnly(true);
    median->setText(FormatFieldNumber(model.MedianReadSpaceM));
    auto* minLength = NumberEdit(this, QStringLiteral("minLineLength"));
    QButtonGroup* applyTo = nullptr;
    QGroupBox* applyBox = ApplyToGroup(this, &applyTo);

    auto* thresholds = new QFormLayout;
    thresholds->addRow(tr("Azim Diff:"), azimuth);
    thresholds->addRow(tr("Min. Read Space:"), minSpace);
    thresholds->addRow(tr("Median Reading Space"), median);
    thresholds->addRow(tr("Min. Line Len.:"), minLength);
    auto* top = new QHBoxLayout;
    top->addWidget(methodBox);
    top->addLayout(thresholds);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(applyBox);
    layout->addWidget(OkCancelButtons());

    fields_.BindRadio(method, &model_.Method);
    // Each threshold is bound with its own range constant; the read-only median gets none.
    fields_.BindReal(azimuth, &model_.AzimuthDiffDeg, kAzimuthDiffRangeDeg);
    fields_.BindReal(minSpace, &model_.MinReadSpaceM, kMinReadSpaceRangeM);
    fields_.BindReal(minLength, &model_.MinLineLengthM, kMinLineLengthRangeM);
    fields_.BindRadio(applyTo, &applyTo_);
    fields_.Load();
}

AutoLineSettings CAutoLineDlg::Model() const {
    AutoLineSettings m = model_;
    // ApplyToAll is true only when the chosen radio id equals kApplyToAll.
    m.ApplyToAll = applyTo_ == kApplyToAll;
    return m;
}

}  // namespace kv
