/*
 * Builds the filter dialog around a copy of the model: a cutoff box, a Disable Filtering box, a
 * background-removal box and an apply-to group, all bound to model_. Whether the cutoff box is
 * enabled is decided by CutoffEnabled from the Disable Filtering state.
 */
#include "app/dialogs/LowPassFltDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv {

CLowPassFltDlg::CLowPassFltDlg(const LowPassFilterModel& model, QWidget* parent)
    : CFieldDialog(parent, tr("Low Pass Filter and Background Field Removal")), model_(model) {
    cutoff_ = NumberEdit(this, QStringLiteral("cutoff"));
    disable_ = new QCheckBox(tr("Disable Filtering"), this);
    disable_->setObjectName(QStringLiteral("disableFiltering"));
    auto* background = new QCheckBox(tr("Background Field Removal"), this);
    background->setObjectName(QStringLiteral("backgroundRemoval"));
    QButtonGroup* applyTo = nullptr;
    QGroupBox* applyBox = ApplyToGroup(this, &applyTo);

    auto* filter = new QGroupBox(tr("Low Pass Filter"), this);
    auto* form = new QFormLayout(filter);
    form->addRow(tr("Cutoff Frequency (Hz):"), cutoff_);
    form->addRow(disable_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(background);
    layout->addWidget(applyBox);
    layout->addWidget(OkCancelButtons());

    // The cutoff is read and stored even while filtering is disabled.
    fields_.BindReal(cutoff_, &model_.CutoffHz, kCutoffRangeHz);
    fields_.BindCheck(disable_, &model_.DisableFiltering);
    fields_.BindCheck(background, &model_.BackgroundRemoval);
    fields_.BindRadio(applyTo, &model_.ApplyTo);
    fields_.Load();
    // This runs once after Load, so the cutoff box matches the loaded check state, and again on
    // every toggle through the connection below.
    FollowDisableFiltering();
    connect(disable_, &QCheckBox::toggled, this, &CLowPassFltDlg::FollowDisableFiltering);
}

void CLowPassFltDlg::FollowDisableFiltering() {
    // Only the box's enabled state changes; its text and binding stay as they are.
    cutoff_->setEnabled(CutoffEnabled(disable_->isChecked()));
}

}  // namespace kv
