/*
 * Builds the level-correction dialog from two radio groups side by side. One chooses which data
 * the correction is taken from and the other where it applies, and both are bound to the dialog's
 * own copy of the model.
 */
#include "app/dialogs/LevelCorDlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kv {

CLevelCorDlg::CLevelCorDlg(const LevelCorrectionModel& model, QWidget* parent)
    : CFieldDialog(parent, tr("Level Correction")), model_(model) {
    QButtonGroup* source = nullptr;
    QGroupBox* sourceBox = RadioGroup(
        this, tr("Level Correction By"),
        {tr("Corr. by Raw Data"), tr("Corr. by Flt. Data"), tr("Corr. By Base Corr. Data")},
        &source, QStringLiteral("levelBy"));
    QButtonGroup* applyTo = nullptr;
    QGroupBox* applyBox = ApplyToGroup(this, &applyTo);
    auto* groups = new QHBoxLayout;
    groups->addWidget(sourceBox);
    groups->addWidget(applyBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(OkCancelButtons());

    // Both groups write to model_, the copy, so the caller reads the choice back through Model().
    fields_.BindRadio(source, &model_.Source);
    fields_.BindRadio(applyTo, &model_.ApplyTo);
    fields_.Load();
}

}  // namespace kv
