/*
 * Builds the split-gap dialog: a whole-number field for the gap in minutes, range-checked against
 * kSplitGapRange, and the apply-to radio group, both bound to a copy of the model that the caller
 * reads through Model().
 */
#include "app/dialogs/SplitAcqDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv {

CSplitAcqDlg::CSplitAcqDlg(const SplitGapModel& model, QWidget* parent)
    : CFieldDialog(parent, tr("Split Acauisition ")), model_(model) {
    auto* minutes = NumberEdit(this, QStringLiteral("gapMinutes"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Split Acquisition if Gap larger than "), this));
    row->addWidget(minutes);
    row->addWidget(new QLabel(tr("minutes."), this));
    row->addStretch();
    QButtonGroup* applyTo = nullptr;
    // ApplyToGroup hands the button group out through applyTo, which BindRadio needs below.
    QGroupBox* applyBox = ApplyToGroup(this, &applyTo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(applyBox);
    layout->addWidget(OkCancelButtons());

    fields_.BindInt(minutes, &model_.Minutes, kSplitGapRange);
    fields_.BindRadio(applyTo, &model_.ApplyTo);
    fields_.Load();
}

}  // namespace kv
