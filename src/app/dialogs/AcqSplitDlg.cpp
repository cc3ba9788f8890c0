/*
 * Builds the split dialog: a number field for the count of parts and a check box, with OK and
 * Cancel under them, each bound to a field of a private copy of the model.
 */
#include "app/dialogs/AcqSplitDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kv {

CAcqSplitDlg::CAcqSplitDlg(const SplitPartsModel& model, QWidget* parent)
    : CFieldDialog(parent, tr("Acquisition Split")), model_(model) {
    auto* parts = NumberEdit(this, QStringLiteral("parts"));
    auto* deleteOriginal = new QCheckBox(tr("Delete Oroginal Acquisition After Splittinh"), this);
    deleteOriginal->setObjectName(QStringLiteral("deleteOriginal"));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Split Current Acq into"), this));
    row->addWidget(parts);
    row->addWidget(new QLabel(tr("Acquisitions"), this));
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(deleteOriginal);
    layout->addWidget(OkCancelButtons());

    // The number of parts is not range checked: zero or less simply splits nothing.
    fields_.BindInt(parts, &model_.Parts);
    fields_.BindCheck(deleteOriginal, &model_.DeleteOriginal);
    fields_.Load();
}

}  // namespace kv
