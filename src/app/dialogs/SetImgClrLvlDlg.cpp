/*
 * One dialog class with two uses, chosen by the constructor. The image constructor opens a colour
 * range from the image and keeps a pointer to it, so that OK can apply the range. The leveling
 * constructor only edits a copy of the given model, which the caller reads back through Model().
 * Both build the same two-field form through Build.
 */
#include "app/dialogs/SetImgClrLvlDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/framework/MessageBoxes.h"

namespace kv {

CSetImgClrLvlDlg::CSetImgClrLvlDlg(ImageDisplayModel& image, QWidget* parent)
    : CFieldDialog(parent, tr("Set Color Range")), model_(OpenColorRange(image)), image_(&image) {
    Build(tr("Min. Color Level:"), tr("Max. Color Level:"), &model_.Min, &model_.Max);
}

CSetImgClrLvlDlg::CSetImgClrLvlDlg(const ColorRangeModel& leveling, QWidget* parent)
    : CFieldDialog(parent, tr("Batch Set Leveling Value")), model_(leveling) {
    // The first field is bound to Max, so "(+) Leveling:" edits Max and "(-) Leveling:" edits Min,
    // the reverse of the colour-range order.
    Build(tr("(+) Leveling:"), tr("(-) Leveling:"), &model_.Max, &model_.Min);
}

void CSetImgClrLvlDlg::Build(const QString& firstLabel, const QString& secondLabel, double* first,
                             double* second) {
    auto* firstEdit = NumberEdit(this, QStringLiteral("first"));
    auto* secondEdit = NumberEdit(this, QStringLiteral("second"));
    auto* form = new QFormLayout;
    form->addRow(firstLabel, firstEdit);
    form->addRow(secondLabel, secondEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons());
    fields_.BindReal(firstEdit, first);
    fields_.BindReal(secondEdit, second);
    // Load runs after both bindings, so the fields open on the model's values.
    fields_.Load();
}

bool CSetImgClrLvlDlg::OnOk() {
    if (!image_) return true;  // the line definition decides what the leveling values do
    const std::string refused = ApplyColorRange(*image_, model_);
    // An empty text from ApplyColorRange means the range was taken; otherwise the text is shown
    // and false refuses the OK.
    if (refused.empty()) return true;
    ShowMessage(this, QString::fromStdString(refused));
    return false;
}

}  // namespace kv
