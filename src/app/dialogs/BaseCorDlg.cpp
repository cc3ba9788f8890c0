/*
 * Builds the base correction dialog from the offset field, the three "correction by" radios (ids 0
 * to 2 in label order) and the "Apply to" pair. All of them are bound to a copy of the settings,
 * which Model() returns after OK.
 */
#include "app/dialogs/BaseCorDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv {

CBaseCorDlg::CBaseCorDlg(const BaseCorrectionSettings& model, QWidget* parent)
    : CFieldDialog(parent, tr("Base Correction")),
      model_(model),
      applyTo_(model.ApplyToAll ? kApplyToAll : kApplyToCurrent) {
    auto* offset = NumberEdit(this, QStringLiteral("offset"));
    QButtonGroup* choice = nullptr;
    QGroupBox* choiceBox =
        RadioGroup(this, tr("Base Correction By"),
                   {tr("Not Corrected"), tr("Corr. by Raw Data"), tr("Corr. by Flt. Data")},
                   &choice, QStringLiteral("correctionBy"));
    QButtonGroup* applyTo = nullptr;
    QGroupBox* applyBox = ApplyToGroup(this, &applyTo);

    auto* form = new QFormLayout;
    form->addRow(tr("Base Corrected Offset:"), offset);
    auto* groups = new QHBoxLayout;
    groups->addWidget(choiceBox);
    groups->addWidget(applyBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(groups);
    layout->addWidget(OkCancelButtons());

    // The offset is bound with kBaseOffsetRangeNt, and all three bindings come before the one Load
    // call.
    fields_.BindReal(offset, &model_.OffsetNt, kBaseOffsetRangeNt);
    fields_.BindRadio(choice, &model_.Choice);
    fields_.BindRadio(applyTo, &applyTo_);
    fields_.Load();
}

BaseCorrectionSettings CBaseCorDlg::Model() const {
    BaseCorrectionSettings m = model_;
    m.ApplyToAll = applyTo_ == kApplyToAll;
    return m;
}

}  // namespace kv
